// PNG files from outside: the kept bytes decoded into frames. Every chunk's CRC is made
// right before decoding: a mutated byte would otherwise fail its chunk's check, and the
// fuzzer would never reach the decoder behind it.
#include <vector>

#include <zlib.h>

#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    for (size_t at = 8; at + 12 <= file.size();) {
        size_t n = (size_t)file[at] << 24 | (size_t)file[at + 1] << 16 | (size_t)file[at + 2] << 8
                   | file[at + 3];
        if (n > file.size() - at - 12)
            break;
        uLong crc = crc32(crc32(0, nullptr, 0), &file[at + 4], (uInt)(n + 4));
        for (int i = 0; i < 4; i++)
            file[at + 8 + n + i] = (uint8_t)(crc >> (24 - 8 * i));
        at += 12 + n;
    }
    if (fuzz::smallpicture(file.data(), file.size(), HXI_PNG))
        fuzz::decodekept(file.data(), file.size(), HXI_PNG);
    return 0;
}
