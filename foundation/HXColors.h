// The paint colours and the input state that the screen's colour services read.
//
// The colour services themselves are members of HXUIDC (foundation/HXUIDC.h). The pen and
// brush colours are the paint tools' colours: the eyedropper replaces one of them, freeing
// the old colour on the display first.
#ifndef HX_COLORS_H
#define HX_COLORS_H

#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"

// The modifier keys of the last event, in the MS_ bits of script/HXStatement.h.
extern uint2 HXmodifierstate;
extern HXColor HXpencolor;      // "pencolor": black at start
extern HXColor HXbrushcolor;    // "brushcolor": white at start

#endif
