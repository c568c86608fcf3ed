// Text and number utilities: the number grammar, number printing, offsets, chunk offsets,
// names, line splitting, byte order, base64 digits and the stable sort.
#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"

namespace {

// The length is passed explicitly, so a NUL inside the text reaches the reader: the table's
// std::string("12\0", 3) arrives as three bytes and must be refused, where a plain C string would
// end at "12" and be accepted.
HXString view(const std::string &s)
{
    return HXString(s.data(), (uint4)s.size());
}

// Goes by the stored length, so NUL bytes in the value survive. A null pointer is replaced by ""
// because std::string must not be built from null.
std::string str(const HXString &s)
{
    return std::string(s.getstring() == nullptr ? "" : s.getstring(), s.getlength());
}

// One line per case: the function, the text, whether it reads, and the value(s).
enum Reader { STOR8, STOR8_OCTAL, STOI2, STOUI2, STOI4, STOUI4, STOI2X2, STOI2X4, STOB };

// A double holds each int2, uint2, int4 and uint4 exactly, so one field type serves all the
// readers. The values default to 0, which lets a refused text list only its verdict; the loop does
// not look at v1 to v4 when ok is false.
struct NumberCase {
    Reader reader;
    std::string text;
    bool ok;
    double v1 = 0, v2 = 0, v3 = 0, v4 = 0;
};

// Several texts appear under more than one reader because the verdict depends on the reader: "1e3"
// is 1000 for stor8 but is refused by stoi2, and "3.7" is 3 for stoi2 but is refused by stoi4.
// Dropping the fraction goes toward zero, so -3.7 gives -3, not -4. The wrapped 16-bit result is
// 70000 - 65536 = 4464.
const NumberCase numbercases[] = {
    // stor8: integers first, then decimal reals; white space around is allowed
    {STOR8, "  12  ", true, 12},
    {STOR8, "0x1F", true, 31},
    {STOR8, "0X1f", true, 31},
    {STOR8, "010", true, 10},
    {STOR8_OCTAL, "010", true, 8},
    {STOR8, "1e3", true, 1000},
    {STOR8, "1+2", false},
    {STOR8, ".", false},
    {STOR8, "5.", true, 5},
    {STOR8, "5.00", true, 5},
    {STOR8, ".5", true, 0.5},
    {STOR8, "-.5", true, -0.5},
    {STOR8, "-3.25", true, -3.25},
    {STOR8, " +7 ", true, 7},
    {STOR8, "123456789012", true, 123456789012.0},
    {STOR8, "  1234567.25  ", true, 1234567.25},
    {STOR8, "1 2", false},
    {STOR8, "", false},
    {STOR8, "   ", false},
    {STOR8, "-", false},
    {STOR8, "abc", false},
    {STOR8, "12abc", false},
    {STOR8, "0x", false},
    {STOR8, "0x ", false},      // a prefix without digits is no number
    {STOR8, ". ", false},
    {STOR8, "inf", false},      // only decimal reals count
    {STOR8, "nan", false},
    {STOR8, "infinity", false},
    {STOR8, "0x1p3", false},
    {STOR8, "0xFFFFFFFF", true, 4294967295.0},   // long hexadecimal integers too
    {STOR8, "  -0x0000001F ", true, -31},
    {STOR8, "0x00000001p3", false},
    {STOR8, "0x0000000.8", false},
    {STOR8, "-0x10", true, -16},
    {STOR8, "1e", false},
    {STOR8, std::string("12\0", 3), false},
    // the whole of a long text counts, not only its first few hundred bytes
    {STOR8, "1" + std::string(400, ' ') + "x", false},
    {STOR8, " " + std::string(400, '0') + "12 ", true, 12},
    {STOR8, std::string(10, ' ') + "1.5" + std::string(390, ' '), true, 1.5},
    // stoi2: reals allowed (the fraction is dropped), no octals; 16-bit results wrap
    {STOI2, "3.7", true, 3},
    {STOI2, "-3.7", true, -3},
    {STOI2, "010", true, 10},
    {STOI2, "70000", true, 4464},
    {STOI2, "1e3", false},
    {STOUI2, "65535", true, 65535},
    // stoi4: no reals, but a point followed by zeros is fine
    {STOI4, "3.7", false},
    {STOI4, "3.0", true, 3},
    {STOI4, "3.", true, 3},
    {STOI4, "0x10", true, 16},
    {STOI4, "0x", false},
    {STOI4, "-2147483648", true, -2147483648.0},
    {STOI4, " 42 ", true, 42},
    {STOI4, "4 2", false},
    {STOUI4, "4294967295", true, 4294967295.0},
    {STOUI4, "0xFFFFFFFF", true, 4294967295.0},
    // stoui4: 0 to 4294967295 only, never a negative or a longer number taken modulo 2^32
    {STOUI4, "-1", false},
    {STOUI4, "-4294967295", false},
    {STOUI4, "4294967296", false},
    {STOUI4, "4294967297.0", false},
    {STOUI4, "0x100000000", false},
    {STOUI4, "99999999999999999999", false},
    {STOUI4, "-0", true, 0},
    {STOUI4, " +7 ", true, 7},
    {STOUI4, "0004294967295", true, 4294967295.0},
    {STOUI4, "3.0", true, 3},
    {STOUI4, "3.5", false},
    // stoi2x2 and stoi2x4: numbers ended by commas, text must follow each comma
    {STOI2X2, "10,20", true, 10, 20},
    {STOI2X2, "10 , 20", true, 10, 20},
    {STOI2X2, "-5,6.5", true, -5, 6},
    {STOI2X2, "10,", false},
    {STOI2X2, "10", false},
    {STOI2X2, "10,20,30", false},
    {STOI2X2, "a,20", false},
    {STOI2X4, "1,2,3,4", true, 1, 2, 3, 4},
    {STOI2X4, " 1, 2 ,3 , 4 ", true, 1, 2, 3, 4},
    {STOI2X4, "1,2,3", false},
    {STOI2X4, "1,2,3,", false},
    // stob: exactly true or false, any case
    {STOB, "TRUE", true, 1},
    {STOB, "False", true, 0},
    {STOB, "yes", false},
    {STOB, "1", false},
    {STOB, " true", false},
    {STOB, "truex", false},
};

TEST(HXUtilNumbers, ReadersFollowTheNumberGrammar)
{
    for (const NumberCase &c : numbercases) {
        // The reader shows up in a failure message as its place in the enum, counted from 0, so
        // STOR8 is 0 and STOB is 8. A new reader put in the middle shifts these numbers.
        SCOPED_TRACE("text \"" + c.text + "\" reader " + std::to_string(c.reader));
        HXString s = view(c.text);
        bool ok = false;
        double r[4] = {0, 0, 0, 0};
        switch (c.reader) {
        case STOR8:
        case STOR8_OCTAL:
            // Both readers share one function, and the last argument alone makes "010" read as 8
            // instead of 10.
            ok = HXU_stor8(s, r[0], c.reader == STOR8_OCTAL);
            break;
        case STOI2: {
            int2 d;
            ok = HXU_stoi2(s, d);
            r[0] = d;
            break;
        }
        case STOUI2: {
            uint2 d;
            ok = HXU_stoui2(s, d);
            r[0] = d;
            break;
        }
        case STOI4: {
            int4 d;
            ok = HXU_stoi4(s, d);
            r[0] = d;
            break;
        }
        case STOUI4: {
            uint4 d;
            ok = HXU_stoui4(s, d);
            r[0] = d;
            break;
        }
        case STOI2X2: {
            int2 a, b;
            ok = HXU_stoi2x2(s, a, b);
            r[0] = a;
            r[1] = b;
            break;
        }
        case STOI2X4: {
            int2 a, b, cc, d;
            ok = HXU_stoi2x4(s, a, b, cc, d);
            r[0] = a;
            r[1] = b;
            r[2] = cc;
            r[3] = d;
            break;
        }
        case STOB: {
            Boolean b;
            ok = HXU_stob(s, b);
            r[0] = b;
            break;
        }
        }
        // A wrong verdict ends the whole test here, so the cases after it do not run; a wrong
        // value below is only recorded and the loop goes on.
        ASSERT_EQ(ok, c.ok);
        if (ok) {
            // Exact comparison works because the fractions in the table, such as 0.5, -3.25 and
            // 1234567.25, are sums of powers of two and have no rounding error as doubles.
            EXPECT_EQ(r[0], c.v1);
            // Only the readers of two and four numbers fill r[1]; for the others it stays 0 and
            // has nothing to say.
            if (c.reader == STOI2X2 || c.reader == STOI2X4) {
                EXPECT_EQ(r[1], c.v2);
            }
            if (c.reader == STOI2X4) {
                EXPECT_EQ(r[2], c.v3);
                EXPECT_EQ(r[3], c.v4);
            }
        }
    }
}

// The three calls share p and l, which each call moves forward, so their order matters: every call
// starts where the one before it stopped.
TEST(HXUtilNumbers, StrtolAdvancesAndConsumesTheDelimiter)
{
    const char *text = "12 , 7;x";
    const char *p = text;
    uint4 l = (uint4)strlen(text);
    Boolean done;
    EXPECT_EQ(HXU_strtol(p, l, ',', done, false, false), 12);
    EXPECT_TRUE(done);
    EXPECT_EQ(p, text + 5);   // the spaces, the comma and the space after it
    EXPECT_EQ(HXU_strtol(p, l, ';', done, false, false), 7);
    EXPECT_TRUE(done);
    EXPECT_STREQ(p, "x");
    // What is left is "x", which has no digits. The result 0 could also be a number that was read,
    // so done is what tells the two apart.
    EXPECT_EQ(HXU_strtol(p, l, ';', done, false, false), 0);
    EXPECT_FALSE(done);
}

// fw is the least width, filled with leading zeros, trailing is how many decimals are worked out,
// and force is how many of them stay even when they are zeros.
struct FormatCase {
    double n;
    uint2 fw, trailing, force;
    std::string out;
};

TEST(HXUtilNumbers, R8tosPrintsByTheNumberFormat)
{
    // Width counts before trailing zeros are stripped: 2 with width 10 and 6 decimals is first
    // "002.000000", ten characters, and then "002". In the same way 1 with width 500 keeps 500 - 7
    // = 493 characters before the point, 492 zeros and the 1. With force 3, 2.5 is stripped only
    // as far as "2.500". Negative values that round to zero lose their sign too, so -1e-16 prints
    // "0" and not "-0".
    const FormatCase cases[] = {
        {1.0 / 3, 8, 6, 0, "0.333333"},
        {7.0 / 2, 8, 6, 0, "3.5"},
        {2, 8, 6, 0, "2"},
        {-3, 8, 6, 0, "-3"},
        {0.1, 8, 6, 0, "0.1"},
        {12345678.9, 8, 6, 0, "12345678.9"},
        {-1e-16, 8, 6, 0, "0"},
        {-2.220446049250313e-15, 8, 6, 0, "0"},
        {-0.0, 8, 6, 0, "0"},
        {-0.5, 8, 6, 0, "-0.5"},
        {2, 8, 6, 2, "2.00"},
        {2.5, 8, 6, 3, "2.500"},
        {2.125, 8, 6, 1, "2.125"},
        {42, 5, 0, 0, "00042"},
        {42, 1, 0, 0, "42"},
        {2, 10, 6, 0, "002"},          // zero padding survives the strip
        {1.25, 1, 2, 0, "1.25"},
        {1.5, 0, 0, 0, "2"},
        {1e15, 8, 6, 0, "1000000000000000"},
        {1, 500, 6, 0, std::string(492, '0') + "1"},
        {1, 8, 500, 500, "1." + std::string(500, '0')},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.out.substr(0, 40));
        // A null buffer with size 0 makes HXU_r8tos allocate one and report its size through the
        // reference. The caller then owns it and must give it back with HXU_freetext.
        char *buffer = nullptr;
        uint4 size = 0;
        uint4 l = HXU_r8tos(buffer, size, c.n, c.fw, c.trailing, c.force);
        ASSERT_NE(buffer, nullptr);
        EXPECT_GE(size, 384u);
        // The returned length leaves out the closing NUL, so it has to stay below the size; the
        // strlen check further down confirms that the NUL is really there.
        EXPECT_LT(l, size);
        EXPECT_EQ(std::string(buffer, l), c.out);
        EXPECT_EQ(strlen(buffer), l);
        HXU_freetext(buffer);
    }

    // The largest numbers print all their digits.
    for (double n : {1e308, -1e308, 1.7976931348623157e308}) {
        char *buffer = nullptr;
        uint4 size = 0;
        uint4 l = HXU_r8tos(buffer, size, n, 8, 6, 0);
        // Numbers from 1e308 up to the largest double have 309 digits before the point, and the
        // minus sign makes it 310. No decimals remain because they are all zeros and force is 0.
        EXPECT_EQ(l, n < 0 ? 310u : 309u);
        EXPECT_LT(l, size);
        EXPECT_EQ(strlen(buffer), l);
        EXPECT_EQ(std::string(buffer, 5), n < 0 ? "-1000" : n > 1.5e308 ? "17976" : "10000");
        HXU_freetext(buffer);
    }
}

TEST(HXUtilNumbers, R8tosReplacesASmallBuffer)
{
    uint4 size = 0;
    char *buffer = nullptr;
    // Starts with a buffer of 16 bytes. "0.25" would fit in it, yet the size must come back as
    // 384, so the buffer is enlarged by its size and not by the length of the text. Both buffer
    // and size are references, and a caller must not keep an older copy of the pointer.
    ASSERT_TRUE(HXU_grow(buffer, size, 16, 16, 0));
    uint4 l = HXU_r8tos(buffer, size, 0.25, 8, 6, 0);
    EXPECT_EQ(size, 384u);
    EXPECT_EQ(std::string(buffer, l), "0.25");
    HXU_freetext(buffer);
}

TEST(HXUtilNumbers, NumberFormatPatterns)
{
    // The width is the length of the pattern, trailing counts the places after the point and force
    // counts the zeros among them: "0.00##" gives 6, 4 and 2. A point with nothing after it is
    // left out of the width, so "0." gives 1. Letters still count as width, as "abc" shows.
    struct {
        const char *pattern;
        uint2 fw, trailing, force;
    } cases[] = {
        {"0.00##", 6, 4, 2},
        {"0.", 1, 0, 0},
        {"0.######", 8, 6, 0},
        {"00000", 5, 0, 0},
        {"0.000", 5, 3, 3},
        {"#.0#", 4, 2, 1},
        {"", 0, 0, 0},
        {"abc", 3, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        // No case expects 99, so an output that the function fails to set is caught, even where
        // the expected number is 0.
        uint2 fw = 99, trailing = 99, force = 99;
        HXU_setnumberformat(HXString(c.pattern), fw, trailing, force);
        EXPECT_EQ(fw, c.fw);
        EXPECT_EQ(trailing, c.trailing);
        EXPECT_EQ(force, c.force);
    }

    // HXU_getnumberformat leaves the pattern as the text value of the execution point, replacing
    // what was there, so one ep can serve call after call.
    HXExecPoint ep;
    ASSERT_TRUE(HXU_getnumberformat(ep, 6, 4, 2));
    EXPECT_EQ(str(ep.getsvalue()), "0.00##");
    ASSERT_TRUE(HXU_getnumberformat(ep, 8, 6, 0));
    EXPECT_EQ(str(ep.getsvalue()), "0.######");

    // A format read back as a pattern sets the same format again.
    for (const char *pattern : {"00000", "0.", "0", "0.00##", "000.0#", "0.000"}) {
        SCOPED_TRACE(pattern);
        uint2 fw, trailing, force, fw2, trailing2, force2;
        HXU_setnumberformat(HXString(pattern), fw, trailing, force);
        ASSERT_TRUE(HXU_getnumberformat(ep, fw, trailing, force));
        // The three numbers are compared and not the text, because the pattern written back may be
        // spelled differently from the one read: "0." has width 1 although it is two characters
        // long.
        HXU_setnumberformat(ep.getsvalue(), fw2, trailing2, force2);
        EXPECT_EQ(fw2, fw);
        EXPECT_EQ(trailing2, trailing);
        EXPECT_EQ(force2, force);
    }
}

TEST(HXUtilNumbers, StoIEEEReadsExtendedPrecision)
{
    // The last case expects infinity, and that value comes from this global, so it has to be set
    // before the loop.
    HXinfinity = INFINITY;
    // The second row differs from the first only in the top bit of its first byte, and that alone
    // turns 44100 into -44100.
    const struct {
        unsigned char bytes[10];
        double value;
    } cases[] = {
        {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100},
        {{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, -44100},
        {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1},
        {{0x3F, 0xFE, 0xC0, 0, 0, 0, 0, 0, 0, 0}, 0.75},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, INFINITY},
    };
    for (auto &c : cases)
        EXPECT_EQ(HXU_stoIEEE((const char *)c.bytes), c.value);
    // The global is shared with the other tests in the process. Only EXPECT checks come before
    // this line, so a failed case does not skip the reset.
    HXinfinity = 0;
}

TEST(HXUtilNumbers, FractionsAndBooleans)
{
    // The scale is 65535 to 1.0. Half of it is 32767.5, which is cut toward zero to 32767, and to
    // -32767 on the negative side. A product too large for an int4, as from 1e12, stops at
    // INT32_MAX instead of wrapping.
    EXPECT_DOUBLE_EQ(HXU_i4tor8(65535), 1.0);
    EXPECT_EQ(HXU_r8toi4(0.5), 32767);
    EXPECT_EQ(HXU_r8toi4(-0.5), -32767);
    EXPECT_EQ(HXU_r8toi4(1e12), INT32_MAX);

    // HXU_btos answers with these two globals, so they need a value before the calls and are
    // emptied afterwards. HXU_ktos needs no such setup.
    HXtruestring = "true";
    HXfalsestring = "false";
    EXPECT_EQ(str(HXU_btos(true)), "true");
    EXPECT_EQ(str(HXU_btos(false)), "false");
    HXtruestring = HXfalsestring = HXString();
    EXPECT_STREQ(HXU_ktos(true), "down");
    EXPECT_STREQ(HXU_ktos(false), "up");
}

TEST(HXUtilText, CaselessComparison)
{
    EXPECT_EQ(HXU_strncasecmp("Apple", "APPLE", 5), 0);
    EXPECT_LT(HXU_strncasecmp("apple", "APPLY", 5), 0);
    EXPECT_GT(HXU_strncasecmp("b", "A", 1), 0);
    // Only A to Z map: bytes above 127 compare as they are, as unsigned values.
    EXPECT_NE(HXU_strncasecmp("\x8E", "\x83", 1), 0);
    // As a signed char, 0xE9 is -23 and would sort before "a" (97); as an unsigned value it is 233
    // and sorts after it.
    EXPECT_GT(HXU_strncasecmp("\xE9", "a", 1), 0);
    // Exactly n bytes, NUL bytes included.
    EXPECT_NE(HXU_strncasecmp("a\0b", "a\0c", 3), 0);
    EXPECT_EQ(HXU_strncasecmp("ab", "ac", 1), 0);

    // The == and != of HXString ignore case but not length: "Apples" begins with "Apple" and still
    // differs.
    EXPECT_TRUE(HXString("Apple") == HXString("APPLE"));
    EXPECT_FALSE(HXString("Apple") == HXString("Apples"));
    EXPECT_TRUE(HXString("Apple") != HXString("Apples"));

    char buffer[8];
    HXU_upper(buffer, HXString("aZ\xE9!", 4));
    // Exactly four bytes are compared, so the check does not depend on a NUL after the converted
    // text. 0xE9 comes through unchanged because only the plain letters a to z and A to Z are
    // converted.
    EXPECT_EQ(std::string(buffer, 4), "AZ\xE9!");
    HXU_lower(buffer, HXString("AbC\xC9", 4));
    EXPECT_EQ(std::string(buffer, 4), "abc\xC9");
}

TEST(HXUtilText, Offset)
{
    // Offsets count from 0 and the first match wins, so "cd" in "abcdcd" is at 2 and not at 4. An
    // empty part counts as not found, even though it could be said to occur everywhere.
    const struct {
        const char *part, *whole;
        bool casesensitive, found;
        uint4 offset;
    } cases[] = {
        {"cd", "abcdcd", false, true, 2},
        {"CD", "abcd", false, true, 2},
        {"CD", "abcd", true, false, 0},
        {"abcd", "abcd", true, true, 0},
        {"d", "abcd", true, true, 3},
        {"abcde", "abcd", false, false, 0},
        {"", "abcd", false, false, 0},
        {"a", "", false, false, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.part) + " in " + c.whole);
        uint4 offset = 99;
        EXPECT_EQ(HXU_offset(HXString(c.part), HXString(c.whole), offset, c.casesensitive),
                  c.found);
        // The offset has a meaning only after a true result, so nothing is required of it for a
        // part that is not found.
        if (c.found) {
            EXPECT_EQ(offset, c.offset);
        }
    }
}

// The search in each case against a plain scan, over texts of a few bytes so that matches,
// near misses and every case of every letter come up, with bytes past 127 (which have no
// other case here), NULs, long patterns and matches at either end; and over texts of up to
// a few hundred bytes, whose starts go through the 32- and 16-byte steps and the bytes
// after them one by one.
TEST(HXUtilText, OffsetAgreesWithAPlainScan)
{
    // The distance from A to Z to their small letters is 32. Other bytes pass through as they are,
    // so 0x8E matches only itself.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; };
    auto plain = [&fold](const std::string &p, const std::string &w, bool cs, uint4 &at) {
        // An empty part is turned down here to agree with HXU_offset; without this test the loop
        // would report a match at 0.
        if (p.empty() || p.size() > w.size())
            return false;
        for (size_t i = 0; i + p.size() <= w.size(); i++) {
            size_t k = 0;
            while (k < p.size() && (cs ? w[i + k] == p[k] : fold(w[i + k]) == fold(p[k])))
                k++;
            if (k == p.size()) {
                at = (uint4)i;
                return true;
            }
        }
        return false;
    };
    // The array is built from single characters and has no closing NUL, so sizeof is exactly the
    // ten choices, the listed '\0' among them.
    const char alphabet[] = {'a', 'A', 'b', 'B', 'z', 'Z', '1', '\x8E', '\0', ' '};
    // The fixed seed gives the same texts in each run, so a failing round can be repeated.
    std::mt19937 random(6);
    auto make = [&](size_t n) {
        std::string t;
        for (size_t i = 0; i < n; i++)
            t += alphabet[random() % sizeof alphabet];
        return t;
    };
    for (int round = 0; round < 30000; round++) {
        // Even rounds use 0 to 39 bytes and odd rounds 0 to 299.
        std::string w = make(round % 2 == 0 ? random() % 40 : random() % 300);
        // In every third round the part is cut from the text itself, so a match is certain to
        // exist; parts made at random would mostly be missing. The size test keeps w.size() - 1
        // above zero, since it is used as a divisor. A cut that runs past the end is shortened by
        // substr.
        std::string p = round % 3 == 0 && w.size() > 2 ? w.substr(random() % (w.size() - 1), 1 + random() % 6)
                                                       : make(1 + random() % 7);
        // These rounds replace both texts: 200 bytes, then the part of 300, then 10 more, so a
        // match exists at 200 at the latest. The expected place still comes from the plain scan,
        // not from the number 200.
        if (round % 500 == 0) {
            p = make(300);                                 // past 255 bytes of pattern
            w = make(200) + p + make(10);
        }
        for (bool cs : {false, true}) {
            uint4 want = 0, got = 99;
            bool found = plain(p, w, cs, want);
            ASSERT_EQ(HXU_offset(HXString(p.data(), (uint4)p.size()),
                                 HXString(w.data(), (uint4)w.size()), got, cs),
                      found)
                << cs << " [" << p << "] in [" << w << "]";
            if (found) {
                ASSERT_EQ(got, want) << cs << " [" << p << "] in [" << w << "]";
            }
        }
    }
}

// Texts that every place of passes the first and last bytes of the part and fails in its
// middle: the answer stays the first match, whether the search goes on in memmem (case
// counts) or compares every place (case ignored).
TEST(HXUtilText, OffsetOverRunsOfOneLetter)
{
    const std::string run(20000, 'a');
    // The offsets follow from where the run ends. The other letter stands at 20000, and with 300
    // letters before it in the part the match starts at 20000 - 300 = 19700; with 50 before the
    // "ca" it starts at 20000 - 50 = 19950. The part with x in its middle has fitting ends at
    // place after place but no match.
    const struct {
        std::string part, whole;
        bool found;
        uint4 offset;
    } cases[] = {
        {std::string(300, 'a') + "b" + std::string(3, 'a'), run + "b" + run, true, 19700},
        {std::string(300, 'a') + "B" + std::string(3, 'a'), run + "b" + run, true, 19700},
        {"a" + std::string(100, 'x') + "a", run, false, 0},
        {std::string(50, 'a') + "ca", run + "ca", true, 19950},
    };
    for (const auto &c : cases)
        for (bool cs : {true, false}) {
            SCOPED_TRACE(std::to_string(c.part.size()) + (cs ? " case" : " no case"));
            // The table's answer is for a search that ignores case. A part with a capital B cannot
            // match the small b in the text once case counts, so that one expectation turns to
            // false.
            bool found = c.found && (!cs || c.part.find('B') == std::string::npos);
            uint4 offset = 99;
            EXPECT_EQ(HXU_offset(HXString(c.part.data(), (uint4)c.part.size()),
                                 HXString(c.whole.data(), (uint4)c.whole.size()), offset, cs),
                      found);
            if (found) {
                EXPECT_EQ(offset, c.offset);
            }
        }
}

TEST(HXUtilText, ChunkOffset)
{
    // In these rows type 57 splits at line feeds, 58 at commas and 59 at white space with quoted
    // text kept as one word. The result is the number of the chunk counted from 1, and 0 means not
    // found. Without whole_matches, "c" in "ab,cd,c" is found inside "cd" and gives 2; with it
    // only the chunk equal to "c" counts, giving 3. A part may also span a delimiter: "b,c" in
    // "a,b,c" gives 2, the chunk where it starts.
    const struct {
        const char *part, *whole;
        int type;
        bool whole_matches;
        double result;
    } cases[] = {
        {"cd", "ab,cd,ef", 58, false, 2},
        {"c", "ab,cd,c", 58, true, 3},
        {"d", "ab,cd,c", 58, true, 0},
        {"c", "ab,cd,c", 58, false, 2},
        {"CD", "ab,cd,ef", 58, false, 2},
        {"zz", "ab,cd,ef", 58, false, 0},
        {"ef", "ab\ncd\nef", 57, false, 3},
        {"b,c", "a,b,c", 58, false, 2},
        {"b", "a \"b c\" d", 59, false, 2},
        {"d", "a \"b c\" d", 59, false, 3},
        {"c", "a b c", 59, true, 3},
        {"b", "a bb c", 59, true, 0},
        {"z", "a b ", 59, false, 0},      // white space after the last word holds nothing
        {"z", "   ", 59, false, 0},
        {"b", "a \"x\nb", 59, false, 3},  // an open quote stops at the line feed
        {"x", "", 59, false, 0},
        {"x", "", 58, false, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.part) + " in " + c.whole);
        HXExecPoint ep;
        // The execution point carries the part in and the result out: its text is overwritten by
        // the number, so it has to be set again before each search.
        ep.setsvalue(HXString(c.part));
        HXU_chunk_offset(ep, HXString(c.whole), c.whole_matches, c.type);
        EXPECT_EQ(ep.getformat(), VF_NUMBER);
        EXPECT_EQ(ep.getnvalue(), c.result);
    }

    // The execution point's case sensitivity and delimiters apply.
    HXExecPoint ep;
    // Each setter takes its setting from the current value of ep, so the value is put in just
    // before each call. The part to look for comes last, because it is what HXU_chunk_offset
    // reads.
    ep.setsvalue(HXString("true"));
    ASSERT_TRUE(ep.setcasesensitive(1, 1));
    ep.setsvalue(HXString("|"));
    ASSERT_TRUE(ep.setitemdel(1, 1));
    ep.setsvalue(HXString("CD"));
    HXU_chunk_offset(ep, HXString("ab|cd|CD"), false, 58);
    // Both settings are needed for 3. If case were ignored, "cd" would match first and give 2;
    // with a comma as delimiter the whole text would be a single item and give 1.
    EXPECT_EQ(ep.getnvalue(), 3);
}

TEST(HXUtilText, MatchName)
{
    // A test text is either the bare name or a kind word followed by the name in quotes. The word
    // has to fit the kind number and be written in full, so "BTN" fails, as does "card" with the
    // button's number. Case does not matter in the name, but its whole length does: "OKAY" is not
    // "OK". A missing closing quote or a null name gives no match.
    const struct {
        const char *test;
        int kind;
        const char *name;
        bool match;
    } cases[] = {
        {"OK", 47, "OK", true},
        {"ok", 47, "OK", true},
        {"button \"OK\"", 47, "OK", true},
        {"BTN \"OK\"", 47, "OK", false},
        {"card \"OK\"", 47, "OK", false},
        {"player \"Movie\"", 50, "movie", true},
        {"scrollbar \"Bar\"", 49, "Bar", true},
        {"colorPalette \"P\"", 55, "P", true},
        {"anything \"X\"", 46, "X", true},      // control has no kind word
        {"button \"OK", 47, "OK", false},
        {"button \"OKAY\"", 47, "OK", false},
        {"button \"OK\"", 47, nullptr, false},
        {"", 47, "OK", false},
        {"button \"OK\"", 0, "OK", false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.test);
        EXPECT_EQ(HXU_matchname(HXString(c.test), c.kind, c.name), c.match);
    }
}

TEST(HXUtilText, BreakString)
{
    // A line feed ends a line and does not open another, so "a\nb\n" is two lines and "\n" is one
    // empty line. Empty text also counts as one empty line, not as none.
    const struct {
        const char *text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"", {""}},
        {"one line", {"one line"}},
    };
    // The same array and count go through all the cases, and they must start as null and 0 because
    // each call releases what the last one left.
    HXString *views = nullptr;
    uint4 count = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        HXU_break_string(c.text, views, count);   // also frees the previous views
        // This has to stop the test on a mismatch, since the loop below uses count to index the
        // expected lines.
        ASSERT_EQ(count, c.lines.size());
        for (uint4 i = 0; i < count; i++)
            EXPECT_EQ(str(views[i]), c.lines[i]);
    }
    // Null text releases the last array without making a new one, and resets both variables. This
    // is the cleanup for the loop above.
    HXU_break_string(nullptr, views, count);
    EXPECT_EQ(views, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(HXUtilText, AddItemAndLine)
{
    // The list must be on the heap from the start, because the helpers replace it with a longer
    // string and the caller frees the final one with delete[].
    char *list = empty();
    HXU_additem(list, "a", true);
    HXU_additem(list, "b", false);
    // A null item still adds its comma, which leaves an empty item at the end of "a,b,".
    HXU_additem(list, nullptr, false);
    EXPECT_STREQ(list, "a,b,");
    HXU_addline(list, "c", false);
    EXPECT_STREQ(list, "a,b,\nc");
    delete[] list;

    char *none = nullptr;
    // A null list is accepted and treated as empty. The last argument marks the first entry, which
    // gets no line feed in front of it.
    HXU_addline(none, "x", true);
    EXPECT_STREQ(none, "x");
    delete[] none;
}

TEST(HXUtilText, SmallHelpers)
{
    const char *text = "abc,def";
    const char *p = text;
    uint4 l = 7;
    // On success p stands on the character found and l counts it too: 7 - 3 = 4 bytes for ",def".
    // On failure p stays where it was.
    EXPECT_TRUE(HXU_strchr(p, l, ','));
    EXPECT_EQ(p, text + 3);
    EXPECT_EQ(l, 4u);
    EXPECT_FALSE(HXU_strchr(p, l, 'z'));
    EXPECT_EQ(p, text + 3);
    l = 2;
    p = text;
    EXPECT_FALSE(HXU_strchr(p, l, 'c'));   // only the first l bytes

    // Only the first n bytes count, NULs among them, and a byte at either end.
    const char counted[] = "\nab\n\0\n\ncd\n";
    // The counted text is ten bytes long, with line feeds at 0, 3, 5, 6 and 9. Nine bytes
    // therefore hold four of them and ten hold five. The literal's own closing NUL is the eleventh
    // byte, so a count of NULs over ten bytes gives 1 and not 2.
    const struct {
        uint4 n;
        char c;
        uint4 count;
    } counts[] = {
        {0, '\n', 0}, {1, '\n', 1}, {3, '\n', 1}, {4, '\n', 2}, {10, '\n', 5},
        {9, '\n', 4}, {10, '\0', 1}, {4, '\0', 0}, {10, 'z', 0},
    };
    for (const auto &c : counts)
        EXPECT_EQ(HXU_countbytes(counted, c.n, c.c), c.count) << c.n << " " << (int)c.c;

    uint4 flags = 0;
    Boolean changed;
    // The return value says whether the text was a boolean at all, while changed says whether the
    // bit differs from before. Setting a bit that is already set therefore returns true with
    // changed false.
    EXPECT_TRUE(HXU_matchflags(HXString("TRUE"), flags, 4, changed));
    EXPECT_EQ(flags, 4u);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(HXU_matchflags(HXString("true"), flags, 4, changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(HXU_matchflags(HXString("false"), flags, 4, changed));
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(HXU_matchflags(HXString("yes"), flags, 4, changed));

    EXPECT_TRUE(HXU_ispunct('!'));
    EXPECT_TRUE(HXU_ispunct('~'));
    // The apostrophe is an exception: the standard ispunct accepts it, so the two cannot be
    // exchanged.
    EXPECT_FALSE(HXU_ispunct('\''));
    EXPECT_FALSE(HXU_ispunct('a'));
    EXPECT_FALSE(HXU_ispunct(' '));
    EXPECT_FALSE(HXU_ispunct('\xD4'));
    EXPECT_FALSE(HXU_ispunct('\xD5'));

    EXPECT_TRUE(strequal(text, text));
    EXPECT_TRUE(strequal("ab", "ab"));
    EXPECT_FALSE(strequal("ab", "AB"));
    // Null is a valid argument to both comparisons: it equals null and differs from any text.
    EXPECT_FALSE(strequal("ab", nullptr));
    EXPECT_TRUE(strnequal(nullptr, nullptr, 3));
    EXPECT_FALSE(strnequal("a", nullptr, 1));
    EXPECT_TRUE(strnequal("abX", "abY", 2));
    EXPECT_FALSE(strnequal("abX", "abY", 3));

    // The literal is in two pieces because a hexadecimal escape takes in as many digits as it can,
    // and a to f are digits. The first byte is the length, so pStrcpy copies 1 + 3 bytes and
    // leaves "def" behind.
    const unsigned char pascal[] = "\x03" "abcdef";
    // The zeros supply the end of the string for the check below, since a length-prefixed string
    // has no closing NUL of its own.
    unsigned char copy[8] = {0};
    pStrcpy(copy, pascal);
    EXPECT_EQ(std::string((const char *)copy), "\x03" "abc");

    EXPECT_EQ(HXU_max(-3, 2), 2);
    EXPECT_EQ(HXU_min(-3, 2), -3);
    EXPECT_EQ(HXU_abs(-5), 5);

    char *c = strclone("xyz");
    EXPECT_STREQ(c, "xyz");
    delete[] c;
    EXPECT_EQ(strclone(nullptr), nullptr);
}

TEST(HXUtilMemory, ReallocKeepsElements)
{
    uint4 *array = nullptr;
    for (uint4 n = 0; n < 5; n++) {
        // The sizes are counts of elements, with the element size last. Growing from null with an
        // old count of 0 works like a first allocation.
        HXU_realloc((char **)&array, n, n + 1, sizeof(uint4));
        array[n] = n * 10;
    }
    for (uint4 n = 0; n < 5; n++)
        EXPECT_EQ(array[n], n * 10);
    // Shrinking keeps the elements that still fit, here the first two, so index 1 is the last one
    // that may be read.
    HXU_realloc((char **)&array, 5, 2, sizeof(uint4));
    EXPECT_EQ(array[1], 10u);
    // HXU_realloc handles the block as an array of char, so it has to be freed as one.
    delete[] (char *)array;
}

TEST(HXUtilBytes, SwapOnlyWhenTheHostIsSwapped)
{
    const char bytes[] = "\x12\x34\x56\x78";
    // Other code in the process reads this global too, so its value is kept and put back at the
    // end. Only EXPECT checks lie between, which means a failure does not skip the restoring line.
    Boolean saved = HXswapped;
    HXswapped = true;
    // With the flag on, the bytes 12 34 are read and then swapped, which gives 0x1234 on a
    // little-endian host. The expected numbers in this half depend on such a host.
    EXPECT_EQ(get_uint2(bytes), 0x1234);
    EXPECT_EQ(get_uint4(bytes), 0x12345678u);
    // The extra first byte makes it likely that a read at + 1 begins at an odd address, so the
    // readers must not rely on alignment.
    const char unaligned[] = "\x00\x9A\xBC\xDE\xF0";
    EXPECT_EQ(get_uint4(unaligned + 1), 0x9ABCDEF0u);
    EXPECT_EQ(get_uint2(unaligned + 1), 0x9ABC);
    uint2 u2 = 0x1234;
    EXPECT_EQ(swap_uint2(&u2), 0x3412);
    // A negative value: the swap has to give 0x00FF without copies of the sign bit filling the
    // upper byte.
    int2 i2 = (int2)0xFF00;
    EXPECT_EQ(swap_int2(&i2), 0x00FF);
    int4 i4 = 1;
    EXPECT_EQ(swap_int4(&i4), 0x01000000);

    HXswapped = false;
    u2 = 0x1234;
    EXPECT_EQ(swap_uint2(&u2), 0x1234);
    uint4 u4 = 0x12345678;
    EXPECT_EQ(swap_uint4(&u4), 0x12345678u);
    uint2 raw;
    // Copying the bytes gives the number in the host's own order, so this comparison holds on any
    // host.
    memcpy(&raw, bytes, 2);
    EXPECT_EQ(get_uint2(bytes), raw);
    HXswapped = saved;

    const char *p = " \t\r\n\v\fx";
    uint4 l = 7;
    skip_spaces(p, l);
    EXPECT_EQ(*p, 'x');
    EXPECT_EQ(l, 1u);
    skip_char(p, l);
    // The second call finds l at 0 and must leave it there; an unsigned length taken below zero
    // would become 4294967295.
    skip_char(p, l);
    EXPECT_EQ(l, 0u);
}

TEST(HXUtilBytes, Base64Digits)
{
    // The place of each character is its value, so a single index checks both directions of the
    // conversion.
    const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (uint1 v = 0; v < 64; v++) {
        EXPECT_EQ(lav(v), digits[v]);
        EXPECT_EQ(val(digits[v]), v);
        EXPECT_TRUE(isvalid(digits[v]));
    }
    EXPECT_EQ(lav(64), '?');
    EXPECT_EQ(lav(255), '?');
    // val gives 0 for '=' and also for the real digit 'A', so callers need isvalid to tell them
    // apart.
    EXPECT_EQ(val('='), 0);
    EXPECT_FALSE(isvalid('='));
    EXPECT_FALSE(isvalid('\xC0'));
}

// Sorting: keys and their input positions.
struct SortFixture : ::testing::Test {
    std::vector<std::string> keys;
    std::vector<HXSortnode> nodes;

    void make(const std::vector<std::string> &k)
    {
        keys = k;
        // A test calls make more than once, and without this the new nodes would be added after
        // old ones whose pointers are no longer good.
        nodes.clear();
        for (size_t i = 0; i < keys.size(); i++)
            nodes.push_back({&keys[i][0], atof(keys[i].c_str()), (void *)(intptr_t)i});
    }
    // "key@position" for every node, in order.
    std::string order()
    {
        std::string out;
        for (auto &n : nodes)
            out += std::string(n.svalue) + "@" + std::to_string((intptr_t)n.data) + " ";
        return out;
    }
};

TEST_F(SortFixture, TextIsStableBothWays)
{
    make({"b", "a", "B", "a"});
    // Text is compared by byte value, so "B" (66) comes before "a" (97).
    HXU_sort(nodes.data(), 4, ST_ASCENDING, ST_TEXT);
    EXPECT_EQ(order(), "B@2 a@1 a@3 b@0 ");
    // The sort rearranges the nodes in place, so they are built again to start the second
    // direction from the same input positions.
    make({"b", "a", "B", "a"});
    HXU_sort(nodes.data(), 4, ST_DESCENDING, ST_TEXT);
    // Descending is not the ascending result turned round: the two equal keys keep their input
    // order, a@1 before a@3, in both directions.
    EXPECT_EQ(order(), "b@0 a@1 a@3 B@2 ");
}

TEST_F(SortFixture, InternationalIsStableBothWays)
{
    make({"b", "a", "c", "a", "b"});
    HXU_sort(nodes.data(), 5, ST_ASCENDING, ST_INTERNATIONAL);
    EXPECT_EQ(order(), "a@1 a@3 b@0 b@4 c@2 ");
    make({"b", "a", "c", "a", "b"});
    HXU_sort(nodes.data(), 5, ST_DESCENDING, ST_INTERNATIONAL);
    EXPECT_EQ(order(), "c@2 b@0 b@4 a@1 a@3 ");
}

TEST_F(SortFixture, NumericMatchesAStableSort)
{
    std::vector<std::string> k;
    // A small generator with a fixed start gives the same keys in each run. Its unsigned
    // arithmetic wraps by definition, and the upper bits are used because the low bits of such a
    // generator repeat quickly.
    unsigned seed = 12345;
    // With 301 keys and only ten values, at least one value occurs 31 times or more, so the order
    // of equal keys is put to a real test.
    for (int i = 0; i < 301; i++) {
        seed = seed * 1103515245 + 12345;
        k.push_back(std::to_string((seed >> 16) % 10));
    }
    for (Sort_type direction : {ST_ASCENDING, ST_DESCENDING}) {
        make(k);
        // The copy has to be taken before HXU_sort runs, while the nodes are still in input order.
        std::vector<HXSortnode> expected = nodes;
        // Both comparisons are strict, so equal numbers count as neither before nor after each
        // other and std::stable_sort leaves them in input order, in the descending case as well.
        std::stable_sort(expected.begin(), expected.end(),
                         [direction](const HXSortnode &a, const HXSortnode &b) {
                             return direction == ST_DESCENDING ? a.nvalue > b.nvalue
                                                               : a.nvalue < b.nvalue;
                         });
        HXU_sort(nodes.data(), (uint4)nodes.size(), direction, ST_NUMERIC);
        // Positions are compared and not numbers, since two nodes with equal numbers could change
        // places unnoticed.
        for (size_t i = 0; i < nodes.size(); i++)
            ASSERT_EQ(nodes[i].data, expected[i].data) << "position " << i;
    }
}

TEST_F(SortFixture, FewerThanTwoNodesAreLeftAlone)
{
    make({"x"});
    HXU_sort(nodes.data(), 1, ST_DESCENDING, ST_TEXT);
    EXPECT_EQ(order(), "x@0 ");
    // With a count of 0 the null array must not be read.
    HXU_sort(nullptr, 0, ST_ASCENDING, ST_TEXT);
}

}  // namespace
