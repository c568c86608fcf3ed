// The tokenizer: token boundaries, comments, lines and columns, lookups, constants, backup.
#include <gtest/gtest.h>

#include <string>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXConstant.h"
#include "script/HXEnums.h"
#include "script/HXScriptPoint.h"

namespace {

// Checks the scanner that cuts script text into tokens, mostly through tables of short scripts and
// their expected results. A test builds a scanner over a text and steps it with next, which hands
// back a status and a symbol class and leaves the word itself in gettoken; the lookups then work
// on that current token. Line ends need a separate step, since next stays on one until skip_eol or
// nexttoken moves past it. Scan errors go to the global HXperror list, so the fixture gives each
// test a fresh list and puts the previous one back afterwards.
class ScriptPointTest : public ::testing::Test {
protected:
    HXError *saved = nullptr;

    void SetUp() override
    {
        // The earlier pointer is kept before it is overwritten, because TearDown deletes only the
        // list made here and then restores this one.
        saved = HXperror;
        HXperror = new HXError;
    }
    void TearDown() override
    {
        delete HXperror;
        HXperror = saved;
    }
};

// Reads text to its end: tokens separated by spaces (a quoted string in quotes again), an
// end of line as "|" and its line number, the end as "$", a failure as "!".
std::string tokens(const char *text, uint1 escapes = 0)
{
    HXScriptPoint sp(nullptr, nullptr, text);
    // Set before the first next, so that the setting already holds for a quoted string at the very
    // start of the text.
    sp.allowescapes(escapes);
    std::string out;
    // Bounds the loop at 100 steps, so a scanner that stops advancing gives a failed comparison
    // instead of a hung test.
    for (int guard = 0; guard < 100; guard++) {
        Symbol_type type;
        Parse_stat stat = sp.next(type);
        if (!out.empty())
            out += ' ';
        if (stat == PS_NORMAL) {
            // Built from pointer and length, so the token's own length decides where it ends. A
            // quoted string arrives without its quotes, which is why the next line puts them back
            // for ST_LIT.
            std::string t(sp.gettoken().getstring(), sp.gettoken().getlength());
            out += type == ST_LIT ? "\"" + t + "\"" : t;
        } else if (stat == PS_EOL) {
            // The line number is taken before skip_eol moves on, so it is that of the line just
            // ended: "a\n\nb" gives "|1" and then "|2".
            out += "|" + std::to_string(sp.getline());
            // Without this call next would report the same end of line again. The call can itself
            // report the end of the text, and then the "$" is added here.
            if (sp.skip_eol() == PS_EOF)
                return out + " $";
        } else {
            return out + (stat == PS_EOF ? "$" : "!");
        }
    }
    return out + " (no end)";
}

TEST_F(ScriptPointTest, Tokens)
{
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"", "$"},
        {"   \t ", "$"},
        {"a\rb", "a b $"},                                   // carriage return is a blank
        {"put x;put y", "put x |1 put y $"},                 // ";" ends the statement, not the line
        {"a\n\nb", "a |1 |2 b $"},
        {"a -- note\nb", "a |1 b $"},
        {"a # note\nb", "a |1 b $"},
        {"a // note\nb", "a |1 b $"},
        {"a--b\nc", "a |1 c $"},
        {"a /* one\ntwo */ b\nc", "a b |2 c $"},             // block comment over a line feed
        {"a /* never closed", "a $"},
        {"x /* a */ + /**/ y", "x + y $"},
        {"a \\ ignored\nb\nc", "a b |2 c $"},                // continuation joins the lines
        {"a \xC2\nb", "a b $"},
        {"a \xAC junk\nb", "a b $"},
        {"a \\", "a $"},
        {"x<=y", "x <= y $"},
        {"x<-1", "x < - 1 $"},
        {"a*+b", "a *+ b $"},
        {"a \xAD b \xB2\xB3", "a \xAD b \xB2\xB3 $"},
        {"1.5e-3 0xFF 3abc 3g 12E+4", "1.5e-3 0xFF 3abc 3 g 12E+4 $"},
        {"f(a,b)", "f ( a , b ) $"},
        {"a[\"k\"]{}", "a [ \"k\" ] { } $"},
        {"\"a;b\" c", "\"a;b\" c $"},
        {"\"\"", "\"\" $"},                                  // the empty string is a token
        {"$x _y a'b c:d e?f g@h i`j", "$x _y a'b c:d e?f g@h i`j $"},
        {"x\xA5y \xC3z", "x\xA5y \xC3z $"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

// The class is filled in even when the status is not PS_NORMAL. A semicolon and a line feed both
// return PS_EOL, and only ST_SEMI against ST_EOL tells them apart.
TEST_F(ScriptPointTest, TokenClasses)
{
    struct Case {
        const char *text;
        Symbol_type cls;
        Parse_stat stat;
    } cases[] = {
        {"abc", ST_ID, PS_NORMAL}, {"12", ST_NUM, PS_NORMAL}, {".5", ST_NUM, PS_NORMAL},
        {"\"s\"", ST_LIT, PS_NORMAL}, {"<>", ST_OP, PS_NORMAL}, {"-", ST_MIN, PS_NORMAL},
        {"(", ST_LP, PS_NORMAL}, {")", ST_RP, PS_NORMAL}, {"[", ST_LB, PS_NORMAL},
        {"}", ST_RB, PS_NORMAL}, {",", ST_SEP, PS_NORMAL}, {";", ST_SEMI, PS_EOL},
        {"\n", ST_EOL, PS_EOL}, {"", ST_EOF, PS_EOF},
    };
    for (const Case &c : cases) {
        HXScriptPoint sp(nullptr, nullptr, c.text);
        Symbol_type type;
        EXPECT_EQ(sp.next(type), c.stat) << c.text;
        EXPECT_EQ(type, c.cls) << c.text;
    }
}

TEST_F(ScriptPointTest, UnterminatedString)
{
    // A string left open fails the same way whether a line feed or the end of the text cuts it
    // off.
    for (const char *text : {"put \"abc\nput y", "put \"abc"}) {
        SCOPED_TRACE(text);
        // Empties the list between cases, so the code checked below must come from this text and
        // not from the one before.
        HXperror->clear();
        EXPECT_EQ(tokens(text), "put !");
        std::string errors(HXperror->getsvalue().getstring(), HXperror->getsvalue().getlength());
        // The comma is part of the comparison, so a longer code that merely begins with 267 would
        // not pass.
        EXPECT_EQ(errors.substr(0, 4), "267,");
    }
}

TEST_F(ScriptPointTest, Escapes)
{
    // With escapes a backslash keeps the string open across a quote and stays in the token.
    EXPECT_EQ(tokens("\"a\\\"b\" c", 1), "\"a\\\"b\" c $");
    // The scanned text is "a\\" c, where the first backslash takes the second with it. The quote
    // after them is therefore a real closing quote, and c is a token of its own.
    EXPECT_EQ(tokens("\"a\\\\\" c", 1), "\"a\\\\\" c $");
    // Without them the first quote ends the string and the rest is unterminated.
    EXPECT_EQ(tokens("\"a\\\"b\" c", 0), "\"a\\\" b !");
    EXPECT_TRUE(HXperror->getsvalue().getlength() > 0);
}

// getpos counts columns from 1 and, after a token is read, gives the start of the token before it
// on the line. In "put x into y" the words start at 1, 5, 7 and 12, so reading into gives 5 and
// reading y gives 7.
TEST_F(ScriptPointTest, LinesAndColumns)
{
    HXScriptPoint sp(nullptr, nullptr, "put x into y\n  go next\n");
    Symbol_type type;
    ASSERT_EQ(sp.next(type), PS_NORMAL);   // put
    // The first token has none before it, and the column is 1.
    EXPECT_EQ(sp.getpos(), 1);
    ASSERT_EQ(sp.next(type), PS_NORMAL);   // x
    ASSERT_EQ(sp.next(type), PS_NORMAL);   // into
    EXPECT_EQ(sp.getpos(), 5);             // where the token before it, x, starts
    ASSERT_EQ(sp.next(type), PS_NORMAL);   // y
    EXPECT_EQ(sp.getpos(), 7);
    EXPECT_EQ(sp.getline(), 1);
    ASSERT_EQ(sp.next(type), PS_EOL);
    EXPECT_EQ(sp.next(type), PS_EOL);      // stays at the end of line until skip_eol
    // nexttoken crosses the pending end of line by itself, where next would go on returning
    // PS_EOL.
    ASSERT_EQ(sp.nexttoken(), PS_NORMAL);  // go
    EXPECT_EQ(sp.getline(), 2);
    ASSERT_EQ(sp.next(type), PS_NORMAL);   // next
    EXPECT_EQ(sp.getpos(), 3);
    EXPECT_EQ(sp.nexttoken(), PS_EOF);
    EXPECT_EQ(sp.getline(), 3);
}

// skip_eol drops the rest of the current statement. The semicolon inside the quotes must not count
// as its end, or the next token would come from the middle of the string.
TEST_F(ScriptPointTest, SkipEolIgnoresQuotedSemicolon)
{
    HXScriptPoint sp(nullptr, nullptr, "put \"a;b\" into x;put y\nz");
    ASSERT_EQ(sp.skip_eol(), PS_NORMAL);
    Symbol_type type;
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(std::string(sp.gettoken().getstring(), sp.gettoken().getlength()), "put");
    EXPECT_EQ(sp.getline(), 1);
    ASSERT_EQ(sp.skip_eol(), PS_NORMAL);
    EXPECT_EQ(sp.getline(), 2);
    ASSERT_EQ(sp.skip_eol(), PS_EOF);
}

// Gives the current token as a plain string, without quotes for a quoted one. After a backup it is
// empty until next reads again.
std::string current(const HXScriptPoint &sp)
{
    return std::string(sp.gettoken().getstring(), sp.gettoken().getlength());
}

// The scanner can step back over two tokens in a row, and reading forward again must give the same
// words and the same columns as the first time.
TEST_F(ScriptPointTest, BackupTwice)
{
    HXScriptPoint sp(nullptr, nullptr, "a bb ccc");
    Symbol_type type;
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    // By now ccc is current, so this is the column of bb, which is 3. Rereading ccc must give it
    // again after one backup and after two.
    uint2 pos = sp.getpos();
    sp.backup();
    EXPECT_EQ(sp.gettoken().getlength(), 0u);
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(current(sp), "ccc");
    EXPECT_EQ(sp.getpos(), pos);
    sp.backup();
    sp.backup();
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(current(sp), "bb");
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(current(sp), "ccc");
    EXPECT_EQ(sp.getpos(), pos);
    EXPECT_EQ(sp.next(type), PS_EOF);
}

// A match depends on the word, in either letter case, and on the table asked: "Go" is found in
// SP_COMMAND, while "go" in SP_FACTOR is not. Different spellings may share a code, as "<>" and
// the byte 0xAD both give 19.
TEST_F(ScriptPointTest, Lookup)
{
    struct Case {
        const char *text;
        Script_point table;
        Parse_stat stat;
        Token_type type;
        uint2 code;
    } cases[] = {
        {"\xAD", SP_FACTOR, PS_NORMAL, TT_BINOP, 19},
        {"<>", SP_FACTOR, PS_NORMAL, TT_BINOP, 19},
        {"<=", SP_FACTOR, PS_NORMAL, TT_BINOP, 15},
        {"THE", SP_FACTOR, PS_NORMAL, TT_THE, 0},
        {"Sec", SP_FACTOR, PS_NORMAL, TT_FUNCTION, F_SECONDS},
        {"textFont", SP_FACTOR, PS_NORMAL, TT_PROPERTY, P_TEXT_FONT},
        {"fields", SP_FACTOR, PS_NORMAL, TT_CLASS, CT_FIELD},
        {"(", SP_FACTOR, PS_NORMAL, TT_LPAREN, 1},
        {"Go", SP_COMMAND, PS_NORMAL, TT_STATEMENT, S_GO},
        {"end", SP_COMMAND, PS_NORMAL, TT_END, 0},
        {"without", SP_OPTION, PS_NORMAL, TT_PREP, PT_WITHOUT},
        {"zoom", SP_VISUAL, PS_NORMAL, TT_VISUAL, VE_ZOOM},
        {"\"the\"", SP_FACTOR, PS_NO_MATCH, TT_UNDEFINED, 0},   // a quoted string is no word
        {"123", SP_FACTOR, PS_NO_MATCH, TT_UNDEFINED, 0},
        {"0xFF", SP_FACTOR, PS_NO_MATCH, TT_UNDEFINED, 0},
        {"*+", SP_FACTOR, PS_NO_MATCH, TT_UNDEFINED, 0},
        {"go", SP_FACTOR, PS_NO_MATCH, TT_UNDEFINED, 0},
        {"zzzz", SP_FACTOR, PS_NO_MATCH, TT_UNDEFINED, 0},
        {"aaaa", SP_FACTOR, PS_NO_MATCH, TT_UNDEFINED, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        HXScriptPoint sp(nullptr, nullptr, c.text);
        Symbol_type type;
        ASSERT_EQ(sp.next(type), PS_NORMAL);
        const LT *row = nullptr;
        ASSERT_EQ(sp.lookup(c.table, row), c.stat);
        // The row is read only after a match; for the other cases the status is the whole result.
        if (c.stat == PS_NORMAL) {
            EXPECT_EQ(row->type, c.type);
            EXPECT_EQ(row->code, c.code);
        }
    }
    // Nothing read yet, and after a backup: the token is empty.
    HXScriptPoint sp(nullptr, nullptr, "the");
    const LT *row;
    EXPECT_EQ(sp.lookup(SP_FACTOR, row), PS_NO_MATCH);
    Symbol_type type;
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    // The backup empties the token, so "the" is no longer found although it was just read; next
    // would have to read it again first.
    sp.backup();
    EXPECT_EQ(sp.lookup(SP_FACTOR, row), PS_NO_MATCH);
}

// A copy and an assignment look up their own token, not what the buffer held before.
TEST_F(ScriptPointTest, CopiesLookUpTheirToken)
{
    HXScriptPoint sp(nullptr, nullptr, "THE go");
    Symbol_type type;
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    HXScriptPoint saved(sp);
    const LT *row;
    ASSERT_EQ(saved.lookup(SP_FACTOR, row), PS_NORMAL);
    EXPECT_EQ(row->type, TT_THE);
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    ASSERT_EQ(sp.lookup(SP_COMMAND, row), PS_NORMAL);
    // The last lookup in sp was for "go", so this assignment must also make it forget that word,
    // or the lookup below would not find THE.
    sp = saved;
    ASSERT_EQ(sp.lookup(SP_FACTOR, row), PS_NORMAL);
    EXPECT_EQ(row->type, TT_THE);
    // The assignment brought back the reading position as well, so "go" is read a second time.
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(current(sp), "go");
}

// skip_token consumes the token only when it matches. On PS_NO_MATCH the token stays unread, so
// callers can try one alternative after another, and the after column checks this.
TEST_F(ScriptPointTest, SkipToken)
{
    struct Case {
        const char *text;
        Token_type type;
        // A code of 0 accepts a row with any code: "(" has code 1 in the factor table, yet asking
        // for TT_LPAREN with 0 matches. Any other value must equal the row's code.
        uint2 code;
        Parse_stat stat;
        const char *after;   // the token next reads afterwards
    } cases[] = {
        {"of x", TT_OF, 0, PS_NORMAL, "x"},
        {"On x", TT_OF, PT_ON, PS_NORMAL, "x"},
        {"on x", TT_OF, PT_OF, PS_NO_MATCH, "on"},     // code differs
        {"to x", TT_OF, 0, PS_NO_MATCH, "to"},         // type differs
        {"1 x", TT_OF, 0, PS_NO_MATCH, "1"},           // numbers are not looked up
        {"\"of\" x", TT_OF, 0, PS_NO_MATCH, "of"},
        {"( x", TT_LPAREN, 0, PS_NORMAL, "x"},
        {"- x", TT_MINUS, O_MINUS, PS_NORMAL, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        HXScriptPoint sp(nullptr, nullptr, c.text);
        EXPECT_EQ(sp.skip_token(SP_FACTOR, c.type, c.code), c.stat);
        Symbol_type type;
        ASSERT_EQ(sp.next(type), PS_NORMAL);
        EXPECT_EQ(current(sp), c.after);
    }
    // A line end or the end of the text is reported with its own status and not as PS_NO_MATCH,
    // even though "of" follows on the next line.
    HXScriptPoint eol(nullptr, nullptr, "\nof");
    EXPECT_EQ(eol.skip_token(SP_FACTOR, TT_OF), PS_EOL);
    HXScriptPoint eof(nullptr, nullptr, "");
    EXPECT_EQ(eof.skip_token(SP_FACTOR, TT_OF), PS_EOF);
}

TEST_F(ScriptPointTest, Constants)
{
    struct Case {
        const char *text;
        Parse_stat stat;
        const char *svalue;
        // Kept apart from svalue because the bytes are compared by count, so a NUL can be part of
        // a value.
        uint4 length;
        real8 nvalue;
    } cases[] = {
        {"null", PS_NORMAL, "", 1, 0.0},               // one NUL byte
        {"colon", PS_NORMAL, ":", 1, 58.0},
        {"PI", PS_NORMAL, "3.14159265358979323846", 22, 3.141592653589793},
        {"empty", PS_NORMAL, "", 0, HX_MAXREAL8},
        {"crlf", PS_NORMAL, "\r\n", 2, HX_MAXREAL8},
        {"eof", PS_NORMAL, "\x04", 1, HX_MAXREAL8},
        {"zero", PS_NORMAL, "0", 1, 0.0},
        {"arrow", PS_NORMAL, "1", 1, 1.0},
        {"nothing", PS_NO_MATCH, nullptr, 0, 0},
        {"\"null\"", PS_NO_MATCH, nullptr, 0, 0},
        {"1", PS_NO_MATCH, nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        HXScriptPoint sp(nullptr, nullptr, c.text);
        Symbol_type type;
        ASSERT_EQ(sp.next(type), PS_NORMAL);
        // Starts as null so that the check below can show a failed lookup leaves the caller's
        // pointer alone.
        HXExpression *e = nullptr;
        ASSERT_EQ(sp.lookupconstant(&e), c.stat);
        if (c.stat != PS_NORMAL) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        HXConstant *k = dynamic_cast<HXConstant *>(e);
        ASSERT_NE(k, nullptr);
        // Stops the test on a wrong length, since the memcmp after it reads c.length bytes from
        // the constant.
        ASSERT_EQ(k->getsvalue().getlength(), c.length);
        EXPECT_EQ(memcmp(k->getsvalue().getstring(), c.svalue, c.length), 0);
        EXPECT_EQ(k->getnvalue(), c.nvalue);
        // A successful lookup hands the expression over to the caller, who must delete it.
        delete e;
    }
}

// The lowered buffer grows to any token length (its size once wrapped at 64 KB).
TEST_F(ScriptPointTest, LongToken)
{
    // Both long words exceed 65536 characters, and the second is longer than the first, so the
    // buffer has to grow twice. The short words after each one must still be found, with nothing
    // left over from the long word.
    std::string text(70000, 'Q');
    text += " THE ";
    text += std::string(100000, 'q');
    text += " of";
    HXScriptPoint sp(nullptr, nullptr, text.c_str());
    Symbol_type type;
    const LT *row;
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(sp.gettoken().getlength(), 70000u);
    EXPECT_EQ(sp.lookup(SP_FACTOR, row), PS_NO_MATCH);
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    ASSERT_EQ(sp.lookup(SP_FACTOR, row), PS_NORMAL);
    EXPECT_EQ(row->type, TT_THE);
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(sp.gettoken().getlength(), 100000u);
    EXPECT_EQ(sp.lookup(SP_FACTOR, row), PS_NO_MATCH);
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    ASSERT_EQ(sp.lookup(SP_FACTOR, row), PS_NORMAL);
    EXPECT_EQ(row->type, TT_OF);
}

// Returns the value of ep and counts its lines as line feeds plus one, as the lists end without a
// line feed: "a\nb" counts 2, and an empty value counts 0.
std::string lines(HXExecPoint &ep, int &count)
{
    const HXString &s = ep.getsvalue();
    std::string v(s.getstring(), s.getlength());
    count = v.empty() ? 0 : 1;
    for (char c : v)
        count += c == '\n';
    return v;
}

TEST_F(ScriptPointTest, WordLists)
{
    HXScriptPoint sp(nullptr, nullptr, "");
    HXExecPoint ep;
    int n;
    // A value set beforehand shows that getcommands replaces it and does not append to it.
    ep.setsvalue(HXString("old"));
    ASSERT_EQ(sp.getcommands(ep), PS_NORMAL);
    std::string v = lines(ep, n);
    // The totals are exact, so adding or removing a word in the scanner's tables means changing
    // the number here.
    EXPECT_EQ(n, 120);
    EXPECT_EQ(v.substr(0, 11), "accept\nadd\n");
    EXPECT_NE(v.find("\nnew\n"), std::string::npos);
    // "end" can be looked up in SP_COMMAND, as TT_END, but is left out of the command list. The
    // line feeds on both sides make the search match whole words only.
    EXPECT_EQ(v.find("\nend\n"), std::string::npos);
    EXPECT_EQ(v.substr(v.size() - 6), "\nwrite");
    // The token type picks which factor words are listed, so functions and properties come from
    // the same call with different counts.
    ASSERT_EQ(sp.getfactors(ep, TT_FUNCTION), PS_NORMAL);
    v = lines(ep, n);
    EXPECT_EQ(n, 254);
    EXPECT_EQ(v.substr(0, 4), "abs\n");
    ASSERT_EQ(sp.getfactors(ep, TT_PROPERTY), PS_NORMAL);
    lines(ep, n);
    EXPECT_EQ(n, 551);
    ASSERT_EQ(sp.getconstants(ep), PS_NORMAL);
    v = lines(ep, n);
    EXPECT_EQ(n, 47);
    EXPECT_EQ(v.substr(0, 6), "arrow\n");
    EXPECT_EQ(v.substr(v.size() - 5), "\nzero");
}

// The execution-point and string forms tokenize a private copy.
TEST_F(ScriptPointTest, OwnedText)
{
    char text[] = "go next";
    HXScriptPoint sp{HXString(text)};
    // Changes the caller's array after construction; the scanner must go on reading "go next".
    text[0] = 'x';
    EXPECT_STREQ(sp.getscript(), "go next");
    EXPECT_EQ(sp.getline(), 0);
    EXPECT_EQ(tokens(sp.getscript()), "go next $");

    HXExecPoint ep;
    ep.setsvalue(HXString("put 1"));
    HXScriptPoint fromep(ep);
    // Overwrites the value the scanner was made from, so reading "put" below proves that it no
    // longer depends on ep.
    ep.setsvalue(HXString("other"));
    Symbol_type type;
    ASSERT_EQ(fromep.next(type), PS_NORMAL);
    EXPECT_EQ(current(fromep), "put");
    EXPECT_EQ(fromep.gethandler(), nullptr);
}

} // namespace
