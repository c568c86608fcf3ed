// Nesting levels and the machine stack they live on.
#include "foundation/HXDepth.h"

#include <pthread.h>
#include <sys/resource.h>

#include "foundation/HXGlobals.h"

uint4 HXmaxdepth = HX_MAX_DEPTH;

namespace {

// Levels entered, by every holder of the thread that parses and runs scripts.
uint4 entered = 0;
// Levels refused, ever: a parse that saw one may succeed from a shallower level.
uint4 refused = 0;

// The lowest address and the size of the calling thread's stack, read once a thread.
struct Stackbounds {
    uintptr_t low;
    uintptr_t size;
};

const Stackbounds &bounds()
{
    thread_local const Stackbounds b = [] {
        Stackbounds s = {0, 0};
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
                s.low = (uintptr_t)addr;
                s.size = size;
            }
            pthread_attr_destroy(&attr);
        }
        if (s.size == 0) {
            // Without the thread's own figures: the limit from getrlimit, counted down from
            // here (8 MiB when there is none).
            struct rlimit rl;
            uintptr_t size = 8u << 20;
            if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
                size = (uintptr_t)rl.rlim_cur;
            uintptr_t at = (uintptr_t)__builtin_frame_address(0);
            s.size = size;
            s.low = at > size ? at - size : 0;
        }
        return s;
    }();
    return b;
}

uintptr_t here()
{
    return (uintptr_t)__builtin_frame_address(0);
}

} // namespace

HXDepth::~HXDepth()
{
    entered -= held;
}

bool HXDepth::enter()
{
    // The first level starts a region, which must find room for all its levels.
    uintptr_t need = entered == 0 ? reserve() : HX_STACK_SLACK;
    if (entered >= limit() || room() < need) {
        refused++;
        return false;
    }
    entered++;
    held++;
    return true;
}

uint4 HXDepth::depth()
{
    return entered;
}

uint4 HXDepth::refusals()
{
    return refused;
}

uint4 HXDepth::limit()
{
    // A region may take half the stack at most, so that a small stack still runs scripts.
    uintptr_t fit = bounds().size / 2 / HX_LEVEL_STACK;
    return fit < HXmaxdepth ? (uint4)fit : HXmaxdepth;
}

uintptr_t HXDepth::reserve()
{
    return (uintptr_t)limit() * HX_LEVEL_STACK + HX_STACK_SLACK;
}

uintptr_t HXDepth::room()
{
    uintptr_t at = here();
    uintptr_t low = bounds().low;
    return at > low ? at - low : 0;
}

uint4 HXDepth::clamprecursion(uint4 limit)
{
    uintptr_t ceiling = recursionceiling();
    return HXstackbase != nullptr && ceiling < limit ? (uint4)ceiling : limit;
}

uintptr_t HXDepth::recursionceiling()
{
    if (HXstackbase == nullptr)
        return 0;
    uintptr_t base = (uintptr_t)HXstackbase;
    uintptr_t low = bounds().low;
    uintptr_t total = base > low ? base - low : 0;
    return total > reserve() ? total - reserve() : 0;
}
