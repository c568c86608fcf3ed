// The image record: a table of records written by the test writer, read, checked through
// the properties and written again byte for byte; the fields the writer changes for the
// image's sake; damaged records; and the pixels of a kept file read from a record.
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "images/HXImage.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/images/imagetest.h"
#include "tests/unit/objects/modeltest.h"

using namespace modeltest;

namespace {

std::string filebytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ImageRecord : public Model {
protected:
    HXImage *load(const std::string &record, const char *version = "2.4")
    {
        return loadrecord<HXImage>(record, '\x06', version);
    }
    std::string save(HXImage *i)
    {
        return saverecord(i);
    }
    std::string get(HXObject *o, Properties which)
    {
        HXExecPoint ep;
        EXPECT_EQ(o->getprop(0, which, ep, HXString(), false), ES_NORMAL) << which;
        ep.tos();
        return text(ep);
    }
    Exec_stat set(HXObject *o, Properties which, const std::string &value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value.data(), (uint4)value.size()));
        return o->setprop(0, which, ep, HXString(), HXString(), false);
    }
};

using Recordcase = Recordrow<hxbuild::Imagedesc>;

const Recordcase recordcases[] = {
    {"a new empty image: the object record, the hot spot, no data",
     [](hxbuild::Imagedesc &) {},
     {{P_SIZE, "0"}, {P_HOT_SPOT, "1,1"}, {P_ANGLE, "0"}, {P_BLEND_LEVEL, "50"},
      {P_PAINT_COMPRESSION, "rle"}, {P_FILE_NAME, ""}, {P_TEXT, ""}}},
    {"a GIF without a repeat count",
     [](hxbuild::Imagedesc &i) {
         i.flags |= 0x20000;
         i.blocks = {"GIF89a-not-decoded"};
     },
     {{P_PAINT_COMPRESSION, "gif"}, {P_SIZE, "18"}, {P_TEXT, "GIF89a-not-decoded"},
      {P_REPEAT_COUNT, "0"}}},
    {"a GIF with a repeat count and palindrome frames",
     [](hxbuild::Imagedesc &i) {
         i.flags |= 0x20000 | 0x100000 | 0x200000;
         i.repeat = 3;
         i.blocks = {"GIF87a"};
     },
     {{P_REPEAT_COUNT, "3"}, {P_PALINDROME_FRAMES, "true"}}},
    {"a 4-colour image of the own format: a plane per colour and a mask",
     [](hxbuild::Imagedesc &i) {
         i.colors = {{0, 0, 0}, {0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
         i.slots = 0x0F;
         i.blocks = {"\x01\x02", "", "\x03\x04\x05", "\x06"};
         i.mask = "\x07\x08";
     },
     {{P_PAINT_COMPRESSION, "rle"}, {P_SIZE, "6"},
      {P_COLORS, "0,0,0\n255,0,0\n0,255,0\n255,255,255"}}},
    {"an image of the own format shown at another size",
     [](hxbuild::Imagedesc &i) {
         i.flags |= 0x8000 | 0x800000;
         i.blocks = {"\x10\x20"};
         i.pixwidth = 64;
         i.pixheight = 16;
     },
     {{P_FORMATTED_WIDTH, "64"}, {P_FORMATTED_HEIGHT, "16"}, {P_WIDTH, "32"}}},
    {"an image that refers to a file",
     [](hxbuild::Imagedesc &i) {
         i.flags |= 0x10000;
         i.file = "pictures/none.gif";
     },
     {{P_FILE_NAME, "pictures/none.gif"}, {P_SIZE, "0"}}},
    {"a blend level in the ink byte",
     [](hxbuild::Imagedesc &i) { i.ink = 30 | 0x80; },
     {{P_BLEND_LEVEL, "30"}, {P_INK, "blend"}}},
    {"an angle and a hot spot",
     [](hxbuild::Imagedesc &i) {
         i.flags |= 0x4000000;
         i.angle = 45;
         i.xhot = 5;
         i.yhot = 7;
     },
     {{P_ANGLE, "45"}, {P_HOT_SPOT, "5,7"}, {P_X_HOT, "5"}, {P_Y_HOT, "7"}}},
    {"a picture", [](hxbuild::Imagedesc &i) {
         i.flags |= 0x400000;
         i.blocks = {std::string("\0\0\0\0\0\0\0\x20\0\x20\0\x11\x02\xFF", 14)};
     },
     {{P_PAINT_COMPRESSION, "pict"}}},
    {"flags and custom properties",
     [](hxbuild::Imagedesc &i) {
         i.flags |= 0x1000000 | 0x2000000 | 0x4000;
         i.props = {{"kind", "photo"}};
     },
     {{P_ALWAYS_BUFFER, "true"}, {P_CONSTANT_MASK, "true"}, {P_DONT_DITHER, "true"},
      {P_CUSTOM_KEYS, "kind"}}},
};

class ImageRecords : public ImageRecord, public ::testing::WithParamInterface<Recordcase> {};

TEST_P(ImageRecords, ReadAndWrittenAgainAsTheyWere)
{
    const Recordcase &c = GetParam();
    hxbuild::Imagedesc desc;
    desc.id = 9;
    desc.name = "Picture";
    desc.x = 10;
    desc.y = 20;
    c.make(desc);
    std::string record = hxbuild::image(desc);
    HXImage *i = load(record);
    for (const auto &r : c.reads)
        EXPECT_EQ(get(i, r.first), r.second) << c.what << " " << r.first;
    EXPECT_EQ(get(i, P_RECTANGLE), "10,20,42,52") << c.what;
    EXPECT_EQ(hex(save(i)), hex(record)) << c.what;
    // A copy writes the same record but for its id.
    EXPECT_EQ(hex(savecopy(i).substr(5)), hex(record.substr(5))) << c.what;
    delete i;
}

INSTANTIATE_TEST_SUITE_P(Image, ImageRecords, ::testing::ValuesIn(recordcases));

// What the writer changes for the image's sake, and what it puts back.
TEST_F(ImageRecord, WriterAdjustsTheObjectRecordAndRestoresIt)
{
    hxbuild::Imagedesc desc;
    desc.flags |= 0x20000;
    desc.colors = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
    desc.slots = 3;
    desc.blocks = {"GIF89a"};
    HXImage *i = load(hxbuild::image(desc));
    EXPECT_EQ(get(i, P_COLORS), "0,0,0\n255,255,255");
    // A GIF stores no colour table.
    hxbuild::Imagedesc nocolors = desc;
    nocolors.colors.clear();
    nocolors.slots = 0;
    EXPECT_EQ(hex(save(i)), hex(hxbuild::image(nocolors)));
    EXPECT_EQ(get(i, P_COLORS), "0,0,0\n255,255,255");

    // A blend level other than 50 rides in the ink byte; 50 keeps the plain blend ink.
    ASSERT_EQ(set(i, P_BLEND_LEVEL, "30"), ES_NORMAL);
    hxbuild::Imagedesc blended = nocolors;
    blended.ink = 0x9E;
    EXPECT_EQ(hex(save(i)), hex(hxbuild::image(blended)));
    ASSERT_EQ(set(i, P_BLEND_LEVEL, "50"), ES_NORMAL);
    blended.ink = 18;
    EXPECT_EQ(hex(save(i)), hex(hxbuild::image(blended)));
    EXPECT_EQ(get(i, P_BLEND_LEVEL), "50");
    delete i;

    // An image that refers to a file stores no kind, true colour or pixel size.
    hxbuild::Imagedesc file;
    file.flags |= 0x10000 | 0x20000 | 0x8000 | 0x800000;
    file.file = "a.gif";
    i = load(hxbuild::image(file));
    hxbuild::Imagedesc stored = file;
    stored.flags &= 0xFFB17FFF;
    EXPECT_EQ(hex(save(i)), hex(hxbuild::image(stored)));
    delete i;
}

// Files of version 1.4 count 16 or 256 colours without the black their elements imply.
TEST_F(ImageRecord, OldFilesWithoutBlackWidenTheElements)
{
    for (bool black : {false, true}) {
        hxbuild::Imagedesc desc;
        for (uint16_t k = 0; k < 16; k++) {
            uint16_t v = (uint16_t)((black ? k : k + 1) * 0x0F00);
            desc.colors.push_back({v, v, v});
        }
        desc.slots = 0xFF;
        desc.blocks = {"\x01"};
        HXImage *i = load(hxbuild::image(desc), "1.4");
        std::string out = save(i);
        hxbuild::Imagedesc widened = desc;
        if (!black)
            widened.flags |= 0x80000;
        EXPECT_EQ(hex(out), hex(hxbuild::image(widened))) << black;
        delete i;
    }
}

// Pixels set are stored in the form the paint compression chose when they were set, even
// when it changed before the save; pixels painted after that take the one of the time.
TEST_F(ImageRecord, SetPixelsKeepTheFormChosenWhenTheyWereSet)
{
    uint1 was = HXpaintcompression;
    auto picture = [] {
        HXBitmap *b = HXI_newbitmap(32, 8, 4);
        for (uint2 y = 0; y < 4; y++)
            for (uint2 x = 0; x < 8; x++)
                HXI_row32(b, y)[x] = (x + y) % 2 ? 0xFF0000 : 0x0000FF;
        return b;
    };
    auto made = [&](uint1 atsave) {
        HXImage *i = new HXImage;
        i->setparent(card);
        i->setrect({0, 0, 8, 4});
        HXpaintcompression = HXI_PAINT_RLE;
        EXPECT_TRUE(i->setpixels(picture(), nullptr, nullptr));
        HXpaintcompression = atsave;
        return i;
    };
    HXImage *plain = made(HXI_PAINT_RLE);
    std::string want = save(plain);
    HXImage *changed = made(HXI_PAINT_PNG);
    EXPECT_EQ(get(changed, P_PAINT_COMPRESSION), "rle");
    EXPECT_EQ(get(changed, P_COLORS), get(plain, P_COLORS));
    EXPECT_EQ(hex(save(changed)), hex(want));
    EXPECT_EQ(get(changed, P_IMAGE_DATA), get(plain, P_IMAGE_DATA));
    // Painted again: compressed by the paint compression of now.
    changed->changed();
    EXPECT_NE(get(changed, P_SIZE), "0");
    EXPECT_EQ(get(changed, P_PAINT_COMPRESSION), "png");
    // Read back, the record has the pixels that were set.
    HXImage *back = load(want);
    EXPECT_EQ(get(back, P_IMAGE_DATA), get(plain, P_IMAGE_DATA));
    HXpaintcompression = was;
    delete plain;
    delete changed;
    delete back;
}

// Each field cut short fails the load with an error, and nothing leaks or is read past.
TEST_F(ImageRecord, TruncatedRecordsFail)
{
    hxbuild::Imagedesc desc;
    desc.flags |= 0x20000 | 0x100000 | 0x800000 | 0x4000000;
    desc.repeat = 2;
    desc.blocks = {"GIF89a-bytes"};
    desc.mask = "mask";
    desc.angle = 90;
    std::string record = hxbuild::image(desc).substr(1);
    for (size_t n = 0; n < record.size(); n++) {
        HXImage *i = new HXImage;
        i->setparent(card);
        std::string cut = record.substr(0, n);
        Reader r(cut);
        EXPECT_NE(i->load(r.stream, "2.4"), IO_NORMAL) << n;
        delete i;
    }
    // A block whose size passes what the file holds is refused before it is allocated.
    hxbuild::Imagedesc liar;
    liar.flags |= 0x20000;
    std::string lying = hxbuild::image(liar).substr(1);
    size_t at = lying.size() - 4 - 4 - 4;    // the block size, the mask size, the hot spot
    lying.replace(at, 4, "\xFF\xFF\xFF\xF0", 4);
    HXImage *i = new HXImage;
    i->setparent(card);
    Reader r(lying);
    EXPECT_NE(i->load(r.stream, "2.4"), IO_NORMAL);
    delete i;
}

// A kept GIF read from a record shows the pixels an independent decoder gives.
TEST_F(ImageRecord, KeptFilePixelsMatchAnIndependentDecoder)
{
    for (const char *name : {"python/python.gif", "made/palette-trns.png", "made/grey.jpg"}) {
        std::string path = imagetest::shared(name);
        std::string file = filebytes(path);
        ASSERT_GT(file.size(), 8u) << name;
        imagetest::Pixels want = imagetest::independent(path);
        hxbuild::Imagedesc desc;
        desc.flags |= file[0] == 'G' ? 0x20000 : file[0] == '\x89' ? 0x60000 : 0x40000;
        desc.blocks = {file};
        desc.width = (uint16_t)want.width;
        desc.height = (uint16_t)want.height;
        HXImage *i = load(hxbuild::image(desc));
        ASSERT_NE(i->frame(), nullptr) << name;
        EXPECT_EQ(imagetest::compare(*i->frame(), nullptr, want, file[0] == '\xFF' ? 2 : 0), "")
            << name;
        // imageData gives the same pixels, four bytes each, and changes nothing.
        std::string data = get(i, P_IMAGE_DATA);
        ASSERT_EQ(data.size(), (size_t)want.width * want.height * 4) << name;
        uint4 p = want.rgba[0];
        if (p >> 24 != 0 && file[0] != '\xFF') {
            EXPECT_EQ((uint1)data[1], (uint1)(p >> 16)) << name;
            EXPECT_EQ((uint1)data[2], (uint1)(p >> 8)) << name;
            EXPECT_EQ((uint1)data[3], (uint1)p) << name;
        }
        EXPECT_EQ(hex(save(i)), hex(hxbuild::image(desc))) << name;
        delete i;
    }
}

// "" when the imageData and the PPM export of i show want's visible pixels as they are and
// every pixel want hides as black, else the first difference.
std::string hiddenblack(const std::string &data, const std::string &ppm, const imagetest::Pixels &want)
{
    std::string header = "P6\n" + std::to_string(want.width) + " " + std::to_string(want.height)
                         + "\n255\n";
    size_t n = (size_t)want.width * want.height;
    if (data.size() != n * 4)
        return "imageData of " + std::to_string(data.size()) + " bytes";
    if (ppm.compare(0, header.size(), header) != 0 || ppm.size() != header.size() + n * 3)
        return "PPM header " + ppm.substr(0, 16);
    for (size_t i = 0; i < n; i++) {
        uint4 p = want.rgba[i];
        uint4 expect = p >> 24 == 0 ? 0 : p & 0xFFFFFF;
        uint4 got = (uint4)(uint1)data[4 * i + 1] << 16 | (uint4)(uint1)data[4 * i + 2] << 8
                    | (uint1)data[4 * i + 3];
        const char *q = ppm.data() + header.size() + 3 * i;
        uint4 written = (uint4)(uint1)q[0] << 16 | (uint4)(uint1)q[1] << 8 | (uint1)q[2];
        char text[96];
        snprintf(text, sizeof text, "at %zu,%zu: imageData %06X, PPM %06X instead of %06X",
                 i % want.width, i / want.width, got, written, expect);
        if (got != expect || written != expect)
            return text;
    }
    return "";
}

// A picture of more than 256 colours keeps no colour table, so the pixels its mask hides
// are black, whatever colour the file holds under them: a kept PNG whose alpha hides
// pixels of other colours, and a PPM imported with a PBM mask. PIL gives the file's
// pixels and alpha.
TEST_F(ImageRecord, HiddenTrueColourPixelsAreBlack)
{
    auto hiddencolours = [](const imagetest::Pixels &p) {
        size_t n = 0;
        for (uint4 v : p.rgba)
            n += v >> 24 == 0 && (v & 0xFFFFFF) != 0;
        return n;
    };
    auto ppm = [](HXImage *i) {
        HXExecPoint ep;
        EXPECT_EQ(i->exportimage(nullptr, nullptr, ep, HXI_EXPORT_PPM), IO_NORMAL);
        ep.tos();
        return text(ep);
    };

    std::string path = imagetest::shared("tk/earthmenu.png");
    imagetest::Pixels want = imagetest::independent(path);
    ASSERT_GT(hiddencolours(want), 0u) << "earthmenu.png hides only black";
    hxbuild::Imagedesc desc;
    desc.flags |= 0x60000;
    desc.blocks = {filebytes(path)};
    desc.width = (uint16_t)want.width;
    desc.height = (uint16_t)want.height;
    HXImage *png = load(hxbuild::image(desc));
    EXPECT_EQ(hiddenblack(get(png, P_IMAGE_DATA), ppm(png), want), "") << "earthmenu.png";
    delete png;

    // The teapot with every pixel hidden where x + y is a multiple of 3.
    imagetest::TempDir dir;
    path = imagetest::shared("tk/teapot.ppm");
    want = imagetest::independent(path);
    std::string pbm = "P4\n" + std::to_string(want.width) + " " + std::to_string(want.height) + "\n";
    size_t rowbytes = ((size_t)want.width + 7) / 8;
    for (int y = 0; y < want.height; y++) {
        std::string row(rowbytes, '\0');
        for (int x = 0; x < want.width; x++)
            if ((x + y) % 3 != 0)
                row[x / 8] = (char)(row[x / 8] | 0x80 >> (x % 8));
            else
                want.rgba[(size_t)y * want.width + x] &= 0xFFFFFF;
        pbm += row;
    }
    ASSERT_GT(hiddencolours(want), 0u);
    std::string maskpath = dir.file("mask.pbm");
    std::ofstream(maskpath, std::ios::binary) << pbm;
    HXImage *ppmimage = load(hxbuild::image(hxbuild::Imagedesc()));
    IO_header *stream = HXS_open(path.c_str(), "rb", false, false, 0);
    IO_header *maskstream = HXS_open(maskpath.c_str(), "rb", false, false, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(maskstream, nullptr);
    EXPECT_EQ(ppmimage->import(path.c_str(), stream, maskstream), IO_NORMAL);
    (void)HXS_close(stream);
    (void)HXS_close(maskstream);
    EXPECT_EQ(hiddenblack(get(ppmimage, P_IMAGE_DATA), ppm(ppmimage), want), "") << "teapot.ppm";
    delete ppmimage;
}

} // namespace
