// What the image readers' fuzz targets share: one reader run over the input, and the
// stored form it made decoded again, so compress and decompress see every image a reader
// can make.
#ifndef HX_IMAGEFUZZ_H
#define HX_IMAGEFUZZ_H

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "images/HXImagedata.h"

namespace fuzz {

// The most pixels a kept file's header may declare for the targets to decode it: the
// size of the pictures decodekept exports.
constexpr uint64_t MAX_FUZZ_PIXELS = 512 * 512;

struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf back;
};

inline void jpegfailed(j_common_ptr info)
{
    longjmp(((JpegFailure *)info->err)->back, 1);
}

inline void jpegquiet(j_common_ptr, int) {}

// Whether the PNG or JPEG header of data declares at most MAX_FUZZ_PIXELS (or gives no
// size, which the decoder refuses at once).
inline bool smallpicture(const uint8_t *data, size_t size, uint4 kind)
{
    // volatile: the JPEG branch sets them between setjmp and a possible longjmp
    volatile uint64_t w = 0, h = 0;
    if (kind == HXI_PNG) {
        if (size < 24)
            return true;
        w = (uint64_t)data[16] << 24 | data[17] << 16 | data[18] << 8 | data[19];
        h = (uint64_t)data[20] << 24 | data[21] << 16 | data[22] << 8 | data[23];
    } else {
        jpeg_decompress_struct info;
        JpegFailure failure;
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = jpegfailed;
        failure.manager.emit_message = jpegquiet;
        if (setjmp(failure.back)) {
            jpeg_destroy_decompress(&info);
            return true;
        }
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, (unsigned long)size);
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            w = info.image_width;
            h = info.image_height;
        }
        jpeg_destroy_decompress(&info);
    }
    return w * h <= MAX_FUZZ_PIXELS;
}

// A kept file (GIF, PNG, JPEG) decoded, and when it decodes, exported back as a PPM.
inline void decodekept(const uint8_t *data, size_t size, uint4 kind)
{
    HXImagedata image;
    image.flags = kind;
    image.blocks.emplace_back(data, data + size);
    if (image.decompress() && (uint64_t)image.frames[0].image->width * image.frames[0].image->height <= MAX_FUZZ_PIXELS) {
        std::vector<uint1> out;
        HXImageSink sink(out);
        HXBitmap *b = HXI_newbitmap(32, image.frames[0].image->width, image.frames[0].image->height);
        if (b != nullptr) {
            image.flags = HXI_TRUE_COLOR;
            image.encode(HXC_pnm, b, sink);
            HXI_freebitmap(b);
        }
    }
}

// A decoded file's stored form decoded again.
inline void redecode(HXImagedata &image)
{
    image.freeworking();
    image.decompress();
}

} // namespace fuzz

#endif
