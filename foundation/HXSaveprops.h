// The interface state of one message's run, the utilities' start-up and the random
// generator: the HXU_ interface-state family.
//
// The locks a script sets (lock screen, lock messages ...), the busy cursor, the interrupt
// flag and the drag speed belong to the run of one message. The main loop resets them after
// every wait, and every message delivered from the pending-message queue runs inside a
// save, reset and restore of them, so a timer's handler starts unlocked and the handler it
// interrupted finds its own locks again. The random generator is drand48, word for word:
// a given "randomSeed" gives the same sequence as srand48 and drand48 of the C library.
#ifndef HX_SAVEPROPS_H
#define HX_SAVEPROPS_H

#include "system/HXDefs.h"

class HXCard;
class HXObject;
class HXStack;
struct Cursor;

// The interface state: the lock forms and global properties of the same names.
extern uint2 HXlockscreen;          // "lockscreen": one per screen lock; no redraw above 0
extern Boolean HXwatchcursor;       // the busy cursor shows
extern Boolean HXlockerrors;        // "lockerrordialogs"
extern Boolean HXlockmoves;         // "lockmoves"
extern Boolean HXlockrecent;        // "lockrecent"
extern uint2 HXdragspeed;           // "dragspeed"
// Reset after every wait of the main loop, never saved.
extern Boolean HXlockcursor;        // "lockcursor": the script's cursor survives the reset
extern Boolean HXlockmenus;         // "lockmenus"
extern Cursor *HXcursor;            // the cursor a script set; none for the tool's

// "randomseed".
extern int4 HXrandomseed;

// The quarter circle of radius 32767 that rounded rectangles are drawn from, sampled every
// 9 degrees from 0 to 81: pair i holds trunc(32767 sin(9i)) and 32767 - trunc(32767 cos(9i)).
extern int2 HXquartercircle[10][2];

// One message's interface state, kept on the stack of whoever delivers the message.
struct HXSaveprops {
    uint2 lockscreen;
    uint2 errorlock;
    Boolean watchcursor;
    Boolean lockerrors;
    Boolean lockmessages;
    Boolean lockmoves;
    Boolean lockrecent;
    Boolean interrupt;
    uint2 dragspeed;
    HXCard *dynamiccard;
    HXObject *errorptr;
    HXObject *errordialogptr;
    Boolean exitall;
};

// Copies the interface state into sp, then takes the busy cursor down.
void HXU_saveprops(HXSaveprops &sp);
// Puts the state of sp back.
void HXU_restoreprops(const HXSaveprops &sp);
// A fresh state for the next run: every lock, the interrupt flag, the drag speed, the
// dynamic path and exit to top cleared. With cursor (after a wait of the main loop) the
// screen lock, the script's cursor (unless "lockcursor"), the busy cursor and "lockmenus"
// go too.
void HXU_resetprops(Boolean cursor);

// Shows the busy cursor over stack (none: the top stack, else the default stack) until the
// next reset; nothing while "lockcursor" is set. Long operations call it.
void HXU_watchcursor(HXStack *stack, Boolean force);

// The utilities' start-up, once: the quarter circle, and a seed from the time and the
// process id.
void HXU_init();

// Seeds the generator from HXrandomseed.
void HXU_srand();
// The next draw, in [0, 1).
real8 HXU_drand();
// A draw scaled to 0 ... n - 1 (n times HXU_drand, truncated).
int4 HXU_any(int4 n);

#endif
