// Calls of user function handlers.
#include "script/HXFuncref.h"

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "script/HXDebug.h"
#include "script/HXHandler.h"
#include "script/HXScriptPoint.h"
#include "script/HXStatement.h"
#include "script/HXVariable.h"

namespace {

enum { PE_FUNCTION_BADPARAMS = 142 };

enum {
    EE_FUNCTION_BADFUNCTION = 218,
    EE_FUNCTION_BADPARAM = 219,
    EE_FUNCTION_ABORT = 239
};

} // namespace

HXFuncref::HXFuncref(const HXString &n) : object(nullptr), name(n), params(nullptr) {}

HXFuncref::~HXFuncref()
{
    while (params != nullptr) {
        HXParameter *pptr = params;
        params = params->getnext();
        delete pptr;
    }
}

Parse_stat HXFuncref::parse(HXScriptPoint &sp, Boolean)
{
    object = sp.getobj();
    initpoint(sp);
    if (getparams(sp, &params) != PS_NORMAL) {
        HXperror->add(PE_FUNCTION_BADPARAMS, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXFuncref::eval(HXExecPoint &ep)
{
    if (HXscreen != nullptr && HXscreen->abortkey()) {
        HXeerror->add(EE_FUNCTION_ABORT, 0, 0);
        return ES_ERROR;
    }
    HXexitall = false;
    for (HXParameter *pptr = params; pptr != nullptr; pptr = pptr->getnext()) {
        if (pptr->getvar() != nullptr)
            continue;
        pptr->clear();
        while (pptr->eval(ep) != ES_NORMAL) {
            if (!HXtrace) {
                HXeerror->add(EE_FUNCTION_BADPARAM, line, pos);
                return ES_ERROR;
            }
            HXB_error(ep, line, pos, EE_FUNCTION_BADPARAM);
        }
        pptr->set(ep);
    }

    HXExecPoint *oldep = HXcurrentep;
    HXcurrentep = &ep;
    Exec_stat stat = HXObjectList::offer(HXfrontscripts, HT_FUNCTION, name, params);
    Boolean olddynamic = HXdynamicpath;
    HXdynamicpath = HXdynamiccard != nullptr;
    if ((stat == ES_PASS || stat == ES_NOT_HANDLED) && object != nullptr) {
        HXObject *parent = object->getparent();
        Boolean direct = object->gettype() == CT_CARD
            || (object->gettype() != CT_GROUP && parent != nullptr
                && parent->gettype() == CT_CARD);
        stat = object->handle(HT_FUNCTION, name, params, true, direct);
    }
    HXdynamicpath = olddynamic;
    HXcurrentep = oldep;

    if (stat == ES_NORMAL || stat == ES_EXIT_HANDLER || stat == ES_PASS) {
        HXresult->eval(ep, false);
        // The result variable changes with the next call, so its text must not be viewed
        // (a number-and-text value included: f(1) & f(2) would see the second text twice).
        if (ep.getformat() == VF_STRING || ep.getformat() == VF_BOTH)
            ep.grabsvalue();
        return ES_NORMAL;
    }
    HXeerror->add(EE_FUNCTION_BADFUNCTION, line, pos, name);
    return ES_ERROR;
}
