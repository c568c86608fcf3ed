// Cursors: the engine's 26 numbered cursors and cursors made from images.
//
// A cursor's image bit is 1 where it shows black, its mask bit 1 where it shows at all.
// The standard shapes (arrow, I-beam, cross, watch) are drawn here, row by row, most
// significant bit leftmost.
#include <memory>

#include "foundation/HXDC.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "screen/HXEventSource.h"
#include "screen/HXEventTarget.h"
#include "screen/HXScreenDC.h"

Cursor *HXcursors[HX_NCURSORS];

namespace {

enum Shape { ARROW, IBEAM, CROSS, WATCH };

struct Standard {
    uint2 data[16];
    uint2 mask[16];
    int2 hotv, hoth;
};

const Standard shapes[4] = {
    // arrow
    {{0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00,
      0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
     {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFE00,
      0xEF00, 0xCF00, 0x8780, 0x0780, 0x0380},
     1, 1},
    // I-beam
    {{0x0C60, 0x0280, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100,
      0x0100, 0x0100, 0x0100, 0x0280, 0x0C60},
     {0x0C60, 0x0280, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100,
      0x0100, 0x0100, 0x0100, 0x0280, 0x0C60},
     11, 7},
    // cross
    {{0x0400, 0x0400, 0x0400, 0x0400, 0x0400, 0xFFE0, 0x0400, 0x0400, 0x0400, 0x0400, 0x0400,
      0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
     {0x0400, 0x0400, 0x0400, 0x0400, 0x0400, 0xFFE0, 0x0400, 0x0400, 0x0400, 0x0400, 0x0400,
      0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
     5, 5},
    // watch
    {{0x3F00, 0x3F00, 0x3F00, 0x3F00, 0x4080, 0x8440, 0x8440, 0x8460, 0x9C60, 0x8040, 0x8040,
      0x4080, 0x3F00, 0x3F00, 0x3F00, 0x3F00},
     {0x3F00, 0x3F00, 0x3F00, 0x3F00, 0x7F80, 0xFFC0, 0xFFC0, 0xFFE0, 0xFFE0, 0xFFC0, 0xFFC0,
      0x7F80, 0x3F00, 0x3F00, 0x3F00, 0x3F00},
     8, 8},
};

// cursor number, its standard shape
const uint1 standardof[HX_NCURSORS] = {
    ARROW, ARROW, ARROW, ARROW, ARROW, WATCH, WATCH, CROSS, ARROW, IBEAM, ARROW, ARROW, ARROW,
    CROSS, WATCH, ARROW, WATCH, WATCH, WATCH, WATCH, WATCH, WATCH, WATCH, WATCH, WATCH, WATCH,
};

// The 16 bits of a 1-bit pixmap's row, leftmost most significant.
uint2 rowbits(const HXPixmap &p, int4 y)
{
    const uint1 *r = p.row(y);
    return (uint2)(r[0] << 8 | r[1]);
}

// The arrow of the frames, the desk and the menus: the standard one, which no image
// replaces.
const Cursor &framecursor()
{
    static const Cursor arrow = [] {
        Cursor c = {};
        const Standard &s = shapes[ARROW];
        for (int k = 0; k < 16; k++) {
            c.data[k] = s.data[k];
            c.mask[k] = s.mask[k];
        }
        c.hotv = s.hotv;
        c.hoth = s.hoth;
        return c;
    }();
    return arrow;
}

bool samecursor(const Cursor &a, const Cursor &b)
{
    for (int k = 0; k < 16; k++)
        if (a.data[k] != b.data[k] || a.mask[k] != b.mask[k])
            return false;
    return a.hotv == b.hotv && a.hoth == b.hoth;
}

} // namespace

Cursor *HXScreenDC::checkcursor(Cursor *c) const
{
    return cursors.holds(c) ? c : nullptr;
}

void HXScreenDC::resetcursors()
{
    if (HXcursors[0] == nullptr || !cursors.holds(HXcursors[0])) {
        HXcursors[0] = new Cursor();
        cursors.add(HXcursors[0]);
    }
    for (uint2 i = 1; i < HX_NCURSORS; i++) {
        // An image of a stack with the cursor's number makes it, else the standard shape.
        Cursor *c = checkcursor(tg()->imagecursor(i));
        if (c == nullptr) {
            const Standard &s = shapes[standardof[i]];
            c = new Cursor;
            for (int k = 0; k < 16; k++) {
                c->data[k] = s.data[k];
                c->mask[k] = s.mask[k];
            }
            c->hotv = s.hotv;
            c->hoth = s.hoth;
            cursors.add(c);
        }
        // What showed the old cursor, a script's cursor and the default one among them,
        // shows the new one of the same number.
        Cursor *old = checkcursor(HXcursors[i]);
        if (old != nullptr) {
            for (drawable *w : windows)
                if (w->window->cursor == old)
                    w->window->cursor = c;
            if (shown == old)
                shown = c;
            if (HXcursor == old)
                HXcursor = c;
            if (HXdefaultcursor == old)
                HXdefaultcursor = c;
            freecursor(old);
        }
        HXcursors[i] = c;
    }
    showpointer();
}

void HXScreenDC::setcursor(drawable *window, Cursor *cursor)
{
    window = checkdrawable(window);
    if (window != nullptr && window->kind == DC_PIXMAP)
        return;
    cursor = checkcursor(cursor);
    if (cursor == nullptr)
        return;
    // The busy frames step on each call as the theme's animated cursor would.
    for (uint2 i = 16; i <= 23; i++)
        if (HXcursors[i] == cursor && HXlook == LF_AM)
            busystep++;
    shown = cursor;
    if (window != nullptr && window->window != nullptr)
        window->window->cursor = cursor;
    showpointer();
}

const Cursor &HXScreenDC::pointercursor() const
{
    if (menutracking)
        return framecursor();
    // A press in a window's content keeps its cursor wherever the pointer goes.
    drawable *w = nullptr;
    uint2 part = WP_CONTENT;
    if ((pressed || grabbed) && windowpart == WP_CONTENT && mousewindow != nullptr)
        w = mousewindow;
    else
        part = findwindow((int2)pointerx, (int2)pointery, w);
    if (part != WP_CONTENT || w == nullptr || w == backdrop || w->window->cursor == nullptr)
        return framecursor();
    // The other windows take no mouse while a modal one is up.
    if (activewindow != nullptr && activewindow->window->kind == WM_MODAL && w != activewindow)
        return framecursor();
    return *w->window->cursor;
}

void HXScreenDC::showpointer()
{
    // Only a source that shows the screen has a pointer; the rest never hear of it.
    if (source == nullptr || !source->shows())
        return;
    const Cursor &c = pointercursor();
    if (pointershown && samecursor(c, pointershape))
        return;
    pointershape = c;
    pointershown = true;
    source->showcursor(pointershape.data, pointershape.mask, pointershape.hoth,
                       pointershape.hotv);
}

Cursor *HXScreenDC::createcursor(drawable *mask, drawable *image, uint2 w, uint2 h, int2 xhot,
                                 int2 yhot, HXColor *colors, uint2 ncolors)
{
    cleardest();
    mask = checkdrawable(mask);
    image = checkdrawable(image);
    Cursor *c = new Cursor();
    // A size of 0 would divide by 0: the hot spot stays at the corner.
    c->hoth = w == 0 ? 0 : (int2)(((xhot - 1) * 16) / w);
    c->hotv = h == 0 ? 0 : (int2)(((yhot - 1) * 16) / h);
    std::unique_ptr<HXPixmap> bits(HXPixmap::create(16, 16, 1));
    HXInk copy = {HXM_SRCCOPY, 0x000000, 0xFFFFFF, 0, 0, 0};
    const HXBox all = {0, 0, 16, 16};
    if (bits != nullptr) {
        if (image != nullptr && w > 0 && h > 0) {
            HXS_copybits(*image->pixmap, *bits, {0, 0, w, h}, all, copy, nullptr);
            for (int k = 0; k < 16; k++)
                c->data[k] = rowbits(*bits, k);
        }
        if (mask != nullptr && w > 0 && h > 0) {
            bits->fill(0);
            HXS_copybits(*mask->pixmap, *bits, {0, 0, w, h}, all, copy, nullptr);
            for (int k = 0; k < 16; k++)
                c->mask[k] = rowbits(*bits, k);
        }
    }
    if (colors != nullptr && ncolors > 0 &&
        (uint4)colors[0].red + colors[0].green + colors[0].blue > 98302)
        for (int k = 0; k < 16; k++)
            c->data[k] ^= c->mask[k];
    // The cursor takes the pixmaps over.
    if (image != nullptr)
        freepixmap(image);
    if (mask != nullptr)
        freepixmap(mask);
    cursors.add(c);
    return c;
}

void HXScreenDC::freecursor(Cursor *cursor)
{
    if (!cursors.remove(cursor))
        return;
    for (uint2 i = 0; i < HX_NCURSORS; i++)
        if (HXcursors[i] == cursor)
            HXcursors[i] = nullptr;
    if (shown == cursor)
        shown = nullptr;
    for (drawable *w : windows)
        if (w->window->cursor == cursor)
            w->window->cursor = nullptr;
    delete cursor;
    showpointer();
}
