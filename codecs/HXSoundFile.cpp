// The sound file reader, the mu-law codec and the writers of recordings.
#include "codecs/HXSoundFile.h"

#include <cmath>
#include <cstring>

#include "codecs/HXCodec.h"
#include "foundation/HXUtil.h"

namespace {

// Each byte is cast before it is shifted, because a byte promotes to int and one of 0x80 or more
// shifted by 24 would not fit. The caller must have checked that four bytes are there.
uint4 be32(const uint1 *p)
{
    return (uint4)p[0] << 24 | (uint4)p[1] << 16 | (uint4)p[2] << 8 | p[3];
}
uint2 be16(const uint1 *p)
{
    return (uint2)(p[0] << 8 | p[1]);
}
uint4 le32(const uint1 *p)
{
    return (uint4)p[3] << 24 | (uint4)p[2] << 16 | (uint4)p[1] << 8 | p[0];
}
uint2 le16(const uint1 *p)
{
    return (uint2)(p[1] << 8 | p[0]);
}

// Bytes of a sample from its bits: 12-bit samples take two bytes, as files store them.
uint2 samplebytes(uint2 bits)
{
    // Rounds up, so 12 bits give (12 + 7) / 8 = 2 bytes. Zero bits give 0, which playable refuses.
    return (uint2)((bits + 7) / 8);
}

// Whether a layout can be played: a rate and channels to divide by, a size one can read.
bool playable(const HXSoundLayout &l)
{
    return l.rate != 0 && l.channels != 0 && l.samplesize >= 1 && l.samplesize <= 4;
}

bool parseau(const uint1 *b, uint4 size, HXSoundLayout &l)
{
    if (size < 24)
        return false;
    uint4 offset = be32(b + 4);
    // With offset no greater than size, the subtraction that gives the length below cannot wrap.
    // An offset equal to size passes and leaves a length of 0.
    if (offset < 24 || offset > size)
        return false;
    switch (be32(b + 12)) {
    case 0:
    case 1:
        l.samplesize = 1;
        l.format = SF_MULAW;
        break;
    case 2:
        l.samplesize = 1;
        break;
    case 3:
        l.samplesize = 2;
        break;
    case 4:
        l.samplesize = 3;
        break;
    case 5:
        l.samplesize = 4;
        break;
    default:
        return false;   // floating point, A-law, ADPCM: not linear samples
    }
    l.rate = (uint2)be32(b + 16);
    l.channels = (uint2)be32(b + 20);
    l.offset = offset;
    l.length = size - offset;
    return true;
}

bool parseaiff(const uint1 *b, uint4 size, HXSoundLayout &l)
{
    if (size < 12)
        return false;
    bool aifc = memcmp(b + 8, "AIFC", 4) == 0;
    uint4 at = 12;
    while (true) {
        // The checks on size and on step keep at from passing size, so this unsigned subtraction
        // cannot wrap. Comparing chunk with the bytes left, rather than adding it to at, keeps a
        // huge chunk length from overflowing.
        if (size - at < 8)
            return false;   // no sample data before the end
        uint4 chunk = be32(b + at + 4);
        if (chunk > size - at - 8)
            return false;
        const uint1 *c = b + at;
        if (memcmp(c, "COMM", 4) == 0) {
            if (chunk < 18)
                return false;
            l.channels = be16(c + 8);
            l.samplesize = samplebytes(be16(c + 14));
            real8 rate = HXU_stoIEEE((const char *)c + 16);
            // A rate that is NaN, below 1 or too large for uint4 becomes 0, so the conversion
            // stays in range and playable refuses the file.
            l.rate = rate >= 1.0 && rate < 4294967296.0 ? (uint2)(uint4)rate : 0;
            l.format = SF_SIGNED;
            if (aifc) {
                if (chunk < 22)
                    return false;
                // The sowt type marks samples stored least significant byte first. A single byte
                // has no order, so 8-bit samples stay SF_SIGNED; longer ones take SF_UNSIGNED,
                // whose multi-byte form is signed and little-endian.
                if (memcmp(c + 26, "sowt", 4) == 0)
                    l.format = l.samplesize == 1 ? SF_SIGNED : SF_UNSIGNED;
                else if (memcmp(c + 26, "NONE", 4) != 0 && memcmp(c + 26, "twos", 4) != 0)
                    return false;   // compressed
            }
        } else if (memcmp(c, "SSND", 4) == 0) {
            if (chunk < 8)
                return false;
            // Skips the 8-byte chunk header and the two 32-bit fields ahead of the samples. Those
            // fields also come off the length, which is why chunk must be at least 8.
            l.offset = at + 16;
            l.length = chunk - 8;
            return true;
        }
        // Chunks are padded to an even length and the pad is not counted: a chunk of 5 takes 5 + 1
        // + 8 = 14 bytes.
        uint4 step = chunk + (chunk & 1) + 8;
        if (step > size - at)
            return false;
        at += step;
    }
}

bool parsewav(const uint1 *b, uint4 size, HXSoundLayout &l)
{
    // Starts past the RIFF header without checking size, relying on iswav to have required 12
    // bytes. With fewer, size - at would wrap.
    uint4 at = 12;
    bool fmt = false;
    while (true) {
        if (size - at < 8)
            return false;
        uint4 chunk = le32(b + at + 4);
        if (chunk > size - at - 8)
            return false;
        const uint1 *c = b + at;
        // The first fmt chunk is the one that counts. A data chunk met before it is stepped over
        // like an unknown one, so samples are not returned without a layout.
        if (!fmt && memcmp(c, "fmt ", 4) == 0) {
            if (chunk < 16)
                return false;
            uint2 tag = le16(c + 8);
            // Extensible: the sub-format's first two bytes are the tag it stands for.
            if (tag == 0xFFFE && chunk >= 40)
                tag = le16(c + 32);
            l.channels = le16(c + 10);
            l.rate = (uint2)le32(c + 12);
            l.samplesize = samplebytes(le16(c + 22));
            if (tag == 1)
                l.format = SF_UNSIGNED;
            else if (tag == 7 && l.samplesize == 1)
                l.format = SF_MULAW;
            else
                return false;   // ADPCM, floating point, A-law...: compressed or not linear
            fmt = true;
        } else if (fmt && memcmp(c, "data", 4) == 0) {
            l.offset = at + 8;
            l.length = chunk;
            return true;
        }
        uint4 step = chunk + (chunk & 1) + 8;
        if (step > size - at)
            return false;
        at += step;
    }
}

HXCodecMatch isau(const uint1 *b, size_t size)
{
    return size >= 4 && memcmp(b, ".snd", 4) == 0 ? HXC_YES : HXC_NO;
}

HXCodecMatch isaiff(const uint1 *b, size_t size)
{
    return (size >= 4 && memcmp(b, "FORM", 4) == 0) || (size >= 12 && memcmp(b + 8, "AIFF", 4) == 0)
               ? HXC_YES
               : HXC_NO;
}

HXCodecMatch iswav(const uint1 *b, size_t size)
{
    return size >= 12 && memcmp(b, "RIFF", 4) == 0 && memcmp(b + 8, "WAVE", 4) == 0 ? HXC_YES
                                                                                   : HXC_NO;
}

} // namespace

bool HXSF_parse(const uint1 *b, uint4 size, HXSoundLayout &l)
{
    // Clears what an earlier parse left. Raw samples rely on these defaults too: they stay one
    // channel of signed 8-bit samples, and just the rate is changed.
    l = HXSoundLayout();
    if (size == 0)
        return false;
    bool ok;
    if (const HXCodec *codec = HXC_recognise(HXC_SOUND, b, size))
        ok = codec->decodesound(b, size, l);
    else {
        l.offset = 0;
        l.length = size;
        l.rate = 11000;
        ok = true;
    }
    return ok && playable(l);
}

int2 HXSF_ulaw2linear(uint1 code)
{
    // Codes are stored inverted. For example 0x80 inverts to 0x7F, t is (15 << 3) + 132 = 252,
    // shifted by 7 it is 32256, and taking off the bias of 132 gives 32124. The code 0xFF gives 0.
    code = (uint1)~code;
    int4 t = ((code & 0x0F) << 3) + 0x84;
    t <<= (code & 0x70) >> 4;
    return (int2)((code & 0x80) ? 0x84 - t : t - 0x84);
}

uint1 HXSF_linear2ulaw(int2 sample)
{
    const int4 BIAS = 0x84, CLIP = 32635;
    int4 s = sample;
    uint1 sign = 0;
    if (s < 0) {
        // The 32-bit copy lets -32768 negate to 32768 without overflow; the clip then lowers it.
        s = -s;
        sign = 0x80;
    }
    if (s > CLIP)
        s = CLIP;
    // s now lies between 132 and 32767, so its highest set bit is one of bits 7 to 14, which the
    // loop turns into an exponent of 0 to 7. For a sample of 1000, s is 1132, the exponent is 3,
    // the mantissa is (1132 >> 6) & 15 = 1 and the code is ~0x31 = 0xCE, which expands back to
    // 988.
    s += BIAS;
    int4 exponent = 7;
    for (int4 mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1)
        exponent--;
    int4 mantissa = (s >> (exponent + 3)) & 0x0F;
    return (uint1)~(sign | (exponent << 4) | mantissa);
}

namespace {

void put32be(std::string &s, uint4 v)
{
    for (int i = 3; i >= 0; i--)
        s.push_back((char)(v >> (8 * i)));
}
void put16be(std::string &s, uint2 v)
{
    s.push_back((char)(v >> 8));
    s.push_back((char)v);
}
void put32le(std::string &s, uint4 v)
{
    for (int i = 0; i < 4; i++)
        s.push_back((char)(v >> (8 * i)));
}
void put16le(std::string &s, uint2 v)
{
    s.push_back((char)v);
    s.push_back((char)(v >> 8));
}

// An 80-bit IEEE 754 extended number, most significant byte first.
void putextended(std::string &s, real8 v)
{
    uint1 b[10] = {0};
    if (v > 0.0) {
        int exponent;
        real8 mantissa = frexp(v, &exponent);   // v = mantissa * 2^exponent, mantissa in [0.5, 1)
        // For 44100, frexp gives 44100 / 65536 and exponent 16, so e is 16398 and the bytes begin
        // 40 0E AC 44. As the mantissa is at least 0.5, the top bit of m is set, and this format
        // stores that bit explicitly.
        uint4 e = (uint4)(exponent - 1 + 16383);
        uint64_t m = (uint64_t)ldexp(mantissa, 64);
        b[0] = (uint1)(e >> 8);
        b[1] = (uint1)e;
        for (int i = 0; i < 8; i++)
            b[2 + i] = (uint1)(m >> (8 * (7 - i)));
    }
    s.append((const char *)b, 10);
}

// The whole frames of nbytes of samples.
uint4 wholeframes(uint4 nbytes, uint2 channels, uint2 samplesize)
{
    uint4 framebytes = (uint4)channels * samplesize;
    // 10 bytes of two-channel 16-bit samples are cut to 8. A frame size of zero returns nbytes
    // unchanged, which avoids a division by zero.
    return framebytes != 0 ? nbytes - nbytes % framebytes : nbytes;
}

// WAV keeps 8-bit samples offset binary and longer ones least significant first.
std::string writewav(const uint1 *samples, uint4 nbytes, uint2 channels, uint2 samplesize, real8 rate)
{
    std::string f;
    uint4 framebytes = (uint4)channels * samplesize;
    nbytes = wholeframes(nbytes, channels, samplesize);
    uint4 hz = (uint4)lrint(rate);
    std::string data((const char *)samples, nbytes);
    for (uint4 i = 0; i < nbytes; i += samplesize) {
        if (samplesize == 1)
            data[i] = (char)((uint1)data[i] ^ 0x80);
        else
            std::swap(data[i], data[i + 1]);
    }
    f = "RIFF";
    // Counts what follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header,
    // then the samples and their pad. The data chunk's own length leaves the pad out.
    put32le(f, 36 + nbytes + (nbytes & 1));
    f += "WAVEfmt ";
    put32le(f, 16);
    put16le(f, 1);
    put16le(f, channels);
    put32le(f, hz);
    put32le(f, hz * framebytes);
    put16le(f, (uint2)framebytes);
    put16le(f, (uint2)(samplesize * 8));
    f += "data";
    put32le(f, nbytes);
    f += data;
    if (nbytes & 1)
        f.push_back('\0');
    return f;
}

// Mu-law codes of 16-bit samples, or of 8-bit ones taken as their high bytes.
std::string writeau(const uint1 *samples, uint4 nbytes, uint2 channels, uint2 samplesize, real8 rate)
{
    std::string f;
    nbytes = wholeframes(nbytes, channels, samplesize);
    uint4 hz = (uint4)lrint(rate);
    std::string data;
    uint4 count = samplesize == 0 ? 0 : nbytes / samplesize;
    data.reserve(count);
    for (uint4 i = 0; i < count; i++) {
        const uint1 *p = samples + (size_t)i * samplesize;
        int2 s = samplesize == 1 ? (int2)((int1)p[0] * 256) : (int2)be16(p);
        data.push_back((char)HXSF_linear2ulaw(s));
    }
    f = ".snd";
    put32be(f, 24);
    put32be(f, (uint4)data.size());
    put32be(f, 1);
    put32be(f, hz);
    put32be(f, channels);
    f += data;
    return f;
}

std::string writeaiff(const uint1 *samples, uint4 nbytes, uint2 channels, uint2 samplesize, real8 rate)
{
    std::string f;
    uint4 framebytes = (uint4)channels * samplesize;
    nbytes = wholeframes(nbytes, channels, samplesize);
    uint4 frames = framebytes == 0 ? 0 : nbytes / framebytes;
    f = "FORM";
    // Adds 4 for AIFF, 26 for the COMM chunk with its header, and 16 for the SSND header with its
    // two zero fields, then the samples and their pad. The samples need no conversion, as they
    // arrive signed and most significant byte first.
    put32be(f, 4 + 26 + 16 + nbytes + (nbytes & 1));
    f += "AIFFCOMM";
    put32be(f, 18);
    put16be(f, channels);
    put32be(f, frames);
    put16be(f, (uint2)(samplesize * 8));
    putextended(f, rate);
    f += "SSND";
    put32be(f, 8 + nbytes);
    put32be(f, 0);
    put32be(f, 0);
    f.append((const char *)samples, nbytes);
    if (nbytes & 1)
        f.push_back('\0');
    return f;
}

} // namespace

const HXCodec HXC_au = {"au", HXC_SOUND, SK_ULAW, isau, nullptr,
                        nullptr, parseau, writeau, nullptr};
const HXCodec HXC_aiff = {"aiff", HXC_SOUND, SK_AIFF, isaiff, nullptr,
                          nullptr, parseaiff, writeaiff, nullptr};
const HXCodec HXC_wav = {"wav", HXC_SOUND, SK_WAVE, iswav, nullptr,
                         nullptr, parsewav, writewav, nullptr};

std::string HXSF_write(Sound_filekind kind, const uint1 *samples, uint4 nbytes,
                       uint2 channels, uint2 samplesize, real8 rate)
{
    // A kind no row writes gets an AIFF file.
    const HXCodec *codec = HXC_writer(HXC_SOUND, kind);
    return (codec != nullptr ? codec : &HXC_aiff)->encodesound(samples, nbytes, channels, samplesize, rate);
}
