// What a child process writes, read by a script with `read from process ... until`: no
// overread, no hang, and in binary mode the reads, one after another, give what the
// child wrote, byte for byte.
//
// Input: the first byte picks the mode (bit 0: text), the terminator (bits 1-3) and whether
// it is given as a variable (bit 4); the rest, up to 16 KB, is what the child (`cat` of a
// file) writes. Reading to a return, a carriage return also ends a line and takes a line
// feed after it along: in binary mode that line feed is the one byte not handed over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "tests/fuzz/entropic.h"
#include "tests/fuzz/scriptengine.h"

namespace {

const size_t MAXWRITTEN = 16 * 1024;
// Terminators, as script expressions: one byte, line ends, two bytes, the end character.
const char *const terminators[] = {
    "return", "comma", "numToChar(13)", "\"ab\"", "numToChar(13) & numToChar(10)", "\"x\"",
    "numToChar(4)", "numToChar(0)",
};

fuzz::DeadlineScreen *screen = nullptr;
char written[] = "/tmp/hxprocreadXXXXXX";
char got[] = "/tmp/hxprocgotXXXXXX";

void removefiles()
{
    (void)unlink(written);
    (void)unlink(got);
}

bool start()
{
    int a = mkstemp(written), b = mkstemp(got);
    if (a < 0 || b < 0)
        return false;
    close(a);
    close(b);
    atexit(removefiles);
    return (screen = fuzz::startengine(false, 1 << 16)) != nullptr;
}

// What binary reads to the terminator hand over, together.
std::string handedover(const std::string &bytes, bool toreturn)
{
    if (!toreturn)
        return bytes;
    std::string s;
    for (size_t i = 0; i < bytes.size(); i++) {
        s += bytes[i];
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            i++;
    }
    return s;
}

std::string slurp(const char *path)
{
    std::string s;
    FILE *f = fopen(path, "rb");
    if (f == nullptr)
        return s;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        s.append(buffer, n);
    fclose(f);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = start();
    if (!ready || size < 1)
        return 0;
    const uint8_t how = data[0];
    std::string bytes((const char *)data + 1, std::min(size - 1, MAXWRITTEN));
    FILE *f = fopen(written, "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        abort();
    fclose(f);
    if (truncate(got, 0) != 0)
        abort();

    const bool text = how & 1;
    const std::string term = terminators[(how >> 1) & 7];
    std::string script = "on startUp\n  put \"cat " + std::string(written) + "\" into p\n";
    script += text ? "  open process p for text read\n" : "  open process p for binary read\n";
    if (how & 0x10)
        script += "  put " + term + " into t\n";
    script += "  repeat 40000\n    try\n      read from process p until "
              + (how & 0x10 ? std::string("t") : term)
              + "\n    catch e\n      exit repeat\n    end try\n"
                "    if it is empty then exit repeat\n    put it after g\n  end repeat\n"
                "  try\n    close process p\n  end try\n"
                "  put g into URL (\"binfile:" + std::string(got) + "\")\nend startUp\n";
    char *copy = new char[script.size() + 1];
    memcpy(copy, script.c_str(), script.size() + 1);

    HXStack *stack = HXdefaultstackptr;
    screen->deadline = HXS_time() + 5.0;
    if (!stack->setscript(copy))
        abort();
    (void)stack->message(HXstartupstring, nullptr, true, false);

    // What was read, in order: in binary mode the start of what was written (all of it,
    // unless the child's end came first), in text mode no more bytes than were written.
    std::string read = slurp(got);
    if (!text && handedover(bytes, ((how >> 1) & 7) == 0).compare(0, read.size(), read) != 0)
        abort();
    if (read.size() > bytes.size())
        abort();

    fuzz::resetengine(screen, stack);
    return 0;
}
