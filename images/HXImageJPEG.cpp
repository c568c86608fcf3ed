// JPEG through libjpeg: decoding a kept file into pixels and writing pixels as a baseline
// JPEG. The library's own structure sizes and version come from its headers.
//
// The library reports errors by calling an exit routine; ours jumps back to the call's
// recovery point, so no error leaves the process or a half-made image. Warnings about
// damaged data are not printed: the pixels decoded before the damage are kept.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "images/HXImagedata.h"

namespace {

struct JPEGError {
    jpeg_error_mgr pub;
    jmp_buf recovery;
};

void jpg_HXerr_exit(j_common_ptr cinfo)
{
    longjmp(((JPEGError *)cinfo->err)->recovery, 1);
}

void jpg_HXsilent(j_common_ptr) {}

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

// The destination: a 4096-byte buffer emptied into the sink.
constexpr size_t OUTBUFFER = 4096;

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

} // namespace

bool HXImagedata::decode_jpeg()
{
    if (blocks.empty())
        return false;
    jpeg_decompress_struct cinfo;
    JPEGError err;
    jpeg_source_mgr src;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpg_HXerr_exit;
    err.pub.output_message = jpg_HXsilent;
    // Set before the jump target: the recovery point frees it.
    HXBitmap *volatile image = nullptr;
    // Made before the recovery point: a jump back runs no destructor of what came after.
    std::vector<JSAMPLE> rgb;
    if (setjmp(err.recovery)) {
        jpeg_destroy_decompress(&cinfo);
        HXBitmap *b = image;
        HXI_freebitmap(b);
        fprintf(stderr, "JPEG: not recognized as a JPEG file\n");
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpg_HXsetsource(&cinfo, src, blocks[0].data(), blocks[0].size());
    jpeg_read_header(&cinfo, TRUE);
#ifdef JCS_EXTENSIONS
    // Rows straight into the bitmap's 0x??RRGGBB words on a little-endian host.
    cinfo.out_color_space = JCS_EXT_BGRX;
#else
    cinfo.out_color_space = JCS_RGB;
#endif
    jpeg_start_decompress(&cinfo);
    uint4 w = cinfo.output_width, h = cinfo.output_height;
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF || (uint64_t)w * h > HXI_MAX_PIXELS)
        longjmp(err.recovery, 1);
    // Every row is written: by the decoder, or as black past damaged data.
    image = HXI_newbitmap(32, (uint2)w, (uint2)h, false);
    if (image == nullptr)
        longjmp(err.recovery, 1);
#ifndef JCS_EXTENSIONS
    rgb.resize((size_t)w * 3);
#endif
    while (cinfo.output_scanline < h) {
        uint2 y = (uint2)cinfo.output_scanline;
        uint4 *row = HXI_row32(image, y);
#ifdef JCS_EXTENSIONS
        // As many rows at a time as the decoder gives at once.
        JSAMPROW rows[16];
        uint4 many = cinfo.rec_outbuf_height < 16 ? cinfo.rec_outbuf_height : 16;
        if (many > h - y)
            many = h - y;
        for (uint4 k = 0; k < many; k++)
            rows[k] = (JSAMPROW)HXI_row32(image, (uint2)(y + k));
        JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, many);
        if (got == 0)
            break;
        for (uint4 k = 0; k < got; k++) {
            uint4 *r = HXI_row32(image, (uint2)(y + k));
            for (uint4 x = 0; x < w; x++)
                r[x] &= 0xFFFFFF;
        }
        (void)row;
#else
        JSAMPROW rows[1] = {rgb.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (uint4 x = 0; x < w; x++)
            row[x] = (uint4)rgb[3 * x] << 16 | (uint4)rgb[3 * x + 1] << 8 | rgb[3 * x + 2];
#endif
    }
    for (uint4 y = cinfo.output_scanline; y < h; y++)
        memset(HXI_row32(image, (uint2)y), 0, (size_t)w * 4);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    pixwidth = (uint2)w;
    pixheight = (uint2)h;
    setsingle(image);
    return true;
}

uint4 HXImagedata::encode_jpeg(const HXBitmap *bitmap, HXImageSink &sink, uint2 quality)
{
    jpeg_compress_struct cinfo;
    JPEGError err;
    Destination dest;
    dest.sink = &sink;
    dest.pub.init_destination = init_destination;
    dest.pub.empty_output_buffer = empty_output_buffer;
    dest.pub.term_destination = term_destination;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpg_HXerr_exit;
    err.pub.output_message = jpg_HXsilent;
    uint4 start = sink.written();
    bool truecolor = (flags & HXI_TRUE_COLOR) != 0;
#ifdef JCS_EXTENSIONS
    // True-colour rows go to the library as they are: 0x??RRGGBB words are B, G, R and an
    // ignored byte on a little-endian host.
    bool direct = truecolor;
#else
    bool direct = false;
#endif
    std::vector<JSAMPLE> rgb(direct ? 0 : (size_t)bitmap->width * 3);
    if (setjmp(err.recovery)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.pub;
    cinfo.image_width = bitmap->width;
    cinfo.image_height = bitmap->height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
#ifdef JCS_EXTENSIONS
    if (direct) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_BGRX;
    }
#endif
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality > 100 ? 100 : quality, TRUE);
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
                uint4 p = truecolor ? row[x] : colorrgb(row[x]);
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
