// Helpers of the script engine in the HXU_ family: one step of the list statistics, and
// the cleaning of the front- and back-script rings.
#ifndef HX_UTILSCRIPT_H
#define HX_UTILSCRIPT_H

#include "system/HXDefs.h"
#include "foundation/HXUtil.h"
#include "script/HXEnums.h"

class HXObjectList;

// One value of a statistics function: average and sum add it to result, max and min keep
// the larger or smaller (the first value always), median stores it in nodes[count]
// (room for every value is the caller's), standarddeviation adds (value - mean) squared.
// Every one of them but sum counts the value, as does code 0; other codes do nothing.
// The caller finishes the result (divisions, the median's sort).
void HXU_dofunc(Functions function, uint4 &count, real8 &result, real8 value, real8 mean,
                HXSortnode *nodes);

// Unlinks and deletes the first entry of the ring marked removed; false when none is.
bool HXU_freeinserted(HXObjectList *&list);
// Frees every removed entry of the front scripts, then of the back scripts. The main loop
// calls it after each wait, when no walk of the rings is under way.
void HXU_cleaninserted();

#endif
