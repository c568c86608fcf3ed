// The pictures of the shared Home stack, decoded and laid on their cards, against the
// renderings of its cards that came with it (read by netpbm's giftopnm): every pixel that
// no part covers comes from the background and card pictures alone. The pictures are laid
// twice: from the decoded planes, and from the engine's stored form of each picture as
// its own decoder reads it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "images/HXImagedata.h"
#include "tests/unit/hcimport/hctest.h"

namespace {

// A picture of black and white pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<bool> black;
};

// Reads the next number of a netpbm header.
bool number(FILE *f, int &n)
{
    int c = fgetc(f);
    while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = fgetc(f);
        c = fgetc(f);
    }
    n = 0;
    if (c < '0' || c > '9')
        return false;
    while (c >= '0' && c <= '9') {
        n = n * 10 + (c - '0');
        c = fgetc(f);
    }
    return true;
}

// A GIF decoded by giftopnm; empty when that fails.
Picture readgif(const std::string &path)
{
    Picture p;
    std::string command = "giftopnm '" + path + "' 2>/dev/null";
    FILE *f = popen(command.c_str(), "r");
    if (f == nullptr)
        return p;
    int kind = fgetc(f) == 'P' ? fgetc(f) : 0;
    int maxval = 1;
    if (!number(f, p.width) || !number(f, p.height) || (kind != '4' && !number(f, maxval))) {
        pclose(f);
        return Picture();
    }
    p.black.resize((size_t)p.width * p.height);
    for (int y = 0; y < p.height; y++) {
        if (kind == '4') {
            for (int x = 0; x < p.width; x += 8) {
                int byte = fgetc(f);
                for (int b = 0; b < 8 && x + b < p.width; b++)
                    p.black[y * p.width + x + b] = (byte & (0x80 >> b)) != 0;
            }
        } else
            for (int x = 0; x < p.width; x++) {
                int sum = 0, n = kind == '6' ? 3 : 1;
                for (int k = 0; k < n; k++)
                    sum += fgetc(f);
                p.black[y * p.width + x] = sum < n * (maxval + 1) / 2;
            }
    }
    if (pclose(f) != 0)
        return Picture();
    return p;
}

// Lays a picture record on the card as HyperCard shows it: opaque pixels replace what is
// below, black or white.
void lay(Picture &card, const HXHcbmap *b)
{
    if (b == nullptr || !b->visible)
        return;
    HXHcplane black, opaque, white;
    HXRectangle r;
    if (b->compose(black, opaque, white, r) == 0)
        return;
    for (int y = 0; y < r.height; y++)
        for (int x = 0; x < r.width; x++) {
            int cx = r.x + x, cy = r.y + y;
            if (cx < 0 || cy < 0 || cx >= card.width || cy >= card.height || !opaque.pixel(x, y))
                continue;
            card.black[cy * card.width + cx] = black.pixel(x, y);
        }
}

// Lays a picture record on the card through its stored form, decoded: opaque pixels
// replace what is below.
void laystored(Picture &card, const HXHcbmap *b)
{
    if (b == nullptr || !b->visible)
        return;
    HXImagedata data;
    ASSERT_TRUE(b->store(data));
    ASSERT_TRUE(data.decompress());
    ASSERT_EQ(data.frames.size(), 1u);
    HXBitmap *image = data.frames[0].image;
    HXBitmap *mask = data.frames[0].mask;
    ASSERT_NE(mask, nullptr);
    for (int y = 0; y < data.rect.height; y++)
        for (int x = 0; x < data.rect.width; x++) {
            int cx = data.rect.x + x, cy = data.rect.y + y;
            if (cx < 0 || cy < 0 || cx >= card.width || cy >= card.height
                || !HXI_getbit(mask, (uint2)x, (uint2)y))
                continue;
            uint4 rgb = HXI_row32(image, (uint2)y)[x];
            ASSERT_TRUE(rgb == 0 || rgb == 0xFFFFFF) << std::hex << rgb;
            card.black[cy * card.width + cx] = rgb == 0;
        }
}

class HcPictures : public HcTest {};

TEST_F(HcPictures, HomeCardsShowTheirPictures)
{
    std::string dir = hcstacks();
    HXHcstak stak(strclone("Home.stack"));
    ASSERT_EQ(read(stak, readbytes(dir + "Home.stack")), IO_NORMAL);
    stak.readpages();
    ASSERT_EQ(stak.orderids.size(), 9u);
    for (size_t n = 0; n < stak.orderids.size(); n++) {
        std::string gif = dir + "Home " + std::to_string(n + 1) + ".gif";
        Picture expected = readgif(gif);
        ASSERT_EQ(expected.width, 512) << gif;
        ASSERT_EQ(expected.height, 342) << gif;

        HXHccard *card = stak.cards;
        while (card->cardid != stak.orderids[n])
            card = card->next();
        HXHcbkgd *bkgd = stak.getbkgd(card->bkgdid);
        ASSERT_NE(bkgd, nullptr);
        Picture drawn;
        drawn.width = 512;
        drawn.height = 342;
        drawn.black.assign(512 * 342, false);
        HXHcbmap *bkgdpicture = stak.getbmap(bkgd->bitmapid);
        HXHcbmap *cardpicture = stak.getbmap(card->bitmapid);
        if (bkgdpicture != nullptr)
            bkgdpicture->setvisible(!(bkgd->flags & HC_PICTURE_HIDDEN));
        if (cardpicture != nullptr)
            cardpicture->setvisible(!(card->flags & HC_PICTURE_HIDDEN));
        lay(drawn, bkgdpicture);
        lay(drawn, cardpicture);
        Picture stored = drawn;
        stored.black.assign(512 * 342, false);
        laystored(stored, bkgdpicture);
        laystored(stored, cardpicture);
        EXPECT_TRUE(stored.black == drawn.black) << gif;

        // The parts, with room for their borders and shadows, are left out.
        std::vector<bool> covered(512 * 342, false);
        for (HXHcblock *block : {static_cast<HXHcblock *>(bkgd), static_cast<HXHcblock *>(card)})
            for (HXHcpart *ring : {static_cast<HXHcpart *>(block->fields),
                                   static_cast<HXHcpart *>(block->buttons)}) {
                HXHcpart *p = ring;
                if (p != nullptr)
                    do {
                        for (int y = p->rect.y - 3; y < p->rect.y + p->rect.height + 3; y++)
                            for (int x = p->rect.x - 3; x < p->rect.x + p->rect.width + 3; x++)
                                if (x >= 0 && y >= 0 && x < 512 && y < 342)
                                    covered[y * 512 + x] = true;
                        p = p->next();
                    } while (p != ring);
            }
        int compared = 0, blacks = 0, differ = 0, firstx = -1, firsty = -1;
        for (int y = 0; y < 342; y++)
            for (int x = 0; x < 512; x++) {
                if (covered[y * 512 + x])
                    continue;
                compared++;
                blacks += expected.black[y * 512 + x];
                if (drawn.black[y * 512 + x] != expected.black[y * 512 + x]) {
                    if (differ++ == 0) {
                        firstx = x;
                        firsty = y;
                    }
                }
            }
        EXPECT_EQ(differ, 0) << gif << ": first at " << firstx << "," << firsty << " of "
                             << compared;
        // Enough of the card is compared, and it is not all white.
        EXPECT_GT(compared, 512 * 342 / 8) << gif;
        EXPECT_GT(blacks, 1000) << gif;
    }
}

TEST_F(HcPictures, TheStoredForm)
{
    // Without a mask: one colour, black, whose plane is its own mask.
    hcw::Bytes plain = hcw::bmap(1, {0, 0, 0, 0}, {2, 40, 3, 100}, {}, {0x30, 0xF0, 0, 0x0F});
    HXHcbmap one;
    ASSERT_EQ(one.parse(HXHcbytes(plain.data(), (uint4)plain.size())), IO_NORMAL);
    HXImagedata data;
    ASSERT_TRUE(one.store(data));
    EXPECT_EQ(data.colors.size(), 1u);
    EXPECT_EQ(data.colorslots, 0x1);
    EXPECT_EQ(data.blocks.size(), 1u);
    EXPECT_EQ(data.rect.x, 32);
    EXPECT_EQ(data.rect.y, 2);
    EXPECT_EQ(data.pixwidth, 96);
    EXPECT_EQ(data.pixheight, 1);
    EXPECT_EQ(data.getcompression(), (uint4)HXI_RLE);
    ASSERT_TRUE(data.decompress());
    EXPECT_EQ(HXI_row32(data.frames[0].image, 0)[0], 0u);
    EXPECT_TRUE(HXI_getbit(data.frames[0].mask, 0, 0));
    EXPECT_FALSE(HXI_getbit(data.frames[0].mask, 4, 0));
    EXPECT_TRUE(HXI_getbit(data.frames[0].mask, 20, 0));

    // A cursor: two colours, its name and hot spot.
    std::vector<uint1> curs(68, 0);
    curs[0] = 0x80;
    curs[32] = 0xC0;
    curs[65] = 3;
    curs[67] = 4;
    HXHcbmap c;
    c.cursor(128, strclone("hand"), HXHcbytes(curs.data(), 68));
    HXImagedata cursor;
    ASSERT_TRUE(c.store(cursor));
    EXPECT_EQ(cursor.colors.size(), 2u);
    EXPECT_EQ(cursor.colorslots, 0x3);
    EXPECT_EQ(cursor.name, "hand");
    EXPECT_EQ(cursor.xhot, 4);
    EXPECT_EQ(cursor.yhot, 3);
    EXPECT_EQ(cursor.pixwidth, 16);
    ASSERT_TRUE(cursor.decompress());
    // Black where the image is set, opaque white where only the mask is, clear elsewhere.
    EXPECT_EQ(HXI_row32(cursor.frames[0].image, 0)[0], 0u);
    EXPECT_EQ(HXI_row32(cursor.frames[0].image, 0)[1], 0xFFFFFFu);
    EXPECT_TRUE(HXI_getbit(cursor.frames[0].mask, 1, 0));
    EXPECT_FALSE(HXI_getbit(cursor.frames[0].mask, 2, 0));

    HXHcbmap none;
    EXPECT_FALSE(none.store(data));
}

} // namespace

namespace {

// Icons and cursors cut short: the bytes that are there, white past them, and no read of
// a missing resource's data.
TEST_F(HcPictures, ShortIconsAndCursorsKeepWhatTheyHold)
{
    std::vector<uint1> bytes(128, 0xFF);
    const struct {
        bool cursor;
        uint4 length; // 0: no data at all
        bool first;   // the top-left pixel of the image
        bool masked;  // the top-left pixel of the mask
    } cases[] = {
        {false, 0, false, false},
        {false, 1, true, false},
        {false, 127, true, false},
        {true, 0, false, false},
        {true, 20, true, false},
        {true, 32, true, false},
        {true, 33, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.cursor ? "CURS " : "ICON ") + std::to_string(c.length));
        HXHcbytes data = c.length == 0 ? HXHcbytes() : HXHcbytes(bytes.data(), c.length);
        HXHcbmap b;
        if (c.cursor)
            b.cursor(129, nullptr, data);
        else
            b.icon(129, nullptr, data);
        HXHcplane black, opaque, white;
        HXRectangle rect;
        ASSERT_NE(b.compose(black, opaque, white, rect), 0);
        EXPECT_EQ(rect.width, c.cursor ? 16 : 32);
        EXPECT_EQ(black.pixel(0, 0), c.first);
        if (c.cursor) {
            EXPECT_EQ(opaque.pixel(0, 0), c.first || c.masked);
            EXPECT_EQ(white.pixel(0, 0), c.masked && !c.first);
        }
        // Past the bytes it holds a short resource is white.
        if (!c.cursor && c.length < 128) {
            EXPECT_FALSE(black.pixel(31, 31));
        }
    }
}

} // namespace
