// Handlers, handler lists, user command and function calls, and the statement helpers.
//
// Scripts here run through the real parser and message path. What a handler sees is
// observed by a front-script object written in C++ (Probe): it takes the commands below
// before the target object does, so a script can report values and poke at its own
// handler without any command of the language being needed.
//   probe a, b ...      logs the values, joined by "|"
//   assign v, value     stores value into the variable v names
//   setresult value     stores value into the result variable (a function's value)
//   deeper n            calls handler "r" of the target again with n + 1 while n < 3
//   dothis text         runs text with the running handler's doscript
//   evalthis text       logs the running handler's eval of text
//   names               logs the running handler's getvarnames (without globals)
//   nparams             logs the running call's parameter count
//   param n             logs the running call's parameter n
//   exhaust             throws what the C++ library throws when memory runs out
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "../testutil.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXFactory.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXScriptPoint.h"
#include "script/HXStatement.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "system/HXStream.h"

namespace {

class Probe : public HXObject {
public:
    std::vector<std::string> log;
    HXObject *target = nullptr;

    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params, Boolean,
                     Boolean) override
    {
        if (htype != HT_MESSAGE)
            return ES_NOT_HANDLED;
        std::string name = text(mname);
        HXExecPoint ep(nullptr, nullptr, nullptr);
        HXHandler *running = HXcurrentep != nullptr ? HXcurrentep->gethandler() : nullptr;
        if (name == "probe") {
            std::string line;
            for (HXParameter *p = params; p != nullptr; p = p->getnext()) {
                if (p->eval(ep) != ES_NORMAL)
                    return ES_ERROR;
                line += (p == params ? "" : "|") + value(ep);
            }
            log.push_back(line);
            return ES_NORMAL;
        }
        if (name == "assign") {
            HXVariable *v = params->getvar();
            if (v == nullptr || params->getnext()->eval(ep) != ES_NORMAL)
                return ES_ERROR;
            v->copysvalue(HXString(value(ep).c_str(), (uint4)value(ep).size()));
            return ES_NORMAL;
        }
        if (name == "setresult") {
            // Stored as the value came: a number keeps its text and its number.
            if (params->eval(ep) != ES_NORMAL)
                return ES_ERROR;
            EXPECT_TRUE(HXresult->set(ep, HXString(), false, false, false));
            return ES_NORMAL;
        }
        if (name == "deeper") {
            if (params->eval(ep) != ES_NORMAL)
                return ES_ERROR;
            int n = atoi(value(ep).c_str());
            if (n >= 3)
                return ES_NORMAL;
            HXParameter next;
            next.setn(n + 1);
            return target->handle(HT_MESSAGE, HXString("r"), &next, true, false);
        }
        if (name == "dothis" || name == "evalthis") {
            if (params->eval(ep) != ES_NORMAL)
                return ES_ERROR;
            std::string t = value(ep);
            HXExecPoint hep(*HXcurrentep);
            hep.copysvalue(t.c_str(), (uint4)t.size());
            if (name == "dothis")
                return running->doscript(hep, 7, 9);
            if (running->eval(hep) != ES_NORMAL)
                return ES_ERROR;
            log.push_back(value(hep));
            return ES_NORMAL;
        }
        if (name == "names") {
            running->getvarnames(ep, false);
            log.push_back(value(ep));
            return ES_NORMAL;
        }
        if (name == "nparams") {
            uint2 n;
            EXPECT_EQ(running->getnparams(n), ES_NORMAL);
            log.push_back(std::to_string(n));
            return ES_NORMAL;
        }
        if (name == "exhaust")
            throw std::bad_alloc();
        if (name == "param") {
            if (params->eval(ep) != ES_NORMAL)
                return ES_ERROR;
            if (running->getparam((uint2)atoi(value(ep).c_str()), ep) != ES_NORMAL)
                return ES_ERROR;
            log.push_back(value(ep));
            return ES_NORMAL;
        }
        return ES_NOT_HANDLED;
    }
};

class HandlerTest : public ::testing::Test {
protected:
    ScriptObject root;
    ScriptObject obj;
    Probe probe;

    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("HXresult"));
        HXmsgvar = new HXVariable(HXString("msg"));
        HXeachvar = new HXVariable(HXString("each"));
        HXglobals = nullptr;
        HXexitall = false;
        HXexplicitvariables = false;
        HXtrace = false;
        obj.setparent(&root);
        probe.setparent(&root);
        probe.target = &obj;
        HXObjectList::add(HXfrontscripts, &probe);
    }

    void TearDown() override
    {
        while (HXfrontscripts != nullptr) {
            HXObjectList *entry = HXfrontscripts;
            entry->remove(HXfrontscripts);
            delete entry;
        }
        obj.setscript("");
        while (HXglobals != nullptr) {
            HXVariable *v = HXglobals;
            HXglobals = v->getnext();
            delete v;
        }
        delete HXperror;
        delete HXeerror;
        delete HXresult;
        delete HXmsgvar;
        delete HXeachvar;
        HXperror = HXeerror = nullptr;
        HXresult = HXmsgvar = HXeachvar = nullptr;
    }

    // Runs message handler name of obj's script with the given actual values.
    Exec_stat run(const char *script, const char *name, std::vector<std::string> actuals = {})
    {
        obj.setscript(script);
        std::vector<HXParameter *> ps;
        for (const std::string &a : actuals)
            ps.push_back(new HXParameter(HXString(a.c_str(), (uint4)a.size())));
        for (size_t i = 1; i < ps.size(); i++)
            ps[i - 1]->setnext(ps[i]);
        HXExecPoint ep(&obj, nullptr, nullptr);
        HXcurrentep = nullptr;
        Exec_stat stat = obj.handle(HT_MESSAGE, HXString(name), ps.empty() ? nullptr : ps[0],
                                    true, false);
        for (HXParameter *p : ps)
            delete p;
        return stat;
    }
};

TEST_F(HandlerTest, ParametersByValue)
{
    const char *script = "on t a, b\n"
                         "  probe a, b\n"
                         "  nparams\n"
                         "  param 0\n"
                         "  param 3\n"
                         "end t\n";
    ASSERT_EQ(ES_NORMAL, run(script, "t", {"1", "two", "3"}));
    EXPECT_EQ((std::vector<std::string>{"1|two", "3", "t", "3"}), probe.log);

    // A formal past the actuals is empty; a parameter number past the call's is 242.
    probe.log.clear();
    ASSERT_EQ(ES_NORMAL, run("on t a, b, c\n probe c, a\nend t\n", "t", {"x"}));
    EXPECT_EQ((std::vector<std::string>{"|x"}), probe.log);
    EXPECT_EQ(ES_ERROR, run("on t a\n param 2\nend t\n", "t", {"x"}));
    EXPECT_EQ(242, codes(HXeerror)[0]);
}

TEST_F(HandlerTest, ParametersByReference)
{
    const char *script = "on t\n"
                         "  change v\n"
                         "  probe v\n"
                         "end t\n"
                         "on change @x, y\n"
                         "  assign x, \"new\"\n"
                         "  assign y, \"local only\"\n"
                         "end change\n"
                         "on bad\n"
                         "  change \"literal\"\n"
                         "end bad\n";
    ASSERT_EQ(ES_NORMAL, run(script, "t"));
    EXPECT_EQ((std::vector<std::string>{"new"}), probe.log);

    // An "@" formal given a value that is no variable fails before any statement runs.
    probe.log.clear();
    EXPECT_EQ(ES_ERROR, run(script, "bad"));
    EXPECT_TRUE(hascode(HXeerror, 241));
    EXPECT_TRUE(probe.log.empty());
}

TEST_F(HandlerTest, ImplicitLocalsAndGlobals)
{
    // An undeclared word is a local holding its own name; "$" names are globals, made empty.
    ASSERT_EQ(ES_NORMAL, run("on t\n probe hello, $NEWGLOBAL, msg\nend t\n", "t"));
    EXPECT_EQ((std::vector<std::string>{"hello||"}), probe.log);
    ASSERT_NE(nullptr, HXglobals);
    EXPECT_EQ("$NEWGLOBAL", text(HXglobals->getname()));

    // A global keeps its value across handlers.
    probe.log.clear();
    ASSERT_EQ(ES_NORMAL,
              run("on t\n assign $G, 5\n u\nend t\non u\n probe $G\nend u\n", "t"));
    EXPECT_EQ((std::vector<std::string>{"5"}), probe.log);
}

TEST_F(HandlerTest, RecursionHasFreshLocals)
{
    const char *script = "on r n\n"
                         "  probe mine\n"
                         "  assign mine, n\n"
                         "  deeper n\n"
                         "  probe n, mine\n"
                         "end r\n";
    ASSERT_EQ(ES_NORMAL, run(script, "r", {"1"})) << text(HXeerror->getsvalue());
    EXPECT_EQ((std::vector<std::string>{"mine", "mine", "mine", "3|3", "2|2", "1|1"}),
              probe.log);
}

TEST_F(HandlerTest, RecursionLimit)
{
    char base;
    char *oldbase = HXstackbase;
    uint4 oldlimit = HXrecursionlimit;
    HXstackbase = &base;
    HXrecursionlimit = 100000;
    Exec_stat stat = run("on r\n r\nend r\n", "r");
    HXstackbase = oldbase;
    HXrecursionlimit = oldlimit;
    EXPECT_EQ(ES_ERROR, stat);
    ASSERT_FALSE(codes(HXeerror).empty());
    EXPECT_EQ(2, codes(HXeerror)[0]);
    EXPECT_TRUE(hascode(HXeerror, 572));
}

TEST_F(HandlerTest, UnhandledCallsFail)
{
    // 572: a command nobody handles, with the statement's line and the command's name.
    EXPECT_EQ(ES_ERROR, run("on t\n nosuch 1, 2\nend t\n", "t"));
    std::string errors = text(HXeerror->getsvalue());
    EXPECT_EQ(0u, errors.find("572,2,"));
    EXPECT_NE(std::string::npos, errors.find(",nosuch\n"));
    EXPECT_TRUE(hascode(HXeerror, 240));

    // 218: a function nobody handles.
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("on t\n probe nofn(1)\nend t\n", "t"));
    EXPECT_EQ(218, codes(HXeerror)[0]);
    EXPECT_TRUE(probe.log.empty());
}

TEST_F(HandlerTest, FunctionsReturnThroughTheResult)
{
    const char *script = "function f x\n"
                         "  setresult x\n"
                         "end f\n"
                         "function nothing\n"
                         "end nothing\n"
                         "on t\n"
                         "  setresult \"stale\"\n"
                         "  probe f(7), f(8), nothing()\n"
                         "end t\n";
    ASSERT_EQ(ES_NORMAL, run(script, "t"));
    // Each value is kept although the next call replaces the result; a function that sets
    // nothing gives empty, since the handler empties the result when it starts.
    EXPECT_EQ((std::vector<std::string>{"7|8|"}), probe.log);
}

TEST_F(HandlerTest, FrontScriptTakesTheCall)
{
    // The target's own "probe" handler never runs: the front script handled the call.
    ASSERT_EQ(ES_NORMAL, run("on t\n probe 1\nend t\non probe\n nosuch\nend probe\n", "t"));
    EXPECT_EQ((std::vector<std::string>{"1"}), probe.log);
}

TEST_F(HandlerTest, DoAndEvalInTheHandlersContext)
{
    const char *script = "on t n\n"
                         "  dothis \"probe n\" & return & \"probe zzz\"\n"
                         "  evalthis \"n\"\n"
                         "end t\n";
    ASSERT_EQ(ES_NORMAL, run(script, "t", {"5"}));
    EXPECT_EQ((std::vector<std::string>{"5", "zzz", "5"}), probe.log);

    // Text that ends in more than the expression is no expression.
    EXPECT_EQ(ES_ERROR, run("on t n\n evalthis \"n n\"\nend t\n", "t", {"5"}));

    // A structure word where a statement should start: 167 at the caller's position.
    HXeerror->clear();
    EXPECT_EQ(ES_ERROR, run("on t\n dothis \"then\"\nend t\n", "t"));
    EXPECT_EQ(0u, text(HXeerror->getsvalue()).find("167,7,9,then"));
}

TEST_F(HandlerTest, LocalsMadeByDoOutliveTheDoText)
{
    // zzz is made by the do text while the call runs; the recursive call makes its locals
    // from the declarations, zzz among them, after that text is gone.
    const char *script = "on r n\n"
                         "  dothis \"probe zzz\"\n"
                         "  deeper n\n"
                         "end r\n";
    ASSERT_EQ(ES_NORMAL, run(script, "r", {"1"}));
    EXPECT_EQ((std::vector<std::string>{"zzz", "zzz", "zzz"}), probe.log);
    // Forgotten after the call: a new call starts without it and makes it again.
    probe.log.clear();
    HXParameter one(HXString("2"));
    ASSERT_EQ(ES_NORMAL, obj.handle(HT_MESSAGE, HXString("r"), &one, true, false));
    EXPECT_EQ((std::vector<std::string>{"zzz", "zzz"}), probe.log);
}

TEST_F(HandlerTest, VariableNames)
{
    ASSERT_EQ(ES_NORMAL, run("on t a\n assign mine, 1\n names\nend t\n", "t", {"1"}));
    EXPECT_EQ((std::vector<std::string>{"a\nmine\n"}), probe.log);
}

TEST_F(HandlerTest, Declarations)
{
    const char *script = "global g\n"
                         "constant k = -3\n"
                         "local s = 5\n"
                         "on t\n"
                         "  local x = 5, y\n"
                         "  constant c = \"c\"\n"
                         "  global g\n"
                         "  assign g, 7\n"
                         "  probe x, y, c, k, s\n"
                         "  u\n"
                         "end t\n"
                         "on u\n"
                         "  global g\n"
                         "  probe g\n"
                         "end u\n";
    ASSERT_EQ(ES_NORMAL, run(script, "t")) << text(HXperror->getsvalue());
    EXPECT_EQ((std::vector<std::string>{"5||c|-3|5", "7"}), probe.log);
}

TEST_F(HandlerTest, RecursionStartsFromTheDeclarations)
{
    const char *script = "on r n\n"
                         "  local v = \"init\"\n"
                         "  probe v\n"
                         "  assign v, n\n"
                         "  deeper n\n"
                         "  probe v\n"
                         "end r\n";
    ASSERT_EQ(ES_NORMAL, run(script, "r", {"1"}));
    EXPECT_EQ((std::vector<std::string>{"init", "init", "init", "3", "2", "1"}), probe.log);
}

TEST_F(HandlerTest, ControlFlowOutOfHandlers)
{
    // exit to top ends every handler with normal and leaves the flag set for the callers.
    ASSERT_EQ(ES_NORMAL, run("on t\n u\n probe 1\nend t\non u\n exit to top\n probe 2\nend u\n",
                             "t"));
    EXPECT_TRUE(probe.log.empty());
    EXPECT_TRUE(HXexitall);
    HXexitall = false;

    // exit handler, and next repeat outside a loop, which is skipped over.
    ASSERT_EQ(ES_NORMAL, run("on t\n next repeat\n probe 1\n exit t\n probe 2\nend t\n", "t"));
    EXPECT_EQ((std::vector<std::string>{"1"}), probe.log);

    // A pass from a do text ends the do normally.
    probe.log.clear();
    ASSERT_EQ(ES_NORMAL, run("on t\n dothis \"pass t\"\n probe 1\nend t\n", "t"));
    EXPECT_EQ((std::vector<std::string>{"1"}), probe.log);
}

// Memory that the C++ library cannot get is the error 650 of the statement that asked for
// it, inside whatever structure holds it: a try around it catches it.
TEST_F(HandlerTest, RunningOutOfMemoryIsACatchableError)
{
    EXPECT_EQ(run("on m\n  repeat 2\n    if true then\n      try\n        exhaust\n"
                  "      catch e\n        probe item 1 of e, item 2 of e\n      end try\n"
                  "    end if\n  end repeat\n  probe \"on\"\nend m\n",
                  "m"),
              ES_NORMAL);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"650|5", "650|5", "on"}));
    probe.log.clear();
    HXeerror->clear();
    EXPECT_EQ(run("on m\n  exhaust\n  probe \"not reached\"\nend m\n", "m"), ES_ERROR);
    EXPECT_TRUE(probe.log.empty());
    ASSERT_FALSE(codes(HXeerror).empty());
    EXPECT_EQ(codes(HXeerror)[0], number(EE_VALUE_TOOLONG));
}

TEST_F(HandlerTest, PassedCalls)
{
    // A command passed to the end of the path is not handled: 572.
    EXPECT_EQ(ES_ERROR, run("on caller\n t\nend caller\non t\n pass t\nend t\n", "caller"));
    EXPECT_EQ(572, codes(HXeerror)[0]);
    EXPECT_TRUE(HXHandler::getpass());
    HXHandler::clearpass();

    // A function that passes is accepted with the result it left.
    HXeerror->clear();
    ASSERT_EQ(ES_NORMAL, run("function f\n setresult 9\n pass f\nend f\n"
                             "on t\n probe f()\nend t\n",
                             "t"));
    EXPECT_EQ((std::vector<std::string>{"9"}), probe.log);
}

TEST_F(HandlerTest, HandedOverTextIsEachCallsOwnCopy)
{
    // A queued message's text is viewed by the parameter, not copied: whatever the handler
    // does to its parameter, the message keeps its bytes for the next handler and the next
    // call, and a call that recycles the variable starts from them again.
    obj.setscript("on t a\n"
                  "  put \"Z\" into char 1 of a\n"
                  "  replace \"l\" with \"L\" in a\n"
                  "  put \"!\" after a\n"
                  "  probe a\n"
                  "end t\n"
                  "on u a\n"
                  "  probe a\n"
                  "  delete char 1 to 2 of a\n"
                  "  probe a\n"
                  "end u\n");
    struct Case {
        const char *handed;
        const char *changed;    // by t
        const char *shortened;  // by u
    };
    // "a" is the text of the parameter's own name, which a fresh variable never views.
    const Case cases[] = {{"hello", "ZeLLo!", "llo"}, {"a", "Z!", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handed);
        probe.log.clear();
        uint4 l = (uint4)strlen(c.handed);
        char *b = new char[l];
        memcpy(b, c.handed, l);
        HXParameter p;
        p.setbuffer(b, l);
        HXcurrentep = nullptr;
        for (const char *m : {"t", "u", "t"})
            ASSERT_EQ(ES_NORMAL, obj.handle(HT_MESSAGE, HXString(m), &p, true, false));
        HXExecPoint ep;
        ASSERT_EQ(ES_NORMAL, p.eval(ep));
        EXPECT_EQ(c.handed, value(ep));
        EXPECT_EQ((std::vector<std::string>{c.changed, c.handed, c.shortened, c.changed}),
                  probe.log);
    }
}

// Handler lists.

struct ParseCase {
    const char *script;
    std::vector<int> errors;    // the leading codes of the parse-error list
};

class ParseErrors : public HandlerTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseErrors, Codes)
{
    const ParseCase &c = GetParam();
    HXHandlerlist hl;
    Parse_stat stat = hl.parse(&obj, c.script);
    if (c.errors.empty()) {
        EXPECT_EQ(PS_NORMAL, stat) << text(HXperror->getsvalue());
        EXPECT_TRUE(HXperror->isempty());
        return;
    }
    EXPECT_EQ(PS_ERROR, stat);
    std::vector<int> got = codes(HXperror);
    got.resize(c.errors.size() < got.size() ? c.errors.size() : got.size());
    EXPECT_EQ(c.errors, got) << c.script << "\n" << text(HXperror->getsvalue());
}

INSTANTIATE_TEST_SUITE_P(
    Handlerlist, ParseErrors,
    ::testing::Values(
        ParseCase{"", {}},
        ParseCase{"text outside handlers\n-- a comment\non t\nend t\nmore text", {}},
        ParseCase{"on t a, @b, c\n  doit a\nend T\n", {}},
        ParseCase{"getprop p[k]\nend p\nsetprop p v\nend p\n", {}},
        ParseCase{"on put\nend put\n", {168, 163}},
        ParseCase{"on t\nend u\n", {166, 163}},
        ParseCase{"on t\n  if\nend t\n", {114, 183, 165, 163}},
        ParseCase{"global a b\n", {398, 171}},
        ParseCase{"on\n", {174, 163}},
        ParseCase{"on t", {170, 163}},
        ParseCase{"on t\n", {172, 163}},
        ParseCase{"on t\nfoo\n", {172, 163}},
        ParseCase{"on t\nend", {173, 163}},
        ParseCase{"on t\nthen\nend t\n", {175, 163}},
        ParseCase{"on t x, 1\nend t\n", {169, 163}},
        ParseCase{"on t pi\nend t\n", {169, 163}},
        ParseCase{"getprop p[k\nend p\n", {169, 163}},
        ParseCase{"on t\n\"abc\"\nend t\n", {172, 163}},
        ParseCase{"on t\nfoo 1,\nend t\n", {393, 394, 165, 163}},
        ParseCase{"on t\nfoo 1 2\nend t\n", {395, 394, 165, 163}},
        ParseCase{"\"open\n", {267, 162}}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(HandlerTest, ParseErrorPosition)
{
    // The script's report names the line of the first error.
    HXHandlerlist hl;
    ASSERT_EQ(PS_ERROR, hl.parse(&obj, "on t\n  probe 1\n  foo 1,\nend t\n"));
    uint2 line, pos;
    HXperror->geterrorloc(line, pos);
    EXPECT_EQ(3, line);
    EXPECT_LT(0, pos);
}

// The place an unreported execution error is printed at: the failing command's own
// column, whatever comes before it on the line, and for an uncaught throw the throw's.
TEST_F(HandlerTest, ExecutionErrorPosition)
{
    struct {
        const char *body;   // of handler t, after its first line
        uint2 line, pos;
    } cases[] = {
        {"  put empty into x\n      add \"abc\" to x\nend t\n", 3, 7},
        {"  put 1 into x; add \"q\" to x\nend t\n", 2, 17},
        {"put 1 into x;subtract \"q\" from x\nend t\n", 2, 14},
        {"   multiply x by \"q\"\nend t\n", 2, 4},
        {"    nosuchcommand 1\nend t\n", 2, 5},
        {"  put 1 into x\n\n  throw \"custom\"\nend t\n", 4, 3},
        {"  if true then throw \"custom\"\nend t\n", 2, 16},
        {"  u\nend t\non u\n  put 1\n    throw \"deeper\"\nend u\n", 6, 5},
        // A caught throw leaves no place behind for the next error.
        {"  try\n    throw \"x\"\n  catch e\n  end try\n  add \"q\" to x\nend t\n", 6, 3},
        // Already at their statement's first column.
        {"    put value(\"1+\") into y\nend t\n", 2, 5},
        {"    get char 1 of field 99\nend t\n", 2, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        HXeerror->clear();
        ASSERT_EQ(ES_ERROR, run((std::string("on t\n") + c.body).c_str(), "t"));
        uint2 line, pos;
        HXeerror->geterrorloc(line, pos);
        EXPECT_EQ(c.line, line);
        EXPECT_EQ(c.pos, pos);
    }
    HXeerror->clear();
}

TEST_F(HandlerTest, FindHandler)
{
    HXHandlerlist hl;
    const char *script = "on MouseUp\n a\nend mouseup\n"
                         "on mouseUp\n b\nend mouseUp\n"
                         "function mouseup\nend mouseup\n";
    ASSERT_EQ(PS_NORMAL, hl.parse(&obj, script));
    HXHandler *h = nullptr;
    ASSERT_EQ(PS_NORMAL, hl.findhandler(HT_MESSAGE, HXString("MOUSEUP"), h));
    EXPECT_EQ(1, h->getfirstline());    // the first of two with one name
    EXPECT_EQ(3, h->getlastline());
    ASSERT_EQ(PS_NORMAL, hl.findhandler(HT_FUNCTION, HXString("mouseUp"), h));
    EXPECT_EQ(7, h->getfirstline());
    EXPECT_EQ(PS_NO_MATCH, hl.findhandler(HT_GETPROP, HXString("mouseUp"), h));
    EXPECT_EQ(PS_NO_MATCH, hl.findhandler(HT_MESSAGE, HXString("mouse"), h));
    EXPECT_TRUE(hl.hashandlers());
    EXPECT_FALSE(hl.hasvars());
}

TEST_F(HandlerTest, HandlerListNames)
{
    HXHandlerlist hl;
    ASSERT_EQ(PS_NORMAL, hl.parse(&obj, ""));
    HXVarref *ref = nullptr;
    EXPECT_EQ(PS_NO_MATCH, hl.findvar(HXString("x"), &ref));
    ASSERT_EQ(PS_NORMAL, hl.newvar(HXString("x"), HXString("init"), nullptr));
    ASSERT_EQ(PS_NORMAL, hl.newvar(HXString("y"), HXString(), nullptr));
    EXPECT_TRUE(hl.hasvars());
    ASSERT_EQ(PS_NORMAL, hl.findvar(HXString("X"), &ref));
    HXExecPoint ep(nullptr, nullptr, nullptr);
    ASSERT_EQ(ES_NORMAL, ((HXExpression *)ref)->eval(ep));
    EXPECT_EQ("init", value(ep));
    delete (HXExpression *)ref;
    ASSERT_EQ(PS_NORMAL, hl.findvar(HXString("msg"), &ref));
    EXPECT_EQ(HXmsgvar, ((HXExpression *)ref)->getvar());
    delete (HXExpression *)ref;

    // Script globals: one variable for every declaration of the name.
    ASSERT_EQ(hl.newglobal(HXString("g")), PS_NORMAL);
    ASSERT_EQ(hl.newglobal(HXString("G")), PS_NORMAL);
    ASSERT_NE(nullptr, HXglobals);
    EXPECT_EQ(nullptr, HXglobals->getnext());

    HXExpression *c = nullptr;
    EXPECT_EQ(PS_NO_MATCH, hl.findconstant(HXString("k"), &c));
    ASSERT_EQ(hl.newconstant(HXString("k"), HXString("-3")), PS_NORMAL);
    ASSERT_EQ(PS_NORMAL, hl.findconstant(HXString("K"), &c));
    ASSERT_EQ(ES_NORMAL, c->eval(ep));
    EXPECT_EQ("-3", value(ep));
    delete c;

    ep.clear();
    hl.appendvarnames(ep);
    EXPECT_EQ("x,y", value(ep));
}

// Statement helpers and the factory.

class StatementHelpers : public HandlerTest {
protected:
    // Parses text with a helper of a plain statement; returns the status.
    template <class F> Parse_stat parsewith(const char *t, F f)
    {
        HXScriptPoint sp(&obj, nullptr, t);
        HXStatement s;
        return f(s, sp);
    }
};

TEST_F(StatementHelpers, GetTime)
{
    struct {
        const char *text;
        Functions unit;
        bool delay;
    } cases[] = {
        {"in 2", F_TICKS, true},
        {"in 500 milliseconds", F_MILLISECS, true},
        {"in 2 second", F_SECONDS, true},
        {"in 2 secs", F_SECONDS, true},
        {"in 3 ticks", F_TICKS, true},
        {"with x", F_UNDEFINED, false},
    };
    for (auto &c : cases) {
        HXExpression *delay = nullptr;
        Functions unit = F_UNDEFINED;
        EXPECT_EQ(PS_NORMAL, parsewith(c.text, [&](HXStatement &s, HXScriptPoint &sp) {
                      return s.gettime(sp, &delay, unit);
                  }));
        EXPECT_EQ(c.unit, unit) << c.text;
        EXPECT_EQ(c.delay, delay != nullptr) << c.text;
        delete delay;
    }
}

TEST_F(StatementHelpers, GetMods)
{
    struct {
        const char *text;
        Parse_stat stat;
        uint2 bits;     // shift 1, command 2, option 4, control 8
        int error;
    } cases[] = {
        {"shiftKey", PS_NORMAL, 1, 0},
        {"commandKey, optionKey", PS_NORMAL, 2 | 4, 0},
        {"ctrlkey,controlkey,altkey", PS_NORMAL, 2 | 8 | 4, 0},
        {"shiftKey,", PS_ERROR, 1, 396},
        {"abs", PS_ERROR, 0, 392},
        {"hello", PS_ERROR, 0, 392},
        {"shiftKey optionKey", PS_ERROR, 1, 395},
    };
    for (auto &c : cases) {
        HXperror->clear();
        uint2 bits = 0;
        EXPECT_EQ(c.stat, parsewith(c.text, [&](HXStatement &s, HXScriptPoint &sp) {
                      return s.getmods(sp, bits);
                  })) << c.text;
        EXPECT_EQ(c.bits, bits) << c.text;
        if (c.error != 0) {
            EXPECT_EQ(c.error, codes(HXperror)[0]) << c.text;
        }
    }
}

TEST_F(StatementHelpers, GetParams)
{
    HXParameter *list = nullptr;
    EXPECT_EQ(PS_NORMAL, parsewith("1, \"two\", 3 else x", [&](HXStatement &s, HXScriptPoint &sp) {
                  return s.getparams(sp, &list);
              }));
    int n = 0;
    while (list != nullptr) {
        HXParameter *p = list;
        list = list->getnext();
        delete p;
        n++;
    }
    EXPECT_EQ(3, n);
}

TEST_F(HandlerTest, PlainStatementFails)
{
    for (int2 number : {80, 105, 0, 500}) {
        HXStatement *s = HXN_new_statement(number);
        HXExecPoint ep(nullptr, nullptr, nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ES_ERROR, s->exec(ep));
        EXPECT_EQ("ERROR: tried to exec a statement\n", testing::internal::GetCapturedStderr());
        delete s;
    }
}

// The message box without a user interface.

TEST_F(HandlerTest, SetMsgPrintsWithoutUI)
{
    struct {
        const char *value;
        const char *out;
    } cases[] = {{"5", "5\n"}, {"5\n", "5\n"}, {"", ""}, {"a\nb", "a\nb\n"}};
    Boolean oldnoui = HXnoui;
    HXnoui = true;
    for (auto &c : cases) {
        HXExecPoint ep(nullptr, nullptr, nullptr);
        ep.setsvalue(HXString(c.value));
        testing::internal::CaptureStdout();
        HXB_setmsg(ep);
        (void)HXS_flushout();
        EXPECT_EQ(c.out, testing::internal::GetCapturedStdout()) << c.value;
    }
    HXExecPoint ep(nullptr, nullptr, nullptr);
    ep.setnvalue(2.5);
    testing::internal::CaptureStdout();
    HXB_setmsg(ep);
    (void)HXS_flushout();
    EXPECT_EQ("2.5\n", testing::internal::GetCapturedStdout());
    HXnoui = oldnoui;
}

TEST_F(HandlerTest, TraceHooksWithoutDebugger)
{
    // No trace stack: the hooks return at once and leave the error list alone.
    HXExecPoint ep(&obj, nullptr, nullptr);
    HXeerror->add(Exec_errors{5}, 1, 1);
    HXB_trace(ep, 1, 1);
    HXB_done(ep);
    EXPECT_EQ((std::vector<int>{5}), codes(HXeerror));
}

// Debugger conversations.

// A screen whose waits run a step of the test: on the wait numbered at, action runs and
// its answer is the wait's. A conversation still waiting after 50 waits is a hang: the
// guard lets it go and records it.
class TestScreen : public HXUIDC {
public:
    int waits = 0;
    int at = 2;
    bool hung = false;
    std::function<Boolean()> action = [] { return false; };

    Boolean wait(real8, Boolean, Boolean) override
    {
        if (++waits == at)
            return action();
        if (waits >= 50) {
            hung = true;
            HXtracereturn = true;
        }
        return false;
    }
};

class DebuggerTest : public HandlerTest {
protected:
    ScriptObject card;
    HXStack traced;
    TestScreen screen;
    HXUIDC *oldscreen = nullptr;

    void SetUp() override
    {
        HandlerTest::SetUp();
        card.setparent(&root);
        card.setscript("on trace o, h, l, p\n probe h, l, p\n setresult \"debugger\"\n"
                       "end trace\n");
        oldscreen = HXscreen;
        HXscreen = &screen;
        HXdebugcard = &card;
        HXtracestack = &traced;
        HXtracereturn = false;
        HXtraceabort = false;
        HXquit = false;
        HXdebugdepth = 0;
    }

    void TearDown() override
    {
        card.setscript("");
        HXscreen = oldscreen;
        HXB_forget(nullptr);
        HXtracestack = nullptr;
        HXtrace = false;
        HXquit = false;
        HandlerTest::TearDown();
    }

    // One "trace" conversation from a handler named t at line 4, position 2.
    void converse()
    {
        obj.setscript("on t\nend t\n");
        obj.parsescript(false);
        HXHandler *h = nullptr;
        ASSERT_EQ(PS_NORMAL, obj.gethlist()->findhandler(HT_MESSAGE, HXString("t"), h));
        HXExecPoint ep(&obj, obj.gethlist(), h);
        HXB_trace(ep, 4, 2);
    }
};

TEST_F(DebuggerTest, ConversationEnds)
{
    struct {
        const char *why;
        std::function<Boolean()> action;
    } cases[] = {
        {"traceReturn", [] { HXtracereturn = true; return false; }},
        {"quit", [] { HXquit = true; return false; }},
        {"aborted wait", [] { return true; }},
        {"debugger stack gone", [] { HXB_forget(nullptr); return false; }},
    };
    for (auto &c : cases) {
        HXdebugcard = &card;
        HXquit = false;
        screen.waits = 0;
        screen.hung = false;
        screen.action = c.action;
        probe.log.clear();
        converse();
        EXPECT_FALSE(screen.hung) << c.why;
        EXPECT_EQ(2, screen.waits) << c.why;
        EXPECT_EQ((std::vector<std::string>{"t|4|2"}), probe.log) << c.why;
        EXPECT_EQ(0, HXdebugdepth) << c.why;
    }
}

TEST_F(DebuggerTest, StateAroundTheConversation)
{
    HXresult->copysvalue(HXString("caller's"));
    HXexitall = true;
    screen.action = [] {
        HXtracereturn = true;
        return false;
    };
    converse();
    // The debugger's result went to its own variable; tracing resumes afterwards.
    HXExecPoint ep(nullptr, nullptr, nullptr);
    HXresult->eval(ep, false);
    EXPECT_EQ("HXresult", text(HXresult->getname()));
    EXPECT_EQ("caller's", value(ep));
    EXPECT_TRUE(HXexitall);
    EXPECT_TRUE(HXtrace);
    EXPECT_EQ(nullptr, HXtracewindow);

    // traceAbort: tracing stays off and the flag is used up.
    HXtraceabort = true;
    screen.waits = 0;
    converse();
    EXPECT_FALSE(HXtrace);
    EXPECT_FALSE(HXtraceabort);

    // Without a trace stack nothing is sent.
    HXtracestack = nullptr;
    probe.log.clear();
    converse();
    EXPECT_TRUE(probe.log.empty());
}

TEST_F(DebuggerTest, DebugDepth)
{
    screen.action = [] {
        HXtracereturn = true;
        return false;
    };
    for (int depth : {0, 1, 2}) {
        HXdebugdepth = (int2)depth;
        screen.waits = 0;
        testing::internal::CaptureStderr();
        converse();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(depth == 2 ? "Debug depth 3\n" : "", err) << depth;
        EXPECT_EQ(depth, HXdebugdepth);
    }
}

TEST_F(DebuggerTest, ErrorsGoToTheDebugger)
{
    card.setscript("on traceError o, h, l, p, e\n probe l, e\nend traceError\n");
    screen.action = [] {
        HXtracereturn = true;
        return false;
    };
    obj.setscript("on t\nend t\n");
    obj.parsescript(false);
    HXHandler *h = nullptr;
    ASSERT_EQ(PS_NORMAL, obj.gethlist()->findhandler(HT_MESSAGE, HXString("t"), h));
    HXExecPoint ep(&obj, obj.gethlist(), h);
    HXB_error(ep, 3, 1, Exec_errors{240});
    EXPECT_EQ((std::vector<std::string>{"3|240,3,1"}), probe.log);
    EXPECT_TRUE(HXeerror->isempty());
}

} // namespace
