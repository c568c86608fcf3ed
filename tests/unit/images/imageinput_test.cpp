// Import of files made in the test's set-up by independent encoders (netpbm, giflib's
// gifbuild, cjpeg), of damaged and lying files, and the fields import sets besides the
// pixels: hot spots, names, rectangles, colour tables.
#include <fstream>

#include "imagetest.h"

using namespace imagetest;

namespace {

typedef std::vector<uint1> Bytes;

void writefile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string readfile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string le16(uint4 v) { return std::string{(char)(v & 255), (char)(v >> 8 & 255)}; }
std::string le32(uint4 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A Windows BMP with the given header fields and as many bytes after the header as given.
std::string bmp(uint4 width, uint4 height, uint4 bits, uint4 used, uint4 offbits, size_t rest)
{
    std::string h = "BM" + le32(0) + le16(0) + le16(0) + le32(offbits) + le32(40) + le32(width)
                    + le32(height) + le16(1) + le16(bits) + le32(0) + le32(0) + le32(0) + le32(0)
                    + le32(used) + le32(0);
    return h + std::string(rest, '\x11');
}

const char *twoframes = R"(screen width 4
screen height 2
screen colors 2
screen background 0
pixel aspect byte 0

screen map
	rgb 255 000 000 is 0
	rgb 000 255 000 is 1
end

image # 1
image left 0
image top 0
image map
	rgb 000 000 255 is 0
	rgb 255 255 000 is 1
end
image bits 4 by 2
0101
1010

image # 2
image left 0
image top 0
image interlaced
image bits 4 by 2
0011
1100

graphics control
	disposal mode 0
	user input flag off
	delay 0
	transparent index 1
end
)";

class MadeFiles : public ::testing::Test {
protected:
    TempDir dir;
};

// Files from independent encoders, compared frame by frame with an independent decoder.
TEST_F(MadeFiles, IndependentEncoders)
{
    std::string source = quote(shared("made/p6-raw.ppm"));
    struct Made {
        const char *name;
        std::string command;
        int frames;
        int tolerance;
    };
    const Made made[] = {
        {"odd.pbm", "pbmmake -gray 33 5", 1, 0},
        {"odd-plain.pbm", "pbmmake -gray 33 5 | pnmtopnm -plain", 1, 0},
        // value * 255 / maximum is cut where the other decoders round.
        {"seven.pgm", "pgmramp -lr 40 3 | pamdepth 7 | pnmtopnm -plain", 1, 1},
        {"seven-raw.pgm", "pgmramp -lr 40 3 | pamdepth 7", 1, 1},
        {"wide.ppm", "pamdepth 65535 " + source, 1, 1},
        {"progressive.jpg", "cjpeg -progressive -quality 70 " + source, 1, 0},
        {"frames.gif", "gifbuild " + quote(dir.file("frames.txt")), 2, 0},
    };
    writefile(dir.file("frames.txt"), twoframes);
    for (const Made &m : made) {
        std::string path = dir.file(m.name);
        run(m.command + " > " + quote(path));
        HXImagedata image;
        ASSERT_EQ(importfile(image, path), 0) << m.name;
        ASSERT_TRUE(image.decompress()) << m.name;
        ASSERT_EQ((int)image.frames.size(), m.frames) << m.name;
        for (int f = 0; f < m.frames; f++)
            EXPECT_EQ(compare(image.frames[f], nullptr, independent(path, f), m.tolerance), "")
                << m.name << " frame " << f;
    }
}

// gifbuild's text of a GIF whose block B has the disposal, local colour table and
// transparent index of a case: an opaque block A under it (unless B comes first), then a
// block C that overlaps B's rectangle with holes of its own transparent index, and a
// one-pixel block D. C and D show the canvas B's disposal left.
std::string disposaltext(int disposal, bool local, bool transparent, bool first)
{
    auto control = [](int d, int index) {
        return "graphics control\n\tdisposal mode " + std::to_string(d)
               + "\n\tuser input flag off\n\tdelay 1\n\ttransparent index "
               + std::to_string(index) + "\nend\n\n";
    };
    auto block = [](int n, int left, int top, const std::string &map, const char *rows,
                    const char *size) {
        return "image # " + std::to_string(n) + "\nimage left " + std::to_string(left)
               + "\nimage top " + std::to_string(top) + "\n" + map + "image bits " + size
               + "\n" + rows + "\n";
    };
    std::string t = "screen width 8\nscreen height 6\nscreen colors 4\nscreen background 0\n"
                    "pixel aspect byte 0\n\nscreen map\n\trgb 255 255 255 is 0\n"
                    "\trgb 255 000 000 is 1\n\trgb 000 000 255 is 2\n\trgb 000 160 000 is 3\n"
                    "end\n\n";
    int n = 1;
    if (!first)
        t += control(1, -1)
             + block(n++, 0, 0, "", "12121212\n21212121\n33333333\n12121212\n21212121\n33333333\n",
                     "8 by 6");
    std::string map = local ? "image map\n\trgb 000 000 000 is 0\n\trgb 255 255 000 is 1\n"
                              "\trgb 000 255 255 is 2\n\trgb 128 128 128 is 3\nend\n"
                            : "";
    t += control(disposal, transparent ? 2 : -1) + block(n++, 1, 1, map, "0120\n1231\n3210\n", "4 by 3");
    t += control(1, 0) + block(n++, 3, 2, "", "0330\n3003\n0300\n", "4 by 3");
    t += control(0, -1) + block(n++, 7, 5, "", "1\n", "1 by 1");
    return t;
}

// Disposal 0 to 3, each with and without a local colour table and a transparent index,
// after an opaque block and as the first block: every frame is the canvas of the format's
// rules, worked out over giftext's blocks and giftopnm's pixels.
TEST_F(MadeFiles, GIFDisposals)
{
    struct Case {
        int disposal;
        bool local, transparent, first;
    };
    std::vector<Case> cases;
    for (int d = 0; d < 4; d++)
        for (int k = 0; k < 4; k++)
            cases.push_back({d, (k & 1) != 0, (k & 2) != 0, false});
    for (int d = 2; d < 4; d++)
        for (bool transparent : {false, true})
            cases.push_back({d, true, transparent, true});
    for (const Case &c : cases) {
        std::string name = "d" + std::to_string(c.disposal) + (c.local ? "-local" : "")
                           + (c.transparent ? "-transparent" : "") + (c.first ? "-first" : "");
        std::string path = dir.file(name + ".gif");
        writefile(dir.file(name + ".txt"), disposaltext(c.disposal, c.local, c.transparent, c.first));
        run("gifbuild " + quote(dir.file(name + ".txt")) + " > " + quote(path));
        HXImagedata image;
        ASSERT_EQ(importfile(image, path), 0) << name;
        ASSERT_TRUE(image.decompress()) << name;
        int blocks = c.first ? 3 : 4;
        ASSERT_EQ((int)image.frames.size(), blocks) << name;
        std::vector<Pixels> want = independentframes(path);
        ASSERT_EQ((int)want.size(), blocks) << name;
        for (int f = 0; f < blocks; f++)
            EXPECT_EQ(compare(image.frames[f], nullptr, want[f]), "") << name << " frame " << f;
    }
}

// The pixels djpeg gives for a JPEG file, damaged ones too (djpeg then warns and exits
// with 2, which is not a failure here).
Pixels djpeg(const std::string &path)
{
    Pixels p;
    FILE *f = popen(("djpeg -pnm " + quote(path) + " 2>/dev/null").c_str(), "r");
    if (f == nullptr)
        return p;
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    (void)pclose(f);
    char kind = 0;
    int maxval = 0, used = 0;
    if (sscanf(out.c_str(), "P%c %d %d %d%n", &kind, &p.width, &p.height, &maxval, &used) != 4
        || maxval != 255) {
        ADD_FAILURE() << "djpeg gave no picture for " << path;
        return Pixels();
    }
    size_t at = (size_t)used + 1, bytes = kind == '5' ? 1 : 3;
    if (out.size() < at + (size_t)p.width * p.height * bytes) {
        ADD_FAILURE() << "djpeg's picture of " << path << " is short";
        return Pixels();
    }
    p.rgba.resize((size_t)p.width * p.height);
    for (size_t i = 0; i < p.rgba.size(); i++, at += bytes) {
        uint4 r = (uint1)out[at], g = (uint1)out[at + bytes / 2], b = (uint1)out[at + bytes - 1];
        p.rgba[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return p;
}

// A big sequential JPEG is decoded in bands side by side (on a machine with more than one
// processor), each skipping the rows above it: every row is the library's own, for every
// sampling, with restart markers, in grey, with arithmetic coding, for heights that end
// in part of a row group, for a picture too short for a band a processor, and for a file
// cut short, whose rows past the cut are what djpeg makes of them too.
TEST_F(MadeFiles, BigJPEGInBands)
{
    std::string photo = dir.file("photo.ppm"), wide = dir.file("wide.ppm");
    run("ppmpat -poles -randomseed=3 1300 1001 > " + quote(photo) + " 2>/dev/null");
    run("ppmpat -camo -randomseed=4 20000 60 > " + quote(wide) + " 2>/dev/null");
    struct Made {
        const char *name;
        std::string command;
        double cut; // the share of the file kept
    };
    const Made made[] = {
        {"420.jpg", "cjpeg -quality 90 " + quote(photo), 1},
        {"422.jpg", "cjpeg -sample 2x1 " + quote(photo), 1},
        {"444.jpg", "cjpeg -sample 1x1 -quality 100 " + quote(photo), 1},
        {"440.jpg", "cjpeg -sample 1x2 " + quote(photo), 1},
        {"411.jpg", "cjpeg -sample 4x1 " + quote(photo), 1},
        {"restarts.jpg", "cjpeg -restart 3 " + quote(photo), 1},
        {"grey.jpg", "cjpeg -grayscale " + quote(photo), 1},
        {"arithmetic.jpg", "cjpeg -arithmetic " + quote(photo), 1},
        {"odd.jpg", "pamcut -height 997 " + quote(photo) + " | cjpeg", 1},
        {"wide.jpg", "cjpeg " + quote(wide), 1},
        {"cut.jpg", "cjpeg -quality 95 " + quote(photo), 0.6},
        {"cut-restarts.jpg", "cjpeg -restart 1 " + quote(photo), 0.3},
    };
    for (const Made &m : made) {
        std::string path = dir.file(m.name);
        run(m.command + " > " + quote(path));
        if (m.cut < 1) {
            std::string whole = readfile(path);
            writefile(path, whole.substr(0, (size_t)(whole.size() * m.cut)));
        }
        HXImagedata image;
        ASSERT_EQ(importfile(image, path), 0) << m.name;
        ASSERT_TRUE(image.decompress()) << m.name;
        ASSERT_EQ(image.frames.size(), 1u) << m.name;
        EXPECT_EQ(compare(image.frames[0], nullptr, djpeg(path)), "") << m.name;
    }
}

// An 8-bit colour map is unpacked four pixels at a time, a big one in bands side by side:
// every pixel is the file's (random samples, read back by the independent decoder), for widths that leave one to five pixels past the last group
// of four, for a picture with fewer rows than bands, and for bands of unequal heights.
TEST_F(MadeFiles, PhotoMapsInBands)
{
    struct Made {
        const char *name;
        int width, height;
    };
    const Made made[] = {
        {"one.ppm", 1, 9},         {"five.ppm", 5, 3},       {"six.ppm", 6, 2},
        {"seven.ppm", 7, 9},       {"big.ppm", 1301, 1003},  {"wide.ppm", 65535, 17},
        {"tall.ppm", 3, 60000},    {"few-rows.ppm", 65535, 2},
    };
    for (const Made &m : made) {
        std::string path = dir.file(m.name);
        std::string samples((size_t)m.width * m.height * 3, '\0');
        uint4 seed = 12345;
        for (char &c : samples)
            c = (char)((seed = seed * 1103515245 + 12345) >> 16);
        writefile(path, "P6\n" + std::to_string(m.width) + " " + std::to_string(m.height) + "\n255\n" + samples);
        HXImagedata image;
        ASSERT_EQ(importfile(image, path), 0) << m.name;
        ASSERT_TRUE(image.decompress()) << m.name;
        ASSERT_EQ(image.frames.size(), 1u) << m.name;
        EXPECT_EQ(compare(image.frames[0], nullptr, independent(path)), "") << m.name;
    }
}

// A local colour table belongs to its own block; a graphic control after the last block
// takes its transparent colour out of the table.
TEST_F(MadeFiles, GIFTablesAndTiming)
{
    std::string path = dir.file("frames.gif");
    writefile(dir.file("frames.txt"), twoframes);
    run("gifbuild " + quote(dir.file("frames.txt")) + " > " + quote(path));
    HXImagedata image;
    ASSERT_EQ(importfile(image, path), 0);
    ASSERT_TRUE(image.decompress());
    ASSERT_EQ(image.frames.size(), 2u);
    EXPECT_EQ(HXI_row32(image.frames[0].image, 0)[0], 0x0000FFu);
    EXPECT_EQ(HXI_row32(image.frames[1].image, 0)[0], 0xFF0000u);
    ASSERT_EQ(image.colors.size(), 1u);
    EXPECT_EQ(image.colors[0].red, 0xFFFF);
    // A delay of 0 plays as one hundredth; anim-disposal's delays are 10, 0, 20 and 5.
    HXImagedata anim;
    ASSERT_EQ(importfile(anim, shared("made/anim-disposal.gif")), 0);
    ASSERT_TRUE(anim.decompress());
    ASSERT_EQ(anim.frames.size(), 4u);
    const uint2 delays[] = {10, 1, 20, 5};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(anim.frames[i].delay, delays[i]);
    EXPECT_EQ(anim.repeatcount, -1);
}

// The fields set besides the pixels.
TEST(ImportFields, HotSpotsNamesAndTables)
{
    struct Fields {
        const char *path;
        int2 xhot, yhot;
        const char *name;
        size_t colors;   // (size_t)-1: true colour
    };
    const Fields cases[] = {
        {"xbitmaps/sipb.xbm", 12, 16, "sipb", 2},
        {"xbitmaps/weird_size.xbm", 3, 6, "weird_size", 2},
        {"python/python.xbm", 8, 8, "python", 2},
        {"made/bmp24-hotspot.bmp", 3, 4, "bmp24-hotspot.bmp", 4},
        {"made/grey4.png", 0, 0, "grey4.png", 16},
        {"tk/teapot.ppm", 0, 0, "teapot.ppm", (size_t)-1},
    };
    for (const Fields &c : cases) {
        HXImagedata image;
        ASSERT_EQ(importfile(image, shared(c.path)), 0) << c.path;
        if (image.getcompression() != HXI_RLE) {
            ASSERT_TRUE(image.decompress());
        }
        EXPECT_EQ(image.xhot, c.xhot) << c.path;
        EXPECT_EQ(image.yhot, c.yhot) << c.path;
        EXPECT_EQ(image.name, c.name) << c.path;
        if (c.colors == (size_t)-1)
            EXPECT_TRUE(image.flags & HXI_TRUE_COLOR) << c.path;
        else
            EXPECT_EQ(image.colors.size(), c.colors) << c.path;
    }
    // The grey ramp of a 4-bit grey PNG ends in white.
    HXImagedata grey;
    ASSERT_EQ(importfile(grey, shared("made/grey4.png")), 0);
    ASSERT_TRUE(grey.decompress());
    EXPECT_EQ(grey.colors[15].red, 0xFFFF);
    EXPECT_EQ(grey.colors[1].red, 17 * 257);

    // Alpha only 0 and 255 gives a mask without an alpha plane; partial alpha keeps one.
    HXImagedata binary, partial;
    ASSERT_EQ(importfile(binary, shared("made/rgba-binary-alpha.png")), 0);
    ASSERT_TRUE(binary.decompress());
    EXPECT_NE(binary.maskimage, nullptr);
    EXPECT_EQ(binary.alphaimage, nullptr);
    ASSERT_EQ(importfile(partial, shared("tk/earthmenu.png")), 0);
    ASSERT_TRUE(partial.decompress());
    EXPECT_NE(partial.alphaimage, nullptr);

    // A named image keeps its name; with the location locked the rectangle keeps its size.
    HXImagedata named;
    named.name = "mine";
    named.flags = HXI_LOCK_LOC;
    named.rect = {10, 20, 5, 6};
    ASSERT_EQ(importfile(named, shared("made/p6-raw.ppm")), 0);
    EXPECT_EQ(named.name, "mine");
    EXPECT_EQ(named.rect.width, 5);
    EXPECT_EQ(named.pixwidth, 37);
    // A PICT, after a 512-byte header or without one; a version-1 picture is not one.
    TempDir dir;
    std::string pict = std::string("\0\0", 2) + std::string("\0\0\0\0\0\x20\0\x30", 8)
                       + std::string("\0\x11\x02\xFF\x0C\0", 6) + std::string(40, '\0') + "\xFF";
    writefile(dir.file("a.pict"), pict);
    writefile(dir.file("b.pict"), std::string(512, '\0') + pict);
    writefile(dir.file("c.pict"), pict.substr(0, 10) + "\x11\x01" + pict.substr(12));
    for (const char *f : {"a.pict", "b.pict"}) {
        HXImagedata p;
        ASSERT_EQ(importfile(p, dir.file(f)), 0) << f;
        EXPECT_EQ(p.getcompression(), (uint4)HXI_PICT);
        EXPECT_EQ(p.pixwidth, 48);
        EXPECT_EQ(p.pixheight, 32);
        EXPECT_EQ(p.blocks[0].size(), pict.size());
    }
    HXImagedata v1;
    EXPECT_EQ(importfile(v1, dir.file("c.pict")), 2);
}

// Damaged and lying files: each is refused, or keeps what decodes, and never reads or
// writes outside its bytes.
TEST(BadFiles, Refused)
{
    struct Bad {
        const char *what;
        std::string bytes;
    };
    std::string pad(32, '\n');
    const Bad cases[] = {
        {"empty", ""},
        {"20 bytes of GIF", std::string("GIF89a") + std::string(14, '\0')},
        {"unknown GIF version", std::string("GIF88a") + std::string(40, '\0')},
        {"maximum 0", "P5\n2 2\n0\n" + pad},
        {"maximum 0 plain", "P2\n2 2\n0\n1 1 1 1" + pad},
        {"raw grey short", "P5\n20 20\n255\n" + std::string(30, 'x')},
        {"plain colour short", "P3\n2 2\n255\n1 2 3 4 5 6" + pad},
        {"plain bits short", "P1\n8 8\n1 0 1" + pad},
        {"zero width", "P6\n0 4\n255\n" + pad},
        {"huge map", "P6\n65535 65535\n255\n" + pad},
        {"BMP colours used 300", bmp(2, 2, 8, 300, 14 + 40 + 1200, 1200 + 16)},
        {"BMP width past 16 bits", bmp(70000, 1, 24, 0, 54, 210000)},
        {"BMP top-down", bmp(2, (uint4)-2, 24, 0, 54, 16)},
        {"BMP 16 bits, no colours used", bmp(2, 2, 16, 0, 54, 16)},
        {"BMP 32 bits", bmp(2, 2, 32, 0, 54, 16)},
        {"BMP wrong offset", bmp(2, 2, 24, 0, 60, 16)},
        {"BMP short rows", bmp(2, 2, 24, 0, 54, 10)},
        {"BMP header 64", "BM" + le32(0) + le32(0) + le32(78) + le32(64) + pad + pad},
        {"XBM without width", "#define a_height 4\n" + pad},
        {"XBM zero width", "#define a_width 0\n#define a_height 4\nstatic char a_bits[] = {\n" + pad},
        {"XBM short bits", "#define a_width 16\n#define a_height 4\nstatic char a_bits[] = {\n0x01, 0x02"},
        {"XBM line without space", "#define a_width 8\n#define\n" + pad},
        {"XPM undefined key", "/* XPM */\nstatic char *a[] = {\n\"2 1 1 1\",\n\"a c #FF0000\",\n\"ab\"};\n"},
        {"XPM no characters per pixel", "/* XPM */\nstatic char *a[] = {\n\"2 1 1 0\",\n\"a c #FF0000\",\n\"aa\"};\n"},
        {"XPM value before key", "/* XPM */\nstatic char *a[] = {\n\"2 1 1 1\",\n\"a #FF0000\",\n\"aa\"};\n"},
        {"XPM colour name", "/* XPM */\nstatic char *a[] = {\n\"2 1 1 1\",\n\"a c red\",\n\"aa\"};\n"},
        {"XPM short pixels", "/* XPM */\nstatic char *a[] = {\n\"4 4 1 1\",\n\"a c #FF0000\",\n\"aaaa\"};\n"},
        {"plain text", "hello, this is not any image file at all\n"},
    };
    TempDir dir;
    for (const Bad &c : cases) {
        std::string path = dir.file("bad");
        writefile(path, c.bytes);
        HXImagedata image;
        image.rect = {1, 2, 3, 4};
        EXPECT_EQ(importfile(image, path), 2) << c.what;
        EXPECT_TRUE(image.blocks.empty()) << c.what;
        EXPECT_TRUE(image.name.empty()) << c.what;
        EXPECT_EQ(image.rect.width, 3) << c.what;
    }
    // A mask file that is not a bit map refuses the import it came with.
    writefile(dir.file("mask.ppm"), "P6\n2 2\n255\n" + std::string(12, 'x') + pad);
    HXImagedata masked;
    EXPECT_EQ(importfile(masked, shared("made/p6-raw.ppm"), dir.file("mask.ppm").c_str()), 2);
}

// Kept files that do not decode: the import keeps the bytes, decoding gives no frames.
TEST(BadFiles, KeptButUndecodable)
{
    std::string screen = "GIF89a" + le16(4) + le16(2) + std::string("\x80\0\0", 3) + std::string(6, '\0');
    struct Kept {
        const char *what;
        std::string bytes;
    };
    const Kept cases[] = {
        {"GIF minimum code size 12", screen + "," + le16(0) + le16(0) + le16(4) + le16(2) + '\0'
                                         + "\x0C\x02\xFF\xFF" + '\0' + ";" + std::string(20, '\0')},
        {"GIF screen 65535 square", "GIF89a" + le16(65535) + le16(65535) + std::string(40, '\0')},
        {"GIF block past the screen", screen + "," + le16(2) + le16(0) + le16(4) + le16(2) + '\0'
                                          + "\x02\x02\x44\x01" + '\0' + ";" + std::string(20, '\0')},
        {"GIF without blocks", screen + ";" + std::string(20, '\0')},
        {"PNG signature only", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(30, '\0')},
        {"JPEG markers only", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(30, '\0')},
    };
    TempDir dir;
    for (const Kept &c : cases) {
        std::string path = dir.file("kept");
        writefile(path, c.bytes);
        HXImagedata image;
        EXPECT_EQ(importfile(image, path), 0) << c.what;
        ASSERT_EQ(image.blocks.size(), 1u) << c.what;
        EXPECT_EQ(image.blocks[0].size(), c.bytes.size()) << c.what;
        EXPECT_FALSE(image.decompress()) << c.what;
        EXPECT_TRUE(image.frames.empty()) << c.what;
    }
}

// Every real file cut short at several lengths: kept files decode to what came before the
// cut or to nothing; decoded ones are refused or keep their own pixels; nothing is read
// past the end (the sanitizers watch).
TEST(BadFiles, Truncated)
{
    const char *names[] = {"made/anim-disposal.gif", "tk/earthris.gif", "made/bmp8.bmp",
                           "made/bmp4.bmp",          "made/p3-plain.ppm", "made/p6-raw.ppm",
                           "xbitmaps/sipb.xbm",      "xpm/filled-xterm_32x32.xpm",
                           "libpng/pngtest.png",     "made/teapot-progressive.jpg",
                           "made/palette-trns.png",  "made/base-interlaced.gif"};
    TempDir dir;
    for (const char *name : names) {
        std::string whole = readfile(shared(name));
        ASSERT_FALSE(whole.empty()) << name;
        for (size_t cut : {(size_t)0, (size_t)31, (size_t)32, (size_t)40, whole.size() / 3,
                           whole.size() / 2, whole.size() - 1}) {
            std::string path = dir.file("cut");
            writefile(path, whole.substr(0, cut));
            HXImagedata image;
            int stat = importfile(image, path);
            EXPECT_TRUE(stat == 0 || stat == 2) << name << " cut at " << cut;
            if (cut < 32) {
                EXPECT_EQ(stat, 2) << name;
            }
            if (stat == 0 && image.decompress()) {
                for (const HXImageFrame &f : image.frames)
                    EXPECT_NE(f.image, nullptr);
            }
        }
    }
}

} // namespace
