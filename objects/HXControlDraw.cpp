// Drawing a control clipped to a dirty area, its size handles, focus border and arrows, fast
// scrolling of its pixels, and the built-in scrollbars of fields and groups.
//
// The scrollbars are controls of their own kind; fields and groups drive them through their
// thumb properties, so that any scrollbar kind serves.
#include "objects/HXControl.h"

#include "controls/HXScrollbar.h"
#include "foundation/HXDC.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "stacks/HXStack.h"

namespace {


// The result of setprop is dropped, so a property the bar refuses is passed over in silence.
// Callers hold HXerrorlock raised around this call.
void setnumber(HXControl *sb, Properties which, real8 value)
{
    HXExecPoint ep;
    ep.setnvalue(value);
    (void)sb->setprop(0, which, ep, HXString(), HXString(), false);
}

} // namespace

// Reads the thumb position by one of two routes: straight from an HXScrollbar, or through the
// thumb position property for a control of another kind. A getprop that fails, or a value that is
// not a number, reads as 0.0.
real8 HXControl::getthumb(HXControl *sb)
{
    if (HXScrollbar *bar = dynamic_cast<HXScrollbar *>(sb)) {
        real8 pos;
        bar->getthumb(pos);
        return pos;
    }
    HXExecPoint ep;
    // The error lock is raised just for the getprop call and put back by hand before the result is
    // examined, so the number conversion runs under the caller's own lock.
    HXScoped errors(HXerrorlock, HXerrorlock + 1);
    Exec_stat stat = sb->getprop(0, P_THUMB_POSITION, ep, HXString(), false);
    errors.restore();
    if (stat != ES_NORMAL || !ep.ton())
        return 0.0;
    return ep.getnvalue();
}

// Sets range, thumb size, increments and position together. The size serves as the page increment
// too, so one page is one thumb length.
void HXControl::setthumb(HXControl *sb, real8 position, real8 size, real8 lineinc,
                         real8 endvalue)
{
    if (HXScrollbar *bar = dynamic_cast<HXScrollbar *>(sb)) {
        bar->setthumb(position, size, lineinc, endvalue);
        return;
    }
    HXScoped errors(HXerrorlock, HXerrorlock + 1);
    // The end value goes first and the position last, so that the position is set when the new
    // range and thumb size are already in place.
    setnumber(sb, P_END_VALUE, endvalue);
    setnumber(sb, P_THUMB_SIZE, size);
    setnumber(sb, P_PAGE_INCREMENT, size);
    setnumber(sb, P_LINE_INCREMENT, lineinc);
    setnumber(sb, P_THUMB_POSITION, position);
}

void HXControl::movethumb(HXControl *sb, real8 position)
{
    if (HXScrollbar *bar = dynamic_cast<HXScrollbar *>(sb)) {
        bar->movethumb(position);
        return;
    }
    // Skips the property call when the thumb is already there. The direct route above has no such
    // test.
    if (getthumb(sb) == position)
        return;
    HXScoped errors(HXerrorlock, HXerrorlock + 1);
    setnumber(sb, P_THUMB_POSITION, position);
}

// Draws the part of the control that lies within dirty. A closed control draws nothing, and
// neither does an invisible one unless HXshowinvisibles is on.
void HXControl::redraw(HXDC *dc, const HXRectangle &dirty)
{
    if (opened == 0 || (!getflag(OF_VISIBLE) && !HXshowinvisibles))
        return;
    HXRectangle area = HXU_intersect_rect(dirty, rect);
    if (area.width == 0 || area.height == 0)
        return;
    // The same area is both the clip and the argument of draw, so a kind may paint more than the
    // area without touching its neighbours. The clip is dropped afterwards, because the dc is
    // shared with whatever the caller draws next.
    dc->setclip(area);
    draw(dc, area);
    dc->clearclip();
}

// Fills the eight handle rectangles that sizerects computes. Stippled handles mark a control whose
// location is locked, solid ones a control that can be moved.
void HXControl::drawselected(HXDC *dc)
{
    if (HXsuppressmarquee)
        return;
    HXRectangle rects[8];
    sizerects(rects);
    dc->setforeground(HXselectioncolor);
    if (getflag(OF_LOCK_LOCATION))
        dc->setfillstyle(FS_STIPPLED, getgraystipple(), 0, 0);
    else
        dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
    dc->fillrects(rects, 8);
    // Puts the solid style back, or later drawing on this dc would come out stippled after a
    // locked control.
    dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
}

// Draws the border as up to width nested outlines, each reduced by 1 from the one before. The
// Win95 look and controls flagged EF_NO_FOCUS_BORDER get none here.
void HXControl::drawfocus(HXDC *dc, const HXRectangle &drect, uint2 width)
{
    if (HXlook == LF_WIN95 || getextraflag(EF_NO_FOCUS_BORDER))
        return;
    setforeground(dc, DI_FOCUS, false);
    HXRectangle r = drect;
    if (HXlook == LF_MAC || HXlook == LF_AM)
        r = HXU_reduce_rect(r, 1);
    // A small rectangle may be used up before width outlines are drawn; the size test ends the
    // loop then.
    for (uint2 i = 0; i < width && r.width > 0 && r.height > 0; i++) {
        dc->drawrect(r);
        r = HXU_reduce_rect(r, 1);
    }
}

// Draws an arrow in a square of the given size at x, y. Motif gets a bevelled triangle and returns
// early, ignoring box; the other looks share a plain filled triangle with an optional box around
// it.
void HXControl::drawarrow(HXDC *dc, int2 x, int2 y, uint2 size, Arrow_direction dir,
                          Boolean box, Boolean pressed)
{
    if (HXlook != LF_AM && HXlook != LF_MOTIF && HXlook != LF_MAC && HXlook != LF_WIN95)
        return;
    HXRectangle square;
    HXU_set_rect(square, x, y, size, size);
    Boolean mac = HXlook == LF_MAC || HXlook == LF_AM;

    // p[1] is the apex and p[0], p[2] are the ends of the base. For AD_UP at 0,0 with size 16 the
    // points are (1,14), (8,1) and (15,14).
    if (HXlook == LF_MOTIF) {
        HXPoint p[3];
        int2 s = (int2)size;
        switch (dir) {
        case AD_UP:
            p[0] = {(int2)(x + 1), (int2)(y + s - 2)};
            p[1] = {(int2)(x + s / 2), (int2)(y + 1)};
            p[2] = {(int2)(x + s - 1), (int2)(y + s - 2)};
            break;
        case AD_DOWN:
            p[0] = {(int2)(x + 1), (int2)(y + 1)};
            p[1] = {(int2)(x + s / 2), (int2)(y + s - 1)};
            p[2] = {(int2)(x + s - 1), (int2)(y + 1)};
            break;
        case AD_LEFT:
            p[0] = {(int2)(x + s - 2), (int2)(y + 1)};
            p[1] = {x, (int2)(y + s / 2)};
            p[2] = {(int2)(x + s - 2), (int2)(y + s - 1)};
            break;
        default:
            p[0] = {(int2)(x + 1), (int2)(y + 1)};
            p[1] = {(int2)(x + s - 1), (int2)(y + s / 2)};
            p[2] = {(int2)(x + 1), (int2)(y + s - 1)};
            break;
        }
        setforeground(dc, DI_BACK, false);
        dc->fillpolygon(p, 3);
        uint2 dark = getflag(OF_3D) ? DI_BOTTOM : DI_BORDER;
        uint2 light = getflag(OF_3D) ? DI_TOP : DI_BORDER;
        // Swapping the two colours makes the bevel look pushed in. Without OF_3D both are
        // DI_BORDER, so pressing changes nothing.
        if (pressed) {
            uint2 t = dark;
            dark = light;
            light = t;
        }
        Boolean upleft = dir == AD_UP || dir == AD_LEFT;
        for (int pass = 0; pass < 2; pass++) {
            // For up and left the dark stroke covers both sides and the light one then goes over
            // p[0] to p[1], so the dark stroke must come first.
            setforeground(dc, dark, false);
            if (upleft)
                dc->drawlines(p, 3);
            else
                dc->drawline(p[1].x, p[1].y, p[2].x, p[2].y);
            setforeground(dc, light, false);
            if (upleft)
                dc->drawline(p[0].x, p[0].y, p[1].x, p[1].y);
            else
                dc->drawline(p[0].x, p[0].y, p[1].x, p[1].y);
            // Inward by one pixel.
            int2 cx = (int2)(x + s / 2), cy = (int2)(y + s / 2);
            // Each point moves one pixel towards the centre, and the second pass draws there for a
            // bevel two pixels thick. For the size 16 up arrow the points become (2,13), (8,2) and
            // (14,13).
            for (HXPoint &q : p) {
                q.x = (int2)(q.x + (q.x < cx ? 1 : q.x > cx ? -1 : 0));
                q.y = (int2)(q.y + (q.y < cy ? 1 : q.y > cy ? -1 : 0));
            }
        }
        return;
    }

    if (box) {
        if (getflag(OF_OPAQUE) && pressed && mac)
            setforeground(dc, DI_HILITE, false);
        else
            setforeground(dc, DI_BACK, false);
        dc->fillrect(square);
    }
    // b is the length of the base and h the height of the triangle. Size 16 under the Mac look
    // gives s = 18, b = 8, h = 4, along = 4 and across = 6, so a down arrow has its base from
    // (4,6) to (12,6) and its apex at (8,10), relative to x, y.
    int4 s = size + (mac ? 2 : 0);
    int4 b = mac ? s / 2 - 1 : s / 2 - 2;
    int4 h = b / 2;
    // A pressed Win95 arrow loses the shift of 1 and so is drawn one pixel further right and down,
    // whatever its direction.
    int4 shift = HXlook == LF_WIN95 && pressed ? 0 : 1;
    int4 along = (s - b) / 2 - shift;       // where the base starts along its axis
    int4 across = (s - h) / 2 - shift;      // where the triangle starts across it
    HXPoint p[5];
    uint2 n;
    // The base is perpendicular to the direction; the apex points the way of it.
    auto point = [&](int4 a, int4 c) -> HXPoint {
        // a runs along the base, and c is the distance from the base towards the apex: 0 on the
        // base, h at the apex. Up and left use h - c because their apex has the smaller
        // coordinate.
        switch (dir) {
        case AD_UP:
            return {(int2)(x + a), (int2)(y + across + h - c)};
        case AD_DOWN:
            return {(int2)(x + a), (int2)(y + across + c)};
        case AD_LEFT:
            return {(int2)(x + across + h - c), (int2)(y + a)};
        default:
            return {(int2)(x + across + c), (int2)(y + a)};
        }
    };
    p[0] = point(along, 0);
    p[1] = point(along + b, 0);
    // An odd base has no whole pixel at its middle, so the apex is made two points wide: with b =
    // 7 they lie at 4 and 3 along the base. Both shapes repeat p[0] at the end, so that drawlines
    // closes the outline.
    if (b % 2 != 0) {
        p[2] = point(along + b / 2 + 1, h);
        p[3] = point(along + b / 2, h);
        p[4] = p[0];
        n = 5;
    } else {
        p[2] = point(along + b / 2, h);
        p[3] = p[0];
        n = 4;
    }
    // The order of the tests matters: a control that is not opaque uses its foreground even when
    // disabled, and a pressed Mac arrow without a box takes its colour before the disabled gray is
    // considered.
    if (!getflag(OF_OPAQUE))
        setforeground(dc, DI_FORE, false);
    else if (pressed && !box && mac)
        setforeground(dc, DI_BACK, false, true);
    else if (getflag(OF_DISABLED))
        dc->setforeground(dc->getgray());
    else
        dc->setforeground(dc->getblack());
    dc->fillpolygon(p, n);
    dc->drawlines(p, n);
    if (box) {
        if (mac) {
            HXRectangle r;
            HXU_set_rect(r, x, y, (uint2)(size - 2), (uint2)(size - 2));
            draw3d(dc, r, pressed ? ETCH_SUNKEN : ETCH_NONE, 1);
        } else if (pressed)
            drawborder(dc, square, 1);
        else
            draw3d(dc, square, ETCH_RAISED_SMALL, 2);
    }
}

// A positive offset scrolls the contents left and uncovers a strip at the right edge; a negative
// one uncovers the left edge. The caller's area is changed: on return it holds just the strip that
// was redrawn.
void HXControl::hblt(HXRectangle &area, int4 offset)
{
    HXStack *stack = getstack();
    drawable *w = stack == nullptr ? nullptr : stack->getwindow();
    if (w != nullptr && HXscreen != nullptr) {
        HXscreen->setgraphicsexposures(true, stack);
        HXscreen->clearclip();
        HXscreen->copyarea(w, w, 0, area.x, area.y, area.width, area.height,
                           (int2)(area.x - offset), area.y, 3);
        HXscreen->setgraphicsexposures(false, stack);
    }
    if (offset < 0) {
        area.width = (uint2)(-offset < area.width ? -offset : area.width);
    } else {
        // With area.x = 10, width = 100 and offset = 30 the strip is 30 wide and starts at 80. An
        // offset larger than the width is held to it, so the whole area is redrawn.
        uint2 strip = (uint2)(offset < area.width ? offset : area.width);
        area.x = (int2)(area.x + area.width - strip);
        area.width = strip;
    }
    redrawme(area, false);
}

// The vertical counterpart of hblt: a positive offset moves the contents up and uncovers the
// bottom. It narrows the caller's area in the same way.
void HXControl::vblt(HXRectangle &area, int4 offset)
{
    HXStack *stack = getstack();
    drawable *w = stack == nullptr ? nullptr : stack->getwindow();
    if (w != nullptr && HXscreen != nullptr) {
        HXscreen->setgraphicsexposures(true, stack);
        HXscreen->clearclip();
        HXscreen->copyarea(w, w, 0, area.x, area.y, area.width, area.height, area.x,
                           (int2)(area.y - offset), 3);
        HXscreen->setgraphicsexposures(false, stack);
    }
    if (offset < 0) {
        area.height = (uint2)(-offset < area.height ? -offset : area.height);
    } else {
        // With area.y = 0, height = 200 and offset = 50 the strip starts at 150 and is 50 high.
        uint2 strip = (uint2)(offset < area.height ? offset : area.height);
        area.y = (int2)(area.y + area.height - strip);
        area.height = strip;
    }
    redrawme(area, false);
}

// The built-in scrollbars.

Boolean HXControl::sbfocus(int2 x, int2 y, HXControl *h, HXControl *v)
{
    // A bar that holds the mouse since sbdown or sbdoubledown keeps getting the moves even when
    // the pointer has left its rectangle.
    HXControl *holder = getstate(CS_HSCROLL) ? h : getstate(CS_VSCROLL) ? v : nullptr;
    if (holder != nullptr) {
        holder->mfocus(x, y);
        // The bar has moved its own thumb; this lets the field or group take over the new
        // position.
        readscrollbars();
        if (HXscreen != nullptr) {
            HXscreen->sync(getw());
            HXscreen->expose();
        }
        mx = x;
        my = y;
        return true;
    }
    if (getstate(CS_SELECTED))
        return false;
    // The flag and the pointer are both tested because the flag can be on without a bar:
    // showscrollbar leaves the pointer null when there is no template or the clone fails.
    Boolean onbar = (getflag(CF_HSCROLLBAR) && h != nullptr
                     && HXU_point_in_rect(h->getrect(), x, y))
        || (getflag(CF_VSCROLLBAR) && v != nullptr && HXU_point_in_rect(v->getrect(), x, y));
    if (!onbar)
        return false;
    HXStack *stack = getstack();
    // A group lets its bars work under any tool, other kinds just under the browse tool or when
    // they have no stack.
    if (gettype() == CT_GROUP || stack == nullptr || stack->gettool() == T_BROWSE) {
        // sbdown and sbdoubledown get no coordinates and test mx and my, so the position has to be
        // recorded here before a press arrives.
        mx = x;
        my = y;
        return true;
    }
    return false;
}

// Passes a press to the bar under the last mouse position and marks that bar as holding the mouse.
// The mark lasts until sbup or sbdoubleup.
Boolean HXControl::sbdown(uint2 which, HXControl *h, HXControl *v)
{
    if (getflag(CF_HSCROLLBAR) && h != nullptr && HXU_point_in_rect(h->getrect(), mx, my)) {
        setstate(true, CS_HSCROLL);
        // The bar must know where the mouse is before it gets the press, since mdown carries the
        // button number and no position.
        h->mfocus(mx, my);
        h->mdown(which);
        readscrollbars();
        return true;
    }
    if (getflag(CF_VSCROLLBAR) && v != nullptr && HXU_point_in_rect(v->getrect(), mx, my)) {
        setstate(true, CS_VSCROLL);
        v->mfocus(mx, my);
        v->mdown(which);
        readscrollbars();
        return true;
    }
    return false;
}

// Goes by the state bit and not by the mouse position, so a release outside the bar still reaches
// the bar that took the press.
Boolean HXControl::sbup(uint2 which, HXControl *h, HXControl *v)
{
    if (getstate(CS_HSCROLL) && h != nullptr) {
        setstate(false, CS_HSCROLL);
        h->mup(which);
        readscrollbars();
        return true;
    }
    if (getstate(CS_VSCROLL) && v != nullptr) {
        setstate(false, CS_VSCROLL);
        v->mup(which);
        readscrollbars();
        return true;
    }
    return false;
}

// Like sbdown for the second press of a double click: it sets the same bit, so moves that follow
// go to the bar through sbfocus.
Boolean HXControl::sbdoubledown(uint2 which, HXControl *h, HXControl *v)
{
    if (getflag(CF_HSCROLLBAR) && h != nullptr && HXU_point_in_rect(h->getrect(), mx, my)) {
        setstate(true, CS_HSCROLL);
        h->doubledown(which);
        readscrollbars();
        return true;
    }
    if (getflag(CF_VSCROLLBAR) && v != nullptr && HXU_point_in_rect(v->getrect(), mx, my)) {
        setstate(true, CS_VSCROLL);
        v->doubledown(which);
        readscrollbars();
        return true;
    }
    return false;
}

// Ends the hold that sbdoubledown began, again by the state bit and wherever the pointer is.
Boolean HXControl::sbdoubleup(uint2 which, HXControl *h, HXControl *v)
{
    if (getstate(CS_HSCROLL) && h != nullptr) {
        setstate(false, CS_HSCROLL);
        h->doubleup(which);
        readscrollbars();
        return true;
    }
    if (getstate(CS_VSCROLL) && v != nullptr) {
        setstate(false, CS_VSCROLL);
        v->doubleup(which);
        readscrollbars();
        return true;
    }
    return false;
}

Boolean HXControl::showscrollbar(Boolean horizontal, const HXString &value, uint2 &sbwidth,
                                 HXControl *&bar, Boolean &dirty)
{
    uint4 bit = horizontal ? CF_HSCROLLBAR : CF_VSCROLLBAR;
    Boolean changed;
    // HXU_matchflags updates the bit in flags itself, so from here on getflag(bit) gives the new
    // setting.
    if (!HXU_matchflags(value, flags, bit, changed)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return false;
    }
    // Setting the value it already has is a success that leaves dirty as the caller set it.
    if (!changed)
        return true;
    if (getflag(bit)) {
        HXControl *templ = gettemplate(CT_SCROLLBAR);
        if (templ != nullptr && bar == nullptr) {
            // The copy is not attached to a card; it belongs to this control through the caller's
            // pointer, and is deleted below when the bar is switched off.
            bar = templ->clone(false, OP_NONE);
            if (bar != nullptr) {
                bar->setparent(this);
                bar->setflag(false, OF_TRAVERSAL_ON);
                // The bar takes the 3D and disabled looks its owner has at this moment.
                bar->setflag(getflag(OF_3D), OF_3D);
                bar->setflag(getflag(OF_DISABLED), OF_DISABLED);
                if (opened != 0) {
                    bar->open();
                    // The template is horizontal: its height is the thickness
                    // of either bar.
                    HXRectangle r = bar->getrect();
                    // For an open control the template decides the thickness, and the caller's
                    // sbwidth is overwritten with it.
                    sbwidth = r.height;
                    // A provisional size, one pixel longer than thick (height 16 gives width 17),
                    // until setsbrects lays the bar out.
                    r.width = (uint2)(sbwidth + 1);
                    bar->setrect(r);
                    setsbrects();
                } else {
                    // Placed when the control opens; until then as thick as the
                    // control's scrollbars are wide, which is the width a record
                    // written meanwhile keeps of them.
                    HXRectangle r = bar->getrect();
                    if (horizontal)
                        r.height = sbwidth;
                    else {
                        // Turns the horizontal template upright. A template 100 by 20 with sbwidth
                        // 16 becomes 16 wide and 100 high here, against 100 wide and 16 high for
                        // the horizontal bar.
                        r.height = r.width;
                        r.width = sbwidth;
                    }
                    bar->setrect(r);
                }
                bar->allowmessages(false);
            }
        }
    } else {
        delete bar;
        // bar refers to the owner's own pointer, so clearing it keeps the owner from using the
        // deleted bar and lets a later "true" make a new one.
        bar = nullptr;
        if (opened != 0)
            setsbrects();
    }
    dirty = true;
    return true;
}

// Handles the scroll and scrollbar properties for both fields and groups. dirty starts false and
// is raised for a bar shown or dropped or a changed width; a scroll leaves it false.
Boolean HXControl::setsbprop(Properties which, const HXString &value, int4 textx, int4 texty,
                             uint2 &sbwidth, HXControl *&h, HXControl *&v, Boolean &dirty)
{
    dirty = false;
    switch (which) {
    case P_HSCROLL:
    case P_VSCROLL: {
        int4 n;
        if (!HXU_stoi4(value, n))
            return false;
        // A closed control accepts any valid number without scrolling.
        if (opened == 0)
            return true;
        // The property gives an absolute position while hscroll and vscroll take a distance: with
        // textx at 100, setting 120 scrolls by 20.
        Boolean result = which == P_HSCROLL ? hscroll(n - textx) : vscroll(n - texty, true);
        // The contents were moved without the bars, so the thumbs are brought into line
        // afterwards.
        resetscrollbars(true);
        return result;
    }
    case P_HSCROLLBAR:
        return showscrollbar(true, value, sbwidth, h, dirty);
    case P_VSCROLLBAR:
        return showscrollbar(false, value, sbwidth, v, dirty);
    case P_SCROLLBAR_WIDTH: {
        uint2 n;
        if (!HXU_stoui2(value, n)) {
            HXeerror->add(EE_OBJECT_BADSBWIDTH, 0, 0, value);
            return false;
        }
        if (n != sbwidth) {
            sbwidth = n;
            setsbrects();
            dirty = true;
        }
        return true;
    }
    default:
        // Any other property counts as a success with nothing to redraw.
        return true;
    }
}
