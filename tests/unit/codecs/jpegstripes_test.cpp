// A picture compressed in bands side by side is byte for byte the file cjpeg makes of the
// whole picture: for pictures whose coefficients are long (noise at quality 100, where
// codes of every length and runs of 16 zeros occur), short (flat, where blocks end at once)
// and in between, for heights that end inside an MCU row or on its edge, narrow and odd
// widths, and band counts that do and do not divide the rows.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/HXCodec.h"
#include "codecs/HXJpeg.h"
#include "../images/imagetest.h"

namespace {

using namespace imagetest;

enum class Fill { noise, flat, gradient, edges };

HXBitmap *makepicture(uint2 w, uint2 h, Fill fill)
{
    HXBitmap *b = HXI_newbitmap(32, w, h);
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            uint4 p = 0;
            switch (fill) {
            case Fill::noise: p = (uint4)(seed >> 40); break;
            case Fill::flat: p = 0x336699; break;
            case Fill::gradient: p = (uint4)(x & 255) << 16 | (uint4)(y & 255) << 8 | (uint4)((x + y) / 3 & 255); break;
            case Fill::edges: p = ((x / 5 + y / 7) & 1) != 0 ? 0xFFFFFF : 0x000000; break;
            }
            // The top byte is no part of the colour.
            HXI_row32(b, y)[x] = p | (uint4)(seed >> 56) << 24;
        }
    return b;
}

std::string cjpeg(const HXBitmap *b, uint2 quality, const TempDir &dir)
{
    std::string head = "P6\n" + std::to_string(b->width) + " " + std::to_string(b->height) + "\n255\n";
    std::string ppm = head;
    for (uint2 y = 0; y < b->height; y++)
        for (uint2 x = 0; x < b->width; x++) {
            uint4 p = HXI_row32(b, y)[x];
            ppm += {(char)(p >> 16), (char)(p >> 8), (char)p};
        }
    std::string path = dir.file("in.ppm");
    std::ofstream(path, std::ios::binary).write(ppm.data(), (std::streamsize)ppm.size());
    return run("cjpeg -quality " + std::to_string(quality) + " -baseline " + quote(path));
}

TEST(JPEGStripes, AreTheWholePicturesFile)
{
    const struct {
        uint2 width, height;
        Fill fill;
        uint2 quality;
        uint4 stripes;
    } cases[] = {
        {301, 200, Fill::noise, 100, 3},   {64, 64, Fill::noise, 100, 2},
        {1, 130, Fill::gradient, 90, 4},   {17, 511, Fill::edges, 100, 8},
        {250, 160, Fill::flat, 100, 5},    {250, 161, Fill::flat, 1, 5},
        {400, 300, Fill::gradient, 75, 8}, {123, 999, Fill::edges, 50, 7},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " fill "
                     + std::to_string((int)c.fill) + " quality " + std::to_string(c.quality) + ", "
                     + std::to_string(c.stripes) + " bands");
        HXBitmap *b = makepicture(c.width, c.height, c.fill);
        std::vector<uint1> mine;
        HXImageSink sink(mine);
        EXPECT_TRUE(HXC_jpegstripes(b, c.quality, c.stripes, sink));
        std::string theirs = cjpeg(b, c.quality, dir);
        EXPECT_EQ(std::string(mine.begin(), mine.end()), theirs);
        HXI_freebitmap(b);
    }
}

// Too few MCU rows for two a band: the caller compresses the picture whole.
TEST(JPEGStripes, FewRowsAreLeftWhole)
{
    const struct {
        uint2 height;
        uint4 stripes;
    } cases[] = {{48, 2}, {33, 2}, {100, 4}, {200, 1}};
    for (const auto &c : cases) {
        HXBitmap *b = makepicture(40, c.height, Fill::gradient);
        std::vector<uint1> out;
        HXImageSink sink(out);
        EXPECT_FALSE(HXC_jpegstripes(b, 100, c.stripes, sink)) << c.height;
        EXPECT_EQ(sink.written(), 0u);
        HXI_freebitmap(b);
    }
}

} // namespace
