// The one PNG writer: the screen's snapshots go through it as opaque RGB files, read back
// by an independent decoder, and a failing output fails the writing.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/HXPng.h"
#include "raster/HXPixmap.h"
#include "screen/HXPng.h"
#include "../images/imagetest.h"

namespace {

using namespace imagetest;

// The pixels the independent decoder reads in a written file.
Pixels readback(const std::vector<uint1> &file, const TempDir &dir)
{
    std::string path = dir.file("written.png");
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        fwrite(file.data(), 1, file.size(), f);
        fclose(f);
    }
    return independent(path);
}

TEST(PngWriter, SnapshotsAreRgbFilesOfThePixmapsColours)
{
    // Depths whose pixels are colours in different ways: direct, 16-bit and a colour table.
    for (uint2 depth : {32, 16, 8}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        std::unique_ptr<HXPixmap> p(HXPixmap::create(7, 5, depth));
        ASSERT_NE(p, nullptr);
        if (depth == 8) {
            std::vector<HXRGB> table;
            for (uint4 i = 0; i < 256; i++)
                table.push_back(HXRGB_make(i, 255 - i, i / 2));
            p->settable(table);
        }
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                p->setrgb(x, y, HXRGB_make((uint4)x * 40, (uint4)y * 60, 200));
        std::vector<uint1> file;
        ASSERT_TRUE(HXS_encodepng(*p, file));
        ASSERT_GT(file.size(), 25u);
        EXPECT_EQ(file[25], 2) << "colour type: RGB";
        TempDir dir;
        Pixels want = readback(file, dir);
        ASSERT_EQ(want.width, 7);
        ASSERT_EQ(want.height, 5);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                EXPECT_EQ(want.rgba[(size_t)y * 7 + x], 0xFF000000u | (p->getrgb(x, y) & 0xFFFFFF))
                    << "at " << x << "," << y;
    }
}

bool tovector(void *to, const void *bytes, uint4 n)
{
    auto *v = (std::vector<uint1> *)to;
    v->insert(v->end(), (const uint1 *)bytes, (const uint1 *)bytes + n);
    return true;
}

// An opaque true-colour picture compressed in bands side by side reads back, by an
// independent decoder, as the pixels it was made of, and compresses about as well as in one
// band: for one-pixel and odd widths, rows longer than the compressor's window (whose
// dictionary then comes from fewer rows than a band has), band counts that do and do not
// divide the rows, noise and a smooth picture.
TEST(PngWriter, BandsReadBackAsThePicture)
{
    const struct {
        uint2 width, height;
        uint4 bands;
        bool noise;
    } cases[] = {{1, 40, 2, true}, {37, 301, 5, true}, {300, 200, 8, false},
                 {12000, 24, 3, false}, {641, 97, 4, true}};
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", "
                     + std::to_string(c.bands) + " bands");
        std::vector<uint4> words((size_t)c.width * c.height);
        uint64_t seed = 12345;
        for (size_t i = 0; i < words.size(); i++) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            uint4 x = (uint4)(i % c.width), y = (uint4)(i / c.width);
            // The top byte is no part of the colour.
            words[i] = (c.noise ? (uint4)(seed >> 40) : (x & 255) << 16 | (y * 3 & 255) << 8 | ((x + y) & 255))
                       | (uint4)(seed >> 56) << 24;
        }
        HXBitmap b = {};
        b.width = c.width;
        b.height = c.height;
        b.depth = b.bits_per_pixel = 32;
        b.bytes_per_line = (uint4)c.width * 4;
        b.data = (char *)words.data();
        HXPngPicture picture;
        picture.image = &b;
        picture.bands = 1;
        std::vector<uint1> whole, banded;
        ASSERT_GT(HXC_writepng(picture, tovector, &whole), 0u);
        picture.bands = c.bands;
        ASSERT_GT(HXC_writepng(picture, tovector, &banded), 0u);
        // Each band ends with a flush and starts a block of its own.
        EXPECT_LT(banded.size(), whole.size() + whole.size() / 50 + 80 * c.bands);
        Pixels want = readback(banded, dir);
        ASSERT_EQ(want.width, c.width);
        ASSERT_EQ(want.height, c.height);
        size_t wrong = 0;
        for (size_t i = 0; i < words.size(); i++)
            wrong += want.rgba[i] != (0xFF000000u | (words[i] & 0xFFFFFF));
        EXPECT_EQ(wrong, 0u);
    }
}

bool refuse(void *, const void *, uint4) { return false; }

TEST(PngWriter, AFailingOutputFailsTheWriting)
{
    std::vector<uint4> words(16, 0x123456);
    HXBitmap b = {};
    b.width = 4;
    b.height = 4;
    b.depth = b.bits_per_pixel = 32;
    b.bytes_per_line = 16;
    b.data = (char *)words.data();
    HXPngPicture picture;
    picture.image = &b;
    EXPECT_EQ(HXC_writepng(picture, refuse, nullptr), 0u);
    std::unique_ptr<HXPixmap> empty(HXPixmap::create(0, 0, 32));
    std::vector<uint1> out;
    if (empty != nullptr) {
        EXPECT_FALSE(HXS_encodepng(*empty, out));
    }
}

} // namespace
