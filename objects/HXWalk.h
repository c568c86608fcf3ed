// Walks over cards, controls, groups and stacks that can run a script: the HXW_ walk family.
//
// The rule: a walk over the cards of a stack, the controls of a card, the children of a
// group, the selected objects, or the open stacks, the main stacks or the stacks in use,
// that sends a message, or calls anything that can, and goes on after it, walks an HXWalk.
// A handler can delete, move or add any object while a message is out, the one the walk
// stands on and the next one included. A deleted object is freed only after the
// script (HXtodelete), so a pointer taken before stays valid to compare, but its links lead
// elsewhere then (into that list), and a card's references are freed at once. So the walk
// copies the ring before its first message and, at every step, passes over what its owner
// no longer holds, comparing addresses only:
//
//     for (HXControl *c : HXW_children(group, start)) {   // a copy, taken here
//         if (c->kfocusnext(true)) ...                     // c is still the group's
//     }
//
// What handlers add meanwhile is not visited. A walk that ends at its first message, or
// sends none, needs no copy. The HXW_holds checks are the one way to ask whether an object
// is still where a walk or a saved pointer found it.
#ifndef HX_WALK_H
#define HX_WALK_H

#include <cstddef>
#include <vector>

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"

class HXCard;
class HXControl;
class HXDispatch;
class HXGroup;
class HXObject;
class HXSellist;
class HXStack;
class HXStacklist;
// The stacks in use, the libraries of the message path, are a list of no object: walks
// over them name this as their owner.
struct HXStacksinuse;

// Whether item is a node of the ring (none holds nothing).
template <class T> bool HXW_inring(const T *ring, const T *item)
{
    if (item == nullptr)
        return false;
    for (const T *node : HXDL_ring(ring)) {
        if (node == item)
            return true;
    }
    return false;
}

// Whether the stack still holds the card in its ring of cards (attached, not deleted).
bool HXW_holds(const HXStack *stack, const HXCard *card);
// Whether the card still places the control directly on it.
bool HXW_holds(const HXCard *card, const HXControl *control);
// Whether the group still holds the control as a child of its own (not of a subgroup).
bool HXW_holds(const HXGroup *group, const HXControl *control);
// Whether the owner a walk found the control in, a card or a group, still holds it.
bool HXW_holds(const HXObject *owner, const HXControl *control);
// Whether the list (the open stacks) still holds the stack.
bool HXW_holds(const HXStacklist *list, const HXStack *stack);
// Whether the stack is still one of the dispatcher's main stacks.
bool HXW_holds(const HXDispatch *dispatcher, const HXStack *stack);
// Whether the stack is still in use.
bool HXW_holds(const HXStacksinuse *, const HXStack *stack);
// Whether the object is still selected.
bool HXW_holds(const HXSellist *list, const HXObject *object);

// A copy of a ring taken for one walk; iterating it yields the items the owner still holds
// when the walk reaches them. Most rings are short: their first items stay in the walk
// itself and only the rest go to the heap, so that a walk over a few controls allocates
// nothing.
template <class Owner, class T> class HXWalk {
    static constexpr size_t INLINE = 16;
    const Owner *owner;
    size_t count = 0;
    T *first[INLINE];
    std::vector<T *> rest;

    T *at(size_t i) const { return i < INLINE ? first[i] : rest[i - INLINE]; }

public:
    explicit HXWalk(const Owner *o) : owner(o) {}

    void add(T *item)
    {
        if (count < INLINE)
            first[count] = item;
        else
            rest.push_back(item);
        count++;
    }
    // The items taken, those gone since included.
    size_t size() const { return count; }
    // Whether the owner still holds an item (none is never held).
    bool holds(const T *item) const { return item != nullptr && HXW_holds(owner, item); }

    class iterator {
        const HXWalk *walk;
        size_t i;
        void skip()
        {
            while (i < walk->count && !walk->holds(walk->at(i)))
                i++;
        }

    public:
        iterator(const HXWalk *w, size_t n) : walk(w), i(n) { skip(); }
        T *operator*() const { return walk->at(i); }
        // Checked here, after the step before has run its messages.
        iterator &operator++()
        {
            i++;
            skip();
            return *this;
        }
        bool operator!=(const iterator &other) const { return i != other.i; }
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, count); }
};

using HXCardWalk = HXWalk<HXStack, HXCard>;
using HXCardControlWalk = HXWalk<HXCard, HXControl>;
using HXChildWalk = HXWalk<HXGroup, HXControl>;
using HXStackWalk = HXWalk<HXStacklist, HXStack>;
using HXMainstackWalk = HXWalk<HXDispatch, HXStack>;
using HXLibraryWalk = HXWalk<HXStacksinuse, HXStack>;
using HXSelectionWalk = HXWalk<HXSellist, HXObject>;

// The order of a walk from its start: up the ring (bottom layer first) and around to the
// item before the start, down it (top first) and around, or only as far as the last or
// the first item, without going around.
enum Walk_order { WO_UP, WO_DOWN, WO_UP_TO_LAST, WO_DOWN_TO_FIRST };

// The stack's cards in ring order from start (the first card when none).
HXCardWalk HXW_cards(HXStack *stack, HXCard *start = nullptr);
// The controls the card places, from start when the card places it, else from the end the
// order begins at (the bottom going up, the top going down).
HXCardControlWalk HXW_controls(HXCard *card, Walk_order order = WO_UP,
                               const HXControl *start = nullptr);
// The group's children in the same orders.
HXChildWalk HXW_children(HXGroup *group, Walk_order order = WO_UP,
                         HXControl *start = nullptr);
// The stacks of the list, front first.
HXStackWalk HXW_stacks(HXStacklist *list);
// The dispatcher's main stacks in their order, the home stack first.
HXMainstackWalk HXW_mainstacks(HXDispatch *dispatcher);
// The stacks in use, the one put in use last first.
HXLibraryWalk HXW_libraries();
// The selected objects in the selection's order, its head first.
HXSelectionWalk HXW_selected(HXSellist *list);

#endif
