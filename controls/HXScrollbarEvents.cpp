// The scrollbar's keys, presses on arrows, page areas and thumb, the auto-repeat timer,
// dragging the thumb and the release.
#include "controls/HXScrollbar.h"

#include <algorithm>
#include <cmath>

#include "foundation/HXColors.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "screen/HXKeys.h"
#include "stacks/HXStack.h"

namespace {

// Turns keys, mouse buttons and timer calls into new thumb positions, each handed to update with
// the name of the message that fits the move. A press of button 1 sets mode from where the pointer
// lies: arrows and page areas start repeat, which arms its own timer until mode is SM_NONE, while
// a press on the thumb sets SS_DRAG and leaves the moving to mfocus. SS_PRESSED lasts from mdown
// to mup, which then clears mode or SS_DRAG. During a drag, mx, my and markpos hold its starting
// point and must stay unchanged.
const uint2 SHIFT_KEY = 1;     // of the modifier state

} // namespace

// With CS_NO_MESSAGES set the stack's tool is ignored, so a press scrolls even while the stack is
// in an editing tool. A scrollbar without a stack counts as browsing too.
Tool HXScrollbar::tool() const
{
    if (getstate(CS_NO_MESSAGES))
        return T_BROWSE;
    HXStack *stack = const_cast<HXScrollbar *>(this)->getstack();
    return stack == nullptr ? T_BROWSE : stack->gettool();
}

// HXObject::kdown goes first unless CS_NO_MESSAGES is set, and a true from it ends the key before
// the thumb moves. Increments are added with their sign: with a range from 100 to 0 and a lineinc
// of -5, the right arrow takes 50 to 45, toward endvalue. A key that moves the thumb ends with a
// mouse-up message for button 1, as a click does.
Boolean HXScrollbar::kdown(const char *string, uint4 key)
{
    if (!getstate(CS_NO_MESSAGES) && HXObject::kdown(string, key))
        return true;
    switch (key) {
    case XK_HOME:
        update(startvalue, HXscrollbarbeginningstring);
        break;
    case XK_LEFT:
    case XK_UP:
        update(thumbpos - lineinc, HXscrollbarlinedecstring);
        break;
    case XK_RIGHT:
    case XK_DOWN:
        update(thumbpos + lineinc, HXscrollbarlineincstring);
        break;
    case XK_PAGE_UP:
        update(thumbpos - pageinc, HXscrollbarpagedecstring);
        break;
    case XK_PAGE_DOWN:
        update(thumbpos + pageinc, HXscrollbarpageincstring);
        break;
    case XK_END:
        update(endvalue, HXscrollbarendstring);
        break;
    default:
        return false;
    }
    (void)message(HXmouseupstring, HXString("1"));
    return true;
}

void HXScrollbar::redrawarrow(uint2 m)
{
    if (opened == 0)
        return;
    if (HXlook == LF_AM) {
        redrawme(rect, false);
        return;
    }
    // The square's side is the bar's thickness, cut to the bar's length if that is smaller. A
    // horizontal bar at x 10, 200 wide and 20 high, has its far square at 10 + 200 - 20 = 190.
    HXRectangle bar = compute_bar();
    HXRectangle square = bar;
    if (isvertical()) {
        square.height = std::min(bar.width, bar.height);
        if (m != SM_LINE_DEC)
            square.y = (int2)(bar.y + bar.height - square.height);
    } else {
        square.width = std::min(bar.width, bar.height);
        if (m != SM_LINE_DEC)
            square.x = (int2)(bar.x + bar.width - square.width);
    }
    redrawme(square, false);
}

Boolean HXScrollbar::mdown(uint2 which)
{
    // A second button pressed during a press is refused, so mode and the drag's starting point
    // belong to one press at a time.
    if (getstate(SS_PRESSED))
        return false;
    if (getstate(SS_GENERIC))
        return HXObject::mdown(which);
    setstate(true, SS_PRESSED);
    if (HXlook != LF_MAC && getflag(OF_TRAVERSAL_ON) && !getstate(CS_KFOCUSED))
        if (HXStack *stack = getstack())
            stack->kfocusset(this);
    Boolean vertical = isvertical();
    HXRectangle bar = compute_bar();
    int4 thick = vertical ? bar.width : bar.height;
    // A scale has no arrow zones. On a plain bar that starts at 0, 21 thick and 220 long, arrow is
    // 20: positions below 20 hit the first arrow, those above 200 the last.
    int4 arrow = isscale() ? 0 : thick - 1;
    Tool t = tool();
    switch (which) {
    case 1: {
        if (t != T_BROWSE) {
            // For the help, pointer and scrollbar tools SS_PRESSED stays set, since mup needs it
            // to reach help or end. Other tools get the mark taken back with the refusal.
            if (t == T_HELP)
                return true;
            if (t == T_POINTER || t == T_SCROLLBAR) {
                start(true);
                return true;
            }
            setstate(false, SS_PRESSED);
            return false;
        }
        (void)message(HXmousedownstring, HXString("1"));
        if (isprogress() || opened == 0)
            return false;
        Boolean shift = (HXmodifierstate & SHIFT_KEY) != 0;
        int4 at = vertical ? my : mx;
        int4 origin = vertical ? bar.y : bar.x;
        int4 end = origin + (vertical ? bar.height : bar.width);
        HXRectangle thumb = compute_thumb(thumbpos);
        int4 tstart = vertical ? thumb.y : thumb.x;
        int4 tend = tstart + (vertical ? thumb.height : thumb.width);
        // The arrows are tested before the page areas and so win where the two meet. On the thumb
        // no branch assigns mode, and the SM_NONE left by the last release leads to the drag case
        // below.
        if (at < origin + arrow)
            mode = shift ? SM_BEGINNING : SM_LINE_DEC;
        else if (at > end - arrow)
            mode = shift ? SM_END : SM_LINE_INC;
        else if (at < tstart)
            mode = SM_PAGE_DEC;
        else if (at >= tend)
            mode = SM_PAGE_INC;
        switch (mode) {
        case SM_BEGINNING:
            update(startvalue, HXscrollbarbeginningstring);
            break;
        case SM_END:
            update(endvalue, HXscrollbarendstring);
            break;
        case SM_LINE_DEC:
        case SM_LINE_INC:
            repeat(HXinternalstring);
            redrawarrow(mode);
            break;
        case SM_PAGE_DEC:
        case SM_PAGE_INC:
            repeat(HXinternalstring);
            break;
        default:
            setstate(true, SS_DRAG);
            markpos = thumbpos;
            if (HXlook == LF_MAC || HXlook == LF_AM)
                redrawme(compute_thumb(thumbpos), false);
            break;
        }
        return true;
    }
    case 2: {
        // An ES_NORMAL answer to the message replaces the jump: the thumb stays and no drag
        // begins.
        if (message(HXmousedownstring, HXString("2")) == ES_NORMAL)
            return true;
        setstate(true, SS_DRAG);
        int4 e = isscale() ? 15 : HXproportionalthumbs ? arrow : 8;
        // A proportional thumb is centred on the pointer by taking off half its size. With a range
        // of 0 to 100, thumbsize 10, e 20 and a bar 220 long, a press 110 along gives along 90 and
        // span 180, so -5 + 100 * 90 / 180 = 45 and the thumb covers 45 to 55.
        real8 base = startvalue;
        if (HXproportionalthumbs && !isscale())
            base += startvalue > endvalue ? thumbsize / 2.0 : -thumbsize / 2.0;
        int4 length = vertical ? bar.height : bar.width;
        int4 along = (vertical ? my - bar.y : mx - bar.x) - e;
        int4 span = length - 2 * e;
        // A bar too short for its arrows has nowhere to jump to.
        if (span > 0)
            update(base + (endvalue - startvalue) * along / span, HXscrollbardragstring);
        // Read back after the jump, so the drag that follows starts from where update really left
        // the thumb.
        markpos = thumbpos;
        return true;
    }
    case 3:
        (void)message(HXmousedownstring, HXString("3"));
        return true;
    default:
        return true;
    }
}

// Gives the change in value for one pixel of pointer movement, negative for a reversed range. With
// proportional thumbs, a look other than LF_AM, a bar 219 long and 20 thick and a range of 360,
// the divisor is 219 - 40 + 1 = 180 and a pixel is worth 2.
real8 HXScrollbar::dragfactor() const
{
    HXRectangle bar = compute_bar();
    Boolean vertical = isvertical();
    real8 range = endvalue - startvalue;
    int4 length = vertical ? bar.height : bar.width;
    int4 thick = vertical ? bar.width : bar.height;
    int4 divisor;
    real8 over = range;
    if (isscale()) {
        if (vertical)
            divisor = bar.height - 30 - 2 * borderwidth;
        else if (HXlook == LF_WIN95)
            divisor = bar.width - 11;
        else
            divisor = bar.width - (30 - 2 * borderwidth);
    } else if (HXproportionalthumbs) {
        int4 c = HXlook == LF_AM ? 8 : 0;
        divisor = length - 2 * thick - c + 1;
    } else {
        over = range - thumbsize;
        divisor = length - 2 * thick - 17;
    }
    // A bar too small to move along gives no movement.
    return divisor <= 0 ? 0.0 : over / divisor;
}

Boolean HXScrollbar::mfocus(int2 x, int2 y)
{
    if ((!getflag(OF_VISIBLE) && !HXshowinvisibles)
        || (getflag(OF_DISABLED) && tool() == T_BROWSE))
        return false;
    if (!getstate(SS_DRAG))
        return HXControl::mfocus(x, y);
    // The distance is measured from the press, not from the last move, so rounding does not add
    // up. With markpos 40 and a factor of 2, a pointer 15 pixels on gives 70, and back at the
    // press it gives 40 again.
    int4 d = isvertical() ? y - my : x - mx;
    real8 k = dragfactor();
    if (k != 0.0)
        update(markpos + d * k, HXscrollbardragstring);
    return true;
}

Boolean HXScrollbar::mup(uint2 which)
{
    if (!getstate(SS_PRESSED))
        return false;
    if (getstate(SS_GENERIC))
        return HXObject::mup(which);
    setstate(false, SS_PRESSED);
    if (getstate(CS_GRAB)) {
        ungrab(which);
        return true;
    }
    const char *m = HXU_point_in_rect(rect, mx, my) ? HXmouseupstring : HXmousereleasestring;
    switch (which) {
    case 1:
        switch (tool()) {
        case T_BROWSE:
            if (!getstate(SS_DRAG)) {
                Scrollbar_mode was = mode;
                // Clearing mode also ends the auto-repeat: a timer still pending reaches repeat,
                // finds SM_NONE and arms no other. The old mode is kept just long enough to know
                // which arrow to redraw.
                mode = SM_NONE;
                if (was == SM_LINE_DEC || was == SM_LINE_INC)
                    redrawarrow(was);
            } else {
                setstate(false, SS_DRAG);
                if (opened != 0 && (HXlook == LF_MAC || HXlook == LF_AM))
                    redrawme(compute_thumb(thumbpos), false);
            }
            (void)message(m, HXString("1"));
            return true;
        case T_HELP:
            help();
            return true;
        case T_POINTER:
        case T_SCROLLBAR:
            end();
            return true;
        default:
            return false;
        }
    case 2:
    case 3:
        if (which == 2 && getstate(SS_DRAG)) {
            setstate(false, SS_DRAG);
            if (opened != 0)
                redrawme(rect, getflag(SBF_SHOW_VALUE) || (isscale() && HXlook != LF_MOTIF));
        }
        (void)message(m, HXString(which == 2 ? "2" : "3"));
        return true;
    default:
        return true;
    }
}

// The second click of a quick pair counts as a full press, so fast clicking on an arrow steps once
// for each click.
Boolean HXScrollbar::doubledown(uint2 which)
{
    if (which == 1 && tool() == T_BROWSE)
        return mdown(which);
    return HXControl::doubledown(which);
}

Boolean HXScrollbar::doubleup(uint2 which)
{
    if (which == 1 && tool() == T_BROWSE)
        return mup(which);
    return HXControl::doubleup(which);
}

void HXScrollbar::timer(const char *mname, HXParameter *params)
{
    // The names are compared by address, so a timer meant for the scrollbar must carry these very
    // constants and not a copy of their text.
    if (mname != HXinternalstring && mname != HXinternal2string) {
        HXControl::timer(mname, params);
        return;
    }
    // A release that never arrived ends the press.
    if (getstate(SS_PRESSED) && HXbuttonstate == 0) {
        (void)mup(1);
        return;
    }
    repeat(mname);
}

void HXScrollbar::repeat(const char *mname)
{
    if (mode == SM_NONE)
        return;
    // The next timer is armed before the step is made. The first call, from mdown, passes
    // HXinternalstring and waits HXrepeatdelay; the timer itself brings HXinternal2string, so
    // later steps follow at HXrepeatrate.
    if (HXscreen != nullptr)
        HXscreen->addtimer(this, HXinternal2string,
                           mname == HXinternalstring ? HXrepeatdelay : HXrepeatrate);
    switch (mode) {
    case SM_LINE_DEC:
        update(thumbpos - lineinc, HXscrollbarlinedecstring);
        break;
    case SM_LINE_INC:
        update(thumbpos + lineinc, HXscrollbarlineincstring);
        break;
    case SM_PAGE_DEC:
    case SM_PAGE_INC: {
        Boolean dec = mode == SM_PAGE_DEC;
        // A page moves one line less than pageinc, so some of the old view stays in sight: 100 and
        // 10 give a step of 90.
        update(thumbpos + (dec ? -1 : 1) * (pageinc - lineinc),
               dec ? HXscrollbarpagedecstring : HXscrollbarpageincstring);
        HXRectangle thumb = compute_thumb(thumbpos);
        Boolean vertical = isvertical();
        int4 at = vertical ? my : mx;
        int4 tstart = vertical ? thumb.y : thumb.x;
        int4 tend = tstart + (vertical ? thumb.height : thumb.width);
        // Paging stops once the thumb has gone past the pointer. The timer armed above still
        // fires, but finds SM_NONE and does nothing.
        if ((dec && tend < at) || (!dec && tstart > at))
            mode = SM_NONE;
        break;
    }
    default:
        break;
    }
    if (parent != nullptr && parent->gettype() != CT_CARD)
        static_cast<HXControl *>(parent)->readscrollbars();
}
