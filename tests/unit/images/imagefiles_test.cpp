// Import of real image files: every file of shared/testdata/images imports or is refused
// as the formats say, and the pixels of each one imported equal what an independent
// decoder (PIL, netpbm, djpeg, giflib) gives, frame by frame.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "imagetest.h"

using namespace imagetest;

namespace {

struct FileCase {
    const char *path;
    bool imports;
    int frames;      // frames to compare; 0: the file is kept but not compared
    int tolerance;   // per colour component
};

const FileCase files[] = {
    // made/: small files from independent encoders, one per path of the readers.
    {"made/anim-disposal.gif", true, 4, 0},
    {"made/base-plain.gif", true, 1, 0},
    {"made/base-interlaced.gif", true, 1, 0},
    {"made/offset-block.gif", true, 1, 0},
    {"made/base12.xpm", true, 1, 0},
    {"made/mono-and-colour.xpm", true, 1, 0},
    {"made/bmp1.bmp", true, 1, 0},
    {"made/bmp1-inverted.bmp", true, 1, 0},
    {"made/bmp4.bmp", true, 1, 0},
    {"made/bmp8.bmp", true, 1, 0},
    {"made/bmp8-os2.bmp", true, 1, 0},
    {"made/bmp24.bmp", true, 1, 0},
    {"made/bmp24-os2.bmp", true, 1, 0},
    {"made/bmp24-2x2.bmp", true, 1, 0},
    {"made/bmp24-hotspot.bmp", true, 1, 0},
    {"made/bmp8-rle.bmp", false, 0, 0},
    {"made/p1-plain.pbm", true, 1, 0},
    {"made/p1-comment.pbm", true, 1, 0},
    {"made/p4-raw.pbm", true, 1, 0},
    {"made/p2-plain.pgm", true, 1, 0},
    {"made/p2-maxval15.pgm", true, 1, 0},
    {"made/p5-raw.pgm", true, 1, 0},
    {"made/p5-maxval15.pgm", true, 1, 0},
    {"made/p3-plain.ppm", true, 1, 0},
    {"made/p6-raw.ppm", true, 1, 0},
    // value * 255 / 100 is cut where other decoders round.
    {"made/p6-maxval100.ppm", true, 1, 1},
    {"made/grey4.png", true, 1, 0},
    {"made/palette-trns.png", true, 1, 0},
    {"made/rgb16.png", true, 1, 0},
    {"made/rgba-binary-alpha.png", true, 1, 0},
    {"made/grey.jpg", true, 1, 0},
    {"made/teapot-progressive.jpg", true, 1, 0},
    // python/: one picture in many formats.
    {"python/python.gif", true, 1, 0},
    {"python/python.png", true, 1, 0},
    {"python/python.jpg", true, 1, 0},
    {"python/python-raw.jpg", true, 1, 0},
    {"python/python.pbm", true, 1, 0},
    {"python/python.pgm", true, 1, 0},
    {"python/python.ppm", true, 1, 0},
    {"python/python.xbm", true, 1, 0},
    {"python/python.bmp", false, 0, 0},
    {"python/python.tiff", false, 0, 0},
    {"python/python.webp", false, 0, 0},
    {"python/python.ras", false, 0, 0},
    {"python/python.sgi", false, 0, 0},
    {"python/python.exr", false, 0, 0},
    {"sdl2/sample.bmp", true, 1, 0},
    {"sdl2/icon.bmp", true, 1, 0},
    {"sdl2/button.bmp", false, 0, 0},
    {"sdl2/axis.bmp", false, 0, 0},
    {"libpng/pngtest.png", true, 1, 0},
    {"tk/earthris.gif", true, 1, 0},
    {"tk/tcllogo.gif", true, 1, 0},
    {"tk/logoMed.gif", true, 1, 0},
    {"tk/pwrdLogo100.gif", true, 1, 0},
    {"tk/tai-ku.gif", true, 1, 0},
    {"tk/teapot.ppm", true, 1, 0},
    {"tk/ouster.png", true, 1, 0},
    {"tk/earthmenu.png", true, 1, 0},
    {"tk/flagup.xbm", true, 1, 0},
    {"tk/flagdown.xbm", true, 1, 0},
    {"tk/letters.xbm", true, 1, 0},
    {"tk/noletter.xbm", true, 1, 0},
    {"tk/gray25.xbm", true, 1, 0},
    {"tk/pattern.xbm", true, 1, 0},
    {"xbitmaps/calculator.xbm", true, 1, 0},
    {"xbitmaps/cntr_ptr.xbm", true, 1, 0},
    {"xbitmaps/escherknot.xbm", true, 1, 0},
    {"xbitmaps/left_ptr.xbm", true, 1, 0},
    {"xbitmaps/mensetmanus.xbm", true, 1, 0},
    {"xbitmaps/plaid.xbm", true, 1, 0},
    {"xbitmaps/sipb.xbm", true, 1, 0},
    {"xbitmaps/star.xbm", true, 1, 0},
    {"xbitmaps/stipple.xbm", true, 1, 0},
    {"xbitmaps/vlines3.xbm", true, 1, 0},
    {"xbitmaps/weird_size.xbm", true, 1, 0},
    {"xbitmaps/woman.xbm", true, 1, 0},
    {"xbitmaps/xlogo11.xbm", true, 1, 0},
    {"xbitmaps/xlogo64.xbm", true, 1, 0},
    {"xpm/xterm_32x32.xpm", true, 1, 0},
    {"xpm/xterm-color_32x32.xpm", true, 1, 0},
    {"xpm/filled-xterm_32x32.xpm", true, 1, 0},
    {"xpm/mini.xterm_48x48.xpm", true, 1, 0},
};

class ImageFiles : public ::testing::TestWithParam<FileCase> {};

// Each frame as the independent decoder shows it. Files the engine keeps byte for byte
// (GIF, PNG, JPEG) are decoded from the kept bytes; the others from the stored form,
// so their path through compress and decompress is checked too.
TEST_P(ImageFiles, ImportAndDecode)
{
    const FileCase &c = GetParam();
    HXImagedata image;
    std::string path = shared(c.path);
    int stat = importfile(image, path);
    ASSERT_NE(stat, -1) << "missing " << path;
    ASSERT_EQ(stat, c.imports ? 0 : 2) << c.path;
    if (!c.imports) {
        EXPECT_TRUE(image.blocks.empty());
        EXPECT_TRUE(image.name.empty());
        return;
    }
    uint4 kind = image.getcompression();
    if (kind == HXI_GIF || kind == HXI_PNG || kind == HXI_JPEG) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint1> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(image.blocks.size(), 1u);
        EXPECT_EQ(image.blocks[0], bytes) << "kept bytes differ from the file";
    } else
        EXPECT_EQ(kind, (uint4)HXI_RLE);
    ASSERT_TRUE(image.decompress()) << c.path;
    ASSERT_EQ((int)image.frames.size(), c.frames) << c.path;
    EXPECT_EQ(image.rect.width, image.pixwidth);
    EXPECT_EQ(image.rect.height, image.pixheight);
    for (int f = 0; f < c.frames; f++) {
        Pixels want = independent(path, f);
        EXPECT_EQ(compare(image.frames[f], f == 0 ? image.alphaimage : nullptr, want, c.tolerance), "")
            << c.path << " frame " << f;
    }
}

std::string casename(const ::testing::TestParamInfo<FileCase> &info)
{
    std::string name = info.param.path;
    for (char &ch : name)
        if (!isalnum((unsigned char)ch))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shared, ImageFiles, ::testing::ValuesIn(files), casename);

// Every GIF of the shared files, the ones the table above does not name too, has a frame
// for each of its blocks as giftext counts them, and each frame is the canvas the format's
// disposal rules make of the blocks that giftopnm decodes.
TEST(SharedGIFs, EveryFrameIsTheCoalescedCanvas)
{
    std::vector<std::string> gifs;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(shared("")))
        if (entry.is_regular_file() && entry.path().extension() == ".gif")
            gifs.push_back(entry.path().string());
    std::sort(gifs.begin(), gifs.end());
    ASSERT_GE(gifs.size(), 10u) << "the shared GIFs are missing";
    for (const std::string &path : gifs) {
        int blocks = std::stoi(run("giftext " + quote(path) + " | grep -c '^Image #'"));
        HXImagedata image;
        ASSERT_EQ(importfile(image, path), 0) << path;
        ASSERT_TRUE(image.decompress()) << path;
        ASSERT_EQ((int)image.frames.size(), blocks) << path;
        std::vector<Pixels> want = independentframes(path);
        ASSERT_EQ((int)want.size(), blocks) << path;
        for (int f = 0; f < blocks; f++)
            EXPECT_EQ(compare(image.frames[f], nullptr, want[f]), "") << path << " frame " << f;
    }
}

} // namespace
