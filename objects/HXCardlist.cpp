// The recent cards and the pushed cards.
#include "objects/HXCardlist.h"

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "objects/HXCard.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

// Records card entries in a ring, moves a current position through it and removes entries whose
// cards go away. addcard and pushcard insert at head, while gorel and godirect only move head and
// then show its card. popcard, deletecard and deletestack unlink through removenode, which keeps
// head and historystart valid. Pushing and popping leave count alone, so a list filled only by
// pushes stays at 0 and is never trimmed.
HXCardlist::HXCardlist() : head(nullptr), historystart(nullptr), count(0) {}

HXCardlist::~HXCardlist()
{
    while (head != nullptr) {
        HXCardnode *node = head;
        node->remove(head);
        delete node;
    }
}

void HXCardlist::addcard(HXCard *card)
{
    if (HXlockrecent || card == nullptr || (head != nullptr && head->getcard() == card))
        return;
    HXCardnode *node = new HXCardnode(card);
    if (head == nullptr)
        historystart = node;
    // The test uses the count before the insert: going from 32 to 33 does not trim, while going
    // from 33 to 34 trims back to 32. getprop trims first, so it never lists the extra entry.
    uint2 before = count;
    node->insertto(head);
    count++;
    if (before > HX_MAX_RECENT)
        trim();
}

void HXCardlist::trim()
{
    while (count > HX_MAX_RECENT && head != nullptr) {
        // The entry just before head is the last one a next walk reaches. The test below stops at
        // a ring of one, so head itself is never deleted.
        HXCardnode *oldest = head->prev();
        if (oldest == head)
            break;
        if (oldest == historystart)
            historystart = head;
        oldest->remove(head);
        delete oldest;
        count--;
    }
}

void HXCardlist::getprop(Properties which, HXStack *stack, HXExecPoint &ep)
{
    trim();
    ep.clear();
    bool first = true;
    for (HXCardnode *node : HXDL_ring(head)) {
        HXCard *card = node->getcard();
        if (stack == nullptr || card->getstack() == stack) {
            HXExecPoint value(ep);
            value.clear();
            // A card whose property cannot be read adds no line at all.
            if (card->getprop(0, which, value, HXString(), false) == ES_NORMAL) {
                ep.concat(value.getsvalue(), EC_RETURN, first);
                first = false;
            }
        }
    }
}

void HXCardlist::removenode(HXCardnode *node)
{
    // Must come before the unlinking, while next still leads into the ring. An entry that is its
    // own next is the last one, so historystart becomes none.
    if (node == historystart)
        historystart = node->next() == node ? nullptr : node->next();
    node->remove(head);
    delete node;
}

// Removes every entry whose card matches; a list without one is walked once.
template <typename Match> void HXCardlist::removeall(Match matches)
{
    bool removed = true;
    while (removed && head != nullptr) {
        removed = false;
        for (HXCardnode *node : HXDL_ring(head)) {
            if (matches(node->getcard())) {
                // The entry is deleted, so the walk cannot go on from it; it breaks off and starts
                // again at head.
                removenode(node);
                // Pushed entries were not counted, and without this test a uint2 at 0 would wrap
                // to 65535.
                if (count > 0)
                    count--;
                removed = true;
                break;
            }
        }
    }
}

void HXCardlist::deletecard(HXCard *card)
{
    removeall([card](HXCard *c) { return c == card; });
}

void HXCardlist::deletestack(HXStack *stack)
{
    removeall([stack](HXCard *c) { return c->getstack() == stack; });
}

// Needs a non-null head, which the callers check. Steps wrap round the ring: with 3 entries, n = 4
// lands where n = 1 does. The wider counter lets n = -32768 take its 32768 steps.
HXCardnode *HXCardlist::stepfrom(int2 n) const
{
    HXCardnode *node = head;
    if (n > 0)
        for (int2 i = 0; i < n; i++)
            node = node->prev();
    else
        for (int4 i = 0; i < -(int4)n; i++)
            node = node->next();
    return node;
}

void HXCardlist::gotocard(HXCard *card)
{
    HXStack *stack = card->getstack();
    if (stack == nullptr)
        return;
    // Compares with the old default stack, so HXdefaultstackptr is replaced only at the end.
    if (stack != HXdefaultstackptr && HXdefaultstackptr != nullptr && HXdefaultstackptr->hcstack())
        HXdefaultstackptr->close();
    (void)stack->setcard(card, false, false);
    stack->openrect(stack->getrect(), WM_STACK_STYLE);
    HXdefaultstackptr = stack;
}

void HXCardlist::gorel(int2 n)
{
    if (head == nullptr)
        return;
    // head moves before the card is shown, so an addcard of that same card finds it at head and
    // records nothing.
    head = stepfrom(n);
    gotocard(head->getcard());
}

void HXCardlist::godirect(Boolean start)
{
    if (head == nullptr || historystart == nullptr)
        return;
    head = start ? historystart : historystart->next();
    gotocard(head->getcard());
}

HXCard *HXCardlist::getrel(int2 n) const
{
    return head == nullptr ? nullptr : stepfrom(n)->getcard();
}

void HXCardlist::pushcard(HXCard *card)
{
    if (card == nullptr)
        return;
    HXCardnode *node = new HXCardnode(card);
    node->insertto(head);
}

HXCard *HXCardlist::popcard()
{
    if (head == nullptr) {
        HXStack *home = HXdispatcher == nullptr ? nullptr : HXdispatcher->gethome();
        return home == nullptr ? nullptr : home->getcurcard();
    }
    HXCardnode *node = head;
    // The card is fetched before removenode deletes the entry.
    HXCard *card = node->getcard();
    removenode(node);
    return card;
}
