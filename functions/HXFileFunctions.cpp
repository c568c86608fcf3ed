// File and folder functions over the system layer.
#include "functions/HXFileFunctions.h"

#include <cerrno>
#include <cstdio>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtilText.h"
#include "foundation/HXFolderList.h"
#include "system/HXSerial.h"
#include "system/HXSystem.h"
#include "script/HXScriptPoint.h"

namespace {

// Secure mode keeps the file system out of a script's sight.
bool refused(uint2 line, uint2 pos)
{
    if (!HXnofiles)
        return false;
    // The error is added here, so a caller that gets true has only to return ES_ERROR.
    HXeerror->add(EE_PROPERTY_NOFILES, line, pos);
    return true;
}

// ep takes a new string of the system layer, which is freed; none empties it.
void take(HXExecPoint &ep, char *text)
{
    // The null test comes first because strlen needs a real string. A copy that fails also leaves
    // ep empty rather than with its old value.
    if (text == nullptr || !ep.copysvalue(text, (uint4)strlen(text)))
        ep.clear();
    // The text must come from new[]. Deleting null does nothing, so callers may pass a failed
    // lookup straight in.
    delete[] text;
}

Exec_stat listing(HXExecPoint &ep, bool files, uint2 line, uint2 pos)
{
    if (refused(line, pos))
        return ES_ERROR;
    // Starts null so that take empties ep if no list is delivered.
    char *list = nullptr;
    HXFL_getentries(&list, files, false);
    take(ep, list);
    return ES_NORMAL;
}

} // namespace

Exec_stat HXTheFiles::eval(HXExecPoint &ep)
{
    return listing(ep, true, line, pos);
}

Exec_stat HXDirectories::eval(HXExecPoint &ep)
{
    return listing(ep, false, line, pos);
}

Exec_stat HXDiskSpace::eval(HXExecPoint &ep)
{
    ep.setnvalue(HXS_diskspace());
    return ES_NORMAL;
}

// Delegates to the protected constructor, through which a derived class supplies its own pair of
// error codes and keeps this parse and eval.
HXDrives::HXDrives() : HXDrives(PE_DRIVES_BADPARAM, EE_DRIVES_BADPARAM) {}

HXDrives::~HXDrives()
{
    // Still null when parse stored no parameter, and then the delete does nothing.
    delete param;
}

Parse_stat HXDrives::parse(HXScriptPoint &sp, Boolean the)
{
    // "the drives" takes nothing after it.
    if (the) {
        initpoint(sp);
        return PS_NORMAL;
    }
    if (get0or1param(sp, &param, false) != PS_NORMAL) {
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

bool HXDrives::list(HXExecPoint &ep)
{
    take(ep, HXS_getdrives());
    return true;
}

Exec_stat HXDrives::eval(HXExecPoint &ep)
{
    // Tested before the parameter is evaluated, so in secure mode the parameter's expression never
    // runs.
    if (refused(line, pos))
        return ES_ERROR;
    // The parameter's value lands in ep and list then overwrites it; only a failed evaluation
    // matters.
    if (param != nullptr && param->eval(ep) != ES_NORMAL) {
        HXeerror->add(evalerror, line, pos);
        return ES_ERROR;
    }
    // list is virtual: this one eval serves both the drives and the driverNames.
    return list(ep) ? ES_NORMAL : ES_ERROR;
}

HXDriverNames::HXDriverNames() : HXDrives(PE_DRIVERNAMES_BADPARAM, EE_DRIVERNAMES_BADPARAM) {}

bool HXDriverNames::list(HXExecPoint &ep)
{
    char *devices = HXS_getdevices();
    if (devices == nullptr) {
        char failure[32];
        // errno is read before any other call can change it. An errno of 13 gives "error 13"; the
        // longest int still fits the 32 bytes.
        snprintf(failure, sizeof failure, "error %d", errno);
        ep.clear();
        HXU_setresult(failure);
        return false;
    }
    take(ep, devices);
    return true;
}

HXSpecialFolderPath::HXSpecialFolderPath()
    : HXUnaryFunction(PE_SPECIALFOLDERPATH_BADPARAM, EE_SPECIALFOLDERPATH_BADPARAM)
{
}

Exec_stat HXSpecialFolderPath::eval(HXExecPoint &ep)
{
    if (refused(line, pos))
        return ES_ERROR;
    if (!evalsource(ep))
        return ES_ERROR;
    // A reference into ep, so the lookup has to be finished before take replaces ep's value.
    const HXString &name = ep.getsvalue();
    char *folder = HXS_getspecialfolder(name.getstring(), name.getlength());
    // A missing folder is no execution error: the script gets an empty value and finds the reason
    // in the result.
    HXU_setresult(folder == nullptr ? "folder not found" : nullptr);
    take(ep, folder);
    return ES_NORMAL;
}

HXLongFilePath::HXLongFilePath()
    : HXUnaryFunction(PE_LONGFILEPATH_BADPARAM, EE_LONGFILEPATH_BADSOURCE)
{
}

Exec_stat HXLongFilePath::eval(HXExecPoint &ep)
{
    // evalsource leaves the path in ep, and that value is already the answer.
    return evalsource(ep) ? ES_NORMAL : ES_ERROR;
}

HXShortFilePath::HXShortFilePath()
    : HXUnaryFunction(PE_SHORTFILEPATH_BADPARAM, EE_SHORTFILEPATH_BADSOURCE)
{
}

Exec_stat HXShortFilePath::eval(HXExecPoint &ep)
{
    return evalsource(ep) ? ES_NORMAL : ES_ERROR;
}

HXAliasReference::HXAliasReference()
    : HXUnaryFunction(PE_ALIASREFERENCE_BADPARAM, EE_ALIASREFERENCE_BADSOURCE)
{
}

Exec_stat HXAliasReference::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    const HXString &path = ep.getsvalue();
    const char *failure = nullptr;
    // In secure mode the link is never looked up; otherwise HXS_resolvealias can set failure to
    // the reason.
    char *target = HXnofiles ? nullptr
                             : HXS_resolvealias(path.getstring(), path.getlength(), failure);
    if (HXnofiles)
        failure = "file not found";
    // failure counts only when there is no target. This also comes before take, which frees
    // target.
    HXU_setresult(target == nullptr ? failure : nullptr);
    take(ep, target);
    return ES_NORMAL;
}

Exec_stat HXOpenFiles::eval(HXExecPoint &ep)
{
    // With no open files the loop does not run and this empty value is the answer.
    ep.clear();
    // i == 0 marks the first name, so that the return goes between names and not before the first.
    for (uint2 i = 0; i < HXnfiles; i++)
        if (!ep.concat(HXString(HXfiles[i].name), EC_RETURN, i == 0))
            return ES_ERROR;
    return ES_NORMAL;
}

Exec_stat HXTempName::eval(HXExecPoint &ep)
{
    // Secure mode makes no file, not even an empty one.
    const char *name = HXS_tmpnam(!HXnofiles);
    // Copied without take, which would delete[] a pointer this function was not given to free.
    if (name == nullptr || !ep.copysvalue(name, (uint4)strlen(name)))
        ep.clear();
    return ES_NORMAL;
}
