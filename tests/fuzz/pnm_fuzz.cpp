// Netpbm files from outside: an input of odd length is first read as a mask file, then
// its second half as the image, as import reads a mask beside an image.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HXImagedata image;
    if (size % 2 == 1) {
        size_t half = size / 2;
        if (image.readpixels(HXC_pnm, data, (uint4)half, true) != 0)
            return 0;
        data += half;
        size -= half;
    }
    if (image.readpixels(HXC_pnm, data, (uint4)size) == 0)
        fuzz::redecode(image);
    return 0;
}
