// The port, the transfer modes, copies and scrolling.
//
// The boolean modes on colours work on "ink", the complement of each component, so that
// black is fully set and white clear in every depth: or darkens, bic lightens, xor inverts
// where the source is dark. The arithmetic modes work on each 8-bit component with the
// port's op colour (weights and pins are 16-bit, compared on their high byte).
#include "raster/HXRaster.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Draws into a pixmap through a port, and copies between pixmaps. Shapes, boxes and lines are cut
// to the clip and the pixmap's bounds and reach the pixels as plain rectangles; there, unless the
// fill or copy is a simple one, each pixel is read as a colour, combined by the ink's mode and
// written back if it changed. Lines start at the port's pen position and move it, and dashed lines
// also carry their place in the dash pattern from one segment to the next. Scrolling copies the
// pixmap onto itself, then erases the area left bare.
const HXPattern HXS_blackpattern = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const HXPattern HXS_whitepattern = {{0, 0, 0, 0, 0, 0, 0, 0}};
const HXPattern HXS_graypattern = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

bool HXPattern::operator==(const HXPattern &o) const
{
    return memcmp(rows, o.rows, 8) == 0;
}

bool HXPattern::issolid() const
{
    return *this == HXS_blackpattern;
}

namespace {

constexpr HXRGB ALL = 0xFFFFFF;

// One component of an arithmetic mode; op is the 16-bit op colour component.
uint4 arith(uint2 mode, uint4 s, uint4 d, uint2 op16, uint4 back)
{
    uint4 op = op16 >> 8;
    (void)back;
    switch (mode) {
    case HXM_BLEND:
        // The op colour weighs the source: with op16 at 32768, s = 200 and d = 100 give 9830300 /
        // 65535 = 150. The largest sum, 255 * 65535, fits in 32 bits.
        return (s * op16 + d * (65535u - op16)) / 65535u;
    case HXM_ADDPIN:
        return std::min(s + d, op);
    case HXM_ADDOVER:
        return (s + d) & 255;
    case HXM_SUBPIN:
        // Signed, because d - s may fall below zero: d = 50 and s = 80 give -30, which the pin
        // raises to op, where an unsigned difference would wrap to a huge value.
        return (uint4)std::max((int)d - (int)s, (int)op);
    case HXM_ADDMAX:
        return std::max(s, d);
    case HXM_SUBOVER:
        return (d - s) & 255;
    case HXM_ADMIN:
        return std::min(s, d);
    default:
        return s;
    }
}

HXRGB arithmetic(const HXInk &ink, HXRGB s, HXRGB d)
{
    if (ink.mode == HXM_TRANSPARENT)
        return s == ink.back ? d : s;
    return HXRGB_make(arith(ink.mode, HXRGB_red(s), HXRGB_red(d), ink.opred, 0),
                      arith(ink.mode, HXRGB_green(s), HXRGB_green(d), ink.opgreen, 0),
                      arith(ink.mode, HXRGB_blue(s), HXRGB_blue(d), ink.opblue, 0));
}

uint1 bitat(const HXPattern &p, int4 x, int4 y)
{
    // Patterns are anchored at the pixmap's origin, not at the shape, so areas painted separately
    // join without a seam. The masks repeat the 8 by 8 tile for negative coordinates too.
    return p.rows[y & 7] >> (7 - (x & 7)) & 1;
}

int4 posmod(int4 a, int4 n)
{
    // The remainder takes the sign of a: -1 % 8 is -1, which is then moved up to 7.
    int4 r = a % n;
    return r < 0 ? r + n : r;
}

} // namespace

HXRGB HXS_combinebit(const HXInk &ink, bool bit, HXRGB dst)
{
    // Clearing this bit makes a mode that has it set act as the same mode without it. The
    // arithmetic fallback still receives the mode unchanged.
    switch (ink.mode & ~8u) {
    case HXM_SRCCOPY:
        return bit ? ink.fore : ink.back;
    case HXM_SRCOR:
        return bit ? ink.fore : dst;
    case HXM_SRCXOR:
        return bit ? dst ^ ALL : dst;
    case HXM_SRCBIC:
        return bit ? ink.back : dst;
    case HXM_NOTSRCCOPY:
        return bit ? ink.back : ink.fore;
    case HXM_NOTSRCOR:
        return bit ? dst : ink.fore;
    case HXM_NOTSRCXOR:
        return bit ? dst : dst ^ ALL;
    case HXM_NOTSRCBIC:
        return bit ? dst : ink.back;
    default:
        return arithmetic(ink, bit ? ink.fore : ink.back, dst);
    }
}

HXRGB HXS_combinergb(const HXInk &ink, HXRGB s, HXRGB d)
{
    switch (ink.mode & ~8u) {
    case HXM_SRCCOPY:
        return s;
    case HXM_SRCOR:
        // An or of inks is an and of colours, ~(~s | ~d) = s & d: a white source leaves the
        // destination alone and a black one gives black. The other boolean cases follow from the
        // same complement.
        return s & d;
    case HXM_SRCXOR:
        return ~(s ^ d) & ALL;
    case HXM_SRCBIC:
        return (d | ~s) & ALL;
    case HXM_NOTSRCCOPY:
        return ~s & ALL;
    case HXM_NOTSRCOR:
        return ~s & d & ALL;
    case HXM_NOTSRCXOR:
        return (s ^ d) & ALL;
    case HXM_NOTSRCBIC:
        return s | d;
    default:
        return arithmetic(ink, s, d);
    }
}

std::vector<int4> HXS_scalemap(int4 sw, int4 dw, bool vertical)
{
    std::vector<int4> map;
    if (sw <= 0 || dw <= 0)
        return map;
    map.reserve(dw);
    if (sw >= dw) {
        int e = 2 * dw - sw;
        for (int4 i = 0; i < sw && (int4)map.size() < dw; i++) {
            if (e >= 0) {
                map.push_back(i);
                e += 2 * dw - 2 * sw;
            } else
                e += 2 * dw;
        }
    } else if (!vertical) {
        // Stretching across steps sw - 1 over dw - 1, so the first and last columns map to the
        // first and last. From 2 to 3 the map is 0, 1, 1.
        int4 s = 0;
        int e = 2 * (sw - 1) - (dw - 1);
        for (int4 i = 0; i < dw; i++) {
            map.push_back(s);
            if (e >= 0) {
                s++;
                e += 2 * (sw - 1) - 2 * (dw - 1);
            } else
                e += 2 * (sw - 1);
        }
    } else {
        // Stretching down counts whole rows, sw over dw, and rounds differently: from 2 to 3 the
        // map is 0, 0, 1. Merging this with the horizontal branch would change how images stretch.
        int e = 2 * sw - dw;
        map.push_back(0);
        e += 2 * sw - 2 * dw;
        int4 s = 1;
        for (int4 i = 1; i < dw; i++) {
            if (e >= 0) {
                map.push_back(s);
                s++;
                e += 2 * sw - 2 * dw;
            } else {
                map.push_back(map.back());
                e += 2 * sw;
            }
        }
    }
    // Callers index the map by any offset within the destination, so it must have dw entries, each
    // a valid source line.
    while ((int4)map.size() < dw)
        map.push_back(map.empty() ? 0 : map.back());
    for (int4 &v : map)
        v = std::min(v, sw - 1);
    return map;
}

HXPort::HXPort(HXPixmap *target) : pixmap(nullptr)
{
    setpixmap(target);
}

void HXPort::setpixmap(HXPixmap *target)
{
    pixmap = target;
    // The clip becomes the whole of the new pixmap, so one set earlier is lost and has to be set
    // again after this call.
    clip.setbox(getbounds());
}

HXBox HXPort::getbounds() const
{
    if (pixmap == nullptr)
        return {0, 0, 0, 0};
    return {0, 0, pixmap->getwidth(), pixmap->getheight()};
}

HXBox HXPort::limit() const
{
    return HXS_intersectbox(clip.bounds(), getbounds());
}

namespace {

// Calls f for each rectangle of shape within the clip and the bounds. Shapes and clips are
// mostly one rectangle: then the other is walked within it and no region is made.
template <class F>
void clippedboxes(const HXRegion &shape, const HXRegion &clip, const HXBox &bounds, F f)
{
    HXBox box;
    if (shape.isbox(box))
        clip.eachbox(HXS_intersectbox(box, bounds), f);
    else if (clip.isbox(box))
        shape.eachbox(HXS_intersectbox(box, bounds), f);
    else {
        HXRegion area = shape;
        area.intersect(clip);
        area.eachbox(bounds, f);
    }
}

} // namespace

void HXPort::lineto(int4 x, int4 y)
{
    if (dashperiod != 0) {
        dashedline(x, y);
        return;
    }
    // A level or upright line (every bevel and frame) is a rectangle.
    if (x == penx || y == peny) {
        // The pen hangs right and down from its point, and both ends count: from 2, 5 to 10, 5
        // with a 1 by 1 pen the box runs from 2 to 11 across, 9 pixels.
        int4 pw = std::max(penwidth, (int4)1), ph = std::max(penheight, (int4)1);
        paint(HXBox{std::min(penx, x), std::min(peny, y), std::max(penx, x) + pw,
                    std::max(peny, y) + ph});
    } else
        paint(HXS_lineshape(penx, peny, x, y, penwidth, penheight, limit()));
    penx = x;
    peny = y;
}

void HXPort::setdashes(const uint1 *lengths, size_t count, uint4 phase, bool doubled)
{
    dashes.assign(lengths, lengths + count);
    // Even entries are dashes and odd ones gaps, so an odd list is repeated to keep them
    // alternating: 3, 1, 2 becomes 3, 1, 2, 3, 1, 2 with a period of 12.
    if (count % 2 != 0)
        dashes.insert(dashes.end(), lengths, lengths + count);
    dashperiod = 0;
    for (uint1 d : dashes)
        dashperiod += d;
    // With no length above zero the period stays 0 and lineto draws solid lines. dashedline relies
    // on a period above 0, for its modulo and for its loops to end.
    if (dashperiod == 0)
        dashes.clear();
    dashphase = dashperiod != 0 ? phase % dashperiod : 0;
    dashdouble = doubled;
    dashat = dashphase;
    dashjoined = false;
}

namespace {

// Adds the span [x1, x2) to a row: joined to the last span when they meet, as a pen
// moving along a path mostly makes them, else after it.
void addspan(std::vector<int4> &row, int4 x1, int4 x2)
{
    // Touching counts as meeting: after [4, 5) the span [5, 6) makes [4, 6). Both ends are tested,
    // as the pen may move left as well as right.
    if (!row.empty() && x1 <= row.back() && x2 >= row[row.size() - 2]) {
        row[row.size() - 2] = std::min(row[row.size() - 2], x1);
        row.back() = std::max(row.back(), x2);
    } else {
        row.push_back(x1);
        row.push_back(x2);
    }
}

} // namespace

// The pen at every step from the pen's point to x, y, each step on or off as the dashes
// say. A line that goes on from the one before does not count the point they share again.
void HXPort::dashedline(int4 x2, int4 y2)
{
    int4 x1 = penx, y1 = peny;
    int4 pw = std::max(penwidth, (int4)1), ph = std::max(penheight, (int4)1);
    HXBox reach = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + pw,
                   std::max(y1, y2) + ph};
    // Rows outside the limit are not collected, but the steps along the line are still counted
    // below, even with no rows at all, so that the next segment's dashes begin at the right place.
    HXBox rows_ = HXS_intersectbox(reach, limit());
    int4 top = rows_.top;
    size_t nrows = rows_.isempty() ? 0 : (size_t)(rows_.bottom - rows_.top);
    std::vector<std::vector<int4>> on(nrows), off(dashdouble ? nrows : 0);
    int4 dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int4 sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int4 err = dx + dy;
    int4 x = x1, y = y1;
    bool first = true;
    // Where the pen is in the period: the index of its length and the steps left in it.
    size_t k = 0;
    uint4 left = dashat;
    // With lengths 3, 2 and dashat at 4, the dash takes 3 and leaves 1 inside the gap, so k is 1
    // and one gap step remains. dashat stays below the period, so the walk ends within the list.
    while (left >= dashes[k]) {
        left -= dashes[k];
        k = (k + 1) % dashes.size();
    }
    left = dashes[k] - left;
    for (;;) {
        if (!(first && dashjoined)) {
            while (left == 0) {
                k = (k + 1) % dashes.size();
                left = dashes[k];
            }
            bool drawn = k % 2 == 0;
            if ((drawn || dashdouble) && nrows != 0) {
                std::vector<std::vector<int4>> &rows = drawn ? on : off;
                // Rows are cut here because they index the row lists; columns are left whole and
                // are cut when the region is painted.
                int4 r0 = std::max(y, rows_.top), r1 = std::min(y + ph, rows_.bottom);
                for (int4 r = r0; r < r1; r++)
                    addspan(rows[r - top], x, x + pw);
            }
            left--;
            dashat = (dashat + 1) % dashperiod;
        }
        first = false;
        if (x == x2 && y == y2)
            break;
        int4 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    penx = x2;
    peny = y2;
    dashjoined = true;
    if (nrows == 0)
        return;
    HXRegion drawn = HXRegion::fromrows(top, on);
    paint(drawn);
    if (dashdouble) {
        // The gaps in the background, where the dashes do not cover them.
        HXRegion gaps = HXRegion::fromrows(top, off);
        // A pen wider than one pixel makes neighbouring steps overlap, so part of a gap can lie
        // under a dash. Without this the background would be painted over the ends of the dashes.
        gaps.subtract(drawn);
        HXInk k = ink(penmode);
        k.fore = back;
        paintwith(gaps, k, penpattern, nullptr);
    }
}

void HXPort::stroke(const std::vector<HXIPoint> &path)
{
    if (path.empty())
        return;
    moveto(path[0].x, path[0].y);
    if (path.size() == 1)
        lineto(path[0].x, path[0].y);
    for (size_t i = 1; i < path.size(); i++)
        lineto(path[i].x, path[i].y);
}

void HXPort::paint(const HXRegion &shape)
{
    paintwith(shape, ink(penmode), penpattern, penpixpat);
}

void HXPort::paint(const HXBox &box)
{
    if (pixmap == nullptr || box.isempty())
        return;
    HXInk k = ink(penmode);
    clip.eachbox(HXS_intersectbox(box, getbounds()),
                 [&](const HXBox &b) { paintbox(b, k, penpattern, penpixpat); });
}

void HXPort::erase(const HXRegion &shape)
{
    // Mode and pattern are given here, not taken from the pen, so pen settings do not change an
    // erase.
    paintwith(shape, ink(HXM_PATCOPY), backpattern, nullptr);
}

void HXPort::fill(const HXRegion &shape, const HXPattern &pattern)
{
    paintwith(shape, ink(HXM_PATCOPY), pattern, nullptr);
}

void HXPort::invert(const HXRegion &shape)
{
    paintwith(shape, ink(HXM_PATXOR), HXS_blackpattern, nullptr);
}

void HXPort::paintwith(const HXRegion &shape, const HXInk &ink, const HXPattern &pattern,
                       const HXPixmap *pixpat)
{
    if (pixmap == nullptr)
        return;
    clippedboxes(shape, clip, getbounds(),
                 [&](const HXBox &b) { paintbox(b, ink, pattern, pixpat); });
}

void HXPort::paintbox(const HXBox &b, const HXInk &ink, const HXPattern &pattern,
                      const HXPixmap *pixpat)
{
    // Copying an all-set or all-clear pattern gives one colour, so it is matched to a pixel once
    // for the box, not for each pixel. No bounds are tested from here on: the box must already be
    // cut to the pixmap, as paint and paintwith do.
    bool solidcopy = pixpat == nullptr && (ink.mode & ~8u) == HXM_SRCCOPY &&
                     (pattern.issolid() || pattern == HXS_whitepattern);
    uint4 solidpixel = 0;
    if (solidcopy)
        solidpixel = pixmap->rgbtopixel(pattern.issolid() ? ink.fore : ink.back);
    bool pixpatok = pixpat != nullptr && pixpat->getwidth() > 0 && pixpat->getheight() > 0;
    for (int4 y = b.top; y < b.bottom; y++) {
        if (solidcopy && pixmap->getdepth() == 32) {
            uint4 *row = (uint4 *)(void *)pixmap->row(y);
            std::fill(row + b.left, row + b.right, solidpixel);
            continue;
        }
        for (int4 x = b.left; x < b.right; x++) {
            if (solidcopy) {
                pixmap->setpixel(x, y, solidpixel);
                continue;
            }
            HXRGB d = pixmap->getrgb(x, y);
            HXRGB r;
            if (pixpatok)
                r = HXS_combinergb(ink,
                                   pixpat->getrgb(posmod(x, pixpat->getwidth()),
                                                  posmod(y, pixpat->getheight())),
                                   d);
            else
                r = HXS_combinebit(ink, bitat(pattern, x, y), d);
            // Skipping equal results saves a colour match and, when a table holds a colour twice,
            // keeps the pixel value that was there.
            if (r != d)
                pixmap->setrgb(x, y, r);
        }
    }
}

void HXPort::drawcoverage(const uint1 *coverage, int4 w, int4 h, int4 stride, int4 x, int4 y,
                          uint2 mode, bool smooth)
{
    if (pixmap == nullptr || w <= 0 || h <= 0)
        return;
    HXInk k = ink(mode);
    bool direct = smooth && pixmap->getdepth() == 32;
    clip.eachbox(HXS_intersectbox(HXBox{x, y, x + w, y + h}, getbounds()), [&](const HXBox &b) {
        if (direct) {
            // Blended text on a 32-bit pixmap, the usual case, works on the rows themselves.
            for (int4 py = b.top; py < b.bottom; py++) {
                uint4 *row = (uint4 *)(void *)pixmap->row(py);
                const uint1 *cov = coverage + (size_t)(py - y) * stride - x;
                for (int4 px = b.left; px < b.right; px++) {
                    uint4 c = cov[px];
                    if (c == 0)
                        continue;
                    HXRGB d = row[px] & 0xFFFFFF;
                    // Adding 127 rounds to nearest: black at c = 128 over white gives (255 * 127 +
                    // 127) / 255 = 127. Full coverage gives exactly the foreground, and the mode
                    // plays no part in smoothed drawing.
                    uint4 rr = (HXRGB_red(fore) * c + HXRGB_red(d) * (255 - c) + 127) / 255;
                    uint4 gg = (HXRGB_green(fore) * c + HXRGB_green(d) * (255 - c) + 127) / 255;
                    uint4 bb = (HXRGB_blue(fore) * c + HXRGB_blue(d) * (255 - c) + 127) / 255;
                    HXRGB r = HXRGB_make(rr, gg, bb);
                    if (r != d)
                        row[px] = r;
                }
            }
            // Ends the work for this rectangle only; eachbox goes on to the others.
            return;
        }
        for (int4 py = b.top; py < b.bottom; py++)
            for (int4 px = b.left; px < b.right; px++) {
                uint4 c = coverage[(size_t)(py - y) * stride + (px - x)];
                if (c == 0)
                    continue;
                HXRGB d = pixmap->getrgb(px, py);
                HXRGB r;
                if (smooth) {
                    uint4 rr = (HXRGB_red(fore) * c + HXRGB_red(d) * (255 - c) + 127) / 255;
                    uint4 gg = (HXRGB_green(fore) * c + HXRGB_green(d) * (255 - c) + 127) / 255;
                    uint4 bb = (HXRGB_blue(fore) * c + HXRGB_blue(d) * (255 - c) + 127) / 255;
                    r = HXRGB_make(rr, gg, bb);
                } else {
                    // Without smoothing, coverage is a yes or no at half: 127 is left out, 128 is
                    // drawn in the ink's mode.
                    if (c < 128)
                        continue;
                    r = HXS_combinebit(k, true, d);
                }
                if (r != d)
                    pixmap->setrgb(px, py, r);
            }
    });
}

void HXS_copybits(const HXPixmap &src, HXPixmap &dst, const HXBox &srcbox, const HXBox &dstbox,
                  const HXInk &ink, const HXRegion *clip, const HXPixmap *mask,
                  const HXBox *maskbox)
{
    if (srcbox.isempty() || dstbox.isempty())
        return;
    int4 sw = srcbox.right - srcbox.left, sh = srcbox.bottom - srcbox.top;
    int4 dw = dstbox.right - dstbox.left, dh = dstbox.bottom - dstbox.top;
    // Clipping limits which destination pixels are visited, while the scale maps still span the
    // whole destination box, so a clipped copy scales exactly as an unclipped one.
    HXRegion area(dstbox);
    if (clip != nullptr)
        area.intersect(*clip);
    area.intersect(HXRegion(HXBox{0, 0, dst.getwidth(), dst.getheight()}));
    if (area.isempty())
        return;

    // A copy within one pixmap reads from a copy of the source box, so overlapping boxes
    // move as a whole.
    std::unique_ptr<HXPixmap> scratch;
    const HXPixmap *from = &src;
    HXBox fromsbox = srcbox;
    if (&src == &dst) {
        HXBox inside = HXS_intersectbox(srcbox, {0, 0, src.getwidth(), src.getheight()});
        if (inside.isempty())
            return;
        // The same depth and table are used, so raw pixels keep their meaning and the fast copy
        // below stays possible.
        scratch.reset(HXPixmap::create((uint2)sw, (uint2)sh, src.getdepth(), &src.gettable()));
        if (scratch == nullptr)
            return;
        for (int4 y = inside.top; y < inside.bottom; y++)
            for (int4 x = inside.left; x < inside.right; x++)
                scratch->setpixel(x - srcbox.left, y - srcbox.top, src.getpixel(x, y));
        from = scratch.get();
        fromsbox = {0, 0, sw, sh};
    }
    std::vector<int4> xmap = HXS_scalemap(sw, dw, false);
    std::vector<int4> ymap = HXS_scalemap(sh, dh, true);
    std::vector<int4> mxmap, mymap;
    int4 mw = 0, mh = 0;
    if (mask != nullptr) {
        HXBox mb = maskbox != nullptr ? *maskbox : srcbox;
        mw = mb.right - mb.left;
        mh = mb.bottom - mb.top;
        if (mw <= 0 || mh <= 0)
            return;
        mxmap = HXS_scalemap(mw, dw, false);
        mymap = HXS_scalemap(mh, dh, true);
        for (int4 &v : mxmap)
            v += mb.left;
        for (int4 &v : mymap)
            v += mb.top;
    }
    bool bitsource = from->getdepth() == 1;
    // Raw pixels may be moved only when they mean the same colour on both sides, hence the equal
    // depth and table. A 1-bit source is left out because its bits take the ink's colours, not
    // those of its table.
    bool fastcopy = mask == nullptr && (ink.mode & ~8u) == HXM_SRCCOPY && !bitsource &&
                    from->getdepth() == dst.getdepth() && from->gettable() == dst.gettable();
    for (const HXBox &b : area.boxes())
        for (int4 y = b.top; y < b.bottom; y++) {
            int4 sy = fromsbox.top + ymap[y - dstbox.top];
            // Rows that fall outside the source are skipped, and the destination keeps its pixels
            // there.
            if (sy < 0 || sy >= from->getheight())
                continue;
            for (int4 x = b.left; x < b.right; x++) {
                int4 sx = fromsbox.left + xmap[x - dstbox.left];
                if (sx < 0 || sx >= from->getwidth())
                    continue;
                uint4 weight = 255;
                if (mask != nullptr) {
                    int4 mx = mxmap[x - dstbox.left], my = mymap[y - dstbox.top];
                    if (!mask->contains(mx, my))
                        continue;
                    if (mask->getdepth() == 1)
                        weight = mask->getpixel(mx, my) ? 255 : 0;
                    else {
                        HXRGB m = mask->getrgb(mx, my);
                        // Darkness is the weight: black gives 255, white gives 0 and 0x808080
                        // gives 255 - 128 = 127.
                        weight = 255 - (HXRGB_red(m) + HXRGB_green(m) + HXRGB_blue(m)) / 3;
                    }
                    if (weight == 0)
                        continue;
                }
                if (fastcopy) {
                    dst.setpixel(x, y, from->getpixel(sx, sy));
                    continue;
                }
                HXRGB d = dst.getrgb(x, y);
                HXRGB r = bitsource ? HXS_combinebit(ink, from->getpixel(sx, sy) != 0, d)
                                    : HXS_combinergb(ink, from->getrgb(sx, sy), d);
                // The mode is applied first and its result then mixed with the old colour, so a
                // partial weight applies the mode partially.
                if (weight != 255)
                    r = HXRGB_make(
                        (HXRGB_red(r) * weight + HXRGB_red(d) * (255 - weight) + 127) / 255,
                        (HXRGB_green(r) * weight + HXRGB_green(d) * (255 - weight) + 127) / 255,
                        (HXRGB_blue(r) * weight + HXRGB_blue(d) * (255 - weight) + 127) / 255);
                if (r != d)
                    dst.setrgb(x, y, r);
            }
        }
}

void HXS_scrollrect(HXPort &port, const HXBox &box, int4 dx, int4 dy, HXRegion &update)
{
    update.clear();
    HXPixmap *p = port.getpixmap();
    if (p == nullptr)
        return;
    HXRegion area(box);
    area.intersect(port.getclip());
    area.intersect(HXRegion(port.getbounds()));
    if (area.isempty())
        return;
    // The pixels that stay inside the area after the move.
    HXRegion moved = area;
    moved.offset(dx, dy);
    // Intersecting with the area again ensures that each destination pixel has its source inside
    // the area. A box of columns 0 to 9 moved by dx = 3 leaves columns 3 to 9 to be copied and 0
    // to 2 for update.
    moved.intersect(area);
    HXBox b = area.bounds();
    HXBox to = {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    // Both boxes have the same size, so nothing is scaled, and passing one pixmap as source and
    // destination makes the copy read from a scratch pixmap, so the direction of the move does not
    // matter.
    HXS_copybits(*p, *p, b, to, port.ink(HXM_SRCCOPY), &moved);
    update = area;
    update.subtract(moved);
    // This has to follow the copy: the bared pixels may be the source of moved ones, and erasing
    // them first would copy the background instead.
    port.erase(update);
}
