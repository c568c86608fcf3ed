// The engine-wide input state: where the mouse is and what it is over, the last click,
// the buttons and modifier keys held, and the time of the last event.
//
// The screen's event dispatch writes these; the click command, the input functions and
// the objects read them. Positions are window coordinates of the stack named beside them.
#ifndef HX_INPUTSTATE_H
#define HX_INPUTSTATE_H

#include "foundation/HXColors.h"
#include "system/HXDefs.h"

class HXStack;

extern HXStack *HXmousestackptr;    // the stack whose window is under the mouse, or none
extern int2 HXmousex, HXmousey;     // the mouse in that window
extern HXStack *HXclickstackptr;    // the stack of the last single click, or none
extern int2 HXclicklocx, HXclicklocy;
extern uint2 HXbuttonstate;         // bit n-1 while button n is down
// HXmodifierstate (foundation/HXColors.h): 1 shift, 2 command, 4 option, 8 control,
// 0x80 caps lock.
extern uint4 HXeventtime;           // milliseconds: the time of the last event handled
extern Boolean HXsuppressmarquee;   // a dragging script hides selection handles and marquees

#endif
