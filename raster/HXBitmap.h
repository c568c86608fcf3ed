// The bitmap: an image buffer in the display's layout, shared by images and the screen.
//
// Rows follow one another, each bytes_per_line long. A bitmap of 1 bit per pixel with a
// depth d above 1 holds d planes one after the other, each bytes_per_line * height bytes,
// the first plane giving a pixel's most significant bit. The data block is a new[] array
// of char, owned by the bitmap and freed with it (HXUIDC::destroyimage).
#ifndef HX_BITMAP_H
#define HX_BITMAP_H

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "system/HXDefs.h"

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
// out. A big block asks for huge pages before it is first touched: a photo's bitmap in
// small pages costs more in page faults than its decoding.
inline char *HXB_newdata(size_t size, bool clear)
{
    char *data = new (std::nothrow) char[size == 0 ? 1 : size];
    if (data == nullptr)
        return nullptr;
    const uintptr_t huge = (uintptr_t)2 << 20;
    if (size >= 2 * huge) {
        uintptr_t from = ((uintptr_t)data + huge - 1) & ~(huge - 1);
        uintptr_t to = ((uintptr_t)data + size) & ~(huge - 1);
        if (to > from)
            (void)madvise((void *)from, to - from, MADV_HUGEPAGE);
    }
    if (clear)
        memset(data, 0, size == 0 ? 1 : size);
    return data;
}

#endif
