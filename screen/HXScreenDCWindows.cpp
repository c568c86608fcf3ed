// The screen's windows: records, stacking, frames, placement, the backdrop and
// compositing.
//
// Windows are drawables whose pixmap is their content; the screen image is made from them
// on demand (composite): the desk, the backdrop, then every shown window back to front
// with its frame. Stacking follows the list: index 0 is the front window. The list is kept
// in layers, front first: menus, tool tips and the snapshot's cover; modal dialogs;
// palettes while raisePalettes is true; every other window. A window brought to the
// front goes ahead of its own layer only, so that no click or raise puts a document over
// a palette or a palette over a modal dialog.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "raster/HXBitmap.h"
#include "system/HXAudio.h"
#include "system/HXMemory.h"
#include "system/HXSystem.h"
#include "screen/HXEventSource.h"
#include "screen/HXEventTarget.h"
#include "foundation/HXInputState.h"
#include "screen/HXScreenDC.h"

namespace {

// The colours of the frame.
const HXRGB FRAMECOLOR = 0x000000;
const HXRGB TITLEACTIVE = 0xD8D8D8;
const HXRGB TITLEINACTIVE = 0xF0F0F0;
const HXRGB TITLETEXT = 0x000000;
const HXRGB TITLETEXTINACTIVE = 0x808080;
const HXRGB BOXFILL = 0xFFFFFF;

// brush, the colour of that window background
struct Brushrow {
    int2 brush;
    HXRGB color;
};
const Brushrow brushrows[] = {
    {1, 0xDDDDDD},  // dialog
    {2, 0xEEEEEE},  // dialog, inactive
    {5, 0xDDDDDD},  // modeless dialog
    {6, 0xEEEEEE},
    {7, 0xE8E8E8},  // utility window
    {8, 0xF2F2F2},
    {15, 0xFFFFFF}, // document window, either state
};

HXRGB brushcolor(int2 brush)
{
    for (const Brushrow &r : brushrows)
        if (r.brush == brush)
            return r.color;
    return 0xFFFFFF;
}

// The global property codes of "beeploudness", "beeppitch" and "beepduration", as the
// property code passes them.
const uint4 P_BEEP_LOUDNESS = 32;
const uint4 P_BEEP_PITCH = 33;
const uint4 P_BEEP_DURATION = 34;

void paintsolid(HXPort &port, const HXRegion &area, HXRGB color)
{
    port.fore = color;
    port.penmode = HXM_PATCOPY;
    port.penpattern = HXS_blackpattern;
    port.penpixpat = nullptr;
    port.paint(area);
}

void fillbox(HXPort &port, const HXBox &box, HXRGB color)
{
    if (!box.isempty())
        paintsolid(port, HXRegion(box), color);
}

void framebox(HXPort &port, const HXBox &box, HXRGB color)
{
    if (!box.isempty())
        paintsolid(port, HXS_rectframe(box, 1, 1), color);
}

// The layer of a window kind: higher layers lie in front of lower ones. Kind 0 is the
// snapshot's cover, kinds above modal the menus and the tool tip.
int layerof(uint2 kind)
{
    if (kind == 0 || kind > WM_MODAL)
        return 3;
    if (kind == WM_MODAL)
        return 2;
    return kind == WM_PALETTE && HXraisepalettes ? 1 : 0;
}

// One axis of a window's placement: the start moves to low at least; a window that passes
// high less the margin is cut to the room less cut, then moved back to end margin before high.
void fitaxis(int4 &start, int4 &size, int4 low, int4 high, int4 margin, int4 cut)
{
    start = std::max(start, low);
    if (start + size > high - margin) {
        if (size > high - low - cut)
            size = std::max<int4>(high - low - cut, 0);
        start = high - size - margin;
    }
}

} // namespace

// Records and lists.

drawable *HXScreenDC::checkwindow(drawable *w) const
{
    w = checkdrawable(w);
    if (w == nullptr || w->kind != DC_WINDOW || w->window == nullptr)
        return nullptr;
    return w;
}

HXWindow *HXScreenDC::getwindowrecord(drawable *w) const
{
    w = checkwindow(w);
    return w != nullptr ? w->window : nullptr;
}

drawable *HXScreenDC::newwindow(const HXRectangle &rect, const char *title, uint2 kind,
                                uint2 frame)
{
    std::vector<HXRGB> table = tablefordepth(depth);
    HXPixmap *contents = HXPixmap::create(rect.width == 0 ? 1 : rect.width,
                                          rect.height == 0 ? 1 : rect.height, depth,
                                          table.empty() ? nullptr : &table);
    if (contents == nullptr)
        return nullptr;
    // Every byte is written now: the pages come in one call, not a fault each.
    HXSpan pages = {contents->getdata(),
                    (size_t)(contents->row(contents->getheight()) - contents->getdata())};
    HXS_populate(&pages, 1);
    contents->fill(contents->rgbtopixel(0xFFFFFF));
    drawable *w = newdrawable(DC_WINDOW, contents);
    if (w == nullptr)
        return nullptr;
    w->window = new HXWindow;
    w->window->rect = rect;
    w->window->title = title != nullptr && strcmp(title, " ") != 0 ? title : "";
    w->window->kind = kind;
    w->window->frame = frame;
    windows.push_back(w);
    return w;
}

void HXScreenDC::unlinkwindow(drawable *w)
{
    windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
    hiddenpalettes.erase(std::remove(hiddenpalettes.begin(), hiddenpalettes.end(), w),
                         hiddenpalettes.end());
    if (activewindow == w)
        activewindow = nullptr;
    if (mousewindow == w) {
        mousewindow = nullptr;
        HXmousestackptr = nullptr;
    }
    if (lastactive == w)
        lastactive = nullptr;
    if (lasttitlewindow == w)
        lasttitlewindow = nullptr;
    composited = false;
}

drawable *HXScreenDC::windowat(int4 x, int4 y) const
{
    for (drawable *w : windows) {
        const HXWindow &r = *w->window;
        if (!r.visible || !r.structure().contains(x, y))
            continue;
        // A shaped window lets the mouse through where it has no pixels.
        if (r.shaped && !r.shape.contains(x - r.rect.x, y - r.rect.y))
            continue;
        return w;
    }
    return nullptr;
}

uint2 HXScreenDC::findwindow(int2 x, int2 y, drawable *&found) const
{
    found = nullptr;
    if (menushown && menubarheight != 0 && y >= 0 && y < (int2)menubarheight)
        return WP_MENUBAR;
    drawable *w = windowat(x, y);
    if (w == nullptr) {
        if (backdrop != nullptr && x >= 0 && y >= 0 && x < width && y < height) {
            found = backdrop;
            return WP_CONTENT;
        }
        return WP_DESK;
    }
    found = w;
    const HXWindow &r = *w->window;
    if (r.titleheight() != 0 && r.titlebar().contains(x, y)) {
        if ((r.frame & HX_WF_CLOSE) != 0 && r.closebox().contains(x, y))
            return WP_GOAWAY;
        if ((r.frame & HX_WF_ZOOM) != 0 && r.zoombox().contains(x, y))
            return r.zoomed ? WP_ZOOMIN : WP_ZOOMOUT;
        return WP_DRAG;
    }
    if (!r.content().contains(x, y))
        return WP_DRAG;     // the border
    if ((r.frame & HX_WF_GROW) != 0 && r.growbox().contains(x, y))
        return WP_GROW;
    return WP_CONTENT;
}

// Showing and hiding.

void HXScreenDC::openwindow(drawable *w, Boolean override)
{
    w = checkwindow(w);
    if (w == nullptr || w->window->visible)
        return;
    w->window->visible = true;
    w->window->update.setbox(w->window->shown());
    composited = false;
    // In front of its layer, also when a modal dialog keeps the activation.
    tofront(w);
    if (!override)
        activatewindow(w);
    if (!override && !pressed && !grabbed) {
        // A window that opens under the mouse gets the mouse focus at once.
        mousewindow = nullptr;
        HXmousestackptr = nullptr;
        mfocus(nullptr, (int2)pointerx, (int2)pointery, true);
    }
}

void HXScreenDC::closewindow(drawable *w)
{
    w = checkwindow(w);
    if (w == nullptr || !w->window->visible)
        return;
    if (w == activewindow) {
        tg()->wkunfocus(activewindow);
        activewindow = nullptr;
    }
    if (w == lastactive)
        lastactive = nullptr;
    Boolean busy = pressed || grabbed;
    if (!busy) {
        mousewindow = nullptr;
        HXmousestackptr = nullptr;
    }
    w->window->visible = false;
    w->window->hilited = false;
    composited = false;
    if (w->window->kind < 6) {
        for (drawable *other : windows) {
            if (other == w || !other->window->visible)
                continue;
            uint2 kind = other->window->kind;
            if (tg()->findstackd(other) != nullptr && (kind < 4 || kind == 5)) {
                activatewindow(other);
                break;
            }
        }
    }
    if (!busy)
        mfocus(nullptr, (int2)pointerx, (int2)pointery, true);
}

void HXScreenDC::destroywindow(drawable *&w)
{
    drawable *held = checkwindow(w);
    w = nullptr;
    if (held == nullptr)
        return;
    unlinkwindow(held);
    deletedrawable(held);
}

void HXScreenDC::raisewindow(drawable *w)
{
    w = checkwindow(w);
    if (w != nullptr)
        tofront(w);
}

void HXScreenDC::tofront(drawable *w)
{
    auto at = std::find(windows.begin(), windows.end(), w);
    if (at != windows.end())
        windows.erase(at);
    // Hidden windows keep their place too: a palette hidden while the engine is switched
    // out shows again in front of what was raised meanwhile.
    int layer = layerof(w->window->kind);
    auto before = std::find_if(windows.begin(), windows.end(), [layer](const drawable *v) {
        return layerof(v->window->kind) <= layer;
    });
    windows.insert(before, w);
    composited = false;
}

void HXScreenDC::iconifywindow(drawable *w)
{
    w = checkwindow(w);
    if (w == nullptr || w->window->collapsed)
        return;
    w->window->collapsed = true;
    composited = false;
}

void HXScreenDC::uniconifywindow(drawable *w)
{
    w = checkwindow(w);
    if (w == nullptr || !w->window->collapsed)
        return;
    w->window->collapsed = false;
    w->window->update.setbox(w->window->shown());
    composited = false;
}

void HXScreenDC::setname(drawable *w, const char *title)
{
    w = checkwindow(w);
    if (w == nullptr)
        return;
    // A title of one space stands for none.
    w->window->title = title == nullptr || strcmp(title, " ") == 0 ? "" : title;
    composited = false;
}

void HXScreenDC::flush(drawable *w)
{
    if (w != nullptr && checkwindow(w) == nullptr)
        return;
    composited = false;
    show(false);
}

void HXScreenDC::show(bool waiting)
{
    if (source == nullptr || !source->shows() || composited)
        return;
    real8 now = HXS_time();
    if (!waiting && now >= lastflush && now - lastflush < std::max(1.0 / 60.0, 3.0 * flushcost))
        return;
    composite();
    HXRegion area;
    source->setshape(shownarea(area) ? &area : nullptr);
    source->present(*this);
    // Windows may have come, gone or moved under the pointer.
    showpointer();
    lastflush = HXS_time();
    flushcost = lastflush - now;
}

void HXScreenDC::setinputfocus(drawable *w)
{
    w = checkwindow(w);
    if (w != nullptr && w != activewindow)
        activatewindow(w);
}

Boolean HXScreenDC::getwindowgeometry(drawable *w, HXRectangle &rect)
{
    w = checkwindow(w);
    if (w == nullptr)
        return false;
    rect = w->window->rect;
    if (rect.height == 0)
        rect.x = rect.y = -1;
    return true;
}

void HXScreenDC::movewindow(drawable *w, int2 x, int2 y)
{
    w = checkwindow(w);
    if (w == nullptr)
        return;
    w->window->rect.x = x;
    w->window->rect.y = y;
    composited = false;
}

void HXScreenDC::sizewindow(drawable *w, uint2 nw, uint2 nh)
{
    w = checkwindow(w);
    if (w == nullptr)
        return;
    HXRectangle &r = w->window->rect;
    if (nw == r.width && nh == r.height)
        return;
    if (!repixmap(w, nw, (int4)nh + w->window->origin))
        return;
    r.width = nw;
    r.height = nh;
    composited = false;
}

bool HXScreenDC::repixmap(drawable *w, int4 nw, int4 nh)
{
    if (nw > UINT16_MAX || nh > UINT16_MAX)
        return false;
    nw = std::max<int4>(nw, 1);
    nh = std::max<int4>(nh, 1);
    if (nw == w->pixmap->getwidth() && nh == w->pixmap->getheight())
        return true;
    std::vector<HXRGB> table = tablefordepth(depth);
    HXPixmap *grown = HXPixmap::create((uint2)nw, (uint2)nh, depth,
                                       table.empty() ? nullptr : &table);
    if (grown == nullptr)
        return false;
    // Both pixmaps have the screen's depth: what is kept goes over a row at a time, whole
    // bytes (the last one of a 1-bit row may take pixels past the kept width, which are
    // to be drawn anyway), and only the rest is filled.
    HXBox kept = {0, 0, std::min<int4>(nw, w->pixmap->getwidth()),
                  std::min<int4>(nh, w->pixmap->getheight())};
    size_t bytes = ((size_t)kept.right * depth + 7) / 8;
    for (int4 y = 0; y < kept.bottom; y++)
        memcpy(grown->row(y), w->pixmap->row(y), bytes);
    // A new pixmap is all pixel 0, white at 1 bit.
    uint4 white = grown->rgbtopixel(0xFFFFFF);
    if (white != 0) {
        for (int4 y = 0; y < kept.bottom; y++)
            for (int4 x = kept.right; x < nw; x++)
                grown->setpixel(x, y, white);
        if (kept.bottom < nh) {
            for (int4 x = 0; x < nw; x++)
                grown->setpixel(x, kept.bottom, white);
            size_t rowbytes = ((size_t)nw * depth + 7) / 8;
            for (int4 y = kept.bottom + 1; y < nh; y++)
                memcpy(grown->row(y), grown->row(kept.bottom), rowbytes);
        }
    }
    if (dest == w)
        port.setpixmap(grown);
    delete w->pixmap;
    w->pixmap = grown;
    HXRegion all({0, 0, nw, nh});
    all.subtract(HXRegion(kept));
    w->window->update.unite(all);
    return true;
}

void HXScreenDC::setwindoworigin(drawable *w, int2 top)
{
    w = checkwindow(w);
    if (w != nullptr)
        setwindoworigin(w, top, w->window->rect.height);
}

void HXScreenDC::setwindoworigin(drawable *w, int2 top, uint2 height)
{
    w = checkwindow(w);
    if (w == nullptr || top < 0)
        return;
    HXWindow &r = *w->window;
    if (top == r.origin && height == r.rect.height)
        return;
    // The pixmap keeps what it holds at the same own coordinates, and is kept itself while
    // its size stays (a menu-bar group hidden or shown again on a card of the same height):
    // only the rows that come into view are to be drawn.
    HXRegion before(r.shown());
    if (!repixmap(w, r.rect.width, (int4)height + top))
        return;
    r.origin = top;
    r.rect.height = height;
    HXRegion now(r.shown());
    HXRegion shown = now;
    shown.subtract(before);
    r.update.unite(shown);
    r.update.intersect(now);
    composited = false;
}

void HXScreenDC::setwindowshape(drawable *w, const HXRegion *shape)
{
    w = checkwindow(w);
    if (w == nullptr)
        return;
    w->window->shaped = shape != nullptr;
    if (shape != nullptr) {
        w->window->shape = *shape;
        w->window->frame = 0;
    } else
        w->window->shape.clear();
    composited = false;
}

void HXScreenDC::invalwindow(drawable *w, const HXRectangle &rect)
{
    w = checkwindow(w);
    if (w == nullptr)
        return;
    HXRegion area(rectbox(rect));
    area.offset(0, w->window->origin);
    w->window->update.unite(area);
    w->window->update.intersect(HXRegion(w->window->shown()));
}

void HXScreenDC::coveredregion(drawable *w, HXRegion &covered)
{
    covered.clear();
    w = checkwindow(w);
    if (w == nullptr)
        return;
    HXBox own = w->window->content();
    for (drawable *other : windows) {
        if (other == w)
            break;
        if (!other->window->visible)
            continue;
        HXBox s = HXS_intersectbox(other->window->structure(), own);
        if (!s.isempty())
            covered.unite(HXRegion(s));
    }
    covered.offset(-own.left, -own.top + w->window->origin);
}

void HXScreenDC::invalidate(drawable *w, const HXRegion &region)
{
    w = checkwindow(w);
    if (w != nullptr)
        w->window->update.unite(region);
}

// Placement.

void HXScreenDC::boundrect(HXRectangle &rect, Boolean title, Window_mode mode)
{
    // One screen: the area below the menu bar, for modal and menu windows worked out now.
    HXRectangle sr = usable;
    if (mode >= WM_MODAL)
        sr = {0, (int2)(menushown ? menubarheight : 0), width,
              (uint2)(height - (menushown ? menubarheight : 0))};
    int4 left = sr.x, top = sr.y;
    int4 right = (int4)sr.x + sr.width, bottom = (int4)sr.y + sr.height;
    int4 margin = 0, widthcut = 0, heightcut = 0;
    if (title && mode <= WM_MODAL) {
        top += mode == WM_PALETTE ? HX_PALETTE_TITLE_HEIGHT : HX_TITLE_HEIGHT;
        margin = 10;
        widthcut = 20;
        heightcut = 12;
    }
    int4 x = rect.x, w = rect.width, y = rect.y, h = rect.height;
    fitaxis(x, w, left, right, margin, widthcut);
    fitaxis(y, h, top, bottom, margin, heightcut);
    rect.x = (int2)x;
    rect.y = (int2)y;
    rect.width = (uint2)w;
    rect.height = (uint2)h;
}

void HXScreenDC::dozoomwindow(drawable *w, uint2 part)
{
    w = checkwindow(w);
    if (w == nullptr)
        return;
    HXWindow &r = *w->window;
    w->pixmap->fill(w->pixmap->rgbtopixel(0xFFFFFF));
    if (part == WP_ZOOMOUT) {
        int4 t = r.titleheight() + r.border() - 2;
        HXRectangle sr = usable;
        int4 m = menushown ? menubarheight : 0;
        HXRectangle min, max;
        tg()->getminmax(tg()->findstackd(w), min, max);
        int4 ww = std::min<int4>(max.width, (int4)sr.width - 20);
        int4 hh = std::min<int4>(max.height, (int4)sr.height - t - 16);
        ww = std::max<int4>(ww, 1);
        hh = std::max<int4>(hh, 1);
        int4 left = r.rect.x, top = r.rect.y;
        if (left + ww > (int4)sr.x + sr.width - 10 || top + hh > (int4)sr.y + sr.height - 10) {
            left = sr.x + 10;
            top = sr.y + t + 6;
        } else
            top = std::max<int4>(r.rect.y + t - m, sr.y + t);
        r.userstate = r.rect;
        r.zoomed = true;
        movewindow(w, (int2)left, (int2)top);
        sizewindow(w, (uint2)ww, (uint2)hh);
    } else if (r.zoomed) {
        r.zoomed = false;
        HXRectangle back = r.userstate;
        movewindow(w, back.x, back.y);
        sizewindow(w, back.width, back.height);
    }
    r.update.setbox(r.shown());
    composited = false;
}

// The menu bar, the beep and the display's names.

void HXScreenDC::hidemenu()
{
    menushown = false;
    composited = false;
}

void HXScreenDC::showmenu()
{
    menushown = true;
    composited = false;
}

void HXScreenDC::beep()
{
    beeps++;
    HXS_beep(beeppitch, beepduration, beeploudness);
}

void HXScreenDC::getbeep(uint4 property, HXExecPoint &ep)
{
    switch (property) {
    case P_BEEP_LOUDNESS:
        ep.setnvalue(beeploudness);
        break;
    case P_BEEP_PITCH:
        ep.setnvalue(beeppitch);
        break;
    case P_BEEP_DURATION:
        ep.setnvalue(beepduration);
        break;
    default:
        break;
    }
}

void HXScreenDC::setbeep(uint4 property, int4 value)
{
    switch (property) {
    case P_BEEP_LOUDNESS:
        beeploudness = (uint2)std::clamp<int4>(value, 0, 100);
        break;
    case P_BEEP_PITCH:
        beeppitch = value == -1 ? 1440 : (uint2)value;
        break;
    case P_BEEP_DURATION:
        beepduration = value == -1 ? 500 : (uint2)value;
        break;
    default:
        break;
    }
}

const char *HXScreenDC::getdisplayname()
{
    return "local display";
}

void HXScreenDC::getvendorstring(HXExecPoint &ep)
{
    ep.setsvalue(HXString("Halvorix host"));
}

// The backdrop and the window backgrounds.

void HXScreenDC::createbackdrop(const char *colour)
{
    if (backdropallocated) {
        freecolor(backdropcolor);
        backdropallocated = false;
    }
    if (colour != nullptr) {
        HXColor c;
        if (parsecolor(HXString(colour), &c, nullptr)) {
            backdropcolor = c;
            alloccolor(backdropcolor, true);
            backdropallocated = true;
        }
    }
    if (backdrop == nullptr) {
        std::vector<HXRGB> table = tablefordepth(depth);
        backdrop = newdrawable(DC_WINDOW, HXPixmap::create(width, height, depth,
                                                            table.empty() ? nullptr : &table));
        if (backdrop == nullptr)
            return;
        backdrop->window = new HXWindow;
        backdrop->window->rect = {0, 0, width, height};
        backdrop->window->kind = 0;
        backdrop->window->visible = true;
    }
    HXRGB c = HXRGB_make(backdropcolor.red >> 8, backdropcolor.green >> 8,
                         backdropcolor.blue >> 8);
    backdrop->pixmap->fill(backdrop->pixmap->rgbtopixel(c));
    backdrop->window->update.clear();
    composited = false;
}

void HXScreenDC::destroybackdrop()
{
    if (backdrop == nullptr)
        return;
    if (mousewindow == backdrop)
        mousewindow = nullptr;
    deletedrawable(backdrop);
    backdrop = nullptr;
    if (backdropallocated)
        freecolor(backdropcolor);
    backdropallocated = false;
    backdropcolor = {};
    composited = false;
}

drawable *HXScreenDC::getbackpm(Window_mode mode, Boolean active)
{
    int2 brush;
    switch (mode) {
    case WM_TOP_LEVEL:
    case WM_TOP_LEVEL_LOCKED:
        brush = 15;
        break;
    case WM_MODELESS:
        brush = 5;
        break;
    case WM_PALETTE:
        brush = 7;
        break;
    default:
        brush = 1;
        break;
    }
    if (!active && brush != 15)
        brush++;
    if (backpm == nullptr) {
        backpm = createpixmap(64, 64, depth, false);
        if (backpm == nullptr)
            return nullptr;
        backbrush = -1;
    }
    if (brush != backbrush) {
        backpm->pixmap->fill(backpm->pixmap->rgbtopixel(brushcolor(brush)));
        backbrush = brush;
    }
    return backpm;
}

// Compositing.

void HXScreenDC::drawdesk()
{
    // The desk is what was drawn on the root.
    HXS_copybits(*root->pixmap, *screen, {0, 0, width, height}, {0, 0, width, height},
                 {HXM_SRCCOPY, 0, 0xFFFFFF, 0, 0, 0}, nullptr);
    if (backdrop != nullptr)
        HXS_copybits(*backdrop->pixmap, *screen, {0, 0, width, height}, {0, 0, width, height},
                     {HXM_SRCCOPY, 0, 0xFFFFFF, 0, 0, 0}, nullptr);
}

void HXScreenDC::drawframe(drawable *w)
{
    const HXWindow &r = *w->window;
    HXPort p(screen);
    if (r.border() != 0)
        framebox(p, r.structure(), FRAMECOLOR);
    int2 th = r.titleheight();
    if (th == 0)
        return;
    HXBox bar = r.titlebar();
    fillbox(p, bar, r.hilited ? TITLEACTIVE : TITLEINACTIVE);
    fillbox(p, {bar.left, bar.bottom - 1, bar.right, bar.bottom}, FRAMECOLOR);
    if (r.hilited) {
        if ((r.frame & HX_WF_CLOSE) != 0) {
            fillbox(p, r.closebox(), BOXFILL);
            framebox(p, r.closebox(), FRAMECOLOR);
        }
        if ((r.frame & HX_WF_ZOOM) != 0) {
            HXBox z = r.zoombox();
            fillbox(p, z, BOXFILL);
            framebox(p, z, FRAMECOLOR);
            framebox(p, {z.left, z.top, z.left + 6, z.top + 6}, FRAMECOLOR);
        }
    }
    if (r.title.empty() || th < HX_TITLE_HEIGHT)
        return;
    if (titlefont == nullptr)
        titlefont = HXS_newfont(0, 12, 0);
    if (titlefont == nullptr)
        return;
    uint2 length = (uint2)std::min<size_t>(r.title.size(), 255);
    int4 tw = HXS_textwidth(titlefont, r.title.c_str(), length);
    int4 x = bar.left + std::max<int4>((bar.right - bar.left - tw) / 2, HX_BOX_MARGIN * 2 + HX_BOX_SIZE);
    int4 y = bar.top + (th + titlefont->ascent - titlefont->descent) / 2;
    p.fore = r.hilited ? TITLETEXT : TITLETEXTINACTIVE;
    p.setcliprect({bar.left + HX_BOX_MARGIN * 2 + HX_BOX_SIZE, bar.top,
                   bar.right - HX_BOX_MARGIN * 2 - HX_BOX_SIZE, bar.bottom - 1});
    HXS_drawtext(p, titlefont, x, y, r.title.c_str(), length, HXM_SRCOR, false);
}

void HXScreenDC::composite()
{
    drawdesk();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        drawable *w = *it;
        const HXWindow &r = *w->window;
        if (!r.visible)
            continue;
        drawframe(w);
        HXBox c = r.content();
        if (c.isempty())
            continue;
        HXRegion clip;
        if (r.shaped) {
            clip = r.shape;
            clip.offset(r.rect.x, r.rect.y);
        }
        HXS_copybits(*w->pixmap, *screen, r.shown(), c,
                     {HXM_SRCCOPY, 0, 0xFFFFFF, 0, 0, 0}, r.shaped ? &clip : nullptr);
        // The grow box sits over the content's corner: two overlapping squares.
        if ((r.frame & HX_WF_GROW) != 0 && r.hilited) {
            HXPort p(screen);
            HXBox g = r.growbox();
            fillbox(p, g, BOXFILL);
            framebox(p, g, FRAMECOLOR);
            framebox(p, {g.left + 3, g.top + 3, g.left + 10, g.top + 10}, FRAMECOLOR);
            framebox(p, {g.left + 6, g.top + 6, g.right - 2, g.bottom - 2}, FRAMECOLOR);
        }
    }
    drawmenubar();
    composited = true;
}

bool HXScreenDC::shownarea(HXRegion &area) const
{
    area.clear();
    if (backdrop != nullptr
        || std::none_of(windows.begin(), windows.end(), [](const drawable *w) {
               return w->window->visible && w->window->shaped;
           }))
        return false;
    for (const drawable *w : windows) {
        const HXWindow &r = *w->window;
        if (!r.visible)
            continue;
        if (r.shaped) {
            HXRegion s = r.shape;
            s.offset(r.rect.x, r.rect.y);
            s.intersect(HXRegion(r.content()));
            area.unite(s);
        } else
            area.unite(HXRegion(r.structure()));
    }
    if (menushown && menubarheight != 0)
        area.unite(HXRegion({0, 0, width, (int4)menubarheight}));
    for (const Openmenu &o : openmenus)
        area.unite(HXRegion(o.box));
    area.intersect(HXRegion({0, 0, width, height}));
    return true;
}

void HXScreenDC::expose()
{
    cleardest();
    for (size_t i = 0; i < windows.size(); i++) {
        drawable *w = windows[i];
        if (!w->window->visible || w->window->collapsed || w->window->update.isempty())
            continue;
        EventRecord update = {6, w->handle, HXS_ticks(), 0, 0, 0};
        doredraw(update);
    }
    if (backdrop != nullptr && !backdrop->window->update.isempty()) {
        EventRecord update = {6, backdrop->handle, HXS_ticks(), 0, 0, 0};
        doredraw(update);
    }
}
