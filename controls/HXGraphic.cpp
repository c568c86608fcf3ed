// Graphics: the point model and the rectangle that follows it, resizing from the base
// points, flips, the hit test, and drawing new shapes with the mouse.
#include "controls/HXGraphic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/HXColors.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "stacks/HXStack.h"

// Keeps a vector shape's points and its rectangle in step, and builds new shapes from mouse
// events. When the points change, the rectangle is computed from their extents plus room for the
// line, arrowheads and markers; when the rectangle changes, setrect takes that room off again and
// rescales the points from saved base points. While a shape is drawn, mfocus adds or moves its
// last point, and mdown, mup and doubleup decide when it is complete, with the GS_DRAWING_POINTS
// bit linking them. The anchor is static, so it serves one drawing at a time.
HXPoint HXGraphic::anchor = {0, 0};

namespace {

const uint2 SHIFT_KEY = 1;     // of the modifier state
const uint2 MIN_POLYGON = 8;   // the least width or height of a polygon's rectangle

// Returns a new array that the caller must release with delete[], or null for an empty list.
HXPoint *copypoints(const HXPoint *from, uint2 n)
{
    if (from == nullptr || n == 0)
        return nullptr;
    HXPoint *p = new HXPoint[n];
    memcpy(p, from, n * sizeof(HXPoint));
    return p;
}

// The lower limit is -32767, not -32768, so that a clamped x can't turn into HX_POINT_SEPARATOR
// and split a run.
int2 clamp2(int4 v)
{
    return (int2)std::clamp<int4>(v, -32767, 32767);
}

// A negative size becomes 0 here; a plain cast would wrap it to a huge width.
uint2 clampu2(int4 v)
{
    return (uint2)std::clamp<int4>(v, 0, 65535);
}

// Whether p lies within tolerance of a run of the list, or inside a run with inside set;
// runs end at separators (any point whose x is -32768).
bool onruns(const HXPoint *pts, uint2 count, int2 x, int2 y, uint2 tolerance, bool inside)
{
    uint2 start = 0;
    // The loop goes one step past the last point so that the end of the list closes the final run
    // just as a separator does.
    for (uint2 i = 0; i <= count; i++) {
        if (i < count && pts[i].x != HX_POINT_SEPARATOR)
            continue;
        // Two separators in a row, or one at either end, give an empty run, which is skipped.
        if (i > start) {
            HXPoint *run = const_cast<HXPoint *>(pts + start);
            uint2 n = (uint2)(i - start);
            if (HXU_point_on_line(run, n, x, y, tolerance)
                || (inside && HXU_point_in_polygon(run, n, x, y)))
                return true;
        }
        start = (uint2)(i + 1);
    }
    return false;
}

} // namespace

HXGraphic::HXGraphic()
{
    flags |= GRF_ROUND_ENDS | GRF_CENTERED;
    // Clearing the low three bits selects style 0, GS_RECTANGLE.
    flags &= ~(uint4)(OF_TRAVERSAL_ON | GRF_FILLED | OF_SHOW_BORDER | 7);
}

// Gives the copy its own dashes, points, marker points and label, since the destructor deletes
// them. The outline and base points are left null: makeoutline and setrect build them again when
// needed.
HXGraphic::HXGraphic(const HXGraphic &source)
    : HXControl(source), linesize(source.linesize), angle(source.angle),
      startangle(source.startangle), arcangle(source.arcangle),
      roundradius(source.roundradius), arrowsize(source.arrowsize), nsides(source.nsides),
      ndashes(source.ndashes), npoints(source.npoints), nmarkerpoints(source.nmarkerpoints),
      markerlsize(source.markerlsize), label(strclone(source.label))
{
    if (source.dashes != nullptr && ndashes != 0) {
        dashes = new uint1[ndashes];
        memcpy(dashes, source.dashes, ndashes);
    }
    points = copypoints(source.points, npoints);
    markerpoints = copypoints(source.markerpoints, nmarkerpoints);
    // The copied state may say that the mouse is still drawing the source; the copy must not go on
    // collecting points.
    setstate(false, GS_DRAWING_POINTS);
}

HXGraphic::~HXGraphic()
{
    delete[] dashes;
    delete[] outline;
    delete[] points;
    delete[] markerpoints;
    delete[] basepoints;
    delete[] label;
}

Chunk_term HXGraphic::gettype() const
{
    return CT_GRAPHIC;
}

const char *HXGraphic::gettypestring()
{
    return HXgraphicstring;
}

HXControl *HXGraphic::clone(Boolean attach, Object_pos where)
{
    HXGraphic *copy = new HXGraphic(*this);
    if (attach)
        copy->attach(where);
    return copy;
}

const char *HXGraphic::getlabeltext() const
{
    return label != nullptr ? label : getname();
}

// Drops only the cached regular polygon outline, in spite of the name; the shape's own points
// stay.
void HXGraphic::delpoints()
{
    delete[] outline;
    outline = nullptr;
    noutline = 0;
}

// Forgets the base points, so the next change of size takes new ones from the current points.
void HXGraphic::freebase()
{
    delete[] basepoints;
    basepoints = nullptr;
    nbasepoints = 0;
}

// Takes ownership of pts, which must come from new[], and frees the old list. A null list forces
// the count to 0. Base points and outline go too, since they were derived from the old shape.
void HXGraphic::setpoints(HXPoint *pts, uint2 count)
{
    delete[] points;
    points = pts;
    npoints = pts == nullptr ? 0 : count;
    maxpoints = npoints;
    freebase();
    delpoints();
}

// Grows with both the arrow setting and the line width. With the defaults, arrowsize 3 and
// linesize 1, it is 3 + 11 * 1 / 8 + 2 = 6. The product is taken in 64 bits because two large
// 16-bit values can exceed 32 bits.
uint2 HXGraphic::get_arrow_size() const
{
    int64_t s = arrowsize + (int64_t)(arrowsize + 8) * linesize / 8 + 2;
    return (uint2)std::min<int64_t>(s, 65535);
}

void HXGraphic::compute_extents(const HXPoint *pts, uint2 count, int2 &minx, int2 &miny,
                                int2 &maxx, int2 &maxy)
{
    // The limits start crossed over, so a list that is empty or holds only separators comes back
    // with minx greater than maxx. Callers test for that before they use the result.
    minx = miny = 32767;
    maxx = maxy = -32768;
    for (uint2 i = 0; i < count; i++) {
        if (pts[i].x == HX_POINT_SEPARATOR)
            continue;
        minx = std::min(minx, pts[i].x);
        miny = std::min(miny, pts[i].y);
        maxx = std::max(maxx, pts[i].x);
        maxy = std::max(maxy, pts[i].y);
    }
}

// Grows (by a positive amount) or shrinks a rectangle on every side.
static HXRectangle outset(const HXRectangle &r, int4 by)
{
    HXRectangle n;
    n.x = clamp2(r.x - by);
    n.y = clamp2(r.y - by);
    // Both sides move, hence twice the amount. With by = -3 a width of 20 becomes 14, and a width
    // of 4 stops at 0.
    n.width = clampu2(r.width + 2 * by);
    n.height = clampu2(r.height + 2 * by);
    return n;
}

// Turns the bare extents of a shape into the rectangle that also holds its stroke, arrowheads and
// markers. reduce_minrect takes the same margins off, so a change to a margin here must be made
// there as well.
HXRectangle HXGraphic::expand_minrect(const HXRectangle &r) const
{
    if (getflag(GRF_DONT_RESIZE))
        return r;
    HXRectangle n = r;
    Graphic_style s = getgstyle();
    if (linesize != 0) {
        if (s == GS_RECTANGLE || s == GS_ROUNDRECT || s == GS_OVAL)
            n = outset(n, linesize / 2 + 1);
        else {
            // For linesize 3 this is 1 * 1.5 + 1, cut to 2. With linesize 1 it is 1, and default
            // arrowheads add (3 - 1) * 2 + 6 / 2, making 8 on every side.
            int4 by = (int4)std::trunc((linesize / 2) * 1.5 + 1);
            if (getflag(GRF_START_ARROW | GRF_END_ARROW))
                by += (arrowsize - 1) * 2 + get_arrow_size() / 2;
            n = outset(n, by);
        }
    }
    if (s == GS_POLYGON) {
        if (!getflag(GRF_MARKER_DRAWN)) {
            // A flat polygon would leave almost nothing to click on. A width of 2 moves x left by
            // 3 and becomes 8, which keeps the shape centred.
            if (n.width < MIN_POLYGON) {
                n.x = clamp2(n.x - (MIN_POLYGON - n.width) / 2);
                n.width = MIN_POLYGON;
            }
            if (n.height < MIN_POLYGON) {
                n.y = clamp2(n.y - (MIN_POLYGON - n.height) / 2);
                n.height = MIN_POLYGON;
            }
        } else {
            int2 minx, miny, maxx, maxy;
            compute_extents(markerpoints, nmarkerpoints, minx, miny, maxx, maxy);
            // Marker points are offsets from a vertex, so a marker reaching from -4 to 4 adds 4 on
            // the left and 4 on the right. An empty marker list fails this test and adds nothing.
            if (minx <= maxx) {
                if (minx < 0) {
                    n.x = clamp2(n.x + minx);
                    n.width = clampu2(n.width - minx);
                }
                if (miny < 0) {
                    n.y = clamp2(n.y + miny);
                    n.height = clampu2(n.height - miny);
                }
                if (maxx > 0)
                    n.width = clampu2(n.width + maxx);
                if (maxy > 0)
                    n.height = clampu2(n.height + maxy);
            }
            n = outset(n, markerlsize / 2 + 1);
        }
    }
    return n;
}

// Finds the area left for the points inside a given rectangle by taking off the margins that
// expand_minrect adds. setrect uses it for both the old and the new rectangle.
HXRectangle HXGraphic::reduce_minrect(const HXRectangle &r) const
{
    if (getflag(GRF_DONT_RESIZE))
        return r;
    HXRectangle n = r;
    Graphic_style s = getgstyle();
    if (linesize != 0) {
        if (s == GS_RECTANGLE || s == GS_ROUNDRECT || s == GS_OVAL)
            n = outset(n, -(linesize / 2 + 1));
        else {
            int4 by = (int4)std::trunc((linesize / 2) * 1.5 + 1);
            if (getflag(GRF_START_ARROW | GRF_END_ARROW))
                by += (arrowsize - 1) * 2 + get_arrow_size() / 2;
            n = outset(n, -by);
        }
    }
    if (s == GS_POLYGON && getflag(GRF_MARKER_DRAWN)) {
        int2 minx, miny, maxx, maxy;
        compute_extents(markerpoints, nmarkerpoints, minx, miny, maxx, maxy);
        if (minx <= maxx) {
            if (minx < 0) {
                n.x = clamp2(n.x - minx);
                n.width = clampu2(n.width + minx);
            }
            if (miny < 0) {
                n.y = clamp2(n.y - miny);
                n.height = clampu2(n.height + miny);
            }
            if (maxx > 0)
                n.width = clampu2(n.width - maxx);
            if (maxy > 0)
                n.height = clampu2(n.height - maxy);
        }
        n = outset(n, -(markerlsize / 2 + 1));
        // A side of 0 would make setrect leave that axis unscaled when this becomes the base
        // rectangle.
        if (n.width == 0)
            n.width = 1;
        if (n.height == 0)
            n.height = 1;
    }
    return n;
}

// Refits the rectangle to the points. It does nothing for shapes without points, for
// GRF_DONT_RESIZE, or when the list has no real point.
void HXGraphic::compute_minrect()
{
    if (getflag(GRF_DONT_RESIZE) || !haspoints())
        return;
    int2 minx, miny, maxx, maxy;
    compute_extents(points, npoints, minx, miny, maxx, maxy);
    if (minx > maxx)
        return;
    HXRectangle r;
    HXU_set_rect(r, minx, miny, clampu2(maxx - minx), clampu2(maxy - miny));
    rect = expand_minrect(r);
}

// Appends a copy of the first point unless the last one already equals it. The array is replaced,
// so pointers into the old one are dead afterwards. A count of 65535 is refused because one more
// would wrap to 0.
void HXGraphic::closepolygon(HXPoint *&pts, uint2 &count)
{
    if (pts == nullptr || count < 2 || count == 65535)
        return;
    if (pts[count - 1].x == pts[0].x && pts[count - 1].y == pts[0].y)
        return;
    HXPoint *n = new HXPoint[count + 1];
    memcpy(n, pts, count * sizeof(HXPoint));
    n[count] = pts[0];
    delete[] pts;
    pts = n;
    count++;
}

// Moves or scales the points to fit the new rectangle. A change of position alone shifts them
// exactly; a change of size recomputes each one from the base points, not from its present place.
void HXGraphic::setrect(const HXRectangle &nrect)
{
    if (points != nullptr && npoints != 0 && haspoints()) {
        if (nrect.width == rect.width && nrect.height == rect.height) {
            HXU_offset_points(points, npoints, (int2)(nrect.x - rect.x),
                              (int2)(nrect.y - rect.y));
            // The base points are relative: only their rectangle moves.
            baserect.x = clamp2(baserect.x + nrect.x - rect.x);
            baserect.y = clamp2(baserect.y + nrect.y - rect.y);
        } else {
            HXRectangle target = reduce_minrect(nrect);
            if (basepoints == nullptr) {
                basepoints = copypoints(points, npoints);
                nbasepoints = npoints;
                // rect still holds the old rectangle here, which is the one the points being saved
                // belong to.
                baserect = reduce_minrect(rect);
                for (uint2 i = 0; i < nbasepoints; i++)
                    if (basepoints[i].x != HX_POINT_SEPARATOR) {
                        // Base points are kept relative to the base rectangle's corner. Separators
                        // are left alone, as shifting their x would join the runs.
                        basepoints[i].x = clamp2(basepoints[i].x - baserect.x);
                        basepoints[i].y = clamp2(basepoints[i].y - baserect.y);
                    }
                // A straight line grows both ways.
                if (nbasepoints == 2) {
                    // A vertical line has no width to scale by. Moving its second point one unit
                    // over a base width of 1 means that a target width of 40 puts that point 40 to
                    // the right.
                    if (basepoints[0].x == basepoints[1].x) {
                        basepoints[1].x = clamp2(basepoints[1].x + 1);
                        baserect.width = clampu2(baserect.width + 1);
                    }
                    if (basepoints[0].y == basepoints[1].y) {
                        basepoints[1].y = clamp2(basepoints[1].y + 1);
                        baserect.height = clampu2(baserect.height + 1);
                    }
                }
            }
            for (uint2 i = 0; i < npoints && i < nbasepoints; i++) {
                if (basepoints[i].x == HX_POINT_SEPARATOR) {
                    points[i] = basepoints[i];
                    continue;
                }
                // A point at base x 25 of 100, scaled to a target at 10 with width 50, lands at 10
                // + 50 * 25 / 100 = 22. A base side of 0 is skipped, which avoids the division and
                // keeps the old coordinate.
                if (baserect.width != 0)
                    points[i].x = clamp2(target.x
                                         + (int4)((int64_t)target.width * basepoints[i].x
                                                  / baserect.width));
                if (baserect.height != 0)
                    points[i].y = clamp2(target.y
                                         + (int4)((int64_t)target.height * basepoints[i].y
                                                  / baserect.height));
            }
        }
    }
    // Set last, because the code above compares with the old rectangle and measures from it.
    rect = nrect;
    delpoints();
}

// Mirrors the base points within the base rectangle: in a width of 100, x 30 becomes 70. The
// points themselves take this up at the next setrect that changes the size, and without base
// points the loop does nothing.
void HXGraphic::fliph()
{
    for (uint2 i = 0; i < nbasepoints; i++)
        if (basepoints[i].x != HX_POINT_SEPARATOR)
            basepoints[i].x = clamp2(baserect.width - basepoints[i].x);
}

void HXGraphic::flipv()
{
    // The separator test stays on x even though y is being flipped, because only x marks a
    // separator.
    for (uint2 i = 0; i < nbasepoints; i++)
        if (basepoints[i].x != HX_POINT_SEPARATOR)
            basepoints[i].y = clamp2(baserect.height - basepoints[i].y);
}

// Decides whether a click or a selection rectangle touches the shape. Invisible graphics don't
// respond unless HXshowinvisibles is set.
Boolean HXGraphic::maskrect(const HXRectangle &srect)
{
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    HXRectangle i = HXU_intersect_rect(srect, rect);
    if (i.width == 0 || i.height == 0)
        return false;
    // An overlap of 3 or more in either direction counts as a hit without looking at the shape, as
    // does any overlap with a selected graphic. Smaller ones are tested as a single point.
    if (getstate(CS_SELECTED) || i.width >= 3 || i.height >= 3)
        return true;
    int2 x = srect.x, y = srect.y;
    Boolean filled = getflag(GRF_FILLED);
    switch (getgstyle()) {
    case GS_OVAL: {
        real8 a = rect.width / 2 + 1, b = rect.height / 2 + 1;
        real8 dx = std::fabs(x - (rect.x + a)), dy = std::fabs(y - (rect.y + b));
        // The usual ellipse test: a sum above 1 lies outside. The inner ellipse below is smaller
        // by the line width plus 2, so a thin ring can still be hit.
        if ((dx / a) * (dx / a) + (dy / b) * (dy / b) > 1.0)
            return false;
        if (filled)
            return true;
        real8 ia = a - (linesize + 2), ib = b - (linesize + 2);
        // A ring too thick for an inside is all ring.
        if (ia <= 0 || ib <= 0)
            return true;
        return (dx / ia) * (dx / ia) + (dy / ib) * (dy / ib) > 1.0;
    }
    case GS_RECTANGLE:
    case GS_ROUNDRECT: {
        if (filled)
            return true;
        int4 m = gettransient() + linesize + (getflag(OF_SHOW_BORDER) ? borderwidth : 0);
        // An unfilled rectangle is hit only on its frame, that is, outside the part left when the
        // frame's thickness is taken off.
        HXRectangle inner = outset(rect, -m);
        return !HXU_point_in_rect(inner, x, y);
    }
    case GS_POLYGON:
    case GS_CURVE:
        if (npoints < 2)
            return true;
        return onruns(points, npoints, x, y, linesize, filled);
    case GS_LINE:
        return points != nullptr && onruns(points, npoints, x, y, linesize, false);
    case GS_REGULAR:
        makeoutline(outset(rect, -(int4)(linesize / 2)));
        return HXU_point_on_line(outline, noutline, x, y, linesize)
            || (filled && HXU_point_in_polygon(outline, noutline, x, y));
    }
    return false;
}

// Builds a closed list of sides + 1 points on an ellipse inside r. The cached list is kept while
// the side count matches; a new rectangle or angle isn't noticed here, so delpoints must come
// first, as in setrect.
void HXGraphic::makeoutline(const HXRectangle &r)
{
    // A record may hold fewer sides than a polygon has.
    uint2 sides = std::clamp<uint2>(nsides, 3, 65534);
    if (outline != nullptr && noutline == sides + 1)
        return;
    delete[] outline;
    noutline = (uint2)(sides + 1);
    outline = new HXPoint[noutline];
    real8 rx = r.width / 2 - 1, ry = r.height / 2 - 1;
    for (uint2 i = 0; i < sides; i++) {
        // With 4 sides, angle 0 and a 100 by 100 rectangle at the origin, the radius is 49 and the
        // corners are (99,50), (50,99), (1,50) and (50,1).
        real8 a = i * 2.0 * M_PI / sides + angle * 2.0 * M_PI / 360.0;
        outline[i].x = clamp2(r.x + r.width / 2 + (int4)std::trunc(rx * cos(a)));
        outline[i].y = clamp2(r.y + r.height / 2 + (int4)std::trunc(ry * sin(a)));
    }
    outline[sides] = outline[0];
}

// The mouse.

Tool HXGraphic::tool() const
{
    HXStack *stack = const_cast<HXGraphic *>(this)->getstack();
    return stack == nullptr ? T_BROWSE : stack->gettool();
}

// Follows the pointer. During drawing it updates the points, refits the rectangle and redraws;
// otherwise it hands over to HXControl.
Boolean HXGraphic::mfocus(int2 x, int2 y)
{
    if ((!getflag(OF_VISIBLE) && !HXshowinvisibles)
        || (getflag(OF_DISABLED) && tool() == T_BROWSE))
        return false;
    Graphic_style s = getgstyle();
    if (getstate(CS_CREATING) && haspoints() && points == nullptr) {
        // The first motion of a new shape starts its points at its snapped origin.
        maxpoints = HXscreen != nullptr ? HXscreen->getmaxpoints() : 1;
        // Two places are the least that a fixed start and a moving end need.
        maxpoints = std::max<uint2>(maxpoints, 2);
        points = new HXPoint[maxpoints];
        int2 ox = rect.x, oy = rect.y;
        HXU_snap(ox);
        HXU_snap(oy);
        anchor = {ox, oy};
        if (s == GS_CURVE)
            npoints = 0;
        else {
            npoints = 2;
            // The first point stays at the anchor while the last follows the pointer. A curve
            // starts empty instead and gathers a point from each motion.
            points[0] = points[1] = anchor;
        }
        freebase();
        if (s == GS_POLYGON && HXscreen != nullptr)
            HXscreen->grabpointer(getw());
        setstate(true, GS_DRAWING_POINTS);
    }
    if (!getstate(GS_DRAWING_POINTS)) {
        if (getstate(CS_MOVING | CS_SIZE) && s != GS_RECTANGLE && s != GS_OVAL)
            delpoints();
        return HXControl::mfocus(x, y);
    }
    // The old rectangle is kept so that the redraw also covers where the shape was before this
    // motion.
    HXRectangle old = rect;
    if (s == GS_CURVE) {
        if (npoints < maxpoints)
            points[npoints++] = {x, y};
    } else if (npoints != 0) {
        HXU_snap(x);
        HXU_snap(y);
        // Shift turns the segment to the nearest of HXslices directions around the anchor and
        // keeps its length. With 8 slices the step is 45 degrees, so 30 degrees gives floor((30 +
        // 22.5) / 45) = 1, which is 45 degrees.
        if (HXmodifierstate & SHIFT_KEY) {
            real8 dx = x - anchor.x, dy = y - anchor.y;
            real8 r = std::sqrt(dx * dx + dy * dy);
            real8 step = 2.0 * M_PI / std::max<uint2>(HXslices, 1);
            real8 k = std::floor((std::atan2(dy, dx) + step / 2.0) / step);
            x = clamp2(anchor.x + (int4)std::trunc(r * std::cos(k * step)));
            y = clamp2(anchor.y + (int4)std::trunc(r * std::sin(k * step)));
        }
        points[npoints - 1] = {x, y};
    }
    compute_minrect();
    redrawme(HXU_union_rect(old, rect), getflag(GRF_FILLED));
    // These hold the snapped and turned position, which mdown takes as the next anchor.
    mx = x;
    my = y;
    (void)message(HXmousemovestring, x, y);
    return true;
}

Boolean HXGraphic::mdown(uint2 which)
{
    // Each press fixes one vertex of a polygon. Back on the first point it ends the shape;
    // otherwise the last point is doubled, so A, B becomes A, B, B and the next motion moves the
    // third. Once maxpoints is reached no vertex is added.
    if (getstate(GS_DRAWING_POINTS) && getgstyle() == GS_POLYGON) {
        if (npoints > 0 && points[0].x == points[npoints - 1].x
            && points[0].y == points[npoints - 1].y) {
            if (HXscreen != nullptr)
                HXscreen->ungrabpointer();
            setstate(false, GS_DRAWING_POINTS | CS_MFOCUSED);
            end();
        } else if (npoints < maxpoints) {
            // The next motion places the new last point.
            points[npoints] = points[npoints - 1];
            npoints++;
        }
        // Shift now measures its angle from the vertex just placed.
        anchor = {mx, my};
        return true;
    }
    // A second button pressed while one is still held is turned away.
    if (getstate(CS_MFOCUSED))
        return false;
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mdown(which);
    setstate(true, CS_MFOCUSED);
    if (which != 1) {
        (void)message(HXmousedownstring, (int4)which);
        return true;
    }
    switch (tool()) {
    case T_BROWSE:
        (void)message(HXmousedownstring, HXString("1"));
        return true;
    case T_GRAPHIC:
    case T_POINTER:
        start(true);
        return true;
    case T_HELP:
        return true;
    default:
        // No other tool uses the press, so the focus taken above is given back.
        setstate(false, CS_MFOCUSED);
        return false;
    }
}

Boolean HXGraphic::mup(uint2 which)
{
    // Releases don't end a polygon, since its vertices are placed by separate clicks.
    if (getstate(GS_DRAWING_POINTS) && getgstyle() == GS_POLYGON)
        return true;
    if (!getstate(CS_MFOCUSED))
        return false;
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mup(which);
    // For lines and curves the release ends the drawing, so the drawing bit goes together with the
    // focus.
    setstate(false, CS_MFOCUSED | GS_DRAWING_POINTS);
    if (getstate(CS_GRAB)) {
        ungrab(which);
        return true;
    }
    // The message depends on whether the last known pointer position is still inside the
    // rectangle.
    const char *m = HXU_point_in_rect(rect, mx, my) ? HXmouseupstring : HXmousereleasestring;
    if (which != 1) {
        (void)message(m, (int4)which);
        return true;
    }
    switch (tool()) {
    case T_BROWSE:
        (void)message(m, HXString("1"));
        return true;
    case T_HELP:
        help();
        return true;
    case T_GRAPHIC:
    case T_POINTER:
        end();
        return true;
    default:
        return false;
    }
}

Boolean HXGraphic::doubledown(uint2 which)
{
    return HXControl::doubledown(which);
}

// A double click finishes an open polygon without joining it to its start.
Boolean HXGraphic::doubleup(uint2 which)
{
    if (getstate(GS_DRAWING_POINTS) && getgstyle() == GS_POLYGON) {
        if (HXscreen != nullptr)
            HXscreen->ungrabpointer();
        // The last point was only waiting for the next motion, so A, B, B ends as A, B. The
        // rectangle is then refitted to the shorter list.
        if (npoints > 0)
            npoints--;
        setstate(false, GS_DRAWING_POINTS | CS_MFOCUSED);
        compute_minrect();
        end();
        return true;
    }
    return HXControl::doubleup(which);
}
