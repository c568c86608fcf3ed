// The engine's receiver of window events.
#include "stacks/HXStackEvents.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "platform/host/HXScreenDC.h"
#include "script/HXDebug.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

namespace {

// keysym, the message a card sends for it, with a parameter
struct Keymessage {
    uint4 keysym;
    const char *message;
    const char *param;
};

const Keymessage keymessages[] = {
    {0xFF0D, HXreturnkeystring, nullptr},    {0xFF8D, HXenterkeystring, nullptr},
    {0xFF09, HXtabkeystring, nullptr},       {0xFF08, HXbackspacekeystring, nullptr},
    {0xFFFF, HXdeletekeystring, nullptr},    {0xFF1B, HXescapekeystring, nullptr},
    {0xFF51, HXarrowkeystring, "left"},      {0xFF52, HXarrowkeystring, "up"},
    {0xFF53, HXarrowkeystring, "right"},     {0xFF54, HXarrowkeystring, "down"},
    {0xFFBE, HXfunctionkeystring, "1"},      {0xFFBF, HXfunctionkeystring, "2"},
    {0xFFC0, HXfunctionkeystring, "3"},      {0xFFC1, HXfunctionkeystring, "4"},
    {0xFFC2, HXfunctionkeystring, "5"},      {0xFFC3, HXfunctionkeystring, "6"},
    {0xFFC4, HXfunctionkeystring, "7"},      {0xFFC5, HXfunctionkeystring, "8"},
    {0xFFC6, HXfunctionkeystring, "9"},      {0xFFC7, HXfunctionkeystring, "10"},
    {0xFFC8, HXfunctionkeystring, "11"},     {0xFFC9, HXfunctionkeystring, "12"},
};

HXStack *findin(HXStack *ring, drawable *w)
{
    if (ring == nullptr)
        return nullptr;
    HXStack *s = ring;
    do {
        if (s->getwindow() == w)
            return s;
        HXStack *found = findin(s->getsubstacks(), w);
        if (found != nullptr)
            return found;
        s = s->next();
    } while (s != ring);
    return nullptr;
}

bool used(Exec_stat stat)
{
    return stat != ES_NOT_HANDLED && stat != ES_PASS;
}

// The messages of the mouse and the keys are the handlers' to answer: what a handler does
// not handle ends here, and its errors are reported by the message path.

// The text of a key for the messages: the typed character, or for a control character
// the letter its keysym names.
HXString keytext(const char *key, uint4 keysym, char *buffer)
{
    if (keysym < 0x100 && (uint1)key[0] < 0x20) {
        buffer[0] = (char)keysym;
        buffer[1] = '\0';
        return HXString(buffer, 1);
    }
    return HXString(key, (uint4)strlen(key));
}

// The card a stack's events go to: its current card, none while it has no card objects
// (a plain script's stack), when the stack takes the messages a card would send.
HXCard *cardof(HXStack *s)
{
    return s != nullptr ? s->getcurcard() : nullptr;
}

} // namespace

HXStack *HXStackEvents::findstackd(drawable *w)
{
    if (w == nullptr || HXdispatcher == nullptr)
        return nullptr;
    return findin(HXdispatcher->gethome(), w);
}

void HXStackEvents::wmfocus(drawable *w, int2 x, int2 y)
{
    HXStack *s = findstackd(w);
    if (s == nullptr)
        return;
    if (w == lastwindow && x == lastx && y == lasty)
        return;
    lastwindow = w;
    lastx = x;
    lasty = y;
    if (HXCard *c = cardof(s))
        (void)c->mfocus(x, y);
    else
        (void)s->message(HXmousemovestring, x, y);
}

void HXStackEvents::wmunfocus(drawable *w)
{
    HXStack *s = findstackd(w);
    lastwindow = nullptr;
    if (HXCard *c = cardof(s))
        c->munfocus();
    else if (s != nullptr)
        (void)s->message(HXmouseleavestring);
}

void HXStackEvents::wmdown(drawable *w, uint2 button)
{
    HXStack *s = findstackd(w);
    if (HXCard *c = cardof(s))
        (void)c->mdown(button);
    else if (s != nullptr)
        (void)s->message(HXmousedownstring, (int4)button);
}

void HXStackEvents::wmup(drawable *w, uint2 button)
{
    HXStack *s = findstackd(w);
    if (HXCard *c = cardof(s))
        (void)c->mup(button);
    else if (s != nullptr)
        (void)s->message(HXmouseupstring, (int4)button);
}

void HXStackEvents::wdoubledown(drawable *w, uint2 button)
{
    HXStack *s = findstackd(w);
    if (HXCard *c = cardof(s))
        (void)c->doubledown(button);
    else if (s != nullptr)
        (void)s->message(HXmousedoubledownstring, (int4)button);
}

void HXStackEvents::wdoubleup(drawable *w, uint2 button)
{
    HXStack *s = findstackd(w);
    if (HXCard *c = cardof(s))
        (void)c->doubleup(button);
    else if (s != nullptr)
        (void)s->message(HXmousedoubleupstring, (int4)button);
}

Boolean HXStackEvents::wkdown(drawable *w, const char *key, uint4 keysym)
{
    HXStack *s = findstackd(w);
    if (s == nullptr)
        return false;
    if (HXCard *c = cardof(s))
        return c->kdown(key, keysym);
    if (used(s->message(HXrawkeydownstring, (int4)keysym)))
        return true;
    for (const Keymessage &k : keymessages)
        if (k.keysym == keysym)
            return used(k.param != nullptr ? s->message(k.message, HXString(k.param))
                                           : s->message(k.message));
    if (keysym >= 0xFF00)
        return false;
    char buffer[2];
    HXString text = keytext(key, keysym, buffer);
    if ((HXmodifierstate & 0x02) != 0)
        return used(s->message(HXcommandkeydownstring, text));
    if ((HXmodifierstate & 0x08) != 0)
        return used(s->message(HXcontrolkeydownstring, text));
    if ((HXmodifierstate & 0x04) != 0 && used(s->message(HXoptionkeydownstring, text)))
        return true;
    return used(s->message(HXkeydownstring, text));
}

void HXStackEvents::wkup(drawable *w, const char *key, uint4 keysym)
{
    HXStack *s = findstackd(w);
    if (s == nullptr)
        return;
    if (HXCard *c = cardof(s)) {
        (void)c->kup(key, keysym);
        return;
    }
    if (used(s->message(HXrawkeyupstring, (int4)keysym)) || keysym >= 0xFF00)
        return;
    char buffer[2];
    (void)s->message(HXkeyupstring, keytext(key, keysym, buffer));
}

void HXStackEvents::wheel(HXStack *s, uint4 keysym)
{
    // The control under the mouse takes the wheel as a key without its release.
    if (HXCard *c = cardof(s)) {
        HXControl *control = c->getmfocused();
        if (control != nullptr)
            (void)control->kdown("", keysym);
    } else if (s != nullptr)
        (void)s->message(HXrawkeydownstring, (int4)keysym);
}

void HXStackEvents::wkfocus(drawable *w)
{
    if (HXCard *c = cardof(findstackd(w)))
        c->kfocus();
}

void HXStackEvents::wkunfocus(drawable *w)
{
    if (HXCard *c = cardof(findstackd(w)))
        c->kunfocus();
}

void HXStackEvents::iconify(HXStack *s)
{
    if (s != nullptr)
        (void)s->message(HXiconifystackstring);
}

void HXStackEvents::uniconify(HXStack *s)
{
    if (s != nullptr)
        (void)s->message(HXuniconifystackstring);
}

void HXStackEvents::wclose(drawable *w)
{
    HXStack *s = findstackd(w);
    if (s == nullptr)
        return;
    HXObject *asked = cardof(s) != nullptr ? static_cast<HXObject *>(cardof(s)) : s;
    if (!used(asked->message(HXclosestackrequeststring))) {
        if (HXCard *c = cardof(s))
            c->kunfocus();
        s->close();
    }
}

void HXStackEvents::configure(drawable *w)
{
    HXStack *s = findstackd(w);
    HXRectangle r;
    if (s != nullptr && HXscreen->getwindowgeometry(w, r))
        s->HXObject::setrect(r);
}

void HXStackEvents::redraw(drawable *w, const HXRectangle &rect)
{
    HXStack *s = findstackd(w);
    if (s == nullptr)
        return;
    HXscreen->setdest(w, 0);
    HXscreen->setclip(rect);
    if (HXCard *c = cardof(s))
        c->draw(HXscreen, rect);
    else {
        // A stack without card objects shows a blank card.
        HXscreen->setforeground(HXscreen->getwhite());
        HXscreen->fillrect(rect);
    }
    HXscreen->cleardest();
}

void HXStackEvents::cardmessage(const char *message, const char *param)
{
    if (HXdefaultstackptr == nullptr)
        return;
    HXObject *to = cardof(HXdefaultstackptr) != nullptr
                       ? static_cast<HXObject *>(cardof(HXdefaultstackptr))
                       : HXdefaultstackptr;
    if (param != nullptr)
        (void)to->message(message, HXString(param));
    else
        (void)to->message(message);
}

Boolean HXStackEvents::cantabort()
{
    return HXdefaultstackptr != nullptr && HXdefaultstackptr->cantabort();
}

drawable *HXStackEvents::openwindow(HXStack *stack, uint2 mode)
{
    HXScreenDC *sc = dynamic_cast<HXScreenDC *>(HXscreen);
    if (sc == nullptr || stack == nullptr)
        return nullptr;
    uint2 frame;
    switch (mode) {
    case WM_TOP_LEVEL:
    case WM_TOP_LEVEL_LOCKED:
        frame = HX_WF_TITLE | HX_WF_CLOSE | HX_WF_ZOOM | HX_WF_GROW | HX_WF_BORDER;
        break;
    case WM_MODELESS:
    case WM_PALETTE:
        frame = HX_WF_TITLE | HX_WF_CLOSE | HX_WF_BORDER;
        break;
    case WM_MODAL:
        frame = HX_WF_TITLE | HX_WF_BORDER;
        break;
    default:
        frame = HX_WF_BORDER;
        break;
    }
    HXRectangle r = stack->getrect();
    if (r.width == 0 || r.height == 0)
        r = {r.x, r.y, 400, 300};
    sc->boundrect(r, (frame & HX_WF_TITLE) != 0, (Window_mode)mode);
    drawable *w = sc->newwindow(r, stack->gettitletext(), mode, frame);
    if (w == nullptr)
        return nullptr;
    stack->HXObject::setrect(r);
    sc->openwindow(w, mode >= WM_PULLDOWN);
    return w;
}

void HXStackEvents::closewindow(HXStack *stack, drawable *&window)
{
    if (HXmousestackptr == stack)
        HXmousestackptr = nullptr;
    if (HXclickstackptr == stack)
        HXclickstackptr = nullptr;
    if (window == nullptr || HXscreen == nullptr)
        return;
    HXscreen->closewindow(window);
    HXscreen->destroywindow(window);
    window = nullptr;
}

drawable *HXStackEvents::gettracewindow()
{
    HXStack *s = HXtracewindow != nullptr ? HXtracewindow->getstack() : nullptr;
    return s != nullptr ? s->getwindow() : nullptr;
}

HXUIDC *HXStackEvents::makescreen(bool windowless)
{
    static HXStackEvents events;
    HXUIDC *screen = HXS_newscreen(windowless);
    if (HXScreenDC *sc = dynamic_cast<HXScreenDC *>(screen))
        sc->settarget(&events);
    return screen;
}
