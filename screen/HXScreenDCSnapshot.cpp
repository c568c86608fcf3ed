// Snapshots: images of a window, of an area of the screen or of one the user drags out,
// and the composited screen and pixmaps as PNG files.
//
// While the user drags out an area, a window over the whole screen shows the screen as it
// was, with the rectangle dragged so far drawn on it; that window is gone before the area
// is taken, so the image never holds the rectangle.
#include <algorithm>

#include "foundation/HXGlobals.h"
#include "raster/HXBitmap.h"
#include "screen/HXEventSource.h"
#include "screen/HXPng.h"
#include "screen/HXScreenDC.h"
#include "system/HXSystem.h"

namespace {

// The cursor an area is dragged out with, and the ink its rectangle is drawn in, black.
const uint2 CURSOR_CROSS = 7;
const uint4 INK_BLEND = 18;
// How long one wait for the press that starts the drag sleeps at most.
const real8 PRESS_WAIT = 0.5;

const HXInk COPY = {HXM_SRCCOPY, 0, 0xFFFFFF, 0, 0, 0};

// The drag in progress: the screen as it was, the point the drag started at and the
// rectangle drawn last (empty before the first).
struct Rubber {
    const HXPixmap *saved = nullptr;
    int4 x = 0, y = 0;
    HXBox drawn = {0, 0, 0, 0};
};
Rubber rubber;

// Replaces the rectangle on the covering window by the one from the start to x, y.
void rubberstep(HXScreenDC &s, drawable *w, int4 x, int4 y)
{
    HXBox box = {std::min(rubber.x, x), std::min(rubber.y, y), std::max(rubber.x, x),
                 std::max(rubber.y, y)};
    const HXBox &old = rubber.drawn;
    if (box.left == old.left && box.top == old.top && box.right == old.right
        && box.bottom == old.bottom)
        return;
    HXPixmap &p = *w->pixmap;
    if (!old.isempty())
        HXS_copybits(*rubber.saved, p, old, old, COPY, nullptr);
    HXPort port(&p);
    port.fore = 0x000000;
    port.penmode = HXS_penmode(INK_BLEND);
    port.opred = port.opgreen = port.opblue = 0x7FFF;
    port.paint(HXS_rectframe(box, 1, 1));
    rubber.drawn = box;
    s.flush(w);
}

} // namespace

HXBitmap *HXScreenDC::snapshot(HXRectangle &rect, uint4 window, const char *, HXImage *)
{
    expose();
    composite();
    drawable *sourcedrawable = root;
    HXBox bounds = {0, 0, width, height};
    if (window != 0) {
        drawable *w = nullptr;
        if (!uint4towindow(window, w) || checkwindow(w) == nullptr)
            return nullptr;
        sourcedrawable = w;
        bounds = w->window->shown();
    } else if (rect.x == -1 && rect.y == -1 && rect.width == 0 && rect.height == 0) {
        // No area named (import snapshot without "from"): the whole screen.
        rect = {0, 0, (uint2)bounds.right, (uint2)bounds.bottom};
    } else if (rect.width == 0 || rect.height == 0) {
        // The user drags out the area on a window that covers the screen.
        std::vector<HXRGB> table = tablefordepth(depth);
        HXPixmap *saved = HXPixmap::create((uint2)width, (uint2)height, depth,
                                           table.empty() ? nullptr : &table);
        drawable *cover = newwindow({0, 0, (uint2)(width + 1), (uint2)(height + 1)}, "", 0, 0);
        if (saved == nullptr || cover == nullptr) {
            delete saved;
            destroywindow(cover);
            return nullptr;
        }
        HXS_copybits(*screen, *saved, bounds, bounds, COPY, nullptr);
        HXS_copybits(*saved, *cover->pixmap, bounds, bounds, COPY, nullptr);
        cover->window->visible = true;
        tofront(cover);
        Cursor *before = const_cast<Cursor *>(shown);
        setcursor(cover, HXcursors[CURSOR_CROSS]);
        flush(cover);

        // The press starts it; the input before it is passed over. The end of input (an
        // event script's quit, the display closed) goes back to the main loop at once.
        bool started = false;
        int4 x1 = 0, y1 = 0;
        for (;;) {
            auto at = std::find_if(platform.begin(), platform.end(), [](const EventRecord &e) {
                return e.what == EV_MOUSEDOWN || e.what == EV_KEYDOWN || e.what == EV_QUIT;
            });
            if (at != platform.end()) {
                EventRecord e = *at;
                platform.erase(platform.begin(), at + 1);
                if (e.what == EV_QUIT)
                    platform.push_front(e);
                started = e.what == EV_MOUSEDOWN;
                x1 = e.whereh;
                y1 = e.wherev;
                break;
            }
            platform.clear();
            if (HXquit || HXabortsignal || source == nullptr
                || (source->timeuntil(HXS_time()) < 0.0 && source->getfd() < 0))
                break;
            pump(PRESS_WAIT);
        }
        int4 x2 = x1, y2 = y1;
        if (started) {
            rubber = {saved, x1, y1, {0, 0, 0, 0}};
            trackpointer(x2, y2, rubberstep, cover);
            rubber = Rubber();
        }
        if (before != nullptr)
            setcursor(nullptr, before);
        destroywindow(cover);
        delete saved;
        expose();
        composite();
        // The window closed while the handler waits here, or went (the termination that
        // asks for): the engine ends now, the handler with it, not after the rest of it.
        if (closedinhandler()) {
            platform.erase(std::find_if(platform.begin(), platform.end(),
                                        [](const EventRecord &e) { return e.what == EV_QUIT; }));
            endclosed();
            return nullptr;
        }
        if (HXUIDC::abortkey())
            return nullptr;
        if (!started)
            return nullptr;
        HXBox dragged = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        if (dragged.right - dragged.left > 3 && dragged.bottom - dragged.top > 3)
            rect = {(int2)dragged.left, (int2)dragged.top, (uint2)(dragged.right - dragged.left),
                    (uint2)(dragged.bottom - dragged.top)};
        else {
            drawable *under = windowat(x1, y1);
            if (under != nullptr) {
                sourcedrawable = under;
                bounds = under->window->shown();
            }
            rect = {(int2)bounds.left, (int2)bounds.top, (uint2)(bounds.right - bounds.left),
                    (uint2)(bounds.bottom - bounds.top)};
        }
    }
    HXBox area = HXS_intersectbox(rectbox(rect), bounds);
    rect = {(int2)area.left, (int2)area.top, (uint2)std::max(area.right - area.left, 0),
            (uint2)std::max(area.bottom - area.top, 0)};
    if (area.isempty())
        return nullptr;
    drawable *copy = createpixmap(rect.width, rect.height, 32, false);
    if (copy == nullptr)
        return nullptr;
    HXS_copybits(sourcedrawable == root ? *screen : *sourcedrawable->pixmap, *copy->pixmap, area,
                 {0, 0, rect.width, rect.height}, COPY, nullptr);
    HXBitmap *image = getimage(copy, 0, 0, rect.width, rect.height, false);
    freepixmap(copy);
    setfunction(3);
    return image;
}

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
