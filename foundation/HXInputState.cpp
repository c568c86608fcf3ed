// The engine-wide input state.
#include "foundation/HXInputState.h"

HXStack *HXmousestackptr = nullptr;
int2 HXmousex = 0;
int2 HXmousey = 0;
HXStack *HXclickstackptr = nullptr;
int2 HXclicklocx = 0;
int2 HXclicklocy = 0;
uint2 HXbuttonstate = 0;
// A 32-bit millisecond count wraps after about 49.7 days, so a later event can hold a smaller
// time.
uint4 HXeventtime = 0;
Boolean HXsuppressmarquee = false;
