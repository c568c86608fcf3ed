// How deep parsing and running a script may nest on the machine stack.
//
// The parser recurses as deep as a script nests expressions, calls, indexes and blocks, and
// running the parsed tree recurses as deep again. Each such level is entered through
// HXDepth: past HXmaxdepth levels, or with the machine stack nearly used up, a level is
// refused and the caller adds its parse or execution error instead of overflowing the
// stack. The levels of one handler's code are counted while it is parsed, so running it
// nests no deeper than that; a region that starts afresh (a handler call, a script parsed
// while another runs) must find room for a whole region: HX_LEVEL_STACK bytes a level.
#ifndef HX_DEPTH_H
#define HX_DEPTH_H

#include "system/HXDefs.h"
#include "system/HXLimits.h"

// The most machine stack one level takes, parsing or running, g++'s sanitizers included.
// clang's address sanitizer takes more: there the room check refuses a level before the
// count reaches its limit, which is still a clean error.
constexpr uint4 HX_LEVEL_STACK = 2048;
// Stack kept free below any region for the library, signal handlers and error reports.
constexpr uint4 HX_STACK_SLACK = 128 * 1024;

// HX_MAX_DEPTH; tests lower it.
extern uint4 HXmaxdepth;

class HXDepth {
    uint4 held;     // levels this holder entered, left when it goes

public:
    HXDepth() : held(0) {}
    ~HXDepth();
    HXDepth(const HXDepth &) = delete;
    HXDepth &operator=(const HXDepth &) = delete;

    // Enters one more level: false, entering nothing, past the limit or when the stack
    // cannot hold the rest of the region.
    [[nodiscard]] bool enter();

    // Levels entered by every holder.
    static uint4 depth();
    // Levels refused so far by every holder (it wraps, and is only compared).
    static uint4 refusals();
    // The levels a region may nest on this stack: HXmaxdepth, or fewer on a small stack.
    static uint4 limit();
    // The stack a region may need: limit() levels and the slack.
    static uintptr_t reserve();
    // Bytes of machine stack left below the caller's frame.
    static uintptr_t room();
    // The most stack, from HXstackbase down, that nested messages may use so that the
    // last of them still has reserve() below it; 0 without a stack base.
    static uintptr_t recursionceiling();
    // A "recursionLimit" lowered to recursionceiling() where that is known.
    static uint4 clamprecursion(uint4 limit);
};

#endif
