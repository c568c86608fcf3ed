// What the image readers' fuzz targets share: one reader run over the input, and the
// stored form it made decoded again, so compress and decompress see every image a reader
// can make.
#ifndef HX_IMAGEFUZZ_H
#define HX_IMAGEFUZZ_H

#include <cstddef>
#include <cstdint>

#include "images/HXImagedata.h"

namespace fuzz {

// A kept file (GIF, PNG, JPEG) decoded, and when it decodes, exported back as a PPM.
inline void decodekept(const uint8_t *data, size_t size, uint4 kind)
{
    HXImagedata image;
    image.flags = kind;
    image.blocks.emplace_back(data, data + size);
    if (image.decompress() && image.frames[0].image->width <= 512 && image.frames[0].image->height <= 512) {
        std::vector<uint1> out;
        HXImageSink sink(out);
        HXBitmap *b = HXI_newbitmap(32, image.frames[0].image->width, image.frames[0].image->height);
        if (b != nullptr) {
            image.flags = HXI_TRUE_COLOR;
            image.encode_pbm(b, sink);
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
