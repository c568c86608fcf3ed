// The format function: escapes, conversions, widths and precisions from values, the
// 16-bit modifier, rounding, pattern limits and the error codes.
#include "tests/unit/functions/codec_harness.h"

#include <string>

#include "functions/HXFormat.h"

TEST_F(CodecTest, Format)
{
    setlocal("nul", std::string("ab\0cd", 5));
    setlocal("endbs", "end\\");
    setlocal("fmtnul", std::string("x%sy\0%d", 7));
    const CodecCase cases[] = {
        {"format(\"%5.2f\", 3.14159)", " 3.14"},
        {"format(\"%-4d|\", 7)", "7   |"},
        {"format(\"%x\", 255)", "ff"},
        {"format(\"%X\", 255)", "FF"},
        {"format(\"%o\", 8)", "10"},
        {"format(\"%u\", 42)", "42"},
        {"format(\"%c\", 65)", "A"},
        {"format(\"%c%c\", 0, 66)", "B"},
        {"format(\"%*d\", 5, 42)", "   42"},
        {"format(\"%*d\", -5, 42)", "42   "},
        {"format(\"%.*f\", 1, 2.25)", "2.2"},
        {"format(\"%.*f\", 0, 2.6)", "3"},
        {"format(\"%*.*f|\", 6, 1, 3.14159)", "   3.1|"},
        {"format(\"%hd\", 65537)", "1"},
        {"format(\"%hx\", -1)", "ffff"},
        {"format(\"%ld\", 12)", "12"},
        {"format(\"%i\", 12)", "12"},
        {"format(\"%d\", 2.5)", "3"},
        {"format(\"%d\", -2.5)", "-3"},
        {"format(\"%+05d\", 42)", "+0042"},
        {"format(\"%#x\", 255)", "0xff"},
        {"format(\"%e\", 12345)", "1.234500e+04"},
        {"format(\"%g\", 0.0001)", "0.0001"},
        {"format(\"%s and %s\", \"this\", \"that\")", "this and that"},
        {"format(\"%5s|%-5s|\", \"ab\", \"cd\")", "   ab|cd   |"},
        {"format(\"%.2s\", \"abcdef\")", "ab"},
        {"format(\"%s\", nul)", "ab"},
        {"format(fmtnul, \"-\")", "x-y"},
        {"format(\"100%%\")", "100%"},
        {"format(\"%d %d\", 1, 2, 3)", "1 2"},
        {"format(\"plain\")", "plain"},
        {"format(\"\")", ""},
        // Escapes become bytes only here; a backslash keeps a quote inside the literal.
        {"format(\"say \\\"hi\\\"\")", "say \"hi\""},
        {"format(\"\\101\")", "A"},
        {"format(\"\\x41\")", "A"},
        {"format(\"\\x4G\")", "\x04G"},
        {"format(\"\\xZ!\")", std::string("\0!", 2)},
        {"format(\"\\q\")", std::string("\0", 1)},
        {"format(\"\\n\\t\\\\\\?\\'\")", "\n\t\\?'"},
        {"format(\"a\\a\\b\\f\\r\\v\")", "a\a\b\f\r\v"},
        {"format(\"\\0\")", std::string("\0", 1)},
        {"format(\"\\9\")", "\x09"},
        {"format(\"\\777\")", "\xFF"},
        {"format(\"\\1234\")", "S4"},
        {"format(endbs)", std::string("end\0", 4)},
        // Errors: all 217, with 619 first for a width, precision or integer that is not
        // a number.
        {"format(\"%5%\", 1)", "E:217"},
        {"format(\"abc%\")", "E:217"},
        {"format(\"%d\")", "E:217"},
        {"format(\"%d %d\", 1)", "E:217"},
        {"format(\"%*d\", 5)", "E:217"},
        {"format(\"%q\", 1)", "E:217"},
        {"format(\"%lld\", 1)", "E:217"},
        {"format(\"%.2f\", \"abc\")", "E:217"},
        {"format(\"%d\", \"abc\")", "E:619,217"},
        {"format(\"%*d\", \"abc\", 1)", "E:619,217"},
        {"format(\"%.*f\", \"abc\", 1)", "E:619,217"},
    };
    RUN_CODEC_CASES(cases);
    run("format(\"%d\", \"abc\")");
    EXPECT_NE(listtext(HXeerror).find(",abc"), std::string::npos) << listtext(HXeerror);
    std::string failed = run("format(1 + \"a\")");
    EXPECT_EQ(failed.substr(failed.rfind(',') + 1), "217") << failed;
}

// A conversion pattern must fit its 40-byte buffer; widths from values are capped, and widths
// written in the format that the C library cannot take fail instead of printing nothing.
TEST_F(CodecTest, FormatLimits)
{
    std::string zeros(60, '0');
    EXPECT_EQ(run("format(\"%" + zeros + "5d\", 1)"), "E:217");
    EXPECT_EQ(run("format(\"%1" + zeros + "d\", 1)"), "E:217");
    EXPECT_EQ(run("format(\"%." + zeros + "1f\", 1)"), "E:217");
    EXPECT_EQ(run("format(\"%------------------------------------------d\", 1)"), "E:217");
    EXPECT_EQ(run("format(\"%99999999999d\", 1)"), "E:217");
    // 36 flags still fit with the letter.
    EXPECT_EQ(run("format(\"%" + std::string(36, '-') + "d\", 1)"), "1");
    EXPECT_EQ(run("format(\"%*d\", 1e12, 1)").size(), (size_t)HX_FORMAT_MAXSTAR);
    EXPECT_EQ(run("format(\"%-*d|\", -1e12, 1)").size(), (size_t)HX_FORMAT_MAXSTAR + 1);
    EXPECT_EQ(run("format(\"%.*f\", 1e12, 1)").size(), (size_t)HX_FORMAT_MAXSTAR + 2);
}

// The parse keeps escapes to its own list: after a failed parse ("format" used as a
// variable) the rest of the line reads its literals as usual.
TEST_F(CodecTest, FormatEscapesStayLocal)
{
    HXScriptPoint sp(nullptr, hlist, "format & \"a\\\" & \"b\"");
    sp.sethandler(handler);
    HXExpression *exp = nullptr;
    ASSERT_EQ(sp.parseexp(false, true, &exp), PS_NORMAL);
    HXExecPoint ep;
    ASSERT_EQ(exp->eval(ep), ES_NORMAL);
    delete exp;
    const HXString &s = ep.getsvalue();
    EXPECT_EQ(std::string(s.getstring(), s.getlength()), "formata\\b");
    EXPECT_EQ(run("format(\"%s\", \"x\") & \"\\\""), "x\\");
    std::string parse = run("the format");
    EXPECT_NE(("," + parse.substr(2) + ",").find(",139,"), std::string::npos) << parse;
}
