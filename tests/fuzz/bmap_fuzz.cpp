// libFuzzer target for the BMAP decoder: every input is a BMAP block (its first byte picks
// the format version), whose planes are decoded, composed and stored as an image would
// be, and read back. The decoder must stay inside the block and inside each plane's room,
// every plane must have the size its rectangle gives, and the stored form must decode to
// that size.
#include <cstddef>
#include <cstdint>

#include "foundation/HXGlobals.h"
#include "hcimport/HXHcbmap.h"
#include "hcimport/HXHcimport.h"
#include "images/HXImagedata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    hc_begin("fuzz");
    HXhcstate.version = (data[0] & 1) ? 1 : 2;
    HXHcbmap b;
    (void)b.parse(HXHcbytes(data + 1, (uint4)(size - 1)));
    for (const HXHcplane *p : {b.image.get(), b.mask.get()})
        if (p != nullptr && p->bits.size() != (size_t)p->rowbytes * p->height)
            __builtin_trap();
    HXHcplane black, opaque, white;
    HXRectangle r;
    uint2 colours = b.compose(black, opaque, white, r);
    if (colours != 0 && (black.width != r.width || black.height != r.height
                         || opaque.bits.size() != black.bits.size()))
        __builtin_trap();
    // Storing and reading back is the image codecs' work: it is spent on pictures of a
    // million pixels or fewer.
    if ((uint4)r.width * r.height <= (1u << 20)) {
        HXImagedata stored;
        if (b.store(stored) != (colours != 0))
            __builtin_trap();
        if (colours != 0 && stored.decompress()
            && (stored.frames[0].image->width != r.width
                || stored.frames[0].image->height != r.height))
            __builtin_trap();
    }
    hc_end();
    return 0;
}
