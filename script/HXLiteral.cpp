// Literal nodes.
#include "script/HXLiteral.h"

#include "foundation/HXExecPoint.h"

// Hands over the stored text uncopied, and cannot fail.
Exec_stat HXLiteral::eval(HXExecPoint &ep)
{
    ep.setsvalue(value);
    return ES_NORMAL;
}
