// The PNG writer, the engine's only one: exported and stored images write through it, and
// so do the screen's snapshots.
#ifndef HX_CODEC_PNG_H
#define HX_CODEC_PNG_H

#include <vector>

#include "foundation/HXGeometry.h"
#include "raster/HXBitmap.h"

// What is written: a bitmap of 32-bit elements, indices into colors or, without colors,
// 0x00RRGGBB pixels (the top byte is not read), with an optional 1-bit mask (set =
// opaque) and 8-bit alpha plane of the bitmap's size.
struct HXPngPicture {
    const HXBitmap *image = nullptr;
    const HXBitmap *mask = nullptr;
    const HXBitmap *alpha = nullptr;
    const std::vector<HXColor> *colors = nullptr;
    real8 gamma = 2.2;      // the screen gamma: the file declares 1 / gamma
    // An opaque true-colour picture's rows are compressed in this many bands side by side;
    // 0: one band a processor (up to eight) from a million pixels on, else one.
    uint4 bands = 0;
};

// Where the bytes go: false stops the writing as a failure.
using HXPngOutput = bool (*)(void *to, const void *bytes, uint4 n);

// Writes the picture as a PNG: a palette image where its colours and the transparent entry
// fit 256, RGB for opaque pixels, else RGBA. The bytes written, 0 on failure.
uint4 HXC_writepng(const HXPngPicture &picture, HXPngOutput output, void *to);

// The zlib stream of the filtered rows of a bitmap of 0x??RRGGBB pixels written as RGB,
// compressed in bands side by side; false, and stream untouched, for fewer than two rows a
// band or a band that fails.
bool HXC_pngbands(const HXBitmap *bitmap, uint4 bands, std::vector<uint1> &stream);

#endif
