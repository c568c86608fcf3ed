// The bitmap: an image buffer in the display's layout, shared by images and the screen.
//
// Rows follow one another, each bytes_per_line long. A bitmap of 1 bit per pixel with a
// depth d above 1 holds d planes one after the other, each bytes_per_line * height bytes,
// the first plane giving a pixel's most significant bit. The data block comes from
// HXB_newdata, is owned by the bitmap and freed with it by HXB_freedata
// (HXUIDC::destroyimage, HXI_freebitmap).
#ifndef HX_BITMAP_H
#define HX_BITMAP_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "system/HXDefs.h"
#include "system/HXMemory.h"

struct HXBitmap {
    uint2 width;
    uint2 height;
    uint2 format;
    char *data;
    uint1 byte_order;
    uint1 bitmap_unit;
    uint1 bitmap_bit_order;
    uint1 bitmap_pad;
    uint1 depth;
    uint1 bits_per_pixel;
    uint4 bytes_per_line;
};

// A data block of size bytes (at least one), cleared when asked; nullptr when memory runs
// out. A photo's bitmap in small pages costs more in page faults than its decoding: a big
// block takes huge pages (HXS_newblock).
inline char *HXB_newdata(size_t size, bool clear)
{
    char *data = HXS_newblock(size);
    if (data != nullptr && clear)
        memset(data, 0, size == 0 ? 1 : size);
    return data;
}

// Frees a block of HXB_newdata (nullptr is nothing).
inline void HXB_freedata(char *data) { free(data); }

// A bitmap in the screen's layout (rows padded to 32 bits), freed with HXI_freebitmap or
// the screen's destroyimage. None when the size passes the pixmap limit. Cleared to 0
// unless clear is false (for a decoder that writes every row).
HXBitmap *HXI_newbitmap(uint1 depth, uint2 width, uint2 height, bool clear = true);
// The same with the row length and bits per pixel given (a screen's own layouts).
HXBitmap *HXB_newbitmap(uint2 width, uint2 height, uint1 depth, uint1 bpp, uint4 bytesperline,
                        bool clear);
void HXI_freebitmap(HXBitmap *&bitmap);
// A copy of the bitmap (none of none, or when memory runs out).
HXBitmap *HXI_copybitmap(const HXBitmap *bitmap);
inline uint4 *HXI_row32(HXBitmap *b, uint2 y) { return (uint4 *)(b->data + (size_t)y * b->bytes_per_line); }
inline uint1 *HXI_row(HXBitmap *b, uint2 y) { return (uint1 *)b->data + (size_t)y * b->bytes_per_line; }
inline const uint4 *HXI_row32(const HXBitmap *b, uint2 y)
{
    return (const uint4 *)(b->data + (size_t)y * b->bytes_per_line);
}
inline const uint1 *HXI_row(const HXBitmap *b, uint2 y)
{
    return (const uint1 *)b->data + (size_t)y * b->bytes_per_line;
}
inline bool HXI_getbit(const HXBitmap *b, uint2 x, uint2 y)
{
    return ((uint1)b->data[(size_t)y * b->bytes_per_line + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}
inline void HXI_setbit(HXBitmap *b, uint2 x, uint2 y, bool on)
{
    uint1 &c = ((uint1 *)b->data)[(size_t)y * b->bytes_per_line + (x >> 3)];
    c = on ? (uint1)(c | 0x80 >> (x & 7)) : (uint1)(c & ~(0x80 >> (x & 7)));
}

#endif
