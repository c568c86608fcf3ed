// libFuzzer target for the stack-file reader: every input is read as a stack file, with a
// fixed header first when its first byte is even, so that most inputs reach the records.
// A main stack is loaded before, so no input is taken for a plain script (and any other
// may be a HyperCard stack, which is converted); every stack an
// input gives is destroyed again, and the loaded one must come through untouched. Every
// stack read is written, read back and written again: the two writes must be the same
// bytes, cards, groups and every control included, whatever version the input was written
// by.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInit.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

const char header[] = "#!/bin/sh\n# Halvorix 2.4 stack\n";

HXStack *anchor = nullptr;

void init()
{
    fuzz::initengine();
    fuzz::inittemplates();
    HXstacks = new HXStacklist;
    HXtodestroy = new HXStacklist;
    HXdispatcher = new HXDispatch;
    anchor = new HXStack;
    anchor->setname(strclone("anchor"));
    anchor->setparent(HXdispatcher);
    HXdispatcher->appendstack(anchor);
}

// The 255-byte header of the inputs that get one.
std::string fixedheader()
{
    std::string h(header);
    h.resize(255, '\0');
    return h;
}

// A stack file holding the stack as the writer writes it.
std::string write(HXStack *stack)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    std::string out = fixedheader() + std::string("\x01\x02\x00\x00", 4);
    IO_stat stat = stack->save(&stream);
    fclose(file);
    if (stat != IO_NORMAL)
        abort();
    out.append(buffer, size);
    free(buffer);
    out.push_back('\0');
    return out;
}

// Destroys a stack an input gave. A home stack owned the other main stacks: the engine
// never destroys one, so the anchor is given back to the dispatcher here.
void destroy(HXStack *stack)
{
    HXdispatcher->destroystack(stack, true);
    anchor->setparent(HXdispatcher);
}

// Reads a stack file; the stack, or none when it did not read.
HXStack *read(const std::string &bytes)
{
    HXString s(bytes.data(), (uint4)bytes.size());
    IO_header *stream = HXS_fakeopen(s);
    HXStack *stack = nullptr;
    IO_stat stat = HXdispatcher->readfile("/fuzz/input.hx", "input.hx", stream, stack);
    (void)HXS_close(stream);
    if (HXstackkey != nullptr || HXisotranslate)
        abort();
    return stat == IO_NORMAL ? stack : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (HXdispatcher == nullptr)
        init();
    std::string bytes;
    if (size > 0 && (data[0] & 1) == 0)
        bytes = fixedheader() + std::string((const char *)data + 1, size - 1);
    else
        bytes.assign((const char *)data, size);
    HXStack *stack = read(bytes);
    if (stack != nullptr && stack != anchor) {
        std::string once = write(stack);
        destroy(stack);
        HXStack *back = read(once);
        if (back == nullptr || back == anchor)
            __builtin_trap();
        std::string twice = write(back);
        destroy(back);
        fuzz::samewritings(once, twice);
    }
    if (HXdispatcher->gethome() != anchor || anchor->next() != anchor)
        abort();
    HXeerror->clear();
    HXresult->clear();
    return 0;
}
