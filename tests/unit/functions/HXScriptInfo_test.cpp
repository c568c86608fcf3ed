// The script-information functions below the script level: parse errors that a script cannot
// see, handler functions parsed outside any handler, the front and back scripts (no
// command inserts them yet), the interrupt flag and the wait depth on every way out of a
// wait.
#include <algorithm>
#include <cstring>
#include <functional>

#include "tests/unit/objects/objecttest.h"
#include "tests/unit/testutil.h"

#include "functions/HXScriptInfoFunctions.h"
#include "system/HXSystem.h"
#include "script/HXFactory.h"
#include "script/HXScriptPoint.h"

using namespace objtest;

namespace {

class ScriptInfo : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        HXtruestring = "true";
        HXfalsestring = "false";
        HXinterrupt = false;
        HXquit = false;
    }

    void TearDown() override
    {
        HXinterrupt = false;
        HXquit = false;
        ObjectTest::TearDown();
    }

    // Parses expression outside any handler and evaluates it: the value, or "P:" and the
    // parse-error codes, or "E:" and the execution-error codes.
    std::string run(const char *expression)
    {
        HXperror->clear();
        HXeerror->clear();
        HXScriptPoint sp(nullptr, nullptr, expression);
        HXExpression *exp = nullptr;
        if (sp.parseexp(false, true, &exp) != PS_NORMAL) {
            delete exp;
            return "P:" + joined(codes(HXperror));
        }
        HXExecPoint ep;
        Exec_stat stat = exp->eval(ep);
        delete exp;
        if (stat != ES_NORMAL)
            return "E:" + joined(codes(HXeerror));
        EXPECT_TRUE(HXeerror->isempty()) << expression;
        return objtest::text(ep);
    }

    static std::string joined(const std::vector<int> &list)
    {
        std::string s;
        for (int code : list)
            s += (s.empty() ? "" : ",") + std::to_string(code);
        return s;
    }
};

struct Case {
    const char *expression;
    const char *expect;
};

// A function's own parse, as the expression parser calls it after the word: the last codes
// it leaves (those of the expression inside come before them), or "ok". (A script never sees these: a failed word without "the" is read again as
// a variable name, and with "the" the statement's own code follows.)
struct ParseCase {
    Functions code;
    Boolean the;
    const char *rest;       // the text after the word
    const char *expect;
};

TEST_F(ScriptInfo, ParseFormsAddTheFunctionsOwnCodeLast)
{
    static const ParseCase cases[] = {
        {F_PARAM, false, "()", "265"},          // a list of the wrong length
        {F_PARAM, false, "(1, 2)", "265"},
        {F_PARAM, false, "(1 +)", "122,265"},
        {F_PARAM, false, "1", "124,265"},
        {F_PARAM, true, "1", "123,265"},        // no "of"
        {F_PARAM, true, "of 1", "ok"},
        {F_PARAM, false, "(1)", "ok"},
        {F_PARAM_COUNT, false, "(1)", "140"},
        {F_PARAM_COUNT, false, "", "124,140"},
        {F_PARAM_COUNT, false, "()", "ok"},
        {F_PARAMS, true, "", "ok"},
        {F_LOCAL_NAMES, false, "(2)", "140"},
        {F_WAIT_DEPTH, false, "(0)", "140"},
    };
    for (const ParseCase &c : cases) {
        HXperror->clear();
        HXScriptPoint sp(nullptr, nullptr, c.rest);
        HXExpression *f = HXN_new_function(c.code);
        Parse_stat stat = f->parse(sp, c.the);
        delete f;
        std::string got = "ok";
        if (stat != PS_NORMAL) {
            std::vector<int> all = codes(HXperror);
            size_t n = std::count(c.expect, c.expect + strlen(c.expect), ',') + 1;
            if (all.size() > n)
                all.erase(all.begin(), all.end() - n);
            got = joined(all);
        }
        EXPECT_EQ(got, c.expect) << c.code << " " << c.rest;
        if (stat == PS_NORMAL) {
            EXPECT_TRUE(HXperror->isempty()) << c.code << " " << c.rest;
        }
    }
}

TEST_F(ScriptInfo, HandlerFunctionsOutsideAnyHandlerAnswerEmpty)
{
    static const Case cases[] = {
        {"the params", ""},
        {"the paramCount", "0"},
        {"param(1)", ""},
        {"param(\"x\")", ""},                   // nothing to ask, so nothing fails
        {"the localNames", ""},
        {"the variableNames", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.expression), c.expect) << c.expression;
}

TEST_F(ScriptInfo, ScriptListsHoldTheLiveEntriesLastInsertedFirst)
{
    EXPECT_EQ(run("the frontScripts"), "");
    HXObjectList::add(HXfrontscripts, button);
    HXObjectList::add(HXfrontscripts, card);
    HXObjectList::add(HXbackscripts, group);
    const std::string buttonid = name(button, P_LONG_ID);
    const std::string cardid = name(card, P_LONG_ID);
    ASSERT_FALSE(buttonid.empty());
    EXPECT_EQ(run("the frontScripts"), cardid + "\n" + buttonid);
    EXPECT_EQ(run("backScripts()"), name(group, P_LONG_ID));

    // A withdrawn entry stays in the ring until the main loop frees it, but is not listed.
    card->removefrom(HXfrontscripts);
    EXPECT_EQ(run("the frontScripts"), buttonid);
    button->removefrom(HXfrontscripts);
    EXPECT_EQ(run("the frontScripts"), "");
    EXPECT_NE(HXfrontscripts, nullptr);
}

TEST_F(ScriptInfo, InterruptAndResultReadTheEngineState)
{
    EXPECT_EQ(run("the interrupt"), "false");
    HXinterrupt = true;
    EXPECT_EQ(run("interrupt()"), "true");
    HXresult->copysvalue(HXString("no such card"));
    EXPECT_EQ(run("the result"), "no such card");
    HXresult->clear();
    EXPECT_EQ(run("the result"), "");
}

// Reads the wait depth whenever a queued message reaches it, then does what it is told.
class Waiter : public HXObject {
public:
    std::vector<std::string> seen;
    std::function<void()> action;

    void timer(const char *mname, HXParameter *) override
    {
        HXWaitDepth f;
        HXExecPoint ep;
        EXPECT_EQ(f.eval(ep), ES_NORMAL);
        seen.push_back(std::string(mname) + ":" + objtest::text(ep));
        if (action)
            action();
    }
};

TEST_F(ScriptInfo, EveryWayOutOfAWaitLowersTheDepth)
{
    HXscreen = new TestUIDC;
    Waiter waiter;
    waiter.setparent(root);
    auto queue = [&](const char *name) {
        HXscreen->addmessage(&waiter, HXString(name).clone(), HXS_time(), nullptr);
    };

    // Delivered by a wait that ends at its first delivery.
    queue("first");
    EXPECT_FALSE(HXscreen->wait(1.0, true, true));
    EXPECT_EQ(HXwaitdepth, 0);

    // A handler that waits again; the inner wait runs out its time.
    waiter.action = [&]() {
        waiter.action = nullptr;
        queue("inner");
        HXscreen->wait(0.0, true, false);
    };
    queue("outer");
    EXPECT_FALSE(HXscreen->wait(0.0, true, false));
    EXPECT_EQ(HXwaitdepth, 0);

    // A handler that quits ends the wait early.
    waiter.action = []() { HXquit = true; };
    queue("quit");
    EXPECT_TRUE(HXscreen->wait(5.0, true, false));
    EXPECT_EQ(HXwaitdepth, 0);

    EXPECT_EQ(waiter.seen,
              (std::vector<std::string>{"first:1", "outer:1", "inner:2", "quit:1"}));
    EXPECT_EQ(run("the waitDepth"), "0");
}

} // namespace
