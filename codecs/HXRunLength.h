// The engine's own run-length code, in which the stored form of an image keeps its planes,
// indices and true-colour words. Encoders append to out; decoders fill the destination in
// order, never past its end, and return the units written.
#ifndef HX_RUNLENGTH_H
#define HX_RUNLENGTH_H

#include <vector>

#include "raster/HXBitmap.h"
#include "system/HXDefs.h"

void HXC_runencode(const uint1 *bytes, uint4 length, std::vector<uint1> &out);
uint4 HXC_rundecode(const uint1 *bytes, uint4 length, uint1 *dest, uint4 destlength);
// The same over 32-bit words, stored most significant byte first.
void HXC_trueencode(const uint4 *words, uint4 count, std::vector<uint1> &out);
uint4 HXC_truedecode(const uint1 *bytes, uint4 length, uint4 *dest, uint4 destcount);
// A 1-bit bitmap as a stream over all its rows at the stored row length
// 4 * ceil(w / 32), pad bytes 0.
void HXC_encodeplane(const HXBitmap *plane, std::vector<uint1> &out);
void HXC_decodeplane(const uint1 *bytes, uint4 length, HXBitmap *plane);

#endif
