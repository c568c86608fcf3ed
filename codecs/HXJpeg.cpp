// JPEG through libjpeg: decoding a kept file into pixels and writing pixels as a baseline
// JPEG. The library's own structure sizes and version come from its headers.
//
// The library reports errors by calling an exit routine; ours jumps back to the call's
// recovery point, so no error leaves the process or a half-made image. Warnings about
// damaged data are not printed: the pixels decoded before the damage are kept.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>

#include "codecs/HXCodec.h"
#include "codecs/HXJpeg.h"
#include "system/HXBands.h"
#include "system/HXLimits.h"
#include "system/HXMemory.h"

namespace {

void jpg_HXerr_exit(j_common_ptr cinfo)
{
    longjmp(((HXJpegError *)cinfo->err)->recovery, 1);
}

void jpg_HXsilent(j_common_ptr) {}

} // namespace

jpeg_error_mgr *HXC_jpegerrors(HXJpegError &err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jpg_HXerr_exit;
    err.pub.output_message = jpg_HXsilent;
    return &err.pub;
}

void HXC_jpegsettings(j_compress_ptr c, uint4 width, uint4 height, uint2 quality, bool direct)
{
    c->image_width = width;
    c->image_height = height;
    c->input_components = 3;
    c->in_color_space = JCS_RGB;
#ifdef JCS_EXTENSIONS
    if (direct) {
        c->input_components = 4;
        c->in_color_space = JCS_EXT_BGRX;
    }
#else
    (void)direct;
#endif
    jpeg_set_defaults(c);
    jpeg_set_quality(c, quality > 100 ? 100 : quality, TRUE);
}

namespace {

// The source: the whole block at once; past its end the data ends with an end marker, as
// a damaged file then decodes to what came before.
const JOCTET fakeeoi[2] = {0xFF, JPEG_EOI};

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    cinfo->src->next_input_byte = fakeeoi;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long n)
{
    if (n <= 0)
        return;
    while ((size_t)n > cinfo->src->bytes_in_buffer) {
        n -= (long)cinfo->src->bytes_in_buffer;
        fill_input_buffer(cinfo);
    }
    cinfo->src->next_input_byte += n;
    cinfo->src->bytes_in_buffer -= (size_t)n;
}

void term_source(j_decompress_ptr) {}

void jpg_HXsetsource(j_decompress_ptr cinfo, jpeg_source_mgr &src, const uint1 *bytes, size_t length)
{
    src.init_source = init_source;
    src.fill_input_buffer = fill_input_buffer;
    src.skip_input_data = skip_input_data;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = term_source;
    src.next_input_byte = bytes;
    src.bytes_in_buffer = length;
    cinfo->src = &src;
}

// Rows straight into the bitmap's 0x??RRGGBB words on a little-endian host.
void jpg_HXsetoutput(j_decompress_ptr cinfo)
{
#ifdef JCS_EXTENSIONS
    cinfo->out_color_space = JCS_EXT_BGRX;
#else
    cinfo->out_color_space = JCS_RGB;
#endif
}

// A decompressor made over the bytes, its header read and its rows asked for in the
// bitmap's form; an error jumps to the caller's recovery point.
void jpg_HXopen(j_decompress_ptr cinfo, jpeg_source_mgr &src, const uint1 *bytes, size_t length)
{
    jpeg_create_decompress(cinfo);
    jpg_HXsetsource(cinfo, src, bytes, length);
    jpeg_read_header(cinfo, TRUE);
    jpg_HXsetoutput(cinfo);
}

// Bands need the library's skipping of rows and rows straight into the bitmap.
#if defined(JCS_EXTENSIONS) && defined(LIBJPEG_TURBO_VERSION_NUMBER) && LIBJPEG_TURBO_VERSION_NUMBER >= 2000000
#define JPG_BANDS 1
#endif
constexpr uint4 JPG_MAXBANDS = 4;
constexpr uint64_t JPG_BANDPIXELS = 1u << 20;
constexpr size_t JPG_BANDSTACK = 1u << 20;
// Pictures of a million pixels and more are written in bands, at most eight.
constexpr uint64_t JPG_STRIPEPIXELS = 1u << 20;
constexpr uint4 JPG_MAXSTRIPES = 8;

// The destination: a 64 KB buffer emptied into the sink, a system call for each 64 KB
// written rather than for each 4 KB.
constexpr size_t OUTBUFFER = 65536;

struct Destination {
    jpeg_destination_mgr pub;
    HXImageSink *sink;
    JOCTET buffer[OUTBUFFER];
};

void init_destination(j_compress_ptr cinfo)
{
    Destination *d = (Destination *)cinfo->dest;
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = OUTBUFFER;
}

boolean empty_output_buffer(j_compress_ptr cinfo)
{
    Destination *d = (Destination *)cinfo->dest;
    if (!d->sink->write(d->buffer, OUTBUFFER)) {
        cinfo->err->msg_code = JERR_FILE_WRITE;
        cinfo->err->error_exit((j_common_ptr)cinfo);
    }
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = OUTBUFFER;
    return TRUE;
}

void term_destination(j_compress_ptr cinfo)
{
    Destination *d = (Destination *)cinfo->dest;
    size_t n = OUTBUFFER - d->pub.free_in_buffer;
    if (n > 0 && !d->sink->write(d->buffer, (uint4)n)) {
        cinfo->err->msg_code = JERR_FILE_WRITE;
        cinfo->err->error_exit((j_common_ptr)cinfo);
    }
}

// The picture's size, the rows the decoder makes at a time and whether the file is one
// sequential scan; false when the header is not a JPEG's.
bool jpg_HXheader(const uint1 *bytes, size_t length, uint4 &w, uint4 &h, uint4 &rowgroup, bool &sequential)
{
    jpeg_decompress_struct cinfo;
    HXJpegError err;
    jpeg_source_mgr src;
    cinfo.err = HXC_jpegerrors(err);
    if (setjmp(err.recovery)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpg_HXopen(&cinfo, src, bytes, length);
    jpeg_calc_output_dimensions(&cinfo);
    w = cinfo.output_width;
    h = cinfo.output_height;
    rowgroup = (uint4)cinfo.max_v_samp_factor * DCTSIZE;
    sequential = !jpeg_has_multiple_scans(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Rows from..to of the picture, by a decompressor of their own: the rows above are
// skipped, which still reads their coded data but neither transforms nor converts them.
// Every row of the band is written: by the decoder, or as black past damaged data.
struct Band {
    const uint1 *bytes;
    size_t length;
    HXBitmap *image;
    uint4 from;
    uint4 to;
    // A share of the bitmap's fresh pages brought in before decoding, when bands run side
    // by side: the system clears each page, which takes as long as decoding a band when
    // one thread clears them all.
    char *fill;
    size_t fillsize;
    bool ok;
};

void jpg_HXdecodeband(Band &b)
{
    jpeg_decompress_struct cinfo;
    HXJpegError err;
    jpeg_source_mgr src;
    cinfo.err = HXC_jpegerrors(err);
    // Made before the recovery point: a jump back runs no destructor of what came after.
    std::vector<JSAMPLE> rgb;
    b.ok = false;
    if (b.fillsize > 0) {
        // Each band brings in its own rows: it is one of the threads side by side.
        HXSpan pages = {b.fill, b.fillsize};
        HXS_populate(&pages, 1, false);
    }
    if (setjmp(err.recovery)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpg_HXopen(&cinfo, src, b.bytes, b.length);
    jpeg_start_decompress(&cinfo);
    HXBitmap *image = b.image;
    uint4 w = image->width;
    if (cinfo.output_width != w || cinfo.output_height != image->height)
        longjmp(err.recovery, 1);
#ifdef JPG_BANDS
    if (b.from > 0 && jpeg_skip_scanlines(&cinfo, b.from) != b.from)
        longjmp(err.recovery, 1);
#else
    if (b.from > 0)
        longjmp(err.recovery, 1);
    rgb.resize((size_t)w * 3);
#endif
    while (cinfo.output_scanline < b.to) {
        uint4 y = cinfo.output_scanline;
#ifdef JCS_EXTENSIONS
        // Rows straight into the bitmap, as many at a time as the decoder gives at once.
        JSAMPROW rows[16];
        uint4 many = cinfo.rec_outbuf_height < 16 ? cinfo.rec_outbuf_height : 16;
        if (many > b.to - y)
            many = b.to - y;
        for (uint4 k = 0; k < many; k++)
            rows[k] = (JSAMPROW)HXI_row32(image, (uint2)(y + k));
        JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, many);
        if (got == 0)
            break;
        // The library sets the fourth byte to 255; the bitmap's is 0.
        for (uint4 k = 0; k < got; k++) {
            uint4 *r = HXI_row32(image, (uint2)(y + k));
            for (uint4 x = 0; x < w; x++)
                r[x] &= 0xFFFFFF;
        }
#else
        JSAMPROW rows[1] = {rgb.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) == 0)
            break;
        uint4 *row = HXI_row32(image, (uint2)y);
        for (uint4 x = 0; x < w; x++)
            row[x] = (uint4)rgb[3 * x] << 16 | (uint4)rgb[3 * x + 1] << 8 | rgb[3 * x + 2];
#endif
    }
    for (uint4 y = cinfo.output_scanline; y < b.to; y++)
        memset(HXI_row32(image, (uint2)y), 0, (size_t)w * 4);
    // The last band reads the file to its end, as a whole decoding does; the rows below
    // any other band are not wanted.
    if (b.to == image->height)
        jpeg_finish_decompress(&cinfo);
    else
        jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    b.ok = true;
}

void *jpg_HXbandthread(void *band)
{
    jpg_HXdecodeband(*(Band *)band);
    return nullptr;
}

// Decodes the whole picture into image. A big sequential picture is cut into bands decoded
// side by side, each by a decompressor of its own: a band skips the coded data above it,
// which costs about 0.3 of decoding it, so each band is shorter than the one above and
// all end at about the same time. A progressive file decodes all its data before the first
// row, so it is one band. The rows of a band begin at a multiple of the decoder's row
// group, where skipping stops without decoding part of a group.
bool jpg_HXdecodebands(const uint1 *bytes, size_t length, HXBitmap *image, uint4 rowgroup, bool sequential)
{
    uint4 h = image->height;
    uint4 n = 1;
#ifdef JPG_BANDS
    if (sequential && (uint64_t)image->width * h >= JPG_BANDPIXELS && rowgroup > 0) {
        n = HXS_processors(JPG_MAXBANDS);
        if (n > h / rowgroup)
            n = h / rowgroup;
    }
#else
    (void)rowgroup;
    (void)sequential;
#endif
    if (n <= 1) {
        Band whole = {bytes, length, image, 0, h, nullptr, 0, false};
        jpg_HXdecodeband(whole);
        return whole.ok;
    }
    Band bands[JPG_MAXBANDS];
    // Skipping a row costs about 0.3 of decoding it (measured with the bands running side
    // by side): with band k ending at row e(k), equal times give
    // e(k) = e(0) * (1 - q^(k+1)) / (1 - q) for q = 1 - 0.3.
    const double q = 1.0 - 0.3;
    double all = 1.0, part = 1.0;
    for (uint4 k = 0; k < n; k++)
        all *= q;
    uint4 from = 0;
    size_t total = (size_t)image->bytes_per_line * h;
    for (uint4 k = 0; k < n; k++) {
        part *= q;
        uint4 to = k + 1 == n ? h : (uint4)(h * (1.0 - part) / (1.0 - all)) / rowgroup * rowgroup;
        if (to < from)
            to = from;
        size_t fill = total / n * k;
        size_t fillsize = k + 1 == n ? total - fill : total / n;
        bands[k] = {bytes, length, image, from, to, image->data + fill, fillsize, true};
        from = to;
    }
    // A band without rows is not decoded.
    void *run[JPG_MAXBANDS];
    uint4 running = 0;
    for (uint4 k = 0; k < n; k++)
        if (bands[k].to > bands[k].from)
            run[running++] = &bands[k];
    HXS_runbands(jpg_HXbandthread, run, running, JPG_BANDSTACK);
    bool ok = true;
    for (uint4 k = 0; k < n; k++)
        ok = ok && bands[k].ok;
    return ok;
}

HXCodecMatch recognise(const uint1 *head, size_t n)
{
    return n >= 2 && head[0] == 0xFF && head[1] == 0xD8 ? HXC_YES : HXC_NO;
}

bool decode(const uint1 *bytes, size_t length, HXPicture &picture, const HXCodecOptions &)
{
    uint4 w, h, rowgroup;
    bool sequential;
    HXBitmap *image = nullptr;
    if (jpg_HXheader(bytes, length, w, h, rowgroup, sequential) && w != 0 && h != 0 && w <= 0xFFFF
        && h <= 0xFFFF && (uint64_t)w * h <= HXI_MAX_PIXELS)
        image = HXI_newbitmap(32, (uint2)w, (uint2)h, false);
    if (image == nullptr || !jpg_HXdecodebands(bytes, length, image, rowgroup, sequential)) {
        HXI_freebitmap(image);
        fprintf(stderr, "JPEG: not recognized as a JPEG file\n");
        return false;
    }
    picture.pixwidth = (uint2)w;
    picture.pixheight = (uint2)h;
    picture.setsingle(image);
    return true;
}

uint4 encode(HXPicture &picture, HXBitmap *bitmap, HXImageSink &sink, HXCodecOptions &options)
{
    uint2 quality = options.quality;
    jpeg_compress_struct cinfo;
    HXJpegError err;
    Destination dest;
    dest.sink = &sink;
    dest.pub.init_destination = init_destination;
    dest.pub.empty_output_buffer = empty_output_buffer;
    dest.pub.term_destination = term_destination;
    cinfo.err = HXC_jpegerrors(err);
    uint4 start = sink.written();
    bool truecolor = options.truecolor;
#ifdef JCS_EXTENSIONS
    // True-colour rows go to the library as they are: 0x??RRGGBB words are B, G, R and an
    // ignored byte on a little-endian host.
    bool direct = truecolor;
#else
    bool direct = false;
#endif
#ifdef JCS_EXTENSIONS
    // A big picture is compressed in bands side by side, into the same bytes.
    if (direct && (uint64_t)bitmap->width * bitmap->height >= JPG_STRIPEPIXELS) {
        uint4 n = HXS_processors(JPG_MAXSTRIPES);
        if (n > 1 && HXC_jpegstripes(bitmap, quality, n, sink))
            return sink.ok() ? sink.written() - start : 0;
    }
#endif
    std::vector<JSAMPLE> rgb(direct ? 0 : (size_t)bitmap->width * 3);
    if (setjmp(err.recovery)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.pub;
    HXC_jpegsettings(&cinfo, bitmap->width, bitmap->height, quality, direct);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        uint2 y = (uint2)cinfo.next_scanline;
        JSAMPROW rows[16];
        JDIMENSION many = 1;
        if (direct) {
            many = cinfo.image_height - y < 16 ? cinfo.image_height - y : 16;
            for (JDIMENSION k = 0; k < many; k++)
                rows[k] = (JSAMPROW)HXI_row32(bitmap, (uint2)(y + k));
        } else {
            const uint4 *row = HXI_row32(bitmap, y);
            for (uint4 x = 0; x < bitmap->width; x++) {
                uint4 p = truecolor ? row[x] : picture.colorrgb(row[x]);
                rgb[3 * x] = (JSAMPLE)(p >> 16);
                rgb[3 * x + 1] = (JSAMPLE)(p >> 8);
                rgb[3 * x + 2] = (JSAMPLE)p;
            }
            rows[0] = rgb.data();
        }
        if (jpeg_write_scanlines(&cinfo, rows, many) == 0)
            longjmp(err.recovery, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return sink.ok() ? sink.written() - start : 0;
}

// The first frame header: segments after the start marker until a start of frame (C0-CF
// but C4, C8, CC).
bool size(const uint1 *f, size_t n, uint2 &w, uint2 &h)
{
    size_t at = 2;
    while (at + 4 <= n) {
        if (f[at] != 0xFF)
            return false;
        uint1 m = f[at + 1];
        if (m == 0xFF) {
            at++;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            at += 2;
            continue;
        }
        size_t len = (size_t)f[at + 2] << 8 | f[at + 3];
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (at + 9 > n)
                return false;
            h = (uint2)(f[at + 5] << 8 | f[at + 6]);
            w = (uint2)(f[at + 7] << 8 | f[at + 8]);
            return true;
        }
        if (len < 2)
            return false;
        at += 2 + len;
    }
    return false;
}

} // namespace

const HXCodec HXC_jpeg = {"jpeg", HXC_PICTURE, HXC_PAINT_JPEG, recognise, decode,
                          encode, nullptr, nullptr, size};
