// The screen's input queries: the abort key, the pointer, the buttons, the modifier keys,
// the keys held down, clicks waiting in the queue.
//
// They read the state the source keeps up to date (pointer, buttons, key map) after taking
// what input is ready, and wait without dispatching where the answer must let pending
// messages run; user input stays queued for the next dispatching wait.
#include <algorithm>
#include <cstdio>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXMovingList.h"
#include "screen/HXEventSource.h"
#include "screen/HXEventTarget.h"
#include "screen/HXKeys.h"
#include "screen/HXScreenDC.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"

namespace {

// How often the abort key is looked for, in ticks.
const uint4 ABORT_CHECK_TICKS = 30;

} // namespace

Boolean HXScreenDC::abortkey()
{
    // A termination signal first, as without a screen.
    if (HXUIDC::abortkey())
        return true;
    // What the engine sends as it dispatches leaves the interrupt to its wait: the signal
    // stays, and Command-period waits in the queue for the wait to take it.
    Boolean engine = HXdispatchlevel != 0 && HXhandlerdepth < HXdispatchlevel;
    if (HXabortsignal && !engine) {
        HXabortsignal = 0;
        return true;
    }
    uint4 now = HXS_ticks();
    if (now < nextabortcheck)
        return false;
    nextabortcheck = now + ABORT_CHECK_TICKS;
    pump(0.0);
    while (!platform.empty()) {
        EventRecord e = platform.front();
        platform.pop_front();
        if (e.what == EV_HIGHLEVEL)
            continue;
        if (e.what == EV_UPDATE) {
            doredraw(e);
            continue;
        }
        if (e.what == EV_QUIT && HXhandlerdepth != 0) {
            endclosed();
            return true;
        }
        if (e.what == EV_KEYDOWN && (e.modifiers & HX_EVM_COMMAND) != 0
            && (e.message & 0xFF) == '.' && !engine) {
            if (HXallowinterrupts && !tg()->cantabort())
                return true;
            HXinterrupt = true;
            continue;
        }
        // Kept for later, in order; a press in a window's content is under way.
        if (e.what == EV_MOUSEDOWN && windowpart == WP_CONTENT)
            pressed = true;
        enqueue(e);
    }
    if (HXnsockets != 0)
        HXS_handle_sockets();
    return false;
}

bool HXScreenDC::closedinhandler() const
{
    return HXhandlerdepth != 0
           && std::any_of(platform.begin(), platform.end(),
                          [](const EventRecord &e) { return e.what == EV_QUIT; });
}

void HXScreenDC::endclosed()
{
    tg()->wquit();
    HXquit = true;
}

void HXScreenDC::querymouse(int2 &x, int2 &y)
{
    pump(0.0);
    x = (int2)pointerx;
    y = (int2)pointery;
}

uint2 HXScreenDC::querymods()
{
    if (lockmods)
        return HXmodifierstate;
    return HXS_evmodstomods(heldmods());
}

void HXScreenDC::setmouse(int2 x, int2 y)
{
    pointerx = x;
    pointery = y;
    if (source != nullptr)
        source->warp(x, y);
}

Boolean HXScreenDC::getmouse(uint2)
{
    real8 now = HXS_time();
    real8 rate = HXsyncrate / 1000.0;
    if (now - lastgetmouse < rate)
        wait(rate, false, false);
    else
        pump(0.0);
    lastgetmouse = now;
    return buttonsdown != 0;
}

Boolean HXScreenDC::getmouseclick(uint2)
{
    wait(0.0, false, true);
    HXEventnode *down = nullptr, *up = nullptr;
    for (HXEventnode *node : HXDL_ring(queue)) {
        const EventRecord &e = node->getevent();
        if (down == nullptr && e.what == EV_MOUSEDOWN) {
            down = node;
            setmods(e.modifiers);
            HXclickstackptr = HXmousestackptr;
            HXclicklocx = HXmousex;
            HXclicklocy = HXmousey;
            HXbuttonstate = e.message == 2 ? 2 : (e.modifiers & HX_EVM_CONTROL) != 0 ? 4 : 1;
        } else if (down != nullptr && e.what == EV_MOUSEUP) {
            up = node;
            setmods(e.modifiers);
            HXbuttonstate = 0;
            break;
        }
    }
    if (down == nullptr || up == nullptr)
        return false;
    down->remove(queue);
    delete down;
    up->remove(queue);
    delete up;
    // The press the queue held is over.
    pressed = false;
    return true;
}

void HXScreenDC::flushevents(uint2 kind)
{
    Boolean abort;
    handle(0.0, false, false, abort);
    Boolean deleted = true;
    while (queue != nullptr && deleted) {
        deleted = false;
        HXEventnode *node = queue;
        do {
            handle(0.0, false, false, abort);
            if (kind == 0 || node->getevent().what == kind) {
                node->remove(queue);
                delete node;
                deleted = true;
                break;
            }
            node = node->next();
        } while (queue != nullptr && node != queue);
    }
}

void HXScreenDC::getkeysdown(HXExecPoint &ep)
{
    ep.clear();
    pump(0.0);
    HXmodifierstate = querymods();
    bool shifted = (HXmodifierstate & (HX_MOD_SHIFT | HX_MOD_CAPSLOCK)) != 0;
    std::string list;
    for (uint2 code = 0; code < 127; code++) {
        if (!iskeydown(code))
            continue;
        // A key of another layout reports the character it typed.
        uint1 typed = source != nullptr ? source->heldcharacter(code) : 0;
        uint2 keysym = typed != 0 ? typed : HXS_keysym(code, shifted);
        if (keysym == 0)
            continue;
        if (!list.empty())
            list += ',';
        list += std::to_string(keysym);
    }
    if (!list.empty())
        ep.copysvalue(list.c_str(), (uint4)list.size());
}
