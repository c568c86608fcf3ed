// Property references: setting.
//
// Every global setting converts its whole value before it stores anything, so a value that
// does not convert (error 451 for a Boolean, 619 and the setting's own code for a number)
// leaves the old setting as it was. Numbers are clamped into the range their readers can
// use; lists and texts from scripts are checked against what their storage holds.
#include "script/HXProperty.h"


#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "script/HXChunk.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

// The value as an error's token; an array or nothing has no text.
HXString valuetext(HXExecPoint &ep)
{
    if (ep.getformat() == VF_ARRAY || ep.getformat() == VF_UNDEFINED || !ep.tos())
        return HXString();
    return ep.getsvalue();
}

} // namespace

Exec_stat HXProperty::set(HXExecPoint &ep)
{
    if (var != nullptr && which != P_CUSTOM_VAR)
        return var->set(ep, false);
    if (function == 0 && target == nullptr && which >= P_CASE_SENSITIVE
        && which <= P_ALLOW_FIELD_REDRAW && (isglobal(which) || isglobalunlessof(which)))
        return setglobal(ep);
    return setobject(ep);
}

Exec_stat HXProperty::setobject(HXExecPoint &ep)
{
    if (target == nullptr) {
        HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, line, pos, valuetext(ep));
        return ES_ERROR;
    }
    HXExecPoint keyep(ep);
    HXString name;
    HXString keytext;
    if (which == P_CUSTOM_VAR) {
        if (var->eval(keyep) != ES_NORMAL || !keyep.tos()) {
            HXeerror->add(EE_PROPERTY_BADKEY, line, pos);
            return ES_ERROR;
        }
        if (keyep.getformat() != VF_ARRAY)
            name = keyep.getsvalue();
    } else if (which >= P_CUSTOM && which <= P_CUSTOM_PROPERTIES) {
        if (!evalkey(keyep, keytext))
            return ES_ERROR;
        if (which == P_CUSTOM)
            name = customname;
    }
    if (!target->setprop((Properties)which, ep, name, keytext, effective)) {
        HXeerror->add(EE_PROPERTY_CANTSETOBJECT, line, pos, valuetext(ep));
        return ES_ERROR;
    }
    return ES_NORMAL;
}
