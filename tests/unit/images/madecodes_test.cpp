// Files made here to reach what the shared files may not: GIFs whose LZW codes grow to 12
// bits, with a clear code when the table fills and with the table left full (a deferred
// clear), and BMPs of odd widths at every bit depth netpbm writes, in both header kinds.
// Each is checked against the independent decoder.
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "imagetest.h"

namespace {

using namespace imagetest;
using Bytes = std::vector<uint1>;

// Writes codes of a growing width least significant bit first, as GIF packs them.
struct BitWriter {
    Bytes out;
    uint4 acc = 0;
    int bits = 0;
    void put(uint4 code, int width)
    {
        acc |= code << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back((uint1)acc);
            acc >>= 8;
            bits -= 8;
        }
    }
    void flush()
    {
        if (bits > 0)
            out.push_back((uint1)acc);
        acc = 0;
        bits = 0;
    }
};

// The LZW stream of the indices, the GIF way. With clearwhenfull a clear code follows the
// 4096th entry; without, the encoder goes on with the full table and adds nothing.
Bytes lzw(const Bytes &indices, int mincode, bool clearwhenfull, int &widest)
{
    const uint4 clear = 1u << mincode, eoi = clear + 1;
    BitWriter w;
    std::map<std::pair<uint4, uint1>, uint4> table;
    uint4 next = clear + 2;
    int width = mincode + 1;
    widest = width;
    w.put(clear, width);
    uint4 prefix = indices[0];
    for (size_t i = 1; i < indices.size(); i++) {
        uint1 k = indices[i];
        auto found = table.find({prefix, k});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        w.put(prefix, width);
        if (next < 4096) {
            table[{prefix, k}] = next++;
            // The decoder, one entry behind, widens when its next code reaches the width.
            if (next > (1u << width) && width < 12)
                width++;
            widest = std::max(widest, width);
        } else if (clearwhenfull) {
            w.put(clear, width);
            table.clear();
            next = clear + 2;
            width = mincode + 1;
        }
        prefix = k;
    }
    w.put(prefix, width);
    if (next < 4096 && next == (1u << width) && width < 12)
        width++;
    w.put(eoi, width);
    w.flush();
    return w.out;
}

Bytes gif(uint2 width, uint2 height, int mincode, const Bytes &indices, bool clearwhenfull,
          int &widest)
{
    Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
    auto le16 = [&f](uint4 v) {
        f.push_back((uint1)v);
        f.push_back((uint1)(v >> 8));
    };
    le16(width);
    le16(height);
    int tablebits = mincode < 2 ? 1 : mincode;
    f.push_back((uint1)(0x80 | (tablebits - 1)));
    f.push_back(0);
    f.push_back(0);
    for (int i = 0; i < (1 << tablebits); i++) {
        f.push_back((uint1)(i * 37));
        f.push_back((uint1)(255 - i));
        f.push_back((uint1)(i * 11 + 5));
    }
    f.push_back(',');
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    f.push_back(0);
    f.push_back((uint1)mincode);
    Bytes data = lzw(indices, mincode, clearwhenfull, widest);
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t n = std::min<size_t>(255, data.size() - at);
        f.push_back((uint1)n);
        f.insert(f.end(), data.begin() + (long)at, data.begin() + (long)(at + n));
    }
    f.push_back(0);
    f.push_back(';');
    return f;
}

void writefile(const std::string &path, const Bytes &b)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char *)b.data(), (std::streamsize)b.size());
}

// Indices from a small linear generator: noise enough to fill the code table many times.
Bytes noise(size_t n, int colours, uint4 seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        b[i] = (uint1)((seed >> 16) % (uint4)colours);
    }
    return b;
}

TEST(MadeCodes, GifCodesGrowToTwelveBits)
{
    const struct {
        const char *what;
        uint2 width, height;
        int mincode, colours;
        bool clearwhenfull;
    } cases[] = {
        {"256 colours, cleared when full", 201, 150, 8, 256, true},
        {"256 colours, table left full", 201, 150, 8, 256, false},
        {"4 colours, cleared when full", 333, 211, 2, 4, true},
        {"4 colours, table left full", 333, 211, 2, 4, false},
        {"2 colours, one long row", 60000, 1, 2, 2, false},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int widest = 0;
        Bytes indices = noise((size_t)c.width * c.height, c.colours, (uint4)c.width * 7 + c.mincode);
        Bytes file = gif(c.width, c.height, c.mincode, indices, c.clearwhenfull, widest);
        ASSERT_EQ(widest, 12) << "the file does not reach 12-bit codes";
        std::string path = dir.file("made.gif");
        writefile(path, file);
        HXImagedata image;
        ASSERT_EQ(importfile(image, path), 0);
        ASSERT_TRUE(image.decompress());
        ASSERT_EQ(image.frames.size(), 1u);
        EXPECT_EQ(compare(image.frames[0], nullptr, independent(path)), "");
    }
}

// Data coding more pixels than the block holds: the block takes the first of them, with
// the string that crosses the block's end cut where it ends. The pixels expected are the
// colours of those indices in the file's table.
TEST(MadeCodes, GifDataPastTheBlock)
{
    const struct {
        const char *what;
        uint2 width, height;
        size_t coded;
        int colours;
    } cases[] = {
        {"one colour: long strings", 10, 10, 400, 1},
        {"one colour, one pixel", 1, 1, 50, 1},
        {"a cycle of three: strings of growing length", 5, 3, 300, 3},
        {"a cycle of three, 7 by 5", 7, 5, 300, 3},
        {"a cycle of three, 13 by 11", 13, 11, 2000, 3},
        {"two colours", 37, 11, 37 * 11 + 500, 2},
        {"256 colours", 64, 64, 64 * 64 * 3, 256},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes indices = noise(c.coded, c.colours, (uint4)c.coded);
        if (c.colours <= 3)
            for (size_t i = 0; i < c.coded; i++)
                indices[i] = (uint1)(i % (size_t)c.colours);
        int mincode = c.colours <= 4 ? 2 : 8, widest = 0;
        std::string path = dir.file("past.gif");
        writefile(path, gif(c.width, c.height, mincode, indices, true, widest));
        HXImagedata image;
        ASSERT_EQ(importfile(image, path), 0);
        ASSERT_TRUE(image.decompress());
        ASSERT_EQ(image.frames.size(), 1u);
        Pixels expected;
        expected.width = c.width;
        expected.height = c.height;
        for (size_t i = 0; i < (size_t)c.width * c.height; i++) {
            uint4 k = indices[i];
            expected.rgba.push_back(0xFF000000u | (k * 37 & 255) << 16 | (255 - k) << 8 | ((k * 11 + 5) & 255));
        }
        EXPECT_EQ(compare(image.frames[0], nullptr, expected), "");
    }
}

TEST(MadeCodes, BmpOfOddWidths)
{
    TempDir dir;
    for (int bits : {1, 4, 8, 24})
        for (bool os2 : {false, true})
            for (uint2 width : {1, 3, 5, 7, 9, 13, 31, 33}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + (os2 ? "OS/2" : "Windows")
                             + ", width " + std::to_string(width));
                uint2 height = 3;
                int colours = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 200 : 256;
                Bytes indices = noise((size_t)width * height, colours, width * 31u + (uint4)bits);
                std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
                Bytes file(ppm.begin(), ppm.end());
                for (size_t i = 0; i < indices.size(); i++) {
                    uint1 v = indices[i];
                    if (bits == 1)
                        file.insert(file.end(), 3, (uint1)(v ? 255 : 0));
                    else if (bits == 24)
                        file.insert(file.end(), {v, (uint1)(i * 7), (uint1)(255 - v)});
                    else
                        file.insert(file.end(), {(uint1)(v * 13), (uint1)(v * 3), (uint1)(255 - v)});
                }
                std::string in = dir.file("in.ppm"), bmp = dir.file("odd.bmp");
                writefile(in, file);
                run("ppmtobmp -bpp=" + std::to_string(bits) + (os2 ? " -os2 " : " -windows ")
                    + quote(in) + " > " + quote(bmp) + " 2>/dev/null");
                HXImagedata image;
                ASSERT_EQ(importfile(image, bmp), 0);
                ASSERT_TRUE(image.decompress());
                EXPECT_EQ(compare(image.frames[0], nullptr, independent(bmp)), "");
            }
}

} // namespace
