// GIF files from outside: the kept bytes decoded into frames. Logical screens of more
// than a quarter of a million pixels are left out: they only cost time here (each frame
// is a whole screen, so a few kilobytes of frames made seconds of work), and their
// refusal past the pixel limit is a unit test.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 10 && (uint4)(data[6] | data[7] << 8) * (uint4)(data[8] | data[9] << 8) > (1u << 18))
        return 0;
    fuzz::decodekept(data, size, HXI_GIF);
    return 0;
}
