// Event sources: where the screen's input comes from.
//
// One source feeds the screen: the headless event script (HXEventScript) or a real window
// on a display (HXSDLSource). A source reports raw input (pointer moves, presses, keys,
// the wheel, the engine being switched out and in) in screen coordinates; the screen turns
// it into events and input state. A source either has a descriptor that becomes readable
// when input arrives, or input due at times of its own, or both.
#ifndef HX_EVENTSOURCE_H
#define HX_EVENTSOURCE_H

#include "system/HXDefs.h"

class HXRegion;
class HXScreenDC;
class HXSysClipboard;

struct HXRawEvent {
    enum Kind {
        MOVE,       // the pointer moved to x, y
        DOWN,       // a button pressed at x, y
        UP,         // released at x, y
        KEYDOWN,    // a key went down: code, character
        KEYUP,
        WHEEL,      // delta: negative towards the user
        SUSPEND,    // the engine was switched out
        RESUME,
        EXPOSE,     // the shown screen must be drawn again
        QUIT,       // the user closed the display's window
        DESTROYED,  // another program destroyed the display's window: no input follows
        LOST,       // the connection to the display was lost: no input follows
    };
    Kind kind = MOVE;
    int4 x = 0, y = 0;
    uint2 button = 1;
    uint2 code = 0;         // virtual key code
    uint1 character = 0;    // 0: the screen works it out from the keys held
    int4 delta = 0;
    uint2 evmods = 0;       // modifier keys held for this event only (HX_EVM_ bits)
};

class HXEventSource {
public:
    virtual ~HXEventSource() {}
    // A descriptor to wait on for input, -1 for none.
    virtual int getfd() const { return -1; }
    // A descriptor of other programs' requests that next answers (the display's
    // clipboard), -1 for none: waits wake for them, as for input.
    virtual int getservicefd() const { return -1; }
    // Seconds from now until the source has input of its own accord; negative for none.
    virtual real8 timeuntil(real8 now) = 0;
    // Takes the next input ready now; false when there is none. A source may act on the
    // screen itself here (a snapshot, a request to quit).
    virtual bool next(HXScreenDC &screen, real8 now, HXRawEvent &event) = 0;
    // The screen's image changed: a source that shows it shows it again.
    virtual void present(HXScreenDC &) {}
    // The part of the screen a source that shows it shows, none for all of it; what lies
    // outside is not the source's, to the eye or the mouse.
    virtual void setshape(const HXRegion *) {}
    // Moves the pointer, where the source can.
    virtual void warp(int4, int4) {}
    // The pointer's shape changed: a source that shows the screen shows it. A cursor's 16
    // rows of image and of mask bits (leftmost most significant; image 1 black, mask 1
    // shown) and its hot spot.
    virtual void showcursor(const uint2 *, const uint2 *, int2, int2) {}
    // Whether the source shows the screen (and wants present calls).
    virtual bool shows() const { return false; }
    // The character that a key held with that code typed through the window system's text
    // input, where the layout's differs from the key tables'; 0 for the tables' own.
    virtual uint1 heldcharacter(uint2) const { return 0; }
    // The clipboard of the source's display, the source's; none without a display.
    virtual HXSysClipboard *clipboard() { return nullptr; }
    // The display's primary selection, the source's; none where the display has none.
    virtual HXSysClipboard *primary() { return nullptr; }
};

#endif
