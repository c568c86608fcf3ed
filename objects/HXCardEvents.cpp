// Cards: opening and closing, the keyboard-focus cycle, routing mouse and key events to
// controls or handling them by tool, the card's part of the message path, drawing and the
// card properties.
#include "objects/HXCard.h"

#include <vector>

#include <cstdio>
#include <cstring>

#include "foundation/HXColors.h"
#include "foundation/HXDC.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXObjptr.h"
#include "objects/HXSellist.h"
#include "objects/HXWalk.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXStatement.h"
#include "stacks/HXStack.h"
#include "stacks/HXTooltip.h"

namespace {



// The paint tools: a press on a card without images makes a card-sized image.
bool painttool(Tool t)
{
    // mdown asks this only after kindoftool has found no control kind for the tool, so a tool that
    // is in neither group does nothing on a press.
    switch (t) {
    case T_BRUSH:
    case T_BUCKET:
    case T_CURVE:
    case T_LINE:
    case T_OVAL:
    case T_PENCIL:
    case T_POLYGON:
    case T_RECTANGLE:
    case T_REGULAR_POLYGON:
    case T_ROUND_RECT:
    case T_SPRAY:
    case T_TEXT:
        return true;
    default:
        return false;
    }
}

} // namespace

// One rectangle and one start point serve every card, so only one selection drag can run at a
// time. mdown sets them, mfocus moves the rectangle, and draw reads it only while CS_SELECTING is
// set.
HXRectangle HXselrect = {0, 0, 0, 0};
int2 HXselstartx = 0;
int2 HXselstarty = 0;

// Opening and closing.

void HXCard::open()
{
    clean();
    HXObject::open();
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *c = ref->getref();
        if (c != nullptr) {
            // A background is shared by several cards, so its parent has to be set to the card
            // being opened, and before its open, so that anything it does while opening goes up
            // through this card.
            c->setparent(this);
            c->open();
        }
    }
    // Taken after the controls have opened, so that a button registered with setdefbutton during
    // their open is remembered too.
    odefbutton = defbutton;
    mgrab = false;
    // References kept from an earlier opening are dropped: the first kfocus after open finds
    // nothing to give back and looks for a control from the first one.
    kfocused = oldkfocused = mfocused = nullptr;
}

void HXCard::close()
{
    if (opened == 0)
        return;
    HXStack *stack = getstack();
    // The focus is let go while the card and its controls are still open, so their focus handlers
    // run on a working card.
    if (stack == nullptr || stack->getmode() <= WM_MODAL)
        kunfocus();
    HXObject::close();
    // A control closing may send messages (a selected one tells of its release, an open
    // menu closes its stack), whose handlers may delete controls of the card.
    if (objptrs != nullptr)
        for (HXControl *c : HXW_controls(this))
            c->close();
    // Tested again after HXObject::close: a card that still counts as open elsewhere is not
    // cleared yet.
    if (opened == 0)
        clear();
    defbutton = odefbutton = nullptr;
    if (HXtooltip != nullptr)
        HXtooltip->clearmatch(this);
}

// Keyboard focus.

void HXCard::updatedefbutton()
{
    // The button that was the default at opening gives way while another is the default and takes
    // its role back when there is none. kfocusstep and kfocusset set defbutton to null first, so
    // what is found here was set by the control that just took the focus.
    if (odefbutton != nullptr && odefbutton != defbutton)
        odefbutton->setdefault(defbutton == nullptr);
}

void HXCard::kfocus()
{
    // The saved reference is made current before its control is told, so a handler already sees it
    // as focused.
    if (oldkfocused != nullptr && kfocused == nullptr) {
        kfocused = oldkfocused;
        HXControl *c = kfocused->getref();
        if (c != nullptr)
            c->kfocus();
    }
    // Reached with nothing saved, or when the control above lost the focus again while taking it:
    // the first control that accepts the focus gets it.
    if (kfocused == nullptr)
        kfocusnext(true);
}

void HXCard::kunfocus()
{
    // The reference moves to oldkfocused before the control hears of it, so its handlers find the
    // card without a focus and a later kfocus can restore it. A second call in a row finds no
    // focused control, sends focusOut from the card and forgets the saved one as well.
    if (kfocused != nullptr) {
        HXObjptr *ref = kfocused;
        oldkfocused = ref;
        kfocused = nullptr;
        HXControl *c = ref->getref();
        if (c != nullptr)
            c->kunfocus();
    } else {
        (void)message(HXfocusoutstring);
        oldkfocused = nullptr;
    }
}

Boolean HXCard::kfocusnext(Boolean top)
{
    return kfocusstep(true, top);
}

Boolean HXCard::kfocusprev(Boolean bottom)
{
    return kfocusstep(false, bottom);
}

Boolean HXCard::kfocusstep(Boolean forward, Boolean edge)
{
    // True does not mean that a control took the focus: it is also the answer when none did. False
    // comes back for a closed or empty card, or when handlers broke off the step.
    if (opened == 0)
        return false;
    if (objptrs == nullptr) {
        kfocused = oldkfocused = nullptr;
        return false;
    }
    defbutton = nullptr;
    // With edge the walk has no starting control and begins at the end of the ring it comes from:
    // the bottom layer going forward, the top layer going back.
    HXControl *from = kfocused != nullptr && !edge ? kfocused->getref() : nullptr;
    Boolean took = false;
    HXCardControlWalk walk = HXW_controls(this, forward ? WO_UP : WO_DOWN, from);
    for (HXControl *c : walk) {
        if (!(forward ? c->kfocusnext(edge) : c->kfocusprev(edge)))
            continue;
        HXObjptr *ref = findref(c);
        // If the control that accepts is the one already focused, as when a group moves the focus
        // among its own controls, it is neither told to let go nor given the focus again.
        if (ref != kfocused) {
            HXObjptr *old = kfocused;
            // oldkfocused doubles as a marker here. If it is null once the control has let go, its
            // handlers made the card drop that reference, and the step ends without touching it.
            oldkfocused = old;
            kfocused = nullptr;
            HXControl *oc = old == nullptr ? nullptr : old->getref();
            if (oc != nullptr) {
                oc->kunfocus();
                if (oldkfocused == nullptr)
                    return false;
                // A handler of the control letting go took this one off the card: the walk
                // goes on past it.
                if (kfocused == nullptr && !walk.holds(c)) {
                    // When the control that let go has left the walk as well, the step gives up.
                    if (!walk.holds(oc))
                        return false;
                    continue;
                }
            }
        }
        // Still null unless a handler of the control letting go placed the focus itself; that
        // choice then stands. The reference is looked up again because those handlers may have
        // changed the ring.
        if (kfocused == nullptr) {
            kfocused = findref(c);
            c->kfocus();
        }
        took = true;
        break;
    }
    // No control of the walk accepted, so the focused one is asked once more from its own edge.
    // This lets the focus go round inside a single group.
    if (!took && kfocused != nullptr) {
        HXControl *c = kfocused->getref();
        if (c != nullptr && (forward ? c->kfocusnext(true) : c->kfocusprev(true)))
            took = true;
    }
    // Without a taker, a forward step tells the card itself with focusIn; a backward step sends
    // nothing.
    if (took)
        updatedefbutton();
    else if (forward)
        (void)message(HXfocusinstring);
    return true;
}

void HXCard::kfocusset(HXControl *target)
{
    if (objptrs == nullptr)
        return;
    if (kfocused != nullptr) {
        HXControl *c = kfocused->getref();
        // A focused group is let go even if it holds the target, and gets the focus back in the
        // walk below. Only when the target itself is focused does the method leave everything as
        // it is.
        if (c != target) {
            HXObjptr *old = kfocused;
            kfocused = nullptr;
            HXControl *oc = old->getref();
            if (oc != nullptr)
                oc->kunfocus();
        }
    }
    // The handlers of the control letting go may have emptied the card.
    if (kfocused != nullptr || objptrs == nullptr)
        return;
    defbutton = nullptr;
    // A group that does not hold the target lets go of its focus, which sends messages.
    for (HXControl *c : HXW_controls(this))
        if (c->kfocusset(target)) {
            // The focus is recorded before c->kfocus, whose handlers may ask the card for it. With
            // a null target this is reached only if a control accepts null; otherwise the card is
            // left without a focus.
            kfocused = findref(c);
            c->kfocus();
            updatedefbutton();
            return;
        }
}

// Keys.

Boolean HXCard::kdown(const char *string, uint4 key)
{
    if (HXtooltip != nullptr)
        HXtooltip->closetip();
    HXStack *stack = getstack();
    // Only the browse tool types into controls; with any other tool the card handles the key as a
    // plain object. The control's answer is final: a key it refuses does not come back to the card
    // here.
    if (kfocused != nullptr && stack != nullptr && stack->gettool() == T_BROWSE) {
        HXControl *c = kfocused->getref();
        if (c != nullptr)
            return c->kdown(string, key);
    }
    return HXObject::kdown(string, key);
}

Boolean HXCard::kup(const char *string, uint4 key)
{
    HXStack *stack = getstack();
    if (kfocused != nullptr && stack != nullptr && stack->gettool() == T_BROWSE) {
        HXControl *c = kfocused->getref();
        if (c != nullptr)
            return c->kup(string, key);
    }
    return HXObject::kup(string, key);
}

// The mouse.

void HXCard::setmfocus(HXObjptr *ref)
{
    HXObjptr *old = mfocused;
    // The new focus is in place before the old control hears that it lost the mouse, since its
    // handlers may move the focus again. That is why mfocus compares mfocused with ref after this
    // call.
    mfocused = ref;
    HXControl *oc = old == nullptr ? nullptr : old->getref();
    if (oc != nullptr && old != ref)
        oc->munfocus();
}

Boolean HXCard::mfocus(int2 x, int2 y)
{
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mfocus(x, y);
    if (!mgrab) {
        if (HXtooltip != nullptr)
            HXtooltip->mousemove(x, y, this);
        // While the mouse is held the card counts as inside even if the pointer has left its
        // rectangle, so that mup still accepts the release. On a card 400 wide at the origin, x
        // 450 is inside during a drag and outside otherwise.
        setstate(HXU_point_in_rect(rect, x, y), CS_INSIDE);
    } else
        setstate(true, CS_INSIDE);
    if (objptrs == nullptr) {
        (void)message(HXmousemovestring, x, y);
        mfocused = nullptr;
        return false;
    }
    if (mgrab && mfocused != nullptr) {
        HXControl *c = mfocused->getref();
        if (c != nullptr && c->mfocus(x, y))
            return true;
    }
    // The card itself holds the mouse, so no control is looked for until the release.
    if (mgrab && mfocused == nullptr) {
        if (getstate(CS_SELECTING)) {
            HXRectangle old = HXselrect;
            HXselrect = HXU_compute_rect(HXselstartx, HXselstarty, x, y);
            // The area covers both the old and the new rectangle, so a shrinking selection also
            // wipes the outline it leaves behind. updateselection widens it by each control whose
            // selection changes.
            HXRectangle area = HXU_union_rect(old, HXselrect);
            // Each change of the selection sends selectedObjectChanged.
            for (HXControl *c : HXW_controls(this))
                updateselection(c, old, HXselrect, area);
            redrawme(area, true);
        }
        (void)message(HXmousemovestring, x, y);
        return true;
    }
    if (mgrab) {
        // The holding control let go of the mouse: it sees this motion once more.
        HXControl *c = mfocused == nullptr ? nullptr : mfocused->getref();
        if (c != nullptr)
            c->mfocus(x, y);
        // With the grab gone, the search below runs for this same motion, and the control now
        // under the mouse can take over at once.
        mgrab = false;
    }

    // A mouseMove handler may take any control off the card, the walk's next one too.
    for (HXControl *c : HXW_controls(this, WO_DOWN)) {
        Boolean inside = c->mfocus(x, y);
        // Looked up after c->mfocus, because its handlers may have taken the control off the card;
        // such a control can no longer have the focus.
        HXObjptr *ref = findref(c);
        if (ref == nullptr)
            continue;
        if (inside) {
            if (ref != mfocused) {
                setmfocus(ref);
                // The leave message sent by setmfocus may have changed the focus, so enter goes
                // out only if this control still has it. Groups are not sent it from here.
                if (mfocused == ref && c->gettype() != CT_GROUP)
                    c->enter();
            }
            return true;
        }
        // The mouse has left this control: it loses the focus before lower layers are tried, so
        // that the card has none if they all refuse.
        if (ref == mfocused) {
            mfocused = nullptr;
            if (c->gettype() != CT_GROUP)
                c->munfocus();
        }
    }
    if (HXtooltip != nullptr)
        HXtooltip->settip(nullptr);
    (void)message(HXmousemovestring, x, y);
    return false;
}

void HXCard::mfocustake(HXControl *target)
{
    // A control inside a group has no reference on the card, so asking for it merely drops the
    // present focus.
    HXObjptr *ref = findref(target);
    if (ref == nullptr) {
        munfocus();
        return;
    }
    if (mfocused != nullptr && mfocused != ref)
        munfocus();
    mfocused = ref;
    // The target is given the current mouse position at once, without waiting for the next motion.
    target->mfocus(HXmousex, HXmousey);
}

void HXCard::munfocus()
{
    if (HXtooltip != nullptr)
        HXtooltip->settip(nullptr);
    setstate(false, CS_INSIDE);
    // While the mouse is held the focused control keeps the focus, so the release still reaches it
    // through mup; the card then sends mouseLeave itself.
    if (mfocused != nullptr && !mgrab) {
        HXObjptr *ref = mfocused;
        mfocused = nullptr;
        HXControl *c = ref->getref();
        if (c != nullptr)
            c->munfocus();
    } else
        (void)message(HXmouseleavestring);
}

Boolean HXCard::mdown(uint2 which)
{
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mdown(which);
    if (HXtooltip != nullptr)
        HXtooltip->closetip();
    mgrab = true;
    HXStack *stack = getstack();
    Tool tool = stack == nullptr ? T_BROWSE : stack->gettool();
    // Buttons count from 1 and bits from 0: button 3 is tested as 1 << 2, which is 4.
    uint2 bit = (uint2)(1 << (which - 1));
    if (mfocused != nullptr) {
        HXControl *c = mfocused->getref();
        if (c != nullptr && !c->mdown(which) && tool == T_BROWSE)
            (void)message(HXmousedownstring, HXString("1"));
        if (!(HXbuttonstate & bit)) {
            // Released while a handler waited: the release is handled now, silently.
            HXScoped locked(HXlockmessages, true);
            // Fetched before mup, whose handlers may change or clear mfocused.
            HXControl *held = mfocused == nullptr ? nullptr : mfocused->getref();
            if (!mup(which) && held != nullptr)
                held->mup(which);
        }
        return true;
    }
    if (which != 1) {
        if (which == 2 || which == 3) {
            (void)message(HXmousedownstring, (int4)which);
            return false;
        }
        return true;
    }
    switch (tool) {
    case T_BROWSE:
        // A press on the bare card takes the keyboard focus from its control before mouseDown is
        // sent.
        kunfocus();
        (void)message(HXmousedownstring, HXString("1"));
        if (!(HXbuttonstate & bit)) {
            HXScoped locked(HXlockmessages, true);
            mup(1);
        }
        return true;
    case T_POINTER:
        // Shift keeps what is already selected, so the drag adds to it; without it the selection
        // starts empty.
        if (!(HXmodifierstate & MS_SHIFT) && HXselected != nullptr)
            HXselected->clear(true);
        state |= CS_SELECTING;
        // This corner stays fixed for the whole drag: mfocus spans the rectangle from it to the
        // pointer, in whichever direction that lies.
        HXselstartx = HXmousex;
        HXselstarty = HXmousey;
        HXU_set_rect(HXselrect, HXmousex, HXmousey, 1, 1);
        if (stack != nullptr)
            stack->createpixmap(true);
        return true;
    case T_DROPPER:
        if (HXscreen != nullptr)
            HXscreen->dropper(getw(), HXmousex, HXmousey, nullptr);
        (void)message(HXcolorchangedstring);
        return true;
    // Help waits for the release: mup calls help for this tool.
    case T_HELP:
        return true;
    default:
        break;
    }
    Chunk_term kind = HXControl::kindoftool(tool);
    if (kind != CT_UNDEFINED) {
        HXControl *templ = HXControl::gettemplate(kind);
        // The clone is not attached yet, so it is still deleted here if there is no stack to put
        // it in.
        HXControl *c = templ == nullptr ? nullptr : templ->clone(false, OP_NONE);
        if (c == nullptr || stack == nullptr) {
            delete c;
            return false;
        }
        stack->appendcontrol(c);
        // The order matters: the card refers to controls by id, so the control must be in the
        // stack's list and have its new id before newcontrol makes the reference. As mfocused,
        // with mgrab already set, it then receives the motions of the drag that follows.
        c->setid(stack->newid());
        mfocused = newcontrol(c, false);
        c->create(HXmousex, HXmousey);
        return true;
    }
    if (painttool(tool)) {
        if (objptrs != nullptr) {
            for (HXObjptr *ref : HXDL_ring(objptrs)) {
                HXControl *c = ref->getref();
                if (c != nullptr && c->gettype() == CT_IMAGE)
                    return false;
            }
        }
        HXControl *image = createimage();
        if (image == nullptr)
            return false;
        // The image is told the position before the press, as a control would be that the mouse
        // had moved onto.
        image->mfocus(HXmousex, HXmousey);
        image->mdown(which);
        return true;
    }
    return false;
}

Boolean HXCard::mup(uint2 which)
{
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mup(which);
    if (mfocused != nullptr) {
        // The grab ends before the control's handlers run, so that they can take the mouse focus
        // away, which munfocus refuses while the mouse is held. The control's answer is passed on,
        // and mdown uses it.
        mgrab = false;
        HXControl *c = mfocused->getref();
        return c != nullptr ? c->mup(which) : false;
    }
    // A release that neither lies inside the card nor ends a selection drag is not the card's: it
    // only ends the grab.
    if (getstate(CS_INSIDE) || getstate(CS_SELECTING)) {
        HXStack *stack = getstack();
        Tool tool = stack == nullptr ? T_BROWSE : stack->gettool();
        if (which == 1) {
            if (getstate(CS_SELECTING)) {
                // The state is cleared before the redraw, because draw paints the dashed rectangle
                // for as long as it is set.
                state &= ~(uint4)CS_SELECTING;
                redrawme(HXselrect, true);
            }
            if (tool == T_BROWSE)
                (void)message(HXmouseupstring, HXString("1"));
            else if (tool == T_HELP)
                help();
        } else if (which == 2 || which == 3)
            (void)message(HXmouseupstring, (int4)which);
        mgrab = false;
        return true;
    }
    mgrab = false;
    return false;
}

Boolean HXCard::doubledown(uint2 which)
{
    HXStack *stack = getstack();
    Tool tool = stack == nullptr ? T_BROWSE : stack->gettool();
    if (mfocused != nullptr) {
        mgrab = true;
        HXControl *c = mfocused->getref();
        if (c != nullptr && !c->doubledown(which) && tool == T_BROWSE)
            (void)message(HXmousedoubledownstring, HXString("1"));
        // As in mdown, a button that is already up again gets its release here, with messages
        // locked.
        if (!(HXbuttonstate & (1 << (which - 1)))) {
            HXScoped locked(HXlockmessages, true);
            HXControl *held = mfocused == nullptr ? nullptr : mfocused->getref();
            if (!doubleup(which) && held != nullptr)
                held->doubleup(which);
        }
        return true;
    }
    if (which == 1 && (tool == T_BROWSE || tool == T_POINTER))
        (void)message(HXmousedoubledownstring, HXString("1"));
    else if (which == 2 || which == 3)
        (void)message(HXmousedoubledownstring, (int4)which);
    return false;
}

Boolean HXCard::doubleup(uint2 which)
{
    if (mfocused != nullptr) {
        mgrab = false;
        HXControl *c = mfocused->getref();
        return c != nullptr ? c->doubleup(which) : false;
    }
    HXStack *stack = getstack();
    Tool tool = stack == nullptr ? T_BROWSE : stack->gettool();
    if (which == 1) {
        if (tool == T_BROWSE)
            (void)message(HXmousedoubleupstring, HXString("1"));
        else if (tool == T_POINTER) {
            // With the pointer tool a double click works on the card as an object: the keyboard
            // focus is dropped first, then Option opens the script, and without Option the card
            // becomes the selection.
            if (stack != nullptr)
                stack->kfocusset(nullptr);
            if (HXmodifierstate & MS_OPTION)
                editscript();
            else {
                if (HXselected != nullptr)
                    HXselected->replace(this);
                (void)message(HXmousedoubleupstring, HXString("1"));
            }
        }
    } else if (which == 2 || which == 3)
        (void)message(HXmousedoubleupstring, (int4)which);
    return false;
}

void HXCard::timer(const char *mname, HXParameter *params)
{
    if (mname != HXidlestring) {
        HXObject::timer(mname, params);
        return;
    }
    if (opened == 0)
        return;
    HXStack *stack = getstack();
    Boolean browse = stack != nullptr && stack->gettool() == T_BROWSE;
    bool ran = false;
    // Only for a press held on the bare card; with a control under the mouse the card does not
    // send mouseStillDown.
    if (mfocused == nullptr && HXbuttonstate != 0 && browse) {
        if (message(HXmousestilldownstring, nullptr, true, true) == ES_ERROR)
            senderror();
        else
            ran = true;
    }
    if ((hashandlers & HH_IDLE) && browse) {
        if (message(HXidlestring, nullptr, true, true) == ES_ERROR)
            senderror();
        else
            ran = true;
    }
    // The timer is set again only if one of the two messages went through without an error, so a
    // failing handler does not repeat its error by itself, and a card with nothing to send stops
    // its idle timer.
    if (ran && HXscreen != nullptr)
        HXscreen->addtimer(this, HXidlestring, HXidlerate);
}

// The card's part of the message path.

Exec_stat HXCard::handle(Handler_type htype, const HXString &mname, HXParameter *params,
                         Boolean passing, Boolean fromcard)
{
    if (opened == 0)
        clean();
    // The card's own handler, as every object runs it, without going on to the owner.
    Exec_stat stat = HXObject::handle(htype, mname, params, false, fromcard);
    if (stat == ES_ERROR)
        return ES_ERROR;
    if (passing && fromcard && (stat == ES_NOT_HANDLED || stat == ES_PASS)
        && objptrs != nullptr) {
        // The backgrounds, top layer first.
        for (HXControl *c : HXW_controls(this, WO_DOWN)) {
            if (!isbackground(c))
                continue;
            // Called without passing on: the group runs its own handler and the card decides where
            // the message goes next.
            Exec_stat gstat = c->handle(htype, mname, params, false, false);
            // The first background that does more than pass ends the round, and its result, an
            // error included, counts as the card's. Lower backgrounds and the stack then do not
            // see the message.
            if (gstat != ES_PASS && gstat != ES_NOT_HANDLED) {
                stat = gstat;
                break;
            }
            if (gstat == ES_PASS)
                stat = ES_PASS;
        }
        if (opened == 0)
            clear();
    }
    if (passing && parent != nullptr && (stat == ES_PASS || stat == ES_NOT_HANDLED)) {
        Exec_stat pstat = parent->handle(htype, mname, params, true, false);
        // A pass further down is not lost when the stack knows nothing of the message. Passed by
        // the card and not handled by the stack gives ES_PASS; handled by neither gives
        // ES_NOT_HANDLED.
        stat = stat == ES_PASS && pstat == ES_NOT_HANDLED ? ES_PASS : pstat;
    }
    if (stat == ES_ERROR && HXerrorptr == nullptr)
        HXerrorptr = this;
    return stat;
}

Boolean HXCard::groupmessage(const char *mname, HXCard *other)
{
    // With another card given, only backgrounds missing from it are named. Going from a card with
    // groups 5 and 7 to one with 7 sends the message for 5 alone. The first error stops the round.
    for (HXControl *c : HXW_controls(this))
        if (isbackground(c) && (other == nullptr || !other->getchildid(c->getid()))
            && message(mname, (int4)c->getid()) == ES_ERROR)
            return false;
    return true;
}

// Drawing.

Boolean HXCard::clearabove(HXControl *target, const HXRectangle &area)
{
    // An area that reaches into the card's border is never clear, since the border is drawn over
    // the controls.
    if (getflag(OF_SHOW_BORDER)
        && !HXU_rect_in_rect(area, HXU_reduce_rect(rect, (int2)borderwidth)))
        return false;
    HXObjptr *ref = findref(target);
    if (ref == nullptr)
        return true;
    // objptrs is the bottom layer, so coming round to it again means that the top has been passed.
    // Controls that only touch the area, with an overlap of no width or no height, do not count.
    for (HXObjptr *above = ref->next(); above != objptrs; above = above->next()) {
        HXControl *c = above->getref();
        if (c != nullptr && c->isvisible()) {
            HXRectangle i = HXU_intersect_rect(c->getrect(), area);
            if (i.width != 0 && i.height != 0)
                return false;
        }
    }
    return true;
}

void HXCard::redrawme(const HXRectangle &area, Boolean)
{
    HXStack *stack = getstack();
    if (stack != nullptr)
        stack->redraw(area);
}

void HXCard::draw(HXDC *dc, const HXRectangle &dirty)
{
    dc->startcard(rect);
    Boolean oldopaque = getflag(OF_OPAQUE);
    // The card has to fill its whole background whatever its own opaque flag says, so the flag is
    // turned on just for choosing the colour and then put back.
    setflag(true, OF_OPAQUE);
    HXStack *stack = getstack();
    Boolean menumode = stack != nullptr
        && (stack->getmode() == WM_OPTION || stack->getmode() == WM_COMBO);
    setforeground(dc, DI_BACK, false, HXlook == LF_WIN95 && menumode);
    setflag(oldopaque, OF_OPAQUE);
    dc->fillrect(dirty);
    // Bottom layer first, so that higher controls cover lower ones; the border and the selection
    // rectangle follow and lie on top of them all.
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *c = ref->getref();
        if (c != nullptr)
            c->redraw(dc, dirty);
    }
    drawcardborder(dc, dirty);
    if (getstate(CS_SELECTING)) {
        static const char dashes[2] = {4, 4};
        dc->setlineatts(0, 1, 0, 0);
        dc->setdashes(0, dashes, 2);
        dc->setforeground(dc->getblack());
        dc->setbackground(dc->getwhite());
        dc->drawrect(HXselrect);
        dc->setlineatts(0, 0, 0, 0);
        dc->setbackground(dc->getbg());
    }
    dc->endcard();
}

void HXCard::drawcardborder(HXDC *dc, const HXRectangle &dirty)
{
    HXStack *stack = getstack();
    uint2 mode = stack == nullptr ? 0 : stack->getmode();
    uint2 width = (HXlook == LF_MAC || HXlook == LF_AM) && mode >= WM_PULLDOWN
            && mode <= WM_OPTION ? 3 : borderwidth;
    if (!dc->cardborder() || !getflag(OF_SHOW_BORDER))
        return;
    HXRectangle inner = HXU_reduce_rect(rect, (int2)width);
    // The border is skipped only if the dirty area lies strictly inside it. With the inner
    // rectangle starting at x 2, an area from x 2 still draws the border, while one from x 3 that
    // also keeps clear of the other edges does not.
    if (HXU_rect_in_rect(dirty, inner) && dirty.x > inner.x && dirty.y > inner.y
        && dirty.x + dirty.width < inner.x + inner.width
        && dirty.y + dirty.height < inner.y + inner.height)
        return;
    dc->setclip(dirty);
    if (getflag(OF_3D))
        draw3d(dc, rect, ETCH_NONE, borderwidth);
    else if (width == 3) {
        HXRectangle frame = rect;
        // One pixel is left free at the right and the bottom for the accent lines. On a card of
        // 100 by 60 those run along y 59 and x 99, the grey ones along y 57 and x 97, and the
        // white ones along x 1 and y 1.
        frame.width = (uint2)(frame.width - 1);
        frame.height = (uint2)(frame.height - 1);
        drawborder(dc, frame, borderwidth);
        int2 w = (int2)rect.width, h = (int2)rect.height;
        HXPoint white[3] = {{1, (int2)(h - 3)}, {1, 1}, {(int2)(w - 3), 1}};
        HXPoint grey[3] = {{2, (int2)(h - 3)}, {(int2)(w - 3), (int2)(h - 3)}, {(int2)(w - 3), 2}};
        HXPoint accent[3] = {{2, (int2)(h - 1)}, {(int2)(w - 1), (int2)(h - 1)}, {(int2)(w - 1), 2}};
        dc->setforeground(dc->getwhite());
        dc->drawlines(white, 3);
        dc->setforeground(dc->getgray());
        dc->drawlines(grey, 3);
        dc->setforeground(getmaccolors()[1]);
        dc->drawlines(accent, 3);
    } else
        drawborder(dc, rect, borderwidth);
    dc->clearclip();
}

HXRectangle HXCard::computecrect()
{
    HXRectangle r = {0, 0, 0, 0};
    bool any = false;
    if (objptrs != nullptr) {
        for (HXObjptr *ref : HXDL_ring(objptrs)) {
            HXControl *c = ref->getref();
            if (c != nullptr && c->isvisible()) {
                // The first rectangle is taken as it is; joining it to the zero rectangle could
                // stretch the result to the origin.
                r = any ? HXU_union_rect(r, c->getrect()) : c->getrect();
                any = true;
            }
        }
    }
    // With nothing visible the result is an empty rectangle at the card's middle: a card of 400 by
    // 300 at the origin gives 200, 150 with no size.
    if (!any)
        HXU_set_rect(r, (int2)(rect.x + rect.width / 2), (int2)(rect.y + rect.height / 2), 0, 0);
    return r;
}

void HXCard::updateselection(HXControl *control, const HXRectangle &oldrect,
                             const HXRectangle &newrect, HXRectangle &redraw)
{
    // A group that cannot be selected is still let through when grouped controls are selectable,
    // because its children are tested one by one below.
    if (control->getextraflag(EF_CANT_SELECT)
        && !(control->gettype() == CT_GROUP && HXselectgrouped))
        return;
    if (HXselectgrouped && control->gettype() == CT_GROUP && control->isvisible()) {
        HXGroup *group = static_cast<HXGroup *>(control);
        // The children stand in for the group, at any depth; a group without controls is treated
        // like a plain control.
        if (group->peekcontrols() != nullptr) {
            for (HXControl *child : HXW_children(group))
                updateselection(child, oldrect, newrect, redraw);
            return;
        }
    }
    auto inside = [control](const HXRectangle &r) -> bool {
        // One mode takes a control as soon as the rectangle meets it, the other only when it is
        // wholly enclosed. A control from x 10 to 30 with a rectangle ending at x 25 can be taken
        // in the first mode but not in the second.
        if (HXselectintersect)
            return control->maskrect(r);
        return HXU_rect_in_rect(control->getrect(), r);
    };
    bool was = inside(oldrect), now = inside(newrect);
    // Only a control that the moving edge has just reached or left is changed, so each motion
    // sends few messages, and controls selected earlier with Shift stay selected while the
    // rectangle does not cross them.
    if (was == now || HXselected == nullptr)
        return;
    if (now)
        HXselected->add(control);
    else
        HXselected->remove(control);
    redraw = HXU_union_rect(redraw, control->getrect());
}
