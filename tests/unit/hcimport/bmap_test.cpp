// The BMAP decoder: every opcode and row delta, the limits of its input and output, the
// picture rectangles, the composed planes, icons and cursors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcbmap.h"
#include "hcimport/HXHcimport.h"
#include "tests/unit/hcimport/hcwriter.h"

namespace {

// A plane's rows as hex, one row a word, separated by spaces.
std::string rows(const HXHcplane &p)
{
    // A plane 32 pixels wide has four bytes to a row and so gives words of eight digits. A plane
    // without rows gives an empty string.
    std::string s;
    static const char digits[] = "0123456789abcdef";
    for (uint4 y = 0; y < p.height; y++) {
        if (y > 0)
            s += ' ';
        for (uint4 x = 0; x < p.rowbytes; x++) {
            s += digits[p.bits[y * p.rowbytes + x] >> 4];
            s += digits[p.bits[y * p.rowbytes + x] & 15];
        }
    }
    return s;
}

// The log after its first line.
std::string logged()
{
    // The import is ended first, and only then is HXhcstat read. A log with no line after the
    // first gives an empty string, which is how a test sees that nothing was reported.
    hc_end();
    std::string log = HXhcstat != nullptr ? HXhcstat : "";
    size_t nl = log.find('\n');
    return nl == std::string::npos ? "" : log.substr(nl + 1);
}

// The decoder keeps its patterns, its log and the highest id in state shared by a whole import, so
// each test begins an import of its own.
class HcBmap : public ::testing::Test {
protected:
    void SetUp() override { hc_begin("test"); }
    void TearDown() override
    {
        delete[] HXhcstat;
        // Cleared after the delete so that no later reader or delete meets the freed log.
        HXhcstat = nullptr;
    }
    // Decodes bare opcodes, without the block header that HXHcbmap::parse reads. The width is in
    // pixels.
    HXHcplane decode(const std::vector<uint1> &data, uint2 width, uint2 height)
    {
        return convert_bitmap(HXHcbytes(data.data(), (uint4)data.size()), width, height);
    }
};

TEST_F(HcBmap, Opcodes)
{
    // Skips come before copies. In the first case 0x10 copies AB, 0x01 skips one byte, and 0x11
    // skips another and then copies CD, giving ab 00 00 cd. Opcodes from 0xA0 carry a count in
    // their low bits: 0xA3 repeats the next opcode three times, 0xC1 copies 8 bytes and 0xE1
    // writes 16 white ones.
    struct {
        const char *what;
        std::vector<uint1> data;
        uint2 height;
        const char *expected;
    } cases[] = {
        {"high nibble copies, low nibble skips", {0x10, 0xAB, 0x01, 0x11, 0xCD}, 1, "ab0000cd"},
        {"a run of copies", {0x40, 1, 2, 3, 4}, 1, "01020304"},
        {"a zero before an opcode is skipped", {0x00, 0x80, 1, 2, 3, 4}, 1, "01020304"},
        {"0x00 0x00 is the opcode 0", {0x00, 0x00, 0x40, 1, 2, 3, 4}, 1, "01020304"},
        {"a row from the input", {0x80, 5, 6, 7, 8}, 1, "05060708"},
        {"the repeat count lasts one row opcode", {0xA3, 0x81, 0x81, 0x40, 1, 2, 3, 4}, 5,
         "00000000 00000000 00000000 00000000 01020304"},
        {"black rows", {0xA2, 0x82, 0x40, 1, 2, 3, 4}, 3, "ffffffff ffffffff 01020304"},
        {"pattern rows advance the pattern", {0xA3, 0x84}, 3, "aaaaaaaa 55555555 aaaaaaaa"},
        {"a stored pattern", {0x83, 0x12, 0x84}, 2, "12121212 55555555"},
        {"copies of the row above", {0x40, 1, 2, 3, 4, 0xA2, 0x85}, 3,
         "01020304 01020304 01020304"},
        {"copies of the row two above", {0x40, 1, 2, 3, 4, 0x40, 5, 6, 7, 8, 0x86}, 3,
         "01020304 05060708 01020304"},
        {"above the first row is white", {0x85, 0x40, 1, 2, 3, 4, 0x86}, 3,
         "00000000 01020304 00000000"},
        {"eight-byte copies", {0xC1, 1, 2, 3, 4, 5, 6, 7, 8}, 2, "01020304 05060708"},
        {"sixteen white bytes", {0xE1, 0x40, 1, 2, 3, 4}, 5,
         "00000000 00000000 00000000 00000000 01020304"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(decode(c.data, 32, c.height)), c.expected) << c.what;
    // None of the cases may log anything, so a plane that is filled exactly is not taken for an
    // overrun.
    EXPECT_EQ(logged(), "");
}

TEST_F(HcBmap, RowDeltas)
{
    // A delta opcode stays in force for the rows after it and is applied by exclusive or when a
    // row is complete. The sideways ones use the bytes already changed: with 0x8F the row 01 02 04
    // 08 becomes 01, 02^01=03, 04^03=07, 08^07=0f. With 0x8D the bit 80 first spreads to ffffffff,
    // and the row above, 0f000000, then turns that into f0ffffff.
    struct {
        const char *what;
        std::vector<uint1> data;
        uint2 height;
        const char *expected;
    } cases[] = {
        {"0x8A: a white row repeats the row above", {0x40, 1, 2, 3, 4, 0x8A, 0x04}, 2,
         "01020304 01020304"},
        {"0x8A: the first row has none above", {0x8A, 0x40, 1, 2, 3, 4}, 1, "01020304"},
        {"0x8B: the row two above", {0x40, 1, 2, 3, 4, 0x40, 5, 6, 7, 8, 0x8B, 0x04}, 3,
         "01020304 05060708 01020304"},
        {"0x8B on the second row meets white", {0x40, 1, 2, 3, 4, 0x8B, 0x40, 5, 6, 7, 8}, 2,
         "01020304 05060708"},
        {"0x88: sixteen pixels", {0x04, 0x88, 0x40, 1, 2, 4, 8}, 2, "00000000 0102050a"},
        {"0x8F: eight pixels", {0x04, 0x8F, 0x40, 1, 2, 4, 8}, 2, "00000000 0103070f"},
        {"0x88 and 0x8F leave the first row", {0x8F, 0x40, 1, 2, 4, 8}, 1, "01020408"},
        {"0x8C: one pixel, the first row too", {0x8C, 0x40, 0x80, 0, 0, 0x01}, 1, "fffffffe"},
        {"0x8C carries into the next byte", {0x8C, 0x40, 0x01, 0, 0x01, 0}, 1, "01fffe00"},
        {"0x8E: two pixels", {0x8E, 0x40, 0x80, 0, 0, 0}, 1, "aaaaaaaa"},
        {"0x8D: one pixel, then the row above", {0x40, 0x0F, 0, 0, 0, 0x8D, 0x40, 0x80, 0, 0, 0},
         2, "0f000000 f0ffffff"},
        // Only the row an opcode ends on gets the delta: the second row is ended inside
        // the 0x40, the third by the last 0x20.
        {"only the row just completed",
         {0x40, 1, 2, 3, 4, 0x8A, 0x20, 9, 9, 0x40, 1, 1, 1, 1, 0x20, 0, 0}, 3,
         "01020304 09090101 08080101"},
    };
    // The log is not checked here, only the rows.
    for (const auto &c : cases)
        EXPECT_EQ(rows(decode(c.data, 32, c.height)), c.expected) << c.what;
}

TEST_F(HcBmap, LimitsOfInputAndOutput)
{
    // The offset in a message counts the bytes already read, the bad opcode included, and lines
    // count from 0: 0x87 is the sixth byte, so it is reported at offset 6. What was decoded before
    // the error stays in the plane. 0xFF writes 31 times 16 bytes, or 124 rows of four, and is
    // refused whole; the 31 black rows still fit in the spare ones, so the first is kept although
    // the overrun is logged.
    struct {
        const char *what;
        std::vector<uint1> data;
        uint2 height;
        const char *expected;
        const char *log;
    } cases[] = {
        {"an unknown opcode ends the plane", {0x40, 1, 2, 3, 4, 0x87, 0x40, 5, 6, 7, 8}, 2,
         "01020304 00000000", "Unknown BMAP opcode 87 at offset 6, line 1"},
        {"0x90 to 0x9F too", {0x9A}, 1, "00000000", "Unknown BMAP opcode 9a at offset 1, line 0"},
        {"the data ends inside an opcode", {0x40, 1, 2}, 1, "01020000",
         "Error: ran out of data at offset 3 line 0"},
        {"no data at all", {}, 1, "00000000", "Error: ran out of data at offset 0 line 0"},
        {"a stored pattern without its byte", {0x83}, 1, "00000000",
         "Error: ran out of data at offset 1 line 0"},
        // 496 white bytes from one opcode: past the 64 spare rows of a one-row plane.
        {"one opcode past the spare rows", {0xFF}, 1, "00000000",
         "Error: ran off end of image at offset 1 line 124"},
        {"thirty-one black rows from two bytes", {0xBF, 0x82}, 1, "ffffffff",
         "Error: ran off end of image at offset 2 line 31"},
    };
    for (const auto &c : cases) {
        // Starts the log afresh, so that each case sees only its own message.
        hc_begin("test");
        EXPECT_EQ(rows(decode(c.data, 32, c.height)), c.expected) << c.what;
        EXPECT_EQ(logged(), c.log) << c.what;
    }
    // A width that is not a multiple of 32 still gives whole rows.
    EXPECT_EQ(decode({0x10, 0xFF}, 8, 1).bits.size(), 1u);
    // Rows of no width hold no bytes, however many there are.
    EXPECT_EQ(decode({0x10, 0xFF}, 0, 5).bits.size(), 0u);
}

TEST_F(HcBmap, PictureRectangles)
{
    // A source rectangle is top, left, bottom, right; the expected one is x, y, width, height.
    // Left goes down and right goes up to a multiple of 32: 40 to 100 becomes 32 to 128, a width
    // of 96. A left of -5 goes down to -32, not towards zero.
    struct {
        const char *what;
        hcw::Rect image;
        HXRectangle expected;
    } cases[] = {
        {"left down and width up to 32 pixels", {10, 40, 30, 100}, {32, 10, 96, 20}},
        {"an aligned rectangle", {0, 0, 342, 512}, {0, 0, 512, 342}},
        {"a negative left", {0, -5, 10, 20}, {-32, 0, 64, 10}},
        {"right of left is empty", {0, 100, 10, 40}, {96, 0, 0, 10}},
        {"bottom above top is empty", {30, 0, 10, 32}, {0, 30, 32, 0}},
        {"too large for any card", {0, 0, 9000, 32}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        // The all-zero first rectangle is the mask's, which is why no mask is expected below. The
        // image data does not matter here, since only the rectangle and the presence of a plane
        // are checked.
        hcw::Bytes block = hcw::bmap(3000, {0, 0, 0, 0}, c.image, {}, {0xFF});
        HXHcbmap b;
        ASSERT_EQ(b.parse(HXHcbytes(block.data(), (uint4)block.size())), IO_NORMAL);
        EXPECT_EQ(b.id, 3000u);
        EXPECT_EQ(b.imagerect.x, c.expected.x) << c.what;
        EXPECT_EQ(b.imagerect.y, c.expected.y) << c.what;
        EXPECT_EQ(b.imagerect.width, c.expected.width) << c.what;
        EXPECT_EQ(b.imagerect.height, c.expected.height) << c.what;
        // A plane is made only when neither side is zero.
        EXPECT_EQ(b.image != nullptr, c.expected.width != 0 && c.expected.height != 0) << c.what;
        EXPECT_EQ(b.mask, nullptr);
    }
    // Parsing also records the highest id met, which the shared import state keeps after the
    // bitmaps are gone.
    EXPECT_EQ(HXhcstate.highest, 3000u);
}

TEST_F(HcBmap, FormatOneKeepsItsFieldsEarlier)
{
    // The version has to be set before parse, which takes the layout from the import state. The
    // last argument of hcw::bmap writes the block in the same format.
    HXhcstate.version = 1;
    hcw::Bytes block = hcw::bmap(7, {0, 0, 2, 32}, {0, 0, 2, 32}, {0x82}, {0xA2, 0x82}, 1);
    HXHcbmap b;
    ASSERT_EQ(b.parse(HXHcbytes(block.data(), (uint4)block.size())), IO_NORMAL);
    ASSERT_NE(b.mask, nullptr);
    ASSERT_NE(b.image, nullptr);
    // The mask's data has one black row for a height of two, so the second stays white. The image
    // repeats its black row, and the difference shows that each plane got its own data.
    EXPECT_EQ(rows(*b.mask), "ffffffff 00000000");
    EXPECT_EQ(rows(*b.image), "ffffffff ffffffff");
}

TEST_F(HcBmap, ComposedPlanes)
{
    // Without a mask: one colour, each black pixel opaque, each white one transparent.
    hcw::Bytes plain = hcw::bmap(1, {0, 0, 0, 0}, {0, 0, 1, 32}, {}, {0x40, 0xF0, 0, 0, 0x0F});
    HXHcbmap one;
    ASSERT_EQ(one.parse(HXHcbytes(plain.data(), (uint4)plain.size())), IO_NORMAL);
    HXHcplane black, opaque, white;
    HXRectangle rect;
    // The answer is the number of colours: 1 for black alone, 2 when a mask adds white, and 0 when
    // there is no picture.
    EXPECT_EQ(one.compose(black, opaque, white, rect), 1);
    EXPECT_EQ(rows(black), "f000000f");
    EXPECT_EQ(rows(opaque), "f000000f");

    // With one: the planes laid into the union of their rectangles, the mask over every
    // black pixel, and white where the mask alone is set.
    hcw::Bytes masked = hcw::bmap(2, {0, 32, 1, 64}, {1, 0, 2, 64},
                                  {0x82}, {0x80, 0x0F, 0, 0, 0, 0xF0, 0, 0, 0x01});
    // The mask covers only the right half of row 0 and the image all of row 1, so neither plane
    // fills the union and both must be moved to their places in it.
    HXHcbmap two;
    ASSERT_EQ(two.parse(HXHcbytes(masked.data(), (uint4)masked.size())), IO_NORMAL);
    EXPECT_EQ(two.compose(black, opaque, white, rect), 2);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 64);
    EXPECT_EQ(rect.height, 2);
    // Row 0 is white because the image begins one row down.
    EXPECT_EQ(rows(black), "0000000000000000 0f000000f0000001");
    // Opaque is the mask or black: the mask supplies row 0 and the image's black pixels supply row
    // 1, where there is no mask.
    EXPECT_EQ(rows(opaque), "00000000ffffffff 0f000000f0000001");
    EXPECT_EQ(rows(white), "00000000ffffffff 0000000000000000");

    HXHcbmap none;
    EXPECT_EQ(none.compose(black, opaque, white, rect), 0);
}

TEST_F(HcBmap, IconsAndCursorsTakeTheirPlaces)
{
    // An icon is 32 rows of four bytes. Each byte holds its own index, so finding 127 in the last
    // place shows that the data was taken to its end and in order.
    std::vector<uint1> data(128);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint1)i;
    struct Placed {
        int2 x, y;
    };
    std::vector<Placed> places;
    // Seventeen icons are one more than a row of 512 pixels holds at 32 each: the sixteenth stands
    // at x 480, and the next starts a second row at y 32.
    for (int n = 0; n < 17; n++) {
        HXHcbmap b;
        b.icon(3000 + n, nullptr, HXHcbytes(data.data(), 128));
        places.push_back({b.imagerect.x, b.imagerect.y});
        EXPECT_EQ(b.imagerect.width, 32);
        EXPECT_EQ(b.imagerect.height, 32);
        ASSERT_NE(b.image, nullptr);
        EXPECT_EQ(b.image->bits[127], 127);
    }
    EXPECT_EQ(places[1].x, 32);
    EXPECT_EQ(places[15].x, 480);
    EXPECT_EQ(places[15].y, 0);
    EXPECT_EQ(places[16].x, 0);
    EXPECT_EQ(places[16].y, 32);

    // A cursor: image, mask, then the hot spot, vertical first. A short resource is
    // white where it has no bytes.
    std::vector<uint1> curs(68, 0);
    // Image and mask are 16 rows of two bytes each, so the mask begins at byte 32 and the hot spot
    // at byte 64. Its two numbers have the high byte first, which puts the small values 5 and 9 in
    // bytes 65 and 67.
    curs[0] = 0x80;
    curs[32] = 0xC0;
    curs[65] = 5;
    curs[67] = 9;
    HXHcbmap c;
    c.cursor(128, strclone("arrow"), HXHcbytes(curs.data(), 68));
    EXPECT_STREQ(c.name, "arrow");
    EXPECT_EQ(c.image->rowbytes, 2u);
    EXPECT_EQ(c.image->bits[0], 0x80);
    EXPECT_EQ(c.mask->bits[0], 0xC0);
    EXPECT_EQ(c.hotx, 9);
    EXPECT_EQ(c.hoty, 5);
    HXHcbmap shortone;
    // Thirty-three bytes are the whole image and one byte of the mask. The rest of the mask is
    // white, and the hot spot falls back to 0.
    shortone.cursor(129, nullptr, HXHcbytes(curs.data(), 33));
    EXPECT_EQ(shortone.mask->bits[0], 0xC0);
    EXPECT_EQ(shortone.mask->bits[1], 0);
    EXPECT_EQ(shortone.hotx, 0);
}

TEST_F(HcBmap, PatternsStartAgainWithEachImport)
{
    // Stores 0x12 as the pattern of row 0 and fills that row with it.
    EXPECT_EQ(rows(decode({0x83, 0x12}, 32, 1)), "12121212");
    // The stored pattern carries to the next picture of the import...
    EXPECT_EQ(rows(decode({0xA8, 0x84}, 32, 8)),
              "12121212 55555555 aaaaaaaa 55555555 aaaaaaaa 55555555 aaaaaaaa 55555555");
    // ...and not to the next import.
    hc_begin("another");
    // Row 0 is back to the starting pattern aa, so hc_begin has undone the 0x12.
    EXPECT_EQ(rows(decode({0x84}, 32, 1)), "aaaaaaaa");
}

} // namespace
