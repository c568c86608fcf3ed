// The dispatcher's start-up.
//
// Start-up failures are reported here, on standard error with the program path, and make
// the whole start fail; loadfile itself prints nothing.
#include "stacks/HXDispatch.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXGlobals.h"
#include "foundation/HXInit.h"
#include "foundation/HXUtil.h"
#include "platform/host/HXSystem.h"
#include "stacks/HXStack.h"

static const char homename[] = "hxhome.hx";

HXDispatch::HXDispatch() : stacks(nullptr), startdir(nullptr), enginedir(nullptr)
{
    setname(strclone("dispatch"));
}

HXDispatch::~HXDispatch()
{
    while (stacks != nullptr) {
        HXStack *last = static_cast<HXStack *>(stacks->prev());
        last->HXDLlist::remove(stacks);
        delete last;
    }
    delete[] startdir;
    delete[] enginedir;
}

void HXDispatch::destroystack(HXStack *stack, Boolean needremove)
{
    if (needremove)
        stack->HXDLlist::remove(stacks);
    if (stack == HXtopstackptr)
        HXtopstackptr = stacks;
    if (stack == HXdefaultstackptr)
        HXdefaultstackptr = HXtopstackptr;
    // A playing audio clip's message stack is cleared here once audio clips exist.
    Boolean oldlock = HXlockmessages;
    HXlockmessages = true;
    delete stack;
    HXlockmessages = oldlock;
}

IO_stat HXDispatch::loadfile(const char *, HXStack *&stack)
{
    // No stack file can be read before the stack-file reader exists.
    stack = nullptr;
    return IO_ERROR;
}

IO_stat HXDispatch::startup(const char *stackname, const char *)
{
    delete[] startdir;
    startdir = HXS_getcurdir();
    delete[] enginedir;
    const char *slash = strrchr(HXcmd, '/');
    uint4 length = slash != nullptr ? (uint4)(slash - HXcmd) : 0;
    enginedir = new char[length + 1];
    memcpy(enginedir, HXcmd, length);
    enginedir[length] = '\0';

    if (X_standalone()) {
        // The appended stack is read by the stack-file reader, which does not exist yet.
        fprintf(stderr, "%s: Error reading file %s\n", HXcmd, HXcmd);
        return IO_ERROR;
    }
    const char *name = stackname != nullptr ? stackname : homename;
    HXStack *stack = nullptr;
    IO_stat stat = loadfile(name, stack);
    if (stat != IO_NORMAL) {
        // With "-w" the screen is opened and closed again for the watched window; the
        // screen comes with the platform layer.
        fprintf(stderr, "%s: Can't load stack or script %s\n", HXcmd, name);
        return stat;
    }
    // Not reached while loadfile reads nothing: the tools stack, "startUp" and opening the
    // first stack come with the stack object.
    return IO_ERROR;
}
