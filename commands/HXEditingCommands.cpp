// The editing commands.
#include "commands/HXEditingCommands.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "objects/HXCliplist.h"
#include "objects/HXObject.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

HXPasteCmd::HXPasteCmd() : it(nullptr) {}

HXPasteCmd::~HXPasteCmd()
{
    delete it;
}

Parse_stat HXPasteCmd::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    return getit(sp, it);
}

Exec_stat HXPasteCmd::exec(HXExecPoint &ep)
{
    HXObject *last = nullptr;
    uint4 before = HXeerror->getsvalue().getlength();
    if (HXclipboard == nullptr || !HXclipboard->paste(last)) {
        // Objects refused by a stack that cannot be modified (383) fail the command; an
        // empty clipboard only says so in the result.
        if (HXeerror->getsvalue().getlength() != before)
            return ES_ERROR;
        if (HXresult != nullptr)
            HXresult->sets(HXString("can't paste (empty clipboard or locked destination)"));
        return ES_NORMAL;
    }
    if (last != nullptr) {
        HXExecPoint id(ep);
        if (last->getprop(0, P_LONG_ID, id, HXString(), false) != ES_NORMAL
            || it->set(id, false) != ES_NORMAL)
            return ES_ERROR;
    }
    return ES_NORMAL;
}
