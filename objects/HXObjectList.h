// Front and back scripts: rings of entries that name an object and carry a removed mark.
//
// Scripts add and withdraw entries while messages walk these rings, so an entry is never
// unlinked at once: withdrawing marks it removed, every walk skips marked entries, and the
// marked entries are unlinked and freed after each wait of the main loop (HXU_cleaninserted).
// A marked entry is never unmarked. Entries do not own their objects; an object marks its
// own entries removed when it is destroyed, so a live entry always names a live object.
#ifndef HX_OBJECTLIST_H
#define HX_OBJECTLIST_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "script/HXEnums.h"

class HXObject;
class HXParameter;
class HXButton;
class HXStack;
class HXString;

class HXObjectList : public HXDLlist {
    HXObject *object;
    Boolean removed;

public:
    // A ring of one, not removed.
    explicit HXObjectList(HXObject *optr) : object(optr), removed(false) {}
    // Frees the entry only, never the object.
    ~HXObjectList() override {}

    void insertto(HXObjectList *&head) { HXDLlist::insertto(head); }
    void remove(HXObjectList *&head) { HXDLlist::remove(head); }
    HXObjectList *next() const { return static_cast<HXObjectList *>(HXDLlist::next()); }
    HXObject *getobject() const { return object; }
    Boolean getremoved() const { return removed; }
    void setremoved(Boolean r) { removed = r; }

    // Marks any entry of optr in the ring removed, then puts a new entry at the head,
    // so the object inserted last sees messages first.
    static void add(HXObjectList *&head, HXObject *optr);
    // Offers a message to the objects of the ring, from the head round to the head as it
    // is then (a handler may insert at the head meanwhile), skipping removed entries, each through handle() with passing and direct off. The
    // first status other than ES_NOT_HANDLED and ES_PASS ends the walk and is returned;
    // otherwise the last entry's answer (ES_NOT_HANDLED for a ring with no live entry).
    static Exec_stat offer(HXObjectList *const &head, Handler_type htype, const HXString &mname,
                           HXParameter *params);
};

// The two rings; the head is the entry added last.
extern HXObjectList *HXfrontscripts;
extern HXObjectList *HXbackscripts;

// One accelerator of the open-stacks list's table.
struct _Accelerator {
    uint2 key;
    uint2 modifiers;
    HXButton *button;       // not owned
    HXStack *stack;         // not owned
};

#endif
