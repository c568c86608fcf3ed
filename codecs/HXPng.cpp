// PNG through libpng: decoding a kept file into pixels, a mask and an alpha plane, and
// writing pixels as a palette, RGB or RGBA PNG (a big RGB one's image data made in bands
// side by side, HXPngBands.cpp).
//
// Palette and grey images of up to 8 bits decode through a colour table; every other kind
// (RGB, RGBA, grey with alpha, 16-bit samples, which are cut to 8) decodes to 0x00RRGGBB
// pixels. Alpha becomes the mask (any alpha above 0 is opaque) and an alpha plane, which
// is dropped again when every alpha is 0 or 255. Samples are corrected from the file's
// gamma (0.45 when it gives none) to the screen's; with the usual 2.2 and a usual file the
// two cancel, and the values stay as the file stores them.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "codecs/HXCodec.h"
#include "codecs/HXPng.h"
#include "system/HXBands.h"
#include "system/HXLimits.h"

namespace {

// Pictures of a million pixels and more are compressed in bands, at most eight, and
// written in IDAT chunks of up to 1 MB.
constexpr uint64_t PNG_BANDPIXELS = 1u << 20;
constexpr uint4 PNG_MAXBANDS = 8;
constexpr size_t PNG_IDATSIZE = 1u << 20;

struct Reader {
    const uint1 *p;
    const uint1 *end;
};

void fakeread(png_structp png, png_bytep bytes, png_size_t n)
{
    Reader *r = (Reader *)png_get_io_ptr(png);
    if ((size_t)(r->end - r->p) < n)
        png_error(png, "read past the end");
    memcpy(bytes, r->p, n);
    r->p += n;
}

struct Writer {
    HXPngOutput output;
    void *to;
    uint4 written;
};

void fakewrite(png_structp png, png_bytep bytes, png_size_t n)
{
    Writer *w = (Writer *)png_get_io_ptr(png);
    if (!w->output(w->to, bytes, (uint4)n))
        png_error(png, "pnglib write error");
    w->written += (uint4)n;
}

bool tosink(void *to, const void *bytes, uint4 n)
{
    return ((HXImageSink *)to)->write(bytes, n);
}

void fakeflush(png_structp) {}

void pngfatal(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngwarning(png_structp, png_const_charp) {}

// Whether every chunk's length stays inside the bytes there are. The library allocates a
// chunk's whole length before reading it, and some chunks escape its allocation limit; a
// read past the end fails in any case, so such a file fails here first.
bool chunksinside(const uint1 *p, const uint1 *end)
{
    if (end - p < 8)
        return false;
    p += 8;
    while (end - p >= 12) {
        uint4 n = (uint4)p[0] << 24 | (uint4)p[1] << 16 | (uint4)p[2] << 8 | p[3];
        if (n > (size_t)(end - p) - 12)
            return false;
        if (memcmp(p + 4, "IEND", 4) == 0)
            return true;
        p += 12 + (size_t)n;
    }
    return true;
}

// The colour table of a palette or grey image, and which of its entries are transparent
// (tRNS): a grey entry i is i of the ramp from black to white over the depth's values.
void readtable(png_structp png, png_infop info, int type, int depth, std::vector<HXColor> &table,
               std::vector<bool> &clear)
{
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette;
        int n = 0;
        if (!png_get_PLTE(png, info, &palette, &n))
            n = 0;
        for (int i = 0; i < n; i++) {
            HXColor c = {};
            c.red = (uint2)(palette[i].red * 257);
            c.green = (uint2)(palette[i].green * 257);
            c.blue = (uint2)(palette[i].blue * 257);
            c.pixel = (uint4)palette[i].red << 16 | (uint4)palette[i].green << 8 | palette[i].blue;
            table.push_back(c);
        }
        clear.assign(table.size(), false);
        png_bytep trans;
        int ntrans = 0;
        png_color_16p tc;
        if (png_get_tRNS(png, info, &trans, &ntrans, &tc))
            for (int i = 0; i < ntrans && i < n; i++)
                clear[i] = trans[i] == 0;
    } else {
        uint4 count = 1u << (depth > 8 ? 8 : depth);
        for (uint4 i = 0; i < count; i++) {
            uint4 v = (i * 255 / (count - 1)) & 0xFF;
            HXColor c = {};
            c.red = c.green = c.blue = (uint2)(v * 257);
            c.pixel = v << 16 | v << 8 | v;
            table.push_back(c);
        }
        clear.assign(table.size(), false);
        png_bytep trans;
        int ntrans = 0;
        png_color_16p tc;
        if (png_get_tRNS(png, info, &trans, &ntrans, &tc) && tc != nullptr) {
            uint4 g = depth > 8 ? tc->gray >> 8 : tc->gray;
            if (g < count)
                clear[g] = true;
        }
    }
}

// The pixels of a palette or grey image's indices, with a mask where some entry is
// transparent; none when memory runs out.
HXBitmap *fromindices(const std::vector<uint1> &indices, uint2 w, uint2 h,
                      const std::vector<HXColor> &table, const std::vector<bool> &clear,
                      HXBitmap *&mask)
{
    bool anyclear = false;
    for (bool c : clear)
        anyclear = anyclear || c;
    HXBitmap *out = HXI_newbitmap(32, w, h);
    HXBitmap *m = anyclear ? HXI_newbitmap(1, w, h) : nullptr;
    if (out == nullptr || (anyclear && m == nullptr)) {
        HXI_freebitmap(out);
        HXI_freebitmap(m);
        return nullptr;
    }
    for (uint2 y = 0; y < h; y++) {
        const uint1 *in = indices.data() + (size_t)y * w;
        uint4 *row = HXI_row32(out, y);
        for (uint2 x = 0; x < w; x++) {
            uint1 i = in[x];
            if (i < clear.size() && clear[i])
                continue;
            // Indices past the palette show black.
            row[x] = i < table.size() ? table[i].pixel : 0;
            if (m != nullptr)
                HXI_setbit(m, x, y, true);
        }
    }
    mask = m;
    return out;
}

// Takes the alpha out of the top bytes of 0xAARRGGBB pixels: a mask where it is above 0,
// and an alpha plane unless every value is 0 or 255. False when memory runs out.
bool splitalpha(HXBitmap *out, HXBitmap *&mask, HXBitmap *&alpha)
{
    uint2 w = out->width, h = out->height;
    HXBitmap *m = HXI_newbitmap(1, w, h);
    HXBitmap *a = HXI_newbitmap(8, w, h);
    if (m == nullptr || a == nullptr) {
        HXI_freebitmap(m);
        HXI_freebitmap(a);
        return false;
    }
    bool partial = false;
    for (uint2 y = 0; y < h; y++) {
        uint4 *row = HXI_row32(out, y);
        uint1 *arow = HXI_row(a, y);
        for (uint2 x = 0; x < w; x++) {
            uint1 v = (uint1)(row[x] >> 24);
            arow[x] = v;
            if (v != 0)
                HXI_setbit(m, x, y, true);
            if (v != 0 && v != 255)
                partial = true;
            row[x] &= 0xFFFFFF;
        }
    }
    if (!partial)
        HXI_freebitmap(a);
    mask = m;
    alpha = a;
    return true;
}

HXCodecMatch recognise(const uint1 *head, size_t n)
{
    return n >= 4 && head[0] == 0x89 && memcmp(head + 1, "PNG", 3) == 0 ? HXC_YES : HXC_NO;
}

bool decode(const uint1 *bytes, size_t size, HXPicture &picture, const HXCodecOptions &options)
{
    real8 screengamma = options.gamma;
    Reader reader = {bytes, bytes + size};
    if (!chunksinside(reader.p, reader.end)) {
        fprintf(stderr, "libpng read error\n");
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngfatal, pngwarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    HXBitmap *volatile image = nullptr;
    HXBitmap *volatile mask = nullptr;
    HXBitmap *volatile alpha = nullptr;
    // Everything the error path frees is made before the recovery point: a jump back
    // runs no destructor of what came after it.
    std::vector<uint1> pixelbuffer;
    std::vector<uint1> *buffer = &pixelbuffer;
    std::vector<png_bytep> rows;
    std::vector<HXColor> table;
    std::vector<bool> clear;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        HXBitmap *b = image, *m = mask, *a = alpha;
        HXI_freebitmap(b);
        HXI_freebitmap(m);
        HXI_freebitmap(a);
        fprintf(stderr, "libpng read error\n");
        return false;
    }
    png_set_read_fn(png, &reader, fakeread);
    // Sizes are refused before the rows are allocated.
    png_set_user_limits(png, 0xFFFF, 0xFFFF);
    // A chunk's length comes from the file: none may claim more memory than this.
    png_set_chunk_malloc_max(png, HX_PNG_MAX_CHUNK);
    png_read_info(png, info);
    png_uint_32 width, height;
    int depth, type, interlace;
    png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    if ((uint64_t)width * height > HXI_MAX_PIXELS)
        png_error(png, "too large");
    uint2 w = (uint2)width, h = (uint2)height;
    png_set_interlace_handling(png);
    double filegamma;
    if (!png_get_gAMA(png, info, &filegamma))
        filegamma = 0.45;
    // The library takes gammas as fixed point: outside this range it fails the file.
    if (screengamma > 0 && screengamma < 20000)
        png_set_gamma(png, screengamma, filegamma);
    bool shallow = type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GRAY;
    rows.resize(h);
    if (shallow) {
        png_set_strip_16(png);
        png_set_packing(png);
        png_read_update_info(png, info);
        buffer->resize((size_t)w * h);
        for (uint2 y = 0; y < h; y++)
            rows[y] = buffer->data() + (size_t)y * w;
    } else {
        png_set_strip_16(png);
        if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_read_update_info(png, info);
        image = HXI_newbitmap(32, w, h);
        if (image == nullptr)
            png_error(png, "no memory");
        for (uint2 y = 0; y < h; y++)
            rows[y] = (png_bytep)HXI_row32(image, y);
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    bool hasalpha = !shallow && ((type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS));
    if (shallow)
        readtable(png, info, type, depth, table, clear);
    png_destroy_read_struct(&png, &info, nullptr);

    if (shallow) {
        HXBitmap *m = nullptr;
        HXBitmap *out = fromindices(*buffer, w, h, table, clear, m);
        if (out == nullptr)
            return false;
        picture.colors = table;
        picture.maskimage = m;
        picture.pixwidth = w;
        picture.pixheight = h;
        picture.setsingle(out);
        return true;
    }
    HXBitmap *out = image;
    if (hasalpha) {
        if (!splitalpha(out, picture.maskimage, picture.alphaimage)) {
            HXI_freebitmap(out);
            return false;
        }
    } else
        for (uint2 y = 0; y < h; y++) {
            uint4 *row = HXI_row32(out, y);
            for (uint2 x = 0; x < w; x++)
                row[x] &= 0xFFFFFF;
        }
    picture.colors.clear();
    picture.pixwidth = w;
    picture.pixheight = h;
    picture.setsingle(out);
    return true;
}

// The IHDR, whose sizes must fit 16 bits.
bool size(const uint1 *f, size_t n, uint2 &w, uint2 &h)
{
    if (n < 24 || memcmp(&f[12], "IHDR", 4) != 0 || f[16] != 0 || f[17] != 0 || f[20] != 0
        || f[21] != 0)
        return false;
    w = (uint2)(f[18] << 8 | f[19]);
    h = (uint2)(f[22] << 8 | f[23]);
    return true;
}

} // namespace

uint4 HXC_writepng(const HXPngPicture &picture, HXPngOutput output, void *to)
{
    const HXBitmap *bitmap = picture.image;
    uint2 w = bitmap->width, h = bitmap->height;
    auto fits = [w, h](const HXBitmap *b) { return b != nullptr && b->width == w && b->height == h; };
    // Read after the recovery point below: kept in memory, not in registers a jump loses.
    const HXBitmap *volatile mask = fits(picture.mask) ? picture.mask : nullptr;
    const HXBitmap *alpha = fits(picture.alpha) ? picture.alpha : nullptr;
    static const std::vector<HXColor> none;
    bool truecolor = picture.colors == nullptr;
    const std::vector<HXColor> &colors = truecolor ? none : *picture.colors;
    auto colorrgb = [&colors](uint4 i) {
        if (i >= colors.size())
            return (uint4)0;
        const HXColor &c = colors[i];
        return (uint4)(c.red >> 8) << 16 | (uint4)(c.green >> 8) << 8 | (uint4)(c.blue >> 8);
    };
    real8 gamma = picture.gamma;
    // 256 colours and a mask leave no palette index for the transparent pixels: such an
    // image is written as RGBA too.
    volatile bool rgba = truecolor || alpha != nullptr || (mask != nullptr && colors.size() >= 256);
    // An opaque true-colour picture has no alpha to write: its rows go out as RGB, straight
    // from the bitmap, a quarter fewer bytes to compress.
    volatile bool rgb = truecolor && alpha == nullptr && mask == nullptr;
    if (rgb)
        rgba = false;
    std::vector<uint4> pixels(rgba ? (size_t)w * h : 0);
    std::vector<uint1> indices;
    if (rgba) {
        for (uint2 y = 0; y < h; y++) {
            const uint4 *row = HXI_row32(bitmap, y);
            for (uint2 x = 0; x < w; x++) {
                uint4 p = (truecolor ? row[x] : colorrgb(row[x])) & 0xFFFFFF;
                uint4 a = alpha != nullptr ? HXI_row(alpha, y)[x]
                          : mask == nullptr || HXI_getbit(mask, x, y) ? 0xFF
                                                                      : 0;
                if (mask != nullptr && !HXI_getbit(mask, x, y))
                    a = 0;
                pixels[(size_t)y * w + x] = a << 24 | p;
            }
        }
    } else if (!rgb) {
        indices.resize((size_t)w * h);
        for (uint2 y = 0; y < h; y++) {
            const uint4 *row = HXI_row32(bitmap, y);
            for (uint2 x = 0; x < w; x++)
                indices[(size_t)y * w + x] = mask != nullptr && !HXI_getbit(mask, x, y)
                                                 ? (uint1)colors.size()
                                                 : (uint1)(row[x] < colors.size() ? row[x] : 0);
        }
    }
    // A big one is compressed in bands side by side, before the library starts.
    std::vector<uint1> stream;
    if (rgb) {
        uint4 bands = picture.bands;
        if (bands == 0 && (uint64_t)w * h >= PNG_BANDPIXELS) {
            bands = HXS_processors(PNG_MAXBANDS);
        }
        if (bands > 1)
            (void)HXC_pngbands(bitmap, bands, stream);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngfatal, pngwarning);
    if (png == nullptr)
        return 0;
    png_infop info = png_create_info_struct(png);
    Writer writer = {output, to, 0};
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return 0;
    }
    png_set_write_fn(png, &writer, fakewrite, fakeflush);
    png_set_IHDR(png, info, w, h, 8,
                 rgb ? PNG_COLOR_TYPE_RGB : rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_gAMA(png, info, gamma > 0 && gamma < 20000 ? 1.0 / gamma : 1.0 / 2.2);
    png_color palette[256];
    png_byte trans[256];
    if (!rgba && !rgb) {
        size_t n = colors.size();
        for (size_t i = 0; i < n; i++) {
            palette[i].red = (png_byte)(colors[i].red >> 8);
            palette[i].green = (png_byte)(colors[i].green >> 8);
            palette[i].blue = (png_byte)(colors[i].blue >> 8);
            trans[i] = 255;
        }
        if (mask != nullptr) {
            palette[n].red = palette[n].green = palette[n].blue = 255;
            trans[n] = 0;
            n++;
        }
        if (n == 0) {
            palette[0].red = palette[0].green = palette[0].blue = 0;
            n = 1;
        }
        png_set_PLTE(png, info, palette, (int)n);
        if (mask != nullptr)
            png_set_tRNS(png, info, trans, (int)n, nullptr);
    }
    png_write_info(png, info);
    if (!stream.empty()) {
        for (size_t at = 0; at < stream.size(); at += PNG_IDATSIZE) {
            size_t n = stream.size() - at < PNG_IDATSIZE ? stream.size() - at : PNG_IDATSIZE;
            png_write_chunk(png, (png_const_bytep) "IDAT", stream.data() + at, n);
        }
        png_write_chunk(png, (png_const_bytep) "IEND", nullptr, 0);
        png_destroy_write_struct(&png, &info);
        return writer.written;
    }
    if (rgba || rgb)
        png_set_bgr(png);
    // The pixels' top byte is not written.
    if (rgb)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (uint2 y = 0; y < h; y++) {
        png_bytep row = rgb    ? (png_bytep)HXI_row32(bitmap, y)
                        : rgba ? (png_bytep)&pixels[(size_t)y * w]
                               : &indices[(size_t)y * w];
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return writer.written;
}

namespace {

uint4 encode(HXPicture &source, HXBitmap *bitmap, HXImageSink &sink, HXCodecOptions &options)
{
    HXPngPicture picture;
    picture.image = bitmap;
    picture.mask = source.maskfor(bitmap);
    picture.alpha = source.alphaimage;
    picture.colors = options.truecolor ? nullptr : &source.colors;
    picture.gamma = options.gamma;
    uint4 n = HXC_writepng(picture, tosink, &sink);
    return sink.ok() ? n : 0;
}

} // namespace

const HXCodec HXC_png = {"png", HXC_PICTURE, HXC_PAINT_PNG, recognise, decode,
                         encode, nullptr, nullptr, size};
