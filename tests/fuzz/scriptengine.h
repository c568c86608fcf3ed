// The engine started as `hx FILE` would start it, for targets that run scripts: a
// window-less screen whose abort key the clock presses at a deadline (waits return at once
// then), so that a loop that never ends is not a hang.
#ifndef HX_FUZZ_SCRIPTENGINE_H
#define HX_FUZZ_SCRIPTENGINE_H

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInit.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "system/HXSystem.h"

namespace fuzz {

class DeadlineScreen : public HXUIDC {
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

// Starts the engine over a script of one empty handler, in secure mode (`-f`: no files)
// when asked, with a value limit of maxvalue. The signals libFuzzer answers itself (the
// alarm of -timeout, the abort of a failed check or sanitizer report, an interrupt, a file
// grown too large, the requests to stop) go back to libFuzzer after: the engine takes them
// over when it starts and answers an alarm with nothing.
inline DeadlineScreen *startengine(bool secure, uint4 maxvalue)
{
    char path[] = "/tmp/hxfuzzXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return nullptr;
    const char script[] = "on startUp\nend startUp\n";
    bool written = write(fd, script, sizeof script - 1) == (ssize_t)(sizeof script - 1);
    close(fd);
    // What the scripts print goes nowhere: it is not what is tested.
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || dup2(null, 1) < 0)
        return nullptr;
    close(null);
    DeadlineScreen *screen = new DeadlineScreen;
    screen->deadline = HXS_time() + 60.0;
    HXscreen = screen;
    static char arg0[] = "hx", arg1[] = "-f";
    char *argv[] = {arg0, arg1, path, nullptr};
    if (!secure) {
        argv[1] = path;
        argv[2] = nullptr;
    }
    char *envp[] = {nullptr};
    const int signals[] = {SIGABRT, SIGALRM, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ};
    const size_t count = sizeof signals / sizeof signals[0];
    struct sigaction fuzzer[count];
    for (size_t i = 0; i < count; i++)
        sigaction(signals[i], nullptr, &fuzzer[i]);
    bool started = written && X_init(secure ? 3 : 2, argv, envp, nullptr);
    for (size_t i = 0; i < count; i++)
        sigaction(signals[i], &fuzzer[i], nullptr);
    unlink(path);
    HXU_setmaxvalue(maxvalue);
    return started && HXdefaultstackptr != nullptr ? screen : nullptr;
}

// What one input left (pending messages, errors, the result, the flags a script sets, the
// default stack) is cleared, so that it does not reach the next.
inline void resetengine(DeadlineScreen *screen, HXStack *stack)
{
    screen->cancelmessageobject(stack, nullptr);
    HXperror->clear();
    HXeerror->clear();
    HXresult->clear(true);
    HXquit = false;
    HXexitall = false;
    HXlockmessages = false;
    HXerrorlock = 0;
    HXdefaultstackptr = stack;
}

} // namespace fuzz

#endif
