// The stack object: its step of the message path and a script file as its script.
#include "stacks/HXStack.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXDebug.h"
#include "script/HXHandlerlist.h"
#include "stacks/HXDispatch.h"

HXStack::HXStack()
{
    state |= HX_STACK_KEYED;
}

HXStack::~HXStack()
{
    // The message box and the debugger may be this stack: they must not outlive it.
    HXB_forget(this);
    deleteobjects();
}

Exec_stat HXStack::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &key, Boolean effective)
{
    bool mainstack = parent == nullptr || parent->gettype() != CT_STACK;
    if (mainstack && (which == P_LONG_NAME || which == P_LONG_ID)) {
        const char *sname = getname() != nullptr ? getname() : "";
        uint4 size = (uint4)strlen(sname) + 9;
        char *buffer = ep.getbuffer(size);
        snprintf(buffer, size, "stack \"%s\"", sname);
        ep.setstrlen();
        return ES_NORMAL;
    }
    return HXObject::getprop(parid, which, ep, key, effective);
}

Exec_stat HXStack::handle(Handler_type htype, const HXString &mname, HXParameter *params,
                          Boolean passing, Boolean direct)
{
    // Making the window first, the externals, the dynamic path and the stacks in use join
    // this step with stack windows, externals, cards and libraries.
    Exec_stat stat = HXObject::handle(htype, mname, params, false, direct);
    if (!passing || (stat != ES_NOT_HANDLED && stat != ES_PASS))
        return stat;

    // A main stack under a home stack that no file gave passes straight to the dispatcher.
    HXObject *owner = parent;
    if (owner != nullptr && HXdispatcher != nullptr && owner == HXdispatcher->gethome()
        && !HXdispatcher->homeloaded() && HXdispatcher->ismainstack(this))
        owner = owner->getparent();
    if (owner == nullptr)
        return stat;
    Exec_stat ostat = owner->handle(htype, mname, params, true, direct);
    if (stat == ES_PASS && ostat == ES_NOT_HANDLED)
        ostat = ES_PASS;
    if (ostat == ES_ERROR && HXerrorptr == nullptr)
        HXerrorptr = this;
    return ostat;
}

bool HXStack::setscript(char *text)
{
    // Replacing the script under a running handler would free the tree it runs.
    assert(scriptdepth == 0);
    delete hlist;
    hlist = nullptr;
    delete[] script;
    script = text;
    setflag(true, OF_SCRIPT);
    hashandlers = 0;

    const char *program = HXcmd != nullptr ? HXcmd : "";
    // Parsed without the "scriptParsingError" report, which empties the parse-error list
    // before the first error's place could be printed.
    if (!parsescript(false)) {
        uint2 line, pos;
        HXperror->geterrorloc(line, pos);
        fprintf(stderr, "%s: Script parsing error at line %d, column %d\n", program, line, pos);
        HXperror->clear();
        return false;
    }
    if (hlist == nullptr || !hlist->hashandlers()) {
        fprintf(stderr, "%s: Script has no handlers\n", program);
        return false;
    }
    return true;
}
