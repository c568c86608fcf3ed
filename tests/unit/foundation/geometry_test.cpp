// Rectangles, the grid, point lists, polygons, rounded rectangles and the tool chooser.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/HXGeometryUtil.h"
#include "foundation/HXSaveprops.h"
#include "tests/unit/objects/objecttest.h"

using namespace objtest;

namespace {

// A vector can be compared in one step, and gtest prints all four numbers when a comparison fails.
typedef std::vector<int> Fields;

Fields fields(const HXRectangle &r)
{
    return {r.x, r.y, r.width, r.height};
}

// Takes plain ints so the tables need no casts; the values are narrowed to the rectangle's 16-bit
// fields here.
HXRectangle R(int x, int y, int w, int h)
{
    HXRectangle r;
    HXU_set_rect(r, (int2)x, (int2)y, (uint2)w, (uint2)h);
    return r;
}

TEST(Rectangles, Operations)
{
    // The operations run while the table is being built; the loop at the end only compares the
    // results.
    struct Case {
        const char *what;
        HXRectangle result;
        Fields expected;
    };
    // Covers x from 10 to 29 and y from 10 to 19, as the right and bottom edges lie outside.
    const HXRectangle a = R(10, 10, 20, 10);
    // Corner points are inclusive, so 5 to 10 gives width 6. Centring rounds down, also below
    // zero: (50 - 11) / 2 gives 19 and (10 - 15) / 2 gives -3. Scaling down drops the fraction
    // toward zero: 7 gives 3 and -7 gives -3. Subtracting cuts only when the second rectangle
    // spans a whole side, since the rest must stay a rectangle. Sizes stop at 0: reducing height
    // 10 by 6 on both sides gives 0, not a wrapped unsigned number.
    const std::vector<Case> cases = {
        {"compute from two corners", HXU_compute_rect(10, 10, 5, 20), {5, 10, 6, 11}},
        {"compute from one point", HXU_compute_rect(-3, 4, -3, 4), {-3, 4, 1, 1}},
        {"centre", HXU_center_rect(R(0, 0, 100, 50), R(7, 7, 10, 11)), {45, 19, 10, 11}},
        {"centre a larger rectangle", HXU_center_rect(R(0, 0, 10, 10), R(0, 0, 15, 15)),
         {-3, -3, 15, 15}},
        {"bound past the right", HXU_bound_rect(R(95, 5, 10, 10), 0, 0, 100, 100),
         {90, 5, 10, 10}},
        {"bound past the top", HXU_bound_rect(R(5, -5, 10, 10), 0, 0, 100, 100),
         {5, 0, 10, 10}},
        {"bound a larger rectangle: top left wins", HXU_bound_rect(R(-5, -5, 200, 200), 0, 0,
                                                                     100, 100),
         {0, 0, 200, 200}},
        {"clip", HXU_clip_rect(R(-5, 5, 20, 20), 0, 0, 10, 10), {0, 5, 10, 5}},
        {"clip apart", HXU_clip_rect(R(50, 0, 5, 5), 0, 0, 10, 10), {50, 0, 0, 5}},
        {"intersect", HXU_intersect_rect(a, R(25, 5, 20, 10)), {25, 10, 5, 5}},
        {"intersect apart", HXU_intersect_rect(a, R(100, 100, 5, 5)), {100, 100, 0, 0}},
        {"union", HXU_union_rect(a, R(-5, 15, 5, 20)), {-5, 10, 35, 25}},
        {"subtract the top", HXU_subtract_rect(a, R(10, 5, 20, 8)), {10, 13, 20, 7}},
        {"subtract the bottom", HXU_subtract_rect(a, R(10, 16, 20, 8)), {10, 10, 20, 6}},
        {"subtract the left", HXU_subtract_rect(a, R(0, 10, 15, 10)), {15, 10, 15, 10}},
        {"subtract the right", HXU_subtract_rect(a, R(22, 10, 9, 10)), {10, 10, 12, 10}},
        {"subtract a cover", HXU_subtract_rect(a, R(10, 0, 20, 40)), {10, 40, 20, 0}},
        {"subtract what spans no side", HXU_subtract_rect(a, R(12, 12, 2, 2)),
         {10, 10, 20, 10}},
        {"reduce", HXU_reduce_rect(a, 2), {12, 12, 16, 6}},
        {"reduce below nothing", HXU_reduce_rect(a, 6), {16, 16, 8, 0}},
        {"grow", HXU_reduce_rect(a, -1), {9, 9, 22, 12}},
        {"scale up", HXU_scale_rect(R(1, -2, 3, 4), 3), {3, -6, 9, 12}},
        {"scale down", HXU_scale_rect(R(7, -7, 9, 4), -2), {3, -3, 4, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fields(c.result), c.expected) << c.what;
}

TEST(Rectangles, Tests)
{
    // With x 10 and width 20, the point at 29 is the last inside and 30 is already outside.
    const HXRectangle a = R(10, 10, 20, 10);
    EXPECT_TRUE(HXU_point_in_rect(a, 10, 10));
    EXPECT_TRUE(HXU_point_in_rect(a, 29, 19));
    EXPECT_FALSE(HXU_point_in_rect(a, 30, 15));
    EXPECT_FALSE(HXU_point_in_rect(a, 15, 20));
    EXPECT_FALSE(HXU_point_in_rect(a, 9, 15));
    // A rectangle lies inside itself, since equal edges count as inside. The third case sticks out
    // because 12 + 20 = 32 passes the right edge at 30.
    EXPECT_TRUE(HXU_rect_in_rect(a, a));
    EXPECT_TRUE(HXU_rect_in_rect(R(12, 12, 2, 2), a));
    EXPECT_FALSE(HXU_rect_in_rect(R(12, 12, 20, 2), a));
    EXPECT_FALSE(HXU_rect_in_rect(R(9, 12, 2, 2), a));
}

TEST(Rectangles, ToRootAddsTheWindowOrigin)
{
    HXStack stack;
    // Only the position moves, 100 + 5 and 50 + 6; width and height come through unchanged.
    stack.setrect(R(100, 50, 400, 300));
    EXPECT_EQ(fields(HXU_recttoroot(&stack, R(5, 6, 7, 8))), (Fields{105, 56, 7, 8}));
}

TEST(Grid, Snap)
{
    struct Case {
        Boolean grid;
        uint2 size;
        int2 in;
        int2 out;
    };
    // Coordinates go to the nearest grid line, and a value halfway goes to the higher one: 2
    // becomes 4 and -2 becomes 0. Negative values need a division that rounds down: -7 plus half
    // the grid is -5, which must give -8, while a division that cuts toward zero would give -4.
    const std::vector<Case> cases = {
        {true, 4, 5, 4},    {true, 4, 6, 8},    {true, 4, 2, 4},     {true, 4, 0, 0},
        {true, 4, -2, 0},   {true, 4, -3, -4},  {true, 4, -5, -4},   {true, 4, -6, -4},
        {true, 4, -7, -8},  {true, 4, -8, -8},  {true, 10, -14, -10}, {true, 10, -15, -10},
        {true, 10, -16, -20}, {true, 1, -7, -7}, {false, 4, 5, 5},   {false, 4, -5, -5},
        {true, 0, 13, 13},  // a grid of size 0 leaves coordinates alone
    };
    // The grid settings are globals shared with other code, so they are saved here and restored
    // after the loop.
    Boolean grid = HXgrid;
    uint2 size = HXgridsize;
    for (const Case &c : cases) {
        HXgrid = c.grid;
        HXgridsize = c.size;
        int2 v = c.in;
        HXU_snap(v);
        EXPECT_EQ(v, c.out) << "grid " << (int)c.grid << " size " << c.size << " at " << c.in;
    }
    HXgrid = grid;
    HXgridsize = size;
}

// The casts are needed because braces do not allow an int variable to be narrowed to int2.
HXPoint P(int x, int y)
{
    return {(int2)x, (int2)y};
}

// A break is marked in both coordinates and separates the parts of a point list.
const HXPoint BREAK = {HX_POINT_BREAK, HX_POINT_BREAK};

TEST(PointLists, OnLine)
{
    struct Case {
        std::vector<HXPoint> line;
        int2 x, y;
        uint2 tolerance;
        bool on;
    };
    // The squared distance must be below the squared tolerance plus 2. For (5, 6) on the diagonal
    // it is 0.5, below 3; for (5, 8) it is 4.5, which is not. Past an end the distance to the end
    // point counts: (12, 11) is 4 + 1 = 5 away, below 2 * 2 + 2 = 6. In the far apart case the
    // differences near 60000 do not fit in 16 bits, nor their squares in a signed 32-bit number.
    const std::vector<Case> cases = {
        {{P(0, 0), P(10, 0)}, 5, 2, 1, false},      // 4 is not below 1 + 2
        {{P(0, 0), P(10, 0)}, 5, 1, 1, true},       // 1 is below 3
        {{P(0, 0), P(10, 0)}, 12, 0, 1, false},     // past the end
        {{P(0, 0), P(10, 0)}, 11, 0, 1, true},
        {{P(3, 0), P(3, 10)}, 4, 10, 1, true},
        {{P(3, 0), P(3, 10)}, 5, 20, 5, false},
        {{P(0, 0), P(10, 10)}, 5, 6, 1, true},
        {{P(0, 0), P(10, 10)}, 5, 8, 1, false},
        {{P(0, 0), P(10, 10)}, 15, 15, 3, false},   // beyond the end: the end point counts
        {{P(0, 0), P(10, 10)}, 12, 11, 2, true},
        {{P(0, 0), P(10, 0), P(10, 10)}, 11, 5, 1, true},   // the second segment
        {{P(-30000, -30000), P(-29000, -30000)}, 30000, 30000, 5, false},   // far apart
        {{P(0, 0)}, 0, 0, 1, false},                // no segment
    };
    for (const Case &c : cases) {
        // The case is const inside the loop, so the function is given a copy it can take as a
        // plain pointer.
        std::vector<HXPoint> line = c.line;
        EXPECT_EQ(HXU_point_on_line(line.data(), (uint2)line.size(), c.x, c.y, c.tolerance),
                  c.on)
            << c.x << "," << c.y;
    }
}

TEST(PointLists, InPolygon)
{
    // The polygons repeat their first point at the end to close the outline.
    const std::vector<HXPoint> square = {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)};
    // Its sides span 60000, so products of coordinate differences pass the range of signed 32-bit
    // arithmetic.
    const std::vector<HXPoint> big = {P(-30000, -30000), P(30000, -30000), P(0, 30000),
                                      P(-30000, -30000)};
    // The edge between (20, 20) and (0, 20) dips to (10, 5). So (10, 15) lies in the gap, outside,
    // while (3, 15) is just inside the left spike, whose slanted edge is at about x 3.3 there.
    const std::vector<HXPoint> notch = {P(0, 0), P(20, 0), P(20, 20), P(10, 5), P(0, 20),
                                        P(0, 0)};
    struct Case {
        const std::vector<HXPoint> *polygon;
        int2 x, y;
        bool in;
    };
    const std::vector<Case> cases = {
        {&square, 5, 5, true},       {&square, 15, 5, false},   {&square, -1, 5, false},
        {&square, 5, -1, false},     {&square, 5, 11, false},   {&notch, 10, 2, true},
        {&notch, 10, 15, false},     {&notch, 3, 15, true},     {&big, 0, 0, true},
        {&big, -20000, -29000, true}, {&big, 29000, 29000, false}, {&big, 25000, 0, false},
    };
    for (const Case &c : cases) {
        // Several cases share one polygon, so each works on a copy, which is then compared with
        // the original.
        std::vector<HXPoint> points = *c.polygon;
        EXPECT_EQ(HXU_point_in_polygon(points.data(), (uint2)points.size(), c.x, c.y), c.in)
            << c.x << "," << c.y;
        for (size_t i = 0; i < points.size(); i++)   // the list is left as it was
            EXPECT_EQ(points[i].x, (*c.polygon)[i].x);
    }
}

TEST(PointLists, Offset)
{
    std::vector<HXPoint> points = {P(1, 2), BREAK, P(-3, 4)};
    // The break between the points must come through unshifted, or the two parts would join.
    HXU_offset_points(points.data(), 3, 10, -1);
    EXPECT_EQ(points[0].x, 11);
    EXPECT_EQ(points[0].y, 1);
    EXPECT_TRUE(HXU_isbreak(points[1]));
    EXPECT_EQ(points[2].x, 7);
    EXPECT_EQ(points[2].y, 3);
    // Sums past 16 bits stay at the edge and never become a break.
    std::vector<HXPoint> far = {P(32000, -32000), P(-2000, 2000)};
    // 32000 + 1000 stops at 32767, and -32000 - 1000 stops at -32767 rather than at the lowest
    // 16-bit value.
    HXU_offset_points(far.data(), 2, 1000, -1000);
    EXPECT_EQ(far[0].x, 32767);
    EXPECT_EQ(far[0].y, -32767);
    // After the first call the second point is (-1000, 1000), so both of its sums pass the range
    // in opposite directions. The first point's x gives 32767 - 32768 = -1, which fits and is not
    // clamped.
    HXU_offset_points(far.data(), 2, -32768, 32767);
    EXPECT_EQ(far[0].x, -1);
    EXPECT_EQ(far[1].x, -32767);
    EXPECT_EQ(far[1].y, 32767);
    EXPECT_FALSE(HXU_isbreak(far[1]));
}

// Writes a break as a bar, which keeps the expected lists readable. With a count of 0 the pointer
// is not touched, so it may be null.
std::string pointtext(const HXPoint *points, uint2 count)
{
    std::string s;
    for (uint2 i = 0; i < count; i++) {
        if (i > 0)
            s += " ";
        if (HXU_isbreak(points[i]))
            s += "|";
        else
            s += std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    }
    return s;
}

TEST(PointLists, ParseAndUnparse)
{
    struct Case {
        const char *text;
        bool ok;
        const char *points;
        const char *back;   // unparsed again
    };
    // A line that cannot be read becomes a break and makes the result false, but the points around
    // it are kept. Commas and newlines both separate numbers, so four numbers on one line make two
    // points. A final newline adds nothing, while an empty line does. Unparsing writes a break as
    // an empty line, so the bad text "3,x" is not restored.
    const std::vector<Case> cases = {
        {"1,2\n3,4", true, "1,2 3,4", "1,2\n3,4"},
        {"1,2\n\n3,4", false, "1,2 | 3,4", "1,2\n\n3,4"},
        {"1,2\n3,x\n5,6", false, "1,2 | 5,6", "1,2\n\n5,6"},
        {"1,2,3,4", true, "1,2 3,4", "1,2\n3,4"},
        {" 10 , -20 \n+5,6\n", true, "10,-20 5,6", "10,-20\n5,6"},
        {"1,2\n\n", false, "1,2 |", "1,2\n"},
        {"7", false, "|", ""},
        {"", true, "", ""},
    };
    for (const Case &c : cases) {
        HXPoint *points = nullptr;
        // The count starts wrong on purpose: the parser must set it in every case, even for empty
        // text.
        uint2 count = 99;
        EXPECT_EQ(HXU_parsepoints(points, count, HXString(c.text)), c.ok) << c.text;
        EXPECT_EQ(pointtext(points, count), c.points) << c.text;
        HXExecPoint ep;
        HXU_unparsepoints(points, count, ep);
        EXPECT_EQ(text(ep), c.back) << c.text;
        // Empty text gives no list at all, not an allocated list of length 0.
        if (count == 0) {
            EXPECT_EQ(points, nullptr);
        }
        // The list is released as the char array it was allocated as; deleting it through the
        // point type would not match the allocation.
        delete[] reinterpret_cast<char *>(points);
    }
}

TEST(PointLists, ParseFreesTheOldList)
{
    uint2 count = 41;
    HXPoint *points = nullptr;
    // This only provides an allocated list to replace; its shape does not matter. The parser must
    // free it before storing the single new point.
    HXU_roundrect(points, count, R(0, 0, 10, 10), 2);
    EXPECT_TRUE(HXU_parsepoints(points, count, HXString("5,5")));
    EXPECT_EQ(pointtext(points, count), "5,5");
    delete[] reinterpret_cast<char *>(points);
}

TEST(PointLists, CountStopsAtItsLimit)
{
    std::string text;
    // Each line ends in a newline, and the last one does not count as a further point, so the text
    // holds exactly HX_MAXPOINTS points.
    for (int i = 0; i < HX_MAXPOINTS; i++)
        text += std::to_string(i % 1000) + ",1\n";
    HXPoint *points = nullptr;
    uint2 count = 0;
    EXPECT_TRUE(HXU_parsepoints(points, count, HXString(text.c_str())));
    EXPECT_EQ(count, HX_MAXPOINTS);
    // Checking the last point shows that the list was filled to its end and not merely counted.
    EXPECT_EQ(points[HX_MAXPOINTS - 1].x, (HX_MAXPOINTS - 1) % 1000);
    text += "9,9";
    // One point more cannot be counted: refused, not wrapped to a list of one point.
    EXPECT_FALSE(HXU_parsepoints(points, count, HXString(text.c_str())));
    EXPECT_EQ(count, 0);
    // The refusal has also released the earlier full list and cleared the pointer, so the test has
    // nothing left to delete.
    EXPECT_EQ(points, nullptr);
}

TEST(RoundRect, Outline)
{
    HXU_init();   // builds the quarter circle
    HXPoint *points = nullptr;
    uint2 count = 0;
    // The requested radius of 100 is cut to what fits: (11 - 1) / 2 = 5. The outline has four arcs
    // of ten points each and a last point that repeats the first to close it.
    HXU_roundrect(points, count, R(100, 200, 11, 11), 100);
    ASSERT_EQ(count, 41);
    // Radius 5 both ways: the arcs meet in the middle of each side.
    EXPECT_EQ(pointtext(points, 1), "105,200");
    // Each arc ends at index 9, 19, 29 or 39 and the next starts right after it. The outline runs
    // from the top to the right side, the bottom and the left.
    EXPECT_EQ(pointtext(points + 9, 2), "109,204 109,206");
    EXPECT_EQ(pointtext(points + 19, 2), "105,210 105,210");
    EXPECT_EQ(pointtext(points + 29, 2), "101,206 101,204");
    EXPECT_EQ(pointtext(points + 39, 2), "105,200 105,200");
    // The radius of 4 fits here, so the first point lies 4 before the right edge: 40 - 4 = 36.
    HXU_roundrect(points, count, R(0, 0, 41, 21), 4);
    // The starting values lie outside the 41 by 21 rectangle, so the first point replaces them.
    int minx = 99, maxx = -1, miny = 99, maxy = -1;
    for (int i = 0; i < 41; i++) {
        minx = std::min(minx, (int)points[i].x);
        maxx = std::max(maxx, (int)points[i].x);
        miny = std::min(miny, (int)points[i].y);
        maxy = std::max(maxy, (int)points[i].y);
    }
    // The arcs are sampled up to 81 degrees, so the sides stay a pixel inside.
    EXPECT_EQ((Fields{minx, miny, maxx, maxy}), (Fields{1, 0, 39, 20}));
    EXPECT_EQ(pointtext(points, 1), "36,0");
    EXPECT_EQ(pointtext(points + 20, 1), "4,20");
    EXPECT_EQ(pointtext(points + 30, 1), "1,3");
    delete[] reinterpret_cast<char *>(points);
}

// The current and previous tool are globals, so they are reset both before and after each test.
// The base class is set up first and torn down last, so its objects exist during the whole test.
class ToolChoice : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        HXcurtool = T_BROWSE;
        HXoldtool = T_BROWSE;
    }
    void TearDown() override
    {
        HXcurtool = T_BROWSE;
        HXoldtool = T_BROWSE;
        ObjectTest::TearDown();
    }
    // Chooses by name when one is given and otherwise by code, with the value left empty. The text
    // that the call leaves in the execution point is kept for the test, and 3 and 7 reappear as
    // line and position in the error.
    bool choose(const char *name, Tool code = T_UNDEFINED)
    {
        HXExecPoint ep(button, nullptr, nullptr);
        if (name != nullptr)
            ep.copysvalue(name, (uint4)strlen(name));
        bool ok = HXU_choose_tool(ep, code, 3, 7);
        chosen = text(ep);
        return ok;
    }
    std::string chosen;
};

TEST_F(ToolChoice, ByName)
{
    struct Case {
        const char *text;
        bool ok;
        Tool tool;
    };
    // Three letters are enough, and are needed to tell rectangle from regular polygon; "re" is
    // refused. Case matters, so "Rec" fails. "und" is a valid name that selects T_UNDEFINED, which
    // is not the same as finding nothing.
    const std::vector<Case> cases = {
        {"rec", true, T_RECTANGLE},   {"rectangle", true, T_RECTANGLE},
        {"reg", true, T_REGULAR_POLYGON}, {"rou", true, T_ROUND_RECT},
        {"pol", true, T_POLYGON},     {"und", true, T_UNDEFINED},
        {"spray can", true, T_SPRAY}, {"browse", true, T_BROWSE},
        {"re", false, T_BROWSE},      {"xyz", false, T_BROWSE},
        {"Rec", false, T_BROWSE},     {"", false, T_BROWSE},
    };
    for (const Case &c : cases) {
        // Going back to the browse tool before each case shows that a refused name leaves the
        // current tool unchanged.
        HXcurtool = T_BROWSE;
        HXeerror->clear();
        EXPECT_EQ(choose(c.text), c.ok) << c.text;
        EXPECT_EQ(HXcurtool, c.tool) << c.text;
        if (c.ok)
            EXPECT_TRUE(HXeerror->isempty());
        else
            EXPECT_EQ(std::string(HXeerror->getsvalue().getstring()),
                      std::string("61,3,7") + (*c.text ? "," : "") + c.text);
    }
}

TEST_F(ToolChoice, SendsNewToolOnlyOnAChange)
{
    EXPECT_TRUE(choose(nullptr, T_OVAL));
    // The value is replaced by the tool's full name, which is also the parameter of the message.
    EXPECT_EQ(chosen, "oval");
    EXPECT_EQ(HXoldtool, T_BROWSE);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "button:newTool(oval)");
    log.clear();
    // The short name matches the tool already in use. The previous tool still becomes T_OVAL, but
    // no message is sent because nothing changed.
    EXPECT_TRUE(choose("ova"));
    EXPECT_EQ(HXoldtool, T_OVAL);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(choose("pointer"));
    // The previous tool is the one in use just before this call, so it is still the oval.
    EXPECT_EQ(HXoldtool, T_OVAL);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "button:newTool(pointer)");
}

} // namespace
