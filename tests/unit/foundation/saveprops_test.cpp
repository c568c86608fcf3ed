// The interface state around a message's run, the utilities' start-up tables and the
// random generator.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "objects/HXObject.h"
#include "script/HXHandler.h"

namespace {

// The generator must draw exactly what the C library's drand48 draws for the same seed:
// stacks rely on "randomSeed" reproducing a sequence.
TEST(Random, SameSequenceAsDrand48)
{
    const int4 seeds[] = {0, 1, 42, -1, 123456789, INT_MIN, INT_MAX};
    for (int4 seed : seeds) {
        HXrandomseed = seed;
        HXU_srand();
        srand48((long)seed);
        for (int i = 0; i < 6; i++)
            ASSERT_EQ(drand48(), HXU_drand()) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, FirstDrawAfterSeedZero)
{
    HXrandomseed = 0;
    HXU_srand();
    // The state 0x330E advanced once: (0x5DEECE66D * 0x330E + 0xB) mod 2^48.
    const uint64_t state = (0x5DEECE66DULL * 0x330E + 0xB) & ((1ULL << 48) - 1);
    EXPECT_EQ((double)state / (double)(1ULL << 48), HXU_drand());
}

TEST(Random, AnyScalesADraw)
{
    HXrandomseed = 7;
    HXU_srand();
    real8 draws[20];
    for (real8 &d : draws)
        d = HXU_drand();
    HXU_srand();
    for (real8 d : draws)
        EXPECT_EQ((int4)(10 * d), HXU_any(10));
}

TEST(Utilities, InitBuildsQuarterCircleAndSeeds)
{
    HXU_init();
    const int2 expected[10][2] = {{0, 0},         {5125, 404},    {10125, 1604},
                                  {14875, 3572},  {19259, 6258},  {23169, 9598},
                                  {26509, 13508}, {29195, 17892}, {31163, 22642},
                                  {32363, 27642}};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(expected[i][0], HXquartercircle[i][0]) << i;
        EXPECT_EQ(expected[i][1], HXquartercircle[i][1]) << i;
    }
    // The generator is seeded from the new seed.
    int4 seed = HXrandomseed;
    real8 first = HXU_drand();
    HXrandomseed = seed;
    HXU_srand();
    EXPECT_EQ(first, HXU_drand());
}

class InterfaceState : public ::testing::Test {
protected:
    HXObject a;
    HXObject b;
    int cursor = 0;

    void TearDown() override { HXU_resetprops(true); }

    // Every saved global away from its start value.
    void lockeverything()
    {
        HXlockscreen = 2;
        HXerrorlock = 3;
        HXwatchcursor = true;
        HXlockerrors = true;
        HXlockmessages = true;
        HXlockmoves = true;
        HXlockrecent = true;
        HXinterrupt = true;
        HXdragspeed = 40;
        HXdynamiccard = reinterpret_cast<HXCard *>(&a);
        HXerrorptr = &a;
        HXerrordialogptr = &b;
        HXexitall = true;
    }
};

TEST_F(InterfaceState, ResetBetweenSaveAndRestoreLeavesTheCallerItsLocks)
{
    lockeverything();
    HXSaveprops sp;
    HXU_saveprops(sp);
    EXPECT_FALSE(HXwatchcursor);    // the busy cursor goes down for the delivered run

    HXU_resetprops(false);
    EXPECT_EQ(0, HXerrorlock);
    EXPECT_FALSE(HXlockerrors || HXlockmessages || HXlockmoves || HXlockrecent);
    EXPECT_FALSE(HXinterrupt || HXexitall);
    EXPECT_EQ(0, HXdragspeed);
    EXPECT_EQ(nullptr, HXdynamiccard);
    EXPECT_EQ(nullptr, HXerrordialogptr);
    EXPECT_EQ(2, HXlockscreen);     // only the main loop's reset unlocks the screen

    // What the delivered run locks vanishes with the restore.
    HXlockmoves = true;
    HXdragspeed = 7;
    HXU_restoreprops(sp);
    EXPECT_EQ(2, HXlockscreen);
    EXPECT_EQ(3, HXerrorlock);
    EXPECT_TRUE(HXwatchcursor && HXlockerrors && HXlockmessages && HXlockmoves);
    EXPECT_TRUE(HXlockrecent && HXinterrupt && HXexitall);
    EXPECT_EQ(40, HXdragspeed);
    EXPECT_EQ(reinterpret_cast<HXCard *>(&a), HXdynamiccard);
    EXPECT_EQ(&a, HXerrorptr);
    EXPECT_EQ(&b, HXerrordialogptr);
}

TEST_F(InterfaceState, MainLoopResetAlsoUnlocksScreenCursorAndMenus)
{
    lockeverything();
    HXlockmenus = true;
    HXcursor = reinterpret_cast<Cursor *>(&cursor);
    HXU_resetprops(true);
    EXPECT_EQ(0, HXlockscreen);
    EXPECT_FALSE(HXwatchcursor || HXlockmenus || HXlockmessages || HXexitall);
    EXPECT_EQ(nullptr, HXcursor);

    // "lockcursor" keeps a script's cursor through the reset.
    HXcursor = reinterpret_cast<Cursor *>(&cursor);
    HXlockcursor = true;
    HXU_resetprops(true);
    EXPECT_EQ(reinterpret_cast<Cursor *>(&cursor), HXcursor);
    HXlockcursor = false;
    HXcursor = nullptr;
}

TEST_F(InterfaceState, BusyCursorUntilTheReset)
{
    HXlockcursor = true;
    HXU_watchcursor(nullptr, false);
    EXPECT_FALSE(HXwatchcursor);
    HXlockcursor = false;
    HXU_watchcursor(nullptr, true);
    EXPECT_TRUE(HXwatchcursor);
    HXU_resetprops(true);
    EXPECT_FALSE(HXwatchcursor);
}

} // namespace
