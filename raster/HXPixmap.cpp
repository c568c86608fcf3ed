// Pixel maps and the standard colour table.
#include "raster/HXPixmap.h"

#include <cstdlib>
#include <cstring>

namespace {

// Pixel buffers of 1, 8, 16 or 32 bits, and the conversion between their raw pixels and 0x00RRGGBB
// colours. One row-size function decides which depths and sizes are accepted; creation allocates
// by it, then goes through the same path as a view of borrowed memory, which fills in the fields
// and installs the colour table. Raw pixels become colours through that table or by unpacking
// bits, and colours become pixels by packing or by a cached nearest-colour search. Replacing the
// table must empty that cache, since old matches would name wrong entries.
HXRGB standard[256];

bool makestandard()
{
    static const HXRGB low[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                  0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    static const HXRGB high[10] = {0xFFF6F0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                   0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 10; i++) {
        standard[i] = low[i];
        standard[246 + i] = high[i];
    }
    // The 6 by 6 by 6 cube, blue fastest.
    int i = 10;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                standard[i++] = HXRGB_make(r * 0x33, g * 0x33, b * 0x33);
    // The cube ends at entry 225 (10 + 216 - 1), so the greys take 226 to 245, rising from 0x10 to
    // 0x10 + 0x0C * 19 = 0xF4, just before the last ten colours.
    for (int k = 0; k < 20; k++) {
        uint4 v = 0x10 + 0x0C * k;
        standard[226 + k] = HXRGB_make(v, v, v);
    }
    return true;
}

const bool standardmade = makestandard();

constexpr uint4 MATCH_CACHE = 1024;
constexpr uint4 NO_MATCH = 0xFFFFFFFF;

} // namespace

const HXRGB *HXS_standardcolors()
{
    (void)standardmade;
    return standard;
}

uint4 HXS_pixmaprowbytes(uint2 width, uint2 height, uint2 depth)
{
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32)
        return 0;
    // Rounds the row up to whole 32-bit words: 33 pixels of 1 bit give (33 + 31) >> 3 = 8 bytes. A
    // width of 0 still gets 4, since 0 is the refusal value.
    uint4 rowbytes = (((uint4)depth * width + 31) >> 3) & ~3u;
    if (rowbytes == 0)
        rowbytes = 4;
    // Multiplied in 64 bits so that a large size cannot wrap round and pass the limit.
    if ((uint64_t)rowbytes * (height == 0 ? 1 : height) > HX_MAX_PIXMAP_BYTES)
        return 0;
    return rowbytes;
}

HXPixmap *HXPixmap::create(uint2 width, uint2 height, uint2 depth,
                           const std::vector<HXRGB> *table)
{
    uint4 rowbytes = HXS_pixmaprowbytes(width, height, depth);
    if (rowbytes == 0)
        return nullptr;
    size_t size = (size_t)rowbytes * (height == 0 ? 1 : height);
    // Zeroed by calloc: a big one comes from fresh pages, already zero, so that what is
    // never drawn (most of a screen) is never brought into memory.
    uint1 *data = (uint1 *)calloc(size, 1);
    if (data == nullptr)
        return nullptr;
    HXPixmap *p = view(width, height, depth, rowbytes, data, table);
    // view leaves this false, so the destructor frees the buffer allocated here but not one that
    // was borrowed.
    p->owned = true;
    return p;
}

HXPixmap *HXPixmap::view(uint2 width, uint2 height, uint2 depth, uint4 rowbytes, void *data,
                         const std::vector<HXRGB> *table)
{
    uint4 least = HXS_pixmaprowbytes(width, 1, depth);
    if (least == 0 || rowbytes < (((uint4)depth * width + 7) >> 3) || data == nullptr)
        return nullptr;
    (void)least;
    HXPixmap *p = new HXPixmap;
    p->width = width;
    p->height = height;
    p->depth = depth;
    p->rowbytes = rowbytes;
    p->data = (uint1 *)data;
    if (table != nullptr)
        p->settable(*table);
    else if (depth == 1)
        p->settable({0xFFFFFF, 0x000000});
    else if (depth == 8)
        p->settable(std::vector<HXRGB>(HXS_standardcolors(), HXS_standardcolors() + 256));
    return p;
}

HXPixmap::~HXPixmap()
{
    if (owned)
        free(data);
}

void HXPixmap::settable(const std::vector<HXRGB> &table)
{
    if (depth > 8)
        return;
    ctable = table;
    ctable.resize((size_t)1 << depth, 0);
    // Each slot is a pair, colour then pixel. NO_MATCH has its top byte set, which no masked
    // 24-bit colour has, so an empty slot cannot match.
    matchcache.assign(MATCH_CACHE * 2, NO_MATCH);
}

uint4 HXPixmap::getpixel(int4 x, int4 y) const
{
    const uint1 *r = row(y);
    switch (depth) {
    case 1:
        return r[x >> 3] >> (7 - (x & 7)) & 1;
    case 8:
        return r[x];
    case 16: {
        uint2 v;
        memcpy(&v, r + (size_t)x * 2, 2);
        return v;
    }
    default: {
        uint4 v;
        memcpy(&v, r + (size_t)x * 4, 4);
        return v;
    }
    }
}

void HXPixmap::setpixel(int4 x, int4 y, uint4 pixel)
{
    uint1 *r = row(y);
    switch (depth) {
    case 1: {
        uint1 mask = (uint1)(0x80 >> (x & 7));
        if (pixel & 1)
            r[x >> 3] |= mask;
        else
            r[x >> 3] &= (uint1)~mask;
        break;
    }
    case 8:
        r[x] = (uint1)pixel;
        break;
    case 16: {
        uint2 v = (uint2)pixel;
        memcpy(r + (size_t)x * 2, &v, 2);
        break;
    }
    default:
        memcpy(r + (size_t)x * 4, &pixel, 4);
        break;
    }
}

HXRGB HXPixmap::pixeltorgb(uint4 pixel) const
{
    switch (depth) {
    case 16: {
        // Repeats the top bits in the low ones to fill the range: 31 becomes 248 | 7 = 255 and 16
        // becomes 128 | 4 = 132.
        uint4 r = pixel >> 10 & 31, g = pixel >> 5 & 31, b = pixel & 31;
        return HXRGB_make(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
    }
    case 32:
        return pixel & 0xFFFFFF;
    default:
        return pixel < ctable.size() ? ctable[pixel] : 0;
    }
}

uint4 HXPixmap::rgbtopixel(HXRGB c) const
{
    c &= 0xFFFFFF;
    if (depth == 32)
        return c;
    if (depth == 16)
        return (uint4)(HXRGB_red(c) >> 3) << 10 | (uint4)(HXRGB_green(c) >> 3) << 5 |
               HXRGB_blue(c) >> 3;
    // Colours that share a slot overwrite each other, so the whole colour is compared before the
    // stored pixel is used.
    uint4 slot = ((c >> 14) ^ (c >> 4) ^ c) % MATCH_CACHE;
    if (matchcache[slot * 2] == c)
        return matchcache[slot * 2 + 1];
    uint4 best = 0;
    uint4 bestdistance = 0xFFFFFFFF;
    for (uint4 i = 0; i < ctable.size(); i++) {
        int dr = (int)HXRGB_red(c) - HXRGB_red(ctable[i]);
        int dg = (int)HXRGB_green(c) - HXRGB_green(ctable[i]);
        int db = (int)HXRGB_blue(c) - HXRGB_blue(ctable[i]);
        uint4 d = (uint4)(dr * dr + dg * dg + db * db);
        // Strictly less keeps the first of equal entries. In the default 1-bit table 0x808080 is 3
        // * 127 * 127 = 48387 from white and 3 * 128 * 128 = 49152 from black, so it gives pixel
        // 0.
        if (d < bestdistance) {
            bestdistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    matchcache[slot * 2] = c;
    matchcache[slot * 2 + 1] = best;
    return best;
}

void HXPixmap::fill(uint4 pixel)
{
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            setpixel(x, y, pixel);
}
