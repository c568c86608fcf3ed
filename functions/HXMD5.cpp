// The MD5 message digest (RFC 1321) and the function "md5digest".
#include "functions/HXMD5.h"

#include <climits>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXScriptPoint.h"

namespace {

// The per-step sine constants and shift amounts of RFC 1321, round by round.
const uint4 T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391
};
// One row for each round of sixteen steps, the four amounts repeating within it: step 21 uses row
// 1, column 1, which is 9.
const uint1 S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint4 rotl(uint4 x, uint1 n)
{
    // n must lie between 1 and 31, since a shift by 32 is undefined; the amounts in S run from 4
    // to 23.
    return (x << n) | (x >> (32 - n));
}

// One 64-byte block into the chaining words.
void md5_process(md5_state_s *pms, const uint1 *data)
{
    // The words are built low byte first whatever the machine's byte order: bytes 01 02 03 04
    // become 0x04030201. The casts come before the shifts so that a high byte is not shifted into
    // the sign of an int.
    uint4 x[16];
    for (int i = 0; i < 16; i++)
        x[i] = (uint4)data[4 * i] | (uint4)data[4 * i + 1] << 8 | (uint4)data[4 * i + 2] << 16
             | (uint4)data[4 * i + 3] << 24;
    uint4 a = pms->abcd[0], b = pms->abcd[1], c = pms->abcd[2], d = pms->abcd[3];
    for (int i = 0; i < 64; i++) {
        uint4 f;
        int k;
        // Each round has its own mixing function and its own order of reading the sixteen words:
        // step 17 takes word 6, step 33 word 8 and step 49 word 7.
        switch (i / 16) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        // The words rotate by one place, so the order matters: d is saved before it is
        // overwritten, c takes b before b changes, and a is replaced only after the sum has used
        // it.
        uint4 t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + x[k] + T[i], S[i / 16][i % 4]);
        a = t;
    }
    // The block's result is added to the old chaining words modulo 2^32, which is why the steps
    // worked on copies.
    pms->abcd[0] += a;
    pms->abcd[1] += b;
    pms->abcd[2] += c;
    pms->abcd[3] += d;
}

} // namespace

void md5_init(md5_state_s *pms)
{
    // A zero count also marks buf as empty, so its bytes need no clearing.
    pms->count[0] = pms->count[1] = 0;
    pms->abcd[0] = 0x67452301;
    pms->abcd[1] = 0xefcdab89;
    pms->abcd[2] = 0x98badcfe;
    pms->abcd[3] = 0x10325476;
}

void md5_append(md5_state_s *pms, const unsigned char *data, int nbytes)
{
    if (nbytes <= 0)
        return;
    // The bytes waiting in buf follow from the bit count: 800 bits are 100 bytes, which leaves 36.
    uint4 used = (pms->count[0] >> 3) & 63;
    uint4 bits = (uint4)nbytes << 3;
    // These are the three bits that the shift by 3 pushed out of the low word.
    pms->count[1] += (uint4)nbytes >> 29;
    pms->count[0] += bits;
    // A sum smaller than what was added has wrapped, so one is carried: 0xFFFFFFF8 plus 16 gives
    // 8.
    if (pms->count[0] < bits)
        pms->count[1]++;
    uint4 left = (uint4)nbytes;
    if (used != 0) {
        // Tops up the partial block first: with 60 bytes waiting and 10 arriving, 4 complete it
        // and 6 go on.
        uint4 n = 64 - used < left ? 64 - used : left;
        memcpy(pms->buf + used, data, n);
        data += n;
        left -= n;
        if (used + n < 64)
            return;
        md5_process(pms, pms->buf);
    }
    for (; left >= 64; data += 64, left -= 64)
        md5_process(pms, data);
    // buf holds nothing pending at this point, so the remainder, under 64 bytes, goes to its
    // start.
    if (left != 0)
        memcpy(pms->buf, data, left);
}

void md5_finish(md5_state_s *pms, unsigned char digest[16])
{
    static const uint1 pad[64] = {0x80};
    uint1 length[8];
    for (int i = 0; i < 8; i++)
        length[i] = (uint1)(pms->count[i >> 2] >> ((i & 3) << 3));
    // Pad to 56 bytes mod 64, then the bit length as it was before the padding.
    uint4 used = (pms->count[0] >> 3) & 63;
    // At least one byte is added, the 0x80: 3 used bytes get 53 more, 55 get 1, and 56 get 64,
    // running into another block. The eight length bytes then complete the last block, so nothing
    // is left in buf when the digest is read.
    md5_append(pms, pad, (int)(((55 - used) & 63) + 1));
    md5_append(pms, length, 8);
    for (int i = 0; i < 16; i++)
        digest[i] = (unsigned char)(pms->abcd[i >> 2] >> ((i & 3) << 3));
}

HXMD5::~HXMD5()
{
    delete source;
}

Parse_stat HXMD5::parse(HXScriptPoint &sp, Boolean the)
{
    if (get1param(sp, &source, the) != PS_NORMAL) {
        HXperror->add(PE_MD5DIGEST_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMD5::eval(HXExecPoint &ep)
{
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_MD5DIGEST_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    const HXString &s = ep.getsvalue();
    const unsigned char *data = (const unsigned char *)s.getstring();
    uint4 left = s.getlength();
    md5_state_s state;
    md5_init(&state);
    // md5_append takes an int count: a value beyond that goes in pieces.
    while (left > 0) {
        uint4 n = left > (uint4)INT_MAX ? (uint4)INT_MAX : left;
        md5_append(&state, data, (int)n);
        data += n;
        left -= n;
    }
    unsigned char digest[16];
    md5_finish(&state, digest);
    // The length is passed explicitly because the digest may contain NUL bytes.
    ep.copysvalue((const char *)digest, sizeof digest);
    return ES_NORMAL;
}
