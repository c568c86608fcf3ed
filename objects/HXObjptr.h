// A card's reference to a control that lies directly on it.
//
// The stack owns its controls; a card only names them by id. A reference finds its control
// through the card's stack the first time it is asked, and keeps it until told to forget
// (a closed card forgets every resolved control, so no stale pointer outlives a deletion).
#ifndef HX_OBJPTR_H
#define HX_OBJPTR_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "foundation/HXPool.h"

class HXControl;
class HXObject;
class IO_header;

class HXObjptr : public HXDLlist {
    uint4 id;
    HXControl *ref;         // resolved on first use; not owned
    HXObject *parent;       // the card

public:
    HXObjptr() : id(0), ref(nullptr), parent(nullptr) {}
    // Every card holds some: they come from the pool.
    static void *operator new(size_t size) { return HXPool::shared().allocate(size); }
    static void operator delete(void *block, size_t size) { HXPool::shared().release(block, size); }
    uint4 getid() const { return id; }
    void setid(uint4 newid)
    {
        id = newid;
        ref = nullptr;
    }
    // Binds the control and takes its id.
    void setref(HXControl *control);
    void clearref() { ref = nullptr; }
    // The control, resolved through the parent card's stack; none when no control of the
    // stack has the id.
    HXControl *getref();
    // The control when already resolved, without looking it up.
    HXControl *peekref() const { return ref; }
    HXObject *getparent() const { return parent; }
    void setparent(HXObject *p) { parent = p; }
    // The id after the tag 7 that the card read.
    IO_stat load(IO_header *stream);
    IO_stat save(IO_header *stream);

    HXObjptr *next() const { return static_cast<HXObjptr *>(HXDLlist::next()); }
    HXObjptr *prev() const { return static_cast<HXObjptr *>(HXDLlist::prev()); }
};

#endif
