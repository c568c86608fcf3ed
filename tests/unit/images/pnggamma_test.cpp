// PNG gamma: samples read are corrected from the file's gamma (0.45 when it has none) to
// the screen gamma, and a written file declares 1 / the screen gamma. The files are made
// here with libpng's writer; the values wanted are worked out from the gamma rule itself.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "foundation/HXGlobals.h"
#include "images/HXImagedata.h"

namespace {

void collect(png_structp png, png_bytep bytes, png_size_t n)
{
    auto *out = (std::vector<uint1> *)png_get_io_ptr(png);
    out->insert(out->end(), bytes, bytes + n);
}

void noflush(png_structp) {}

// A one-row PNG of the samples (3 a pixel for RGB, 4 for RGBA, 1 for grey and palette);
// filegamma 0: no gAMA chunk.
std::vector<uint1> makepng(int type, const std::vector<uint1> &samples, double filegamma,
                           const std::vector<png_color> &palette = {})
{
    std::vector<uint1> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test file";
        return {};
    }
    int channels = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    png_uint_32 width = (png_uint_32)(samples.size() / channels);
    png_set_write_fn(png, &out, collect, noflush);
    png_set_IHDR(png, info, width, 1, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (filegamma > 0)
        png_set_gAMA(png, info, filegamma);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), (int)palette.size());
    png_write_info(png, info);
    std::vector<uint1> row = samples;
    png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The gamma rule: a sample v of a file of gamma g shown on a screen of gamma s.
int corrected(int v, double g, double s)
{
    double exponent = 1 / (g * s);
    if (std::fabs(exponent - 1) < 0.05)  // the library leaves a correction this small out
        return v;
    return (int)std::floor(255 * std::pow(v / 255.0, exponent) + 0.5);
}

class ScreenGamma : public ::testing::Test {
protected:
    real8 saved = HXgamma;
    void TearDown() override { HXgamma = saved; }
};

struct GammaCase {
    const char *what;
    int type;
    double filegamma;   // 0: no gAMA
    double screen;
};

TEST_F(ScreenGamma, DecodedSamplesFollowFileAndScreen)
{
    const GammaCase cases[] = {
        {"rgb, linear file, default screen", PNG_COLOR_TYPE_RGB, 1.0, 2.2},
        {"rgb, no gAMA, default screen", PNG_COLOR_TYPE_RGB, 0, 2.2},
        {"rgb, no gAMA, linear screen", PNG_COLOR_TYPE_RGB, 0, 1.0},
        {"rgb, usual file, old screen", PNG_COLOR_TYPE_RGB, 1 / 2.2, 1.7},
        {"rgba, linear file", PNG_COLOR_TYPE_RGB_ALPHA, 1.0, 2.2},
        {"grey, linear file", PNG_COLOR_TYPE_GRAY, 1.0, 2.2},
        {"palette, linear file", PNG_COLOR_TYPE_PALETTE, 1.0, 2.2},
        {"palette, no gAMA, linear screen", PNG_COLOR_TYPE_PALETTE, 0, 1.0},
    };
    const int levels[] = {0, 16, 64, 128, 200, 255};
    for (const GammaCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint1> samples;
        std::vector<png_color> palette;
        for (int i = 0; i < 6; i++) {
            uint1 v = (uint1)levels[i], u = (uint1)levels[5 - i];
            switch (c.type) {
            case PNG_COLOR_TYPE_RGB:
                samples.insert(samples.end(), {v, u, v});
                break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                samples.insert(samples.end(), {v, u, v, (uint1)(i == 0 ? 255 : 100)});
                break;
            case PNG_COLOR_TYPE_GRAY:
                samples.push_back(v);
                break;
            default:
                palette.push_back({v, u, v});
                samples.push_back((uint1)i);
            }
        }
        HXImagedata image;
        image.blocks.push_back(makepng(c.type, samples, c.filegamma, palette));
        image.flags = HXI_PNG;
        HXgamma = c.screen;
        ASSERT_TRUE(image.decompress());
        const HXBitmap *b = image.frames[0].image;
        ASSERT_EQ(b->width, 6);
        double g = c.filegamma > 0 ? c.filegamma : 0.45;
        for (int i = 0; i < 6; i++) {
            uint4 p = HXI_row32(b, 0)[i];
            int r = (int)(p >> 16 & 255), gr = (int)(p >> 8 & 255), bl = (int)(p & 255);
            int v = corrected(levels[i], g, c.screen);
            int u = c.type == PNG_COLOR_TYPE_GRAY ? v : corrected(levels[5 - i], g, c.screen);
            EXPECT_NEAR(r, v, 1) << "pixel " << i;
            EXPECT_NEAR(gr, u, 1) << "pixel " << i;
            EXPECT_NEAR(bl, v, 1) << "pixel " << i;
        }
        // The alpha plane is not a colour: it stays as the file gives it.
        if (c.type == PNG_COLOR_TYPE_RGB_ALPHA) {
            ASSERT_NE(image.alphaimage, nullptr);
            EXPECT_EQ(HXI_row(image.alphaimage, 0)[0], 255);
            EXPECT_EQ(HXI_row(image.alphaimage, 0)[1], 100);
        }
    }
}

// The gAMA chunk a written PNG carries, in the format's units of 1/100000.
long writtengamma(const std::vector<uint1> &file)
{
    for (size_t i = 8; i + 12 <= file.size();) {
        size_t n = (size_t)file[i] << 24 | (size_t)file[i + 1] << 16 | (size_t)file[i + 2] << 8 | file[i + 3];
        if (memcmp(&file[i + 4], "gAMA", 4) == 0 && n == 4 && i + 12 <= file.size())
            return (long)file[i + 8] << 24 | (long)file[i + 9] << 16 | (long)file[i + 10] << 8 | file[i + 11];
        i += 12 + n;
    }
    return -1;
}

TEST_F(ScreenGamma, WrittenFileDeclaresOneOverTheScreenGamma)
{
    const struct {
        double screen;
        long declared;
    } cases[] = {{2.2, 45455}, {1.7, 58824}, {1.0, 100000}};
    for (const auto &c : cases) {
        HXgamma = c.screen;
        HXImagedata image;
        HXBitmap *b = HXI_newbitmap(32, 3, 1);
        ASSERT_NE(b, nullptr);
        for (uint2 x = 0; x < 3; x++)
            HXI_row32(b, 0)[x] = 0x102030u * (x + 1);
        image.flags = HXI_TRUE_COLOR;
        std::vector<uint1> out;
        HXImageSink sink(out);
        EXPECT_GT(image.encode(HXC_png, b, sink), 0u);
        HXI_freebitmap(b);
        EXPECT_EQ(writtengamma(out), c.declared) << "screen gamma " << c.screen;
        // Read back on the same screen, the samples are the ones written.
        HXImagedata back;
        back.blocks.push_back(out);
        back.flags = HXI_PNG;
        ASSERT_TRUE(back.decompress());
        for (uint2 x = 0; x < 3; x++)
            EXPECT_EQ(HXI_row32(back.frames[0].image, 0)[x], 0x102030u * (x + 1));
    }
}

} // namespace
