// The stored form: the run-length codes byte for byte, decoders that never write past
// their destination, the planes, and compress and decompress over every index width.
#include <cstring>

#include "codecs/HXRunLength.h"
#include "foundation/HXUIDC.h"
#include "imagetest.h"

namespace {

typedef std::vector<uint1> Bytes;

// The codes these cases pin down: a count byte holds the length in its low seven bits, and its
// high bit tells a run from a literal. 0x82, 5 is the byte 5 twice, and 0x03 is followed by three
// bytes taken as they are.
struct RunCase {
    Bytes input;
    Bytes encoded;
};

Bytes repeat(uint1 b, size_t n) { return Bytes(n, b); }

TEST(RunCodes, BytesEncode)
{
    // Two equal bytes are enough for a run: in 1, 2, 2 the literal ends after the 1 and the pair
    // becomes 0x82, 2. Empty input gives empty output, without even a count byte.
    const RunCase cases[] = {
        {{}, {}},
        {{7}, {0x01, 7}},
        {{1, 2, 2}, {0x01, 1, 0x82, 2}},
        {{1, 2, 3}, {0x03, 1, 2, 3}},
        {{5, 5}, {0x82, 5}},
        {{0, 0, 0, 0}, {0x84, 0}},
        {{0x80, 0, 0, 0}, {0x01, 0x80, 0x83, 0}},
        // A run stops at 127; the single byte left is a literal of its own.
        {repeat(9, 128), {0xFF, 9, 0x01, 9}},
        {repeat(9, 254), {0xFF, 9, 0xFF, 9}},
    };
    for (const RunCase &c : cases) {
        Bytes out;
        HXC_runencode(c.input.data(), (uint4)c.input.size(), out);
        EXPECT_EQ(out, c.encoded) << "input of " << c.input.size();
        // The four spare bytes give the empty case a real buffer to decode into. The decoder is
        // told only the input's length, and its return value is the number of bytes written.
        Bytes back(c.input.size() + 4, 0xEE);
        EXPECT_EQ(HXC_rundecode(out.data(), (uint4)out.size(), back.data(),
                                          (uint4)c.input.size()),
                  c.input.size());
        EXPECT_TRUE(std::equal(c.input.begin(), c.input.end(), back.begin()));
    }
    // A literal stops at 127 bytes too.
    Bytes ramp(300);
    // Neighbours differ by 7 modulo 256, so no run can form and the encoder has to use literals
    // throughout.
    for (size_t i = 0; i < ramp.size(); i++)
        ramp[i] = (uint1)(i * 7);
    Bytes out;
    HXC_runencode(ramp.data(), (uint4)ramp.size(), out);
    // 300 bytes split into literals of 127, 127 and 46, each with one count byte, hence 303. A
    // full literal takes 128 bytes, which puts the count bytes at 0, 128 and 256.
    EXPECT_EQ(out.size(), 303u);
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[128], 127);
    EXPECT_EQ(out[256], 300 - 254);
}

// Damaged streams: runs and literals longer than the destination or than the input.
TEST(RunCodes, DecodersStayInside)
{
    // The room is the limit handed to the decoder, and written is the count it must return after
    // clipping to both the room and the bytes left in the stream.
    struct Damaged {
        Bytes stream;
        uint4 room;
        uint4 written;
    };
    // In the fourth stream the empty literal uses up only its count byte, while the empty run also
    // uses up its value 9. Decoding then goes on in step with the literal 3, 4, which gives the 2
    // bytes written.
    const Damaged cases[] = {
        {{0xFF, 1}, 4, 4},             // a run of 127 into 4 bytes
        {{0x7F, 1, 2}, 8, 2},          // a literal of 127 with 2 bytes left
        {{0x85}, 8, 0},                // a run without its byte
        {{0x00, 0x80, 9, 0x02, 3, 4}, 8, 2}, // empty literal, empty run
        {{}, 8, 0},
    };
    for (const Damaged &c : cases) {
        // The 16 bytes after the room keep the value 0xEE unless the decoder oversteps, so the
        // loop below detects an overrun that stays within them.
        Bytes dest(c.room + 16, 0xEE);
        EXPECT_EQ(HXC_rundecode(c.stream.data(), (uint4)c.stream.size(), dest.data(), c.room),
                  c.written);
        for (size_t i = c.room; i < dest.size(); i++)
            ASSERT_EQ(dest[i], 0xEE) << "written past the end";
    }
    std::vector<uint4> words(4 + 8, 0xEEEEEEEE);
    // Here the counts are in words of four bytes. The run of 127 is cut to the 4 words of room.
    // The literal has 6 bytes left, enough for one whole word, and the 2 over are dropped. The
    // last run has only half its word and writes nothing.
    const Bytes damagedwords[] = {{0xFF, 1, 2, 3, 4}, {0x7F, 1, 2, 3, 4, 5, 6}, {0x83, 1, 2}};
    const uint4 wordswritten[] = {4, 1, 0};
    for (size_t k = 0; k < 3; k++) {
        std::fill(words.begin(), words.end(), 0xEEEEEEEE);
        EXPECT_EQ(HXC_truedecode(damagedwords[k].data(), (uint4)damagedwords[k].size(),
                                           words.data(), 4),
                  wordswritten[k]);
        for (size_t i = 4; i < words.size(); i++)
            ASSERT_EQ(words[i], 0xEEEEEEEEu);
    }
}

TEST(RunCodes, WordsEncode)
{
    struct WordCase {
        std::vector<uint4> words;
        Bytes encoded;
    };
    // Words are stored high byte first, so A becomes 0, 0x11, 0x22, 0x33 whatever the byte order
    // of the machine.
    const uint4 A = 0x00112233, B = 0x00445566, C = 0x00778899;
    // Unlike the byte encoder, which puts 1, 2, 3 in one literal, the word encoder gives three
    // different words as a literal of two and a literal of one. The expected bytes hold it to
    // exactly that split.
    const WordCase cases[] = {
        {{A, B, C}, {0x02, 0, 0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0x01, 0, 0x77, 0x88, 0x99}},
        {{A}, {0x01, 0, 0x11, 0x22, 0x33}},
        {{A, A, A, B}, {0x83, 0, 0x11, 0x22, 0x33, 0x01, 0, 0x44, 0x55, 0x66}},
    };
    for (const WordCase &c : cases) {
        Bytes out;
        HXC_trueencode(c.words.data(), (uint4)c.words.size(), out);
        EXPECT_EQ(out, c.encoded);
        std::vector<uint4> back(c.words.size());
        EXPECT_EQ(HXC_truedecode(out.data(), (uint4)out.size(), back.data(), (uint4)back.size()),
                  c.words.size());
        EXPECT_EQ(back, c.words);
    }
}

// A bitmap of 32-bit indices (or pixels) from rows of values.
HXBitmap *bitmapof(uint2 w, uint2 h, const std::vector<uint4> &values)
{
    // The caller owns the bitmap and releases it with HXI_freebitmap. The values run row by row
    // and must number at least w * h.
    HXBitmap *b = HXI_newbitmap(32, w, h);
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++)
            HXI_row32(b, y)[x] = values[(size_t)y * w + x];
    return b;
}

void setcolors(HXImagedata &image, size_t n)
{
    image.colors.assign(n, HXColor{});
    for (size_t i = 0; i < n; i++) {
        // Multiplying by 257 repeats an 8-bit level in both bytes of the 16-bit component, so 255
        // becomes 0xFFFF and colour 1 has red 37 * 257 = 0x2525. Blue falls by one level for each
        // index, so up to 256 colours all differ and a wrong index shows up as a wrong colour.
        image.colors[i].red = (uint2)((i * 37 & 255) * 257);
        image.colors[i].green = (uint2)((i * 91 & 255) * 257);
        image.colors[i].blue = (uint2)((255 - i) * 257);
    }
}

TEST(StoredForm, ThreeColourPlanes)
{
    HXImagedata image;
    setcolors(image, 3);
    HXBitmap *b = bitmapof(1, 1, {1});
    ASSERT_TRUE(image.compress(b, HXI_PAINT_RLE));
    HXI_freebitmap(b);
    ASSERT_EQ(image.blocks.size(), 3u);
    // Each block decodes to four bytes, because the single pixel's row is padded to 32 bits. Index
    // 1 sets one bit, in the second block, and the leftmost pixel is the high bit, 0x80.
    EXPECT_EQ(image.blocks[0], (Bytes{0x84, 0}));
    EXPECT_EQ(image.blocks[1], (Bytes{0x01, 0x80, 0x83, 0}));
    EXPECT_EQ(image.blocks[2], (Bytes{0x84, 0}));
    EXPECT_EQ(image.colorslots, 7);
    EXPECT_TRUE(image.maskdata.empty());
    EXPECT_EQ(image.flags & HXI_PAD, 4u);
}

TEST(StoredForm, TwelveColoursPackTwoToAByte)
{
    HXImagedata image;
    setcolors(image, 12);
    HXBitmap *b = bitmapof(3, 1, {1, 2, 3});
    ASSERT_TRUE(image.compress(b, HXI_PAINT_RLE));
    HXI_freebitmap(b);
    ASSERT_EQ(image.blocks.size(), 1u);
    // The first pixel of a pair goes in the low four bits: 1 and 2 give 0x21. The third pixel has
    // no partner, so its high half stays zero. The row is 2 bytes long, without the padding the
    // planes have.
    EXPECT_EQ(image.blocks[0], (Bytes{0x02, 0x21, 0x03}));
}

// The index width read back depends on the colour count and the extra-colour flag.
TEST(StoredForm, IndexWidths)
{
    struct Width {
        size_t colors;
        bool extra;
        Bytes block;     // 2 pixels, indices 1 and 2
    };
    // Sixteen colours fit in four bits, and more take a byte. The extra-colour flag moves to the
    // next width up, so 16 colours are read as bytes and 256 as two bytes, high byte first.
    const Width cases[] = {
        {16, false, {0x01, 0x21}},
        {16, true, {0x02, 1, 2}},
        {255, false, {0x02, 1, 2}},
        {256, false, {0x02, 1, 2}},
        {256, true, {0x04, 0, 1, 0, 2}},
    };
    for (const Width &c : cases) {
        HXImagedata image;
        setcolors(image, c.colors);
        image.flags = c.extra ? HXI_EXTRA_COLOR : 0;
        // The blocks are written by hand and compress is not called, so the size has to be set
        // here before decompress can lay out the pixels.
        image.pixwidth = 2;
        image.pixheight = 1;
        image.blocks = {c.block};
        ASSERT_TRUE(image.decompress());
        EXPECT_EQ(HXI_row32(image.frames[0].image, 0)[0], image.colorrgb(1)) << c.colors;
        EXPECT_EQ(HXI_row32(image.frames[0].image, 0)[1], image.colorrgb(2)) << c.colors;
    }
    // compress clears the flag and writes the narrower width.
    HXImagedata image;
    setcolors(image, 16);
    // If the flag survived compress, the packed byte 0x21 would be read back as one 8-bit index
    // instead of the two indices 1 and 2.
    image.flags = HXI_EXTRA_COLOR;
    HXBitmap *b = bitmapof(2, 1, {1, 2});
    ASSERT_TRUE(image.compress(b, HXI_PAINT_RLE));
    HXI_freebitmap(b);
    EXPECT_EQ(image.flags & HXI_EXTRA_COLOR, 0u);
    EXPECT_EQ(image.blocks[0], (Bytes{0x01, 0x21}));
}

// Every colour count and several row paddings, with and without a mask: decompress gives
// back the colours of the indices, and pixels outside the mask are transparent.
TEST(StoredForm, RoundTrips)
{
    // The counts sit on both sides of the width changes, such as 16 and 17 or 256 and 300, and 0
    // has no colours at all. The widths around 32 do the same for the row padding: a plane row of
    // 33 pixels needs a second 32-bit unit.
    const size_t counts[] = {0, 1, 2, 8, 9, 16, 17, 255, 256, 300};
    const uint2 widths[] = {1, 31, 32, 33, 37};
    for (size_t n : counts)
        for (uint2 w : widths)
            for (int masked = 0; masked < 2; masked++) {
                uint2 h = 3;
                HXImagedata image;
                bool truecolor = n > 256;
                if (truecolor)
                    image.flags |= HXI_TRUE_COLOR;
                else
                    setcolors(image, n);
                std::vector<uint4> values((size_t)w * h);
                // True-colour values are packed pixels kept to 24 bits; the others are indices
                // below n. With n = 9 they run 0, 5, 1, 6, 2. Zero colours is a case of its own,
                // since the modulo would divide by zero.
                for (size_t i = 0; i < values.size(); i++)
                    values[i] = truecolor ? (uint4)(i * 0x10203) & 0xFFFFFF
                                : n == 0  ? 0
                                          : (uint4)((i * 5) % n);
                if (masked) {
                    image.maskimage = HXI_newbitmap(1, w, h);
                    for (uint2 y = 0; y < h; y++)
                        for (uint2 x = 0; x < w; x++)
                            HXI_setbit(image.maskimage, x, y, (x + y) % 3 != 0);
                }
                HXBitmap *b = bitmapof(w, h, values);
                ASSERT_TRUE(image.compress(b, HXI_PAINT_RLE));
                // The source goes before decompress is called, so the pixels compared below can
                // come only from what the image itself holds.
                HXI_freebitmap(b);
                // With no colours compress succeeds but stores nothing, and decompress then
                // reports failure. There is no frame to compare, so the loop moves on.
                if (n == 0 && !truecolor) {
                    EXPECT_TRUE(image.blocks.empty());
                    EXPECT_FALSE(image.decompress());
                    continue;
                }
                ASSERT_TRUE(image.decompress()) << n << " colours, width " << w;
                const HXImageFrame &f = image.frames[0];
                ASSERT_EQ(f.mask != nullptr, masked == 1);
                for (uint2 y = 0; y < h; y++)
                    for (uint2 x = 0; x < w; x++) {
                        bool opaque = !masked || (x + y) % 3 != 0;
                        if (masked) {
                            ASSERT_EQ(HXI_getbit(f.mask, x, y), opaque);
                        }
                        // The colour under a masked pixel is left open; only its mask bit is
                        // checked.
                        if (!opaque)
                            continue;
                        uint4 v = values[(size_t)y * w + x];
                        ASSERT_EQ(HXI_row32(f.image, y)[x], truecolor ? v : image.colorrgb(v))
                            << n << " colours, width " << w << " at " << x << "," << y;
                    }
            }
}

// The stored form of a record may lie: blocks too short, too long or missing.
TEST(StoredForm, DamagedBlocksDecodeInside)
{
    // One count for each kind of pixel data: planes, four-bit indices, byte indices and true
    // colour.
    const size_t counts[] = {3, 12, 100, 300};
    for (size_t n : counts) {
        HXImagedata image;
        if (n > 256)
            image.flags = HXI_TRUE_COLOR;
        else
            setcolors(image, n);
        image.pixwidth = 40;
        image.pixheight = 30;
        // The first block yields at most 129 bytes, or 127 words as true colour, far short of 40
        // by 30 pixels. The second is a literal with no data, and the planes also lack their third
        // block. Decompress must still succeed on such data; only an empty block list makes it
        // fail.
        image.blocks = {Bytes{0xFF, 1, 2, 3, 4}, Bytes{0x7F}};
        image.maskdata = Bytes{0xFF, 0xFF};
        EXPECT_TRUE(image.decompress());
        image.blocks.clear();
        EXPECT_FALSE(image.decompress());
    }
    HXImagedata huge;
    huge.flags = HXI_TRUE_COLOR;
    // 65535 * 65535 pixels just fit in 32 bits, but at four bytes each they come to about 17 GB,
    // so a byte size kept in 32 bits would wrap. Decompress has to refuse the image, whose block
    // holds a single pixel.
    huge.pixwidth = huge.pixheight = 65535;
    huge.blocks = {Bytes{0x81, 0, 0, 0, 0}};
    EXPECT_FALSE(huge.decompress());
}

// Pixel counting: first appearance order, masked pixels left out, true colour past 256.
TEST(StoredForm, CountColors)
{
    HXImagedata image;
    HXBitmap *b = bitmapof(4, 1, {0x00FF0000, 0x0000FF00, 0x00FF0000, 0x000000FF});
    image.countcolors(b, true);
    ASSERT_EQ(image.colors.size(), 3u);
    EXPECT_EQ(image.colors[0].red, 0xFFFF);
    EXPECT_EQ(image.colors[1].green, 0xFFFF);
    // Counting rewrites the bitmap in place, from packed colours to indices into the new table:
    // red, green, red, blue become 0, 1, 0, 2.
    EXPECT_EQ(HXI_row32(b, 0)[2], 0u);
    EXPECT_EQ(HXI_row32(b, 0)[3], 2u);
    EXPECT_EQ(image.colorslots, 7);
    HXI_freebitmap(b);

    std::vector<uint4> many(300);
    for (size_t i = 0; i < many.size(); i++)
        many[i] = (uint4)i * 3;
    b = bitmapof(300, 1, many);
    // The same image is counted again, so the three colours found before must be gone from the
    // table. With 300 different values the pixels stay packed colours, and the last is still 299 *
    // 3 = 897.
    image.countcolors(b, true);
    EXPECT_TRUE(image.flags & HXI_TRUE_COLOR);
    EXPECT_TRUE(image.colors.empty());
    EXPECT_EQ(HXI_row32(b, 0)[299], 897u);
    HXI_freebitmap(b);
}

// The colour cube: levels, carried errors and the shared cube's references.
TEST(ColorCube, RemapAndShare)
{
    HXColorCube cube;
    int2 r = 0, g = 0, b = 0;
    // 100 is level 2 (102), error -2; 200 is level 4 (204), error -4.
    EXPECT_EQ(cube.remapcolor(nullptr, 0x0064C800, r, g, b, true, nullptr), 0x0066CC00u);
    // The levels are 51 apart, and an error is the wanted value minus the level given: 100 - 102 =
    // -2 and 200 - 204 = -4.
    EXPECT_EQ(r, -2);
    EXPECT_EQ(g, -4);
    EXPECT_EQ(b, 0);
    // Without dithering the errors stay as they were.
    int2 r2 = 5, g2 = 5, b2 = 5;
    cube.remapcolor(nullptr, 0x00FFFFFF, r2, g2, b2, false, nullptr);
    EXPECT_EQ(r2, 5);
    // Nearest table entry, the first of equals.
    std::vector<HXColor> table(3, HXColor{});
    table[1].red = table[2].red = 0xFFFF;
    HXColorCube other;
    int2 e1 = 0, e2 = 0, e3 = 0;
    // With a table the result is an index into it, not a packed colour. Entries 1 and 2 are both
    // pure red, so 1 is expected.
    EXPECT_EQ(other.remapcolor(nullptr, 0x00FF0000, e1, e2, e3, false, &table), 1u);

    // The two cubes built directly above do not count as references; only acquire and unref change
    // the number. Each acquire needs its own unref, and the count must be back at zero at the end,
    // because this check relies on starting from zero.
    EXPECT_EQ(HXColorCube::references(), 0);
    HXColorCube *a = HXColorCube::acquire();
    EXPECT_EQ(HXColorCube::acquire(), a);
    EXPECT_EQ(HXColorCube::references(), 2);
    HXUIDC screen;
    HXColorCube::unref(screen);
    HXColorCube::unref(screen);
    EXPECT_EQ(HXColorCube::references(), 0);
}

} // namespace
