// The XBM reader: X bitmap files, C source of "#define NAME_width", "NAME_height" and
// optional hot-spot lines, then the bytes of the rows, leftmost pixel in the low bit.
//
// The image takes the name and, by default, a hot spot in the middle of the bitmap.
#include <cstdlib>
#include <cstring>
#include <string>

#include "codecs/HXCodec.h"
#include "foundation/HXUtil.h"
#include "system/HXLimits.h"

namespace {

uint1 reversebits(uint1 b)
{
    b = (uint1)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (uint1)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return (uint1)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

HXCodecMatch recognise(const uint1 *head, size_t n)
{
    return n >= 7 && memcmp(head, "#define", 7) == 0 ? HXC_YES : HXC_NO;
}

bool decode(const uint1 *file, size_t length, HXPicture &picture, const HXCodecOptions &)
{
    // Lines of at most 127 bytes, as the file's lines are read.
    HXCodecLines lines = {file, file + length, 127};
    std::string line;
    long width = 0, height = 0;
    bool havewidth = false;
    int2 hotx = 0, hoty = 0;
    std::string newname;
    for (;;) {
        if (!lines.next(line))
            return false;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        // Blank lines (real files have them before the bits) carry nothing.
        if (line.empty())
            continue;
        if (!havewidth && line[0] != '#')
            return false;
        size_t space = line.rfind(' '), under = line.rfind('_');
        if (space == std::string::npos || under == std::string::npos)
            return false;
        long value = strtol(line.c_str() + space + 1, nullptr, 10);
        std::string field = line.substr(under + 1);
        if (field.compare(0, 5, "width") == 0) {
            width = value;
            havewidth = true;
            hotx = (int2)(value / 2);
            size_t start = line.rfind(' ', under);
            newname = start == std::string::npos ? "" : line.substr(start + 1, under - start - 1);
        } else if (field.compare(0, 6, "height") == 0) {
            height = value;
            hoty = (int2)(value / 2);
        } else if (field.compare(0, 3, "hot") == 0 && value != -1) {
            size_t previous = under > 0 ? line.rfind('_', under - 1) : std::string::npos;
            if (previous != std::string::npos && line[previous + 1] == 'x')
                hotx = (int2)value;
            else
                hoty = (int2)value;
        } else if (field.compare(0, 3, "bit") == 0)
            break;
    }
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF
        || (uint64_t)width * height > HXI_MAX_PIXELS)
        return false;
    uint2 w = (uint2)width, h = (uint2)height;
    HXBitmap *bits = HXI_newbitmap(1, w, h);
    if (bits == nullptr)
        return false;
    uint4 rowbytes = (w + 7) / 8;
    const uint1 *p = lines.p;
    for (uint2 y = 0; y < h; y++)
        for (uint4 i = 0; i < rowbytes; i++) {
            // The next number: "0x" and hexadecimal digits, then one character skipped.
            while (p < lines.end && HXU_hexvalue((char)*p) < 0)
                p++;
            if (p >= lines.end) {
                HXI_freebitmap(bits);
                return false;
            }
            if (*p == '0' && p + 1 < lines.end && (p[1] == 'x' || p[1] == 'X'))
                p += 2;
            uint4 v = 0;
            while (p < lines.end && HXU_hexvalue((char)*p) >= 0)
                v = v << 4 | (uint4)HXU_hexvalue((char)*p++);
            if (p < lines.end)
                p++;
            HXI_row(bits, y)[i] = reversebits((uint1)v);
        }
    // Bits past the width are not pixels.
    if ((w & 7) != 0)
        for (uint2 y = 0; y < h; y++)
            HXI_row(bits, y)[rowbytes - 1] &= (uint1)(0xFF << (8 - (w & 7)));
    picture.pixwidth = w;
    picture.pixheight = h;
    picture.xhot = hotx;
    picture.yhot = hoty;
    picture.name = newname;
    HXI_freebitmap(picture.maskimage);
    picture.frames.push_back({bits, nullptr, 1});
    return true;
}

} // namespace

const HXCodec HXC_xbm = {"xbm", HXC_PICTURE, 0, recognise, decode,
                         nullptr, nullptr, nullptr, nullptr};
