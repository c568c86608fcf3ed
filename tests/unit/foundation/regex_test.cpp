// The regular-expression layer: counted subjects, case folding, groups and error texts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/HXRegex.h"

namespace {

struct MatchCase {
    const char *pattern;
    bool casesensitive;
    std::string subject;
    bool matches;
    int start, end;     // of the whole match
};

TEST(Regex, Matches)
{
    const MatchCase cases[] = {
        {"b+", true, "abbbc", true, 1, 4},
        {"x", true, "abc", false, 0, 0},
        {"^$", true, "", true, 0, 0},
        // NUL bytes belong to the subject: matching goes past them and can match them.
        {"cd", true, std::string("ab\0cd", 5), true, 3, 5},
        {"b.c", true, std::string("ab\0cd", 5), true, 1, 4},
        {"\\x00+", true, std::string("a\0\0b", 4), true, 1, 3},
        {"d$", true, std::string("ab\0cd", 5), true, 4, 5},
        // Case folding by the library keeps escapes as written.
        {"ABC", false, "xabcx", true, 1, 4},
        {"ABC", true, "xabcx", false, 0, 0},
        {"\\D+", false, "12ab34", true, 2, 4},
        {"\\D+", true, "12AB34", true, 2, 4},
        {"\\W", false, "ab-c", true, 2, 3},
        {"\\S+", false, "  Xy ", true, 2, 4},
        {"[A-Z]+", false, "12abC", true, 2, 5},
    };
    for (const MatchCase &c : cases) {
        _regexp *re = HXR_compile(c.pattern, c.casesensitive);
        ASSERT_NE(re, nullptr) << c.pattern;
        EXPECT_EQ(HXR_exec(re, c.subject.data(), (uint4)c.subject.size()),
                  c.matches ? HXR_MATCH : HXR_NOMATCH)
            << c.pattern;
        if (c.matches) {
            EXPECT_EQ(re->matchinfo[0].rm_so, c.start) << c.pattern;
            EXPECT_EQ(re->matchinfo[0].rm_eo, c.end) << c.pattern;
        }
        HXR_free(re);
    }
}

TEST(Regex, TheLengthBoundsTheSubject)
{
    const char text[] = "abcXYZ";
    _regexp *re = HXR_compile("XYZ", true);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(HXR_exec(re, text, 3), HXR_NOMATCH);
    EXPECT_EQ(HXR_exec(re, text, 6), HXR_MATCH);
    _regexp *end = HXR_compile("c$", true);
    EXPECT_EQ(HXR_exec(end, text, 3), HXR_MATCH);
    EXPECT_EQ(HXR_exec(end, text, 6), HXR_NOMATCH);
    HXR_free(end);
    HXR_free(re);
}

TEST(Regex, Groups)
{
    _regexp *re = HXR_compile("(a)(x)?(b+)", true);
    ASSERT_NE(re, nullptr);
    ASSERT_EQ(HXR_exec(re, "zabb", 4), HXR_MATCH);
    EXPECT_EQ(re->matchinfo[1].rm_so, 1);
    EXPECT_EQ(re->matchinfo[1].rm_eo, 2);
    EXPECT_EQ(re->matchinfo[2].rm_so, -1);   // did not take part
    EXPECT_EQ(re->matchinfo[2].rm_eo, -1);
    EXPECT_EQ(re->matchinfo[3].rm_so, 2);
    EXPECT_EQ(re->matchinfo[3].rm_eo, 4);
    EXPECT_EQ(re->matchinfo[4].rm_so, -1);
    // A failed match keeps the slots of the last match.
    EXPECT_EQ(HXR_exec(re, "zzz", 3), HXR_NOMATCH);
    EXPECT_EQ(re->matchinfo[0].rm_so, 1);
    EXPECT_EQ(re->matchinfo[0].rm_eo, 4);
    HXR_free(re);

    // Groups beyond 49 are matched but not reported.
    std::string pattern, subject;
    for (int i = 0; i < 55; i++) {
        pattern += "(.)";
        subject += (char)('0' + i % 10);
    }
    re = HXR_compile(pattern.c_str(), true);
    ASSERT_NE(re, nullptr);
    ASSERT_EQ(HXR_exec(re, subject.data(), (uint4)subject.size()), HXR_MATCH);
    EXPECT_EQ(re->matchinfo[0].rm_eo, 55);
    EXPECT_EQ(re->matchinfo[49].rm_so, 48);
    EXPECT_EQ(re->matchinfo[49].rm_eo, 49);
    HXR_free(re);
}

TEST(Regex, Errors)
{
    EXPECT_EQ(HXR_compile("a(b", true), nullptr);
    std::string text = HXR_geterror();
    EXPECT_NE(text.find("()"), std::string::npos) << text;
    EXPECT_LT(text.size(), 100u);

    // A match that only fails to match leaves the compile error's text.
    _regexp *re = HXR_compile("q", false);
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(HXR_exec(re, "abc", 3), HXR_NOMATCH);
    EXPECT_EQ(std::string(HXR_geterror()), text);
    HXR_free(re);

    // A match the library abandons at its backtracking limit is a failure with a message,
    // not "no match".
    re = HXR_compile("(x+x+)+y", true);
    ASSERT_NE(re, nullptr);
    std::string hard = std::string(40, 'x') + "zy";
    EXPECT_EQ(HXR_exec(re, hard.data(), (uint4)hard.size()), HXR_FAILED);
    EXPECT_NE(std::string(HXR_geterror()), text);
    EXPECT_EQ(HXR_exec(re, "xxy", 3), HXR_MATCH);
    HXR_free(re);

    EXPECT_EQ(HXR_compile("[a-", true), nullptr);
    EXPECT_NE(std::string(HXR_geterror()), text);
    EXPECT_EQ(HXR_compile("*", true), nullptr);
    HXR_free(nullptr);
}

} // namespace
