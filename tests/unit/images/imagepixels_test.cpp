// The pixel operations of images: the blend of two pixels against its formula, quarter
// turns (exact), small turns (by their relations), flips, shears, and the editing of a
// picture: select, flip, turn, crop and undo.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "images/HXImage.h"
#include "objects/HXUndolist.h"
#include "tests/unit/objects/modeltest.h"

using namespace modeltest;

namespace {

// A w by h 32-bit bitmap whose pixel (x, y) is 0x00XXYY01: every pixel tells its place.
HXBitmap *numbered(uint2 w, uint2 h)
{
    // The low 1 keeps even pixel (0, 0) apart from a zero background. Pixel (3, 2) is 0x030201;
    // both sides must stay within 256, or a coordinate would run into the byte above it.
    HXBitmap *b = HXI_newbitmap(32, w, h);
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++)
            HXI_row32(b, y)[x] = (uint4)x << 16 | (uint4)y << 8 | 1;
    return b;
}

// One colour throughout, so that blending neighbours inside the picture cannot change it and only
// the background can.
HXBitmap *filled(uint2 w, uint2 h, uint4 pixel)
{
    HXBitmap *b = HXI_newbitmap(32, w, h);
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++)
            HXI_row32(b, y)[x] = pixel;
    return b;
}

// Returns the whole 32-bit word, top byte included, with no range check: the caller keeps x and y
// inside a 32-bit bitmap.
uint4 at(HXBitmap *b, int x, int y)
{
    return HXI_row32(b, (uint2)y)[x];
}

struct Blendcase {
    uint4 source, dest;
};

TEST(ImageBlend, EveryLevelFollowsTheFormula)
{
    const Blendcase cases[] = {
        {0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF}, {0x123456, 0xFEDCBA},
        {0x808080, 0x7F7F7F}, {0xFF0000, 0x00FF00}, {0x010203, 0xFDFEFF},
    };
    for (const Blendcase &c : cases)
        for (int level = 0; level < 256; level++) {
            uint4 got = HXImage::blend(c.source, c.dest, (uint1)level);
            uint4 want = 0;
            // The end levels stand apart because the weights sum to 256, not 255: white over black
            // at level 255 would give (255 * 255 + 0 * 1) >> 8 = 254 instead of the full 255.
            if (level == 0)
                want = c.dest;
            else if (level == 255)
                want = c.source;
            else
                for (int shift = 0; shift < 24; shift += 8) {
                    // Each channel is worked on its own. The weighted sum is at most 255 * 256, so
                    // after the shift by 8 it fits its byte and cannot spill into the next
                    // channel.
                    uint4 s = c.source >> shift & 255, d = c.dest >> shift & 255;
                    want |= ((s * level + d * (256 - level)) >> 8) << shift;
                }
            ASSERT_EQ(got, want) << std::hex << c.source << " " << c.dest << " " << std::dec
                                 << level;
        }
    // The top byte plays no part, and half is the mean of each channel.
    EXPECT_EQ(HXImage::blend(0xFF102030, 0xAA304050, 128), 0x203040u);
    // The end levels must drop the top byte as well, not hand back the argument as it came:
    // 0xFF102030 becomes 0x102030.
    EXPECT_EQ(HXImage::blend(0xFF102030, 0xAA304050, 255), 0x102030u);
    EXPECT_EQ(HXImage::blend(0xFF102030, 0xAA304050, 0), 0x304050u);
}

// Each quarter turn puts every pixel where the turn takes it, in 32 and 1-bit bitmaps.
TEST(ImageRotate, QuarterTurnsAreExact)
{
    const uint2 w = 5, h = 3;
    // The sides differ, so a turn that forgot to swap them would fail the size checks.
    HXBitmap *b = numbered(w, h);
    HXBitmap *m = HXI_newbitmap(1, w, h);
    // The two marks do not mirror each other, so a wrong direction shows in the 1-bit bitmap too.
    HXI_setbit(m, 0, 0, true);
    HXI_setbit(m, 4, 1, true);
    // The functions take a pixel's old place to its new one. They write the size as the literals 5
    // and 3, which must change along with w and h. At 90 degrees (4, 1) goes to (1, 0).
    struct Turn {
        int degrees;
        int nw, nh;
        int (*x)(int, int);
        int (*y)(int, int);
    };
    const Turn turns[] = {
        {90, h, w, [](int, int y) { return y; }, [](int x, int) { return 5 - 1 - x; }},
        {180, w, h, [](int x, int) { return 5 - 1 - x; }, [](int, int y) { return 3 - 1 - y; }},
        {270, h, w, [](int, int y) { return 3 - 1 - y; }, [](int x, int) { return x; }},
    };
    for (const Turn &t : turns) {
        HXBitmap *r = HXImage::rotate_bitmap(b, t.degrees, 0);
        HXBitmap *rm = HXImage::rotate_bitmap(m, t.degrees, 0);
        ASSERT_NE(r, nullptr);
        // A real turn must return a bitmap of its own: r is freed in each round while b is still
        // needed for the next.
        ASSERT_NE(r, b);
        ASSERT_EQ(r->width, t.nw) << t.degrees;
        ASSERT_EQ(r->height, t.nh) << t.degrees;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // The mapping is one to one and the size is already checked, so going through the
                // source pixels covers the whole result.
                EXPECT_EQ(at(r, t.x(x, y), t.y(x, y)), at(b, x, y)) << t.degrees << " " << x << "," << y;
                EXPECT_EQ(HXI_getbit(rm, (uint2)t.x(x, y), (uint2)t.y(x, y)),
                          HXI_getbit(m, (uint2)x, (uint2)y));
            }
        HXI_freebitmap(r);
        HXI_freebitmap(rm);
    }
    // The top-left pixel ends at the bottom left after a quarter turn.
    HXBitmap *r = HXImage::rotate_bitmap(b, 90, 0);
    EXPECT_EQ(at(r, 0, w - 1), at(b, 0, 0));
    HXI_freebitmap(r);
    // No turn: the bitmap itself.
    EXPECT_EQ(HXImage::rotate_bitmap(b, 0, 0), b);
    // A full turn counts as none. The result is b again, so it must not be freed as a second
    // bitmap.
    EXPECT_EQ(HXImage::rotate_bitmap(b, 360, 0), b);
    HXI_freebitmap(b);
    HXI_freebitmap(m);
}

// Small turns: the size the formula gives, background in the corners, the colour of a
// plain picture inside, the centre in place, and a turn back that comes near the start.
TEST(ImageRotate, SmallTurnsKeepTheirRelations)
{
    const uint2 w = 40, h = 30;
    for (int degrees : {1, 10, 30, 45, -20, 350}) {
        HXBitmap *plain = filled(w, h, 0x3366CC);
        HXBitmap *r = HXImage::rotate_bitmap(plain, degrees, 0);
        ASSERT_NE(r, nullptr) << degrees;
        // 350 is taken as -10, which keeps the angle within 45 degrees of upright and the cosine
        // positive.
        real8 d = degrees > 315 ? degrees - 360 : degrees;
        real8 s = std::fabs(std::sin(d * M_PI / 180)), c = std::cos(d * M_PI / 180);
        // The box that holds the turned corners, rounded down plus one. At 30 degrees the width is
        // 30 * 0.5 + 40 * 0.866 = 49.6, so 50, and the height comes to 46.
        EXPECT_EQ(r->width, (int)(h * s + w * c) + 1) << degrees;
        EXPECT_EQ(r->height, (int)(w * s + h * c) + 1) << degrees;
        uint2 nw, nh;
        // The size function takes an unsigned angle, so -20 is passed as 340. Its answer must
        // agree with the bitmap that was really made.
        ASSERT_TRUE(HXImage::rotatedsize(w, h, (uint2)((degrees + 360) % 360), nw, nh));
        EXPECT_EQ(nw, r->width);
        EXPECT_EQ(nh, r->height);
        // One degree is left out: the empty corner is then only about half a pixel wide (30 * sin
        // 1 = 0.52), so the corner pixel may hold some of the picture.
        if (degrees >= 10 || degrees <= -10) {
            EXPECT_EQ(at(r, 0, 0), 0u) << degrees;
            EXPECT_EQ(at(r, r->width - 1, r->height - 1), 0u) << degrees;
        }
        // Exact equality holds here because each shear splits a channel into two parts that add up
        // to it again when the neighbours are equal.
        EXPECT_EQ(at(r, r->width / 2, r->height / 2), 0x3366CCu) << degrees;
        HXI_freebitmap(r);
        HXI_freebitmap(plain);
    }
    // There and back: the middle of a picture of stripes comes back within the blending.
    HXBitmap *stripes = HXI_newbitmap(32, 64, 64);
    // Stripes eight pixels wide: columns 0 to 7 are black, 8 to 15 white, and so on.
    for (uint2 y = 0; y < 64; y++)
        for (uint2 x = 0; x < 64; x++)
            HXI_row32(stripes, y)[x] = (x / 8) % 2 ? 0xFFFFFF : 0x000000;
    HXBitmap *there = HXImage::rotate_bitmap(stripes, 20, 0);
    HXBitmap *back = HXImage::rotate_bitmap(there, 340, 0);
    ASSERT_NE(back, nullptr);
    // Each turn enlarges the bitmap to hold the corners, by the size formula from 64 to 83 and
    // then to 107. The picture stays in the middle, so a stripe pixel is looked up (107 - 64) / 2
    // = 21 further in.
    int ox = (back->width - 64) / 2, oy = (back->height - 64) / 2, near = 0, total = 0;
    // Only a middle window is compared, well away from the borders where the background mixes in.
    for (int y = 24; y < 40; y++)
        for (int x = 20; x < 44; x++) {
            if (x % 8 == 0 || x % 8 == 7)
                continue;   // edges blend
            total++;
            uint4 want = at(stripes, x, y) & 255, got = at(back, x + ox, y + oy) & 255;
            // The larger value comes first in the subtraction because these are unsigned and would
            // wrap. The comparison adds 1 for a pixel within 64 of its old grey.
            near += (want > got ? want - got : got - want) < 64;
        }
    // The window leaves 18 columns in 16 rows, 288 pixels, so at least 260 of them must come near.
    EXPECT_GT(near * 10, total * 9);
    HXI_freebitmap(there);
    HXI_freebitmap(back);
    HXI_freebitmap(stripes);
}

TEST(ImageRotate, ShearBlendsHalfIntoTheNextPixel)
{
    HXBitmap *row = HXI_newbitmap(32, 3, 1);
    HXI_row32(row, 0)[0] = 0xC8C8C8;
    HXI_row32(row, 0)[1] = 0x646464;
    HXI_row32(row, 0)[2] = 0x000000;
    HXBitmap *out = HXI_newbitmap(32, 5, 1);
    // Row 0 moves right by one whole pixel, and half of each pixel is passed on to the one after
    // it.
    HXImage::rotate_hskew(row, out, 0, 1, 0.5, 0x010101);
    // Background before, then each pixel's half with the left half of the one before.
    EXPECT_EQ(at(out, 0, 0), 0x010101u);
    // The background enters as a full carry, not halved: half of 1 would round down to 0 and leave
    // 100, not 101.
    EXPECT_EQ(at(out, 1, 0), 0x656565u);    // 200 - 100 + 1
    EXPECT_EQ(at(out, 2, 0), 0x969696u);    // 100 - 50 + 100
    EXPECT_EQ(at(out, 3, 0), 0x323232u);    // 0 - 0 + 50
    // Half of the last pixel, which is 0. No background is mixed in here, or this would be 1.
    EXPECT_EQ(at(out, 4, 0), 0x000000u);    // the last left part
    HXI_freebitmap(row);
    HXI_freebitmap(out);
}

// The three shears written out plainly, the fraction of each channel carried to the next
// pixel, as the formula gives them: the turn of a 32-bit picture must give exactly these
// pixels, whatever order it works in.
struct Plain {
    // Pixels lie row by row without padding, and at() gives a reference so that the same call
    // reads and writes.
    int w, h;
    std::vector<uint4> p;
    uint4 &at(int x, int y) { return p[(size_t)y * w + x]; }
};

// Splits one pixel into the part that stays and the part for the next pixel. The caller passes the
// returned left as the carry of the next call.
uint4 plainshear(uint4 p, double f, uint4 carry, uint4 &left)
{
    uint4 out = 0;
    left = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        // The passed part is rounded down and the rest stays, so nothing is lost: 101 at 0.3 gives
        // 30 and 71. The fraction must lie from 0 up to 1, or c - l would wrap below zero.
        uint4 c = p >> sh & 255, l = (uint4)(int)(c * f);
        out |= std::min(c - l + (carry >> sh & 255), (uint4)255) << sh;
        left |= l << sh;
    }
    return out;
}

// Moves one line, a row or a column, by skew whole pixels and the fraction f. The skew may be
// negative.
void plainskew(Plain &s, Plain &d, int line, int skew, double f, bool rows)
{
    int n = rows ? s.w : s.h, room = rows ? d.w : d.h;
    // Pixels moved past either end are dropped here, which lets the later shears trim the slack
    // that the first one added.
    auto put = [&](int i, uint4 v) {
        if (i >= 0 && i < room)
            (rows ? d.at(i, line) : d.at(line, i)) = v;
    };
    // The whole line is cleared first, since the moved pixels need not cover it.
    for (int i = 0; i < room; i++)
        put(i, 0);
    uint4 carry = 0, left;
    for (int i = 0; i < n; i++) {
        put(i + skew, plainshear(rows ? s.at(i, line) : s.at(line, i), f, carry, left));
        carry = left;
    }
    // The last pixel's passed part still needs a place, one beyond the moved line.
    put(n + skew, carry);
}

// A turn as three shears: rows by the tangent of half the angle, columns by the sine, then rows by
// the tangent again. It suits angles near upright, where the cosine is positive.
Plain plainturn(Plain b, double degrees)
{
    double th = degrees * M_PI / 180, s = std::sin(th), t = std::tan(th / 2), c = std::cos(th);
    int w = b.w, h = b.h;
    Plain b1{w + (int)(h * std::fabs(t)), h, {}};
    b1.p.resize((size_t)b1.w * b1.h);
    for (int y = 0; y < h; y++) {
        // The shift is taken at the middle of the row. For a negative tangent the rows count from
        // the bottom, which keeps the shift positive. At 30 degrees t is 0.268, so row 4 moves 4.5
        // * 0.268 = 1.21: one pixel and a fraction of 0.21.
        double o = ((t >= 0 ? y : y - h) + 0.5) * t, fl = std::floor(o);
        plainskew(b, b1, y, (int)fl, o - fl, true);
    }
    Plain b2{b1.w, (int)(w * std::fabs(s) + h * c) + 1, {}};
    b2.p.resize((size_t)b2.w * b2.h);
    // The shift falls by the sine with each column. For a width of 37 at 30 degrees it starts at
    // 36 * 0.5 = 18, reaches 0 at column 36 and is negative after that. Rounding down, not towards
    // zero, keeps the fraction positive: -1.25 is a skew of -2 and a fraction of 0.75.
    double o = s > 0 ? (w - 1) * s : -s * (w - (double)b2.w);
    for (int x = 0; x < b2.w; x++, o -= s)
        plainskew(b1, b2, x, (int)std::floor(o), o - std::floor(o), false);
    Plain b3{(int)(h * std::fabs(s) + w * c) + 1, b2.h, {}};
    b3.p.resize((size_t)b3.w * b3.h);
    // The start offset draws the rows back to the left edge of the narrower result. In the same
    // example it is -0.268 * 36 * 0.5 = -4.82, a skew of -5 and a fraction of 0.18.
    o = s < 0 ? t * ((w - 1) * -s + 1 - (double)b3.h) : -t * (w - 1) * s;
    for (int y = 0; y < b3.h; y++, o += t)
        plainskew(b2, b3, y, (int)std::floor(o), o - std::floor(o), true);
    return b3;
}

TEST(ImageRotate, ShearedTurnsGiveTheFormulasPixels)
{
    struct Turncase {
        uint2 w, h;
        double degrees;
    };
    // Widths on and off a multiple of 16, both signs, near the quarter.
    const Turncase cases[] = {{37, 23, 30}, {37, 23, -30}, {16, 5, 10}, {33, 40, 44},
                              {50, 17, -44}, {1, 1, 20}, {3, 70, -7}};
    for (const Turncase &k : cases) {
        Plain plain{k.w, k.h, {}};
        HXBitmap *b = HXI_newbitmap(32, k.w, k.h);
        for (uint2 y = 0; y < k.h; y++)
            for (uint2 x = 0; x < k.w; x++) {
                // A fixed scramble of the place: unsigned products wrap by definition, so each run
                // sees the same pixels, and neighbours differ enough for a misplaced one to show.
                uint4 v = ((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF;
                HXI_row32(b, y)[x] = v;
                // Rows outside and columns inside give the order that Plain::at() reads.
                plain.p.push_back(v);
            }
        Plain want = plainturn(plain, k.degrees);
        // The bitmap turn is given -30 as 330, which is the same turn.
        HXBitmap *got = HXImage::rotate_bitmap(b, k.degrees < 0 ? k.degrees + 360 : k.degrees, 0);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->width, want.w) << k.w << "x" << k.h << " " << k.degrees;
        ASSERT_EQ(got->height, want.h) << k.w << "x" << k.h << " " << k.degrees;
        // Differences are counted so that a broken case gives one message, not one for each pixel.
        int wrong = 0;
        for (int y = 0; y < want.h; y++)
            for (int x = 0; x < want.w; x++)
                wrong += at(got, x, y) != want.at(x, y);
        EXPECT_EQ(wrong, 0) << k.w << "x" << k.h << " " << k.degrees;
        HXI_freebitmap(got);
        HXI_freebitmap(b);
    }
}

TEST(ImageRotate, FlipsMirror)
{
    HXBitmap *b = numbered(4, 3);
    // True swaps left and right, false top and bottom. Each call gives a new bitmap, freed apart
    // from b.
    HXBitmap *hflip = HXImage::flip_bitmap(b, true);
    HXBitmap *vflip = HXImage::flip_bitmap(b, false);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) {
            EXPECT_EQ(at(hflip, 3 - x, y), at(b, x, y));
            EXPECT_EQ(at(vflip, x, 2 - y), at(b, x, y));
        }
    HXI_freebitmap(b);
    HXI_freebitmap(hflip);
    HXI_freebitmap(vflip);
}

// Turns too large to hold are refused before anything is made.
TEST(ImageRotate, HugeTurnsAreRefused)
{
    uint2 nw, nh;
    // The side would be about 60000 * 1.414 = 84853, more than a 16-bit size can hold.
    EXPECT_FALSE(HXImage::rotatedsize(60000, 60000, 45, nw, nh));
    // The result would be about 56756 by 32770. Both sides fit 16 bits, so a check of the sides
    // alone would let this through.
    EXPECT_FALSE(HXImage::rotatedsize(65535, 2, 30, nw, nh));
    // Even without a turn the size is judged: 81 million pixels are too many.
    EXPECT_FALSE(HXImage::rotatedsize(9000, 9000, 0, nw, nh));
    // The longest possible side is accepted when the picture is thin enough.
    EXPECT_TRUE(HXImage::rotatedsize(65535, 1, 180, nw, nh));
    EXPECT_EQ(nw, 65535);
    HXBitmap *tall = HXI_newbitmap(32, 8, 65535);
    ASSERT_NE(tall, nullptr);
    // The bitmap itself can be made, only its turn is refused. The refusal is a null result, in
    // agreement with the size function, and the source stays with the caller to be freed.
    EXPECT_EQ(HXImage::rotate_bitmap(tall, 89, 0), nullptr);
    EXPECT_FALSE(HXImage::rotatedsize(8, 65535, 89, nw, nh));
    HXI_freebitmap(tall);
}

// A bitmap drawn from rows of text: '#' is pixel 1, anything else 0.
HXBitmap *drawn(const std::vector<std::string> &rows)
{
    // The width comes from the first row, so there must be at least one row and none may be longer
    // than the first.
    HXBitmap *b = HXI_newbitmap(32, (uint2)rows[0].size(), (uint2)rows.size());
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            HXI_row32(b, (uint2)y)[x] = rows[y][x] == '#' ? 1 : 0;
    return b;
}

// Text rows make a failed comparison print both masks as pictures.
std::vector<std::string> marks(const HXBitmap *fill)
{
    std::vector<std::string> out;
    for (uint2 y = 0; y < fill->height; y++) {
        std::string row;
        for (uint2 x = 0; x < fill->width; x++)
            row += HXI_getbit(fill, x, y) ? '*' : '.';
        out.push_back(row);
    }
    return out;
}

// The fill starts at (x, y) and spreads over pixels equal to value; want shows the marked mask.
struct Fillcase {
    const char *what;
    std::vector<std::string> picture;
    int x, y;
    uint4 value;
    std::vector<std::string> want;
};

TEST(ImageBucket, FillsTheFourConnectedRegion)
{
    const Fillcase cases[] = {
        {"a ring with a hole: the ring's inside, not the hole's island",
         {"........", ".######.", ".#....#.", ".#.##.#.", ".#.##.#.", ".#....#.", ".######.", "........"},
         2, 2, 0,
         {"........", "........", "..****..", "..*..*..", "..*..*..", "..****..", "........", "........"}},
        {"a diagonal gap in the outline does not leak",
         {"#####...", "#...#...", "#...#...", "#...##..", "#####.#.", "......#."},
         1, 1, 0,
         {"........", ".***....", ".***....", ".***....", "........", "......"".."}},
        {"the outside reaches the edges and round a U",
         {"........", ".#...#..", ".#...#..", ".#####..", "........"},
         0, 0, 0,
         {"********", "*.***.**", "*.***.**", "*.....**", "********"}},
        {"the outline itself by its own value",
         {"......", ".####.", ".#..#.", ".####.", "......"},
         1, 1, 1,
         {"......", ".****.", ".*..*.", ".****.", "......"}},
        {"a seed of another value marks nothing",
         {"....", ".##.", "...."}, 1, 1, 0, {"....", "....", "...."}},
        {"a seed outside marks nothing", {"...", "..."}, 5, 0, 0, {"...", "..."}},
        {"a comb of teeth each reached through its own run",
         {"..........", "#.#.#.#.#.", "#.#.#.#.#.", ".........."},
         1, 0, 0,
         {"**********", ".*.*.*.*.*", ".*.*.*.*.*", "**********"}},
    };
    for (const Fillcase &c : cases) {
        HXBitmap *b = drawn(c.picture);
        // The marks go to a separate mask of the same size. The wanted pictures count on its bits
        // being clear at the start.
        HXBitmap *fill = HXI_newbitmap(1, b->width, b->height);
        HXImage::bucket_fill(b, c.value, fill, (int2)c.x, (int2)c.y);
        EXPECT_EQ(marks(fill), c.want) << c.what;
        HXI_freebitmap(b);
        HXI_freebitmap(fill);
    }
}

// A maze of many pending runs overflows the span table: the fill may stop short, but it
// marks only pixels of the region and stays inside the buffer.
TEST(ImageBucket, AFullSpanTableStaysInsideTheRegion)
{
    const uint2 w = 4001, h = 9;
    HXBitmap *b = HXI_newbitmap(32, w, h);
    // Even columns are open. Each odd column is a wall with a gap in one row of every four, and
    // the gap moves down from wall to wall: rows 0, 4 and 8 in column 1, rows 1 and 5 in column 3.
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++)
            HXI_row32(b, y)[x] = (x % 2 == 1 && y % 4 != (x / 2) % 4) ? 1 : 0;
    HXBitmap *fill = HXI_newbitmap(1, w, h);
    HXImage::bucket_fill(b, 0, fill, 0, 0);
    size_t marked = 0;
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++)
            if (HXI_getbit(fill, x, y)) {
                marked++;
                ASSERT_EQ(HXI_row32(b, y)[x], 0u) << x << "," << y;
            }
    // A fill that gave up at once would pass the check above, so some real progress is asked for,
    // but not the whole region.
    EXPECT_GT(marked, 1000u);
    HXI_freebitmap(b);
    HXI_freebitmap(fill);
}

TEST(ImageBucket, StampsAreClippedToTheBuffer)
{
    HXbrushmask shape;
    shape.width = shape.height = 3;
    shape.bytes_per_line = 1;
    // 0xE0 has its three leftmost bits set, so the brush is a solid 3 by 3 square, one byte to a
    // row.
    shape.data = {0xE0, 0xE0, 0xE0};
    shape.xhot = shape.yhot = 2;
    HXBitmap *b = HXI_newbitmap(1, 5, 5);
    // With the hot spot at 2, the square about (0, 0) covers -1 to 1 both ways, so only rows and
    // columns 0 and 1 are marked.
    HXImage::put_brush(b, 0, 0, 5, 5, shape);
    EXPECT_EQ(marks(b), (std::vector<std::string>{"**...", "**...", ".....", ".....", "....."}));
    // This stamp lies wholly outside and must leave no mark. The next covers 3 to 5 and is cut to
    // 3 and 4, and the first stamp's marks stay.
    HXImage::put_brush(b, 40, 40, 5, 5, shape);
    HXImage::put_brush(b, 4, 4, 5, 5, shape);
    EXPECT_EQ(marks(b), (std::vector<std::string>{"**...", "**...", ".....", "...**", "...**"}));
    HXI_freebitmap(b);
}

// Each test starts with a 4 by 3 numbered image at (10, 20) on a card, so an expected pixel value
// names the place it came from.
class ImageEdit : public Model {
protected:
    HXImage *image = nullptr;

    void SetUp() override
    {
        // The base class goes first: the stack and the card used below are its members.
        Model::SetUp();
        image = new HXImage;
        image->setid(stack->newid());
        // The rectangle has the size of the pixels, so no scaling comes between them.
        image->setrect({10, 20, 4, 3});
        stack->appendcontrol(image);
        card->newcontrol(image, false);
        HXBitmap *pixels = numbered(4, 3);
        ASSERT_TRUE(image->setpixels(pixels, nullptr, nullptr));
    }
    std::string get(Properties which)
    {
        HXExecPoint ep;
        EXPECT_EQ(image->getprop(0, which, ep, HXString(), false), ES_NORMAL);
        ep.tos();
        return text(ep);
    }
    uint4 pixel(int x, int y)
    {
        HXImageFrame *f = image->frame();
        // The value for a missing frame can match no numbered pixel, because its low byte is not
        // 1.
        return f == nullptr ? 0xDEAD : at(f->image, x, y);
    }
    bool opaque(int x, int y)
    {
        HXImageFrame *f = image->frame();
        // A frame without a mask counts as opaque everywhere.
        return f != nullptr && (f->mask == nullptr || HXI_getbit(f->mask, (uint2)x, (uint2)y));
    }
};

TEST_F(ImageEdit, FlipsAndTurnsOfTheWholePicture)
{
    image->selimage();
    EXPECT_EQ(HXImage::getselowner(), image);
    EXPECT_EQ(HXcurtool, T_SELECT);
    image->flipsel(true);
    // Flipped across, the top left shows the old pixel (3, 0).
    EXPECT_EQ(pixel(0, 0), (uint4)3 << 16 | 0 << 8 | 1);
    EXPECT_EQ(pixel(3, 2), (uint4)0 << 16 | 2 << 8 | 1);
    image->flipsel(false);
    EXPECT_EQ(pixel(0, 0), (uint4)3 << 16 | 2 << 8 | 1);
    // Undo brings back the picture before the select command, and again what undo took.
    ASSERT_NE(HXundos->getobject(), nullptr);
    EXPECT_TRUE(HXundos->undo());
    EXPECT_EQ(pixel(0, 0), (uint4)0 << 16 | 0 << 8 | 1);
    EXPECT_TRUE(HXundos->undo());
    EXPECT_EQ(pixel(0, 0), (uint4)3 << 16 | 2 << 8 | 1);
    // A quarter turn of the whole picture makes room for it about its centre: the old top
    // right pixel is the new top left one.
    image->endsel();
    // The picture now stands flipped both ways, so (x, y) shows the numbered pixel (3 - x, 2 - y).
    // The values below follow from that.
    image->selimage();
    ASSERT_TRUE(image->rotatesel(90));
    // The turned picture is 3 by 4, and the rectangle grows to hold it beside the old 4 by 3. That
    // leaves column 3 empty, hence the transparent pixel at (3, 0).
    EXPECT_EQ(image->getrect().width, 4);
    EXPECT_EQ(image->getrect().height, 4);
    EXPECT_EQ(pixel(0, 0), (uint4)0 << 16 | 2 << 8 | 1);
    EXPECT_EQ(pixel(2, 3), (uint4)3 << 16 | 0 << 8 | 1);
    EXPECT_FALSE(opaque(3, 0));
    image->endsel();
    EXPECT_EQ(HXImage::getselowner(), nullptr);
}

TEST_F(ImageEdit, TurnsWithALockedLocationKeepTheRectangle)
{
    image->setflag(true, OF_LOCK_LOCATION);
    image->selimage();
    ASSERT_TRUE(image->rotatesel(90));
    // The same turn gave a height of 4 above; with the lock the size must stay 4 by 3.
    EXPECT_EQ(image->getrect().width, 4);
    EXPECT_EQ(image->getrect().height, 3);
}

TEST_F(ImageEdit, CropsClipAndExtend)
{
    // Past the picture on the right and below: the extension is transparent.
    HXRectangle r = {11, 21, 5, 4};
    // The rectangle is in card coordinates. It starts one pixel inside the image, so new (0, 0) is
    // old (1, 1), and 3 by 2 old pixels remain in a picture of 5 by 4.
    image->crop(&r);
    EXPECT_EQ(get(P_RECTANGLE), "11,21,16,25");
    EXPECT_EQ(pixel(0, 0), (uint4)1 << 16 | 1 << 8 | 1);
    EXPECT_EQ(pixel(2, 1), (uint4)3 << 16 | 2 << 8 | 1);
    EXPECT_TRUE(opaque(2, 1));
    // This would be old column 4, and the next one old row 3, both just past the picture.
    EXPECT_FALSE(opaque(3, 0));
    EXPECT_FALSE(opaque(0, 2));
    EXPECT_EQ(get(P_FORMATTED_WIDTH), "5");
    // The crop is kept through the stored form.
    image->recompress();
    EXPECT_NE(get(P_SIZE), "0");
}

TEST_F(ImageEdit, HotSpotAtTheCentreStaysCentred)
{
    HXExecPoint ep;
    // 2,1 is the centre of 4 by 3 in whole numbers, so after the crop to 8 by 8 it must become
    // 4,4.
    ep.setsvalue(HXString("2,1"));
    ASSERT_EQ(image->setprop(0, P_HOT_SPOT, ep, HXString(), HXString(), false), ES_NORMAL);
    HXRectangle r = {10, 20, 8, 8};
    image->crop(&r);
    EXPECT_EQ(get(P_HOT_SPOT), "4,4");
    // 1,1 is off the centre of 8 by 8. The next crop keeps the same top left corner, so the spot
    // keeps its numbers.
    ep.setsvalue(HXString("1,1"));
    ASSERT_EQ(image->setprop(0, P_HOT_SPOT, ep, HXString(), HXString(), false), ES_NORMAL);
    HXRectangle s = {10, 20, 2, 2};
    image->crop(&s);
    EXPECT_EQ(get(P_HOT_SPOT), "1,1");
}

// The angle shows a turned picture from the unturned pixels, and back.
TEST_F(ImageEdit, AnglesTurnFromTheUnturnedPixels)
{
    HXExecPoint ep;
    ep.setsvalue(HXString("90"));
    ASSERT_EQ(image->setprop(0, P_ANGLE, ep, HXString(), HXString(), false), ES_NORMAL);
    // The top left corner stays and the sides swap: 10 + 3 and 20 + 4.
    EXPECT_EQ(get(P_RECTANGLE), "10,20,13,24");
    std::string data = get(P_IMAGE_DATA);
    ASSERT_EQ(data.size(), 3u * 4 * 4);
    // The turned top-left pixel is the old top-right one.
    EXPECT_EQ((uint1)data[1], 3);
    // An uneven angle blends pixels. Going on to 0 gives the exact columns back only if the turn
    // starts from the kept pixels and not from the blended ones.
    ep.setsvalue(HXString("45"));
    ASSERT_EQ(image->setprop(0, P_ANGLE, ep, HXString(), HXString(), false), ES_NORMAL);
    ep.setsvalue(HXString("0"));
    ASSERT_EQ(image->setprop(0, P_ANGLE, ep, HXString(), HXString(), false), ES_NORMAL);
    EXPECT_EQ(get(P_WIDTH), "4");
    EXPECT_EQ(get(P_HEIGHT), "3");
    data = get(P_IMAGE_DATA);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ((uint1)data[(y * 4 + x) * 4 + 1], x) << x << "," << y;
}

} // namespace
