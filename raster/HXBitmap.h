// The bitmap: an image buffer in the display's layout, shared by images and the screen.
//
// Rows follow one another, each bytes_per_line long. A bitmap of 1 bit per pixel with a
// depth d above 1 holds d planes one after the other, each bytes_per_line * height bytes,
// the first plane giving a pixel's most significant bit. The data block comes from
// HXB_newdata, is owned by the bitmap and freed with it by HXB_freedata
// (HXUIDC::destroyimage, HXI_freebitmap).
#ifndef HX_BITMAP_H
#define HX_BITMAP_H

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
// small pages costs more in page faults than its decoding. It starts on a huge-page
// boundary and spans whole huge pages, so that none of it is left to small pages.
inline char *HXB_newdata(size_t size, bool clear)
{
    const size_t huge = (size_t)2 << 20;
    if (size == 0)
        size = 1;
    char *data;
    if (size >= 2 * huge) {
        size_t whole = (size + huge - 1) & ~(huge - 1);
        data = static_cast<char *>(aligned_alloc(huge, whole));
        if (data != nullptr)
            (void)madvise(data, whole, MADV_HUGEPAGE);
    } else
        data = static_cast<char *>(malloc(size));
    if (data != nullptr && clear)
        memset(data, 0, size);
    return data;
}

// Frees a block of HXB_newdata (nullptr is nothing).
inline void HXB_freedata(char *data) { free(data); }

#endif
