// The importer's text, position, font and style conversions.
#include <gtest/gtest.h>

#include <string>

#include "hcimport/HXHcconvert.h"

namespace {

// Hands convert_string the bytes with an explicit length, copies the result and frees it with
// delete[], since the caller owns that array. A null result reads "(none)", which is how the first
// case shows that empty input gives no string at all rather than an empty one.
std::string converted(const std::string &in)
{
    char *out = convert_string(in.data(), (uint4)in.size());
    std::string s = out != nullptr ? out : "(none)";
    delete[] out;
    return s;
}

TEST(HcConvert, Strings)
{
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"", "(none)"},
        {"plain", "plain"},
        {"on a\rend a\r", "on a\nend a\n"},
        {"a\xC2\rb", "a\\\nb"},
        {"if a \xAD b", "if a <> b"},
        {"\xB2\xB3", "<=>="},
        // Every occurrence counts in the size, not every kind of replacement.
        {"\xAD\xAD\xAD\xAD\xB2\xB2\xB3", "<><><><><=<=>="},
        {"\x8A\xA9", "\x8A\xA9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(converted(c.in), c.out) << c.in;
}

TEST(HcConvert, PositionsFollowTheLongerText)
{
    // The literal is split because b, c and d are hex digits and would be taken into the escape
    // before them. Position 4 lies after a, \xAD, b and a \xC2 with no return behind it: 1 + 2 + 1
    // + 1 = 5. Positions past the end stop at the full length, so 100 gives 9.
    const std::string text = "a\xAD" "b\xC2" "c\xB2" "d";
    struct {
        uint4 position;
        uint4 expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {4, 5}, {6, 8}, {7, 9}, {100, 9}};
    for (const auto &c : cases)
        EXPECT_EQ(convert_position(text.data(), (uint4)text.size(), c.position), c.expected)
            << c.position;
}

TEST(HcConvert, Fonts)
{
    // Matching is case-sensitive: "courier" is no known name and falls back to helvetica, as the
    // empty name does.
    struct {
        const char *hypercard;
        const char *engine;
    } cases[] = {
        {"Courier", "courier"},    {"Monaco", "courier"},  {"Chicago", "helvetica"},
        {"Geneva", "helvetica"},   {"Helvetica", "helvetica"}, {"New York", "times"},
        {"Times", "times"},        {"Palatino", "times"},  {"courier", "helvetica"},
        {"Charcoal", "helvetica"}, {"", "helvetica"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(convert_font(c.hypercard), c.engine) << c.hypercard;
}

TEST(HcConvert, Styles)
{
    // Each style bit adds its own bit to the base 0x55, so 0x300 gives 0x55 + 0x02 + 0x100 =
    // 0x157. 0xFFFF counts as no style, not as every bit set.
    struct {
        uint2 hypercard;
        uint2 engine;
    } cases[] = {
        {0xFFFF, 0x55}, {0, 0x55},        {0x100, 0x57},   {0x200, 0x155},
        {0x400, 0x1055}, {0x8000, 0x4055}, {0x300, 0x157},  {0x8700, 0x5157},
        // Outline, shadow, condense and extend have no engine style.
        {0x800, 0x55},  {0x1000, 0x55},   {0x2000, 0x55},  {0x4000, 0x55},
    };
    for (const auto &c : cases)
        EXPECT_EQ(convert_style(c.hypercard), c.engine) << std::hex << c.hypercard;
}

} // namespace
