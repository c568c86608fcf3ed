// Pixels at every size, the geometry text, the row scalers and bitmap scaling.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/HXGeometry.h"
#include "foundation/HXPixels.h"
#include "foundation/HXUIDC.h"
#include "raster/HXBitmap.h"

namespace {

typedef std::vector<uint1> Bytes;

// A bitmap over the caller's bytes.
HXBitmap bitmap(Bytes &data, uint2 width, uint2 height, uint1 bpp, uint1 depth,
                uint4 bytesperline)
{
    HXBitmap b;
    memset(&b, 0, sizeof b);
    b.width = width;
    b.height = height;
    b.bits_per_pixel = bpp;
    b.depth = depth;
    b.bytes_per_line = bytesperline;
    b.data = reinterpret_cast<char *>(data.data());
    return b;
}

// A screen 1024 by 768.
class Screen : public HXUIDC {
public:
    uint2 getwidth() override { return 1024; }
    uint2 getheight() override { return 768; }
    void setlayout(uint2 rs, uint2 gs, uint2 bs, uint2 rb, uint2 gb, uint2 bb)
    {
        redshift = rs;
        greenshift = gs;
        blueshift = bs;
        redbits = rb;
        greenbits = gb;
        bluebits = bb;
    }
};

struct ReadCase {
    const char *what;
    uint1 bpp;
    uint1 depth;
    Bytes data;         // one row (and for depth > 1, one row per plane)
    std::vector<uint4> pixels;
};

Bytes word16(uint2 a, uint2 b)
{
    Bytes d(4);
    memcpy(d.data(), &a, 2);
    memcpy(d.data() + 2, &b, 2);
    return d;
}

Bytes word32(uint4 a)
{
    Bytes d(4);
    memcpy(d.data(), &a, 4);
    return d;
}

TEST(Pixels, ReadEverySize)
{
    const std::vector<ReadCase> cases = {
        {"1-bit, most significant bit first", 1, 1, {0xA0}, {1, 0, 1, 0, 0, 0, 0, 0}},
        {"1-bit depth 2: second plane only", 1, 2, {0x00, 0x80}, {1}},
        {"1-bit depth 2: first plane only", 1, 2, {0x80, 0x00}, {2}},
        {"1-bit depth 2: both planes", 1, 2, {0x80, 0x80}, {3}},
        {"2-bit, first pixel in the low bits", 2, 2, {0x1B}, {3, 2, 1, 0}},
        {"4-bit, even pixel in the low nibble", 4, 4, {0x3A}, {0xA, 0x3}},
        {"8-bit", 8, 8, {7, 200}, {7, 200}},
        {"16-bit native words", 16, 16, word16(0x1234, 0xFFFF), {0x1234, 0xFFFF}},
        {"32-bit native words", 32, 32, word32(0x00FF8001), {0x00FF8001}},
    };
    HXUIDC screen;
    for (const ReadCase &c : cases) {
        Bytes data = c.data;
        uint4 planes = c.bpp == 1 ? c.depth : 1;
        HXBitmap b = bitmap(data, (uint2)c.pixels.size(), 1, c.bpp, c.depth,
                            (uint4)data.size() / planes);
        for (size_t x = 0; x < c.pixels.size(); x++)
            EXPECT_EQ(screen.getpixel(&b, (int2)x, 0), c.pixels[x]) << c.what << " x " << x;
    }
}

TEST(Pixels, UnsupportedSizeReadsZeroWithADiagnostic)
{
    Bytes data(4, 0xFF);
    HXBitmap b = bitmap(data, 1, 1, 24, 24, 4);
    HXUIDC screen;
    testing::internal::CaptureStderr();
    EXPECT_EQ(screen.getpixel(&b, 0, 0), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "HXImage: ERROR unsupported depth 24\n");
}

TEST(Pixels, WriteEverySize)
{
    struct WriteCase {
        const char *what;
        uint1 bpp;
        uint1 depth;
        Bytes before;
        int2 x;
        uint4 pixel;
        Bytes after;
    };
    const std::vector<WriteCase> cases = {
        {"1-bit sets the first plane", 1, 2, {0x00, 0x00}, 1, 3, {0x40, 0x00}},
        {"1-bit clears the first plane", 1, 2, {0xFF, 0xFF}, 0, 0, {0x7F, 0xFF}},
        {"2-bit is read only", 2, 2, {0x1B}, 0, 0, {0x1B}},
        {"4-bit is read only", 4, 4, {0x3A}, 1, 0, {0x3A}},
        {"8-bit", 8, 8, {0, 0}, 1, 0x1FF, {0, 0xFF}},
        {"16-bit", 16, 16, {0, 0, 0, 0}, 1, 0xABCD, word16(0, 0xABCD)},
        {"32-bit", 32, 32, {0, 0, 0, 0}, 0, 0xDEADBEEF, word32(0xDEADBEEF)},
        {"outside the bitmap", 8, 8, {1, 2}, 2, 9, {1, 2}},
        {"left of the bitmap", 8, 8, {1, 2}, -1, 9, {1, 2}},
    };
    HXUIDC screen;
    for (const WriteCase &c : cases) {
        Bytes data = c.before;
        uint4 planes = c.bpp == 1 ? c.depth : 1;
        uint2 width = (uint2)(data.size() / planes * 8 / c.bpp);
        HXBitmap b = bitmap(data, width, 1, c.bpp, c.depth, (uint4)data.size() / planes);
        screen.setpixel(&b, c.x, 0, c.pixel);
        EXPECT_EQ(data, c.after) << c.what;
    }
}

TEST(Pixels, ReadOutsideTheBitmapIsZero)
{
    Bytes data = {5, 6};
    HXBitmap b = bitmap(data, 1, 2, 8, 8, 1);
    HXUIDC screen;
    EXPECT_EQ(screen.getpixel(&b, 0, 1), 6u);
    EXPECT_EQ(screen.getpixel(&b, 0, 2), 0u);
    EXPECT_EQ(screen.getpixel(&b, 1, 0), 0u);
    EXPECT_EQ(screen.getpixel(&b, -1, 0), 0u);
}

TEST(Pixels, FixedLayoutIsTheScreens)
{
    Screen screen;
    screen.setlayout(16, 8, 0, 8, 8, 8);
    uint2 v[6];
    screen.getfixed(v[0], v[1], v[2], v[3], v[4], v[5]);
    EXPECT_EQ(std::vector<uint2>(v, v + 6), (std::vector<uint2>{16, 8, 0, 8, 8, 8}));
}

TEST(GeometryText, Position)
{
    struct Case {
        const char *text;
        bool ok;
        HXRectangle after;  // from x 1, y 2, 100 by 50
    };
    const std::vector<Case> cases = {
        {"100x50+10+20", true, {10, 20, 100, 50}},
        {"=300x200", true, {1, 2, 300, 200}},
        {"=640", true, {1, 2, 640, 50}},
        {"x80", true, {1, 2, 100, 80}},
        {"+5-5", true, {5, 713, 100, 50}},
        {"-5+5", true, {919, 5, 100, 50}},
        {"+-5+5", true, {-5, 5, 100, 50}},
        {"+30", true, {30, 2, 100, 50}},
        {"100X60", true, {1, 2, 100, 60}},
        {"100x50+10+20z", false, {10, 20, 100, 50}},
        {"", false, {1, 2, 100, 50}},
        {"X20", false, {1, 2, 100, 50}},
        {"=", false, {1, 2, 100, 50}},
        {"100x", false, {1, 2, 100, 50}},
        {"7xq", false, {1, 2, 7, 50}},
        {"7x+", true, {1, 2, 7, 0}},   // a lone sign reads as 0
    };
    Screen screen;
    for (const Case &c : cases) {
        HXRectangle rect = {1, 2, 100, 50};
        EXPECT_EQ(screen.position(c.text, rect), c.ok) << c.text;
        EXPECT_EQ(rect.x, c.after.x) << c.text;
        EXPECT_EQ(rect.y, c.after.y) << c.text;
        EXPECT_EQ(rect.width, c.after.width) << c.text;
        EXPECT_EQ(rect.height, c.after.height) << c.text;
    }
    HXRectangle rect = {1, 2, 3, 4};
    EXPECT_FALSE(screen.position(nullptr, rect));
}

TEST(GeometryText, ReadInteger)
{
    struct Case {
        const char *text;
        int value;
        size_t used;
    };
    const std::vector<Case> cases = {
        {"123x", 123, 3}, {"-42", -42, 3}, {"+7+", 7, 2}, {"-", 0, 1}, {"x", 0, 0}, {"", 0, 0},
    };
    for (const Case &c : cases) {
        const char *end = nullptr;
        EXPECT_EQ(ReadInteger(c.text, &end), c.value) << c.text;
        EXPECT_EQ((size_t)(end - c.text), c.used) << c.text;
    }
}

struct RowCase {
    Bytes src;
    uint2 dw;
    Bytes dst;
};

TEST(Scalers, Bytes)
{
    const std::vector<RowCase> cases = {
        {{1, 2, 3, 4}, 2, {1, 3}},
        {{1, 2}, 4, {1, 1, 2, 2}},
        {{1, 2, 3}, 4, {1, 2, 2, 3}},
        {{1, 2, 3, 4}, 4, {1, 2, 3, 4}},   // equal widths copy unchanged
        {{1, 2, 3, 4, 5}, 5, {1, 2, 3, 4, 5}},
        {{1, 2, 3, 4, 5}, 3, {1, 3, 5}},
        {{9}, 3, {9, 9, 9}},
        {{1, 2}, 7, {1, 1, 1, 2, 2, 2, 2}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 1, {4}},
        {{}, 3, {0, 0, 0}},                // nothing to repeat: left as it was
    };
    for (const RowCase &c : cases) {
        Bytes out(c.dw + 1, 0);
        const uint1 *end = scaleline8(c.src.data(), out.data(), (uint2)c.src.size(), c.dw);
        EXPECT_EQ(end, c.src.data() + c.src.size());
        EXPECT_EQ(out.back(), 0) << "wrote past the row";
        out.pop_back();
        EXPECT_EQ(out, c.dst) << c.src.size() << " to " << c.dw;
    }
}

TEST(Scalers, Words)
{
    std::vector<uint2> s16 = {0x1111, 0x2222, 0x3333};
    std::vector<uint2> d16(5, 0);
    scaleline16(reinterpret_cast<uint1 *>(s16.data()), reinterpret_cast<uint1 *>(d16.data()), 3,
                4);
    EXPECT_EQ(d16, (std::vector<uint2>{0x1111, 0x2222, 0x2222, 0x3333, 0}));
    std::vector<uint4> s32 = {1, 0xFFFFFFFF, 3, 4};
    std::vector<uint4> d32(3, 0);
    scaleline32(reinterpret_cast<uint1 *>(s32.data()), reinterpret_cast<uint1 *>(d32.data()), 4,
                2);
    EXPECT_EQ(d32, (std::vector<uint4>{1, 3, 0}));
    s32 = {5, 6, 7, 8};
    d32.assign(5, 0);
    scaleline32(reinterpret_cast<uint1 *>(s32.data()), reinterpret_cast<uint1 *>(d32.data()), 4,
                4);
    EXPECT_EQ(d32, (std::vector<uint4>{5, 6, 7, 8, 0}));
}

TEST(Scalers, Bits)
{
    struct BitCase {
        Bytes src;
        uint2 sw;
        uint2 dw;
        Bytes dst;
    };
    const std::vector<BitCase> cases = {
        {{0xA0}, 3, 5, {0x98, 0x00}},                  // 101 -> 10011, low bits 0
        {{0xB2}, 8, 8, {0xB2, 0x00}},                  // unchanged
        {{0xB2, 0xC0}, 10, 10, {0xB2, 0xC0, 0x00}},
        {{0xF0}, 8, 4, {0xC0, 0x00}},                  // every second bit: 1100
        {{0x80}, 1, 12, {0xFF, 0xF0, 0x00}},
        {{0x55}, 8, 16, {0x33, 0x33, 0x00}},           // 01010101 doubled
    };
    for (const BitCase &c : cases) {
        Bytes out(c.dst.size(), 0);
        const uint1 *end = scaleline1(c.src.data(), out.data(), c.sw, c.dw);
        EXPECT_EQ(end, c.src.data() + (c.sw + 7) / 8);
        EXPECT_EQ(out, c.dst) << c.sw << " to " << c.dw;
    }
}

// An 8-bit bitmap whose rows are given; one byte of padding per row.
struct Image {
    Bytes data;
    HXBitmap b;
    Image(uint2 width, uint2 height, uint1 bpp = 8, uint4 bpl = 0)
    {
        if (bpl == 0)
            bpl = (uint4)(width * bpp / 8 + 1);
        data.assign(bpl * height, 0);
        b = bitmap(data, width, height, bpp, bpp, bpl);
    }
    void fill(const std::vector<Bytes> &rows)
    {
        for (size_t y = 0; y < rows.size(); y++)
            memcpy(&data[y * b.bytes_per_line], rows[y].data(), rows[y].size());
    }
    std::vector<Bytes> rows(size_t width) const
    {
        std::vector<Bytes> r;
        for (uint2 y = 0; y < b.height; y++)
            r.push_back(Bytes(data.begin() + y * b.bytes_per_line,
                              data.begin() + y * b.bytes_per_line + width));
        return r;
    }
};

TEST(Scalers, Images)
{
    struct ImageCase {
        const char *what;
        uint2 sw, sh, dw, dh;
        uint1 bpp;
        std::vector<Bytes> src;
        std::vector<Bytes> dst;
        size_t rowbytes;
    };
    const std::vector<ImageCase> cases = {
        {"same size copies every row unchanged", 3, 3, 3, 3, 8,
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 3},
        {"one row to four repeats it", 2, 1, 2, 4, 8, {{1, 2}}, {{1, 2}, {1, 2}, {1, 2}, {1, 2}},
         2},
        {"two rows to four", 1, 2, 1, 4, 8, {{1}, {2}}, {{1}, {1}, {2}, {2}}, 1},
        {"three rows to four", 1, 3, 1, 4, 8, {{1}, {2}, {3}}, {{1}, {2}, {2}, {3}}, 1},
        {"four rows to two keep rows 1 and 3", 2, 4, 1, 2, 8,
         {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {{1}, {5}}, 1},
        {"16-bit doubles both ways", 1, 1, 2, 2, 16, {{1, 2}}, {{1, 2, 1, 2}, {1, 2, 1, 2}}, 4},
        {"2-bit moves whole bytes", 8, 1, 4, 1, 2, {{0x1B, 0xE4}}, {{0x1B}}, 1},
        {"4-bit moves whole bytes", 4, 1, 8, 1, 4, {{0x21, 0x43}}, {{0x21, 0x21, 0x43, 0x43}}, 4},
    };
    HXUIDC screen;
    for (const ImageCase &c : cases) {
        Image src(c.sw, c.sh, c.bpp);
        src.fill(c.src);
        Image dst(c.dw, c.dh, c.bpp);
        screen.scaleimage(&src.b, &dst.b);
        EXPECT_EQ(dst.rows(c.rowbytes), c.dst) << c.what;
    }
}

TEST(Scalers, OtherSizesLeaveTheDestination)
{
    Image src(1, 1, 24, 4);
    src.fill({{1, 2, 3}});
    Image dst(1, 2, 24, 4);
    dst.fill({{9, 9, 9}, {8, 8, 8}});
    HXUIDC screen;
    screen.scaleimage(&src.b, &dst.b);
    EXPECT_EQ(dst.rows(3), (std::vector<Bytes>{{9, 9, 9}, {8, 8, 8}}));
}

} // namespace
