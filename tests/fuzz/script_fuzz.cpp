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
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInit.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "system/HXSystem.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "tests/fuzz/entropic.h"

namespace {

const real8 BUDGET = 0.1;               // seconds an input may run
const uint4 MAXVALUE = 1 << 16;         // bytes a value may hold
const size_t MAXINPUT = 64 * 1024;      // bytes of script

// The window-less screen, with an abort key that the clock presses.
class Screen : public HXUIDC {
public:
    real8 deadline = 0.0;
    Boolean abortkey() override { return HXS_time() > deadline; }
    Boolean wait(real8 seconds, Boolean dispatching, Boolean anyevent) override
    {
        real8 left = deadline - HXS_time();
        if (left <= 0.0)
            return true;
        return HXUIDC::wait(seconds < left ? seconds : left, dispatching, anyevent);
    }
};

Screen *screen = nullptr;

// The signals libFuzzer answers itself: the alarm of -timeout, the abort of a failed check
// or sanitizer report, an interrupt, a file grown too large and the requests to stop. The
// engine takes them over when it starts (it answers an alarm with nothing), so they go back
// to libFuzzer after.
const int FUZZER_SIGNALS[] = {SIGABRT, SIGALRM, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ};

// Starts the engine as `hx -f FILE` over a script of one empty handler.
bool start()
{
    char path[] = "/tmp/hxfuzzXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return false;
    const char script[] = "on startUp\nend startUp\n";
    bool written = write(fd, script, sizeof script - 1) == (ssize_t)(sizeof script - 1);
    close(fd);
    // What the scripts print goes nowhere: it is not what is tested.
    if (freopen("/dev/null", "w", stdout) == nullptr)
        return false;
    screen = new Screen;
    screen->deadline = HXS_time() + 60.0;
    HXscreen = screen;
    static char arg0[] = "hx", arg1[] = "-f";
    char *argv[] = {arg0, arg1, path, nullptr};
    char *envp[] = {nullptr};
    const size_t count = sizeof FUZZER_SIGNALS / sizeof FUZZER_SIGNALS[0];
    struct sigaction fuzzer[count];
    for (size_t i = 0; i < count; i++)
        sigaction(FUZZER_SIGNALS[i], nullptr, &fuzzer[i]);
    bool started = written && X_init(3, argv, envp, nullptr);
    for (size_t i = 0; i < count; i++)
        sigaction(FUZZER_SIGNALS[i], &fuzzer[i], nullptr);
    unlink(path);
    HXU_setmaxvalue(MAXVALUE);
    return started && HXdefaultstackptr != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = start();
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

    // What one input leaves must not reach the next.
    screen->cancelmessageobject(stack, nullptr);
    HXperror->clear();
    HXeerror->clear();
    HXresult->clear(true);
    HXquit = false;
    HXexitall = false;
    HXlockmessages = false;
    HXerrorlock = 0;
    HXdefaultstackptr = stack;
    return 0;
}
