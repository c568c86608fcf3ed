// The screen's colours on direct and palette screens, pixmaps and image buffers, cursors and
// the checked handles.
#include <cstdlib>

#include "foundation/HXGlobals.h"
#include "raster/HXBitmap.h"
#include "screentest.h"

namespace {

// Each depth has its own pixel format, so the test goes both ways: a colour in and a pixel out
// through alloccolor, then a pixel in and 16-bit channels out through querycolor.
TEST(ScreenColors, DirectLayouts)
{
    struct AllocCase {
        uint2 depth;
        uint4 colour;
        Boolean layout;
        uint4 pixel;
    };
    // At depth 16 the layout flag decides the form of the pixel. With it, red's top 5 bits move to
    // bit 10, 31 << 10 = 0x7C00; without it the pixel stays plain 0xRRGGBB. At depth 32 the two
    // forms are the same, so the flag changes nothing.
    const AllocCase cases[] = {
        {16, 0xFF0000, true, 0x7C00},     {16, 0xFF0000, false, 0xFF0000},
        {16, 0x00FF00, true, 0x03E0},     {16, 0x0000FF, true, 0x001F},
        {32, 0x123456, true, 0x123456},   {32, 0x123456, false, 0x123456},
    };
    for (const AllocCase &c : cases) {
        TestScreen s(c.depth);
        s.open();
        EXPECT_EQ(s.getvclass(), 5);
        HXColor colour = rgb(c.colour);
        EXPECT_TRUE(s.alloccolor(colour, c.layout));
        EXPECT_EQ(colour.pixel, c.pixel) << c.depth << " " << std::hex << c.colour;
    }
    TestScreen s(32);
    s.open();
    // Only the pixel is filled in; the channels must come from querycolor. An 8-bit channel is
    // widened by repeating its byte, so 0x12 becomes 0x1212 and 0xFF would reach the full 0xFFFF.
    HXColor q = {0x123456, 0, 0, 0, 0, 0};
    s.querycolor(q, false);
    EXPECT_EQ(q.red, 0x1212);
    EXPECT_EQ(q.green, 0x3434);
    EXPECT_EQ(q.blue, 0x5656);
    TestScreen s16(16);
    s16.open();
    // A 5-bit channel at its maximum, 31, must widen to 0xFFFF and not stop short at 31 << 11 =
    // 0xF800, or full red would come back darker than it went in.
    HXColor q16 = {0x7C00, 0, 0, 0, 0, 0};
    s16.querycolor(q16, true);
    EXPECT_EQ(q16.red, 0xFFFF);
    EXPECT_EQ(q16.green, 0);
    uint2 rs, gs, bs, rb, gb, bb;
    s16.getfixed(rs, gs, bs, rb, gb, bb);
    EXPECT_EQ(rs, 10);
    EXPECT_EQ(rb, 5);
    // Palette entries of a direct screen are the standard table's.
    HXColor e = {};
    // The entry's pixel holds the RGB value here, not the index 18 that was asked for. The index
    // fits a 6-level colour cube starting at 10 with steps of 0x33: 10 + 36*0 + 6*1 + 2 = 18 gives
    // 0, 0x33, 0x66.
    s.getpaletteentry(18, e);
    EXPECT_EQ(e.pixel, 0x003366u);
    EXPECT_EQ(e.blue, 0x6600);
}

// Palette tests change global flags that outlive the screen, so the fixture restores them for
// whichever test runs next.
class PaletteScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        // Saved before open(8), because the colour map lock is expected to be on once an 8-bit
        // screen is open; saving later could record that state instead of the earlier one.
        savedprivate = HXprivatecolors;
        savedlock = HXlockcolormap;
        open(8);
    }
    void TearDown() override
    {
        HXprivatecolors = savedprivate;
        HXlockcolormap = savedlock;
    }
    Boolean savedprivate = false, savedlock = false;
};

TEST_F(PaletteScreen, ShowsColoursAsTheNearestEntry)
{
    EXPECT_EQ(screen->getvclass(), 3);
    EXPECT_EQ(screen->getdepth(), 8);
    EXPECT_TRUE(HXlockcolormap);
    struct Shown {
        uint4 asked, shown;
    };
    // 0x123456 goes to 0x003366 channel by channel: 18 is nearer 0 than 51, 52 is nearer 51, and
    // 86 is 16 from 102 but 35 from 51. The greys 0x808080 and 0xC0C0C0 are not multiples of 0x33,
    // so they need entries of their own outside the cube steps.
    const Shown cases[] = {
        {0x123456, 0x003366}, {0xFF0000, 0xFF0000}, {0x7F7F7F, 0x808080},
        {0xC0C0C0, 0xC0C0C0}, {0x010203, 0x000000},
    };
    for (const Shown &c : cases) {
        HXColor colour = rgb(c.asked);
        EXPECT_TRUE(screen->alloccolor(colour, true));
        screen->setforeground(colour);
        screen->setfunction(3);
        screen->setfillstyle(1, nullptr, 0, 0);
        screen->fillrect({0, 0, 2, 2});
        EXPECT_EQ(at(1, 1), c.shown) << std::hex << c.asked;
        // Carries over the index alone, so the colour read back can come only from the palette. It
        // has to agree with what at() saw drawn.
        HXColor back = {colour.pixel, 0, 0, 0, 0, 0};
        screen->querycolor(back, true);
        EXPECT_EQ(HXRGB_make(back.red >> 8, back.green >> 8, back.blue >> 8), c.shown);
    }
    // The composited screen shows the same.
    screen->setdest(screen->getroot(), 0);
    HXColor colour = rgb(0x123456);
    screen->alloccolor(colour, true);
    screen->setforeground(colour);
    screen->fillrect({0, 0, 4, 4});
    HXBitmap *b = screen->getimage(nullptr, 1, 1, 1, 1, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->depth, 8);
    // An 8-bit image holds palette indices, so its pixel must go through querycolor before it can
    // be compared as a colour: 51 is 0x33 and 102 is 0x66.
    HXColor seen = {screen->getpixel(b, 0, 0), 0, 0, 0, 0, 0};
    screen->querycolor(seen, true);
    EXPECT_EQ(seen.red >> 8, 0);
    EXPECT_EQ(seen.green >> 8, 51);
    EXPECT_EQ(seen.blue >> 8, 102);
    screen->destroyimage(b);
}

// A match adds one use to the entry it finds and a free takes one away, so callers must pair them.
// The counts are compared with a starting value because the open screen may already hold entries.
TEST_F(PaletteScreen, UseCountsFollowMatchesAndFrees)
{
    HXColor red = rgb(0xFF0000);
    // Red stands twice in the table; the first of equals wins (the cube's).
    uint2 before = screen->getusecount(190);
    EXPECT_TRUE(screen->matchcolor(red, true));
    EXPECT_EQ(red.pixel, 190u);
    EXPECT_EQ(screen->getusecount(190), before + 1);
    EXPECT_TRUE(screen->matchcolor(red, false));
    EXPECT_EQ(screen->getusecount(190), before + 2);
    screen->freecolor(red);
    screen->freecolor(red);
    EXPECT_EQ(screen->getusecount(190), before);
    // Freeing more often than matching stops at 0.
    for (int i = 0; i < before + 3; i++)
        screen->freecolor(red);
    // The loop frees three times more than the count it starts from. The count is unsigned, so
    // without the stop at 0 it would wrap to 65535 or so and the entry would never look free
    // again.
    EXPECT_EQ(screen->getusecount(190), 0);

    // Unlocking the colour map releases the hold on every entry.
    uint2 held = screen->getusecount(100);
    // Setting the flag has no effect on the counts by itself; checklock applies the change.
    // Locking again must add back exactly the one use that unlocking removed.
    HXlockcolormap = false;
    screen->checklock();
    EXPECT_EQ(screen->getusecount(100), held - 1);
    HXlockcolormap = true;
    screen->checklock();
    EXPECT_EQ(screen->getusecount(100), held);

    // An exact match of a colour the table lacks fails with no pixel.
    HXColor odd = rgb(0x123457);
    EXPECT_FALSE(screen->matchcolor(odd, true));
    // All bits set marks "no pixel"; it lies far outside the 256 indices of an 8-bit palette, so
    // it cannot be mistaken for an entry.
    EXPECT_EQ(odd.pixel, 0xFFFFFFFFu);

    // A free entry takes a new colour, and every 8-bit pixmap shows it.
    HXColor entry = {77, 0, 0, 0, 0, 0};
    // Drops whatever uses entry 77 still has, the lock's hold included, because an entry in use
    // may not be given a new colour. freecolor goes by the pixel, so the zero channels do not
    // matter.
    while (screen->getusecount(77) > 0)
        screen->freecolor(entry);
    HXColor fresh = rgb(0x123457);
    EXPECT_TRUE(screen->rawalloccolor(&fresh));
    // A lower index is accepted too, since an entry before 77 may also be free.
    EXPECT_LE(fresh.pixel, 77u);
    // Writes the raw index and reads a colour back through at(), which shows that the new palette
    // entry has reached the target pixmap.
    target->pixmap->setpixel(0, 0, fresh.pixel);
    EXPECT_EQ(at(0, 0), 0x123457u);
}

TEST(ScreenImages, BuffersAndTheirRows)
{
    TestScreen s(32);
    s.open();
    struct RowCase {
        uint2 depth, width, bytes;
    };
    // Rows are padded to a multiple of 4 bytes: 33 one-bit pixels need 5 bytes and take 8, and 3
    // pixels of 16 bits need 6 and also take 8.
    const RowCase rows[] = {{1, 10, 4}, {8, 10, 12}, {1, 33, 8}, {8, 5, 8}, {32, 3, 12}, {16, 3, 8}};
    for (const RowCase &r : rows) {
        HXBitmap *b = s.createimage(r.depth, r.width, 2, true, 0xA5, false, false);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->bytes_per_line, r.bytes) << r.depth << "x" << r.width;
        // The last byte of the second row can be padding, as in the 8-bit row of width 10, and
        // still carries the fill value. The cast keeps 0xA5 from comparing as a negative number
        // where char is signed.
        EXPECT_EQ((uint1)b->data[b->bytes_per_line * 2 - 1], 0xA5);
        HXBitmap *c = s.copyimage(b, true);
        // Copying with the flag set inverts the bits: 0xA5 ^ 0xFF = 0x5A.
        EXPECT_EQ((uint1)c->data[0], 0x5A);
        s.destroyimage(b);
        s.destroyimage(c);
    }
    // A buffer past the limit is refused rather than taken from memory that is not there.
    EXPECT_EQ(s.createimage(32, 65535, 65535, false, 0, false, false), nullptr);
    EXPECT_EQ(s.createpixmap(65535, 65535, 32, false), nullptr);
}

TEST(ScreenImages, PutAndGetStayInsideBothSides)
{
    TestScreen s(32);
    s.open();
    drawable *mask = s.createpixmap(20, 4, 1, false);
    ASSERT_NE(mask, nullptr);
    for (int x = 0; x < 20; x += 3)
        mask->pixmap->setpixel(x, 1, 1);
    // A 1-bit source read from a column that is not a byte boundary.
    HXBitmap *b = s.getimage(mask, 3, 1, 10, 1, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->depth, 1);
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(s.getpixel(b, x, 0), (uint4)(x % 3 == 0)) << x;
    s.destroyimage(b);
    // Past the edges: what lies outside reads as 0.
    drawable *pm = s.createpixmap(4, 4, 32, false);
    pm->pixmap->fill(0x112233);
    // The area covers columns -2 to 3 and rows 2 to 5 of a 4 by 4 pixmap. Result pixel (2,0) is
    // source (0,2) and (5,1) is the last corner (3,3), while (0,0) lies left of the pixmap and
    // (2,2) falls on row 4, below it.
    b = s.getimage(pm, -2, 2, 6, 4, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(s.getpixel(b, 0, 0), 0u);
    EXPECT_EQ(s.getpixel(b, 2, 0), 0x112233u);
    EXPECT_EQ(s.getpixel(b, 5, 1), 0x112233u);
    EXPECT_EQ(s.getpixel(b, 2, 2), 0u);
    // Into an offscreen pixmap the values go as they are, clipped to both.
    s.setdest(pm, 0);
    HXBitmap *src = s.createimage(32, 3, 3, true, 0, false, false);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            s.setpixel(src, x, y, 0xABCDEF);
    // The 3 by 3 block lands on 2 to 4 in both directions, so just the part at 2 and 3 fits.
    s.putimage(src, 0, 0, 2, 2, 3, 3);
    EXPECT_EQ(pm->pixmap->getpixel(3, 3), 0xABCDEFu);
    EXPECT_EQ(pm->pixmap->getpixel(1, 1), 0x112233u);
    // The source starts at -5, so its first real pixel would land at (5,5), outside the pixmap.
    // The missing source area must be skipped, not written as 0, which is why (0,0) keeps its
    // colour.
    s.putimage(src, -5, -5, 0, 0, 100, 100);
    EXPECT_EQ(pm->pixmap->getpixel(0, 0), 0x112233u);
    s.destroyimage(src);
    s.destroyimage(b);
    s.freepixmap(pm);
    s.freepixmap(mask);
}

// resizepixmaps swaps the caller's pointers: the scaled copies take the places of image, mask and
// alpha, and the originals wait in the saved ones. A return to the original size has to hand back
// the same objects, not copies scaled twice.
TEST(ScreenImages, ResizedPixmapsComeBackUnscaled)
{
    TestScreen s(32);
    s.open();
    drawable *image = s.createpixmap(4, 4, 0, false);
    drawable *mask = s.createpixmap(4, 4, 1, false);
    image->pixmap->setpixel(1, 1, 0xFF0000);
    mask->pixmap->setpixel(1, 1, 1);
    drawable *original = image, *originalmask = mask;
    drawable *savedimage = nullptr, *savedmask = nullptr;
    HXBitmap *maskbuffer = nullptr, *alpha = s.createimage(8, 4, 4, true, 7, false, false);
    HXBitmap *savedalpha = nullptr, *originalalpha = alpha;
    s.resizepixmaps(image, mask, 8, 8, savedmask, savedimage, 4, 4, maskbuffer, alpha, savedalpha);
    uint2 w, h, d;
    ASSERT_TRUE(s.getpixmapgeometry(image, w, h, d));
    EXPECT_EQ(w, 8);
    // Doubling turns pixel (1,1) into the block from (2,2) to (3,3); the image is probed at its
    // first corner and the mask at its last.
    EXPECT_EQ(image->pixmap->getpixel(2, 2), 0xFF0000u);
    EXPECT_EQ(mask->pixmap->getpixel(3, 3), 1u);
    ASSERT_NE(maskbuffer, nullptr);
    EXPECT_EQ(maskbuffer->width, 8);
    EXPECT_EQ(alpha->width, 8);
    EXPECT_EQ(savedimage, original);
    // Again at another size, then at its own: the originals return.
    s.resizepixmaps(image, mask, 2, 2, savedmask, savedimage, 4, 4, maskbuffer, alpha, savedalpha);
    s.resizepixmaps(image, mask, 4, 4, savedmask, savedimage, 4, 4, maskbuffer, alpha, savedalpha);
    EXPECT_EQ(image, original);
    EXPECT_EQ(mask, originalmask);
    EXPECT_EQ(alpha, originalalpha);
    // With the saved pointer cleared, the original has one owner again, so the frees below release
    // it once.
    EXPECT_EQ(savedimage, nullptr);
    ASSERT_NE(maskbuffer, nullptr);
    EXPECT_EQ(s.getpixel(maskbuffer, 1, 1), 1u);
    s.destroyimage(maskbuffer);
    s.destroyimage(alpha);
    s.freepixmap(image);
    s.freepixmap(mask);
}

// Drawables are handed out as numbers, and a number must lead back only to a live drawable of the
// right kind: a pixmap's number is refused as a window, and a failed lookup also clears the
// result.
TEST(ScreenHandles, OnlyWhatTheScreenMadeIsFollowed)
{
    TestScreen s(32);
    s.open();
    drawable *p = s.createpixmap(3, 3, 0, false);
    uint4 id = s.dtouint4(p);
    EXPECT_NE(id, 0u);
    drawable *found = nullptr;
    EXPECT_TRUE(s.uint4topixmap(id, found));
    EXPECT_EQ(found, p);
    EXPECT_FALSE(s.uint4towindow(id, found));
    s.freepixmap(p);
    EXPECT_EQ(p, nullptr);
    // The old number and made-up ones find nothing, even when the slot is reused.
    EXPECT_FALSE(s.uint4topixmap(id, found));
    EXPECT_EQ(found, nullptr);
    drawable *q = s.createpixmap(3, 3, 0, false);
    EXPECT_NE(s.dtouint4(q), id);
    EXPECT_FALSE(s.uint4topixmap(id, found));
    for (uint4 guess : {0u, 1u, 2u, 12345u, 0xFFFFFFFFu})
        if (guess != s.dtouint4(q)) {
            EXPECT_FALSE(s.uint4topixmap(guess, found)) << guess;
        }
    // A pointer it never made is none: nothing drawn, nothing freed.
    drawable foreign = {DC_PIXMAP, 0, nullptr, nullptr};
    drawable *fp = &foreign;
    uint2 w, h, d;
    EXPECT_FALSE(s.getpixmapgeometry(fp, w, h, d));
    s.setdest(fp, 0);
    EXPECT_EQ(s.getdest(), nullptr);
    s.fillrect({0, 0, 10, 10});
    s.copyarea(fp, q, 0, 0, 0, 1, 1, 0, 0, 3);
    s.freepixmap(fp);
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(s.getimage(&foreign, 0, 0, 1, 1, false), nullptr);
    // Freeing the current destination clears it.
    s.setdest(q, 0);
    s.freepixmap(q);
    EXPECT_EQ(s.getdest(), nullptr);
}

TEST(ScreenCursors, StandardAndMadeFromImages)
{
    TestScreen s(32);
    s.open();
    ASSERT_NE(HXcursors[0], nullptr);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(HXcursors[0]->mask[k], 0);
    // Numbers that share a shape share its bits.
    EXPECT_EQ(memcmp(HXcursors[1], HXcursors[8], sizeof(Cursor)), 0);
    EXPECT_EQ(memcmp(HXcursors[5], HXcursors[16], sizeof(Cursor)), 0);
    EXPECT_NE(memcmp(HXcursors[1], HXcursors[9], sizeof(Cursor)), 0);
    // 16 data rows and 16 mask rows of 2 bytes make 64, and the two hot spot values make 68. With
    // no padding left over, the memcmp calls compare meaningful bytes alone.
    EXPECT_EQ(sizeof(Cursor), 68u);

    drawable *image = s.createpixmap(32, 32, 1, false);
    drawable *mask = s.createpixmap(32, 32, 1, false);
    // The image fills the left half and the mask the right, so mixing up the two arguments, which
    // come mask first, would show in the rows checked below.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 16; x++) {
            image->pixmap->setpixel(x, y, 1);
            mask->pixmap->setpixel(x + 16, y, 1);
        }
    uint4 imageid = s.dtouint4(image);
    HXColor dark = rgb(0x000000);
    // The 32 by 32 source shrinks to 16 by 16, and the hot spot with it: 17 * 16 / 32 = 8.5, cut
    // to 8. Sixteen source columns become eight bits, with the leftmost pixel in the top bit,
    // giving 0xFF00 for the image.
    Cursor *c = s.createcursor(mask, image, 32, 32, 17, 17, &dark, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hoth, 8);
    EXPECT_EQ(c->hotv, 8);
    EXPECT_EQ(c->data[3], 0xFF00);
    EXPECT_EQ(c->mask[3], 0x00FF);
    // The cursor took the pixmaps over.
    drawable *gone = nullptr;
    EXPECT_FALSE(s.uint4topixmap(imageid, gone));
    // A light first colour combines the image with the mask.
    image = s.createpixmap(32, 32, 1, false);
    mask = s.createpixmap(32, 32, 1, false);
    for (int x = 0; x < 32; x++)
        mask->pixmap->setpixel(x, 0, 1);
    HXColor light = rgb(0xFFFFFF);
    // The image is empty here, so the set bits in data[0] can come only from the mask; with the
    // dark colour above, the mask's half stayed out of the data.
    Cursor *l = s.createcursor(mask, image, 32, 32, 0, 0, &light, 1);
    EXPECT_EQ(l->data[0], 0xFFFF);
    // A size of 0 leaves the hot spot at the corner.
    Cursor *z = s.createcursor(nullptr, nullptr, 0, 0, 5, 5, nullptr, 0);
    EXPECT_EQ(z->hoth, 0);
    s.setcursor(nullptr, c);
    EXPECT_EQ(s.getshowncursor(), c);
    s.freecursor(c);
    EXPECT_EQ(s.getshowncursor(), nullptr);
    s.freecursor(c);   // freed once: ignored
    // A cursor the screen did not make is treated like an unknown drawable: it is not shown.
    Cursor foreign = {};
    s.setcursor(nullptr, &foreign);
    EXPECT_EQ(s.getshowncursor(), nullptr);
    s.freecursor(l);
    s.freecursor(z);
    // resetcursors replaces the numbered cursors with fresh copies.
    Cursor *before = HXcursors[9];
    // Copied by value, because after the reset the old pointer may no longer lead to a live
    // cursor.
    Cursor ibeam = *before;
    s.resetcursors();
    EXPECT_EQ(memcmp(HXcursors[9], &ibeam, sizeof(Cursor)), 0);
}

} // namespace
