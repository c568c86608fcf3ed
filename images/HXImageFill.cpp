// The bucket fill's region finder, brush shapes and their stamping.
//
// The fill follows runs of equal pixels, four-connected, keeping the runs still to look at
// in one fixed table of spans; a full table drops runs (the fill may stay incomplete), but
// every mark goes through fill_line, which keeps to the buffer's rows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/HXGlobals.h"
#include "images/HXImage.h"

HXbrushmask HXImage::brush;
HXbrushmask HXImage::eraser;
HXbrushmask HXImage::spray;

namespace {

constexpr int2 FREE = 0x7FFF;
constexpr int NSPANS = 4096;

struct Span {
    int2 y;
    int2 left;
    int2 right;
    int2 direction;
};

uint4 pixelof(const HXBitmap *b, int4 x, int4 y)
{
    HXBitmap *m = const_cast<HXBitmap *>(b);
    switch (b->bits_per_pixel) {
    case 32:
        return HXI_row32(m, (uint2)y)[x];
    case 16:
        return ((const uint2 *)HXI_row(m, (uint2)y))[x];
    case 8:
        return HXI_row(m, (uint2)y)[x];
    case 4: {
        uint1 byte = HXI_row(m, (uint2)y)[x / 2];
        return x & 1 ? byte >> 4 : byte & 0xF;
    }
    case 1: {
        // The planes one after another, the first the most significant bit.
        uint4 v = 0;
        size_t plane = (size_t)b->bytes_per_line * b->height;
        for (uint1 p = 0; p < b->depth; p++) {
            const uint1 *row = (const uint1 *)b->data + p * plane + (size_t)y * b->bytes_per_line;
            v = v << 1 | ((row[x >> 3] >> (7 - (x & 7))) & 1);
        }
        return v;
    }
    default:
        return 0;
    }
}

// The pending runs of one fill.
class Spans {
    std::vector<Span> table;
    int used = 0;       // slots 0 .. used - 1 may be in use
    int inuse = 0;
    int at = 0;

public:
    Spans() : table(NSPANS, Span{FREE, 0, 0, 0}) {}
    bool empty() const { return inuse == 0; }
    // A run to look at later. A run already waiting is not recorded twice: it is looked
    // at from its record, so the region beyond it is not lost.
    void add(int2 y, int2 left, int2 right, int2 direction)
    {
        for (int i = 0; i < used; i++)
            if (table[i].y == y && table[i].left == left)
                return;
        int slot = -1;
        for (int i = 0; i < used && slot < 0; i++)
            if (table[i].y == FREE)
                slot = i;
        if (slot < 0) {
            if (used >= NSPANS - 1)
                return;
            slot = used++;
        }
        table[slot] = {y, left, right, direction};
        inuse++;
    }
    Span take()
    {
        if (at >= used)
            at = 0;
        while (table[at].y == FREE)
            at = at + 1 >= used ? 0 : at + 1;
        Span s = table[at];
        release(at);
        return s;
    }

private:
    void release(int i)
    {
        table[i].y = FREE;
        inuse--;
        while (used > 0 && table[used - 1].y == FREE)
            used--;
        if (at >= used)
            at = 0;
    }
};

} // namespace

bool HXImage::bucket_line(const HXBitmap *b, uint4 value, int2 x, int2 y, int2 &left, int2 &right)
{
    if (x < 0 || y < 0 || x >= b->width || y >= b->height || pixelof(b, x, y) != value)
        return false;
    left = right = x;
    while (left > 0 && pixelof(b, left - 1, y) == value)
        left--;
    while (right + 1 < b->width && pixelof(b, right + 1, y) == value)
        right++;
    return true;
}

void HXImage::fill_line(HXBitmap *fill, int2 left, int2 right, int2 y)
{
    if (y < 0 || y >= fill->height)
        return;
    left = std::max(left, (int2)0);
    right = std::min(right, (int2)(fill->width - 1));
    if (left > right)
        return;
    static const uint1 first[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    static const uint1 last[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
    uint1 *row = HXI_row(fill, (uint2)y);
    int4 lb = left >> 3, rb = right >> 3;
    if (lb == rb) {
        row[lb] |= (uint1)(first[left & 7] & last[right & 7]);
        return;
    }
    row[lb] |= first[left & 7];
    if (rb - lb > 1)
        memset(row + lb + 1, 0xFF, (size_t)(rb - lb - 1));
    row[rb] |= last[right & 7];
}

void HXImage::bucket_fill(const HXBitmap *b, uint4 value, HXBitmap *fill, int2 x, int2 y)
{
    int2 l, r;
    if (!bucket_line(b, value, x, y, l, r))
        return;
    Spans spans;
    auto marked = [fill](int2 px, int2 py) { return HXI_getbit(fill, (uint2)px, (uint2)py); };
    // Looks at row y + d under the run [l, r] of row y, and back at row y where the runs
    // found reach past the run's ends.
    auto look = [&](int2 ry, int2 rl, int2 rr, int2 d) {
        int2 ny = (int2)(ry + d);
        if (ny < 0 || ny >= b->height)
            return;
        int2 firstleft = rl, lastright = rr;
        bool any = false;
        for (int4 px = rl; px <= rr; px++) {
            int2 fl, fr;
            if (marked((int2)px, ny) || !bucket_line(b, value, (int2)px, ny, fl, fr))
                continue;
            if (!any)
                firstleft = fl;
            any = true;
            lastright = fr;
            spans.add(ny, fl, fr, d);
            px = fr;
        }
        if (!any)
            return;
        // A run below that reaches further than this one leads back into this row.
        for (int4 px = rl - 2; px >= firstleft; px--) {
            int2 fl, fr;
            if (marked((int2)px, ry) || !bucket_line(b, value, (int2)px, ry, fl, fr))
                continue;
            spans.add(ry, fl, fr, (int2)-d);
            px = fl;
        }
        for (int4 px = rr + 2; px <= lastright; px++) {
            int2 fl, fr;
            if (marked((int2)px, ry) || !bucket_line(b, value, (int2)px, ry, fl, fr))
                continue;
            spans.add(ry, fl, fr, (int2)-d);
            px = fr;
        }
    };
    fill_line(fill, l, r, y);
    look(y, l, r, -1);
    look(y, l, r, 1);
    while (!spans.empty()) {
        Span s = spans.take();
        fill_line(fill, s.left, s.right, s.y);
        look(s.y, s.left, s.right, s.direction);
    }
}

void HXImage::put_brush(HXBitmap *b, int2 x, int2 y, uint2 w, uint2 h, const HXbrushmask &shape)
{
    if (shape.data.empty())
        return;
    int4 left = x + 1 - shape.xhot, top = y + 1 - shape.yhot;
    for (int4 row = 0; row < shape.height; row++) {
        int4 ty = top + row;
        if (ty < 0 || ty >= h || ty >= b->height)
            continue;
        const uint1 *bits = &shape.data[(size_t)row * shape.bytes_per_line];
        for (int4 col = 0; col < shape.width; col++) {
            int4 tx = left + col;
            if (tx < 0 || tx >= w || tx >= b->width)
                continue;
            if (bits[col >> 3] & (0x80 >> (col & 7)))
                HXI_setbit(b, (uint2)tx, (uint2)ty, true);
        }
    }
}

// A shape from an image's mask, or from its opaque pixels.
bool HXImage::createbrush(Properties which)
{
    HXbrushmask *shape = which == P_BRUSH ? &brush : which == P_ERASER ? &eraser
                         : which == P_SPRAY ? &spray : nullptr;
    if (shape == nullptr)
        return false;
    HXImageFrame *f = frame();
    if (f == nullptr)
        return false;
    HXbrushmask made;
    made.width = f->image->width;
    made.height = f->image->height;
    made.bytes_per_line = (uint2)((made.width + 7) / 8);
    made.xhot = xhot;
    made.yhot = yhot;
    made.data.assign((size_t)made.bytes_per_line * made.height, 0);
    for (uint2 y = 0; y < made.height; y++)
        for (uint2 x = 0; x < made.width; x++) {
            bool on = f->mask != nullptr ? HXI_getbit(f->mask, x, y)
                                         : (HXI_row32(f->image, y)[x] & 0xFFFFFF) != 0xFFFFFF;
            if (on)
                made.data[(size_t)y * made.bytes_per_line + x / 8] |= (uint1)(0x80 >> (x & 7));
        }
    *shape = std::move(made);
    return true;
}

// The shapes the engine starts with when no stack gives it images for them: a round brush,
// a square eraser and a scattered spray.
void HXImage::initshapes()
{
    auto make = [](HXbrushmask &shape, uint2 size, int2 hot, bool (*on)(int, int, int)) {
        shape.width = shape.height = size;
        shape.bytes_per_line = (uint2)((size + 7) / 8);
        shape.xhot = shape.yhot = hot;
        shape.data.assign((size_t)shape.bytes_per_line * size, 0);
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++)
                if (on(x, y, size))
                    shape.data[(size_t)y * shape.bytes_per_line + x / 8] |= (uint1)(0x80 >> (x & 7));
    };
    make(brush, 8, 4, [](int x, int y, int n) {
        int dx = 2 * x + 1 - n, dy = 2 * y + 1 - n;
        return dx * dx + dy * dy <= n * n;
    });
    make(eraser, 16, 8, [](int, int, int) { return true; });
    make(spray, 16, 8, [](int x, int y, int n) {
        int dx = 2 * x + 1 - n, dy = 2 * y + 1 - n;
        return dx * dx + dy * dy <= n * n && (x * 7 + y * 13) % 5 == 0;
    });
}
