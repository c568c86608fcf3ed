// Drawing tables compared pixel for pixel with the reference images in tests/data/snapshots.
//
// To make the references again on purpose, run the unit tests with HX_REGENERATE_SNAPSHOTS=1
// (for example: HX_REGENERATE_SNAPSHOTS=1 build-test/tests/hx_unit --gtest_filter='Snapshot*')
// and look at the new images before committing them.
#include <cstdio>
#include <cstdlib>
#include <png.h>

#include "screen/HXPng.h"
#include "screentest.h"
#include "tests/unit/snapshot.h"

namespace {

// The drawing tests start from a fresh 160 by 120 screen at depth 32, draw a whole table onto it
// and call compare once at the end, so one differing pixel anywhere fails the test and any change
// to a table needs a new reference image.
class SnapshotTest : public ScreenTest {
protected:
    void SetUp() override { open(32, 160, 120); }
    void compare(const char *name) { comparesnapshot(screen.get(), target, name); }
};

TEST_F(SnapshotTest, ShapesAndPens)
{
    pen(0x000000, 3, 1);
    // Each width gets its own sloping line, 8 pixels below the last: width 1 runs from y 14 to 18,
    // width 5 from 46 to 50.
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
    // The edges cross, so the middle pentagon is enclosed twice and the image also pins the fill
    // rule there.
    HXPoint star[] = {{30, 62}, {40, 92}, {14, 74}, {46, 74}, {20, 92}};
    pen(0x009933, 3, 1);
    screen->fillpolygon(star, 5);
    pen(0x663399, 3, 1);
    screen->setfillstyle(3, nullptr, 0, 0);
    screen->fillrect({70, 72, 30, 20});
    // This shape covers part of the patterned rectangle, and the next one covers its right end, so
    // the drawing order matters.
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
    // The step down comes from each font's own metrics, so a changed ascent or descent moves every
    // later line too.
    int2 y = 16;
    for (const Line &l : lines) {
        HXFontStruct *font = HXS_newfont(HXS_getfnum(l.family), l.size, l.face);
        ASSERT_NE(font, nullptr);
        pen(l.colour, 3);
        // The length counts bytes: nine for the name and space, then two Mac Roman letters, a and
        // u with diaeresis.
        screen->drawtext(4, y, "Halvorix \x8A\x9F", 11, font, false);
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
        // Every depth reuses this path; removing the file keeps an old image from passing for the
        // next one.
        remove(path.c_str());
        ASSERT_EQ(w, HX_SCREEN_WIDTH);
        ASSERT_EQ(h, HX_SCREEN_HEIGHT);
        // Three bytes a pixel, row by row: this is x 12, y 22, the middle of the red square.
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
