// The dispatcher as the screen's receiver of window events: each call finds the stack
// that owns the window and passes the event on to it (stacks/HXStackEvents.cpp), unless
// a menu is open, which then takes every key and mouse event.
#include "stacks/HXDispatch.h"

#include <cctype>

#include "controls/HXButton.h"
#include "controls/HXMenubar.h"
#include "foundation/HXColors.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "screen/HXScreenDC.h"
#include "system/HXSystem.h"
#include "script/HXDebug.h"
#include "script/HXHandler.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "stacks/HXTooltip.h"

namespace {

// An error counts as used too, since just ES_NOT_HANDLED and ES_PASS mean that no script dealt
// with the message.
bool used(Exec_stat stat)
{
    return stat != ES_NOT_HANDLED && stat != ES_PASS;
}

// Returns what the stack's own findstackd gives, which need not be the ring member that was asked.
// An empty ring or an unknown window gives null.
HXStack *findinring(HXStack *ring, drawable *w)
{
    for (HXStack *s : HXDL_ring(ring)) {
        HXStack *found = s->findstackd(w);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

} // namespace

HXUIDC *HXDispatch::makescreen(bool windowless)
{
    HXUIDC *screen = HXS_newscreen(windowless);
    // The dispatcher registers as event target only where the screen has a window screen; a null
    // screen, or one without it, is returned with no target set.
    if (HXScreenDC *sc = screen != nullptr ? screen->windowscreen() : nullptr)
        sc->settarget(this);
    return screen;
}

HXStack *HXDispatch::findstackd(drawable *w)
{
    if (w == nullptr)
        return nullptr;
    // The main stacks are asked before the panels, and the tooltip last, by comparing its window
    // directly.
    HXStack *found = findinring(stacks, w);
    if (found == nullptr)
        found = findinring(panels, w);
    if (found == nullptr && HXtooltip != nullptr && HXtooltip->getwindow() == w)
        found = HXtooltip;
    return found;
}

void HXDispatch::wmfocus(drawable *w, int2 x, int2 y)
{
    // An open menu gets the motion whatever window it came from. The last position is left alone,
    // so the first report after the menu closes is compared with the one from before it opened.
    if (menu != nullptr) {
        (void)menu->mfocus(x, y);
        return;
    }
    HXStack *s = findstackd(w);
    if (s == nullptr)
        return;
    // The screen reports the pointer at every pass; a card hears of real moves only.
    if (w == lastwindow && x == lastx && y == lasty)
        return;
    // Stored before mfocus runs, so a repeat of the same position arriving during that call is
    // already dropped.
    lastwindow = w;
    lastx = x;
    lasty = y;
    (void)s->mfocus(x, y);
}

void HXDispatch::wmunfocus(drawable *w)
{
    // Forgetting the window lets a pointer that leaves at 10,20 and comes back at 10,20 count as a
    // move again. This happens even when no stack owns the window, or while a menu is open.
    lastwindow = nullptr;
    if (HXStack *s = findstackd(w))
        s->munfocus();
}

void HXDispatch::wmdown(drawable *w, uint2 button)
{
    if (menu != nullptr)
        (void)menu->mdown(button);
    else if (HXStack *s = findstackd(w))
        (void)s->mdown(button);
}

void HXDispatch::wmup(drawable *w, uint2 button)
{
    if (menu != nullptr)
        (void)menu->mup(button);
    else if (HXStack *s = findstackd(w))
        (void)s->mup(button);
}

void HXDispatch::wdoubledown(drawable *w, uint2 button)
{
    if (menu != nullptr)
        (void)menu->doubledown(button);
    else if (HXStack *s = findstackd(w))
        (void)s->doubledown(button);
}

void HXDispatch::wdoubleup(drawable *w, uint2 button)
{
    if (menu != nullptr)
        (void)menu->doubleup(button);
    else if (HXStack *s = findstackd(w))
        (void)s->doubleup(button);
}

// A key is offered in a fixed order: the open menu alone if there is one, else the window's stack,
// then the accelerators, then the mnemonics. True means that somebody took it.
Boolean HXDispatch::wkdown(drawable *w, const char *key, uint4 keysym)
{
    if (menu != nullptr)
        return menu->kdown(key, keysym);
    HXStack *s = findstackd(w);
    if (s != nullptr && s->kdown(key, keysym))
        return true;
    if (HXstacks == nullptr)
        return false;
    // doaccelerator is given 16 bits, so larger keysyms must be kept out: 0x10041 would be cut to
    // 0x41 and could set off another key's accelerator.
    if (keysym < 0x10000 && HXstacks->doaccelerator((uint2)keysym))
        return true;
    if ((HXmodifierstate & 0x04) == 0 || key == nullptr || key[0] == '\0')
        return false;
    // The unsigned cast keeps bytes above 127 from reaching tolower as negative values, which it
    // does not allow. The dynamic_cast turns a match that is not a button into null, handled below
    // like no match.
    HXButton *button =
        dynamic_cast<HXButton *>(HXstacks->findmnemonic((char)tolower((unsigned char)key[0])));
    // A modal stack's keys open its own menus only, not those of the stacks behind it.
    if (button == nullptr || (s != nullptr && s->getrealmode() == WM_MODAL
                              && button->getstack() != s))
        return false;
    // The button receives the key as typed, not the lowered copy used for the search.
    button->activate(true, (uint2)(unsigned char)key[0]);
    return true;
}

Boolean HXDispatch::menukeys(drawable *w)
{
    // A modal stack's keys choose from its own menu bar only, not from one of the stacks
    // behind it that the bar still shows.
    HXStack *s = findstackd(w);
    // A window without a stack does not restrict the menu keys; a modal stack needs the current
    // menu bar to be its own.
    return s == nullptr || s->getrealmode() != WM_MODAL
           || (HXmenubar != nullptr && HXmenubar->getstack() == s);
}

void HXDispatch::wkup(drawable *w, const char *key, uint4 keysym)
{
    if (menu != nullptr)
        (void)menu->kup(key, keysym);
    else if (HXStack *s = findstackd(w))
        (void)s->kup(key, keysym);
}

void HXDispatch::wheel(HXStack *s, uint4 keysym)
{
    // The control under the mouse takes the wheel as a key without its release.
    HXCard *c = s != nullptr ? s->getcurcard() : nullptr;
    // Without a current card, or a control under the mouse, the wheel event is dropped.
    HXControl *control = c != nullptr ? c->getmfocused() : nullptr;
    if (control != nullptr)
        (void)control->kdown("", keysym);
}

void HXDispatch::wkfocus(drawable *w)
{
    if (HXStack *s = findstackd(w))
        s->kfocus();
}

void HXDispatch::wkunfocus(drawable *w)
{
    if (HXStack *s = findstackd(w))
        s->kunfocus();
}

void HXDispatch::kfocusset(drawable *w)
{
    if (HXStack *s = findstackd(w))
        s->kfocusset(nullptr);
}

void HXDispatch::iconify(HXStack *s)
{
    if (s != nullptr)
        s->iconify();
}

void HXDispatch::uniconify(HXStack *s)
{
    if (s != nullptr)
        s->uniconify();
}

void HXDispatch::wclose(drawable *w)
{
    HXStack *s = findstackd(w);
    if (s == nullptr || s->getcurcard() == nullptr)
        return;
    // A handler that answers the request without passing it keeps the stack open, and so does one
    // that ends in an error.
    if (used(s->getcurcard()->message(HXclosestackrequeststring)))
        return;
    // Keyboard focus is taken away while the stack is still open, and s is not touched after
    // checkdestroy.
    s->kunfocus();
    s->close();
    s->checkdestroy();
}

void HXDispatch::wquit()
{
    if (HXdefaultstackptr != nullptr)
        (void)HXdefaultstackptr->message(HXshutdownstring);   // stops whatever it answers
    // Set after the message, so the shutdown handler runs before this call raises either flag.
    HXquit = true;
    HXexitall = true;
}

void HXDispatch::configure(drawable *w)
{
    if (HXStack *s = findstackd(w))
        s->configure();
}

void HXDispatch::redraw(drawable *w, const HXRectangle &rect)
{
    HXStack *s = findstackd(w);
    // The null test comes first because an unowned window and a missing tooltip are both null and
    // would compare equal.
    if (s != nullptr && s == HXtooltip)
        HXtooltip->drawtip(rect);
    else if (s != nullptr)
        s->redraww(rect);
}

void HXDispatch::cardmessage(const char *message, const char *param)
{
    if (HXdefaultstackptr == nullptr)
        return;
    HXObject *to = HXdefaultstackptr->getcurcard();
    // A stack without a current card receives the message itself.
    if (to == nullptr)
        to = HXdefaultstackptr;
    // A null param sends the message without a parameter, while an empty string still sends one,
    // empty.
    if (param != nullptr)
        (void)to->message(message, HXString(param));
    else
        (void)to->message(message);
}

Boolean HXDispatch::cantabort()
{
    return HXdefaultstackptr != nullptr && HXdefaultstackptr->cantabort();
}

Cursor *HXDispatch::imagecursor(uint4 id)
{
    HXObject *o = getobjid(CT_IMAGE, id);
    // The cast relies on getobjid returning nothing but an HXImage for CT_IMAGE; an unknown id
    // gives a null cursor.
    return o != nullptr ? static_cast<HXImage *>(o)->createcursor() : nullptr;
}

drawable *HXDispatch::gettracewindow()
{
    HXStack *s = HXtracewindow != nullptr ? HXtracewindow->getstack() : nullptr;
    return s != nullptr ? s->getwindow() : nullptr;
}

void HXDispatch::getminmax(HXStack *s, HXRectangle &min, HXRectangle &max)
{
    if (s != nullptr)
        s->getminmax(min, max);
    else
        HXEventTarget::getminmax(s, min, max);
}

// Menus.

void HXDispatch::updatemenubar(HXMenulist &menus, Boolean force)
{
    HXMenubar::update(menus, force);
}

void HXDispatch::domenu(HXMenulist &menus, int2 menuid, uint2 item)
{
    HXMenubar::pick(menus, menuid, item);
}

void HXDispatch::addmenu(HXObject *object)
{
    // From here on the key and mouse handlers above send their events to this object; null hands
    // them back to the stacks and leaves no card to ungrab.
    menu = object;
    HXCard *card = object != nullptr ? object->getcard() : nullptr;
    if (card != nullptr)
        card->ungrab();
}

void HXDispatch::closemenus()
{
    // The menu pointer is not cleared here.
    if (menu != nullptr)
        menu->closemenu(true, true);
}

void HXDispatch::appendpanel(HXStack *stack)
{
    stack->appendto(panels);
}

void HXDispatch::removepanel(HXStack *stack)
{
    // The ring is searched first, so a stack that is not a panel is left untouched. The return
    // straight after the removal matters, as the loop must not step on through a ring that has
    // just changed.
    for (HXStack *s : HXDL_ring(panels)) {
        if (s == stack) {
            stack->remove(panels);
            return;
        }
    }
}
