// Chunk expressions: the parser's codes and the ranges that mark finds in a text.
//
// A marked range is shown by brackets put into the container's text as mark left it:
// "a,b,[c]" is item 3 of "a,b,c", and "a\n\n\n[]" is line 4 of "a" after force mode
// inserted the missing line feeds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXChunk.h"
#include "script/HXScriptPoint.h"
#include "tests/unit/testutil.h"

namespace {

// The code of the last line of an error list: the construct that failed outermost.
int lastcode(HXError *list)
{
    std::string s = text(list->getsvalue());
    size_t at = s.rfind('\n');
    return atoi(s.c_str() + (at == std::string::npos ? 0 : at + 1));
}

class ChunkTest : public ErrorListTest {
protected:
    // A source chunk parsed from text, which it views and which must outlive it; none
    // after a parse failure.
    HXChunk *parse(const char *chunk)
    {
        HXScriptPoint sp(nullptr, nullptr, chunk);
        HXChunk *c = new HXChunk(false);
        if (c->parse(sp, false) != PS_NORMAL) {
            delete c;
            return nullptr;
        }
        return c;
    }
};

enum Mode { READ, FORCE, WHOLE };

struct MarkCase {
    const char *chunk;
    const char *container;
    Mode mode;
    const char *expected;
};

class Mark : public ChunkTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(Mark, Range)
{
    const MarkCase &c = GetParam();
    HXChunk *chunk = parse(c.chunk);
    ASSERT_NE(chunk, nullptr) << text(HXperror->getsvalue());
    HXExecPoint ep;
    ep.copysvalue(c.container, (uint4)strlen(c.container));
    int4 start = -1, end = -1;
    ASSERT_TRUE(chunk->mark(ep, start, end, c.mode == FORCE, c.mode == WHOLE));
    std::string t = text(ep.getsvalue());
    ASSERT_LE(0, start);
    ASSERT_LE(start, end);
    ASSERT_LE((size_t)end, t.size());
    t.insert((size_t)end, "]");
    t.insert((size_t)start, "[");
    EXPECT_EQ(t, c.expected) << c.chunk;
    delete chunk;
}

INSTANTIATE_TEST_SUITE_P(Chunk, Mark, ::testing::Values(
    // Reading: nothing is inserted; a missing element is the empty range at the end.
    MarkCase{"line 2 of \"\"", "a\nb\nc", READ, "a\n[b]\nc"},
    MarkCase{"line 3 of \"\"", "a\nb", READ, "a\nb[]"},
    MarkCase{"line 1 to 2 of \"\"", "a\nb\nc", READ, "[a\nb]\nc"},
    MarkCase{"line 3 to 2 of \"\"", "a\nb\nc", READ, "[]a\nb\nc"},
    MarkCase{"last line of \"\"", "a\nb\n", READ, "a\n[b]\n"},
    MarkCase{"line 1000000000 of \"\"", "a", READ, "a[]"},
    MarkCase{"item 3 to 2 of \"\"", "a,b,c,d", READ, "a,b,[]c,d"},
    MarkCase{"item -1 of \"\"", "a,b,c", READ, "a,b,[c]"},
    MarkCase{"item -10 to 2 of \"\"", "a,b,c", READ, "[a,b],c"},
    MarkCase{"middle item of \"\"", "a,b,c,d", READ, "a,b,[c],d"},
    MarkCase{"item 2 of line 2 of \"\"", "a,b\nc,d", READ, "a,b\nc,[d]"},
    MarkCase{"char 2 to -2 of \"\"", "abcd", READ, "a[bc]d"},
    MarkCase{"char 0 of \"\"", "abc", READ, "[]abc"},
    MarkCase{"char 5 of \"\"", "abc", READ, "abc[]"},
    MarkCase{"char 2 of word 3 of \"\"", "a b cd", READ, "a b c[d]"},
    MarkCase{"word 2 of \"\"", "a \"b c\" d", READ, "a [\"b c\"] d"},
    MarkCase{"word 3 of \"\"", "\"ab\"cd e", READ, "\"ab\"cd [e]"},
    MarkCase{"word 2 of \"\"", "a  b  ", READ, "a  [b]  "},
    MarkCase{"word 1 to 2 of \"\"", "a b ", READ, "[a b] "},
    MarkCase{"token 2 of \"\"", "a \"b c\" d", READ, "a \"[b c]\" d"},
    MarkCase{"token 2 to 3 of \"\"", "x+y*z", READ, "x[+y]*z"},
    // Force: missing line and item delimiters are inserted, none after a final one.
    MarkCase{"line 4 of \"\"", "a", FORCE, "a\n\n\n[]"},
    MarkCase{"line 2 of \"\"", "a\n", FORCE, "a\n[]"},
    MarkCase{"line 3 of \"\"", "a\n", FORCE, "a\n\n[]"},
    MarkCase{"line 2 of \"\"", "", FORCE, "\n[]"},
    MarkCase{"item 5 of \"\"", "a,b", FORCE, "a,b,,,[]"},
    MarkCase{"item 2 of line 3 of \"\"", "a", FORCE, "a\n\n,[]"},
    MarkCase{"item 2 of \"\"", "a,b", FORCE, "a,[b]"},
    // Whole: the innermost line, item or word takes one delimiter or blank run with it.
    MarkCase{"line 2 of \"\"", "a\nb\nc", WHOLE, "a\n[b\n]c"},
    MarkCase{"line 3 of \"\"", "a\nb\nc", WHOLE, "a\nb[\nc]"},
    MarkCase{"line 1 of \"\"", "a", WHOLE, "[a]"},
    MarkCase{"item 2 of \"\"", "a,b,c", WHOLE, "a,[b,]c"},
    MarkCase{"item 3 of \"\"", "a,b,c", WHOLE, "a,b[,c]"},
    MarkCase{"word 2 of \"\"", "a b c", WHOLE, "a [b ]c"},
    MarkCase{"word 3 of \"\"", "a b c", WHOLE, "a b[ c]"},
    MarkCase{"word 1 of \"\"", " b", WHOLE, " [b]"}));

TEST_F(ChunkTest, AnIdNamesNoElementOfAText)
{
    HXChunk *chunk = parse("line id 3 of \"\"");
    ASSERT_NE(chunk, nullptr);
    HXExecPoint ep;
    ep.copysvalue("a\nb\nc", 5);
    int4 start, end;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(chunk->mark(ep, start, end, false, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "HXChunk: ERROR bad extents\n");
    EXPECT_EQ(lastcode(HXeerror), 68);
    delete chunk;
}

TEST_F(ChunkTest, LevelsThatAreNotNumbers)
{
    struct {
        const char *chunk;
        int code;
    } cases[] = {
        {"item \"x\" of \"\"", 67},
        {"char 1 to \"x\" of \"\"", 64},
        {"word \"x\" to 2 of \"\"", 75},
        {"token 2 to \"\" & \"z\" of \"\"", 74},
    };
    for (const auto &c : cases) {
        HXeerror->clear();
        HXChunk *chunk = parse(c.chunk);
        ASSERT_NE(chunk, nullptr) << c.chunk;
        HXExecPoint ep;
        ep.copysvalue("a b", 3);
        int4 start, end;
        EXPECT_FALSE(chunk->mark(ep, start, end, true, false)) << c.chunk;
        EXPECT_EQ(lastcode(HXeerror), c.code) << c.chunk;
        EXPECT_EQ(text(ep.getsvalue()), "a b") << c.chunk;
        delete chunk;
    }
}

TEST_F(ChunkTest, ReadingAValue)
{
    struct {
        const char *chunk;
        const char *value;
    } cases[] = {
        {"item 2 of \"a,b,c\"", "b"},
        {"char 2 to 3 of 12345", "23"},
        {"line 2 of (\"x\" & \"y\")", ""},
        {"the second word of \"p q r\"", "q"},
    };
    for (const auto &c : cases) {
        HXChunk *chunk = parse(c.chunk);
        ASSERT_NE(chunk, nullptr) << c.chunk;
        HXExecPoint ep;
        ASSERT_EQ(chunk->eval(ep), ES_NORMAL) << c.chunk;
        EXPECT_EQ(text(ep.getsvalue()), c.value) << c.chunk;
        delete chunk;
    }
}

TEST_F(ChunkTest, ParseErrors)
{
    struct {
        const char *chunk;
        int code;
    } cases[] = {
        {"line 4 of char 2 of \"x\"", 37},      // levels out of order
        {"line 1 of line 2 of \"x\"", 37},
        {"char 3 to 5 to 6 of \"x\"", 39},      // a second range in one level
        {"line 1", 41},                         // no container
        {"line 1 of", 41},
        {"lines of \"x\"", 41},                 // a plural other than "marked"
        {"char 1 into", 38},                    // a preposition before the container
        {"char 1 to of \"x\"", 42},             // no range end
        {"line ( of \"x\"", 43},                // no level expression
        {"line 2 of x", 36},                    // a name, but no handler to hold it
        {"alias \"x\"", 34},                    // an alias names a file, no container
        {"line 1 of alias \"x\"", 34},
        {"card 1 of field 2", 37},
        {"stack 1 of card 2", 37},
        {"card 1 of card 2", 37},
        {"me(", 36},                            // "(" must close at once
        {"char 1 of target(1)", 36},
    };
    for (const auto &c : cases) {
        HXperror->clear();
        HXChunk *chunk = parse(c.chunk);
        EXPECT_EQ(chunk, nullptr) << c.chunk;
        delete chunk;
        EXPECT_EQ(lastcode(HXperror), c.code) << c.chunk << ": " << text(HXperror->getsvalue());
    }
}

TEST_F(ChunkTest, ParsingStopsAtTheEndOfTheChunk)
{
    // What follows the container is the caller's: the chunk ends before it.
    struct {
        const char *chunk;
        const char *rest;
    } cases[] = {
        {"item 2 of \"a,b\" into x", "into"},
        {"char 1 of \"ab\" & \"c\"", "&"},
        {"line 2 of \"a\" then", "then"},
        {"url \"file:x\" into y", "into"},
        {"line 1 of url \"file:\" & x", "&"},  // the URL is one factor
        {"me into x", "into"},
        {"word 2 of target() then", "then"},
        {"field 1 to 3", "to"},                 // only text levels take ranges
        {"field 1 + 1", "+"},                   // an object level reads one factor
        {"card field 2 of card 3 is empty", "is"},
        {"stack \"a\" of stack \"b\" and", "and"},
    };
    for (const auto &c : cases) {
        HXScriptPoint sp(nullptr, nullptr, c.chunk);
        HXChunk chunk(false);
        ASSERT_EQ(chunk.parse(sp, false), PS_NORMAL) << c.chunk;
        Symbol_type type;
        ASSERT_EQ(sp.next(type), PS_NORMAL) << c.chunk;
        EXPECT_EQ(text(sp.gettoken()), c.rest) << c.chunk;
    }
}

} // namespace
