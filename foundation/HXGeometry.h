// Rectangles, points, segments and colours: the small records that drawing and objects share.
//
// All are plain values copied field by field. Colour components are 16-bit
// (an 8-bit value v is stored as v * 257).
#ifndef HX_GEOMETRY_H
#define HX_GEOMETRY_H

#include "system/HXDefs.h"

struct HXRectangle {
    int2 x;
    int2 y;
    uint2 width;
    uint2 height;
};

// In point lists a point with x == HX_POINT_BREAK separates polylines.
#define HX_POINT_BREAK (-32768)

struct HXPoint {
    int2 x;
    int2 y;
};

// One line of a segment list, from (x1, y1) to (x2, y2).
struct HXSegment {
    int2 x1;
    int2 y1;
    int2 x2;
    int2 y2;
};

// flags: bit 1 red, 2 green, 4 blue set; 7 = all three.
#define HX_DO_RED 1
#define HX_DO_GREEN 2
#define HX_DO_BLUE 4
#define HX_DO_RGB 7

struct HXColor {
    uint4 pixel;
    uint2 red;
    uint2 green;
    uint2 blue;
    uint1 flags;
    uint1 pad;
};

#endif
