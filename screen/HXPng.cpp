// Snapshots as PNG: the pixmap's colours handed to the PNG codec, encoded into memory so
// that a failure never leaves the encoder half way through a file.
#include "screen/HXPng.h"

#include <cstdio>

#include "codecs/HXCodec.h"
#include "raster/HXPixmap.h"

bool HXS_encodepng(const HXPixmap &pixmap, std::vector<uint1> &out)
{
    out.clear();
    uint2 w = pixmap.getwidth(), h = pixmap.getheight();
    if (w == 0 || h == 0)
        return false;
    // The pixmap's pixels at any depth as 0x00RRGGBB words, in a bitmap's layout.
    std::vector<uint4> pixels((size_t)w * h);
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++)
            pixels[(size_t)y * w + x] = pixmap.getrgb(x, y) & 0xFFFFFF;
    HXBitmap bitmap = {};
    bitmap.width = w;
    bitmap.height = h;
    bitmap.format = 1;
    bitmap.data = (char *)pixels.data();
    bitmap.byte_order = 1;
    bitmap.bitmap_unit = 32;
    bitmap.bitmap_bit_order = 1;
    bitmap.bitmap_pad = 32;
    bitmap.depth = 32;
    bitmap.bits_per_pixel = 32;
    bitmap.bytes_per_line = (uint4)w * 4;
    HXPicture picture;
    HXCodecOptions options;
    options.truecolor = true;
    HXImageSink sink(out);
    if (HXC_png.encode(picture, &bitmap, sink, options) == 0) {
        out.clear();
        return false;
    }
    return true;
}

bool HXS_writepng(const HXPixmap &pixmap, const char *path)
{
    std::vector<uint1> bytes;
    if (path == nullptr || !HXS_encodepng(pixmap, bytes))
        return false;
    FILE *f = fopen(path, "wb");
    if (f == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0)
        ok = false;
    return ok;
}
