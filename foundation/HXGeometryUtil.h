// Rectangles, points and point lists, the snapping grid, rounded rectangles, window
// coordinates and the choice of the current tool: the HXU_ geometry family.
//
// Rectangle results are returned by value. In point lists a point whose coordinates are
// both HX_POINT_BREAK is a separator: it ends one polyline and starts the next, and it is
// an empty line in text. Point arrays are new[] blocks of char (HXU_realloc), so whoever
// ends up holding one frees it with delete[] of char.
#ifndef HX_GEOMETRYUTIL_H
#define HX_GEOMETRYUTIL_H

#include "system/HXDefs.h"
#include "system/HXLimits.h"
#include "foundation/HXGeometry.h"
#include "foundation/HXNames.h"
#include "foundation/HXString.h"

class HXExecPoint;
class HXStack;

extern Boolean HXgrid;      // "grid": drag and paint positions snap (true at start)
extern uint2 HXgridsize;    // "gridsize": 4 at start
extern Tool HXcurtool;      // "tool": browse at start
extern Tool HXoldtool;      // the tool before the last choice (help goes back to it)

inline bool HXU_isbreak(const HXPoint &p)
{
    return p.x == HX_POINT_BREAK && p.y == HX_POINT_BREAK;
}

void HXU_set_rect(HXRectangle &rect, int2 x, int2 y, uint2 w, uint2 h);
// Left and top edges inside, right and bottom edges outside.
bool HXU_point_in_rect(const HXRectangle &rect, int2 x, int2 y);
// a lies wholly inside b; edges may touch.
bool HXU_rect_in_rect(const HXRectangle &a, const HXRectangle &b);
// The rectangle that holds both corner points.
HXRectangle HXU_compute_rect(int2 x1, int2 y1, int2 x2, int2 y2);
// inner's size, centred in outer.
HXRectangle HXU_center_rect(const HXRectangle &outer, const HXRectangle &inner);
// r moved, keeping its size, into the area; when r is larger its top left wins.
HXRectangle HXU_bound_rect(const HXRectangle &r, int2 x, int2 y, uint2 w, uint2 h);
// The part of r inside the area; width or height 0 where they do not overlap.
HXRectangle HXU_clip_rect(const HXRectangle &r, int2 x, int2 y, uint2 w, uint2 h);
HXRectangle HXU_intersect_rect(const HXRectangle &a, const HXRectangle &b);
HXRectangle HXU_union_rect(const HXRectangle &a, const HXRectangle &b);
// a less a rectangle b that spans a whole side of it (the same x and width, or the same y
// and height); otherwise a.
HXRectangle HXU_subtract_rect(const HXRectangle &a, const HXRectangle &b);
// Shrunk by m on every side (grown for a negative m); width and height not below 0.
HXRectangle HXU_reduce_rect(const HXRectangle &r, int2 m);
// All four fields multiplied by f, or divided by -f when f is negative.
HXRectangle HXU_scale_rect(const HXRectangle &r, int2 f);
// From the stack's card coordinates to the screen's.
HXRectangle HXU_recttoroot(HXStack *stack, const HXRectangle &r);

// Moves every point but the separators.
void HXU_offset_points(HXPoint *points, uint2 count, int2 dx, int2 dy);
// Whether (x, y) lies within tolerance of one of the segments of the list.
bool HXU_point_on_line(HXPoint *points, uint2 count, int2 x, int2 y, uint2 tolerance);
// Even-odd rule; the list closes only when it repeats its first point.
bool HXU_point_in_polygon(HXPoint *points, uint2 count, int2 x, int2 y);
// Pairs "x,y" into a new array (the old one is freed). A bad pair or an empty line gives a
// separator and the result false. A text of more than HX_MAXPOINTS points gives no points
// and false.
bool HXU_parsepoints(HXPoint *&points, uint2 &count, const HXString &data);
// One line "x,y" per point, an empty line per separator.
void HXU_unparsepoints(HXPoint *points, uint2 count, HXExecPoint &ep);
// To the nearest grid line while "grid" is on (halfway goes toward +infinity).
void HXU_snap(int2 &coordinate);
// The 41-point outline of rect with rounded corners; the array is made 41 points long
// unless count already says so.
void HXU_roundrect(HXPoint *&points, uint2 &count, const HXRectangle &rect, uint2 radius);

// Makes tool current, or with T_UNDEFINED the tool that ep's text names by its first three
// letters; sends "newTool" to ep's object when the tool changed. False after adding
// execution error 61 when the text names no tool.
[[nodiscard]] bool HXU_choose_tool(HXExecPoint &ep, Tool tool, uint2 line, uint2 pos);

#endif
