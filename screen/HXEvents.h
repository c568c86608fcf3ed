// The platform event record that the screen queues while it does not dispatch.
//
// The layout of the system's own record: kind, message, tick time, position (vertical
// first) and modifier keys.
#ifndef HX_EVENTS_H
#define HX_EVENTS_H

#include "system/HXDefs.h"

struct EventRecord {
    uint2 what;
    uint4 message;
    uint4 when;
    int2 wherev;
    int2 whereh;
    uint2 modifiers;
};

#endif
