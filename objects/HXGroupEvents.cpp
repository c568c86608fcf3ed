// Groups: passing the keyboard focus, keys and the mouse on to their children, tab groups,
// radio families and scrolling the content.
#include "objects/HXGroup.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXColors.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXWalk.h"
#include "screen/HXKeys.h"
#include "script/HXStatement.h"
#include "stacks/HXStack.h"

namespace {



// radio() tests this style on the button that starts an update, not on its siblings.
const uint2 RADIO_STYLE = 4;

// A control without a stack counts as being under the browse tool, so the tool tests below need no
// null check.
Tool tooloft(HXObject *o)
{
    HXStack *stack = o->getstack();
    return stack == nullptr ? T_BROWSE : stack->gettool();
}

} // namespace

// Keyboard focus.

// Hands the focus to the child that took it; the first time, only remembers the child.
void HXGroup::focuschild(HXControl *child)
{
    if (kfocused == nullptr) {
        savedkfocus = child;
        return;
    }
    if (child != kfocused) {
        HXControl *old = kfocused;
        // Cleared before the old child's handlers run, so a non-null value afterwards means that
        // they moved the focus themselves and their choice stands.
        kfocused = nullptr;
        old->kunfocus();
        if (kfocused != nullptr)
            return;
        // The old child's handlers deleted the new one: the focus goes on past the old.
        if (!HXW_holds(this, child)) {
            child = nullptr;
            // The search starts at the old child's place in the ring, so it too must still be in
            // the group.
            if (HXW_holds(this, old))
                for (HXControl *c : HXW_children(this, WO_UP, old))
                    if (c != old && c->kfocusnext(true)) {
                        child = c;
                        break;
                    }
            if (child == nullptr)
                return;
        }
        kfocused = child;
        child->kfocus();
    }
}

// No child takes the focus further: the focused one lets go, unless its handlers moved
// the focus elsewhere in the group.
Boolean HXGroup::leavefocus()
{
    // True tells kfocusnext() and kfocusprev() that the group keeps the focus, because a handler
    // gave it to another child while the old one let go.
    if (getstate(CS_KFOCUSED) && kfocused != nullptr) {
        HXControl *old = kfocused;
        kfocused = nullptr;
        old->kunfocus();
        if (kfocused != nullptr)
            return true;
        // Putting the old child back lets a later kunfocus() store it in savedkfocus. One that has
        // left the group must not come back as a dangling pointer.
        if (HXW_holds(this, old))
            kfocused = old;
    }
    return false;
}

// A tab group that has the focus refuses here, so Tab moves past it instead of stepping through
// its children. kdown() clears CS_KFOCUSED for the arrow keys to get through this same test.
Boolean HXGroup::kfocusnext(Boolean top)
{
    if ((getstate(CS_KFOCUSED) && getflag(GF_TAB_GROUP_BEHAVIOR)) || !getflag(OF_TRAVERSAL_ON)
        || (!getflag(OF_VISIBLE) && !HXshowinvisibles) || controls == nullptr)
        return false;
    // While a child handles a key or a mouse release, a request to move the focus forward ends at
    // that child again.
    if (keychild != nullptr) {
        kfocused = keychild;
        return true;
    }
    // A subgroup that lets its focus go runs handlers before the walk goes on.
    for (HXControl *child : HXW_children(this, WO_UP_TO_LAST, top ? nullptr : kfocused))
        if (child->kfocusnext(top)) {
            focuschild(child);
            return true;
        }
    return leavefocus();
}

// The mirror of kfocusnext(), walking down the layers, but without its keychild shortcut.
Boolean HXGroup::kfocusprev(Boolean top)
{
    if ((getstate(CS_KFOCUSED) && getflag(GF_TAB_GROUP_BEHAVIOR)) || !getflag(OF_TRAVERSAL_ON)
        || (!getflag(OF_VISIBLE) && !HXshowinvisibles) || controls == nullptr)
        return false;
    for (HXControl *child : HXW_children(this, WO_DOWN_TO_FIRST, top ? nullptr : kfocused))
        if (child->kfocusprev(top)) {
            focuschild(child);
            return true;
        }
    return leavefocus();
}

// Gives the focus to the remembered child, else to the first one that accepts it. The state bit
// and kfocused are set before the child's kfocus(), so its handlers find the group already
// focused.
void HXGroup::kfocus()
{
    if (getstate(CS_KFOCUSED))
        return;
    if (savedkfocus != nullptr) {
        kfocused = savedkfocus;
        setstate(true, CS_KFOCUSED);
        kfocused->kfocus();
        return;
    }
    // With kfocused still null, focuschild() does no more than record the child in savedkfocus.
    // That is why the result is read from there and the child's kfocus() is called here.
    if (kfocusnext(true) && savedkfocus != nullptr) {
        kfocused = savedkfocus;
        setstate(true, CS_KFOCUSED);
        kfocused->kfocus();
        return;
    }
    // No child wants the focus, so the card is asked to move it on.
    HXCard *card = getcard();
    if (card != nullptr)
        card->kfocusnext(false);
}

void HXGroup::kunfocus()
{
    if (kfocused != nullptr) {
        HXControl *old = kfocused;
        kfocused = nullptr;
        old->kunfocus();
        // The handlers focused another child of this group: CS_KFOCUSED stays set and savedkfocus
        // is left alone.
        if (kfocused != nullptr)
            return;
        // The next kfocus() returns to this child. When no child had the focus, savedkfocus is
        // cleared instead and the next kfocus() searches from the start.
        savedkfocus = old;
    } else
        savedkfocus = nullptr;
    setstate(false, CS_KFOCUSED);
}

// Records which child leads to the target without focusing it; kfocus() does that later through
// savedkfocus. Nested groups do the same at their own level, which leaves a path down to the
// target.
Boolean HXGroup::kfocusset(HXControl *target)
{
    if (controls == nullptr)
        return false;
    for (HXControl *child : HXW_children(this))
        if (child->kfocusset(target)) {
            savedkfocus = child;
            return true;
        }
    // The target is not in this group, so a child focused here has to let go.
    kunfocus();
    return false;
}

// Without tab group behavior the key goes straight to the focused child. With it, Tab leaves the
// group, the arrows move between the children, and other keys go to the child with a radio update
// after them.
Boolean HXGroup::kdown(const char *string, uint4 key)
{
    if (kfocused == nullptr)
        kfocused = savedkfocus;
    if (kfocused == nullptr)
        return false;
    if (!getflag(GF_TAB_GROUP_BEHAVIOR))
        return kfocused->kdown(string, key);
    HXCard *card = getcard();
    switch (key) {
    case XK_TAB:
        if (card != nullptr) {
            if (HXmodifierstate & MS_SHIFT)
                card->kfocusprev(false);
            else
                card->kfocusnext(false);
        }
        return true;
    case XK_LEFT:
    case XK_UP:
        // With the bit cleared, the tab group test in kfocusprev() lets the call through, and
        // leavefocus() does not unfocus the current child when the walk finds nothing. The second
        // call, with top set, starts the walk afresh, so the arrows wrap around.
        setstate(false, CS_KFOCUSED);
        if (!kfocusprev(false))
            kfocusprev(true);
        setstate(true, CS_KFOCUSED);
        return true;
    case XK_RIGHT:
    case XK_DOWN:
        // The same steps as for the left and up arrows, in the other direction.
        setstate(false, CS_KFOCUSED);
        if (!kfocusnext(false))
            kfocusnext(true);
        setstate(true, CS_KFOCUSED);
        return true;
    default: {
        keychild = kfocused;
        // A local copy, because the child's handlers can change both kfocused and keychild.
        HXControl *child = keychild;
        if (!child->kdown(string, key)) {
            keychild = nullptr;
            return false;
        }
        // The key may have hilited a radio button, whose siblings must then lose their hilite.
        radio(0, child);
        keychild = nullptr;
        return true;
    }
    }
}

Boolean HXGroup::kup(const char *string, uint4 key)
{
    return kfocused != nullptr && kfocused->kup(string, key);
}

// The mouse.

Boolean HXGroup::mfocus(int2 x, int2 y)
{
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    // A disabled group ignores the mouse under the browse tool alone; the authoring tools can
    // still reach it.
    Tool tool = tooloft(this);
    if (getflag(OF_DISABLED) && tool == T_BROWSE)
        return false;
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mfocus(x, y);
    if (getstate(CS_MOVING))
        return HXControl::mfocus(x, y);
    // A group that is selected, being created or empty takes the mouse as one plain control, and
    // its children are not asked.
    if (getstate(CS_GROUP_CREATING) || getstate(CS_SELECTED) || controls == nullptr)
        return HXControl::mfocus(x, y);
    // radio() uses this position to tell whether a button was released inside its rectangle.
    mx = x;
    my = y;
    if (tool != T_BROWSE && tool != T_POINTER && tool != T_HELP)
        return false;
    // After a press, the pressed child is asked first, wherever the pointer is. If it declines,
    // the grab ends and the normal search follows.
    if (mousegrab && mfocusedchild != nullptr && mfocusedchild->mfocus(x, y))
        return true;
    mousegrab = false;
    // The scrollbars are not in the ring of children, so they are tried separately, and before the
    // children.
    if (sbfocus(x, y, hscrollbar, vscrollbar)) {
        if (mfocusedchild != nullptr) {
            HXControl *old = mfocusedchild;
            old->munfocus();
            mfocusedchild = nullptr;
        }
        return true;
    }
    // The pointer is not over the group, so the child it was over has to be told.
    if (!HXControl::mfocus(x, y)) {
        if (mfocusedchild != nullptr) {
            HXControl *old = mfocusedchild;
            mfocusedchild = nullptr;
            old->munfocus();
        }
        return false;
    }
    // A child's mouse messages may take any child out of the group.
    for (HXControl *child : HXW_children(this, WO_DOWN)) {
        if (child->mfocus(x, y)) {
            // The old child is left before the new one is entered, which keeps the leave and enter
            // messages in order.
            if (mfocusedchild != nullptr && mfocusedchild != child)
                mfocusedchild->munfocus();
            if (mfocusedchild != child) {
                mfocusedchild = child;
                // A subgroup gets no enter() of its own here: its mfocus() has already done this
                // for the child under the pointer.
                if (child->gettype() != CT_GROUP)
                    child->enter();
            }
            return true;
        }
        // This child no longer takes the pointer, so later clicks must not be passed to it. The
        // walk goes on to the layers below.
        if (child == mfocusedchild)
            mfocusedchild = nullptr;
    }
    return getstate(CS_SELECTED);
}

// A child under the pointer is told to let go; the group itself gets the leave message only when
// there is no such child.
void HXGroup::munfocus()
{
    mousegrab = false;
    if (mfocusedchild != nullptr) {
        HXControl *old = mfocusedchild;
        mfocusedchild = nullptr;
        old->munfocus();
    } else
        (void)message(HXmouseleavestring);
    state &= ~(uint4)(CS_MFOCUSED | CS_HSCROLL | CS_VSCROLL);
}

Boolean HXGroup::mdown(uint2 which)
{
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mdown(which);
    if (sbdown(which, hscrollbar, vscrollbar))
        return true;
    // Under the pointer tool the group is dragged as a whole, unless HXselectgrouped is on and a
    // child is under the pointer.
    if (tooloft(this) == T_POINTER && (mfocusedchild == nullptr || !HXselectgrouped)) {
        if (which == 1) {
            // The bit is still set from an earlier press, so a second drag is not started.
            if (getstate(CS_MFOCUSED))
                return false;
            setstate(true, CS_MFOCUSED);
            start(true);
        } else
            (void)message(HXmousedownstring, (int4)which);
        return true;
    }
    if (mfocusedchild == nullptr)
        return false;
    // Set before the call, so that gethilitedbutton() skips the pressed button while its handlers
    // run. Both are undone if the child refuses the press.
    mousegrab = true;
    setstate(true, CS_MFOCUSED);
    if (!mfocusedchild->mdown(which)) {
        mousegrab = false;
        setstate(false, CS_MFOCUSED);
    }
    // Not simply true: a handler that led to munfocus() has ended the grab in the meantime.
    return mousegrab;
}

Boolean HXGroup::mup(uint2 which)
{
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mup(which);
    // The release ends the drag that was creating the group; the child under the pointer still
    // gets it.
    if (getstate(CS_GROUP_CREATING)) {
        state &= ~(uint4)(CS_GROUP_CREATING | CS_MFOCUSED);
        mousegrab = false;
        return mfocusedchild != nullptr && mfocusedchild->mup(which);
    }
    if (sbup(which, hscrollbar, vscrollbar))
        return true;
    if (tooloft(this) == T_POINTER && (mfocusedchild == nullptr || !HXselectgrouped)) {
        if (which == 1) {
            if (!getstate(CS_MFOCUSED))
                return false;
            setstate(false, CS_MFOCUSED);
            end();
        } else
            (void)message(HXmouseupstring, (int4)which);
        return true;
    }
    setstate(false, CS_MFOCUSED);
    HXControl *child = mfocusedchild;
    // If the release handlers ask for the next focus, kfocusnext() settles on this child.
    keychild = child;
    // Runs while the button may still count as pressed, so its siblings are cleared before its
    // release handlers run.
    radio(0, child);
    // Dropped before the child's mup(), so that handlers asking for the hilited button get the
    // released one too.
    mousegrab = false;
    if (child == nullptr || child->mup(which)) {
        keychild = nullptr;
        // The release can change the hilite, so the family is brought in line once more.
        radio(0, child);
        return true;
    }
    keychild = nullptr;
    return false;
}

Boolean HXGroup::doubledown(uint2 which)
{
    if (tooloft(this) == T_POINTER)
        return HXControl::doubledown(which);
    if (sbdoubledown(which, hscrollbar, vscrollbar))
        return true;
    if (mfocusedchild == nullptr)
        return false;
    mousegrab = true;
    setstate(true, CS_MFOCUSED);
    if (!mfocusedchild->doubledown(which)) {
        mousegrab = false;
        setstate(false, CS_MFOCUSED);
    }
    return mousegrab;
}

Boolean HXGroup::doubleup(uint2 which)
{
    if (tooloft(this) == T_POINTER)
        return HXControl::doubleup(which);
    if (sbdoubleup(which, hscrollbar, vscrollbar))
        return true;
    mousegrab = false;
    setstate(false, CS_MFOCUSED);
    return mfocusedchild != nullptr && mfocusedchild->doubleup(which);
}

// Radio families: the direct button children.

void HXGroup::radio(uint4 parid, HXControl *control)
{
    // A button inside a nested group has that group as its parent and is left to it.
    if (!getflag(GF_RADIO_BEHAVIOR) || control == nullptr || control->gettype() != CT_BUTTON
        || control->getstyle() != RADIO_STYLE || control->getparent() != this)
        return;
    // The button must be hilited, or pressed with the pointer inside it. One that is pressed and
    // then left unhilited with the pointer outside does not clear the others.
    if (!control->gethilite(parid)
        && !(control->getstate(CS_MFOCUSED) && HXU_point_in_rect(control->getrect(), mx, my)))
        return;
    // Siblings of every button style are cleared, while the button itself is not touched. With
    // buttons 1, 2 and 3, 2 hilited and 3 pressed, 1 and 2 are reset.
    for (HXControl *child : HXDL_ring(controls)) {
        if (child != control && child->gettype() == CT_BUTTON)
            child->resethilite(parid, false);
    }
}

HXControl *HXGroup::gethilitedbutton(uint4 parid)
{
    if (controls == nullptr)
        return nullptr;
    for (HXControl *child : HXDL_ring(controls)) {
        // A button still pressed has no final hilite yet.
        if (child->gettype() == CT_BUTTON && !(mousegrab && child == mfocusedchild)
            && child->gethilite(parid))
            return child;
    }
    return nullptr;
}

// Counts buttons only, from 1 at the bottom layer; 0 means none is hilited. With a field, button A
// and hilited button B in the ring, the result is 2.
uint2 HXGroup::gethilited(uint4 parid)
{
    HXControl *hilited = gethilitedbutton(parid);
    if (hilited == nullptr)
        return 0;
    uint2 n = 0;
    for (HXControl *child : HXDL_ring(controls)) {
        if (child->gettype() == CT_BUTTON)
            n++;
        if (child == hilited)
            return n;
    }
    return 0;
}

uint4 HXGroup::gethilitedid(uint4 parid)
{
    HXControl *hilited = gethilitedbutton(parid);
    return hilited == nullptr ? 0 : hilited->getid();
}

const char *HXGroup::gethilitedname(uint4 parid)
{
    HXControl *hilited = gethilitedbutton(parid);
    return hilited == nullptr || hilited->getname() == nullptr ? "" : hilited->getname();
}

// Each button is set on or off, so an n of 0, or one above the number of buttons, clears the whole
// family.
void HXGroup::sethilited(uint4 parid, uint2 n)
{
    uint2 number = 0;
    for (HXControl *child : HXDL_ring(controls)) {
        if (child->gettype() == CT_BUTTON)
            child->resethilite(parid, ++number == n);
    }
}

// An id that no button has clears the whole family.
void HXGroup::sethilitedid(uint4 parid, uint4 id)
{
    for (HXControl *child : HXDL_ring(controls)) {
        if (child->gettype() == CT_BUTTON)
            child->resethilite(parid, child->getid() == id);
    }
}

// Buttons that share the name are all hilited, and gethilited() then reports the lowest of them. A
// button without a name never matches.
void HXGroup::sethilitedname(uint4 parid, const HXString &bname)
{
    for (HXControl *child : HXDL_ring(controls)) {
        if (child->gettype() == CT_BUTTON)
            child->resethilite(parid, child->getname() != nullptr
                                          && HXString(child->getname()) == bname);
    }
}

void HXGroup::setchildprops(uint4 parid, Properties which, HXExecPoint &value)
{
    // Holds back drawing while the children change one after another.
    HXScoped screen(HXlockscreen, HXlockscreen + 1);
    if (controls == nullptr)
        return;
    HXScoped errors(HXerrorlock, HXerrorlock + 1);
    // Setting a property can send a message, whose handler may delete children.
    for (HXControl *child : HXW_children(this)) {
        // Each child gets its own copy, so what setprop() does to it cannot reach the next child.
        HXExecPoint ep(value);
        (void)child->setprop(parid, which, ep, HXString(), HXString(), false);
    }
}

// Scrolling.

Boolean HXGroup::hscroll(int4 delta)
{
    return scrollby(true, delta, true);
}

Boolean HXGroup::vscroll(int4 delta, Boolean doredraw)
{
    return scrollby(false, delta, doredraw);
}

// Clamps the new offset, then shifts the children and minrect by the distance that is left. With
// content 500 high, 200 visible, an offset of 250 and a delta of 100, the offset becomes 300
// rather than 350 and the children move up by 50.
Boolean HXGroup::scrollby(Boolean horizontal, int4 delta, Boolean doredraw)
{
    HXRectangle g = getgrect();
    int4 &offsetref = horizontal ? hoffset : voffset;
    int4 extent = horizontal ? (int4)minrect.width : (int4)minrect.height;
    int4 visible = horizontal ? g.width : g.height;
    int4 old = offsetref;
    int4 offset = offsetref + delta;
    if (offset < 0 || extent < visible)
        offset = 0;
    else if (offset > extent - visible)
        offset = extent - visible;
    int4 d = offset - old;
    // Nothing moves at the end of the range, and no message is sent. This also stops a
    // scrollbarDrag handler that sets the same offset again from recursing.
    if (d == 0 || controls == nullptr)
        return true;
    offsetref = offset;
    for (HXControl *child : HXDL_ring(controls)) {
        HXRectangle r = child->getrect();
        if (horizontal)
            r.x = (int2)(r.x - d);
        else
            r.y = (int2)(r.y - d);
        child->setrect(r);
    }
    // minrect travels with the children, because resetscrollbars() works the offset out from its
    // distance to the visible rectangle.
    if (horizontal)
        minrect.x = (int2)(minrect.x - d);
    else
        minrect.y = (int2)(minrect.y - d);
    if (opened == 0)
        return true;
    if (doredraw) {
        HXStack *stack = getstack();
        // While the screen is locked the area is only marked for drawing later.
        if (HXlockscreen != 0) {
            if (stack != nullptr)
                stack->setredraw(rect);
        } else {
            HXColor color;
            drawable *pm = nullptr;
            int2 px = 0, py = 0;
            Boolean plain = getforecolor(DI_BACK, false, false, color, pm, px, py, HXscreen,
                                         this);
            // Moving the pixels that stay is enough when nothing shows through the group.
            if (getflag(OF_OPAQUE) && (getflag(OF_VISIBLE) || HXshowinvisibles)
                && HXU_abs(d) < visible && plain && parent != nullptr
                && parent->clearabove(this, g)) {
                if (horizontal)
                    hblt(g, d);
                else
                    vblt(g, d);
            } else {
                if (stack != nullptr)
                    stack->createpixmap(true);
                redrawme(rect, false);
            }
        }
    }
    // Sent even when doredraw is false; false is returned only if the handler fails.
    return message(HXscrollbardragstring, offsetref) != ES_ERROR;
}

void HXGroup::readscrollbars()
{
    // The thumb holds an absolute position while hscroll() takes a distance, hence the
    // subtraction.
    if (getflag(CF_HSCROLLBAR) && hscrollbar != nullptr)
        hscroll((int4)getthumb(hscrollbar) - hoffset);
    if (getflag(CF_VSCROLLBAR) && vscrollbar != nullptr)
        vscroll((int4)getthumb(vscrollbar) - voffset, true);
}

// Works the offsets out from the geometry and passes them to the scrollbars. With move set, only
// the thumb's position changes; otherwise its size and range are set as well.
void HXGroup::resetscrollbars(Boolean move)
{
    if (!getflag(CF_HSCROLLBAR | CF_VSCROLLBAR) && minrect.width == 0)
        return;
    HXRectangle g = getgrect();
    real8 lineinc = fontheight != 0 ? fontheight : 8;
    if (getflag(CF_HSCROLLBAR)) {
        // With the visible area at x 10 and the content at -40, the offset is 50. Content that
        // starts inside the area gives 0.
        hoffset = g.x - minrect.x > 0 ? g.x - minrect.x : 0;
        if (hscrollbar != nullptr) {
            if (move)
                movethumb(hscrollbar, hoffset);
            else {
                // How far the content reaches past the visible left edge. With content 300 wide at
                // -40 and the area at 10, this is 250, and offset 50 plus 250 gives a range of
                // 300. If the content ends before the area does, the area's width is used, so the
                // thumb still fits the range.
                int4 right = minrect.x + minrect.width - g.x;
                setthumb(hscrollbar, hoffset, g.width, lineinc,
                         hoffset + (g.width > right ? g.width : right));
            }
        }
    }
    if (getflag(CF_VSCROLLBAR)) {
        voffset = g.y - minrect.y > 0 ? g.y - minrect.y : 0;
        if (vscrollbar != nullptr) {
            if (move)
                movethumb(vscrollbar, voffset);
            else {
                int4 bottom = minrect.y + minrect.height - g.y;
                setthumb(vscrollbar, voffset, g.height, lineinc,
                         voffset + (g.height > bottom ? g.height : bottom));
            }
        }
    }
}

void HXGroup::setsbrects()
{
    HXRectangle r = rect;
    if (getflag(OF_SHOW_BORDER))
        r = HXU_reduce_rect(r, (int2)borderwidth);
    if (getflag(GF_SHOW_NAME)) {
        int2 ascent, descent;
        labelmetrics(ascent, descent);
        // The label straddles the top border, so the bars start half its height lower: ascent 12
        // and descent 4 give 8. The test below keeps the unsigned height from wrapping.
        int2 half = (int2)((ascent + descent) / 2);
        r.y = (int2)(r.y + half);
        r.height = (uint2)(r.height > half ? r.height - half : 0);
    }
    // With both bars shown, each is shortened by one pixel less than the bar width, so they share
    // a single corner pixel. In a width of 200 with bars of 16, the horizontal one covers 0 to 184
    // and the vertical one starts at 184.
    Boolean both = getflag(CF_HSCROLLBAR) && getflag(CF_VSCROLLBAR);
    if (getflag(CF_HSCROLLBAR) && hscrollbar != nullptr) {
        HXRectangle b;
        HXU_set_rect(b, r.x, (int2)(r.y + r.height - scrollbarwidth),
                     (uint2)(both ? r.width - (scrollbarwidth - 1) : r.width), scrollbarwidth);
        hscrollbar->setrect(b);
    }
    if (getflag(CF_VSCROLLBAR) && vscrollbar != nullptr) {
        HXRectangle b;
        HXU_set_rect(b, (int2)(r.x + r.width - scrollbarwidth), r.y, scrollbarwidth,
                     (uint2)(both ? r.height - (scrollbarwidth - 1) : r.height));
        vscrollbar->setrect(b);
    }
    // The visible area may have a new size, so the thumbs' sizes and ranges are set again, not
    // just their positions.
    resetscrollbars(false);
}
