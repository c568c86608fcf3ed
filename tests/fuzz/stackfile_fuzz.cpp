// libFuzzer target for the stack-file reader: every input is read as a stack file, with a
// fixed header first when its first byte is even, so that most inputs reach the records.
// A main stack is loaded before, so no input is taken for a plain script; every stack an
// input gives is destroyed again, and the loaded one must come through untouched.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInit.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "platform/host/HXS_files.h"
#include "platform/host/HXSystem.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {

const char header[] = "#!/bin/sh\n# Halvorix 2.4 stack\n";

HXStack *anchor = nullptr;

void init()
{
    HXswapped = byte_swapped();
    HXperror = new HXError;
    HXeerror = new HXError;
    HXresult = new HXVariable(HXString("HXresult"));
    HXcmd = "hxfuzz";
    HXnoui = true;
    HXlockmessages = true;      // no script of an input runs
    HXscreen = new HXUIDC;
    HXstacks = new HXStacklist;
    HXtodestroy = new HXStacklist;
    HXdispatcher = new HXDispatch;
    anchor = new HXStack;
    anchor->setname(strclone("anchor"));
    anchor->setparent(HXdispatcher);
    HXdispatcher->appendstack(anchor);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (HXdispatcher == nullptr)
        init();
    std::string bytes;
    if (size > 0 && (data[0] & 1) == 0) {
        bytes.assign(header);
        bytes.resize(255, '\0');
        bytes.append((const char *)data + 1, size - 1);
    } else
        bytes.assign((const char *)data, size);
    HXString s(bytes.data(), (uint4)bytes.size());
    IO_header *stream = HXS_fakeopen(s);
    HXStack *stack = nullptr;
    IO_stat stat = HXdispatcher->readfile("/fuzz/input.hx", "input.hx", stream, stack);
    (void)HXS_close(stream);   // a memory image: nothing is written on closing
    if (HXstackkey != nullptr || HXisotranslate)
        abort();
    if (stat == IO_NORMAL && stack != nullptr && stack != anchor)
        HXdispatcher->destroystack(stack, true);
    if (HXdispatcher->gethome() != anchor || anchor->next() != anchor)
        abort();
    HXeerror->clear();
    HXresult->clear();
    return 0;
}
