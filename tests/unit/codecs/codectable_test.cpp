// The table of codecs: real files are claimed by the row of their format from their first
// bytes alone, every format code finds its writer, and what a writer writes is claimed by
// its own row again, decoding to the pixels an independent decoder reads in the file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/HXCodec.h"
#include "../images/imagetest.h"

namespace {

using namespace imagetest;

// A file that will not open is only an EXPECT failure, so the caller still gets a vector, then
// empty, and must check its size before reading fixed positions. Binary mode and
// istreambuf_iterator keep every byte, whitespace and line ends included.
std::vector<uint1> readall(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint1>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stands in for a null row, so that a miss can be compared with a table entry and a failure prints
// names, not pointers.
std::string rowname(const HXCodec *c) { return c != nullptr ? c->name : "none"; }

std::string sharedsound(const std::string &name)
{
    return std::string(HX_SHARED_DATA) + "/sounds/" + name;
}

TEST(CodecTable, RealFilesAreClaimedByTheRowOfTheirFormat)
{
    const struct {
        const char *file;
        const char *row;
    } pictures[] = {
        {"tk/tcllogo.gif", "gif"},       {"tk/ouster.png", "png"},
        {"python/python-raw.jpg", "jpeg"}, {"sdl2/sample.bmp", "bmp"},
        {"tk/flagup.xbm", "xbm"},        {"made/mono-and-colour.xpm", "xpm"},
        {"python/python.pbm", "pnm"},    {"python/python.pgm", "pnm"},
        {"tk/teapot.ppm", "pnm"},
    };
    for (const auto &c : pictures) {
        std::vector<uint1> bytes = readall(shared(c.file));
        ASSERT_GE(bytes.size(), 32u) << c.file;
        // Only the first 32 bytes are offered, however long the file is; the assertion above makes
        // sure they exist.
        const HXCodec *row = HXC_recognise(HXC_PICTURE, bytes.data(), 32);
        EXPECT_EQ(rowname(row), c.row) << c.file;
        // Not each row has a size function; for one without, recognition is the whole test.
        if (row == nullptr || row->size == nullptr)
            continue;
        // A kept file's size comes from its header, as an independent decoder finds it;
        // a header cut short gives none.
        Pixels want = independent(shared(c.file));
        // Zeros to start with, so a size function that returns true without filling them in fails
        // the comparisons.
        uint2 w = 0, h = 0;
        EXPECT_TRUE(row->size(bytes.data(), bytes.size(), w, h)) << c.file;
        EXPECT_EQ(w, want.width) << c.file;
        EXPECT_EQ(h, want.height) << c.file;
        // In a GIF, for example, width and height fill bytes 6 to 9 counted from zero, so nine
        // bytes stop just before the last byte of the height.
        EXPECT_FALSE(row->size(bytes.data(), 9, w, h)) << c.file;
    }
    const struct {
        const char *file;
        const char *row;
    } sounds[] = {
        {"pluck-pcm16.wav", "wav"},   {"pluck-pcm16.aiff", "aiff"}, {"pluck-ulaw.aifc", "aiff"},
        {"pluck-pcm16.au", "au"},     {"made-ulaw-8k-mono.au", "au"},
        {"made-raw-s8.raw", "none"},  // raw samples: no row claims them
    };
    for (const auto &c : sounds) {
        std::vector<uint1> bytes = readall(sharedsound(c.file));
        // Sounds are recognised from the whole file here, while the picture lookup below is held
        // to at most 32 bytes.
        EXPECT_EQ(rowname(HXC_recognise(HXC_SOUND, bytes.data(), bytes.size())), c.row) << c.file;
        // A sound's row is not a picture's, nor the other way round.
        EXPECT_EQ(rowname(HXC_recognise(HXC_PICTURE, bytes.data(), bytes.size() < 32 ? bytes.size() : 32)),
                  "none")
            << c.file;
    }
}

TEST(CodecTable, FirstBytesOfOtherFormsAreRefusedOrUnclaimed)
{
    // Pads a mark to the 32 bytes a lookup is given. The filler is 1, not 0, so that padding
    // cannot pass for the run of zeros one case below depends on.
    auto head = [](std::string s) {
        s.resize(32, '\x01');
        return s;
    };
    // The length 14 is spelled out because the bytes contain zeros, at which a plain C string
    // would end. They are a size word, a frame 16 high and 32 wide (0x0010, 0x0020), then the
    // version 2 opcode.
    std::string pict = head(std::string("\x00\x40\x00\x00\x00\x00\x00\x10\x00\x20\x00\x11\x02\xFF", 14));
    const struct {
        std::string bytes;
        const char *row;
        HXCodecMatch match;
    } cases[] = {
        {head("GIF89a"), "gif", HXC_YES},
        {head("GIF88a"), "gif", HXC_REFUSED},     // a version the reader does not know
        {head("GIF"), "gif", HXC_REFUSED},
        {pict, "pict", HXC_YES},
        {head(std::string(8, '\0')), "pict", HXC_YES},    // a picture file's own header first
        {head("P7\n"), "none", HXC_NO},             // PAM is not read
        {head("\x59\xA6\x6A\x95"), "none", HXC_NO}, // a Sun raster
        {head("II*\0"), "none", HXC_NO},            // TIFF
    };
    for (const auto &c : cases) {
        // Starts as HXC_YES, so the refused and unclaimed cases pass only if HXC_recognise really
        // stores its answer.
        HXCodecMatch match = HXC_YES;
        const HXCodec *row = HXC_recognise(HXC_PICTURE, (const uint1 *)c.bytes.data(), c.bytes.size(), &match);
        EXPECT_EQ(rowname(row), c.row) << c.bytes.substr(0, 6);
        EXPECT_EQ(match, c.match) << c.bytes.substr(0, 6);
    }
    // Fewer bytes than a mark are never read past.
    const uint1 gi[] = {'G', 'I'};
    // The length is 2, one short of even the "GIF" that is refused above, so the answer is no row
    // at all.
    EXPECT_EQ(HXC_recognise(HXC_PICTURE, gi, sizeof gi), nullptr);
    EXPECT_EQ(HXC_recognise(HXC_SOUND, (const uint1 *)"RIFF", 4), nullptr);
}

// Each writer goes through a full circle: found by code, encodes a bitmap, has its output
// recognised as its own, then its decoder is compared with an independent one on the same bytes.
TEST(CodecTable, WritersAreFoundByTheirCodesAndWhatTheyWriteIsTheirsAgain)
{
    const struct {
        uint1 code;
        const char *row;
        const char *ext;
        int tolerance;
    } cases[] = {
        {HXC_PAINT_GIF, "gif", "gif", 0},
        {HXC_PAINT_JPEG, "jpeg", "jpg", 24},
        {HXC_EXPORT_PPM, "pnm", "ppm", 0},
        {HXC_PAINT_PNG, "png", "png", 0},
    };
    // Four colours in blocks, so that even the JPEG keeps them within its tolerance.
    const uint4 colors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // Both assertions on the writer come before the bitmap is made, so leaving early here
        // leaks nothing.
        const HXCodec *writer = HXC_writer(HXC_PICTURE, c.code);
        ASSERT_EQ(rowname(writer), c.row);
        ASSERT_NE(writer->encode, nullptr);
        HXBitmap *bitmap = HXI_newbitmap(32, 32, 16);
        // Blocks are 8 by 8 pixels, lining up with JPEG's own blocks, and each row of blocks is
        // shifted by one colour: x = 24, y = 8 gives (3 + 1) % 4 = 0, red again. Four colours also
        // fit a GIF palette, hence its tolerance of 0.
        for (uint2 y = 0; y < 16; y++)
            for (uint2 x = 0; x < 32; x++)
                HXI_row32(bitmap, y)[x] = colors[(x / 8 + y / 8) % 4];
        HXPicture picture;
        HXCodecOptions options;
        options.truecolor = true;
        options.dither = false;
        std::vector<uint1> file;
        HXImageSink sink(file);
        uint4 n = writer->encode(picture, bitmap, sink, options);
        // Everything after this works from the encoded bytes alone, so the bitmap can go before
        // the assertions that may return early.
        HXI_freebitmap(bitmap);
        // Guards the lookup below, which reads 32 bytes of the file.
        ASSERT_GT(n, 32u);
        EXPECT_EQ(n, file.size());
        EXPECT_EQ(HXC_recognise(HXC_PICTURE, file.data(), 32), writer);

        // The independent decoder takes a path, so the bytes go to disk for it, while the writer's
        // own decoder reads them from memory.
        std::string path = dir.file(std::string("out.") + c.ext);
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(file.data(), 1, file.size(), f);
        fclose(f);
        Pixels want = independent(path);
        HXPicture back;
        ASSERT_TRUE(writer->decode(file.data(), file.size(), back, HXCodecOptions()));
        ASSERT_EQ(back.frames.size(), 1u);
        EXPECT_EQ(compare(back.frames[0], back.alphaimage, want, c.tolerance), "");
        EXPECT_EQ(back.pixwidth, 32);
        EXPECT_EQ(back.pixheight, 16);
    }
    // Codes of no format written.
    for (uint1 code : {0, 1, 3, 8, 13})
        EXPECT_EQ(HXC_writer(HXC_PICTURE, code), nullptr) << (int)code;
    // These formats are read but not written, so a caller must test encode for null before using a
    // row.
    for (const HXCodec *row : {&HXC_bmp, &HXC_xbm, &HXC_xpm, &HXC_pict})
        EXPECT_EQ(row->encode, nullptr) << row->name;
}

// Sounds get the same circle as pictures, except that the parsed layout is checked, not the sample
// values.
TEST(CodecTable, SoundWritersAreFoundByTheirRecordFormatsAndReadBack)
{
    const struct {
        Sound_filekind kind;
        const char *row;
        uint2 format;
        uint2 samplesize;
    } cases[] = {
        {SK_AIFF, "aiff", SF_SIGNED, 2},
        {SK_WAVE, "wav", SF_UNSIGNED, 2},
        {SK_ULAW, "au", SF_MULAW, 1},
    };
    // A ramp of 200 sixteen-bit samples, high byte first, 400 bytes in all. It runs from -30000
    // (bytes 0x8A, 0xD0) to 199 * 300 - 30000 = 29700, so no value overflows int2.
    std::vector<uint1> samples;
    for (int i = 0; i < 200; i++) {
        int2 s = (int2)(i * 300 - 30000);
        samples.push_back((uint1)(s >> 8));
        samples.push_back((uint1)s);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        const HXCodec *writer = HXC_writer(HXC_SOUND, c.kind);
        ASSERT_EQ(rowname(writer), c.row);
        std::string file = writer->encodesound(samples.data(), (uint4)samples.size(), 2, 2, 22050);
        // encodesound is not told the kind; the row must supply its own, giving the same bytes as
        // HXSF_write with that kind.
        EXPECT_EQ(file, HXSF_write(c.kind, samples.data(), (uint4)samples.size(), 2, 2, 22050));
        const uint1 *bytes = (const uint1 *)file.data();
        EXPECT_EQ(HXC_recognise(HXC_SOUND, bytes, file.size()), writer);
        HXSoundLayout layout;
        ASSERT_TRUE(HXSF_parse(bytes, (uint4)file.size(), layout));
        EXPECT_EQ(layout.channels, 2);
        EXPECT_EQ(layout.rate, 22050);
        EXPECT_EQ(layout.format, c.format);
        EXPECT_EQ(layout.samplesize, c.samplesize);
        // Dividing by 2 turns input bytes into samples: 400 / 2 * 2 = 400 bytes for AIFF and WAVE,
        // 400 / 2 * 1 = 200 for mu-law.
        EXPECT_EQ(layout.length, samples.size() / 2 * c.samplesize);
        // The cast comes before the addition, so the sum is made in size_t. The samples must end
        // within the file.
        EXPECT_LE((size_t)layout.offset + layout.length, file.size());
    }
    // Codes are looked up within one kind of codec: the code that finds the PNG writer among
    // pictures finds nothing among sounds.
    EXPECT_EQ(HXC_writer(HXC_SOUND, HXC_PAINT_PNG), nullptr);
}

} // namespace
