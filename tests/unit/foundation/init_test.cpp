// Start-up's command line and environment: the "$" globals, their numbering and order,
// the no-files flag, the standalone marker, the text defaults, and the main loop's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInit.h"
#include "foundation/HXUtil.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {

// Mutable argv/envp built from strings; the pointers stay valid while the Args lives.
struct Args {
    std::vector<std::string> texts;
    std::vector<char *> pointers;

    explicit Args(std::vector<std::string> t) : texts(std::move(t))
    {
        for (std::string &s : texts)
            pointers.push_back(&s[0]);
        pointers.push_back(nullptr);
    }
    int count() const { return (int)texts.size(); }
    char **get() { return pointers.data(); }
};

std::string name(const HXVariable *v)
{
    return std::string(v->getname().getstring(), v->getname().getlength());
}

// The text a variable holds.
std::string value(HXVariable *v)
{
    HXExecPoint ep;
    v->eval(ep, false);
    const HXString &s = ep.getsvalue();
    return std::string(s.getstring() != nullptr ? s.getstring() : "", s.getlength());
}

std::vector<std::string> stacknames()
{
    std::vector<std::string> result;
    for (uint4 i = 0; i < HXnstacknames; i++)
        result.push_back(HXstacknames[i]);
    return result;
}

std::vector<std::string> argvarnames()
{
    std::vector<std::string> result;
    for (uint4 i = 0; i < HXnargvars; i++)
        result.push_back(HXargvars[i] != nullptr ? HXargvars[i] : "");
    return result;
}

class Startup : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (HXglobals != nullptr) {
            HXVariable *v = HXglobals;
            HXglobals = v->getnext();
            delete v;
        }
        HXmsgvar = HXeachvar = nullptr;
        for (uint4 i = 0; i < HXnargvars; i++)
            delete[] HXargvars[i];
        delete[] HXargvars;
        HXargvars = nullptr;
        HXnargvars = 0;
        delete[] HXstacknames;
        HXstacknames = nullptr;
        HXnstacknames = 0;
        delete[] HXvcplayer;
        delete[] HXfiletype;
        delete[] HXstackfiletype;
        delete[] HXserialcontrolsettings;
        HXvcplayer = HXfiletype = HXstackfiletype = HXserialcontrolsettings = nullptr;
        HXcmd = nullptr;
        HXnofiles = HXnopixmaps = HXshmoff = HXshmon = HXnoui = 0;
        HXmmap = HXpointerfocus = true;
        HXdisplayname = nullptr;
        HXinputfd = -1;
        HXvisualid = HXwindowid = 0;
        HXstandalone[8] = 'X';
        HXquit = 0;
        HXexitcode = 0;
        HXlockmessages = 0;
        delete HXstacks;
        HXstacks = nullptr;
        delete HXtodestroy;
        HXtodestroy = nullptr;
        delete HXscreen;
        HXscreen = nullptr;
        HXdefaultstackptr = HXtopstackptr = nullptr;
    }
};

} // namespace

TEST_F(Startup, ArgumentsNumberedWithoutGaps)
{
    struct Case {
        std::vector<std::string> argv;
        std::vector<std::string> names;     // the "$" globals, head first
        std::vector<std::string> stacks;
    } cases[] = {
        {{"hx"}, {}, {}},
        {{"hx", "a"}, {"$0"}, {"a"}},
        // Options, skipped and empty arguments between them leave no gap.
        {{"hx", "a", "-f", "b", "", "-psn_0_1", "-g", "+1+2", "-v", "7", "c"},
         {"$2", "$1", "$0"},
         {"a", "b", "c"}},
        // Three letters starting like "-g", and unknown options, are stack names.
        {{"hx", "-gx", "-x", "-psn"}, {"$1", "$0"}, {"-gx", "-x"}},
        // "-h" after the first stack name is an ordinary argument.
        {{"hx", "first", "-h"}, {"$1", "$0"}, {"first", "-h"}},
        // "-g" takes any next argument, one beginning with "-" too.
        {{"hx", "-g", "-h", "s"}, {"$0"}, {"s"}},
    };
    for (Case &c : cases) {
        Args args(c.argv);
        ASSERT_TRUE(X_parseargs(args.count(), args.get())) << c.argv.size();
        std::vector<std::string> names;
        for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
            names.push_back(name(v));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(stacknames(), c.stacks);
        // "$k" holds the k-th kept argument.
        for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
            EXPECT_EQ(value(v), c.stacks.at(std::stoul(name(v).substr(1)))) << name(v);
        // The stack names point into the argument vector itself.
        for (uint4 i = 0; i < HXnstacknames; i++)
            EXPECT_NE(std::find(args.pointers.begin(), args.pointers.end(), HXstacknames[i]),
                      args.pointers.end());
        TearDown();
    }
}

TEST_F(Startup, OptionValuesAndErrors)
{
    struct Case {
        std::vector<std::string> argv;
        bool ok;
    } cases[] = {
        {{"hx", "-d"}, false},
        {{"hx", "-display", "-x"}, false},
        {{"hx", "-display", ":0"}, true},
        {{"hx", "-g"}, false},
        {{"hx", "-i"}, false},
        {{"hx", "-i", "-1"}, false},
        {{"hx", "-i", "12"}, true},
        {{"hx", "-i", "/dev/null"}, true},
        {{"hx", "-i", "/no/such/folder/pipe"}, false},
        {{"hx", "-v", "12"}, true},
        {{"hx", "-v", "12a"}, false},
        {{"hx", "-visualed"}, false},
        {{"hx", "-w", "0x10"}, true},
        {{"hx", "-windowid", "-1"}, false},
        {{"hx", "-w", "1.5"}, false},
        {{"hx", "-h"}, false},
        {{"hx", "", "-psn_0_1", "-h"}, false},
    };
    for (Case &c : cases) {
        Args args(c.argv);
        testing::internal::CaptureStderr();
        bool ok = X_parseargs(args.count(), args.get());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok) << c.argv[1];
        // A failure always says why; a success says nothing.
        EXPECT_EQ(err.empty(), c.ok) << c.argv[1] << ": " << err;
        TearDown();
    }

    Args all({"hx", "-d", ":1", "-i", "5", "-m", "-n", "-s", "+s", "-u", "-v", "9", "-w", "0x20"});
    ASSERT_TRUE(X_parseargs(all.count(), all.get()));
    EXPECT_STREQ(HXdisplayname, ":1");
    EXPECT_EQ(HXinputfd, 5);
    EXPECT_FALSE(HXmmap);
    EXPECT_TRUE(HXnopixmaps && HXshmoff && HXshmon && HXnoui);
    EXPECT_EQ(HXvisualid, 9u);
    EXPECT_EQ(HXwindowid, 32u);
    EXPECT_EQ(HXglobals, nullptr);
}

TEST_F(Startup, StandaloneMakesProgramPathDollarZero)
{
    // Any ninth character but "X" is a standalone build: "$0" exists before the parse, so
    // "-h" is no longer the usage request.
    HXstandalone[8] = '7';
    ASSERT_TRUE(X_standalone());
    Args args({"/apps/hx", "a", "-h"});
    ASSERT_TRUE(X_parseargs(args.count(), args.get()));
    EXPECT_EQ(argvarnames(), (std::vector<std::string>{"$0", "$1", "$2"}));
    EXPECT_EQ(stacknames(), (std::vector<std::string>{"/apps/hx", "a", "-h"}));
    EXPECT_STREQ(HXcmd, "/apps/hx");
}

TEST_F(Startup, OrdinaryBuildMarker)
{
    EXPECT_EQ(std::string(HXstandalone, 9), "ZYZYZYZYX");
    EXPECT_FALSE(X_standalone());
    Args args({"/apps/hx", "a"});
    ASSERT_TRUE(X_parseargs(args.count(), args.get()));
    EXPECT_EQ(stacknames(), (std::vector<std::string>{"a"}));
}

TEST_F(Startup, MissingProgramPath)
{
    // A process started with an empty argument vector still gets a printable path.
    char *argv[] = {nullptr};
    ASSERT_TRUE(X_parseargs(0, argv));
    ASSERT_NE(HXcmd, nullptr);
    EXPECT_STREQ(HXcmd, "");
    X_settextdefaults();
    EXPECT_STREQ(HXstackfiletype, "HXLVHSTK");
}

TEST_F(Startup, EnvironmentGlobalsOrder)
{
    Args args({"hx", "one", "two"});
    ASSERT_TRUE(X_parseargs(args.count(), args.get()));
    Args env({"HOME=/x", "lower=1", "PATH=/bin:/usr/bin", "_U=1", "9=9", "NOEQUALS", "EMPTY=",
              "A=b=c"});
    X_makeglobals(env.get());

    std::vector<std::string> names;
    for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
        names.push_back(name(v));
    EXPECT_EQ(names, (std::vector<std::string>{"$A", "$EMPTY", "$NOEQUALS", "$PATH", "$HOME",
                                               "each", "msg", "$1", "$0"}));
    EXPECT_EQ(argvarnames(), (std::vector<std::string>{"$0", "$1", "$HOME", "$PATH",
                                                       "$NOEQUALS", "$EMPTY", "$A"}));
    EXPECT_EQ(HXmsgvar, HXglobals->getnext()->getnext()->getnext()->getnext()->getnext()->getnext());
    EXPECT_EQ(name(HXeachvar), "each");
    EXPECT_EQ(name(HXmsgvar), "msg");
    EXPECT_TRUE(HXmsgvar->isempty());

    // Values: only the text after the first "=".
    struct Value {
        const char *name;
        const char *value;
    } values[] = {{"$HOME", "/x"}, {"$PATH", "/bin:/usr/bin"}, {"$NOEQUALS", ""},
                  {"$EMPTY", ""}, {"$A", "b=c"}, {"$0", "one"}, {"$1", "two"}};
    for (const Value &expected : values) {
        HXVariable *v = HXglobals;
        while (v != nullptr && name(v) != expected.name)
            v = v->getnext();
        ASSERT_NE(v, nullptr) << expected.name;
        EXPECT_EQ(value(v), expected.value) << expected.name;
    }
    EXPECT_FALSE(HXnofiles);
}

TEST_F(Startup, NoFilesFromEnvironment)
{
    struct Case {
        const char *entry;
        bool nofiles;
    } cases[] = {
        {"HXNOFILES=", true},   {"HXNOFILES=1", true},    {"HXNOFILES=yes", true},
        {"HXNOFILES=0", false}, {"HXNOFILES=00", false},  {"HXNOFILES=0x", false},
        {"HXNOFILES", true},    {"HXNOFILESX=1", false},  {"hxnofiles=1", false},
    };
    for (const Case &c : cases) {
        Args env({c.entry});
        X_makeglobals(env.get());
        EXPECT_EQ((bool)HXnofiles, c.nofiles) << c.entry;
        TearDown();
    }
}

TEST_F(Startup, NamesPastSixDigits)
{
    // A count from outside may pass 999999: the name must still fit its buffer.
    const uint4 count = 1000000;
    // The room an array of that count has as it grows.
    HXargvars = new char *[HXU_arrayroom(count)]();
    HXnargvars = count;
    char arg[] = "x";
    create_var(arg);
    ASSERT_EQ(HXnargvars, count + 1);
    EXPECT_STREQ(HXargvars[count], "$1000000");
    EXPECT_EQ(name(HXglobals), "$1000000");
}

TEST_F(Startup, StackFileTypeFromProgramName)
{
    struct Case {
        const char *path;
        const char *type;
    } cases[] = {
        {"/usr/bin/hx", "HXLVHSTK"}, {"/apps/dwe", "DwemDSTK"},     {"DWEngine", "DwemDSTK"},
        {"./DwE-1", "DwemDSTK"},     {"/dwe/hx", "HXLVHSTK"},       {"/apps/dw", "HXLVHSTK"},
        {"/apps/", "HXLVHSTK"},      {"xdwe", "HXLVHSTK"},
    };
    for (const Case &c : cases) {
        HXcmd = c.path;
        X_settextdefaults();
        EXPECT_STREQ(HXstackfiletype, c.type) << c.path;
        EXPECT_STREQ(HXfiletype, "ttxtTEXT");
        EXPECT_STREQ(HXvcplayer, "");
        EXPECT_STREQ(HXserialcontrolsettings, "baud=9600 parity=N data=8 stop=1");
        TearDown();
    }
}

TEST(Names, ToolNamesAndHost)
{
    EXPECT_STREQ(HXtoolnames[T_UNDEFINED], "undefined");
    EXPECT_STREQ(HXtoolnames[T_BROWSE], "browse");
    EXPECT_STREQ(HXtoolnames[T_REGULAR_POLYGON], "regular polygon");
    EXPECT_STREQ(HXtoolnames[T_ROUND_RECT], "rounded rectangle");
    EXPECT_STREQ(HXtoolnames[T_TEXT], "text");
    // A tool named like another word of the table is that very word.
    EXPECT_EQ(HXtoolnames[T_RECTANGLE], HXrectanglestring);
    EXPECT_STREQ(HXversionstring, "2.4.3");
    EXPECT_EQ(byte_swapped(), __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
}

namespace {

// A stack that records the messages it is offered.
class RecordingStack : public HXStack {
public:
    std::vector<std::string> received;
    Exec_stat handle(Handler_type, const HXString &mname, HXParameter *, Boolean,
                     Boolean) override
    {
        received.push_back(std::string(mname.getstring(), mname.getlength()));
        return ES_NORMAL;
    }
};

} // namespace

TEST_F(Startup, MainLoopEndsWhenNothingKeepsItAlive)
{
    HXstacks = new HXStacklist;
    HXtodestroy = new HXStacklist;
    HXscreen = new HXUIDC;
    HXresult = new HXVariable(HXString("HXresult"));
    RecordingStack *stack = new RecordingStack;
    HXStack *owner = new HXStack;
    stack->setparent(owner);
    HXdefaultstackptr = HXtopstackptr = stack;

    X_main_loop();
    EXPECT_TRUE(HXquit);
    EXPECT_EQ(stack->received, (std::vector<std::string>{"shutDown"}));

    HXexitcode = 3;
    EXPECT_EQ(X_close(), 3);
    EXPECT_TRUE(HXlockmessages);
    delete stack;
    delete owner;
    delete HXresult;
    HXresult = nullptr;
}
