// Process functions over the system layer's process table.
#include "functions/HXProcessFunctions.h"

#include <cstdio>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtilText.h"
#include "system/HXProcess.h"
#include "script/HXVariable.h"

HXShell::HXShell() : HXUnaryFunction(PE_DELETEREGISTRY_BADPARAM, EE_SHELL_BADSOURCE) {}

Exec_stat HXShell::eval(HXExecPoint &ep)
{
    if (HXnofiles) {
        HXeerror->add(EE_SHELL_NOPERM, line, pos);
        return ES_ERROR;
    }
    if (!evalsource(ep) || ep.getformat() == VF_ARRAY || !ep.tos()) {
        HXeerror->add(EE_SHELL_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // This refers to the text inside ep, so ep must keep its value until the last use of command
    // in the error below. The output is therefore gathered in a string of its own.
    const HXString &command = ep.getsvalue();
    std::string output;
    int4 code = 0;
    HXS_Run run = HXS_runcmd(command.getstring(), command.getlength(), output, code);
    // Each failed outcome first adds the error for its cause, without a position. The common block
    // below then adds one with this function's line and position.
    switch (run) {
    case HXS_RUN_CANTSTART:
        HXeerror->add(EE_SHELL_BADCOMMAND, 0, 0, command);
        break;
    case HXS_RUN_ABORTED:
        HXeerror->add(EE_SHELL_ABORT, 0, 0);
        break;
    case HXS_RUN_TOOLONG:
        HXeerror->add(EE_VALUE_TOOLONG, 0, 0);
        break;
    case HXS_RUN_DONE:
        break;
    }
    if (run != HXS_RUN_DONE) {
        HXeerror->add(EE_SHELL_BADCOMMAND, line, pos);
        return ES_ERROR;
    }
    // The value is stored before the exit code, so a failure here leaves the result as it was. A
    // non-zero exit code does not fail the function; the script finds it in the result.
    if (!ep.copysvalue(output.data(), (uint4)output.size()))
        return ES_ERROR;
    if (HXresult != nullptr)
        HXresult->setnvalue(code);
    return ES_NORMAL;
}

Exec_stat HXOpenProcesses::eval(HXExecPoint &ep)
{
    IO_cleanprocesses();
    ep.clear();
    // Every entry is listed, so i == 0 is enough to mark the first line, which takes no separator
    // before it.
    for (uint2 i = 0; i < HXnprocesses; i++)
        if (!ep.concat(HXString(HXprocesses[i].name), EC_RETURN, i == 0))
            return ES_ERROR;
    return ES_NORMAL;
}

Exec_stat HXOpenProcessIds::eval(HXExecPoint &ep)
{
    IO_cleanprocesses();
    ep.clear();
    for (uint2 i = 0; i < HXnprocesses; i++) {
        // A process id printed as an int needs at most 11 characters and a NUL, which fits.
        char id[16];
        snprintf(id, sizeof id, "%d", (int)HXprocesses[i].pid);
        if (!ep.concat(HXString(id), EC_RETURN, i == 0))
            return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXPid::eval(HXExecPoint &ep)
{
    ep.setnvalue(HXS_getpid());
    return ES_NORMAL;
}
