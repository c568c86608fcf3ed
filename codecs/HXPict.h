// Pictures: recorded drawing (version 1 and 2 opcode streams, as picture files and the
// clipboard carry them) played back through the rasteriser.
//
// A picture is a 2-byte size, a frame (top, left, bottom, right, big-endian 16-bit) and its
// opcodes. Playback maps the frame onto a destination box, scaling every coordinate, and
// draws what the rasteriser draws: lines, rectangles, round rectangles, ovals, arcs,
// polygons and regions in every verb, text, patterns, colours, clip regions and pixel
// images (indexed, packed and direct). The bytes come from files: every read is checked
// against the length given, and a picture that runs short or names an opcode it cannot
// skip stops there.
#ifndef HX_PICT_H
#define HX_PICT_H

#include <cstddef>

#include "raster/HXRegion.h"

class HXPort;

// Draws size bytes of picture into the port, its frame onto frame, within the port's clip.
// False when the picture is malformed: what came before the fault stays drawn.
bool HXS_drawpicture(HXPort &port, const uint1 *data, size_t size, const HXBox &frame);

// Whether the first n bytes of a picture begin a version 2 picture.
bool HXS_pictversion2(const uint1 *head, size_t n);
// The size of the header a picture file may have before its picture.
constexpr size_t HXS_PICTFILEHEADER = 512;

// The frame of a picture; false when there are fewer than 10 bytes.
bool HXS_pictureframe(const uint1 *data, size_t size, HXBox &frame);

#endif
