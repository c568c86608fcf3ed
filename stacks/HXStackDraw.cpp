// Stack drawing: the off-screen buffer, redraws with the pending rectangle, and the
// scrolling of menu stacks clipped to the screen.
//
// The card draws into the buffer, which is the window itself or a separate pixmap copied
// to the window afterwards. While the screen is locked, or the stack holds its drawing
// back, redraws merge into one pending rectangle for the open-stacks list's redraw pass.
#include "stacks/HXStack.h"

#include <algorithm>

#include "foundation/HXErrorCodes.h"
#include "foundation/HXError.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "system/HXSystem.h"

namespace {

const uint4 INK_COPY = 3;
// Width of the raised frame on each side of a menu stack; clipmenu keeps card and control drawing
// inside it.
const int2 MENU_BORDER = 2;
const int2 MENU_ARROW_BOX = 16;     // the arrow box with the border below or above it

// Menu scroll directions of the arrow timers.
const uint1 SCROLL_SLOW_UP = 3;
// menustep picks the timer rate with a test for SCROLL_FAST_UP or above, so both fast directions
// must stay numbered above both slow ones.
const uint1 SCROLL_SLOW_DOWN = 4;
const uint1 SCROLL_FAST_UP = 5;
const uint1 SCROLL_FAST_DOWN = 6;

} // namespace

// Gives the stack a pixmap of its own to draw in. True also covers the cases where none is made:
// pixmaps are off, there is no window, or a separate buffer exists already. False means that the
// pixmap could not be allocated.
Boolean HXStack::createpixmap(Boolean draw)
{
    if (HXnopixmaps || HXscreen == nullptr || window == nullptr)
        return true;
    if (buffer != nullptr && buffer != window)
        return true;
    buffer = HXscreen->createpixmap(rect.width, cardheight(), 0, false);
    if (buffer == nullptr) {
        HXeerror->add(EE_NO_MEMORY, 0, 0);
        HXinterrupt = true;
        // Drawing can go on without the pixmap, since the other methods take buffer == window to
        // mean drawing straight to the screen.
        buffer = window;
        return false;
    }
    // The new pixmap gets the stack's current scroll before the card is drawn into it, so the
    // order of these two steps matters.
    scrollpm(buffer, (int2)getscroll());
    if (draw && curcard != nullptr)
        redrawpm(curcard->getrect());
    return true;
}

// Leaves buffer equal to window whether or not there was a pixmap, and does not free the window
// itself, so it may be called twice.
void HXStack::freepixmap()
{
    if (buffer != nullptr && buffer != window && HXscreen != nullptr)
        HXscreen->freepixmap(buffer);
    buffer = window;
}

void HXStack::setredraw(const HXRectangle &area)
{
    if (area.width == 0 || area.height == 0)
        return;
    // pendingrect counts only while HX_STACK_S_REDRAW is set. With the flag off its old value is
    // replaced, not merged: otherwise areas that were drawn long ago would be drawn again.
    pendingrect = getstate(HX_STACK_S_REDRAW) ? HXU_union_rect(pendingrect, area) : area;
    setstate(true, HX_STACK_S_REDRAW);
}

// Tells the redraw pass what to draw. A changed title is handled first, so it reaches the window
// even when the stack is iconic and has nothing to draw.
Boolean HXStack::getredraw(HXRectangle &area)
{
    if (getstate(HX_STACK_S_TITLE))
        setwindowname();
    if (opened == 0 || isiconic())
        return false;
    // A stack marked for reopening is drawn as a whole, whatever has been collected in
    // pendingrect.
    if (getstate(HX_STACK_S_REOPEN)) {
        area = curcard != nullptr ? curcard->getrect() : HXRectangle{0, 0, rect.width,
                                                                     rect.height};
        return true;
    }
    // area is filled in even when the result is false, so the caller must go by the result and not
    // by the rectangle.
    area = pendingrect;
    return getstate(HX_STACK_S_REDRAW);
}

// Draws an area now, or leaves it pending when the window is not showing or drawing is held back.
// Drawing now runs through redrawpm into the buffer and then redraww to the window.
void HXStack::redraw(const HXRectangle &area)
{
    if (opened == 0 || window == nullptr || isiconic()) {
        // Nothing shows: the area waits for the window.
        setredraw(area);
        return;
    }
    if (HXlockscreen != 0 || getslocked()) {
        setredraw(area);
        return;
    }
    // Merging the area first means that whatever was already pending is drawn along with it in one
    // pass.
    setredraw(area);
    if (getstate(HX_STACK_S_TITLE))
        setwindowname();
    HXRectangle r = pendingrect;
    redrawpm(r);
    // The pending state has to end before redraww runs: that method copies from the buffer only
    // while HX_STACK_S_REDRAW is off, and otherwise calls back into redraw.
    clearredraw();
    if (buffer != window)
        redraww(r);
    else if (HXscreen != nullptr)
        HXscreen->sync(window);
    drawgrowicon(r);
}

// Ignores the area it is given and redraws the whole card.
void HXStack::redrawme(const HXRectangle &, Boolean)
{
    if (curcard != nullptr)
        redraw(curcard->getrect());
}

// Draws the card into the buffer and does not copy it to the window. When the buffer is the
// window, an invisible stack draws nothing.
void HXStack::redrawpm(const HXRectangle &area)
{
    if (opened == 0 || isiconic() || window == nullptr || HXscreen == nullptr
        || curcard == nullptr)
        return;
    // r grows to the whole card when setdest reports false for the pixmap, and clipmenu may then
    // cut it down, even to nothing.
    HXRectangle r = area;
    if (buffer == window) {
        if (!getflag(OF_VISIBLE))
            return;
        (void)HXscreen->setdest(window, 0);
    } else if (!HXscreen->setdest(buffer, 0))
        r = curcard->getrect();
    // Must follow setdest, because clipmenu paints the frame and the arrows into the current
    // destination.
    if (isclippedmenu())
        clipmenu(r, true);
    if (r.width != 0 && r.height != 0) {
        HXscreen->setclip(r);
        curcard->draw(HXscreen, r);
    }
    HXscreen->cleardest();
}

// Brings an area of the window up to date, by a plain copy when the buffer holds a current picture
// and by a real redraw when it does not.
void HXStack::redraww(const HXRectangle &r)
{
    if (opened == 0 || !getflag(OF_VISIBLE) || window == nullptr || isiconic()) {
        if (isiconic() && window != nullptr && HXscreen != nullptr) {
            HXRectangle g;
            // A platform window that came back from its collapse brings the stack back.
            if (HXscreen->getwindowgeometry(window, g) && g.height != 0)
                uniconify();
        }
        return;
    }
    if (HXlockscreen != 0 || getslocked()) {
        setredraw(r);
        return;
    }
    // With a redraw pending the buffer is out of date somewhere, so a copy could show old
    // contents. That case, and a stack without a pixmap, falls through to redraw.
    if (buffer != window && buffer != nullptr && !getstate(HX_STACK_S_REDRAW)) {
        HXscreen->copyarea(buffer, window, 0, r.x, r.y, r.width, r.height, r.x, r.y,
                           INK_COPY);
        HXscreen->sync(window);
        drawgrowicon(r);
        return;
    }
    redraw(r);
}

// The short way for a change in one control: only that control and the card border are drawn, not
// the whole card. Anything that makes the buffer unreliable falls back to redraw.
void HXStack::redrawcontrol(HXControl *control, const HXRectangle &area)
{
    if (opened == 0 || isiconic())
        return;
    if (HXlockscreen != 0 || getslocked() || window == nullptr || HXscreen == nullptr) {
        setredraw(area);
        return;
    }
    if (getstate(HX_STACK_S_REDRAW) || curcard == nullptr) {
        redraw(curcard != nullptr ? curcard->getrect() : area);
        return;
    }
    HXRectangle r = area;
    // A menu taller than its window is drawn straight to the screen. freepixmap makes buffer equal
    // to window, which also skips the copy at the end, and clipmenu only trims r here without
    // repainting the arrows.
    if (isclippedmenu() && rect.height < menuheight) {
        freepixmap();
        (void)HXscreen->setdest(window, 0);
        clipmenu(r, false);
    } else if (!HXscreen->setdest(buffer, 0)) {
        HXscreen->cleardest();
        redraw(curcard->getrect());
        return;
    }
    if (r.width != 0 && r.height != 0) {
        HXscreen->setclip(r);
        control->redraw(HXscreen, r);
        // The border goes on after the control, so that a control reaching the card's edge does
        // not cover it.
        curcard->drawcardborder(HXscreen, r);
    }
    HXscreen->cleardest();
    if (buffer != window)
        HXscreen->copyarea(buffer, window, 0, r.x, r.y, r.width, r.height, r.x, r.y,
                           INK_COPY);
    HXscreen->sync(window);
    drawgrowicon(r);
}

// Menus clipped to the screen.

Boolean HXStack::isclippedmenu() const
{
    // A menuheight of 0 means that there is nothing to clip. A scrolled menu still counts as
    // clipped when the window is tall enough, because its top is out of sight.
    return menuheight != 0 && (rect.height < menuheight || menuscroll != 0);
}

// Paints the frame and reduces r to the part that controls may use. With h 100, menuscroll -20 and
// menuheight 200, a full-height r first becomes y 2, height 96; the upper arrow makes it y 16,
// height 82, and the lower arrow cuts the height to 68.
void HXStack::clipmenu(HXRectangle &r, Boolean draw)
{
    int2 w = (int2)rect.width, h = (int2)rect.height;
    if (curcard != nullptr)
        draw3d(HXscreen, curcard->getrect(), ETCH_RAISED, borderwidth);
    // The lower limit of 0 keeps a window narrower than its two borders from wrapping round to a
    // huge unsigned size.
    HXRectangle inside = {MENU_BORDER, MENU_BORDER, (uint2)std::max(w - 2 * MENU_BORDER, 0),
                          (uint2)std::max(h - 2 * MENU_BORDER, 0)};
    r = HXU_intersect_rect(r, inside);
    // boxy is the top of a box 14 pixels high. The triangle's base lies 7 pixels down, with its
    // tip at 2 for the upper arrow and at 12 for the lower one.
    auto fillarrow = [this, w](int2 boxy, bool up) {
        HXRectangle box = {MENU_BORDER, boxy, (uint2)std::max(w - 2 * MENU_BORDER, 0), 14};
        setforeground(HXscreen, DI_BACK, false);
        HXscreen->fillrect(box);
        int2 cx = (int2)(w / 2);
        int2 tip = up ? (int2)(boxy + 2) : (int2)(boxy + 12);
        int2 base = up ? (int2)(boxy + 7) : (int2)(boxy + 7);
        HXPoint pts[3] = {{cx, tip}, {(int2)(cx + 5), base}, {(int2)(cx - 5), base}};
        HXscreen->setforeground(HXscreen->getblack());
        HXscreen->fillpolygon(pts, 3);
    };
    // A negative menuscroll means that menu content is hidden above the window. An area lying
    // wholly under the arrow box ends with height 0, which callers take as nothing to draw.
    if (menuscroll < 0 && r.height != 0 && r.y < MENU_ARROW_BOX) {
        if (r.y + r.height <= MENU_ARROW_BOX)
            r.height = 0;
        else {
            r.height = (uint2)(r.height - (MENU_ARROW_BOX - r.y));
            r.y = MENU_ARROW_BOX;
        }
        if (draw)
            fillarrow(MENU_BORDER, true);
    }
    // menuscroll + menuheight is where the menu's lower end falls in the window; beyond h, content
    // is hidden below.
    if (h < menuscroll + (int4)menuheight && r.height != 0
        && r.y + r.height > h - MENU_ARROW_BOX) {
        if (r.y >= h - MENU_ARROW_BOX)
            r.height = 0;
        else
            r.height = (uint2)(h - MENU_ARROW_BOX - r.y);
        if (draw)
            fillarrow((int2)(h - MENU_ARROW_BOX), false);
    }
}

// Moves the menu by delta pixels, down when positive. Control rectangles hold scrolled positions,
// so they and menuscroll change together even when nothing is drawn. On screen the rows that stay
// visible are copied and just the uncovered strip is redrawn.
void HXStack::scrollmenu(int2 delta, Boolean draw)
{
    for (HXControl *c : HXDL_ring(controls)) {
        HXRectangle r = c->getrect();
        r.y = (int2)(r.y + delta);
        c->setrect(r);
    }
    int2 before = menuscroll;
    menuscroll = (int2)(menuscroll + delta);
    if (!draw || opened == 0 || window == nullptr || curcard == nullptr)
        return;
    int2 h = (int2)rect.height;
    HXRectangle cr = curcard->getrect();
    int2 x = (int2)(cr.x + MENU_BORDER);
    uint2 w = (uint2)std::max<int4>(cr.width - 2 * MENU_BORDER, 0);
    Boolean below = h < menuscroll + (int4)menuheight;
    if (delta <= 0) {
        int2 top = menuscroll < 0 ? MENU_ARROW_BOX : MENU_BORDER;
        // With h 200, delta -20 and both arrows showing, rows 36 to 183 are copied up to 16 to
        // 163. The redraw then fills 164 to 183, just above the lower arrow.
        int4 sy = top - delta;
        int4 sh = h + delta - MENU_ARROW_BOX - top;
        // The first move away from the top brings up the upper arrow. The strip redrawn at the
        // bottom does not reach it, so its box is painted here.
        if (before == 0 && menuscroll < 0) {
            HXRectangle box = {MENU_BORDER, MENU_BORDER, w, 14};
            (void)HXscreen->setdest(buffer, 0);
            clipmenu(box, true);
            HXscreen->cleardest();
        }
        if (sh > 0)
            HXscreen->copyarea(window, window, 0, x, (int2)sy, w, (uint2)sh, x,
                               (int2)(sy + delta), INK_COPY);
        // Once the end of the menu is reached the lower arrow goes, and the strip is extended by
        // its 16 rows to cover it.
        int4 uh = -delta + (below ? 0 : MENU_ARROW_BOX);
        redraw({x, (int2)(h + delta - MENU_ARROW_BOX), w, (uint2)std::max<int4>(uh, 1)});
    } else {
        // With h 200, delta 20 and more below, rows 16 to 163 move down to 36 to 183 and rows 16
        // to 35 are redrawn. Back at the top, the redraw starts at row 2 instead, to wipe out the
        // upper arrow.
        int4 sy = MENU_ARROW_BOX;
        int4 sh = h - delta - MENU_ARROW_BOX - (below ? MENU_ARROW_BOX : MENU_BORDER);
        if (sh > 0)
            HXscreen->copyarea(window, window, 0, x, (int2)sy, w, (uint2)sh, x,
                               (int2)(sy + delta), INK_COPY);
        if (menuscroll == 0)
            redraw({x, MENU_BORDER, w, (uint2)(delta + 14)});
        else
            redraw({x, MENU_ARROW_BOX, w, (uint2)delta});
    }
    HXscreen->sync(window);
}

// Scrolls just far enough to bring the focused control clear of the arrow boxes.
void HXStack::scrollintoview()
{
    if (curcard == nullptr)
        return;
    HXControl *focused = curcard->getkfocused();
    if (focused == nullptr)
        return;
    HXRectangle c = focused->getrect();
    int4 h = rect.height;
    if (h < menuscroll + (int4)menuheight && c.y + c.height > h - MENU_ARROW_BOX) {
        // Both values are negative and the smaller move wins, so the menu does not scroll past its
        // end. With h 200, menuheight 300, no scroll and a control from 190 to 210, the choice is
        // between -100 and -26; after -26 the control ends at 184, where the arrow box begins.
        int4 delta = std::max<int4>(h - menuscroll - (int4)menuheight,
                                    h - MENU_ARROW_BOX - c.y - c.height);
        scrollmenu((int2)delta, true);
    } else if (menuscroll < 0 && c.y < MENU_ARROW_BOX) {
        int4 delta = std::min<int4>(-menuscroll, MENU_ARROW_BOX - c.y);
        scrollmenu((int2)delta, true);
    }
}

// Turns a pointer position into a scroll direction and starts or stops the scrolling. True means
// that the pointer is in a scrolling zone; beyond the window's top or bottom edge the fast speed
// applies.
Boolean HXStack::menuarrows(int2 &x, int2 &y)
{
    HXControl *mf = curcard != nullptr ? curcard->getmfocused() : nullptr;
    uint1 direction = 0;
    if ((x >= 0 && x < rect.width) || mf == nullptr || !mf->getstate(0x4000)) {
        if (menuscroll < 0 && y < 8)
            direction = y < 0 ? SCROLL_FAST_UP : SCROLL_SLOW_UP;
        else if (rect.height < menuscroll + (int4)menuheight && y > rect.height - 16)
            direction = y >= rect.height ? SCROLL_FAST_DOWN : SCROLL_SLOW_DOWN;
    }
    if (direction == 0) {
        // The timer set by menustep is still waiting and has to be cancelled when the pointer
        // leaves the zone.
        if (scrolldirection != 0 && HXscreen != nullptr)
            HXscreen->cancelmessageobject(this, HXinternalstring);
        scrolldirection = 0;
        return false;
    }
    Boolean starting = scrolldirection == 0;
    // Another speed counts its steps from now.
    if (direction != scrolldirection)
        menusteptime = starting ? 0.0 : HXS_time();
    scrolldirection = direction;
    // Only a fresh start steps at once. On a change of speed or direction the timer already
    // running carries on, and its next call reads the new scrolldirection.
    if (starting)
        menustep();
    return true;
}

// One timer tick of menu scrolling: works out the steps due, limits them to what is still hidden,
// scrolls, and sets the next timer unless an end was reached.
void HXStack::menustep()
{
    if (scrolldirection == 0 || controls == nullptr)
        return;
    // A step is the height of the control that heads the ring; a height of 0 would never advance,
    // so it becomes 1.
    int4 step = controls->getrect().height;
    if (step <= 0)
        step = 1;
    // A step an interval by the clock: a timer that comes late, on a loaded machine or
    // after a slow draw, takes the steps that fell due meanwhile.
    real8 interval = (scrolldirection >= SCROLL_FAST_UP ? HXsyncrate : HXrepeatrate) / 1000.0;
    real8 now = HXS_time();
    real8 due = menusteptime > 0.0 ? (now - menusteptime) / interval : 0.0;
    int4 steps = 1;
    // The clock moves on by whole intervals so the remainder is kept: with an interval of 0.05 s
    // and 0.12 s gone, two steps are taken and 0.02 s carries over. An early tick, a first tick or
    // a huge gap counts as one step and restarts the clock.
    if (due >= 1.0 && due < 65536.0) {
        steps = (int4)due;
        menusteptime += steps * interval;
    } else
        menusteptime = now;
    // The product is formed in 64 bits and capped, since up to 65535 steps times a control height
    // could overflow an int4.
    int4 amount = (int4)std::min<int64_t>((int64_t)step * steps, 65535);
    int4 delta;
    if (scrolldirection == SCROLL_SLOW_UP || scrolldirection == SCROLL_FAST_UP) {
        delta = std::min<int4>(amount, -menuscroll);
        if (delta >= -menuscroll)
            scrolldirection = 0;
    } else {
        // Rows still hidden below: menuscroll -20, menuheight 300 and a window of 200 leave 80.
        int4 remains = (int4)menuscroll + menuheight - rect.height;
        delta = -std::min<int4>(amount, remains);
        if (amount >= remains)
            scrolldirection = 0;
    }
    // Zero once an end has been reached: the last, possibly shorter, move is still made but no new
    // timer follows.
    uint1 direction = scrolldirection;
    if (delta != 0)
        scrollmenu((int2)delta, true);
    if (direction != 0 && HXscreen != nullptr)
        HXscreen->addtimer(this, HXinternalstring,
                           direction >= SCROLL_FAST_UP ? HXsyncrate : HXrepeatrate);
}
