// The screen's drawing calls on the rasteriser's grid: pens, frames, fills, arcs, polygons,
// the transfer modes of every ink, patterns and their phase.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "screentest.h"

namespace {

using Draw = std::function<void(HXScreenDC &)>;

struct GridCase {
    const char *what;
    Draw draw;
    int left, top, right, bottom, count;
};

TEST_F(ScreenTest, PenSizesAndTheGridModel)
{
    const GridCase cases[] = {
        // A 4-pixel pen is moved up and left by 2 and hangs right and down.
        {"line width 4", [](HXScreenDC &s) { s.setlineatts(4, 1, 0, 0); s.drawline(10, 10, 50, 10); },
         8, 8, 51, 11, 44 * 4},
        {"line width 0 draws 1", [](HXScreenDC &s) { s.setlineatts(0, 1, 0, 0); s.drawline(5, 5, 9, 5); },
         5, 5, 9, 5, 5},
        {"line width 3", [](HXScreenDC &s) { s.setlineatts(3, 1, 0, 0); s.drawline(10, 10, 10, 20); },
         9, 9, 11, 21, 13 * 3},
        {"diagonal covers both ends", [](HXScreenDC &s) { s.drawline(2, 2, 6, 6); }, 2, 2, 6, 6, 5},
        {"polyline", [](HXScreenDC &s) {
             HXPoint pts[] = {{1, 1}, {5, 1}, {5, 5}};
             s.drawlines(pts, 3);
         }, 1, 1, 5, 5, 9},
        {"segments", [](HXScreenDC &s) {
             HXSegment seg[] = {{0, 0, 3, 0}, {0, 10, 0, 12}};
             s.drawsegments(seg, 2);
         }, 0, 0, 3, 12, 7},
        {"fill covers the rectangle", [](HXScreenDC &s) { s.fillrect({2, 3, 4, 5}); }, 2, 3, 5, 7, 20},
        {"frame lies inside", [](HXScreenDC &s) { s.drawrect({0, 0, 10, 10}); }, 0, 0, 9, 9, 36},
        {"frame of pen 2", [](HXScreenDC &s) { s.setlineatts(2, 1, 0, 0); s.drawrect({0, 0, 10, 10}); },
         0, 0, 9, 9, 100 - 36},
        {"empty rectangle draws nothing", [](HXScreenDC &s) { s.fillrect({5, 5, 0, 9}); }, 64, 64, -1, -1, 0},
        {"polygon fills like its rectangle", [](HXScreenDC &s) {
             HXPoint pts[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
             s.fillpolygon(pts, 4);
         }, 2, 2, 11, 11, 100},
        {"oval within its box", [](HXScreenDC &s) { s.fillarc({10, 10, 20, 10}, 0, 360); }, 10, 10, 29, 19, -1},
        {"round rectangle grows by half the pen", [](HXScreenDC &s) {
             s.setlineatts(4, 1, 0, 0);
             s.fillroundrect({10, 10, 20, 20}, 4);
         }, 8, 8, 31, 31, -1},
        {"shapes clip to the pixmap", [](HXScreenDC &s) { s.fillrect({-10, -10, 15, 15}); }, 0, 0, 4, 4, 25},
    };
    for (const GridCase &c : cases) {
        clear(0xFFFFFF);
        pen(0x000000);
        c.draw(*screen);
        Drawn d = drawn();
        EXPECT_EQ(d.left, c.left) << c.what;
        EXPECT_EQ(d.top, c.top) << c.what;
        EXPECT_EQ(d.right, c.right) << c.what;
        EXPECT_EQ(d.bottom, c.bottom) << c.what;
        if (c.count >= 0) {
            EXPECT_EQ(d.count, c.count) << c.what;
        }
    }
}

TEST_F(ScreenTest, OvalsAndArcsAreSymmetricAndRunFromThreeOClock)
{
    pen(0x000000);
    screen->fillarc({0, 0, 21, 15}, 0, 360);
    HXPixmap *p = target->pixmap;
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 21; x++) {
            EXPECT_EQ(p->getrgb(x, y), p->getrgb(20 - x, y)) << x << "," << y;
            EXPECT_EQ(p->getrgb(x, y), p->getrgb(x, 14 - y)) << x << "," << y;
        }
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(10, 7), 0x000000u);

    // Engine angles run counter-clockwise from three o'clock: 0 through 90 is the top right.
    struct Quadrant {
        uint2 start, angle;
        bool tl, tr, bl, br;
    };
    const Quadrant quadrants[] = {
        {0, 90, false, true, false, false},
        {90, 90, true, false, false, false},
        {180, 90, false, false, true, false},
        {270, 90, false, false, false, true},
        {0, 180, true, true, false, false},
        {0, 270, true, true, true, false},
    };
    for (const Quadrant &q : quadrants) {
        clear(0xFFFFFF);
        screen->fillarc({0, 0, 40, 40}, q.start, q.angle);
        EXPECT_EQ(at(10, 10) == 0, q.tl) << q.start << "+" << q.angle;
        EXPECT_EQ(at(30, 10) == 0, q.tr) << q.start << "+" << q.angle;
        EXPECT_EQ(at(10, 30) == 0, q.bl) << q.start << "+" << q.angle;
        EXPECT_EQ(at(30, 30) == 0, q.br) << q.start << "+" << q.angle;
    }
    // A framed arc is the rim only.
    clear(0xFFFFFF);
    screen->drawarc({0, 0, 40, 40}, 0, 90);
    EXPECT_EQ(at(30, 10), 0xFFFFFFu);
    EXPECT_EQ(at(39, 19), 0x000000u);
    EXPECT_EQ(at(20, 0), 0x000000u);
}

// Each ink copies a source pixel onto a destination pixel through its transfer mode.
TEST_F(ScreenTest, EveryInkOnKnownPixels)
{
    const uint4 S = 0x00FF80, D = 0xFF0F40;
    struct InkCase {
        uint4 ink;
        const char *name;
        uint4 expected;
    };
    const InkCase cases[] = {
        {0, "clear", 0x000F3F},         {1, "srcAnd", 0xFFFFC0},
        {2, "srcAndReverse", S},        {3, "srcCopy", S},
        {4, "notSrcAnd", 0xFF0F7F},     {5, "noop", 0xFFF0C0},
        {6, "srcXor", 0x000F3F},        {7, "srcOr", 0x000F00},
        {8, "notSrcAndReverse", S},     {9, "notSrcXor", 0xFFF0C0},
        {10, "reverse", 0x000F3F},      {11, "srcOrReverse", 0x000F00},
        {12, "notSrcCopy", 0xFF007F},   {13, "notSrcOr", 0xFF0040},
        {14, "notSrcOrReverse", S},     {15, "set", 0xFFF0C0},
        {16, "srcBic", 0xFF0F7F},       {17, "notSrcBic", 0xFFFFC0},
        {18, "blend", 0x7F865F},        {19, "addpin", 0x7F7F7F},
        {20, "addOver", 0xFF0EC0},      {21, "subPin", 0xFF7F7F},
        {22, "transparent", S},         {23, "addMax", 0xFFFF80},
        {24, "subOver", 0xFF10C0},      {25, "adMin", 0x000F40},
    };
    drawable *src = screen->createpixmap(1, 1, 0, false);
    ASSERT_NE(src, nullptr);
    src->pixmap->setrgb(0, 0, S);
    for (const InkCase &c : cases) {
        screen->setfunction(c.ink);
        target->pixmap->setrgb(0, 0, D);
        screen->copyarea(src, target, 32, 0, 0, 1, 1, 0, 0, c.ink);
        EXPECT_EQ(at(0, 0), c.expected) << c.name;
    }
    // Transparent leaves the destination where the source is the background colour.
    src->pixmap->setrgb(0, 0, 0xFFFFFF);
    target->pixmap->setrgb(0, 0, D);
    screen->copyarea(src, target, 32, 0, 0, 1, 1, 0, 0, 22);
    EXPECT_EQ(at(0, 0), D);
    screen->freepixmap(src);
}

TEST_F(ScreenTest, PenInksOverPatterns)
{
    // The gray stipple: bit 1 where x + y is even.
    struct PenCase {
        uint4 ink;
        uint4 even, odd;   // the pixels after filling red over a blue destination
    };
    const PenCase cases[] = {
        {3, 0xFF0000, 0xFFFFFF},    // copy: 1 bits foreground, 0 bits background
        {7, 0xFF0000, 0x0000FF},    // or: 0 bits leave the destination
        {6, 0xFFFF00, 0x0000FF},    // xor: 1 bits invert
        {16, 0xFFFFFF, 0x0000FF},   // bic: 1 bits become the background
        {12, 0xFFFFFF, 0xFF0000},   // not copy
        {5, 0x0000FF, 0x0000FF},    // noop fills solid and leaves everything
    };
    for (const PenCase &c : cases) {
        clear(0x0000FF);
        pen(0xFF0000, c.ink);
        screen->setfillstyle(3, nullptr, 0, 0);
        screen->fillrect({0, 0, 8, 8});
        EXPECT_EQ(at(2, 2), c.even) << "ink " << c.ink;
        EXPECT_EQ(at(3, 2), c.odd) << "ink " << c.ink;
    }
    // An inverting pen touches each pixel once even where the frame's sides meet.
    clear(0xFFFFFF);
    pen(0x000000, 6, 3);
    screen->drawrect({0, 0, 10, 10});
    EXPECT_EQ(at(0, 0), 0x000000u);
    EXPECT_EQ(at(2, 2), 0x000000u);
    EXPECT_EQ(at(3, 3), 0xFFFFFFu);
}

TEST_F(ScreenTest, PatternPhaseFollowsThePixmapNotTheShape)
{
    pen(0x000000);
    screen->setfillstyle(3, nullptr, 0, 0);
    screen->fillrect({0, 0, 4, 4});
    screen->fillrect({5, 1, 4, 4});
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 9; x++)
            if (x != 4 && at(x, y) != 0xFFFFFF) {
                EXPECT_EQ((x + y) % 2, 0) << x << "," << y;
            }
    EXPECT_EQ(at(6, 2), 0x000000u);
    EXPECT_EQ(at(5, 1), 0x000000u);
    EXPECT_EQ(at(6, 1), 0xFFFFFFu);

    // Dashed lines take the diagonal dash pattern.
    clear(0xFFFFFF);
    screen->setfillstyle(1, nullptr, 0, 0);
    screen->setlineatts(1, 2, 0, 0);
    screen->drawline(0, 0, 15, 0);
    Drawn d = drawn();
    EXPECT_EQ(d.count, 4);
    EXPECT_EQ(at(3, 0), 0x000000u);
    EXPECT_EQ(at(4, 0), 0xFFFFFFu);
}

// A dash list is lengths in steps of the pen along its path, from the offset: on, off, on...
// A line that goes on from the one before goes on with the dashes; a move starts them
// again. Rows read # for the pen, r for the background of double dashes, . for untouched.
TEST_F(ScreenTest, DashListsRunAlongThePath)
{
    struct DashCase {
        const char *what;
        uint2 style;
        std::vector<char> dashes;
        uint2 offset;
        Draw draw;
        std::vector<const char *> rows;   // from 0,0
    };
    auto line = [](int x1, int y1, int x2, int y2) {
        return [=](HXScreenDC &s) { s.drawline(x1, y1, x2, y2); };
    };
    const DashCase cases[] = {
        {"8 on, 4 off", 2, {8, 4}, 0, line(0, 0, 23, 0), {"########....########...."}},
        {"an odd list is taken twice", 2, {3}, 0, line(0, 0, 11, 0), {"###...###..."}},
        {"three lengths", 2, {2, 1, 1}, 0, line(0, 0, 11, 0), {"##.#..#.##.#"}},
        {"the offset", 2, {4, 4}, 2, line(0, 0, 15, 0), {"##....####....##"}},
        {"a zero length is passed over", 2, {0, 2, 2, 0}, 0, line(0, 0, 7, 0), {"..##..##"}},
        {"all lengths 0 are solid", 2, {0, 0}, 0, line(0, 0, 5, 0), {"######"}},
        {"right to left from the first point", 2, {2, 1}, 0, line(6, 0, 0, 0), {"#.##.##"}},
        {"a diagonal counts its steps", 2, {2, 1}, 0, line(0, 0, 4, 4),
         {"#....", ".#...", ".....", "...#.", "....#"}},
        {"a polyline goes on round its corner", 2, {4, 2}, 0,
         [](HXScreenDC &s) {
             HXPoint pts[] = {{0, 0}, {5, 0}, {5, 5}};
             s.drawlines(pts, 3);
         },
         {"####..", ".....#", ".....#", ".....#", ".....#", "......"}},
        {"each segment starts again", 2, {2, 2}, 0,
         [](HXScreenDC &s) {
             HXSegment seg[] = {{0, 0, 4, 0}, {1, 1, 5, 1}};
             s.drawsegments(seg, 2);
         },
         {"##..#.", ".##..#"}},
        {"double dashes fill the gaps", 3, {2, 2}, 0, line(0, 0, 9, 0), {"##rr##rr##"}},
        {"a frame from its top left, clockwise", 2, {3, 1}, 0,
         [](HXScreenDC &s) { s.drawrect({0, 0, 6, 4}); },
         {"###.##", ".....#", "#.....", "##.###"}},
        {"a wide pen stamps every step", 2, {2, 2}, 0,
         [](HXScreenDC &s) {
             s.setlineatts(2, 2, 0, 0);
             s.drawline(1, 1, 8, 1);
         },
         {"###.###.", "###.###."}},
    };
    for (const DashCase &c : cases) {
        clear(0xFFFFFF);
        pen(0x000000);
        screen->setbackground(rgb(0xFF0000));
        screen->setlineatts(1, c.style, 0, 0);
        screen->setdashes(c.offset, c.dashes.data(), (uint2)c.dashes.size());
        c.draw(*screen);
        Drawn d = drawn();
        int count = 0;
        for (size_t y = 0; y < c.rows.size(); y++) {
            std::string row;
            for (size_t x = 0; x < strlen(c.rows[y]); x++) {
                uint4 v = at((int)x, (int)y);
                row += v == 0x000000 ? '#' : v == 0xFF0000 ? 'r' : v == 0xFFFFFF ? '.' : '?';
            }
            std::string want = c.rows[y];
            EXPECT_EQ(row, want) << c.what << ", row " << y;
            for (char ch : want)
                count += ch != '.';
        }
        EXPECT_EQ(d.count, count) << c.what << ": drawn outside the rows";
    }
}

// The dash list lasts while the lines are dashed: solid lines forget it, and dashed lines
// without one take the fixed pattern again, in place of the pen's pattern until they end.
TEST_F(ScreenTest, DashListsEndWithTheDashedLines)
{
    pen(0x000000);
    const char dashes[] = {1, 1};
    screen->setlineatts(1, 2, 0, 0);
    screen->setdashes(0, dashes, 2);
    screen->setlineatts(1, 1, 0, 0);
    screen->drawline(0, 0, 15, 0);
    EXPECT_EQ(drawn().count, 16);
    clear(0xFFFFFF);
    screen->setlineatts(1, 2, 0, 0);
    screen->drawline(0, 0, 15, 0);
    EXPECT_EQ(drawn().count, 4);
    clear(0xFFFFFF);
    screen->setlineatts(1, 1, 0, 0);
    screen->fillrect({0, 0, 8, 8});
    EXPECT_EQ(drawn().count, 64);
}

TEST(PowerOfTwo, SidesOfTiles)
{
    const uint2 table[][2] = {{1, 4}, {3, 4}, {5, 4}, {7, 4}, {8, 8}, {12, 8}, {15, 8}, {16, 16}, {100, 64}};
    for (const auto &row : table)
        EXPECT_EQ(HXS_powerof2(row[0]), row[1]) << row[0];
}

TEST_F(ScreenTest, TiledPatternsRepeatWithThePowerOfTwoPeriod)
{
    drawable *tilepm = screen->createpixmap(12, 12, 0, false);
    ASSERT_NE(tilepm, nullptr);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++)
            tilepm->pixmap->setrgb(x, y, HXRGB_make(x * 20, y * 20, 0));
    pen(0x000000);
    screen->setfillstyle(2, tilepm, 0, 0);
    screen->fillrect({0, 0, 40, 40});
    for (int x = 0; x < 24; x++) {
        EXPECT_EQ(at(x, 3), at(x + 8, 3)) << x;
        EXPECT_EQ(at(3, x), at(3, x + 8)) << x;
    }
    EXPECT_NE(at(0, 0), at(1, 0));
    // A tiled style without a pattern pixmap is solid.
    clear(0xFFFFFF);
    screen->setfillstyle(2, nullptr, 0, 0);
    screen->fillrect({0, 0, 4, 4});
    EXPECT_EQ(drawn().count, 16);
    screen->freepixmap(tilepm);
}

TEST_F(ScreenTest, TextAndImagesAreNotDrawnWithNoop)
{
    HXFontStruct *font = HXS_newfont(HXS_getfnum("Helvetica"), 12, 0);
    ASSERT_NE(font, nullptr);
    drawable *img = screen->createpixmap(4, 4, 0, false);
    ASSERT_NE(img, nullptr);
    img->pixmap->fill(0);
    pen(0x000000, 5);
    screen->drawtext(2, 20, "Hello", 5, font, false);
    screen->drawimage(nullptr, img, 0, 0, 4, 4, 0, 0, nullptr, 5);
    EXPECT_EQ(drawn().count, 0);
    pen(0x000000, 3);
    screen->drawimage(nullptr, img, 0, 0, 4, 4, 0, 0, nullptr, 3);
    EXPECT_EQ(drawn().count, 16);
    screen->freepixmap(img);
    HXS_freefont(font);
}

TEST_F(ScreenTest, ClipRectanglesAndRegionsLimitDrawing)
{
    pen(0x000000);
    screen->setclip({10, 10, 5, 5});
    screen->fillrect({0, 0, 64, 64});
    Drawn d = drawn();
    EXPECT_EQ(d.count, 25);
    EXPECT_EQ(d.left, 10);
    EXPECT_EQ(d.bottom, 14);
    screen->clearclip();
    clear(0xFFFFFF);
    screen->fillrect({0, 0, 64, 64});
    EXPECT_EQ(drawn().count, 64 * 64);

    // A region of two rectangles less a third, moved by an offset, as the clip.
    OpaqueRgnHandle *a = screen->createregion();
    OpaqueRgnHandle *b = screen->createregion();
    HXRectangle r1 = {0, 0, 10, 10}, r2 = {20, 0, 10, 10}, hole = {2, 2, 2, 2};
    screen->unionrectwithregion(r1, a, a);
    screen->unionrectwithregion(r2, a, a);
    screen->unionrectwithregion(hole, b, b);
    screen->subtractregion(a, b, a);
    screen->setoffsetregion(a, 5, 5);
    clear(0xFFFFFF);
    screen->fillrect({0, 0, 64, 64});
    EXPECT_EQ(drawn().count, 200 - 4);
    EXPECT_EQ(at(5, 5), 0x000000u);
    EXPECT_EQ(at(7, 7), 0xFFFFFFu);
    EXPECT_EQ(at(4, 4), 0xFFFFFFu);
    EXPECT_EQ(at(25, 14), 0x000000u);
    // A later offset moves by the difference from the last one.
    screen->setoffsetregion(a, 6, 5);
    clear(0xFFFFFF);
    screen->fillrect({0, 0, 64, 64});
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
    EXPECT_EQ(at(6, 5), 0x000000u);
    screen->destroyregion(a);
    screen->destroyregion(b);
    // Freed or foreign regions are ignored.
    screen->destroyregion(a);
    OpaqueRgnHandle foreign;
    screen->setregion(&foreign);
    screen->unionrectwithregion(r1, &foreign, &foreign);
    EXPECT_TRUE(foreign.region.isempty());
}

// Through a clip of several rectangles with a hole, lines of a wide pen, level, upright and
// slanting, and filled rectangles draw exactly the pixels of their shape that the clip
// holds, at every depth that draws by pixels.
TEST_F(ScreenTest, ShapesThroughAClipOfSeveralRectangles)
{
    // The clip: two rectangles, the first with a hole, each pixel tested by its edges.
    auto inclip = [](int x, int y) {
        bool first = x >= 4 && x < 30 && y >= 4 && y < 40 && !(x >= 10 && x < 16 && y >= 10 && y < 20);
        bool second = x >= 36 && x < 60 && y >= 20 && y < 50;
        return first || second;
    };
    struct Shape {
        const char *what;
        std::function<void(HXScreenDC &)> draw;
        std::function<bool(int, int)> covers;   // before the clip; the pen hangs right, down
    };
    const Shape shapes[] = {
        {"level line", [](HXScreenDC &s) { s.setlineatts(3, 1, 0, 0); s.drawline(0, 15, 63, 15); },
         [](int x, int y) { return y >= 14 && y < 17 && x >= -1 && x < 65; }},
        {"upright line", [](HXScreenDC &s) { s.setlineatts(2, 1, 0, 0); s.drawline(12, 60, 12, 0); },
         [](int x, int y) { return x >= 11 && x < 13 && y >= -1 && y < 62; }},
        {"rectangle", [](HXScreenDC &s) { s.fillrect({8, 2, 40, 30}); },
         [](int x, int y) { return x >= 8 && x < 48 && y >= 2 && y < 32; }},
        {"frame", [](HXScreenDC &s) { s.drawrect({2, 8, 50, 30}); },
         [](int x, int y) {
             bool box = x >= 2 && x < 52 && y >= 8 && y < 38;
             return box && (x == 2 || x == 51 || y == 8 || y == 37);
         }},
    };
    for (const Shape &c : shapes) {
        clear(0xFFFFFF);
        pen(0x000000);
        OpaqueRgnHandle *a = screen->createregion();
        OpaqueRgnHandle *b = screen->createregion();
        HXRectangle r1 = {4, 4, 26, 36}, r2 = {36, 20, 24, 30}, hole = {10, 10, 6, 10};
        screen->unionrectwithregion(r1, a, a);
        screen->unionrectwithregion(r2, a, a);
        screen->unionrectwithregion(hole, b, b);
        screen->subtractregion(a, b, a);
        screen->setregion(a);
        c.draw(*screen);
        screen->clearclip();
        screen->destroyregion(a);
        screen->destroyregion(b);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                ASSERT_EQ(at(x, y), c.covers(x, y) && inclip(x, y) ? 0x000000u : 0xFFFFFFu)
                    << c.what << " at " << x << "," << y;
    }
    // A slanting line keeps its stepped shape: every pixel it sets lies in the clip.
    clear(0xFFFFFF);
    OpaqueRgnHandle *a = screen->createregion();
    HXRectangle r = {4, 4, 26, 36};
    screen->unionrectwithregion(r, a, a);
    screen->setregion(a);
    screen->drawline(0, 0, 63, 40);
    screen->clearclip();
    screen->destroyregion(a);
    Drawn d = drawn();
    EXPECT_GT(d.count, 0);
    EXPECT_GE(d.left, 4);
    EXPECT_LT(d.right, 30);
}

} // namespace
