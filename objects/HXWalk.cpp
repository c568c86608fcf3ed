// The walk family: copies of the rings of cards, controls, children and stacks, and the
// checks of whether their owner still holds them.
#include "objects/HXWalk.h"

#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "objects/HXObjptr.h"
#include "objects/HXSellist.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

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

bool HXW_holds(const HXObject *owner, const HXControl *control)
{
    if (owner == nullptr)
        return false;
    if (owner->gettype() == CT_CARD)
        return HXW_holds(static_cast<const HXCard *>(owner), control);
    if (owner->gettype() == CT_GROUP)
        return HXW_holds(static_cast<const HXGroup *>(owner), control);
    return control->getparent() == owner;
}

bool HXW_holds(const HXStacklist *list, const HXStack *stack)
{
    return list != nullptr && list->holds(stack);
}

bool HXW_holds(const HXDispatch *dispatcher, const HXStack *stack)
{
    return dispatcher != nullptr && dispatcher->ismainstack(stack);
}

bool HXW_holds(const HXStacksinuse *, const HXStack *stack)
{
    return HXStack::inuse(stack);
}

bool HXW_holds(const HXSellist *list, const HXObject *object)
{
    return list != nullptr && list->isselected(object);
}

namespace {

// Adds the nodes of a ring to a walk in its order from start, the first node going up or
// the last going down when start is none or not in the ring; value gives the item of a
// node, none to pass over.
template <class Walk, class Node, class Value>
void takering(Walk &walk, Node *ring, Node *start, Walk_order order, Value value)
{
    if (ring == nullptr)
        return;
    bool down = order == WO_DOWN || order == WO_DOWN_TO_FIRST;
    // A start of another ring (one a handler took away) would never come back round.
    if (start == nullptr || !HXW_inring(ring, start))
        start = down ? ring->prev() : ring;
    // Going around stops at the start again; the other orders at the end they walk to.
    Node *stop = order == WO_UP_TO_LAST ? ring : order == WO_DOWN_TO_FIRST ? ring->prev() : start;
    Node *node = start;
    do {
        if (auto *item = value(node))
            walk.add(item);
        node = down ? node->prev() : node->next();
    } while (node != stop);
}

} // namespace

HXCardWalk HXW_cards(HXStack *stack, HXCard *start)
{
    HXCardWalk walk(stack);
    takering(walk, stack->getcards(), start, WO_UP, [](HXCard *c) { return c; });
    return walk;
}

HXCardControlWalk HXW_controls(HXCard *card, Walk_order order, const HXControl *start)
{
    HXCardControlWalk walk(card);
    takering(walk, card->peekrefs(), card->findref(start), order,
             [](HXObjptr *ref) { return ref->getref(); });
    return walk;
}

HXChildWalk HXW_children(HXGroup *group, Walk_order order, HXControl *start)
{
    HXChildWalk walk(group);
    takering(walk, group->peekcontrols(), start, order, [](HXControl *c) { return c; });
    return walk;
}

HXStackWalk HXW_stacks(HXStacklist *list)
{
    HXStackWalk walk(list);
    takering(walk, list->getnodes(), static_cast<HXStacknode *>(nullptr), WO_UP,
             [](HXStacknode *node) { return node->getstack(); });
    return walk;
}

HXMainstackWalk HXW_mainstacks(HXDispatch *dispatcher)
{
    HXMainstackWalk walk(dispatcher);
    takering(walk, dispatcher->gethome(), static_cast<HXStack *>(nullptr), WO_UP,
             [](HXStack *s) { return s; });
    return walk;
}

HXLibraryWalk HXW_libraries()
{
    HXLibraryWalk walk(nullptr);
    for (uint2 i = HXStack::getnuse(); i > 0; i--)
        walk.add(HXStack::getuse((uint2)(i - 1)));
    return walk;
}

HXSelectionWalk HXW_selected(HXSellist *list)
{
    HXSelectionWalk walk(list);
    takering(walk, list->peekentries(), static_cast<HXSelnode *>(nullptr), WO_UP,
             [](HXSelnode *node) { return node->getobject(); });
    return walk;
}
