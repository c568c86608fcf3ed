// Pixel maps: the buffers the rasteriser draws into, at 1, 8, 16 or 32 bits per pixel.
//
// Rows are bytes_per_line apart and padded to 32 bits, the layout of HXBitmap, so a bitmap's
// data can be drawn from or into without a copy (HXPixmap::view). 1-bit pixels are most
// significant bit first, 1 meaning black (set); 8-bit pixels index the colour table; 16-bit
// pixels are native words x-RRRRR-GGGGG-BBBBB; 32-bit pixels are native words 0x00RRGGBB.
// Colours outside the pixmap travel as HXRGB, 0x00RRGGBB.
#ifndef HX_PIXMAP_H
#define HX_PIXMAP_H

#include <vector>

#include "system/HXDefs.h"
#include "system/HXLimits.h"

typedef uint4 HXRGB;

inline uint1 HXRGB_red(HXRGB c) { return (uint1)(c >> 16); }
inline uint1 HXRGB_green(HXRGB c) { return (uint1)(c >> 8); }
inline uint1 HXRGB_blue(HXRGB c) { return (uint1)c; }
inline HXRGB HXRGB_make(uint4 r, uint4 g, uint4 b) { return (r & 255) << 16 | (g & 255) << 8 | (b & 255); }

// The row bytes of a pixmap of that width and depth, or 0 when the depth is not one the
// rasteriser draws (1, 8, 16, 32) or the whole buffer would exceed HX_MAX_PIXMAP_BYTES.
uint4 HXS_pixmaprowbytes(uint2 width, uint2 height, uint2 depth);

// The standard 256-colour table: entry i of the palette of an 8-bit screen and of every
// 8-bit pixmap made on a direct-colour screen.
const HXRGB *HXS_standardcolors();

class HXPixmap {
    uint2 width;
    uint2 height;
    uint2 depth;
    uint4 rowbytes;
    uint1 *data;
    bool owned;
    std::vector<HXRGB> ctable;   // depth <= 8: entry per pixel value
    // A direct-mapped cache of colour matches of the colour table.
    mutable std::vector<uint4> matchcache;

    HXPixmap() : width(0), height(0), depth(0), rowbytes(0), data(nullptr), owned(false) {}

public:
    // A new pixmap filled with pixel 0, or none when the size or depth is refused or the
    // memory cannot be had. A depth of 8 or less gets the table given, else its default
    // (white and black for 1 bit, the standard table for 8).
    static HXPixmap *create(uint2 width, uint2 height, uint2 depth,
                            const std::vector<HXRGB> *table = nullptr);
    // A pixmap over memory it does not own (a bitmap's rows); none for a layout it cannot
    // draw. The memory must hold rowbytes * height bytes.
    static HXPixmap *view(uint2 width, uint2 height, uint2 depth, uint4 rowbytes, void *data,
                          const std::vector<HXRGB> *table = nullptr);
    ~HXPixmap();
    HXPixmap(const HXPixmap &) = delete;
    HXPixmap &operator=(const HXPixmap &) = delete;

    uint2 getwidth() const { return width; }
    uint2 getheight() const { return height; }
    uint2 getdepth() const { return depth; }
    uint1 *getdata() { return data; }
    const uint1 *getdata() const { return data; }
    uint1 *row(int y) { return data + (size_t)y * rowbytes; }
    const uint1 *row(int y) const { return data + (size_t)y * rowbytes; }
    const std::vector<HXRGB> &gettable() const { return ctable; }
    void settable(const std::vector<HXRGB> &table);
    bool contains(int4 x, int4 y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Raw pixel values; the caller keeps x and y inside.
    uint4 getpixel(int4 x, int4 y) const;
    void setpixel(int4 x, int4 y, uint4 pixel);
    // Colours through the pixmap's depth and table.
    HXRGB pixeltorgb(uint4 pixel) const;
    // The pixel closest to a colour: the table entry with the smallest sum of squared
    // component differences (the first of equals), or the packed direct value.
    uint4 rgbtopixel(HXRGB c) const;
    HXRGB getrgb(int4 x, int4 y) const { return pixeltorgb(getpixel(x, y)); }
    void setrgb(int4 x, int4 y, HXRGB c) { setpixel(x, y, rgbtopixel(c)); }
    // Every pixel set to one value.
    void fill(uint4 pixel);
};

#endif
