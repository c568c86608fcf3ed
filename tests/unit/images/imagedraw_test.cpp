// Images drawn by the screen: each blend level and the alpha plane against the blend
// formula worked out here, the mask, the inks, turned and flipped pictures, a button's
// icon, the hit test and the pattern cache; a reference image of them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "images/HXImage.h"
#include "images/HXPixmaplist.h"
#include "stacks/HXDispatch.h"
#include "tests/unit/objects/modeltest.h"
#include "tests/unit/screen/screentest.h"
#include "tests/unit/snapshot.h"

using namespace modeltest;

namespace {

// Each channel (s * n + d * (256 - n)) >> 8, the ends exact: written out again here.
uint4 mix(uint4 s, uint4 d, int n)
{
    if (n <= 0)
        return d & 0xFFFFFF;
    if (n >= 255)
        return s & 0xFFFFFF;
    uint4 out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((s >> shift) & 255) * n + ((d >> shift) & 255) * (256 - n)) >> 8) << shift;
    return out;
}

class ImageDraw : public Model {
protected:
    TestScreen *screen = nullptr;
    drawable *target = nullptr;

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        screen = new TestScreen(32);
        screen->open();
        HXscreen = screen;
        HXdispatcher = new HXDispatch;
        HXpatterns = new HXPixmaplist;
    }
    void TearDown() override
    {
        if (target != nullptr)
            screen->freepixmap(target);
        delete HXpatterns;
        HXpatterns = nullptr;
        Model::TearDown();
        delete HXdispatcher;
        HXdispatcher = nullptr;
    }
    // A pixmap of one colour, the drawing's destination.
    void ground(uint2 w, uint2 h, uint4 colour)
    {
        if (target != nullptr)
            screen->freepixmap(target);
        target = screen->createpixmap(w, h, 0, false);
        ASSERT_NE(target, nullptr);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                target->pixmap->setrgb(x, y, colour);
        screen->setdest(target, 0);
    }
    uint4 at(int x, int y) { return target->pixmap->getrgb(x, y) & 0xFFFFFF; }
    // A w by h picture at (x, y) of the card whose pixel (i, j) is colour(i, j).
    HXImage *picture(int2 x, int2 y, uint2 w, uint2 h, uint4 (*colour)(int, int))
    {
        HXImage *i = new HXImage;
        i->setid(stack->newid());
        i->setrect({x, y, w, h});
        stack->appendcontrol(i);
        card->newcontrol(i, false);
        HXBitmap *b = HXI_newbitmap(32, w, h);
        for (uint2 j = 0; j < h; j++)
            for (uint2 k = 0; k < w; k++)
                HXI_row32(b, j)[k] = colour(k, j);
        EXPECT_TRUE(i->setpixels(b, nullptr, nullptr));
        return i;
    }
    void set(HXObject *o, Properties which, const std::string &value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value.data(), (uint4)value.size()));
        EXPECT_EQ(o->setprop(0, which, ep, HXString(), HXString(), false), ES_NORMAL)
            << which << " " << value;
    }
    void draw(HXImage *i)
    {
        screen->setclip(i->getrect());
        i->draw(screen, i->getrect());
        screen->clearclip();
    }
};

uint4 orange(int, int)
{
    return 0xF08020;
}

uint4 places(int x, int y)
{
    return (uint4)(x * 40) << 16 | (uint4)(y * 40) << 8 | 0x80;
}

// Each blend level draws the formula's mix of the picture and what lies under it.
TEST_F(ImageDraw, BlendLevelsMixByTheFormula)
{
    ground(120, 10, 0x2060A0);
    std::vector<HXImage *> shown;
    const int levels[] = {0, 1, 25, 50, 75, 99, 100};
    for (int k = 0; k < 7; k++) {
        HXImage *i = picture((int2)(k * 16), 0, 10, 10, orange);
        set(i, P_BLEND_LEVEL, std::to_string(levels[k]));
        draw(i);
        int weight = ((100 - levels[k]) * 255 / 100) & 0xFF;
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++)
                ASSERT_EQ(at(k * 16 + x, y), mix(0xF08020, 0x2060A0, weight))
                    << levels[k] << " at " << x << "," << y;
        // Beside it the ground is as it was.
        EXPECT_EQ(at(k * 16 + 12, 5), 0x2060A0u);
    }
}

// The alpha plane weighs each pixel; with blend ink, the level weighs the alpha too.
TEST_F(ImageDraw, AlphaPlanesWeighEachPixel)
{
    ground(40, 10, 0xFFFFFF);
    for (int k = 0; k < 2; k++) {
        HXImage *i = picture((int2)(k * 20), 0, 4, 1, orange);
        std::string alpha = {(char)0, (char)1, (char)128, (char)255};
        set(i, P_ALPHA_DATA, alpha);
        if (k == 1)
            set(i, P_BLEND_LEVEL, "50");
        draw(i);
        for (int x = 0; x < 4; x++) {
            int a = (uint1)alpha[x];
            int w = k == 0 ? a : 127 * a / 255;
            EXPECT_EQ(at(k * 20 + x, 0), mix(0xF08020, 0xFFFFFF, w)) << k << " " << x;
        }
    }
}

// The mask keeps what lies under its clear bits, also while blending; the noop ink draws
// nothing; the hit test follows the mask only for a point.
TEST_F(ImageDraw, MasksInksAndHits)
{
    ground(40, 10, 0x000000);
    HXImage *i = picture(0, 0, 4, 1, orange);
    set(i, P_MASK_DATA, std::string("\x01\x00\x01\x00", 4));
    draw(i);
    EXPECT_EQ(at(0, 0), 0xF08020u);
    EXPECT_EQ(at(1, 0), 0x000000u);
    EXPECT_TRUE(i->maskrect({0, 0, 1, 1}));
    EXPECT_FALSE(i->maskrect({1, 0, 1, 1}));
    EXPECT_TRUE(i->maskrect({1, 0, 2, 2}));
    EXPECT_FALSE(i->maskrect({30, 0, 1, 1}));
    HXImage *b = picture(10, 0, 4, 1, orange);
    set(b, P_MASK_DATA, std::string("\x00\x01\x00\x01", 4));
    set(b, P_BLEND_LEVEL, "50");
    draw(b);
    EXPECT_EQ(at(10, 0), 0x000000u);
    EXPECT_EQ(at(11, 0), mix(0xF08020, 0, 127));
    HXImage *n = picture(20, 0, 4, 1, orange);
    set(n, P_INK, "noop");
    draw(n);
    EXPECT_EQ(at(20, 0), 0x000000u);
    // Other inks go to the screen as they are.
    HXImage *x = picture(30, 0, 4, 1, orange);
    set(x, P_INK, "notSrcCopy");
    draw(x);
    EXPECT_EQ(at(30, 0), 0x0F7FDFu);
}

// A turned and a flipped picture show their pixels where the turn and the flip take them.
TEST_F(ImageDraw, TurnedAndFlippedPictures)
{
    ground(40, 40, 0xFFFFFF);
    HXImage *t = picture(0, 0, 3, 2, places);
    set(t, P_ANGLE, "90");
    HXRectangle r = t->getrect();
    ASSERT_EQ(r.width, 2);
    ASSERT_EQ(r.height, 3);
    t->setrect({0, 0, 2, 3});
    draw(t);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(at(y, 2 - x), places(x, y)) << x << "," << y;
    HXImage *f = picture(10, 0, 3, 2, places);
    f->selimage();
    f->flipsel(true);
    f->endsel();
    draw(f);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(at(10 + 2 - x, y), places(x, y));
    // Scaled to twice its size, each pixel shows as a square of four.
    HXImage *s = picture(20, 0, 3, 2, places);
    s->setrect({20, 10, 6, 4});
    draw(s);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++)
            EXPECT_EQ(at(20 + x, 10 + y), places(x / 2, y / 2));
}

// A button shows the image its icon names, centred, and forgets it when it goes.
TEST_F(ImageDraw, ButtonsShowTheirIconImages)
{
    ground(60, 40, 0xFFFFFF);
    HXtemplatefield = new HXField;
    HXImage *icon = picture(100, 100, 4, 4, orange);
    HXButton *b = new HXButton;
    b->setid(stack->newid());
    b->setrect({10, 10, 40, 20});
    stack->appendcontrol(b);
    card->newcontrol(b, false);
    set(b, P_SHOW_NAME, "false");
    set(b, P_SHOW_BORDER, "false");
    set(b, P_ICON, std::to_string(icon->getid()));
    b->open();
    screen->setclip(b->getrect());
    b->draw(screen, b->getrect());
    screen->clearclip();
    HXRectangle r = b->getrect();
    int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    EXPECT_EQ(at(cx, cy), 0xF08020u);
    EXPECT_EQ(at(cx - 2, cy - 2), 0xF08020u);
    EXPECT_NE(at(cx - 3, cy), 0xF08020u);
    EXPECT_NE(at(cx + 2, cy), 0xF08020u);
    // The image goes; the button shows no icon any more.
    card->removecontrol(icon, false, false);
    stack->removecontrol(icon);
    delete icon;
    ground(60, 40, 0xFFFFFF);
    screen->setclip(b->getrect());
    b->draw(screen, b->getrect());
    screen->clearclip();
    EXPECT_NE(at(cx, cy), 0xF08020u);
    b->close();
    delete HXtemplatefield;
    HXtemplatefield = nullptr;
}

TEST_F(ImageDraw, PatternsAreSharedByTheirImage)
{
    HXImage *i = picture(0, 0, 8, 8, orange);
    drawable *a = HXpatterns->allocpat(i->getid(), card);
    drawable *b = HXpatterns->allocpat(i->getid(), card);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(HXpatterns->count(), 1u);
    uint2 w, h, d;
    ASSERT_TRUE(screen->getpixmapgeometry(a, w, h, d));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(a->pixmap->getrgb(3, 3) & 0xFFFFFF, 0xF08020u);
    HXpatterns->freepat(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(HXpatterns->count(), 1u);
    HXpatterns->freepat(b);
    EXPECT_EQ(HXpatterns->count(), 0u);
    EXPECT_EQ(HXpatterns->allocpat(9999, card), nullptr);
}

// A snapshot takes the screen's pixels as they show, windows and all, or a window's own.
TEST_F(ImageDraw, SnapshotTakesTheScreensPixels)
{
    drawable *w = screen->HXScreenDC::newwindow({100, 100, 60, 40}, "w", 1, 0);
    ASSERT_NE(w, nullptr);
    screen->openwindow(w, false);
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 60; x++)
            w->pixmap->setrgb(x, y, places(x, y));
    screen->composite();
    const HXPixmap *shown = screen->getscreenpixmap();
    HXImage *i = picture(0, 0, 4, 4, orange);
    // Across the window's corner: the desk and the window.
    HXRectangle r = {90, 95, 20, 12};
    ASSERT_TRUE(i->snapshot(r, 0, nullptr));
    EXPECT_EQ(i->getrect().width, 20);
    EXPECT_EQ(i->getrect().height, 12);
    HXBitmap *b = i->frame()->image;
    size_t differ = 0;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 20; x++)
            differ += HXI_row32(b, (uint2)y)[x] != (shown->getrgb(90 + x, 95 + y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0u);
    // A window by its id, in its own coordinates: a red square drawn at 6,6 in it.
    screen->setdest(w, 0);
    HXColor red = {0, 0xFFFF, 0, 0, 0, 0};
    screen->alloccolor(red, true);
    screen->setforeground(red);
    screen->fillrect({6, 6, 4, 4});
    screen->cleardest();
    r = {5, 6, 3, 2};
    ASSERT_TRUE(i->snapshot(r, screen->dtouint4(w), nullptr));
    EXPECT_EQ(i->getrect().width, 3);
    EXPECT_EQ(HXI_row32(i->frame()->image, 1)[0], places(5, 7));
    EXPECT_EQ(HXI_row32(i->frame()->image, 1)[2], 0xFF0000u);
    // Nothing to take: the image keeps its pixels.
    r = {30000, 30000, 10, 10};
    EXPECT_FALSE(i->snapshot(r, 0, nullptr));
    r = {0, 0, 5, 5};
    EXPECT_FALSE(i->snapshot(r, 999999, nullptr));
    EXPECT_EQ(i->getrect().width, 3);
    EXPECT_EQ(HXI_row32(i->frame()->image, 1)[2], 0xFF0000u);
    screen->destroywindow(w);
}

// The reference image: blend levels, an alpha ramp, a masked picture, a turned one at 30
// degrees and a flipped one.
TEST_F(ImageDraw, Snapshot)
{
    ground(160, 60, 0x3070B0);
    for (int k = 0; k < 5; k++) {
        HXImage *i = picture((int2)(4 + k * 20), 4, 16, 16, places);
        set(i, P_BLEND_LEVEL, std::to_string(k * 25));
        draw(i);
    }
    HXImage *a = picture(104, 4, 16, 16, orange);
    std::string alpha;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            alpha += (char)(x * 17);
    set(a, P_ALPHA_DATA, alpha);
    draw(a);
    HXImage *m = picture(124, 4, 16, 16, places);
    std::string mask;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            mask += (char)((x / 4 + y / 4) % 2);
    set(m, P_MASK_DATA, mask);
    draw(m);
    HXImage *t = picture(30, 24, 20, 12, places);
    set(t, P_MASK_DATA, std::string(240, '\x01'));
    set(t, P_ANGLE, "30");
    HXRectangle r = t->getrect();
    t->setrect({4, 26, r.width, r.height});
    draw(t);
    HXImage *f = picture(60, 30, 20, 12, places);
    f->selimage();
    f->flipsel(false);
    f->endsel();
    draw(f);
    comparesnapshot(screen, target, "images.png");
}

} // namespace
