// The table of codecs, the lookups over it, and what every codec shares: the sink its
// bytes go to and the picture it fills.
#include "codecs/HXCodec.h"

#include <cstring>

#include "foundation/HXIO.h"
#include "system/HXLimits.h"

namespace {

// In the order import tries them: the picture formats with a mark of their own first, a
// picture (whose header lies past the first bytes) last.
const HXCodec *const rows[] = {&HXC_gif, &HXC_png,  &HXC_jpeg, &HXC_bmp,  &HXC_xbm, &HXC_xpm,
                               &HXC_pnm, &HXC_pict, &HXC_au,   &HXC_aiff, &HXC_wav};

} // namespace

const HXCodec *HXC_recognise(HXCodecKind kind, const uint1 *head, size_t n, HXCodecMatch *match)
{
    for (const HXCodec *c : rows) {
        if (c->kind != kind)
            continue;
        HXCodecMatch m = c->recognise(head, n);
        if (m != HXC_NO) {
            if (match != nullptr)
                *match = m;
            return c;
        }
    }
    if (match != nullptr)
        *match = HXC_NO;
    return nullptr;
}

const HXCodec *HXC_writer(HXCodecKind kind, uint1 code)
{
    for (const HXCodec *c : rows)
        if (c->kind == kind && c->code == code && code != 0)
            return c;
    return nullptr;
}

const HXCodec *HXC_find(const char *name)
{
    for (const HXCodec *c : rows)
        if (strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

bool HXImageSink::write(const void *bytes, uint4 n)
{
    if (failed)
        return false;
    if (memory != nullptr) {
        if (n > HX_MAX_FILE - memory->size()) {
            failed = true;
            return false;
        }
        memory->insert(memory->end(), (const uint1 *)bytes, (const uint1 *)bytes + n);
    } else if (n != 0 && IO_write(bytes, 1, n, stream) != IO_NORMAL) {
        failed = true;
        return false;
    }
    count += n;
    return true;
}

HXPicture::~HXPicture() { freeworking(); }

void HXPicture::freeworking()
{
    for (HXImageFrame &f : frames) {
        HXI_freebitmap(f.image);
        HXI_freebitmap(f.mask);
    }
    frames.clear();
    HXI_freebitmap(maskimage);
    HXI_freebitmap(alphaimage);
}

void HXPicture::setsingle(HXBitmap *image)
{
    HXImageFrame f;
    f.image = image;
    f.mask = HXI_copybitmap(maskimage);
    frames.push_back(f);
}

uint4 HXPicture::colorrgb(uint4 index) const
{
    if (index >= colors.size())
        return 0;
    const HXColor &c = colors[index];
    return (uint4)(c.red >> 8) << 16 | (uint4)(c.green >> 8) << 8 | (uint4)(c.blue >> 8);
}
