// Turning and mirroring bitmaps: quarter turns by copying pixels, the rest of an angle by
// three shears, each blending the fraction of a pixel it moves into its neighbour on
// 32-bit bitmaps. Masks (1 bit) and alpha planes (8 bits) are sheared without blending.
//
// Sizes come from scripts, so every bitmap is made through HXI_newbitmap, which refuses
// what passes the pixmap limit; a turn whose result would be wider or taller than a
// bitmap can be gives none as well.
#include <cmath>
#include <cstring>
#include <vector>

#include "images/HXImage.h"

namespace {

uint4 getpx(const HXBitmap *b, int4 x, int4 y)
{
    HXBitmap *m = const_cast<HXBitmap *>(b);
    switch (b->depth) {
    case 32:
        return HXI_row32(m, (uint2)y)[x];
    case 8:
        return HXI_row(m, (uint2)y)[x];
    default:
        return HXI_getbit(b, (uint2)x, (uint2)y) ? 1 : 0;
    }
}

void setpx(HXBitmap *b, int4 x, int4 y, uint4 p)
{
    switch (b->depth) {
    case 32:
        HXI_row32(b, (uint2)y)[x] = p;
        break;
    case 8:
        HXI_row(b, (uint2)y)[x] = (uint1)p;
        break;
    default:
        HXI_setbit(b, (uint2)x, (uint2)y, p != 0);
    }
}

// A bitmap of a size that may not fit: none when it does not. Every pixel of a turn is
// written, so 32-bit rows (which have no padding) are not cleared first.
HXBitmap *make(uint1 depth, int64_t w, int64_t h)
{
    if (w < 1 || h < 1 || w > 65535 || h > 65535)
        return nullptr;
    return HXI_newbitmap(depth, (uint2)w, (uint2)h, depth != 32);
}

// The left part of each channel, (int)(c * fraction), by channel value: one table a row.
struct Leftparts {
    uint1 part[256];
    explicit Leftparts(real8 fraction)
    {
        for (int c = 0; c < 256; c++)
            part[c] = (uint1)(int4)(c * fraction);
    }
};

// The pixel less its left part, plus the left part the pixel before it passed on.
inline uint4 shearpixel(uint4 p, const Leftparts &f, uint4 carry, uint4 &left)
{
    uint4 r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
    uint4 lr = f.part[r], lg = f.part[g], lb = f.part[b];
    left = lr << 16 | lg << 8 | lb;
    uint4 nr = std::min(r - lr + (carry >> 16 & 255), (uint4)255);
    uint4 ng = std::min(g - lg + (carry >> 8 & 255), (uint4)255);
    uint4 nb = std::min(b - lb + (carry & 255), (uint4)255);
    return nr << 16 | ng << 8 | nb;
}

// The vertical shear of 32-bit pixels, a band of columns at a time going down the rows,
// so that each row is read and written a cache line at a time: column by column, every
// pixel was a line of its own. The same pixels as rotate_vskew column by column.
void vskewbands(const HXBitmap *src, HXBitmap *dst, const std::vector<int4> &skews,
                const std::vector<real8> &fractions, uint4 background)
{
    constexpr int4 BAND = 16;
    int4 dh = dst->height, sh = src->height, width = dst->width;
    HXBitmap *s = const_cast<HXBitmap *>(src);
    uint1 parts[BAND][256];
    uint4 carry[BAND];
    for (int4 x0 = 0; x0 < width; x0 += BAND) {
        int4 n = std::min(BAND, width - x0);
        const int4 *skew = &skews[(size_t)x0];
        int4 top = 0, bottom = dh;
        for (int4 k = 0; k < n; k++) {
            for (int c = 0; c < 256; c++)
                parts[k][c] = (uint1)(int4)(c * fractions[(size_t)(x0 + k)]);
            carry[k] = background;
            top = std::max(top, std::min(skew[k], dh));
            bottom = std::min(bottom, std::max(sh + skew[k] + 1, (int4)0));
        }
        for (int4 y = 0; y < top; y++) {
            uint4 *out = HXI_row32(dst, (uint2)y) + x0;
            for (int4 k = 0; k < n; k++)
                if (y < skew[k])
                    out[k] = background;
        }
        for (int4 y = 0; y < sh; y++) {
            const uint4 *in = HXI_row32(s, (uint2)y) + x0;
            for (int4 k = 0; k < n; k++) {
                uint4 p = in[k], r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
                uint4 lr = parts[k][r], lg = parts[k][g], lb = parts[k][b];
                uint4 c = carry[k];
                carry[k] = lr << 16 | lg << 8 | lb;
                int4 at = y + skew[k];
                if (at < 0 || at >= dh)
                    continue;
                uint4 nr = std::min(r - lr + (c >> 16 & 255), (uint4)255);
                uint4 ng = std::min(g - lg + (c >> 8 & 255), (uint4)255);
                uint4 nb = std::min(b - lb + (c & 255), (uint4)255);
                HXI_row32(dst, (uint2)at)[x0 + k] = nr << 16 | ng << 8 | nb;
            }
        }
        for (int4 k = 0; k < n; k++) {
            int4 end = sh + skew[k];
            if (end >= 0 && end < dh)
                HXI_row32(dst, (uint2)end)[x0 + k] = carry[k];
        }
        for (int4 y = bottom; y < dh; y++) {
            uint4 *out = HXI_row32(dst, (uint2)y) + x0;
            for (int4 k = 0; k < n; k++)
                if (y > sh + skew[k])
                    out[k] = background;
        }
    }
}

} // namespace

void HXImage::rotate_hskew(const HXBitmap *src, HXBitmap *dst, uint2 row, int4 skew, real8 fraction,
                           uint4 background)
{
    int4 dw = dst->width;
    for (int4 x = 0; x < skew && x < dw; x++)
        setpx(dst, x, row, background);
    uint4 carry = background;
    if (src->depth == 32) {
        // The row at once: only the pixels that land inside are written.
        Leftparts f(fraction);
        const uint4 *in = HXI_row32(const_cast<HXBitmap *>(src), row);
        uint4 *out = HXI_row32(dst, row);
        for (int4 x = 0; x < src->width; x++) {
            uint4 left;
            uint4 p = shearpixel(in[x], f, carry, left);
            carry = left;
            int4 at = x + skew;
            if (at >= 0 && at < dw)
                out[at] = p;
        }
    } else
        for (int4 x = 0; x < src->width; x++) {
            uint4 p = getpx(src, x, row);
            carry = p;
            int4 at = x + skew;
            if (at >= 0 && at < dw)
                setpx(dst, at, row, p);
        }
    int4 end = src->width + skew;
    if (end >= 0 && end < dw)
        setpx(dst, end, row, carry);
    for (int4 x = std::max(end + 1, (int4)0); x < dw; x++)
        setpx(dst, x, row, background);
}

void HXImage::rotate_vskew(const HXBitmap *src, HXBitmap *dst, uint2 column, int4 skew,
                           real8 fraction, uint4 background)
{
    int4 dh = dst->height;
    for (int4 y = 0; y < skew && y < dh; y++)
        setpx(dst, column, y, background);
    bool blend = src->depth == 32;
    Leftparts f(blend ? fraction : 0);
    uint4 carry = background;
    for (int4 y = 0; y < src->height; y++) {
        uint4 p = getpx(src, column, y);
        uint4 out = p;
        if (blend) {
            uint4 left;
            out = shearpixel(p, f, carry, left);
            carry = left;
        } else
            carry = p;
        int4 at = y + skew;
        if (at >= 0 && at < dh)
            setpx(dst, column, at, out);
    }
    int4 end = src->height + skew;
    if (end >= 0 && end < dh)
        setpx(dst, column, end, carry);
    for (int4 y = std::max(end + 1, (int4)0); y < dh; y++)
        setpx(dst, column, y, background);
}

HXBitmap *HXImage::rotate_shear(HXBitmap *b, real8 degrees, uint4 background)
{
    if (degrees == 0)
        return b;
    int4 w = b->width, h = b->height;
    real8 theta = degrees * M_PI / 180.0;
    real8 s = std::sin(theta), t = std::tan(theta / 2), c = std::cos(theta);
    HXBitmap *b1 = make(b->depth, w + (int64_t)(h * std::fabs(t)), h);
    if (b1 == nullptr)
        return nullptr;
    for (int4 y = 0; y < h; y++) {
        real8 k = t >= 0 ? y : y - h;
        real8 o = (k + 0.5) * t;
        real8 fl = std::floor(o);
        rotate_hskew(b, b1, (uint2)y, (int4)fl, o - fl, background);
    }
    HXBitmap *b2 = make(b->depth, b1->width, (int64_t)(w * std::fabs(s) + h * c) + 1);
    if (b2 == nullptr) {
        HXI_freebitmap(b1);
        return nullptr;
    }
    real8 o = s > 0 ? (w - 1) * s : -s * (w - (real8)b2->width);
    std::vector<int4> skews((size_t)b2->width);
    std::vector<real8> fractions((size_t)b2->width);
    for (int4 x = 0; x < b2->width; x++) {
        real8 fl = std::floor(o);
        skews[(size_t)x] = (int4)fl;
        fractions[(size_t)x] = o - fl;
        o -= s;
    }
    if (b->depth == 32)
        vskewbands(b1, b2, skews, fractions, background);
    else
        for (int4 x = 0; x < b2->width; x++)
            rotate_vskew(b1, b2, (uint2)x, skews[(size_t)x], fractions[(size_t)x], background);
    HXI_freebitmap(b1);
    HXBitmap *b3 = make(b->depth, (int64_t)(h * std::fabs(s) + w * c) + 1, b2->height);
    if (b3 == nullptr) {
        HXI_freebitmap(b2);
        return nullptr;
    }
    o = s < 0 ? t * ((w - 1) * -s + 1 - (real8)b3->height) : -t * (w - 1) * s;
    for (int4 y = 0; y < b3->height; y++) {
        real8 fl = std::floor(o);
        rotate_hskew(b2, b3, (uint2)y, (int4)fl, o - fl, background);
        o += t;
    }
    HXI_freebitmap(b2);
    return b3;
}

HXBitmap *HXImage::rotate_bitmap(HXBitmap *b, real8 d, uint4 background)
{
    HXBitmap *turned = nullptr;
    int4 w = b->width, h = b->height;
    if (d > 45 && d <= 135) {
        if ((turned = make(b->depth, h, w)) == nullptr)
            return nullptr;
        for (int4 y = 0; y < h; y++)
            for (int4 x = 0; x < w; x++)
                setpx(turned, y, w - 1 - x, getpx(b, x, y));
        d -= 90;
    } else if (d > 135 && d <= 225) {
        if ((turned = make(b->depth, w, h)) == nullptr)
            return nullptr;
        for (int4 y = 0; y < h; y++)
            for (int4 x = 0; x < w; x++)
                setpx(turned, w - 1 - x, h - 1 - y, getpx(b, x, y));
        d -= 180;
    } else if (d > 225 && d <= 315) {
        if ((turned = make(b->depth, h, w)) == nullptr)
            return nullptr;
        for (int4 y = 0; y < h; y++)
            for (int4 x = 0; x < w; x++)
                setpx(turned, h - 1 - y, x, getpx(b, x, y));
        d -= 270;
    } else if (d > 315)
        d -= 360;
    HXBitmap *from = turned != nullptr ? turned : b;
    if (d == 0)
        return from;
    HXBitmap *sheared = rotate_shear(from, d, background);
    if (turned != nullptr)
        HXI_freebitmap(turned);
    return sheared;
}

HXBitmap *HXImage::flip_bitmap(const HXBitmap *b, bool horizontal)
{
    HXBitmap *out = HXI_newbitmap(b->depth, b->width, b->height);
    if (out == nullptr)
        return nullptr;
    int4 w = b->width, h = b->height;
    for (int4 y = 0; y < h; y++)
        for (int4 x = 0; x < w; x++)
            setpx(out, horizontal ? w - 1 - x : x, horizontal ? y : h - 1 - y, getpx(b, x, y));
    return out;
}

bool HXImage::rotatedsize(uint2 w, uint2 h, uint2 degrees, uint2 &nw, uint2 &nh)
{
    real8 d = degrees % 360;
    int64_t W = w, H = h;
    if ((d > 45 && d <= 135) || (d > 225 && d <= 315))
        std::swap(W, H);
    if (d > 45 && d <= 135)
        d -= 90;
    else if (d > 135 && d <= 225)
        d -= 180;
    else if (d > 225 && d <= 315)
        d -= 270;
    else if (d > 315)
        d -= 360;
    if (d != 0) {
        real8 theta = d * M_PI / 180.0;
        real8 s = std::fabs(std::sin(theta)), c = std::cos(theta), t = std::fabs(std::tan(theta / 2));
        // The shears pass through a bitmap wider and taller than the result.
        int64_t w1 = W + (int64_t)(H * t);
        int64_t h2 = (int64_t)(W * s + H * c) + 1;
        int64_t w3 = (int64_t)(H * s + W * c) + 1;
        if (w1 > 65535 || h2 > 65535 || (uint64_t)w1 * h2 > HXI_MAX_PIXELS)
            return false;
        W = w3;
        H = h2;
    }
    if (W < 1 || H < 1 || W > 65535 || H > 65535 || (uint64_t)W * H > HXI_MAX_PIXELS)
        return false;
    nw = (uint2)W;
    nh = (uint2)H;
    return true;
}
