// What the object model needs of a stack: its cardobjects, its controlobjects, lookups of its children,
// card changes with their messages, its font table and its pending redraw.
//
// The stack owns its cardobjects and its top-level controlobjects (groups own theirs); cardobjects refer to
// controlobjects by id. A card "counts" for ordinals and numbers when it places the background
// that restricts counting and, in marked mode, when it is marked.
#include "stacks/HXStack.h"

#include <cstring>
#include <initializer_list>

#include "controls/HXVisualEffect.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXObjptr.h"
#include "stacks/HXDispatch.h"

namespace {

// The index an ordinal asks for among c candidates, or -1.
int4 ordinalindex(Chunk_term spec, uint4 c)
{
    if (spec >= CT_FIRST && spec <= CT_TENTH)
        return spec - CT_FIRST;
    if (c == 0)
        return -1;
    switch (spec) {
    case CT_LAST:
        return (int4)c - 1;
    case CT_MIDDLE:
        return (int4)(c / 2);
    case CT_ANY:
        return HXU_any((int4)c);
    default:
        return -1;
    }
}

} // namespace

void HXStack::deleteobjects()
{
    if (HXrecent != nullptr)
        HXrecent->deletestack(this);
    if (HXcstack != nullptr)
        HXcstack->deletestack(this);
    // Cards first: their references must not outlive the controlobjects they name.
    while (cardobjects != nullptr) {
        HXCard *card = cardobjects;
        card->remove(cardobjects);
        delete card;
    }
    curcard = nullptr;
    if (editing != nullptr) {
        controlobjects = savecontrols;
        savecontrols = nullptr;
        editing = nullptr;
    }
    while (controlobjects != nullptr) {
        HXControl *control = controlobjects;
        control->remove(controlobjects);
        delete control;
    }
}

// Cards.

void HXStack::appendcard(HXCard *card)
{
    card->setparent(this);
    if (cardobjects == nullptr || curcard == nullptr) {
        card->appendto(cardobjects);
        curcard = card;
    } else {
        curcard->append(card);
        (void)setcard(card, true, false);
    }
    (void)card->message(HXnewcardstring);
}

void HXStack::removecard(HXCard *card)
{
    if (card == curcard) {
        HXCard *nextcard = card->next();
        if (nextcard != card)
            (void)setcard(nextcard, true, false);
        if (curcard == card) {
            HXCard *blank = HXtemplatecard != nullptr ? new HXCard(*HXtemplatecard) : new HXCard;
            blank->setparent(this);
            blank->setid(newid());
            card->append(blank);
            (void)setcard(blank, true, false);
            if (curcard == card)
                curcard = blank;
        }
    }
    card->remove(cardobjects);
    if (HXrecent != nullptr)
        HXrecent->deletecard(card);
    if (HXcstack != nullptr)
        HXcstack->deletecard(card);
}

void HXStack::renumber(HXCard *card, uint4 number)
{
    card->remove(cardobjects);
    if (cardobjects == nullptr || number <= 1) {
        card->insertto(cardobjects);
        return;
    }
    HXCard *after = cardobjects;
    for (uint4 i = 2; i < number && after->next() != cardobjects; i++)
        after = after->next();
    after->append(card);
}

Exec_stat HXStack::setcard(HXCard *card, Boolean addtorecent, Boolean)
{
    HXCard *old = curcard;
    if (card == nullptr || card == old)
        return ES_NORMAL;
    if (opened == 0) {
        curcard = card;
        return ES_NORMAL;
    }
    if (old != nullptr) {
        if (old->message(HXclosecardstring) == ES_ERROR
            || !old->groupmessage(HXclosebackgroundstring, card))
            return curcard == old && opened != 0 ? ES_ERROR : ES_NORMAL;
        if (curcard != old || opened == 0)
            return ES_NORMAL;
        if (HXscreen != nullptr)
            HXscreen->cancelmessageobject(old, HXidlestring);
    }
    curcard = card;
    card->open();
    card->resize(rect.width, (uint2)(rect.height + getscroll()));
    if (!card->groupmessage(HXpreopenbackgroundstring, old)
        || card->message(HXpreopencardstring) == ES_ERROR || curcard != card || opened == 0) {
        if (old != nullptr)
            old->close();
        return curcard == card && opened != 0 ? ES_ERROR : ES_NORMAL;
    }
    if (addtorecent && HXrecent != nullptr)
        HXrecent->addcard(card);
    setwindowname();
    // The queued effects play when the change shows; under a screen lock they wait for
    // its end.
    Boolean abort = false;
    if (HXeffects != nullptr && HXlockscreen == 0 && !getslocked() && window != nullptr)
        effectrect(card->getrect(), abort);
    else
        redraw(card->getrect());
    if (old != nullptr)
        old->close();
    if (abort)
        return ES_NORMAL;
    if (!card->groupmessage(HXopenbackgroundstring, old)
        || card->message(HXopencardstring) == ES_ERROR)
        return curcard == card && opened != 0 ? ES_ERROR : ES_NORMAL;
    return ES_NORMAL;
}

bool HXStack::countobjects(Chunk_term kind, Chunk_term restriction, HXObject *stop, uint2 &n)
{
    n = 0;
    switch (kind) {
    case CT_CARD: {
        if (cardobjects == nullptr)
            return false;
        HXCard *card = cardobjects;
        do {
            if (card->countme(backgroundid, getstate(HX_STACK_S_MARKED)))
                n++;
            if (card == stop)
                break;
            card = card->next();
        } while (card != cardobjects);
        return true;
    }
    case CT_BACKGROUND: {
        HXControl *list = editing != nullptr ? savecontrols : controlobjects;
        if (list == nullptr)
            return cardobjects != nullptr;
        HXControl *control = list;
        do {
            if (control->gettype() == CT_GROUP)
                n++;
            if (control == stop)
                break;
            control = control->next();
        } while (control != list);
        return true;
    }
    case CT_STACK:
    case CT_AUDIO_CLIP:
    case CT_VIDEO_CLIP:
        return false;
    default: {
        HXCard *card = curcard != nullptr ? curcard : cardobjects;
        if (card == nullptr)
            return false;
        card->count(kind, restriction, stop, n, true);
        return true;
    }
    }
}

HXObject *HXStack::getchild(Chunk_term spec, const HXString &value, Chunk_term kind)
{
    if (kind != CT_CARD) {
        HXCard *card = static_cast<HXCard *>(getchild(CT_THIS, HXString(), CT_CARD));
        return card == nullptr ? nullptr : card->getchild(spec, value, kind, CT_UNDEFINED);
    }
    if (cardobjects == nullptr) {
        HXCard *blank = HXtemplatecard != nullptr ? new HXCard(*HXtemplatecard) : new HXCard;
        blank->setparent(this);
        blank->setid(newid());
        blank->appendto(cardobjects);
        curcard = blank;
    }
    Boolean marked = getstate(HX_STACK_S_MARKED);
    auto counts = [this, marked](HXCard *c) { return c->countme(backgroundid, marked); };
    if (spec == CT_EXPRESSION && value == HXString("window"))
        spec = CT_THIS;
    switch (spec) {
    case CT_THIS:
        return curcard != nullptr ? curcard : cardobjects;
    case CT_NEXT:
    case CT_PREV: {
        HXCard *start = curcard != nullptr ? curcard : cardobjects;
        HXCard *card = start;
        do {
            card = spec == CT_NEXT ? card->next() : card->prev();
            if (counts(card))
                return card;
        } while (card != start);
        return start;
    }
    case CT_ID: {
        uint4 id;
        if (!HXU_stoui4(value, id))
            return nullptr;
        if (curcard != nullptr && curcard->findid(CT_CARD, id, true) != nullptr)
            return curcard;
        HXCard *card = cardobjects;
        do {
            if (card->findid(CT_CARD, id, true) != nullptr && counts(card))
                return card;
            card = card->next();
        } while (card != cardobjects);
        return nullptr;
    }
    default:
        break;
    }
    int4 index;
    if (spec == CT_EXPRESSION) {
        uint2 number;
        if (!HXU_stoui2(value, number)) {
            HXCard *card = cardobjects;
            do {
                if (counts(card) && card->findname(CT_CARD, value) != nullptr)
                    return card;
                card = card->next();
            } while (card != cardobjects);
            return nullptr;
        }
        if (number == 0)
            return nullptr;
        index = number - 1;
    } else {
        uint2 c;
        countobjects(CT_CARD, CT_UNDEFINED, nullptr, c);
        index = ordinalindex(spec, c);
        if (index < 0)
            return nullptr;
    }
    HXCard *card = cardobjects;
    do {
        if (counts(card) && index-- == 0)
            return card;
        card = card->next();
    } while (card != cardobjects);
    return nullptr;
}

HXCard *HXStack::getcardid(uint4 id)
{
    if (cardobjects == nullptr)
        return nullptr;
    HXCard *card = cardobjects;
    do {
        if (card->getid() == id)
            return card;
        card = card->next();
    } while (card != cardobjects);
    return nullptr;
}

HXControl *HXStack::getcontrolid(Chunk_term kind, uint4 id)
{
    for (HXControl *list : {controlobjects, editing != nullptr ? savecontrols : nullptr}) {
        if (list == nullptr)
            continue;
        HXControl *control = list;
        do {
            HXControl *found = control->findid(kind, id, false);
            if (found != nullptr)
                return found;
            control = control->next();
        } while (control != list);
    }
    return nullptr;
}

HXGroup *HXStack::getbackground(Chunk_term spec, const HXString &value, Chunk_term kind)
{
    if (kind != CT_GROUP && kind != CT_BACKGROUND)
        return nullptr;
    HXControl *list = editing != nullptr ? savecontrols : controlobjects;
    if (spec == CT_THIS) {
        if (editing != nullptr)
            return editing;
        HXCard *card = curcard;
        HXControl *c = card == nullptr ? nullptr
                                       : card->getchild(CT_FIRST, HXString(), CT_GROUP,
                                                        CT_BACKGROUND);
        return static_cast<HXGroup *>(c);
    }
    if (list == nullptr)
        return nullptr;
    HXControl *control = list;
    if (spec == CT_ID) {
        uint4 id;
        if (!HXU_stoui4(value, id))
            return nullptr;
        do {
            HXControl *found = control->findid(CT_GROUP, id, true);
            if (found != nullptr)
                return static_cast<HXGroup *>(found);
            control = control->next();
        } while (control != list);
        return nullptr;
    }
    uint2 index;
    if (spec == CT_EXPRESSION) {
        if (!HXU_stoui2(value, index)) {
            do {
                HXControl *found = control->gettype() == CT_GROUP
                    ? control->findname(CT_GROUP, value) : nullptr;
                if (found != nullptr)
                    return static_cast<HXGroup *>(found);
                control = control->next();
            } while (control != list);
            return nullptr;
        }
        if (index == 0)
            return nullptr;
        index--;
    } else {
        uint2 c;
        countobjects(CT_BACKGROUND, CT_UNDEFINED, nullptr, c);
        int4 i = ordinalindex(spec, c);
        if (i < 0)
            return nullptr;
        index = (uint2)i;
    }
    do {
        if (control->gettype() == CT_GROUP && index-- == 0)
            return static_cast<HXGroup *>(control);
        control = control->next();
    } while (control != list);
    return nullptr;
}

namespace {

// A control of a kind by id (a number) or name among one stack's controls.
HXControl *findcontrol(HXStack *stack, Chunk_term kind, const HXString &value)
{
    uint4 id;
    if (HXU_stoui4(value, id)) {
        HXControl *found = stack->getcontrolid(kind, id);
        if (found != nullptr)
            return found;
    }
    HXControl *list = stack->getcontrols();
    if (list == nullptr)
        return nullptr;
    HXControl *control = list;
    do {
        HXControl *found = control->findname(kind, value);
        if (found != nullptr)
            return found;
        control = control->next();
    } while (control != list);
    return nullptr;
}

} // namespace

HXObject *HXStack::getobjname(Chunk_term kind, const HXString &value)
{
    if (kind == CT_AUDIO_CLIP || kind == CT_VIDEO_CLIP || value.getlength() == 0)
        return nullptr;
    HXControl *found = findcontrol(this, kind, value);
    if (found != nullptr || HXdispatcher == nullptr || HXdispatcher->gethome() == nullptr)
        return found;
    // The other stacks: each main stack, then its substacks.
    HXStack *home = HXdispatcher->gethome();
    HXStack *mainstack = home;
    do {
        if (mainstack != this && (found = findcontrol(mainstack, kind, value)) != nullptr)
            return found;
        HXStack *first = mainstack->getsubstacks();
        if (first != nullptr) {
            HXStack *s = first;
            do {
                if (s != this && (found = findcontrol(s, kind, value)) != nullptr)
                    return found;
                s = s->next();
            } while (s != first);
        }
        mainstack = mainstack->next();
    } while (mainstack != home);
    return nullptr;
}

void HXStack::setbackground(HXControl *group)
{
    backgroundid = group == nullptr ? 0 : group->getid();
}

// Controls.

void HXStack::appendcontrol(HXControl *control)
{
    control->setparent(this);
    control->appendto(controlobjects);
}

void HXStack::removecontrol(HXControl *control)
{
    if (editing != nullptr && savecontrols != nullptr) {
        HXControl *c = savecontrols;
        do {
            if (c == control) {
                control->remove(savecontrols);
                return;
            }
            c = c->next();
        } while (c != savecontrols);
    }
    control->remove(controlobjects);
}

void HXStack::kfocusset(HXControl *target)
{
    if (opened == 0 || curcard == nullptr)
        return;
    const uint4 busy = HX_STACK_S_CLOSING | HX_STACK_S_ICONIC | HX_STACK_S_OPENING
                       | HX_STACK_S_SCREEN_LOCKED | HX_STACK_S_KFOCUSED;
    if (getflag(OF_VISIBLE) && !getstate(busy) && window != nullptr && HXscreen != nullptr) {
        HXscreen->setinputfocus(window);
        HXscreen->waitfocus();
    }
    if (target != nullptr || islocked())
        curcard->kfocusset(target);
}

// Fonts.

void HXStack::getfontcache(uint2 index, const char *&fname, uint2 &size, uint2 &style,
                           HXFontStruct *&font)
{
    getfontcache(index, fname, size, style);
    font = getfontstruct(index);
}

HXFontStruct *HXStack::getfontstruct(uint2)
{
    // Loaded fonts come with the dispatcher's font list.
    return nullptr;
}

Tool HXStack::gettool() const
{
    if (getmode() == WM_TOP_LEVEL)
        return HXcurtool;
    return HXcurtool == T_HELP ? T_HELP : T_BROWSE;
}
