// The stack file commands: save, compact and revert.
#include "commands/HXStackCommands.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "objects/HXObject.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {

// Resolves a stack reference: the stack, or none after adding the code that applies.
HXStack *getstackref(HXExecPoint &ep, HXChunk *target, Exec_errors nocode, Exec_errors notcode,
                     uint2 line, uint2 pos)
{
    HXObject *optr = nullptr;
    uint4 part;
    if (!target->getobj(ep, optr, part, true) || optr == nullptr) {
        HXeerror->add(nocode, line, pos);
        return nullptr;
    }
    if (optr->gettype() != CT_STACK) {
        HXeerror->add(notcode, line, pos);
        return nullptr;
    }
    return static_cast<HXStack *>(optr);
}

} // namespace

// save

HXSave::HXSave() : target(nullptr), filename(nullptr) {}

HXSave::~HXSave()
{
    delete target;
    delete filename;
}

Parse_stat HXSave::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_SAVE_NOSTACK, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AS) == PS_NORMAL
        && sp.parseexp(false, true, &filename) != PS_NORMAL) {
        HXperror->add(PE_SAVE_BADFILEEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXSave::exec(HXExecPoint &ep)
{
    HXresult->clear(false);
    if (HXnofiles) {
        HXeerror->add(EE_SAVE_NOPERM, line, pos);
        return ES_ERROR;
    }
    HXStack *stack = getstackref(ep, target, EE_SAVE_NOTARGET, EE_SAVE_NOTASTACK, line, pos);
    if (stack == nullptr)
        return ES_ERROR;
    if (filename == nullptr) {
        stack->saveas(HXString());
        return ES_NORMAL;
    }
    if (filename->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_SAVE_BADFILEEXP, line, pos);
        return ES_ERROR;
    }
    char *name = ep.getsvalue().clone();
    stack->saveas(HXString(name));
    delete[] name;
    return ES_NORMAL;
}

// compact

HXCompact::HXCompact() : target(nullptr) {}

HXCompact::~HXCompact()
{
    delete target;
}

Parse_stat HXCompact::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_COMPACT_NOSTACK, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXCompact::exec(HXExecPoint &ep)
{
    HXStack *stack =
        getstackref(ep, target, EE_COMPACT_NOSTACK, EE_COMPACT_NOTASTACK, line, pos);
    if (stack == nullptr)
        return ES_ERROR;
    stack->compact();
    return ES_NORMAL;
}

// revert

Exec_stat HXRevert::exec(HXExecPoint &ep)
{
    HXStack *stack = HXstacks->gettop();
    if (stack == nullptr)
        return ES_NORMAL;
    uint2 mode = stack->getmode();
    HXRectangle r = stack->getrect();
    if (!HXdispatcher->ismainstack(stack))
        stack = static_cast<HXStack *>(stack->getparent());
    if (stack == HXdispatcher->gethome()) {
        HXeerror->add(EE_REVERT_HOME, line, pos);
        return ES_ERROR;
    }
    if (stack->getprop(0, P_FILE_NAME, ep, HXString(), false) != ES_NORMAL)
        return ES_ERROR;
    char *file = ep.getsvalue().clone();
    // A stack never saved, or whose file is gone, has nothing to go back to: it stays.
    if (*file == '\0' || !HXS_exists(file, true)) {
        delete[] file;
        return ES_NORMAL;
    }

    // Gone as a deleted stack goes, but without its messages, so that no name, list or
    // pointer finds it any more; freed by the main loop, since a handler of it may be
    // running now.
    {
        HXScoped locked(HXlockmessages, true);
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        stack->detach();
    }
    HXtodestroy->add(stack);

    HXStack *reloaded = HXdispatcher->findstackname(HXString(file));
    delete[] file;
    if (reloaded != nullptr)
        reloaded->openrect(r, mode == 0 ? 14 : mode);
    return ES_NORMAL;
}
