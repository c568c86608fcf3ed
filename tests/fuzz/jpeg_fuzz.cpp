// JPEG files from outside: the kept bytes decoded into frames. A header that declares a
// big picture is left out: decoding it from a few bytes spends seconds on empty rows,
// which the fuzzer then keeps finding, and teaches it nothing.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzz::smallpicture(data, size, HXI_JPEG))
        fuzz::decodekept(data, size, HXI_JPEG);
    return 0;
}
