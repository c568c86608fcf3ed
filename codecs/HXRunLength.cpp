// The own run-length code and its planes.
//
// A control byte with its top bit set repeats the next unit (low 7 bits) times; a clear
// top bit announces that many literal units. Writers emit counts of 1 to 127; readers take
// 0 as an empty run or literal. A unit is a byte, or a 32-bit big-endian word in the
// true-colour stream. Output goes to growing vectors, so no input size can make an encoder
// write past its buffer (the worst case of a literal is one control byte per 127 units).
#include "codecs/HXRunLength.h"

#include <cstring>

namespace {

constexpr uint4 MAXCOUNT = 127;

inline uint4 getword(const uint1 *p)
{
    return (uint4)p[0] << 24 | (uint4)p[1] << 16 | (uint4)p[2] << 8 | p[3];
}

inline void putword(std::vector<uint1> &out, uint4 w)
{
    out.push_back((uint1)(w >> 24));
    out.push_back((uint1)(w >> 16));
    out.push_back((uint1)(w >> 8));
    out.push_back((uint1)w);
}

// Bytes of one row of a stored plane.
inline uint4 planerow(uint2 width) { return 4 * (((uint4)width + 31) / 32); }

} // namespace

void HXC_runencode(const uint1 *b, uint4 n, std::vector<uint1> &out)
{
    out.reserve(out.size() + n + n / MAXCOUNT + 2);
    uint4 i = 0;
    while (i < n) {
        if (i + 1 < n && b[i] == b[i + 1]) {
            uint4 count = 1;
            while (i + count < n && b[i + count] == b[i] && count < MAXCOUNT)
                count++;
            out.push_back((uint1)(0x80 | count));
            out.push_back(b[i]);
            i += count;
            continue;
        }
        uint4 count = 1;
        while (i + count < n && !(i + count + 1 < n && b[i + count] == b[i + count + 1])
               && count < MAXCOUNT)
            count++;
        out.push_back((uint1)count);
        out.insert(out.end(), b + i, b + i + count);
        i += count;
    }
}

uint4 HXC_rundecode(const uint1 *b, uint4 n, uint1 *dest, uint4 destlength)
{
    uint4 i = 0, o = 0;
    while (i < n && o < destlength) {
        uint1 c = b[i++];
        uint4 count = c & 0x7F;
        if (c & 0x80) {
            if (i >= n)
                break;
            uint1 v = b[i++];
            uint4 k = count < destlength - o ? count : destlength - o;
            memset(dest + o, v, k);
            o += k;
        } else {
            uint4 k = count;
            if (k > n - i)
                k = n - i;
            if (k > destlength - o)
                k = destlength - o;
            memcpy(dest + o, b + i, k);
            o += k;
            i += count;
        }
    }
    return o;
}

void HXC_trueencode(const uint4 *w, uint4 n, std::vector<uint1> &out)
{
    out.reserve(out.size() + (size_t)n * 4 + n / MAXCOUNT + 2);
    uint4 i = 0;
    while (i < n) {
        if (i + 1 < n && w[i] == w[i + 1]) {
            uint4 count = 1;
            while (i + count < n && w[i + count] == w[i] && count < MAXCOUNT)
                count++;
            out.push_back((uint1)(0x80 | count));
            putword(out, w[i]);
            i += count;
            continue;
        }
        // The last word always ends a literal of its own when the words before it differ.
        uint4 count = 1;
        while (i + count + 1 < n && w[i + count] != w[i + count + 1] && count < MAXCOUNT)
            count++;
        out.push_back((uint1)count);
        for (uint4 k = 0; k < count; k++)
            putword(out, w[i + k]);
        i += count;
    }
}

uint4 HXC_truedecode(const uint1 *b, uint4 n, uint4 *dest, uint4 destcount)
{
    uint4 i = 0, o = 0;
    while (i < n && o < destcount) {
        uint1 c = b[i++];
        uint4 count = c & 0x7F;
        if (c & 0x80) {
            if (n - i < 4)
                break;
            uint4 v = getword(b + i);
            i += 4;
            for (uint4 k = 0; k < count && o < destcount; k++)
                dest[o++] = v;
        } else {
            for (uint4 k = 0; k < count && n - i >= 4 && o < destcount; k++, i += 4)
                dest[o++] = getword(b + i);
            if (o < destcount && n - i < 4)
                break;
        }
    }
    return o;
}

void HXC_encodeplane(const HXBitmap *plane, std::vector<uint1> &out)
{
    uint4 rowlength = planerow(plane->width);
    if (plane->bytes_per_line == rowlength) {
        HXC_runencode((const uint1 *)plane->data, rowlength * plane->height, out);
        return;
    }
    std::vector<uint1> rows((size_t)rowlength * plane->height, 0);
    uint4 copy = rowlength < plane->bytes_per_line ? rowlength : plane->bytes_per_line;
    for (uint2 y = 0; y < plane->height; y++)
        memcpy(&rows[(size_t)y * rowlength], plane->data + (size_t)y * plane->bytes_per_line, copy);
    HXC_runencode(rows.data(), (uint4)rows.size(), out);
}

void HXC_decodeplane(const uint1 *bytes, uint4 length, HXBitmap *plane)
{
    uint4 rowlength = planerow(plane->width);
    if (plane->bytes_per_line == rowlength) {
        HXC_rundecode(bytes, length, (uint1 *)plane->data, rowlength * plane->height);
        return;
    }
    std::vector<uint1> rows((size_t)rowlength * plane->height, 0);
    HXC_rundecode(bytes, length, rows.data(), (uint4)rows.size());
    uint4 copy = rowlength < plane->bytes_per_line ? rowlength : plane->bytes_per_line;
    for (uint2 y = 0; y < plane->height; y++)
        memcpy(plane->data + (size_t)y * plane->bytes_per_line, &rows[(size_t)y * rowlength], copy);
}
