// A list of stacks: the open-stacks list and the list of stacks queued for destruction.
//
// Nodes point at stacks without owning them; the open-stacks list is kept front-most
// first; a stack is in it at most once.
#ifndef HX_STACKLIST_H
#define HX_STACKLIST_H

#include "foundation/HXDLlist.h"
#include "foundation/HXDefs.h"

class HXStack;

class HXStacknode : public HXDLlist {
    HXStack *stack;

public:
    explicit HXStacknode(HXStack *s) : stack(s) {}
    HXStack *getstack() const { return stack; }
    HXStacknode *next() const { return static_cast<HXStacknode *>(HXDLlist::next()); }
};

class HXStacklist {
    HXStacknode *stacks;    // ring, front-most first; none when empty

public:
    HXStacklist();
    // Deletes the nodes, not the stacks.
    ~HXStacklist();
    HXStacklist(const HXStacklist &) = delete;
    HXStacklist &operator=(const HXStacklist &) = delete;

    bool isempty() const { return stacks == nullptr; }
    // The front-most stack; none when the list is empty.
    HXStack *gettop() const { return stacks == nullptr ? nullptr : stacks->getstack(); }
    // The n-th stack from the front, counted from 1; none past the end.
    HXStack *getstack(uint2 n) const;
    // Puts a stack at the front; one that is in the list already moves there.
    void add(HXStack *stack);
    // Takes a stack out of the list; nothing when it is not in it.
    void remove(HXStack *stack);
    // Re-arms the "idle" timers of the open stacks, which none has yet.
    void restartidle() {}
    // Closes every stack of the list, front first, emptying the list.
    void closeall();
    // With messages locked, empties the list and has the dispatcher destroy each stack.
    void destroy();
};

#endif
