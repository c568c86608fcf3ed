// Checked handles: the numbers and pointers the screen hands out for pixmaps, regions,
// cursors and windows.
//
// A handle is a slot index with a generation count, so a number kept after its object was
// freed, or one a script made up, never finds another object. A pointer handed back by a
// caller is looked up here before it is followed: a pointer the table does not hold is
// treated as none, never dereferenced.
#ifndef HX_HANDLES_H
#define HX_HANDLES_H

#include <unordered_map>
#include <vector>

#include "system/HXDefs.h"

class HXHandletable {
    struct Slot {
        void *object;
        uint2 generation;
    };
    std::vector<Slot> slots;
    std::vector<uint4> freeslots;
    std::unordered_map<const void *, uint4> byobject;

public:
    // The handle of a new entry; 0 never names an entry.
    uint4 add(void *object);
    // Forgets the entry of object; false when it held none.
    bool remove(const void *object);
    // The object of a handle, or none for a stale or unknown handle.
    void *find(uint4 handle) const;
    // The handle of a held object, 0 when the table does not hold it.
    uint4 handleof(const void *object) const;
    bool holds(const void *object) const { return handleof(object) != 0; }
    size_t count() const { return byobject.size(); }
    // Every object held, in no particular order.
    std::vector<void *> objects() const;
};

#endif
