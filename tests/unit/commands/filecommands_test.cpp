// The file, process and URL commands (open, close, seek, kill, read, write, load, unload,
// post, launch, rename) and filter: their parse error codes, and the wildcard matcher
// against a plain recursive matcher written from the matching rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/HXFilter.h"
#include "commands/HXReadWrite.h"
#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "script/HXHandler.h"
#include "tests/unit/commands/commandtest.h"

namespace {

// Checks three layers of the file commands: statements against the parser's codes, the wildcard
// matcher of filter, and the number encoding of write. Only the parse test needs this fixture,
// with its engine, screen and obj; the Filter and Write tests call static functions directly on
// byte ranges with explicit lengths. The matcher is checked first by a table of chosen cases and
// then against Reference, a recursive matcher that follows the same rules, on generated lines and
// patterns. No file, process or socket is opened here.
class FileCommands : public ::testing::Test {
protected:
    HXObject root;
    ScriptObject obj;
    HXUIDC *oldscreen = nullptr;

    void SetUp() override
    {
        makeengine();
        oldscreen = HXscreen;
        HXscreen = new HXUIDC;
        obj.setparent(&root);
    }
    void TearDown() override
    {
        // The script goes before the screen and the engine do, since obj itself lives on until the
        // fixture is destroyed.
        obj.setscript("");
        delete HXscreen;
        HXscreen = oldscreen;
        freeengine();
    }
};

TEST_F(FileCommands, ParseErrors)
{
    // A code names the part that is missing or wrong, and one code can serve several forms: "open
    // file f for text" lacks its access word and gives 262, as does "open file f for", while "for
    // text binary" has a wrong word there and gives 259.
    struct {
        const char *body;
        int code;
    } cases[] = {
        {"open", 263},
        {"open file", 260},
        {"open file f for", 262},
        {"open file f for lunch", 259},
        {"open file f for text", 262},
        {"open file f for text binary", 259},
        {"open process p with", 258},
        {"close", 52},
        {"close file", 51},
        {"seek", 361},
        {"seek up 3 in file f", 356},
        {"seek to", 359},
        {"seek to 3", 360},
        {"seek to 3 in", 362},
        {"seek to 3 in process p", 358},
        {"seek to 3 in file", 357},
        {"kill", 210},
        {"kill 9 p", 210},
        {"kill process", 209},
        {"read", 310},
        {"read from", 312},
        {"read from nowhere", 308},
        {"read from file", 307},
        {"read from file f", 309},
        {"read from file f at", 304},
        {"read from file f sometimes 3", 311},
        {"read from file f for", 305},
        {"read from file f for 3 in", 448},
        {"read from socket s with message", 306},
        {"write", 453},
        {"write x", 456},
        {"write x to", 457},
        {"write x to nowhere", 455},
        {"write x to file", 454},
        {"write x to file f at", 452},
        {"filter", 127},
        {"filter v", 129},
        {"filter v with", 128},
        {"load", 215},
        {"load url u with", 216},
        {"unload", 432},
        {"post", 281},
        {"post x", 282},
        {"post x to", 283},
        {"launch", 211},
        {"launch d with", 211},
        {"rename", 317},
        {"rename a to", 317},
    };
    for (auto &c : cases) {
        std::vector<int> got = parsecodes(&obj, c.body);
        ASSERT_FALSE(got.empty()) << c.body;
        bool found = false;
        for (int code : got)
            found = found || code == c.code;
        EXPECT_TRUE(found) << c.body << ": " << text(HXperror->getsvalue());
    }
    for (const char *good :
         {"open file f", "open file f for text read", "open file f for binary update",
          "open driver d for write", "open process p for neither", "open printing",
          "open printing with dialog", "close file f", "close printing", "close process p",
          "close card window", "seek to -10 in file f", "seek relative 5 in file f",
          "seek from 1 in file f", "kill process p", "kill 9 process p", "kill xfsz process p",
          "read from stdin until return", "read from file f at 1 for 2 int2",
          "read from file f for 3 lines in 2 seconds", "read from process p until empty",
          "read from file f for 1 in 30 with message m", "read from file f until eof",
          "read from socket s with message \"got\"", "write x to stdout", "write x to stderr",
          "write 1,2 to file f as int4", "write x to file f at 0", "write x to process p",
          "filter v with \"*a\"", "load url u", "load u with message \"done\"", "unload url u",
          "post x to url u", "launch \"p\"", "launch d with \"p\"", "rename a to b",
          "rename file a b", "rename folder a to b"})
        EXPECT_TRUE(parsecodes(&obj, good).empty()) << good << ": " << text(HXperror->getsvalue());
}

// The matcher as the rules say it, recursively: slow, but plain enough to check by eye.
struct Reference {
    // Read by eq alone, so it affects plain characters; sets compare bytes exactly whatever it
    // says.
    bool casesensitive;

    // Tests the byte x against the set whose first character after "[" is at i. r becomes 1 for a
    // match, 0 for none and -1 for a set that is never closed; next is the index after "]" and is
    // set only when the set is closed.
    static bool insetrange(const std::string &p, size_t i, unsigned char x, size_t &next, int &r)
    {
        bool negated = i < p.size() && p[i] == '!';
        if (negated)
            i++;
        // While first is true a "]" is an ordinary member, which is how "[]]" can hold a "]".
        // other notes that some member did not match.
        bool first = true, found = false, other = false;
        int previous = -1;
        for (;;) {
            // The pattern ended before a "]" was found. Such a set matches nothing, so "x" fails
            // against "[abc".
            if (i >= p.size()) {
                r = -1;
                return false;
            }
            unsigned char c = (unsigned char)p[i];
            if (c == ']' && !first) {
                next = i + 1;
                break;
            }
            // A "-" makes a range only between two characters. In "[-a]" it comes first and in
            // "[a-]" the closing bracket follows, so there it stands for itself.
            if (c == '-' && !first && previous >= 0 && i + 1 < p.size() && p[i + 1] != ']') {
                // The low end was already tested as a member of its own, so the range covers only
                // what lies above it, up to high. For "[c-a]" nothing is above c and not above a,
                // and only c itself matches.
                unsigned char high = (unsigned char)p[i + 1];
                (x > previous && x <= high ? found : other) = true;
                // The high end can be the low end of a further range: "[a-c-e]" takes a to c and
                // then c to e.
                previous = high;
                i += 2;
                continue;
            }
            (x == c ? found : other) = true;
            previous = c;
            first = false;
            i++;
        }
        // Negation turns a miss into a match: for "[!a]", c sets other and gives 1, while a sets
        // found and gives 0.
        r = negated ? (!found && other) : found;
        return r == 1;
    }
    bool eq(unsigned char a, unsigned char b) const
    {
        // The bytes are unsigned, as tolower is undefined for negative values other than EOF.
        return a == b || (!casesensitive && tolower(a) == tolower(b));
    }
    // Matches the rest of s from si against the rest of p from pi. Both must be used up together,
    // since a pattern has to cover the whole line and not just a part of it.
    bool match(const std::string &s, size_t si, const std::string &p, size_t pi) const
    {
        while (si < s.size()) {
            if (pi == p.size())
                return false;
            unsigned char c = (unsigned char)p[pi];
            if (c == '?') {
                si++;
                pi++;
            } else if (c == '*') {
                // A run of stars means the same as one. If nothing follows it, the rest of the
                // line is accepted whatever it holds.
                while (pi < p.size() && p[pi] == '*')
                    pi++;
                if (pi == p.size())
                    return true;
                // Tries the rest of the pattern at each remaining position, starting at si for a
                // star that takes nothing. The end of the line is left out because what follows
                // the stars needs at least one byte.
                for (size_t at = si; at < s.size(); at++)
                    if (match(s, at, p, pi))
                        return true;
                return false;
            } else if (c == '[') {
                size_t next;
                int r;
                if (!insetrange(p, pi + 1, (unsigned char)s[si], next, r))
                    return false;
                si++;
                pi = next;
            } else {
                if (!eq(c, (unsigned char)s[si]))
                    return false;
                si++;
                pi++;
            }
        }
        // With the line used up, only stars may remain, as they can match nothing. "a" fails
        // against "a*?" here: the star is skipped but the "?" is left over.
        while (pi < p.size() && p[pi] == '*')
            pi++;
        return pi == p.size();
    }
};

bool filtermatch(const std::string &s, const std::string &p, bool cs)
{
    return HXFilter::match(s.data(), (uint4)s.size(), p.data(), (uint4)p.size(), cs);
}

TEST(Filter, MatchTable)
{
    // "Banana" shows the two case rules side by side: "b*" matches it when case is ignored, yet
    // "[a-c]*" does not, because B lies outside the bytes a to c.
    struct {
        const char *line;
        const char *pattern;
        bool casesensitive;
        bool matches;
    } cases[] = {
        {"apple", "*a*", false, true},
        {"Banana", "b*", true, false},
        {"Banana", "b*", false, true},
        {"Banana", "[a-c]*", false, false},   // sets ignore the case flag
        {"cherry", "[a-c]*", false, true},
        {"apple", "[!a]*", false, false},
        {"cherry", "[!a]*", false, true},
        {"b", "[a-c]", true, true},           // inside and high end by the range
        {"a", "[a-c]", true, true},           // low end by its own member
        {"d", "[a-c]", true, false},
        {"b", "[c-a]", true, false},          // a backward range holds only its low end
        {"c", "[c-a]", true, true},
        {"]", "[]]", true, true},
        {"-", "[a-]", true, true},
        {"-", "[-a]", true, true},
        {"x", "[abc", true, false},
        {"ab", "??", true, true},
        {"a", "??", true, false},
        {"abc", "a*?", true, true},
        {"a", "a*?", true, false},
        {"a", "a***", true, true},
        {"", "*", true, true},
        {"x", "", true, false},
        {"\xC9t\xE9", "\xC9*", true, true},   // bytes above 127 are no negative numbers
        {"\xE9", "[\xC0-\xFF]", true, true},
    };
    for (auto &c : cases)
        EXPECT_EQ(filtermatch(c.line, c.pattern, c.casesensitive), c.matches)
            << c.line << " / " << c.pattern;
}

TEST(Filter, SameAnswersAsTheRecursiveMatcher)
{
    // The fixed seed makes the generator give the same cases in each run, so a failure can be
    // repeated.
    std::mt19937 random(31);
    // Few letters and many pattern characters make matches, ranges and unclosed sets frequent even
    // in short strings; the byte E9 brings in values above 127.
    const char alphabet[] = "abAB*?[]!-\xE9";
    for (int i = 0; i < 20000; i++) {
        std::string line, pattern;
        // Lengths run from 0 to 6, so empty lines and patterns occur, and the recursion of
        // Reference stays cheap.
        int ll = random() % 7, pl = random() % 7;
        for (int k = 0; k < ll; k++)
            line += "abAB-\xE9"[random() % 6];
        for (int k = 0; k < pl; k++)
            pattern += alphabet[random() % (sizeof alphabet - 1)];
        bool cs = random() % 2 == 0;
        Reference reference{cs};
        EXPECT_EQ(filtermatch(line, pattern, cs), reference.match(line, 0, pattern, 0))
            << "\"" << line << "\" / \"" << pattern << "\" " << cs;
    }
}

TEST(Filter, LinesSplitAtLineFeedsAndEmptyOnesGo)
{
    std::string text = "\n\napple\n\n\nBanana\ncherry\n";
    // "*" would match an empty line too, so the empty ones are dropped apart from the matching.
    // The lines kept are joined by line feeds, with none after the last.
    EXPECT_EQ(HXFilter::filterlines(text.data(), (uint4)text.size(), "*", 1, false),
              "apple\nBanana\ncherry");
    EXPECT_EQ(HXFilter::filterlines(text.data(), (uint4)text.size(), "", 0, false), "");
}

// Numbers of the binary units go out big-endian; int8 and uint8 keep all 64 bits.
TEST(Write, NumberUnits)
{
    // Fractions are cut toward zero: 3.5 goes out as 3 and -3.9 as -3, which is FF FD in two
    // bytes. 5000000000 is hex 12A05F200 and needs more than 32 bits. At "1,x" encoding reports
    // failure but keeps the bytes of the 1. Token and element units give no bytes, though a bad
    // number among them still fails. Strings that contain NUL bytes carry their length, or they
    // would end at the first one.
    struct {
        const char *text;
        uint1 unit;
        std::string bytes;
        bool good;
    } cases[] = {
        {"1,-1", FU_INT8, std::string("\0\0\0\0\0\0\0\1\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16), true},
        {"5000000000", FU_INT8, std::string("\0\0\0\1\x2A\x05\xF2\0", 8), true},
        {"3.5", FU_INT1, "\x03", true},
        {"-3.9", FU_INT2, "\xFF\xFD", true},
        {"65534, 1", FU_UINT2, std::string("\xFF\xFE\0\1", 4), true},
        {"1,x", FU_INT4, std::string("\0\0\0\1", 4), false},
        {"1.5", FU_REAL4, std::string("\x3F\xC0\0\0", 4), true},
        {"-2", FU_REAL8, std::string("\xC0\0\0\0\0\0\0\0", 8), true},
        {"1,2", FU_TOKEN, "", true},
        {"1,y", FU_ELEMENT, "", false},
        {"", FU_INT4, "", true},
    };
    for (auto &c : cases) {
        // Made anew for each row, so bytes from the row before cannot mix with this one's.
        std::string bytes, bad;
        EXPECT_EQ(HXWrite::encode(c.text, (uint4)strlen(c.text), c.unit, bytes, bad), c.good)
            << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

} // namespace
