// An image's pixels from an image file, and what it shows written as an image file: the
// image's side of the import and export commands. The formats are the stored form's
// (HXImagedata.cpp).
#include "images/HXImage.h"

#include <cstring>

#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"

uint1 HXImage::import(const char *path, IO_header *stream, IO_header *maskstream)
{
    HXImagedata file;
    file.flags = flags & ~(HXI_KIND | HXI_TRUE_COLOR | HXI_EXTRA_COLOR | HXI_FROM_FILE);
    file.rect = rect;
    // A file decoded into pixels is stored in the own form only when the stored form is
    // needed (a save, a copy, the close), as painted pixels are: the image shows and
    // exports the pixels as they are.
    file.keeppixels = file.ownform(HXpaintcompression);
    if (getname() != nullptr)
        file.name = getname();
    if (file.import(path, stream, maskstream) != IO_NORMAL)
        return IO_ERROR;
    if (!file.frames.empty()) {
        HXBitmap *pixels = file.frames[0].image;
        HXBitmap *mask = file.maskimage;
        file.frames[0].image = nullptr;
        file.maskimage = nullptr;
        // As the stored form decodes them.
        HXImagedata::clearhidden(pixels, mask);
        if (!makestored(pixels, mask, nullptr, HXpaintcompression, true))
            return IO_ERROR;
        xhot = file.xhot;
        yhot = file.yhot;
    }
    if (getname() == nullptr && !file.name.empty())
        setname(strclone(file.name.c_str()));
    // The pixels are the image's own now, no longer the file it named.
    delete[] filename;
    filename = nullptr;
    HXRectangle placed = file.rect;
    if (file.frames.empty())
        takestored(file);
    rect = placed;
    return IO_NORMAL;
}

uint1 HXImage::exportimage(IO_header *stream, IO_header *maskstream, HXExecPoint &ep,
                           uint1 format)
{
    // What the image shows (scaled to its rectangle, turned, painted on), read where the
    // display keeps it; a given image's pixels are copied out of its pixmap.
    HXImageFrame shown;
    HXBitmap *given = getstate(IS_GIVEN_IMAGE) ? shownpixels() : nullptr;
    frompixmaps();
    bool display = (!pmstale && dispimage != nullptr) || builddisplay();
    shown.image = given != nullptr ? given : display && !getstate(IS_GIVEN_IMAGE) ? dispimage : nullptr;
    if (shown.image != nullptr && display)
        shown.mask = dispmask;
    tostored();
    uint1 stat = stored.exportimage(stream, maskstream, ep, format,
                                    shown.image != nullptr ? &shown : nullptr);
    HXI_freebitmap(given);
    return stat;
}
