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
        std::string path = dir.file("snap.png");
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(file.data(), 1, file.size(), f);
        fclose(f);
        Pixels want = independent(path);
        ASSERT_EQ(want.width, 7);
        ASSERT_EQ(want.height, 5);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                EXPECT_EQ(want.rgba[(size_t)y * 7 + x], 0xFF000000u | (p->getrgb(x, y) & 0xFFFFFF))
                    << "at " << x << "," << y;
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
