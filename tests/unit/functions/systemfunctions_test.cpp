// The system and environment functions: the engine's constants, how the engine runs, the
// machine queries against the kernel's own answers, memory in 64 bits, the event kinds of
// flushEvents and what the clipboard holds.
#include <gtest/gtest.h>

#include <string>
#include <sys/utsname.h>

#include "fields/HXField.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCliplist.h"
#include "system/HXS_machine.h"
#include "tests/unit/functions/scratchhandler.h"

namespace {

// A display that records what it is asked to discard and answers a set clipboard.
class ClipScreen : public HXUIDC {
public:
    // The kinds in the order they were asked for, one entry for each call.
    std::vector<uint2> flushed;
    uint1 kind = 0;
    // Null stands for a system clipboard without text. The screen does not own the string.
    const char *selection = nullptr;
    void flushevents(uint2 k) override { flushed.push_back(k); }
    uint1 getselectiontype(Boolean) override { return kind; }
    char *gettextselection(drawable *, Boolean clipboard) override
    {
        // Hands out a copy, so the literal behind selection is never given away. A request for the
        // selection rather than the clipboard gets null.
        return clipboard && selection != nullptr ? strclone(selection) : nullptr;
    }
};

// The engine finds its screen and clipboard through globals. They point at members of this fixture
// while a test runs, so TearDown must put the old ones back before the fixture is destroyed.
class SystemFunctions : public ScratchHandlerTest {
protected:
    ClipScreen screen;
    HXUIDC *savedscreen = nullptr;
    HXCliplist *savedclipboard = nullptr;
    // A clipboard of the test's own, so that what another test copied cannot decide the answer.
    HXCliplist clipboard;
    Boolean savednoui = false, savednofiles = false;

    void SetUp() override
    {
        ScratchHandlerTest::SetUp();
        savedscreen = HXscreen;
        HXscreen = &screen;
        savedclipboard = HXclipboard;
        HXclipboard = &clipboard;
        // The two mode flags are saved here because a test may change them freely.
        savednoui = HXnoui;
        savednofiles = HXnofiles;
    }
    void TearDown() override
    {
        HXscreen = savedscreen;
        HXclipboard = savedclipboard;
        HXnoui = savednoui;
        HXnofiles = savednofiles;
        ScratchHandlerTest::TearDown();
    }
    // The value's text, or the failure codes alone. A good value is followed by the codes that
    // parsing left and by the first token not consumed: hasMemory() is read again as a plain word,
    // which gives "hasMemory P:176 rest:(".
    std::string value(const char *expression)
    {
        HXExecPoint ep;
        std::string perrors, rest;
        std::string failure = evaluate(expression, ep, perrors, rest);
        if (!failure.empty())
            return failure;
        return text(ep.getsvalue()) + (perrors.empty() ? "" : " P:" + perrors) + rest;
    }
};

TEST_F(SystemFunctions, ConstantsAndTheirForms)
{
    // The version is text that also has a numeric value: it reads "2.4.3" as it stands but counts
    // as 2.4 in a sum. Zero and negative amounts of memory are always there, while an amount that
    // is no number is an execution error.
    const struct {
        const char *expression, *expect;
    } cases[] = {
        {"the version", "2.4.3"},
        {"the version + 0", "2.4"},
        {"version()", "2.4.3"},
        {"the buildNumber", "4"},
        {"the platform", "MacOS"},
        {"the stackSpace", "1000000"},
        {"the alternateLanguages", ""},
        {"hasMemory(0)", "true"},
        {"hasMemory(-5)", "true"},
        // 2^44 bytes: cut to 32 bits it would be 0 and always there.
        {"hasMemory(17592186044416)", "false"},
        {"hasMemory(1e30)", "false"},
        {"hasMemory(\"lots\")", "E:243"},
        {"hasMemory()", "hasMemory P:176 rest:("},
        {"flushEvents(\"nothing such\")", ""},
        {"the flushEvents", "P:114,135,110"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(value(c.expression), c.expect) << c.expression;
}

TEST_F(SystemFunctions, EnvironmentFollowsTheModes)
{
    // With both flags set the answer is "command line", so HXnoui outweighs HXnofiles. The second
    // flag decides only once the first is off.
    HXnoui = true;
    HXnofiles = true;
    EXPECT_EQ(value("the environment"), "command line");
    HXnoui = false;
    EXPECT_EQ(value("the environment"), "helper application");
    HXnofiles = false;
    EXPECT_EQ(value("the environment"), "development");
}

TEST_F(SystemFunctions, MachineQueriesAgreeWithTheKernel)
{
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(value("the processor"), u.machine);
    std::string release = u.release;
    std::string version = value("the systemVersion");
    // An empty version would pass the prefix comparison below against any release, so it is ruled
    // out first.
    ASSERT_FALSE(version.empty());
    // Only the start has to agree: "6.1.0" is accepted for a release of "6.1.0-18-amd64".
    EXPECT_EQ(release.compare(0, version.size(), version), 0) << release << " " << version;
    EXPECT_FALSE(value("the machine").empty());

    // Digits and the dots between them are kept up to the first other character. A dot with no
    // digit after it is dropped, and a release that starts with a letter gives an empty string.
    const struct {
        const char *release, *digits;
    } releases[] = {
        {"6.1.0-18-amd64", "6.1.0"}, {"5.15.153.1-microsoft-standard-WSL2", "5.15.153.1"},
        {"4.19", "4.19"},           {"10.", "10"},
        {"3.x", "3"},               {"rc1", ""},
        {"", ""},
    };
    for (const auto &r : releases) {
        char *d = HXS_versiondigits(r.release);
        EXPECT_STREQ(d, r.digits) << r.release;
        // The result is a new array that belongs to the caller, even when it is empty.
        delete[] d;
    }
}

TEST_F(SystemFunctions, MemoryFiguresAreSixtyFourBits)
{
    // The figure is MemAvailable in kilobytes times 1024: 8000000 gives 8192000000. MemFree is no
    // substitute, and a missing, non-numeric or overflowing figure counts as 0.
    const struct {
        const char *meminfo;
        uint64_t bytes;
    } cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:   8000000 kB\n",
         8192000000ull},
        // Past 4 GB in bytes and past 32 bits in kilobytes alike.
        {"MemAvailable: 6000000000 kB\n", 6144000000000ull},
        {"MemFree: 100 kB\n", 0},
        {"MemAvailable: lots\n", 0},
        {"MemAvailable: 99999999999999999999 kB\n", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HXS_meminfoavailable(c.meminfo), c.bytes) << c.meminfo;
    // The live figure changes from moment to moment, so it is only required to be positive and is
    // not compared with the heapSpace.
    uint64_t free = HXS_freememory();
    EXPECT_GT(free, 0u);
    HXExecPoint ep;
    std::string perrors, rest;
    ASSERT_EQ(evaluate("the heapSpace", ep, perrors, rest), "");
    ASSERT_TRUE(ep.ton());
    EXPECT_GT(ep.getnvalue(), 0.0);
}

TEST_F(SystemFunctions, FlushEventsByKindWithoutRegardToCase)
{
    // A kind of -1 marks a name that must flush nothing, yet is no error.
    const struct {
        const char *expression;
        int kind;
    } cases[] = {
        {"flushEvents(\"all\")", 0},     {"flushEvents(\"MouseDown\")", 1},
        {"flushEvents(\"mouseUp\")", 2}, {"flushEvents(\"KEYDOWN\")", 3},
        {"flushEvents(\"keyUp\")", 4},   {"flushEvents(\"autoKey\")", 5},
        {"flushEvents(\"disk\")", 6},    {"flushEvents(\"activate\")", 7},
        {"flushEvents(\"highLevel\")", 8}, {"flushEvents(\"system\")", 9},
        {"flushEvents(\"mouse\")", -1},
    };
    for (const auto &c : cases) {
        // One screen serves all the cases, so the previous case's entry has to go first.
        screen.flushed.clear();
        EXPECT_EQ(value(c.expression), "") << c.expression;
        if (c.kind < 0)
            EXPECT_TRUE(screen.flushed.empty()) << c.expression;
        else
            EXPECT_EQ(screen.flushed, std::vector<uint2>{(uint2)c.kind}) << c.expression;
    }
}

TEST_F(SystemFunctions, ClipboardKinds)
{
    // The numbers are what the screen reports; one the engine does not know, such as 7, counts as
    // empty.
    const struct {
        uint1 system;
        const char *expect;
    } cases[] = {{0, "empty"}, {1, "image"}, {3, "text"}, {7, "empty"}};
    for (const auto &c : cases) {
        screen.kind = c.system;
        EXPECT_EQ(value("the clipboard"), c.expect) << (int)c.system;
    }
    // With nothing else there, an active field asks for the system's text.
    screen.kind = 0;
    // Text alone is not enough: without an active field the answer stays "empty".
    screen.selection = "from elsewhere";
    EXPECT_EQ(value("the clipboard"), "empty");
    HXField field;
    HXField *savedactive = HXactivefield;
    HXactivefield = &field;
    EXPECT_EQ(value("the clipboard"), "text");
    screen.selection = nullptr;
    EXPECT_EQ(value("the clipboard"), "empty");
    // The field is local to this test, so the global must let go of it before the test returns.
    HXactivefield = savedactive;
}

} // namespace
