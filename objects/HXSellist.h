// The selection: the objects selected with the pointer tool.
//
// So far only what the tool chooser calls exists: nothing can be selected yet, so the
// selection is always empty.
#ifndef HX_SELLIST_H
#define HX_SELLIST_H

#include "foundation/HXDefs.h"

class HXSellist {
public:
    // Deselects every object; with send, "selectedObjectChanged" goes to the last one.
    void clear(Boolean) {}
};

#endif
