// The stored form of an image record from outside: the first bytes give the pixel size,
// the colour count and the flags, the rest splits into the blocks and the mask.
#include <cstring>

#include "codecs/HXRunLength.h"
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    HXImagedata image;
    image.pixwidth = (uint2)(1 + data[0] % 200);
    image.pixheight = (uint2)(1 + data[1] % 200);
    uint2 ncolors = (uint2)(data[2] | (data[3] & 1) << 8);
    if (data[3] & 2)
        image.flags |= HXI_TRUE_COLOR;
    if (data[3] & 4)
        image.flags |= HXI_EXTRA_COLOR;
    image.colors.assign(ncolors, HXColor{});
    for (uint2 i = 0; i < ncolors; i++)
        image.colors[i].red = (uint2)(i * 251);
    size_t nblocks = 1 + data[4] % 9;
    size_t masklength = data[5];
    const uint8_t *p = data + 6, *end = data + size;
    size_t each = (size_t)(end - p) / (nblocks + 1);
    for (size_t k = 0; k < nblocks; k++, p += each)
        image.blocks.emplace_back(p, p + each);
    size_t left = (size_t)(end - p);
    image.maskdata.assign(p, p + (masklength < left ? masklength : left));
    image.decompress();
    // The raw decoders over the whole input, into a destination of its first byte's size.
    std::vector<uint1> bytes(data[0] * 4u);
    HXC_rundecode(data, (uint4)size, bytes.data(), (uint4)bytes.size());
    std::vector<uint4> words(data[1]);
    HXC_truedecode(data, (uint4)size, words.data(), (uint4)words.size());
    return 0;
}
