// Calls of user function handlers.
#include "script/HXFuncref.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "script/HXDebug.h"
#include "script/HXHandler.h"
#include "script/HXScriptPoint.h"
#include "script/HXSendcall.h"
#include "script/HXStatement.h"
#include "script/HXVariable.h"

HXFuncref::HXFuncref(const HXString &n) : object(nullptr), name(n), params(nullptr) {}

HXFuncref::~HXFuncref()
{
    while (params != nullptr) {
        HXParameter *pptr = params;
        params = params->getnext();
        delete pptr;
    }
}

Parse_stat HXFuncref::parse(HXScriptPoint &sp, Boolean the)
{
    object = sp.getobj();
    initpoint(sp);
    // "the foo" calls foo without a parameter list; one that follows must parse.
    if (the) {
        Symbol_type type;
        Parse_stat stat = sp.next(type);
        if (stat == PS_ERROR)
            return PS_ERROR;
        if (stat == PS_NORMAL)
            sp.backup();
        if (stat != PS_NORMAL || type != ST_LP)
            return PS_NORMAL;
    }
    if (getparams(sp, &params) != PS_NORMAL) {
        HXperror->add(PE_FUNCREF_BADPARAMS, sp);
        return PS_ERROR;
    }
    deferred = calldeferred(params);
    return PS_NORMAL;
}

Exec_stat HXFuncref::eval(HXExecPoint &ep)
{
    if (HXscreen != nullptr && HXscreen->abortkey()) {
        HXeerror->add(EE_STATEMENT_ABORT, 0, 0);
        return ES_ERROR;
    }
    HXexitall = false;
    if (!deferred && !evalcallparams(params, ep, line, pos, EE_FUNCTION_BADSOURCE))
        return ES_ERROR;
    Exec_stat stat = sendcall(object, HT_FUNCTION, name, params, ep);

    if (stat == ES_NORMAL || stat == ES_EXIT_HANDLER || stat == ES_PASS) {
        if (!HXresult->evalvalue(ep))
            HXresult->eval(ep, false);
        // The result variable changes with the next call, so its text must not be viewed
        // (a number-and-text value included: f(1) & f(2) would see the second text twice).
        if ((ep.getformat() == VF_STRING || ep.getformat() == VF_BOTH) && !ep.grabsvalue()) {
            HXeerror->add(EE_FUNCTION_BADFUNCTION, line, pos, name);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    HXeerror->add(EE_FUNCTION_BADFUNCTION, line, pos, name);
    return ES_ERROR;
}
