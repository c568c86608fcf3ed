// Resource and registry functions.
#include "functions/HXResourceFunctions.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtilText.h"
#include "system/HXS_resources.h"
#include "script/HXScriptPoint.h"

namespace {

// A resource type is four characters.
const size_t TYPE_LENGTH = 4;

// Tests the global flag and reports in one step: when it is set, the caller's own error code is
// queued at the function's position, and the caller has only to return ES_ERROR. The code is a
// parameter because resource and registry functions report different ones.
bool refused(Exec_errors code, uint2 line, uint2 pos)
{
    if (!HXnofiles)
        return false;
    HXeerror->add(code, line, pos);
    return true;
}

// Returns ES_ERROR itself, so that an eval can report and leave in a single return statement.
Exec_stat badparameter(uint2 line, uint2 pos)
{
    HXeerror->add(EE_RESOURCES_BADPARAM, line, pos);
    return ES_ERROR;
}

} // namespace

// The empty initializer sets all six slots to null. Both the destructor and evaltext rely on this,
// since a function with fewer parameters never fills the rest.
HXListFunction::HXListFunction(Parse_errors pe) : params(), parseerror(pe) {}

// The slots own their expressions. Deleting a null one does nothing, so unused slots and a parse
// that stopped halfway need no special handling.
HXListFunction::~HXListFunction()
{
    for (HXExpression *e : params)
        delete e;
}

// The text is emptied first, so a failed evaluation leaves it empty instead of holding an earlier
// value; HXSetResource::eval depends on that for its id.
bool HXListFunction::evaltext(HXExecPoint &ep, uint2 i, std::string &text)
{
    text.clear();
    if (params[i] == nullptr)
        return true;
    // The array test comes before tos, so an array fails the parameter and is never converted to
    // text.
    if (params[i]->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos())
        return false;
    // Copies the bytes out because the next parameter is evaluated into the same ep. The explicit
    // length keeps any NUL inside the value.
    text.assign(ep.getsvalue().getstring(), ep.getsvalue().getlength());
    return true;
}

bool HXListFunction::evaltexts(HXExecPoint &ep, uint2 n, std::string texts[])
{
    // Runs in script order and stops at the first failure, leaving later texts untouched. The
    // caller must supply n strings, with n at most 6, the size of params.
    for (uint2 i = 0; i < n; i++)
        if (!evaltext(ep, i, texts[i]))
            return false;
    return true;
}

// copyResource

HXCopyResource::HXCopyResource() : HXListFunction(PE_RESOURCES_BADPARAM) {}

Parse_stat HXCopyResource::parse(HXScriptPoint &sp, Boolean)
{
    // The new id is optional: if its slot stays null, evaltext later yields an empty text and the
    // call still goes ahead.
    if (get4or5params(sp, &params[0], &params[1], &params[2], &params[3], &params[4])
        != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXCopyResource::eval(HXExecPoint &ep)
{
    if (refused(EE_RESOURCES_NOPERM, line, pos))
        return ES_ERROR;
    std::string t[5];
    // The type is measured in bytes after all five parameters have been evaluated, so a three-byte
    // type such as "abc" fails only once the others have had their effects.
    if (!evaltexts(ep, 5, t) || t[2].size() != TYPE_LENGTH)
        return badparameter(line, pos);
    HXU_setresult(HXS_openResFile(t[0].data(), (uint4)t[0].size(), false));
    ep.clear();
    return ES_NORMAL;
}

// deleteResource

HXDeleteResource::HXDeleteResource() : HXListFunction(PE_RESOURCES_BADPARAM) {}

Parse_stat HXDeleteResource::parse(HXScriptPoint &sp, Boolean)
{
    if (get3params(sp, &params[0], &params[1], &params[2]) != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXDeleteResource::eval(HXExecPoint &ep)
{
    if (refused(EE_RESOURCES_NOPERM, line, pos))
        return ES_ERROR;
    std::string t[3];
    if (!evaltexts(ep, 3, t) || t[1].size() != TYPE_LENGTH)
        return badparameter(line, pos);
    HXU_setresult(HXS_openResFile(t[0].data(), (uint4)t[0].size(), false));
    ep.clear();
    return ES_NORMAL;
}

// getResource

HXGetResource::HXGetResource() : HXListFunction(PE_RESOURCES_BADPARAM) {}

Parse_stat HXGetResource::parse(HXScriptPoint &sp, Boolean)
{
    if (get3params(sp, &params[0], &params[1], &params[2]) != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXGetResource::eval(HXExecPoint &ep)
{
    if (refused(EE_RESOURCES_NOPERM, line, pos))
        return ES_ERROR;
    std::string t[3];
    bool good = evaltexts(ep, 3, t) && t[1].size() == TYPE_LENGTH;
    // Clearing before the outcome is tested leaves ep empty on the error path too; the texts
    // needed are already copied into t.
    ep.clear();
    if (!good)
        return badparameter(line, pos);
    HXU_setresult(HXS_getresource());
    return ES_NORMAL;
}

// getResources

HXGetResources::HXGetResources() : HXListFunction(PE_RESOURCES_BADPARAM) {}

Parse_stat HXGetResources::parse(HXScriptPoint &sp, Boolean the)
{
    if (get1or2params(sp, &params[0], &params[1], the) != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXGetResources::eval(HXExecPoint &ep)
{
    if (refused(EE_RESOURCES_NOPERM, line, pos))
        return ES_ERROR;
    std::string t[2];
    // No length test is made here: an omitted type reads as empty text, which a four-byte test
    // would reject.
    if (!evaltexts(ep, 2, t))
        return badparameter(line, pos);
    HXU_setresult(HXS_openResFile(t[0].data(), (uint4)t[0].size(), false));
    ep.clear();
    return ES_NORMAL;
}

// setResource

HXSetResource::HXSetResource() : HXListFunction(PE_RESOURCES_BADPARAM) {}

Parse_stat HXSetResource::parse(HXScriptPoint &sp, Boolean)
{
    if (get6params(sp, &params[0], &params[1], &params[2], &params[3], &params[4], &params[5])
        != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXSetResource::eval(HXExecPoint &ep)
{
    if (refused(EE_RESOURCES_NOPERM, line, pos))
        return ES_ERROR;
    std::string file, type, id, name, flags, data;
    // Unlike the other resource functions, this one checks the type at once, so a wrong length
    // stops the call before id, name, flags or data are evaluated.
    if (!evaltext(ep, 0, file) || !evaltext(ep, 1, type) || type.size() != TYPE_LENGTH)
        return badparameter(line, pos);
    // An id that cannot be evaluated counts as none, and fails the call after the data.
    bool idfailed = !evaltext(ep, 2, id);
    // Either name or id must be non-empty. A failed id is also empty, so with an empty name the
    // call ends here, before flags and data; with the name "x" both are still evaluated, and
    // idfailed then rejects the call.
    if (!evaltext(ep, 3, name) || (name.empty() && id.empty()) || !evaltext(ep, 4, flags)
        || !evaltext(ep, 5, data) || idfailed)
        return badparameter(line, pos);
    HXU_setresult(HXS_openResFile(file.data(), (uint4)file.size(), true));
    ep.clear();
    return ES_NORMAL;
}

// deleteRegistry

HXDeleteRegistry::HXDeleteRegistry() : HXListFunction(PE_DELETEREGISTRY_BADPARAM) {}

Parse_stat HXDeleteRegistry::parse(HXScriptPoint &sp, Boolean the)
{
    if (get1param(sp, &params[0], the) != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXDeleteRegistry::eval(HXExecPoint &ep)
{
    if (refused(EE_REGISTRY_NOPERM, line, pos))
        return ES_ERROR;
    std::string key;
    if (!evaltext(ep, 0, key)) {
        HXeerror->add(EE_SETREGISTRY_BADEXP, line, pos);
        return ES_ERROR;
    }
    // The key is evaluated only for its effects and possible failure; the value returned is
    // "false" whatever it holds.
    ep.setsvalue(HXfalsestring);
    HXU_setresult(HXS_registry());
    return ES_NORMAL;
}

// queryRegistry

HXQueryRegistry::HXQueryRegistry() : HXListFunction(PE_QUERYREGISTRY_BADPARAM) {}

Parse_stat HXQueryRegistry::parse(HXScriptPoint &sp, Boolean the)
{
    // The second parameter is parsed and owned like the first, but eval never evaluates it.
    if (get1or2params(sp, &params[0], &params[1], the) != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXQueryRegistry::eval(HXExecPoint &ep)
{
    if (refused(EE_REGISTRY_NOPERM, line, pos))
        return ES_ERROR;
    std::string key;
    if (!evaltext(ep, 0, key)) {
        HXeerror->add(EE_QUERYREGISTRY_BADEXP, line, pos);
        return ES_ERROR;
    }
    // No entry has a type here: the type variable is left as it is.
    ep.clear();
    HXU_setresult(HXS_registry());
    return ES_NORMAL;
}

// setRegistry

HXSetRegistry::HXSetRegistry() : HXListFunction(PE_SETREGISTRY_BADPARAM) {}

Parse_stat HXSetRegistry::parse(HXScriptPoint &sp, Boolean)
{
    if (get2or3params(sp, &params[0], &params[1], &params[2]) != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXSetRegistry::eval(HXExecPoint &ep)
{
    if (refused(EE_REGISTRY_NOPERM, line, pos))
        return ES_ERROR;
    std::string type, key, value;
    // The optional type, in slot 2, is evaluated before the key and the value, so effects of these
    // expressions occur in the order type, key, value. An omitted type gives an empty text and
    // does not fail the call.
    if (!evaltext(ep, 2, type) || !evaltext(ep, 0, key) || !evaltext(ep, 1, value)) {
        HXeerror->add(EE_SETREGISTRY_BADEXP, line, pos);
        return ES_ERROR;
    }
    ep.setsvalue(HXfalsestring);
    HXU_setresult(HXS_registry());
    return ES_NORMAL;
}
