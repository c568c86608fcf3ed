// The image data of a big opaque true-colour PNG, made in bands of rows side by side.
//
// Each band's rows are filtered as the library filters them (for each row the filter whose
// bytes, taken as signed, sum smallest in size) and deflated on a thread of its own, with
// the filtered bytes just above the band, which the band filters itself, as the window's
// dictionary: what comes out is one zlib stream, a little longer than one compressor would
// make, the bands ending on whole bytes with an empty stored block (a sync flush) and the
// last one with the final block. The checksum is the bands' own, combined.
#include "codecs/HXPng.h"

#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "system/HXBands.h"
#include "system/HXMemory.h"

namespace {

constexpr size_t BANDSTACK = 1u << 20;
constexpr size_t WINDOW = 32768;

struct Band {
    const HXBitmap *bitmap;
    uint4 from, to;     // rows
    bool last;
    uint1 *out = nullptr; // the band's deflated bytes
    size_t length = 0;
    uLong adler = 1;
    size_t filtered = 0; // bytes before deflating
    bool ok = false;
};

// A row of 0x??RRGGBB words as R, G, B bytes.
void rgbrow(const HXBitmap *b, uint4 y, uint1 *out)
{
    const uint4 *row = HXI_row32(b, (uint2)y);
    for (uint2 x = 0; x < b->width; x++) {
        out[3 * x] = (uint1)(row[x] >> 16);
        out[3 * x + 1] = (uint1)(row[x] >> 8);
        out[3 * x + 2] = (uint1)row[x];
    }
}

inline uint4 cost(uint1 v) { return v < 128 ? v : 256u - v; }

inline uint1 paeth(int a, int b, int c)
{
    int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    return (uint1)(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters row cur (prev the row above it, zeros for the first) into out: the filter's
// type byte and n bytes. try holds four rows of n bytes.
void filterrow(const uint1 *cur, const uint1 *prev, size_t n, uint1 *out, uint1 *try4)
{
    const size_t bpp = 3;
    uint1 *sub = try4, *up = try4 + n, *avg = try4 + 2 * n, *pae = try4 + 3 * n;
    uint4 sums[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < n; i++) {
        int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        sub[i] = (uint1)(cur[i] - a);
        up[i] = (uint1)(cur[i] - b);
        avg[i] = (uint1)(cur[i] - ((a + b) >> 1));
        pae[i] = (uint1)(cur[i] - paeth(a, b, c));
        sums[0] += cost(cur[i]);
        sums[1] += cost(sub[i]);
        sums[2] += cost(up[i]);
        sums[3] += cost(avg[i]);
        sums[4] += cost(pae[i]);
    }
    uint4 best = 0;
    for (uint4 k = 1; k < 5; k++)
        if (sums[k] < sums[best])
            best = k;
    out[0] = (uint1)best;
    memcpy(out + 1, best == 0 ? cur : try4 + (best - 1) * n, n);
}

void *bandwork(void *arg)
{
    Band &b = *(Band *)arg;
    size_t n = (size_t)b.bitmap->width * 3, line = n + 1;
    // The rows above the band whose filtered bytes fill the window, then the band's own.
    uint4 above = (uint4)((WINDOW + line - 1) / line);
    uint4 first = b.from > above ? b.from - above : 0;
    size_t total = (size_t)(b.to - first) * line;
    uint1 *rows = (uint1 *)malloc(2 * n + 4 * n);
    uint1 *data = (uint1 *)HXS_newblock(total);
    if (rows == nullptr || data == nullptr) {
        free(rows);
        free(data);
        return nullptr;
    }
    uint1 *prev = rows, *cur = rows + n, *try4 = rows + 2 * n;
    if (first == 0)
        memset(prev, 0, n);
    else
        rgbrow(b.bitmap, first - 1, prev);
    for (uint4 y = first; y < b.to; y++) {
        rgbrow(b.bitmap, y, cur);
        filterrow(cur, prev, n, data + (size_t)(y - first) * line, try4);
        uint1 *t = prev;
        prev = cur;
        cur = t;
    }
    size_t skip = (size_t)(b.from - first) * line;
    const uint1 *own = data + skip;
    b.filtered = total - skip;
    z_stream z = {};
    // The library's own settings for filtered rows.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
        free(rows);
        free(data);
        return nullptr;
    }
    bool ok = true;
    if (skip > 0) {
        size_t d = skip < WINDOW ? skip : WINDOW;
        ok = deflateSetDictionary(&z, own - d, (uInt)d) == Z_OK;
    }
    size_t room = deflateBound(&z, (uLong)b.filtered) + 16;
    b.out = ok ? (uint1 *)malloc(room) : nullptr;
    if (b.out != nullptr) {
        z.next_in = (Bytef *)own;
        z.avail_in = (uInt)b.filtered;
        z.next_out = b.out;
        z.avail_out = (uInt)room;
        int r = deflate(&z, b.last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = (b.last ? r == Z_STREAM_END : r == Z_OK) && z.avail_in == 0;
        b.length = room - z.avail_out;
        b.adler = adler32(1, own, (uInt)b.filtered);
    }
    deflateEnd(&z);
    free(rows);
    free(data);
    b.ok = ok && b.out != nullptr;
    return nullptr;
}

} // namespace

bool HXC_pngbands(const HXBitmap *bitmap, uint4 bands, std::vector<uint1> &stream)
{
    uint4 h = bitmap->height;
    // Each band's rows stay under what one deflate call takes.
    size_t line = (size_t)bitmap->width * 3 + 1;
    if (bands < 2 || h < 2 * bands || line * (h / bands + 1) > 0x7FFFFFFF)
        return false;
    std::vector<Band> b(bands);
    std::vector<void *> run(bands);
    for (uint4 k = 0; k < bands; k++) {
        b[k].bitmap = bitmap;
        b[k].from = (uint4)((uint64_t)h * k / bands);
        b[k].to = (uint4)((uint64_t)h * (k + 1) / bands);
        b[k].last = k + 1 == bands;
        run[k] = &b[k];
    }
    HXS_runbands(bandwork, run.data(), bands, BANDSTACK);
    bool ok = true;
    size_t total = 6;
    uLong adler = 1;
    for (const Band &t : b) {
        ok = ok && t.ok;
        total += t.length;
        if (ok)
            adler = adler32_combine(adler, t.adler, (z_off_t)t.filtered);
    }
    if (ok) {
        // The zlib header: deflate with a 32 KB window at the default level.
        stream.assign({0x78, 0x9C});
        stream.reserve(total);
        for (const Band &t : b)
            stream.insert(stream.end(), t.out, t.out + t.length);
        for (int shift = 24; shift >= 0; shift -= 8)
            stream.push_back((uint1)(adler >> shift));
    }
    for (Band &t : b)
        free(t.out);
    return ok;
}
