// Drawing tables compared pixel for pixel with the reference images in tests/data/snapshots.
//
// To make the references again on purpose, run the unit tests with HX_REGENERATE_SNAPSHOTS=1
// (for example: HX_REGENERATE_SNAPSHOTS=1 build-test/tests/hx_unit --gtest_filter='Snapshot*')
// and look at the new images before committing them.
#include <cstdio>
#include <cstdlib>
#include <png.h>

#include "platform/host/HXPng.h"
#include "screentest.h"

namespace {

// Without HX_TEST_DATA the path is relative, so the tests find their images only when run from the
// folder that holds tests/data; "text.png" then becomes tests/data/snapshots/text.png.
std::string datapath(const char *name)
{
    const char *dir = getenv("HX_TEST_DATA");
    return std::string(dir != nullptr ? dir : "tests/data") + "/snapshots/" + name;
}

// The RGB rows of a PNG file; empty when it cannot be read.
std::vector<uint1> readpng(const std::string &path, uint4 &w, uint4 &h)
{
    std::vector<uint1> pixels;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    // On this return w and h keep the caller's values, which is why callers start them at 0.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    // Asking for RGB makes libpng convert whatever the file stores to three bytes a pixel. It has
    // to be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 packs the rows without padding, so pixel (x, y) starts at (y * w + x) * 3.
    // A failed read may leave part of the pixels behind, hence the clear.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        pixels.clear();
        return pixels;
    }
    w = image.width;
    h = image.height;
    return pixels;
}

// Each test draws into a fresh 160 by 120 target and calls compare last, with the name of its
// reference.
class SnapshotTest : public ScreenTest {
protected:
    void SetUp() override { open(32, 160, 120); }
    void compare(const char *name)
    {
        std::string path = datapath(name);
        // In this mode the drawing becomes the new reference and nothing is compared, so a pass
        // says only that the file was written.
        if (getenv("HX_REGENERATE_SNAPSHOTS") != nullptr) {
            ASSERT_TRUE(screen->writepixmappng(target, path.c_str())) << path;
            return;
        }
        // The drawing takes the same way through a file and readpng as the reference, so decoded
        // pixels are compared and not compressed bytes.
        std::string drawnpath = std::string(testing::TempDir()) + name;
        ASSERT_TRUE(screen->writepixmappng(target, drawnpath.c_str()));
        uint4 w = 0, h = 0, dw = 0, dh = 0;
        std::vector<uint1> expected = readpng(path, w, h);
        std::vector<uint1> got = readpng(drawnpath, dw, dh);
        // These checks must stop the test before the loop, which indexes expected by the size of
        // got. A drawing that could not be read has dw 0 and fails on the width.
        ASSERT_FALSE(expected.empty()) << "no reference image " << path;
        ASSERT_EQ(w, dw);
        ASSERT_EQ(h, dh);
        // differ counts bytes, so one wrong pixel can add up to 3; first keeps the earliest
        // offset.
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < got.size(); i++)
            if (got[i] != expected[i] && differ++ == 0)
                first = i;
        // With w 160, byte 1000 belongs to pixel 333, reported as x 13, y 2.
        EXPECT_EQ(differ, 0u) << name << ": first difference at x " << (first / 3) % w << ", y "
                              << first / 3 / w << " (drawn image: " << drawnpath << ")";
        remove(drawnpath.c_str());
    }
};

TEST_F(SnapshotTest, ShapesAndPens)
{
    pen(0x000000, 3, 1);
    for (uint2 w = 1; w <= 5; w++) {
        screen->setlineatts(w, 1, 0, 0);
        screen->drawline(10, (int2)(6 + w * 8), 60, (int2)(10 + w * 8));
    }
    pen(0xCC0000, 3, 2);
    screen->drawrect({70, 6, 30, 20});
    screen->drawroundrect({110, 6, 40, 20}, 8);
    pen(0x0066CC, 3, 1);
    screen->fillarc({70, 34, 30, 30}, 0, 360);
    screen->fillarc({110, 34, 30, 30}, 30, 120);
    screen->drawarc({110, 34, 30, 30}, 180, 270);
    // The points are joined in an order that makes the edges cross, so the image also pins how the
    // overlapped middle is filled.
    HXPoint star[] = {{30, 62}, {40, 92}, {14, 74}, {46, 74}, {20, 92}};
    pen(0x009933, 3, 1);
    screen->fillpolygon(star, 5);
    pen(0x663399, 3, 1);
    screen->setfillstyle(3, nullptr, 0, 0);
    screen->fillrect({70, 72, 30, 20});
    // This shape overlaps the rectangle before it and the one after it, so the order of the calls
    // shows in the image.
    pen(0x000000, 10, 1);
    screen->fillroundrect({60, 80, 60, 30}, 12);
    pen(0xFF9900, 18, 1);
    screen->fillrect({110, 70, 40, 40});
    compare("shapes.png");
}

TEST_F(SnapshotTest, TextInFamiliesAndStyles)
{
    struct Line {
        const char *family;
        uint2 size, face;
        uint4 colour;
    };
    const Line lines[] = {
        {"Helvetica", 12, 0, 0x000000},
        {"Times", 14, HX_FACE_ITALIC, 0x990000},
        {"Courier", 12, HX_FACE_BOLD, 0x003399},
        {"Geneva", 12, HX_FACE_UNDERLINE | HX_FACE_CONDENSE, 0x000000},
        {"Helvetica", 18, HX_FACE_OUTLINE, 0x006600},
        {"Times", 16, HX_FACE_SHADOW | HX_FACE_EXTEND, 0x000000},
    };
    int2 y = 16;
    for (const Line &l : lines) {
        HXFontStruct *font = HXS_newfont(HXS_getfnum(l.family), l.size, l.face);
        ASSERT_NE(font, nullptr);
        pen(l.colour, 3);
        // The length 11 counts bytes: nine for the name and its space, two for the characters
        // above 0x7F.
        screen->drawtext(4, y, "Halvorix \x8A\x9F", 11, font, false);
        // The step depends on the font: ascent 11 and descent 3 would move y from 16 to 32. The
        // metrics are read before the font is freed.
        y = (int2)(y + font->ascent + font->descent + 2);
        HXS_freefont(font);
    }
    compare("text.png");
}

TEST(ScreenSnapshot, TheCompositedScreenAsPNG)
{
    for (uint2 depth : {8, 16, 32}) {
        TestScreen s(depth);
        s.open();
        s.setdest(s.getroot(), 0);
        HXColor red = rgb(0xFF0000);
        s.alloccolor(red, true);
        s.setforeground(red);
        s.fillrect({10, 20, 5, 5});
        std::string path = std::string(testing::TempDir()) + "screen.png";
        ASSERT_TRUE(s.writescreenpng(path.c_str()));
        uint4 w = 0, h = 0;
        std::vector<uint1> px = readpng(path, w, h);
        remove(path.c_str());
        // An unreadable file leaves w at 0 and stops here, before px is indexed.
        ASSERT_EQ(w, HX_SCREEN_WIDTH);
        ASSERT_EQ(h, HX_SCREEN_HEIGHT);
        // Pixel (12, 22) is the middle of the square, which covers x 10 to 14 and y 20 to 24;
        // px[0] is in the corner outside it.
        size_t at = ((size_t)22 * w + 12) * 3;
        EXPECT_EQ(px[at], 255) << depth;
        EXPECT_EQ(px[at + 1], 0) << depth;
        EXPECT_EQ(px[0], 0) << depth;
        // A pixmap the screen does not hold, or a file that cannot be made, is refused.
        drawable foreign = {DC_PIXMAP, 0, nullptr, nullptr};
        EXPECT_FALSE(s.writepixmappng(&foreign, path.c_str()));
        EXPECT_FALSE(s.writescreenpng("/nonexistent-folder/screen.png"));
    }
}

} // namespace
