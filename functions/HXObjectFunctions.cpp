// The functions that name objects.
#include "functions/HXObjectFunctions.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "objects/HXObject.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {

// A property of an object into ep; empty without the object.
Exec_stat objectprop(HXObject *optr, Properties which, HXExecPoint &ep)
{
    ep.clear();
    if (optr == nullptr)
        return ES_NORMAL;
    return optr->getprop(0, which, ep, HXString(), false);
}

} // namespace

Parse_stat HXMe::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    if (the) {
        HXperror->add(PE_ME_THE, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMe::eval(HXExecPoint &ep)
{
    HXObject *optr = ep.getobj();
    bool text = optr != nullptr
        && (optr->gettype() == CT_FIELD || optr->gettype() == CT_BUTTON);
    return objectprop(optr, text ? P_TEXT : P_NAME, ep);
}

Parse_stat HXTarget::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    contents = false;
    if (the)
        return PS_NORMAL;
    if (sp.skip_token(SP_FACTOR, TT_LPAREN) != PS_NORMAL) {
        contents = true;
        return PS_NORMAL;
    }
    if (sp.skip_token(SP_FACTOR, TT_RPAREN) != PS_NORMAL) {
        HXperror->add(PE_FUNCTION_NORPAREN, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXTarget::eval(HXExecPoint &ep)
{
    bool text = contents && HXtargetptr != nullptr && HXtargetptr->gettype() == CT_FIELD;
    return objectprop(HXtargetptr, text ? P_TEXT : P_NAME, ep);
}

Exec_stat HXMenuObject::eval(HXExecPoint &ep)
{
    return objectprop(HXmenuobjectptr, P_NAME, ep);
}

HXTopStack::~HXTopStack()
{
    delete which;
}

Parse_stat HXTopStack::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    if (get0or1param(sp, &which, the) != PS_NORMAL) {
        HXperror->add(PE_TOPSTACK_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXTopStack::eval(HXExecPoint &ep)
{
    HXStack *stack = HXtopstackptr;
    if (which != nullptr) {
        uint2 n;
        if (which->eval(ep) != ES_NORMAL || !ep.getuint2(n, line, pos, EE_TOPSTACK_BADSTACK))
            return ES_ERROR;
        stack = HXstacks == nullptr ? nullptr : HXstacks->getstack(n);
    }
    return objectprop(stack, P_LONG_NAME, ep);
}
