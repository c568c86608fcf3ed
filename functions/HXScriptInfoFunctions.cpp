// Script-information functions: what the engine knows of the language and the running script.
//
// The lists are built in the exec point itself, so every text appended is copied: names
// and values viewed from variables or the script may change once the function returns.
#include "functions/HXScriptInfoFunctions.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"

namespace {

// A word list of the tables, through a script point over the cleared exec point.
Exec_stat listwords(HXExecPoint &ep, Functions which)
{
    ep.clear();
    HXScriptPoint sp(ep);
    Parse_stat stat;
    switch (which) {
    case F_COMMAND_NAMES:
        stat = sp.getcommands(ep);
        break;
    case F_FUNCTION_NAMES:
        stat = sp.getfactors(ep, TT_FUNCTION);
        break;
    case F_PROPERTY_NAMES:
        stat = sp.getfactors(ep, TT_PROPERTY);
        break;
    default:
        stat = sp.getconstants(ep);
        break;
    }
    return stat == PS_NORMAL ? ES_NORMAL : ES_ERROR;
}

} // namespace

Exec_stat HXCommandNames::eval(HXExecPoint &ep)
{
    return listwords(ep, F_COMMAND_NAMES);
}

Exec_stat HXFunctionNames::eval(HXExecPoint &ep)
{
    return listwords(ep, F_FUNCTION_NAMES);
}

Exec_stat HXPropertyNames::eval(HXExecPoint &ep)
{
    return listwords(ep, F_PROPERTY_NAMES);
}

Exec_stat HXConstantNames::eval(HXExecPoint &ep)
{
    return listwords(ep, F_CONSTANT_NAMES);
}

Exec_stat HXColorNames::eval(HXExecPoint &ep)
{
    ep.clear();
    if (HXscreen != nullptr)
        HXscreen->getcolornames(ep);
    return ES_NORMAL;
}

Exec_stat HXGlobals::eval(HXExecPoint &ep)
{
    ep.clear();
    Boolean first = true;
    for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext()) {
        // In use: a text buffer, or a value kept without one (a number, an array). A
        // global only declared holds neither.
        if (v->isfree() && v->isclear())
            continue;
        ep.concat(v->getname(), EC_COMMA, first);
        first = false;
    }
    return ES_NORMAL;
}

Parse_stat HXHandlerFunction::parse(HXScriptPoint &sp, Boolean the)
{
    handler = sp.gethandler();
    return HXFunction::parse(sp, the);
}

Exec_stat HXLocals::eval(HXExecPoint &ep)
{
    ep.clear();
    if (handler != nullptr)
        handler->getvarnames(ep, false);
    return ES_NORMAL;
}

Exec_stat HXVariables::eval(HXExecPoint &ep)
{
    ep.clear();
    if (handler != nullptr)
        handler->getvarnames(ep, true);
    return ES_NORMAL;
}

Exec_stat HXParamCount::eval(HXExecPoint &ep)
{
    uint2 n = 0;
    if (handler != nullptr && handler->getnparams(n) != ES_NORMAL)
        return ES_ERROR;
    ep.setnvalue(n);
    return ES_NORMAL;
}

Exec_stat HXParams::eval(HXExecPoint &ep)
{
    ep.clear();
    if (handler == nullptr)
        return ES_NORMAL;
    uint2 n = 0;
    if (handler->getnparams(n) != ES_NORMAL)
        return ES_ERROR;
    ep.setsvalue(handler->getname());
    if (n != 0)
        ep.concat(HXString(" ", 1), EC_NONE, false);
    // A wide counter: a 16-bit one could never pass a count of 65535.
    for (uint4 i = 1; i <= n; i++) {
        HXExecPoint pep(ep);
        if (handler->getparam((uint2)i, pep) != ES_NORMAL)
            return ES_ERROR;
        ep.concat(HXString("\"", 1), EC_NONE, false);
        ep.concat(HXExpression::copytext(pep), EC_NONE, false);
        ep.concat(HXString("\"", 1), EC_NONE, false);
        if (i != n)
            ep.concat(HXString(",", 1), EC_NONE, false);
    }
    return ES_NORMAL;
}

HXParam::~HXParam()
{
    delete source;
}

Parse_stat HXParam::parse(HXScriptPoint &sp, Boolean the)
{
    handler = sp.gethandler();
    if (get1param(sp, &source, the) != PS_NORMAL) {
        HXperror->add(PE_PARAM_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXParam::eval(HXExecPoint &ep)
{
    if (handler == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    if (source->eval(ep) != ES_NORMAL || !ep.ton()) {
        HXeerror->add(EE_PARAM_BADEXP, line, pos);
        return ES_ERROR;
    }
    // Only 0 to 65535 can name a parameter: a larger number must not wrap round to a
    // small one, nor a negative one reach 0, the handler's name.
    real8 d = ep.getnvalue();
    Boolean inrange = d > -0.5 && d < 65535.5;
    // The token is the number as the script gave it; getparam may leave ep changed.
    uint4 tokenlength = ep.getsvalue().getlength();
    char *token = ep.getsvalue().clone();
    Exec_stat stat = ES_ERROR;
    if (inrange)
        stat = handler->getparam((uint2)(d + 0.5), ep);
    else
        HXeerror->add(EE_HANDLER_BADPARAMINDEX, 0, 0);
    if (stat != ES_NORMAL)
        HXeerror->add(EE_PARAM_BADINDEX, line, pos, HXString(token, tokenlength));
    delete[] token;
    return stat;
}

Exec_stat HXTheResult::eval(HXExecPoint &ep)
{
    ep.clear();
    if (HXresult != nullptr)
        HXresult->eval(ep, false);
    return ES_NORMAL;
}

Exec_stat HXInsertScripts::eval(HXExecPoint &ep)
{
    ep.clear();
    HXObjectList *head = front ? HXfrontscripts : HXbackscripts;
    Boolean first = true;
    for (HXObjectList *entry : HXDL_ring(head)) {
        if (!entry->getremoved()) {
            HXExecPoint oep(ep);
            oep.clear();
            if (entry->getobject()->getprop(0, P_LONG_ID, oep, HXString(), false) != ES_NORMAL)
                oep.clear();
            ep.concat(HXExpression::copytext(oep), EC_RETURN, first);
            first = false;
        }
    }
    return ES_NORMAL;
}

Exec_stat HXPendingMessages::eval(HXExecPoint &ep)
{
    ep.clear();
    if (HXscreen != nullptr)
        HXscreen->listmessages(ep);
    return ES_NORMAL;
}

Exec_stat HXWaitDepth::eval(HXExecPoint &ep)
{
    ep.setnvalue(HXwaitdepth);
    return ES_NORMAL;
}

Exec_stat HXInterrupt::eval(HXExecPoint &ep)
{
    ep.setsvalue(HXinterrupt ? HXtruestring : HXfalsestring);
    return ES_NORMAL;
}

Exec_stat HXScriptLimits::eval(HXExecPoint &ep)
{
    ep.clear();
    return ES_NORMAL;
}
