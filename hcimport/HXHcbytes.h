// A bounded view of the bytes of a HyperCard file: a block, a record or a resource.
//
// HyperCard files are big-endian. Every read names its offset from the start of the view
// and answers 0 for any byte past its end, so a field that a short or damaged block lacks
// reads as zero and nothing is ever read outside the view. Where a structure's place
// matters (a record that must fit, a string), has() says whether it lies inside.
#ifndef HX_HCBYTES_H
#define HX_HCBYTES_H

#include <cstring>

#include "system/HXDefs.h"

struct HXHcbytes {
    const uint1 *data = nullptr;
    uint4 size = 0;

    HXHcbytes() = default;
    HXHcbytes(const uint1 *d, uint4 n) : data(d), size(n) {}

    // Whether the n bytes from offset lie inside the view.
    bool has(uint4 offset, uint4 n) const { return offset <= size && n <= size - offset; }
    uint1 u8(uint4 offset) const { return offset < size ? data[offset] : 0; }
    int1 s8(uint4 offset) const { return (int1)u8(offset); }
    uint2 u16(uint4 offset) const { return (uint2)(u8(offset) << 8 | u8(offset + 1)); }
    int2 s16(uint4 offset) const { return (int2)u16(offset); }
    uint4 u32(uint4 offset) const
    {
        return (uint4)u16(offset) << 16 | u16(offset + 2);
    }
    // The part [offset, offset + n) that lies inside the view.
    HXHcbytes sub(uint4 offset, uint4 n) const
    {
        if (offset >= size)
            return HXHcbytes();
        return HXHcbytes(data + offset, n < size - offset ? n : size - offset);
    }
    // The length of the NUL-terminated string at offset; a string that runs to the end of
    // the view without its NUL ends there.
    uint4 strlength(uint4 offset) const
    {
        if (offset >= size)
            return 0;
        const void *nul = memchr(data + offset, 0, size - offset);
        return nul != nullptr ? (uint4)((const uint1 *)nul - (data + offset)) : size - offset;
    }
    // Whether the four bytes at offset are the type code.
    bool istype(uint4 offset, const char *code) const
    {
        return has(offset, 4) && memcmp(data + offset, code, 4) == 0;
    }
};

#endif
