// The selection: the objects selected with the pointer tool or by scripts.
//
// One engine-wide list, head first: the head anchors moves. Making an entry selects its
// object and deleting one deselects it. An object is never in the list twice. Besides
// recording the selection it carries out what acts on all selected objects at once: copy,
// cut and delete through the clipboard and the undo list, grouping, moving with the mouse
// (optionally dragging copies) and listing their ids. Clearing the selection discards the
// undo records, so an undo applies only to what the present selection did; while the
// clipboard pastes, the list is locked and clear does nothing.
#ifndef HX_SELLIST_H
#define HX_SELLIST_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"

class HXObject;
class HXExecPoint;

class HXSelnode : public HXDLlist {
    HXObject *object;   // not owned; none once the object was let go
    int2 xoffset;       // during a move: mouse position minus the object's corner
    int2 yoffset;

public:
    // Selects the object.
    explicit HXSelnode(HXObject *optr);
    // Deselects the object, when it still points to one.
    ~HXSelnode() override;
    HXObject *getobject() const { return object; }
    void setobject(HXObject *optr) { object = optr; }
    void setoffset(int2 x, int2 y)
    {
        xoffset = x;
        yoffset = y;
    }
    int2 getxoffset() const { return xoffset; }
    int2 getyoffset() const { return yoffset; }
    HXSelnode *next() const { return static_cast<HXSelnode *>(HXDLlist::next()); }
    HXSelnode *prev() const { return static_cast<HXSelnode *>(HXDLlist::prev()); }
};

class HXSellist {
    HXSelnode *entries;
    int2 startx;        // the first object's corner when a move started
    int2 starty;
    Boolean locked;
    Boolean dragcopy;

    HXSelnode *find(const HXObject *optr) const;
    // Takes the head entry off the list; the caller deletes it.
    HXSelnode *pophead();

public:
    HXSellist();
    ~HXSellist();
    HXSellist(const HXSellist &) = delete;
    HXSellist &operator=(const HXSellist &) = delete;

    HXObject *getfirst() const;
    Boolean isselected(const HXObject *optr) const { return find(optr) != nullptr; }
    // The entries, head first, for the walk family (objects/HXWalk.h).
    HXSelnode *peekentries() const { return entries; }
    // The long ids of the selected objects, one per line.
    void getids(HXExecPoint &ep);
    // With send, "selectedObjectChanged" goes to the last object deselected.
    void clear(Boolean send);
    // Selects an object not selected yet; an object of another stack, or a card or stack,
    // replaces the selection.
    void add(HXObject *optr);
    void remove(HXObject *optr);
    // Drops an object that is being destroyed, sending nothing.
    void forget(HXObject *optr);
    void replace(HXObject *optr);
    void top(HXObject *optr);
    // Orders the entries by the layer of their objects, lowest first.
    void sort();
    void lockclear() { locked = true; }
    void unlockclear() { locked = false; }
    // Replaces every selected object by an attached copy; the copy of optr is returned.
    HXObject *clone(HXObject *optr);
    // False when the new group would nest deeper than a stack file holds (nothing moves).
    bool group();
    Boolean copy();
    Boolean cut();
    Boolean del();
    void startmove(int2 x, int2 y, Boolean copies);
    void continuemove(int2 x, int2 y);
    Boolean endmove();
    void redraw();
};

#endif
