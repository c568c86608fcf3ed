// Chunks: the objects they name, resolved from the stack down to the control.
#include "script/HXChunk.h"

#include "controls/HXAudioClip.h"
#include "controls/HXButton.h"
#include "controls/HXEPS.h"
#include "controls/HXGraphic.h"
#include "controls/HXScrollbar.h"
#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXScoped.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "script/HXChunkShared.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

using hxchunk::asfield;
using hxchunk::textual;

namespace {

// The child a level names: in the innermost group found so far, else on the card, else in
// the background.
HXControl *childof(HXGroup *groupptr, HXCard *cardptr, HXGroup *bgptr, Chunk_term how,
                   const HXString &what, Chunk_term kind, Chunk_term restriction)
{
    if (groupptr != nullptr)
        return groupptr->getchild(how, what, kind, restriction);
    if (cardptr != nullptr)
        return cardptr->getchild(how, what, kind, restriction);
    return bgptr->getchild(how, what, kind, restriction);
}

// The template object of a source kind; the kinds whose objects do not exist yet have none.
HXObject *templateobject(uint1 kind)
{
    switch (kind) {
    case CS_TEMPLATE_BUTTON:
        return HXtemplatebutton;
    case CS_TEMPLATE_BUTTON + 1:
        return HXtemplatecard;
    case CS_TEMPLATE_BUTTON + 2:
        return HXtemplatefield;
    case CS_TEMPLATE_BUTTON + 3:
        return HXtemplategroup;
    case CS_TEMPLATE_BUTTON + 5:
        return HXtemplategraphic;
    case CS_TEMPLATE_BUTTON + 6:
        return HXtemplateeps;
    case CS_TEMPLATE_BUTTON + 7:
        return HXtemplatescrollbar;
    case CS_TEMPLATE_STACK:
        return HXtemplatestack;
    default:
        return nullptr;
    }
}

// The current card of a stack, or none.
HXCard *currentcard(HXStack *stack)
{
    if (stack == nullptr)
        return nullptr;
    HXObject *c = stack->getchild(CT_THIS, HXString(), CT_CARD);
    return c != nullptr && c->gettype() == CT_CARD ? static_cast<HXCard *>(c) : nullptr;
}

// The object a field-valued function names: the field of the last click, of the last
// find or with the text selection, the focused control (or its card) of the default
// stack, the control under the mouse.
HXObject *fieldfunctionobject(uint1 function)
{
    switch (function) {
    case F_CLICK_CHAR_CHUNK:
    case F_CLICK_CHUNK:
    case F_CLICK_FIELD:
    case F_CLICK_LINE:
    case F_CLICK_TEXT:
        return HXclickfield;
    case F_FOUND_CHUNK:
    case F_FOUND_FIELD:
    case F_FOUND_LINE:
    case F_FOUND_TEXT:
        return HXfoundfield;
    case F_SELECTED_CHUNK:
    case F_SELECTED_FIELD:
    case F_SELECTED_LINE:
    case F_SELECTED_TEXT:
        return HXactivefield;
    case F_FOCUSED_OBJECT: {
        HXCard *card = currentcard(HXdefaultstackptr);
        if (card == nullptr)
            return nullptr;
        HXControl *focused = card->getkfocused();
        return focused != nullptr ? static_cast<HXObject *>(focused) : card;
    }
    case F_MOUSE_CONTROL:
    case F_MOUSE_CHAR_CHUNK:
    case F_MOUSE_CHUNK:
    case F_MOUSE_TEXT: {
        HXCard *card = currentcard(HXmousestackptr);
        return card == nullptr ? nullptr : card->getmfocused();
    }
    default:
        return nullptr;
    }
}

// The id of the card an object is seen on: the current card of its stack.
uint4 cardidof(HXObject *o)
{
    HXCard *card = o->getcard();
    return card == nullptr ? 0 : card->getid();
}

// Whether an expression of a reference text may be evaluated: literals, constants, names
// and the arithmetic of them, so that a text from outside cannot call a function through
// its object reference.
bool isplain(HXExpression *e)
{
    return HXExpression::isquiet(e);
}

bool plainlevel(const HXCRef *r)
{
    return r == nullptr || (isplain(r->start) && isplain(r->end));
}

bool plainlist(const HXCRef *r)
{
    for (; r != nullptr; r = r->next)
        if (!plainlevel(r))
            return false;
    return true;
}

} // namespace

bool HXChunk::isplainreference() const
{
    if (source != nullptr || destvar != nullptr || url != nullptr)
        return false;
    for (const HXCRef *r : {background, card, object, cline, token, item, word, character})
        if (!plainlevel(r))
            return false;
    return plainlist(stacks) && plainlist(groups);
}

bool HXChunk::levelvalue(const HXCRef *ref, HXExecPoint &value)
{
    if (ct_class((Chunk_term)ref->reftype) == CT_ORDINAL_CLASS) {
        value.clear();
        return true;
    }
    return (ref->reftype == CT_ID || ref->reftype == CT_EXPRESSION) && ref->start != nullptr
        && ref->start->eval(value) == ES_NORMAL && textual(value);
}

bool HXChunk::levelvalue(HXCRef *ref, HXExecPoint &value, Exec_errors code)
{
    if (levelvalue(static_cast<const HXCRef *>(ref), value))
        return true;
    HXeerror->add(code, line, pos);
    return false;
}

HXStack *HXChunk::findstack(Chunk_term reftype, const HXString &value, HXStack *within,
                            bool substack)
{
    if (within == nullptr)
        return nullptr;
    if (reftype != CT_ID)
        return substack ? within->findsubstackname(value) : within->findstackname(value);
    uint4 id;
    if (!HXU_stoui4(value, id))
        return nullptr;
    return substack ? within->findsubstackid(id) : within->findstackid(id);
}

Resolve_stat HXChunk::stackstep(HXExecPoint &value, const HXCRef *level, HXStack *within,
                                bool substack, HXStack *&found)
{
    found = nullptr;
    if (ct_class((Chunk_term)level->reftype) == CT_ORDINAL_CLASS || !levelvalue(level, value))
        return RS_BADVALUE;
    found = findstack((Chunk_term)level->reftype, value.getsvalue(), within, substack);
    return found != nullptr ? RS_FOUND : RS_NONE;
}

Resolve_stat HXChunk::backgroundstep(HXExecPoint &value, const HXCRef *level,
                                     HXStack *stack, HXGroup *&found)
{
    found = nullptr;
    if (!levelvalue(level, value))
        return RS_BADVALUE;
    found = stack->getbackground((Chunk_term)level->reftype, value.getsvalue(), CT_BACKGROUND);
    return found != nullptr ? RS_FOUND : RS_NONE;
}

Resolve_stat HXChunk::cardstep(HXExecPoint &value, const HXCRef *level, HXStack *stack,
                               const HXCardfilter &filter, HXCard *&found)
{
    found = nullptr;
    if (level->reftype == CT_RECENT)
        found = HXrecent == nullptr ? nullptr : HXrecent->getrel(-1);
    else {
        if (!levelvalue(level, value))
            return RS_BADVALUE;
        found = stack->getcard((Chunk_term)level->reftype, value.getsvalue(), filter);
    }
    return found != nullptr ? RS_FOUND : RS_NONE;
}

HXObject *HXChunk::sourceobject()
{
    switch (sourcekind) {
    case CS_ME:
        return destobj;
    case CS_MENU_OBJECT:
        return HXmenuobjectptr;
    case CS_TARGET:
        return HXtargetptr;
    case CS_SELECTED_OBJECT:
        return HXselected == nullptr ? nullptr : HXselected->getfirst();
    case CS_TOP_STACK:
        return HXtopstack;
    case CS_CLICK_STACK:
        return HXclickstackptr;
    case CS_MOUSE_STACK:
        return HXmousestackptr;
    case CS_FIELD_FUNCTION:
        return fieldfunctionobject(function);
    default:
        return nullptr;
    }
}

bool HXChunk::reparseobject(HXExecPoint &ep, HXObject *&optr, uint4 &part)
{
    // The levels a previous reference text gave this chunk are that text's, not this one's.
    restorecomponents();
    HXExecPoint value(ep);
    Exec_stat stat = sourcekind == CS_VARIABLE ? destvar->eval(value) : source->eval(value);
    if (stat != ES_NORMAL || !textual(value)) {
        HXeerror->add(EE_CHUNK_BADOBJECTEXP, line, pos);
        return false;
    }
    // The value must spell an object reference and nothing more, and may name its objects
    // only by words, numbers and ordinals: text from outside must not run code here.
    HXScriptPoint sp(value);
    HXChunk *spelled = new HXChunk(false);
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    bool parsed = spelled->parse(sp, false) == PS_NORMAL && sp.nexttoken() == PS_EOF
        && spelled->isplainreference();
    quiet.restore();
    bool found = parsed && spelled->getobj(value, optr, part, false);
    if (found)
        take_components(spelled);
    delete spelled;
    if (!found) {
        optr = nullptr;
        part = 0;
        HXeerror->add(EE_CHUNK_BADOBJECTEXP, line, pos, value.getsvalue());
    }
    return found;
}

bool HXChunk::spellsobject(HXExecPoint &ep, const HXString &text, HXObject *&optr,
                           uint4 &part)
{
    optr = nullptr;
    part = 0;
    HXExecPoint value(ep);
    value.setsvalue(text);
    HXScriptPoint sp(value);
    HXChunk spelled(false);
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    bool found = spelled.parse(sp, false) == PS_NORMAL && sp.nexttoken() == PS_EOF
                 && spelled.isplainreference() && spelled.getobj(value, optr, part, false)
                 && optr != nullptr;
    quiet.restore();
    if (!found) {
        optr = nullptr;
        part = 0;
    }
    return found;
}

bool HXChunk::getobj(HXExecPoint &ep, HXObject *&optr, uint4 &part, bool reparse)
{
    optr = nullptr;
    part = 0;
    HXStack *stack = nullptr;
    HXCard *cardptr = nullptr;
    HXGroup *bgptr = nullptr;
    HXGroup *groupptr = nullptr;
    HXObject *start = nullptr;
    uint4 startpart = 0;

    // 1. Where resolution starts.
    switch (sourcekind) {
    case CS_NONE:
    case CS_DESTINATION:
        // A URL, or a chunk of text only, names no object.
        if (url != nullptr || !hasobjectpart())
            return false;
        stack = HXdefaultstackptr;
        break;
    case CS_VARIABLE:
    case CS_EXPRESSION:
        if (!reparse) {
            bool text = ep.getformat() == VF_STRING || ep.getformat() == VF_BOTH;
            HXeerror->add(EE_CHUNK_BADOBJECTEXP, line, pos, text ? ep.getsvalue() : HXString());
            return false;
        }
        if (!reparseobject(ep, start, startpart))
            return false;
        break;
    default:
        if (sourcekind >= CS_TEMPLATE_BUTTON && sourcekind <= CS_TEMPLATE_STACK) {
            optr = templateobject(sourcekind);
            if (optr == nullptr) {
                HXeerror->add(EE_CHUNK_NOFUNCTIONOBJECT, line, pos);
                return false;
            }
            return true;
        }
        start = sourceobject();
        if (start == nullptr) {
            HXeerror->add(EE_CHUNK_NOFUNCTIONOBJECT, line, pos);
            return false;
        }
        break;
    }
    if (start != nullptr) {
        switch (start->gettype()) {
        case CT_STACK:
            stack = static_cast<HXStack *>(start);
            break;
        case CT_CARD:
            cardptr = static_cast<HXCard *>(start);
            stack = cardptr->getstack();
            break;
        case CT_GROUP:
            groupptr = static_cast<HXGroup *>(start);
            cardptr = groupptr->getcard(startpart);
            stack = groupptr->getstack();
            break;
        default:
            // A clip or a control is the object itself, seen on its card.
            optr = start;
            part = startpart != 0 ? startpart : cardidof(start);
            return true;
        }
    }

    // 2. The stack, then its substack.
    if (stacks != nullptr) {
        bool mainlevel = true;
        for (HXCRef *s = stacks; s != nullptr; s = s->next) {
            HXStack *found = stack;
            HXExecPoint value(ep);
            if (s->reftype != CT_THIS
                && stackstep(value, s, mainlevel ? HXdefaultstackptr : stack, !mainlevel, found)
                       == RS_BADVALUE) {
                HXeerror->add(EE_CHUNK_BADSTACKEXP, line, pos);
                return false;
            }
            if (found == nullptr) {
                HXeerror->add(EE_CHUNK_NOSTACK, line, pos);
                return false;
            }
            stack = found;
            mainlevel = false;
        }
        // The stack named replaces whatever the start object was on.
        start = nullptr;
        cardptr = nullptr;
        groupptr = nullptr;
    }
    if (stack == nullptr) {
        HXeerror->add(EE_CHUNK_NOSTACK, line, pos);
        return false;
    }

    // 3. Audio and video clips of the stack, else the sound or movie playing under the name.
    if (object != nullptr && (object->kind == CT_AUDIO_CLIP || object->kind == CT_VIDEO_CLIP)) {
        HXExecPoint value(ep);
        if (!levelvalue(object, value, EE_CHUNK_BADOBJECTEXP))
            return false;
        Chunk_term kind = (Chunk_term)object->kind;
        HXObject *found = stack->getAV((Chunk_term)object->reftype, value.getsvalue(), kind);
        if (found == nullptr
            && (object->reftype == CT_ID || object->reftype == CT_EXPRESSION))
            found = stack->getobjname(kind, value.getsvalue());
        if (found == nullptr && kind == CT_AUDIO_CLIP) {
            HXAudioClip *clip = HXAudioClip::getplaying();
            if (clip != nullptr && clip->getname() != nullptr
                && value.getsvalue() == HXString(clip->getname()))
                found = clip;
        }
        if (found == nullptr) {
            HXeerror->add(EE_CHUNK_NOOBJECT_FOUND, line, pos, value.getsvalue());
            return false;
        }
        optr = found;
        part = 0;
        return true;
    }

    // 4. Nothing below the stack: the stack, or the object resolution started from.
    if (background == nullptr && card == nullptr && groups == nullptr && object == nullptr
        && groupptr == nullptr && cardptr == nullptr) {
        optr = stack;
        return true;
    }
    if (background == nullptr && card == nullptr && groups == nullptr && object == nullptr) {
        optr = start;
        part = startpart;
        return true;
    }

    // 5. The background; card references then count only the cards that place it.
    HXCardfilter filter;
    filter.marked = marked;
    if (background != nullptr) {
        HXExecPoint value(ep);
        Resolve_stat found = backgroundstep(value, background, stack, bgptr);
        if (found != RS_FOUND) {
            HXeerror->add(found == RS_BADVALUE ? EE_CHUNK_BADBACKGROUNDEXP
                                               : EE_CHUNK_NOBACKGROUND, line, pos);
            return false;
        }
        if (card == nullptr && groups == nullptr && object == nullptr) {
            optr = bgptr;
            return true;
        }
        filter.backgroundid = bgptr->getid();
    }

    // 6. The card, among those the background and the marked word let count.
    bool implied = false;
    if (card != nullptr) {
        HXExecPoint value(ep);
        if (cardstep(value, card, stack, filter, cardptr) == RS_BADVALUE) {
            HXeerror->add(EE_CHUNK_BADCARDEXP, line, pos);
            return false;
        }
    } else if (cardptr == nullptr && bgptr == nullptr && groupptr == nullptr) {
        cardptr = currentcard(stack);
        implied = true;
    }
    if (cardptr == nullptr && (bgptr == nullptr || (groups == nullptr && object == nullptr))
        && groupptr == nullptr) {
        HXeerror->add(EE_CHUNK_NOCARD, line, pos);
        return false;
    }
    if (cardptr != nullptr)
        part = cardptr->getid();
    if (groups == nullptr && object == nullptr) {
        optr = groupptr != nullptr ? static_cast<HXObject *>(groupptr) : cardptr;
        return true;
    }

    // 7. Groups, outermost first; inside a group the card takes no part.
    for (HXCRef *g = groups; g != nullptr; g = g->next) {
        HXExecPoint value(ep);
        if (!levelvalue(g, value, EE_CHUNK_BADBACKGROUNDEXP))
            return false;
        HXControl *found = childof(groupptr, cardptr, bgptr, (Chunk_term)g->reftype,
                                   value.getsvalue(), CT_GROUP, (Chunk_term)g->restriction);
        if (found == nullptr || found->gettype() != CT_GROUP) {
            HXeerror->add(EE_CHUNK_NOBACKGROUND, line, pos);
            return false;
        }
        groupptr = static_cast<HXGroup *>(found);
    }
    if (object == nullptr) {
        optr = groupptr;
        return true;
    }

    // 8. The object, in the innermost group, else on the card, else in the background.
    Chunk_term kind = (Chunk_term)object->kind;
    Chunk_term how = (Chunk_term)object->reftype;
    Chunk_term restriction = (Chunk_term)object->restriction;
    if (kind == CT_MENU) {
        // A menu is a button of the menu bar: the stack's own, else the default one.
        HXObject *menubar = nullptr;
        HXExecPoint name(ep);
        if (stack->getprop(0, P_MENUBAR, name, HXString(), false) == ES_NORMAL && textual(name)
            && name.getsvalue().getlength() != 0)
            menubar = stack->getobjname(CT_GROUP, name.getsvalue());
        if (menubar == nullptr)
            menubar = HXdefaultmenubar;
        if (menubar == nullptr || menubar->gettype() != CT_GROUP) {
            HXeerror->add(EE_CHUNK_NOOBJECT_FOUND, line, pos);
            return false;
        }
        groupptr = static_cast<HXGroup *>(menubar);
        kind = CT_BUTTON;
    }
    HXExecPoint value(ep);
    if (!levelvalue(object, value, EE_CHUNK_BADOBJECTEXP))
        return false;
    HXControl *found =
        childof(groupptr, cardptr, bgptr, how, value.getsvalue(), kind, restriction);
    uint4 id;
    if (found == nullptr && implied && how == CT_ID && HXU_stoui4(value.getsvalue(), id))
        found = stack->getcontrolid(kind, id);
    if (found == nullptr) {
        HXeerror->add(EE_CHUNK_NOOBJECT_FOUND, line, pos, value.getsvalue());
        return false;
    }
    optr = found;
    return true;
}

void HXChunk::take_components(HXChunk *other)
{
    quiet = QUIET_UNKNOWN;
    HXCRef **mine[] = {&cline, &token, &item, &word, &character};
    HXCRef **theirs[] = {&other->cline, &other->token, &other->item, &other->word,
                         &other->character};
    for (size_t i = 0; i < sizeof mine / sizeof mine[0]; i++)
        if (*theirs[i] != nullptr) {
            // The chunk's own level waits aside until the next reference text is read.
            if (taken & (1u << i))
                delete *mine[i];
            else
                owntext[i] = *mine[i];
            *mine[i] = *theirs[i];
            *theirs[i] = nullptr;
            taken = (uint1)(taken | (1u << i));
        }
}

void HXChunk::restorecomponents()
{
    if (taken == 0)
        return;
    quiet = QUIET_UNKNOWN;
    HXCRef **mine[] = {&cline, &token, &item, &word, &character};
    for (size_t i = 0; i < sizeof mine / sizeof mine[0]; i++)
        if (taken & (1u << i)) {
            delete *mine[i];
            *mine[i] = owntext[i];
            owntext[i] = nullptr;
        }
    taken = 0;
}
