// The screen's event wait and dispatch: click series, keys, the wheel, suspend and
// resume, input kept while not dispatching, the window parts, the wake pipe, the pointer's
// cursor, and what an interrupt signal and the window's close end.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "foundation/HXExecPoint.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "objects/HXObject.h"
#include "system/HXSystem.h"
#include "tests/unit/screen/windowtest.h"

using windowtest::WindowScreenTest;
using Log = std::vector<std::string>;

namespace {

class ScreenEvents : public WindowScreenTest {};

TEST_F(ScreenEvents, ClickSeriesByTimeAndDistance)
{
    addwindow("w", 100, 100, 200, 150);
    taken();
    // Four quick presses: single, double, triple (a plain down), then a new series.
    for (int i = 0; i < 4; i++) {
        click(150, 150);
        run();
        if (i == 2) {
            EXPECT_TRUE(screen->istripleclick());
        }
    }
    EXPECT_EQ(taken(), (Log{"down w 1", "up w 1", "doubledown w 1", "doubleup w 1", "down w 1",
                            "up w 1", "down w 1", "up w 1"}));
    EXPECT_FALSE(screen->istripleclick());
    EXPECT_EQ(HXclicklocx, 50);
    EXPECT_EQ(HXclicklocy, 50);

    // The distance must be below the delta.
    struct {
        int4 dx;
        const char *second;
    } cases[] = {{3, "doubledown w 1"}, {4, "down w 1"}};
    for (const auto &c : cases) {
        newseries(160, 160);
        click(160 + c.dx, 160);
        run();
        Log l = taken();
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0], c.second) << "dx " << c.dx;
    }
    // Too late for a double click.
    HXdoubletime = 0;
    click(170, 170);
    click(170, 170);
    run();
    EXPECT_EQ(taken(), (Log{"down w 1", "up w 1", "down w 1", "up w 1"}));
}

TEST_F(ScreenEvents, ButtonNumbers)
{
    addwindow("w", 100, 100, 200, 150);
    // A control-click is button 3, the middle button 2, in a series or not.
    const struct {
        uint2 button, evmods, clicks;
        Log log;
    } cases[] = {
        {1, HX_EVM_CONTROL, 1, {"down w 3", "up w 3"}},
        {2, 0, 2, {"down w 2", "up w 2", "doubledown w 2", "doubleup w 2"}},
        {1, 0, 1, {"down w 1", "up w 1"}},
    };
    for (const auto &c : cases) {
        newseries(110, 110);
        for (uint2 i = 0; i < c.clicks; i++)
            click(150, 150, c.evmods, c.button);
        run();
        EXPECT_EQ(taken(), c.log) << c.button;
    }
}

// A series is of one button: a quick press of another one at the same place starts a new
// series, so that a middle click just after a click is a click of its own.
TEST_F(ScreenEvents, ClickSeriesKeepToOneButton)
{
    addwindow("w", 100, 100, 200, 150);
    newseries(110, 110);
    click(150, 150);
    click(150, 150, 0, 2);
    click(150, 150, 0, 2);
    click(150, 150, HX_EVM_CONTROL);
    click(150, 150, HX_EVM_CONTROL);
    run();
    EXPECT_EQ(taken(), (Log{"down w 1", "up w 1", "down w 2", "up w 2", "doubledown w 2",
                            "doubleup w 2", "down w 3", "up w 3", "doubledown w 3",
                            "doubleup w 3"}));
}

TEST_F(ScreenEvents, KeysWithModifiers)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    ASSERT_EQ(screen->getactivewindow(), w);
    struct {
        const char *name;
        uint2 evmods;
        const char *down;
    } cases[] = {
        {"a", 0, "kdown w 97 61"},
        {"a", HX_EVM_SHIFT, "kdown w 65 41"},
        {"a", HX_EVM_CONTROL, "kdown w 1 41"},
        {"return", 0, "kdown w 13 FF0D"},
        {"keypad5", HX_EVM_SHIFT, "kdown w 53 FFB5"},
        {"left", 0, "kdown w 28 FF51"},
        {"f5", 0, "kdown w 16 FFC2"},
    };
    for (const auto &c : cases) {
        taken();
        key(c.name, c.evmods);
        run();
        EXPECT_EQ(taken(), (Log{c.down, "kup w"})) << c.name;
    }
    // The modifier keys alone send nothing.
    key("shift");
    run();
    EXPECT_TRUE(taken().empty());
}

TEST_F(ScreenEvents, WheelGoesToTheStackUnderTheMouse)
{
    addwindow("w", 100, 100, 200, 150);
    post(HXRawEvent::MOVE, 150, 150);
    run();
    taken();
    for (int4 delta : {-1, 2}) {
        HXRawEvent e;
        e.kind = HXRawEvent::WHEEL;
        e.delta = delta;
        screen->postraw(e);
    }
    run();
    EXPECT_EQ(taken(), (Log{"wheel w FF1C", "wheel w FF1D"}));
    // Over the desk nothing receives it.
    post(HXRawEvent::MOVE, 600, 400);
    HXRawEvent e;
    e.kind = HXRawEvent::WHEEL;
    e.delta = -1;
    screen->postraw(e);
    run();
    EXPECT_TRUE(taken().empty());
}

TEST_F(ScreenEvents, SuspendAndResume)
{
    drawable *doc = addwindow("doc", 100, 100, 200, 150);
    drawable *pal = addwindow("pal", 400, 100, 100, 100, 4);
    EXPECT_TRUE(screen->getwindowrecord(doc)->hilited);
    EXPECT_TRUE(screen->getwindowrecord(pal)->hilited);
    taken();
    post(HXRawEvent::SUSPEND);
    run();
    EXPECT_EQ(taken(), (Log{"kunfocus pal", "card suspend"}));
    EXPECT_FALSE(screen->getwindowrecord(doc)->hilited);
    EXPECT_FALSE(screen->getwindowrecord(pal)->visible);      // palettes hide
    EXPECT_EQ(screen->getactivewindow(), nullptr);

    post(HXRawEvent::RESUME);
    run();
    EXPECT_EQ(taken(), (Log{"card resume", "kfocus doc"}));
    EXPECT_TRUE(screen->getwindowrecord(pal)->visible);
    EXPECT_TRUE(screen->getwindowrecord(doc)->hilited);
    EXPECT_EQ(screen->getactivewindow(), doc);
}

TEST_F(ScreenEvents, InputWaitsWhileAScriptRunsAndReplaysInOrder)
{
    addwindow("w", 100, 100, 200, 150);
    rec.quietfocus = false;
    taken();
    click(150, 160);
    key("b");
    run(0.02, false);
    EXPECT_TRUE(taken().empty());
    EXPECT_GE(screen->countqueued(), 3u);
    run(0.05, true);
    Log replayed;
    for (const std::string &l : taken())
        if (l.rfind("focus", 0) != 0 || replayed.empty())
            replayed.push_back(l);
    EXPECT_EQ(replayed, (Log{"focus w 50,60", "down w 1", "up w 1", "kdown w 98 62", "kup w"}));
    EXPECT_EQ(screen->countqueued(), 0u);
}

// Presses kept while a handler runs (by its interrupt check, by a wait without messages)
// come back where they lie: one on a title bar is no click in the content under the
// pointer before it, and one in a window behind a modal dialog, which goes nowhere,
// leaves the next click to the dialog.
TEST_F(ScreenEvents, KeptPressesLandWhereTheyLie)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    post(HXRawEvent::MOVE, 150, 160);
    run();
    taken();
    click(150, 90);
    EXPECT_FALSE(screen->abortkey());
    run();
    EXPECT_EQ(taken(), (Log{"configure w"}));
    click(150, 160);
    run();
    EXPECT_EQ(taken(), (Log{"down w 1", "up w 1"}));

    drawable *m = addwindow("m", 350, 100, 100, 80, WM_MODAL);
    post(HXRawEvent::MOVE, 150, 160);
    run();
    taken();
    click(150, 160);
    run(0.02, false);
    run();
    click(400, 140);
    run();
    EXPECT_EQ(taken(), (Log{"down m 1", "up m 1"}));
    (void)w;
    (void)m;
}

TEST_F(ScreenEvents, MouseClickTakesOnlyWholeClicks)
{
    addwindow("w", 100, 100, 200, 150);
    post(HXRawEvent::MOVE, 130, 140);
    run();
    post(HXRawEvent::DOWN, 130, 140);
    EXPECT_FALSE(screen->getmouseclick(0));
    uint4 queued = screen->countqueued();
    EXPECT_GE(queued, 1u);
    EXPECT_EQ(HXclicklocx, 30);
    EXPECT_EQ(HXclicklocy, 40);
    EXPECT_EQ(HXbuttonstate, 1);
    post(HXRawEvent::UP, 130, 140);
    EXPECT_TRUE(screen->getmouseclick(0));
    EXPECT_EQ(HXbuttonstate, 0);
    EXPECT_FALSE(screen->getmouseclick(0));
}

TEST_F(ScreenEvents, FlushEventsByKind)
{
    addwindow("w", 100, 100, 200, 150);
    post(HXRawEvent::MOVE, 130, 140);
    run();
    click(130, 140);
    click(130, 140);
    run(0.0, false);
    auto kinds = [&]() {
        std::string k;
        for (uint4 i = 0; i < screen->countqueued(); i++)
            k += std::to_string(screen->getqueued(i)->what);
        return k;
    };
    EXPECT_EQ(kinds(), "1212");
    screen->flushevents(2);
    EXPECT_EQ(kinds(), "11");
    screen->flushevents(0);
    EXPECT_EQ(kinds(), "");
}

TEST_F(ScreenEvents, KeysDownInCodeOrder)
{
    HXExecPoint ep;
    screen->getkeysdown(ep);
    EXPECT_TRUE(ep.getsvalue().getlength() == 0);
    key("shift", 0, true, false);
    key("a", 0, true, false);
    screen->getkeysdown(ep);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "65,65505");
    EXPECT_EQ(screen->querymods() & HX_MOD_SHIFT, HX_MOD_SHIFT);
    key("a", 0, false, true);
    key("shift", 0, false, true);
    screen->getkeysdown(ep);
    EXPECT_EQ(ep.getsvalue().getlength(), 0u);
    // Locked modifiers answer the stored state, whatever the keyboard holds.
    HXmodifierstate = HX_MOD_OPTION;
    screen->setlockmods(true);
    EXPECT_EQ(screen->querymods(), HX_MOD_OPTION);
    screen->setlockmods(false);
    EXPECT_EQ(screen->querymods(), 0);
}

TEST_F(ScreenEvents, PollingTheMouseLetsTheSyncRatePass)
{
    using clock = std::chrono::steady_clock;
    HXsyncrate = 40;
    EXPECT_FALSE(screen->getmouse(0));
    auto t0 = clock::now();
    post(HXRawEvent::DOWN, 10, 10);
    EXPECT_TRUE(screen->getmouse(0));   // asked again at once: waits the rate first
    EXPECT_GE(clock::now() - t0, std::chrono::milliseconds(40));
    HXsyncrate = 9;
}

TEST_F(ScreenEvents, SetMouseMovesThePointer)
{
    addwindow("w", 100, 100, 200, 150);
    screen->setmouse(130, 150);
    int2 x = 0, y = 0;
    screen->querymouse(x, y);
    EXPECT_EQ(x, 130);
    EXPECT_EQ(y, 150);
    // The next pass sees the pointer over the window.
    run();
    EXPECT_EQ(HXmousex, 30);
    EXPECT_EQ(HXmousey, 50);
    EXPECT_NE(HXmousestackptr, nullptr);
}

// Under a vertical origin the pointer and the click are in the window's own coordinates:
// the content's top row is the origin's.
TEST_F(ScreenEvents, PointerUnderAVerticalOrigin)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    screen->setwindoworigin(w, 24);
    screen->setmouse(130, 150);
    run();
    EXPECT_EQ(HXmousex, 30);
    EXPECT_EQ(HXmousey, 74);
    click(140, 100);
    run();
    EXPECT_EQ(HXclicklocx, 40);
    EXPECT_EQ(HXclicklocy, 24);
}

TEST_F(ScreenEvents, CommandPeriod)
{
    addwindow("w", 100, 100, 200, 150);
    // While a script runs, the abort key is looked for at most every 30 ticks.
    key(".", HX_EVM_COMMAND);
    EXPECT_TRUE(screen->abortkey());
    key(".", HX_EVM_COMMAND);
    EXPECT_FALSE(screen->abortkey());

    // Without interrupts allowed it only raises the interrupt flag.
    HXallowinterrupts = false;
    EventRecord e = {3, '.' | 47 << 8, 0, 0, 0, HX_EVM_COMMAND};
    Boolean abort = false;
    screen->dispatchevent(e, true, abort);
    EXPECT_FALSE(abort);
    EXPECT_TRUE(HXinterrupt);
}

TEST_F(ScreenEvents, WaitReturns)
{
    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    screen->wait(-1.0, true, false);
    EXPECT_LT(clock::now() - t0, std::chrono::milliseconds(500));
    // With stoponevent the first event handled ends the wait.
    addwindow("w", 100, 100, 200, 150);
    taken();
    key("a");
    t0 = clock::now();
    screen->wait(5.0, true, true);
    EXPECT_LT(clock::now() - t0, std::chrono::milliseconds(4000));
    EXPECT_EQ(taken(), (Log{"kdown w 97 61", "kup w"}));
    EXPECT_EQ(HXwaitdepth, 0);
}

// An interrupt signal stops a wait as Command-period does: the wait of a running handler,
// dispatching or not, ends at once, aborted, and takes the signal; the main loop's wait
// ends before the input that came with the signal, which the next wait dispatches. A quit
// ends a wait aborted, one that stops on an event too.
TEST_F(ScreenEvents, AnInterruptSignalOrAQuitStopsAWait)
{
    using clock = std::chrono::steady_clock;
    addwindow("w", 100, 100, 200, 150);
    taken();
    const struct {
        const char *name;
        Boolean dispatch;
        volatile sig_atomic_t *signal;
        Boolean *quit;
    } cases[] = {
        {"dispatching, a signal", true, &HXabortsignal, nullptr},
        {"not dispatching, a signal", false, &HXabortsignal, nullptr},
        {"dispatching, a quit", true, nullptr, &HXquit},
        {"not dispatching, a quit", false, nullptr, &HXquit},
    };
    for (const auto &c : cases)
        for (Boolean stoponevent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stoponevent ? ", stopping on an event" : ""));
            if (c.signal != nullptr)
                *c.signal = 1;
            if (c.quit != nullptr)
                *c.quit = true;
            auto t0 = clock::now();
            EXPECT_TRUE(screen->wait(5.0, c.dispatch, stoponevent));
            EXPECT_LT(clock::now() - t0, std::chrono::milliseconds(4000));
            EXPECT_EQ(HXabortsignal, 0);
            HXquit = false;
        }
    key("a");
    HXabortsignal = 1;
    screen->wait(5.0, true, true);
    EXPECT_TRUE(taken().empty());
    HXabortsignal = 0;
    screen->wait(5.0, true, true);
    EXPECT_EQ(taken(), (Log{"kdown w 97 61", "kup w"}));
}

// Where the engine dispatches (a dispatching wait, a modal stack opening) and no handler of
// its own runs, a check for the abort key leaves an interrupt to the wait: the signal stays
// and Command-period waits in the queue, for the wait to end aborted on it. A handler that
// started since takes them.
TEST_F(ScreenEvents, AnInterruptWaitsForTheWaitWhereTheEngineDispatches)
{
    addwindow("w", 100, 100, 200, 150);
    taken();
    // Command-period, looked for where the engine opens a modal stack, is kept for the wait.
    HXdispatchlevel = HX_DISPATCH_OPENING;
    HXhandlerdepth = 1;
    key(".", HX_EVM_COMMAND);
    EXPECT_FALSE(screen->abortkey());
    EXPECT_EQ(screen->countqueued(), 2u);   // the key and its release
    HXdispatchlevel = 0;
    HXhandlerdepth = 0;
    EXPECT_TRUE(screen->wait(5.0, true, true));
    EXPECT_EQ(taken(), (Log{"kdown w 46 2E", "kup w"}));

    const struct {
        uint4 level, depth;
        Boolean taken;
    } cases[] = {
        {0, 0, true},
        {0, 3, true},
        {1, 0, false},
        {1, 1, true},
        {3, 2, false},
        {3, 3, true},
        {HX_DISPATCH_OPENING, 1, false},
        {HX_DISPATCH_OPENING, 9, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.depth));
        HXdispatchlevel = c.level;
        HXhandlerdepth = c.depth;
        HXabortsignal = 1;
        EXPECT_EQ(screen->abortkey(), c.taken);
        EXPECT_EQ(HXabortsignal, c.taken ? 0 : 1);
    }
    HXabortsignal = 0;
    HXdispatchlevel = 0;
    HXhandlerdepth = 0;
}

// Closing the window while a handler runs ends the engine at once: the abort key that the
// handler looks for finds the close and quits.
TEST_F(ScreenEvents, ClosingTheWindowStopsARunningHandler)
{
    addwindow("w", 100, 100, 200, 150);
    taken();
    post(HXRawEvent::QUIT);
    HXhandlerdepth = 1;
    EXPECT_TRUE(screen->abortkey());
    HXhandlerdepth = 0;
    EXPECT_EQ(taken(), (Log{"quit"}));
    EXPECT_TRUE(HXquit);
    EXPECT_EQ(screen->countqueued(), 0u);
}

TEST_F(ScreenEvents, SignalWakesABlockedWait)
{
    // A source with nothing to say keeps the wait blocked in poll.
    screen->setsource(new HXEventScript("after 30 quit\n", "test"));
    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        raise(SIGUSR2);
    });
    HXS_initsignals();
    screen->wait(10.0, true, true);
    later.join();
    EXPECT_LT(clock::now() - t0, std::chrono::seconds(5));
    HXsigusr2 = 0;
}

// A source whose display's clipboard is asked by other programs: a pipe stands for its
// connection, and next answers what came.
class ServiceSource : public HXEventSource {
public:
    int ends[2] = {-1, -1};
    std::chrono::steady_clock::time_point answered{};
    ServiceSource() { EXPECT_EQ(pipe(ends), 0); }
    ~ServiceSource() override
    {
        close(ends[0]);
        close(ends[1]);
    }
    int getservicefd() const override { return ends[0]; }
    real8 timeuntil(real8) override { return -1.0; }
    bool next(HXScreenDC &, real8, HXRawEvent &) override
    {
        struct pollfd p = {ends[0], POLLIN, 0};
        char c;
        if (poll(&p, 1, 0) == 1 && read(ends[0], &c, 1) == 1)
            answered = std::chrono::steady_clock::now();
        return false;
    }
};

TEST_F(ScreenEvents, AnotherProgramsRequestWakesAWait)
{
    ServiceSource *source = new ServiceSource;
    screen->setsource(source);
    using clock = std::chrono::steady_clock;
    clock::time_point asked;
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        asked = clock::now();
        EXPECT_EQ(write(source->ends[1], "r", 1), 1);
    });
    screen->wait(3.0, true, false);
    later.join();
    ASSERT_NE(source->answered, clock::time_point{});
    // Answered as it came, not when the wait ended.
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    EXPECT_LT(duration_cast<milliseconds>(source->answered - asked).count(), 1500);
}

TEST_F(ScreenEvents, WindowParts)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    taken();
    // Dragging the title bar moves the window.
    post(HXRawEvent::DOWN, 150, 90);
    post(HXRawEvent::MOVE, 170, 95);
    post(HXRawEvent::UP, 180, 100);
    run();
    HXRectangle r;
    ASSERT_TRUE(screen->getwindowgeometry(w, r));
    EXPECT_EQ(r.x, 130);
    EXPECT_EQ(r.y, 110);
    EXPECT_EQ(taken(), (Log{"configure w"}));

    // The grow box resizes it.
    post(HXRawEvent::DOWN, 325, 255);
    post(HXRawEvent::UP, 360, 280);
    run();
    ASSERT_TRUE(screen->getwindowgeometry(w, r));
    EXPECT_EQ(r.width, 230);
    EXPECT_EQ(r.height, 170);
    EXPECT_EQ(taken(), (Log{"configure w"}));

    // The close box asks for the close only when released inside it.
    HXWindow *rec = screen->getwindowrecord(w);
    HXBox box = rec->closebox();
    post(HXRawEvent::DOWN, box.left + 2, box.top + 2);
    post(HXRawEvent::UP, box.left + 40, box.top + 2);
    run();
    EXPECT_TRUE(taken().empty());
    post(HXRawEvent::DOWN, box.left + 2, box.top + 2);
    post(HXRawEvent::UP, box.left + 3, box.top + 3);
    run();
    EXPECT_EQ(taken(), (Log{"close w"}));

    // Two quick presses on the title bar collapse the window, two more expand it.
    HXdoubletime = 250;
    taken();
    click(200, 95);
    click(200, 95);
    run();
    EXPECT_TRUE(rec->collapsed);
    click(200, 95);
    click(200, 95);
    run();
    EXPECT_FALSE(rec->collapsed);
    HXdoubletime = 0;

    // Zooming out fills the screen, zooming in puts it back.
    HXBox zoom = rec->zoombox();
    click(zoom.left + 2, zoom.top + 2);
    run();
    ASSERT_TRUE(screen->getwindowgeometry(w, r));
    EXPECT_TRUE(rec->zoomed);
    EXPECT_GT(r.width, 230);
    zoom = rec->zoombox();
    click(zoom.left + 2, zoom.top + 2);
    run();
    ASSERT_TRUE(screen->getwindowgeometry(w, r));
    EXPECT_EQ(r.width, 230);
    EXPECT_EQ(r.x, 130);
}

TEST_F(ScreenEvents, ClosingTheActiveWindowActivatesTheFrontDocument)
{
    drawable *a = addwindow("a", 10, 30, 100, 100);
    drawable *pal = addwindow("pal", 300, 30, 100, 100, 4);
    drawable *b = addwindow("b", 50, 60, 100, 100);
    drawable *menu = addwindow("menu", 200, 200, 50, 50, 7);
    EXPECT_EQ(screen->getactivewindow(), menu);
    taken();
    // A menu window closing activates nothing.
    screen->closewindow(menu);
    EXPECT_EQ(taken(), (Log{"kunfocus menu"}));
    EXPECT_EQ(screen->getactivewindow(), nullptr);
    screen->activatewindow(b);
    taken();
    screen->closewindow(b);
    EXPECT_EQ(taken(), (Log{"kunfocus b", "kfocus a"}));
    EXPECT_EQ(screen->getactivewindow(), a);
    (void)pal;
}

TEST_F(ScreenEvents, EventScriptRun)
{
    HXEventScript *script = new HXEventScript("# a run\n"
                                              "after 0.01 move 150 150\n"
                                              "click 150 150 shift\n"
                                              "after 0.01 key x command\n"
                                              "wheel -3\n"
                                              "bogus line\n"
                                              "down 1 2 button 9\n"
                                              "quit\n",
                                              "run");
    EXPECT_EQ(script->geterrors(), 2);
    screen->setsource(script);
    addwindow("w", 100, 100, 200, 150);
    taken();
    for (int i = 0; i < 100 && !HXquit; i++)
        run(0.01);
    EXPECT_TRUE(HXquit);
    EXPECT_EQ(taken(),
              (Log{"down w 1", "up w 1", "kdown w 120 78", "kup w", "wheel w FF1C", "quit"}));
}

// On a loaded machine a press and the snapshot after it fall due in one pump: the snapshot
// waits until the press has been taken and the main loop rests, or, when it never rests,
// until five seconds have passed.
TEST_F(ScreenEvents, SnapshotWaitsForTheInputBeforeIt)
{
    std::string file = testing::TempDir() + "hx-snap-order.png";
    unlink(file.c_str());
    HXEventScript script("down 10 10\nsnap " + file + "\n", "order");
    HXRawEvent raw;
    real8 late = HXS_time() + 5.0;
    while (script.next(*screen, late, raw))
        screen->postraw(raw);
    EXPECT_GT(screen->countplatformevents(), 0u);
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "the snapshot was taken before the press";
    for (int i = 0; i < 10 && screen->countplatformevents() > 0; i++)
        run(0.0);
    ASSERT_EQ(screen->countplatformevents(), 0u);
    EXPECT_FALSE(script.next(*screen, late + 4.0, raw));
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "taken outside the main loop's wait";
    EXPECT_FALSE(script.next(*screen, late + 5.5, raw));
    EXPECT_EQ(access(file.c_str(), F_OK), 0);
    unlink(file.c_str());
}

// A timer whose time has come is work the main loop has still to do, however late a loaded
// machine woke it: a snapshot due with it waits until it has run.
TEST_F(ScreenEvents, SnapshotWaitsForTheTimersDue)
{
    struct Probe : HXObject {
        HXScreenDC *screen = nullptr;
        HXEventScript *script = nullptr;
        std::string file;
        int runs = 0;
        bool whiledue = false, afterwards = false;
        void timer(const char *, HXParameter *) override
        {
            if (runs++ != 0)
                return;
            HXRawEvent raw;
            real8 now = HXS_time();
            screen->addtimer(this, HXinternalstring, 0);
            (void)script->next(*screen, now, raw);
            whiledue = access(file.c_str(), F_OK) == 0;
            screen->cancelmessageobject(this, nullptr);
            (void)script->next(*screen, now, raw);
            afterwards = access(file.c_str(), F_OK) == 0;
        }
    } probe;
    probe.screen = screen;
    probe.file = testing::TempDir() + "hx-snap-due.png";
    unlink(probe.file.c_str());
    HXEventScript script("snap " + probe.file + "\n", "due");
    probe.script = &script;
    screen->addtimer(&probe, HXinternalstring, 0);
    screen->wait(0.2, true, false);
    EXPECT_EQ(probe.runs, 1);
    EXPECT_FALSE(probe.whiledue) << "taken while a timer was due";
    EXPECT_TRUE(probe.afterwards);
    unlink(probe.file.c_str());
}

// A line that goes out late moves the lines after it along: the gaps stay as written.
TEST(EventScriptTiming, ALateLineMovesTheRestAlong)
{
    HXScreenDC screen(32, 64, 48);
    HXEventScript script("move 1 1\nafter 1 move 2 2\nafter 1 move 3 3\n", "late");
    HXRawEvent raw;
    real8 t = 1000.0;
    ASSERT_TRUE(script.next(screen, t, raw));
    EXPECT_EQ(raw.x, 1);
    ASSERT_TRUE(script.next(screen, t + 3.0, raw));
    EXPECT_EQ(raw.x, 2);
    EXPECT_FALSE(script.next(screen, t + 3.5, raw)) << "the third line kept its old time";
    EXPECT_NEAR(script.timeuntil(t + 3.5), 0.5, 1e-9);
    ASSERT_TRUE(script.next(screen, t + 4.0, raw));
    EXPECT_EQ(raw.x, 3);
}

// A text that is no event script stops the reading, with a message, where it shows: a
// line of 4,097 bytes, a text past 4 MB, the hundredth line that cannot be read. What was
// read before stays.
TEST(EventScriptReading, IsBounded)
{
    std::string quarter;
    for (int i = 0; i < 1 << 16; i++)
        quarter += "# a comment line of sixty-four bytes, as a long script has them\n";
    std::string bad;
    for (int i = 0; i < 150; i++)
        bad += "bogus\n";
    struct {
        const char *what;
        std::string text;
        size_t steps;
        int errors;
        const char *last;       // the last message
    } cases[] = {
        {"zeros", "move 1 2\n" + std::string(5000, '\0') + "\nquit\n", 1, 1,
         "t:2: event line longer than 4096 bytes: the rest is not read"},
        {"no end", "move 1 2\n" + std::string(4097, 'x'), 1, 1,
         "t:2: event line longer than 4096 bytes: the rest is not read"},
        {"longest line", "move 1 2\n# " + std::string(4094, 'x') + "\nquit\n", 2, 0, ""},
        {"long text", "move 1 2\n" + quarter + "quit\n", 1, 1,
         "t:65537: event script longer than 4194304 bytes: the rest is not read"},
        {"bad lines", "move 1 2\n" + bad + "quit\n", 1, 100,
         "t:101: too many lines that can't be read: the rest is not read"},
    };
    for (const auto &c : cases) {
        FILE *messages = tmpfile();
        ASSERT_NE(messages, nullptr);
        HXEventScript script(c.text, "t", messages);
        EXPECT_EQ(script.getsteps().size(), c.steps) << c.what;
        EXPECT_EQ(script.geterrors(), c.errors) << c.what;
        rewind(messages);
        std::string last;
        char line[256];
        while (fgets(line, sizeof line, messages) != nullptr)
            last = line;
        if (!last.empty())
            last.pop_back();
        EXPECT_EQ(last, c.last) << c.what;
        fclose(messages);
    }
}

} // namespace

// A source that shows the screen and counts how often it is shown.
class ShowingSource : public HXEventSource {
public:
    int presents = 0;
    real8 timeuntil(real8) override { return -1.0; }
    bool next(HXScreenDC &, real8, HXRawEvent &) override { return false; }
    bool shows() const override { return true; }
    void present(HXScreenDC &) override { presents++; }
};

TEST_F(ScreenEvents, DrawingManyTimesOverShowsOnceAFrame)
{
    ShowingSource *source = new ShowingSource;
    screen->setsource(source);
    drawable *w = addwindow("w", 100, 100, 200, 150);
    run();
    int before = source->presents;
    for (int i = 0; i < 20; i++)
        screen->flush(w);
    int flushed = source->presents;
    EXPECT_LE(flushed, before + 1);
    // What was held back shows when the engine waits, and nothing more after it.
    run();
    EXPECT_EQ(source->presents, flushed + 1);
    run();
    EXPECT_EQ(source->presents, flushed + 1);
}

// A source whose screen is slow to show and whose keys wait for the engine, one taken each
// time it looks: in the window system's queue (timeuntil says now) or unread on the
// display's connection (a pipe with a byte a key).
class WaitingKeysSource : public HXEventSource {
public:
    static constexpr real8 SHOWING = 0.1;
    bool onconnection;
    int keys = 0;
    int ends[2] = {-1, -1};
    int presents = 0;
    int whilewaiting = 0;       // presents while keys waited
    real8 lasttaken = 0.0;

    explicit WaitingKeysSource(bool connection) : onconnection(connection)
    {
        EXPECT_EQ(pipe(ends), 0);
    }
    void type(int n)
    {
        keys += n;
        for (int i = 0; onconnection && i < n; i++)
            EXPECT_EQ(write(ends[1], "k", 1), 1);
    }
    ~WaitingKeysSource() override
    {
        close(ends[0]);
        close(ends[1]);
    }
    int getfd() const override { return onconnection ? ends[0] : -1; }
    real8 timeuntil(real8) override { return keys > 0 && !onconnection ? 0.0 : -1.0; }
    bool next(HXScreenDC &screen, real8, HXRawEvent &e) override
    {
        if (keys == 0 || taken) {
            taken = false;
            return false;
        }
        char c;
        if (onconnection && read(ends[0], &c, 1) != 1)
            return false;
        taken = true;
        keys--;
        lasttaken = HXS_time();
        e = HXRawEvent();
        e.kind = HXRawEvent::KEYDOWN;
        bool shifted;
        EXPECT_TRUE(HXS_keycode("a", e.code, shifted));
        e.character = 'a';
        // The key's echo is drawn as it goes in.
        screen.flush(nullptr);
        return true;
    }
    bool shows() const override { return true; }
    void present(HXScreenDC &) override
    {
        presents++;
        if (keys > 0)
            whilewaiting++;
        std::this_thread::sleep_for(std::chrono::milliseconds((int)(SHOWING * 1000)));
    }

private:
    bool taken = false;         // one key a look
};

// Typing keeps up however slowly the screen shows: keys that wait go in before it shows
// again, which it does at most once in three times its showing takes. A stall of the
// machine lets more of those pass, so the bound grows with the time the keys took.
TEST_F(ScreenEvents, WaitingKeysGoInBeforeTheScreenShows)
{
    for (bool onconnection : {false, true}) {
        const char *where = onconnection ? "keys on the connection" : "keys in the queue";
        WaitingKeysSource *source = new WaitingKeysSource(onconnection);
        screen->setsource(source);
        addwindow("w", 100, 100, 200, 150);
        // Shown, so that the screen knows how long showing takes.
        run(0.05);
        ASSERT_GE(source->presents, 1) << where;
        source->presents = 0;
        source->type(10);
        real8 start = HXS_time();
        while (source->keys > 0 && HXS_time() < start + 60.0)
            run(0.5);
        EXPECT_EQ(source->keys, 0) << where;
        real8 took = source->lasttaken - start;
        int frames = 1 + (int)(took / (3.0 * WaitingKeysSource::SHOWING));
        EXPECT_LE(source->whilewaiting, frames) << where << ", in " << took << " s";
        // Once they are in, the screen shows.
        run(0.2);
        EXPECT_GT(source->presents, source->whilewaiting) << where;
        screen->setsource(nullptr);
    }
}

// A source that shows the screen and records the cursors it is told to show.
class PointerSource : public HXEventSource {
public:
    std::vector<Cursor> shown;
    real8 timeuntil(real8) override { return -1.0; }
    bool next(HXScreenDC &, real8, HXRawEvent &) override { return false; }
    bool shows() const override { return true; }
    void showcursor(const uint2 *data, const uint2 *mask, int2 hotx, int2 hoty) override
    {
        Cursor c = {};
        memcpy(c.data, data, sizeof c.data);
        memcpy(c.mask, mask, sizeof c.mask);
        c.hoth = hotx;
        c.hotv = hoty;
        shown.push_back(c);
    }
};

bool same(const Cursor &a, const Cursor *b)
{
    return b != nullptr && memcmp(&a, b, sizeof(Cursor)) == 0;
}

TEST_F(ScreenEvents, ThePointerShowsTheCursorOfWhatLiesUnderIt)
{
    PointerSource *source = new PointerSource;
    screen->setsource(source);
    drawable *a = addwindow("a", 100, 100, 200, 150);
    drawable *b = addwindow("b", 400, 100, 200, 150);
    run();
    const Cursor *arrow = HXcursors[1], *ibeam = HXcursors[9], *cross = HXcursors[7];
    screen->setcursor(a, HXcursors[9]);
    screen->setcursor(b, HXcursors[7]);
    struct {
        int4 x, y;
        const Cursor *shows;
    } cases[] = {
        {150, 150, ibeam},      // a's content
        {150, 90, arrow},       // its title bar
        {450, 150, cross},      // b's content
        {10, 400, arrow},       // the desk
        {299, 249, arrow},      // a's grow box
    };
    for (const auto &c : cases) {
        post(HXRawEvent::MOVE, c.x, c.y);
        ASSERT_FALSE(source->shown.empty());
        EXPECT_TRUE(same(source->shown.back(), c.shows)) << c.x << "," << c.y;
    }

    // Moves that change nothing tell the source nothing, nor does a cursor given to a
    // window that the pointer is not over.
    post(HXRawEvent::MOVE, 150, 150);
    size_t told = source->shown.size();
    for (int i = 0; i < 50; i++)
        post(HXRawEvent::MOVE, 120 + i, 130 + i);
    screen->setcursor(b, HXcursors[13]);
    run();
    EXPECT_EQ(source->shown.size(), told);
    // A cursor given to the window under the pointer shows at once.
    screen->setcursor(a, HXcursors[14]);
    EXPECT_TRUE(same(source->shown.back(), HXcursors[14]));
    screen->setcursor(a, HXcursors[9]);

    // A press in the content keeps its cursor wherever the pointer goes until let go.
    post(HXRawEvent::DOWN, 150, 150);
    run();
    post(HXRawEvent::MOVE, 10, 400);
    EXPECT_TRUE(same(source->shown.back(), ibeam));
    post(HXRawEvent::UP, 10, 400);
    run();
    EXPECT_TRUE(same(source->shown.back(), arrow));

    // A cursor freed while it shows gives way to the arrow.
    drawable *image = screen->createpixmap(16, 16, 1, false);
    drawable *mask = screen->createpixmap(16, 16, 1, false);
    mask->pixmap->setpixel(3, 3, 1);
    Cursor *made = screen->createcursor(mask, image, 16, 16, 1, 1, nullptr, 0);
    ASSERT_NE(made, nullptr);
    post(HXRawEvent::MOVE, 150, 150);
    screen->setcursor(a, made);
    EXPECT_TRUE(same(source->shown.back(), made));
    screen->freecursor(made);
    EXPECT_TRUE(same(source->shown.back(), arrow));

    // A window closed under the pointer leaves what lies below it.
    post(HXRawEvent::MOVE, 450, 150);
    EXPECT_TRUE(same(source->shown.back(), HXcursors[13]));
    screen->closewindow(b);
    screen->show(true);
    EXPECT_TRUE(same(source->shown.back(), arrow));
}

// Resetting the cursors makes each numbered one from the image of its number when a stack
// has one, the built-in ones too, and from its standard shape otherwise; what showed the
// old cursor of a number, the pointer, a script's cursor and the default one, shows the
// new one at once.
TEST_F(ScreenEvents, ResetCursorsTakesTheImagesOfTheirNumbers)
{
    struct Images : windowtest::Recorder {
        HXScreenDC *screen = nullptr;
        std::vector<uint4> asked;
        Cursor *imagecursor(uint4 id) override
        {
            asked.push_back(id);
            if (id != 9 && id != 16)
                return nullptr;
            // A 16 by 16 image with one pixel in its mask at id, id.
            drawable *image = screen->createpixmap(16, 16, 1, false);
            drawable *mask = screen->createpixmap(16, 16, 1, false);
            mask->pixmap->setpixel(id % 16, id % 16, 1);
            return screen->createcursor(mask, image, 16, 16, 1, 1, nullptr, 0);
        }
    } images;
    images.names = rec.names;
    PointerSource *source = new PointerSource;
    screen->setsource(source);
    drawable *a = addwindow("a", 100, 100, 200, 150);
    images.names[a] = "a";
    images.stacks = rec.stacks;
    images.screen = screen;
    screen->setcursor(a, HXcursors[9]);
    post(HXRawEvent::MOVE, 150, 150);
    run();
    const Cursor standard9 = *HXcursors[9], standard13 = *HXcursors[13];
    HXcursor = HXcursors[16];
    HXdefaultcursor = HXcursors[9];
    screen->settarget(&images);
    screen->resetcursors();
    screen->settarget(&rec);
    std::vector<uint4> all;
    for (uint4 i = 1; i <= 25; i++)
        all.push_back(i);
    EXPECT_EQ(images.asked, all);
    for (uint2 id : {9, 16}) {
        ASSERT_NE(HXcursors[id], nullptr);
        for (int k = 0; k < 16; k++)
            EXPECT_EQ(HXcursors[id]->mask[k], k == id % 16 ? 0x8000 >> (id % 16) : 0)
                << id << " row " << k;
    }
    EXPECT_TRUE(same(standard13, HXcursors[13]));
    EXPECT_FALSE(same(standard9, HXcursors[9]));
    EXPECT_TRUE(same(source->shown.back(), HXcursors[9]));
    EXPECT_EQ(HXcursor, HXcursors[16]);
    EXPECT_EQ(HXdefaultcursor, HXcursors[9]);
    // Without the images the standard shapes come back.
    screen->resetcursors();
    EXPECT_TRUE(same(standard9, HXcursors[9]));
    EXPECT_TRUE(same(source->shown.back(), HXcursors[9]));
    EXPECT_EQ(HXcursor, HXcursors[16]);
    HXcursor = nullptr;
    HXdefaultcursor = nullptr;
}

// A source that feeds raw input it was given, as a display would while the menus track.
class FeedSource : public PointerSource {
public:
    std::deque<HXRawEvent> feed;
    std::vector<size_t> pending;    // how much of the feed was left at each cursor shown
    void showcursor(const uint2 *data, const uint2 *mask, int2 hotx, int2 hoty) override
    {
        PointerSource::showcursor(data, mask, hotx, hoty);
        pending.push_back(feed.size());
    }
    real8 timeuntil(real8) override { return feed.empty() ? -1.0 : 0.0; }
    bool next(HXScreenDC &, real8, HXRawEvent &e) override
    {
        if (feed.empty())
            return false;
        e = feed.front();
        feed.pop_front();
        return true;
    }
};

TEST_F(ScreenEvents, TheMenusShowTheArrowOverWindows)
{
    struct Bar : windowtest::Recorder {
        void updatemenubar(HXMenulist &menus, Boolean) override
        {
            if (menus.getmenu(2) != nullptr)
                return;
            HXMenu *m = menus.newmenu(2, "File");
            menus.addmenuitemsandsubmenu(2, m, "One\nTwo\nThree\nFour\nFive\nSix", false, false);
            menus.appendtobar(2);
            list = &menus;
        }
        HXMenulist *list = nullptr;
    } bar;
    bar.names = rec.names;
    screen->settarget(&bar);
    screen->updatemenubar(false);
    ASSERT_NE(bar.list, nullptr);
    FeedSource *source = new FeedSource;
    screen->setsource(source);
    drawable *a = addwindow("a", 2, 50, 300, 200);
    bar.names[a] = "a";
    bar.stacks[a] = reinterpret_cast<HXStack *>(&tokens[0]);
    run();
    screen->setcursor(a, HXcursors[7]);
    HXFontStruct *font = HXS_newfont(0, 12, 0);
    std::vector<HXBox> titles = HXMenubarview::titleboxes(*bar.list, font, 640);
    HXS_freefont(font);
    const std::vector<int2> &order = bar.list->getbar();
    size_t file = (size_t)(std::find(order.begin(), order.end(), 2) - order.begin());
    ASSERT_LT(file, titles.size());
    int4 x = titles[file].left + 10;
    post(HXRawEvent::MOVE, x, 5);
    EXPECT_TRUE(same(source->shown.back(), HXcursors[1]));
    // Pressed on its title, the menu opens over the window, and the pointer moved onto it
    // shows the arrow until the menu closes.
    HXRawEvent move, up;
    move.kind = HXRawEvent::MOVE;
    move.x = x;
    move.y = 80;
    up = move;
    up.kind = HXRawEvent::UP;
    source->feed = {move, up};
    size_t before = source->shown.size();
    post(HXRawEvent::DOWN, x, 5);
    run();
    EXPECT_TRUE(source->feed.empty());
    for (size_t i = before; i < source->shown.size(); i++) {
        if (source->pending[i] != 0) {
            EXPECT_TRUE(same(source->shown[i], HXcursors[1])) << "while the menu was open";
        }
    }
    ASSERT_GT(source->shown.size(), before);
    EXPECT_EQ(source->pending.back(), 0u);
    EXPECT_TRUE(same(source->shown.back(), HXcursors[7]));
    screen->settarget(&rec);
}
