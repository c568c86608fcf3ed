// Limits a script can reach. Every form it can nest without bound stops at the depth limit
// with parse error 900 (lowered here to keep the cases small), deep trees are freed without
// recursion, a small stack lowers the limit, and the recursion limit stays below the
// stack. Parameter and declaration counts stop at 16 bits with parse error 901.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <string>

#include "../testutil.h"
#include "foundation/HXDepth.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"

namespace {

std::string repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// A form nested n levels deep: prefix n times, the core, suffix n times.
struct Form {
    const char *what;
    const char *prefix;
    const char *core;
    const char *suffix;
};

const Form forms[] = {
    {"groupings", "(", "1", ")"},
    {"operator chain", "1 + ", "1", ""},
    {"unary operators", "not ", "true", ""},
    {"built-in calls", "abs(", "1", ")"},
    {"user calls", "f(", "1", ")"},
    {"chunks", "word 1 of (", "1", ")"},
    {"array keys", "x[", "1", "]"},
    {"function of", "the length of (", "1", ")"},
};

const Form blocks[] = {
    {"if", "if true then\n", "put 1\n", "end if\n"},
    {"repeat", "repeat 1\n", "put 1\n", "end repeat\n"},
    {"switch", "switch\ncase true\n", "put 1\n", "end switch\n"},
    {"try", "try\n", "put 1\n", "end try\n"},
};

class LimitsTest : public ErrorListTest {
protected:
    uint4 saved = HXmaxdepth;
    void TearDown() override
    {
        HXmaxdepth = saved;
        ErrorListTest::TearDown();
    }

public:
    // The parse-error codes of a script of one handler "t" with body.
    std::vector<int> parsecodes(const std::string &body)
    {
        HXperror->clear();
        HXHandlerlist list;
        std::string script = "on t\n" + body + "\nend t\n";
        Parse_stat stat = list.parse(nullptr, script.c_str());
        std::vector<int> got = codes(HXperror);
        EXPECT_EQ(stat == PS_ERROR, !got.empty()) << body.substr(0, 60);
        return got;
    }

    static bool has(const std::vector<int> &v, int code)
    {
        return std::find(v.begin(), v.end(), code) != v.end();
    }
};

TEST_F(LimitsTest, EveryFormStopsAtTheLimit)
{
    HXmaxdepth = 40;
    for (const Form &f : forms) {
        auto nested = [&](int n) {
            return "put " + repeat(f.prefix, n) + f.core + repeat(f.suffix, n);
        };
        EXPECT_TRUE(parsecodes(nested(10)).empty()) << f.what;
        EXPECT_TRUE(has(parsecodes(nested(60)), number(PE_SCRIPT_TOODEEP))) << f.what;
    }
    for (const Form &f : blocks) {
        auto nested = [&](int n) { return repeat(f.prefix, n) + f.core + repeat(f.suffix, n); };
        EXPECT_TRUE(parsecodes(nested(10)).empty()) << f.what;
        EXPECT_TRUE(has(parsecodes(nested(60)), number(PE_SCRIPT_TOODEEP))) << f.what;
    }
    // The levels are given back: a later, shallow script parses again.
    EXPECT_EQ(HXDepth::depth(), 0u);
    EXPECT_TRUE(parsecodes("put (1 + 2)").empty());
}

// An expression nested in blocks counts their levels too: the limit holds for the whole
// depth a handler reaches while it runs.
TEST_F(LimitsTest, BlocksAndExpressionsShareTheLimit)
{
    HXmaxdepth = 40;
    std::string expr = "put " + repeat("(", 25) + "1" + repeat(")", 25) + "\n";
    EXPECT_TRUE(parsecodes(expr).empty());
    EXPECT_TRUE(has(parsecodes(repeat("if true then\n", 20) + expr + repeat("end if\n", 20)),
                    number(PE_SCRIPT_TOODEEP)));
}

// A tree far deeper than any parse would build is freed without overflowing the stack.
TEST_F(LimitsTest, DeepTreesAreFreedWithoutRecursion)
{
    HXExpression *top = new HXExpression;
    HXExpression *at = top;
    for (int i = 0; i < 1000000; i++) {
        HXExpression *child = new HXExpression;
        if (i % 2 == 0)
            at->setleft(child);
        else
            at->setright(child);
        at = child;
    }
    delete top;
}

// On a thread with a small stack the limit shrinks to what fits, so nesting that the main
// stack takes is refused there instead of overflowing.
TEST_F(LimitsTest, ASmallStackLowersTheLimit)
{
    struct Run {
        LimitsTest *test;
        uint4 limit = 0;
        bool refused = false;
    } run{this};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 1 << 20), 0);
    pthread_t thread;
    auto body = [](void *p) -> void * {
        Run *r = static_cast<Run *>(p);
        r->limit = HXDepth::limit();
        std::string e = "put " + repeat("(", 1000) + "1" + repeat(")", 1000);
        r->refused = has(r->test->parsecodes(e), number(PE_SCRIPT_TOODEEP));
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &run), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
    EXPECT_LT(run.limit, 1000u);
    EXPECT_GT(run.limit, 0u);
    EXPECT_TRUE(run.refused);
}

// Whatever a script sets, nested messages leave a region's reserve of stack free.
TEST_F(LimitsTest, RecursionLimitStaysBelowTheStack)
{
    char *savedbase = HXstackbase;
    HXstackbase = (char *)__builtin_frame_address(0);
    uintptr_t ceiling = HXDepth::recursionceiling();
    EXPECT_GT(ceiling, 0u);
    EXPECT_LT(ceiling + HXDepth::reserve(), HXDepth::room() + 4096);
    EXPECT_EQ(HXDepth::clamprecursion(UINT32_MAX), (uint4)ceiling);
    EXPECT_EQ(HXDepth::clamprecursion(1000), 1000u);
    HXstackbase = nullptr;
    EXPECT_EQ(HXDepth::clamprecursion(UINT32_MAX), UINT32_MAX);   // no base: no check
    HXstackbase = savedbase;
}

// 65,536 parameters used to read as none; one past the count is refused, the last that
// fits is taken.
TEST_F(LimitsTest, CountsStopAtSixteenBits)
{
    auto list = [](uint4 n, const char *item) {
        std::string s = item;
        for (uint4 i = 1; i < n; i++)
            s += std::string(",") + item;
        return s;
    };
    struct Case {
        const char *what;
        std::string script;
        bool fits;
    };
    const Case cases[] = {
        {"actuals of a call", "on t\nget f(" + list(HX_MAX_PARAMS, "1") + ")\nend t\n", true},
        {"actuals of a call", "on t\nget f(" + list(HX_MAX_PARAMS + 1, "1") + ")\nend t\n", false},
        {"actuals of a command", "on t\nfoo " + list(HX_MAX_PARAMS + 1, "1") + "\nend t\n", false},
        {"formals", "on t " + list(HX_MAX_PARAMS, "p") + "\nend t\n", true},
        {"formals", "on t " + list(HX_MAX_PARAMS + 1, "p") + "\nend t\n", false},
    };
    for (const Case &c : cases) {
        HXperror->clear();
        HXHandlerlist hl;
        Parse_stat stat = hl.parse(nullptr, c.script.c_str());
        EXPECT_EQ(stat == PS_NORMAL, c.fits) << c.what;
        EXPECT_EQ(has(codes(HXperror), number(PE_SCRIPT_TOOMANY)), !c.fits) << c.what;
    }
    // Declarations stop at the same count.
    HXHandler h;
    std::vector<std::string> names;
    for (uint4 i = 0; i <= HX_MAX_PARAMS; i++)
        names.push_back("v" + std::to_string(i));
    for (uint4 i = 0; i < HX_MAX_PARAMS; i++)
        ASSERT_EQ(h.newvar(HXString(names[i].c_str()), HXString(), nullptr), PS_NORMAL);
    EXPECT_EQ(h.newvar(HXString(names.back().c_str()), HXString(), nullptr), PS_ERROR);
}

} // namespace
