// Base64 and URL coding, path normalisation and colour text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXExecPoint.h"
#include "foundation/HXUtilText.h"

namespace {

std::string run(bool (*coder)(HXExecPoint &), const std::string &in)
{
    HXExecPoint ep;
    ep.copysvalue(in.data(), (uint4)in.size());
    EXPECT_TRUE(coder(ep));
    const HXString &s = ep.getsvalue();
    return std::string(s.getstring() == nullptr ? "" : s.getstring(), s.getlength());
}

struct CodeCase {
    std::string in;
    std::string out;
};

TEST(Base64, Encode)
{
    const CodeCase cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {std::string("\0\xFF\x7F", 3), "AP9/"},
        {"\xFB\xEF\xBE", "++++"},
        {"\xFF\xFF\xFF", "////"},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(run(HXU_base64encode, c.in), c.out) << c.in;
}

TEST(Base64, LinesHold72Characters)
{
    std::string b54(54, 'x'), b57(57, 'x'), b108(108, 'x');
    std::string e = run(HXU_base64encode, b54);
    ASSERT_EQ(e.size(), 73u);
    EXPECT_EQ(e.find('\n'), 72u);
    e = run(HXU_base64encode, b57);
    ASSERT_EQ(e.size(), 77u);
    EXPECT_EQ(e.substr(72), "\neHh4");
    e = run(HXU_base64encode, b108);
    ASSERT_EQ(e.size(), 146u);
    EXPECT_EQ(e[72], '\n');
    EXPECT_EQ(e[145], '\n');
    EXPECT_EQ(run(HXU_base64encode, std::string(51, 'x')).find('\n'), std::string::npos);
    // A padded last group that completes a line ends it too.
    e = run(HXU_base64encode, std::string(53, 'x'));
    ASSERT_EQ(e.size(), 73u);
    EXPECT_EQ(e.substr(68), "eHg=\n");
}

TEST(Base64, Decode)
{
    const CodeCase cases[] = {
        {"", ""},
        {"YWJj", "abc"},
        {"YWI=", "ab"},
        {"YQ==", "a"},
        {"YW I=", "ab"},               // a space is skipped
        {"Y\nW\r\nJ\tj", "abc"},       // so are line ends
        {"YWJjZA", "abcd"},            // the end of the text completes the group
        {"YWJjZ", "abc"},              // a single character of a group gives nothing
        {"YWI=YWJj", "ab"},            // "=" ends the data
        {std::string("YW\0Jj", 5), "a"},  // so does a NUL byte
        {"!!!", ""},
        {"Y!W@J#j$", "abc"},
        {"====", ""},
        {"AP9/", std::string("\0\xFF\x7F", 3)},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(run(HXU_base64decode, c.in), c.out) << c.in;
}

TEST(Base64, EveryByteComesBack)
{
    for (size_t n : {1u, 2u, 3u, 53u, 54u, 55u, 256u, 1000u}) {
        std::string bytes;
        for (size_t i = 0; i < n; i++)
            bytes += (char)(i * 31 + 7);
        EXPECT_EQ(run(HXU_base64decode, run(HXU_base64encode, bytes)), bytes) << n;
    }
}

TEST(Base64, NumbersAreEncodedAsTheirText)
{
    HXExecPoint ep;
    ep.setnvalue(12.5);
    HXU_base64encode(ep);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "MTIuNQ==");
}

TEST(Url, Encode)
{
    const CodeCase cases[] = {
        {"", ""},
        {"AZaz09*-._", "AZaz09*-._"},
        {"a b", "a+b"},
        {"\n", "%0D%0A"},
        {"\r", "%0D"},
        {"a&b=c/d?", "a%26b%3Dc%2Fd%3F"},
        {"+%", "%2B%25"},
        {std::string("\0\xFF\x8E", 3), "%00%FF%8E"},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(run(HXU_urlencode, c.in), c.out) << c.in;
}

TEST(Url, EncodeGrowsAsNeeded)
{
    // Line feeds write six bytes each, far past the first guess of the output size.
    for (size_t n : {1u, 7u, 100u, 5000u}) {
        std::string in(n, '\n');
        std::string out;
        for (size_t i = 0; i < n; i++)
            out += "%0D%0A";
        EXPECT_EQ(run(HXU_urlencode, in), out) << n;
    }
    std::string all;
    for (int c = 0; c < 256; c++)
        all += (char)c;
    std::string e = run(HXU_urlencode, all);
    EXPECT_EQ(e.substr(0, 9), "%00%01%02");
    EXPECT_EQ(run(HXU_urldecode, e).size(), 255u);   // the carriage return goes
}

TEST(Url, Decode)
{
    const CodeCase cases[] = {
        {"", ""},
        {"%41%62+c", "Ab c"},
        {"a%0D%0Ab", "a\nb"},
        {"%0d%0a", "\n"},
        {"%4a%4A", "JJ"},
        {"a\rb", "a\nb"},
        {"a\r\nb", "a\nb"},
        {"a\r\r\nb", "a\n\nb"},
        {"a\nb", "a\nb"},
        {"%G1", "\x01"},                 // a non-hexadecimal digit counts as 0
        {"%zz", std::string("\0", 1)},
        {"%00x", std::string("\0x", 2)},
        {"%", "%"},                      // too short to decode: kept as it is
        {"a%4", "a%4"},
        {"%%41", "\x04" "1"},             // "%%4" decodes as a byte of its own
        {"100%", "100%"},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(run(HXU_urldecode, c.in), c.out) << c.in;
}

TEST(Url, DecodeWorksOnTextOutsideTheBuffer)
{
    // The value may be a view of someone else's bytes: they are not changed.
    const char text[] = "a+b%21";
    HXExecPoint ep;
    ep.setsvalue(HXString(text, 6));
    HXU_urldecode(ep);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "a b!");
    EXPECT_STREQ(text, "a+b%21");
}

TEST(Path, FixPath)
{
    const CodeCase cases[] = {
        {"", ""},
        {"/", "/"},
        {"/a/b/../c", "/a/c"},
        {"/a/./b", "/a/b"},
        {"/a//b", "/a/b"},
        {"/../a", "/a"},
        {"/../../a", "/a"},
        {"/a/b/c/../../d", "/a/d"},
        {"/a/../", "/"},
        {"/a/..", "/a/.."},               // a final "/.." stays
        {"/a/.", "/a/."},
        {"///a/.//./b", "/a/b"},
        {"/a/b/..//../c", "/c"},
        {"/a/..b/c", "/a/..b/c"},
        {"a/../b", "b"},                  // relative paths never look before their start
        {"a/b/../c", "a/c"},
        {"./../a", "../a"},
        {"../a", "../a"},
        {"../../a", "../../a"},
        {"a/../../b", "../b"},
        {"../../../a/../b", "../../../b"},
    };
    for (const CodeCase &c : cases) {
        std::vector<char> path(c.in.begin(), c.in.end());
        path.push_back('\0');
        HXU_fix_path(path.data());
        EXPECT_EQ(std::string(path.data()), c.out) << c.in;
    }
}

TEST(Colour, Text)
{
    HXExecPoint ep;
    HXColor c = {};
    c.red = 255 * 257;
    c.green = 0x80FF;
    c.blue = 0x00FF;
    HXU_get_color(ep, nullptr, c);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "255,128,0");
    HXU_get_color(ep, "navy", c);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "navy");
}

} // namespace
