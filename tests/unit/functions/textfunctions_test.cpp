// The text, regular-expression and date functions below the script level: their parse
// forms and parse errors, the handler settings they read (caseSensitive, wholeMatches,
// the delimiters) and the shared pattern cache.
//
// Each case parses one expression in a scratch handler and evaluates it; it expects the
// value's text or the codes of the error lists, innermost first ("P:257" for a parse
// failure, "E:218,280" for an execution failure).
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "foundation/HXRegex.h"
#include "functions/HXRegexFunctions.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "tests/unit/functions/scratchhandler.h"

namespace {

struct Case {
    const char *expression;
    const char *expect;
};

// Handler settings of one run.
struct Settings {
    const char *casesensitive = "false";
    const char *wholematches = "false";
    const char *itemdel = ",";
    const char *linedel = "\n";
};

class TextFunctionsTest : public ScratchHandlerTest {
protected:
    HXVariable *scriptlocal(const std::string &name)
    {
        HXVarref *ref = nullptr;
        names.push_back(name);
        EXPECT_EQ(hlist->newvar(HXString(names.back().c_str()), HXString(), &ref), PS_NORMAL);
        HXVariable *v = ref->getvar();
        delete ref;
        return v;
    }
    std::list<std::string> names;   // the script locals' names, which the variables view

    static void set(HXExecPoint &ep, const char *value, bool (HXExecPoint::*setter)(uint2, uint2))
    {
        ep.setsvalue(HXString(value));
        ASSERT_TRUE((ep.*setter)(0, 0)) << value;
    }

    std::string run(const char *script, const Settings &settings = Settings())
    {
        HXExecPoint ep;
        set(ep, settings.casesensitive, &HXExecPoint::setcasesensitive);
        set(ep, settings.wholematches, &HXExecPoint::setwholematches);
        set(ep, settings.itemdel, &HXExecPoint::setitemdel);
        set(ep, settings.linedel, &HXExecPoint::setlinedel);
        std::string perrors, rest;
        std::string failed = evaluate(script, ep, perrors, rest);
        if (!failed.empty())
            return failed;
        std::string value = text(ep.getsvalue());
        if (!perrors.empty())
            value += " P:" + perrors;
        return value + rest;
    }

    void check(const Case *cases, size_t n, const Settings &settings = Settings())
    {
        for (size_t i = 0; i < n; i++)
            EXPECT_EQ(run(cases[i].expression, settings), cases[i].expect)
                << "case " << i + 1 << ": " << cases[i].expression;
    }
};

#define CHECK(cases, ...) check(cases, sizeof(cases) / sizeof(cases[0]), ##__VA_ARGS__)

// Wrong parameter lists: the form's codes, then the function's own. A failed call after
// "the" stands (110); without "the" the word is read again as a variable name, so the
// expression parses and only the list's tokens are left over.
TEST_F(TextFunctionsTest, ParseForms)
{
    static const Case cases[] = {
        {"the length of \"abc\" + 1", "4"},
        {"length(\"ab\" & \"c\") + 1", "4"},
        {"the length", "P:123,212,110"},
        {"the length of", "P:114,122,212,110"},
        {"the offset of \"a\"", "P:124,257,110"},
        {"offset(\"a\")", "offset P:257 rest:("},
        {"offset(\"a\", \"b\", 1, 2)", "offset P:257 rest:("},
        {"baseConvert(1, 2)", "baseConvert P:27 rest:("},
        {"the baseConvert of 1", "P:124,27,110"},
        {"toLower()", "toLower P:419 rest:("},
        {"toUpper(1, 2)", "toUpper P:421 rest:("},
        {"charToNum()", "charToNum P:31 rest:("},
        {"numToChar()", "numToChar P:256 rest:("},
        {"isNumber()", "isNumber P:206 rest:("},
        {"matchText(\"a\")", "matchText P:236 rest:("},
        {"the matchChunk of \"a\"", "P:124,236,110"},
        {"replaceText(\"a\", \"b\")", "replaceText P:341 rest:("},
        {"the replaceText of \"a\"", "P:124,341,110"},
        {"the date = date()", "true"},
        {"date(1)", "date P:140 rest:("},
        {"seconds(1)", "seconds P:140 rest:("},
    };
    CHECK(cases);
}

// The text functions under the handler's settings.
TEST_F(TextFunctionsTest, Settings)
{
    static const Case caseless[] = {
        {"offset(\"B\", \"abc\")", "2"},
        {"itemOffset(\"B\", \"a,b\")", "2"},
        {"itemOffset(\"b\", \"ab,b\")", "1"},
        {"wordOffset(\"b\", \"ab b\")", "1"},
        {"lineOffset(\"b\", \"ab\" & return & \"b\")", "1"},
        {"matchText(\"xabcx\", \"A(B)C\")", "true"},
        {"replaceText(\"aAa\", \"A\", \"-\")", "---"},
    };
    CHECK(caseless);

    Settings cs;
    cs.casesensitive = "true";
    static const Case casesensitive[] = {
        {"offset(\"B\", \"abc\")", "0"},
        {"offset(\"B\", \"aBc\")", "2"},
        {"itemOffset(\"B\", \"a,b\")", "0"},
        {"matchText(\"xabcx\", \"A(B)C\")", "false"},
        {"matchText(\"xABCx\", \"A(B)C\")", "true"},
        {"replaceText(\"aAa\", \"A\", \"-\")", "a-a"},
    };
    CHECK(casesensitive, cs);

    Settings whole;
    whole.wholematches = "true";
    static const Case wholematches[] = {
        {"itemOffset(\"b\", \"ab,b\")", "2"},
        {"itemOffset(\"b\", \"ab,bc\")", "0"},
        {"wordOffset(\"b\", \"ab b\")", "2"},
        {"lineOffset(\"b\", \"ab\" & return & \"b\")", "2"},
        {"itemOffset(\"b\", \"b,ab,b\", 1)", "2"},
    };
    CHECK(wholematches, whole);

    Settings delims;
    delims.itemdel = ";";
    delims.linedel = "|";
    static const Case delimiters[] = {
        {"itemOffset(\"c\", \"a,b;c\")", "2"},
        {"itemOffset(\"c\", \"a;b;c\", 1)", "2"},
        {"lineOffset(\"c\", \"a|b|c\")", "3"},
        {"lineOffset(\"c\", \"a|b|c\", 2)", "1"},
    };
    CHECK(delimiters, delims);
}

// A failed matchText parse leaves escapes off: the word is read again as a variable name
// and the literal after it ends at its quote.
// A text that the exec point's own buffer cannot take (here a value made before the limit
// was lowered) fails to change case with the limit's error and the function's.
TEST_F(TextFunctionsTest, CaseOfATextPastTheLimitFails)
{
    HXVariable *big = scriptlocal("big");
    const std::string mixed = std::string(300, 'a') + std::string(300, 'B');
    HXExecPoint ep;
    ep.setsvalue(HXString(mixed.c_str()));
    ASSERT_TRUE(big->set(ep, HXString(), false, false, false));
    EXPECT_EQ(run("toLower(big)"), std::string(300, 'a') + std::string(300, 'b'));
    HXU_setmaxvalue(100);
    std::string lower = run("toLower(big)");
    std::string upper = run("toUpper(big)");
    HXU_setmaxvalue(HX_MAX_VALUE);
    EXPECT_EQ(lower, "E:650,596");
    EXPECT_EQ(upper, "E:650,598");
}

TEST_F(TextFunctionsTest, MatchParseLeavesEscapesOff)
{
    EXPECT_EQ(run("matchtext & \"a\\\""), "matchtexta\\ P:124,236");
    EXPECT_EQ(run("matchText(\"a\\\"b\", \"\\\"\")"), "true");
}

// The fiftieth variable receives the whole match: the numbering goes 1 to 49, then 0.
TEST_F(TextFunctionsTest, SubexpressionNumbersWrap)
{
    std::string call = "matchText(\"ab\", \"(a)(b)\"";
    for (int i = 1; i <= 52; i++)
        call += ", v" + std::to_string(i);
    std::string chunk = "matchChunk(\"xab\", \"(a)(b)\"";
    for (int i = 1; i <= 102; i++)
        chunk += ", c" + std::to_string(i);
    for (int i = 1; i <= 52; i++)
        scriptlocal("v" + std::to_string(i));
    for (int i = 1; i <= 102; i++)
        scriptlocal("c" + std::to_string(i));
    EXPECT_EQ(run((call + ") & v1 & v2 & \"[\" & v3 & v49 & \"]\" & v50 & \"/\" & v51").c_str()),
              "trueab[]ab/a");
    // Pair 50 holds the whole match, pair 51 group 1.
    EXPECT_EQ(run((chunk + ") & c99 & \",\" & c100 & \",\" & c101").c_str()), "true2,3,2");
}

// Twenty-one different patterns evict the first; a hit leaves its entry where it is; a
// text under the other case setting, and one that did not compile, are misses.
TEST_F(TextFunctionsTest, PatternCache)
{
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(run(("matchText(\"x\", \"p" + std::to_string(i) + "\")").c_str()), "false");
    EXPECT_STREQ(HXMatch::cachedtext(0), "p19");
    EXPECT_STREQ(HXMatch::cachedtext(19), "p0");
    EXPECT_EQ(run("matchText(\"p0\", \"p0\")"), "true");
    EXPECT_STREQ(HXMatch::cachedtext(0), "p19");     // the hit did not move p0
    EXPECT_STREQ(HXMatch::cachedtext(19), "p0");
    EXPECT_EQ(run("replaceText(\"p1\", \"p1\", \"q\")"), "q");
    EXPECT_STREQ(HXMatch::cachedtext(0), "p19");     // replaceText shares the cache

    EXPECT_EQ(run("matchText(\"x\", \"p20\")"), "false");
    EXPECT_STREQ(HXMatch::cachedtext(0), "p20");
    EXPECT_STREQ(HXMatch::cachedtext(19), "p1");     // p0 is gone
    EXPECT_EQ(HXMatch::cachedtext(HX_PATTERN_CACHE), nullptr);

    Settings cs;
    cs.casesensitive = "true";
    EXPECT_EQ(run("matchText(\"P20\", \"p20\")", cs), "false");
    EXPECT_STREQ(HXMatch::cachedtext(0), "p20");     // compiled again, case-sensitively
    EXPECT_STREQ(HXMatch::cachedtext(1), "p20");
    EXPECT_EQ(run("matchText(\"P20\", \"p20\")"), "true");
    EXPECT_STREQ(HXMatch::cachedtext(2), "p19");     // both settings were hits

    EXPECT_EQ(run("matchText(\"x\", \"(\")"), "E:300");
    EXPECT_STREQ(HXMatch::cachedtext(0), "(");
    EXPECT_EQ(run("replaceText(\"x\", \"(\", \"y\")"), "E:500");
    EXPECT_STREQ(HXMatch::cachedtext(0), "(");       // tried again in a new entry
    EXPECT_STREQ(HXMatch::cachedtext(1), "(");
    EXPECT_STREQ(HXMatch::cachedtext(2), "p20");
}

// A bad pattern's error carries the library's message as its token.
TEST_F(TextFunctionsTest, PatternErrorText)
{
    EXPECT_EQ(run("matchText(\"x\", \"a(b\")"), "E:300");
    std::string list = text(HXeerror->getsvalue());
    std::string token = list.substr(list.find(',', list.find(',') + 1) + 1);
    token = token.substr(token.find(',') + 1);
    EXPECT_FALSE(token.empty()) << list;
    EXPECT_EQ(token, HXR_geterror());
}

} // namespace
