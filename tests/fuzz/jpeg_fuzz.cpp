// JPEG files from outside: the kept bytes decoded into frames.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::decodekept(data, size, HXI_JPEG);
    return 0;
}
