// The screen's event wait and dispatch.
//
// Input flows in three steps. The source's raw input (postraw) updates the pointer, the
// buttons and the key map and posts platform events into the system queue (platform).
// One pass of the wait (handle) takes one of them, or makes up a mouse-moved event when the
// pointer left the 1 by 1 mouse region, or an update event for a window with something to
// draw, and dispatches it into calls on the event receiver. While a wait does not dispatch
// (a script is running) user input is kept in the screen's queue and replayed in order by
// the next dispatching wait.
//
// Blocking happens in one place, pump: poll on the wake pipe (signals write to it), the
// source's descriptor, the descriptor being read and the sockets' endpoints, for no longer
// than the source's next scripted input.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInputState.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "screen/HXEventSource.h"
#include "screen/HXEventTarget.h"
#include "screen/HXKeys.h"
#include "screen/HXScreenDC.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"

namespace {

const real8 TICK = 1.0 / 60.0;

} // namespace

uint4 HXS_ticks()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t t = (uint64_t)ts.tv_sec * 60 + (uint64_t)ts.tv_nsec * 60 / 1000000000;
    return (uint4)t;
}

HXEventTarget *HXScreenDC::tg()
{
    if (target != nullptr)
        return target;
    if (defaulttarget == nullptr)
        defaulttarget = new HXEventTarget;
    return defaulttarget;
}

void HXScreenDC::setsource(HXEventSource *s)
{
    delete source;
    source = s;
    // A new source shows nothing yet.
    pointershown = false;
    showpointer();
}

// The queue kept while not dispatching.

void HXScreenDC::enqueue(const EventRecord &e)
{
    HXEventnode *node = new HXEventnode(e);
    node->appendto(queue);
}

bool HXScreenDC::isidle() const
{
    if (!waitdispatching || HXwaitdepth != 1 || !platform.empty() || queue != nullptr)
        return false;
    // A timer or a message whose time has come is work the loop has still to do, however
    // late a loaded machine woke it.
    if (hasdue(HXS_time()))
        return false;
    // A pointer move or a window's redraw still to come is input not yet handled: the
    // wait makes events of them before it sleeps. Open menus follow the pointer themselves.
    if (menutracking ? pointerx != menux || pointery != menuy
                     : pointerx != mouseregionx || pointery != mouseregiony)
        return false;
    for (const drawable *w : windows)
        if (w->window->visible && !w->window->collapsed && !w->window->update.isempty())
            return false;
    return backdrop == nullptr || backdrop->window->update.isempty();
}

uint4 HXScreenDC::countqueued() const
{
    if (queue == nullptr)
        return 0;
    uint4 n = 0;
    for ([[maybe_unused]] const HXEventnode *node : HXDL_ring(queue))
        n++;
    return n;
}

const EventRecord *HXScreenDC::getqueued(uint4 index) const
{
    if (queue == nullptr)
        return nullptr;
    const HXEventnode *node = queue;
    for (uint4 i = 0; i < index; i++) {
        node = node->next();
        if (node == queue)
            return nullptr;
    }
    return &node->getevent();
}

// Raw input.

uint2 HXScreenDC::heldmods() const
{
    uint2 evmods = transientmods;
    for (uint2 code = 54; code < 60; code++)
        if (iskeydown(code))
            evmods |= HXS_modstoevmods(HXS_modkeybit(code));
    if (buttonsdown == 0)
        evmods |= HX_EVM_BUTTONUP;
    return evmods;
}

bool HXScreenDC::iskeydown(uint2 code) const
{
    return code < 128 && (keymap[code >> 3] & (1 << (code & 7))) != 0;
}

void HXScreenDC::postraw(const HXRawEvent &raw)
{
    EventRecord e = {EV_NULL, 0, HXS_ticks(), (int2)pointery, (int2)pointerx, 0};
    auto moveto = [&](int4 x, int4 y) {
        if (x == pointerx && y == pointery)
            return;
        pointerx = x;
        pointery = y;
        // The press or release comes after the move that brought the pointer there.
        EventRecord m = {EV_OS, OS_MOUSEMOVED, e.when, (int2)y, (int2)x, heldmods()};
        platform.push_back(m);
    };
    switch (raw.kind) {
    case HXRawEvent::MOVE:
        // Behind other input the move is an event of its own, so that what follows it
        // happens where the pointer went.
        if (!platform.empty())
            moveto(raw.x, raw.y);
        pointerx = raw.x;
        pointery = raw.y;
        showpointer();
        return;
    case HXRawEvent::DOWN:
        moveto(raw.x, raw.y);
        transientmods = raw.evmods;
        if (raw.button >= 1 && raw.button <= 16)
            buttonsdown |= (uint2)(1 << (raw.button - 1));
        e.what = EV_MOUSEDOWN;
        // The middle button is told apart; the others are the one button, held with
        // control or not.
        e.message = raw.button == 2 ? 2 : 0;
        break;
    case HXRawEvent::UP:
        moveto(raw.x, raw.y);
        if (raw.button >= 1 && raw.button <= 16)
            buttonsdown &= (uint2) ~(1 << (raw.button - 1));
        e.what = EV_MOUSEUP;
        e.message = raw.button == 2 ? 2 : 0;
        break;
    case HXRawEvent::KEYDOWN:
        if (raw.code < 128)
            keymap[raw.code >> 3] |= (uint1)(1 << (raw.code & 7));
        transientmods = raw.evmods;
        // Modifier keys change the state only; they post no key events.
        if (HXS_modkeybit(raw.code) != 0)
            return;
        e.what = EV_KEYDOWN;
        // A source that does not know the character leaves it to the keys held now.
        e.message = (raw.character != 0 ? raw.character : HXS_keychar(raw.code, heldmods()))
                    | (uint4)(raw.code & 0xFF) << 8;
        break;
    case HXRawEvent::KEYUP:
        if (raw.code < 128)
            keymap[raw.code >> 3] &= (uint1) ~(1 << (raw.code & 7));
        if (HXS_modkeybit(raw.code) != 0)
            return;
        e.what = EV_KEYUP;
        e.message = (raw.character != 0 ? raw.character : HXS_keychar(raw.code, heldmods()))
                    | (uint4)(raw.code & 0xFF) << 8;
        break;
    case HXRawEvent::WHEEL:
        e.what = EV_WHEEL;
        e.message = (uint4)raw.delta;
        break;
    case HXRawEvent::SUSPEND:
        e.what = EV_OS;
        e.message = OS_SUSPENDRESUME;
        break;
    case HXRawEvent::RESUME:
        e.what = EV_OS;
        e.message = OS_SUSPENDRESUME | 1;
        break;
    case HXRawEvent::EXPOSE:
        composited = false;
        return;
    case HXRawEvent::QUIT:
        e.what = EV_QUIT;
        break;
    case HXRawEvent::DESTROYED:
    case HXRawEvent::LOST: {
        // Nobody can see or answer the engine any more: it ends as a termination signal
        // ends it, whatever it is doing, its shutdown given the same time.
        const char *display = getenv("DISPLAY");
        char why[256];
        snprintf(why, sizeof why,
                 raw.kind == HXRawEvent::LOST ? "%s: Lost the connection to display %s"
                                              : "%s: The window on display %s was destroyed",
                 HXcmd != nullptr ? HXcmd : "hx", display != nullptr ? display : "");
        HXS_terminate(why);
        return;
    }
    }
    e.modifiers = heldmods();
    e.wherev = (int2)pointery;
    e.whereh = (int2)pointerx;
    // A pointer that moved and was not seen yet moves before this event.
    bool seen = pointerx == mouseregionx && pointery == mouseregiony;
    for (const EventRecord &p : platform)
        if (p.what == EV_OS && (p.message & 0xFF000000) == OS_MOUSEMOVED)
            seen = p.whereh == pointerx && p.wherev == pointery;
    if (!seen) {
        EventRecord m = {EV_OS, OS_MOUSEMOVED, e.when, (int2)pointery, (int2)pointerx,
                         e.modifiers};
        platform.push_back(m);
    }
    platform.push_back(e);
    if (raw.kind == HXRawEvent::UP || raw.kind == HXRawEvent::KEYUP)
        transientmods = 0;
    if (raw.kind == HXRawEvent::DOWN || raw.kind == HXRawEvent::UP)
        showpointer();
}

bool HXScreenDC::pump(real8 delay)
{
    real8 now = HXS_time();
    if (source != nullptr) {
        // Input already waiting goes before drawing, which then shows at most once a frame:
        // typing keeps up however long the screen takes to show.
        real8 t = source->timeuntil(now);
        bool ready = t == 0.0;
        if (!ready && source->getfd() >= 0) {
            struct pollfd p = {source->getfd(), POLLIN, 0};
            ready = poll(&p, 1, 0) > 0;
        }
        show(delay > 0.0 && !ready);
        // Asked again after drawing, which can read input off the display's connection.
        t = source->timeuntil(now);
        if (t >= 0.0 && t < delay)
            delay = t;
    } else if (delay > 0.0 && HXwakereadfd < 0 && HXnsockets == 0 && HXreadfd < 0)
        delay = std::min(delay, 0.05);
    if (!(delay >= 0.0))
        delay = 0.0;

    std::vector<struct pollfd> fds;
    // The system layer's self-pipe, which signals write to.
    if (HXwakereadfd >= 0)
        fds.push_back({HXwakereadfd, POLLIN, 0});
    if (source != nullptr && source->getfd() >= 0)
        fds.push_back({source->getfd(), POLLIN, 0});
    if (source != nullptr && source->getservicefd() >= 0)
        fds.push_back({source->getservicefd(), POLLIN, 0});
    if (HXreadfd >= 0)
        fds.push_back({HXreadfd, POLLIN, 0});
    size_t firstsocket = fds.size();
    std::vector<HXSocket *> watched;
    for (size_t i = 0; i < HXnsockets; i++) {
        HXSocket *s = HXsockets[i];
        short events = s == nullptr ? 0
                                    : (short)((HXS_watchread(s) ? POLLIN : 0)
                                              | (HXS_watchwrite(s) ? POLLOUT : 0));
        if (events != 0) {
            fds.push_back({s->endpoint, events, 0});
            watched.push_back(s);
        }
    }
    // A script may ask for any time at all: a day at most per poll, the wait loops on.
    int ms = delay > 86400.0 ? 86400000 : (int)std::ceil(delay * 1000.0);
    int n = poll(fds.data(), fds.size(), ms);
    bool woken = n < 0 && errno == EINTR;
    if (n > 0 && HXwakereadfd >= 0 && (fds[0].revents & POLLIN) != 0) {
        (void)HXS_drainwake();
        woken = true;
    }
    // A socket that became ready is served by the caller's next pass.
    for (size_t i = 0; n > 0 && i < watched.size(); i++)
        HXS_socketpolled(watched[i], fds[firstsocket + i].revents);
    for (size_t i = 0; i < fds.size(); i++)
        if (fds[i].revents != 0 && fds[i].fd != HXwakereadfd
            && (source == nullptr
                || (fds[i].fd != source->getfd() && fds[i].fd != source->getservicefd())))
            woken = true;
    if (source != nullptr) {
        HXRawEvent raw;
        now = HXS_time();
        while (source->next(*this, now, raw))
            postraw(raw);
    }
    return woken;
}

bool HXScreenDC::nextplatformevent(real8 sleep, EventRecord &e)
{
    real8 end = HXS_time() + (sleep > 0.0 ? sleep : 0.0);
    bool pumped = false;
    for (;;) {
        // An interrupt signal ends the wait before the input that came with it: that goes
        // to the next wait, after the main loop has cleared the signal.
        if (HXabortsignal)
            return false;
        if (!platform.empty()) {
            e = platform.front();
            platform.pop_front();
            return true;
        }
        if (pointerx != mouseregionx || pointery != mouseregiony) {
            e = {EV_OS, OS_MOUSEMOVED, HXS_ticks(), (int2)pointery, (int2)pointerx, heldmods()};
            return true;
        }
        for (drawable *w : windows)
            if (w->window->visible && !w->window->collapsed && !w->window->update.isempty()) {
                e = {EV_UPDATE, w->handle, HXS_ticks(), 0, 0, heldmods()};
                return true;
            }
        if (backdrop != nullptr && !backdrop->window->update.isempty()) {
            e = {EV_UPDATE, backdrop->handle, HXS_ticks(), 0, 0, heldmods()};
            return true;
        }
        if (HXquit)
            return false;
        real8 now = HXS_time();
        if (pumped && now >= end)
            return false;
        // A signal or a socket ends the sleep: the wait serves it and comes back.
        if (pump(end - now) && platform.empty())
            return false;
        pumped = true;
        if (HXS_time() >= end && platform.empty() && pointerx == mouseregionx
            && pointery == mouseregiony)
            return false;
    }
}

// The wait.

Boolean HXScreenDC::wait(real8 duration, Boolean dispatch, Boolean stoponevent)
{
    HXWaitcount counted;
    struct Dispatching {
        Boolean &flag;
        Boolean saved;
        Dispatching(Boolean &f, Boolean now) : flag(f), saved(f) { flag = now; }
        ~Dispatching() { flag = saved; }
    } dispatching(waitdispatching, dispatch);
    HXScoped level(HXdispatchlevel, dispatch ? HXhandlerdepth + 1 : HXdispatchlevel);
    real8 now = HXS_time();
    real8 end = waitend(now + (duration < 0.0 ? 0.0 : duration));
    Boolean aborted = false;
    do {
        real8 eventtime = end;
        Boolean delivered = handlepending(now, eventtime, dispatch);
        siguser();
        real8 sleep = delivered ? 0.0 : eventtime - now;
        Boolean handled = handle(sleep, dispatch, stoponevent, aborted);
        // Quitting ends every wait, the system layer's for a shell command too.
        if (HXquit) {
            aborted = true;
            break;
        }
        if (stoponevent && (handled || delivered))
            break;
        if (aborted)
            break;
        now = HXS_time();
    } while (now < end);
    return aborted || overtime();
}

Boolean HXScreenDC::handle(real8 sleep, Boolean dispatch, Boolean, Boolean &abort)
{
    abort = false;
    if (!dispatch && abortkey()) {
        abort = true;
        return true;
    }
    // A dispatching wait that a handler runs stops it as Command-period does.
    if (dispatch && HXabortsignal) {
        HXabortsignal = 0;
        abort = true;
        return true;
    }
    checkclipboard(false);
    Boolean sockets = false;
    if (HXnsockets != 0 && HXS_handle_sockets()) {
        sleep = 0.0;
        sockets = true;
    }
    EventRecord e;
    if (dispatch && queue != nullptr) {
        HXEventnode *node = queue;
        e = node->getevent();
        node->remove(queue);
        delete node;
    } else {
        cleardest();
        if (sleep < TICK)
            sleep = 0.0;
        if (!nextplatformevent(sleep, e))
            e = {EV_NULL, 0, HXS_ticks(), (int2)pointery, (int2)pointerx, heldmods()};
    }
    Boolean handled = dispatchevent(e, dispatch, abort);
    return handled || sockets;
}

Boolean HXScreenDC::dispatchevent(EventRecord &e, Boolean dispatch, Boolean &abort)
{
    HXeventtime = (uint4)((uint64_t)e.when * 1000 / 60);
    // A key or a click can paste: the clipboard's holder is asked as it comes, since word
    // that another program took the clipboard just before may not be here yet.
    if (dispatch && (e.what == EV_KEYDOWN || e.what == EV_AUTOKEY || e.what == EV_MOUSEDOWN
                     || e.what == EV_MOUSEUP))
        checkclipboard(true);
    switch (e.what) {
    case EV_NULL:
        return true;
    case EV_MOUSEDOWN: {
        Boolean handled = true;
        mousedown(e, dispatch, handled);
        return handled;
    }
    case EV_MOUSEUP:
        return mouseup(e, dispatch);
    case EV_KEYDOWN:
    case EV_AUTOKEY:
        keydown(e, dispatch, abort);
        return true;
    case EV_UPDATE:
        doredraw(e);
        return false;
    case EV_OS:
        setmods(e.modifiers);
        if ((e.message & 0xFF000000) == OS_MOUSEMOVED) {
            mfocus(&e, e.whereh, e.wherev, dispatch);
            return true;
        }
        if ((e.message & 0xFF000000) == OS_SUSPENDRESUME) {
            if ((e.message & 1) == 0)
                suspend(e);
            else
                resume();
            return true;
        }
        return false;
    case EV_WHEEL:
        // Wheel input waits with the rest while a script runs.
        if (!dispatch) {
            enqueue(e);
            return true;
        }
        if (HXmousestackptr != nullptr)
            tg()->wheel(HXmousestackptr, (int4)e.message < 0 ? XK_SCROLL_DOWN : XK_SCROLL_UP);
        return true;
    case EV_QUIT:
        tg()->wquit();
        HXquit = true;
        return true;
    default:
        return false;
    }
}

void HXScreenDC::setmods(uint2 evmods)
{
    HXmodifierstate = HXS_evmodstomods(evmods);
}

// Keys.

void HXScreenDC::keydown(EventRecord &e, Boolean dispatch, Boolean &abort)
{
    char key[2] = {(char)(e.message & 0xFF), '\0'};
    setmods(e.modifiers);
    if (key[0] == '.' && (e.modifiers & HX_EVM_COMMAND) != 0) {
        if (HXallowinterrupts && !tg()->cantabort())
            abort = true;
        else
            HXinterrupt = true;
    }
    if (!dispatch) {
        enqueue(e);
        return;
    }
    if (activewindow != nullptr && activewindow == tracedwindow())
        return;
    // A command key of an item in the menu bar chooses it.
    int2 menuid;
    uint2 item;
    if ((e.modifiers & HX_EVM_COMMAND) != 0 && tg()->menukeys(activewindow)
        && menukey(key[0], menuid, item)) {
        tg()->domenu(menus, menuid, item);
        return;
    }
    uint4 keysym = HXS_eventkeysym((uint1)key[0], (uint2)((e.message >> 8) & 0xFF), e.modifiers);
    tg()->wkdown(activewindow, key, keysym);
    tg()->wkup(activewindow, key, keysym);
}

// The mouse.

void HXScreenDC::mfocus(EventRecord *event, int2 x, int2 y, Boolean dispatch)
{
    if (!pressed && !grabbed) {
        drawable *w = nullptr;
        uint2 part = findwindow(x, y, w);
        windowpart = part;
        if (!(w == mousewindow && HXmousestackptr != nullptr && part == WP_CONTENT)) {
            if (dispatch && HXmousestackptr != nullptr && mousewindow != nullptr
                && mousewindow != tracedwindow())
                tg()->wmunfocus(mousewindow);
            if (activewindow != nullptr && activewindow->window->kind == WM_MODAL
                && w != activewindow) {
                // The mouse over other windows is ignored while a modal window is up.
                mousewindow = nullptr;
                HXmousestackptr = nullptr;
            } else {
                mousewindow = w;
                if (part == WP_CONTENT && w != nullptr) {
                    HXmousestackptr = w == backdrop ? nullptr : tg()->findstackd(w);
                    if (HXmousestackptr == nullptr && dispatch && w != tracedwindow())
                        tg()->enter(w);
                } else
                    HXmousestackptr = nullptr;
            }
        }
    }
    mouseregionx = x;
    mouseregiony = y;
    if (HXmousestackptr != nullptr && mousewindow != nullptr) {
        HXmousex = (int2)(x - mousewindow->window->rect.x);
        HXmousey = (int2)(y - mousewindow->window->rect.y + mousewindow->window->origin);
        if (mousewindow != tracedwindow()) {
            if (dispatch)
                tg()->wmfocus(mousewindow, HXmousex, HXmousey);
            else if (event != nullptr)
                enqueue(*event);
        }
    }
}

void HXScreenDC::trackpointer(int4 &x, int4 &y,
                              void (*step)(HXScreenDC &, drawable *, int4, int4), drawable *w)
{
    for (;;) {
        // A press replayed from the kept queue may have its release kept there too.
        for (HXEventnode *node : HXDL_ring(queue)) {
            if (node->getevent().what == EV_MOUSEUP) {
                x = node->getevent().whereh;
                y = node->getevent().wherev;
                node->remove(queue);
                delete node;
                if (step != nullptr)
                    step(*this, w, x, y);
                return;
            }
        }
        // The window closed under a handler: the caller ends the engine, the close kept.
        if (closedinhandler()) {
            x = pointerx;
            y = pointery;
            buttonsdown = 0;
            return;
        }
        auto up = std::find_if(platform.begin(), platform.end(),
                               [](const EventRecord &e) { return e.what == EV_MOUSEUP; });
        if (up != platform.end()) {
            x = up->whereh;
            y = up->wherev;
            // Moves and presses before the release belong to the tracking too.
            platform.erase(platform.begin(), up + 1);
            pointerx = x;
            pointery = y;
            if (step != nullptr)
                step(*this, w, x, y);
            return;
        }
        real8 now = HXS_time();
        // The button is up with no release to take, or nothing more will come: it counts
        // as released where the pointer is.
        if (HXquit || source == nullptr || buttonsdown == 0
            || (source->timeuntil(now) < 0.0 && source->getfd() < 0)) {
            x = pointerx;
            y = pointery;
            buttonsdown = 0;
            if (step != nullptr)
                step(*this, w, x, y);
            return;
        }
        pump(0.05);
        if (step != nullptr)
            step(*this, w, pointerx, pointery);
    }
}

namespace {

int4 dragstartx, dragstarty, dragwinx, dragwiny;

void dragstep(HXScreenDC &s, drawable *w, int4 x, int4 y)
{
    s.movewindow(w, (int2)(dragwinx + x - dragstartx), (int2)(dragwiny + y - dragstarty));
}

uint2 growminw, growminh, growmaxw, growmaxh;

void growstep(HXScreenDC &s, drawable *w, int4 x, int4 y)
{
    HXWindow *r = s.getwindowrecord(w);
    if (r == nullptr)
        return;
    int4 nw = std::clamp<int4>(x - r->rect.x, growminw, growmaxw);
    int4 nh = std::clamp<int4>(y - r->rect.y, growminh, growmaxh);
    s.sizewindow(w, (uint2)nw, (uint2)nh);
}

} // namespace

void HXScreenDC::mousedown(EventRecord &e, Boolean dispatch, Boolean &handled)
{
    handled = true;
    setmods(e.modifiers);
    if (mousewindow != nullptr && mousewindow == tracedwindow())
        return;
    if (!dispatch) {
        if (windowpart == WP_CONTENT) {
            pressed = true;
            enqueue(e);
        }
        return;
    }
    // A press begins anew where it lies: the flag that queuing it set would keep the
    // mouse window and part of the last position, and a press that goes to no content
    // (a title bar, a window behind a modal dialog) would never clear it.
    pressed = false;
    mfocus(&e, e.whereh, e.wherev, true);
    drawable *w = mousewindow;
    if (w == nullptr && windowpart == WP_MENUBAR) {
        int2 menuid;
        uint2 item;
        if (menuselect(e.whereh, e.wherev, menuid, item)) {
            // The clipboard may have changed hands while the menu was open.
            checkclipboard(true);
            tg()->domenu(menus, menuid, item);
        }
        return;
    }
    if (w == nullptr) {
        if (windowpart != WP_DESK && windowpart != WP_SYSTEM)
            beep();
        return;
    }
    HXWindow &r = *w->window;
    int4 x = e.whereh, y = e.wherev;
    switch (windowpart) {
    case WP_DRAG: {
        // A second quick press on the title bar collapses the window or expands it.
        uint4 since = (uint4)((uint64_t)(uint4)(e.when - lasttitletime) * 1000 / 60);
        bool twice = w == lasttitlewindow && since < HXdoubletime;
        lasttitlewindow = w;
        lasttitletime = e.when;
        if (twice && r.titleheight() != 0) {
            lasttitlewindow = nullptr;
            HXStack *s = tg()->findstackd(w);
            trackpointer(x, y, nullptr, nullptr);
            if (r.collapsed) {
                uniconifywindow(w);
                tg()->uniconify(s);
            } else {
                iconifywindow(w);
                tg()->iconify(s);
            }
            break;
        }
        if ((e.modifiers & HX_EVM_COMMAND) == 0
            && (activewindow == nullptr
                || (activewindow != w && activewindow->window->kind != WM_MODAL)))
            activatewindow(w);
        dragstartx = x;
        dragstarty = y;
        dragwinx = r.rect.x;
        dragwiny = r.rect.y;
        trackpointer(x, y, dragstep, w);
        tg()->configure(w);
        break;
    }
    case WP_GROW: {
        HXRectangle min, max;
        tg()->getminmax(tg()->findstackd(w), min, max);
        growminw = min.width;
        growminh = min.height;
        growmaxw = max.width;
        growmaxh = max.height;
        trackpointer(x, y, growstep, w);
        tg()->configure(w);
        break;
    }
    case WP_GOAWAY: {
        HXBox box = r.closebox();
        trackpointer(x, y, nullptr, nullptr);
        if (box.contains(x, y))
            tg()->wclose(w);
        break;
    }
    case WP_ZOOMIN:
    case WP_ZOOMOUT: {
        uint2 part = windowpart;
        HXBox box = r.zoombox();
        trackpointer(x, y, nullptr, nullptr);
        if (box.contains(x, y)) {
            dozoomwindow(w, part);
            tg()->configure(w);
        }
        break;
    }
    case WP_CONTENT: {
        uint2 button = e.message == 2 ? 2 : (e.modifiers & HX_EVM_CONTROL) != 0 ? 3 : 1;
        if (HXmousestackptr == nullptr) {
            if (w == backdrop) {
                char number[8];
                snprintf(number, sizeof number, "%u", button);
                tg()->cardmessage("mouseDownInBackdrop", number);
                pressbutton = button;
                pressed = true;
                HXbuttonstate = (uint2)(1 << (button - 1));
            }
            return;
        }
        drawable *front = nullptr;
        for (drawable *v : windows)
            if (v->window->visible) {
                front = v;
                break;
            }
        if (HXpointerfocus && front != nullptr && front->window->kind < 6 && w != activewindow)
            activatewindow(w);
        // This host is a current system: a click in an inactive window goes through.
        // A series is of one button: a quick press of another starts a new one.
        bool samebutton = button == pressbutton;
        pressed = true;
        pressbutton = button;
        HXbuttonstate = (uint2)(1 << (button - 1));
        uint4 interval = (uint4)((uint64_t)(uint4)(e.when - lastuptime) * 1000 / 60);
        if (samebutton && interval < HXdoubletime && std::abs(x - lastclickx) < HXdoubledelta
            && std::abs(y - lastclicky) < HXdoubledelta) {
            if (doubleclick) {
                doubleclick = false;
                tripleclick = true;
                tg()->wmdown(w, button);
                lastclickx = lastclicky = 0;
            } else {
                doubleclick = true;
                tg()->wdoubledown(w, button);
            }
        } else {
            HXclicklocx = (int2)(x - r.rect.x);
            HXclicklocy = (int2)(y - r.rect.y + r.origin);
            HXclickstackptr = HXmousestackptr;
            doubleclick = tripleclick = false;
            tg()->wmfocus(w, HXclicklocx, HXclicklocy);
            tg()->wmdown(w, button);
            lastclickx = x;
            lastclicky = y;
        }
        break;
    }
    default:
        break;
    }
}

Boolean HXScreenDC::mouseup(EventRecord &e, Boolean dispatch)
{
    if (windowpart != WP_CONTENT || mousewindow == nullptr || !pressed)
        return false;
    HXbuttonstate = 0;
    pressed = false;
    setmods(e.modifiers);
    int2 x = (int2)(e.whereh - mousewindow->window->rect.x);
    int2 y = (int2)(e.wherev - mousewindow->window->rect.y + mousewindow->window->origin);
    if (!dispatch)
        enqueue(e);
    else {
        if (x != HXmousex || y != HXmousey)
            tg()->wmfocus(mousewindow, x, y);
        if (mousewindow == backdrop) {
            char number[8];
            snprintf(number, sizeof number, "%u", pressbutton);
            tg()->cardmessage("mouseUpInBackdrop", number);
        } else if (doubleclick)
            tg()->wdoubleup(mousewindow, pressbutton);
        else
            tg()->wmup(mousewindow, pressbutton);
    }
    lastuptime = e.when;
    // Let go outside the window it pressed, the pointer shows what it is over.
    showpointer();
    return true;
}

void HXScreenDC::clearmdown(uint2 button)
{
    if (!pressed)
        return;
    HXbuttonstate = 0;
    pressed = false;
    tg()->wmup(mousewindow, button);
    showpointer();
}

// Activation, suspend and resume.

void HXScreenDC::activatewindow(drawable *w)
{
    w = checkwindow(w);
    if (w == nullptr)
        return;
    if (activewindow != nullptr && activewindow->window->kind == WM_MODAL
        && w->window->kind != WM_MODAL)
        return;
    cleardest();
    if (activewindow != nullptr) {
        tg()->wkunfocus(activewindow);
        if (!HXactivatepalettes)
            activewindow->window->hilited = false;
    }
    activewindow = w;
    cleardest();
    tofront(w);
    if (HXactivatepalettes && w->window->kind != WM_PALETTE) {
        if (w != lastactive) {
            w->window->hilited = true;
            if (lastactive != nullptr)
                lastactive->window->hilited = false;
            lastactive = w;
        }
    } else
        w->window->hilited = true;
    composited = false;
    tg()->wkfocus(activewindow);
}

void HXScreenDC::suspend(EventRecord &e)
{
    if (pressed)
        clearmdown((e.modifiers & HX_EVM_CONTROL) != 0 ? 3 : 1);
    if (grabbed) {
        // The open menu is told to close as if Escape was pressed.
        {
            HXScoped locked(HXlockmessages, true);
            tg()->wkdown(mousewindow, "\x1B", XK_ESCAPE);
            tg()->wkup(mousewindow, "\x1B", XK_ESCAPE);
        }
        grabbed = false;
        HXmousex = HXmousey = -1;
        tg()->wmfocus(mousewindow, -1, -1);
    }
    if (activewindow != nullptr) {
        tg()->wkunfocus(activewindow);
        activewindow->window->hilited = false;
        activewindow = nullptr;
    }
    if (lastactive != nullptr) {
        lastactive->window->hilited = false;
        lastactive = nullptr;
    }
    if (HXhidepalettes)
        for (drawable *w : windows)
            if (w->window->visible && w->window->kind == WM_PALETTE) {
                w->window->visible = false;
                hiddenpalettes.push_back(w);
            }
    composited = false;
    tg()->cardmessage("suspend", nullptr);
    mousewindow = nullptr;
}

void HXScreenDC::resume()
{
    drawable *front = nullptr;
    for (drawable *w : windows)
        if (w->window->visible) {
            front = w;
            break;
        }
    if (HXhidepalettes) {
        for (drawable *w : hiddenpalettes)
            w->window->visible = true;
        hiddenpalettes.clear();
    }
    tg()->cardmessage("resume", nullptr);
    if (lastactive != nullptr && front != nullptr && front != lastactive)
        front->window->hilited = false;
    else
        lastactive = front;
    if (lastactive != nullptr)
        lastactive->window->hilited = true;
    if (activewindow == nullptr && lastactive != nullptr) {
        activewindow = lastactive;
        tg()->wkfocus(activewindow);
    }
    composited = false;
}

// Updates.

void HXScreenDC::doredraw(EventRecord &update)
{
    drawable *w = static_cast<drawable *>(drawables.find(update.message));
    if (w == nullptr || w->window == nullptr)
        return;
    HXBox b = w->window->update.bounds();
    w->window->update.clear();
    composited = false;
    if (b.isempty())
        return;
    HXRectangle rect = {(int2)b.left, (int2)b.top, (uint2)(b.right - b.left),
                        (uint2)(b.bottom - b.top)};
    if (w == backdrop) {
        HXRGB c = HXRGB_make(backdropcolor.red >> 8, backdropcolor.green >> 8,
                             backdropcolor.blue >> 8);
        HXPort p(w->pixmap);
        p.fore = c;
        p.penmode = HXM_PATCOPY;
        p.paint(HXRegion(b));
        return;
    }
    tg()->redraw(w, rect);
}

drawable *HXScreenDC::tracedwindow()
{
    return tg()->gettracewindow();
}
