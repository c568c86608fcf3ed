// The font list: one loaded font per request, fallbacks, faces from style words.
#include <gtest/gtest.h>

#include "text/HXFontlist.h"
#include "foundation/HXExecPoint.h"
#include "raster/HXFont.h"

TEST(FontlistTest, RequestsShareTheirFont)
{
    HXFontlist list;
    uint2 size = 12;
    HXFontStruct *a = list.getfont(HXString("Helvetica"), size, 0x55, false);
    ASSERT_NE(a, nullptr);
    size = 12;
    EXPECT_EQ(list.getfont(HXString("helvetica"), size, 0x55, true), a);
    size = 12;
    HXFontStruct *bold = list.getfont(HXString("Helvetica"), size, 0x57, false);
    EXPECT_NE(bold, a);
    EXPECT_EQ(bold->face, HX_FACE_BOLD);
    // A request without a size takes the first font of that name, whatever its size.
    size = 0;
    EXPECT_EQ(list.getfont(HXString("HELVETICA"), size, 0x1157, false), a);
    // A name that is not installed falls back and keeps its own node.
    size = 12;
    HXFontStruct *charter = list.getfont(HXString("Charter"), size, 0x55, false);
    ASSERT_NE(charter, nullptr);
    EXPECT_EQ(charter->fontnumber, HXS_getfnum("Courier"));
    size = 12;
    EXPECT_EQ(list.getfont(HXString("charter"), size, 0x55, false), charter);
    // Names that come to the same family, size and face share one loaded font.
    size = 12;
    HXFontStruct *one = list.getfont(HXString("No Such Face 1"), size, 0x55, false);
    size = 12;
    EXPECT_EQ(list.getfont(HXString("No Such Face 2"), size, 0x55, false), one);
    // A first request without a size gets the default size, and a later one with that
    // size and a style is a request of its own.
    size = 0;
    HXFontStruct *unsized = list.getfont(HXString("Times"), size, 0x55, false);
    EXPECT_EQ(size, HX_FONT_REQUEST_DEFAULT_SIZE);
    ASSERT_NE(unsized, nullptr);
    EXPECT_EQ(unsized->size, HX_FONT_REQUEST_DEFAULT_SIZE);
    size = 0;
    EXPECT_EQ(list.getfont(HXString("times"), size, 0x57, false), unsized);
    EXPECT_EQ(size, 0);
}

// Layout metrics come from the size: ascent size - 1 (or size when the font's own ascent
// and descent exceed it), descent size / 7 + 1.
TEST(FontlistTest, MetricsFollowTheSize)
{
    HXFontlist list;
    for (uint2 want : { 9, 12, 14, 24 }) {
        uint2 size = want;
        HXFontStruct *f = list.getfont(HXString("Times"), size, 0x55, false);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->descent, want / 7 + 1) << want;
        int expected = f->fontascent + f->fontdescent > want ? want : want - 1;
        EXPECT_EQ(f->ascent, expected) << want;
    }
}

TEST(FontlistTest, FacesFromStyleWords)
{
    struct {
        uint2 style;
        uint2 face;
    } cases[] = {
        { 0x55, 0 },
        { 0x37, HX_FACE_BOLD | HX_FACE_CONDENSE },
        { 0x256, HX_FACE_BOLD | HX_FACE_ITALIC },
        { 0x175, HX_FACE_ITALIC | HX_FACE_EXTEND },
        { 0x1055, 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(HXF_styletoface(c.style), c.face) << c.style;
}
