// The value commands put, get, set and return: their parse and execution error codes and
// what they leave in the result, the URL result and the message box.
//
// Scripts run through the real parser and message path in an object under a bare root;
// a test reads what a handler left in its globals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"
#include "tests/unit/commands/commandtest.h"

namespace {

class ValueCommands : public ::testing::Test {
protected:
    HXObject root;
    ScriptObject obj;

    void SetUp() override
    {
        makeengine();
        HXurlresult = new HXVariable(HXString("HXurlresult"));
        HXeachvar = new HXVariable(HXString("each"));
        HXnoui = false;
        HXexitall = false;
        HXexplicitvariables = false;
        obj.setparent(&root);
    }

    void TearDown() override
    {
        obj.setscript("");
        freeengine();
        delete HXurlresult;
        delete HXeachvar;
        HXurlresult = HXeachvar = nullptr;
    }

    // Runs body as handler "t" with the globals g, h and u declared.
    Exec_stat run(const std::string &body)
    {
        obj.setscript("on t\n global g, h, u\n" + body + "\nend t\n"
                      "function f\n global u\n return 3 with url u\n put 1 into u\nend f\n"
                      "function e\n global u\n return 5 with url u[\"k\"]\nend e\n"
                      "function c\n return 7 with cachedurl 8\nend c\n");
        return obj.handle(HT_MESSAGE, HXString("t"), nullptr, true, false);
    }
    std::string global(const char *name)
    {
        return value(HXHandlerlist::getglobal(HXString(name)));
    }
};

TEST_F(ValueCommands, ParseErrors)
{
    // The command's own code follows the code of the part that failed inside it; the
    // handler and the handler list add theirs (165, 163) after it.
    struct {
        const char *body;
        std::vector<int> codes;
    } cases[] = {
        {"put", {114, 300, 165, 163}},                // no source
        {"put 1 by x", {301, 165, 163}},              // a preposition put does not take
        {"put 1 into", {41, 299, 165, 163}},          // no container
        {"put 1 into the x", {44, 299, 165, 163}},    // "the" before a name
        {"put 1 into empty", {44, 299, 165, 163}},    // a constant
        {"put 1 into 2", {35, 299, 165, 163}},        // a literal
        {"put 1 into alias \"x\"", {34, 299, 165, 163}},  // an alias is no container
        {"get", {114, 146, 165, 163}},
        {"set", {373, 165, 163}},                     // nothing after the command word
        {"set the itemDelimiter", {374, 165, 163}},   // no "to"
        {"set the hilite", {293, 372, 165, 163}},     // an object property without its object
        {"return", {114, 350, 165, 163}},
        {"return 1 with", {114, 350, 165, 163}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parsecodes(&obj, c.body), c.codes) << c.body;

    // What follows a complete put is the next statement's.
    EXPECT_EQ(parsecodes(&obj, "put 1 abc"), std::vector<int>{});
    EXPECT_EQ(parsecodes(&obj, "put 1 into x y"), std::vector<int>{});
    EXPECT_EQ(parsecodes(&obj, "put 1 into newname"), std::vector<int>{});   // a new local
}

TEST_F(ValueCommands, ExplicitVariablesRefuseANewDestination)
{
    HXexplicitvariables = true;
    EXPECT_EQ(parsecodes(&obj, "put 1 into newname"), (std::vector<int>{44, 299, 165, 163}));
    EXPECT_EQ(parsecodes(&obj, "local known\nput 1 into known"), std::vector<int>{});
    HXexplicitvariables = false;
}

TEST_F(ValueCommands, ExecutionErrors)
{
    // Innermost failure first; the handler adds 240 and the object 352 after them.
    struct {
        const char *body;
        std::vector<int> codes;
    } cases[] = {
        {"put 1 into a[1]\nput a into g[2]", {617, 85, 465, 240, 352}},
        {"put 1 into a[1]\nput a before g", {85, 465, 240, 352}},
        {"put 1 into a[1]\nput 2 into line 1 of a", {96, 465, 240, 352}},
        {"put line id 1 of \"x\" into g", {68, 83, 82, 464, 240, 352}},
        {"put 1 into a[1]\nget char 1 of a", {82, 222, 240, 352}},
        {"put 1 into a[1]\nreturn char 1 of a", {82, 510, 240, 352}},
    };
    for (const auto &c : cases) {
        HXeerror->clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(c.body), ES_ERROR) << c.body;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(codes(HXeerror), c.codes) << c.body;
    }
}

TEST_F(ValueCommands, PutIntoTheMessageBox)
{
    struct {
        const char *body;
        const char *msg;
    } cases[] = {
        {"put 5", "5"},
        {"put 5\nput 6 after msg", "56"},
        {"put 5\nput 6 before msg box", "6"},
        {"put 5\nput 6 into message", "6"},
        {"local message\nput 6 into message\nput message into g", "6"},
    };
    for (const auto &c : cases) {
        HXmsgvar->clear();
        ASSERT_EQ(run(c.body), ES_NORMAL) << c.body;
        EXPECT_EQ(value(HXmsgvar), c.msg) << c.body;
    }
    // The local named message was never written.
    EXPECT_EQ(global("g"), "");
}

TEST_F(ValueCommands, GetFillsIt)
{
    ASSERT_EQ(run("get 2 + 3\nput it into g\nget \"a\" & \"b\"\nput it into h"), ES_NORMAL);
    EXPECT_EQ(global("g"), "5");
    EXPECT_EQ(global("h"), "ab");
}

TEST_F(ValueCommands, ReturnSetsTheResultsAndEndsTheHandler)
{
    ASSERT_EQ(run("put \"v\" into u\nput f() into g"), ES_NORMAL);
    EXPECT_EQ(global("g"), "3");
    EXPECT_EQ(value(HXurlresult), "v");
    EXPECT_EQ(global("u"), "");     // emptied, and "put 1 into u" never ran

    HXurlresult->clear();
    ASSERT_EQ(run("put \"x\" into u[\"k\"]\nput \"y\" into u[\"j\"]\nput e() into g"),
              ES_NORMAL);
    EXPECT_EQ(global("g"), "5");
    EXPECT_EQ(value(HXurlresult), "x");
    ASSERT_EQ(run("put u[\"k\"] & \"|\" & u[\"j\"] into h"), ES_NORMAL);
    EXPECT_EQ(global("h"), "|y");   // only the named element went

    ASSERT_EQ(run("put c() into g"), ES_NORMAL);
    EXPECT_EQ(global("g"), "7");
    EXPECT_EQ(value(HXurlresult), "8");

    // In a message handler the value is left in the result.
    ASSERT_EQ(run("return 4 + 5\nput 1 into g"), ES_NORMAL);
    EXPECT_EQ(value(HXresult), "9");
    EXPECT_EQ(global("g"), "7");
}

} // namespace
