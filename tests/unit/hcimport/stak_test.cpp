// The block walk and the stack-wide blocks, the card order, icons, and the stack built:
// its settings, its cards in order with their marks, its backgrounds and its ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/HXAudioClip.h"
#include "hcimport/HXHccard.h"
#include "hcimport/HXHcconvert.h"
#include "images/HXImage.h"
#include "tests/unit/hcimport/hctest.h"

namespace {

using hcw::Bytes;

// Fixture for the tests here, with nothing added to HcTest. They go by one of two routes: read()
// parses bytes into an HXHcstak whose fields are checked directly, while import() gives a finished
// HXStack, or null on failure, hence the ASSERT before its first use.
class HcStak : public HcTest {};

TEST_F(HcStak, TheBlockWalk)
{
    // Twelve bytes are a bare block header. The size word lies at offset 0, so overwriting it
    // afterwards makes a block whose claimed size disagrees with the bytes really there.
    Bytes small = hcw::block("FREE", 0, 12);
    hcw::set32(small, 0, 4);
    Bytes zero = hcw::block("FREE", 0, 12);
    hcw::set32(zero, 0, 0);
    Bytes huge = hcw::block("FREE", 0, 12);
    hcw::set32(huge, 0, 0x40000000);
    Bytes odd = hcw::block("ABCD", 0, 16);
    // A block whose type reads 0xFFFF5354 is 512 bytes long, whatever its size says.
    Bytes cutheader = hcw::card(3, 2);
    // Six bytes hold the size word and only half of the type. The expected message names 2048,
    // where this block starts, and not 2054, where the bytes run out.
    cutheader.resize(6);
    Bytes fixed = hcw::block("\xFF\xFFST", 0, 512);
    // A walk that believed this 12 would go on at offset 2060, inside the block, and log more than
    // the single unknown type expected below. The hex escape in the type string ends at S, which
    // is no hex digit.
    hcw::set32(fixed, 0, 12);
    // Master blocks whose size word carries a stray high bit.
    Bytes stray = hcw::block("MAST", 0, 0x400);
    // Without bit 30 this is 0x400, the true length of 1024 bytes, so the walk lands exactly on
    // the next block.
    hcw::set32(stray, 0, 0x40000400);
    Bytes straytoolong = hcw::block("MAST", 0, 0x400);
    // Dropping the high bit leaves 0x2000, or 8192 bytes, more than the file has left. The error
    // then reports the word as stored: 0x40002000 is 1073750016.
    hcw::set32(straytoolong, 0, 0x40002000);
    Bytes straytooshort = hcw::block("MAST", 0, 0x400);
    // The low part is 4, less than a header, so dropping the stray bit doesn't rescue it. The
    // message again shows the whole word, 1073741828.
    hcw::set32(straytooshort, 0, 0x40000004);
    // The STAK block fills the first 2048 bytes, so an error in the second block names offset
    // 2048. In the case without a TAIL, the 52-byte background moves the end to 2100.
    struct {
        const char *what;
        Bytes file;
        IO_stat stat;
        // The exact lines expected, in order. An unknown type logs a line yet still reads as
        // IO_NORMAL, so the status alone would not show it.
        std::vector<std::string> log;
    } cases[] = {
        {"a whole stack", hcw::file({hcw::stak(), hcw::bkgd(2), hcw::card(3, 2), hcw::tail()}),
         IO_NORMAL, {}},
        {"a block smaller than its header", hcw::file({hcw::stak(), small, hcw::tail()}),
         IO_ERROR, {"Error: bad section size 4 at offset 2048"}},
        {"a block of size 0", hcw::file({hcw::stak(), zero, hcw::tail()}), IO_ERROR,
         {"Error: bad section size 0 at offset 2048"}},
        {"a block larger than the file", hcw::file({hcw::stak(), huge, hcw::tail()}), IO_ERROR,
         {"Error: bad section size 1073741824 at offset 2048"}},
        {"no TAIL block", hcw::file({hcw::stak(), hcw::bkgd(2)}), IO_ERROR,
         {"Error: the stack ends at offset 2100 without its TAIL block"}},
        {"a block header cut short", hcw::file({hcw::stak(), cutheader}), IO_ERROR,
         {"Error: the stack ends at offset 2048 without its TAIL block"}},
        {"an unknown block", hcw::file({hcw::stak(), odd, hcw::tail()}), IO_NORMAL,
         {"Error: unknown section type -> 41424344"}},
        {"the fixed-size block", hcw::file({hcw::stak(), fixed, hcw::tail()}), IO_NORMAL,
         {"Error: unknown section type -> ffff5354"}},
        {"format 3", hcw::file({hcw::stak(3), hcw::tail()}), IO_ERROR,
         {"Error: unknown stack format 3"}},
        {"format 0x83", hcw::file({hcw::stak(0x83), hcw::tail()}), IO_ERROR,
         {"Error: unknown stack format 131"}},
        {"blocks after TAIL are not read", hcw::file({hcw::stak(), hcw::tail(), small}),
         IO_NORMAL, {}},
        {"a stray high bit in a size", hcw::file({hcw::stak(), stray, hcw::bkgd(2), hcw::tail()}),
         IO_NORMAL, {}},
        {"a stray bit and a size past the file",
         hcw::file({hcw::stak(), straytoolong, hcw::tail()}), IO_ERROR,
         {"Error: bad section size 1073750016 at offset 2048"}},
        {"a stray bit and a size below the header",
         hcw::file({hcw::stak(), straytooshort, hcw::tail()}), IO_ERROR,
         {"Error: bad section size 1073741828 at offset 2048"}},
    };
    for (const auto &c : cases) {
        // A new HXHcstak for each case keeps blocks read earlier out of the next result. The log
        // must likewise hold only the current case's lines when it is compared.
        HXHcstak stak(strclone("test"));
        EXPECT_EQ(read(stak, c.file), c.stat) << c.what;
        EXPECT_EQ(loglines(), c.log) << c.what;
    }
}

TEST_F(HcStak, CardSizeAndScript)
{
    // The stored size counts only in format 2 and only when both sides are non-zero. Otherwise
    // both fall back together: 0 by 480 gives 512 by 342, not 512 by 480.
    struct {
        uint8_t version;
        uint16_t width, height;
        uint16_t expectedwidth, expectedheight;
    } cases[] = {
        {2, 640, 480, 640, 480},
        {1, 640, 480, 512, 342},
        {0, 640, 480, 512, 342},
        {2, 0, 480, 512, 342},
        {2, 640, 0, 512, 342},
    };
    for (const auto &c : cases) {
        HXHcstak stak(strclone("test"));
        ASSERT_EQ(read(stak, hcw::file({hcw::stak(c.version, c.width, c.height), hcw::tail()})),
                  IO_NORMAL);
        EXPECT_EQ(stak.cardwidth, c.expectedwidth) << (int)c.version;
        EXPECT_EQ(stak.cardheight, c.expectedheight) << (int)c.version;
        // The format is kept in the global HXhcstate, not in the stack object, and a stored 0 is
        // recorded as 1, so later code has one value for the first format.
        EXPECT_EQ(HXhcstate.version, c.version == 0 ? 1 : c.version);
    }
    HXHcstak stak(strclone("test"));
    // Scripts arrive with carriage returns as line ends and must come out with newlines; the two
    // leading spaces of the middle line stay.
    ASSERT_EQ(read(stak, hcw::file({hcw::stak(2, 512, 342, "on openStack\r  beep\rend openStack"),
                                    hcw::tail()})),
              IO_NORMAL);
    EXPECT_STREQ(stak.script, "on openStack\n  beep\nend openStack");
}

TEST_F(HcStak, FontsAndStyles)
{
    // Font names are replaced on reading: Geneva becomes helvetica, and both Courier and Monaco
    // become courier. An id that no table lists gives null.
    Bytes fonts = hcw::ftbl({{3, "Geneva"}, {22, "Courier"}, {20, "Times"}});
    // A count larger than the entries there are stops at the block's end.
    Bytes lying = hcw::ftbl({{4, "Monaco"}});
    // The entry count is at offset 18. It now claims 60000 where the block holds one entry, and
    // the size check of 4 below shows that just this one joined the three of the first table.
    hcw::set16(lying, 18, 60000);
    // Each entry gives an id, a font id, a style word and a size. 0xFFFF as font comes back as
    // null and 0xFFFF as size stays 0xFFFF. Id 7 appears twice to show which entry wins.
    Bytes styles = hcw::stbl({{7, 22, 0x100, 18}, {8, 0xFFFF, 0x600, 0xFFFF}, {7, 3, 0, 9}});
    // The same kind of false count for styles: 900 claimed, three present.
    hcw::set16(styles, 18, 900);
    HXHcstak stak(strclone("test"));
    ASSERT_EQ(read(stak, hcw::file({hcw::stak(), fonts, lying, styles, hcw::tail()})), IO_NORMAL);
    EXPECT_STREQ(stak.getfont(3), "helvetica");
    EXPECT_STREQ(stak.getfont(22), "courier");
    EXPECT_STREQ(stak.getfont(20), "times");
    EXPECT_STREQ(stak.getfont(4), "courier");
    EXPECT_EQ(stak.getfont(5), nullptr);
    EXPECT_EQ(stak.fonts.size(), 4u);

    // The style word is translated onto a base of 0x55: 0x100 adds 0x02 and gives 0x57, and 0x600
    // adds 0x1100 and gives 0x1155. The unlisted id 99 gets the bare base, with no font and no
    // size.
    struct {
        uint2 id;
        const char *font;
        uint2 size, style;
    } cases[] = {
        {7, "courier", 18, 0x57},       // the first entry of an id counts
        {8, nullptr, 0xFFFF, 0x1155},
        {99, nullptr, 0xFFFF, 0x55},
    };
    for (const auto &c : cases) {
        // Starting values that no case expects, so a getatts that left one of its outputs
        // untouched, as it might for the unlisted id 99, would fail the checks.
        const char *font = "unset";
        uint2 size = 1, style = 1;
        stak.getatts(c.id, font, size, style);
        if (c.font == nullptr)
            EXPECT_EQ(font, nullptr) << c.id;
        else
            EXPECT_STREQ(font, c.font) << c.id;
        EXPECT_EQ(size, c.size) << c.id;
        EXPECT_EQ(style, c.style) << c.id;
    }
    // The second entry for id 7 is stored as well; the lookup merely stops at the first, which is
    // why id 7 has size 18 and not 9.
    EXPECT_EQ(stak.styles.size(), 3u);
}

// A stack whose master block's size has a stray high bit opens whole: every block after it
// is read.
TEST_F(HcStak, StrayBitsInASizeLoseNoBlock)
{
    Bytes stray = hcw::block("MAST", 0, 0x400);
    hcw::set32(stray, 0, 0x40000400);
    HXStack *stack = import(hcw::file({hcw::stak(), stray, hcw::bkgd(2002), hcw::card(2003, 2002),
                                       hcw::card(2004, 2002), hcw::tail()}));
    ASSERT_NE(stack, nullptr);
    int cards = 0;
    HXCard *card = stack->getcards();
    // Cards form a ring without a null end. The loop counts first and then stops on coming back to
    // the first card, so it needs at least one card.
    do {
        cards++;
        card = card->next();
    } while (card != stack->getcards());
    EXPECT_EQ(cards, 2);
    EXPECT_EQ(stack->getcards()->next()->getid(), 2004u);
    EXPECT_TRUE(loglines().empty());
    HXdispatcher->destroystack(stack, true);
}

TEST_F(HcStak, CardOrderAndMarks)
{
    // The block order 2005, 2004, 2003, 2006 is neither sorted nor equal to an order the page
    // cases expect, so each result tells whether the pages or the blocks decided it.
    std::vector<Bytes> cards = {hcw::card(2005, 2002), hcw::card(2004, 2002),
                                hcw::card(2003, 2002), hcw::card(2006, 2002)};
    // Puts the LIST and PAGE blocks after the cards they name. TAIL is added last because the walk
    // stops there, and a block behind it would be ignored.
    auto stackwith = [&](std::vector<Bytes> extra) {
        std::vector<Bytes> blocks = {hcw::stak(), hcw::bkgd(2002)};
        blocks.insert(blocks.end(), cards.begin(), cards.end());
        blocks.insert(blocks.end(), extra.begin(), extra.end());
        blocks.push_back(hcw::tail());
        return hcw::file(blocks);
    };
    // A page entry cut by the end of its block is not read.
    Bytes cut = hcw::page({{2006, 0}, {2005, 0}}, 16, 24 + 16 + 8);
    // Bit 0x10 of an entry's flags is the mark: 0x50 has it, while 0xEF has every bit but that one
    // and must give false. The page called cut is 48 bytes long: 24 before the entries, one whole
    // entry of 16, and 8 bytes of a second, which is dropped.
    struct {
        const char *what;
        Bytes file;
        // The cards expected to remain, in order. When usable pages exist, a card they don't name
        // is left out: the first case keeps two of four, since the id of 0 ends its page before
        // 2005. With no pages, or an entry size below 5, all four stay in block order.
        std::vector<uint4> ids;
        // Parallel to ids. For a card listed twice the first entry decides both place and mark, so
        // the later 0x10 for 2004 leaves it unmarked.
        std::vector<bool> marks;
        std::vector<std::string> log;
    } cases[] = {
        {"page order up to an id of 0",
         stackwith({hcw::list(16), hcw::page({{2003, 0}, {2004, 0x10}, {0, 0}, {2005, 0}}, 16)}),
         {2003, 2004}, {false, true}, {}},
        {"pages in file order", stackwith({hcw::list(5), hcw::page({{2006, 0x10}}, 5),
                                           hcw::page({{2003, 0x50}, {2005, 0xEF}}, 5)}),
         {2006, 2003, 2005}, {true, true, false}, {}},
        {"pages in the LIST block's order",
         stackwith({hcw::list(5, 2, {0x802, 0x801}), hcw::page({{2006, 0x10}}, 5, 0, 0x801),
                    hcw::page({{2003, 0}, {2005, 0}}, 5, 0, 0x802)}),
         {2003, 2005, 2006}, {false, false, true}, {}},
        {"pages the LIST block does not name come last",
         stackwith({hcw::list(5, 2, {0x803, 0x999}), hcw::page({{2006, 0}}, 5, 0, 0x801),
                    hcw::page({{2004, 0}}, 5, 0, 0x802), hcw::page({{2005, 0}}, 5, 0, 0x803)}),
         {2005, 2006, 2004}, {false, false, false}, {}},
        {"the first format keeps the pages in file order",
         hcw::file({hcw::stak(1), hcw::bkgd(2002, hcw::Layout(), 1),
                    hcw::card(2003, 2002, hcw::Layout(), 1), hcw::card(2006, 2002, hcw::Layout(), 1),
                    hcw::list(5, 1, {0x802, 0x801}), hcw::page({{2006, 0}}, 5, 0, 0x801),
                    hcw::page({{2003, 0}}, 5, 0, 0x802), hcw::tail()}),
         {2006, 2003}, {false, false}, {}},
        {"no pages: block order", stackwith({}), {2005, 2004, 2003, 2006},
         {false, false, false, false}, {}},
        {"an entry size that would not move on", stackwith({hcw::list(0), hcw::page({{2003, 0}}, 5)}),
         {2005, 2004, 2003, 2006}, {false, false, false, false},
         {"Error: bad page entry size 0: cards stay in file order"}},
        {"an entry size below an id and its flags",
         stackwith({hcw::list(4), hcw::page({{2003, 0}}, 5)}), {2005, 2004, 2003, 2006},
         {false, false, false, false}, {"Error: bad page entry size 4: cards stay in file order"}},
        {"an entry cut at the block's end", stackwith({hcw::list(16), cut}), {2006}, {false}, {}},
        {"ids without a card, and a card listed twice",
         stackwith({hcw::list(8), hcw::page({{2004, 0}, {9999, 0}, {2004, 0x10}, {2003, 0}}, 8)}),
         {2004, 2003}, {false, false}, {}},
    };
    for (const auto &c : cases) {
        HXStack *stack = import(c.file);
        ASSERT_NE(stack, nullptr) << c.what;
        std::vector<uint4> ids;
        std::vector<bool> marks;
        HXCard *card = stack->getcards();
        // Collects ids and marks in step, so that position n in both vectors belongs to the same
        // card.
        do {
            ids.push_back(card->getid());
            marks.push_back(card->getmark());
            card = card->next();
        } while (card != stack->getcards());
        EXPECT_EQ(ids, c.ids) << c.what;
        EXPECT_EQ(marks, c.marks) << c.what;
        EXPECT_EQ(loglines(), c.log) << c.what;
        // A fresh import stands on the first card of the final order, not on the first card block
        // of the file.
        EXPECT_EQ(stack->getcurcard(), stack->getcards()) << c.what;
        HXdispatcher->destroystack(stack, true);
    }
}

TEST_F(HcStak, TheStackBuilt)
{
    // The two parts have ids 1 and 2, which are unique only within their card; the checks below
    // follow how they get ids unique in the stack.
    hcw::Layout fields;
    hcw::Part first, second;
    first.id = 1;
    second.id = 2;
    fields.parts = {first, second};
    fields.name = "Intro";
    fields.script = "on openCard\r  put 1\rend openCard";
    // 640 by 400 differs from the 512 by 342 fallback, so the size checks prove that the stored
    // values were used. The name is expected to be the last piece of the path.
    HXStack *stack = import(hcw::file({hcw::stak(2, 640, 400, "on startUp\rend startUp"),
                                       hcw::bkgd(2002), hcw::card(2003, 2002, fields),
                                       hcw::tail()}),
                            "/some/folder/My Stack");
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->getname(), "My Stack");
    EXPECT_TRUE(stack->getflag(HX_STACK_HC_STACK));
    EXPECT_TRUE(stack->hcaddress());
    EXPECT_TRUE(stack->getflag(HX_STACK_DYNAMIC_PATHS));
    EXPECT_STREQ(stack->getscript(), "on startUp\nend startUp");
    EXPECT_EQ(stack->getrect().x, 0);
    EXPECT_EQ(stack->getrect().y, 0);
    EXPECT_EQ(stack->getrect().width, 640);
    EXPECT_EQ(stack->getrect().height, 400);
    EXPECT_TRUE(stack->getflag(OF_HAS_FONT));
    EXPECT_EQ(stack->gettextheight(), 16);
    const char *font;
    uint2 size, style;
    stack->getfontcache(stack->getfontindex(), font, size, style);
    EXPECT_STREQ(font, "helvetica");
    EXPECT_EQ(size, 12);
    EXPECT_EQ(style, 0x55);
    // The path given to import serves for the name only; the new stack has no file name of its
    // own.
    EXPECT_EQ(stack->getfilename(), nullptr);
    EXPECT_TRUE(HXdispatcher->ismainstack(stack));

    // The card keeps its id and refers to its background, then to its parts, which take
    // new ids above every HyperCard id and keep theirs as the alternate id.
    HXCard *card = stack->getcards();
    EXPECT_EQ(card->getid(), 2003u);
    EXPECT_STREQ(card->getname(), "Intro");
    EXPECT_STREQ(card->getscript(), "on openCard\n  put 1\nend openCard");
    std::vector<uint4> refs;
    HXObjptr *ref = card->getrefs();
    do {
        refs.push_back(ref->getid());
        ref = ref->next();
    } while (ref != card->getrefs());
    // The background is the first reference. The highest HyperCard id in the file is 2003, so
    // parts 1 and 2 become 2004 and 2005, in their order on the card.
    EXPECT_EQ(refs, std::vector<uint4>({2002, 2004, 2005}));
    HXControl *c = stack->getcontrols();
    std::vector<std::pair<uint4, uint2>> controls;
    do {
        controls.push_back({c->getid(), c->getaltid()});
        c = c->next();
    } while (c != stack->getcontrols());
    // The pairs are new id and alternate id. The group keeps its HyperCard id 2002, so its
    // alternate id is 0, and it comes after the card's controls.
    EXPECT_EQ(controls, (std::vector<std::pair<uint4, uint2>>({{2004, 1}, {2005, 2}, {2002, 0}})));
    // The controls are a ring, so the one before the first is the last, here the background's
    // group. The cast relies on that order, which the check above covers.
    HXGroup *group = static_cast<HXGroup *>(stack->getcontrols()->prev());
    EXPECT_EQ(group->gettype(), CT_GROUP);
    EXPECT_TRUE(group->isbackground());
    EXPECT_EQ(group->getrect().width, 640);
    EXPECT_EQ(group->getrect().height, 400);
    // Objects made later number on from the highest id.
    EXPECT_EQ(stack->newid(), 2006u);
    HXdispatcher->destroystack(stack, true);
}

TEST_F(HcStak, NamesFromTheContainer)
{
    Bytes plain = hcw::file({hcw::stak(), hcw::bkgd(2), hcw::card(3, 2), hcw::tail()});
    // The name inside the MacBinary header wins over the file name outer.bin. The plain stack
    // below has no such name, so its path is used, whole when it contains no slash.
    HXStack *stack = import(hcw::macbinary("Inner Name", plain, {}), "/a/b/outer.bin");
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->getname(), "Inner Name");
    HXdispatcher->destroystack(stack, true);
    stack = import(plain, "no-folder");
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->getname(), "no-folder");
    HXdispatcher->destroystack(stack, true);
}

TEST_F(HcStak, Icons)
{
    // An icon of 32 by 32 one-bit pixels takes 128 bytes. The sound has only 4 bytes, too few for
    // a header: it yields no sound and, by the log check below, no message either.
    Bytes rsrc = hcw::resourcefork({{"ICON", 3000, "Mine", Bytes(128, 1)},
                                    {"ICON", 1000, "", Bytes(128, 2)},
                                    {"XFCN", 500, "FontExists", Bytes(10, 0)},
                                    {"snd ", 9, "", Bytes(4, 0)}});
    Bytes plain = hcw::file({hcw::stak(), hcw::tail()});
    HXHcstak stak(strclone("test"));
    ASSERT_EQ(read(stak, hcw::macbinary("S", plain, rsrc)), IO_NORMAL);
    // Resources of other kinds are only named in the log.
    EXPECT_EQ(loglines(), std::vector<std::string>({"Not converting XFCN id   500 \"FontExists\""}));
    EXPECT_EQ(stak.sounds, nullptr);
    // An icon in the stack's own resources keeps its number, and other known numbers map to a
    // built-in image. An unknown one falls back to 330, which is also the answer for 24694, so 330
    // alone doesn't show that a lookup failed.
    struct {
        uint2 hypercard;
        uint2 engine;
    } cases[] = {
        {0, 0},         // no icon
        {3000, 3000},   // the stack's own
        {1000, 1000},   // its own before the built-in stand-in
        {1001, 344},
        {24694, 330},
        {2002, 361},
        {65535, 605},
        {12345, 330},   // unknown
    };
    for (const auto &c : cases)
        EXPECT_EQ(stak.geticon(c.hypercard), c.engine) << c.hypercard;
    ASSERT_NE(stak.icons, nullptr);
    EXPECT_STREQ(stak.icons->name, "Mine");
    // Icons are placed side by side while they are read: the second starts 32 pixels to the right,
    // one icon width.
    EXPECT_EQ(stak.icons->next()->imagerect.x, 32);

    HXHcstak none(strclone("test"));
    ASSERT_EQ(read(none, plain), IO_NORMAL);
    EXPECT_EQ(none.geticon(1000), 344);
}

TEST_F(HcStak, PicturesAreHeldToTheirRoom)
{
    // Each 64-byte block claims the largest plane a picture may have, 8 MB: the file's
    // pictures may take their fixed room, or 1024 bytes for each byte of the file when
    // that is more, whatever the blocks claim.
    std::vector<Bytes> blocks = {hcw::stak()};
    for (uint32_t id = 1; id <= 100; id++)
        blocks.push_back(hcw::bmap(id, {0, 0, 0, 0}, {0, 0, 8192, 8192}, {}, {}));
    blocks.push_back(hcw::tail());
    Bytes file = hcw::file(blocks);
    HXHcstak stak(strclone("test"));
    ASSERT_EQ(read(stak, file), IO_NORMAL);
    // Decoded pictures are counted by their image and refused ones by their log line. The sum of
    // 100 at the end shows that no picture is dropped silently or counted in both.
    size_t decoded = 0, refused = 0;
    HXHcbmap *b = stak.bitmaps;
    do {
        decoded += b->image != nullptr;
        b = b->next();
    } while (b != stak.bitmaps);
    for (const std::string &line : loglines())
        refused += line.find("the pictures take too much room") != std::string::npos;
    // One row takes 8192 / 8 = 1024 bytes, and 64 rows are added to the 8192, so a plane costs
    // 1024 * 8256 = 8454144 bytes.
    uint64_t plane = 8192 / 8 * (8192 + 64);
    // Built from the importer's own constants, so the test follows a change to them. It holds only
    // while the room is below 100 planes, about 845 MB; beyond that all 100 pictures would fit and
    // room / plane would be too high.
    uint64_t room = std::max<uint64_t>(HX_HC_PICTURE_ROOM, HX_HC_PICTURE_RATIO * file.size());
    EXPECT_EQ(decoded, room / plane);
    EXPECT_EQ(decoded + refused, 100u);
}

TEST_F(HcStak, Sounds)
{
    // Format 1 with a standard header at 20; format 2 names its header at 10.
    auto format1 = [](uint16_t rate, int8_t basenote, uint32_t count, Bytes samples) {
        // Twenty bytes up to the header and 22 for the header itself. The offsets below are 20
        // plus the field's place: count at 4, rate at 8, base note at 21. The samples follow
        // directly at 42.
        Bytes b(42, 0);
        hcw::set16(b, 0, 1);
        hcw::set32(b, 16, 20);
        hcw::set32(b, 24, count);
        hcw::set16(b, 28, rate);
        hcw::set8(b, 41, (uint8_t)basenote);
        hcw::append(b, samples);
        return b;
    };
    Bytes format2(14 + 22, 0);
    hcw::set16(format2, 0, 2);
    // The header offset is stored at 10 here and at 16 in format 1. It points to 14, where the
    // same 22-byte header layout begins.
    hcw::set32(format2, 10, 14);
    hcw::set32(format2, 14 + 4, 3);
    hcw::set16(format2, 14 + 8, 11025);
    hcw::set8(format2, 14 + 21, 60);
    hcw::append(format2, {0x80, 0xFF, 0x00});
    Bytes compressed = format1(22254, 60, 2, {1, 2});
    // Byte 20 of the header tells how the samples are stored. With 0xFE there the sound is
    // skipped: "packed" is in neither list of results below.
    hcw::set8(compressed, 40, 0xFE);
    Bytes rsrc = hcw::resourcefork({
        {"snd ", 1, "middle", format1(22254, 60, 3, {0x80, 0x90, 0x70})},
        {"snd ", 2, "octave up", format1(22254, 72, 1, {0x80})},
        {"snd ", 3, "lying", format1(11127, 60, 100000, {1, 2, 3, 4})},
        {"snd ", 4, "", format2},
        {"snd ", 5, "packed", compressed},
        {"snd ", 6, "deep", format1(65000, -128, 1, {0})},
    });
    HXHcstak stak(strclone("test"));
    ASSERT_EQ(read(stak, hcw::macbinary("S", hcw::file({hcw::stak(), hcw::tail()}), rsrc)),
              IO_NORMAL);
    struct Got {
        std::string name;
        uint2 rate;
        std::vector<uint1> samples;
        // Comparing two vectors with == needs this operator for their elements; all three fields
        // must match.
        bool operator==(const Got &o) const
        {
            return name == o.name && rate == o.rate && samples == o.samples;
        }
    };
    std::vector<Got> got;
    HXHcsnd *s = stak.sounds;
    ASSERT_NE(s, nullptr);
    do {
        got.push_back({s->name != nullptr ? s->name : "", s->rate, s->samples});
        s = s->next();
    } while (s != stak.sounds);
    // Samples change from unsigned to signed by flipping the top bit: 0x90 becomes 0x10 and 0x70
    // becomes 0xF0. A base note of 60 keeps the rate. 72 is twelve semitones higher and halves
    // 22254 to 11127, while -128 raises 65000 far past 16 bits, hence 65535.
    std::vector<Got> expected = {
        {"middle", 22254, {0x00, 0x10, 0xF0}},
        {"octave up", 11127, {0x00}},
        {"lying", 11127, {0x81, 0x82, 0x83, 0x84}},     // as many as there are
        {"", 11025, {0x00, 0x7F, 0x80}},
        {"deep", 65535, {0x80}},                        // held to 16 bits
    };
    EXPECT_TRUE(got == expected);
    // Resource ids count towards the highest id as well, here the sound with id 6, so that new ids
    // can start above them.
    EXPECT_EQ(HXhcstate.highest, 6u);

    // Each becomes an audio clip of the stack: signed 8-bit mono at the corrected rate,
    // numbered above every HyperCard id.
    HXStack *stack = import(hcw::macbinary("S", hcw::file({hcw::stak(), hcw::bkgd(2002),
                                                           hcw::card(2003, 2002), hcw::tail()}),
                                           rsrc));
    ASSERT_NE(stack, nullptr);
    std::vector<std::string> clips;
    // Asks for clips by position, from 1, until none is found. Five are expected, so the sixth
    // request is there to catch a clip too many.
    for (int n = 1; n <= 6; n++) {
        auto *clip = static_cast<HXAudioClip *>(
            stack->getAV(CT_EXPRESSION, HXString(std::to_string(n).c_str()), CT_AUDIO_CLIP));
        if (clip == nullptr)
            break;
        std::string samples;
        for (uint4 i = 0; i < clip->getsize(); i++)
            samples += std::to_string(clip->getsamples()[i]) + ",";
        // Flattens a clip into one string: name, id, rate, then format, channels and sample size
        // run together as 011, then the samples as unsigned numbers, so the signed byte 0xF0 reads
        // 240. A clip without a name starts with a space.
        clips.push_back(std::string(clip->getname() != nullptr ? clip->getname() : "") + " "
                        + std::to_string(clip->getid()) + " " + std::to_string(clip->getrate())
                        + " " + std::to_string(clip->getformat())
                        + std::to_string(clip->getchannels())
                        + std::to_string(clip->getsamplesize()) + " " + samples);
    }
    EXPECT_EQ(clips, std::vector<std::string>({"middle 2004 22254 011 0,16,240,",
                                               "octave up 2005 11127 011 0,",
                                               "lying 2006 11127 011 129,130,131,132,",
                                               " 2007 11025 011 0,127,128,",
                                               "deep 2008 65535 011 128,"}));
    // The stack's highest id is 2003, so the five clips take 2004 to 2008. The skipped sound uses
    // up no id.
    EXPECT_EQ(stack->newid(), 2009u);
    HXdispatcher->destroystack(stack, true);
}

} // namespace

namespace {

// The controls of a ring, in order.
std::vector<HXControl *> ring(HXControl *first)
{
    std::vector<HXControl *> all;
    HXControl *c = first;
    // An empty ring is a null pointer and gives an empty vector, which lets callers check the size
    // before they index.
    if (c != nullptr)
        do {
            all.push_back(c);
            c = c->next();
        } while (c != first);
    return all;
}

std::string rectof(HXControl *c)
{
    // The order is x, y, width, height, unlike the top, left, bottom, right in which the pictures'
    // rectangles are written in the test below.
    const HXRectangle &r = c->getrect();
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + ","
           + std::to_string(r.height);
}

HXGroup *groupnamed(HXStack *stack, const char *name)
{
    // Looks only at the stack's own ring, not inside groups, and returns null when no group
    // matches. The null test on the name has to come before strcmp, since a control may have none.
    for (HXControl *c : ring(stack->getcontrols()))
        if (c->gettype() == CT_GROUP && c->getname() != nullptr && strcmp(c->getname(), name) == 0)
            return static_cast<HXGroup *>(c);
    return nullptr;
}

// Whether the image shows an opaque black pixel, an opaque white one or none at (x, y).
char pixel(HXImage *image, uint2 x, uint2 y)
{
    HXImageFrame *f = image->frame();
    if (f == nullptr || f->image == nullptr)
        return '?';
    // The mask is asked first, so a clear pixel reads as '.' whatever colour lies under it. An
    // image without a mask counts as opaque throughout.
    if (f->mask != nullptr && !HXI_getbit(f->mask, x, y))
        return '.';
    return HXI_row32(f->image, y)[x] == 0 ? 'B' : HXI_row32(f->image, y)[x] == 0xFFFFFF ? 'W' : '?';
}

} // namespace

TEST_F(HcStak, PicturesIconsAndCursorsBecomeImages)
{
    // Each picture: a black row over a white one, 32 pixels wide; the card's is hidden
    // and has a mask that makes its white row opaque.
    hcw::Layout bg, cd;
    // These numbers tie the background and the card to the BMAP blocks 100 and 101 added further
    // down.
    bg.bitmap = 100;
    cd.bitmap = 101;
    cd.flags = HC_PICTURE_HIDDEN;
    hcw::Part part;
    part.id = 1;
    cd.parts = {part};
    // A cursor has 32 bytes of image, 32 of mask and two 16-bit hot spot values, vertical first.
    // These are big-endian, so the small numbers go into the low bytes at 65 and 67.
    Bytes cursor(68, 0);
    cursor[0] = 0x80;       // the image's first pixel
    cursor[32] = 0xC0;      // the mask's first two
    cursor[65] = 3;         // hot spot: vertical 3
    cursor[67] = 5;         // horizontal 5
    // Icon 2004 is chosen to collide: the highest id among the stack's blocks is 2003, so 2004
    // would be the next new one. It comes last although its number is the lowest, which shows that
    // file order is kept.
    Bytes rsrc = hcw::resourcefork({{"ICON", 3000, "First", Bytes(128, 0xFF)},
                                    {"ICON", 3001, "", Bytes(128, 0)},
                                    {"ICON", 2004, "", Bytes(128, 0)},
                                    {"CURS", 200, "Arrow", cursor}});
    // Each picture gives its mask's rectangle, its image's rectangle, then the mask and image
    // bytes. The four zeros for picture 100 mean it has no mask.
    Bytes plain = hcw::file({hcw::stak(), hcw::bkgd(2002, bg), hcw::card(2003, 2002, cd),
                             hcw::bmap(100, {0, 0, 0, 0}, {10, 40, 12, 70}, {}, {0x82, 0x81}),
                             hcw::bmap(101, {0, 0, 2, 32}, {0, 0, 2, 32}, {0x82, 0x82}, {0x82, 0x81}),
                             hcw::tail()});
    HXStack *stack = import(hcw::macbinary("S", plain, rsrc));
    ASSERT_NE(stack, nullptr);

    // The card's part takes the first new id that no icon keeps.
    std::vector<HXControl *> controls = ring(stack->getcontrols());
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls[0]->getid(), 2005u);

    // The background's picture is its group's first control, below its parts.
    HXGroup *bkgd = static_cast<HXGroup *>(stack->getcontrolid(CT_GROUP, 2002));
    ASSERT_NE(bkgd, nullptr);
    std::vector<HXControl *> inbkgd = ring(bkgd->getcontrols());
    ASSERT_EQ(inbkgd.size(), 1u);
    ASSERT_EQ(inbkgd[0]->gettype(), CT_IMAGE);
    HXImage *bp = static_cast<HXImage *>(inbkgd[0]);
    EXPECT_EQ(bp->getid(), 100u);
    EXPECT_TRUE(bp->getflag(OF_VISIBLE));
    // Left 40 goes down to 32 and right 70 up to 96, so the width is 64. Top 10 and bottom 12 stay
    // as they are, giving a height of 2.
    EXPECT_EQ(rectof(bp), "32,10,64,2");            // left rounded down to 32, width to 32
    EXPECT_EQ(std::string() + pixel(bp, 0, 0) + pixel(bp, 0, 1), "B.");   // no mask: white is clear

    // The card's picture is a control of the stack that the card refers to.
    HXImage *cp = static_cast<HXImage *>(stack->getcontrolid(CT_IMAGE, 101));
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->getparent(), stack);
    EXPECT_FALSE(cp->getflag(OF_VISIBLE));
    // Hiding affects only the visible flag; the pixels are decoded all the same. The second row is
    // the same white as in the background's picture, but the mask makes it opaque here.
    EXPECT_EQ(std::string() + pixel(cp, 0, 0) + pixel(cp, 0, 1), "BW");
    // Gathers over the whole ring with |=, as the picture may stand anywhere among the card's
    // references.
    bool referred = false;
    HXObjptr *ref = stack->getcards()->getrefs();
    do {
        referred |= ref->getid() == 101;
        ref = ref->next();
    } while (ref != stack->getcards()->getrefs());
    EXPECT_TRUE(referred);

    // Icons and cursors: images of a group each, laid out in rows, on no card.
    HXGroup *icons = groupnamed(stack, "HC Icons");
    HXGroup *cursors = groupnamed(stack, "HC cursors");
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(cursors, nullptr);
    // The groups take new ids, none that an icon or cursor keeps.
    for (uint4 kept : {200u, 2004u, 3000u, 3001u}) {
        EXPECT_NE(icons->getid(), kept);
        EXPECT_NE(cursors->getid(), kept);
    }
    EXPECT_NE(icons->getid(), cursors->getid());
    EXPECT_TRUE(icons->isbackground());
    std::vector<HXControl *> iconimages = ring(icons->getcontrols());
    ASSERT_EQ(iconimages.size(), 3u);
    EXPECT_EQ(iconimages[0]->getid(), 3000u);
    EXPECT_STREQ(iconimages[0]->getname(), "First");
    EXPECT_EQ(rectof(iconimages[0]), "0,0,32,32");
    // Each icon moves one width of 32 to the right within the row.
    EXPECT_EQ(rectof(iconimages[1]), "32,0,32,32");
    EXPECT_EQ(pixel(static_cast<HXImage *>(iconimages[0]), 31, 31), 'B');
    std::vector<HXControl *> cursorimages = ring(cursors->getcontrols());
    ASSERT_EQ(cursorimages.size(), 1u);
    HXImage *arrow = static_cast<HXImage *>(cursorimages[0]);
    EXPECT_STREQ(arrow->getname(), "Arrow");
    EXPECT_EQ(arrow->getxhot(), 5);
    EXPECT_EQ(arrow->getyhot(), 3);
    // The first pixel is set in image and mask and is black, the second is set in the mask alone
    // and is white, and the third is in neither and is clear.
    EXPECT_EQ(std::string() + pixel(arrow, 0, 0) + pixel(arrow, 1, 0) + pixel(arrow, 2, 0), "BW.");
    ref = stack->getcards()->getrefs();
    do {
        EXPECT_NE(ref->getid(), icons->getid());
        EXPECT_NE(ref->getid(), cursors->getid());
        ref = ref->next();
    } while (ref != stack->getcards()->getrefs());
    // Objects made later number above every id the import used.
    uint4 next = stack->newid();
    // The part above got 2005, below icon 3001, yet numbering must now go on past 3001, or later
    // objects could run into ids the icons keep.
    EXPECT_GT(next, 3001u);
    EXPECT_GT(next, cursors->getid());

    // Without the resources there are no such groups.
    HXStack *bare = import(plain);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(groupnamed(bare, "HC Icons"), nullptr);
    EXPECT_EQ(groupnamed(bare, "HC cursors"), nullptr);
}
