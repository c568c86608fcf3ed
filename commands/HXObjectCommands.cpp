// The commands that make and remove objects.
#include "commands/HXObjectCommands.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "objects/HXSellist.h"
#include "script/HXChunk.h"
#include "script/HXScriptPoint.h"

HXDelete::HXDelete() : targets(nullptr) {}

HXDelete::~HXDelete()
{
    deletetargets(&targets);
}

Parse_stat HXDelete::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    return gettargets(sp, &targets, true);
}

Exec_stat HXDelete::exec(HXExecPoint &ep)
{
    if (targets == nullptr) {
        if (HXselected != nullptr)
            (void)HXselected->del();
        return ES_NORMAL;
    }
    // Targets go in turn; one that fails stops the command, what went before stays gone.
    for (HXChunk *t = targets; t != nullptr; t = t->getnext())
        if (!t->del(ep)) {
            HXeerror->add(EE_DELETE_BADTARGET, line, pos);
            return ES_ERROR;
        }
    return ES_NORMAL;
}
