// Fonts: the classic names mapped to installed families, metrics and widths read back from
// the font files, styles, and text drawn in the transfer modes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "screentest.h"

namespace {

const char *const FONTS = "/usr/share/fonts/truetype/";

struct FontFile {
    const char *name;
    const char *family;
    const char *file;
};
const FontFile families[] = {
    {"Helvetica", "Liberation Sans", "liberation2/LiberationSans-Regular.ttf"},
    {"times", "Liberation Serif", "liberation2/LiberationSerif-Regular.ttf"},
    {"COURIER", "Liberation Mono", "liberation2/LiberationMono-Regular.ttf"},
    {"Geneva", "DejaVu Sans", "dejavu/DejaVuSans.ttf"},
    {"DejaVu Serif", "DejaVu Serif", "dejavu/DejaVuSerif.ttf"},
};

TEST(Fonts, ClassicNamesDrawWithInstalledFamilies)
{
    for (const FontFile &f : families) {
        int2 n = HXS_getfnum(f.name);
        EXPECT_NE(n, 0) << f.name;
        EXPECT_EQ(HXS_fontfamily(n), f.family) << f.name;
    }
    EXPECT_EQ(HXS_getfnum("Helvetica"), HXS_getfnum("helvetica"));
    EXPECT_NE(HXS_getfnum("Helvetica"), HXS_getfnum("Times"));
    EXPECT_EQ(HXS_getfnum("No Such Font"), 0);
    EXPECT_EQ(HXS_getfnum(""), 0);
    EXPECT_EQ(HXS_fontfamily(0), "DejaVu Sans");
    std::string names = HXS_fontnames();
    EXPECT_NE(names.find("Liberation Sans"), std::string::npos);
    EXPECT_EQ(names.find("\n."), std::string::npos);
    EXPECT_NE(names[0], '.');
}

// The metrics and widths against the font file read by FreeType on its own.
TEST(Fonts, MetricsAndWidthsComeFromTheFontFiles)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const FontFile &f : families)
        for (uint2 size : {9, 12, 14, 24}) {
            HXFontStruct *font = HXS_newfont(HXS_getfnum(f.name), size, 0);
            ASSERT_NE(font, nullptr) << f.name;
            FT_Face face;
            ASSERT_EQ(FT_New_Face(lib, (std::string(FONTS) + f.file).c_str(), 0, &face), 0) << f.file;
            FT_Set_Pixel_Sizes(face, 0, size);
            int asc = (int)((face->size->metrics.ascender + 63) >> 6);
            int desc = (int)((-face->size->metrics.descender + 63) >> 6);
            EXPECT_EQ(font->fontascent, asc) << f.name << " " << size;
            EXPECT_EQ(font->fontdescent, desc) << f.name << " " << size;
            EXPECT_EQ(font->descent, size / 7 + 1);
            EXPECT_EQ(font->ascent, size < asc + desc ? size : size - 1);
            for (char c : std::string("iMW .1")) {
                FT_Load_Char(face, (FT_ULong)c, FT_LOAD_DEFAULT);
                EXPECT_EQ(font->widths[(uint1)c], (face->glyph->advance.x + 32) >> 6)
                    << f.name << " " << size << " '" << c << "'";
            }
            FT_Done_Face(face);
            HXS_freefont(font);
        }
    FT_Done_FreeType(lib);
}

TEST(Fonts, StylesChangeWidthsAsTheFaceSays)
{
    int2 sans = HXS_getfnum("Helvetica");
    HXFontStruct *plain = HXS_newfont(sans, 12, 0);
    ASSERT_NE(plain, nullptr);
    struct StyleCase {
        uint2 face;
        int extra;   // pixels added to each advance, -99 for "wider or equal"
    };
    const StyleCase cases[] = {
        {HX_FACE_CONDENSE, -1}, {HX_FACE_EXTEND, 1}, {HX_FACE_OUTLINE, 1},
        {HX_FACE_SHADOW, 2},    {HX_FACE_UNDERLINE, 0}, {HX_FACE_ITALIC, 0},
    };
    for (const StyleCase &c : cases) {
        HXFontStruct *f = HXS_newfont(sans, 12, c.face);
        ASSERT_NE(f, nullptr);
        for (char ch : std::string("aeMW"))
            EXPECT_EQ(f->widths[(uint1)ch], plain->widths[(uint1)ch] + c.extra) << c.face << ch;
        HXS_freefont(f);
    }
    HXFontStruct *bold = HXS_newfont(sans, 12, HX_FACE_BOLD);
    EXPECT_GE(HXS_textwidth(bold, "Mailbox", 7), HXS_textwidth(plain, "Mailbox", 7));
    EXPECT_NE(memcmp(bold->widths, plain->widths, 256), 0);
    HXS_freefont(bold);
    // A fixed-pitch family has one width for every printable byte.
    HXFontStruct *mono = HXS_newfont(HXS_getfnum("Courier"), 12, 0);
    for (int c = 33; c < 127; c++)
        EXPECT_EQ(mono->widths[c], mono->widths[(uint1)'M']) << c;
    HXS_freefont(mono);
    HXS_freefont(plain);
}

class TextTest : public ScreenTest {
protected:
    HXFontStruct *font = nullptr;
    void SetUp() override
    {
        ScreenTest::SetUp();
        font = HXS_newfont(HXS_getfnum("Helvetica"), 14, 0);
        ASSERT_NE(font, nullptr);
        screen->setfont("Helvetica", 14, 0, font);
    }
    void TearDown() override { HXS_freefont(font); }
};

TEST_F(TextTest, WidthsAndTheBoxTextIsDrawnIn)
{
    EXPECT_EQ(screen->textwidth(font, "", 0), 0);
    EXPECT_EQ(screen->textwidth(font, "ab", 2), font->widths[(uint1)'a'] + font->widths[(uint1)'b']);
    // Mac Roman bytes above 127 have their own glyphs and widths.
    EXPECT_GT(screen->textwidth(font, "\x8A", 1), 0);
    pen(0x000000, 3);
    screen->drawtext(5, 30, "Hxg", 3, font, false);
    Drawn d = drawn();
    int w = screen->textwidth(font, "Hxg", 3);
    EXPECT_GE(d.left, 5);
    EXPECT_LE(d.right, 5 + w);
    EXPECT_GE(d.top, 30 - font->ascent);
    EXPECT_LE(d.bottom, 30 + font->descent);
    EXPECT_GT(d.bottom, 30);   // the g descends
    // The H's stem is dark at the left of the text.
    bool dark = false;
    for (int x = 5; x < 9; x++)
        dark = dark || (HXRGB_red(at(x, 25)) < 0x60 && HXRGB_green(at(x, 25)) < 0x60);
    EXPECT_TRUE(dark);
}

// A Mac Roman byte draws its Unicode character's glyph, as FreeType renders that character
// from the font file: dark where the glyph covers a pixel well, untouched where it does not
// cover it at all, and as wide as its advance. Byte 0xDB is the euro sign, which keys type
// and the clipboard carries, not the currency sign.
TEST_F(TextTest, BytesDrawTheGlyphsOfTheirCharacters)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, (std::string(FONTS) + families[0].file).c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 14);
    struct Byte {
        uint1 byte;
        FT_ULong unicode;
    };
    const Byte cases[] = {
        {0xDB, 0x20AC},   // the euro sign
        {0x8A, 0x00E4},   // a diaeresis
        {0xA5, 0x2022},   // a bullet
        {0xD2, 0x201C},   // a left double quote
        {'G', 'G'},
    };
    for (const Byte &b : cases) {
        clear(0xFFFFFF);
        pen(0x000000, 3);
        char text = (char)b.byte;
        screen->drawtext(10, 30, &text, 1, font, false);
        ASSERT_EQ(FT_Load_Char(face, b.unicode, FT_LOAD_RENDER), 0) << (int)b.byte;
        const FT_Bitmap &bm = face->glyph->bitmap;
        ASSERT_GT(bm.rows, 0u) << (int)b.byte;
        EXPECT_EQ(font->widths[b.byte], (face->glyph->advance.x + 32) >> 6) << (int)b.byte;
        int left = 10 + face->glyph->bitmap_left, top = 30 - face->glyph->bitmap_top;
        int differ = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                int gx = x - left, gy = y - top;
                int cover = gx >= 0 && gy >= 0 && gx < (int)bm.width && gy < (int)bm.rows
                                ? bm.buffer[gy * bm.pitch + gx]
                                : 0;
                uint4 p = at(x, y);
                if ((cover == 0 && p != 0xFFFFFF) || (cover >= 192 && HXRGB_green(p) >= 0x80))
                    differ++;
            }
        EXPECT_EQ(differ, 0) << "byte " << (int)b.byte;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST_F(TextTest, TextInTheTransferModes)
{
    // Over its background with image: the box from ascent to descent takes the background.
    clear(0x00FF00);
    pen(0x000000, 3);
    screen->setbackground(rgb(0xFFFF00));
    screen->drawtext(5, 30, "a", 1, font, true);
    EXPECT_EQ(at(5, 30 - font->ascent), 0xFFFF00u);
    EXPECT_EQ(at(4, 30), 0x00FF00u);
    // Inverted twice the text leaves nothing behind.
    clear(0x3366CC);
    pen(0x000000, 3);
    HXS_drawtext(screen->getport(), font, 5, 30, "Wave", 4, HXM_SRCXOR, false);
    Drawn once = drawn(0x3366CC);
    EXPECT_GT(once.count, 0);
    for (int y = once.top; y <= once.bottom; y++)
        for (int x = once.left; x <= once.right; x++)
            EXPECT_TRUE(at(x, y) == 0x3366CC || at(x, y) == (0x3366CC ^ 0xFFFFFF)) << x << "," << y;
    HXS_drawtext(screen->getport(), font, 5, 30, "Wave", 4, HXM_SRCXOR, false);
    EXPECT_EQ(drawn(0x3366CC).count, 0);
    // The screen's text keeps its own mode whatever the pen's ink: an inverting ink still
    // lays the text over what is there, twice as once.
    pen(0x000000, 6);
    screen->drawtext(5, 30, "Wave", 4, font, false);
    Drawn laid = drawn(0x3366CC);
    screen->drawtext(5, 30, "Wave", 4, font, false);
    EXPECT_EQ(drawn(0x3366CC).count, laid.count);
    EXPECT_GT(laid.count, 0);
    // In colour, smoothed: the stem takes the foreground.
    clear(0xFFFFFF);
    pen(0xFF0000, 7);
    screen->drawtext(5, 30, "l", 1, font, false);
    bool red = false;
    for (int x = 5; x < 9; x++)
        red = red || (HXRGB_red(at(x, 25)) == 0xFF && HXRGB_green(at(x, 25)) < 0x60);
    EXPECT_TRUE(red);
    // Underlined text has a line below the base line as wide as the text.
    HXFontStruct *under = HXS_newfont(HXS_getfnum("Helvetica"), 14, HX_FACE_UNDERLINE);
    clear(0xFFFFFF);
    pen(0x000000, 3);
    screen->drawtext(5, 30, "a a", 3, under, false);
    int w = screen->textwidth(under, "a a", 3);
    for (int x = 5; x < 5 + w; x++)
        EXPECT_EQ(at(x, 31), 0x000000u) << x;
    HXS_freefont(under);
}

} // namespace
