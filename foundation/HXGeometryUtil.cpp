// The HXU_ geometry family: rectangles, point lists, the grid, rounded rectangles and the
// tool chooser.
//
// Coordinates are 16-bit but every intermediate is computed in int (or 64 bits where a
// square or product can pass 32), so far-apart points give the right answer instead of a
// wrapped one.
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGeometryUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUtil.h"
#include "images/HXImage.h"
#include "objects/HXObject.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

// Does the arithmetic on rectangles and point lists, and switches the current tool. Most rectangle
// functions work out edges in int and pass them to makerect, which narrows them to the stored
// fields. Point lists are read from text, moved, hit-tested and written back as text, with
// separators between polylines. The grid settings here are read by HXU_snap, while HXU_choose_tool
// writes the two tool variables and then brings selections, undo state, cursor and menu bar into
// line with the new tool.
Boolean HXgrid = true;
uint2 HXgridsize = 4;
Tool HXcurtool = T_BROWSE;
Tool HXoldtool = T_BROWSE;

namespace {

inline int imin(int a, int b) { return a < b ? a : b; }
inline int imax(int a, int b) { return a > b ? a : b; }
inline int iclamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// A negative width or height becomes 0 here. Clipping, intersecting and shrinking rely on this:
// they pass the plain difference of two edges, which is negative when nothing is left.
HXRectangle makerect(int x, int y, int w, int h)
{
    HXRectangle r;
    r.x = (int2)x;
    r.y = (int2)y;
    r.width = (uint2)(w < 0 ? 0 : w);
    r.height = (uint2)(h < 0 ? 0 : h);
    return r;
}

// A coordinate as the point-in-polygon test sees it: moved by (-x, -y), separators not.
inline int relative(int2 v, int2 origin, bool separator)
{
    return separator ? v : v - origin;
}

} // namespace

void HXU_set_rect(HXRectangle &rect, int2 x, int2 y, uint2 w, uint2 h)
{
    rect.x = x;
    rect.y = y;
    rect.width = w;
    rect.height = h;
}

bool HXU_point_in_rect(const HXRectangle &rect, int2 x, int2 y)
{
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

bool HXU_rect_in_rect(const HXRectangle &a, const HXRectangle &b)
{
    return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width
        && a.y + a.height <= b.y + b.height;
}

// The 1 is added because both corners belong to the result: x from 3 to 7 gives a width of 5, and
// two equal points give a 1 by 1 rectangle.
HXRectangle HXU_compute_rect(int2 x1, int2 y1, int2 x2, int2 y2)
{
    return makerect(imin(x1, x2), imin(y1, y2), HXU_abs(x2 - x1) + 1, HXU_abs(y2 - y1) + 1);
}

// An inner rectangle larger than the outer one sticks out on both sides. With outer x 10 and width
// 100, an inner width of 40 gives x 40 and an inner width of 120 gives x 0.
HXRectangle HXU_center_rect(const HXRectangle &outer, const HXRectangle &inner)
{
    return makerect(outer.x + ((outer.width - inner.width) >> 1),
                    outer.y + ((outer.height - inner.height) >> 1), inner.width, inner.height);
}

HXRectangle HXU_bound_rect(const HXRectangle &r, int2 x, int2 y, uint2 w, uint2 h)
{
    int nx = r.x;
    int ny = r.y;
    // The far edge is corrected before the near one, so the near one has the last word. In an area
    // from 0 to 100, a width of 30 at x 90 moves to 70; a width of 150 goes first to -50 and then
    // back to 0.
    if (nx + r.width > x + w)
        nx = x + w - r.width;
    if (nx < x)
        nx = x;
    if (ny + r.height > y + h)
        ny = y + h - r.height;
    if (ny < y)
        ny = y;
    return makerect(nx, ny, r.width, r.height);
}

HXRectangle HXU_clip_rect(const HXRectangle &r, int2 x, int2 y, uint2 w, uint2 h)
{
    int nx = imax(r.x, x);
    int ny = imax(r.y, y);
    return makerect(nx, ny, imin(r.x + r.width, x + w) - nx, imin(r.y + r.height, y + h) - ny);
}

HXRectangle HXU_intersect_rect(const HXRectangle &a, const HXRectangle &b)
{
    int x = imax(a.x, b.x);
    int y = imax(a.y, b.y);
    return makerect(x, y, imin(a.x + a.width, b.x + b.width) - x,
                    imin(a.y + a.height, b.y + b.height) - y);
}

// An empty rectangle is not left out: its position still stretches the result.
HXRectangle HXU_union_rect(const HXRectangle &a, const HXRectangle &b)
{
    int x = imin(a.x, b.x);
    int y = imin(a.y, b.y);
    return makerect(x, y, imax(a.x + a.width, b.x + b.width) - x,
                    imax(a.y + a.height, b.y + b.height) - y);
}

HXRectangle HXU_subtract_rect(const HXRectangle &a, const HXRectangle &b)
{
    if (b.x == a.x && b.width == a.width) {
        if (b.y < a.y) {
            // m is how far b reaches into a from above. With a at y 10, height 50, and b at y 0,
            // height 30, m is 20, which leaves y 30 and height 30.
            int m = b.y + b.height - a.y;
            return makerect(a.x, a.y + m, a.width, a.height - m);
        }
        return makerect(a.x, a.y, a.width, b.y - a.y);
    }
    if (b.y == a.y && b.height == a.height) {
        if (b.x < a.x) {
            int m = b.x + b.width - a.x;
            return makerect(a.x + m, a.y, a.width - m, a.height);
        }
        return makerect(a.x, a.y, b.x - a.x, a.height);
    }
    return a;
}

HXRectangle HXU_reduce_rect(const HXRectangle &r, int2 m)
{
    return makerect(r.x + m, r.y + m, r.width - 2 * m, r.height - 2 * m);
}

HXRectangle HXU_scale_rect(const HXRectangle &r, int2 f)
{
    // Division drops the fraction toward zero, so with f = -2 an x of -5 becomes -2 and a width of
    // 5 becomes 2. An f of 0 takes the multiplying branch and gives an all-zero rectangle.
    if (f < 0)
        return makerect(r.x / -f, r.y / -f, r.width / -f, r.height / -f);
    return makerect(r.x * f, r.y * f, r.width * f, r.height * f);
}

HXRectangle HXU_recttoroot(HXStack *stack, const HXRectangle &r)
{
    const HXRectangle &window = stack->getrect();
    // The window's position is added on both axes, but the stack's origin is taken off y alone.
    return makerect(r.x + window.x, r.y + window.y - stack->getorigin(), r.width, r.height);
}

void HXU_offset_points(HXPoint *points, uint2 count, int2 dx, int2 dy)
{
    // A sum past 16 bits is held at the edge, short of the break's value, as points read
    // from text are: wrapped, a point far right would come back far left.
    for (uint2 i = 0; i < count; i++)
        if (!HXU_isbreak(points[i])) {
            points[i].x = (int2)iclamp(points[i].x + dx, -32767, 32767);
            points[i].y = (int2)iclamp(points[i].y + dy, -32767, 32767);
        }
}

bool HXU_point_on_line(HXPoint *points, uint2 count, int2 x, int2 y, uint2 tolerance)
{
    // The test below is strict, so the added 2 gives a tolerance of 0 some reach: squared
    // distances 0 and 1 pass, which takes in the four direct neighbours of a pixel but not the
    // diagonal ones.
    long long limit = (long long)tolerance * tolerance + 2;
    for (int i = 0; i + 1 < count; i++) {
        const HXPoint &p1 = points[i];
        const HXPoint &p2 = points[i + 1];
        int px, py;
        // Vertical segments must be split off first, because the slope further down divides by the
        // difference in x. Two equal points also come this way, and the clamp then yields that
        // point itself.
        if (p1.x == p2.x) {
            px = p1.x;
            py = iclamp(y, imin(p1.y, p2.y), imax(p1.y, p2.y));
        } else if (p1.y == p2.y) {
            py = p1.y;
            px = iclamp(x, imin(p1.x, p2.x), imax(p1.x, p2.x));
        } else {
            // The foot of the perpendicular through (x, y), then the nearer end when it
            // falls outside the segment.
            double m = (double)(p2.y - p1.y) / (p2.x - p1.x);
            double b = p1.y - m * p1.x;
            // For the segment (0,0) to (10,10) and the point (4,6), m is 1 and b is 0, so the foot
            // is (5,5). The squared distance is 2: a miss at tolerance 0, a hit at tolerance 1,
            // where the limit is 3.
            px = (int)((x + m * (y - b)) / (m * m + 1.0));
            py = (int)(m * px + b);
            // The ends may come in either order, so they are sorted by x. As the line is slanted,
            // checking px alone shows whether the foot lies beyond an end.
            const HXPoint &left = p1.x < p2.x ? p1 : p2;
            const HXPoint &right = p1.x < p2.x ? p2 : p1;
            if (px > right.x) {
                px = right.x;
                py = right.y;
            } else if (px < left.x) {
                px = left.x;
                py = left.y;
            }
        }
        long long ddx = x - px;
        long long ddy = y - py;
        if (ddx * ddx + ddy * ddy < limit)
            return true;
    }
    return false;
}

// Moves the tested point to the origin and counts the edges that cross the x axis to its right; an
// odd count means inside.
bool HXU_point_in_polygon(HXPoint *points, uint2 count, int2 x, int2 y)
{
    int crossings = 0;
    for (int k = 0; k + 1 < count; k++) {
        bool b0 = HXU_isbreak(points[k]);
        bool b1 = HXU_isbreak(points[k + 1]);
        long long x0 = relative(points[k].x, x, b0);
        long long y0 = relative(points[k].y, y, b0);
        long long x1 = relative(points[k + 1].x, x, b1);
        long long y1 = relative(points[k + 1].y, y, b1);
        // Zero counts with the positive side, so horizontal edges are skipped and a corner lying
        // on the axis is counted once where the outline passes through it. It also means y1 - y0
        // is never 0 in the division below.
        if ((y0 < 0) == (y1 < 0))
            continue;
        if (x0 > 0 && x1 > 0)
            crossings++;
        else if ((x0 > 0 && x1 <= 0) || (x0 <= 0 && x1 >= 0)) {
            // The left side is where the edge meets the axis. From (10,-5) to (-4,5) it is 10 - 70
            // / 10 = 3, so the edge crosses to the right.
            if (x0 - y0 * (x1 - x0) / (y1 - y0) > 0)
                crossings++;
        }
    }
    return (crossings & 1) != 0;
}

bool HXU_parsepoints(HXPoint *&points, uint2 &count, const HXString &data)
{
    // The block grows by doubling, so a long list is read in linear time; only count
    // says how many points it holds.
    delete[] reinterpret_cast<char *>(points);
    points = nullptr;
    uint4 npoints = 0;
    uint4 capacity = 0;
    bool allvalid = true;
    const char *start = data.getstring();
    const char *sptr = start;
    uint4 l = data.getlength();
    auto append = [&](int2 px, int2 py) {
        if (npoints == HX_MAXPOINTS)
            return false;
        if (npoints == capacity) {
            uint4 ncapacity = capacity == 0 ? 8 : capacity * 2;
            if (ncapacity > HX_MAXPOINTS)
                ncapacity = HX_MAXPOINTS;
            char *block = reinterpret_cast<char *>(points);
            HXU_realloc(&block, npoints, ncapacity, sizeof(HXPoint));
            points = reinterpret_cast<HXPoint *>(block);
            capacity = ncapacity;
        }
        points[npoints].x = px;
        points[npoints].y = py;
        npoints++;
        return true;
    };
    // A coordinate past 16 bits is held at the edge, short of the break's own value.
    auto coordinate = [](int4 v) {
        return (int2)(v < HX_POINT_BREAK + 1 ? HX_POINT_BREAK + 1 : v > INT16_MAX ? INT16_MAX : v);
    };
    bool fits = true;
    // Each round reads one x and one y, then skips to the next digit or sign. A pair in which
    // either number fails becomes a separator, so the points around it stay in separate polylines.
    while (l > 0 && fits) {
        Boolean xdone, ydone;
        int2 px = coordinate(HXU_strtol(sptr, l, ',', xdone));
        int2 py = coordinate(HXU_strtol(sptr, l, ',', ydone));
        while (l > 0 && !(*sptr >= '0' && *sptr <= '9') && *sptr != '-' && *sptr != '+') {
            sptr++;
            l--;
        }
        if (xdone && ydone)
            fits = append(px, py);
        else {
            fits = append(HX_POINT_BREAK, HX_POINT_BREAK);
            allvalid = false;
        }
        // Two newlines just before the next number are an empty line. The length check keeps both
        // reads inside the text, and because it asks for more than 2 characters, two newlines at
        // the very start add no separator.
        if (fits && sptr - start > 2 && sptr[-1] == '\n' && sptr[-2] == '\n') {
            fits = append(HX_POINT_BREAK, HX_POINT_BREAK);
            allvalid = false;
        }
    }
    // No partial list is handed out: when the limit is passed, the points read so far are freed as
    // well. An empty text also ends with a null array and count 0, but its result is true.
    if (!fits || npoints == 0) {
        delete[] reinterpret_cast<char *>(points);
        points = nullptr;
        npoints = 0;
    }
    count = (uint2)npoints;
    return fits && allvalid;
}

void HXU_unparsepoints(HXPoint *points, uint2 count, HXExecPoint &ep)
{
    ep.clear();
    for (uint2 i = 0; i < count; i++) {
        // The longest line, "-32768,-32768", takes 13 characters and the terminator, so 16 is
        // enough.
        char buffer[16];
        int length = 0;
        if (!HXU_isbreak(points[i]))
            length = snprintf(buffer, sizeof buffer, "%d,%d", points[i].x, points[i].y);
        ep.concat(HXString(buffer, (uint4)length), EC_RETURN, i == 0);
    }
}

void HXU_snap(int2 &coordinate)
{
    // A grid of size 0 has no lines to snap to.
    if (!HXgrid || HXgridsize == 0)
        return;
    int g = HXgridsize;
    int v = coordinate + g / 2;
    // Floor division: negative coordinates go to their nearest line too.
    int q = v >= 0 ? v / g : -((-v + g - 1) / g);
    coordinate = (int2)(q * g);
}

void HXU_roundrect(HXPoint *&points, uint2 &count, const HXRectangle &rect, uint2 radius)
{
    if (count != 41 || points == nullptr) {
        char *block = reinterpret_cast<char *>(points);
        HXU_realloc(&block, 0, 41, sizeof(HXPoint));
        points = reinterpret_cast<HXPoint *>(block);
        count = 41;
    }
    int w = rect.width - 1;
    int h = rect.height - 1;
    // Each radius is held to half its side, so opposite corners meet at most and do not overlap. A
    // rectangle 21 wide has w = 20 and a horizontal radius of at most 10.
    int rx = radius < w / 2 ? radius : w / 2;
    int ry = radius < h / 2 ? radius : h / 2;
    int right = rect.x + w - rx;
    int left = rect.x + rx;
    int top = rect.y;
    int bottom = rect.y + h;
    auto set = [&](int n, int px, int py) {
        points[n].x = (int2)px;
        points[n].y = (int2)py;
    };
    // One table entry gives a point in all four corners by mirroring. Indexes 0-9 are the top
    // right, 10-19 the bottom right, 20-29 the bottom left and 30-39 the top left; counting down
    // in every second corner keeps the outline continuous.
    for (int i = 0; i < 10; i++) {
        int sx = rx * HXquartercircle[i][0] / 32767;
        int cy = ry * HXquartercircle[i][1] / 32767;
        set(i, right + sx, top + cy);
        set(19 - i, right + sx, bottom - cy);
        set(20 + i, left - sx, bottom - cy);
        set(39 - i, left - sx, top + cy);
    }
    // The first point is repeated because HXU_point_in_polygon does not close a list by itself.
    points[40] = points[0];
}

bool HXU_choose_tool(HXExecPoint &ep, Tool tool, uint2 line, uint2 pos)
{
    // Saved before the name is looked up, so after a failed choice both variables hold the tool
    // that is still current.
    HXoldtool = HXcurtool;
    Tool chosen = tool;
    if (tool != T_UNDEFINED)
        ep.setsvalue(HXString(HXtoolnames[tool]));
    else {
        const HXString &text = ep.getsvalue();
        bool found = false;
        // A shorter text cannot match on three letters. The comparison minds upper and lower case,
        // and the first matching name in the table wins.
        if (text.getlength() > 2)
            for (int i = 0; i < HX_NTOOLS && !found; i++)
                if (strncmp(text.getstring(), HXtoolnames[i], 3) == 0) {
                    chosen = (Tool)i;
                    found = true;
                }
        if (!found) {
            HXeerror->add(EE_CHOOSE_BADTOOL, line, pos, text);
            return false;
        }
    }
    // Set before the clean-up below, so whatever those calls run already finds the new tool
    // current. Choosing the same tool again stops at the next test, with no clean-up and no
    // message.
    HXcurtool = chosen;
    if (chosen == HXoldtool)
        return true;
    if (HXImage::getselowner() != nullptr)
        HXImage::getselowner()->endsel();
    if (HXundos != nullptr)
        HXundos->freestate();
    // Selected objects stay selected only when the pointer tool is chosen.
    if (chosen != T_POINTER && HXselected != nullptr)
        HXselected->clear(true);
    HXObject *optr = ep.getobj();
    HXStack *stack = optr == nullptr ? nullptr : optr->getstack();
    if (stack != nullptr)
        stack->resetcursor(true);
    if (chosen == T_BROWSE && HXstacks != nullptr)
        HXstacks->restartidle();
    HXStack *top = HXstacks == nullptr ? nullptr : HXstacks->gettop();
    if (top != nullptr)
        top->updatemenubar();
    // Sent last, so a handler for it runs when the old tool's state is gone and the menu bar is
    // updated; its outcome does not change the result.
    if (optr != nullptr)
        (void)optr->message(HXnewtoolstring, HXString(HXtoolnames[chosen]));   // a notification
    return true;
}
