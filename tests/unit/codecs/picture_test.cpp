// Pictures played back: shapes, lines, clips, regions, text and pixel images of each kind,
// version 1 and 2, and pictures cut short or holding nonsense at every length.
#include <cstdio>
#include <cstdlib>

#include "codecs/HXPict.h"
#include "../screen/screentest.h"

namespace {

// Writes a picture the way the system records one.
class Picture {
public:
    std::vector<uint1> bytes;
    bool v2;
    Picture(int top, int left, int bottom, int right, bool version2 = true) : v2(version2)
    {
        w16(0);
        rect(top, left, bottom, right);
        if (v2) {
            w16(0x0011);
            w16(0x02FF);
            op(0x0C00);
            for (int i = 0; i < 24; i++)
                w8(0);
        } else {
            w8(0x11);
            w8(0x01);
        }
    }
    void w8(int v) { bytes.push_back((uint1)v); }
    void w16(int v)
    {
        w8(v >> 8);
        w8(v);
    }
    void w32(uint4 v)
    {
        w16((int)(v >> 16));
        w16((int)(v & 0xFFFF));
    }
    void rect(int t, int l, int b, int r)
    {
        w16(t);
        w16(l);
        w16(b);
        w16(r);
    }
    void op(int code)
    {
        if (v2 && (bytes.size() & 1))
            w8(0);
        if (v2)
            w16(code);
        else
            w8(code);
    }
    void rgbfore(uint4 c)
    {
        op(0x1A);
        w16((int)(c >> 16 & 255) * 257);
        w16((int)(c >> 8 & 255) * 257);
        w16((int)(c & 255) * 257);
    }
    std::vector<uint1> &end()
    {
        op(0xFF);
        bytes[0] = (uint1)(bytes.size() >> 8);
        bytes[1] = (uint1)bytes.size();
        return bytes;
    }
};

// The fixtures, one per kind of content; also the fuzz target's seeds.
struct Fixture {
    const char *name;
    std::vector<uint1> (*make)();
};

std::vector<uint1> shapes()
{
    Picture p(0, 0, 20, 20);
    p.rgbfore(0xFF0000);
    p.op(0x31);   // paintRect
    p.rect(2, 2, 10, 10);
    p.rgbfore(0x0000FF);
    p.op(0x07);   // pnSize
    p.w16(2);
    p.w16(2);
    p.op(0x20);   // line, points vertical first
    p.w16(1);
    p.w16(15);
    p.w16(8);
    p.w16(15);
    p.op(0x51);   // paintOval
    p.rect(12, 12, 18, 18);
    return p.end();
}

std::vector<uint1> clipped()
{
    Picture p(0, 0, 20, 20);
    p.op(0x01);   // clip to a rectangle region
    p.w16(10);
    p.rect(0, 0, 5, 20);
    p.op(0x31);
    p.rect(0, 0, 20, 20);
    return p.end();
}

std::vector<uint1> region()
{
    // Two boxes: rows 2-5 columns 2-5, rows 5-8 columns 6-9.
    Picture p(0, 0, 20, 20);
    p.op(0x81);   // paintRgn
    std::vector<int> words = {2, 2, 6, 0x7FFF, 5, 2, 6, 6, 10, 0x7FFF, 8, 6, 10, 0x7FFF, 0x7FFF};
    p.w16((int)(10 + words.size() * 2));
    p.rect(2, 2, 8, 10);
    for (int w : words)
        p.w16(w);
    return p.end();
}

std::vector<uint1> indexed()
{
    // An 8 by 2 image of 8 bits: row 0 all entry 1 (packed as a run), row 1 entries 0-7.
    Picture p(0, 0, 2, 8);
    p.op(0x98);
    p.w16(0x8000 | 8);
    p.rect(0, 0, 2, 8);
    p.w16(0);       // version
    p.w16(0);       // pack type
    p.w32(0);
    p.w32(0x00480000);
    p.w32(0x00480000);
    p.w16(0);       // pixel type
    p.w16(8);       // pixel size
    p.w16(1);
    p.w16(8);
    p.w32(0);
    p.w32(0);
    p.w32(0);
    p.w32(0);       // colour table: seed, flags, 8 entries
    p.w16(0);
    p.w16(7);
    for (int i = 0; i < 8; i++) {
        p.w16(i);
        p.w16(i * 32 * 257);
        p.w16(0);
        p.w16(255 * 257);
    }
    p.rect(0, 0, 2, 8);
    p.rect(0, 0, 2, 8);
    p.w16(0);       // srcCopy
    p.w8(2);        // row 0: a run of 8 ones
    p.w8(0xF9);
    p.w8(1);
    p.w8(9);        // row 1: 8 literal bytes
    p.w8(7);
    for (int i = 0; i < 8; i++)
        p.w8(i);
    return p.end();
}

std::vector<uint1> direct()
{
    // A 3 by 1 image of 32-bit pixels, unpacked.
    Picture p(0, 0, 1, 3);
    p.op(0x9A);
    p.w32(0xFF);
    p.w16(0x8000 | 12);
    p.rect(0, 0, 1, 3);
    p.w16(0);
    p.w16(1);       // pack type 1: none
    p.w32(0);
    p.w32(0x00480000);
    p.w32(0x00480000);
    p.w16(16);
    p.w16(32);
    p.w16(3);
    p.w16(8);
    p.w32(0);
    p.w32(0);
    p.w32(0);
    p.rect(0, 0, 1, 3);
    p.rect(0, 0, 1, 3);
    p.w16(0);
    for (uint4 c : {0xFF0000u, 0x00FF00u, 0x123456u})
        p.w32(c);
    return p.end();
}

std::vector<uint1> planes()
{
    // An 8 by 1 image of 32-bit pixels packed as red, green and blue planes.
    Picture p(0, 0, 1, 8);
    p.op(0x9A);
    p.w32(0xFF);
    p.w16(0x8000 | 32);
    p.rect(0, 0, 1, 8);
    p.w16(0);
    p.w16(4);
    p.w32(0);
    p.w32(0x00480000);
    p.w32(0x00480000);
    p.w16(16);
    p.w16(32);
    p.w16(3);
    p.w16(8);
    p.w32(0);
    p.w32(0);
    p.w32(0);
    p.rect(0, 0, 1, 8);
    p.rect(0, 0, 1, 8);
    p.w16(0);
    // 24 bytes: red 8 x 0x10, green 8 x 0x20, blue 8 x 0x30, as three runs.
    p.w8(6);
    for (int c : {0x10, 0x20, 0x30}) {
        p.w8(0xF9);
        p.w8(c);
    }
    return p.end();
}

std::vector<uint1> text()
{
    Picture p(0, 0, 40, 100);
    p.op(0x03);   // txFont 21: the classic sans serif
    p.w16(21);
    p.op(0x0D);
    p.w16(14);
    p.op(0x28);
    p.w16(20);
    p.w16(4);
    p.w8(5);
    for (char c : std::string("Hello"))
        p.w8(c);
    return p.end();
}

std::vector<uint1> version1()
{
    Picture p(0, 0, 10, 10, false);
    p.op(0x51);
    p.rect(0, 0, 10, 10);
    return p.end();
}

const Fixture fixtures[] = {
    {"shapes", shapes}, {"clipped", clipped}, {"region", region},   {"indexed", indexed},
    {"direct", direct}, {"planes", planes},   {"text", text},       {"version1", version1},
};

// With HX_REGENERATE_SNAPSHOTS set, the fixtures are also written as the fuzz target's seeds
// (tests/data/pict), so that they are made again only on purpose.
void writeseeds()
{
    if (getenv("HX_REGENERATE_SNAPSHOTS") == nullptr)
        return;
    const char *dir = getenv("HX_TEST_DATA");
    for (const Fixture &f : fixtures) {
        std::string path = std::string(dir != nullptr ? dir : "tests/data") + "/pict/" + f.name + ".pict";
        FILE *out = fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr) << path;
        std::vector<uint1> b = f.make();
        fwrite(b.data(), 1, b.size(), out);
        fclose(out);
    }
}

class PictureTest : public ScreenTest {
protected:
    bool play(const std::vector<uint1> &pict, HXBox frame)
    {
        return HXS_drawpicture(screen->getport(), pict.data(), pict.size(), frame);
    }
};

TEST_F(PictureTest, ShapesAndLinesScaleOntoTheFrame)
{
    ASSERT_TRUE(play(shapes(), {0, 0, 20, 20}));
    EXPECT_EQ(at(2, 2), 0xFF0000u);
    EXPECT_EQ(at(9, 9), 0xFF0000u);
    EXPECT_EQ(at(10, 10), 0xFFFFFFu);
    EXPECT_EQ(at(15, 1), 0x0000FFu);
    EXPECT_EQ(at(16, 9), 0x0000FFu);
    EXPECT_EQ(at(17, 1), 0xFFFFFFu);
    EXPECT_EQ(at(15, 15), 0x0000FFu);
    // Twice the size, moved by 20.
    clear(0xFFFFFF);
    ASSERT_TRUE(play(shapes(), {20, 20, 60, 60}));
    EXPECT_EQ(at(24, 24), 0xFF0000u);
    EXPECT_EQ(at(39, 39), 0xFF0000u);
    EXPECT_EQ(at(40, 40), 0xFFFFFFu);
    EXPECT_EQ(at(23, 23), 0xFFFFFFu);
    // The port is as it was.
    EXPECT_EQ(screen->getport().fore, 0x000000u);
}

TEST_F(PictureTest, ClipsAndRegions)
{
    ASSERT_TRUE(play(clipped(), {0, 0, 20, 20}));
    Drawn d = drawn();
    EXPECT_EQ(d.count, 5 * 20);
    EXPECT_EQ(d.bottom, 4);
    clear(0xFFFFFF);
    ASSERT_TRUE(play(region(), {0, 0, 20, 20}));
    d = drawn();
    EXPECT_EQ(d.count, 4 * 3 + 4 * 3);
    EXPECT_EQ(at(2, 2), 0x000000u);
    EXPECT_EQ(at(6, 2), 0xFFFFFFu);
    EXPECT_EQ(at(6, 5), 0x000000u);
    EXPECT_EQ(at(2, 5), 0xFFFFFFu);
    // The screen's picture call clips to the rectangle it is given.
    clear(0xFFFFFF);
    std::vector<uint1> s = shapes();
    screen->drawpict(s.data(), {0, 0, 20, 20}, {0, 0, 5, 5});
    d = drawn();
    EXPECT_EQ(d.count, 9);
    EXPECT_EQ(d.right, 4);
}

TEST_F(PictureTest, PixelImagesOfEachKind)
{
    ASSERT_TRUE(play(indexed(), {0, 0, 8, 2}));
    for (int x = 0; x < 8; x++) {
        EXPECT_EQ(at(x, 0), HXRGB_make(32, 0, 255)) << x;
        EXPECT_EQ(at(x, 1), HXRGB_make(x * 32, 0, 255)) << x;
    }
    clear(0xFFFFFF);
    ASSERT_TRUE(play(direct(), {0, 0, 3, 1}));
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    EXPECT_EQ(at(1, 0), 0x00FF00u);
    EXPECT_EQ(at(2, 0), 0x123456u);
    clear(0xFFFFFF);
    ASSERT_TRUE(play(planes(), {0, 0, 8, 1}));
    EXPECT_EQ(at(0, 0), 0x102030u);
    EXPECT_EQ(at(7, 0), 0x102030u);
    // Scaled up, each pixel covers four.
    clear(0xFFFFFF);
    ASSERT_TRUE(play(direct(), {0, 0, 6, 2}));
    EXPECT_EQ(at(1, 1), 0xFF0000u);
    EXPECT_EQ(at(4, 1), 0x123456u);
}

TEST_F(PictureTest, TextAndTheFirstVersion)
{
    ASSERT_TRUE(play(text(), {0, 0, 100, 40}));
    Drawn d = drawn();
    EXPECT_GT(d.count, 20);
    EXPECT_GE(d.left, 4);
    EXPECT_LE(d.bottom, 23);
    clear(0xFFFFFF);
    ASSERT_TRUE(play(version1(), {0, 0, 10, 10}));
    EXPECT_EQ(at(5, 5), 0x000000u);
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
}

TEST_F(PictureTest, FarCoordinatesStayInRange)
{
    // A one-point picture frame scaled onto a large frame puts the far corner of a shape
    // billions of pixels away: the shape still covers what is visible.
    Picture tiny(-32768, -32768, -32767, -32767);
    tiny.op(0x31);
    tiny.rect(-32768, -32768, 32767, 32767);
    ASSERT_TRUE(play(tiny.end(), {0, 0, 40000, 40000}));
    EXPECT_EQ(drawn(0x000000).count, 0);
    // Origins that add up past any 32-bit coordinate move what follows out of sight.
    clear(0xFFFFFF);
    Picture moved(0, 0, 20, 20);
    for (int i = 0; i < 70000; i++) {
        moved.op(0x0C);
        moved.w16(32767);
        moved.w16(0);
    }
    moved.op(0x31);
    moved.rect(0, 0, 20, 20);
    ASSERT_TRUE(play(moved.end(), {0, 0, 20, 20}));
    EXPECT_EQ(drawn().count, 0);
}

TEST_F(PictureTest, ShortAndNonsensePicturesStopSafely)
{
    writeseeds();
    for (const Fixture &f : fixtures) {
        std::vector<uint1> whole = f.make();
        // Cut at every length: each stops where its bytes run out, reporting the fault.
        for (size_t n = 0; n < whole.size(); n++) {
            std::vector<uint1> cut(whole.begin(), whole.begin() + n);
            EXPECT_FALSE(HXS_drawpicture(screen->getport(), cut.data(), cut.size(), {0, 0, 64, 64}))
                << f.name << " cut at " << n;
        }
        // Every byte changed in turn: nothing read or drawn outside.
        for (size_t i = 10; i < whole.size(); i++) {
            std::vector<uint1> bad = whole;
            bad[i] ^= 0xA5;
            HXS_drawpicture(screen->getport(), bad.data(), bad.size(), {0, 0, 64, 64});
        }
    }
    // Not a picture at all.
    std::vector<uint1> junk(40, 0x41);
    EXPECT_FALSE(HXS_drawpicture(screen->getport(), junk.data(), junk.size(), {0, 0, 64, 64}));
    HXBox frame;
    EXPECT_FALSE(HXS_pictureframe(junk.data(), 9, frame));
    ASSERT_TRUE(HXS_pictureframe(junk.data(), 10, frame));
    EXPECT_EQ(frame.left, 0x4141);
}

} // namespace
