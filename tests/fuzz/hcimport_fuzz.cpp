// libFuzzer target for the HyperCard importer: every input is a file handed to it, plain,
// MacBinary or BinHex, seeded from the shared HyperCard stacks. A stack it builds is
// written as a stack file and read back, then destroyed with the one read back; the
// engine's stacks must be as they were.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcimport.h"
#include "system/HXSystem.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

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

// The stack as a stack file.
std::string write(HXStack *stack)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    std::string header("#!/bin/sh\n# Halvorix 2.4 stack\n");
    header.resize(255, '\0');
    std::string out = header + std::string("\x01\x02\x00\x00", 4);
    IO_stat stat = stack->save(&stream);
    fclose(file);
    if (stat != IO_NORMAL)
        abort();
    out.append(buffer, size);
    free(buffer);
    out.push_back('\0');
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (HXdispatcher == nullptr)
        init();
    HXString s((const char *)data, (uint4)size);
    IO_header *stream = HXS_fakeopen(s);
    HXStack *stack = nullptr;
    IO_stat stat = hc_import("/fuzz/input.stack", stream, stack);
    (void)HXS_close(stream);
    if ((stat == IO_NORMAL) != (stack != nullptr))
        __builtin_trap();
    if (stack != nullptr) {
        std::string saved = write(stack);
        HXdispatcher->destroystack(stack, true);
        HXString back(saved.data(), (uint4)saved.size());
        stream = HXS_fakeopen(back);
        HXStack *again = nullptr;
        if (HXdispatcher->readfile("/fuzz/again.hx", "again.hx", stream, again) != IO_NORMAL
            || again == nullptr || again == anchor)
            __builtin_trap();
        (void)HXS_close(stream);
        HXdispatcher->destroystack(again, true);
        anchor->setparent(HXdispatcher);
    }
    if (HXdispatcher->gethome() != anchor || anchor->next() != anchor)
        abort();
    HXeerror->clear();
    HXresult->clear();
    return 0;
}
