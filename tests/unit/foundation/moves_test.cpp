// Object moves: timing along a path, locked moves, the end of a move and its message.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/HXMovingList.h"
#include "foundation/HXSaveprops.h"
#include "tests/unit/objects/objecttest.h"

using namespace objtest;

namespace {

// A control stand-in that records what it is asked to redraw.
class Mover : public Probe {
public:
    std::vector<HXRectangle> redraws;
    explicit Mover(uint4 id) : Probe(CT_BUTTON, "button", "mover") { setid(id); }
    void redrawme(const HXRectangle &area, Boolean) override { redraws.push_back(area); }
    std::string center() const
    {
        return std::to_string(rect.x + rect.width / 2) + ","
            + std::to_string(rect.y + rect.height / 2);
    }
};

// The window-less screen with its moves and queue open to the tests.
class MoveScreen : public TestUIDC {
public:
    int flushes = 0;
    void flush(drawable *) override { flushes++; }
    HXMovingList *node(HXObject *optr) const
    {
        HXMovingList *n = moving;
        if (n == nullptr)
            return nullptr;
        do {
            if (n->object == optr)
                return n;
            n = n->next();
        } while (n != moving);
        return nullptr;
    }
    int nodes() const
    {
        int count = 0;
        HXMovingList *n = moving;
        if (n != nullptr)
            do {
                count++;
                n = n->next();
            } while (n != moving);
        return count;
    }
    int stopped(HXObject *optr) const
    {
        int count = 0;
        for (uint2 i = 0; i < nmessages; i++)
            if (messages[i].object == optr && strcmp(messages[i].message, "moveStopped") == 0)
                count++;
        return count;
    }
};

HXPoint *path(std::initializer_list<HXPoint> points)
{
    char *block = nullptr;
    HXU_realloc(&block, 0, (uint4)points.size(), sizeof(HXPoint));
    HXPoint *p = reinterpret_cast<HXPoint *>(block);
    size_t i = 0;
    for (const HXPoint &pt : points)
        p[i++] = pt;
    return p;
}

class Moves : public ObjectTest {
protected:
    MoveScreen *screen = nullptr;
    Mover *a = nullptr;
    Mover *b = nullptr;
    Mover *c = nullptr;

    void SetUp() override
    {
        ObjectTest::SetUp();
        screen = new MoveScreen;
        HXscreen = screen;
        a = new Mover(20);
        b = new Mover(21);
        c = new Mover(22);
        for (Mover *m : {a, b, c}) {
            m->setparent(card);
            m->setdisplay({50, 50, 20, 10});
            m->log = &log;
        }
        HXmovespeed = 200;
        HXsyncrate = 9;
        HXlockmoves = false;
        HXmovelocktime = 0.0;
    }
    void TearDown() override
    {
        for (Mover *m : {a, b, c}) {
            screen->stopmove(m, false);
            delete m;
        }
        HXlockmoves = false;
        HXmovelocktime = 0.0;
        ObjectTest::TearDown();
    }
    // Starts a move at the clock time 1000 (times of whole binary fractions after it stay
    // exact) and answers that time.
    real8 start(Mover *m, std::initializer_list<HXPoint> points, real8 &duration,
                bool waited = false)
    {
        screen->addmove(m, path(points), (uint2)points.size(), duration, waited);
        screen->node(m)->starttime = 1000.0;
        return 1000.0;
    }
    void step(real8 at)
    {
        real8 now = at;
        real8 event = at + 60.0;
        screen->handlemoves(now, event);
    }
};

// With the move speed at 0 a move takes no time, along every segment, rather than never
// ending.
TEST_F(Moves, NoMoveSpeedMovesAtOnce)
{
    HXmovespeed = 0;
    real8 duration = 0.0;
    real8 t = start(a, {{10, 5}, {110, 5}, {110, 85}}, duration);
    EXPECT_EQ(duration, 0.0);
    for (int i = 0; i < 3 && screen->node(a) != nullptr; i++)
        step(t);
    EXPECT_EQ(a->center(), "110,85");
    EXPECT_EQ(screen->node(a), nullptr);
}

TEST_F(Moves, DefaultSpeedGivesTheDuration)
{
    real8 duration = 0.0;
    start(a, {{10, 5}, {210, 5}}, duration);
    EXPECT_DOUBLE_EQ(duration, 1.0);
    EXPECT_EQ(a->center(), "10,5");
    ASSERT_EQ(a->redraws.size(), 1u);
    // The old and the new place are redrawn together.
    const HXRectangle &r = a->redraws[0];
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{0, 0, 70, 60}));
}

TEST_F(Moves, TimeFollowsThePath)
{
    real8 duration = 2.0;
    real8 t0 = start(a, {{0, 0}, {100, 0}, {100, 100}}, duration);
    EXPECT_DOUBLE_EQ(screen->node(a)->speed, 100.0);
    struct Case {
        real8 at;
        const char *center;
    };
    const std::vector<Case> cases = {
        {0.5, "50,0"}, {1.0, "100,0"}, {1.5, "100,50"}, {1.875, "100,87"}, {2.0, "100,100"},
    };
    for (const Case &c : cases) {
        step(t0 + c.at);
        EXPECT_EQ(a->center(), c.center) << c.at;
    }
    EXPECT_EQ(screen->nodes(), 0);
}

TEST_F(Moves, LateStepStillEndsOnTime)
{
    real8 duration = 3.0;
    real8 t0 = start(a, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, duration);
    step(t0 + 1.25);   // the first segment and a quarter of the second have passed
    EXPECT_EQ(a->center(), "100,0");
    EXPECT_EQ(screen->node(a)->curpt, 1);
    step(t0 + 2.0);    // the whole second segment had to fit into what was left of it
    EXPECT_EQ(a->center(), "100,100");
    EXPECT_EQ(screen->node(a)->curpt, 2);
    step(t0 + 3.0);
    EXPECT_EQ(a->center(), "0,100");
    EXPECT_EQ(screen->nodes(), 0);
}

TEST_F(Moves, LockedMovesKeepTheirPlaceInTime)
{
    real8 duration = 2.0;
    real8 t0 = start(a, {{0, 0}, {200, 0}}, duration);
    step(t0 + 0.5);
    EXPECT_EQ(a->center(), "50,0");
    HXlockmoves = true;
    step(t0 + 0.625);
    step(t0 + 1.625);
    EXPECT_EQ(a->center(), "50,0");
    HXlockmoves = false;
    step(t0 + 1.75);
    EXPECT_EQ(a->center(), "75,0");   // a second later than it would have been
    EXPECT_DOUBLE_EQ(HXmovelocktime, 0.0);
}

TEST_F(Moves, FinishedMoveQueuesOneMessage)
{
    real8 duration = 0.0;
    real8 t0 = start(a, {{0, 0}, {20, 0}}, duration);
    step(t0 + 1.0);
    EXPECT_EQ(a->center(), "20,0");
    EXPECT_EQ(screen->nodes(), 0);
    EXPECT_EQ(screen->stopped(a), 1);
    // Nothing ran during the step: the message waits in the queue for delivery.
    EXPECT_TRUE(log.empty());
    step(t0 + 2.0);
    EXPECT_EQ(screen->stopped(a), 1);
}

TEST_F(Moves, QueuedMessageGoesWithItsObject)
{
    real8 da = 0.0;
    real8 db = 0.0;
    real8 t0 = start(a, {{0, 0}, {20, 0}}, da);
    real8 u0 = start(b, {{0, 0}, {20, 0}}, db);
    step(std::max(t0, u0) + 1.0);
    EXPECT_EQ(screen->stopped(a), 1);
    EXPECT_EQ(screen->stopped(b), 1);
    delete a;
    a = nullptr;
    EXPECT_EQ(screen->stopped(b), 1);
    EXPECT_EQ(screen->count(), 1);
}

TEST_F(Moves, WaitedMoveEndsWithoutMessage)
{
    real8 duration = 0.0;
    real8 t0 = start(a, {{0, 0}, {20, 0}}, duration, true);
    step(t0 + 1.0);
    EXPECT_EQ(screen->nodes(), 0);
    EXPECT_EQ(screen->count(), 0);
}

TEST_F(Moves, SecondMoveReplacesTheFirst)
{
    real8 first = 0.0;
    real8 second = 0.0;
    start(a, {{0, 0}, {20, 0}}, first);
    real8 t1 = start(a, {{0, 0}, {0, 40}}, second);
    EXPECT_EQ(screen->nodes(), 1);
    EXPECT_EQ(screen->count(), 0);
    step(t1 + 0.125);
    EXPECT_EQ(a->center(), "0,25");
}

TEST_F(Moves, StopWithAndWithoutFinishing)
{
    real8 da = 0.0;
    real8 db = 0.0;
    real8 t0 = start(a, {{0, 0}, {100, 0}, {100, 100}}, da);
    start(b, {{0, 0}, {100, 0}}, db);
    step(t0 + 0.25);
    EXPECT_EQ(a->center(), "50,0");
    screen->stopmove(b, false);
    EXPECT_EQ(b->center(), "50,0");   // stays where the last step left it
    screen->stopmove(a, true);
    EXPECT_EQ(a->center(), "100,100");
    EXPECT_EQ(screen->nodes(), 0);
    EXPECT_EQ(screen->count(), 0);
    screen->stopmove(a, true);   // nothing left to stop
}

TEST_F(Moves, MovingControlsListsLongIds)
{
    HXExecPoint ep;
    screen->listmoves(ep);
    EXPECT_EQ(text(ep), "");
    real8 da = 0.0;
    real8 db = 0.0;
    real8 dc = 0.0;
    real8 t0 = start(a, {{0, 0}, {10, 0}}, da);
    start(b, {{0, 0}, {100, 0}}, db);
    start(c, {{0, 0}, {100, 0}}, dc);
    screen->listmoves(ep);
    EXPECT_EQ(text(ep), "button id 20 of card id 2 of stack \"S\"\n"
                        "button id 21 of card id 2 of stack \"S\"\n"
                        "button id 22 of card id 2 of stack \"S\"");
    // The first move ends; the list now starts at the node that stood before it.
    step(t0 + 0.2);
    screen->listmoves(ep);
    EXPECT_EQ(text(ep), "button id 22 of card id 2 of stack \"S\"\n"
                        "button id 21 of card id 2 of stack \"S\"");
}

TEST_F(Moves, StepsLowerTheEventTime)
{
    real8 duration = 0.0;
    real8 t0 = start(a, {{0, 0}, {100, 0}}, duration);
    real8 now = t0;
    real8 event = t0 + 60.0;
    screen->handlemoves(now, event);
    EXPECT_DOUBLE_EQ(event, t0 + 0.009);
    event = t0 + 0.001;   // something else is due sooner
    screen->handlemoves(now, event);
    EXPECT_DOUBLE_EQ(event, t0 + 0.001);
    EXPECT_EQ(screen->flushes, 0);   // nothing moved yet
    step(t0 + 0.25);
    EXPECT_EQ(screen->flushes, 1);
}

TEST_F(Moves, PathWithoutLength)
{
    real8 duration = 0.0;
    real8 t0 = start(a, {{30, 30}, {30, 30}, {30, 30}}, duration);
    EXPECT_DOUBLE_EQ(duration, 0.0);
    step(t0);
    step(t0);   // one segment a step
    EXPECT_EQ(a->center(), "30,30");
    EXPECT_EQ(screen->nodes(), 0);
    duration = 1.0;
    t0 = start(b, {{5, 5}, {5, 5}}, duration);
    b->setdisplay({0, 0, 20, 10});   // moved away meanwhile
    step(t0 + 0.5);
    EXPECT_EQ(b->center(), "5,5");
}

} // namespace
