// Snapshots of the composited screen and of pixmaps as PNG files.
#include "screen/HXPng.h"
#include "screen/HXScreenDC.h"

bool HXScreenDC::writescreenpng(const char *path)
{
    composite();
    return HXS_writepng(*screen, path);
}

bool HXScreenDC::writepixmappng(drawable *d, const char *path)
{
    d = checkdrawable(d);
    if (d == nullptr || d->pixmap == nullptr)
        return false;
    return HXS_writepng(*d->pixmap, path);
}
