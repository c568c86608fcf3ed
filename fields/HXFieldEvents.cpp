// A field and the user: taking and losing the keyboard focus, the mouse over and in the
// text, selecting characters, words, lines and list lines, links in locked text, dragging
// selected text, and the places in the text that the mouse and click functions report.
#include <cstdio>
#include <cstring>

#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXLine.h"
#include "text/HXParagraph.h"
#include "text/HXParagraphList.h"
#include "foundation/HXColors.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "objects/HXUndolist.h"
#include "stacks/HXStack.h"

// One gesture is tracked at a time for the whole program, not per field. startselection and
// extendselection fill it in, setfocus reads it, and endselection puts it back to rest, with
// hilitemode true.
HXFieldSelecting HXfieldselecting;
// The link under a held press: mdown stores the field and the character range, mup reads them. si
// and ei count from the start of the field, not of the paragraph, so users convert them with
// HXF_indextoparagraph first.
HXFieldLink HXhoveredlink;

namespace {

constexpr uint2 MOD_SHIFT = 0x1;
constexpr uint2 MOD_COMMAND = 0x2;
constexpr uint2 MOD_OPTION = 0x4;

// An object without a stack counts as being browsed, so the press handlers below need no null test
// of their own.
Tool currenttool(HXObject *o)
{
    HXStack *stack = o->getstack();
    return stack == nullptr ? T_BROWSE : stack->gettool();
}

void droppundo()
{
    if (HXundos != nullptr)
        HXundos->freestate();
}

} // namespace

// The keyboard focus.

void HXField::kfocus()
{
    // Focusing twice would grow rect twice, so a field that already has the focus leaves here. The
    // same test lets seltext be called further down without starting over.
    if (opened == 0 || !getflag(OF_TRAVERSAL_ON) || getstate(CS_KFOCUSED))
        return;
    setstate(true, CS_KFOCUSED);
    uint2 t = gettransient();
    // A negative reduction grows rect to make room for the focus border. kunfocus shrinks it by
    // the same amount; both read gettransient while CS_KFOCUSED is set, so that the two sizes
    // match.
    if (t != 0)
        rect = HXU_reduce_rect(rect, (int2)-t);
    if (focusparagraph == nullptr)
        focusparagraph = paragraphs;
    // List fields go their own way: they show a hilited line instead of a blinking caret, and they
    // do not become HXactivefield here.
    if (getflag(F_LIST_BEHAVIOR)) {
        // Focus that arrives without a mouse press hilites the current line, so the keyboard has a
        // place to start. After a press, startselection picks the line itself. A field holding one
        // empty paragraph has nothing to hilite.
        if (!getflag(F_TOGGLE_HILITE) && focusparagraph != nullptr
            && !focusparagraph->isselection()
            && (paragraphs->next() != paragraphs || paragraphs->gettextlength() != 0)
            && !getstate(CS_MFOCUSED)) {
            focusparagraph->sethilite(true);
            selfirst = sellast = focusparagraph;
            selfirsty = focusy;
        }
        redrawme(rect, false);
        replacecursor(false, false);
        (void)message(HXfocusinstring);
        return;
    }
    // The other field has to let go before HXactivefield changes, because unselect compares
    // HXactivefield with itself to decide whether to release the screen selection.
    if (HXactivefield != nullptr && HXactivefield != this)
        HXactivefield->unselect(true, true);
    HXactivefield = this;
    clearfound();
    redrawme(rect, false);
    replacecursor(false, true);
    if (HXscreen != nullptr)
        HXscreen->addtimer(this, HXinternalstring, HXblinkrate);
    // Tabbing in selects the whole text; clicking in does not, since the click places the caret.
    // CS_KFOCUSED is already set, so seltext does not ask the stack for the focus again.
    if (!getstate(CS_MFOCUSED) && getflag(F_AUTO_TAB))
        seltext(0, gettextsize(), true);
    // The message goes out last, when the state is complete, because its handler may close this
    // field or move the focus.
    if (getflag(OF_TRAVERSAL_ON) && !getflag(F_LOCK_TEXT))
        (void)message(HXopenfieldstring);
    else
        (void)message(HXfocusinstring);
}

void HXField::kunfocus()
{
    if (!getstate(CS_KFOCUSED))
        return;
    // Read before CS_KFOCUSED is cleared, to undo exactly what kfocus added to rect.
    uint2 t = gettransient();
    setstate(false, CS_KFOCUSED);
    if (t != 0) {
        // The larger, old rectangle is redrawn; redrawing the shrunken one would leave the focus
        // border on the screen.
        HXRectangle old = rect;
        rect = HXU_reduce_rect(rect, (int2)t);
        redrawme(old, false);
    }
    if (getflag(F_LIST_BEHAVIOR)) {
        // For a list, unselect drops the selection pointers and HXactivefield but leaves the lines
        // hilited, so the choice stays visible after the focus has gone.
        if (HXactivefield == this)
            unselect(true, true);
        redrawme(rect, false);
        removecursor();
        (void)message(HXfocusoutstring);
    } else {
        if (HXscreen != nullptr)
            HXscreen->cancelmessageobject(this, HXinternalstring);
        removecursor();
        redrawme(rect, false);
        // Locked text reports focusOut, changed text closeField, and unchanged text exitField; one
        // of the three is sent.
        if (getflag(F_LOCK_TEXT))
            (void)message(HXfocusoutstring);
        else if (getstate(FS_CHANGED)) {
            (void)message(HXclosefieldstring);
            // A closeField handler may put the focus straight back, for example to reject a value.
            // The changed mark then stays, and the next loss of focus sends closeField again.
            if (!getstate(CS_KFOCUSED))
                setstate(false, FS_CHANGED);
        } else
            (void)message(HXexitfieldstring);
    }
    // A field with a selection remains HXactivefield even without the focus. If a handler gave the
    // focus back, nothing is cleared either.
    if (!getstate(CS_KFOCUSED) && HXactivefield == this && !hasselection())
        HXactivefield = nullptr;
}

// A selection over several paragraphs shows as two different ends. Within one paragraph the ends
// are equal or null, and the focus paragraph itself has to be asked.
Boolean HXField::hasselection() const
{
    if (focusparagraph == nullptr)
        return false;
    if (selfirst != nullptr && sellast != nullptr && selfirst != sellast)
        return true;
    return focusparagraph->isselection();
}

// The mouse.

Boolean HXField::mfocus(int2 x, int2 y)
{
    // The cases are tried in order: scroll bars, lists that follow the mouse, a running selection,
    // a running drag, then plain movement. An earlier case hides the later ones.
    Tool tool = currenttool(this);
    // Disabled fields ignore the mouse just in browse mode; with another tool they can still be
    // reached for editing.
    if ((!getflag(OF_VISIBLE) && !HXshowinvisibles) || (getflag(OF_DISABLED) && tool == T_BROWSE))
        return false;
    // The scroll bars lie inside the field but are not text, so the I-beam is taken away over
    // them.
    if (sbfocus(x, y, hscrollbar, vscrollbar)) {
        HXStack *stack = getstack();
        if (getstate(FS_IBEAM) && stack != nullptr) {
            stack->clearibeam();
            setstate(false, FS_IBEAM);
        }
        return true;
    }
    bool locked = getflag(F_LOCK_TEXT);
    // In a locked auto-arm list the hilite follows the mouse with no button held. Comparing with
    // mx and my skips the work when the mouse has not moved.
    if (getflag(F_LIST_BEHAVIOR) && getflag(F_AUTO_ARM) && locked) {
        if (x != mx || y != my)
            hiliteline(x, y);
        return HXControl::mfocus(x, y);
    }
    // Selecting works in coordinates relative to the field, hence the subtraction of rect. mx and
    // my are stored first, because this path may return without passing through HXControl.
    if (getstate(FS_MOUSE_SELECTING)) {
        if (x != mx || y != my) {
            mx = x;
            my = y;
            extendselection((int2)(x - rect.x), (int2)(y - rect.y));
        }
        return locked ? HXControl::mfocus(x, y) : true;
    }
    if (getstate(FS_DRAGGING_TEXT)) {
        mx = x;
        my = y;
        dragtext();
        return true;
    }
    Boolean answer = HXControl::mfocus(x, y);
    // With both bars showing, the corner where they meet belongs to neither bar nor text. With the
    // vertical bar at x 190 and the horizontal one at y 90, the point 195,95 answers false.
    if (tool == T_BROWSE && answer && hasvscrollbar() && hashscrollbar()) {
        HXRectangle v = getsbrect(true), h = getsbrect(false);
        if (x >= v.x && y >= h.y)
            answer = false;
    }
    HXStack *stack = getstack();
    // FS_IBEAM records that this field set the cursor, so setibeam and clearibeam stay paired
    // however many moves arrive in between.
    if (!locked && stack != nullptr && tool == T_BROWSE) {
        if (answer) {
            if (!getstate(FS_IBEAM)) {
                stack->setibeam();
                setstate(true, FS_IBEAM);
            }
        } else if (getstate(FS_IBEAM)) {
            stack->clearibeam();
            setstate(false, FS_IBEAM);
        }
    }
    return answer;
}

// Leaving ends the mouse's business with the field. FS_IBEAM is tested before it is cleared, or
// the stack would keep the I-beam; forgetting the hovered link means that a later release reports
// no link click.
void HXField::munfocus()
{
    HXStack *stack = getstack();
    if (getstate(FS_IBEAM) && stack != nullptr)
        stack->clearibeam();
    setstate(false, FS_MOUSE_SELECTING | CS_HSCROLL | CS_VSCROLL | FS_IBEAM);
    HXfieldselecting.extend = HXfieldselecting.words = HXfieldselecting.lines = false;
    if (HXhoveredlink.field == this)
        HXhoveredlink = HXFieldLink();
    HXControl::munfocus();
}

Boolean HXField::mdown(uint2 which)
{
    // CS_MFOCUSED marks a button as held. A second button pressed meanwhile is refused until mup
    // clears the mark.
    if (getstate(CS_MFOCUSED))
        return false;
    if (getstate(CS_MENU_ATTACHED))
        return HXControl::mdown(which);
    // Set before the focus is requested below: kfocus looks at this mark to tell a click from a
    // tab, and skips selecting the text or hilighting a line.
    setstate(true, CS_MFOCUSED);
    Tool tool = currenttool(this);
    if (tool == T_BROWSE && sbdown(which, hscrollbar, vscrollbar))
        return true;
    bool command = (HXmodifierstate & MOD_COMMAND) != 0;
    // Holding Command makes editable text act as locked for this click, so links and mouse
    // messages work in it. mup applies the same rule again at the release.
    bool locked = getflag(F_LOCK_TEXT) || command;
    bool list = getflag(F_LIST_BEHAVIOR);
    switch (which) {
    case 1:
        // With an editing tool the press belongs to the object, not to its text: the selection
        // goes, and HXControl handles the press. The held mark is taken back first, and mup
        // restores it before calling HXControl::mup.
        if (tool != T_BROWSE) {
            if (tool == T_HELP)
                return true;
            if (HXactivefield == this)
                unselect(false, true);
            else if (list)
                clearhilites();
            setstate(false, CS_MFOCUSED);
            return HXControl::mdown(which);
        }
        HXclickfield = this;
        if (locked) {
            int4 si, ei;
            // A press on a link hilites it and returns before any selecting or focusing starts.
            // The click itself is reported at mup, if the link is still hilited then.
            if (locmark(false, true, true, true, si, ei) && islinkrange(si, ei)) {
                HXhoveredlink.field = this;
                HXhoveredlink.si = si;
                HXhoveredlink.ei = ei;
                HXhoveredlink.rect = rect;
                sethoveredlink(true);
                (void)message(HXmousedownstring, HXString("1"));
                return true;
            }
        }
        // Text can be selected if the field takes the focus, or if it is a locked list. Other
        // fields just report the press.
        if (getflag(OF_TRAVERSAL_ON) || (locked && list)) {
            if (getflag(OF_TRAVERSAL_ON) && !getstate(CS_KFOCUSED)
                && !getflag(F_NO_AUTO_HILITE)) {
                HXStack *stack = getstack();
                if (stack != nullptr)
                    stack->kfocusset(this);
                // The stack or a handler may refuse the focus. The press is then withdrawn
                // together with its held mark, so the matching mup answers false.
                if (!getstate(CS_KFOCUSED)) {
                    setstate(false, CS_MFOCUSED);
                    return false;
                }
            }
            bool empty = paragraphs == nullptr
                         || (paragraphs->next() == paragraphs
                             && paragraphs->gettextlength() == 0);
            // Nothing can be selected in an empty field or below the last list line. With a
            // content height of 100, a top margin of 4 and no scrolling, a press 120 below the top
            // gives 104 < 120 and stops here.
            if (empty || (list && contentheight + topmargin - scrolly < my - rect.y)) {
                if (locked)
                    (void)message(HXmousedownstring, HXString("1"));
                return true;
            }
            startselection((int2)(mx - rect.x), (int2)(my - rect.y), false);
            if (locked || list)
                (void)message(HXmousedownstring, HXString("1"));
            return true;
        }
        (void)message(HXmousedownstring, HXString("1"));
        return true;
    // In editable text button 2 pastes at its release, so the press sends no message.
    case 2:
        if (!locked && tool == T_BROWSE)
            return true;
        HXclickfield = this;
        (void)message(HXmousedownstring, HXString("2"));
        return true;
    case 3:
        HXclickfield = this;
        (void)message(HXmousedownstring, HXString("3"));
        return true;
    default:
        return true;
    }
}

Boolean HXField::mup(uint2 which)
{
    if (!getstate(CS_MFOCUSED))
        return false;
    if (getstate(CS_MENU_ATTACHED))
        return HXControl::mup(which);
    setstate(false, CS_MFOCUSED);
    if (sbup(which, hscrollbar, vscrollbar))
        return true;
    Tool tool = currenttool(this);
    bool command = (HXmodifierstate & MOD_COMMAND) != 0;
    bool locked = getflag(F_LOCK_TEXT) || command;
    bool list = getflag(F_LIST_BEHAVIOR);
    bool inside = HXU_point_in_rect(rect, mx, my);
    // The button number as message text: 3 gives "3", and numbers above 9, which would not fit one
    // digit, give "0".
    char number[2] = { (char)('0' + (which < 10 ? which : 0)), '\0' };
    if (which != 1) {
        // Button 2 in editable text inserts the screen's current text selection. setfocus moves
        // the caret to the mouse first, since typetext types at the caret. A locked stack refuses
        // the paste but still consumes the click.
        if (which == 2 && !locked && tool == T_BROWSE) {
            HXStack *stack = getstack();
            if (stack == nullptr || !stack->islocked()) {
                char *s = HXscreen != nullptr ? HXscreen->gettextselection(nullptr, false)
                                              : nullptr;
                if (s != nullptr) {
                    setfocus((int2)(mx - rect.x), (int2)(my - rect.y));
                    typetext(s, false);
                }
            }
            return true;
        }
        (void)message(inside ? HXmouseupstring : HXmousereleasestring, HXString(number));
        return true;
    }
    if (tool != T_BROWSE) {
        if (tool == T_HELP) {
            (void)message(HXhelpstring);
            return true;
        }
        setstate(true, CS_MFOCUSED);
        return HXControl::mup(which);
    }
    // Editable text stops here after a selection. Locked text continues to the mouseUp part below,
    // so a locked list sends selectionChanged first and then its mouse message.
    if (getstate(FS_MOUSE_SELECTING)) {
        endselection();
        droppundo();
        // Clicks in locked text (and list lines) report as clicks; selecting in editable
        // text reports the new selection.
        if (list || !locked)
            (void)message(HXselectionchangedstring);
        if (!locked)
            return true;
    } else if (getstate(FS_DRAGGING_TEXT)) {
        droptext();
        HXStack *stack = getstack();
        if (stack != nullptr)
            stack->resetcursor(true);
        return true;
    } else if (!locked)
        return true;
    // A release outside the field, or below the last list line, reports mouseRelease instead of
    // mouseUp, so a press can be abandoned by moving away.
    if (!inside) {
        (void)message(HXmousereleasestring, HXString("1"));
        return true;
    }
    bool empty = paragraphs == nullptr
                 || (paragraphs->next() == paragraphs && paragraphs->gettextlength() == 0);
    if (empty || (list && contentheight + topmargin - scrolly < my - rect.y)) {
        (void)message(HXmousereleasestring, HXString("1"));
        return true;
    }
    if (HXhoveredlink.field == this) {
        int4 si = HXhoveredlink.si, ei = HXhoveredlink.ei;
        // Read before sethoveredlink turns the hilite off, or it would be false here in each case.
        bool hilited = linkhilited();
        sethoveredlink(false);
        // Cleared before the message is sent, so that a handler finds no link still pending; the
        // range was copied into si and ei for this.
        HXhoveredlink = HXFieldLink();
        if (hilited) {
            markvisited(si, ei);
            HXExecPoint ep;
            int4 s = si, e = si;
            HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
            const char *link = pg->getlinktext((uint2)s);
            // A link with its own link text reports that; one without it, or with an empty one,
            // reports the characters shown.
            bool got = link != nullptr && *link != '\0'
                ? ep.copysvalue(link, (uint4)strlen(link)) : returntext(ep, si, ei);
            // If linkClicked is handled normally the click is used up. Otherwise it falls through
            // and is sent as mouseUp.
            if (got && message(HXlinkclickedstring, ep.getsvalue()) == ES_NORMAL)
                return true;
        }
    }
    (void)message(HXmouseupstring, HXString("1"));
    return true;
}

Boolean HXField::doubledown(uint2 which)
{
    // A double press in editable text selects by words and sends no message. Locked text, lists
    // and presses with Command go to HXControl. CS_MFOCUSED is set by hand, since mdown does not
    // run for this press.
    if (which == 1 && currenttool(this) == T_BROWSE) {
        if (sbdoubledown(which, hscrollbar, vscrollbar))
            return true;
        HXclickfield = this;
        bool command = (HXmodifierstate & MOD_COMMAND) != 0;
        if (!getflag(F_LOCK_TEXT) && !getflag(F_LIST_BEHAVIOR) && !command) {
            setstate(true, CS_MFOCUSED);
            startselection((int2)(mx - rect.x), (int2)(my - rect.y), true);
            return true;
        }
    }
    return HXControl::doubledown(which);
}

Boolean HXField::doubleup(uint2 which)
{
    if (sbdoubleup(which, hscrollbar, vscrollbar))
        return true;
    if (which == 1 && currenttool(this) == T_BROWSE) {
        if (getstate(FS_MOUSE_SELECTING)) {
            setstate(false, CS_MFOCUSED);
            endselection();
            droppundo();
            (void)message(HXselectionchangedstring);
            return true;
        }
        // The double press landed on selected text and startselection took it for the start of a
        // drag. The drag is called off without dropping anything, and the release then goes on to
        // HXControl.
        if (getstate(FS_DRAGGING_TEXT)) {
            removecursor();
            setstate(false, FS_DRAGGING_TEXT | CS_MFOCUSED);
            HXStack *stack = getstack();
            if (stack != nullptr)
                stack->resetcursor(true);
        }
    }
    return HXControl::doubleup(which);
}

// Links in locked text.

bool HXField::islinkrange(int4 si, int4 ei)
{
    // HXF_indextoparagraph rewrites both indexes to count from the paragraph it returns, so copies
    // are passed. The block at the start of the range decides for the whole range.
    int4 s = si, e = ei;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
    HXBlock *b = pg->indextoblock((uint2)s, false);
    return b != nullptr && b->islink();
}

// A link may be split over several blocks, so those starting before its end are changed together.
// For a range of 5 to 20 and blocks starting at 5, 12 and 20, the first two change and the third
// stops the loop.
void HXField::sethoveredlink(bool on)
{
    int4 s = HXhoveredlink.si, e = HXhoveredlink.ei;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
    HXBlock *b = pg->indextoblock((uint2)s, false);
    while (b != nullptr && b->getindex() < e) {
        b->sethilite(on);
        if (b->next() == pg->getblocks())
            break;
        b = b->next();
    }
    redrawme(rect, false);
}

// sethoveredlink sets the link's blocks together, so its first block can answer for the rest.
bool HXField::linkhilited()
{
    int4 s = HXhoveredlink.si, e = HXhoveredlink.ei;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
    HXBlock *b = pg->indextoblock((uint2)s, false);
    return b != nullptr && b->gethilite();
}

// The range is taken to lie within one paragraph: both ends are used relative to the paragraph
// that holds its start.
void HXField::markvisited(int4 si, int4 ei)
{
    int4 s = si, e = ei;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
    pg->setvisited((uint2)s, (uint2)e, true);
    redrawme(rect, false);
}

// Selecting.

void HXField::startselection(int2 x, int2 y, Boolean words)
{
    // Decides what a press begins: toggling a list line, dragging the selected text, starting a
    // new selection, or extending the old one with Shift. Until the release, mfocus then calls
    // extendselection or dragtext as the mouse moves.
    if (getflag(F_NO_AUTO_HILITE) || focusparagraph == nullptr)
        return;
    removecursor();
    HXfieldselecting.words = words != 0;
    HXfieldselecting.lines = HXscreen != nullptr && HXscreen->istripleclick();
    HXfieldselecting.extend = false;
    if (HXactivefield != nullptr && HXactivefield != this)
        HXactivefield->unselect(false, true);
    bool shift = (HXmodifierstate & MOD_SHIFT) != 0;
    bool command = (HXmodifierstate & MOD_COMMAND) != 0;
    bool list = getflag(F_LIST_BEHAVIOR);
    // Shift extends the selection, except in a list that allows a single hilited line; there it
    // acts as a plain press.
    if (!shift || (list && !getflag(F_MULTIPLE_HILITES))) {
        if (list) {
            // hilitemode false tells setfocus to flip the pressed line and leave the others alone.
            // Without it the old hilites are cleared first.
            if ((command && getflag(F_NONCONTIGUOUS_HILITES)) || getflag(F_TOGGLE_HILITE))
                HXfieldselecting.hilitemode = false;
            else if (clearhilites() > 1)
                redrawme(getfrect(), false);
        } else if (!HXfieldselecting.lines) {
            int4 si, ei, d, de;
            HXParagraph *single = paragraphs->next() == paragraphs ? paragraphs : nullptr;
            // A press inside the selection starts a drag instead of a new selection. With 10 to 20
            // selected, a press on character 15 drags and one on 20 selects anew. If the selection
            // covers the whole of a single paragraph there is nowhere to drag it, so that case
            // selects too.
            if (HXactivefield == this && !getflag(F_LOCK_TEXT) && hasselection()
                && selectedmark(false, si, ei, false)
                && locmark(false, false, false, true, d, de) && d >= si && d < ei
                && !(single != nullptr && si == 0 && ei >= (int4)single->gettextlength())) {
                setstate(true, FS_DRAGGING_TEXT);
                HXStack *stack = getstack();
                if (stack != nullptr)
                    stack->resetcursor(true);
                dragtext();
                if (HXscreen != nullptr)
                    HXscreen->addtimer(this, HXinternal2string, HX_FIELD_SYNC_RATE);
                return;
            }
            unselect(false, true);
        }
        setstate(true, FS_MOUSE_SELECTING);
        setfocus(x, y);
        // setfocus clears this state when it turns a hilited list line off. The gesture is over
        // then, and the field must not become active or start a timer.
        if (!getstate(FS_MOUSE_SELECTING))
            return;
        if (!list) {
            selfirst = sellast = focusparagraph;
            selfirsty = focusy;
        }
    } else {
        HXfieldselecting.extend = true;
        if (hasselection() && selfirst != nullptr && sellast != nullptr) {
            // The end to move has to be the one facing the click. With paragraphs 2 to 4 selected,
            // the focus in 4 and a click in 1, reverse puts the focus in 2 and setfocus takes it
            // to 1, leaving 1 to 4 selected. Without it the end would travel up and leave just 1
            // and 2.
            int4 py = y - gettransient() - borderwidth + 6;
            if ((focusparagraph == selfirst
                 && py > selfirsty + selfirst->getheight(fixedheight))
                || (focusparagraph == sellast && py < paragraphtoy(sellast)))
                reverse();
        } else {
            // With no selection the caret becomes the anchor: an empty selection is opened at its
            // index, and setfocus stretches it to the click.
            selfirst = sellast = focusparagraph;
            selfirsty = focusy;
            if (!focusparagraph->isselection()) {
                uint2 f = focusparagraph->getfocusindex();
                focusparagraph->setselectionindex(f, f, false, false);
            }
        }
        setstate(true, FS_MOUSE_SELECTING);
        setfocus(x, y);
    }
    HXactivefield = this;
    if (getflag(F_LOCK_TEXT) && !list)
        return;
    replacecursor(false, !list);
    if (HXscreen != nullptr)
        HXscreen->addtimer(this, HXinternal2string, HX_FIELD_SYNC_RATE);
}

// Called for mouse movement while the button is held. A list with a single hilite keeps extend
// off, so the hilite moves with the mouse instead of growing.
void HXField::extendselection(int2 x, int2 y)
{
    if (getflag(F_NO_AUTO_HILITE) || focusparagraph == nullptr)
        return;
    removecursor();
    if (!getflag(F_LIST_BEHAVIOR) || getflag(F_MULTIPLE_HILITES))
        HXfieldselecting.extend = true;
    setfocus(x, y);
    replacecursor(true, true);
}

// Ends the gesture and offers the selected text to other programs, or withdraws the offer if
// nothing is selected. unselect, seltext, mup and doubleup depend on it to reset the shared
// gesture flags.
void HXField::endselection()
{
    if (getflag(F_NO_AUTO_HILITE) || opened == 0)
        return;
    setstate(false, FS_MOUSE_SELECTING);
    HXfieldselecting.extend = HXfieldselecting.words = HXfieldselecting.lines = false;
    HXfieldselecting.hilitemode = true;
    if (hasselection()) {
        HXactivefield = this;
        if (HXscreen != nullptr) {
            HXExecPoint ep;
            if (!selectedtext(ep))
                ep.clear();   // the selection is offered without its text
            // A separate copy, because ep and its buffer end with this block while the screen goes
            // on offering the text.
            char *data = ep.getsvalue().clone();
            HXStack *stack = getstack();
            // The primary selection: the clipboard keeps what another program put there,
            // for a paste over this selection.
            (void)HXscreen->grabselection(stack != nullptr ? stack->getwindow() : nullptr,
                                          false, data);
        }
    } else {
        selfirst = sellast = nullptr;
        if (HXscreen != nullptr)
            HXscreen->ungrabselection(false);
    }
}

// Swaps the moving end and the fixed end without changing what is selected. Over several
// paragraphs the focus jumps to the opposite end, and focusy must follow, being the top of the
// focus paragraph.
void HXField::reverse()
{
    if (selfirst == nullptr || sellast == nullptr)
        return;
    if (selfirst == sellast) {
        focusparagraph->reverseselection();
        return;
    }
    if (focusparagraph == selfirst) {
        focusparagraph = sellast;
        focusy = paragraphtoy(sellast);
    } else {
        focusparagraph = selfirst;
        focusy = selfirsty;
    }
}

// Moves the focus to a point by walking from the current focus paragraph towards it, and selects
// on the way if extend is set. Throughout the walk focusy stays the top of focusparagraph and
// selfirsty the top of selfirst.
void HXField::setfocus(int4 x, int4 y)
{
    if (focusparagraph == nullptr)
        return;
    setstate(false, FS_CUTTING_LINES | FS_LINE_CUT_TEXT);
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    uint2 t = gettransient();
    int4 tx = x + scrollx - t - borderwidth - getalignoffset() + 2;
    bool list = getflag(F_LIST_BEHAVIOR);
    bool extend = HXfieldselecting.extend;
    bool hilitemode = HXfieldselecting.hilitemode;
    int2 direction = 0;
    while (true) {
        // Each paragraph gets the point relative to its own top and answers negative for above,
        // positive for below and zero when the focus is placed. With paragraphs 20 high, focusy 0
        // and a point at 45, the walk goes down twice, to focusy 40 and a remainder of 5.
        int4 py = y - t - borderwidth + 6 - focusy;
        int2 answer = focusparagraph->setfocus(tx, py, flags, fixedheight, extend,
                                               HXfieldselecting.words, HXfieldselecting.lines,
                                               direction, focusparagraph == paragraphs,
                                               focusparagraph->next() == paragraphs,
                                               !extend && !list, font);
        direction = answer;
        if (answer < 0) {
            // The paragraphs form a ring, so the walk must stop at the first one here, and at the
            // last one below, or it would run round for ever.
            if (focusparagraph == paragraphs)
                break;
            HXParagraph *left = focusparagraph;
            HXParagraph *up = left->prev();
            if (list && hilitemode && left == selfirst && getflag(F_MULTIPLE_HILITES) && extend)
                left->sethilite(true);
            if (extend) {
                // If the paragraph being left was the top of the selection, the selection grows
                // upwards and selfirsty moves with it.
                if (selfirst == left) {
                    selfirst = up;
                    selfirsty -= up->getheight(fixedheight);
                } else {
                    // The selection's end came back up past this paragraph: none of it
                    // is selected now, whatever anchor the way down left in it.
                    sellast = up;
                    if (!list)
                        left->setselectionindex(HX_PG_NONE, HX_PG_NONE, false, false);
                }
            }
            focusparagraph = up;
            focusy -= up->getheight(fixedheight);
        } else if (answer > 0) {
            if (focusparagraph->next() == paragraphs)
                break;
            HXParagraph *left = focusparagraph;
            HXParagraph *down = left->next();
            if (list && hilitemode && left == sellast && getflag(F_MULTIPLE_HILITES) && extend)
                left->sethilite(true);
            if (extend) {
                if (sellast == left)
                    sellast = down;
                else {
                    // Back down past this paragraph: the way up gave it an anchor at its
                    // end, and it keeps no part of the selection.
                    selfirst = down;
                    selfirsty += left->getheight(fixedheight);
                    if (!list)
                        left->setselectionindex(HX_PG_NONE, HX_PG_NONE, false, false);
                }
            }
            focusy += left->getheight(fixedheight);
            focusparagraph = down;
        } else
            break;
    }
    if (list) {
        if (!hilitemode && !extend) {
            // Pressing a hilited line in toggle mode turns it off and ends the gesture at once, so
            // that dragging on does not hilite further lines. startselection checks for this
            // afterwards.
            if (focusparagraph->gethilite()) {
                focusparagraph->sethilite(false);
                selfirst = sellast = nullptr;
                setstate(false, FS_MOUSE_SELECTING);
                HXfieldselecting.words = HXfieldselecting.lines = false;
                HXfieldselecting.hilitemode = true;
            } else {
                focusparagraph->sethilite(true);
                selfirst = sellast = focusparagraph;
                selfirsty = focusy;
            }
        } else if (getflag(F_MULTIPLE_HILITES) && extend && selfirst != nullptr
                   && sellast != nullptr) {
            // The anchor line stays; every line between it and the focus is hilited.
            HXParagraph *anchor = selfirst == focusparagraph ? sellast : selfirst;
            bool forward = paragraphtoy(anchor) <= focusy;
            HXParagraph *from = forward ? anchor : focusparagraph;
            HXParagraph *to = forward ? focusparagraph : anchor;
            HXParagraph *pg = from;
            while (true) {
                pg->sethilite(true);
                if (pg == to || pg->next() == paragraphs)
                    break;
                pg = pg->next();
            }
            selfirst = from;
            sellast = to;
            selfirsty = paragraphtoy(from);
        } else {
            selfirst = sellast = focusparagraph;
            selfirsty = focusy;
            focusparagraph->sethilite(true);
        }
    }
    redrawme(rect, false);
}

// clearactive gives up HXactivefield even if the field has the focus; release also withdraws the
// text offered to other programs. Hilited list lines are left as they are, and clearhilites is
// there for those.
void HXField::unselect(Boolean clearactive, Boolean release)
{
    // Comes first because endselection may offer the text to the screen and make this the active
    // field; the release below then withdraws that offer.
    if (getstate(FS_MOUSE_SELECTING))
        endselection();
    if (release && HXactivefield == this && HXscreen != nullptr)
        HXscreen->ungrabselection(false);
    if (clearactive || (HXactivefield == this && !getstate(CS_KFOCUSED)))
        if (HXactivefield == this)
            HXactivefield = nullptr;
    if (opened == 0 || paragraphs == nullptr || focusparagraph == nullptr) {
        selfirst = sellast = nullptr;
        return;
    }
    bool list = getflag(F_LIST_BEHAVIOR);
    if (!list && selfirst != nullptr && sellast != nullptr && selfirst != sellast) {
        // The caret index is saved and put back around clearselection, so that dropping the
        // selection leaves the caret where it was.
        uint2 focus = focusparagraph->getfocusindex();
        HXParagraph *pg = selfirst;
        while (true) {
            pg->clearselection();
            if (pg == sellast || pg->next() == paragraphs)
                break;
            pg = pg->next();
        }
        focusparagraph->setfocusindex(focus);
        redrawme(rect, false);
    } else if (!list && focusparagraph->isselection()) {
        uint2 focus = focusparagraph->getfocusindex();
        focusparagraph->clearselection();
        focusparagraph->setfocusindex(focus);
        redrawme(rect, false);
    }
    selfirst = sellast = nullptr;
}

// Selects from si up to ei, counted over the whole field; equal values just place the caret. With
// focus set the field also takes the keyboard and offers the text to other programs. Fields that
// cannot take the focus ignore the call.
void HXField::seltext(int4 si, int4 ei, Boolean focus)
{
    if (opened == 0 || paragraphs == nullptr || !getflag(OF_TRAVERSAL_ON))
        return;
    if (HXactivefield != nullptr) {
        if (HXactivefield != this && focus && !getstate(CS_KFOCUSED))
            HXactivefield->kunfocus();
        // Tested again because kunfocus may have set HXactivefield to null.
        if (HXactivefield != nullptr)
            HXactivefield->unselect(false, true);
        if (focusparagraph != nullptr)
            focusparagraph->clearselection();
    }
    if (!focus || getstate(CS_KFOCUSED))
        HXactivefield = this;
    else {
        HXStack *stack = getstack();
        if (stack != nullptr)
            stack->kfocusset(this);
        // The focus messages may have closed the field (deleted it, gone to another card).
        if (!getstate(CS_KFOCUSED) || opened == 0 || paragraphs == nullptr)
            return;
    }
    removecursor();
    // A reversed range shrinks to a caret at its start: 8 to 3 becomes 8 to 8.
    if (ei < si)
        ei = si;
    int4 s = si, e = ei;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
    selfirst = pg;
    selfirsty = paragraphtoy(pg);
    bool list = getflag(F_LIST_BEHAVIOR);
    if (list)
        clearhilites();
    bool first = true;
    HXParagraph *last = pg;
    while (e >= 0) {
        int4 size = pg->gettextsize();
        // e counts from the start of the current paragraph and loses its size at each step. For 2
        // to 8 over two paragraphs of size 6, the first gets 2 to 5 and continues, e becomes 2,
        // and the second gets 0 to 2.
        uint2 end = (uint2)(e < size - 1 ? e : size - 1);
        pg->setselectionindex((uint2)s, end, !first, e >= size);
        if (list)
            pg->sethilite(true);
        last = pg;
        first = false;
        s = 0;
        e -= size;
        if (e < 0 || pg->next() == paragraphs)
            break;
        pg = pg->next();
    }
    sellast = focusparagraph = last;
    focusy = paragraphtoy(last);
    redrawme(rect, false);
    if (focus) {
        endselection();
        replacecursor(true, true);
    }
}

// Hilited lines of list fields.

uint4 HXField::clearhilites()
{
    // Does not redraw; that is left to the caller. The count returned lets startselection see
    // whether more than one line changed.
    uint4 n = 0;
    if (paragraphs == nullptr)
        return 0;
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        if (pg->gethilite()) {
            pg->sethilite(false);
            n++;
        }
    }
    return n;
}

int4 HXField::hilitedline()
{
    int4 i = 1, n = 0;
    if (paragraphs == nullptr)
        return 0;
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        n++;
        if (pg->gethilite())
            return i;
        i++;
    }
    return n;
}

// Hilites the line under the mouse and clears the others, in view or not. The point is in the same
// coordinates as rect, and points outside the text area change nothing.
void HXField::hiliteline(int2 x, int2 y)
{
    HXRectangle area = getfrect();
    if (!HXU_point_in_rect(area, x, y) || paragraphs == nullptr)
        return;
    int4 py = y - area.y - topy + 6;
    HXParagraph *target = topparagraph;
    int4 top = 0;
    // Starts at the first visible paragraph rather than the first of the field. It stops at the
    // last one, so a point below the text takes the last line.
    while (target->next() != paragraphs && top + target->getheight(fixedheight) <= py) {
        top += target->getheight(fixedheight);
        target = target->next();
    }
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        if (pg != target && pg->gethilite())
            pg->sethilite(false);
    }
    target->sethilite(true);
    focusparagraph = selfirst = sellast = target;
    focusy = selfirsty = paragraphtoy(target);
    redrawme(area, false);
}

// Dragging selected text.

void HXField::dragtext()
{
    HXStack *stack = getstack();
    if (!getstate(FS_DRAGGING_TEXT)) {
        if (stack != nullptr)
            stack->resetcursor(true);
        return;
    }
    removecursor();
    int4 si, ei;
    if (paragraphs == nullptr)
        return;
    (void)locmark(false, false, false, false, si, ei);
    // The caret is positioned from the field's focus and the paragraph's own index. Both are
    // borrowed for the calculation and both must be put back, or the drag would lose the
    // selection's focus.
    HXParagraph *saved = focusparagraph;
    int4 savedy = focusy;
    int4 s = si, e = si;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
    // Show the drop caret at the point without moving the selection.
    focusparagraph = pg;
    focusy = paragraphtoy(pg);
    uint2 oldfocus = pg->getfocusindex();
    pg->setfocusindex((uint2)s);
    HXRectangle r = positioncursor(true, false, focusy);
    pg->setfocusindex(oldfocus);
    focusparagraph = saved;
    focusy = savedy;
    drawcursor(r);
}

// Ends a drag by moving the selected text to the mouse, or copying it if the modifier key for the
// current look is held: Option for the Mac and AM looks, Command otherwise.
void HXField::droptext()
{
    removecursor();
    setstate(false, FS_DRAGGING_TEXT);
    bool copy = (HXlook == LF_MAC || HXlook == LF_AM) ? (HXmodifierstate & MOD_OPTION) != 0
                                                     : (HXmodifierstate & MOD_COMMAND) != 0;
    int4 si, ei, d, de;
    if (!selectedmark(false, si, ei, false))
        return;
    // The drop point is the gap under the mouse, also past the end of a line.
    (void)locmark(false, false, false, false, d, de);
    // Dropping the text onto itself moves nothing; it is treated as a click that removes the
    // selection and places the caret.
    if (d >= si && d < ei) {
        unselect(false, true);
        setfocus((int2)(mx - rect.x), (int2)(my - rect.y));
        replacecursor(true, true);
        if (HXscreen != nullptr)
            HXscreen->addtimer(this, HXinternalstring, HXblinkrate);
        return;
    }
    // Text that cannot be pasted here is not taken away either.
    HXStack *stack = getstack();
    if (stack != nullptr && stack->islocked())
        return;
    HXParagraph *moved = cloneselection();
    if (moved == nullptr)
        return;
    if (copy) {
        // The empty selection makes pastetext insert at d without replacing anything. The copy is
        // deleted here in this branch; the move branch hands it on to recordmove and must not
        // delete it.
        seltext(d, d, false);
        pastetext(moved, stack);
        HXF_deleteparagraphs(moved);
    } else {
        // What goes is what was copied: with a whole last line selected the copy ends
        // with its line break, one more character than the selection. The move is one
        // step to undo.
        int4 length = (int4)HXF_textsize(moved) - 1;
        // Taking the text out shifts what follows it. Moving 5 characters from 2 to 7 into the gap
        // at 12 leaves that gap at 7.
        if (d > si)
            d -= length;
        movetext(moved, si, length, d);
        recordmove(moved, si, d, length, ei - si);
    }
    // The text is selected again at its new place, by the length of the old selection, so an extra
    // line break that was moved along stays outside.
    seltext(d, d + (ei - si), true);
}

// Places in the text.

Boolean HXField::locmark(Boolean wholeline, Boolean wholeword, Boolean useclick,
                         Boolean inside, int4 &si, int4 &ei)
{
    // Turns the mouse position, or the last click position with useclick, into a character range.
    // inside rejects points that are not on text. Without it the nearest gap is found, and si is
    // valid even when the answer is false; dragtext and droptext rely on that.
    si = ei = 0;
    if (opened == 0 || paragraphs == nullptr || topparagraph == nullptr)
        return false;
    int2 px = useclick ? HXclicklocx : HXmousex;
    int2 py = useclick ? HXclicklocy : HXmousey;
    HXRectangle area = getfrect();
    int4 x = px - area.x - getalignoffset() + scrollx + 2;
    int4 y = py - area.y - topy + 6;
    // The search begins at the first visible paragraph, whose top is y 0 here, so si must start at
    // that paragraph's index in the field.
    si = (int4)HXF_paragraphstart(paragraphs, topparagraph);
    HXParagraph *pg = topparagraph;
    int4 bottom = 0;
    while (true) {
        int4 h = pg->getheight(fixedheight);
        if (bottom + h > y || pg->next() == paragraphs)
            break;
        bottom += h;
        si += pg->gettextsize();
        pg = pg->next();
    }
    if (inside && y >= bottom + pg->getheight(fixedheight))
        return false;
    bool list = getflag(F_LIST_BEHAVIOR);
    if (wholeline || (wholeword && list)) {
        // A paragraph's size includes its line break. For a line starting at 10 with size 6, a
        // list or the last paragraph gives 10 to 15, and another paragraph gives 10 to 16, break
        // included.
        ei = si + pg->gettextsize() - ((list || pg->next() == paragraphs) ? 1 : 0);
        return true;
    }
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    uint2 s, e;
    pg->getclickindex(x, y - bottom, flags, fixedheight, s, e, font,
                      wholeword != 0, inside != 0);
    // s and e count from the paragraph's start, so ei must be set before si is advanced.
    ei = si + e;
    si += s;
    return si < ei;
}

// Gives the place of a character as "x,y" in the coordinates of rect, with scrolling taken into
// account; a field without paragraphs gives empty. Two 32-bit numbers, the comma and the end mark
// need at most 24 bytes of the buffer.
void HXField::returnloc(HXExecPoint &ep, int4 si)
{
    if (paragraphs == nullptr) {
        ep.clear();
        return;
    }
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    int4 s = si, e = si;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
    int4 x, y;
    pg->indextoloc((uint2)s, flags, fixedheight, x, y, font);
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%d,%d", (int)(rect.x + x + getalignoffset() - scrollx),
             (int)(rect.y + paragraphtoy(pg) + y - 4));
    ep.copysvalue(buffer, (uint4)strlen(buffer));
}

// No character under the mouse is not a failure: the answer is true with ep empty. False means
// that returntext could not deliver the text.
bool HXField::locchar(HXExecPoint &ep, Boolean useclick)
{
    int4 si, ei;
    ep.clear();
    return !locmark(false, false, useclick, true, si, ei) || returntext(ep, si, ei);
}

void HXField::loccharchunk(HXExecPoint &ep, Boolean useclick)
{
    int4 si, ei;
    ep.clear();
    if (locmark(false, false, useclick, true, si, ei))
        returnchunk(ep, si, ei);
}

// Asks for whole words, where loccharchunk takes a single character. In a list locmark widens the
// word to the whole line.
void HXField::locchunk(HXExecPoint &ep, Boolean useclick)
{
    int4 si, ei;
    ep.clear();
    if (locmark(false, true, useclick, true, si, ei))
        returnchunk(ep, si, ei);
}

void HXField::locline(HXExecPoint &ep, Boolean useclick)
{
    int4 si, ei;
    ep.clear();
    if (locmark(true, true, useclick, true, si, ei))
        returnline(ep, si, ei);
}

// As in locchar, an empty result still answers true; the difference is that whole words, or whole
// list lines, are taken.
bool HXField::loctext(HXExecPoint &ep, Boolean useclick)
{
    int4 si, ei;
    ep.clear();
    return !locmark(false, true, useclick, true, si, ei) || returntext(ep, si, ei);
}

void HXField::foundloc(HXExecPoint &ep)
{
    int4 si, ei;
    ep.clear();
    if (foundmark(false, si, ei))
        returnloc(ep, si);
}

// Reports where the selection starts; ep stays empty if there is none.
void HXField::selectedloc(HXExecPoint &ep)
{
    int4 si, ei;
    ep.clear();
    if (selectedmark(false, si, ei, false))
        returnloc(ep, si);
}
