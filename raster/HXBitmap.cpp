// Bitmaps made and freed for the images and their codecs.
#include "raster/HXBitmap.h"

#include "system/HXLimits.h"

// Bitmaps are made data block first and header second, so a failed allocation of the block leaves
// no header behind. The screen-layout maker and the copier both end in HXB_newbitmap, and
// HXI_freebitmap releases both parts and clears the caller's pointer.
HXBitmap *HXB_newbitmap(uint2 width, uint2 height, uint1 depth, uint1 bpp, uint4 bytesperline,
                        bool clear)
{
    // Wide arithmetic: a large image must not get a wrapped, too small block.
    uint64_t size = (uint64_t)bytesperline * height;
    if (size > HX_MAX_PIXMAP_BYTES)
        return nullptr;
    char *data = HXB_newdata((size_t)size, clear);
    if (data == nullptr)
        return nullptr;
    HXBitmap *b = new HXBitmap;
    b->width = width;
    b->height = height;
    b->format = 1;
    b->byte_order = 1;
    b->bitmap_unit = 32;
    b->bitmap_bit_order = 1;
    b->bitmap_pad = 32;
    b->depth = depth;
    b->bits_per_pixel = bpp;
    b->bytes_per_line = bytesperline;
    b->data = data;
    return b;
}

HXBitmap *HXI_newbitmap(uint1 depth, uint2 width, uint2 height, bool clear)
{
    // Rounds the row up to whole 4-byte words: 33 pixels of depth 1 give (33 + 31) / 8 = 8 bytes.
    uint4 bytesperline = (((uint4)width * depth + 31) / 8) & ~(uint4)3;
    return HXB_newbitmap(width, height, depth, depth, bytesperline, clear);
}

void HXI_freebitmap(HXBitmap *&bitmap)
{
    if (bitmap == nullptr)
        return;
    HXB_freedata(bitmap->data);
    delete bitmap;
    bitmap = nullptr;
}

HXBitmap *HXI_copybitmap(const HXBitmap *b)
{
    if (b == nullptr)
        return nullptr;
    // Not cleared, as the copy below overwrites the block.
    HXBitmap *c = HXI_newbitmap(b->depth, b->width, b->height, false);
    if (c != nullptr)
        memcpy(c->data, b->data, (size_t)b->bytes_per_line * b->height);
    return c;
}
