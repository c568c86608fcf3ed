// Window and screen commands.
#include "commands/HXWindowCommands.h"

#include <cstdio>

#include "commands/HXStandardDialogs.h"
#include "controls/HXButton.h"
#include "foundation/HXColors.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXObject.h"
#include "screen/HXScreenDC.h"
#include "system/HXSysState.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "controls/HXVisualEffect.h"

namespace {

// Reads an optional visual effect clause: "with" ["visual"] and the visual effect command
// to the end of the statement, into effect. Adds code when the effect does not parse.
Parse_stat parseeffect(HXScriptPoint &sp, HXVisualEffect *&effect, Parse_errors code)
{
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) != PS_NORMAL)
        return PS_NORMAL;
    sp.skip_optional(SP_COMMAND, TT_STATEMENT, S_VISUAL);
    effect = new HXVisualEffect;
    if (effect->parse(sp) != PS_NORMAL) {
        HXperror->add(code, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// Shows or hides an object through a visual effect: the effect command queues its effect,
// the visible flag changes without a redraw, and the object's stack plays the queue over
// the object's rectangle. A failing effect command adds badcode and leaves the object as
// it was; an effect the user stopped adds EE_STATEMENT_ABORT and gives the error status.
Exec_stat playeffect(HXExecPoint &ep, HXVisualEffect *effect, HXObject *optr, bool visible,
                     Exec_errors badcode, uint2 line, uint2 pos)
{
    if (effect->exec(ep) != ES_NORMAL) {
        HXeerror->add(badcode, line, pos);
        return ES_NORMAL;
    }
    optr->setflag(visible, OF_VISIBLE);
    HXStack *stack = optr->getstack();
    if (stack == nullptr) {
        HXE_freeeffects(HXeffects);
        return ES_NORMAL;
    }
    (void)stack->createpixmap(true);
    Boolean abort = false;
    stack->effectrect(optr->getrect(), abort);
    // A menu-bar group shown or hidden moves the scroll once the effect has played.
    if (optr->gettype() == CT_GROUP && optr->getopened() != 0)
        stack->followmenubar();
    if (abort) {
        HXeerror->add(EE_STATEMENT_ABORT, 0, 0);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// The window of every open stack is drawn again.
void redrawall()
{
    if (HXScreenDC *sc = HXscreen != nullptr ? HXscreen->windowscreen() : nullptr)
        for (drawable *w : sc->getwindowlist()) {
            HXWindow *r = sc->getwindowrecord(w);
            if (r != nullptr && r->visible)
                sc->invalwindow(w, {0, 0, r->rect.width, r->rect.height});
        }
    HXscreen->expose();
}

// The "Message Box" stack, looked up from the running object's stack.
HXStack *messagebox(HXExecPoint &ep)
{
    HXObject *optr = ep.getobj();
    HXStack *from = optr != nullptr ? optr->getstack() : HXdefaultstackptr;
    return from != nullptr ? from->findstackname(HXString(HXmessageboxstring)) : nullptr;
}

// Looks a show-table word up at the current token.
bool showword(HXScriptPoint &sp, uint1 &code)
{
    const LT *te;
    if (sp.lookup(SP_SHOW, te) != PS_NORMAL)
        return false;
    code = (uint1)te->code;
    return true;
}

// "picture" ["of"] <object>, after the word "picture": the object into object.
Parse_stat parsepicture(HXScriptPoint &sp, HXChunk *&object, Parse_errors code)
{
    (void)sp.skip_token(SP_FACTOR, TT_OF, PT_OF);     // an optional word
    object = new HXChunk(false);
    if (object->parse(sp, false) != PS_NORMAL) {
        HXperror->add(code, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// Passes over the show words that follow the first one.
void skipshowwords(HXScriptPoint &sp)
{
    Symbol_type type;
    while (sp.next(type) == PS_NORMAL) {
        uint1 more;
        if (!showword(sp, more)) {
            sp.backup();
            break;
        }
    }
}

} // namespace

// show

HXShow::HXShow() : kind(SK_OBJECT), card(false), object(nullptr), location(nullptr) {}

HXShow::~HXShow()
{
    delete object;
    delete location;
    delete effect;
}

Parse_stat HXShow::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_SHOW_BADTARGET, sp);
        return PS_ERROR;
    }
    uint1 word = 0;
    bool parseobject = true;
    if (showword(sp, word) && word != SK_WINDOW) {
        parseobject = false;
        switch (word) {
        case SK_ALL:
        case SK_MARKED: {
            uint1 next = 0;
            if (sp.next(type) != PS_NORMAL || !showword(sp, next) || next != SK_CARDS) {
                HXperror->add(PE_SHOW_BADTARGET, sp);
                return PS_ERROR;
            }
            kind = word;
            break;
        }
        case SK_CARDS:
        case SK_BACKGROUND: {
            uint1 next = 0;
            if (sp.next(type) == PS_NORMAL && showword(sp, next)
                && (next == SK_PICTURE || next == SK_WINDOW)) {
                kind = next;
                card = word == SK_CARDS;
            } else {
                // A card or background reference.
                sp.backup();
                sp.backup();
                parseobject = true;
            }
            break;
        }
        case SK_GROUPS:
            kind = SK_GROUPS;
            break;
        case SK_PICTURE:
            kind = SK_PICTURE;
            if (parsepicture(sp, object, PE_SHOW_BADTARGET) != PS_NORMAL)
                return PS_ERROR;
            break;
        default:
            kind = word;
            skipshowwords(sp);
            if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AT) == PS_NORMAL
                && sp.parseexp(false, true, &location) != PS_NORMAL) {
                HXperror->add(PE_SHOW_BADLOCATION, sp);
                return PS_ERROR;
            }
            break;
        }
    } else
        sp.backup();
    if (parseobject) {
        object = new HXChunk(false);
        if (object->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_SHOW_BADTARGET, sp);
            return PS_ERROR;
        }
        uint1 next = 0;
        if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AT) == PS_NORMAL) {
            if (sp.parseexp(false, true, &location) != PS_NORMAL) {
                HXperror->add(PE_SHOW_BADLOCATION, sp);
                return PS_ERROR;
            }
        } else if (sp.next(type) == PS_NORMAL) {
            // show <number> cards: the object was a count.
            if (showword(sp, next) && next == SK_CARDS)
                kind = SK_CARDS;
            else
                sp.backup();
        }
    }
    return parseeffect(sp, effect, PE_SHOW_BADEFFECT);
}

Exec_stat HXShow::exec(HXExecPoint &ep)
{
    switch (kind) {
    case SK_ALL:
    case SK_MARKED: {
        HXStack *stack = HXdefaultstackptr;
        if (stack == nullptr)
            return ES_NORMAL;
        bool marked = kind == SK_MARKED;
        uint2 n = 0;
        for (HXCard *card : HXDL_ring(stack->getcards())) {
            if (card->countme(0, marked) && n < 65535)
                n++;
        }
        return n == 0 ? ES_NORMAL : stack->flip(n, marked);
    }
    case SK_CARDS: {
        if (object == nullptr || HXdefaultstackptr == nullptr)
            return ES_NORMAL;
        if (object->eval(ep) != ES_NORMAL || !ep.ton()) {
            HXeerror->add(EE_SHOW_BADNUMBER, line, pos);
            return ES_ERROR;
        }
        real8 n = ep.getnvalue();
        if (n < 1.0)
            return ES_NORMAL;
        return HXdefaultstackptr->flip((uint2)(n > 65535.0 ? 65535.0 : n));
    }
    case SK_OBJECT: {
        HXObject *optr = nullptr;
        uint4 part;
        if (!object->getobj(ep, optr, part, true) || optr == nullptr) {
            HXeerror->add(EE_SHOW_NOOBJ, line, pos);
            return ES_ERROR;
        }
        if (location != nullptr) {
            if (location->eval(ep) != ES_NORMAL) {
                HXeerror->add(EE_SHOW_BADLOCATION, line, pos);
                return ES_ERROR;
            }
            ep.tos();
            HXString where = ep.getsvalue();
            if (optr->setsprop(P_LOCATION, where) != ES_NORMAL) {
                HXeerror->add(EE_SHOW_CANTSETLOCATION, line, pos, where);
                return ES_ERROR;
            }
        }
        if (effect != nullptr)
            return playeffect(ep, effect, optr, true, EE_SHOW_BADEFFECT, line, pos);
        if (optr->setsprop(P_VISIBLE, HXtruestring) != ES_NORMAL)
            return ES_ERROR;
        return ES_NORMAL;
    }
    case SK_GROUPS:
        HXunderlinelinks = true;
        redrawall();
        return ES_NORMAL;
    case SK_MENUBAR:
        HXscreen->showmenu();
        return ES_NORMAL;
    case SK_MESSAGE: {
        HXStack *box = messagebox(ep);
        if (box != nullptr)
            box->openrect(box->getrect(), WM_MODELESS);
        return ES_NORMAL;
    }
    default:
        return ES_NORMAL;
    }
}

// hide

HXHide::HXHide() : kind(SK_OBJECT), object(nullptr), card(false) {}

HXHide::~HXHide()
{
    delete object;
    delete effect;
}

Parse_stat HXHide::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_HIDE_BADTARGET, sp);
        return PS_ERROR;
    }
    uint1 word = 0;
    bool parseobject = true;
    if (showword(sp, word) && word != SK_WINDOW) {
        parseobject = false;
        switch (word) {
        case SK_CARDS:
        case SK_BACKGROUND: {
            uint1 next = 0;
            if (sp.next(type) == PS_NORMAL && showword(sp, next)
                && (next == SK_PICTURE || next == SK_WINDOW)) {
                kind = next == SK_PICTURE ? SK_PICTURE : SK_PATTERN;
                card = word == SK_CARDS;
            } else {
                sp.backup();
                sp.backup();
                parseobject = true;
            }
            break;
        }
        case SK_PICTURE:
            kind = SK_PICTURE;
            if (parsepicture(sp, object, PE_HIDE_BADTARGET) != PS_NORMAL)
                return PS_ERROR;
            break;
        default:
            kind = word;
            skipshowwords(sp);
            break;
        }
    } else
        sp.backup();
    if (parseobject) {
        object = new HXChunk(false);
        if (object->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_HIDE_BADTARGET, sp);
            return PS_ERROR;
        }
    }
    return parseeffect(sp, effect, PE_HIDE_BADEFFECT);
}

Exec_stat HXHide::exec(HXExecPoint &ep)
{
    switch (kind) {
    case SK_OBJECT: {
        HXObject *optr = nullptr;
        uint4 part;
        if (!object->getobj(ep, optr, part, true) || optr == nullptr) {
            HXeerror->add(EE_HIDE_NOOBJ, line, pos);
            return ES_ERROR;
        }
        if (effect != nullptr)
            return playeffect(ep, effect, optr, false, EE_HIDE_BADEFFECT, line, pos);
        if (optr->setsprop(P_VISIBLE, HXfalsestring) != ES_NORMAL)
            return ES_ERROR;
        return ES_NORMAL;
    }
    case SK_GROUPS:
        HXunderlinelinks = false;
        redrawall();
        return ES_NORMAL;
    case SK_MENUBAR:
        HXscreen->hidemenu();
        return ES_NORMAL;
    case SK_MESSAGE: {
        HXStack *box = messagebox(ep);
        if (box != nullptr)
            box->close();
        return ES_NORMAL;
    }
    default:
        return ES_NORMAL;
    }
}

// lock and unlock

namespace {

enum Lock_kind {
    LK_COLORMAP = 1,
    LK_CURSOR = 2,
    LK_DIALOGS = 3,
    LK_MENUS = 4,
    LK_MESSAGES = 5,
    LK_MOVES = 6,
    LK_RECENT = 7,
    LK_SCREEN = 8,
};

// word, the flag it sets (none for the screen's count)
struct Lockrow {
    uint1 kind;
    Boolean *flag;
};
const Lockrow lockrows[] = {
    {LK_COLORMAP, &HXlockcolormap}, {LK_CURSOR, &HXlockcursor}, {LK_DIALOGS, &HXlockerrors},
    {LK_MENUS, &HXlockmenus},       {LK_MESSAGES, &HXlockmessages}, {LK_MOVES, &HXlockmoves},
    {LK_RECENT, &HXlockrecent},     {LK_SCREEN, nullptr},
};

Boolean *lockflag(uint1 kind)
{
    for (const Lockrow &r : lockrows)
        if (r.kind == kind)
            return r.flag;
    return nullptr;
}

// The lock word and, after kind 3, a second word ("error dialogs").
Parse_stat parselockword(HXScriptPoint &sp, uint1 &which, Parse_errors none, Parse_errors bad)
{
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(none, sp);
        return PS_ERROR;
    }
    if (sp.lookup(SP_LOCK, te) != PS_NORMAL) {
        HXperror->add(bad, sp);
        return PS_ERROR;
    }
    which = (uint1)te->code;
    if (which == LK_DIALOGS && sp.next(type) == PS_NORMAL && sp.lookup(SP_LOCK, te) != PS_NORMAL)
        sp.backup();
    return PS_NORMAL;
}

} // namespace

Parse_stat HXLock::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    return parselockword(sp, which, PE_LOCK_NOTARGET, PE_LOCK_NOTTARGET);
}

Exec_stat HXLock::exec(HXExecPoint &ep)
{
    // Locked error dialogs remember whose handler locked them.
    if (which == LK_DIALOGS)
        HXerrordialogptr = ep.getobj();
    if (which == LK_SCREEN) {
        if (HXlockscreen != 0xFFFF)
            HXlockscreen++;
        return ES_NORMAL;
    }
    Boolean *flag = lockflag(which);
    if (flag != nullptr)
        *flag = true;
    if (which == LK_COLORMAP)
        HXscreen->checklock();
    return ES_NORMAL;
}

HXUnlock::~HXUnlock()
{
    delete visual;
}

Parse_stat HXUnlock::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (parselockword(sp, which, PE_UNLOCK_NOTARGET, PE_UNLOCK_NOTTARGET) != PS_NORMAL)
        return PS_ERROR;
    if (which == LK_SCREEN)
        return parseeffect(sp, visual, PE_UNLOCK_BADEFFECT);
    return PS_NORMAL;
}

Exec_stat HXUnlock::exec(HXExecPoint &ep)
{
    if (which == LK_SCREEN) {
        if (HXlockscreen > 1) {
            HXlockscreen--;
            return ES_NORMAL;
        }
        if (HXlockscreen == 0) {
            HXscreen->expose();
            return ES_NORMAL;
        }
        // The end of the lock shows the default stack's card through its effects; an
        // effect that fails is reported and nothing is drawn.
        HXlockscreen = 0;
        if (visual != nullptr && visual->exec(ep) != ES_NORMAL) {
            HXeerror->add(EE_UNLOCK_BADEFFECT, line, pos);
            return ES_NORMAL;
        }
        if (HXdefaultstackptr != nullptr)
            (void)HXdefaultstackptr->flip(0);
        if (HXstacks != nullptr)
            HXstacks->redrawall(false);
        redrawall();
        return ES_NORMAL;
    }
    Boolean *flag = lockflag(which);
    if (flag != nullptr)
        *flag = false;
    switch (which) {
    case LK_COLORMAP:
        HXscreen->checklock();
        break;
    case LK_CURSOR:
        if (HXdefaultstackptr != nullptr)
            HXdefaultstackptr->resetcursor(false);
        break;
    case LK_MENUS:
        HXscreen->updatemenubar(true);
        break;
    default:
        break;
    }
    return ES_NORMAL;
}

// the window commands

HXSubwindow::HXSubwindow(uint2 m) : target(nullptr), at(nullptr), mode(m) {}

HXSubwindow::~HXSubwindow()
{
    delete target;
    delete at;
}

Parse_stat HXSubwindow::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_SUBWINDOW_BADEXP, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AT) == PS_NORMAL
        && sp.parseexp(false, true, &at) != PS_NORMAL) {
        HXperror->add(PE_SUBWINDOW_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXSubwindow::exec(HXExecPoint &ep)
{
    HXresult->clear(false);
    HXObject *optr = nullptr;
    uint4 part;
    // An object reference first, quietly; else a stack named by the value.
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    bool found = target->getobj(ep, optr, part, true) && optr != nullptr
                 && (optr->gettype() == CT_STACK || optr->gettype() == CT_BUTTON);
    quiet.restore();
    if (!found) {
        optr = nullptr;
        if (target->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_SUBWINDOW_BADEXP, line, pos);
            return ES_ERROR;
        }
        ep.tos();
        HXObject *running = ep.getobj();
        HXStack *from = running != nullptr ? running->getstack() : HXdefaultstackptr;
        if (from != nullptr)
            optr = from->findstackname(ep.getsvalue());
    }
    if (optr == nullptr) {
        if (HXresult->isempty())
            HXresult->sets(HXString("can't find stack"));
        return ES_NORMAL;
    }
    if (optr->gettype() == CT_BUTTON) {
        // Only popup opens a button's menu, and only over a stack.
        if (mode != WM_POPUP || HXmousestackptr == nullptr) {
            HXeerror->add(EE_SUBWINDOW_BADTYPE, line, pos);
            return ES_ERROR;
        }
        if (at != nullptr) {
            if (at->eval(ep) != ES_NORMAL) {
                HXeerror->add(EE_SUBWINDOW_BADEXP, line, pos);
                return ES_ERROR;
            }
            ep.tos();
            if (!HXU_stoi2x2(ep.getsvalue(), HXclicklocx, HXclicklocy)) {
                HXeerror->add(EE_SUBWINDOW_BADEXP, line, pos);
                return ES_ERROR;
            }
        }
        HXButton *bptr = dynamic_cast<HXButton *>(optr);
        if (bptr == nullptr)
            return ES_NORMAL;
        bptr->setmenumode(WM_POPUP);
        if (bptr->findmenu()) {
            bptr->openmenu(true);
            // The press that started it ends here: the menu now tracks the mouse.
            if (HXbuttonstate != 0 && HXtargetptr != nullptr) {
                HXObject *target = HXtargetptr;
                (void)target->mup(0);
                if (HXButton *held = dynamic_cast<HXButton *>(target))
                    held->endpress();
                if (HXCard *card = target->getcard())
                    card->ungrab();
            }
        }
        return ES_NORMAL;
    }
    HXStack *sptr = static_cast<HXStack *>(optr);
    HXScoped defaultstack(HXdefaultstackptr);
    HXScoped trace(HXtrace, false);
    if (mode > WM_TOP_LEVEL_LOCKED)
        HXlockscreen = 0;
    switch (mode) {
    case WM_TOP_LEVEL:
    case WM_MODELESS:
    case WM_PALETTE:
    case WM_MODAL: {
        HXStack *placer = HXdefaultstackptr;
        if ((placer == nullptr || placer->getopened() == 0) && HXtopstackptr != nullptr)
            placer = HXtopstackptr;
        HXRectangle r = placer != nullptr ? placer->getrect() : sptr->getrect();
        sptr->openrect(r, mode);
        if (mode == WM_MODAL && HXA_interrupted(line, pos))
            return ES_ERROR;
        break;
    }
    case WM_PULLDOWN:
    case WM_POPUP:
    case WM_OPTION: {
        // The stack opens as the menu of the target, below, over or at the click on it.
        // The point first: a menu attached and then not opened would keep the pointer.
        int2 x = HXclicklocx, y = HXclicklocy;
        if (mode == WM_POPUP && at != nullptr) {
            if (at->eval(ep) != ES_NORMAL) {
                HXeerror->add(EE_SUBWINDOW_BADEXP, line, pos);
                return ES_ERROR;
            }
            ep.tos();
            if (!HXU_stoi2x2(ep.getsvalue(), x, y)) {
                HXeerror->add(EE_SUBWINDOW_BADEXP, line, pos);
                return ES_ERROR;
            }
        }
        HXObject *owner = HXtargetptr;
        if (owner == nullptr || owner->getstack() == nullptr || !owner->attachmenu(sptr))
            break;
        HXclicklocx = x;
        HXclicklocy = y;
        HXRectangle r = HXU_recttoroot(owner->getstack(), owner->getrect());
        sptr->openrect(r, mode);
        if (HXinterrupt)
            return ES_ERROR;
        break;
    }
    default:
        fprintf(stderr, "Subwindow: ERROR bad mode\n");
        break;
    }
    // A stack opened as a top-level window becomes the default stack.
    if (mode == WM_TOP_LEVEL) {
        defaultstack.keep();
        if (sptr->getopened() != 0)
            HXdefaultstackptr = sptr;
    }
    return ES_NORMAL;
}
