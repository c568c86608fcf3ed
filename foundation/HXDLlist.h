// The node of the engine's one list structure: a circular doubly linked ring.
//
// Links live in the listed objects themselves. A list is a pointer to its head node (none
// when empty); the last node is head->prev. Invariant: n->next->prev == n and
// n->prev->next == n for every node. A node alone points to itself both ways.
// Nothing here touches a head pointer except the operations that take one; the owner
// removes a node that may be a head before destroying it.
#ifndef HX_DLLIST_H
#define HX_DLLIST_H

#include "system/HXDefs.h"

class HXObject;

class HXDLlist {
    HXDLlist *nptr;
    HXDLlist *pptr;

    void appendto_head(HXDLlist *&head);
    void insertto_head(HXDLlist *&head);
    void remove_head(HXDLlist *&head);
    void totop_head(HXDLlist *&head);

public:
    // A copy is a ring of one: it is never linked into the source's ring.
    HXDLlist() : nptr(this), pptr(this) {}
    HXDLlist(const HXDLlist &) : nptr(this), pptr(this) {}
    HXDLlist &operator=(const HXDLlist &) { return *this; }   // links stay as they are

    // Unlinks the node from its neighbours; head pointers are the owner's business.
    virtual ~HXDLlist();
    virtual void drawframe();
    virtual void removelink(HXObject *optr);

    HXDLlist *next() const { return nptr; }
    HXDLlist *prev() const { return pptr; }

    // The head operations take a head of any node type derived from HXDLlist.

    // Splices this node's whole ring in at the end of the list; an empty list gets it as head.
    template <class T> void appendto(T *&head) {
        HXDLlist *h = head;
        appendto_head(h);
        head = static_cast<T *>(h);
    }
    // As appendto, then this node's ring comes first.
    template <class T> void insertto(T *&head) {
        HXDLlist *h = head;
        insertto_head(h);
        head = static_cast<T *>(h);
    }
    // Takes this node out of its ring and returns it alone; a head moves to its next node,
    // or to none when it was the only node.
    template <class T> HXDLlist *remove(T *&head) {
        HXDLlist *h = head;
        remove_head(h);
        head = static_cast<T *>(h);
        return this;
    }
    // Moves this node to the front of the list.
    template <class T> void totop(T *&head) {
        HXDLlist *h = head;
        totop_head(h);
        head = static_cast<T *>(h);
    }

    // Splices node's whole ring in directly after this node.
    void append(HXDLlist *node);
    // With node in this node's ring: cuts it into [this, node) and [node, this).
    // With node in another ring: joins the two rings.
    void splitat(HXDLlist *node);
};

// Range over a ring for walks that change nothing in it and send no message: each node
// once, from head round to head->prev; nothing for a null head. Given a node of the ring
// to start from, it goes from there to head->prev. A walk may remove the node it stands on
// only as it leaves the loop; one that can run a script, or that removes or inserts nodes
// and goes on, keeps its own loop or walks a copy.
template <class T> class HXDL_ring_range {
    T *from;
    T *head;

public:
    class iterator {
        T *cur;
        T *head;

    public:
        iterator(T *c, T *h) : cur(c), head(h) {}
        T *operator*() const { return cur; }
        iterator &operator++() {
            cur = static_cast<T *>(cur->next());
            if (cur == head)
                cur = nullptr;
            return *this;
        }
        bool operator!=(const iterator &o) const { return cur != o.cur; }
    };

    HXDL_ring_range(T *f, T *h) : from(f), head(h) {}
    iterator begin() const { return iterator(from, head); }
    iterator end() const { return iterator(nullptr, head); }
};

template <class T> HXDL_ring_range<T> HXDL_ring(T *head) { return HXDL_ring_range<T>(head, head); }
template <class T> HXDL_ring_range<T> HXDL_ring(T *from, T *head)
{
    return HXDL_ring_range<T>(from, head);
}

#endif
