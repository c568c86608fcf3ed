// Copies between pixmaps and windows: scaling, masks, depths, scrolling and its update area.
#include "screentest.h"

namespace {

// A pixmap whose pixel x, y has its own colour.
void paintindex(HXPixmap *p)
{
    for (int y = 0; y < p->getheight(); y++)
        for (int x = 0; x < p->getwidth(); x++)
            p->setrgb(x, y, HXRGB_make(x * 16, y * 16, 0x80));
}

TEST_F(ScreenTest, ScaledCopiesRepeatAndDropPixelsEvenly)
{
    drawable *src = screen->createpixmap(2, 2, 0, false);
    ASSERT_NE(src, nullptr);
    paintindex(src->pixmap);
    screen->copyarea(src, target, 0, 0, 0, 2, 2, 0, 0, 3);
    EXPECT_EQ(at(1, 1), HXRGB_make(16, 16, 0x80));
    screen->freepixmap(src);

    // Drawing 2 by 2 pixels into 4 by 4 doubles each; 4 into 2 keeps every other one.
    drawable *small = screen->createpixmap(2, 2, 0, false);
    drawable *big = screen->createpixmap(4, 4, 0, false);
    paintindex(small->pixmap);
    HXInk copy = {HXM_SRCCOPY, 0, 0xFFFFFF, 0, 0, 0};
    HXS_copybits(*small->pixmap, *big->pixmap, {0, 0, 2, 2}, {0, 0, 4, 4}, copy, nullptr);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(big->pixmap->getrgb(x, y), small->pixmap->getrgb(x / 2, y / 2)) << x << "," << y;
    paintindex(big->pixmap);
    HXS_copybits(*big->pixmap, *small->pixmap, {0, 0, 4, 4}, {0, 0, 2, 2}, copy, nullptr);
    EXPECT_EQ(small->pixmap->getrgb(0, 0), big->pixmap->getrgb(0, 0));
    EXPECT_EQ(small->pixmap->getrgb(1, 1), big->pixmap->getrgb(2, 2));
    screen->freepixmap(small);
    screen->freepixmap(big);

    // The scale steps are those of the bitmap scaler, so an image and its alpha stay aligned.
    HXBitmap *a = screen->createimage(8, 3, 5, true, 0, false, false);
    HXBitmap *b = screen->createimage(8, 7, 11, true, 0, false, false);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 3; x++)
            screen->setpixel(a, x, y, (uint4)(y * 3 + x));
    screen->scaleimage(a, b);
    std::vector<int4> xs = HXS_scalemap(3, 7, false), ys = HXS_scalemap(5, 11, true);
    for (int y = 0; y < 11; y++)
        for (int x = 0; x < 7; x++)
            EXPECT_EQ(screen->getpixel(b, x, y), (uint4)(ys[y] * 3 + xs[x])) << x << "," << y;
    screen->destroyimage(a);
    screen->destroyimage(b);
}

TEST_F(ScreenTest, MaskedCopiesChangeOnlyTheMaskedPixels)
{
    drawable *img = screen->createpixmap(4, 4, 0, false);
    drawable *mask = screen->createpixmap(4, 4, 1, false);
    ASSERT_NE(img, nullptr);
    ASSERT_NE(mask, nullptr);
    img->pixmap->fill(0xFF0000);
    mask->pixmap->setpixel(1, 1, 1);
    mask->pixmap->setpixel(2, 3, 1);
    struct MaskCase {
        uint4 ink;
        uint4 masked;
    };
    // srcCopy copies the source; another ink combines it with what is there.
    const MaskCase cases[] = {{3, 0xFF0000}, {7, 0x0000FF & 0xFF0000}, {23, 0xFF00FF}};
    for (const MaskCase &c : cases) {
        clear(0x0000FF);
        screen->drawimage(mask, img, 0, 0, 4, 4, 10, 10, nullptr, c.ink);
        EXPECT_EQ(at(11, 11), c.masked) << c.ink;
        EXPECT_EQ(at(12, 13), c.masked) << c.ink;
        EXPECT_EQ(at(10, 10), 0x0000FFu) << c.ink;
        EXPECT_EQ(drawn(0x0000FF).count, c.masked == 0x0000FF ? 0 : 2) << c.ink;
    }
    screen->freepixmap(img);
    screen->freepixmap(mask);
}

TEST_F(ScreenTest, OneBitSourcesTakeTheColours)
{
    drawable *bits = screen->createpixmap(8, 1, 1, false);
    ASSERT_NE(bits, nullptr);
    bits->pixmap->setpixel(0, 0, 1);
    // copyplane draws the set bits in the pixel's colour.
    screen->copyplane(bits, target, 0, 0, 8, 1, 0, 0, 7, 0x00FF00);
    EXPECT_EQ(at(0, 0), 0x00FF00u);
    EXPECT_EQ(at(1, 0), 0xFFFFFFu);
    // copyarea copies black on white.
    clear(0x808080);
    screen->copyarea(bits, target, 1, 0, 0, 8, 1, 0, 0, 3);
    EXPECT_EQ(at(0, 0), 0x000000u);
    EXPECT_EQ(at(1, 0), 0xFFFFFFu);
    screen->freepixmap(bits);
}

TEST_F(ScreenTest, CopiesConvertBetweenDepths)
{
    struct DepthCase {
        uint2 depth;
        uint4 in, shown;
    };
    const DepthCase cases[] = {
        {32, 0x123456, 0x123456},
        {16, 0x123456, 0x1031 << 8 | 0x52},   // 5 bits a component, widened by repetition
        {8, 0x123456, 0x003366},              // the nearest entry of the standard table
        {8, 0xFF0000, 0xFF0000},
        {1, 0x202020, 0x000000},
        {1, 0xE0E0E0, 0xFFFFFF},
    };
    drawable *src = screen->createpixmap(1, 1, 32, false);
    for (const DepthCase &c : cases) {
        drawable *dst = screen->createpixmap(1, 1, c.depth, false);
        ASSERT_NE(dst, nullptr);
        src->pixmap->setrgb(0, 0, c.in);
        screen->copyarea(src, dst, 0, 0, 0, 1, 1, 0, 0, 3);
        EXPECT_EQ(dst->pixmap->getrgb(0, 0), c.shown) << c.depth << " " << std::hex << c.in;
        // and back into a direct pixmap unchanged
        screen->copyarea(dst, target, 0, 0, 0, 1, 1, 0, 0, 3);
        EXPECT_EQ(at(0, 0), c.shown) << c.depth;
        screen->freepixmap(dst);
    }
    screen->freepixmap(src);
}

TEST_F(ScreenTest, ScrollingAWindowAnswersWhatMustBeDrawnAgain)
{
    drawable *win = screen->newwindow(120, 80);
    ASSERT_NE(win, nullptr);
    paintindex(win->pixmap);
    HXRGB corner = win->pixmap->getrgb(0, 0);
    screen->setgraphicsexposures(true, nullptr);

    // Down by 10 within a column: the vacated strip is the caller's, nothing else is stale.
    screen->copyarea(win, win, 0, 0, 10, 100, 50, 0, 20, 3);
    EXPECT_TRUE(screen->invalidated.isempty());
    EXPECT_EQ(screen->exposed, 0);
    EXPECT_EQ(win->pixmap->getrgb(3, 20), HXRGB_make(3 * 16, 10 * 16, 0x80));
    EXPECT_EQ(win->pixmap->getrgb(3, 15), 0xFFFFFFu);

    // Diagonally: the strip is the corner; the rest of the vacated L is invalidated.
    paintindex(win->pixmap);
    screen->copyarea(win, win, 0, 0, 0, 50, 30, 5, 5, 3);
    EXPECT_EQ(win->pixmap->getrgb(5, 5), corner);
    HXRegion expected(HXBox{0, 0, 5, 35});
    expected.unite(HXRegion(HXBox{0, 0, 55, 5}));
    expected.subtract(HXRegion(HXBox{0, 0, 5, 5}));
    EXPECT_TRUE(screen->invalidated == expected);
    EXPECT_EQ(screen->exposed, 1);

    // The same copy with srcOr is a plain copy.
    screen->invalidated.clear();
    paintindex(win->pixmap);
    screen->copyarea(win, win, 0, 0, 0, 50, 30, 5, 5, 7);
    EXPECT_TRUE(screen->invalidated.isempty());
    EXPECT_EQ(win->pixmap->getrgb(5, 5), corner & HXRGB_make(5 * 16, 5 * 16, 0x80));
    EXPECT_NE(win->pixmap->getrgb(0, 0), 0xFFFFFFu);

    // Without graphics exposures the window is copied, not scrolled.
    screen->setgraphicsexposures(false, nullptr);
    paintindex(win->pixmap);
    screen->copyarea(win, win, 0, 0, 0, 50, 30, 5, 5, 3);
    EXPECT_EQ(win->pixmap->getrgb(0, 0), corner);
    EXPECT_EQ(win->pixmap->getrgb(5, 5), corner);
}

TEST(Regions, OperationsOnRectangles)
{
    HXRegion a(HXBox{0, 0, 10, 10});
    HXRegion b(HXBox{5, 5, 15, 15});
    struct RegionCase {
        const char *what;
        HXRegion result;
        int area;
        HXBox bounds;
        std::vector<std::pair<int, int>> inside, outside;
    };
    HXRegion u = a, d = a, i = a, o = a;
    u.unite(b);
    d.subtract(b);
    i.intersect(b);
    o.offset(-3, 4);
    auto area = [](const HXRegion &r) {
        int n = 0;
        for (const HXBox &x : r.boxes())
            n += (x.right - x.left) * (x.bottom - x.top);
        return n;
    };
    const RegionCase cases[] = {
        {"union", u, 175, {0, 0, 15, 15}, {{0, 0}, {14, 14}, {9, 12}}, {{12, 2}, {2, 12}, {15, 15}}},
        {"difference", d, 75, {0, 0, 10, 10}, {{0, 0}, {9, 4}, {4, 9}}, {{5, 5}, {9, 9}}},
        {"intersection", i, 25, {5, 5, 10, 10}, {{5, 5}, {9, 9}}, {{4, 5}, {10, 10}}},
        {"offset", o, 100, {-3, 4, 7, 14}, {{-3, 4}, {6, 13}}, {{7, 4}, {0, 3}}},
    };
    for (const RegionCase &c : cases) {
        EXPECT_EQ(area(c.result), c.area) << c.what;
        HXBox bb = c.result.bounds();
        EXPECT_EQ(bb.left, c.bounds.left) << c.what;
        EXPECT_EQ(bb.top, c.bounds.top) << c.what;
        EXPECT_EQ(bb.right, c.bounds.right) << c.what;
        EXPECT_EQ(bb.bottom, c.bounds.bottom) << c.what;
        for (auto p : c.inside)
            EXPECT_TRUE(c.result.contains(p.first, p.second)) << c.what << " " << p.first << "," << p.second;
        for (auto p : c.outside)
            EXPECT_FALSE(c.result.contains(p.first, p.second)) << c.what << " " << p.first << "," << p.second;
    }
    // Equal areas are equal however they were made.
    HXRegion halves(HXBox{0, 0, 5, 10});
    halves.unite(HXRegion(HXBox{5, 0, 10, 10}));
    EXPECT_TRUE(halves == a);
    HXRegion back = u;
    back.subtract(b);
    EXPECT_TRUE(back == d);
    HXRegion none = a;
    none.subtract(a);
    EXPECT_TRUE(none.isempty());
    EXPECT_TRUE(none == HXRegion());
}

} // namespace
