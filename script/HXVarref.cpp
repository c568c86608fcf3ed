// Variable references: reading, storing and deleting a variable or one of its elements.
#include "script/HXVarref.h"

#include <cassert>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"

HXVarref::HXVarref(HXVariable *v)
    : ref(v), handler(nullptr), key(nullptr), isparam(0), index(0)
{
    ready = RK_VARIABLE;
}

HXVarref::HXVarref(HXHandler *h, uint2 i, uint1 param)
    : ref(nullptr), handler(h), key(nullptr), isparam(param), index(i)
{
    ready = param ? RK_PARAMETER : RK_LOCAL;
}

HXVarref::~HXVarref()
{
    delete key;
}

Parse_stat HXVarref::parsearray(HXScriptPoint &sp)
{
    Parse_stat stat = sp.parsekey(key, PE_VARIABLE_BADINDEX, PE_VARIABLE_NOBRACKET);
    // An element is no whole variable to read as it is.
    if (key != nullptr)
        ready = RK_NONE;
    return stat;
}

Exec_stat HXVarref::evalelement(HXExecPoint &ep)
{
    if (key->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_VARIABLE_BADINDEX, line, pos);
        return ES_ERROR;
    }
    fetchvar()->eval(ep, true);
    return ES_NORMAL;
}

HXVariable *HXVarref::getvar()
{
    return key != nullptr ? nullptr : fetchvar();
}

Exec_stat HXVarref::setelement(HXExecPoint &ep, Boolean append)
{
    // The key goes into its own execution point: ep holds the value to store.
    HXExecPoint kep(ep);
    if (key->eval(kep) != ES_NORMAL) {
        HXeerror->add(EE_VARIABLE_BADINDEX, line, pos);
        return ES_ERROR;
    }
    return fetchvar()->set(ep, kep.getsvalue(), true, true, append) ? ES_NORMAL : ES_ERROR;
}

void HXVarref::clear()
{
    fetchvar()->clear(true);
}

Exec_stat HXVarref::dofree(HXExecPoint &ep)
{
    if (key != nullptr && key->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_VARIABLE_BADINDEX, line, pos);
        return ES_ERROR;
    }
    fetchvar()->dofree(ep, key != nullptr);
    return ES_NORMAL;
}
