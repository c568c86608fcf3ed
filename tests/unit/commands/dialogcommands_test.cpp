// The answer and ask commands without a stack: their parse and execution errors, and the
// request each form writes, which comes back as the reply when no dialog stack is found.
//
// The dialog stacks themselves, the cancel conventions and the start folder run in the
// script tests of dialogs/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/HXStandardDialogs.h"
#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "script/HXVariable.h"
#include "tests/unit/commands/commandtest.h"

namespace {

// Drives answer and ask through the script engine and checks the error codes and replies they
// give. The parse test hands single statements to shared helpers. The others call run, which wraps
// a statement in a handler, sends it to obj and copies "it" into the global g, where it() reads it
// back. Parse errors are read from HXperror, execution errors from HXeerror and the outcome text
// from HXresult. Screen, dialog data and flags are process-wide, so TearDown restores or resets
// them after each test.
class DialogCommands : public ::testing::Test {
protected:
    HXObject root;
    ScriptObject obj;
    HXUIDC *oldscreen = nullptr;
    HXVariable *olddata = nullptr;

    void SetUp() override
    {
        makeengine();
        HXtruestring = HXString("true");
        HXfalsestring = HXString("false");
        // The old pointers are kept because the test's own screen and dialog data take their place
        // and are deleted at the end.
        oldscreen = HXscreen;
        HXscreen = new HXUIDC;
        olddata = HXdialogdata;
        HXdialogdata = new HXVariable(HXString("HXdialogdata"));
        obj.setparent(&root);
    }
    void TearDown() override
    {
        // Empties the script while the engine and the screen still stand; obj is a member of the
        // fixture and is destroyed only after TearDown.
        obj.setscript("");
        delete HXscreen;
        HXscreen = oldscreen;
        delete HXdialogdata;
        HXdialogdata = olddata;
        // No old values were saved for these, so they go to fixed ones. Without this a test that
        // changed them, or left /a/b as the start folder, would steer the next test.
        HXsystemFS = HXsystemCS = true;
        HXdontusens = false;
        HXA_setfolder(HXString());
        freeengine();
    }
    Exec_stat run(const std::string &body)
    {
        HXeerror->clear();
        obj.setscript("global g\non t\n" + body + "\nput it into g\nend t\n");
        return obj.handle(HT_MESSAGE, HXString("t"), nullptr, true, false);
    }
    std::string it()
    {
        for (HXVariable *v = HXglobals; v != nullptr; v = v->getnext())
            if (text(v->getname()) == "g")
                return value(v);
        return "<none>";
    }
};

TEST_F(DialogCommands, ParseErrors)
{
    struct {
        const char *body;
        int code;
    } cases[] = {
        {"answer", 11},
        {"answer warning", 11},
        {"answer \"q\" with", 12},
        {"answer \"q\" with \"a\" or", 12},
        {"answer \"q\" with filter", 12},
        {"answer file \"q\" with \"/a\" with type", 12},
        {"answer color with", 12},
        {"answer \"q\" titled", 13},
        {"ask", 19},
        {"ask password", 19},
        {"ask \"q\" with", 20},
        {"ask file \"q\" with type", 20},
        {"ask \"q\" with \"d\" of filter", 20},
        {"ask \"q\" titled", 21},
    };
    // The command's code comes after the expression parser's own.
    for (auto &c : cases) {
        std::vector<int> got = statementcodes(&obj, c.body);
        // Calling back() on an empty vector is undefined, so a statement that unexpectedly parses
        // has to end the test here.
        ASSERT_FALSE(got.empty()) << c.body;
        EXPECT_EQ(got.back(), c.code) << c.body << ": " << text(HXperror->getsvalue());
    }
    for (const char *good :
         {"answer \"q\"", "answer information \"q\" with \"a\" or \"b\" or \"c\" titled \"t\"",
          "answer \"q\" with \"a\" and \"b\"", "answer info \"q\" on \"x\"",
          "answer file \"q\" with filter \"TEXT\"",
          "answer file \"q\" of \"/a/b\" with type \"TEXT\"",
          "answer directory \"q\"", "answer color", "answer color with \"red\"",
          "answer effect", "answer printer", "answer record", "answer application \"q\"",
          "ask \"q\"", "ask password clear \"q\" with \"d\" titled \"t\"",
          "ask file \"q\" with \"name\" with filter \"TEXT\"", "ask error \"q\" with \"d\""})
        EXPECT_TRUE(parsecodes(&obj, good).empty()) << good << ": " << text(HXperror->getsvalue());
}

TEST_F(DialogCommands, ExecutionErrors)
{
    // The default text of ask may hold 1023 characters: the row that adds one more x, 1024 in all,
    // gives 29, and the row with exactly 1023 runs.
    std::string longest(1023, 'x');
    // 1 + "x" parses but cannot be computed, since "x" is no number, so each row that uses it gets
    // past the parser and fails in the part of the statement where it stands.
    struct {
        std::string body;
        int code;   // 0: runs
    } cases[] = {
        {"answer 1 + \"x\"", 28},
        {"ask 1 + \"x\"", 28},
        {"answer \"q\" with (1 + \"x\")", 21},
        {"answer file \"q\" with (1 + \"x\")", 21},
        {"answer file \"q\" with type (1 + \"x\")", 21},
        {"answer \"q\" titled 1 + \"x\"", 22},
        {"ask \"q\" with 1 + \"x\"", 29},
        {"ask \"q\" with \"" + longest + "x\"", 29},
        {"ask \"q\" with \"" + longest + "\"", 0},
        {"ask \"q\" titled 1 + \"x\"", 30},
        {"ask file \"q\" with \"d\" with type 1 + \"x\"", 21},
    };
    for (auto &c : cases) {
        Exec_stat stat = run(c.body);
        std::vector<int> got = codes(HXeerror);
        if (c.code == 0) {
            EXPECT_EQ(stat, ES_NORMAL) << c.body;
            continue;
        }
        EXPECT_EQ(stat, ES_ERROR) << c.body;
        bool found = false;
        // The code may stand anywhere in the list, as the failing expression can record codes of
        // its own beside the command's.
        for (int code : got)
            found = found || code == c.code;
        EXPECT_TRUE(found) << c.body << ": " << text(HXeerror->getsvalue());
    }
}

// With no dialog stack to take it, the request is the reply, NUL bytes shown as "|".
TEST_F(DialogCommands, RequestsComeBackWithoutADialogStack)
{
    // With both flags off the file and color forms come back as requests too, like the plain ones;
    // TearDown turns the flags on again.
    HXsystemFS = HXsystemCS = false;
    // A request is the command with its kind, then title, prompt and the remaining fields, each
    // after a NUL; an absent title leaves its field empty. Buttons share one field, split by line
    // feeds. File forms put the types before the name: "/a/b/c.txt" with type "TEXT" titled "T"
    // ends as T, f, TEXT, c.txt, with the folder cut off.
    struct {
        const char *body;
        const char *request;
    } cases[] = {
        {"answer \"Go on\" with \"Yes\" or \"No\" titled \"Check\"",
         "answer plain|Check|Go on|Yes\nNo"},
        {"answer warning \"w\"", "answer warning||w|"},
        {"answer info \"i\" with \"a\" and \"b\"", "answer information||i|a\nb"},
        {"answer application \"p\" with \"x\"", "answer program||p|x"},
        {"answer printer", "answer printer|||"},
        {"answer color with \"red\"", "answer color|||red"},
        {"answer file \"f\" with type \"TEXTPICT\"", "answer file||f|TEXTPICT|"},
        {"answer file \"f\" with \"/a/b/c.txt\" with type \"TEXT\" titled \"T\"",
         "answer file|T|f|TEXT|c.txt"},
        {"answer folder \"d\" with \"here\"", "answer folder||d||here"},
        {"ask \"Name?\" with \"Bob\" titled \"Who\"", "ask plain|Who|Name?|Bob"},
        {"ask password clear \"x\"", "ask clear||x|"},
        {"ask password \"x\"", "ask password||x|"},
        {"ask question \"x\" with \"d\"", "ask question||x|d"},
        {"ask file \"s\" with \"/tmp/out.txt\" with filter \"TEXT\"", "ask file||s|TEXT|out.txt"},
    };
    for (auto &c : cases) {
        ASSERT_EQ(run(c.body), ES_NORMAL) << c.body << ": " << text(HXeerror->getsvalue());
        std::string got = it();
        // The expected text is a C string, which would end at its first NUL, so the separators are
        // made visible before the comparison.
        for (char &ch : got)
            if (ch == '\0')
                ch = '|';
        EXPECT_EQ(got, c.request) << c.body;
    }
    // The default path's folder is where the next file dialog starts.
    ASSERT_EQ(run("answer file \"f\" with \"/a/b/c.txt\""), ES_NORMAL);
    ASSERT_NE(HXA_getfolder(), nullptr);
    EXPECT_STREQ(HXA_getfolder(), "/a/b");
}

// The forms with nothing to show on this host: the result says why, "it" is empty.
TEST_F(DialogCommands, EffectAndRecordSayTheyCannotOpen)
{
    ASSERT_EQ(run("answer effect"), ES_NORMAL);
    EXPECT_EQ(value(HXresult), "can't get effect list");
    EXPECT_EQ(it(), "");
    ASSERT_EQ(run("answer record"), ES_NORMAL);
    EXPECT_EQ(value(HXresult), "can't open dialog");
}

// dontUseNS: the file dialogs show nothing and report nothing; ask file is a cancel.
TEST_F(DialogCommands, DontUseNSLeavesTheFileDialogsShut)
{
    // Stays on for both commands below. Each runs without an error, so only the result tells the
    // cancelled ask from the silent answer.
    HXdontusens = true;
    ASSERT_EQ(run("answer file \"f\""), ES_NORMAL);
    EXPECT_EQ(value(HXresult), "");
    EXPECT_EQ(it(), "");
    ASSERT_EQ(run("ask file \"s\""), ES_NORMAL);
    EXPECT_EQ(value(HXresult), "Cancel");
    EXPECT_EQ(it(), "");
}

} // namespace
