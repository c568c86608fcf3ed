// The sound file formats: where the samples of an AU, AIFF, AIFF-C or WAV file lie and how
// they are laid out, the conversions between sample forms, and the writers of recordings.
//
// The reader decides the kind by the first bytes and walks the headers in the kind's byte
// order whatever the host's. Every offset and length it takes from a file is checked
// against the bytes there are, so a lying header fails instead of reading past the end.
// Only uncompressed linear and mu-law samples import: a compressed encoding would play
// as noise, so it is refused like a damaged file.
#ifndef HX_SOUNDFILE_H
#define HX_SOUNDFILE_H

#include <string>

#include "system/HXDefs.h"

// Sample forms (the audio clip's format field).
enum Sound_format : uint2 {
    SF_SIGNED = 0,      // two's complement; more than one byte: most significant first
    SF_MULAW = 1,       // 8-bit G.711 mu-law codes
    SF_UNSIGNED = 2     // 8-bit offset binary; more than one byte: signed, least significant first
};

// The samples of a file as the reader found them.
struct HXSoundLayout {
    uint4 offset = 0;           // where the samples begin
    uint4 length = 0;           // their bytes
    uint2 format = SF_SIGNED;
    uint2 channels = 1;
    uint2 samplesize = 1;       // bytes of one sample of one channel, 1-4
    uint2 rate = 8000;
};

// Finds the samples of a sound file of size bytes; false for a damaged, compressed or
// empty one. Bytes that no kind claims are raw samples at 11000 per second.
bool HXSF_parse(const uint1 *bytes, uint4 size, HXSoundLayout &layout);

// The G.711 expansion of a mu-law code to 16-bit linear.
int2 HXSF_ulaw2linear(uint1 code);
// The mu-law code nearest a 16-bit linear sample.
uint1 HXSF_linear2ulaw(int2 sample);

// File kinds a recording is written in (the "recordformat" codes).
enum Sound_filekind : uint1 {
    SK_AIFF = 13,
    SK_WAVE = 14,
    SK_ULAW = 15
};

// The bytes of a file of kind holding samples (signed 16-bit most significant first when
// samplesize is 2, signed 8-bit when 1) at rate hertz; a mu-law file gets 8-bit codes.
std::string HXSF_write(Sound_filekind kind, const uint1 *samples, uint4 nbytes,
                       uint2 channels, uint2 samplesize, real8 rate);

#endif
