// libFuzzer target for the stack-file reader: every input is read as a stack file, with a
// fixed header first when its first byte is even, so that most inputs reach the records.
// Each is written to a file and opened as a user's open does, through a window of a few KB
// that the larger seeds are many times over, so that its slides are fuzzed; the same file
// read through the engine's own window, which holds it whole, must give the same stack, or
// fail the same way. A main stack is loaded before, so no input is taken for a plain script (and
// any other may be a HyperCard stack, which is converted); every stack an
// input gives is destroyed again, and the loaded one must come through untouched. Every
// stack read is written, read back and written again: the two writes must be the same
// bytes, cards, groups and every control included, whatever version the input was written
// by.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInit.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "system/HXStream.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

const char header[] = "#!/bin/sh\n# Halvorix 2.4 stack\n";

HXStack *anchor = nullptr;

// The window the inputs slide through: a few pages, more than a slide keeps behind it.
const uint4 SMALLWINDOW = 16384;

// The file every input is written to, in a folder of its own made at the first input.
std::string folder, inputpath;

void removeinput()
{
    unlink(inputpath.c_str());
    rmdir(folder.c_str());
}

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
    const char *tmp = getenv("TMPDIR");
    std::string made = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp")
                       + "/hxfuzz.XXXXXX";
    if (mkdtemp(&made[0]) == nullptr)
        abort();
    folder = made;
    inputpath = folder + "/input.hx";
    atexit(removeinput);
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
// never destroys one, so the anchor is given back to the dispatcher here, and so is the
// place of a home, for the next read of the input and the inputs after it.
void destroy(HXStack *stack)
{
    HXdispatcher->destroystack(stack, true);
    anchor->setparent(HXdispatcher);
    HXdispatcher->setflag(false, HX_DISPATCH_HOME_LOADED);
}

// What a read gave: its status, the stack (none when it did not read) and the result.
struct Read {
    IO_stat stat;
    HXStack *stack;
    std::string result;
};

// Writes the bytes to the input's file and opens it as a stack through a window of the
// size given (0: the engine's own).
Read read(const std::string &bytes, uint4 window)
{
    int fd = open(inputpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()
        || close(fd) != 0)
        abort();
    HXS_setwindowsize(window);
    HXresult->clear();
    Read r;
    r.stack = nullptr;
    r.stat = HXdispatcher->loadfile(inputpath.c_str(), r.stack);
    if (HXstackkey != nullptr || HXisotranslate)
        abort();
    if (r.stat != IO_NORMAL)
        r.stack = nullptr;
    HXExecPoint ep;
    HXresult->eval(ep, false);
    ep.tos();
    r.result.assign(ep.getsvalue().getstring(), ep.getsvalue().getlength());
    return r;
}

// The stack of a read written, and destroyed unless it is the anchor; empty for none.
std::string written(const Read &r)
{
    if (r.stack == nullptr || r.stack == anchor)
        return std::string();
    std::string w = write(r.stack);
    destroy(r.stack);
    return w;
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
    Read whole = read(bytes, 0);
    std::string reference = written(whole);
    Read slid = read(bytes, SMALLWINDOW);
    std::string once = written(slid);
    if (slid.stat != whole.stat || slid.result != whole.result
        || (slid.stack == anchor) != (whole.stack == anchor)) {
        fprintf(stderr, "through the small window: %d \"%s\"%s; whole: %d \"%s\"%s\n",
                slid.stat, slid.result.c_str(), slid.stack == anchor ? " (the anchor)" : "",
                whole.stat, whole.result.c_str(), whole.stack == anchor ? " (the anchor)" : "");
        __builtin_trap();
    }
    fuzz::samewritings(reference, once);
    if (!once.empty()) {
        Read back = read(once, SMALLWINDOW);
        if (back.stack == nullptr || back.stack == anchor)
            __builtin_trap();
        std::string twice = written(back);
        fuzz::samewritings(once, twice);
    }
    if (HXdispatcher->gethome() != anchor || anchor->next() != anchor)
        abort();
    HXeerror->clear();
    HXresult->clear();
    return 0;
}
