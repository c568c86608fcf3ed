// Colours of images: counting a bitmap's colours into a table.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "images/HXImagedata.h"

// The caller owns the new bitmap, which is none when memory runs out. The source holds one 32-bit
// index per pixel and is left as it is.
HXBitmap *HXImagedata::indicestorgb(const HXBitmap *indices) const
{
    HXBitmap *b = HXI_newbitmap(32, indices->width, indices->height);
    if (b == nullptr)
        return nullptr;
    // The table is filled once so that a pixel costs only a look-up; an index of 256 or more has
    // no entry and becomes black.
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

// Colours enter the table in the order they are first met, row by row, and pixels the mask hides
// are not counted. Visible pixels red, blue, red give red index 0 and blue index 1. The bitmap
// itself is not changed.
void HXImagedata::tallycolors(const HXBitmap *bitmap, bool setflags)
{
    const HXBitmap *mask = maskfor(bitmap);
    std::unordered_map<uint4, uint4> seen;
    std::vector<uint4> order;
    bool truecolor = false;
    for (uint2 y = 0; y < bitmap->height && !truecolor; y++) {
        const uint4 *row = HXI_row32(bitmap, y);
        // No 24-bit pixel can equal this start value, so the first visible pixel of a row always
        // reaches the set.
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
                // 256 colours still fit the table; the 257th ends both loops and leaves the table
                // empty.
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
        // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x80 becomes
        // 0x8080 and 0xFF becomes 0xFFFF.
        c.red = (uint2)((p >> 16 & 255) * 257);
        c.green = (uint2)((p >> 8 & 255) * 257);
        c.blue = (uint2)((p & 255) * 257);
        colors.push_back(c);
    }
    if (setflags) {
        // One low bit is set per colour, for seven at most: 3 colours give 7, and 7 or more give
        // 127.
        size_t n = colors.size() < 7 ? colors.size() : 7;
        colorslots = (uint2)((1u << n) - 1);
    }
}

// Each pixel is read before its index is written, so dest may be bitmap itself, as in countcolors.
// Hidden pixels and colours not in the table get index 0.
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

// Hidden pixels take the first visible colour, so they add none to the table; with every pixel
// hidden that is black. Pictures of more than 256 visible colours stay unchanged.
void HXImagedata::hidemasked(HXBitmap *pixels, const HXBitmap *mask)
{
    if (mask == nullptr || mask->width != pixels->width || mask->height != pixels->height)
        return;
    HXImagedata count;
    count.maskimage = const_cast<HXBitmap *>(mask);
    count.tallycolors(pixels, false);
    // The mask is only borrowed, so it is detached before either return and count does not end
    // while holding the caller's bitmap.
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

// Hidden pixels become 0, with the mask read a byte at a time so that fully visible groups of
// eight are skipped.
void HXImagedata::clearhidden(HXBitmap *pixels, const HXBitmap *mask)
{
    if (pixels == nullptr || mask == nullptr || pixels->bits_per_pixel != 32
        || mask->width != pixels->width || mask->height != pixels->height)
        return;
    for (uint2 y = 0; y < pixels->height; y++) {
        const uint1 *bits = HXI_row(mask, y);
        uint4 *row = HXI_row32(pixels, y);
        for (uint4 x = 0; x < pixels->width; x += 8) {
            uint1 b = bits[x >> 3];
            if (b == 0xFF)
                continue;
            // The width check matters in the last group: at width 10 the second mask byte covers
            // only pixels 8 and 9.
            for (uint4 k = x; k < x + 8 && k < pixels->width; k++)
                if (!(b & 0x80 >> (k & 7)))
                    row[k] = 0;
        }
    }
}

// Converts in place: the pixels end as 24-bit colours or as table indices, and HXI_TRUE_COLOR
// tells which. The tally must come first, because toindices looks colours up in the table it
// builds.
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
