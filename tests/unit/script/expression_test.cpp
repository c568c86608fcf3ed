// The expression parser, the operators and the comparison rule, run on expression text.
//
// Each case parses one expression inside a handler of a scratch script and evaluates it;
// it expects either the value's text or the codes the error lists hold, innermost first
// ("P:114" for a parse failure, "E:378,199,181" for an execution failure). The scratch
// script has the script locals sx ("abc"), sn (5), xa and xb (arrays keyed 1 and 2).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../testutil.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXConstant.h"
#include "script/HXExpression.h"
#include "script/HXFuncref.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXLiteral.h"
#include "script/HXOperators.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

// The codes of an error list, without lines and positions.
std::string codelist(HXError *list)
{
    const HXString &s = list->getsvalue();
    std::string text(s.getstring(), s.getlength()), out;
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        std::string entry = text.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
        if (!out.empty())
            out += ",";
        out += entry.substr(0, entry.find(','));
        if (eol == std::string::npos)
            break;
        at = eol + 1;
    }
    return out;
}

struct Case {
    const char *expression;
    const char *expect;
};

class ExpressionTest : public ::testing::Test {
protected:
    HXHandlerlist *hlist = nullptr;
    HXHandler *handler = nullptr;
    HXVariable *xa = nullptr;
    HXVariable *xb = nullptr;
    HXError perror;
    HXError eerror;
    HXError *savedperror = nullptr;
    HXError *savedeerror = nullptr;

    static void setelement(HXVariable *v, const char *key, const char *value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        EXPECT_TRUE(v->set(ep, HXString(key), true, false, false));
    }

    HXVariable *scriptlocal(const char *name, const char *init)
    {
        HXVarref *ref = nullptr;
        EXPECT_EQ(hlist->newvar(HXString(name), HXString(init), &ref), PS_NORMAL);
        HXVariable *v = ref->getvar();
        delete ref;
        return v;
    }

    void SetUp() override
    {
        // Error lists of our own, so that other tests' lists are neither read nor lost.
        savedperror = HXperror;
        savedeerror = HXeerror;
        HXperror = &perror;
        HXeerror = &eerror;
        HXtruestring = "true";
        HXfalsestring = "false";
        HXperror->clear();
        HXeerror->clear();
        hlist = new HXHandlerlist;
        ASSERT_EQ(hlist->parse(nullptr, "on scratch\nend scratch\n"), PS_NORMAL);
        ASSERT_EQ(hlist->findhandler(HT_MESSAGE, HXString("scratch"), handler), ES_NORMAL);
        scriptlocal("sx", "abc");
        scriptlocal("sn", "")->setnvalue(5.0);
        xa = scriptlocal("xa", "");
        setelement(xa, "1", "10");
        setelement(xa, "2", "20");
        xb = scriptlocal("xb", "");
        setelement(xb, "1", "1");
        setelement(xb, "2", "2");
    }

    void TearDown() override
    {
        delete hlist;
        HXexplicitvariables = false;
        HXperror = savedperror;
        HXeerror = savedeerror;
    }

    // Parses text in the scratch handler (with the item comma when items) and evaluates
    // it into ep: the value's text, or the error codes.
    std::string run(const char *script, HXExecPoint &ep, bool items = true)
    {
        HXScriptPoint sp(nullptr, hlist, script);
        sp.sethandler(handler);
        HXExpression *exp = nullptr;
        if (sp.parseexp(false, items, &exp) != PS_NORMAL) {
            delete exp;
            return "P:" + codelist(HXperror);
        }
        EXPECT_EQ(codelist(HXperror), "") << script;
        Exec_stat stat = exp->eval(ep);
        delete exp;
        if (stat != ES_NORMAL)
            return "E:" + codelist(HXeerror);
        EXPECT_EQ(codelist(HXeerror), "") << script;
        if (ep.getformat() == VF_ARRAY)
            return "(array)";
        return text(ep.getsvalue());
    }

    std::string run(const char *script, bool items = true)
    {
        HXExecPoint ep;
        HXperror->clear();
        HXeerror->clear();
        return run(script, ep, items);
    }

    void check(const Case *cases, size_t n, bool items)
    {
        for (size_t i = 0; i < n; i++)
            EXPECT_EQ(run(cases[i].expression, items), cases[i].expect)
                << "case " << i + 1 << ": " << cases[i].expression;
    }

    // The element of key in the array ep holds.
    static std::string element(HXExecPoint &ep, const char *key)
    {
        HXExecPoint kep;
        kep.setsvalue(HXString(key));
        ep.getarray()->eval(kep, true);
        return text(kep.getsvalue());
    }
};

#define RUN_CASES(cases, items) check(cases, sizeof(cases) / sizeof(cases[0]), items)

// Precedence, grouping and the signs, all decided by the tree's shape.
TEST_F(ExpressionTest, Precedence)
{
    static const Case cases[] = {
        {"2 + 3 * 4", "14"},
        {"2 * 3 + 4", "10"},
        {"2 ^ 3 ^ 2", "512"},
        {"(2 ^ 3) ^ 2", "64"},
        {"2 - 3 - 4", "-5"},
        {"12 / 2 / 3", "2"},
        {"-2 ^ 2", "4"},
        {"2 ^ -1", "0.5"},
        {"2 - -3", "5"},
        {"-(2 + 3) * 2", "-10"},
        {"+4", "4"},
        {"(1 + 2) * 3", "9"},
        {"((7))", "7"},
        {"2 * (3 + (4 - 1)) - 1", "11"},
        {"not true and false", "false"},
        {"not (true and false)", "true"},
        {"1 < 2 = true", "true"},
        {"\"a\" & \"b\" = \"ab\"", "true"},
        {"1 + 1 = 2 and 2 > 1", "true"},
        {"1 bitor 2 bitand 3", "3"},
        {"6 bitxor 3 bitand 1", "7"},
        {"false or true and false", "false"},
        {"true or false and false", "true"},
    };
    RUN_CASES(cases, true);
}

// The item comma ranks with & and groups to the left; without items it ends the
// expression (the rest belongs to the caller).
TEST_F(ExpressionTest, ItemComma)
{
    static const Case items[] = {
        {"1 + 2, 3", "3,3"},
        {"\"a\" & \"b\", \"c\"", "ab,c"},
        {"1, 2 & 3, 4", "1,23,4"},
        {"(1, 2)", "1,2"},
        {", 1", "P:112"},
        {"1 ,", "P:114"},
    };
    RUN_CASES(items, true);
    static const Case noitems[] = {
        {"1 + 2, 3", "3"},
        {"(1, 2)", "P:119"},
    };
    RUN_CASES(noitems, false);
}

// Numbers keep their written form as text; arithmetic sees their value.
TEST_F(ExpressionTest, ConstantsAndLiterals)
{
    static const Case cases[] = {
        {"1.50", "1.50"},
        {"0x1F", "0x1F"},
        {"0x1F + 1", "32"},
        {"1.50 * 2", "3"},
        {"1e3", "1e3"},
        {"\"quoted text\"", "quoted text"},
        {"pi", "3.14159265358979323846"},
        {"colon", ":"},
        {"colon + 1", "59"},
        {"empty", ""},
        {"12abc", "P:118"},
    };
    RUN_CASES(cases, true);
}

// Every arithmetic result, its codes for bad operands, division by zero and overflow.
TEST_F(ExpressionTest, Arithmetic)
{
    static const Case cases[] = {
        {"7 div 2", "3"},
        {"-7 div 2", "-3"},
        {"7 div -2", "-3"},
        {"-7 mod 2", "-1"},
        {"7 mod -2", "1"},
        {"7.5 mod 2", "1.5"},
        {"1 / 4", "0.25"},
        {"2 ^ 0.5", "1.414214"},
        {"\" 12 \" + 1", "13"},
        {"sn * 2", "10"},
        {"1 / 0", "E:378"},
        {"5 div 0", "E:159"},
        {"5 mod 0", "E:321"},
        {"1e308 * 10", "E:595"},
        {"1e308 / 1e-308", "E:377"},
        {"1e308 div 1e-308", "E:158"},
        {"1e308 mod 1e-308", "E:320"},
        {"10 ^ 400", "E:401"},
        {"(-8) ^ (1 / 3)", "E:401"},
        {"\"x\" + 1", "E:393"},
        {"1 + \"x\"", "E:394"},
        {"\"x\" - 1", "E:311"},
        {"1 - \"x\"", "E:312"},
        {"\"x\" * 1", "E:593"},
        {"1 * \"x\"", "E:594"},
        {"\"x\" / 1", "E:374"},
        {"1 / \"x\"", "E:375"},
        {"\"x\" div 1", "E:155"},
        {"1 div \"x\"", "E:156"},
        {"\"x\" mod 1", "E:317"},
        {"1 mod \"x\"", "E:318"},
        {"\"x\" ^ 1", "E:399"},
        {"1 ^ \"x\"", "E:400"},
        {"-\"x\"", "E:312"},
        {"(1 / 0) + 1", "E:378,393"},
        {"1 + (1 / 0)", "E:378,394"},
    };
    RUN_CASES(cases, true);
}

// Bits are unsigned 32-bit numbers; a negative operand becomes 0.
TEST_F(ExpressionTest, Bits)
{
    static const Case cases[] = {
        {"bitnot 0", "4294967295"},
        {"-1 bitand 255", "0"},
        {"12 bitand 10", "8"},
        {"12 bitor 3", "15"},
        {"12 bitxor 10", "6"},
        {"2.6 bitor 0", "3"},
        {"bitnot \"x\"", "E:339"},
        {"\"x\" bitand 1", "E:16"},
        {"1 bitand \"x\"", "E:17"},
        {"\"x\" bitor 1", "E:371"},
        {"1 bitor \"x\"", "E:372"},
        {"\"x\" bitxor 1", "E:627"},
        {"1 bitxor \"x\"", "E:628"},
        {"xa bitand 1", "E:16"},
    };
    RUN_CASES(cases, true);
}

// Truth is the text "true" in any case; and and or stop as soon as they know.
TEST_F(ExpressionTest, Logic)
{
    static const Case cases[] = {
        {"false and 1 / 0", "false"},
        {"true or 1 / 0", "true"},
        {"true and 1 / 0", "E:378,15"},
        {"false or 1 / 0", "E:378,370"},
        {"(1 / 0) and true", "E:378,14"},
        {"(1 / 0) or true", "E:378,369"},
        {"not (1 / 0)", "E:378,338"},
        {"\"TRUE\" and \"True\"", "true"},
        {"\"yes\" and true", "false"},
        {"1 and true", "false"},
        {"not 1", "true"},
        {"not not true", "true"},
        {"no false", "true"},
    };
    RUN_CASES(cases, true);
}

// Numbers compare with a relative tolerance, anything else as text.
TEST_F(ExpressionTest, Comparison)
{
    static const Case cases[] = {
        {"\"12\" = 12.0", "true"},
        {"\" 12\" = 12", "true"},
        {"\"1e3\" = 1000", "true"},
        {"0.1 + 0.2 = 0.3", "true"},
        {"1e-20 = 2e-20", "true"},
        {"1 = 1.0000001", "false"},
        {"1e20 = 1e20 + 1", "true"},
        {"\"abc\" = \"ABC\"", "true"},
        {"\"ab\" < \"abc\"", "true"},
        {"\"abc\" > \"ab\"", "true"},
        {"\"b\" > \"abc\"", "true"},
        {"\"10\" < \"9\"", "false"},
        {"\"10\" < \"9a\"", "true"},
        {"2 <= 2", "true"},
        {"2 >= 3", "false"},
        {"2 \xB2 2", "true"},
        {"3 \xB3 4", "false"},
        {"1 <> 2", "true"},
        {"1 \xAD 1", "false"},
        {"sx = \"ABC\"", "true"},
        {"sx is \"abc\"", "true"},
        {"sx is not \"abd\"", "true"},
        {"empty = 0", "false"},
        {"\"a\" & null & \"b\" = \"a\" & null & \"c\"", "false"},
        {"(1 / 0) = 1", "E:378,198,181"},
        {"1 = (1 / 0)", "E:378,199,181"},
        {"1 <> (1 / 0)", "E:378,199,337"},
        {"(1 / 0) < 1", "E:378,198,282"},
        {"(1 / 0) <= 1", "E:378,198,281"},
        {"(1 / 0) > 1", "E:378,198,234"},
        {"(1 / 0) >= 1", "E:378,198,233"},
        {"(1 / 0) is 1", "E:378,198,269"},
    };
    RUN_CASES(cases, true);
}

TEST_F(ExpressionTest, CaseSensitive)
{
    HXExecPoint ep;
    ep.setsvalue(HXString("true"));
    ASSERT_TRUE(ep.setcasesensitive(0, 0));
    EXPECT_EQ(run("\"abc\" = \"ABC\"", ep), "false");
    EXPECT_EQ(run("\"B\" < \"a\"", ep), "true");
    EXPECT_EQ(run("\"ABC\" contains \"b\"", ep), "false");
    EXPECT_EQ(run("\"b\" is in \"ABC\"", ep), "false");
}

TEST_F(ExpressionTest, Concatenation)
{
    static const Case cases[] = {
        {"\"a\" & \"b\" && \"c\"", "ab c"},
        {"sx & sx & sx", "abcabcabc"},
        {"1.50 & 2", "1.502"},
        {"(1 / 4) & \"x\"", "0.25x"},
        {"\"x\" & (1 / 4)", "x0.25"},
        {"sx && sn", "abc 5"},
        {"(1 / 0) & 1", "E:378,118"},
        {"1 & (1 / 0)", "E:378,119"},
        {"(1 / 0) && 1", "E:378,116"},
        {"1 && (1 / 0)", "E:378,117"},
        {"(1 / 0), 1", "E:378,274"},
        {"1, (1 / 0)", "E:378,275"},
        {"\"abc\" contains \"B\"", "true"},
        {"\"abc\" contains \"\"", "false"},
        {"\"\" contains \"\"", "false"},
        {"(1 / 0) contains 1", "E:378,120"},
        {"1 contains (1 / 0)", "E:378,121"},
    };
    RUN_CASES(cases, true);
}

// The forms of "is" and "there is".
TEST_F(ExpressionTest, IsForms)
{
    static const Case cases[] = {
        {"\"1e3\" is a number", "true"},
        {"\"12abc\" is a number", "false"},
        {"\"12abc\" is not a number", "true"},
        {"5 + 1 is a number", "true"},
        {"sn is a number", "true"},
        {"\"1,2\" is a point", "true"},
        {"\"1,2,3\" is a point", "false"},
        {"\"1,2,3,4\" is a rect", "true"},
        {"\"1,2,3,4\" is a rectangle", "true"},
        {"\"5\" is an integer", "true"},
        {"\"5.5\" is an integer", "false"},
        {"\"TRUE\" is a boolean", "true"},
        {"\"yes\" is a logical", "false"},
        {"\"1\" is a number and true", "true"},
        {"\"x\" is a number or true", "true"},
        {"\"a\" is in \"cat\"", "true"},
        {"\"A\" is in \"cat\"", "true"},
        {"\"x\" is not in \"cat\"", "true"},
        {"\"\" is in \"cat\"", "false"},
        {"\"a\" & \"t\" is in \"cat\"", "true"},
        {"\"b\" is among the items of \"a,b,c\"", "true"},
        {"\"b\" is not among the items of \"a,bb,c\"", "true"},
        {"\"a b\" is among the lines of \"x\" & return & \"a b\"", "true"},
        {"\"b\" is among the words of \"a b c\"", "true"},
        {"\"foo\" is among the tokens of \"x + foo(1)\"", "true"},
        {"\"fo\" is among the tokens of \"x + foo(1)\"", "false"},
        {"\"at\" is among the chars of \"cat\"", "true"},
        {"\"\" is among the lines of \"a\" & return & return & \"b\"", "true"},
        {"\"\" is among the items of \"a,b,\"", "true"},
        {"\"\" is among the items of \"a,b\"", "false"},
        {"\"5,5\" is within \"0,0,5,5\"", "true"},
        {"\"6,5\" is within \"0,0,5,5\"", "false"},
        {"\"6,5\" is not within \"0,0,5,5\"", "true"},
        {"\"x\" is within \"0,0,5,5\"", "E:270"},
        {"\"1,1\" is within \"0,0\"", "E:271"},
        {"(1 / 0) is in \"x\"", "E:378,267"},
        {"\"x\" is in (1 / 0)", "E:378,268"},
        {"(1 / 0) is a number", "E:378,267"},
        {"1 is", "P:204"},
        {"1 is a", "P:205"},
        {"1 is a banana", "P:203"},
        {"1 is an among", "P:203"},
        {"1 is integer", "P:205"},
        {"1 is among the", "P:205"},
        {"1 is among the fish of 2", "P:202"},
        {"there is a file \"/\"", "false"},
        {"there is a folder \"/\"", "true"},
        {"there is not a directory \"/\"", "false"},
        {"there is a file \"\"", "false"},
        {"there is a folder (1 / 0)", "E:378,590"},
        {"there is a process \"no such process here\"", "false"},
        {"there is not a process \"no such process here\"", "true"},
        {"there", "P:416"},
        {"there is", "P:417"},
        {"there is a", "P:417"},
        {"there is a file", "P:114,415"},
        {"not there is a folder \"/\"", "false"},
    };
    RUN_CASES(cases, true);
}

// Misplaced or missing pieces.
TEST_F(ExpressionTest, ParseErrors)
{
    static const Case cases[] = {
        {"", "P:114"},
        {"1 +", "P:114"},
        {"()", "P:114"},
        {"(1 +)", "P:114"},
        {"(1", "P:116"},
        {"* 2", "P:112"},
        {"1 + * 2", "P:112"},
        {"1 not 2", "P:113"},
        {"(1 2)", "P:119"},
        {"of", "P:117"},
        {"\"open", "P:267"},
        {"1 2", "1"},
        {"1 )", "1"},
    };
    RUN_CASES(cases, true);
}

// A word that names nothing is a local holding its own name; with explicitVariables it is
// a parse error. Outside a handler it cannot be made.
TEST_F(ExpressionTest, UnknownWords)
{
    HXScriptPoint sp(nullptr, hlist, "hello");
    sp.sethandler(handler);
    HXExpression *exp = nullptr;
    ASSERT_EQ(sp.parseexp(false, true, &exp), PS_NORMAL);
    EXPECT_NE(dynamic_cast<HXVarref *>(exp), nullptr);
    delete exp;
    HXExecPoint ep;
    handler->getvarnames(ep, false);
    EXPECT_EQ(text(ep.getsvalue()).substr(0, 7), "\nhello\n");

    // foo[2] with no foo in sight is a new array local; foo(1) calls a function even
    // where a variable foo exists.
    HXScriptPoint sp2(nullptr, hlist, "arr[2] & sx(1)");
    sp2.sethandler(handler);
    ASSERT_EQ(sp2.parseexp(false, true, &exp), PS_NORMAL);
    EXPECT_NE(dynamic_cast<HXVarref *>(exp->getleft()), nullptr);
    EXPECT_NE(dynamic_cast<HXFuncref *>(exp->getright()), nullptr);
    delete exp;
    handler->getvarnames(ep, false);
    EXPECT_EQ(text(ep.getsvalue()).substr(0, 11), "\nhello,arr\n");

    HXperror->clear();
    HXScriptPoint outside(nullptr, hlist, "hello");
    EXPECT_EQ(outside.parseexp(false, true, &exp), PS_ERROR);
    delete exp;
    EXPECT_EQ(codelist(HXperror), "117");
    // A value's words read as a statement's own: outside a handler the word is itself, and
    // a copy of the point reads so too.
    HXScriptPoint words(nullptr, nullptr, "hello");
    words.allowwordsastext(true);
    HXScriptPoint copy(words);
    exp = nullptr;
    ASSERT_EQ(copy.parseexp(false, true, &exp), PS_NORMAL);
    ASSERT_NE(dynamic_cast<HXLiteral *>(exp), nullptr);
    HXExecPoint value;
    ASSERT_EQ(exp->eval(value), ES_NORMAL);
    EXPECT_EQ(text(value.getsvalue()), "hello");
    delete exp;
    EXPECT_EQ(codelist(HXperror), "117");

    HXexplicitvariables = true;
    EXPECT_EQ(run("nosuchword"), "P:118");
    EXPECT_EQ(run("nosuchword[1]"), "P:118");
    EXPECT_EQ(run("sx & \"!\""), "abc!");
}

// The forms that read one operand after "of" stop after it; "the foo" is a call of the
// user function foo.
TEST_F(ExpressionTest, SingleOperandAndThe)
{
    HXScriptPoint sp(nullptr, hlist, "-(1 + 2) * 3");
    sp.sethandler(handler);
    HXExpression *exp = nullptr;
    ASSERT_EQ(sp.parseexp(true, false, &exp), PS_NORMAL);
    HXExecPoint ep;
    ASSERT_EQ(exp->eval(ep), ES_NORMAL);
    EXPECT_EQ(text(ep.getsvalue()), "-3");
    delete exp;
    Symbol_type type;
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(text(sp.gettoken()), "*");

    // Without a parameter list the call records no error; a list that follows must parse.
    HXScriptPoint sp2(nullptr, hlist, "the foo + 1");
    sp2.sethandler(handler);
    ASSERT_EQ(sp2.parseexp(false, true, &exp), PS_NORMAL);
    EXPECT_EQ(codelist(HXperror), "");
    EXPECT_NE(dynamic_cast<HXFuncref *>(exp->getleft()), nullptr);
    delete exp;
    EXPECT_EQ(run("the foo(1,"), "P:114,264,122,142");
}

// An array operand is combined element by element into a new array; the operand itself
// is left alone.
TEST_F(ExpressionTest, Arrays)
{
    struct ElementCase {
        const char *text;
        const char *key;
        const char *element;
    };
    static const ElementCase elements[] = {
        {"xa + 1", "1", "11"},       {"xa + 1", "2", "21"},
        {"2 * xa", "2", "40"},
        {"xa - xb", "1", "9"},       {"xa - xb", "2", "18"},
        {"(xa + 1) * 2", "2", "42"},
        {"xa div 3", "1", "3"},
    };
    for (const ElementCase &c : elements) {
        HXExecPoint ep;
        ASSERT_EQ(run(c.text, ep), "(array)") << c.text;
        EXPECT_EQ(element(ep, c.key), c.element) << c.text << " [" << c.key << "]";
    }

    HXExecPoint kep;
    kep.setsvalue(HXString("1"));
    xa->eval(kep, true);
    EXPECT_EQ(text(kep.getsvalue()), "10");

    static const Case cases[] = {
        {"1 - xa", "E:313"},
        {"1 / xa", "E:376"},
        {"1 div xa", "E:157"},
        {"1 mod xa", "E:319"},
        {"xa / 0", "E:153,373"},
        {"xa div 0", "E:153,154"},
        {"xa mod 0", "E:153,316"},
        {"xa ^ 2", "E:399"},
        {"2 ^ xa", "E:400"},
        {"xa & \"x\"", "x"},
    };
    RUN_CASES(cases, true);
}

// The argument lists of built-in functions and user function calls.
TEST_F(ExpressionTest, ArgumentLists)
{
    struct ListCase {
        const char *text;
        int count;          // expressions read, or -1 for a failure
        const char *errors;
    };
    static const ListCase lists[] = {
        {"()", 0, ""},
        {"(1)", 1, ""},
        {"(1, 2 + 3, sx)", 3, ""},
        {"(1,2,3,4,5,6)", 6, ""},
        {"(1,2,3,4,5,6,7)", -1, "125"},
        {"(1, 2", -1, "125"},
        {"(1 2)", -1, "126"},
        {"(1,)", -1, "114,122"},
        {"1", -1, "124"},
        {"(1 +)", -1, "114,122"},
        {"(", -1, "114,122"},
    };
    for (const ListCase &c : lists) {
        HXperror->clear();
        HXScriptPoint sp(nullptr, hlist, c.text);
        sp.sethandler(handler);
        HXExpression node;
        HXExpression *args[HXExpression::MAX_EXP];
        uint2 n = 99;
        Parse_stat stat = node.getexps(sp, args, n);
        if (c.count < 0) {
            EXPECT_EQ(stat, PS_ERROR) << c.text;
            EXPECT_EQ(n, 0) << c.text;
        } else {
            EXPECT_EQ(stat, PS_NORMAL) << c.text;
            EXPECT_EQ(n, c.count) << c.text;
            HXExpression::freeexps(args, n);
        }
        EXPECT_EQ(codelist(HXperror), c.errors) << c.text;
    }

    // A wrong count frees what was read and reports nothing itself.
    HXperror->clear();
    HXScriptPoint sp(nullptr, hlist, "(1, 2)");
    HXExpression node;
    HXExpression *e1 = nullptr;
    EXPECT_EQ(node.get1param(sp, &e1, false), PS_ERROR);
    EXPECT_EQ(e1, nullptr);
    EXPECT_EQ(codelist(HXperror), "");
    HXScriptPoint sp2(nullptr, hlist, "(1, 2)");
    HXExpression *e2 = nullptr, *e3 = nullptr;
    ASSERT_EQ(node.get2or3params(sp2, &e1, &e2, &e3), PS_NORMAL);
    EXPECT_NE(e2, nullptr);
    EXPECT_EQ(e3, nullptr);
    delete e1;
    delete e2;
    // The "of" form reads one operand; without "of" get1param is parse error 123.
    HXScriptPoint sp3(nullptr, hlist, "of 2 + 3");
    ASSERT_EQ(node.get1param(sp3, &e1, true), PS_NORMAL);
    HXExecPoint ep;
    ASSERT_EQ(e1->eval(ep), ES_NORMAL);
    EXPECT_EQ(text(ep.getsvalue()), "2");
    delete e1;
    HXScriptPoint sp4(nullptr, hlist, "2");
    EXPECT_EQ(node.get1param(sp4, &e1, true), PS_ERROR);
    EXPECT_EQ(codelist(HXperror), "123");

    // A user call's list: a comma before ")" ends it; (,x) starts with an empty value.
    struct ParamCase {
        const char *text;
        int count;
        const char *first;
    };
    static const ParamCase params[] = {
        {"()", 0, ""},
        {"(sx,)", 1, "abc"},
        {"(,\"x\")", 2, ""},
        {"(1 + 1, 3)", 2, "2"},
    };
    for (const ParamCase &c : params) {
        HXScriptPoint psp(nullptr, hlist, c.text);
        psp.sethandler(handler);
        HXParameter *list = nullptr;
        ASSERT_EQ(node.getparams(psp, &list), PS_NORMAL) << c.text;
        int n = 0;
        for (HXParameter *p = list; p != nullptr; p = p->getnext())
            n++;
        EXPECT_EQ(n, c.count) << c.text;
        if (list != nullptr) {
            HXExecPoint pep;
            ASSERT_EQ(list->eval(pep), ES_NORMAL);
            EXPECT_EQ(text(pep.getsvalue()), c.first) << c.text;
        }
        while (list != nullptr) {
            HXParameter *next = list->getnext();
            delete list;
            list = next;
        }
    }
}

// A parameter keeps what it was given: a view of text that outlives it, a copy of text
// in an execution point's reusable buffer, or a buffer it is handed.
TEST_F(ExpressionTest, Parameters)
{
    HXParameter p;
    HXExecPoint ep;
    ep.copysvalue("buffered", 8);
    p.set(ep);
    ep.copysvalue("changed!", 8);
    HXExecPoint out;
    ASSERT_EQ(p.eval(out), ES_NORMAL);
    EXPECT_EQ(text(out.getsvalue()), "buffered");

    ep.setnvalue(2.5);
    p.set(ep);
    ASSERT_EQ(p.eval(out), ES_NORMAL);
    EXPECT_EQ(out.getformat(), VF_NUMBER);
    EXPECT_EQ(out.getnvalue(), 2.5);

    // A handed buffer replaces (and frees) the copy made before, and its own size is what
    // counts afterwards: a longer text must not be copied into it.
    ep.copysvalue("a long buffered text", 20);
    p.set(ep);
    char *small = new char[2];
    memcpy(small, "ab", 2);
    p.setbuffer(small, 2);
    ASSERT_EQ(p.eval(out), ES_NORMAL);
    EXPECT_EQ(text(out.getsvalue()), "ab");
    ep.copysvalue("1234567", 7);
    p.set(ep);
    ASSERT_EQ(p.eval(out), ES_NORMAL);
    EXPECT_EQ(text(out.getsvalue()), "1234567");

    // Only a handed buffer lasts as long as a call, to be viewed by the handler's variable;
    // any later value, which may view a caller's text or be overwritten in the buffer by a
    // recursive call of the same statement, is copied again.
    const std::vector<std::pair<const char *, std::function<void(HXParameter &)>>> setters = {
        {"set", [&](HXParameter &x) { x.set(ep); }},
        {"sets", [](HXParameter &x) { x.sets(HXString("view")); }},
        {"setn", [](HXParameter &x) { x.setn(1); }},
        {"clear", [](HXParameter &x) { x.clear(); }},
    };
    for (const auto &setter : setters) {
        HXParameter h;
        EXPECT_FALSE(h.outlives()) << setter.first;
        char *b = new char[3];
        memcpy(b, "abc", 3);
        h.setbuffer(b, 3);
        EXPECT_TRUE(h.outlives()) << setter.first;
        setter.second(h);
        EXPECT_FALSE(h.outlives()) << setter.first;
    }

    HXParameter q(HXString("view"));
    ASSERT_EQ(q.eval(out), ES_NORMAL);
    EXPECT_EQ(text(out.getsvalue()), "view");
    EXPECT_EQ(q.getvar(), nullptr);

    // An expression that fails is execution error 379.
    HXScriptPoint sp(nullptr, hlist, "1 / 0");
    HXParameter r;
    ASSERT_EQ(r.parse(sp), PS_NORMAL);
    EXPECT_EQ(r.eval(out), ES_ERROR);
    EXPECT_EQ(codelist(HXeerror), "378,379");
}

// The comparison on its own: numeric when both sides convert, else text.
TEST_F(ExpressionTest, CompareValues)
{
    struct Order {
        const char *a;
        const char *b;
        int order;
    };
    static const Order orders[] = {
        {"2", "10", -1},
        {"2", "10x", 1},
        {"abc", "ABD", -1},
        {"-1", "+1", -1},
        {".5", "0.5", 0},
        {"", "", 0},
        {"", "a", -1},
        {"1 ", "1", 0},
    };
    for (const Order &o : orders) {
        HXExecPoint a, b;
        a.setsvalue(HXString(o.a));
        b.setsvalue(HXString(o.b));
        EXPECT_EQ(HXExpression::compare(a, b), o.order) << o.a << " vs " << o.b;
    }
    HXExecPoint a, b;
    a.setnvalue(1.0);
    b.setsvalue(HXString("1.0"));
    EXPECT_EQ(HXExpression::compare(a, b), 0);
    EXPECT_EQ(a.getformat(), VF_NUMBER);    // a number is not formatted to compare
}

} // namespace
