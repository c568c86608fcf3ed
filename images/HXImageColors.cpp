// Colours of images: counting a bitmap's colours into a table, the shared colour cube and
// the translators from the working form to the screen's depth.
//
// The cube has 216 cells (6 levels each of red, green and blue, cell = 36r + 6g + b); a
// cell caches the screen pixel of its colour, so a true-colour image on a palette screen
// costs at most 216 colours however many images show. Error diffusion carries the whole
// error of a pixel to the next one of its row; rows start with no error and odd rows run
// right to left, unless the image says "dontdither".
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "foundation/HXUIDC.h"
#include "images/HXImagedata.h"
#include "raster/HXPixmap.h"

HXBitmap *HXI_newbitmap(uint1 depth, uint2 width, uint2 height, bool clear)
{
    uint4 bytesperline = (((uint4)width * depth + 31) / 8) & ~(uint4)3;
    uint64_t size = (uint64_t)bytesperline * height;
    if (size > HX_MAX_PIXMAP_BYTES)
        return nullptr;
    char *data = HXB_newdata((size_t)size, clear);
    if (data == nullptr)
        return nullptr;
    HXBitmap *b = new HXBitmap;
    b->width = width;
    b->height = height;
    b->format = 1;
    b->byte_order = 1;
    b->bitmap_unit = 32;
    b->bitmap_bit_order = 1;
    b->bitmap_pad = 32;
    b->depth = depth;
    b->bits_per_pixel = depth;
    b->bytes_per_line = bytesperline;
    b->data = data;
    return b;
}

void HXI_freebitmap(HXBitmap *&bitmap)
{
    if (bitmap == nullptr)
        return;
    delete[] bitmap->data;
    delete bitmap;
    bitmap = nullptr;
}

uint4 HXImagedata::colorrgb(uint4 index) const
{
    if (index >= colors.size())
        return 0;
    const HXColor &c = colors[index];
    return (uint4)(c.red >> 8) << 16 | (uint4)(c.green >> 8) << 8 | (uint4)(c.blue >> 8);
}

HXBitmap *HXImagedata::indicestorgb(const HXBitmap *indices) const
{
    HXBitmap *b = HXI_newbitmap(32, indices->width, indices->height);
    if (b == nullptr)
        return nullptr;
    std::vector<uint4> rgb(256);
    for (uint4 i = 0; i < 256; i++)
        rgb[i] = colorrgb(i);
    for (uint2 y = 0; y < indices->height; y++) {
        const uint4 *s = (const uint4 *)(indices->data + (size_t)y * indices->bytes_per_line);
        uint4 *d = HXI_row32(b, y);
        for (uint2 x = 0; x < indices->width; x++)
            d[x] = s[x] < 256 ? rgb[s[x]] : 0;
    }
    return b;
}

void HXImagedata::tallycolors(const HXBitmap *bitmap, bool setflags)
{
    const HXBitmap *mask = maskfor(bitmap);
    std::unordered_map<uint4, uint4> seen;
    std::vector<uint4> order;
    bool truecolor = false;
    for (uint2 y = 0; y < bitmap->height && !truecolor; y++) {
        const uint4 *row = HXI_row32(bitmap, y);
        uint4 last = 0xFFFFFFFF;
        for (uint2 x = 0; x < bitmap->width; x++) {
            if (mask != nullptr && !HXI_getbit(mask, x, y))
                continue;
            uint4 p = row[x] & 0xFFFFFF;
            if (p == last)
                continue;
            last = p;
            if (seen.emplace(p, (uint4)order.size()).second) {
                order.push_back(p);
                if (order.size() > 256) {
                    truecolor = true;
                    break;
                }
            }
        }
    }
    colors.clear();
    if (truecolor) {
        flags |= HXI_TRUE_COLOR;
        colorslots = 0;
        return;
    }
    flags &= ~HXI_TRUE_COLOR;
    // A mask that hides every pixel still leaves index 0 a colour, black: without one the
    // own form would hold no plane at all, and nothing could be decoded or exported.
    if (order.empty() && bitmap->width > 0 && bitmap->height > 0)
        order.push_back(0);
    for (uint4 p : order) {
        HXColor c = {};
        c.pixel = p;
        c.red = (uint2)((p >> 16 & 255) * 257);
        c.green = (uint2)((p >> 8 & 255) * 257);
        c.blue = (uint2)((p & 255) * 257);
        colors.push_back(c);
    }
    if (setflags) {
        size_t n = colors.size() < 7 ? colors.size() : 7;
        colorslots = (uint2)((1u << n) - 1);
    }
}

void HXImagedata::toindices(const HXBitmap *bitmap, HXBitmap *dest) const
{
    const HXBitmap *mask = maskfor(bitmap);
    std::unordered_map<uint4, uint4> index;
    for (size_t i = 0; i < colors.size(); i++)
        index.emplace(colors[i].pixel, (uint4)i);
    for (uint2 y = 0; y < bitmap->height; y++) {
        const uint4 *row = HXI_row32(bitmap, y);
        uint4 *out = HXI_row32(dest, y);
        // Runs of one colour are common: a run costs one look-up.
        uint4 last = 0xFFFFFFFF, lastindex = 0;
        for (uint2 x = 0; x < bitmap->width; x++) {
            if (mask != nullptr && !HXI_getbit(mask, x, y)) {
                out[x] = 0;
                continue;
            }
            uint4 p = row[x] & 0xFFFFFF;
            if (p != last) {
                auto found = index.find(p);
                lastindex = found != index.end() ? found->second : 0;
                last = p;
            }
            out[x] = lastindex;
        }
    }
}

void HXImagedata::hidemasked(HXBitmap *pixels, const HXBitmap *mask)
{
    if (mask == nullptr || mask->width != pixels->width || mask->height != pixels->height)
        return;
    HXImagedata count;
    count.maskimage = const_cast<HXBitmap *>(mask);
    count.tallycolors(pixels, false);
    count.maskimage = nullptr;
    if (count.flags & HXI_TRUE_COLOR)
        return;
    uint4 hidden = count.colorrgb(0);
    for (uint2 y = 0; y < pixels->height; y++) {
        uint4 *row = HXI_row32(pixels, y);
        for (uint2 x = 0; x < pixels->width; x++)
            if (!HXI_getbit(mask, x, y))
                row[x] = hidden;
    }
}

void HXImagedata::countcolors(HXBitmap *bitmap, bool setflags)
{
    tallycolors(bitmap, setflags);
    if (flags & HXI_TRUE_COLOR) {
        for (uint2 y = 0; y < bitmap->height; y++) {
            uint4 *row = HXI_row32(bitmap, y);
            for (uint2 x = 0; x < bitmap->width; x++)
                row[x] &= 0xFFFFFF;
        }
        return;
    }
    toindices(bitmap, bitmap);
}

// The cube.

namespace {

HXColorCube *sharedcube = nullptr;
uint2 cuberefs = 0;

inline int2 level(int4 v)
{
    int4 l = (v * 5 + 128) >> 8;
    return (int2)(l < 0 ? 0 : l > 5 ? 5 : l);
}

} // namespace

HXColorCube::HXColorCube()
{
    memset(set, 0, sizeof set);
    memset(pixels, 0, sizeof pixels);
}

uint4 HXColorCube::remapcolor(HXUIDC *screen, uint4 p, int2 &rerr, int2 &gerr, int2 &berr,
                              bool dither, const std::vector<HXColor> *table)
{
    int4 r = (int4)(p >> 16 & 0xFF) + rerr;
    int4 g = (int4)(p >> 8 & 0xFF) + gerr;
    int4 b = (int4)(p & 0xFF) + berr;
    int2 rl = level(r), gl = level(g), bl = level(b);
    uint2 cell = (uint2)(36 * rl + 6 * gl + bl);
    if (dither) {
        rerr = (int2)(r - rl * 51);
        gerr = (int2)(g - gl * 51);
        berr = (int2)(b - bl * 51);
    }
    if (!set[cell]) {
        HXColor c = {};
        c.red = (uint2)(rl * 51 * 257);
        c.green = (uint2)(gl * 51 * 257);
        c.blue = (uint2)(bl * 51 * 257);
        if (table != nullptr && !table->empty()) {
            // The first entry with the smallest distance; an exact match ends the search.
            uint4 best = 0, bestd = 0xFFFFFFFF;
            for (uint4 i = 0; i < table->size(); i++) {
                const HXColor &t = (*table)[i];
                uint4 dr = (uint4)abs((int4)t.red - c.red) >> 8;
                uint4 dg = (uint4)abs((int4)t.green - c.green) >> 8;
                uint4 db = (uint4)abs((int4)t.blue - c.blue) >> 8;
                uint4 d = dr * dr + dg * dg + db * db;
                if (d < bestd) {
                    bestd = d;
                    best = i;
                    if (d == 0)
                        break;
                }
            }
            pixels[cell] = best;
        } else if (screen != nullptr) {
            screen->alloccolor(c, false);
            pixels[cell] = c.pixel;
        } else
            pixels[cell] = (uint4)(rl * 51) << 16 | (uint4)(gl * 51) << 8 | (uint4)(bl * 51);
        set[cell] = true;
    }
    return pixels[cell];
}

void HXColorCube::release(HXUIDC &screen)
{
    for (uint2 i = 0; i < 216; i++)
        if (set[i]) {
            HXColor c = {};
            c.pixel = pixels[i];
            screen.freecolor(c);
            set[i] = false;
        }
}

HXColorCube *HXColorCube::acquire()
{
    if (cuberefs++ == 0)
        sharedcube = new HXColorCube;
    return sharedcube;
}

void HXColorCube::unref(HXUIDC &screen)
{
    if (cuberefs == 0 || --cuberefs != 0)
        return;
    sharedcube->release(screen);
    delete sharedcube;
    sharedcube = nullptr;
}

uint2 HXColorCube::references() { return cuberefs; }

// Translators.

namespace {

inline void putpixel(HXBitmap *b, uint2 depth, uint2 x, uint2 y, uint4 pixel)
{
    uint1 *row = HXI_row(b, y);
    switch (depth) {
    case 4:
        // The pixel at an even x goes in the high nibble.
        if ((x & 1) == 0)
            row[x >> 1] = (uint1)((row[x >> 1] & 0x0F) | (pixel & 0xF) << 4);
        else
            row[x >> 1] = (uint1)((row[x >> 1] & 0xF0) | (pixel & 0xF));
        break;
    case 8:
        row[x] = (uint1)pixel;
        break;
    case 16:
        ((uint2 *)row)[x] = (uint2)pixel;
        break;
    case 24:
    case 32:
        ((uint4 *)row)[x] = pixel;
        break;
    default:
        break;
    }
}

} // namespace
