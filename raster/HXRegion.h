// Regions: areas of whole pixels made of rectangles, the clip and the shapes of the
// rasteriser.
//
// A region is a list of bands from top to bottom; a band covers the rows [top, bottom) and
// holds sorted, disjoint, non-touching spans [x1, x2). Bands never overlap and two bands
// that touch always differ in their spans (they are merged otherwise), so equal areas have
// equal representations. Coordinates are 32-bit, so offsets of 16-bit rectangles never wrap.
#ifndef HX_REGION_H
#define HX_REGION_H

#include <vector>

#include "system/HXDefs.h"

// A rectangle by its edges: the pixels left <= x < right, top <= y < bottom.
struct HXBox {
    int4 left;
    int4 top;
    int4 right;
    int4 bottom;
    bool isempty() const { return right <= left || bottom <= top; }
    bool contains(int4 x, int4 y) const { return x >= left && x < right && y >= top && y < bottom; }
};

HXBox HXS_intersectbox(const HXBox &a, const HXBox &b);

class HXRegion {
public:
    struct Band {
        int4 top;
        int4 bottom;
        std::vector<int4> spans;   // x1, x2 pairs
    };

    HXRegion() {}
    explicit HXRegion(const HXBox &box) { setbox(box); }

    void clear() { bands.clear(); }
    void setbox(const HXBox &box);
    bool isempty() const { return bands.empty(); }
    HXBox bounds() const;
    bool contains(int4 x, int4 y) const;
    bool operator==(const HXRegion &other) const;
    bool operator!=(const HXRegion &other) const { return !(*this == other); }

    void unite(const HXRegion &other);
    void subtract(const HXRegion &other);
    void intersect(const HXRegion &other);
    void offset(int4 dx, int4 dy);

    // Builds the region of one row of spans per row from top, spans in any order and
    // overlapping as they come.
    static HXRegion fromrows(int4 top, std::vector<std::vector<int4>> &rows);
    // Builds the region of bands in order from top to bottom whose spans are sorted;
    // empty bands and spans are dropped and spans that touch are joined.
    static HXRegion frombands(const std::vector<Band> &bands);

    const std::vector<Band> &getbands() const { return bands; }
    // Whether the region is one rectangle, which box becomes.
    bool isbox(HXBox &box) const
    {
        if (bands.size() != 1 || bands[0].spans.size() != 2)
            return false;
        box = {bands[0].spans[0], bands[0].top, bands[0].spans[1], bands[0].bottom};
        return true;
    }
    // Calls f(const HXBox &) for each rectangle of the region's part within a box, top to
    // bottom and left to right, without making a region.
    template <class F> void eachbox(const HXBox &within, F f) const
    {
        for (const Band &b : bands) {
            if (b.bottom <= within.top)
                continue;
            if (b.top >= within.bottom)
                break;
            int4 top = b.top > within.top ? b.top : within.top;
            int4 bottom = b.bottom < within.bottom ? b.bottom : within.bottom;
            for (size_t k = 0; k + 1 < b.spans.size(); k += 2) {
                int4 left = b.spans[k] > within.left ? b.spans[k] : within.left;
                int4 right = b.spans[k + 1] < within.right ? b.spans[k + 1] : within.right;
                if (left < right)
                    f(HXBox{left, top, right, bottom});
            }
        }
    }
    // The rectangles of the region, one per span of each band, top to bottom.
    std::vector<HXBox> boxes() const;

private:
    std::vector<Band> bands;
    enum Op { OP_UNION, OP_SUBTRACT, OP_INTERSECT };
    void combine(const HXRegion &other, Op op);
    void append(int4 top, int4 bottom, std::vector<int4> &spans);
};

#endif
