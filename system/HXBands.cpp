// The band threads.
#include "system/HXBands.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <vector>

uint4 HXS_processors(uint4 most)
{
    cpu_set_t set;
    // This fails when the kernel's processor mask is wider than cpu_set_t; one processor is then
    // the answer.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    int n = CPU_COUNT(&set);
    uint4 count = n < 1 ? 1 : (uint4)n;
    // With 8 allowed, a most of 6 gives 6 and a most of 0 still gives 1.
    return count < most ? count : most < 1 ? 1 : most;
}

void HXS_runbands(void *(*work)(void *), void *const *bands, uint4 n, size_t stacksize)
{
    std::vector<pthread_t> threads(n);
    std::vector<bool> started(n, false);
    // The helpers take no signals: the engine's handlers expect its own thread.
    sigset_t all, old;
    sigfillset(&all);
    // A new thread inherits its creator's mask, so the block must stand until the last
    // pthread_create.
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stacksize);
    for (uint4 k = 1; k < n; k++)
        started[k] = pthread_create(&threads[k], &attr, work, bands[k]) == 0;
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // started[0] is never set, so band 0 runs here, then each band whose thread failed, one after
    // another: no band may wait for a later one.
    for (uint4 k = 0; k < n; k++)
        if (!started[k])
            work(bands[k]);
    for (uint4 k = 0; k < n; k++)
        if (started[k])
            pthread_join(threads[k], nullptr);
}
