// Text and number utilities.
//
// The number grammar lives in HXU_strtol (integers, with the fraction rules) and HXU_stor8
// (integer first, then a decimal real); everything that reads numbers goes through them.
// Case mapping and white space are the C locale's, whatever locale the process runs in.
#include "foundation/HXUtil.h"

#include <cassert>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXNames.h"
#include "system/HXMemory.h"
#include "system/HXS_text.h"
#include "system/HXSystem.h"

// The room HXU_r8tos gives a number at least; longer texts get a larger buffer.
#define R8_MINBUFFER 384

static inline char lowerbyte(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c;
}

static inline char upperbyte(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - ('a' - 'A')) : c;
}

static inline bool isdigitbyte(char c)
{
    return c >= '0' && c <= '9';
}

static inline bool isxdigitbyte(char c)
{
    return isdigitbyte(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Numbers from text.

// HXU_strtol, which also says in wide whether the digits went past 32 bits, and in negative
// whether a "-" was given.
static int4 readlong(const char *&sptr, uint4 &l, char delim, Boolean &done, Boolean reals,
                     Boolean octals, bool &wide, bool &negative)
{
    done = false;
    wide = false;
    negative = false;
    skip_spaces(sptr, l);
    if (l == 0)
        return 0;
    if (*sptr == '-' || *sptr == '+') {
        negative = *sptr == '-';
        sptr++;
        l--;
        if (l == 0)
            return 0;
    }
    uint4 startlength = l;
    uint4 base = 10;
    if (l > 2 && sptr[0] == '0' && (sptr[1] == 'x' || sptr[1] == 'X')) {
        base = 16;
        sptr += 2;
        l -= 2;
    } else if (octals && *sptr == '0')
        base = 8;
    // Unsigned arithmetic: values beyond 32 bits wrap rather than overflow, and say so.
    uint4 value = 0;
    bool digits = false;   // a number needs at least one digit: "." or "0x " is none
    while (l > 0) {
        char c = *sptr;
        // Digits 8 and 9 count in octal too, each by its own value.
        uint4 digit = 16;   // none
        if (isdigitbyte(c))
            digit = (uint4)(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = (uint4)(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = (uint4)(c - 'A' + 10);
        if (digit != 16) {
            uint64_t next = (uint64_t)value * base + digit;
            wide = wide || next > UINT32_MAX;
            value = (uint4)next;
        } else if (HXU_isspace(c)) {
            skip_spaces(sptr, l);
            if (l > 0 && delim != '\0' && *sptr == delim)
                skip_char(sptr, l);
            break;
        } else if (delim != '\0' && c == delim) {
            skip_char(sptr, l);
            break;
        } else if (c == '.' && startlength > 1) {
            do {
                skip_char(sptr, l);
                if (l > 0 && isdigitbyte(*sptr))
                    digits = true;
            } while (l > 0 && (reals ? isdigitbyte(*sptr) : *sptr == '0'));
            if (l == 0)
                break;
            if (delim != '\0' && *sptr == delim) {
                skip_char(sptr, l);
                break;
            }
            if (HXU_isspace(*sptr)) {
                skip_spaces(sptr, l);
                if (l > 0 && delim != '\0' && *sptr == delim)
                    skip_char(sptr, l);
                break;
            }
            return 0;
        } else
            return 0;
        digits = true;
        sptr++;
        l--;
    }
    if (!digits)
        return 0;
    if (negative)
        value = 0u - value;
    skip_spaces(sptr, l);
    done = true;
    return (int4)value;
}

int4 HXU_strtol(const char *&sptr, uint4 &l, char delim, Boolean &done, Boolean reals,
                Boolean octals)
{
    bool wide, negative;
    return readlong(sptr, l, delim, done, reals, octals, wide, negative);
}

bool HXU_stor8(const HXString &s, real8 &d, Boolean convertoctals)
{
    const char *sptr = s.getstring();
    uint4 l = s.getlength();
    if (l < 10) {
        // Common integers never reach the floating-point conversion.
        Boolean done;
        int4 i = HXU_strtol(sptr, l, '\0', done, false, convertoctals);
        if (done) {
            d = i;
            return l == 0;
        }
        sptr = s.getstring();
        l = s.getlength();
    }
    skip_spaces(sptr, l);
    while (l > 0 && HXU_isspace(sptr[l - 1]))
        l--;
    if (l == 0)
        return false;
    if (l == 2 && sptr[1] == 'x')
        return false;
    if (l > 1 && (sptr[1] == '+' || sptr[1] == '-'))
        return false;
    // A decimal real, or a long hexadecimal integer; strtod alone would also take "inf",
    // "nan" and hexadecimal floats.
    const char *p = sptr;
    uint4 pl = l;
    if (*p == '+' || *p == '-') {
        p++;
        pl--;
    }
    if (pl == 0 || !(isdigitbyte(*p) || *p == '.'))
        return false;
    if (pl > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        if (pl == 2)
            return false;
        for (uint4 i = 2; i < pl; i++)
            if (!isxdigitbyte(p[i]))
                return false;
    }
    // The whole text is converted: a short copy on the stack, a long one on the heap.
    char local[R8_MINBUFFER];
    char *copy = l < sizeof local ? local : new char[l + 1];
    memcpy(copy, sptr, l);
    copy[l] = '\0';
    char *end;
    d = strtod(copy, &end);
    bool ok = end == copy + l;
    if (copy != local)
        delete[] copy;
    return ok;
}

static bool readint(const HXString &s, int4 &d, Boolean reals)
{
    const char *sptr = s.getstring();
    uint4 l = s.getlength();
    Boolean done;
    int4 i = HXU_strtol(sptr, l, '\0', done, reals, false);
    if (!done || l != 0)
        return false;
    d = i;
    return true;
}

bool HXU_stoi2(const HXString &s, int2 &d)
{
    int4 i;
    if (!readint(s, i, true))
        return false;
    d = (int2)(uint2)(uint4)i;
    return true;
}

bool HXU_stoui2(const HXString &s, uint2 &d)
{
    int4 i;
    if (!readint(s, i, true))
        return false;
    d = (uint2)(uint4)i;
    return true;
}

bool HXU_stoi4(const HXString &s, int4 &d)
{
    return readint(s, d, false);
}

bool HXU_stoui4(const HXString &s, uint4 &d)
{
    // Only a number of 0 to 4294967295 is one: a negative or a longer one would otherwise
    // come back as another number modulo 2^32.
    const char *sptr = s.getstring();
    uint4 l = s.getlength();
    Boolean done;
    bool wide, negative;
    int4 i = readlong(sptr, l, '\0', done, false, false, wide, negative);
    if (!done || l != 0 || wide || (negative && i != 0))
        return false;
    d = (uint4)i;
    return true;
}

// Reads n 16-bit numbers separated by commas; text must remain after each comma. A number
// past the 16 bits is held at the edge, so a rectangle set too large stays large instead of
// wrapping round to a small or negative one.
static bool readint2s(const HXString &s, int2 *d, int n)
{
    const char *sptr = s.getstring();
    uint4 l = s.getlength();
    for (int k = 0; k < n; k++) {
        Boolean done;
        bool last = k == n - 1;
        int4 i = HXU_strtol(sptr, l, last ? '\0' : ',', done, true, false);
        if (!done || (last ? l != 0 : l == 0))
            return false;
        d[k] = (int2)(i < INT16_MIN ? INT16_MIN : i > INT16_MAX ? INT16_MAX : i);
    }
    return true;
}

bool HXU_stoi2x2(const HXString &s, int2 &d1, int2 &d2)
{
    int2 d[2];
    if (!readint2s(s, d, 2))
        return false;
    d1 = d[0];
    d2 = d[1];
    return true;
}

bool HXU_stoi2x4(const HXString &s, int2 &d1, int2 &d2, int2 &d3, int2 &d4)
{
    int2 d[4];
    if (!readint2s(s, d, 4))
        return false;
    d1 = d[0];
    d2 = d[1];
    d3 = d[2];
    d4 = d[3];
    return true;
}

bool HXU_stob(const HXString &s, Boolean &b)
{
    uint4 l = s.getlength();
    if (l == 4 && HXU_strncasecmp(s.getstring(), "true", 4) == 0) {
        b = true;
        return true;
    }
    if (l == 5 && HXU_strncasecmp(s.getstring(), "false", 5) == 0) {
        b = false;
        return true;
    }
    return false;
}

// Numbers to text.

// Decimal digits of v into d (at least 21 bytes), NUL-terminated; returns the length.
static uint4 i8tos(char *d, int64_t v)
{
    // Two digits at a time from the end: numbers print on every loop pass of a script.
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    char *p = digits + sizeof digits;
    uint64_t u = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
    while (u >= 100) {
        uint4 r = (uint4)(u % 100);
        u /= 100;
        p -= 2;
        memcpy(p, pairs + 2 * r, 2);
    }
    if (u >= 10) {
        p -= 2;
        memcpy(p, pairs + 2 * u, 2);
    } else
        *--p = (char)('0' + u);
    if (v < 0)
        *--p = '-';
    uint4 l = (uint4)(digits + sizeof digits - p);
    memcpy(d, p, l);
    d[l] = '\0';
    return l;
}

uint4 HXU_r8tos(char *&d, uint4 &s, real8 n, uint2 fw, uint2 trailing, uint2 force)
{
    // Tiny negative noise, and negative zero, print as 0.
    if (n >= -2.220446049250313e-15 && n <= 0.0)
        n = 0.0;
    if ((d == nullptr || s < R8_MINBUFFER) && !HXU_grow(d, s, R8_MINBUFFER, R8_MINBUFFER, 0))
        return 0;
    // Integers whose printed form fills the field width come out as their digits: the
    // zeros after the point would all be stripped. This is the common case.
    if ((trailing == 0 || force == 0) && n > -1e15 && n < 1e15 && (real8)(int64_t)n == n) {
        int64_t i = (int64_t)n;
        uint4 l = i8tos(d, i);
        uint4 width = l + (trailing == 0 ? 0 : 1 + (uint4)trailing);
        if (width >= fw)
            return l;
    }
    int l = snprintf(d, s, "%0*.*f", (int)fw, (int)trailing, n);
    if (l < 0) {
        d[0] = '\0';
        return 0;
    }
    if ((uint4)l >= s) {
        // Long field widths, many trailing digits or huge numbers: grow to fit.
        if (!HXU_grow(d, s, (uint64_t)l + 1, ((uint64_t)l + 256) & ~(uint64_t)255, 0))
            return 0;
        snprintf(d, s, "%0*.*f", (int)fw, (int)trailing, n);
    }
    return HXU_strip(d, trailing, force);
}

uint4 HXU_strip(char *sptr, uint2 trailing, uint2 force)
{
    uint4 l = (uint4)strlen(sptr);
    if (trailing == 0)
        return l;
    const char *point = strchr(sptr, '.');
    if (point == nullptr)
        return l;
    uint4 keep = (uint4)(point - sptr) + force;   // last index that always stays
    while (l > 0 && l - 1 > keep && sptr[l - 1] == '0') {
        l--;
        if (sptr[l - 1] == '.') {
            l--;
            break;
        }
    }
    sptr[l] = '\0';
    return l;
}

bool HXU_getnumberformat(HXExecPoint &ep, uint2 fw, uint2 trailing, uint2 force)
{
    // Without trailing digits there is no point to count, so the width is all zeros:
    // the pattern reads back as the same format.
    uint4 zeros = trailing == 0 ? fw : (uint4)HXU_max((int4)fw - (int4)trailing - 1, 0);
    uint4 forced = trailing == 0 ? 0 : force;
    uint4 hashes = trailing > force ? (uint4)(trailing - force) : 0;
    uint4 l = zeros + (trailing == 0 ? 0 : 1 + forced + hashes);
    char *d = ep.getbuffer(l);
    if (d == nullptr)
        return false;
    uint4 k = 0;
    for (uint4 i = 0; i < zeros; i++)
        d[k++] = '0';
    if (trailing != 0) {
        d[k++] = '.';
        for (uint4 i = 0; i < forced; i++)
            d[k++] = '0';
        for (uint4 i = 0; i < hashes; i++)
            d[k++] = '#';
    }
    ep.setlength(k);
    return true;
}

void HXU_setnumberformat(const HXString &s, uint2 &fw, uint2 &trailing, uint2 &force)
{
    const char *sptr = s.getstring();
    uint4 l = s.getlength();
    fw = (uint2)(l > 65535 ? 65535 : l);
    const char *point = l == 0 ? nullptr : (const char *)memchr(sptr, '.', l);
    if (point == nullptr) {
        trailing = force = 0;
        return;
    }
    uint4 at = (uint4)(point - sptr);
    if (at == l - 1) {
        fw = (uint2)(fw - 1);
        trailing = force = 0;
        return;
    }
    uint4 i = at + 1;
    uint4 f = 0;
    while (i < l && sptr[i] != '#') {
        f++;
        i++;
    }
    uint4 t = f;
    while (i < l && sptr[i] == '#') {
        t++;
        i++;
    }
    force = (uint2)(f > 65535 ? 65535 : f);
    trailing = (uint2)(t > 65535 ? 65535 : t);
}

const HXString &HXU_btos(Boolean b)
{
    return b ? HXtruestring : HXfalsestring;
}

const char *HXU_ktos(Boolean b)
{
    return b ? HXdownstring : HXupstring;
}

real8 HXU_stoIEEE(const char *bytes)
{
    // Always big-endian, whatever the host's order.
    const uint1 *b = (const uint1 *)bytes;
    int4 exponent = ((b[0] & 0x7F) << 8) | b[1];
    uint4 hi = ((uint4)b[2] << 24) | ((uint4)b[3] << 16) | ((uint4)b[4] << 8) | b[5];
    uint4 lo = ((uint4)b[6] << 24) | ((uint4)b[7] << 16) | ((uint4)b[8] << 8) | b[9];
    real8 f;
    if (exponent == 0 && hi == 0 && lo == 0)
        f = 0.0;
    else if (exponent == 0x7FFF)
        f = HXinfinity;
    else {
        exponent -= 16383;
        f = std::ldexp((real8)hi, exponent - 31) + std::ldexp((real8)lo, exponent - 63);
    }
    return (b[0] & 0x80) ? -f : f;
}

real8 HXU_i4tor8(int4 i)
{
    return i / 65535.0;
}

int4 HXU_r8toi4(real8 d)
{
    real8 r = d * 65535.0;
    if (r != r)
        return 0;
    if (r <= -2147483648.0)
        return INT32_MIN;
    if (r >= 2147483647.0)
        return INT32_MAX;
    return (int4)r;
}

// Text.

int HXU_strncasecmp(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (a[i] == b[i])
            continue;
        uint1 ca = (uint1)lowerbyte(a[i]);
        uint1 cb = (uint1)lowerbyte(b[i]);
        if (ca != cb)
            return (int)ca - (int)cb;
    }
    return 0;
}

void HXU_lower(char *d, const HXString &s)
{
    const char *sptr = s.getstring();
    uint4 l = s.getlength();
    for (uint4 i = 0; i < l; i++)
        d[i] = lowerbyte(sptr[i]);
}

void HXU_upper(char *d, const HXString &s)
{
    const char *sptr = s.getstring();
    uint4 l = s.getlength();
    for (uint4 i = 0; i < l; i++)
        d[i] = upperbyte(sptr[i]);
}

namespace {

// What a search looks for: the bytes that may stand first and last in a match (a letter's
// two cases when case is ignored, the byte twice otherwise), and how the bytes between
// them compare.
struct Needle {
    const char *p;
    size_t pl;
    uint1 first[2], last[2];
    bool fold;      // case is ignored and the middle holds a letter
    bool exact;     // case counts: a long run of near misses goes on in memmem
    size_t missed = 0;      // the bytes near misses compared, at most

    Needle(const char *part, size_t length, bool casesensitive) : p(part), pl(length)
    {
        auto other = [casesensitive](char c) {
            return (uint1)(casesensitive ? c : lowerbyte(c) != c ? lowerbyte(c) : upperbyte(c));
        };
        first[0] = (uint1)p[0];
        first[1] = other(p[0]);
        last[0] = (uint1)p[pl - 1];
        last[1] = other(p[pl - 1]);
        fold = false;
        for (size_t i = 1; i + 1 < pl && !casesensitive && !fold; i++)
            fold = other(p[i]) != (uint1)p[i];
        exact = casesensitive;
    }
    // Whether the part stands at w, whose first and last bytes match.
    bool at(const char *w)
    {
        if (pl < 3)
            return true;
        if (fold ? HXU_strncasecmp(w + 1, p + 1, pl - 2) == 0
                 : memcmp(w + 1, p + 1, pl - 2) == 0)
            return true;
        missed += pl;
        return false;
    }
    // Whether near misses have compared more than a few times the bytes they stand in, as
    // on a text made to defeat the filter (runs of one letter), where the scan would grow
    // with the text times the part: memmem's search stays linear.
    bool toomany(size_t i) const { return exact && missed > 4096 + 4 * i; }
};

#if defined(__x86_64__)
// The scans 32 and 16 start positions a step: a mask of the places whose first and last
// bytes match, each of which is then compared whole. Each returns true with i at the match,
// or false with i at the first place it did not look at (not past last).
__attribute__((target("avx2"))) bool scan32(Needle &n, const char *w, size_t last, size_t &i)
{
    const __m256i f0 = _mm256_set1_epi8((char)n.first[0]), f1 = _mm256_set1_epi8((char)n.first[1]);
    const __m256i l0 = _mm256_set1_epi8((char)n.last[0]), l1 = _mm256_set1_epi8((char)n.last[1]);
    for (; i + 31 <= last && !n.toomany(i); i += 32) {
        __m256i a = _mm256_loadu_si256((const __m256i *)(w + i));
        __m256i b = _mm256_loadu_si256((const __m256i *)(w + i + n.pl - 1));
        __m256i hits = _mm256_and_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(a, f0), _mm256_cmpeq_epi8(a, f1)),
            _mm256_or_si256(_mm256_cmpeq_epi8(b, l0), _mm256_cmpeq_epi8(b, l1)));
        for (uint4 bits = (uint4)_mm256_movemask_epi8(hits); bits != 0; bits &= bits - 1)
            if (n.at(w + i + __builtin_ctz(bits))) {
                i += __builtin_ctz(bits);
                return true;
            }
    }
    return false;
}

bool scan16(Needle &n, const char *w, size_t last, size_t &i)
{
    const __m128i f0 = _mm_set1_epi8((char)n.first[0]), f1 = _mm_set1_epi8((char)n.first[1]);
    const __m128i l0 = _mm_set1_epi8((char)n.last[0]), l1 = _mm_set1_epi8((char)n.last[1]);
    for (; i + 15 <= last && !n.toomany(i); i += 16) {
        __m128i a = _mm_loadu_si128((const __m128i *)(w + i));
        __m128i b = _mm_loadu_si128((const __m128i *)(w + i + n.pl - 1));
        __m128i hits = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1)),
                                     _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1)));
        for (uint4 bits = (uint4)_mm_movemask_epi8(hits); bits != 0; bits &= bits - 1)
            if (n.at(w + i + __builtin_ctz(bits))) {
                i += __builtin_ctz(bits);
                return true;
            }
    }
    return false;
}

// Asked once, here rather than in a static initializer, which may run before the
// library's own look at the processor.
bool haveavx2()
{
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return avx2;
}
#endif

} // namespace

// Each start position is tried in order, as the plain scan does, but a step of them at a
// time: a place is compared whole only when its first and last bytes match, so a search
// costs about a byte compare for every 16 or 32 bytes of text and no table is made (a
// replace calls it once for every match). On a processor with AVX2 the wide scan takes
// most of the text and the 16-byte one the rest, so that both run on every long text.
bool HXU_offset(const HXString &part, const HXString &whole, uint4 &offset,
                Boolean casesensitive)
{
    uint4 pl = part.getlength();
    uint4 wl = whole.getlength();
    if (pl == 0 || wl == 0 || pl > wl)
        return false;
    const char *p = part.getstring();
    const char *w = whole.getstring();
    Needle n(p, pl, casesensitive);
    if (pl == 1 && n.first[0] == n.first[1]) {
        const char *at = (const char *)memchr(w, p[0], wl);
        if (at == nullptr)
            return false;
        offset = (uint4)(at - w);
        return true;
    }
    size_t last = wl - pl;
    size_t i = 0;
#if defined(__x86_64__)
    if ((haveavx2() && scan32(n, w, last, i)) || scan16(n, w, last, i)) {
        offset = (uint4)i;
        return true;
    }
#endif
    for (; i <= last && !n.toomany(i); i++) {
        uint1 a = (uint1)w[i], b = (uint1)w[i + pl - 1];
        if ((a == n.first[0] || a == n.first[1]) && (b == n.last[0] || b == n.last[1])
            && n.at(w + i)) {
            offset = (uint4)i;
            return true;
        }
    }
    if (i <= last) {
        const void *at = memmem(w + i, wl - i, p, pl);
        if (at == nullptr)
            return false;
        offset = (uint4)((const char *)at - w);
        return true;
    }
    return false;
}

static uint4 wordoffset(const HXString &part, const HXString &whole, Boolean wholematches,
                        Boolean casesensitive)
{
    const char *w = whole.getstring();
    uint4 wl = whole.getlength();
    uint4 pl = part.getlength();
    uint4 count = 1;
    uint4 i = 0;
    while (true) {
        while (i < wl && HXU_isspace(w[i]))
            i++;
        if (i == wl)
            return 0;   // only white space after the last word: no hit
        uint4 start = i;
        if (w[i] == '"') {
            i++;
            while (i < wl && w[i] != '"' && w[i] != '\n')
                i++;
            if (i < wl && w[i] == '"')
                i++;
        } else
            while (i < wl && !HXU_isspace(w[i]))
                i++;
        HXString word(w + start, i - start);
        bool hit;
        if (wholematches)
            hit = word.getlength() == pl
                && (casesensitive ? memcmp(word.getstring(), part.getstring(), pl) == 0
                                  : HXU_strncasecmp(word.getstring(), part.getstring(), pl) == 0);
        else {
            uint4 offset;
            hit = HXU_offset(part, word, offset, casesensitive);
        }
        if (hit)
            return count;
        if (i == wl)
            return 0;
        count++;
    }
}

static uint4 delimitedoffset(const HXString &part, const HXString &whole, char delim,
                             Boolean wholematches, Boolean casesensitive)
{
    const char *w = whole.getstring();
    uint4 wl = whole.getlength();
    uint4 pl = part.getlength();
    uint4 from = 0;
    uint4 hit;
    while (true) {
        uint4 offset;
        if (!HXU_offset(part, HXString(w + from, wl - from), offset, casesensitive))
            return 0;
        hit = from + offset;
        if (!wholematches)
            break;
        bool startok = hit == 0 || w[hit - 1] == delim;
        bool endok = hit + pl == wl || w[hit + pl] == delim;
        if (startok && endok)
            break;
        const char *next = (const char *)memchr(w + hit, delim, wl - hit);
        if (next == nullptr)
            return 0;
        from = (uint4)(next - w) + 1;
    }
    return 1 + HXU_countbytes(w, hit, delim);
}

// Chunk kinds this function tells apart.
#define CT_LINE 57
#define CT_WORD 59

void HXU_chunk_offset(HXExecPoint &ep, const HXString &whole, Boolean wholematches,
                      int chunktype)
{
    HXString part = ep.getsvalue();
    Boolean cs = ep.getcasesensitive();
    uint4 count;
    if (whole.getlength() == 0)
        count = 0;
    else if (chunktype == CT_WORD)
        count = wordoffset(part, whole, wholematches, cs);
    else
        count = delimitedoffset(part, whole,
                                chunktype == CT_LINE ? ep.getlinedel() : ep.getitemdel(),
                                wholematches, cs);
    ep.setnvalue(count);
}

// Appends sep (unless first) and item to the owned C string d.
static void addwith(char *&d, const char *item, Boolean first, char sep)
{
    uint4 ol = d == nullptr ? 0 : (uint4)strlen(d);
    uint4 il = item == nullptr ? 0 : (uint4)strlen(item);
    HXU_realloc(&d, d == nullptr ? 0 : ol + 1, ol + il + 2, 1);
    if (!first)
        d[ol++] = sep;
    if (il != 0)
        memcpy(d + ol, item, il);
    d[ol + il] = '\0';
}

void HXU_additem(char *&d, const char *item, Boolean first)
{
    addwith(d, item, first, ',');
}

void HXU_addline(char *&d, const char *line, Boolean first)
{
    addwith(d, line, first, '\n');
}

void HXU_break_string(const char *s, HXString *&views, uint4 &count)
{
    delete[] views;
    views = nullptr;
    count = 0;
    if (s == nullptr)
        return;
    uint4 n = 1;
    for (const char *p = s; *p != '\0'; p++)
        if (*p == '\n' && p[1] != '\0')
            n++;
    views = new HXString[n];
    const char *start = s;
    for (uint4 k = 0; k < n; k++) {
        const char *end = strchr(start, '\n');
        if (end == nullptr)
            end = start + strlen(start);
        views[k].set(start, (uint4)(end - start));
        start = *end == '\0' ? end : end + 1;
    }
    count = n;
}

uint4 HXU_countbytes(const char *s, uint4 n, char c)
{
    uint4 count = 0;
    const char *end = s + n;
    while (s < end && (s = (const char *)memchr(s, c, (size_t)(end - s))) != nullptr) {
        count++;
        s++;
    }
    return count;
}

bool HXU_strchr(const char *&sptr, uint4 &l, char c)
{
    if (l == 0)
        return false;
    const char *p = (const char *)memchr(sptr, c, l);
    if (p == nullptr)
        return false;
    l -= (uint4)(p - sptr);
    sptr = p;
    return true;
}

bool HXU_matchflags(const HXString &s, uint4 &flags, uint4 bit, Boolean &changed)
{
    if (s == HXString("true", 4)) {
        changed = (flags & bit) != bit;
        flags |= bit;
        return true;
    }
    if (s == HXString("false", 5)) {
        changed = (flags & bit) != 0;
        flags &= ~bit;
        return true;
    }
    return false;
}

// Kind words of the object kinds 39 to 56; 44, 46 and 48 have none (any prefix passes).
static const char *const kindwords[] = {
    "stack", "audioclip", "videoclip", "background", "card", "", "group", "", "button", "",
    "scrollbar", "player", "image", "graphic", "EPS", "magnifier", "colorPalette", "field"
};
#define CT_FIRSTKIND 39
#define CT_LASTKIND 56

bool HXU_matchname(const HXString &test, int kind, const char *name)
{
    if (test.getlength() == 0 || name == nullptr)
        return false;
    uint4 nl = (uint4)strlen(name);
    if (test == HXString(name, nl))
        return true;
    if (kind < CT_FIRSTKIND || kind > CT_LASTKIND)
        return false;
    const char *t = test.getstring();
    uint4 tl = test.getlength();
    const char *quote = (const char *)memchr(t, '"', tl);
    if (quote == nullptr)
        return false;
    uint4 q = (uint4)(quote - t);
    if (q + 1 + nl >= tl || t[q + 1 + nl] != '"'
        || HXU_strncasecmp(t + q + 1, name, nl) != 0)
        return false;
    const char *word = kindwords[kind - CT_FIRSTKIND];
    uint4 kl = (uint4)strlen(word);
    return kl <= q && HXU_strncasecmp(t, word, kl) == 0;
}

bool HXU_ispunct(char c)
{
    return c != '\'' && ((c >= '!' && c <= '/') || (c >= ':' && c <= '@')
                         || (c >= '[' && c <= '`') || (c >= '{' && c <= '~'));
}

// Memory.

uint4 HXU_maxvalue()
{
    return HXS_maxvalue();
}

#ifdef HX_TEST_HOOKS
void HXU_setmaxvalue(uint4 n)
{
    HXS_setmaxvalue(n);
}
#endif

static void toolong()
{
    if (HXeerror != nullptr)
        HXeerror->add(EE_VALUE_TOOLONG, 0, 0);
}

bool HXU_checklength(uint64_t n)
{
    if (n <= HXmaxvalue)
        return true;
    toolong();
    return false;
}

bool HXU_grow(char *&b, uint4 &size, uint64_t need, uint64_t want, uint4 keep)
{
    assert(keep <= size);
    if (!HXU_checklength(need))
        return false;
    if (want < need)
        want = need;
    if (want > UINT32_MAX)
        want = UINT32_MAX;
    if (want == 0)
        want = 1;
    char *grown;
    if (keep != 0) {
        // realloc can often extend in place: a long text is then not copied.
        grown = (char *)realloc(b, (size_t)want);
    } else {
        grown = HXS_newblock((size_t)want);
        if (grown != nullptr)
            free(b);
    }
    if (grown == nullptr) {
        toolong();
        return false;
    }
    b = grown;
    size = (uint4)want;
    return true;
}

void HXU_freetext(char *b)
{
    free(b);
}

void HXU_realloc(char **data, uint4 ocount, uint4 ncount, uint4 esize)
{
    char *n = new char[(size_t)ncount * esize];
    uint4 keep = ocount < ncount ? ocount : ncount;
    if (keep != 0 && *data != nullptr)
        memcpy(n, *data, (size_t)keep * esize);
    delete[] *data;
    *data = n;
}

char *strclone(const char *s)
{
    if (s == nullptr)
        return nullptr;
    size_t l = strlen(s);
    char *d = new char[l + 1];
    memcpy(d, s, l + 1);
    return d;
}

char *empty()
{
    char *d = new char[1];
    d[0] = '\0';
    return d;
}

// Sorting.

static int comparenodes(const HXSortnode &a, const HXSortnode &b, Sort_type form)
{
    const char *as = a.svalue == nullptr ? "" : a.svalue;
    const char *bs = b.svalue == nullptr ? "" : b.svalue;
    switch (form) {
    case ST_TEXT:
        return strcmp(as, bs);
    case ST_INTERNATIONAL:
        return HXS_international_compare(as, (uint4)strlen(as), bs, (uint4)strlen(bs));
    default:
        return a.nvalue < b.nvalue ? -1 : (a.nvalue > b.nvalue ? 1 : 0);
    }
}

// Top-down merge sort of n nodes; tmp has room for n. Equal keys keep their order in
// both directions.
static void mergesort(HXSortnode *b, uint4 n, HXSortnode *tmp, Sort_type direction,
                      Sort_type form)
{
    if (n < 2)
        return;
    uint4 half = n / 2;
    mergesort(b, half, tmp, direction, form);
    mergesort(b + half, n - half, tmp, direction, form);
    uint4 i = 0;
    uint4 j = half;
    uint4 k = 0;
    while (i < half && j < n) {
        int c = comparenodes(b[i], b[j], form);
        bool takeleft = direction == ST_DESCENDING ? c >= 0 : c <= 0;
        tmp[k++] = takeleft ? b[i++] : b[j++];
    }
    while (i < half)
        tmp[k++] = b[i++];
    // The right remainder is already in place.
    for (uint4 m = 0; m < k; m++)
        b[m] = tmp[m];
}

void HXU_sort(HXSortnode *nodes, uint4 count, Sort_type direction, Sort_type form)
{
    if (count < 2)
        return;
    HXSortnode *tmp = new HXSortnode[count];
    mergesort(nodes, count, tmp, direction, form);
    delete[] tmp;
}

// Small plain helpers.

bool strequal(const char *a, const char *b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return strcmp(a, b) == 0;
}

bool strnequal(const char *a, const char *b, size_t n)
{
    if (a == nullptr && b == nullptr)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return strncmp(a, b, n) == 0;
}

unsigned char *pStrcpy(unsigned char *d, const unsigned char *s)
{
    memmove(d, s, (size_t)s[0] + 1);
    return d;
}

char lav(uint1 v)
{
    static const char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return v < 64 ? digits[v] : '?';
}

uint1 val(char c)
{
    if (c >= 'A' && c <= 'Z')
        return (uint1)(c - 'A');
    if (c >= 'a' && c <= 'z')
        return (uint1)(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return (uint1)(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;
}

bool isvalid(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || c == '+' || c == '/';
}
