// Colour texts, the name table, the colour map and the dropper.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/HXColors.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXString.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "raster/HXBitmap.h"
#include "script/HXStatement.h"

namespace {

// An empty HXString may hold a null pointer, which std::string must not be given.
std::string text(HXExecPoint &ep)
{
    const HXString &s = ep.getsvalue();
    return std::string(s.getstring() == nullptr ? "" : s.getstring(), s.getlength());
}

std::string lower(std::string s)
{
    // Changes only A to Z, so the order checked with it doesn't depend on the locale.
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + ('a' - 'A'));
    return s;
}

// The channel values are compared only when ok is true; the name is checked in either case.
struct ParseCase {
    std::string text;
    bool ok;
    uint2 red, green, blue;
    bool named;         // the name receives the text (names, "#" forms); else none
};

// Full intensity in 16 bits. An 8-bit level n widens to n * 257, so 255 gives 65535.
const uint2 F = 0xFFFF;

TEST(ColorText, Parse)
{
    // Shorter hex channels fill 16 bits by repeating their digits: 80 becomes 0x8080 and 123
    // becomes 0x1231. Decimal channels are multiplied by 257 and cut to 16 bits, so 256 gives
    // 65792 - 65536 = 256 and -1 gives 0xFEFF. A single number picks a palette entry, held within
    // 1 to 256. Entry 12 lies 11 steps after white in a cube with levels 51 apart and blue
    // changing fastest: blue has reached 0 and green has dropped once, to 204.
    const std::vector<ParseCase> cases = {
        {"#FFF", true, F, F, F, true},
        {"#ffffff", true, F, F, F, true},
        {"#fffffffff", true, F, F, F, true},
        {"#ffffffffffff", true, F, F, F, true},
        {"#f00", true, F, 0, 0, true},
        {"#800000", true, 0x8080, 0, 0, true},
        {"#123456789", true, 0x1231, 0x4564, 0x7897, true},
        {"#123456789abc", true, 0x1234, 0x5678, 0x9ABC, true},
        {"#ff00", false, 0, 0, 0, false},
        {"#gg0000", false, 0, 0, 0, false},
        {"#", false, 0, 0, 0, false},
        {"255,0,0", true, F, 0, 0, false},
        {" 10 , 20 , 30 ", true, 10 * 257, 20 * 257, 30 * 257, false},
        {"256,0,-1", true, 256, 0, 0xFEFF, false},   // out of range, without an error
        {"1,2", false, 0, 0, 0, false},
        {"12", true, F, 204 * 257, 0, false},       // palette entry 12
        {"1", true, F, F, F, false},
        {"0", true, F, F, F, false},                // entry 1
        {"999", true, 0, 0, 0, false},              // entry 256
        {"215", true, 0, 0, 51 * 257, false},       // the cube's last colour
        {"216", true, 238 * 257, 0, 0, false},      // the ramps
        {"235", true, 0, 17 * 257, 0, false},
        {"236", true, 0, 0, 238 * 257, false},
        {"250", true, 136 * 257, 136 * 257, 136 * 257, false},
        {"alice blue", true, 239 * 257, 247 * 257, F, true},
        {"Light Goldenrod Yellow", true, 250 * 257, 250 * 257, 210 * 257, true},
        {"lightgoldenrodyellow", true, 250 * 257, 250 * 257, 210 * 257, true},
        {"LIGHTGOLDENRODYELLOW", true, 250 * 257, 250 * 257, 210 * 257, true},
        {"gray0", true, 21 * 257, 5 * 257, 23 * 257, true},
        {"Gray50", true, 116 * 257, 113 * 257, 112 * 257, true},
        {"gray100", true, F, F, F, true},
        {"Transparent", true, 21 * 257, 5 * 257, 23 * 257, true},
        {"Blue1", true, 21 * 257, 53 * 257, F, true},
        {"red1", true, 246 * 257, 34 * 257, 23 * 257, true},
        {"navy", true, 0, 0, 128 * 257, true},
        {"yellowgreen", true, 154 * 257, 205 * 257, 50 * 257, true},
        {std::string(100, ' ') + "red\t", true, F, 0, 0, true},
        {"no such colour", false, 0, 0, 0, false},
        {"", false, 0, 0, 0, false},
        {std::string("red\0x", 5), false, 0, 0, 0, false},
        {"red4x", false, 0, 0, 0, false},
        {"gray101", false, 0, 0, 0, false},
    };
    HXUIDC screen;
    for (const ParseCase &c : cases) {
        HXColor color = {0, 0, 0, 0, 0, 0};
        // The name goes in as an owned string, so a call that leaves it alone shows up as "old".
        // parsecolor replaces it with a new[] copy or with null, and the caller deletes what it
        // finds.
        char *name = strclone("old");
        // Passing the length keeps "red\0x" five bytes long; cut at the zero it would be the valid
        // name "red".
        HXString s(c.text.data(), (uint4)c.text.size());
        EXPECT_EQ((bool)screen.parsecolor(s, &color, &name), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(color.red, c.red) << c.text;
            EXPECT_EQ(color.green, c.green) << c.text;
            EXPECT_EQ(color.blue, c.blue) << c.text;
        }
        if (c.named) {
            // Must be an ASSERT, because the next line would build a string from the null pointer.
            ASSERT_NE(name, nullptr) << c.text;
            EXPECT_EQ(std::string(name), c.text);
        } else
            EXPECT_EQ(name, nullptr) << c.text;
        delete[] name;
    }
}

TEST(ColorText, FlagsAreTheCallersForNumbers)
{
    HXUIDC screen;
    HXColor color = {0, 0, 0, 0, 0, 0};
    // A null name pointer is allowed. The numeric form sets the channels and leaves flags as the
    // caller had them, while lookupcolor below sets HX_DO_RGB.
    EXPECT_TRUE(screen.parsecolor(HXString("1,2,3"), &color, nullptr));
    EXPECT_EQ(color.flags, 0);
    EXPECT_TRUE(screen.lookupcolor(HXString("#010203"), &color));
    EXPECT_EQ(color.flags, HX_DO_RGB);
}

TEST(ColorNames, TableReadsBackAndStaysSorted)
{
    HXUIDC screen;
    HXExecPoint ep;
    screen.getcolornames(ep);
    std::string all = text(ep);
    ASSERT_FALSE(all.empty());
    EXPECT_NE(all.back(), '\n');
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        size_t eol = all.find('\n', start);
        // For the last name eol is npos, and the huge count that results makes substr take the
        // rest of the text.
        names.push_back(all.substr(start, eol - start));
        if (eol == std::string::npos)
            break;
        start = eol + 1;
    }
    ASSERT_EQ(names.size(), 553u);
    EXPECT_EQ(names.front(), "AliceBlue");
    EXPECT_EQ(names.back(), "YellowGreen");
    int gray0 = 0;
    for (size_t i = 0; i < names.size(); i++) {
        if (names[i] == "Gray0")
            gray0++;
        // Binary search needs the order; every name must find a row of its own name.
        if (i > 0) {
            // Less or equal, not strictly less, since Gray0 stands in the table twice.
            EXPECT_LE(lower(names[i - 1]), lower(names[i])) << names[i - 1] << " " << names[i];
        }
        HXColor color;
        EXPECT_TRUE(screen.lookupcolor(HXString(names[i].c_str()), &color)) << names[i];
    }
    EXPECT_EQ(gray0, 2);
}

// An indexed display of three cells that records what reaches it.
class IndexedScreen : public HXUIDC {
public:
    // The display class getvclass reports. With 3 the map can be read and set; the fixed display
    // test changes it to 4.
    uint2 vclass = 3;
    int queries = 0;
    int stores = 0;
    IndexedScreen()
    {
        ncolors = 3;
        // The arrays the base class works on are made here with new[] and released in the
        // destructor, names first. Names stored by setcolors must therefore be new[] strings or
        // null.
        colors = new HXColor[3];
        colornames = new char *[3];
        allocs = new uint2[3];
        for (int i = 0; i < 3; i++) {
            // The first member is the pixel, then red, green and blue. Cell 1 gets red 0x1000 and
            // green 0x8000, whose high bytes are the 16 and 128 read back in SetAndReadBack.
            colors[i] = {0, (uint2)(i * 0x1000), 0x8000, 0, HX_DO_RGB, 0};
            colornames[i] = nullptr;
            allocs[i] = 0;
        }
        // A cell already in use, to show that setcolors leaves an existing count alone; the cells
        // at 0 have to rise to at least 1.
        allocs[1] = 4;
    }
    ~IndexedScreen() override
    {
        for (int i = 0; i < ncolors; i++)
            delete[] colornames[i];
        delete[] colornames;
        delete[] colors;
        delete[] allocs;
    }
    uint2 getvclass() override { return vclass; }
    void rawquerycolors(HXColor *, uint2 n) override
    {
        EXPECT_EQ(n, 3);
        queries++;
    }
    void rawstorecolors() override { stores++; }
    const HXColor &cell(int i) const { return colors[i]; }
    const char *name(int i) const { return colornames[i]; }
    uint2 uses(int i) const { return allocs[i]; }
};

TEST(ColorMap, SetAndReadBack)
{
    IndexedScreen screen;
    // Three lines for three cells. The empty middle line keeps cell 1's colour: its flags become 0
    // and its name stays null.
    EXPECT_TRUE(screen.setcolors(HXString("red\n\n0,0,255")));
    EXPECT_EQ(screen.queries, 1);
    EXPECT_EQ(screen.stores, 1);
    EXPECT_EQ(screen.cell(0).red, F);
    EXPECT_EQ(screen.cell(0).flags, HX_DO_RGB);
    EXPECT_STREQ(screen.name(0), "red");
    EXPECT_EQ(screen.cell(1).flags, 0);
    EXPECT_EQ(screen.name(1), nullptr);
    EXPECT_EQ(screen.cell(2).blue, F);
    EXPECT_EQ(screen.cell(2).flags, HX_DO_RGB);
    for (int i = 0; i < 3; i++)
        EXPECT_GE(screen.uses(i), 1) << i;   // every cell stays in use
    EXPECT_EQ(screen.uses(1), 4);
    HXExecPoint ep;
    EXPECT_TRUE(screen.getcolors(ep));
    // Each cell ends with a newline, the last one too. A cell with a name gives the name, the
    // others their levels from 0 to 255.
    EXPECT_EQ(text(ep), "red\n16,128,0\n0,0,255\n");
}

TEST(ColorMap, FailingLineKeepsNoNames)
{
    IndexedScreen screen;
    EXPECT_TRUE(screen.setcolors(HXString("blue\ngreen")));
    // The second line fails, so nothing is stored: stores stays at 1 from the first call. The
    // names are dropped for all cells, even "blue" and "green" from the call that succeeded.
    EXPECT_FALSE(screen.setcolors(HXString("white\nno colour\nred")));
    EXPECT_EQ(screen.stores, 1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(screen.name(i), nullptr) << i;
}

TEST(ColorMap, FixedDisplay)
{
    IndexedScreen screen;
    screen.vclass = 4;
    HXExecPoint ep;
    EXPECT_TRUE(screen.getcolors(ep));
    EXPECT_EQ(text(ep), "fixed");
    EXPECT_FALSE(screen.setcolors(HXString("red")));
    // The refusal comes before the display is touched, so neither counter moves.
    EXPECT_EQ(screen.queries + screen.stores, 0);
}

TEST(ColorMap, ParseColorsFillsUpToCount)
{
    HXUIDC screen;
    HXColor cells[3];
    char *names[3] = {strclone("a"), strclone("b"), strclone("c")};
    // Gives every cell known channels and flags, so a cell that was skipped can be told from one
    // that was cleared.
    for (HXColor &c : cells)
        c = {0, 1, 1, 1, HX_DO_RGB, 0};
    // Four lines with a count of 2: the last two lines are ignored without an error.
    EXPECT_TRUE(screen.parsecolors(HXString("black\n1,2,3\nwhite\nred"), cells, names, 2));
    EXPECT_STREQ(names[0], "black");
    EXPECT_EQ(names[1], nullptr);
    EXPECT_EQ(cells[1].red, 257);
    EXPECT_STREQ(names[2], "c");           // beyond the count: untouched
    EXPECT_EQ(cells[2].red, 1);
    // One line with a count of 3: the cells left over get flags 0 and lose their names, and the
    // call still succeeds.
    EXPECT_TRUE(screen.parsecolors(HXString("black"), cells, names, 3));
    EXPECT_EQ(cells[1].flags, 0);          // after the last line
    EXPECT_EQ(cells[2].flags, 0);
    EXPECT_EQ(names[2], nullptr);
    for (char *n : names)
        delete[] n;
}

// A display whose only pixel is 5, which it maps to a grey.
class DropScreen : public HXUIDC {
public:
    // The red channel of each freed colour, enough to tell which paint colour was given up and in
    // what order.
    std::vector<uint4> freed;
    int allocated = 0;
    HXBitmap *getimage(drawable *, int2, int2, uint2 w, uint2 h, Boolean) override
    {
        HXBitmap *b = new HXBitmap;
        // Clears the whole structure first, so members not set below are zero or null.
        memset(b, 0, sizeof *b);
        b->width = w;
        b->height = h;
        b->bits_per_pixel = 8;
        b->depth = 8;
        b->bytes_per_line = 4;
        // Rows take 4 bytes at one byte per pixel, so this image serves widths up to 4.
        // destroyimage frees the data before the structure.
        b->data = new char[4 * h];
        memset(b->data, 5, 4 * h);
        return b;
    }
    void destroyimage(HXBitmap *b) override
    {
        delete[] b->data;
        delete b;
    }
    void querycolor(HXColor &c, Boolean) override
    {
        // Pixel 5 becomes 0x5000 in all three channels, the value the dropper tests look for.
        c.red = c.green = c.blue = (uint2)(c.pixel * 0x1000);
        c.flags = HX_DO_RGB;
    }
    Boolean alloccolor(HXColor &, Boolean) override
    {
        allocated++;
        return true;
    }
    void freecolor(HXColor &c) override { freed.push_back(c.red); }
};

TEST(Dropper, PicksThePixelsColour)
{
    DropScreen screen;
    HXColor c = {0, 0, 0, 0, 0, 0};
    // With a colour to fill, the dropper only reports what it found; nothing is allocated.
    screen.dropper(nullptr, 10, 20, &c);
    EXPECT_EQ(c.pixel, 5u);
    EXPECT_EQ(c.red, 0x5000);
    EXPECT_EQ(screen.allocated, 0);
}

TEST(Dropper, WithoutAColourReplacesAPaintColour)
{
    DropScreen screen;
    // The paint colours and the modifier state are globals, so they are saved here and put back at
    // the end for later tests.
    HXColor pen = HXpencolor;
    HXColor brush = HXbrushcolor;
    HXmodifierstate = 0;
    screen.dropper(nullptr, 0, 0, nullptr);
    EXPECT_EQ(HXpencolor.red, 0x5000);
    EXPECT_EQ(HXbrushcolor.red, brush.red);
    // The command key sends the picked colour to the brush; without it the pen was replaced and
    // the brush kept.
    HXmodifierstate = MS_COMMAND;
    screen.dropper(nullptr, 0, 0, nullptr);
    EXPECT_EQ(HXbrushcolor.red, 0x5000);
    EXPECT_EQ(screen.allocated, 2);
    // Each replacement allocates the new colour and frees the old one: first the pen's, then the
    // brush's.
    EXPECT_EQ(screen.freed, (std::vector<uint4>{pen.red, brush.red}));
    HXmodifierstate = 0;
    HXpencolor = pen;
    HXbrushcolor = brush;
}

} // namespace
