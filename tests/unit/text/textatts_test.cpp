// The text-style word and the five text properties, parsed and formatted.
#include <gtest/gtest.h>

#include "../testutil.h"
#include "text/HXTextAtts.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"

using TextAttsTest = ErrorListTest;

// Each list is read left to right into one word, and a later item wins where two share bits. The
// lowest nibble holds the weight, the next one the expansion, and the bits above them the slant,
// boxes, lines and link. So "Bold, Italic" gives 7 for bold, 5 for normal expansion and 0x100 for
// italic, which is 0x157.
TEST_F(TextAttsTest, StyleItemsParseInOrder)
{
    // Pairs given in both orders pin what an item replaces. "plain" resets the word to 0x55, so it
    // wipes out a bold before it but not one after it. The box bits 0x400 and 0x800 displace each
    // other, and "undefined" clears the weight nibble alone, 0x55 to 0x50.
    struct {
        const char *value;
        uint2 style;
    } cases[] = {
        { "", 0x55 },
        { "plain", 0x55 },
        { "Bold, Italic", 0x157 },
        { "bold,plain", 0x55 },
        { "plain,bold", 0x57 },
        { "box,threedbox", 0x855 },
        { "threedbox,box", 0x455 },
        { "group", 0x4055 },
        { "link", 0x4055 },
        { "undefined", 0x50 },
        { "condensed", 0x35 },
        { "oblique,underline,strikeout", 0x3255 },
        { "mixed", 0x55 },
        { "ultrabold,ultraexpanded", 0x99 },
    };
    for (const auto &c : cases) {
        uint4 flags = 0;
        char *font = nullptr;
        // The style goes in as 0, so the 5s in the expected words come from the parser's own
        // default.
        uint2 height = 0, size = 0, style = 0;
        EXPECT_TRUE(HXF_parsetextatts(P_TEXT_STYLE, HXString(c.value), flags, font, height,
                                      size, style))
            << c.value;
        EXPECT_EQ(style, c.style) << c.value;
    }
    EXPECT_TRUE(HXeerror->isempty());
}

TEST_F(TextAttsTest, BadValuesAddTheirError)
{
    struct {
        Properties which;
        const char *value;
        int code;
    } cases[] = {
        { P_TEXT_STYLE, "bold ,italic", number(EE_OBJECT_BADSTYLE) },   // the item is not trimmed
        { P_TEXT_STYLE, "heavy", number(EE_OBJECT_BADSTYLE) },
        { P_TEXT_ALIGN, "middle", number(EE_OBJECT_BADALIGN) },
        { P_TEXT_HEIGHT, "", number(EE_OBJECT_BADHEIGHT) },
        { P_TEXT_HEIGHT, "12x", number(EE_OBJECT_BADHEIGHT) },
        { P_TEXT_SIZE, "big", number(EE_OBJECT_BADSIZE) },
    };
    for (const auto &c : cases) {
        // Emptied for each case, since the check on the codes below expects this value's error and
        // no other.
        HXeerror->clear();
        uint4 flags = 0;
        char *font = nullptr;
        uint2 height = 0, size = 0, style = 0;
        EXPECT_FALSE(HXF_parsetextatts(c.which, HXString(c.value), flags, font, height, size,
                                       style))
            << c.value;
        EXPECT_EQ(codes(HXeerror), std::vector<int>{ c.code }) << c.value;
        EXPECT_NE(text(HXeerror->getsvalue()).find(c.value), std::string::npos) << c.value;
    }
}

TEST_F(TextAttsTest, NumbersAlignmentAndFont)
{
    // Right alignment and a size of 99 go in, so that the calls below must be seen to overwrite
    // them.
    uint4 flags = 0x400;
    char *font = nullptr;
    uint2 height = 0, size = 99, style = 0;
    EXPECT_TRUE(HXF_parsetextatts(P_TEXT_SIZE, HXString(""), flags, font, height, size, style));
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(HXF_parsetextatts(P_TEXT_SIZE, HXString("12.7"), flags, font, height, size,
                                  style));
    // The fraction is cut off, not rounded. An empty size is taken as 0, unlike an empty height,
    // which is an error.
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(HXF_parsetextatts(P_TEXT_HEIGHT, HXString("16"), flags, font, height, size,
                                  style));
    EXPECT_EQ(height, 16);
    EXPECT_TRUE(HXF_parsetextatts(P_TEXT_ALIGN, HXString("Center"), flags, font, height, size,
                                  style));
    // Center must replace the old 0x400; if it were only added, the result would be 0x600, which
    // is justify.
    EXPECT_EQ(flags, 0x200u);
    EXPECT_TRUE(HXF_parsetextatts(P_TEXT_ALIGN, HXString(""), flags, font, height, size,
                                  style));
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(HXF_parsetextatts(P_TEXT_FONT, HXString("Times"), flags, font, height, size,
                                  style));
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font, "Times");
    // The parser hands back the name as an array that the caller owns.
    delete[] font;
}

TEST_F(TextAttsTest, StyleWordsFormatInFixedOrder)
{
    // A normal expansion is left out beside another word, so 0x57 is just "bold", while a zero in
    // both nibbles is written as "undefined" twice. The expansion comes last, after the boxes and
    // lines.
    struct {
        uint2 style;
        const char *text;
    } cases[] = {
        { 0x55, "plain" },
        { 0x57, "bold" },
        { 0x1157, "bold,italic,underline" },
        { 0x4055, "link" },
        { 0x0, "undefined,undefined" },
        { 0x5A, "undefined" },          // weight nibble 10 reads as undefined
        { 0x255, "oblique" },
        { 0x355, "italic" },            // never both slants
        { 0x3C35, "box,threedbox,underline,strikeout,condensed" },
    };
    for (const auto &c : cases) {
        HXExecPoint ep;
        HXF_unparsetextatts(P_TEXT_STYLE, ep, 0, nullptr, 0, 0, c.style);
        EXPECT_EQ(text(ep.getsvalue()), c.text) << c.style;
    }
    struct {
        uint4 flags;
        const char *text;
    } aligns[] = { { 0, "left" }, { 0x200, "center" }, { 0x400, "right" }, { 0x600, "justify" } };
    for (const auto &a : aligns) {
        HXExecPoint ep;
        HXF_unparsetextatts(P_TEXT_ALIGN, ep, a.flags, nullptr, 0, 0, 0);
        EXPECT_EQ(text(ep.getsvalue()), a.text);
    }
}

TEST_F(TextAttsTest, NameHelpersKeepOtherBits)
{
    // Underline, italic, normal expansion and medium weight: each setter may change its own nibble
    // only, and a name it rejects must leave the word as it was.
    uint2 style = 0x1155;
    EXPECT_TRUE(HXF_setweightstring(style, HXString("BOLD")));
    EXPECT_EQ(style, 0x1157);
    EXPECT_FALSE(HXF_setexpandstring(style, HXString("wide")));
    EXPECT_EQ(style, 0x1157);
    EXPECT_TRUE(HXF_setexpandstring(style, HXString("expanded")));
    EXPECT_EQ(style, 0x1177);
    EXPECT_STREQ(HXF_getslantlongstring(style), "italic");
    EXPECT_STREQ(HXF_getweightstring(0x5F), "undefined");
    EXPECT_STREQ(HXF_getexpandstring(0x35), "condensed");
}
