// The BMP reader: uncompressed Windows (40-byte header) and OS/2 (12-byte header) files of
// 1, 4, 8, 16 and 24 bits.
//
// The file must be exactly what its header computes: the bits begin right after the colour
// table and the rows fill the file to its computed length. Compressed files, other header
// sizes and bit counts the rows are not read for fail that check.
#include <cstring>

#include "codecs/HXCodec.h"
#include "system/HXLimits.h"

namespace {

enum { BMP_WINDOWS = 1, BMP_OS2 = 2 };

inline uint4 le16(const uint1 *p) { return (uint4)p[0] | (uint4)p[1] << 8; }
inline uint4 le32(const uint1 *p) { return le16(p) | le16(p + 2) << 16; }

uint4 BMPlenfileheader(int kind) { return kind != 0 ? 14 : 0; }
uint4 BMPleninfoheader(int kind) { return kind == BMP_WINDOWS ? 40 : kind == BMP_OS2 ? 12 : 0; }

uint64_t BMPlenrgbtable(int kind, uint4 bits, uint4 used)
{
    if (bits == 24 || kind == 0)
        return 0;
    uint64_t n = used != 0 ? used : bits >= 32 ? 0 : (uint64_t)1 << bits;
    return n * (kind == BMP_WINDOWS ? 4 : 3);
}

uint64_t BMPlenline(uint4 bits, uint4 width) { return ((uint64_t)width * bits + 31) / 32 * 4; }

uint64_t BMPoffbits(int kind, uint4 bits, uint4 used)
{
    return BMPlenfileheader(kind) + BMPleninfoheader(kind) + BMPlenrgbtable(kind, bits, used);
}

uint64_t BMPlenfile(int kind, uint4 bits, uint4 used, uint4 width, uint4 height)
{
    return BMPoffbits(kind, bits, used) + (uint64_t)height * BMPlenline(bits, width);
}

HXCodecMatch recognise(const uint1 *head, size_t n)
{
    return n >= 2 && head[0] == 'B' && head[1] == 'M' ? HXC_YES : HXC_NO;
}

bool decode(const uint1 *file, size_t size, HXPicture &picture, const HXCodecOptions &)
{
    uint4 length = (uint4)size;
    if (length < 18 || file[0] != 'B' || file[1] != 'M')
        return false;
    uint4 offbits = le32(file + 10), headersize = le32(file + 14);
    int kind = headersize == 40 ? BMP_WINDOWS : headersize == 12 ? BMP_OS2 : 0;
    if (kind == 0 || length < 14 + headersize)
        return false;
    const uint1 *h = file + 18;
    uint4 width, height, planes, bits, used = 0;
    if (kind == BMP_WINDOWS) {
        width = le32(h);
        height = le32(h + 4);
        planes = le16(h + 8);
        bits = le16(h + 10);
        used = le16(h + 28);
    } else {
        width = le16(h);
        height = le16(h + 2);
        planes = le16(h + 4);
        bits = le16(h + 6);
    }
    // The sizes go into 16-bit fields and the colour table into 256 entries: files that
    // need more are refused rather than cut.
    if (planes != 1 || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF
        || used > 256 || (uint64_t)width * height > HXI_MAX_PIXELS)
        return false;
    picture.xhot = (int2)le16(file + 6);
    picture.yhot = (int2)le16(file + 8);
    if (offbits != BMPoffbits(kind, bits, used))
        return false;
    // The colour table: none for 16 bits and more unless the colours used say so.
    uint4 entries = used != 0 ? used : bits < 16 ? 1u << bits : 0;
    uint4 entrysize = kind == BMP_WINDOWS ? 4 : 3;
    uint4 pos = 14 + headersize;
    if (bits != 24 && (uint64_t)entries * entrysize != BMPlenrgbtable(kind, bits, used))
        return false;
    if (bits == 24)
        entries = 0;
    if ((uint64_t)pos + (uint64_t)entries * entrysize > length)
        return false;
    uint4 table[256];
    memset(table, 0, sizeof table);
    for (uint4 i = 0; i < entries; i++, pos += entrysize)
        table[i] = (uint4)file[pos + 2] << 16 | (uint4)file[pos + 1] << 8 | file[pos];
    bool firstblue = entries > 0 && file[14 + headersize] != 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24)
        return false;
    if (BMPlenfile(kind, bits, used, width, height) > length)
        return false;
    uint2 w = (uint2)width, hh = (uint2)height;
    HXBitmap *image = HXI_newbitmap(32, w, hh);
    if (image == nullptr)
        return false;
    uint4 rowlength = (uint4)BMPlenline(bits, width);
    for (uint2 r = 0; r < hh; r++) {
        const uint1 *row = file + pos + (size_t)r * rowlength;
        uint4 *out = HXI_row32(image, (uint2)(hh - 1 - r));
        for (uint2 x = 0; x < w; x++) {
            uint4 p;
            switch (bits) {
            case 1: {
                bool on = (row[x >> 3] & (0x80 >> (x & 7))) != 0;
                p = on == firstblue ? 0x000000 : 0xFFFFFF;
                break;
            }
            case 4:
                p = table[(row[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF];
                break;
            case 8:
                p = table[row[x]];
                break;
            case 16: {
                // Indices past the 256 entries of the table read as black.
                uint4 i = le16(row + 2 * x);
                p = i < 256 ? table[i] : 0;
                break;
            }
            default:
                p = (uint4)row[3 * x + 2] << 16 | (uint4)row[3 * x + 1] << 8 | row[3 * x];
                break;
            }
            out[x] = p;
        }
    }
    picture.pixwidth = w;
    picture.pixheight = hh;
    picture.frames.push_back({image, nullptr, 1});
    return true;
}

} // namespace

const HXCodec HXC_bmp = {"bmp", HXC_PICTURE, 0, recognise, decode,
                         nullptr, nullptr, nullptr, nullptr};
