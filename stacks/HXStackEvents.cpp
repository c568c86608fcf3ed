// What a stack adds on the road of window events: closing with its messages, keyboard
// focus with "resumeStack" and "suspendStack", the keys the stack handles itself (editing
// keys, navigation arrows, the default button, command keys), mouse routing to the
// current card, the "idle" timer and destruction requests.
//
// Every key and mouse operation does nothing on a closed stack.
#include "stacks/HXStack.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "controls/HXButton.h"
#include "controls/HXPlayer.h"
#include "foundation/HXDC.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInit.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXCliplist.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "screen/HXKeys.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStacklist.h"
#include "foundation/HXUtil.h"
#include "system/HXSystem.h"

void HXS_resetibeams();

namespace {

// Bit masks tested against HXmodifierstate in kdown, so several can hold at once: Shift with
// Command is 0x01 | 0x02 = 0x03.
const uint4 MOD_SHIFT = 0x01;
const uint4 MOD_COMMAND = 0x02;
const uint4 MOD_OPTION = 0x04;

// The keys of a modal stack act on it alone: the selection and the undo record may be of
// a stack behind it.
bool reaches(const HXStack *s, HXObject *o)
{
    // On a non-modal stack this is true for any object, even null. On a modal one a null object
    // fails, so an empty selection or undo record refuses the action.
    return s->getrealmode() != WM_MODAL || (o != nullptr && o->getstack() == s);
}

Boolean pasteclip(HXStack *s)
{
    // What a paste makes goes to the top stack, which lies behind a modal stack; a field of
    // the modal stack's own takes its paste before the stack sees the key.
    if (s->getrealmode() == WM_MODAL)
        return false;
    // HXStack::paste takes its target from HXdefaultstackptr, so the default stack is moved to the
    // top stack before the clipboard is asked to paste. It stays moved afterwards.
    if (HXtopstack != nullptr)
        HXdefaultstackptr = HXtopstack;
    // The clipboard needs somewhere to report the pasted object; the key only needs to know
    // whether the paste worked.
    HXObject *last = nullptr;
    return HXclipboard != nullptr && HXclipboard->paste(last);
}

Boolean copysel(HXStack *s)
{
    // The null test must come first, since getfirst() is called on the selection. False means
    // nothing was copied, and kdown hands that on as its own result.
    return HXselected != nullptr && reaches(s, HXselected->getfirst()) && HXselected->copy();
}

Boolean cutsel(HXStack *s)
{
    return HXselected != nullptr && reaches(s, HXselected->getfirst()) && HXselected->cut();
}

Boolean delsel(HXStack *s)
{
    return HXselected != nullptr && reaches(s, HXselected->getfirst()) && HXselected->del();
}

Boolean undo(HXStack *s)
{
    return HXundos != nullptr && reaches(s, HXundos->getobject()) && HXundos->undo();
}

// The editing keys: key code, then the action by modifiers.
struct Editkey {
    uint4 key;
    // The fallback for the two fields below, so it may not be null: kdown calls it without a test.
    Boolean (*plain)(HXStack *);
    Boolean (*shift)(HXStack *);
    // Null here, as in the shift field, means the modifier changes nothing and the plain action
    // runs.
    Boolean (*option)(HXStack *);
};

// Read by row: Delete alone deletes the selection, Shift+Delete cuts it and Option+Delete undoes.
// Shift+Backspace has no shift action, so it deletes just as plain Backspace does.
const Editkey editkeys[] = {
    {XK_INSERT, copysel, pasteclip, nullptr},
    {XK_BACKSPACE, delsel, nullptr, undo},
    {XK_DELETE, delsel, cutsel, undo},
    {XK_COPY, copysel, nullptr, nullptr},
    {XK_CUT, cutsel, nullptr, nullptr},
    {XK_PASTE, pasteclip, nullptr, nullptr},
    {XK_UNDO, undo, nullptr, nullptr},
};

// The command letters of every look but Motif.
struct Commandkey {
    // Must be lower case, because kdown lowers the typed character before comparing.
    char letter;
    Boolean (*action)(HXStack *);
};

const Commandkey commandkeys[] = {
    {'c', copysel}, {'v', pasteclip}, {'x', cutsel}, {'z', undo},
};

} // namespace

// Closing.

void HXStack::close()
{
    if (opened == 0)
        return;
    // A menu cut down to fit is scrolled back to its start and given its full height again, so
    // that the clipped geometry does not outlast this opening. With menuscroll at 40 the call
    // scrolls by -40.
    if (isclippedmenu() && (rect.height != menuheight || menuscroll != 0)) {
        scrollmenu((int2)-menuscroll, false);
        rect.height = minheight = maxheight = menuheight;
    }
    // A close asked for by the close messages of this one ends here; the bit stays until
    // the outer close is done, so no later nested close gets through either.
    if (getstate(HX_STACK_S_CLOSING))
        return;
    // A window destroyed below gives back the rows its origin hid as it goes.
    stopedit();
    // Set before any message goes out, because the handlers run below may ask for this same close
    // again.
    setstate(true, HX_STACK_S_CLOSING);
    // The messages go out while the stack is still open and its card current, from the innermost
    // outwards: card, background, stack.
    if (curcard != nullptr) {
        (void)curcard->message(HXclosecardstring);
        (void)curcard->groupmessage(HXclosebackgroundstring, nullptr);
        (void)curcard->message(HXclosestackstring);
    }
    // The handlers can change the stack's state, so it is tested again. The closing bit must be
    // cleared on this way out too, or each later close would return early.
    if (opened == 0) {
        setstate(false, HX_STACK_S_CLOSING);
        return;
    }
    // Without this, the first kfocus after a reopening would send "resumeStack" to a stack that
    // was closed, not suspended.
    setstate(false, HX_STACK_S_SUSPENDED);
    HXPlayer::stackclosed(this);
    if (curcard != nullptr)
        curcard->close();
    if (isiconic()) {
        if (HXiconifiedstacks > 0)
            HXiconifiedstacks--;
        setstate(false, HX_STACK_S_ICONIC);
    }
    // The pointer is cleared first, then the real mouse position decides about the cursors. The
    // right and bottom edges are outside: for x 100 and width 50, 149 is in and 150 is not.
    if (HXmousestackptr == this) {
        HXmousestackptr = nullptr;
        int2 x = 0, y = 0;
        if (HXscreen != nullptr)
            HXscreen->querymouse(x, y);
        if (x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height)
            HXS_resetibeams();
    }
    if (HXclickstackptr == this)
        HXclickstackptr = nullptr;
    if (HXfocusstackptr == this)
        HXfocusstackptr = nullptr;
    // Taken off the list before HXtopstackptr is chosen at the end, so that gettop() answers for
    // the stacks that remain.
    if (HXstacks != nullptr)
        HXstacks->remove(this);
    // Timers still pending for the stack or its card would otherwise fire after the close.
    if (HXscreen != nullptr) {
        HXscreen->cancelmessageobject(this, HXidlestring);
        HXscreen->cancelmessageobject(this, HXinternalstring);
        if (curcard != nullptr)
            HXscreen->cancelmessageobject(curcard, HXidlestring);
    }

    // With no window, or a foreign one, there is no window to close here; only a buffer distinct
    // from the window is released.
    if (window == nullptr || getstate(HX_STACK_S_FOREIGN)) {
        if (buffer != nullptr && buffer != window) {
            setstate(false, HX_STACK_S_FOREIGN);
            freepixmap();
        }
    } else if (HXscreen != nullptr) {
        HXscreen->closewindow(window);
        HXscreen->flush(window);
        freepixmap();
        // A standalone runs in its first stack's window to the end.
        Boolean keep = X_standalone() && HXdispatcher != nullptr
                       && HXdispatcher->gethome() == this;
        // The destroy flag is overridden for the home stack of a standalone: its window is closed
        // but not dropped.
        if (getflag(HX_STACK_DESTROY_WINDOW) && !keep)
            dropwindow();
    }

    // A stack with substacks only counts down by one, so it can stay open in the sense of opened
    // != 0: from 2 it goes to 1. The extra count comes from extraopen(), as called in paste() for
    // the first substack.
    if (substacks != nullptr) {
        if (opened > 0)
            opened--;
    } else
        HXObject::close();
    // With the focus bit gone, a later kunfocus returns at once and sends no "suspendStack", and
    // the next kfocus runs in full.
    setstate(false, HX_STACK_S_CLOSING | HX_STACK_S_KFOCUSED);
    if (HXtopstackptr == this)
        HXtopstackptr = HXstacks != nullptr && HXstacks->gettop() != nullptr
                            ? HXstacks->gettop()
                            : HXdispatcher != nullptr ? HXdispatcher->gethome() : nullptr;
}

void HXStack::checkdestroy()
{
    // A substack is never queued by itself; the question is passed to its main stack, which
    // answers for the whole family.
    if (issubstack()) {
        static_cast<HXStack *>(parent)->checkdestroy();
        return;
    }
    if (opened != 0 || !getflag(HX_STACK_DESTROY_STACK) || HXtodestroy == nullptr
        || (HXdispatcher != nullptr && HXdispatcher->gethome() == this))
        return;
    // One open substack is enough to keep the main stack.
    for (HXStack *s : HXDL_ring(substacks)) {
        if (s->opened != 0)
            return;
    }
    // Removing before appending keeps the stack in the list once, at its end, however often this
    // is called. Nothing is deleted here.
    HXtodestroy->remove(this);
    HXtodestroy->append(this);
}

// Keyboard focus.

void HXStack::kfocus()
{
    if (opened == 0)
        return;
    if (HXstacks != nullptr)
        HXstacks->bringtofront(this);
    HXfocusstackptr = this;
    // Only ordinary top-level stacks enter the recent cards, and not while a group is being edited
    // or the list is locked.
    if ((mode == WM_TOP_LEVEL || mode == WM_TOP_LEVEL_LOCKED) && editing == nullptr
        && HXrecent != nullptr && curcard != nullptr && !HXlockrecent)
        HXrecent->addcard(curcard);
    // Only a stack that kunfocus suspended gets "resumeStack"; a first focus sends nothing. The
    // bit is cleared before the message so that a nested kfocus does not send it twice.
    if (getstate(HX_STACK_S_SUSPENDED)) {
        setstate(false, HX_STACK_S_SUSPENDED);
        if (curcard != nullptr)
            (void)curcard->message(HXresumestackstring);
    }
    // The resume handler may have closed the stack or focused it already, and a stack that holds
    // the focus needs none of the setup below.
    if (opened == 0 || getstate(HX_STACK_S_KFOCUSED))
        return;
    setstate(true, HX_STACK_S_KFOCUSED);
    if (gettool() == T_BROWSE && curcard != nullptr)
        curcard->kfocus();
    updatemenubar();
    // Idle timers start only where a handler for the message exists, separately for the stack and
    // for its card. Afterwards timer() renews the stack's own.
    if (HXscreen != nullptr) {
        if (hashandlers & HH_IDLE)
            HXscreen->addtimer(this, HXidlestring, HXidlerate);
        if (curcard != nullptr && (curcard->gethashandlers() & HH_IDLE))
            HXscreen->addtimer(curcard, HXidlestring, HXidlerate);
    }
}

void HXStack::kunfocus()
{
    if (!getstate(HX_STACK_S_KFOCUSED))
        return;
    // Another stack may have taken the focus already; its pointer must not be wiped.
    if (HXfocusstackptr == this)
        HXfocusstackptr = nullptr;
    setstate(false, HX_STACK_S_KFOCUSED);
    if (opened != 0 && curcard != nullptr) {
        (void)curcard->message(HXsuspendstackstring);
        // This bit is what makes the next kfocus send "resumeStack".
        setstate(true, HX_STACK_S_SUSPENDED);
        curcard->kunfocus();
    }
}

Boolean HXStack::kfocusnext(Boolean top)
{
    if (opened == 0 || curcard == nullptr || islocked() || gettool() != T_BROWSE)
        return false;
    Boolean done = curcard->kfocusnext(top);
    // The control that got the focus may lie in the part of the menu that is clipped away, so the
    // scrolling follows the move.
    if (isclippedmenu())
        scrollintoview();
    return done;
}

Boolean HXStack::kfocusprev(Boolean bottom)
{
    if (opened == 0 || curcard == nullptr || islocked() || gettool() != T_BROWSE)
        return false;
    Boolean done = curcard->kfocusprev(bottom);
    if (isclippedmenu())
        scrollintoview();
    return done;
}

// Keys.

Boolean HXStack::kdown(const char *string, uint4 key)
{
    if (opened == 0 || curcard == nullptr)
        return false;
    // The card and its controls come first; the stack sees only the keys they leave.
    if (curcard->kdown(string, key))
        return true;
    uint4 mods = HXmodifierstate;
    for (const Editkey &e : editkeys)
        if (e.key == key) {
            // Option wins over Shift: Option+Shift+Delete undoes rather than cuts. A key found in
            // the table ends here even when its action returns false, so it is not tried as a
            // command letter or mnemonic.
            Boolean (*action)(HXStack *) = e.plain;
            if ((mods & MOD_OPTION) && e.option != nullptr)
                action = e.option;
            else if ((mods & MOD_SHIFT) && e.shift != nullptr)
                action = e.shift;
            return action(this);
        }
    switch (key) {
    case XK_RETURN:
    case XK_KP_ENTER:
        // Shift does not stop the default button, while Command and Option do. Once there is a
        // default button the key counts as used, even if the object is not an HXButton.
        if (!(mods & (MOD_COMMAND | MOD_OPTION)) && curcard->getdefbutton() != nullptr) {
            if (HXButton *b = dynamic_cast<HXButton *>(curcard->getdefbutton()))
                b->activate(false, 0);
            return true;
        }
        break;
    case XK_LEFT:
    case XK_RIGHT:
    case XK_UP:
    case XK_DOWN: {
        if (!HXnavigationarrows || mode >= WM_PULLDOWN || mode == WM_PALETTE)
            return false;
        // The recent cards are never a modal stack's own: they lie behind it.
        if (mode == WM_MODAL && (key == XK_UP || key == XK_DOWN))
            return false;
        Boolean command = (mods & MOD_COMMAND) != 0;
        if (key == XK_LEFT || key == XK_RIGHT) {
            // Left goes to the previous card and Command+Left to the first; Right and
            // Command+Right go to the next and the last.
            Chunk_term which = key == XK_LEFT ? (command ? CT_FIRST : CT_PREV)
                                             : (command ? CT_LAST : CT_NEXT);
            HXCard *card = static_cast<HXCard *>(getchild(which, HXString(), CT_CARD));
            if (card != nullptr)
                (void)setcard(card, true, false);
        } else if (HXrecent != nullptr) {
            // Up goes one step back through the recent cards and Down one forward; with Command,
            // godirect() is told only the direction.
            if (command)
                HXrecent->godirect(key == XK_UP);
            else
                HXrecent->gorel(key == XK_UP ? -1 : 1);
        }
        // The arrow counts as handled even when there was no card to go to.
        return true;
    }
    default:
        break;
    }
    // The cast matters: tolower() is undefined for negative values, which a plain char above 127
    // may be. A matching letter returns its action's result and skips the mnemonics.
    if (HXlook != LF_MOTIF && (mods & MOD_COMMAND) && string != nullptr && string[0] != '\0')
        for (const Commandkey &c : commandkeys)
            if (tolower((unsigned char)string[0]) == c.letter)
                return c.action(this);
    if (string != nullptr && string[0] != '\0') {
        HXButton *b = findmnemonic(string[0]);
        if (b != nullptr && b->getflag(OF_VISIBLE) && !b->getflag(OF_DISABLED)) {
            b->activate(true, (uint2)(unsigned char)string[0]);
            return true;
        }
    }
    return false;
}

Boolean HXStack::kup(const char *string, uint4 key)
{
    if (opened == 0 || curcard == nullptr)
        return false;
    Boolean done = curcard->kup(string, key);
    if (isclippedmenu())
        scrollintoview();
    return done;
}

// The mouse.

Boolean HXStack::mfocus(int2 x, int2 y)
{
    if (opened == 0 || curcard == nullptr)
        return false;
    resetcursor(false);
    // Over the menu's scroll arrows the card is given a point far outside, so that no control
    // below the arrow takes the mouse.
    if (isclippedmenu() && menuarrows(x, y))
        return curcard->mfocus(-32767, -32767);
    return curcard->mfocus(x, y);
}

void HXStack::mfocustake(HXControl *target)
{
    if (opened != 0 && curcard != nullptr)
        curcard->mfocustake(target);
}

void HXStack::munfocus()
{
    // Done even for a closed stack, so that the global does not go on pointing at it.
    if (HXmousestackptr == this)
        HXmousestackptr = nullptr;
    if (opened == 0 || curcard == nullptr)
        return;
    if (gettool() != T_SELECT)
        curcard->munfocus();
    // While the card holds a grab the cursors are left alone.
    if (!curcard->getgrab())
        HXS_resetibeams();
}

Boolean HXStack::mdown(uint2 which)
{
    if (opened == 0 || curcard == nullptr)
        return false;
    return curcard->mdown(which);
}

Boolean HXStack::mup(uint2 which)
{
    if (opened == 0 || curcard == nullptr)
        return false;
    // The handlers run by the release can close the stack or change its card, hence the fresh
    // tests before the focus is renewed.
    Boolean done = curcard->mup(which);
    // The control now under the mouse takes the focus.
    if (opened != 0 && mode < WM_PULLDOWN && curcard != nullptr)
        (void)curcard->mfocus(HXmousex, HXmousey);
    return done;
}

Boolean HXStack::doubledown(uint2 which)
{
    if (opened == 0 || curcard == nullptr)
        return false;
    return curcard->doubledown(which);
}

Boolean HXStack::doubleup(uint2 which)
{
    if (opened == 0 || curcard == nullptr)
        return false;
    return curcard->doubleup(which);
}

void HXStack::timer(const char *mname, HXParameter *params)
{
    // The pointer comparison is a shortcut for the shared string; strcmp catches an equal name
    // stored elsewhere. This message drives the menu's scrolling and is taken before the tests for
    // an open, focused stack.
    if (mname == HXinternalstring || strcmp(mname, HXinternalstring) == 0) {
        menustep();
        return;
    }
    if (strcmp(mname, HXidlestring) != 0) {
        HXObject::timer(mname, params);
        return;
    }
    // Returning here does not renew the timer, so idling stops once the focus or the browse tool
    // is gone; kfocus starts it again.
    if (opened == 0 || !((hashandlers & HH_IDLE) || hasidlefunc())
        || !getstate(HX_STACK_S_KFOCUSED) || gettool() != T_BROWSE)
        return;
    // Externals may close the stack, so opened is tested again before the message.
    external_idle();
    if (opened == 0)
        return;
    // The message reported its own error (it was not sent by a script): once is enough.
    if ((hashandlers & HH_IDLE) && message(HXidlestring, params) == ES_ERROR)
        return;
    // Each timer serves one message, so the next is asked for only after this one has been
    // handled.
    if (HXscreen != nullptr && opened != 0)
        HXscreen->addtimer(this, HXidlestring, HXidlerate);
}

// Whole stacks on the clipboard.

Boolean HXStack::isrunning() const
{
    // While a group is edited, savecontrols holds a second ring that has to be searched as well.
    if (scriptdepth != 0 || HXGroup::ringrunning(controls)
        || (editing != nullptr && HXGroup::ringrunning(savecontrols)))
        return true;
    for (HXCard *ring : {cards, savecards}) {
        for (HXCard *card : HXDL_ring(ring)) {
            if (card->getscriptdepth() != 0)
                return true;
        }
    }
    // Substacks count too, so a handler running in one of them keeps the main stack from being
    // deleted.
    for (HXStack *s : HXDL_ring(substacks)) {
        if (s->isrunning())
            return true;
    }
    return false;
}

Boolean HXStack::del()
{
    // A stack whose handlers, or whose objects' handlers, are running stays: the running
    // script holds on to it.
    if (parent == nullptr || isrunning() || HXdispatcher == nullptr
        || this == HXdispatcher->gethome())
        return false;
    // The stack is only unlinked, not freed, which lets cut() hand this same object to the
    // clipboard.
    detach();
    return true;
}

void HXStack::detach()
{
    if (HXclipboard != nullptr)
        HXclipboard->clearmatch(this);
    // Closed before "deleteStack" is sent, so the close messages come first and the stack is still
    // in its ring for all of them.
    if (opened != 0)
        close();
    // A stack never opened may have no current card; its first card then gets the message.
    HXCard *card = curcard != nullptr ? curcard : cards;
    if (card != nullptr)
        (void)card->message(HXdeletestackstring);
    if (issubstack())
        remove(static_cast<HXStack *>(parent)->substacks);
    else
        HXdispatcher->removestack(this);
    (void)removeuse(this);
    // Gone from the stack rings, its cards are gone from where "go back" and "pop" lead.
    for (HXCardlist *list : {HXrecent, HXcstack}) {
        if (list == nullptr)
            continue;
        list->deletestack(this);
        // The substacks leave together with their main stack, so their cards must go from both
        // lists too.
        for (HXStack *s : HXDL_ring(substacks))
            list->deletestack(s);
    }
    // Replaced before the default stack below, which takes its new value from here. If HXtopstack
    // is this stack as well, both end up null.
    if (HXtopstackptr == this)
        HXtopstackptr = HXtopstack != this ? HXtopstack : nullptr;
    if (HXdefaultstackptr == this)
        HXdefaultstackptr = HXtopstackptr;
}

Boolean HXStack::cut(Boolean)
{
    if (HXdispatcher == nullptr || this == HXdispatcher->gethome() || !del())
        return false;
    if (HXclipboard != nullptr) {
        // Cleared only after del() has succeeded, so a refused cut leaves the old clipboard
        // contents in place.
        HXclipboard->clear();
        HXclipboard->saveobject(this, getw());
    }
    return true;
}

Boolean HXStack::copy(Boolean)
{
    if (HXclipboard == nullptr)
        return false;
    HXclipboard->clear();
    // The clipboard gets a duplicate, since the original stays in use; cut() saves the stack
    // itself.
    HXclipboard->saveobject(new HXStack(*this), getw());
    return true;
}

void HXStack::paste(HXObject *&pasted)
{
    pasted = nullptr;
    HXStack *target = HXdefaultstackptr;
    if (target == nullptr)
        return;
    // Substacks are one level deep: with a substack as target, the pasted stack joins the ring of
    // its main stack.
    HXStack *main = target->issubstack() ? static_cast<HXStack *>(target->getparent()) : target;
    // Another duplicate, so the clipboard's stack can be pasted again.
    HXStack *copy = new HXStack(*this);
    char buffer[32];
    // The time makes the name. With 32-bit unsigned values the text needs at most 6 + 10
    // characters and the terminator, 17 of the 32 bytes.
    snprintf(buffer, sizeof buffer, "Stack %u", (unsigned)HXS_time());
    // The name is cloned because the buffer ends with this function.
    copy->setname(strclone(buffer));
    // Must be read before appendto(), which fills the ring. Only the first substack gives the main
    // stack its extra open count, the one close() counts down.
    Boolean first = main->substacks == nullptr;
    copy->appendto(main->substacks);
    copy->setparent(main);
    if (first)
        main->extraopen();
    copy->positionrel(target->getrect(), OP_CENTER, OP_MIDDLE);
    copy->open();
    pasted = copy;
}
