// Synthesised input.
#include "commands/HXInputCommands.h"

#include <cmath>
#include <cstring>

#include "controls/HXGraphic.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "objects/HXObject.h"
#include "screen/HXEventTarget.h"
#include "screen/HXScreenDC.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "foundation/HXError.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXStack.h"

namespace {

// The receiver of the screen's window events: the entry points the synthesised events go
// through. A window-less screen has no windows, so nothing gets this far there.
HXEventTarget *eventtarget()
{
    // A plain HXEventTarget takes the place of a missing one, so the commands can call through the
    // result without testing it.
    static HXEventTarget none;
    HXScreenDC *sc = HXscreen != nullptr ? HXscreen->windowscreen() : nullptr;
    HXEventTarget *t = sc != nullptr ? sc->gettarget() : nullptr;
    return t != nullptr ? t : &none;
}

// The button-state bit of a button number: none for 0 or one past the state's bits.
uint2 buttonbit(uint2 which)
{
    // Button 1 gives 1, button 3 gives 4 and button 16 gives 0x8000. A 17 would shift past the 16
    // bits of the state, so it gives 0 and leaves the state unchanged when it is or-ed in.
    return which >= 1 && which <= 16 ? (uint2)(1 << (which - 1)) : 0;
}

// Ends the shape that the mouse-focused control of the stack's card is drawing, as a double
// click ends it on the screen: a polygon graphic being made, or a polygon painted into an
// image with the polygon tool. A click alone would leave it open for the next click.
void finishshape(HXStack *stack)
{
    HXCard *card = stack->getcurcard();
    HXControl *c = card != nullptr ? card->getmfocused() : nullptr;
    if (c == nullptr)
        return;
    if ((c->gettype() == CT_GRAPHIC && c->getstate(GS_DRAWING_POINTS))
        || (c->gettype() == CT_IMAGE && c->getstate(IS_POLYGON) && stack->gettool() == T_POLYGON))
        (void)c->doubleup(1);
}

// Parses [with] [button <n>] of click and drag.
Parse_stat parsebutton(HXScriptPoint &sp, HXExpression **button, Parse_errors code)
{
    (void)sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH);    // an optional word
    if (sp.skip_token(SP_FACTOR, TT_CHUNK, CT_BUTTON) == PS_NORMAL
        && sp.parseexp(false, true, button) != PS_NORMAL) {
        HXperror->add(code, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// An optional "with <modifier keys>".
Parse_stat parsemods(HXStatement &s, HXScriptPoint &sp, uint2 &mstate)
{
    // Without the clause mstate keeps the 0 from the constructor, so the command runs with no
    // modifier down, whatever keys are really held.
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) != PS_NORMAL)
        return PS_NORMAL;
    return s.getmods(sp, mstate);
}

// Evaluates a button number; false after adding code.
bool evalbutton(HXExecPoint &ep, HXExpression *button, uint2 &which, uint2 line, uint2 pos,
                Exec_errors code)
{
    // With no button clause, which keeps the value the caller put in, and that is 1 for both
    // commands.
    if (button == nullptr)
        return true;
    if (button->eval(ep) != ES_NORMAL || !ep.ton()) {
        HXeerror->add(code, line, pos);
        return false;
    }
    // What no 16-bit number holds (not a number included) is no button.
    real8 n = ep.getnvalue();
    // The range test is written as a negation because comparisons with NaN are false, so NaN ends
    // up as 0 too. Converting an out-of-range real8 to uint2 would be undefined. For example 2.7
    // gives 2, and 0.5, -1 and 65536 give 0.
    which = !(n > 0.0 && n < 65536.0) ? 0 : (uint2)n;
    return true;
}

// Evaluates a point; false after adding evalcode, or notcode with the text.
bool evalpoint(HXExecPoint &ep, HXExpression *e, int2 &x, int2 &y, uint2 line, uint2 pos,
               Exec_errors evalcode, Exec_errors notcode)
{
    if (e->eval(ep) != ES_NORMAL) {
        HXeerror->add(evalcode, line, pos);
        return false;
    }
    // The value is turned into text, which is then read as two numbers. It stays in ep, so that
    // callers can still quote it in a later error.
    ep.tos();
    if (!HXU_stoi2x2(ep.getsvalue(), x, y)) {
        HXeerror->add(notcode, line, pos, ep.getsvalue());
        return false;
    }
    return true;
}

// Saves the input state a command replaces: the keys and buttons go back on every way
// out, the mouse where the command says.
struct Inputstate {
    HXScoped<uint2> mods{HXmodifierstate};
    HXScoped<uint2> buttons{HXbuttonstate};
    // These are plain copies that nothing puts back by itself. Click restores them under a
    // condition, drag unconditionally.
    int2 mx = HXmousex, my = HXmousey;
    HXStack *mstack = HXmousestackptr;
    void restoremodsbuttons()
    {
        // The commands call this before they end, so that what they still do afterwards, such as
        // click's last wmfocus, runs with the real keys and buttons.
        mods.restore();
        buttons.restore();
    }
};

} // namespace

// click

HXClickCmd::HXClickCmd() : button(nullptr), location(nullptr), mstate(0), which(1) {}

HXClickCmd::~HXClickCmd()
{
    delete button;
    delete location;
}

// "with" can occur twice: before the button, where it may be left out, and after the location,
// where it introduces the modifier keys.
Parse_stat HXClickCmd::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (parsebutton(sp, &button, PE_CLICK_BADBUTTONEXP) != PS_NORMAL)
        return PS_ERROR;
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AT) != PS_NORMAL) {
        HXperror->add(PE_CLICK_NOAT, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, true, &location) != PS_NORMAL) {
        HXperror->add(PE_CLICK_BADLOCATIONEXP, sp);
        return PS_ERROR;
    }
    return parsemods(*this, sp, mstate);
}

// Sends a focus, a press and, 0.2 seconds later, a release to the default stack's window.
// Everything that can fail in the script's values is evaluated before the input globals are
// changed, so those errors have nothing to restore.
Exec_stat HXClickCmd::exec(HXExecPoint &ep)
{
    uint2 button_number = which;
    if (!evalbutton(ep, button, button_number, line, pos, EE_CLICK_BADBUTTON))
        return ES_ERROR;
    int2 x, y;
    if (!evalpoint(ep, location, x, y, line, pos, EE_CLICK_BADLOCATION, EE_CLICK_NAP))
        return ES_ERROR;
    // The stack is kept in a local, because a handler run by the events may change the default
    // stack while the release must go where the press went.
    HXStack *sptr = HXdefaultstackptr;
    drawable *w = sptr != nullptr ? sptr->getwindow() : nullptr;
    if (w == nullptr) {
        HXeerror->add(EE_CLICK_STACKNOTOPEN, line, pos, ep.getsvalue());
        return ES_ERROR;
    }
    HXEventTarget *t = eventtarget();
    Inputstate saved;
    uint2 bit = buttonbit(button_number);
    HXmousex = x;
    HXmousey = y;
    HXmodifierstate = mstate;
    // The clicked button is added to those already held, so a button that is really down stays
    // down.
    HXbuttonstate = saved.buttons.old() | bit;
    HXmousestackptr = sptr;
    t->wmfocus(w, x, y);
    // The modifiers and the button bit are set again, since handling the focus event may have
    // changed them. The modifiers are set once more after the wait for the same reason.
    HXmodifierstate = mstate;
    HXbuttonstate |= bit;
    t->wmdown(w, button_number);
    HXscreen->sync(w);
    // An abort during the wait is just remembered here. The release and the restoring still have
    // to happen, or the window would be left with the button pressed.
    Boolean aborted = HXscreen->wait(0.2, false, false);
    HXclicklocx = x;
    HXclicklocy = y;
    HXmodifierstate = mstate;
    // The bit is cleared before the release event is sent, so that a handler asking for the button
    // state finds it up.
    HXbuttonstate &= (uint2)~bit;
    // The press may have closed the stack.
    w = sptr->getwindow();
    if (w != nullptr)
        t->wmup(w, button_number);
    saved.restoremodsbuttons();
    // The window is asked for again because the release may have closed the stack, and finishshape
    // needs its current card.
    if (sptr->getwindow() != nullptr)
        finishshape(sptr);
    // If the stack the mouse was in has been closed by the click, the mouse stays where the click
    // put it. Otherwise its old place comes back, and a last focus event tells that window where
    // the pointer is again.
    if (saved.mstack == nullptr || saved.mstack->getopened() != 0) {
        HXmousestackptr = saved.mstack;
        HXmousex = saved.mx;
        HXmousey = saved.my;
        if (saved.mstack != nullptr && saved.mstack->getwindow() != nullptr)
            t->wmfocus(saved.mstack->getwindow(), saved.mx, saved.my);
    }
    if (aborted) {
        HXeerror->add(EE_CLICK_ABORT, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// drag

HXDrag::HXDrag() : button(nullptr), startloc(nullptr), endloc(nullptr), mstate(0), which(1) {}

HXDrag::~HXDrag()
{
    delete button;
    delete startloc;
    delete endloc;
}

Parse_stat HXDrag::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (parsebutton(sp, &button, PE_DRAG_BADBUTTONEXP) != PS_NORMAL)
        return PS_ERROR;
    if (sp.skip_token(SP_FACTOR, TT_FROM, PT_FROM) != PS_NORMAL) {
        HXperror->add(PE_DRAG_NOFROM, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, true, &startloc) != PS_NORMAL) {
        HXperror->add(PE_DRAG_BADSTARTLOCEXP, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL) {
        HXperror->add(PE_DRAG_NOTO, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, true, &endloc) != PS_NORMAL) {
        HXperror->add(PE_DRAG_BADENDLOCEXP, sp);
        return PS_ERROR;
    }
    return parsemods(*this, sp, mstate);
}

// Presses at the start point, moves the pointer along a straight line at HXdragspeed and releases
// at the end. Both points are evaluated before any global is changed.
Exec_stat HXDrag::exec(HXExecPoint &ep)
{
    uint2 button_number = which;
    if (!evalbutton(ep, button, button_number, line, pos, EE_DRAG_BADBUTTON))
        return ES_ERROR;
    int2 x1, y1, x2, y2;
    if (!evalpoint(ep, startloc, x1, y1, line, pos, EE_DRAG_BADSTARTLOC, EE_DRAG_STARTNAP)
        || !evalpoint(ep, endloc, x2, y2, line, pos, EE_DRAG_BADENDLOC, EE_DRAG_ENDNAP))
        return ES_ERROR;
    HXStack *sptr = HXdefaultstackptr;
    drawable *w = sptr != nullptr ? sptr->getwindow() : nullptr;
    HXEventTarget *t = eventtarget();
    Inputstate saved;
    HXmodifierstate = mstate;
    // Unlike click, drag replaces the button state, so buttons that are really held do not count
    // during the drag.
    HXbuttonstate = buttonbit(button_number);
    HXmousex = x1;
    HXmousey = y1;
    HXsuppressmarquee = true;
    HXscreen->setlockmods(true);
    // Both ways out call this, the jump at speed 0 and the end of the timed loop. It must also
    // undo setlockmods, which Inputstate knows nothing about.
    auto finish = [&]() {
        saved.restoremodsbuttons();
        HXmousex = saved.mx;
        HXmousey = saved.my;
        HXscreen->setlockmods(false);
    };
    t->wmfocus(w, x1, y1);
    t->wmdown(w, button_number);
    // Speed 0 means a jump to the end with no steps between. It has to be handled here, because
    // the duration below divides by the speed.
    if (HXdragspeed == 0) {
        HXmousex = x2;
        HXmousey = y2;
        t->wmfocus(w, x2, y2);
        t->wmup(w, button_number);
        finish();
        return ES_NORMAL;
    }
    HXscreen->sync(w);
    int4 dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // This is just the direction, 1, -1 or 0: from x 100 to 40, dx is 60 and 60 / -60 gives -1.
    // The test for equal coordinates avoids dividing by zero.
    real8 sx = x2 == x1 ? 0.0 : (real8)dx / (x2 - x1);
    real8 sy = y2 == y1 ? 0.0 : (real8)dy / (y2 - y1);
    real8 t0 = HXS_time();
    // Distance divided by speed gives seconds. From 0,0 to 30,40 the distance is 50, so a speed of
    // 100 takes 0.5 seconds. When both points are the same the duration is 0, but the loop below
    // then does not run and nothing is divided by it.
    real8 duration = std::sqrt((real8)dx * dx + (real8)dy * dy) / HXdragspeed;
    HXsuppressmarquee = true;
    int2 cx = x1, cy = y1;
    real8 now = t0;
    Boolean aborted = false;
    while (cx != x2 || cy != y2) {
        // The position follows from the share of the duration that has passed, not from adding up
        // steps, so uneven waits cause no drift. In a drag from 0,0 to 30,40 that takes 0.5
        // seconds, 0.25 seconds give 15,20.
        int2 tx = (int2)(x1 + (int4)std::trunc(sx * (dx * (now - t0) / duration)));
        int2 ty = (int2)(y1 + (int4)std::trunc(sy * (dy * (now - t0) / duration)));
        if (HXscreen->wait(HXsyncrate / 1000.0, false, true)) {
            aborted = true;
            break;
        }
        now = HXS_time();
        // Once the time is up the end point is used exactly, since truncation could stop one pixel
        // short and the loop ends on equality alone.
        if (t0 + duration <= now) {
            tx = x2;
            ty = y2;
            now = t0 + duration;
        }
        // No event is sent while the pointer is still on the same pixel, which is common in slow
        // drags.
        if (tx != cx || ty != cy) {
            // The release below goes where the pointer is now.
            HXmousex = tx;
            HXmousey = ty;
            t->wmfocus(sptr != nullptr ? sptr->getwindow() : nullptr, tx, ty);
        }
        cx = tx;
        cy = ty;
    }
    // The release is sent after an abort as well, so that the press does not stay open. The window
    // is fetched anew because a handler may have closed it during the drag.
    t->wmup(sptr != nullptr ? sptr->getwindow() : nullptr, button_number);
    finish();
    if (aborted) {
        HXeerror->add(EE_DRAG_ABORT, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// type

HXType::HXType() : source(nullptr), mstate(0) {}

HXType::~HXType()
{
    delete source;
}

Parse_stat HXType::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &source) != PS_NORMAL) {
        HXperror->add(PE_TYPE_BADEXP, sp);
        return PS_ERROR;
    }
    return parsemods(*this, sp, mstate);
}

Exec_stat HXType::exec(HXExecPoint &ep)
{
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_TYPE_BADSTRINGEXP, line, pos);
        return ES_ERROR;
    }
    ep.tos();
    // The handlers may change the exec point's text: the keys come from a copy.
    HXString text = ep.getsvalue();
    // The copy belongs to this method and is freed on both ways out of the loop, the abort and the
    // normal end.
    char *keys = text.clone();
    uint4 length = text.getlength();
    HXStack *sptr = HXdefaultstackptr;
    HXEventTarget *t = eventtarget();
    // Sets the modifiers for the whole command and puts the old ones back when it goes out of
    // scope, on the abort too.
    HXScoped mods(HXmodifierstate, mstate);
    drawable *w = sptr != nullptr ? sptr->getwindow() : nullptr;
    t->wkfocus(w);
    real8 when = HXS_time();
    for (uint4 i = 0; i < length; i++) {
        uint1 byte = (uint1)keys[i];
        char key[2] = {(char)byte, '\0'};
        // Bytes below 32 are sent with an empty key text and the code 0xFF00 plus the byte, so a
        // tab (9) gives 0xFF09; a line feed (10) is sent as 13, giving 0xFF0D. Other bytes are
        // sign-extended: "A" gives 65, but 0xE9 gives 0xFFFFFFE9.
        uint4 code;
        if (byte < 32) {
            key[0] = '\0';
            code = 0xFF00 + (byte == 10 ? 13 : byte);
        } else
            code = (uint4)(int4)(int1)byte;
        // The window is looked up again for every key, because the handler of an earlier key may
        // have closed or reopened the stack.
        w = sptr != nullptr ? sptr->getwindow() : nullptr;
        t->wkdown(w, key, code);
        t->wkup(w, key, code);
        // The due time advances by a fixed step from the start, and the wait is what remains until
        // then. Time spent in handlers is thus taken off the wait and does not slow the typing: at
        // a rate of 100, the tenth key's wait ends one second after the start.
        when += HXtyperate / 1000.0;
        if (HXscreen->wait(when - HXS_time(), false, false)) {
            delete[] keys;
            HXeerror->add(EE_TYPE_ABORT, line, pos);
            return ES_ERROR;
        }
    }
    delete[] keys;
    return ES_NORMAL;
}

// move

HXMove::HXMove()
    : object(nullptr), startloc(nullptr), endloc(nullptr), duration(nullptr), units(F_TICKS),
      relative(false), messages(true), waiting(true)
{
}

HXMove::~HXMove()
{
    delete object;
    delete startloc;
    delete endloc;
    delete duration;
}

Parse_stat HXMove::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // Stored before it is parsed, so that the destructor frees it if the parse fails.
    object = new HXChunk(false);
    if (object->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_MOVE_BADOBJECT, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_FROM, PT_FROM) == PS_NORMAL
        && sp.parseexp(false, true, &startloc) != PS_NORMAL) {
        HXperror->add(PE_MOVE_BADSTARTLOCEXP, sp);
        return PS_ERROR;
    }
    // The relative form is tried first. If neither form of "to" is there, the command is an error,
    // since the end location is required.
    if (sp.skip_token(SP_FACTOR, TT_TO, PT_RELATIVE) == PS_NORMAL)
        relative = true;
    else if (sp.skip_token(SP_FACTOR, TT_TO, PT_TO) != PS_NORMAL) {
        HXperror->add(PE_MOVE_NOTO, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, true, &endloc) != PS_NORMAL) {
        HXperror->add(PE_MOVE_BADENDLOCEXP, sp);
        return PS_ERROR;
    }
    if (gettime(sp, &duration, units) != PS_NORMAL)
        return PS_ERROR;
    if (sp.skip_token(SP_OPTION, TT_PREP, PT_WITHOUT) == PS_NORMAL) {
        Symbol_type type;
        const LT *te;
        if (sp.next(type) != PS_NORMAL || sp.lookup(SP_MOVE, te) != PS_NORMAL) {
            HXperror->add(PE_MOVE_BADWITHOUT, sp);
            return PS_ERROR;
        }
        // Row code 1 turns the messages off, and any other row of the move table turns the waiting
        // off. A single "without" is read, so one command can switch off one of the two.
        if (te->code == 1)
            messages = false;
        else
            waiting = false;
    }
    return PS_NORMAL;
}

Exec_stat HXMove::exec(HXExecPoint &ep)
{
    HXObject *optr = nullptr;
    uint4 part;
    if (!object->getobj(ep, optr, part, true) || optr == nullptr) {
        HXeerror->add(EE_MOVE_BADOBJECT, line, pos);
        return ES_ERROR;
    }
    if (endloc->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_MOVE_BADENDEXP, line, pos);
        return ES_ERROR;
    }
    ep.tos();
    // The array is owned here until addmove: each error return after its allocation deletes it.
    // Afterwards this method neither frees nor uses it.
    HXPoint *pts = nullptr;
    uint2 npts = 0;
    if (startloc != nullptr) {
        int2 ex, ey, sx, sy;
        // The end point has to be read out of ep now, because evaluating the start point below
        // overwrites the text in it.
        if (!HXU_stoi2x2(ep.getsvalue(), ex, ey)) {
            HXeerror->add(EE_MOVE_ENDNAP, line, pos, ep.getsvalue());
            return ES_ERROR;
        }
        if (!evalpoint(ep, startloc, sx, sy, line, pos, EE_MOVE_BADSTARTEXP, EE_MOVE_STARTNAP))
            return ES_ERROR;
        pts = new HXPoint[2];
        pts[0] = {sx, sy};
        pts[1] = {ex, ey};
        npts = 2;
    } else {
        if (!HXU_parsepoints(pts, npts, ep.getsvalue())) {
            delete[] pts;   // a failed parse may leave its separators
            HXeerror->add(EE_MOVE_ENDNAP, line, pos, ep.getsvalue());
            return ES_ERROR;
        }
        // An empty list of points moves nothing and is not an error.
        if (npts == 0) {
            delete[] pts;
            return ES_NORMAL;
        }
        // A single point is a destination, and the path starts at the object's centre. A rectangle
        // at 10,20 of size 101 by 50 has its centre at 60,45; a relative "5,-5" then ends at
        // 65,40. A list of several points is used as it stands.
        if (npts == 1) {
            const HXRectangle &r = optr->getrect();
            HXPoint centre = {(int2)(r.x + (r.width >> 1)), (int2)(r.y + (r.height >> 1))};
            HXPoint to = pts[0];
            if (relative) {
                to.x = (int2)(to.x + centre.x);
                to.y = (int2)(to.y + centre.y);
            }
            delete[] pts;
            pts = new HXPoint[2];
            pts[0] = centre;
            pts[1] = to;
            npts = 2;
        }
    }
    real8 seconds = 0.0;
    if (duration != nullptr) {
        if (duration->eval(ep) != ES_NORMAL) {
            delete[] pts;
            HXeerror->add(EE_MOVE_BADDURATION, line, pos);
            return ES_ERROR;
        }
        if (!ep.ton()) {
            delete[] pts;
            HXeerror->add(EE_MOVE_DURATIONNAN, line, pos);
            return ES_ERROR;
        }
        seconds = ep.getnvalue();
        // Sixty ticks make a second, so 90 ticks give 1.5; 500 milliseconds give 0.5. Any other
        // unit is taken as seconds already. Without a duration, seconds stays 0.
        if (units == F_TICKS)
            seconds /= 60.0;
        else if (units == F_MILLISECS)
            seconds /= 1000.0;
    }
    HXscreen->addmove(optr, pts, npts, seconds, waiting);
    if (waiting) {
        // The wait lasts as long as the move, and messages says whether others may be handled
        // meanwhile. The move is stopped on both outcomes; with "without waiting" this is skipped
        // and the command returns while the move is still registered.
        if (HXscreen->wait(seconds, messages, false)) {
            HXscreen->stopmove(optr, true);
            HXeerror->add(EE_MOVE_ABORT, line, pos);
            return ES_ERROR;
        }
        HXscreen->stopmove(optr, true);
    }
    return ES_NORMAL;
}

// focus

HXFocus::HXFocus() : object(nullptr) {}

HXFocus::~HXFocus()
{
    delete object;
}

Parse_stat HXFocus::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    (void)sp.skip_token(SP_FACTOR, TT_OF, PT_ON);             // an optional word
    object = new HXChunk(false);
    if (object->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_FOCUS_BADOBJECT, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXFocus::exec(HXExecPoint &ep)
{
    HXObject *optr = nullptr;
    uint4 part;
    // The range test relies on the order of the type numbers: what lies from CT_BUTTON to CT_FIELD
    // is taken as a control, which the cast below depends on. The object must also have its
    // traversal flag on.
    if (!object->getobj(ep, optr, part, true) || optr == nullptr
        || optr->gettype() < CT_BUTTON || optr->gettype() > CT_FIELD
        || !optr->getflag(OF_TRAVERSAL_ON)) {
        HXeerror->add(EE_FOCUS_BADOBJECT, line, pos);
        return ES_ERROR;
    }
    // Through the stack, so that its card holds the focus the keys then go to.
    HXStack *stack = optr->getstack();
    if (stack != nullptr)
        stack->kfocusset(static_cast<HXControl *>(optr));
    return ES_NORMAL;
}
