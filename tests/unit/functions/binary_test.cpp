// binaryEncode and binaryDecode: every letter, counts and "*", padding, rounding, the
// big-endian layouts, round trips, short data and the error codes.
#include "tests/unit/functions/codec_harness.h"

#include <string>

#include "functions/HXBinaryFunctions.h"

namespace {

// Drives the two codecs through script expressions and compares bytes, counts and error codes. A
// run gives back the value, or "E:" or "P:" followed by a comma list of codes, which the tests cut
// apart as text. Encoding is checked on the returned bytes, shown as hex so that a failure stays
// readable. Decoding answers with the number of items converted and writes into locals, so those
// tests set variables, run, and then read them back.
std::string hex(const std::string &s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps the shift from giving a negative index for bytes above 127; 0xA5
    // gives "a5".
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

TEST(BinaryTemplate, Items)
{
    const struct {
        const char *text;
        // A missing count reads as 1, "*" as -1, and a count too big for an int stops at
        // 2147483647. Letters are not checked here, so "**3" is "*" with -1, then "3" with 1.
        const char *items;  // letter and count per item
    } cases[] = {
        {"a", "a1"},
        {"a5A*x0", "a5A-1x0"},
        {"C3s", "C3s1"},
        {"H012", "H12"},
        {"b99999999999", "b2147483647"},
        {"@2", "@2"},
        {"**3", "*-1" "31"},
    };
    for (const auto &c : cases) {
        std::string got;
        const char *cursor = c.text;
        while (*cursor != '\0') {
            char letter;
            int count;
            HXU_gettemplate(cursor, letter, count);
            got += letter + std::to_string(count);
        }
        EXPECT_EQ(got, c.items) << c.text;
    }
}

TEST_F(CodecTest, BinaryEncode)
{
    // Strings with zero bytes carry an explicit length, since a plain literal would end at the
    // first one. B and H fill a byte from its high end, b and h from the low end: "10100000" is A0
    // or 05. Halves round away from 0, so -1.5 becomes -2, byte FE. Too large an integer keeps its
    // low bits, 4294967297 giving 1, but -3 for C gives 0. a0 uses up a value yet does not need
    // one.
    const CodecCase cases[] = {
        {"binaryencode(\"a5\", \"ab\")", std::string("ab\0\0\0", 5)},
        {"binaryencode(\"A5\", \"ab\")", "ab   "},
        {"binaryencode(\"a1\", \"ab\")", "a"},
        {"binaryencode(\"a*\", \"abc\")", "abc"},
        {"binaryencode(\"aa\", \"x\", \"y\")", "xy"},
        {"binaryencode(\"B*\", \"10100000\")", "\xA0"},
        {"binaryencode(\"b*\", \"10100000\")", "\x05"},
        {"binaryencode(\"B3\", \"1\")", "\x80"},
        {"binaryencode(\"B12\", \"111111111\")", "\xFF\x80"},
        {"binaryencode(\"b10\", \"0000000011\")", std::string("\x00\x03", 2)},
        {"binaryencode(\"H4\", \"0aFf\")", "\x0A\xFF"},
        {"binaryencode(\"h2\", \"a5\")", "\x5A"},
        {"binaryencode(\"H3\", \"abc\")", "\xAB\xC0"},
        {"binaryencode(\"h3\", \"abc\")", "\xBA\x0C"},
        {"binaryencode(\"H6\", \"ab\")", std::string("\xAB\x00\x00", 3)},
        {"binaryencode(\"s2\", 1, -1)", std::string("\x00\x01\xFF\xFF", 4)},
        {"binaryencode(\"C\", 256.4)", std::string("\x00", 1)},
        {"binaryencode(\"c\", -1.5)", "\xFE"},
        {"binaryencode(\"c\", 2.5)", "\x03"},
        {"binaryencode(\"C\", -3)", std::string("\x00", 1)},
        {"binaryencode(\"C\", 1.5)", "\x02"},
        {"binaryencode(\"S\", 65535)", "\xFF\xFF"},
        {"binaryencode(\"n\", 258)", "\x01\x02"},
        {"binaryencode(\"N\", 16909060)", "\x01\x02\x03\x04"},
        {"binaryencode(\"i\", -2)", "\xFF\xFF\xFF\xFE"},
        {"binaryencode(\"I\", 4294967297)", std::string("\x00\x00\x00\x01", 4)},
        {"binaryencode(\"I\", 1e300)", std::string("\x00\x00\x00\x00", 4)},
        {"binaryencode(\"f\", 1.5)", std::string("\x3F\xC0\x00\x00", 4)},
        {"binaryencode(\"d\", -2)", std::string("\xC0\x00\x00\x00\x00\x00\x00\x00", 8)},
        {"binaryencode(\"C*\", 65, 66)", "A"},
        {"binaryencode(\"x3\", empty)", std::string(3, '\0')},
        {"binaryencode(\"x*\", \"abcd\")", std::string(4, '\0')},
        {"binaryencode(\"a0C\", \"skipped\", 65)", "A"},
        {"binaryencode(\"a0\")", ""},
        {"binaryencode(\"\", 1, 2)", ""},
        {"binaryencode(\"C2a2\", 49, 50, \"xy\")", "12xy"},
        // Errors: 49 a bad value or letter, 50 a missing or failing value, 51 the template.
        {"binaryencode(\"@\", 1)", "E:49"},
        {"binaryencode(\"q\", 1)", "E:49"},
        {"binaryencode(\"B*\", \"102\")", "E:49"},
        {"binaryencode(\"H*\", \"0g\")", "E:49"},
        {"binaryencode(\"C\", \"abc\")", "E:49"},
        {"binaryencode(\"a\")", "E:50"},
        {"binaryencode(\"C2\", 1)", "E:50"},
        {"binaryencode(\"C\", 1 + \"a\")", "E:" + std::string("")},
        {"binaryencode(1 + \"a\", 1)", "E:"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        std::string got = run(cases[i].expression);
        const std::string &want = cases[i].expect;
        // A bare prefix means that only the kind of failure counts here, as the failing expression
        // inside adds codes of its own. Other rows must match in full.
        if (want == "E:" || want == "P:")
            EXPECT_EQ(got.substr(0, 2), want) << cases[i].expression << " " << got;
        else
            EXPECT_EQ(hex(got), hex(want)) << "case " << i + 1 << ": " << cases[i].expression;
    }
    // Failures of a parameter end in the function's own code.
    std::string value = run("binaryencode(\"C\", 1 + \"a\")");
    // Takes what follows the last comma. With a single code rfind gives npos, npos + 1 is 0, and
    // the whole "E:50" would be compared and fail, so an earlier code is required too.
    EXPECT_EQ(value.substr(value.rfind(',') + 1), "50") << value;
    std::string tmpl = run("binaryencode(1 + \"a\", 1)");
    EXPECT_EQ(tmpl.substr(tmpl.rfind(',') + 1), "51") << tmpl;
    std::string parse = run("the binaryencode");
    // Cutting off "P:" and adding commas at both ends makes the search match a whole code, not
    // part of 129 or 290.
    EXPECT_NE(("," + parse.substr(2) + ",").find(",29,"), std::string::npos) << parse;
    // A bad value names itself as the error's token.
    run("binaryencode(\"B*\", \"10x\")");
    EXPECT_NE(listtext(HXeerror).find(",10x"), std::string::npos) << listtext(HXeerror);
}

TEST_F(CodecTest, BinaryDecode)
{
    makelocals("v1 v2 v3 w skip r1 r2 r3");
    setlocal("d6", std::string("abcde\x07", 6));
    // a3 takes "abc", x2 passes over "de" and the place of v2, and C reads the last byte, 7. The
    // answer is 2 because x converts nothing.
    EXPECT_EQ(run("binarydecode(\"a3x2C\", d6, v1, v2, v3)"), "2");
    EXPECT_EQ(getlocal("v1"), "abc");
    EXPECT_EQ(getlocal("v3"), "7");

    setlocal("three", "abc");
    setlocal("v1", "old");
    setlocal("v2", "old");
    // An i needs 4 bytes and only 3 are there. Running out clears the current variable and also
    // v2, which no item asks for.
    EXPECT_EQ(run("binarydecode(\"i\", three, v1, v2)"), "0");
    EXPECT_EQ(getlocal("v1"), "");
    EXPECT_EQ(getlocal("v2"), "");

    setlocal("padded", std::string("ab \0\0", 5));
    // A drops the trailing space and zero bytes, a keeps all 5.
    EXPECT_EQ(run("binarydecode(\"A5\", padded, v1)"), "1");
    EXPECT_EQ(getlocal("v1"), "ab");
    EXPECT_EQ(run("binarydecode(\"a5\", padded, v1)"), "1");
    EXPECT_EQ(getlocal("v1"), std::string("ab \0\0", 5));

    // Too long an item is not converted and leaves the offset: the next item reads there.
    setlocal("v1", "kept");
    setlocal("d5", "hello");
    EXPECT_EQ(run("binarydecode(\"a10a2\", d5, v1, v2)"), "1");
    EXPECT_EQ(getlocal("v1"), "kept");
    EXPECT_EQ(getlocal("v2"), "he");

    // A count of 0 takes no variable.
    EXPECT_EQ(run("binarydecode(\"a0a2\", d5, v1)"), "1");
    EXPECT_EQ(getlocal("v1"), "he");

    // The rows below follow from these 8 bytes. b8 reads A0 from the low bit up, 00000101; h4
    // swaps the digits of each byte, 0af0. The first two bytes are A00F, 40975, or 40975 - 65536 =
    // -24561 when signed. x* and x9 leave nothing for C, which then clears w.
    setlocal("bytes", "\xA0\x0F\xFF\xFE\x01\x02\x03\x04");
    // An "x" item passes over the parameter in its place, here "skip".
    const struct {
        const char *tmpl;
        const char *value;
        const char *count;
    } numbers[] = {
        {"B8", "10100000", "1"},   {"b8", "00000101", "1"},     {"B12", "101000000000", "1"},
        {"H4", "a00f", "1"},       {"h4", "0af0", "1"},         {"H*", "a00ffffe01020304", "1"},
        {"c", "-96", "1"},         {"C", "160", "1"},           {"s", "-24561", "1"},
        {"S", "40975", "1"},       {"n", "-24561", "1"},        {"x2s", "-2", "1"},
        {"i", "-1609564162", "1"}, {"I", "2685403134", "1"},    {"x4N", "16909060", "1"},
        {"x6a*", "\x03\x04", "1"}, {"x*C", "", "0"},            {"x9C", "", "0"},
    };
    for (const auto &n : numbers) {
        // Resetting w shows that each row writes it, also where the expected value is empty.
        setlocal("w", "old");
        std::string expr = std::string("binarydecode(\"") + n.tmpl + "\", bytes, "
                         + (n.tmpl[0] == 'x' ? "skip, w)" : "w)");
        EXPECT_EQ(run(expr), n.count) << n.tmpl;
        EXPECT_EQ(getlocal("w"), n.value) << n.tmpl;
    }
    // Repetitions fill one variable each; data running out clears the current one.
    EXPECT_EQ(run("binarydecode(\"C3\", bytes, r1, r2, r3)"), "3");
    EXPECT_EQ(getlocal("r1") + "," + getlocal("r2") + "," + getlocal("r3"), "160,15,255");
    // x6 moves to the bytes 03 04, 3 * 256 + 4 = 772; the second S finds no data, so r2 loses its
    // 15.
    EXPECT_EQ(run("binarydecode(\"x6S2\", bytes, skip, r1, r2)"), "1");
    EXPECT_EQ(getlocal("r1") + "," + getlocal("r2"), "772,");
}

// What binaryEncode writes, binaryDecode reads back.
TEST_F(CodecTest, BinaryRoundTrip)
{
    makelocals("a b c d e1 e2 f g h i j k l x n");
    // Fifteen values go in: C2 takes two and x2 takes the 0. Fourteen come out, as x2 converts
    // nothing. 0.25 and 1.125 are exact in binary, so they come back as the same text.
    setlocal("t", "a3A4B9h5C2sSiINfdx2n");
    std::string packed = run("binaryencode(t, \"abc\", \"de\", \"110011001\", \"12abc\", 7, 200,"
                             " -300, 60000, -70000, 3000000000, -5, 0.25, 1.125, 0, -1)");
    EXPECT_EQ(packed.size(), 3u + 4 + 2 + 3 + 2 + 2 + 2 + 4 + 4 + 4 + 4 + 8 + 2 + 2);
    setlocal("p", packed);
    EXPECT_EQ(run("binarydecode(t, p, a, b, c, d, e1, e2, f, g, h, i, j, k, l, x, n)"), "14");
    const char *names[] = {"a", "b", "c", "d", "e1", "e2", "f", "g", "h", "i", "j", "k", "l", "n"};
    const char *values[] = {"abc", "de", "110011001", "12abc", "7", "200", "-300", "60000",
                            "-70000", "3000000000", "-5", "0.25", "1.125", "-1"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++)
        EXPECT_EQ(getlocal(names[i]), values[i]) << names[i];
}

// The data may come from a variable that also receives a value.
TEST_F(CodecTest, BinaryDecodeIntoItsSource)
{
    makelocals("skip w");
    setlocal("v", "hello world");
    // v becomes "hello" before the second a5 reads at offset 6. That read must still see the old
    // 11 bytes, since the new value ends after 5.
    EXPECT_EQ(run("binarydecode(\"a5x1a5\", v, v, skip, w)"), "2");
    EXPECT_EQ(getlocal("v"), "hello");
    EXPECT_EQ(getlocal("w"), "world");
}

TEST_F(CodecTest, BinaryDecodeErrors)
{
    makelocals("v");
    setlocal("d", "abcd");
    // A missing or literal destination for the first item gives 45, the letters @ and q give 46,
    // and missing data or a number after the first variable gives 47. x accepts the 3 because it
    // writes nothing in that place.
    const CodecCase cases[] = {
        {"binarydecode(\"a\", d, \"literal\")", "E:45"},
        {"binarydecode(\"a\", d)", "E:45"},
        {"binarydecode(\"@\", d, v)", "E:46"},
        {"binarydecode(\"q\", d, v)", "E:46"},
        {"binarydecode(\"a\")", "E:47"},
        {"binarydecode(\"C2\", d, v, 3)", "E:47"},
        {"binarydecode(\"C\", d, v, 3)", "E:47"},
        {"binarydecode(\"x\", d, 3)", "0"},
        {"binarydecode(\"x\", d, 3, v)", "0"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
        EXPECT_EQ(run(cases[i].expression), cases[i].expect) << cases[i].expression;
    std::string tmpl = run("binarydecode(1 + \"a\", d, v)");
    EXPECT_EQ(tmpl.substr(tmpl.rfind(',') + 1), "48") << tmpl;
    std::string data = run("binarydecode(\"a\", 1 + \"a\", v)");
    EXPECT_EQ(data.substr(data.rfind(',') + 1), "47") << data;
    std::string parse = run("the binarydecode");
    EXPECT_NE(("," + parse.substr(2) + ",").find(",28,"), std::string::npos) << parse;
}
