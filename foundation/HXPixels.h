// The free helpers of the screen's pixel services: the geometry-text integer reader and
// the row scalers of HXUIDC::scaleimage.
//
// A row scaler copies one row of sw source pixels into dw destination pixels and returns
// the source position after the row. Shrinking drops pixels evenly; growing repeats them,
// and equal widths copy the row unchanged.
#ifndef HX_PIXELS_H
#define HX_PIXELS_H

#include "system/HXDefs.h"

// An optional sign and decimal digits; *end receives the position after the last digit
// (after the sign when no digit follows it, at text when there is neither). No digits
// give 0; the value wraps rather than overflows.
int ReadInteger(const char *text, const char **end);

// 1 bit per pixel, most significant bit first; a last partial byte is stored with its
// low bits 0.
const uint1 *scaleline1(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw);
const uint1 *scaleline8(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw);
// 16- and 32-bit pixels in native order, at any byte address.
const uint1 *scaleline16(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw);
const uint1 *scaleline32(const uint1 *src, uint1 *dst, uint2 sw, uint2 dw);

#endif
