// Pixels of bitmaps, the direct-colour layout, geometry texts and bitmap scaling.
//
// Pixel addressing follows the bitmap's bits per pixel: 1-bit pixels are most significant
// bit first (with further planes for a depth above 1), 2- and 4-bit pixels start in the
// low bits of their byte, wider ones are native words. Coordinates outside the bitmap read
// 0 and write nothing. Both scaling directions use the same error-term stepping, so a
// bitmap scaled to its own size comes out unchanged.
#include "foundation/HXPixels.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXGeometry.h"
#include "foundation/HXUIDC.h"
#include "raster/HXBitmap.h"

namespace {

// Reads and writes single pixels, parses geometry texts and scales bitmaps. The pixel methods
// check their coordinates with the helper here and then switch on the bitmap's bits per pixel.
// scaleimage picks a row scaler by the same number and decides which source row feeds each
// destination row; the scaler does the same for the pixels within a row. Both levels use integer
// error terms and need no division per pixel. The destination bitmap must already exist, with the
// pixel size of the source.
bool inside(const HXBitmap *image, int2 x, int2 y)
{
    return x >= 0 && y >= 0 && x < image->width && y < image->height;
}

// The scaler of Size-byte pixels.
template <int Size>
const uint1 *scaleline(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw)
{
    // The end of the pixels, without any padding of the row; scaleimage ignores it and steps by
    // bytes_per_line.
    const uint1 *end = src + (size_t)sw * Size;
    if (sw > dw) {
        // Shrinking walks the source and keeps a pixel whenever the error is not negative, which
        // happens exactly dw times. From 4 pixels to 2, e runs 0, -4, 0, -4, so pixels 0 and 2 are
        // kept.
        int e = 2 * dw - sw;
        for (uint2 i = 0; i < sw; i++) {
            if (e >= 0) {
                memcpy(dst, src, Size);
                dst += Size;
                e += 2 * dw - 2 * sw;
            } else
                e += 2 * dw;
            src += Size;
        }
    } else if (sw > 0) {
        // Destination pixel i takes source pixel i * (sw - 1) / (dw - 1), rounded, so the
        // first and last pixels of the row both survive.
        int e = 2 * (sw - 1) - (dw - 1);
        for (uint2 i = 0; i < dw; i++) {
            memcpy(dst, src, Size);
            dst += Size;
            if (e >= 0) {
                src += Size;
                e += 2 * (sw - 1) - 2 * (dw - 1);
            } else
                e += 2 * (sw - 1);
        }
    }
    return end;
}

// Collects destination bits most significant first.
class Bitwriter {
    uint1 *dst;
    uint1 byte = 0;
    int nbits = 0;

public:
    explicit Bitwriter(uint1 *d) : dst(d) {}
    void put(int bit)
    {
        // The new bit enters at the bottom, so the first of eight ends up as the top bit.
        byte = (uint1)(byte << 1 | bit);
        if (++nbits == 8) {
            *dst++ = byte;
            byte = 0;
            nbits = 0;
        }
    }
    void finish()
    {
        // A partly filled byte is moved up to the top and padded with zeros: 5 bits shift by 3.
        // With nothing pending no byte is written, which keeps a full last byte from being
        // followed by a stray one.
        if (nbits != 0)
            *dst = (uint1)(byte << (8 - nbits));
    }
};

inline int getbit(const uint1 *src, uint4 i)
{
    // Pixel 10 is in byte 1, at bit 5.
    return src[i >> 3] >> (7 - (i & 7)) & 1;
}

// One signature for all row scalers lets scaleimage choose once per bitmap instead of once per
// row.
typedef const uint1 *(*Scaler)(const uint1 *, uint1 *, uint2, uint2);

} // namespace

// The stepping of the scaleline template, but with bit indexes, since a pixel has no address of
// its own. The result rounds the source up to whole bytes: 10 pixels take 2.
const uint1 *scaleline1(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw)
{
    Bitwriter out(dst);
    if (sw > dw) {
        int e = 2 * dw - sw;
        for (uint2 i = 0; i < sw; i++) {
            if (e >= 0) {
                out.put(getbit(src, i));
                e += 2 * dw - 2 * sw;
            } else
                e += 2 * dw;
        }
    } else if (sw > 0) {
        uint4 s = 0;
        int e = 2 * (sw - 1) - (dw - 1);
        for (uint2 i = 0; i < dw; i++) {
            out.put(getbit(src, s));
            if (e >= 0) {
                s++;
                e += 2 * (sw - 1) - 2 * (dw - 1);
            } else
                e += 2 * (sw - 1);
        }
    }
    out.finish();
    return src + (sw + 7) / 8;
}

const uint1 *scaleline8(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw)
{
    return scaleline<1>(src, dst, sw, dw);
}

const uint1 *scaleline16(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw)
{
    return scaleline<2>(src, dst, sw, dw);
}

const uint1 *scaleline32(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw)
{
    return scaleline<4>(src, dst, sw, dw);
}

// Reads an optional sign and decimal digits, without skipping blanks, and sets end to the first
// character not used. Only a text with neither sign nor digit leaves end equal to text, which is
// how position detects a missing number.
int ReadInteger(const char *text, const char **end)
{
    const char *sptr = text;
    bool negative = false;
    if (*sptr == '+' || *sptr == '-') {
        negative = *sptr == '-';
        sptr++;
    }
    // Unsigned, so that a long run of digits wraps instead of overflowing.
    unsigned int value = 0;
    while (*sptr >= '0' && *sptr <= '9')
        value = value * 10 + (unsigned int)(*sptr++ - '0');
    *end = sptr;
    return (int)(negative ? 0u - value : value);
}

uint4 HXUIDC::getpixel(HXBitmap *image, int2 x, int2 y)
{
    if (!inside(image, x, y))
        return 0;
    const uint1 *row = (const uint1 *)image->data + (size_t)y * image->bytes_per_line;
    switch (image->bits_per_pixel) {
    case 1: {
        // The planes follow one another, each a full bitmap of rows. The first supplies the
        // highest bit: bits 1, 0, 1 from three planes make pixel 5.
        size_t plane = (size_t)image->bytes_per_line * image->height;
        uint1 mask = (uint1)(0x80 >> (x & 7));
        uint4 pixel = (row[x >> 3] & mask) != 0;
        for (uint1 p = 1; p < image->depth; p++)
            pixel = pixel << 1 | ((row[p * plane + (x >> 3)] & mask) != 0);
        return pixel;
    }
    case 2:
        // Pixel 5 is in byte 1, shifted down by 2.
        return row[x >> 2] >> ((x & 3) * 2) & 3;
    case 4:
        return row[x >> 1] >> ((x & 1) * 4) & 15;
    case 8:
        return row[x];
    case 16: {
        uint2 pixel;
        // Copied bytewise, so the row needs no particular alignment.
        memcpy(&pixel, row + (size_t)x * 2, 2);
        return pixel;
    }
    case 32: {
        uint4 pixel;
        memcpy(&pixel, row + (size_t)x * 4, 4);
        return pixel;
    }
    default:
        fprintf(stderr, "HXImage: ERROR unsupported depth %d\n", image->bits_per_pixel);
        return 0;
    }
}

void HXUIDC::setpixel(HXBitmap *image, int2 x, int2 y, uint4 pixel)
{
    if (!inside(image, x, y))
        return;
    uint1 *row = (uint1 *)image->data + (size_t)y * image->bytes_per_line;
    switch (image->bits_per_pixel) {
    case 1: {
        uint1 mask = (uint1)(0x80 >> (x & 7));
        // Any value but 0 sets the bit, so 2 is stored as 1.
        if (pixel != 0)
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= (uint1)~mask;
        break;
    }
    case 8:
        // Only the low byte is kept: 0x1234 is stored as 0x34.
        row[x] = (uint1)pixel;
        break;
    case 16: {
        uint2 value = (uint2)pixel;
        memcpy(row + (size_t)x * 2, &value, 2);
        break;
    }
    case 32:
        memcpy(row + (size_t)x * 4, &pixel, 4);
        break;
    default:
        break;
    }
}

void HXUIDC::getfixed(uint2 &rs, uint2 &gs, uint2 &bs, uint2 &rb, uint2 &gb, uint2 &bb)
{
    rs = redshift;
    gs = greenshift;
    bs = blueshift;
    rb = redbits;
    gb = greenbits;
    bb = bluebits;
}

// Parses width x height and signed offsets, each part optional; a part left out keeps the caller's
// value in rect. Fields are stored as they are read, so a false result can leave rect partly
// changed.
Boolean HXUIDC::position(const char *geometry, HXRectangle &rect)
{
    if (geometry == nullptr || *geometry == '\0')
        return false;
    const char *sptr = geometry;
    const char *end;
    if (*sptr == '=')
        sptr++;
    if (*sptr != '+' && *sptr != '-' && *sptr != 'x') {
        int width = ReadInteger(sptr, &end);
        if (end == sptr)
            return false;
        rect.width = (uint2)width;
        sptr = end;
    }
    if (*sptr == 'x' || *sptr == 'X') {
        sptr++;
        int height = ReadInteger(sptr, &end);
        if (end == sptr)
            return false;
        rect.height = (uint2)height;
        sptr = end;
    }
    if (*sptr == '+' || *sptr == '-') {
        char sign = *sptr++;
        int x = ReadInteger(sptr, &end);
        if (end == sptr)
            return false;
        // A minus measures from the right edge and needs the width already in rect:
        // "200x100-10+20" on a screen 1024 wide gives x = 1024 - 10 - 200 = 814. The number may
        // carry its own sign, so "+-5" places the left edge at -5.
        rect.x = (int2)(sign == '+' ? x : getwidth() - x - rect.width);
        sptr = end;
        if (*sptr == '+' || *sptr == '-') {
            sign = *sptr++;
            int y = ReadInteger(sptr, &end);
            if (end == sptr)
                return false;
            rect.y = (int2)(sign == '+' ? y : getheight() - y - rect.height);
            sptr = end;
        }
    }
    return *sptr == '\0';
}

void HXUIDC::scaleimage(HXBitmap *source, HXBitmap *dest)
{
    Scaler scaler;
    uint2 sw = source->width;
    uint2 dw = dest->width;
    switch (source->bits_per_pixel) {
    case 1:
        scaler = scaleline1;
        break;
    case 2:
        // Whole bytes of four pixels.
        scaler = scaleline8;
        // Both widths become byte counts, so four neighbouring pixels are kept, repeated or
        // dropped together.
        sw /= 4;
        dw /= 4;
        break;
    case 4:
        scaler = scaleline8;
        sw /= 2;
        dw /= 2;
        break;
    case 8:
        scaler = scaleline8;
        break;
    case 16:
        scaler = scaleline16;
        break;
    case 32:
        scaler = scaleline32;
        break;
    default:
        // Other pixel sizes cannot be scaled: the destination stays as it was made.
        return;
    }
    const uint1 *srow = (const uint1 *)source->data;
    uint1 *drow = (uint1 *)dest->data;
    uint4 sbpl = source->bytes_per_line;
    uint4 dbpl = dest->bytes_per_line;
    int sh = source->height;
    int dh = dest->height;
    if (sh >= dh) {
        // Equal heights come here too: e stays at the height, so every row is scaled once.
        int e = 2 * dh - sh;
        for (int i = 0; i < sh; i++) {
            if (e >= 0) {
                scaler(srow, drow, sw, dw);
                drow += dbpl;
                e += 2 * dh - 2 * sh;
            } else
                e += 2 * dh;
            srow += sbpl;
        }
    } else if (sh > 0) {
        int e = 2 * sh - dh;
        // The first row is always scaled, because the loop below needs a finished row to copy.
        // From 2 rows to 4, e is then -4, 0, -4 at the three later rows: copy, scale, copy, giving
        // source rows 0, 0, 1, 1.
        scaler(srow, drow, sw, dw);
        e += 2 * sh - 2 * dh;
        srow += sbpl;
        uint1 *previous = drow;
        drow += dbpl;
        for (int i = 1; i < dh; i++) {
            if (e >= 0) {
                scaler(srow, drow, sw, dw);
                srow += sbpl;
                e += 2 * sh - 2 * dh;
            } else {
                // Repeating the finished row avoids scaling the same source row again; previous
                // must therefore follow drow by exactly one row.
                memcpy(drow, previous, dbpl);
                e += 2 * sh;
            }
            previous = drow;
            drow += dbpl;
        }
    }
}
