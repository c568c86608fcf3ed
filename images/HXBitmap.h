// The bitmap: an image buffer in the display's layout, shared by images and the screen.
//
// Rows follow one another, each bytes_per_line long. A bitmap of 1 bit per pixel with a
// depth d above 1 holds d planes one after the other, each bytes_per_line * height bytes,
// the first plane giving a pixel's most significant bit. The data block is a new[] array
// of char, owned by the bitmap and freed with it (HXUIDC::destroyimage).
#ifndef HX_BITMAP_H
#define HX_BITMAP_H

#include "foundation/HXDefs.h"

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

#endif
