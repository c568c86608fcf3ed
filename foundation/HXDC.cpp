// The drawing context: the look and feel that drawing follows.
#include "foundation/HXDC.h"

uint2 HXlook = LF_AM;
