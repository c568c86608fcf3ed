// The event script reader on arbitrary bytes: it must never fail, overread or leak; every
// line it keeps holds values in range, and the input it makes goes through the screen.
//
// Snapshot lines are read but not run: their file names come from the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/HXGlobals.h"
#include "screen/HXEventScript.h"
#include "screen/HXKeys.h"
#include "screen/HXScreenDC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader reports bad lines: not into the fuzzer's own output.
    static FILE *quiet = fopen("/dev/null", "w");
    std::string text(reinterpret_cast<const char *>(data), size);
    HXEventScript script(text, "fuzz", quiet);
    HXScreenDC screen(32, 64, 64);
    screen.open();
    real8 last = 0.0;
    for (const HXEventScript::Step &s : script.getsteps()) {
        if (s.at < last || s.at > 86400.0 * 1e6)
            __builtin_trap();
        last = s.at;
        if (s.kind != HXEventScript::Step::RAW)
            continue;
        const HXRawEvent &e = s.raw;
        if (e.x < -32768 || e.x > 32767 || e.y < -32768 || e.y > 32767 || e.button < 1
            || e.button > 3 || e.code >= HX_NKEYCODES)
            __builtin_trap();
        screen.postraw(e);
    }
    // Dispatch what was posted, with no receiver: nothing may be followed that is not there.
    for (size_t i = 0; i < 4 && screen.countplatformevents() != 0; i++)
        screen.wait(0.0, true, false);
    HXquit = false;
    return 0;
}
