// Regions as bands of spans. Every operation sweeps the band edges of both regions and
// combines the spans of each strip between two edges, so its cost is the product of the
// band counts at worst; shapes and clips have few bands.
#include "raster/HXRegion.h"

#include <algorithm>

namespace {

// The spans where op holds of the inside tests of a and b.
void combinespans(const std::vector<int4> &a, const std::vector<int4> &b, int op,
                  std::vector<int4> &out)
{
    // Both lists hold left, right pairs in ascending order, so passing an edge flips inside to
    // outside. The result is built in out while a and b are still being read, so out must be a
    // different vector from either.
    out.clear();
    size_t i = 0, j = 0;
    bool ina = false, inb = false, inside = false;
    while (i < a.size() || j < b.size()) {
        int4 x;
        if (j >= b.size() || (i < a.size() && a[i] <= b[j]))
            x = a[i];
        else
            x = b[j];
        // Edges of both lists at x are consumed before the test, so touching spans join: the union
        // of {0,5} and {5,9} is still inside at 5 and gives {0,9}.
        while (i < a.size() && a[i] == x) {
            ina = !ina;
            i++;
        }
        while (j < b.size() && b[j] == x) {
            inb = !inb;
            j++;
        }
        // 0 is union, 1 is a minus b and anything else intersection; the values of Op that combine
        // passes must agree with this.
        bool now = op == 0 ? (ina || inb) : op == 1 ? (ina && !inb) : (ina && inb);
        // An edge is written only where the answer changes: {0,10} minus {3,5} gives {0,3,5,10}.
        if (now != inside) {
            out.push_back(x);
            inside = now;
        }
    }
}

// A named object, so that combine can bind a reference to it for a strip where a region has no
// band.
const std::vector<int4> noSpans;

} // namespace

HXBox HXS_intersectbox(const HXBox &a, const HXBox &b)
{
    HXBox r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    // Boxes that don't meet would leave crossed edges, such as left 10 and right 5.
    if (r.isempty())
        r = {0, 0, 0, 0};
    return r;
}

void HXRegion::setbox(const HXBox &box)
{
    bands.clear();
    if (!box.isempty())
        bands.push_back({box.top, box.bottom, {box.left, box.right}});
}

HXBox HXRegion::bounds() const
{
    if (bands.empty())
        return {0, 0, 0, 0};
    // Bands run from top to bottom, so the first and last give the vertical extent, but any band
    // may reach furthest left or right. No band has empty spans, which makes front and back valid.
    HXBox b = {bands[0].spans.front(), bands.front().top, bands[0].spans.back(),
               bands.back().bottom};
    for (const Band &band : bands) {
        b.left = std::min(b.left, band.spans.front());
        b.right = std::max(b.right, band.spans.back());
    }
    return b;
}

bool HXRegion::contains(int4 x, int4 y) const
{
    for (const Band &band : bands) {
        if (y < band.top)
            return false;
        if (y >= band.bottom)
            continue;
        for (size_t k = 0; k + 1 < band.spans.size(); k += 2)
            if (x >= band.spans[k] && x < band.spans[k + 1])
                return true;
        // Bands don't overlap, so no later one can hold this row.
        return false;
    }
    return false;
}

bool HXRegion::operator==(const HXRegion &other) const
{
    // Comparing the stored form is enough because equal adjoining bands and touching spans are
    // merged when a region is built.
    if (bands.size() != other.bands.size())
        return false;
    for (size_t i = 0; i < bands.size(); i++)
        if (bands[i].top != other.bands[i].top || bands[i].bottom != other.bands[i].bottom ||
            bands[i].spans != other.bands[i].spans)
            return false;
    return true;
}

void HXRegion::append(int4 top, int4 bottom, std::vector<int4> &spans)
{
    if (spans.empty() || bottom <= top)
        return;
    // Rows 4 and 5 that both hold {2,8} become one band from 4 to 6. Callers must append from top
    // to bottom.
    if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
        bands.back().bottom = bottom;
        return;
    }
    bands.push_back({top, bottom, spans});
}

void HXRegion::combine(const HXRegion &other, Op op)
{
    // Neither region changes between two neighbouring edges: bands 0..10 and 5..15 give the strips
    // 0..5, 5..10 and 10..15.
    std::vector<int4> edges;
    edges.reserve((bands.size() + other.bands.size()) * 2);
    for (const Band &b : bands) {
        edges.push_back(b.top);
        edges.push_back(b.bottom);
    }
    for (const Band &b : other.bands) {
        edges.push_back(b.top);
        edges.push_back(b.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    HXRegion result;
    std::vector<int4> spans;
    size_t i = 0, j = 0;
    for (size_t e = 0; e + 1 < edges.size(); e++) {
        int4 y0 = edges[e], y1 = edges[e + 1];
        while (i < bands.size() && bands[i].bottom <= y0)
            i++;
        while (j < other.bands.size() && other.bands[j].bottom <= y0)
            j++;
        // Band i ends below y0, so it covers the whole strip if it has started; otherwise the
        // strip lies in a gap.
        const std::vector<int4> &a =
            i < bands.size() && bands[i].top <= y0 ? bands[i].spans : noSpans;
        const std::vector<int4> &b =
            j < other.bands.size() && other.bands[j].top <= y0 ? other.bands[j].spans : noSpans;
        combinespans(a, b, op, spans);
        result.append(y0, y1, spans);
    }
    // Swapped in only now, since the loop reads the old bands and other may be this same region.
    bands.swap(result.bands);
}

void HXRegion::unite(const HXRegion &other)
{
    combine(other, OP_UNION);
}

void HXRegion::subtract(const HXRegion &other)
{
    combine(other, OP_SUBTRACT);
}

void HXRegion::intersect(const HXRegion &other)
{
    combine(other, OP_INTERSECT);
}

void HXRegion::offset(int4 dx, int4 dy)
{
    for (Band &b : bands) {
        b.top += dy;
        b.bottom += dy;
        for (int4 &x : b.spans)
            x += dx;
    }
}

HXRegion HXRegion::fromrows(int4 top, std::vector<std::vector<int4>> &rows)
{
    HXRegion r;
    std::vector<std::pair<int4, int4>> pairs;
    std::vector<int4> merged;
    for (size_t k = 0; k < rows.size(); k++) {
        std::vector<int4> &row = rows[k];
        pairs.clear();
        // Spans may come in any order and overlap; empty or reversed ones are dropped.
        for (size_t s = 0; s + 1 < row.size(); s += 2)
            if (row[s] < row[s + 1])
                pairs.push_back({row[s], row[s + 1]});
        std::sort(pairs.begin(), pairs.end());
        merged.clear();
        for (const auto &p : pairs) {
            // The maximum matters for a span inside another: {0,10} followed by {2,5} must stay
            // {0,10}.
            if (!merged.empty() && p.first <= merged.back())
                merged.back() = std::max(merged.back(), p.second);
            else {
                merged.push_back(p.first);
                merged.push_back(p.second);
            }
        }
        r.append(top + (int4)k, top + (int4)k + 1, merged);
    }
    return r;
}

HXRegion HXRegion::frombands(const std::vector<Band> &list)
{
    HXRegion r;
    std::vector<int4> spans;
    for (const Band &b : list) {
        // Nothing is sorted here, unlike in fromrows: a band that starts above the end of the last
        // one kept is dropped whole.
        if (b.bottom <= b.top || (!r.bands.empty() && b.top < r.bands.back().bottom))
            continue;
        spans.clear();
        for (size_t k = 0; k + 1 < b.spans.size(); k += 2) {
            int4 x1 = b.spans[k], x2 = b.spans[k + 1];
            // {0,4,2,6,6,9} loses 2..6, which starts before 4, and becomes {0,4,6,9}.
            if (x2 <= x1 || (!spans.empty() && x1 < spans.back()))
                continue;
            if (!spans.empty() && x1 == spans.back())
                spans.back() = x2;
            else {
                spans.push_back(x1);
                spans.push_back(x2);
            }
        }
        r.append(b.top, b.bottom, spans);
    }
    return r;
}

std::vector<HXBox> HXRegion::boxes() const
{
    // The boxes are disjoint and run top to bottom, then left to right, so a caller that walks
    // them meets each pixel once.
    std::vector<HXBox> result;
    for (const Band &b : bands)
        for (size_t k = 0; k + 1 < b.spans.size(); k += 2)
            result.push_back({b.spans[k], b.top, b.spans[k + 1], b.bottom});
    return result;
}
