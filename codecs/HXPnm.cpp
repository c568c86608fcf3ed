// Netpbm files: the PBM, PGM and PPM reader (plain and raw forms) and the PPM writer.
//
// The header is read from the first 256 bytes: the magic, then the width, the height and
// (for grey and colour maps) the maximum value, with comment lines between them skipped.
// Black-and-white maps become the two colour planes (colour 0 black, colour 1 white);
// grey and colour maps become a bitmap whose colours are counted and stored.
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include "codecs/HXCodec.h"
#include "system/HXBands.h"
#include "system/HXLimits.h"

namespace {

// Spare bytes past the end of a packed run: each pixel is stored as four bytes R, G, B and
// 0 whose last byte the next pixel overwrites, and four pixels as sixteen bytes of which the
// next four overwrite the last four.
constexpr size_t PACK_SLACK = 4;

// Packs n 0x00RRGGBB words as n R, G, B byte triples at out; returns the end of the run.
uint1 *packwords(const uint4 *in, size_t n, uint1 *out)
{
    for (size_t x = 0; x < n; x++, out += 3) {
        uint4 bytes = __builtin_bswap32(in[x]) >> 8;
        memcpy(out, &bytes, 4);
    }
    return out;
}

#if defined(__x86_64__)
// The same, four pixels a shuffle: a photo's rows go out in half the time of the loop above.
__attribute__((target("ssse3"))) uint1 *packwords_ssse3(const uint4 *in, size_t n, uint1 *out)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    size_t x = 0;
    for (; x + 4 <= n; x += 4, out += 12)
        _mm_storeu_si128((__m128i *)out, _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(in + x)), order));
    return packwords(in + x, n - x, out);
}
#endif

// Whether the processor has the byte shuffle.
bool hasssse3()
{
#if defined(__x86_64__)
    // Asked once, here rather than in a static initializer, which may run before the
    // library's own look at the processor.
    static const bool ssse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
    return ssse3;
#else
    return false;
#endif
}

// Packs with the widest form the processor has.
uint1 *packrow(const uint4 *in, size_t n, uint1 *out)
{
#if defined(__x86_64__)
    if (hasssse3())
        return packwords_ssse3(in, n, out);
#endif
    return packwords(in, n, out);
}

// Unpacks n R, G, B byte triples at in as 0x00RRGGBB words.
void unpackbytes(const uint1 *in, size_t n, uint4 *out)
{
    for (size_t x = 0; x < n; x++, in += 3)
        out[x] = (uint4)in[0] << 16 | (uint4)in[1] << 8 | in[2];
}

#if defined(__x86_64__)
// The same, four pixels a shuffle. A load takes 16 bytes for the 12 it uses, so the last
// pixels of the run, whose load would pass its end, go through the loop above.
__attribute__((target("ssse3"))) void unpackbytes_ssse3(const uint1 *in, size_t n, uint4 *out)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    size_t x = 0;
    for (; x + 6 <= n; x += 4)
        _mm_storeu_si128((__m128i *)(out + x), _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(in + 3 * x)), order));
    unpackbytes(in + 3 * x, n - x, out + x);
}
#endif

// Rows from..to of an 8-bit colour map whose samples start at bytes.
struct PhotoBand {
    const uint1 *bytes;
    HXBitmap *image;
    uint4 from, to;
};

void *unpackband(void *arg)
{
    const PhotoBand &b = *(const PhotoBand *)arg;
    size_t w = b.image->width;
    bool ssse3 = hasssse3();
    for (uint4 y = b.from; y < b.to; y++) {
        const uint1 *in = b.bytes + (size_t)y * w * 3;
        uint4 *out = HXI_row32(b.image, (uint2)y);
#if defined(__x86_64__)
        if (ssse3) {
            unpackbytes_ssse3(in, w, out);
            continue;
        }
#endif
        unpackbytes(in, w, out);
    }
    return nullptr;
}

// A photo of a megapixel or more is unpacked in up to eight bands side by side: most of
// the time is the kernel's supplying of the fresh bitmap's pages, which the bands share
// (pages the host has taken back come faster to eight threads than to four).
constexpr uint64_t PHOTO_BANDPIXELS = 1u << 20;
constexpr uint4 PHOTO_MAXBANDS = 8;
constexpr size_t PHOTO_BANDSTACK = 1u << 16;

void unpackphoto(const uint1 *bytes, HXBitmap *image)
{
    uint4 h = image->height, n = 1;
    if ((uint64_t)image->width * h >= PHOTO_BANDPIXELS) {
        n = HXS_processors(PHOTO_MAXBANDS);
        if (n > h)
            n = h;
    }
    PhotoBand bands[PHOTO_MAXBANDS];
    void *run[PHOTO_MAXBANDS];
    for (uint4 k = 0; k < n; k++) {
        bands[k] = {bytes, image, h / n * k, k + 1 == n ? h : h / n * (k + 1)};
        run[k] = &bands[k];
    }
    HXS_runbands(unpackband, run, n, PHOTO_BANDSTACK);
}

bool space(uint1 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads files as a cursor over its bytes.
struct Scanner {
    const uint1 *p;
    const uint1 *end;

    // A decimal number after white space; where none stands the rest of the line is
    // passed over (comments). False when none can be read.
    bool number(uint4 &value)
    {
        for (;;) {
            while (p < end && space(*p))
                p++;
            if (p < end && (*p < '0' || *p > '9')) {
                while (p < end && *p != '\n')
                    p++;
                continue;
            }
            break;
        }
        if (p >= end || *p < '0' || *p > '9')
            return false;
        uint64_t v = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            v = v * 10 + (uint4)(*p++ - '0');
            if (v > 0xFFFFFFFF)
                return false;
        }
        value = (uint4)v;
        return true;
    }
    // One non-space character; false at the end.
    bool character(uint1 &c)
    {
        while (p < end && space(*p))
            p++;
        if (p >= end)
            return false;
        c = *p++;
        return true;
    }
};

HXCodecMatch recognise(const uint1 *head, size_t n)
{
    return n >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' ? HXC_YES : HXC_NO;
}

bool decode(const uint1 *file, size_t length, HXPicture &picture, const HXCodecOptions &options)
{
    bool ismask = options.ismask;
    if (length < 2 || file[0] != 'P' || file[1] < '1' || file[1] > '6')
        return false;
    char kind = (char)file[1];
    bool bw = kind == '1' || kind == '4';
    if (ismask && !bw)
        return false;
    Scanner header = {file + 2, file + (length < 256 ? length : 256)};
    uint4 width, height, maxval = 1;
    if (!header.number(width) || !header.number(height) || (!bw && !header.number(maxval)))
        return false;
    // A zero maximum would divide by zero; sizes must fit the 16-bit fields.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || maxval == 0
        || maxval > 0xFFFF || (uint64_t)width * height > HXI_MAX_PIXELS)
        return false;
    bool raw = kind >= '4';
    Scanner data = {header.p, file + length};
    if (raw) {
        if (data.p >= data.end)
            return false;
        data.p++;
    }
    uint2 w = (uint2)width, h = (uint2)height;
    picture.pixwidth = w;
    picture.pixheight = h;
    if (bw) {
        HXBitmap *bits = HXI_newbitmap(1, w, h);
        if (bits == nullptr)
            return false;
        uint4 rowbytes = (width + 7) / 8;
        bool ok = true;
        if (raw) {
            ok = (uint64_t)(data.end - data.p) >= (uint64_t)rowbytes * h;
            for (uint2 y = 0; ok && y < h; y++)
                memcpy(HXI_row(bits, y), data.p + (size_t)y * rowbytes, rowbytes);
            // Bits past the width are not pixels.
            if (ok && (width & 7) != 0)
                for (uint2 y = 0; y < h; y++)
                    HXI_row(bits, y)[rowbytes - 1] &= (uint1)(0xFF << (8 - (width & 7)));
        } else {
            for (uint2 y = 0; ok && y < h; y++)
                for (uint2 x = 0; ok && x < w; x++) {
                    uint1 c;
                    ok = data.character(c);
                    if (ok && c == '1')
                        HXI_setbit(bits, x, y, true);
                }
        }
        if (!ok) {
            HXI_freebitmap(bits);
            return false;
        }
        if (ismask) {
            HXI_freebitmap(picture.maskimage);
            picture.maskimage = bits;
            return true;
        }
        picture.frames.push_back({bits, nullptr, 1});
        return true;
    }
    uint4 samples = kind == '2' || kind == '5' ? 1 : 3;
    uint4 bytes = maxval > 255 ? 2 : 1;
    if (raw && (uint64_t)(data.end - data.p) < (uint64_t)width * height * samples * bytes)
        return false;
    HXBitmap *image = HXI_newbitmap(32, w, h, false);
    if (image == nullptr)
        return false;
    bool ok = true;
    if (raw && maxval == 255 && samples == 3) {
        // The usual photo: the samples are the pixels' bytes as they stand.
        unpackphoto(data.p, image);
    } else {
        // Each sample value scaled to 0..255 once, not once a sample.
        std::vector<uint1> scale((size_t)maxval + 1);
        for (uint4 v = 0; v <= maxval; v++)
            scale[v] = (uint1)(v * 255 / maxval);
        for (uint2 y = 0; ok && y < h; y++) {
            uint4 *row = HXI_row32(image, y);
            for (uint2 x = 0; ok && x < w; x++) {
                uint4 v[3] = {0, 0, 0};
                for (uint4 s = 0; ok && s < samples; s++) {
                    uint4 value = 0;
                    if (raw) {
                        value = *data.p++;
                        if (bytes == 2)
                            value = value << 8 | *data.p++;
                    } else
                        ok = data.number(value);
                    v[s] = value > maxval ? 255 : scale[value];
                }
                if (samples == 1)
                    v[1] = v[2] = v[0];
                row[x] = v[0] << 16 | v[1] << 8 | v[2];
            }
        }
    }
    if (!ok) {
        HXI_freebitmap(image);
        return false;
    }
    picture.frames.push_back({image, nullptr, 1});
    return true;
}

// The mask as a raw PBM of the picture's size, every pixel set without one.
uint4 encodemask(const HXPicture &picture, HXImageSink &sink)
{
    uint2 pixwidth = picture.pixwidth, pixheight = picture.pixheight;
    const HXBitmap *maskimage = picture.maskimage;
    char header[32];
    int len = snprintf(header, sizeof header, "P4\n%d %d\n", pixwidth, pixheight);
    sink.write(header, (uint4)len);
    uint4 rowbytes = ((uint4)pixwidth + 7) / 8;
    std::vector<uint1> row(rowbytes, 0xFF);
    const HXBitmap *mask = maskimage != nullptr && maskimage->width == pixwidth
                                   && maskimage->height == pixheight
                               ? maskimage
                               : nullptr;
    for (uint2 y = 0; y < pixheight; y++) {
        if (mask != nullptr)
            memcpy(row.data(), mask->data + (size_t)y * mask->bytes_per_line, rowbytes);
        sink.write(row.data(), rowbytes);
    }
    return sink.ok() ? sink.written() : 0;
}

uint4 encode(HXPicture &picture, HXBitmap *bitmap, HXImageSink &sink, HXCodecOptions &options)
{
    if (options.ismask)
        return encodemask(picture, sink);
    char header[40];
    int len = snprintf(header, sizeof header, "P6\n%d %d\n255\n", bitmap->width, bitmap->height);
    sink.write(header, (uint4)len);
    bool truecolor = options.truecolor;
    uint4 rgb[256];
    for (uint4 i = 0; i < 256; i++)
        rgb[i] = picture.colorrgb(i);
    size_t w = bitmap->width, rowbytes = w * 3;
    // Rows go out a few at a time.
    size_t many = rowbytes >= 65536 ? 1 : 65536 / rowbytes;
    std::vector<uint1> out(many * rowbytes + PACK_SLACK);
    std::vector<uint4> translated(truecolor ? 0 : w);
    for (uint2 y = 0; y < bitmap->height;) {
        uint1 *o = out.data();
        size_t n = 0;
        for (; n < many && y < bitmap->height; n++, y++) {
            const uint4 *in = HXI_row32(bitmap, y);
            if (!truecolor) {
                for (size_t x = 0; x < w; x++)
                    translated[x] = in[x] < 256 ? rgb[in[x]] : 0;
                in = translated.data();
            }
            o = packrow(in, w, o);
        }
        sink.write(out.data(), (uint4)(n * rowbytes));
    }
    return sink.ok() ? sink.written() : 0;
}

} // namespace

const HXCodec HXC_pnm = {"pnm", HXC_PICTURE, HXC_EXPORT_PPM, recognise, decode,
                         encode, nullptr, nullptr, nullptr};
