// The interface state, the utilities' start-up and the random generator.
#include "foundation/HXSaveprops.h"

#include <unistd.h>

#include <cmath>
#include <ctime>

#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "script/HXHandler.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

uint2 HXlockscreen = 0;
Boolean HXwatchcursor = false;
Boolean HXlockerrors = false;
Boolean HXlockmoves = false;
Boolean HXlockrecent = false;
uint2 HXdragspeed = 0;
Boolean HXlockcursor = false;
Boolean HXlockmenus = false;
Cursor *HXcursor = nullptr;
int4 HXrandomseed = 0;
int2 HXquartercircle[10][2];

namespace {

// The drand48 generator: a 48-bit linear congruence.
const uint64_t RAND_MASK = ((uint64_t)1 << 48) - 1;
const uint64_t RAND_MULTIPLIER = 0x5DEECE66DULL;
const uint64_t RAND_ADDEND = 0xB;
uint64_t randstate = 0x330E;

// Added to the time and the process id for the start-up seed.
const uint4 SEED_CONSTANT = 0x48584C56;

// The stack whose window shows the cursor: the top stack, else the default stack.
HXStack *cursorstack()
{
    HXStack *top = HXstacks != nullptr ? HXstacks->gettop() : nullptr;
    return top != nullptr ? top : HXdefaultstackptr;
}

} // namespace

void HXU_saveprops(HXSaveprops &sp)
{
    sp.lockscreen = HXlockscreen;
    sp.errorlock = HXerrorlock;
    sp.watchcursor = HXwatchcursor;
    sp.lockerrors = HXlockerrors;
    sp.lockmessages = HXlockmessages;
    sp.lockmoves = HXlockmoves;
    sp.lockrecent = HXlockrecent;
    sp.interrupt = HXinterrupt;
    sp.dragspeed = HXdragspeed;
    sp.dynamiccard = HXdynamiccard;
    sp.errorptr = HXerrorptr;
    sp.errordialogptr = HXerrordialogptr;
    sp.exitall = HXexitall;
    HXwatchcursor = false;
}

void HXU_restoreprops(const HXSaveprops &sp)
{
    // What a run drew while it held the screen locked shows once the lock it found is back
    // to none.
    Boolean unlocked = HXlockscreen != 0 && sp.lockscreen == 0;
    HXlockscreen = sp.lockscreen;
    HXerrorlock = sp.errorlock;
    HXwatchcursor = sp.watchcursor;
    HXlockerrors = sp.lockerrors;
    HXlockmessages = sp.lockmessages;
    HXlockmoves = sp.lockmoves;
    HXlockrecent = sp.lockrecent;
    HXinterrupt = sp.interrupt;
    HXdragspeed = sp.dragspeed;
    HXdynamiccard = sp.dynamiccard;
    HXerrorptr = sp.errorptr;
    HXerrordialogptr = sp.errordialogptr;
    HXexitall = sp.exitall;
    if (unlocked && HXstacks != nullptr)
        HXstacks->redrawall(false);
}

void HXU_resetprops(Boolean cursor)
{
    if (cursor) {
        // The pending selection redraw comes with the selection list.
        if (HXwatchcursor || HXcursor != nullptr) {
            if (!HXlockcursor)
                HXcursor = nullptr;
            HXwatchcursor = false;
            HXStack *stack = cursorstack();
            if (stack != nullptr)
                stack->resetcursor(true);
        }
        if (HXlockscreen != 0) {
            // A lock the run left behind ends here: the default stack plays the effects
            // it queued, and every open stack shows what the lock held back.
            HXlockscreen = 0;
            if (HXdefaultstackptr != nullptr)
                (void)HXdefaultstackptr->flip(0);
            if (HXstacks != nullptr)
                HXstacks->redrawall(true);
        }
        if (HXlockmenus) {
            if (HXscreen != nullptr)
                HXscreen->updatemenubar(true);
            HXlockmenus = false;
        }
    }
    HXerrorlock = 0;
    HXlockrecent = false;
    HXlockmoves = false;
    HXlockmessages = false;
    HXlockerrors = false;
    HXerrordialogptr = nullptr;
    HXinterrupt = false;
    HXdragspeed = 0;
    HXsuppressmarquee = false;
    HXdynamiccard = nullptr;
    HXexitall = false;
}

void HXU_watchcursor(HXStack *stack, Boolean force)
{
    if (HXlockcursor)
        return;
    HXwatchcursor = true;
    if (stack == nullptr)
        stack = cursorstack();
    if (stack != nullptr)
        stack->resetcursor(force);
}

void HXU_init()
{
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 10; i++) {
        HXquartercircle[i][0] = (int2)(32767.0 * sin(i * pi / 20.0));
        HXquartercircle[i][1] = (int2)(32767 - (int4)(32767.0 * cos(i * pi / 20.0)));
    }
    // Unsigned sums wrap where a signed overflow would be undefined.
    HXrandomseed = (int4)((uint4)time(nullptr) + (uint4)getpid() + SEED_CONSTANT);
    HXU_srand();
}

void HXU_srand()
{
    randstate = ((uint64_t)(uint4)HXrandomseed << 16) | 0x330E;
}

real8 HXU_drand()
{
    randstate = (RAND_MULTIPLIER * randstate + RAND_ADDEND) & RAND_MASK;
    return (real8)randstate / (real8)((uint64_t)1 << 48);
}

int4 HXU_any(int4 n)
{
    return (int4)(n * HXU_drand());
}
