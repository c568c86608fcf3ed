// What the JPEG writer and its striped form share: the library's error manager and the
// compressor's settings, so both make the same file.
#ifndef HX_CODEC_JPEG_H
#define HX_CODEC_JPEG_H

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "raster/HXBitmap.h"

// An error jumps back to recovery; no message is printed.
struct HXJpegError {
    jpeg_error_mgr pub;
    jmp_buf recovery;
};

jpeg_error_mgr *HXC_jpegerrors(HXJpegError &err);

// Sets a created compressor for a picture of width x height at quality (clamped to 100),
// its rows 0x??RRGGBB words (direct) or packed RGB.
void HXC_jpegsettings(j_compress_ptr c, uint4 width, uint4 height, uint2 quality, bool direct);

class HXImageSink;

// Writes the file the writer makes of a whole true-colour bitmap, made as `stripes` bands
// of rows compressed side by side and joined: the same bytes. False, having written
// nothing, where the picture has fewer than two MCU rows a band or a band fails; the
// caller then compresses it whole. Needs the library's BGRX input.
bool HXC_jpegstripes(const HXBitmap *bitmap, uint2 quality, uint4 stripes, HXImageSink &sink);

#endif
