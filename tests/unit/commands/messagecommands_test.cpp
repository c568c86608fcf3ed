// The message commands send, call and cancel: how a message text becomes a name and
// parameters, what an unhandled message does, the lock it overrides, and cancelling what
// the queue holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "system/HXSystem.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"
#include "tests/unit/commands/commandtest.h"

namespace {

// The screen, with its queue open to the tests.
class Screen : public HXUIDC {
public:
    // Counts whatever the queue holds, timers as well as sent messages, which the cancel test
    // relies on.
    uint4 count() const { return nmessages; }
};

// Handlers that report what they receive into the global "log".
const char receivers[] =
    "on foo a, b\n global log\n put \"foo[\" & a & \"][\" & b & \"] \" after log\nend foo\n"
    "on passer\n global log\n put \"passer \" after log\n pass passer\nend passer\n"
    "on locked\n global log\n put \"locked \" after log\nend locked\n";

// Sends messages from obj to itself: each script holds the sender t together with the receivers,
// whose traces in the global log show what arrived and in which order. screen and HXscreen point
// to the same object; the typed pointer is there for count().
class MessageCommands : public ::testing::Test {
protected:
    HXObject root;
    ScriptObject obj;
    Screen *screen = nullptr;
    HXUIDC *oldscreen = nullptr;

    void SetUp() override
    {
        makeengine();
        HXnoui = true;
        HXnofiles = false;
        HXexitall = false;
        HXlockmessages = false;
        oldscreen = HXscreen;
        screen = new Screen;
        HXscreen = screen;
        obj.setparent(&root);
    }

    void TearDown() override
    {
        // The script is emptied first, while screen and engine are still there. The two flags are
        // cleared last because tests set them and leave them on.
        obj.setscript("");
        delete screen;
        HXscreen = oldscreen;
        freeengine();
        HXlockmessages = false;
        HXnofiles = false;
    }

    // Does not clear HXeerror, so a test that reads the codes of a failed run clears it
    // beforehand.
    Exec_stat run(const std::string &body)
    {
        obj.setscript("on t\n global g, log\n" + body + "\nend t\n" + receivers);
        return obj.handle(HT_MESSAGE, HXString("t"), nullptr, true, false);
    }
    std::string global(const char *name)
    {
        return value(HXHandlerlist::getglobal(HXString(name)));
    }
};

TEST_F(MessageCommands, ParseErrors)
{
    struct {
        const char *body;
        int code;
    } cases[] = {
        {"send", 368},
        {"send \"foo\" to program", 370},
        {"send \"foo\" to program \"p\" with (", 369},
        {"cancel", 30},
    };
    for (auto &c : cases) {
        std::vector<int> got = parsecodes(&obj, c.body);
        bool found = false;
        for (int code : got)
            found = found || code == c.code;
        EXPECT_TRUE(found) << c.body << ": " << text(HXperror->getsvalue());
    }
    for (const char *good : {"send \"foo\"", "call \"foo 1\"", "cancel 3",
                             "send \"x\" to program \"p\" with reply without reply waiting",
                             "send \"x\" to application \"p\" with \"aevtodoc\""})
        EXPECT_TRUE(parsecodes(&obj, good).empty()) << good << ": " << text(HXperror->getsvalue());
}

TEST_F(MessageCommands, TheTextSplitsIntoNameAndParameters)
{
    // Parameters are split at commas outside quotes, then each piece is evaluated where the sender
    // runs. With x at 6, "foo x*2, x" arrives as 12 and 6. A piece that cannot be evaluated, such
    // as "1 +", arrives as its own text, and a missing one as empty.
    struct {
        const char *body;
        const char *log;
    } cases[] = {
        {"send \"foo 1,2\"", "foo[1][2] "},
        {"send \"foo\" && quote & \"a,b\" & quote", "foo[a,b][] "},   // a quoted comma stays
        {"put 6 into x\nsend \"foo x*2, x\"", "foo[12][6] "},       // the sender's locals
        {"send \"foo 1 +,zz\"", "foo[1 +][zz] "},                  // a failed piece is text
        {"send \"foo\"", "foo[][] "},
        {"call \"foo\" & tab & \"3\"", "foo[3][] "},
    };
    for (auto &c : cases) {
        // The receivers append to log, so the text of the row before has to go. The global need
        // not exist yet in the first row, hence the null check.
        HXVariable *log = HXHandlerlist::getglobal(HXString("log"));
        if (log != nullptr)
            log->clear();
        HXeerror->clear();
        EXPECT_EQ(ES_NORMAL, run(c.body)) << c.body << ": " << text(HXeerror->getsvalue());
        EXPECT_EQ(c.log, global("log")) << c.body;
    }
}

TEST_F(MessageCommands, AnUnhandledMessageRunsAsACommand)
{
    // No handler is called put, so the text is run as a statement; a put without a destination
    // lands in the message box variable.
    EXPECT_EQ(ES_NORMAL, run("send \"put 1+2\""));
    EXPECT_EQ("3", value(HXmsgvar));
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("send \"nosuchcommand 7\""));
    std::string errors = text(HXeerror->getsvalue());
    // The comma after the number keeps a longer number that merely starts with 572 from passing.
    EXPECT_NE(std::string::npos, errors.find("572,")) << errors;
    EXPECT_NE(std::string::npos, errors.find("nosuchcommand")) << errors;
}

TEST_F(MessageCommands, APassedMessageLetsTheSenderGoOn)
{
    // passer passes its message on and nothing above obj takes it. That must neither raise an
    // error nor stop the sender, whose next line fills g.
    EXPECT_EQ(ES_NORMAL, run("send \"passer\"\nput \"after\" into g"));
    EXPECT_EQ("passer ", global("log"));
    EXPECT_EQ("after", global("g"));
}

TEST_F(MessageCommands, SendDeliversWhileMessagesAreLocked)
{
    HXlockmessages = true;
    EXPECT_EQ(ES_NORMAL, run("send \"locked\""));
    EXPECT_EQ("locked ", global("log"));
    // send gets through the lock but leaves it on for what follows.
    EXPECT_TRUE(HXlockmessages);
}

TEST_F(MessageCommands, ProgramTargets)
{
    EXPECT_EQ(ES_NORMAL, run("send \"hello\" to program \"Finder\""));
    EXPECT_EQ("no such program", value(HXresult));
    HXeerror->clear();
    // This statement parses; the text after "with" is refused only when it runs, as an execution
    // error and not through the result as above.
    EXPECT_EQ(ES_ERROR, run("send \"hello\" to program \"Finder\" with \"short\""));
    EXPECT_EQ(528, codes(HXeerror).front());
    // With this flag on, the statement that at first only set the result becomes an error.
    HXnofiles = true;
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("send \"hello\" to program \"Finder\""));
    EXPECT_EQ(532, codes(HXeerror).front());
}

TEST_F(MessageCommands, CancelRemovesAQueuedMessage)
{
    // Due 100 seconds ahead, so none of them is delivered while the test runs and only cancel can
    // shorten the queue.
    for (int i = 0; i < 3; i++)
        screen->addmessage(&obj, strclone("foo"), HXS_time() + 100, nullptr);
    screen->addtimer(&obj, "tick", 100);
    // Three messages and a timer make four entries. The first "cancel 2" removes one; the second
    // finds nothing left under that id, and 0 and 99 match nothing either, all without an error.
    EXPECT_EQ(ES_NORMAL, run("cancel 2\ncancel 2\ncancel 0\ncancel 99"));
    EXPECT_EQ(3u, screen->count());
    // Timers have no id that a script could cancel.
    EXPECT_EQ(ES_NORMAL, run("cancel 1 + 2"));
    // The argument is an expression, so 1 + 2 cancels id 3, leaving one message and the timer.
    EXPECT_EQ(2u, screen->count());
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("cancel \"two\""));
    EXPECT_EQ(58, codes(HXeerror).front());
}

} // namespace
