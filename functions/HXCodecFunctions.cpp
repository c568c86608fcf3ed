// Compression and encodings.
#include "functions/HXCodecFunctions.h"

#include <cstring>
#include <initializer_list>
#include <new>

#define ZLIB_CONST
#include <zlib.h>

#include "foundation/HXCipher.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtilText.h"
#include "script/HXScriptPoint.h"

namespace {

// The gzip member's fixed parts.
const uint4 GZ_HEADER = 10;
const uint4 GZ_TRAILER = 8;
const uint1 GZ_FHCRC = 2;
const uint1 GZ_FEXTRA = 4;
const uint1 GZ_FNAME = 8;
const uint1 GZ_FCOMMENT = 16;
const uint1 GZ_FRESERVED = 0xE0;
const uint1 GZ_OS_UNIX = 3;

// deflate expands at most 1032 times (and a few bytes more for a short stream): a trailer
// that claims more than the input could give is not believed.
const uint4 INFLATE_RATIO = 1032;
const uint4 INFLATE_SLACK = 256;

void putle32(uint1 *d, uint4 v)
{
    d[0] = (uint1)v;
    d[1] = (uint1)(v >> 8);
    d[2] = (uint1)(v >> 16);
    d[3] = (uint1)(v >> 24);
}

uint4 getle32(const uint1 *s)
{
    return (uint4)s[0] | (uint4)s[1] << 8 | (uint4)s[2] << 16 | (uint4)s[3] << 24;
}

// The offset of the deflate stream in a gzip member of l bytes at d, past the optional
// header fields; false when the header is not gzip or its fields run past the data.
bool gzipheader(const uint1 *d, uint4 l, uint4 &h)
{
    if (l < GZ_HEADER || d[0] != 0x1F || d[1] != 0x8B || d[2] != Z_DEFLATED
        || (d[3] & GZ_FRESERVED) != 0)
        return false;
    uint1 flags = d[3];
    h = GZ_HEADER;
    if (flags & GZ_FEXTRA) {
        if (l - h < 2)
            return false;
        uint4 x = (uint4)d[h] | (uint4)d[h + 1] << 8;
        h += 2;
        if (l - h < x)
            return false;
        h += x;
    }
    // The name and the comment each end at a NUL byte that must lie inside the data.
    for (uint1 field : {GZ_FNAME, GZ_FCOMMENT})
        if (flags & field) {
            const void *nul = memchr(d + h, '\0', l - h);
            if (nul == nullptr)
                return false;
            h = (uint4)((const uint1 *)nul - d) + 1;
        }
    if (flags & GZ_FHCRC) {
        if (l - h < 2)
            return false;
        h += 2;
    }
    return true;
}

} // namespace

Exec_stat HXCompress::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    const HXString &s = ep.getsvalue();
    uint4 n = s.getlength();
    z_stream zs;
    memset(&zs, 0, sizeof zs);
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        HXeerror->add(EE_COMPRESS_ERROR, line, pos);
        return ES_ERROR;
    }
    // Room for the worst case that zlib itself states, so one call always finishes.
    uint64_t want = (uint64_t)deflateBound(&zs, n) + GZ_HEADER + GZ_TRAILER;
    char *out = nullptr;
    uint4 size = 0;
    if (!HXU_grow(out, size, want, want, 0)) {
        deflateEnd(&zs);
        return ES_ERROR;
    }
    uint1 *d = (uint1 *)out;
    static const uint1 header[GZ_HEADER] = {0x1F, 0x8B, Z_DEFLATED, 0, 0, 0, 0, 0, 0,
                                            GZ_OS_UNIX};
    memcpy(d, header, GZ_HEADER);
    zs.next_in = (const Bytef *)s.getstring();
    zs.avail_in = n;
    zs.next_out = d + GZ_HEADER;
    zs.avail_out = size - GZ_HEADER - GZ_TRAILER;
    int stat = deflate(&zs, Z_FINISH);
    uint4 m = (uint4)zs.total_out;
    if (deflateEnd(&zs) != Z_OK || stat != Z_STREAM_END) {
        HXU_freetext(out);
        HXeerror->add(EE_COMPRESS_ERROR, line, pos);
        return ES_ERROR;
    }
    uLong crc = crc32(crc32(0L, Z_NULL, 0), (const Bytef *)s.getstring(), n);
    putle32(d + GZ_HEADER + m, (uint4)crc);
    putle32(d + GZ_HEADER + m + 4, n);
    ep.takebuffer(out, size, GZ_HEADER + m + GZ_TRAILER);
    return ES_NORMAL;
}

Exec_stat HXDecompress::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    const HXString &s = ep.getsvalue();
    const uint1 *d = (const uint1 *)s.getstring();
    uint4 l = s.getlength();
    uint4 h;
    if (!gzipheader(d, l, h) || l - h < GZ_TRAILER) {
        HXeerror->add(EE_DECOMPRESS_NOTCOMPRESSED, line, pos);
        return ES_ERROR;
    }
    // The size is the last four bytes, as written; the CRC-32 before it is not checked.
    uint4 size = getle32(d + l - 4);
    if (size == 0) {
        ep.clear();
        return ES_NORMAL;
    }
    // A size the compressed bytes could not give is a lying trailer: nothing is allocated
    // for it.
    uint4 in = l - h - GZ_TRAILER;
    if ((uint64_t)size > (uint64_t)in * INFLATE_RATIO + INFLATE_SLACK) {
        HXeerror->add(EE_DECOMPRESS_ERROR, line, pos);
        return ES_ERROR;
    }
    char *out = nullptr;
    uint4 room = 0;
    if (!HXU_grow(out, room, size, size, 0))
        return ES_ERROR;
    z_stream zs;
    memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        HXU_freetext(out);
        HXeerror->add(EE_DECOMPRESS_ERROR, line, pos);
        return ES_ERROR;
    }
    zs.next_in = d + h;
    zs.avail_in = in;
    zs.next_out = (Bytef *)out;
    zs.avail_out = size;
    int stat = inflate(&zs, Z_FINISH);
    uint4 used = size - zs.avail_out;
    // A stream that gives fewer bytes than the trailer's size fails too: nothing is made
    // up for the rest.
    if (inflateEnd(&zs) != Z_OK || (stat != Z_STREAM_END && stat != Z_OK) || used != size) {
        HXU_freetext(out);
        HXeerror->add(EE_DECOMPRESS_ERROR, line, pos);
        return ES_ERROR;
    }
    ep.takebuffer(out, room, used);
    return ES_NORMAL;
}

Exec_stat HXCoderFunction::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    if (!coder(ep)) {
        HXeerror->add(evalcode, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXUniEncode::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    const HXString &s = ep.getsvalue();
    uint4 n = s.getlength();
    uint64_t want = (uint64_t)n * 2;
    char *out = nullptr;
    uint4 size = 0;
    if (!HXU_grow(out, size, want, want, 0))
        return ES_ERROR;
    const char *in = s.getstring();
    for (uint4 i = 0; i < n; i++) {
        out[2 * i] = in[i];
        out[2 * i + 1] = '\0';
    }
    ep.takebuffer(out, size, (uint4)want);
    return ES_NORMAL;
}

Exec_stat HXUniDecode::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    uint4 n;
    char *s = ep.ownedtext(n);
    if (s == nullptr && n == 0 && ep.getsvalue().getlength() != 0)
        return ES_ERROR;
    // Byte i comes from byte 2i, so the output never overtakes the input.
    for (uint4 i = 0; i < n / 2; i++)
        s[i] = s[2 * i];
    ep.setlength(n / 2);
    return ES_NORMAL;
}

Exec_stat HXIsoToMac::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    uint4 n;
    char *s = ep.ownedtext(n);
    if (s == nullptr && n == 0 && ep.getsvalue().getlength() != 0)
        return ES_ERROR;
    IO_iso_to_mac(s, n);
    return ES_NORMAL;
}

Exec_stat HXMacToIso::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    uint4 n;
    char *s = ep.ownedtext(n);
    if (s == nullptr && n == 0 && ep.getsvalue().getlength() != 0)
        return ES_ERROR;
    IO_mac_to_iso(s, n);
    return ES_NORMAL;
}

Exec_stat HXEncrypt::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    const HXString &s = ep.getsvalue();
    uint4 l = s.getlength();
    const void *nul = l != 0 ? memchr(s.getstring(), '\0', l) : nullptr;
    if (nul != nullptr)
        l = (uint4)((const char *)nul - s.getstring());
    char *text = HXString(s.getstring(), l).clone();
    char *ciphered = HXX_ccen(text);
    delete[] text;
    ep.copysvalue(ciphered, (uint4)strlen(ciphered));
    delete[] ciphered;
    return ES_NORMAL;
}
