// The script and engine commands do, domenu, edit, choose, wait, reset and quit: their
// parse and execution error codes and what they leave behind.
//
// Scripts run through the real parser and message path in an object under a bare root,
// on the window-less screen; a test reads what a handler left in its globals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "system/HXSystem.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "tests/unit/commands/commandtest.h"

namespace {

// Runs engine commands from a handler in obj and checks error codes, globals, elapsed time and
// engine flags. Each run gives obj a new script, with handler t first and any extra handlers after
// it, and sends it the message t; scripts leave their findings in globals, which outlast the
// handler. The default stack is a second receiver, which quit asks for leave before the engine
// goes down. Delayed messages are queued on HXscreen and reach obj during a wait with messages.
// Quit and exit flags stay set once raised, so the fixture clears them around each test.
class EngineCommands : public ::testing::Test {
protected:
    HXObject root;
    ScriptObject obj;
    HXStack *stack = nullptr;
    HXUIDC *oldscreen = nullptr;

    void SetUp() override
    {
        makeengine();
        HXtruestring = HXString("true");
        HXfalsestring = HXString("false");
        HXnoui = true;
        HXexitall = false;
        HXquit = false;
        HXexitcode = 0;
        oldscreen = HXscreen;
        HXscreen = new HXUIDC;
        obj.setparent(&root);
        stack = new HXStack;
        stack->setparent(&root);
        // quit sends its shutdown messages to this stack; its script stays empty unless a test
        // calls stackscript.
        HXdefaultstackptr = stack;
    }

    void TearDown() override
    {
        obj.setscript("");
        // The global pointer is cleared before the stack it points to is deleted, so that nothing
        // can reach a dead stack during the rest of the teardown.
        HXdefaultstackptr = nullptr;
        delete stack;
        delete HXscreen;
        HXscreen = oldscreen;
        freeengine();
        HXquit = false;
        HXexitall = false;
        HXexitcode = 0;
    }

    // Runs body as handler "t" with the globals g and h declared; more handlers may follow.
    Exec_stat run(const std::string &body, const std::string &more = "")
    {
        obj.setscript("on t\n global g, h\n" + body + "\nend t\n" + more);
        return obj.handle(HT_MESSAGE, HXString("t"), nullptr, true, false);
    }
    std::string global(const char *name)
    {
        return value(HXHandlerlist::getglobal(HXString(name)));
    }
    std::string result() { return value(HXresult); }
    // The stack's script: handlers that log into the global "log".
    void stackscript(const char *s) { ASSERT_TRUE(stack->setscript(strclone(s))); }
};

TEST_F(EngineCommands, ParseErrors)
{
    // Codes are not unique to one fault: 33 stands both for choose and for reset with nothing
    // after them.
    struct {
        const char *body;
        int code;
    } cases[] = {
        {"do", 83},
        {"do \"put 1\" as", 84},
        {"domenu", 85},
        {"edit", 94},
        {"edit the script", 93},
        {"edit script of", 95},
        {"choose", 33},
        {"choose (", 32},
        {"reset", 33},
        {"reset the weather", 348},
        {"wait", 449},
        {"wait until", 448},
    };
    for (auto &c : cases) {
        std::vector<int> got = parsecodes(&obj, c.body);
        ASSERT_FALSE(got.empty()) << c.body;
        // Accepts the code at any place in the list, so codes that the expression parser adds do
        // not matter.
        bool found = false;
        for (int code : got)
            found = found || code == c.code;
        EXPECT_TRUE(found) << c.body << ": " << text(HXperror->getsvalue());
    }
    for (const char *good : {"wait 2", "wait for 2 seconds with messages", "wait for messages",
                             "wait messages", "wait until g with messages", "wait while h",
                             "wait 1 second", "choose spray can tool", "reset the paint",
                             "reset templatebutton", "quit", "quit 3", "do \"x\" as \"js\""})
        EXPECT_TRUE(parsecodes(&obj, good).empty()) << good << ": " << text(HXperror->getsvalue());
}

TEST_F(EngineCommands, DoRunsInTheHandlersContext)
{
    // The do text is two lines joined by return. It sets x to 4 and adds 1, and the handler's next
    // line still sees 5, which works only if do uses the handler's own variables and not a set of
    // its own.
    EXPECT_EQ(ES_NORMAL, run("do \"put 4 into x\" & return & \"add 1 to x\"\nput x into g"));
    EXPECT_EQ("5", global("g"));

    // A script that does not parse fails at the do statement's own line.
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("put 1 into g\ndo \"put 1 +\"\nput 2 into g"));
    // 1 shows that the line before do ran and that the one after it, which would have stored 2,
    // did not.
    EXPECT_EQ("1", global("g"));
    uint2 line, pos;
    HXeerror->geterrorloc(line, pos);
    EXPECT_EQ(4, line);

    // No scripting language of the system exists on this host.
    HXeerror->clear();
    // A missing language is no execution error: the handler runs to its end and only the result
    // reports it.
    EXPECT_EQ(ES_NORMAL, run("do \"return 1\" as \"AppleScript\""));
    EXPECT_EQ("alternate language not found", result());
}

TEST_F(EngineCommands, DoMenu)
{
    EXPECT_EQ(ES_NORMAL, run("domenu \"spin\""));
    // An unknown item is likewise reported in the result alone, with the name as the script wrote
    // it.
    EXPECT_EQ("doMenu \"spin\" not implemented", result());
    // The item is found whatever its case, and its script runs.
    EXPECT_FALSE(HXquit);
    EXPECT_EQ(ES_NORMAL, run("domenu \"QuIt\""));
    EXPECT_TRUE(HXquit);
}

TEST_F(EngineCommands, ChooseTools)
{
    struct {
        const char *body;
        Tool tool;
    } cases[] = {
        {"choose pencil tool", T_PENCIL},
        {"choose the regular polygon tool", T_REGULAR_POLYGON},
        {"choose spray can", T_SPRAY},
        {"choose \"pen\"", T_PENCIL},        // the first three letters name it
        {"choose \"browse\" tool", T_BROWSE},
    };
    for (auto &c : cases) {
        EXPECT_EQ(ES_NORMAL, run(c.body)) << c.body;
        // The last row leaves the browse tool chosen, and the check after the failed choose below
        // relies on that.
        EXPECT_EQ(c.tool, HXcurtool) << c.body;
    }
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("choose \"xyzzy\""));
    EXPECT_EQ(61, codes(HXeerror).front());
    // An unknown name must leave the current tool alone, so this is still the tool of the last row
    // above.
    EXPECT_EQ(T_BROWSE, HXcurtool);
}

TEST_F(EngineCommands, WaitTimes)
{
    // A tick is a sixtieth of a second, so 6 ticks, 100 milliseconds and 0.1 seconds are the same
    // wait. A negative time does not wait.
    struct {
        const char *body;
        real8 seconds;
    } cases[] = {
        {"wait 6", 0.1},                     // ticks unless a unit says otherwise
        {"wait for 6 ticks", 0.1},
        {"wait 100 milliseconds", 0.1},
        {"wait 0.1 seconds", 0.1},
        {"wait for 0.1 second", 0.1},
        {"wait -3 seconds", 0.0},
    };
    for (auto &c : cases) {
        real8 start = HXS_time();
        EXPECT_EQ(ES_NORMAL, run(c.body)) << c.body;
        real8 took = HXS_time() - start;
        // For a wait of 0.1 the elapsed time must lie between 0.099 and 0.3 seconds: a millisecond
        // of slack for the clock below, and more above for a busy machine.
        EXPECT_GE(took, c.seconds - 0.001) << c.body;
        EXPECT_LT(took, c.seconds + 0.2) << c.body;
    }
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("wait \"soon\" seconds"));
    EXPECT_EQ(623, codes(HXeerror).front());
}

TEST_F(EngineCommands, WaitWithMessagesDeliversWhatFallsDue)
{
    const char *more = "on arrive\n global g\n put \"here\" into g\nend arrive\n";
    // Without messages the sent message stays queued.
    HXscreen->addmessage(&obj, strclone("arrive"), HXS_time(), nullptr);
    // The message is due at once, but a plain wait of 3 ticks, 0.05 seconds, does not deliver it,
    // so h receives the empty g.
    EXPECT_EQ(ES_NORMAL, run("put empty into g\nwait 3 ticks\nput g into h", more));
    EXPECT_EQ("", global("h"));
    // This body does not empty g first. The message left over from the run before is delivered
    // during the wait, and its arrive handler fills g.
    EXPECT_EQ(ES_NORMAL, run("wait 3 ticks with messages\nput g into h", more));
    EXPECT_EQ("here", global("h"));

    // until looks at its condition again after each quarter second.
    HXscreen->addmessage(&obj, strclone("arrive"), HXS_time() + 0.1, nullptr);
    real8 start = HXS_time();
    // g still holds "here" from the run before; without emptying it the condition would be true at
    // once and the wait would end before the message is due.
    EXPECT_EQ(ES_NORMAL, run("put empty into g\nwait until g is \"here\" with messages", more));
    real8 took = HXS_time() - start;
    EXPECT_GE(took, 0.1);
    // The message falls due after 0.1 seconds and the condition is looked at each quarter second,
    // so the wait should end near 0.25; the bound leaves room for one more round.
    EXPECT_LT(took, 0.7);

    // wait for messages returns with the first one delivered.
    HXscreen->addmessage(&obj, strclone("arrive"), HXS_time() + 0.05, nullptr);
    start = HXS_time();
    EXPECT_EQ(ES_NORMAL, run("put empty into g\nwait for messages\nput g into h", more));
    EXPECT_LT(HXS_time() - start, 1.0);
    EXPECT_EQ("here", global("h"));

    start = HXS_time();
    EXPECT_EQ(ES_NORMAL, run("wait while false"));
    EXPECT_LT(HXS_time() - start, 0.1);
}

TEST_F(EngineCommands, WaitEndsWithAnErrorWhenTheEngineQuits)
{
    // The message falls due early in the five seconds, and its handler quits from inside the wait.
    // The wait then fails with 621 instead of running on to its full time.
    HXscreen->addmessage(&obj, strclone("finish"), HXS_time() + 0.05, nullptr);
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("wait 5 seconds with messages", "on finish\n quit\nend finish\n"));
    EXPECT_EQ(621, codes(HXeerror).front());
}

TEST_F(EngineCommands, ResetPaint)
{
    // Starts from values other than the defaults, so that the false and the 8 below can only come
    // from the reset.
    HXgrid = true;
    HXgridsize = 3;
    EXPECT_EQ(ES_NORMAL, run("reset paint"));
    EXPECT_FALSE(HXgrid);
    EXPECT_EQ(8, HXgridsize);
    EXPECT_EQ(ES_NORMAL, run("reset the cursors\nreset printing\nreset templatestack"));
}

TEST_F(EngineCommands, QuitAsksTheDefaultStackFirst)
{
    stackscript("on shutDownRequest\n global log\n put \"request \" after log\n"
                " pass shutDownRequest\nend shutDownRequest\n"
                "on shutDown\n global log\n put \"down\" after log\nend shutDown\n");
    // The request handler passes its message, which lets quit go on: shutDown follows, so the log
    // reads "request " and then "down". Leaving the handler early in this way still counts as
    // ES_NORMAL.
    EXPECT_EQ(ES_NORMAL, run("quit 3\nput 1 into g"));
    EXPECT_EQ("request down", global("log"));
    EXPECT_TRUE(HXquit);
    EXPECT_EQ(3, HXexitcode);
    EXPECT_EQ("", global("g"));            // exit to top ends the handler

    // The exit code is cut to a whole number, 3.7 to 3; text that is no number gives 0, and a
    // negative code is kept.
    struct {
        const char *body;
        int4 code;
    } codes[] = {{"quit", 0}, {"quit 3.7", 3}, {"quit \"soon\"", 0}, {"quit -2", -2}};
    for (auto &c : codes) {
        HXexitcode = 0;
        // The quit before has left these set; unless they are cleared, the check of HXquit would
        // pass without this row's quit doing anything.
        HXquit = HXexitall = false;
        EXPECT_EQ(ES_NORMAL, run(c.body));
        EXPECT_TRUE(HXquit) << c.body;
        EXPECT_EQ(c.code, HXexitcode) << c.body;
    }
}

TEST_F(EngineCommands, AShutDownRequestHandlerThatKeepsTheMessageCancelsQuit)
{
    stackscript("on shutDownRequest\n global log\n put \"kept\" into log\nend shutDownRequest\n"
                "on shutDown\n global log\n put \"down\" after log\nend shutDown\n");
    EXPECT_EQ(ES_NORMAL, run("quit 5\nput 1 into g"));
    // Had shutDown been sent as well, its handler would have added "down" to this.
    EXPECT_EQ("kept", global("log"));
    EXPECT_FALSE(HXquit);
    EXPECT_EQ(0, HXexitcode);
    // After a refused quit the handler carries on with its next line, and the 5 is not kept as
    // exit code.
    EXPECT_EQ("1", global("g"));
}

} // namespace
