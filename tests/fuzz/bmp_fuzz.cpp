// BMP files from outside: read into the stored form and decoded again.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HXImagedata image;
    if (image.readpixels(HXC_bmp, data, (uint4)size) == 0)
        fuzz::redecode(image);
    return 0;
}
