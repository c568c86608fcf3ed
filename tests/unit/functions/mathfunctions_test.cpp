// The function framework and the maths, statistics, value and arithmetic families below
// the script level: parse forms and their parse errors, the optional object target, the
// error entries the statistics leave, and the parse errors of the arithmetic and array
// commands.
//
// An expression case parses one expression in a scratch handler and evaluates it; it
// expects the value's text or the codes of the error lists, innermost first ("P:386,110"
// for a parse failure, "E:221,36" for an execution failure). A word whose call does not
// parse without "the" is read again as a variable name: then the codes and the tokens
// left over follow the value.
#include <gtest/gtest.h>

#include <string>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "functions/HXFunction.h"
#include "script/HXChunk.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "tests/unit/functions/scratchhandler.h"

namespace {

struct Case {
    const char *source;
    const char *expect;
};

// A function with an object target, as the object and field functions parse it.
class TargetFunction : public HXFunction {
    Boolean required;

public:
    HXChunk *target = nullptr;
    explicit TargetFunction(Boolean r) : required(r) {}
    ~TargetFunction() override { delete target; }
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override
    {
        return parsetarget(sp, the, required, target);
    }
};

class FunctionsTest : public ScratchHandlerTest {
protected:
    void SetUp() override
    {
        ScratchHandlerTest::SetUp();
        HXVarref *ref = nullptr;
        ASSERT_EQ(hlist->newvar(HXString("arr"), HXString(), &ref), PS_NORMAL);
        HXVariable *arr = ref->getvar();
        delete ref;
        static const char *const elements[][2] = {{"1", "4"}, {"2", "9"}, {"3", "2"}};
        for (const auto &e : elements) {
            HXExecPoint ep;
            ep.setsvalue(HXString(e[1]));
            EXPECT_TRUE(arr->set(ep, HXString(e[0]), true, false, false));
        }
    }

    std::string run(const char *script)
    {
        HXExecPoint ep;
        std::string perrors, rest;
        std::string failed = evaluate(script, ep, perrors, rest);
        if (!failed.empty())
            return failed;
        std::string value = ep.getformat() == VF_ARRAY ? "(array)" : text(ep.getsvalue());
        if (!perrors.empty())
            value += " P:" + perrors;
        return value + rest;
    }

    // The parse-error codes of a handler holding the one line of script.
    std::string parseline(const char *line)
    {
        HXperror->clear();
        std::string script = std::string("on t\n  put 1 into x\n  put 1 into y\n  ") + line
            + "\nend t\n";
        HXHandlerlist list;
        if (list.parse(nullptr, script.c_str()) == PS_NORMAL)
            return "ok";
        return "P:" + codelist(HXperror);
    }

    void check(const Case *cases, size_t n)
    {
        for (size_t i = 0; i < n; i++)
            EXPECT_EQ(run(cases[i].source), cases[i].expect)
                << "case " << i + 1 << ": " << cases[i].source;
    }
};

#define CHECK(cases) check(cases, sizeof(cases) / sizeof(cases[0]))

// A merge whose result would pass the value limit fails with the limit's error instead of
// growing past it.
TEST_F(FunctionsTest, MergeStopsAtTheValueLimit)
{
    HXVarref *ref = nullptr;
    ASSERT_EQ(hlist->newvar(HXString("big"), HXString(), &ref), PS_NORMAL);
    const std::string x600(600, 'x');
    HXExecPoint ep;
    ep.setsvalue(HXString(x600.c_str()));
    EXPECT_TRUE(ref->getvar()->set(ep, HXString(), false, false, false));
    delete ref;
    std::string unlimited = run("the merge of \"[[big]][[big]]\"");
    HXU_setmaxvalue(1000);
    std::string once = run("the merge of \"[[big]]!\"");
    std::string twice = run("the merge of \"[[big]][[big]]\"");
    HXU_setmaxvalue(HX_MAX_VALUE);
    EXPECT_EQ(unlimited, x600 + x600);
    EXPECT_EQ(once, x600 + "!");
    EXPECT_EQ(twice, "E:650");
}

// The parse forms and the codes of a wrong parameter list: the form's, then the
// function's own; after "the" the expression parser adds 110.
TEST_F(FunctionsTest, ParseForms)
{
    static const Case cases[] = {
        {"the sqrt of 16 + 9", "13"},
        {"sqrt(16 + 9)", "5"},
        {"the sqrt", "P:123,386,110"},
        {"the sqrt of", "P:114,122,386,110"},
        {"sqrt()", "sqrt P:386 rest:("},
        {"sqrt(1, 2)", "sqrt P:386 rest:("},
        {"sqrt(1", "sqrt P:125,386 rest:("},
        {"sqrt(1 2)", "sqrt P:126,386 rest:("},
        {"the abs of -2 - 1", "1"},
        {"the atan2 of 1", "P:124,22,110"},
        {"atan2(1)", "atan2 P:22 rest:("},
        {"the round of 2.5", "3"},
        {"round(2.5, 0, 1)", "round P:353 rest:("},
        {"the statRound of 2.5 + 1", "3"},
        {"annuity(1)", "annuity P:10 rest:("},
        {"compound(1, 2, 3)", "compound P:55 rest:("},
        {"random()", "random P:303 rest:("},
        {"the random of 1", "1"},
        {"the average of 1", "P:124,24,110"},
        {"average(1 2)", "average P:126,24 rest:("},
        {"average(1,", "average P:114,264,122,24 rest:("},
        {"max(1, 2,)", "2"},
        {"median(3, 1, 2) + 1", "3"},
        {"keys()", "keys P:208 rest:("},
        {"the keys of arr", "1\n2\n3"},
        {"extents(arr, arr)", "extents P:121 rest:("},
        {"transpose()", "transpose P:422 rest:("},
        {"matrixMultiply(arr)", "matrixMultiply P:237 rest:("},
        {"merge()", "merge P:243 rest:("},
        {"the merge of \"[[1]]\" & 2", "12"},
        {"the value of \"1+1\" * 3", "6"},
        {"the value", "P:123,439,110"},
        {"value", "value P:124"},
        {"value(\"1\"", "value P:125 rest:("},
        {"value(\"1\" 2)", "value P:125 rest:("},
        {"value()", "value P:114,439 rest:("},
    };
    CHECK(cases);
}

// The statistics' lists and the error entries they leave: 219 at the node, 221 with the
// item as token at line 0, position 0.
TEST_F(FunctionsTest, Statistics)
{
    static const Case cases[] = {
        {"sum(arr)", "15"},
        {"median(arr)", "4"},
        {"average(arr, 1)", "E:219,36"},
        {"sum(\" 1 , 2,,3\")", "6"},
        {"average(\",\")", "0"},
        {"average(\", 4\")", "2"},
        {"min(\"0x10, 3\")", "3"},
        {"max(\"010\")", "10"},
        {"sqrt(arr)", "E:553"},
        {"round(1, arr)", "E:515"},
    };
    CHECK(cases);

    // One value: 0 / 0, a not-a-number value and no error.
    std::string nan = run("stdDev(5)");
    EXPECT_NE(nan.find("nan"), std::string::npos) << nan;

    EXPECT_EQ(run("average(\"1,2,abc\")"), "E:221,36");
    EXPECT_EQ(text(HXeerror->getsvalue()).substr(0, 12), "221,0,0,abc\n");
}

// A median over a long list takes every value of its single evaluation.
TEST_F(FunctionsTest, MedianOfLongList)
{
    std::string list;
    for (int i = 1000; i >= 1; i--)
        list += std::to_string(i) + (i > 1 ? "," : "");
    std::string script = "median(\"" + list + "\") & \"/\" & max(\"" + list + "\")";
    EXPECT_EQ(run(script.c_str()), "500.5/1000");
}

// The object target: "of" and a reference, or one in parentheses; it may be absent after
// "the" or in "()" unless required.
TEST_F(FunctionsTest, ParseTarget)
{
    struct TargetCase {
        const char *source;
        Boolean the;
        Boolean required;
        Parse_stat stat;
        bool hastarget;
        const char *errors;
        const char *rest;   // the next token after the parse
    };
    static const TargetCase cases[] = {
        {"of x + 1", true, false, PS_NORMAL, true, "", "+"},
        {"on x", false, true, PS_NORMAL, true, "", ""},
        {"+ 1", true, false, PS_NORMAL, false, "", "+"},
        {"() + 1", false, false, PS_NORMAL, false, "", "+"},
        {"(x) + 1", false, false, PS_NORMAL, true, "", "+"},
        {"(x) + 1", true, true, PS_NORMAL, true, "", "+"},
        {"+ 1", true, true, PS_ERROR, false, "124", "+"},
        {"x", false, false, PS_ERROR, false, "124", "x"},
        {"(x", false, false, PS_ERROR, true, "125", ""},
        {"(x 1)", false, true, PS_ERROR, true, "125", "1"},
    };
    for (const TargetCase &c : cases) {
        HXperror->clear();
        HXScriptPoint sp(nullptr, hlist, c.source);
        sp.sethandler(handler);
        TargetFunction f(c.required);
        EXPECT_EQ(f.parsetarget(sp, c.the, c.required, f.target), c.stat) << c.source;
        EXPECT_EQ(f.target != nullptr, c.hastarget) << c.source;
        EXPECT_EQ(codelist(HXperror), c.errors) << c.source;
        Symbol_type type;
        std::string rest = sp.next(type) == PS_NORMAL ? text(sp.gettoken()) : "";
        EXPECT_EQ(rest, c.rest) << c.source;
    }

    // A reference that does not parse leaves 141 after the reference's own errors, and
    // the node keeps the chunk.
    for (const char *source : {"of )", "())"}) {
        HXperror->clear();
        HXScriptPoint sp(nullptr, hlist, source);
        sp.sethandler(handler);
        TargetFunction f(true);
        EXPECT_EQ(f.parsetarget(sp, false, true, f.target), PS_ERROR) << source;
        std::string errors = codelist(HXperror);
        ASSERT_GE(errors.size(), 3u) << source;
        EXPECT_EQ(errors.substr(errors.size() - 3), "141") << source;
        EXPECT_NE(f.target, nullptr) << source;
    }
}

// The arithmetic and array commands' parse errors (the handler parser adds its own codes
// after them).
TEST_F(FunctionsTest, CommandParse)
{
    static const Case lines[] = {
        {"add 1 to x", "ok"},
        {"add 1 to item 2 of x", "ok"},
        {"add 1 to x[2]", "ok"},
        {"add 1 x", "P:8,165,163"},
        {"add to x", "P:117,7,165,163"},
        {"subtract 1 from x", "ok"},
        {"subtract 1 to x", "P:405,165,163"},
        {"subtract from x", "P:117,404,165,163"},
        {"multiply x by 2", "ok"},
        {"multiply x 2", "P:253,165,163"},
        {"multiply x by", "P:114,252,165,163"},
        {"divide x into 2", "ok"},
        {"divide x by", "P:114,81,165,163"},
        {"divide x 2", "P:82,165,163"},
        {"split x by comma", "ok"},
        {"split x using return and tab", "ok"},
        {"combine x with \",\" and \"=\"", "ok"},
        {"split 1 by comma", "P:14,165,163"},
        {"split nosuch by comma", "P:14,165,163"},
        {"split x comma", "P:15,165,163"},
        {"combine x with", "P:114,16,165,163"},
        {"combine x with comma and", "P:114,16,165,163"},
        {"union x with y", "ok"},
        {"intersect x by y", "ok"},
        {"union x with 1", "P:14,165,163"},
        {"union x using y", "P:15,165,163"},
    };
    for (const Case &l : lines)
        EXPECT_EQ(parseline(l.source), l.expect) << l.source;
}

} // namespace
