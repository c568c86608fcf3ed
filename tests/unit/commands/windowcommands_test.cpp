// The window, screen and synthesised-input commands and the input functions: their parse
// error codes, and what lock and unlock leave behind.
//
// The commands' effects on windows and input run in the script tests of windows/, which
// have a screen; here the window-less screen is enough.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/HXVisualEffect.h"
#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "script/HXHandlerlist.h"
#include "tests/unit/commands/commandtest.h"

namespace {

// Checks window and input commands in two ways: statements are parsed for their error codes, or
// run as the body of a handler whose effects are then read from global state. The lock count and
// flags, the effect queue, the marquee flag and the default stack are all globals, so they outlast
// a single run, and the tests build on that or reset them between steps. The fixture puts its own
// HXUIDC in HXscreen for the length of a test and gives the former one back afterwards.
class WindowCommands : public ::testing::Test {
protected:
    HXObject root;
    ScriptObject obj;
    HXUIDC *oldscreen = nullptr;

    void SetUp() override
    {
        makeengine();
        HXtruestring = HXString("true");
        HXfalsestring = HXString("false");
        // Kept so that TearDown can delete the HXUIDC made here and then put this pointer back
        // before freeengine runs.
        oldscreen = HXscreen;
        HXscreen = new HXUIDC;
        obj.setparent(&root);
    }
    void TearDown() override
    {
        obj.setscript("");
        delete HXscreen;
        HXscreen = oldscreen;
        freeengine();
        // The fixture object is new for each test but these globals are not, so a lock left by one
        // test, such as the count of 1 after an uneven lock and unlock, would carry into the next.
        HXlockscreen = 0;
        HXlockmessages = false;
    }
    // Replaces the object's whole script with a handler "t" around body and sends it that message,
    // so handlers from an earlier run are gone while globals keep their values. The status
    // returned is that of the message, which can be ES_NORMAL even though an error was recorded.
    Exec_stat run(const std::string &body)
    {
        obj.setscript("on t\n" + body + "\nend t\n");
        return obj.handle(HT_MESSAGE, HXString("t"), nullptr, true, false);
    }
};

TEST_F(WindowCommands, ParseErrors)
{
    struct {
        const char *body;
        // Needs only to be somewhere among the codes reported, since codes from inner parts and
        // from the enclosing handler may stand beside it.
        int code;
    } cases[] = {
        {"click 10,10", 47},          {"click button at 1,1", 45},
        {"click at", 46},             {"drag 1,1 to 2,2", 89},
        {"drag from 1,1", 90},        {"drag from to 2,2", 88},
        {"drag from 1,1 to", 87},     {"drag button from 1,1 to 2,2", 86},
        {"type", 428},                {"move \"x\"", 250},
        {"move \"x\" to", 247},       {"move \"x\" from to 1,1", 248},
        {"move 1 to 1,1 without fun", 249},
        {"focus", 136},               {"lock", 221},
        {"lock bogus", 222},          {"unlock", 434},
        {"unlock nothing", 435},      {"unlock screen with", 433},
        {"show", 380},                {"show all", 380},
        {"show marked stacks", 380},  {"show 1 with", 378},
        {"show 1 at", 379},           {"hide", 178},
        {"hide 1 with", 177},         {"toplevel", 406},
        {"palette \"p\" at", 406},    {"get mouse(1, 2)", 245},
    };
    for (auto &c : cases) {
        // Searched by hand rather than compared whole, so a row passes whatever other codes
        // surround its own.
        std::vector<int> got = parsecodes(&obj, c.body);
        bool found = false;
        for (int code : got)
            found = found || code == c.code;
        EXPECT_TRUE(found) << c.body << ": " << text(HXperror->getsvalue());
    }
    for (const char *good :
         {"click at 1,1", "click with button 2 at 1,1 with shiftKey, commandKey",
          "drag from 1,1 to 2,2 with optionKey", "type \"abc\" with shiftKey",
          "move \"x\" relative 10,0 in 2 seconds without waiting", "focus on \"f\"",
          "lock screen", "lock error dialogs", "unlock screen with visual effect dissolve",
          "show all cards", "show card picture", "hide background picture", "show menubar",
          "hide message box", "show groups", "show 3 cards", "modal \"m\" at 1,2",
          "get the mouse", "get mouse()", "get mouse(1)", "get the screenRect"})
        EXPECT_TRUE(parsecodes(&obj, good).empty()) << good << ": " << text(HXperror->getsvalue());
}

TEST_F(WindowCommands, LocksCountAndRelease)
{
    // The lock is a count, not a flag: two locks bring it to 2 and one unlock leaves 1.
    ASSERT_EQ(run("lock screen\nlock screen\nunlock screen"), ES_NORMAL);
    EXPECT_EQ(HXlockscreen, 1);
    // Starts from the 1 left above: the first unlock reaches 0 and the second must stay there, not
    // go to -1.
    ASSERT_EQ(run("unlock screen\nunlock screen"), ES_NORMAL);
    EXPECT_EQ(HXlockscreen, 0);
    // Each row holds the address of its global, so the loop reads the value the script has just
    // changed. Unlike the screen lock, these are plain on and off flags.
    struct {
        const char *word;
        Boolean *flag;
    } flags[] = {{"messages", &HXlockmessages}, {"moves", &HXlockmoves},
                 {"recent", &HXlockrecent},     {"error dialogs", &HXlockerrors},
                 {"menus", &HXlockmenus},       {"cursor", &HXlockcursor}};
    for (auto &f : flags) {
        ASSERT_EQ(run(std::string("lock ") + f.word), ES_NORMAL) << f.word;
        EXPECT_TRUE(*f.flag) << f.word;
        ASSERT_EQ(run(std::string("unlock ") + f.word), ES_NORMAL) << f.word;
        EXPECT_FALSE(*f.flag) << f.word;
    }
}

// An effect given to unlock screen is queued only by the unlock that ends the lock; one
// that fails is reported, and the lock still ends.
TEST_F(WindowCommands, UnlockScreenQueuesItsEffectWhenTheLockEnds)
{
    // The default stack is taken away for the length of this test and put back at its end.
    HXStack *olddefault = HXdefaultstackptr;
    HXdefaultstackptr = nullptr;
    // The count goes 1, 2, 1, so this unlock does not end the lock and its effect must not reach
    // the queue.
    ASSERT_EQ(run("lock screen\nlock screen\nunlock screen with visual effect dissolve"),
              ES_NORMAL);
    EXPECT_EQ(HXlockscreen, 1);
    EXPECT_EQ(HXeffects, nullptr);
    // Drops the remaining lock without a script, so the next unlock starts at 0 and has no lock to
    // end.
    HXlockscreen = 0;
    ASSERT_EQ(run("unlock screen with visual effect dissolve"), ES_NORMAL);
    EXPECT_EQ(HXeffects, nullptr);
    HXeerror->clear();
    // Dividing by zero makes the effect expression fail, yet the handler ends normally and the
    // count returns to 0; the failure shows only in HXeerror, whose last code is 610.
    EXPECT_EQ(run("lock screen\nunlock screen with visual effect (1 / 0)"), ES_NORMAL);
    EXPECT_EQ(HXlockscreen, 0);
    std::vector<int> got = codes(HXeerror);
    // back() on an empty vector is undefined, so an empty list is turned into 0, which fails the
    // comparison cleanly.
    EXPECT_EQ(got.empty() ? 0 : got.back(), 610);
    HXE_freeeffects(HXeffects);
    HXdefaultstackptr = olddefault;
}

// A scripted drag hides the selection handles past its end, until the interface state is
// reset after the next event, at either speed.
TEST_F(WindowCommands, DragHidesMarqueesUntilTheNextReset)
{
    for (const char *speed : {"0", "100000"}) {
        // Cleared on each pass so that the second speed cannot succeed on the flag left by the
        // first.
        HXsuppressmarquee = false;
        ASSERT_EQ(run(std::string("set the dragSpeed to ") + speed + "\ndrag from 1,1 to 2,2"),
                  ES_NORMAL) << speed;
        EXPECT_TRUE(HXsuppressmarquee) << speed;
        HXU_resetprops(false);
        EXPECT_FALSE(HXsuppressmarquee) << speed;
    }
}

// The first code in the list is the innermost failure, so front() tells which check stopped the
// command. The list is cleared between runs, or front() would still give the code of the run
// before.
TEST_F(WindowCommands, InputNeedsAnOpenStack)
{
    HXdefaultstackptr = nullptr;
    EXPECT_EQ(run("click at 1,2"), ES_ERROR);
    EXPECT_EQ(codes(HXeerror).front(), 102);
    HXeerror->clear();
    // There is still no default stack, yet the code is 101 and not 102: a location that is not a
    // point is reported ahead of the missing stack.
    EXPECT_EQ(run("click at \"one\""), ES_ERROR);
    EXPECT_EQ(codes(HXeerror).front(), 101);
    HXeerror->clear();
    EXPECT_EQ(run("get mouse(\"x\")"), ES_ERROR);
    EXPECT_EQ(codes(HXeerror).front(), 322);
}

} // namespace
