// The window-less screen: its fixed answers and bitmaps, the pending-message queue, its
// delivery by the waits, user signals and the descriptor poll under it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "raster/HXBitmap.h"
#include "objects/HXCard.h"
#include "objects/HXObject.h"
#include "system/HXSystem.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "tests/unit/testutil.h"

namespace {

std::vector<std::string> lines(const std::string &s)
{
    std::vector<std::string> result;
    if (s.empty())
        return result;
    size_t start = 0;
    while (true) {
        size_t end = s.find('\n', start);
        result.push_back(s.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return result;
        start = end + 1;
    }
}

// The screen, with its queue open to the tests.
class Screen : public HXUIDC {
public:
    uint4 count() const { return nmessages; }
    const HXMessageList &at(uint4 i) const { return messages[i]; }
    uint4 lastid() const { return messageid; }
};

// Logs every delivery ("name" or "name(p1,p2)") and runs the test's action for it.
class Target : public HXObject {
public:
    std::vector<std::string> *log = nullptr;
    std::function<void(const char *)> action;

    void timer(const char *mname, HXParameter *params) override
    {
        std::string entry = mname;
        if (params != nullptr) {
            entry += "(";
            for (HXParameter *p = params; p != nullptr; p = p->getnext()) {
                HXExecPoint ep;
                ASSERT_EQ(p->eval(ep), ES_NORMAL);
                entry += text(ep.getsvalue()) + (p->getnext() != nullptr ? "," : "");
            }
            entry += ")";
        }
        if (log != nullptr)
            log->push_back(entry);
        if (action)
            action(mname);
    }
};

// Records the messages that reach it through the message path, after its prefix.
template <class Base> class Logging : public Base {
public:
    std::vector<std::string> *log = nullptr;
    std::string prefix;

    Exec_stat handle(Handler_type, const HXString &mname, HXParameter *params, Boolean,
                     Boolean) override
    {
        std::string entry = prefix + text(mname);
        HXExecPoint ep;
        if (params != nullptr && params->eval(ep) == ES_NORMAL)
            entry += ":" + text(ep.getsvalue());
        log->push_back(entry);
        return ES_NORMAL;
    }
};
using LogStack = Logging<HXStack>;
using LogCard = Logging<HXCard>;

// A names-table constant stands for a timer name; another pointer with the same text is
// another timer.
const char ticktimer[] = "tick";
const char othertick[] = "tick";

class Queue : public ::testing::Test {
protected:
    Screen *screen = nullptr;
    HXUIDC *oldscreen = nullptr;
    HXObject root;
    Target obj;
    std::vector<std::string> log;

    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("HXresult"));
        HXquit = false;
        HXnoui = true;
        HXexitall = false;
        HXlockmessages = false;
        oldscreen = HXscreen;
        screen = new Screen;
        HXscreen = screen;
        obj.setparent(&root);
        obj.log = &log;
    }

    void TearDown() override
    {
        delete screen;
        HXscreen = oldscreen;
        delete HXperror;
        delete HXeerror;
        delete HXresult;
        HXperror = HXeerror = nullptr;
        HXresult = nullptr;
        HXquit = false;
        HXU_resetprops(true);
    }

    std::string result()
    {
        HXExecPoint ep;
        HXresult->eval(ep, false);
        ep.tos();
        return text(ep.getsvalue());
    }
    // Queues a sent message of that name due after delay seconds.
    void queue(const char *name, real8 delay, HXObject *target = nullptr)
    {
        screen->addmessage(target != nullptr ? target : &obj, strclone(name), HXS_time() + delay,
                           nullptr);
    }
    // One pass of delivery at the current time.
    Boolean deliver(Boolean dispatching, real8 *eventtime = nullptr)
    {
        real8 now = HXS_time();
        real8 event = now + 100.0;
        Boolean handled = screen->handlepending(now, event, dispatching);
        if (eventtime != nullptr)
            *eventtime = event;
        return handled;
    }
    std::string joined()
    {
        std::string s;
        for (const std::string &e : log)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

TEST(WindowlessScreen, FixedAnswers)
{
    HXUIDC s;
    struct {
        const char *what;
        long got;
        long expected;
    } cases[] = {
        {"width", s.getwidth(), 1},
        {"height", s.getheight(), 1},
        {"widthmm", s.getwidthmm(), 1},
        {"heightmm", s.getheightmm(), 1},
        {"maxpoints", s.getmaxpoints(), 1},
        {"visual class", s.getvclass(), 1},
        {"depth", s.getdepth(), 1},
        {"text width", s.textwidth(nullptr, "some text", 9), 1},
        {"pad", s.getpad(), 32},
        {"selection type", s.getselectiontype(true), 3},
        {"modifiers", s.querymods(), 0},
        {"pixmap id", (long)s.dtouint4(nullptr), 1},
        {"abort key", s.abortkey(), 0},
        {"own selection", s.getownselection(true), 0},
        {"mouse button", s.getmouse(1), 0},
        {"triple click", s.istripleclick(), 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;
    EXPECT_STREQ("", s.getdisplayname());

    HXRectangle r = {5, 5, 5, 5};
    EXPECT_TRUE(s.getwindowgeometry(nullptr, r));
    EXPECT_TRUE(r.x == 0 && r.y == 0 && r.width == 32 && r.height == 32);
    uint2 w = 0, h = 0, d = 0;
    EXPECT_TRUE(s.getpixmapgeometry(nullptr, w, h, d));
    EXPECT_TRUE(w == 32 && h == 32 && d == 8);

    // Creators hand out a handle that callers may test against none.
    EXPECT_NE(nullptr, s.createpixmap(10, 10, 8, false));
    EXPECT_NE(nullptr, s.createstipple(8, 8, nullptr));
    EXPECT_NE(nullptr, s.createcursor(nullptr, nullptr, 16, 16, 0, 0, nullptr, 0));
    EXPECT_NE(nullptr, s.createregion());
    EXPECT_NE(nullptr, s.getroot());
    EXPECT_NE(nullptr, s.getdest());
    drawable *pm = nullptr;
    EXPECT_TRUE(s.uint4topixmap(77, pm));
    EXPECT_NE(nullptr, pm);
    EXPECT_EQ(nullptr, s.getimageselection(nullptr, true));
    EXPECT_EQ(nullptr, s.snapshot(r, 0, nullptr, nullptr));

    char *selection = s.gettextselection(nullptr, true);
    EXPECT_STREQ("", selection);
    delete[] selection;
    // The data passed in is the screen's to free (the leak check sees a failure).
    EXPECT_FALSE(s.grabselection(nullptr, true, strclone("copied")));

    HXRectangle clip = {3, 4, 50, 60};
    s.setcliprect(clip);
    EXPECT_TRUE(s.getcliprect().x == 3 && s.getcliprect().y == 4
                && s.getcliprect().width == 50 && s.getcliprect().height == 60);
}

TEST(WindowlessScreen, AccentColoursTurnTheAppearanceLookIntoMacintosh)
{
    HXUIDC s;
    uint2 old = HXlook;
    HXlook = LF_AM;
    EXPECT_EQ(nullptr, s.getaccentcolors());
    EXPECT_EQ(LF_MAC, HXlook);
    HXlook = LF_WIN95;
    s.getaccentcolors();
    EXPECT_EQ(LF_WIN95, HXlook);
    HXlook = old;
}

TEST(WindowlessScreen, Bitmaps)
{
    HXUIDC s;
    struct {
        uint2 depth, width, height;
        uint4 bytesperline;
    } cases[] = {
        {1, 33, 2, 8}, {8, 5, 3, 8}, {1, 1, 1, 4}, {32, 3, 2, 12}, {8, 0, 4, 0},
    };
    for (auto &c : cases) {
        HXBitmap *b = s.createimage(c.depth, c.width, c.height, true, 0xA5, false, false);
        EXPECT_EQ(c.bytesperline, b->bytes_per_line) << c.depth << "x" << c.width;
        EXPECT_EQ(c.depth, b->depth);
        EXPECT_EQ(c.depth, b->bits_per_pixel);
        EXPECT_TRUE(b->format == 1 && b->byte_order == 1 && b->bitmap_bit_order == 1);
        EXPECT_TRUE(b->bitmap_unit == 32 && b->bitmap_pad == 32);
        for (uint4 i = 0; i < c.bytesperline * c.height; i++)
            ASSERT_EQ((char)0xA5, b->data[i]);
        s.destroyimage(b);
    }

    HXBitmap *g = s.getimage(nullptr, 10, 10, 5, 2, false);
    EXPECT_EQ(8u, g->bytes_per_line);
    EXPECT_EQ(8, g->depth);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(0, g->data[i]);
    s.destroyimage(g);

    HXBitmap *src = s.createimage(8, 4, 1, false, 0, false, false);
    const unsigned char bytes[4] = {0x00, 0xF0, 0x0F, 0xFF};
    memcpy(src->data, bytes, 4);
    HXBitmap *inverted = s.copyimage(src, true);
    HXBitmap *copy = s.copyimage(src, false);
    const unsigned char complemented[4] = {0xFF, 0x0F, 0xF0, 0x00};
    EXPECT_EQ(0, memcmp(complemented, inverted->data, 4));
    EXPECT_EQ(0, memcmp(bytes, copy->data, 4));
    EXPECT_NE(src->data, copy->data);
    EXPECT_EQ(src->width, copy->width);
    EXPECT_EQ(src->bytes_per_line, copy->bytes_per_line);
    s.destroyimage(src);
    s.destroyimage(inverted);
    s.destroyimage(copy);
    s.destroyimage(nullptr);

    // A bitmap past the pixmap limit is refused, as the platform screen refuses it, rather
    // than taken from memory that is not there; none copies as none.
    EXPECT_EQ(nullptr, s.createimage(32, 65535, 65535, true, 0, false, false));
    EXPECT_EQ(nullptr, s.getimage(nullptr, 0, 0, 65535, 65535, false));
    EXPECT_EQ(nullptr, s.copyimage(nullptr, false));
}

TEST_F(Queue, IdsStartAtOneAndAreNeverGivenTwice)
{
    queue("a", 10);
    EXPECT_EQ("1", result());
    queue("b", 10);
    EXPECT_EQ("2", result());
    screen->cancelmessageid(2);
    screen->addtimer(&obj, ticktimer, 50);      // timers take no id
    queue("c", 0);
    EXPECT_EQ("3", result());
    ASSERT_TRUE(deliver(true));
    EXPECT_EQ("c", joined());
    // An engine message takes the next id too, and leaves the result alone.
    screen->delaymessage(&obj, strclone("d"));
    EXPECT_EQ("3", result());
    queue("e", 10);
    EXPECT_EQ("5", result());
    EXPECT_EQ(5u, screen->lastid());
}

TEST_F(Queue, TimersAreReArmedInPlace)
{
    screen->addtimer(&obj, ticktimer, 1000);
    queue("a", 10);
    real8 first = screen->at(0).time;
    screen->addtimer(&obj, ticktimer, 5000);
    ASSERT_EQ(2u, screen->count());
    EXPECT_EQ(ticktimer, screen->at(0).message);
    EXPECT_GT(screen->at(0).time, first + 3.0);
    EXPECT_EQ(0u, screen->at(0).id);
    // Another pointer with the same text is another timer.
    screen->addtimer(&obj, othertick, 1000);
    EXPECT_EQ(3u, screen->count());
    screen->cancelmessageobject(&obj, ticktimer);
    ASSERT_EQ(2u, screen->count());
    EXPECT_STREQ("a", screen->at(0).message);
    screen->cancelmessageobject(&obj, nullptr);
    EXPECT_EQ(0u, screen->count());
}

TEST_F(Queue, CancellingKeepsTheOrderOfArrival)
{
    for (const char *n : {"a", "b", "c", "d"})
        queue(n, 0);
    screen->cancelmessageid(2);
    screen->cancelmessageid(2);     // already gone
    screen->cancelmessageid(99);
    ASSERT_EQ(3u, screen->count());
    deliver(true);
    EXPECT_EQ("a c d", joined());
}

TEST_F(Queue, PendingMessagesListing)
{
    HXExecPoint ep;
    screen->listmessages(ep);
    EXPECT_EQ("", text(ep.getsvalue()));

    screen->addtimer(&obj, ticktimer, 100);
    struct {
        real8 time;
        const char *shown;
    } times[] = {{1234.5, "1234.5"}, {100.0, "100"}, {2.000001, "2.000001"}};
    for (auto &t : times)
        screen->addmessage(&obj, strclone("ping"), t.time, nullptr);
    screen->listmessages(ep);
    std::vector<std::string> got = lines(text(ep.getsvalue()));

    HXExecPoint idep;
    ASSERT_EQ(obj.getprop(0, P_LONG_ID, idep, HXString(), false), ES_NORMAL);
    std::string longid = text(idep.getsvalue());
    ASSERT_EQ(3u, got.size());      // no timer, no line feed after the last
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(std::to_string(i + 1) + "," + times[i].shown + ",ping," + longid, got[i]);
}

// A socket without an object times out: its message has nowhere to go and is not queued.
TEST_F(Queue, AMessageForNoObjectIsDropped)
{
    screen->delaymessage(nullptr, strclone("socketTimeout"), strclone("host:80"),
                         strclone("x"));
    HXExecPoint ep;
    screen->listmessages(ep);
    EXPECT_EQ("", text(ep.getsvalue()));
    EXPECT_FALSE(screen->wait(0.0, true, false));
}

TEST_F(Queue, EqualTimesGoInTheOrderQueued)
{
    real8 at = HXS_time() - 1.0;
    for (const char *n : {"late", "b1", "b2", "early", "b3"})
        screen->addmessage(&obj, strclone(n), strcmp(n, "late") == 0 ? at + 0.5
                           : strcmp(n, "early") == 0 ? at - 0.5 : at, nullptr);
    EXPECT_TRUE(deliver(true));
    EXPECT_EQ("early b1 b2 b3 late", joined());
    EXPECT_EQ(0u, screen->count());
}

TEST_F(Queue, WithoutDispatchingOnlyTimersFire)
{
    queue("sent", 0);
    screen->delaymessage(&obj, strclone("delayed"), strclone("p"));
    screen->addtimer(&obj, ticktimer, 0);
    EXPECT_TRUE(deliver(false));
    EXPECT_EQ("tick", joined());
    EXPECT_EQ(2u, screen->count());
    deliver(true);
    EXPECT_EQ("tick sent delayed(p)", joined());
}

TEST_F(Queue, IdleWaitsForADispatchingWait)
{
    uint2 oldrate = HXidlerate;
    HXidlerate = 300;
    screen->addtimer(&obj, HXidlestring, 0);
    real8 before = HXS_time();
    real8 eventtime;
    EXPECT_FALSE(deliver(false, &eventtime));
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(1u, screen->count());
    // Pushed on by the idle rate; the caller's wait ends at it.
    EXPECT_GE(screen->at(0).time, before + 0.3);
    EXPECT_LT(screen->at(0).time, before + 0.5);
    EXPECT_DOUBLE_EQ(screen->at(0).time, eventtime);
    HXidlerate = oldrate;
}

TEST_F(Queue, ADeliveredRecordIsGoneBeforeItsHandlerRuns)
{
    std::string seen;
    obj.action = [&](const char *name) {
        if (strcmp(name, "first") != 0)
            return;
        HXExecPoint ep;
        screen->listmessages(ep);
        seen = text(ep.getsvalue());
        screen->cancelmessageid(1);     // its own id: nothing left to cancel
        // Sent with no delay from inside a delivery: the same call delivers it.
        queue("second", 0);
    };
    queue("first", 0);
    EXPECT_TRUE(deliver(true));
    EXPECT_EQ("", seen);
    EXPECT_EQ("first second", joined());
    EXPECT_EQ(0u, screen->count());
}

TEST_F(Queue, EachDeliveryRunsWithFreshInterfaceState)
{
    HXlockmessages = true;
    HXlockmoves = true;
    HXerrorlock = 2;
    HXlockscreen = 1;
    Boolean lockedinside = true;
    uint2 errorlockinside = 9;
    obj.action = [&](const char *) {
        lockedinside = HXlockmessages || HXlockmoves;
        errorlockinside = HXerrorlock;
        HXlockrecent = true;    // the delivered run's own lock
    };
    queue("m", 0);
    deliver(true);
    EXPECT_FALSE(lockedinside);
    EXPECT_EQ(0, errorlockinside);
    EXPECT_TRUE(HXlockmessages && HXlockmoves);
    EXPECT_EQ(2, HXerrorlock);
    EXPECT_EQ(1, HXlockscreen);
    EXPECT_FALSE(HXlockrecent);
}

TEST_F(Queue, SeventyThousandMessagesFitTheQueue)
{
    const uint4 n = 70000;
    for (uint4 i = 0; i < n; i++)
        queue("m", 1000);
    EXPECT_EQ(n, screen->count());
    EXPECT_EQ("70000", result());
    EXPECT_EQ(70000u, screen->at(n - 1).id);
    HXExecPoint ep;
    screen->listmessages(ep);
    std::string all = text(ep.getsvalue());
    std::vector<std::string> got = lines(all);
    ASSERT_EQ(n, got.size());
    EXPECT_EQ("65536", got[65535].substr(0, got[65535].find(',')));
    screen->cancelmessageid(65537);
    EXPECT_EQ(n - 1, screen->count());
    EXPECT_EQ(65538u, screen->at(65536).id);
}

TEST_F(Queue, WaitDeliversAndLetsTheTimePass)
{
    queue("soon", 0.05);
    real8 start = HXS_time();
    EXPECT_FALSE(screen->wait(0.2, true, false));
    EXPECT_GE(HXS_time() - start, 0.2);
    EXPECT_EQ("soon", joined());
}

TEST_F(Queue, WaitForAnyEventReturnsAfterTheDelivery)
{
    queue("soon", 0.05);
    queue("much later", 30);
    real8 start = HXS_time();
    EXPECT_FALSE(screen->wait(20, true, true));
    EXPECT_LT(HXS_time() - start, 1.0);
    EXPECT_EQ("soon", joined());
}

TEST_F(Queue, WaitWithoutDispatchingKeepsSentMessages)
{
    queue("sent", 0);
    real8 start = HXS_time();
    EXPECT_FALSE(screen->wait(0.1, false, true));
    EXPECT_GE(HXS_time() - start, 0.1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(1u, screen->count());
}

TEST_F(Queue, WaitEndsWhenTheEngineQuits)
{
    obj.action = [](const char *) { HXquit = true; };
    queue("quit", 0.02);
    real8 start = HXS_time();
    EXPECT_TRUE(screen->wait(5, true, false));
    EXPECT_LT(HXS_time() - start, 1.0);
}

TEST_F(Queue, UserSignalsBecomeSignalMessages)
{
    HXS_initsignals();
    LogStack stack;
    std::vector<std::string> received;
    stack.log = &received;
    stack.setparent(&root);
    HXStack *olddefault = HXdefaultstackptr;
    HXdefaultstackptr = &stack;
    raise(SIGUSR2);
    raise(SIGUSR1);
    raise(SIGUSR1);
    raise(SIGUSR1);
    screen->wait(0, true, false);
    std::vector<std::string> expected = {"signal:1", "signal:1", "signal:1", "signal:2"};
    EXPECT_EQ(expected, received);
    screen->siguser();
    EXPECT_EQ(4u, received.size());

    // A stack with cards hands the signals to its current card.
    received.clear();
    LogCard *card = new LogCard;
    card->log = &received;
    card->prefix = "card ";
    Boolean oldlock = HXlockmessages;
    HXlockmessages = true;
    stack.appendcard(card);
    HXlockmessages = oldlock;
    raise(SIGUSR2);
    screen->wait(0, true, false);
    EXPECT_EQ(std::vector<std::string>{"card signal:2"}, received);
    HXdefaultstackptr = olddefault;
}

// The base wait polls standard input; a descriptor that cannot block, or that reached its
// end, must not turn the wait into a spin.
TEST(Poll, QuietDescriptorsAreNotWatched)
{
    Boolean oldnoui = HXnoui;
    HXnoui = false;
    int ended[2];
    ASSERT_EQ(0, pipe(ended));
    close(ended[1]);
    int devnull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devnull, 0);
    for (int fd : {ended[0], devnull}) {
        for (int round = 0; round < 2; round++) {
            real8 start = HXS_time();
            EXPECT_FALSE(HXS_poll(0.1, fd));
            real8 slept = HXS_time() - start;
            // A pipe at its end wakes the first poll at once; after that both sleep.
            if (round == 1 || fd == devnull) {
                EXPECT_GE(slept, 0.09) << fd << " round " << round;
            }
        }
    }
    close(ended[0]);
    close(devnull);
    HXnoui = oldnoui;
}

TEST(Poll, TheDescriptorBeingReadAnswers)
{
    int p[2];
    ASSERT_EQ(0, pipe(p));
    EXPECT_FALSE(HXS_poll(0.01, -1));
    HXreadfd = p[0];
    EXPECT_FALSE(HXS_poll(0.01, -1));
    ASSERT_EQ(1, write(p[1], "x", 1));
    EXPECT_TRUE(HXS_poll(1.0, -1));
    HXreadfd = -1;
    close(p[0]);
    close(p[1]);
}

} // namespace
