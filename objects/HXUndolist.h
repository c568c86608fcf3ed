// The undo list: the records of the last editing action, the only one that can be undone.
//
// So far only what the tool chooser calls exists: no editing action records anything yet,
// so there is nothing to free.
#ifndef HX_UNDOLIST_H
#define HX_UNDOLIST_H

class HXUndolist {
public:
    // Deletes every record.
    void freestate() {}
};

#endif
