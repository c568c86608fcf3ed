// Shapes as regions. A pixel belongs to an oval, round corner, arc or polygon when its
// centre lies inside the exact figure; ovals are built from one half and mirrored, so every
// oval is symmetric about both of its axes.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/HXRaster.h"

namespace {

constexpr double EPSILON = 1e-9;

// Rows of the box that the limit lets through: [first, last).
void rowrange(const HXBox &box, const HXBox &limit, int4 &first, int4 &last)
{
    first = std::max(box.top, limit.top);
    last = std::min(box.bottom, limit.bottom);
}

// The left edge of oval row k (0 = top) of an oval w by h, as an offset from its left;
// w when the row is empty.
int4 ovalleft(int4 w, int4 h, int4 k)
{
    double a = w / 2.0, b = h / 2.0;
    double dy = (k + 0.5) - b;
    double q = 1.0 - (dy / b) * (dy / b);
    if (q < 0)
        return w;
    double hw = a * std::sqrt(q);
    int4 left = (int4)std::ceil(a - hw - 0.5 - EPSILON);
    left = std::max(left, (int4)0);
    return left * 2 >= w ? w : left;
}

HXBox inset(const HXBox &b, int4 dx, int4 dy)
{
    return {b.left + dx, b.top + dy, b.right - dx, b.bottom - dy};
}

} // namespace

HXRegion HXS_ovalshape(const HXBox &box, const HXBox &limit)
{
    int4 w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return HXRegion();
    int4 first, last;
    rowrange(box, limit, first, last);
    std::vector<std::vector<int4>> rows(std::max(last - first, (int4)0));
    for (int4 y = first; y < last; y++) {
        int4 left = ovalleft(w, h, y - box.top);
        if (left < w)
            rows[y - first] = {box.left + left, box.right - left};
    }
    return HXRegion::fromrows(first, rows);
}

HXRegion HXS_rectframe(const HXBox &box, int4 pw, int4 ph)
{
    HXRegion r(box);
    HXBox in = inset(box, pw, ph);
    if (!in.isempty())
        r.subtract(HXRegion(in));
    return r;
}

HXRegion HXS_ovalframe(const HXBox &box, int4 pw, int4 ph, const HXBox &limit)
{
    HXRegion r = HXS_ovalshape(box, limit);
    HXBox in = inset(box, pw, ph);
    if (!in.isempty())
        r.subtract(HXS_ovalshape(in, limit));
    return r;
}

HXRegion HXS_roundrectshape(const HXBox &box, int4 ow, int4 oh, const HXBox &limit)
{
    int4 w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return HXRegion();
    ow = std::min(ow, w);
    oh = std::min(oh, h);
    if (ow <= 1 || oh <= 1) {
        HXRegion r(box);
        r.intersect(HXRegion(limit));
        return r;
    }
    int4 first, last;
    rowrange(box, limit, first, last);
    std::vector<std::vector<int4>> rows(std::max(last - first, (int4)0));
    for (int4 y = first; y < last; y++) {
        int4 k = y - box.top;
        int4 left = 0;
        if (k * 2 < oh)
            left = ovalleft(ow, oh, k);
        else if ((h - 1 - k) * 2 < oh)
            left = ovalleft(ow, oh, oh - (h - k));
        if (left < ow)
            rows[y - first] = {box.left + left, box.right - left};
    }
    return HXRegion::fromrows(first, rows);
}

HXRegion HXS_roundrectframe(const HXBox &box, int4 ow, int4 oh, int4 pw, int4 ph,
                            const HXBox &limit)
{
    HXRegion r = HXS_roundrectshape(box, ow, oh, limit);
    HXBox in = inset(box, pw, ph);
    if (!in.isempty())
        r.subtract(HXS_roundrectshape(in, ow - 2 * pw, oh - 2 * ph, limit));
    return r;
}

namespace {

// The pixels of a region that lie in the wedge from start through arc degrees.
HXRegion wedge(const HXRegion &shape, const HXBox &box, int4 start, int4 arc)
{
    if (arc >= 360 || arc <= -360)
        return shape;
    if (arc == 0)
        return HXRegion();
    if (arc < 0) {
        start += arc;
        arc = -arc;
    }
    start %= 360;
    if (start < 0)
        start += 360;
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
    HXBox bounds = shape.bounds();
    std::vector<std::vector<int4>> rows(std::max(bounds.bottom - bounds.top, (int4)0));
    for (const HXBox &part : shape.boxes())
        for (int4 y = part.top; y < part.bottom; y++) {
            std::vector<int4> &row = rows[y - bounds.top];
            for (int4 x = part.left; x < part.right; x++) {
                double nx = (x + 0.5 - cx) / a, ny = (y + 0.5 - cy) / b;
                double theta = std::atan2(nx, -ny) * 180.0 / M_PI;
                if (theta < 0)
                    theta += 360.0;
                double rel = theta - start;
                if (rel < 0)
                    rel += 360.0;
                if (rel < arc || (nx == 0 && ny == 0)) {
                    if (!row.empty() && row.back() == x)
                        row.back() = x + 1;
                    else {
                        row.push_back(x);
                        row.push_back(x + 1);
                    }
                }
            }
        }
    return HXRegion::fromrows(bounds.top, rows);
}

} // namespace

HXRegion HXS_arcshape(const HXBox &box, int4 start, int4 arc, const HXBox &limit)
{
    return wedge(HXS_ovalshape(box, limit), box, start, arc);
}

HXRegion HXS_arcframe(const HXBox &box, int4 start, int4 arc, int4 pw, int4 ph,
                      const HXBox &limit)
{
    return wedge(HXS_ovalframe(box, pw, ph, limit), box, start, arc);
}

HXRegion HXS_polyshape(const HXIPoint *points, size_t count, const HXBox &limit)
{
    if (count < 3)
        return HXRegion();
    int4 top = points[0].y, bottom = points[0].y;
    for (size_t i = 1; i < count; i++) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    top = std::max(top, limit.top);
    bottom = std::min(bottom, limit.bottom);
    std::vector<std::vector<int4>> rows(std::max(bottom - top, (int4)0));
    std::vector<double> crossings;
    for (int4 y = top; y < bottom; y++) {
        double yc = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < count; i++) {
            const HXIPoint &p = points[i];
            const HXIPoint &q = points[(i + 1) % count];
            if ((p.y <= yc && yc < q.y) || (q.y <= yc && yc < p.y))
                crossings.push_back(p.x + (yc - p.y) * (double)(q.x - p.x) / (q.y - p.y));
        }
        std::sort(crossings.begin(), crossings.end());
        std::vector<int4> &row = rows[y - top];
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            int4 x1 = (int4)std::ceil(crossings[k] - 0.5 - EPSILON);
            int4 x2 = (int4)std::ceil(crossings[k + 1] - 0.5 - EPSILON);
            if (x1 < x2) {
                row.push_back(x1);
                row.push_back(x2);
            }
        }
    }
    return HXRegion::fromrows(top, rows);
}

namespace {

// A line's pixels, as the stepping below visits them: k steps along the major axis reach
// minor step floor((2k * minor + major) / (2 * major)). This lets a line that runs far
// outside the limit start and stop where it shows, so a picture's line of 2^32 steps
// costs no more than what it draws.
struct Linesteps {
    int64_t dx, dy;         // lengths along x and y
    int64_t n;              // pixels visited
    int64_t minor(int64_t k, int64_t major, int64_t other) const
    {
        return major == 0 ? 0 : (int64_t)(((__int128)2 * k * other + major) / (2 * major));
    }
    int64_t ix(int64_t k) const { return dx >= dy ? k : minor(k, dy, dx); }
    int64_t iy(int64_t k) const { return dx >= dy ? minor(k, dx, dy) : k; }
};

// The steps [from, to] where a condition that is monotone over the steps holds; empty
// as from > to.
template <typename Holds> void narrow(int64_t n, Holds holds, int64_t &from, int64_t &to)
{
    bool first = holds(0), last = holds(n - 1);
    if (first && last)
        return;
    if (!first && !last) {
        from = 1;
        to = 0;
        return;
    }
    int64_t lo = 0, hi = n - 1;             // holds(lo) == first, holds(hi) == last
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        (holds(mid) == first ? lo : hi) = mid;
    }
    if (first)
        to = std::min(to, lo);
    else
        from = std::max(from, hi);
}

} // namespace

HXRegion HXS_lineshape(int4 x1, int4 y1, int4 x2, int4 y2, int4 pw, int4 ph,
                       const HXBox &limit)
{
    pw = std::max(pw, (int4)1);
    ph = std::max(ph, (int4)1);
    const int64_t left = limit.left, right = limit.right;
    const int64_t top = limit.top, bottom = limit.bottom;
    if (left >= right || top >= bottom)
        return HXRegion();
    Linesteps line;
    line.dx = std::abs((int64_t)x2 - x1);
    line.dy = std::abs((int64_t)y2 - y1);
    line.n = std::max(line.dx, line.dy) + 1;
    const int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    auto xat = [&](int64_t k) { return x1 + sx * line.ix(k); };
    auto yat = [&](int64_t k) { return y1 + sy * line.iy(k); };
    // The steps whose pen touches the limit: x and y are monotone, so they are a range.
    // Only a long line is narrowed: a short one costs less to walk whole.
    int64_t from = 0, to = line.n - 1;
    if (line.n > 4096) {
        narrow(line.n, [&](int64_t k) { return yat(k) + ph > top; }, from, to);
        narrow(line.n, [&](int64_t k) { return yat(k) < bottom; }, from, to);
        narrow(line.n, [&](int64_t k) { return xat(k) + pw > left; }, from, to);
        narrow(line.n, [&](int64_t k) { return xat(k) < right; }, from, to);
        if (from > to)
            return HXRegion();
    }
    const int64_t dx = line.dx, dy = -line.dy;
    int64_t x = xat(from), y = yat(from);
    const int64_t rtop = std::max(top, std::min(y, yat(to)));
    const int64_t rbottom = std::min(bottom, std::max(y, yat(to)) + ph);
    if (rtop >= rbottom)
        return HXRegion();
    std::vector<std::vector<int4>> rows(rbottom - rtop);
    int64_t err = dx + dy;
    if (from != 0)
        err = (int64_t)((__int128)dx + dy + (__int128)line.ix(from) * dy
                        + (__int128)line.iy(from) * dx);
    for (int64_t k = from;; k++) {
        int64_t r0 = std::max(y, rtop), r1 = std::min(y + ph, rbottom);
        // Nothing outside the limit is drawn: spans are kept within it.
        int4 a = (int4)std::max(x, left), b = (int4)std::min(x + pw, right);
        for (int64_t r = r0; r < r1 && a < b; r++) {
            std::vector<int4> &row = rows[r - rtop];
            if (!row.empty() && a <= row.back() && b >= row[row.size() - 2]) {
                row[row.size() - 2] = std::min(row[row.size() - 2], a);
                row.back() = std::max(row.back(), b);
            } else {
                row.push_back(a);
                row.push_back(b);
            }
        }
        if (k == to)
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
    return HXRegion::fromrows((int4)rtop, rows);
}

// The dashed frames' paths.

namespace {

// The box the pen's top-left corner moves in to frame box; false when the box is no
// bigger than the pen.
bool penbox(const HXBox &box, int4 pw, int4 ph, HXBox &path)
{
    pw = std::max(pw, (int4)1);
    ph = std::max(ph, (int4)1);
    path = {box.left, box.top, box.right - pw, box.bottom - ph};
    return path.right > path.left && path.bottom > path.top;
}

// Appends the point unless it is the last one again.
void addpoint(std::vector<HXIPoint> &path, double x, double y)
{
    HXIPoint p = {(int4)std::lround(x), (int4)std::lround(y)};
    if (path.empty() || path.back().x != p.x || path.back().y != p.y)
        path.push_back(p);
}

// Points of an ellipse of half-axes a, b about cx, cy, from degree start through arc
// (clockwise from twelve o'clock), close enough that the lines between them follow it
// within half a pixel: one every two pixels of its length, at least eight to a turn.
void addellipse(std::vector<HXIPoint> &path, double cx, double cy, double a, double b,
                double start, double arc)
{
    double h = (a - b) * (a - b) / std::max((a + b) * (a + b), EPSILON);
    double length = M_PI * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    int4 steps = (int4)std::ceil(std::max(8.0, length / 2) * std::fabs(arc) / 360.0);
    steps = std::max(steps, (int4)1);
    for (int4 i = 0; i <= steps; i++) {
        double t = (start + arc * i / steps) * M_PI / 180.0;
        addpoint(path, cx + a * std::sin(t), cy - b * std::cos(t));
    }
}

} // namespace

std::vector<HXIPoint> HXS_rectpath(const HXBox &box, int4 pw, int4 ph)
{
    HXBox p;
    if (!penbox(box, pw, ph, p))
        return {{box.left, box.top}};
    return {{p.left, p.top}, {p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom},
            {p.left, p.top}};
}

std::vector<HXIPoint> HXS_roundrectpath(const HXBox &box, int4 ow, int4 oh, int4 pw, int4 ph)
{
    HXBox p;
    if (!penbox(box, pw, ph, p))
        return {{box.left, box.top}};
    // The corners' half-axes, the pen's size in from the shape's.
    double a = std::clamp((std::min(ow, box.right - box.left) - std::max(pw, (int4)1)) / 2.0,
                          0.0, (p.right - p.left) / 2.0);
    double b = std::clamp((std::min(oh, box.bottom - box.top) - std::max(ph, (int4)1)) / 2.0,
                          0.0, (p.bottom - p.top) / 2.0);
    std::vector<HXIPoint> path;
    addpoint(path, p.left + a, p.top);
    addpoint(path, p.right - a, p.top);
    addellipse(path, p.right - a, p.top + b, a, b, 0, 90);
    addpoint(path, p.right, p.bottom - b);
    addellipse(path, p.right - a, p.bottom - b, a, b, 90, 90);
    addpoint(path, p.left + a, p.bottom);
    addellipse(path, p.left + a, p.bottom - b, a, b, 180, 90);
    addpoint(path, p.left, p.top + b);
    addellipse(path, p.left + a, p.top + b, a, b, 270, 90);
    return path;
}

std::vector<HXIPoint> HXS_arcpath(const HXBox &box, int4 start, int4 arc, int4 pw, int4 ph)
{
    HXBox p;
    if (!penbox(box, pw, ph, p))
        return {{box.left, box.top}};
    arc = std::clamp(arc, (int4)-360, (int4)360);
    std::vector<HXIPoint> path;
    addellipse(path, (p.left + p.right) / 2.0, (p.top + p.bottom) / 2.0,
               (p.right - p.left) / 2.0, (p.bottom - p.top) / 2.0, start, arc);
    return path;
}
