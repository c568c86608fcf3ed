// A screen that draws, for the targets whose fields must be drawn as on a display: stacks
// opened after openscreen get windows, so that every change a field makes is redrawn
// through its stack, and drawfield draws the whole field once more, selection and all.
// Headless, a field draws nothing, and what its lines hold goes unread.
#ifndef HX_FIELDSCREEN_H
#define HX_FIELDSCREEN_H

#include "fields/HXField.h"
#include "foundation/HXGlobals.h"
#include "screen/HXScreenDC.h"

namespace fuzz {

// The engine's headless screen in place of the window-less one, with its fonts; small, so
// that compositing a window costs little.
inline HXScreenDC *openscreen()
{
    delete HXscreen;
    HXScreenDC *screen = new HXScreenDC(32, 400, 300);
    screen->open();
    HXscreen = screen;
    return screen;
}

// Draws the field into an offscreen pixmap as large as the field reaches.
inline void drawfield(HXField *f)
{
    static drawable *target = nullptr;
    static uint2 width = 0, height = 0;
    HXRectangle r = f->getrect();
    uint2 w = (uint2)(r.x + r.width + 8), h = (uint2)(r.y + r.height + 8);
    if (target == nullptr || w > width || h > height) {
        if (target != nullptr)
            HXscreen->freepixmap(target);
        width = w;
        height = h;
        target = HXscreen->createpixmap(width, height, 0, false);
        if (target == nullptr)
            return;
    }
    if (!HXscreen->setdest(target, 0))
        return;
    f->draw(HXscreen, { 0, 0, width, height });
    HXscreen->cleardest();
}

} // namespace fuzz

#endif
