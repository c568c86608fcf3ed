// The paint colours and the input state that the screen's colour services read.
//
// The colour services themselves are members of HXUIDC (foundation/HXUIDC.h). The pen and
// brush colours are the paint tools' colours: the eyedropper replaces one of them, freeing
// the old colour on the display first.
#ifndef HX_COLORS_H
#define HX_COLORS_H

#include "foundation/HXDefs.h"
#include "foundation/HXGeometry.h"

// Bits of the modifier state.
#define MS_SHIFT 0x01
#define MS_COMMAND 0x02
#define MS_OPTION 0x04
#define MS_CONTROL 0x08
#define MS_CAPS_LOCK 0x80

extern uint2 HXmodifierstate;   // the modifier keys of the last event
extern HXColor HXpencolor;      // "pencolor": black at start
extern HXColor HXbrushcolor;    // "brushcolor": white at start

#endif
