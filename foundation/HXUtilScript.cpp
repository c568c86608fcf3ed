// Statistics steps and the cleaning of the script rings.
#include "foundation/HXUtilScript.h"

#include "objects/HXObjectList.h"

// count and result carry the state from one value to the next, so the caller passes the same two
// on every step.
void HXU_dofunc(Functions function, uint4 &count, real8 &result, real8 value, real8 mean,
                HXSortnode *nodes)
{
    switch (function) {
    case F_UNDEFINED:
        break;
    case F_AVERAGE:
        result += value;
        break;
    case F_MAX:
        // A zero count marks the first value, so what result held before is ignored; a starting 0
        // cannot win over a list of negative numbers.
        if (count == 0 || value > result)
            result = value;
        break;
    case F_MIN:
        if (count == 0 || value < result)
            result = value;
        break;
    case F_MEDIAN:
        nodes[count].nvalue = value;
        break;
    case F_STD_DEV:
        result += (value - mean) * (value - mean);
        break;
    case F_SUM:
        result += value;
        return;
    default:
        return;
    }
    count++;
}

bool HXU_freeinserted(HXObjectList *&list)
{
    for (HXObjectList *entry : HXDL_ring(list)) {
        if (entry->getremoved()) {
            entry->remove(list);
            delete entry;
            // The walk ends here because its current entry is gone.
            return true;
        }
    }
    return false;
}

void HXU_cleaninserted()
{
    // Each call frees at most one entry and starts a fresh walk, hence the loop.
    while (HXU_freeinserted(HXfrontscripts))
        ;
    while (HXU_freeinserted(HXbackscripts))
        ;
}
