// Constant nodes.
#include "script/HXConstant.h"

#include "foundation/HXExecPoint.h"

Exec_stat HXConstant::eval(HXExecPoint &ep)
{
    // For a text-only constant, setboth would hand the marker on as its number.
    if (nvalue == HX_MAXREAL8)
        ep.setsvalue(svalue);
    else
        ep.setboth(svalue, nvalue);
    return ES_NORMAL;
}
