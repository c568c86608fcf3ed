// The walk family: copies of the rings of cards, controls and children, and the checks of
// whether their owner still holds them.
#include "objects/HXWalk.h"

#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "objects/HXObjptr.h"
#include "stacks/HXStack.h"

bool HXW_holds(const HXStack *stack, const HXCard *card)
{
    // A card leaves the ring only by becoming detached, so attached means held, at no cost
    // over many cards; while a background is edited the ring is the one card showing it.
    if (card == nullptr || card->getparent() != stack || card->getstate(CS_OWN_CONTROLS))
        return false;
    return !stack->isediting() || HXW_inring(stack->getcards(), card);
}

bool HXW_holds(const HXCard *card, const HXControl *control)
{
    return card != nullptr && card->places(control);
}

bool HXW_holds(const HXGroup *group, const HXControl *control)
{
    return group != nullptr && HXW_inring<HXControl>(group->peekcontrols(), control);
}

HXCardWalk HXW_cards(HXStack *stack, HXCard *start)
{
    HXCardWalk walk(stack);
    if (start == nullptr)
        start = stack->getcards();
    HXCard *card = start;
    if (card != nullptr)
        do {
            walk.add(card);
            card = card->next();
        } while (card != start);
    return walk;
}

HXCardControlWalk HXW_controls(HXCard *card, bool topfirst, const HXControl *start)
{
    HXCardControlWalk walk(card);
    HXObjptr *refs = card->peekrefs();
    if (refs == nullptr)
        return walk;
    HXObjptr *ref = start == nullptr ? nullptr : card->findref(start);
    if (ref == nullptr)
        ref = topfirst ? refs->prev() : refs;
    HXObjptr *last = ref;
    do {
        HXControl *c = ref->getref();
        if (c != nullptr)
            walk.add(c);
        ref = topfirst ? ref->prev() : ref->next();
    } while (ref != last);
    return walk;
}

HXChildWalk HXW_children(HXGroup *group, HXControl *start)
{
    HXChildWalk walk(group);
    HXControl *ring = group->peekcontrols();
    if (start == nullptr)
        start = ring;
    HXControl *c = start;
    if (c != nullptr)
        do {
            walk.add(c);
            c = c->next();
        } while (c != start);
    return walk;
}
