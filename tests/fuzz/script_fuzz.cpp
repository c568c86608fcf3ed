// The script parser and evaluator on arbitrary text: each input becomes the script of the
// engine's plain-script stack and gets "startUp", as `hx FILE` would run it. It must never
// crash, overflow the stack or read out of bounds, whatever it nests or computes.
//
// The engine runs in secure mode, so no input touches the file system, with a value limit
// of 64 KiB, so that no input needs much memory or spends long on one value, and each input
// stops at the abort check after a tenth of a second (waits return at once then), so a loop
// that never ends is not a hang. Without the entropic schedule, whose weighing of every edge
// of every run took four fifths of the time, the fuzzer goes on at some hundred inputs a
// second.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtil.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "tests/fuzz/entropic.h"
#include "tests/fuzz/scriptengine.h"

namespace {

const real8 BUDGET = 0.1;               // seconds an input may run
const uint4 MAXVALUE = 1 << 16;         // bytes a value may hold
const size_t MAXINPUT = 64 * 1024;      // bytes of script

fuzz::DeadlineScreen *screen = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (screen = fuzz::startengine(true, MAXVALUE)) != nullptr;
    if (!ready || size > MAXINPUT)
        return 0;
    char *text = new char[size + 2];
    memcpy(text, data, size);
    text[size] = '\n';
    text[size + 1] = '\0';

    HXStack *stack = HXdefaultstackptr;
    screen->deadline = HXS_time() + BUDGET;
    if (stack->setscript(text))
        (void)stack->message(HXstartupstring, nullptr, true, false);   // errors are its own

    fuzz::resetengine(screen, stack);
    return 0;
}
