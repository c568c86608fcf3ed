// Lines as pen-shaped regions: the pixels the pen covers along the stepped line, within the
// limit, whatever the line's length or where it runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include "raster/HXRaster.h"

namespace {

// The pixels within limit that a pw x ph pen covers at each step of the line, stepped one
// pixel at a time from (x1, y1) to (x2, y2).
std::set<std::pair<int64_t, int64_t>> stepped(int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                                              int64_t pw, int64_t ph, const HXBox &limit)
{
    std::set<std::pair<int64_t, int64_t>> pixels;
    int64_t dx = std::llabs(x2 - x1), dy = -std::llabs(y2 - y1);
    int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy, x = x1, y = y1;
    for (;;) {
        for (int64_t py = y; py < y + ph; py++)
            for (int64_t px = x; px < x + pw; px++)
                if (px >= limit.left && px < limit.right && py >= limit.top && py < limit.bottom)
                    pixels.insert({px, py});
        if (x == x2 && y == y2)
            break;
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

std::set<std::pair<int64_t, int64_t>> pixelsof(const HXRegion &r, const HXBox &limit)
{
    std::set<std::pair<int64_t, int64_t>> pixels;
    for (int4 y = limit.top - 2; y < limit.bottom + 2; y++)
        for (int4 x = limit.left - 2; x < limit.right + 2; x++)
            if (r.contains(x, y))
                pixels.insert({x, y});
    return pixels;
}

TEST(LineShape, CoversWhatThePenCoversAlongTheSteppedLine)
{
    const HXBox limit = {10, 20, 90, 70};
    struct Case {
        int4 x1, y1, x2, y2, pw, ph;
    };
    // Inside, across every edge, steep and flat, both ways, thick pens, and long lines
    // (past the length from which a line starts where it enters the limit).
    const Case cases[] = {
        {20, 30, 60, 50, 1, 1},     {60, 50, 20, 30, 1, 1},       {50, 40, 50, 40, 3, 2},
        {0, 0, 100, 80, 1, 1},      {100, 80, 0, 0, 2, 3},        {-40, 45, 200, 46, 1, 1},
        {15, -300, 16, 400, 1, 1},  {-5000, -3000, 6000, 9000, 1, 1},
        {6000, -3000, -5000, 9000, 2, 2}, {-9000, 25, 9000, 60, 1, 4},
        {30, -9000, 70, 9000, 3, 1}, {-9000, -9000, 9000, 9000, 1, 1},
        {-20000, 100, 20000, 90, 1, 1}, {95, 21, 95, 69, 1, 1},   {-7000, 69, 7000, 20, 5, 5},
    };
    for (const Case &c : cases) {
        HXRegion r = HXS_lineshape(c.x1, c.y1, c.x2, c.y2, c.pw, c.ph, limit);
        EXPECT_EQ(pixelsof(r, limit), stepped(c.x1, c.y1, c.x2, c.y2, c.pw, c.ph, limit))
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " pen " << c.pw << "x"
            << c.ph;
    }
    // Random long lines through and past the limit.
    srand(7);
    for (int i = 0; i < 300; i++) {
        int4 x1 = rand() % 40000 - 20000, y1 = rand() % 40000 - 20000;
        int4 x2 = rand() % 200 - 50, y2 = rand() % 200 - 50;
        if (i % 2)
            std::swap(x1, x2), std::swap(y1, y2);
        HXRegion r = HXS_lineshape(x1, y1, x2, y2, 1 + i % 3, 1 + i % 2, limit);
        ASSERT_EQ(pixelsof(r, limit), stepped(x1, y1, x2, y2, 1 + i % 3, 1 + i % 2, limit))
            << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

TEST(LineShape, ALineAcrossTheWholeCoordinateRangeDrawsOnlyWhatShows)
{
    // A picture can scale a line to the ends of the coordinates: 2^32 steps, most of them
    // far outside, and lengths past 32 bits.
    const HXBox limit = {0, 0, 96, 64};
    HXRegion flat = HXS_lineshape(INT32_MIN + 1, 10, INT32_MAX - 1, 10, 1, 1, limit);
    EXPECT_EQ(flat.bounds().left, 0);
    EXPECT_EQ(flat.bounds().right, 96);
    EXPECT_EQ(flat.bounds().top, 10);
    EXPECT_EQ(flat.bounds().bottom, 11);
    HXRegion steep = HXS_lineshape(40, INT32_MIN, 41, INT32_MAX, 2, 1, limit);
    EXPECT_FALSE(steep.isempty());
    EXPECT_GE(steep.bounds().left, 40);
    EXPECT_LE(steep.bounds().right, 43);
    EXPECT_TRUE(HXS_lineshape(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN + 5, 1, 1, limit)
                    .isempty());
    HXRegion diagonal = HXS_lineshape(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1, 1, limit);
    for (int4 i = 0; i < 64; i++)
        EXPECT_EQ(diagonal.contains(i, i), true) << i;
}

} // namespace
