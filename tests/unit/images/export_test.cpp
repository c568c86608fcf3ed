// Export: the GIF, JPEG, PNG and PPM writers and the PBM mask, byte layouts where the
// formats fix them, files that independent decoders read back as the pixels written, and
// write failures that give the export's error.
#include <fstream>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "imagetest.h"

using namespace imagetest;

namespace {

typedef std::vector<uint1> Bytes;

// An own-format image of w x h with n colours (or true colour past 256), pixel i of
// colour i * 7 % n, with a mask that clears every third pixel when masked.
void makeimage(HXImagedata &image, uint2 w, uint2 h, size_t n, bool masked)
{
    std::vector<uint4> values((size_t)w * h);
    if (n > 256)
        image.flags |= HXI_TRUE_COLOR;
    else {
        image.colors.assign(n, HXColor{});
        for (size_t i = 0; i < n; i++) {
            image.colors[i].red = (uint2)((i * 53 & 255) * 257);
            image.colors[i].green = (uint2)((i * 11 & 255) * 257);
            image.colors[i].blue = (uint2)((i * 200 & 255) * 257);
        }
    }
    HXBitmap *b = HXI_newbitmap(32, w, h);
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++) {
            size_t i = (size_t)y * w + x;
            // True colour is a smooth gradient, which JPEG keeps closely.
            HXI_row32(b, y)[x] = n > 256 ? (uint4)(x * 4) << 16 | (uint4)(y * 15) << 8 | (uint4)(x + y)
                                         : (uint4)(i * 7 % n);
        }
    if (masked) {
        image.maskimage = HXI_newbitmap(1, w, h);
        for (uint2 y = 0; y < h; y++)
            for (uint2 x = 0; x < w; x++)
                HXI_setbit(image.maskimage, x, y, ((size_t)y * w + x) % 3 != 0);
    }
    ASSERT_TRUE(image.compress(b, HXI_PAINT_RLE));
    HXI_freebitmap(b);
    HXI_freebitmap(image.maskimage);
    image.pixwidth = w;
    image.pixheight = h;
}

// Exports into memory; the bytes, or none on failure.
Bytes exportbytes(HXImagedata &image, uint1 format)
{
    HXExecPoint ep;
    if (image.exportimage(nullptr, nullptr, ep, format) != 0)
        return Bytes();
    return Bytes((const uint1 *)ep.getsvalue().getstring(),
                 (const uint1 *)ep.getsvalue().getstring() + ep.getsvalue().getlength());
}

void writefile(const std::string &path, const Bytes &b)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char *)b.data(), (std::streamsize)b.size());
}

TEST(GIFWriter, Layout)
{
    // Two colours, no mask: GIF87a, packed 0x80, a 6-byte table, minimum code size 2.
    HXImagedata two;
    makeimage(two, 4, 2, 2, false);
    Bytes gif = exportbytes(two, HXI_PAINT_GIF);
    ASSERT_GE(gif.size(), 20u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
    EXPECT_EQ(gif[10], 0x80);
    EXPECT_EQ(gif[13 + 6], 0x2C);
    EXPECT_EQ(gif[13 + 6 + 10], 2);
    EXPECT_EQ(gif.back(), ';');

    // 255 colours and a mask: 256 entries, GIF89a, transparent index 255, packed 0xE7.
    HXImagedata many;
    many.colors.assign(255, HXColor{});
    HXBitmap *b = HXI_newbitmap(32, 255, 2);
    many.maskimage = HXI_newbitmap(1, 255, 2);
    for (uint2 x = 0; x < 255; x++) {
        HXI_row32(b, 0)[x] = x;
        HXI_setbit(many.maskimage, x, 0, true);
    }
    std::vector<uint1> file;
    HXImageSink sink(file);
    uint4 n = many.encode(HXC_gif, b, sink);
    EXPECT_EQ(n, file.size());
    HXI_freebitmap(b);
    gif = file;
    ASSERT_GE(gif.size(), 13u + 768 + 8);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(gif[10], 0xE7);
    EXPECT_EQ(Bytes(gif.begin() + 13 + 768, gif.begin() + 13 + 768 + 8),
              (Bytes{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0xFF, 0x00}));

    // One colour, 1 x 1: the 3-bit codes clear, 0 and end in one sub-block.
    HXImagedata one;
    makeimage(one, 1, 1, 1, false);
    gif = exportbytes(one, HXI_PAINT_GIF);
    ASSERT_EQ(gif.size(), 13u + 6 + 10 + 1 + 4 + 1);
    EXPECT_EQ(Bytes(gif.end() - 6, gif.end()), (Bytes{0x02, 0x02, 0x44, 0x01, 0x00, 0x3B}));
}

struct RoundTrip {
    uint1 format;
    const char *suffix;
    size_t colors;
    bool masked;
    int tolerance;
    // Tall enough for the PPM writer's rows to go out in several pieces.
    uint2 width = 61, height = 17;
};

// What is exported reads back, through this engine and through an independent decoder, as
// the pixels that were exported (JPEG within its quality; its mask is not written).
TEST(Export, RoundTrips)
{
    const RoundTrip cases[] = {
        {HXI_PAINT_GIF, "gif", 2, false, 0},
        {HXI_PAINT_GIF, "gif", 200, true, 0},
        {HXI_PAINT_GIF, "gif", 256, true, 0},
        {HXI_PAINT_PNG, "png", 2, true, 0},
        {HXI_PAINT_PNG, "png", 256, true, 0},
        {HXI_PAINT_PNG, "png", 1000, true, 0},
        {HXI_PAINT_PNG, "png", 1000, false, 0},
        {HXI_EXPORT_PPM, "ppm", 30, false, 0},
        {HXI_EXPORT_PPM, "ppm", 1000, false, 0},
        {HXI_EXPORT_PPM, "ppm", 30, false, 0, 300, 250},
        {HXI_EXPORT_PPM, "ppm", 1000, false, 0, 300, 250},
        // Rows narrower than four pixels, and four pixels and three.
        {HXI_EXPORT_PPM, "ppm", 30, false, 0, 3, 4},
        {HXI_EXPORT_PPM, "ppm", 1000, false, 0, 7, 5},
        {HXI_PAINT_JPEG, "jpg", 1000, false, 40},
    };
    TempDir dir;
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + " of " + std::to_string(c.colors) + " colours");
        HXImagedata image;
        makeimage(image, c.width, c.height, c.colors, c.masked);
        ASSERT_TRUE(image.decompress());
        Bytes file = exportbytes(image, c.format);
        ASSERT_FALSE(file.empty());
        // A palette where one fits (with room for the transparent entry), RGB for an opaque
        // true-colour picture, RGBA for one with a mask.
        if (c.format == HXI_PAINT_PNG) {
            bool truecolor = c.colors > 256;
            int type = truecolor ? (c.masked ? 6 : 2) : c.masked && c.colors >= 256 ? 6 : 3;
            ASSERT_GT(file.size(), 25u);
            EXPECT_EQ(file[25], type);
        }
        std::string path = dir.file(std::string("out.") + c.suffix);
        writefile(path, file);
        HXImageFrame want;
        want.image = image.frames[0].image;
        want.mask = c.masked && c.format != HXI_PAINT_JPEG ? image.frames[0].mask : nullptr;
        HXImagedata back;
        ASSERT_EQ(importfile(back, path), 0);
        ASSERT_TRUE(back.decompress());
        // 256 colours and a mask in a GIF: the last colour joins its nearest neighbour.
        int tolerance = c.format == HXI_PAINT_GIF && c.colors == 256 ? 255 : c.tolerance;
        Pixels independentpixels = independent(path);
        EXPECT_EQ(compare(want, nullptr, independentpixels, tolerance), "");
        EXPECT_EQ(compare(back.frames[0], nullptr, independentpixels, 0), "");
    }
}

// A true-colour image exported as GIF is reduced to the palette with error diffusion: the
// average colour of a smooth area stays close.
TEST(Export, TrueColourGIF)
{
    HXImagedata image;
    HXBitmap *b = HXI_newbitmap(32, 64, 64);
    for (uint2 y = 0; y < 64; y++)
        for (uint2 x = 0; x < 64; x++)
            HXI_row32(b, y)[x] = (uint4)(x * 4) << 16 | (uint4)(y * 4) << 8 | 0x80;
    image.flags = HXI_TRUE_COLOR;
    ASSERT_TRUE(image.compress(b, HXI_PAINT_GIF));
    HXI_freebitmap(b);
    EXPECT_EQ(image.getcompression(), (uint4)HXI_GIF);
    EXPECT_EQ(image.colors.size(), 255u);
    ASSERT_TRUE(image.decompress());
    long sum[3] = {0, 0, 0};
    for (uint2 y = 0; y < 16; y++)
        for (uint2 x = 0; x < 16; x++) {
            uint4 p = HXI_row32(image.frames[0].image, y)[x];
            sum[0] += p >> 16 & 255;
            sum[1] += p >> 8 & 255;
            sum[2] += p & 255;
        }
    EXPECT_NEAR(sum[0] / 256.0, 30, 8);
    EXPECT_NEAR(sum[1] / 256.0, 30, 8);
    EXPECT_NEAR(sum[2] / 256.0, 128, 8);
}

TEST(Export, PPMAndMask)
{
    // A 2 x 1 image without a mask writes a mask of one byte 0xFF.
    HXImagedata image;
    makeimage(image, 2, 1, 2, false);
    TempDir dir;
    std::string ppm = dir.file("a.ppm"), pbm = dir.file("a.pbm");
    IO_header *stream = HXS_open(ppm.c_str(), "wb", false, false, 0);
    IO_header *mask = HXS_open(pbm.c_str(), "wb", false, false, 0);
    HXExecPoint ep;
    EXPECT_EQ(image.exportimage(stream, mask, ep, HXI_EXPORT_PPM), 0);
    (void)HXS_close(stream);
    (void)HXS_close(mask);
    std::ifstream in(pbm, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, std::string("P4\n2 1\n\xFF", 8));
    std::ifstream pin(ppm, std::ios::binary);
    std::string p6((std::istreambuf_iterator<char>(pin)), {});
    EXPECT_EQ(p6.substr(0, 11), "P6\n2 1\n255\n");
    EXPECT_EQ(p6.size(), 11u + 6);
    // The codes of formats without a writer of their own write a PPM.
    for (uint1 format : {3, 6, 8, 200})
        EXPECT_EQ(exportbytes(image, format).size(), 17u);

    // A masked image's mask file reads back, with its PPM, as a masked import.
    HXImagedata masked;
    makeimage(masked, 37, 5, 9, true);
    stream = HXS_open(ppm.c_str(), "wb", false, false, 0);
    mask = HXS_open(pbm.c_str(), "wb", false, false, 0);
    EXPECT_EQ(masked.exportimage(stream, mask, ep, HXI_EXPORT_PPM), 0);
    (void)HXS_close(stream);
    (void)HXS_close(mask);
    HXImagedata back;
    ASSERT_EQ(importfile(back, ppm, pbm.c_str()), 0);
    ASSERT_TRUE(back.decompress());
    ASSERT_TRUE(masked.decompress());
    ASSERT_NE(back.frames[0].mask, nullptr);
    for (uint2 x = 0; x < 37; x++)
        EXPECT_EQ(HXI_getbit(back.frames[0].mask, x, 2), HXI_getbit(masked.frames[0].mask, x, 2));
}

TEST(Export, JPEGLengthAndEnd)
{
    HXImagedata image;
    makeimage(image, 10, 10, 5, false);
    TempDir dir;
    std::string path = dir.file("a.jpg");
    IO_header *stream = HXS_open(path.c_str(), "wb", false, false, 0);
    HXExecPoint ep;
    ASSERT_EQ(image.exportimage(stream, nullptr, ep, HXI_PAINT_JPEG), 0);
    (void)HXS_close(stream);
    Bytes mem = exportbytes(image, HXI_PAINT_JPEG);
    std::ifstream in(path, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(mem, file);
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file.back(), 0xD9);
}

// The JPEG writer gives the library's own encoding: the bytes cjpeg makes at the same
// quality from a PPM of the same pixels, whether the rows go to the library as they are
// or through the colour table (a masked image's colours are counted, its hidden pixels
// becoming the first colour), for heights that are no multiple of the rows handed over at
// a time, and for a file that fills the writer's buffer several times over.
TEST(Export, JPEGIsTheLibrarysEncoding)
{
    const struct {
        size_t colors;
        uint2 width, height;
        bool masked;
    } cases[] = {{1000, 61, 37, false}, {1000, 40, 16, false}, {1000, 3, 1, false},
                 {5, 23, 9, false},     {5, 23, 9, true},      {200, 1, 1, false},
                 {200, 401, 203, false}};
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.colors) + " colours, " + std::to_string(c.width) + " x "
                     + std::to_string(c.height) + (c.masked ? ", masked" : ""));
        HXImagedata image;
        makeimage(image, c.width, c.height, c.colors, c.masked);
        ASSERT_TRUE(image.decompress());
        const HXImageFrame &f = image.frames[0];
        // The PPM is written here from the decoded pixels, not by the engine's writer.
        std::string head = "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
        Bytes ppm(head.begin(), head.end());
        uint4 first = HXI_row32(f.image, 0)[c.masked ? 1 : 0];
        for (uint2 y = 0; y < c.height; y++)
            for (uint2 x = 0; x < c.width; x++) {
                uint4 p = c.masked && !HXI_getbit(f.mask, x, y) ? first : HXI_row32(f.image, y)[x];
                ppm.insert(ppm.end(), {(uint1)(p >> 16), (uint1)(p >> 8), (uint1)p});
            }
        std::string path = dir.file("in.ppm");
        writefile(path, ppm);
        Bytes mine = exportbytes(image, HXI_PAINT_JPEG);
        std::string theirs
            = run("cjpeg -quality " + std::to_string(HXjpegquality) + " -baseline " + quote(path));
        EXPECT_EQ(std::string(mine.begin(), mine.end()), theirs);
    }
}

// Export reads the frame it is given where it is: in every format the frame's pixels and
// mask stay as they were, and a byte above the colour in a pixel is no part of it.
TEST(Export, LeavesTheFrameAlone)
{
    const uint1 formats[] = {HXI_PAINT_GIF, HXI_PAINT_JPEG, HXI_PAINT_PNG, HXI_EXPORT_PPM};
    for (size_t colors : {5, 1000})
        for (uint1 format : formats) {
            SCOPED_TRACE(std::to_string(colors) + " colours, format " + std::to_string(format));
            HXImagedata image;
            makeimage(image, 29, 11, colors, true);
            Bytes clean = exportbytes(image, format);
            ASSERT_FALSE(clean.empty());
            ASSERT_TRUE(image.decompress());
            HXImageFrame &f = image.frames[0];
            ASSERT_NE(f.mask, nullptr);
            for (uint2 y = 0; y < 11; y++)
                for (uint2 x = 0; x < 29; x += 2)
                    HXI_row32(f.image, y)[x] |= 0xFF000000;
            size_t size = (size_t)f.image->bytes_per_line * 11, masksize = (size_t)f.mask->bytes_per_line * 11;
            Bytes pixels(f.image->data, f.image->data + size), mask(f.mask->data, f.mask->data + masksize);
            HXExecPoint ep;
            ASSERT_EQ(image.exportimage(nullptr, nullptr, ep, format, &f), 0);
            const uint1 *got = (const uint1 *)ep.getsvalue().getstring();
            EXPECT_EQ(Bytes(got, got + ep.getsvalue().getlength()), clean);
            EXPECT_EQ(Bytes(f.image->data, f.image->data + size), pixels);
            EXPECT_EQ(Bytes(f.mask->data, f.mask->data + masksize), mask);
        }
}

// A PNG with a mask: palette plus one white, fully transparent entry.
TEST(Export, PNGPaletteWithMask)
{
    HXImagedata image;
    makeimage(image, 3, 3, 2, true);
    TempDir dir;
    std::string path = dir.file("m.png");
    writefile(path, exportbytes(image, HXI_PAINT_PNG));
    std::string out = run("/usr/bin/python3 -c \"from PIL import Image; im=Image.open('" + path
                          + "'); print(im.mode, len(im.getpalette())//3, im.getpalette()[6:9], im.info['transparency'])\"");
    EXPECT_EQ(out.substr(0, 2), "P ");
    // PIL names the one fully transparent entry by its index.
    EXPECT_EQ(out, "P 3 [255, 255, 255] 2\n");
}

// A full disk: every writer reports the failure, and nothing is left half-told.
TEST(Export, WriteFailures)
{
    for (uint1 format : {(uint1)HXI_PAINT_GIF, (uint1)HXI_PAINT_JPEG, (uint1)HXI_PAINT_PNG, HXI_EXPORT_PPM}) {
        HXImagedata image;
        makeimage(image, 300, 300, 1000, false);
        IO_header *full = HXS_open("/dev/full", "wb", false, false, 0);
        ASSERT_NE(full, nullptr);
        HXExecPoint ep;
        EXPECT_EQ(image.exportimage(full, nullptr, ep, format), 2) << (int)format;
        (void)HXS_close(full);
        IO_header *mask = HXS_open("/dev/full", "wb", false, false, 0);
        HXExecPoint ep2;
        EXPECT_EQ(image.exportimage(nullptr, mask, ep2, format), 2) << (int)format;
        (void)HXS_close(mask);
    }
    // No pixels, nothing to write.
    HXImagedata empty;
    HXExecPoint ep;
    EXPECT_EQ(empty.exportimage(nullptr, nullptr, ep, HXI_PAINT_GIF), 2);
}

// Paint compression stores the file itself, and decodes back to the pixels.
TEST(Export, PaintCompression)
{
    for (uint1 setting : {(uint1)HXI_PAINT_GIF, (uint1)HXI_PAINT_PNG, (uint1)HXI_PAINT_JPEG}) {
        HXImagedata stored;
        stored.colors.assign(12, HXColor{});
        for (uint2 i = 0; i < 12; i++) {
            stored.colors[i].red = (uint2)(i * 20 * 257);
            stored.colors[i].green = (uint2)((255 - i * 20) * 257);
            stored.colors[i].blue = (uint2)((i * 90 & 255) * 257);
        }
        HXBitmap *b = HXI_newbitmap(32, 20, 20);
        for (uint2 y = 0; y < 20; y++)
            for (uint2 x = 0; x < 20; x++)
                HXI_row32(b, y)[x] = (uint4)((x / 5 + y / 5 * 4) * 7 % 12);
        HXBitmap *want = stored.indicestorgb(b);
        ASSERT_TRUE(stored.compress(b, setting));
        HXI_freebitmap(b);
        uint4 kind = setting == HXI_PAINT_GIF ? HXI_GIF : setting == HXI_PAINT_PNG ? HXI_PNG : HXI_JPEG;
        EXPECT_EQ(stored.getcompression(), kind);
        EXPECT_TRUE(stored.maskdata.empty());
        ASSERT_TRUE(stored.decompress());
        long error = 0;
        for (uint2 y = 0; y < 20; y++)
            for (uint2 x = 0; x < 20; x++) {
                uint4 a = HXI_row32(stored.frames[0].image, y)[x], w = HXI_row32(want, y)[x];
                for (int s = 0; s < 24; s += 8)
                    error += abs((int)(a >> s & 255) - (int)(w >> s & 255));
            }
        HXI_freebitmap(want);
        // JPEG keeps the colours of these sharp-edged blocks only on average.
        if (setting == HXI_PAINT_JPEG)
            EXPECT_LT(error / (20 * 20 * 3), 25);
        else
            EXPECT_EQ(error, 0) << (int)setting;
    }
}

} // namespace
