// The undo list: the records of the last editing action, the only one that can be undone.
//
// Each record names the object that changed and carries an undo record the object applies
// (undo) and releases (freeundo). Every producer empties the list before it saves, and so
// do clearing the selection and emptying the clipboard. Undoing leaves the records in
// place, changed by their objects, so the next undo reverses the undo. A record of a
// deletion (UT_DELETE) owns its control until an undo puts the control back.
#ifndef HX_UNDOLIST_H
#define HX_UNDOLIST_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"

class HXObject;
struct _Ustruct;

class HXUndonode : public HXDLlist {
    HXObject *object;
    _Ustruct *state;    // owned
    Boolean released;   // the object let go of a deletion record: it is not deleted here

public:
    HXUndonode(HXObject *optr, _Ustruct *us) : object(optr), state(us), released(false) {}
    // Releases what the object keeps for the record, the record, and a deleted control.
    // The node is out of the list before this runs, so the control's destructor, which
    // asks the list to drop its records, cannot find it.
    ~HXUndonode() override;
    void undo();
    HXObject *getobject() const { return object; }
    _Ustruct *getdata() const { return state; }
    void release() { released = true; }
    HXUndonode *next() const { return static_cast<HXUndonode *>(HXDLlist::next()); }
};

class HXUndolist {
    HXUndonode *entries;
    // While the records are applied, their objects may clear the selection, which would
    // empty this list under the loop: the records stay until the undo is over.
    Boolean undoing;

public:
    HXUndolist() : entries(nullptr), undoing(false) {}
    ~HXUndolist() { freestate(); }
    HXUndolist(const HXUndolist &) = delete;
    HXUndolist &operator=(const HXUndolist &) = delete;

    // Appends a record (taking the undo record) and sends "undoChanged" to the object.
    void savestate(HXObject *optr, _Ustruct *us);
    // Deletes every record (not while an undo applies them).
    void freestate();
    // Deletes the first record of the object, which is being destroyed or closed: it is
    // never deleted by this, even when the record held it.
    void freeobject(HXObject *optr);
    HXObject *getobject() const;
    _Ustruct *getstate() const;
    // Applies every record in order; false when there is none.
    Boolean undo();
};

#endif
