// Part and contents records, where contents go, and the fields built from them with their
// properties and styled text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/HXButton.h"
#include "text/HXParagraph.h"
#include "text/HXTextAtts.h"
#include "foundation/HXExecPoint.h"
#include "hcimport/HXHcconvert.h"
#include "objects/HXCdata.h"
#include "tests/unit/hcimport/hctest.h"

namespace {

using hcw::Bytes;

// Tests describe parts and contents as hcwriter layouts, importwith turns them into a stack file
// and imports it, and field, button, prop and textof look into the result. The fixture owns one
// stack at a time, in the member stack. A test that imports again must first destroy the old one
// and clear the member, or it is lost to TearDown.
class HcParts : public HcTest {
protected:
    HXStack *stack = nullptr;

    void TearDown() override
    {
        // Must come before the base TearDown, which deletes the dispatcher that destroys the
        // stack.
        if (stack != nullptr)
            HXdispatcher->destroystack(stack, true);
        HcTest::TearDown();
    }

    // Imports one background and one card with their layouts.
    HXStack *importwith(const hcw::Layout &bkgd, const hcw::Layout &card, uint8_t version = 2,
                        std::vector<Bytes> extra = {})
    {
        std::vector<Bytes> blocks = {hcw::stak(version)};
        // Extra blocks, such as the font and style tables, stand between the STAK block and the
        // layouts that refer to them by id.
        blocks.insert(blocks.end(), extra.begin(), extra.end());
        blocks.push_back(hcw::bkgd(2002, bkgd, version));
        // The tests rely on these ids: 2003 is the card whose text they ask for, and 2002 links
        // the card to its background.
        blocks.push_back(hcw::card(2003, 2002, card, version));
        blocks.push_back(hcw::tail());
        stack = import(hcw::file(blocks));
        return stack;
    }

    // A field of the stack by its HyperCard part id: card fields first.
    HXField *field(uint2 partid) { return static_cast<HXField *>(control(CT_FIELD, partid)); }
    HXButton *button(uint2 partid)
    {
        return static_cast<HXButton *>(control(CT_BUTTON, partid));
    }
    HXControl *control(Chunk_term kind, uint2 partid)
    {
        // Flattens the stack's ring of controls into a list, putting a group's own controls right
        // after the group, one level deep. The first match wins, so when a card part and a
        // background part share an id, the background one can't be reached this way.
        std::vector<HXControl *> all;
        HXControl *c = stack->getcontrols();
        // Controls form a ring, so the walk ends on returning to its start. The first control is
        // read before any test, so the stack must hold at least one.
        do {
            all.push_back(c);
            if (c->gettype() == CT_GROUP) {
                HXControl *g = static_cast<HXGroup *>(c)->peekcontrols();
                // A background without parts makes a group with no controls, so the inner ring may
                // be empty.
                if (g != nullptr)
                    do {
                        all.push_back(g);
                        g = g->next();
                    } while (g != static_cast<HXGroup *>(c)->peekcontrols());
            }
            c = c->next();
        } while (c != stack->getcontrols());
        for (HXControl *f : all)
            if (f->gettype() == kind && f->getaltid() == partid)
                return f;
        return nullptr;
    }

    std::string prop(HXObject *o, Properties which, uint4 parid = 0)
    {
        HXExecPoint ep;
        // The last argument false asks for the object's own value, so a property it doesn't set
        // reads as an empty string. FieldLineHeight passes true to get the effective value
        // instead.
        EXPECT_EQ(o->getprop(parid, which, ep, HXString(""), false), ES_NORMAL);
        return value(ep);
    }

    // The text a field holds for a card (0: its shared text).
    std::string textof(HXField *f, uint4 cardid)
    {
        HXExecPoint ep;
        EXPECT_TRUE(f->gettext(cardid, ep));
        return value(ep);
    }
};

hcw::Part fieldpart(uint16_t id, uint16_t flags = 0, int8_t style = 0)
{
    // Leaves the part's type at its default of 2, a field. The remaining defaults, 12-point text
    // with a line height of 16 and no font id, are those that need no font of the field's own.
    hcw::Part p;
    p.id = id;
    p.flags = flags;
    p.style = style;
    return p;
}

TEST_F(HcParts, ContentsGoToTheirParts)
{
    hcw::Layout bkgd, card;
    // Flag 0x0800 makes field 4 a shared-text field, so its text comes from the background's
    // contents and not from a card's.
    bkgd.parts = {fieldpart(1), fieldpart(3), fieldpart(4, 0x0800)};
    // Part 9 doesn't exist, nor does card part 7 below. Their contents are to be dropped without
    // failing the import.
    bkgd.contents = {{4, "shared text", {}}, {9, "no such part", {}}};
    card.parts = {fieldpart(3)};
    // -3 is the card's own field 3, 3 the background's field 3 on this card.
    card.contents = {{-3, "card field three", {}}, {3, "background field three", {}},
                     {1, "background field one", {}}, {-7, "nowhere", {}}};
    ASSERT_NE(importwith(bkgd, card), nullptr);
    HXField *cardfield = nullptr;
    // Card fields stand in the outer ring and background fields inside the group, so the one field
    // met here is the card's. The lookup by id wouldn't do, because two fields have id 3.
    HXControl *c = stack->getcontrols();
    do {
        if (c->gettype() == CT_FIELD)
            cardfield = static_cast<HXField *>(c);
        c = c->next();
    } while (c != stack->getcontrols());
    ASSERT_NE(cardfield, nullptr);
    EXPECT_EQ(textof(cardfield, 2003), "card field three");
    // The background's group comes last, and in a ring that is the one before the first.
    HXGroup *group = static_cast<HXGroup *>(stack->getcontrols()->prev());
    // The group keeps its fields in the order of the part records: 1, 3, 4.
    HXField *one = static_cast<HXField *>(group->peekcontrols());
    HXField *three = static_cast<HXField *>(one->next());
    HXField *four = static_cast<HXField *>(three->next());
    EXPECT_EQ(textof(one, 2003), "background field one");
    EXPECT_EQ(textof(three, 2003), "background field three");
    EXPECT_EQ(textof(four, 0), "shared text");
    // Asking for a shared field's text with a card's id still gives the shared text.
    EXPECT_EQ(textof(four, 2003), "shared text");
    EXPECT_EQ(one->getparent(), group);
}

TEST_F(HcParts, ContentsRecordsFollowEachOther)
{
    // Version 1: "abc" takes 6 bytes (id, text, NUL); version 2: a plain text of three
    // characters takes 8 (id, length, marker, text, pad). The second record is found only
    // where the first one ends.
    for (uint8_t version : {1, 2}) {
        hcw::Layout bkgd, card;
        card.parts = {fieldpart(1), fieldpart(2)};
        // Negative ids name the card's own parts, so these go to fields 1 and 2.
        card.contents = {{-1, "abc", {}}, {-2, "second", {}}};
        ASSERT_NE(importwith(bkgd, card, version), nullptr) << (int)version;
        EXPECT_EQ(textof(field(1), 2003), "abc") << (int)version;
        EXPECT_EQ(textof(field(2), 2003), "second") << (int)version;
        // In version 2, "abc" comes to 2 + 2 + 1 + 3 = 8 bytes, already even. "second" comes to 11
        // and gets a pad byte. Version 1 records have neither length nor padding: 2 + 3 + 1 = 6.
        EXPECT_EQ(hcw::contentsrecord({-1, "abc", {}}, version).size(), version == 1 ? 6u : 8u);
        HXdispatcher->destroystack(stack, true);
        // Cleared so that TearDown doesn't destroy the stack a second time should the next import
        // fail.
        stack = nullptr;
    }
}

TEST_F(HcParts, DamagedRecordsStayInsideTheBlock)
{
    hcw::Part tiny = fieldpart(2);
    // Only the stored size lies. The record is still written at full length, so the reader can't
    // step from it to the next part.
    tiny.size = 10;
    hcw::Part huge = fieldpart(2);
    huge.size = 60000;
    hcw::Contents lyingtable = {-1, "text", {{0, 1}}};
    // The record body really holds 10 bytes, a table of 2 + 4 and four characters, so a table of
    // 300 reaches past its end. The field is then expected to stay empty.
    lyingtable.tablesize = 300;
    hcw::Contents lyinglength = {-1, "text", {}};
    // The body is five bytes, a marker and "text", and a pad byte follows it. Read on to the
    // block's end, that pad, the name's NUL and the empty script's NUL become the three spaces in
    // the expected text.
    lyinglength.declared = 5000;
    hcw::Contents odd = {-9, "", {}};
    // A length of 0 makes the writer stop after four bytes, with no marker and no text, so the
    // reader must step exactly four bytes to find "after".
    odd.declared = 0;
    struct {
        const char *what;
        std::vector<hcw::Part> parts;
        std::vector<hcw::Contents> contents;
        // 0xFFFF makes the writer store the true count.
        uint16_t ncontents;
        // Offset 88 is the 54-byte version 2 card header plus the first part's 34 bytes: 30 fixed,
        // an empty name and script ending at 33, and a pad byte.
        std::vector<std::string> log;
        // A bad size ends the reading of parts. Field 3 after the tiny record is lost too, hence
        // one field and not two.
        size_t nfields;
        const char *text;
    } cases[] = {
        {"a part record smaller than its fields", {fieldpart(1), tiny, fieldpart(3)}, {}, 0xFFFF,
         {"Error: bad part record size 10 at offset 88"}, 1, ""},
        {"a part record past the block", {fieldpart(1), huge}, {}, 0xFFFF,
         {"Error: bad part record size 60000 at offset 88"}, 1, ""},
        {"a style table longer than its record", {fieldpart(1)}, {lyingtable}, 0xFFFF, {}, 1, ""},
        // The text runs on over the block's name and script, their NULs as spaces.
        {"a length past the block", {fieldpart(1)}, {lyinglength}, 0xFFFF, {}, 1, "text named  "},
        {"an empty record", {fieldpart(1)}, {odd, {-1, "after", {}}}, 0xFFFF, {}, 1, "after"},
        {"a second text for the same card", {fieldpart(1)}, {{-1, "first", {}}, {-1, "again", {}}},
         0xFFFF, {}, 1, "first"},
        {"more contents counted than there are", {fieldpart(1)}, {{-1, "one", {}}}, 60000, {}, 1,
         "one"},
    };
    for (const auto &c : cases) {
        hcw::Layout card;
        card.parts = c.parts;
        card.contents = c.contents;
        card.ncontents = c.ncontents;
        card.name = "named";
        // Damage inside a block is at most logged. The import itself still has to succeed.
        ASSERT_NE(importwith(hcw::Layout(), card), nullptr) << c.what;
        EXPECT_EQ(loglines(), c.log) << c.what;
        HXField *f = field(1);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(textof(f, 2003), c.text) << c.what;
        size_t n = 0;
        HXControl *ctl = stack->getcontrols();
        // Counting the outer ring is enough here, as the background has no parts.
        do {
            n += ctl->gettype() == CT_FIELD;
            ctl = ctl->next();
        } while (ctl != stack->getcontrols());
        EXPECT_EQ(n, c.nfields) << c.what;
        HXdispatcher->destroystack(stack, true);
        stack = nullptr;
    }
}

TEST_F(HcParts, UnknownPartTypes)
{
    hcw::Part odd = fieldpart(5);
    // The stored size stays right, so unlike a bad size an unknown type costs only that one part:
    // field 6 after it is still built.
    odd.type = 7;
    hcw::Layout bkgd, card;
    bkgd.parts = {odd};
    card.parts = {odd, fieldpart(6)};
    ASSERT_NE(importwith(bkgd, card), nullptr);
    EXPECT_EQ(loglines(),
              std::vector<std::string>({"Error: bad object type 7", "Error: Unknown object type 7"}));
    EXPECT_NE(field(6), nullptr);
}

TEST_F(HcParts, FieldProperties)
{
    struct {
        const char *what;
        uint16_t flags;
        int8_t style;
        // Bits that must be set. Bits that must be clear stand in off, and a bit in neither is not
        // checked, so each row states only what its flag or style is about.
        uint4 on;
        uint4 off;
    } cases[] = {
        {"transparent", 0, 0, OF_3D | F_FIXED_HEIGHT | OF_TRAVERSAL_ON,
         OF_OPAQUE | OF_SHOW_BORDER | OF_SHADOW | F_LOCK_TEXT | F_SHOW_LINES},
        {"opaque", 0, 1, OF_3D | OF_OPAQUE, OF_SHOW_BORDER},
        {"rectangle", 0, 2, OF_3D | OF_OPAQUE | OF_SHOW_BORDER, OF_SHADOW},
        {"shadow", 0, 4, OF_SHADOW | OF_OPAQUE | OF_SHOW_BORDER, 0},
        {"scrolling", 0x0040, 7, OF_3D | OF_OPAQUE | OF_SHOW_BORDER | F_VSCROLLBAR, F_SHOW_LINES},
        {"style 3 adds nothing", 0, 3, 0, OF_OPAQUE | OF_SHOW_BORDER | OF_SHADOW},
        {"shared text locks it", 0x0800, 0, F_SHARED_TEXT | F_LOCK_TEXT, OF_TRAVERSAL_ON},
        {"shared text that selects lines", 0x0880, 0, F_SHARED_TEXT | F_LOCK_TEXT | OF_TRAVERSAL_ON,
         0},
        {"locked text takes no focus", 0x0100, 0, F_LOCK_TEXT, OF_TRAVERSAL_ON},
        {"unless it selects lines", 0x0180, 0, F_LOCK_TEXT | F_LIST_BEHAVIOR | OF_TRAVERSAL_ON, 0},
        {"multiple hilites", 0x0010, 0, F_MULTIPLE_HILITES, 0},
        {"show lines", 0x0040, 0, F_SHOW_LINES, 0},
        {"auto tab", 0x0200, 0, F_AUTO_TAB, 0},
        {"no fixed line height", 0x0400, 0, 0, F_FIXED_HEIGHT},
        {"don't search", 0x1000, 0, F_DONT_SEARCH, 0},
        {"don't wrap", 0x2000, 0, F_DONT_WRAP, 0},
        {"hidden", 0x8000, 0, 0, OF_VISIBLE},
    };
    // Style and flags can interact: 0x0040 shows lines in a transparent field but not in a
    // scrolling one. Likewise 0x0100 locks the text and takes the field out of keyboard traversal,
    // and adding 0x0080 puts it back.
    for (const auto &c : cases) {
        hcw::Layout card;
        card.parts = {fieldpart(1, c.flags, c.style)};
        ASSERT_NE(importwith(hcw::Layout(), card), nullptr) << c.what;
        HXField *f = field(1);
        ASSERT_NE(f, nullptr);
        // One bit at a time, so that a failure names the flag. The loop ends when the shift pushes
        // the top bit out and leaves zero.
        for (uint4 bit = 1; bit != 0; bit <<= 1) {
            if (c.on & bit) {
                EXPECT_TRUE(f->getflag(bit)) << c.what << " " << std::hex << bit;
            } else if (c.off & bit) {
                EXPECT_FALSE(f->getflag(bit)) << c.what << " " << std::hex << bit;
            }
        }
        HXdispatcher->destroystack(stack, true);
        stack = nullptr;
    }
}

TEST_F(HcParts, FieldGeometryFontsAndColours)
{
    // Flag 0x0020 asks for wide margins, expected as 14 below against 8 for the field without it.
    hcw::Part wide = fieldpart(1, 0x0020);
    wide.name = "Notes";
    wide.script = "on mouseUp\r  beep\rend mouseUp";
    wide.top = 10;
    wide.left = 20;
    wide.bottom = 40;
    wide.right = 120;
    wide.align = 1;
    // Resolved through the FTBL block passed to the import, where id 22 is Courier. The second
    // field keeps 0xFFFF, no font id, and gets helvetica.
    wide.fontid = 22;
    wide.textsize = 12;
    wide.textheight = 15;
    hcw::Part right = fieldpart(2);
    right.align = 0xFF;
    right.textsize = 18;
    // Outline has no engine style, so the text style reads just "bold" and the outline shows only
    // as the white text colour.
    right.textstyle = 0x100 | HC_STYLE_OUTLINE;
    hcw::Part plain = fieldpart(3);
    hcw::Layout card;
    card.parts = {wide, right, plain};
    ASSERT_NE(importwith(hcw::Layout(), card, 2, {hcw::ftbl({{22, "Courier"}})}), nullptr);

    HXField *f = field(1);
    EXPECT_STREQ(f->getname(), "Notes");
    EXPECT_STREQ(f->getscript(), "on mouseUp\n  beep\nend mouseUp");
    EXPECT_TRUE(f->getflag(OF_SCRIPT));
    // The stored right and bottom edges are the part's last column and row.
    EXPECT_EQ(prop(f, P_RECTANGLE), "20,10,121,41");
    EXPECT_EQ(prop(f, P_MARGINS), "14");
    EXPECT_EQ(prop(f, P_TEXT_ALIGN), "center");
    EXPECT_EQ(prop(f, P_TEXT_FONT), "courier");
    EXPECT_EQ(prop(f, P_TEXT_SIZE), "12");
    EXPECT_EQ(prop(f, P_TEXT_HEIGHT), "15");

    HXField *r = field(2);
    EXPECT_EQ(prop(r, P_MARGINS), "8");
    EXPECT_EQ(prop(r, P_TEXT_ALIGN), "right");
    EXPECT_EQ(prop(r, P_TEXT_FONT), "helvetica");
    EXPECT_EQ(prop(r, P_TEXT_SIZE), "18");
    EXPECT_EQ(prop(r, P_TEXT_STYLE), "bold");
    // Outlined text shows white.
    EXPECT_EQ(prop(r, P_FORE_COLOR), "255,255,255");

    // Plain text of the stack's size needs no font of its own.
    HXField *p = field(3);
    EXPECT_FALSE(p->getflag(OF_HAS_FONT));
    EXPECT_EQ(prop(p, P_TEXT_FONT), "");
    EXPECT_EQ(prop(p, P_FORE_COLOR), "");
}

// A field's line height is its part's: one that is not the height of its size makes the
// field hold a font of its own, which alone keeps a height, even in plain text of the
// stack's size; the lines of its text lie that far apart.
TEST_F(HcParts, FieldLineHeight)
{
    // A field needs its own font when its font id, its size or its line height departs from the
    // stack's default. Size 18 with height 24 has the usual height for that size, yet still needs
    // a font because 18 is not 12. A stored height of 0 counts as not given and leaves the usual
    // 16.
    struct {
        const char *what;
        uint16_t fontid;
        uint16_t textsize;
        uint16_t textheight;
        bool ownfont;
        const char *height;     // the textHeight, its own or the effective one
    } cases[] = {
        {"the height of the size", 0xFFFF, 12, 16, false, "16"},
        {"taller than its size", 0xFFFF, 12, 20, true, "20"},
        {"shorter than its size", 0xFFFF, 12, 11, true, "11"},
        {"none given", 0xFFFF, 12, 0, false, "16"},
        {"a size of its own", 0xFFFF, 18, 30, true, "30"},
        {"a size with its own height", 0xFFFF, 18, 24, true, "24"},
        {"a font of its own", 22, 12, 13, true, "13"},
    };
    for (const auto &c : cases) {
        hcw::Part p = fieldpart(1);
        p.fontid = c.fontid;
        p.textsize = c.textsize;
        p.textheight = c.textheight;
        // Makes the field 291 pixels high, ample for three lines at the largest height tested, 3 *
        // 30 = 90.
        p.bottom = 300;
        hcw::Layout card;
        card.parts = {p};
        card.contents = {{-1, "one\rtwo\rthree", {}}};
        ASSERT_NE(importwith(hcw::Layout(), card, 2, {hcw::ftbl({{22, "Courier"}})}), nullptr)
            << c.what;
        HXField *f = field(1);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(f->getflag(OF_HAS_FONT), c.ownfont) << c.what;
        // Without a font of its own the field has no height of its own either, so the plain query
        // gives an empty string while the effective one below still gives 16.
        EXPECT_EQ(prop(f, P_TEXT_HEIGHT), c.ownfont ? c.height : "") << c.what;
        HXExecPoint ep;
        EXPECT_EQ(f->getprop(0, P_TEXT_HEIGHT, ep, HXString(""), true), ES_NORMAL);
        EXPECT_EQ(value(ep), c.height) << c.what;
        // The field lays its three lines out a line height apart.
        f->open();
        EXPECT_EQ(f->getfixedheight(), atoi(c.height)) << c.what;
        // Each of the three short paragraphs takes one line, so a height of 20 must give 60.
        EXPECT_EQ(f->getcontentheight(), 3 * atoi(c.height)) << c.what;
        f->close();
        HXdispatcher->destroystack(stack, true);
        stack = nullptr;
    }
}

TEST_F(HcParts, StyledText)
{
    hcw::Layout card;
    card.parts = {fieldpart(1), fieldpart(2), fieldpart(3)};
    // Runs are pairs of position and style id, and positions count characters of the stored text,
    // before conversion. In the first text, position 3 is the start of "cd".
    card.contents = {
        // Two runs over two paragraphs: the first run from the text's start, whatever its
        // position says.
        {-1, "ab\rcd", {{1, 10}, {3, 11}}},
        // A run after a character the conversion makes two of.
        {-2, "a\xAD" "bc", {{0, 12}, {2, 10}}},
        // Runs past the text and out of order.
        {-3, "xyz", {{0, 10}, {2, 11}, {1, 12}, {90, 11}}},
    };
    Bytes fonts = hcw::ftbl({{22, "Courier"}, {3, "Geneva"}});
    // In a style, 0xFFFF for font or size means none given. Style 10 therefore adds only bold and
    // takes helvetica 12 from the defaults, while style 12 sets nothing at all.
    Bytes styles = hcw::stbl({{10, 0xFFFF, 0x100, 0xFFFF}, {11, 22, 0, 18}, {12, 0xFFFF, 0, 0xFFFF}});
    ASSERT_NE(importwith(hcw::Layout(), card, 2, {fonts, styles}), nullptr);

    // Describes the attributes of characters si up to ei in one paragraph as font, size and style.
    // A range whose attributes differ would get " mixed" appended, so an expected string without
    // it also says that the range is uniform.
    auto attsof = [&](HXField *f, uint4 paragraph, uint2 si, uint2 ei) {
        HXCdata *data = f->getdata(2003, true);
        HXParagraph *pg = data->getparagraphs();
        for (uint4 i = 0; i < paragraph; i++)
            pg = pg->next();
        // These starting values are what "- 0 0" shows for text that carries no attributes.
        const char *fname = nullptr;
        uint2 size = 0, style = 0, mixed = 0;
        const HXColor *color, *back;
        int2 shift;
        pg->getatts(si, ei, fname, size, style, color, back, shift, mixed);
        // Built before data is deleted, as the font name may point into it. The lambda owns data
        // and must free it on each call.
        std::string s = std::string(fname != nullptr ? fname : "-") + " " + std::to_string(size)
                        + " " + std::to_string(style) + (mixed != 0 ? " mixed" : "");
        delete data;
        return s;
    };
    HXField *one = field(1);
    EXPECT_EQ(textof(one, 2003), "ab\ncd");
    // 87 is 0x57, the engine style for bold, and the 85 below is 0x55, plain. The Styles test of
    // the conversions has both.
    EXPECT_EQ(attsof(one, 0, 0, 2), "helvetica 12 87");
    EXPECT_EQ(attsof(one, 1, 0, 2), "courier 18 85");
    HXField *two = field(2);
    EXPECT_EQ(textof(two, 2003), "a<>bc");
    EXPECT_EQ(attsof(two, 0, 0, 3), "- 0 0");
    EXPECT_EQ(attsof(two, 0, 3, 5), "helvetica 12 87");
    HXField *three = field(3);
    EXPECT_EQ(textof(three, 2003), "xyz");
    EXPECT_EQ(attsof(three, 0, 0, 2), "helvetica 12 87");
    EXPECT_EQ(attsof(three, 0, 2, 3), "- 0 0");
}

hcw::Part buttonpart(uint16_t id, uint16_t flags = 0, int8_t style = 0)
{
    hcw::Part p = fieldpart(id, flags, style);
    // Type 1 is a button, and the other defaults are shared with fields.
    p.type = 1;
    return p;
}

TEST_F(HcParts, ButtonProperties)
{
    // The bits a button style may set. They are compared as a whole, so a style that sets one bit
    // too many fails as surely as one that misses a bit.
    const uint4 styles = BF_STYLE | OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW | OF_3D
                         | BF_ARM_BORDER | BF_HILITE_FILL | BF_HILITE_BORDER | BF_DEFAULT;
    struct {
        const char *what;
        // Most rows set 0x0010 because without it the hilite is shared. The low four bits are the
        // family number, and one that isn't zero turns on auto hilite even without 0x0020: 0x0013
        // is family 3.
        uint16_t flags;
        int8_t style;
        uint4 expected;     // of the style bits above
        uint4 on;
        uint4 off;
    } cases[] = {
        {"transparent", 0x0010, 0, BS_RECTANGLE | OF_3D, 0, BF_SHARED_HILITE | BF_AUTO_HILITE},
        {"opaque", 0x0010, 1, BS_RECTANGLE | OF_OPAQUE | OF_3D | BF_HILITE_FILL, 0, 0},
        {"rectangle", 0x0010, 2,
         BS_RECTANGLE | OF_SHOW_BORDER | OF_OPAQUE | OF_3D | BF_ARM_BORDER | BF_HILITE_FILL
             | BF_HILITE_BORDER, 0, 0},
        // threeD stays as the template button has it where a style does not add it.
        {"round rectangle", 0x0010, 3,
         BS_ROUNDRECT | OF_SHOW_BORDER | OF_OPAQUE | BF_HILITE_FILL | OF_3D, 0, 0},
        {"shadow", 0x0010, 4,
         BS_RECTANGLE | OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW | BF_HILITE_FILL | BF_HILITE_BORDER
             | OF_3D, 0, 0},
        {"check box", 0x0010, 5, BS_CHECKBOX | OF_3D, 0, 0},
        {"radio button", 0x0010, 6, BS_RADIO | OF_3D, 0, 0},
        {"style 7 adds nothing", 0x0010, 7, OF_3D, 0, 0},
        {"standard", 0x0010, 8,
         BS_STANDARD | OF_SHOW_BORDER | OF_OPAQUE | OF_3D | BF_ARM_BORDER | BF_HILITE_FILL
             | BF_HILITE_BORDER, 0, 0},
        {"default", 0x0010, 9,
         BS_STANDARD | OF_SHOW_BORDER | OF_OPAQUE | OF_3D | BF_ARM_BORDER | BF_HILITE_FILL
             | BF_HILITE_BORDER | BF_DEFAULT, 0, 0},
        {"oval", 0x0010, 10, BS_OVAL | BF_HILITE_FILL | OF_3D, 0, 0},
        {"popup", 0x0010, 11, BS_MENU | OF_SHOW_BORDER | OF_OPAQUE | OF_3D | BF_ARM_BORDER,
         BF_ALIGN_CENTER, 0},
        {"shared hilite without 0x10", 0, 0, BS_RECTANGLE | OF_3D, BF_SHARED_HILITE, 0},
        {"show name", 0x0090, 0, BS_RECTANGLE | OF_3D, BF_SHOW_NAME, 0},
        {"auto hilite", 0x0030, 0, BS_RECTANGLE | OF_3D, BF_AUTO_HILITE, 0},
        {"a family hilites itself", 0x0013, 0, BS_RECTANGLE | OF_3D, BF_AUTO_HILITE, 0},
        {"hidden", 0x8010, 0, BS_RECTANGLE | OF_3D, 0, OF_VISIBLE},
        {"disabled", 0x0110, 0, BS_RECTANGLE | OF_3D, OF_DISABLED, 0},
        {"no traversal", 0x0010, 0, BS_RECTANGLE | OF_3D, 0, OF_TRAVERSAL_ON | BF_SHOW_ICON},
    };
    for (const auto &c : cases) {
        hcw::Layout card;
        card.parts = {buttonpart(1, c.flags, c.style)};
        ASSERT_NE(importwith(hcw::Layout(), card), nullptr) << c.what;
        HXButton *b = button(1);
        ASSERT_NE(b, nullptr) << c.what;
        uint4 got = 0;
        // Gathers the style bits actually set, for one exact comparison. The on and off columns
        // then check single bits outside that mask.
        for (uint4 bit = 1; bit != 0; bit <<= 1)
            if ((styles & bit) && b->getflag(bit))
                got |= bit;
        EXPECT_EQ(got, c.expected) << c.what << std::hex << " got " << got;
        for (uint4 bit = 1; bit != 0; bit <<= 1) {
            if (c.on & bit) {
                EXPECT_TRUE(b->getflag(bit)) << c.what << " " << std::hex << bit;
            } else if (c.off & bit) {
                EXPECT_FALSE(b->getflag(bit)) << c.what << " " << std::hex << bit;
            }
        }
        // The family is the low four flag bits unchanged, so most rows expect 0.
        EXPECT_EQ(b->getfamily(), c.flags & 0xF) << c.what;
        HXdispatcher->destroystack(stack, true);
        stack = nullptr;
    }
}

TEST_F(HcParts, ButtonIconsFontsAndMenus)
{
    hcw::Part icon = buttonpart(1, 0x0010);
    icon.iconid = 3000;
    // Overridden by the icon: the button is expected to have size 9 and height 12, not 18.
    icon.textsize = 18;
    hcw::Part builtin = buttonpart(2, 0x0010);
    // The stack has no icon 1000, so the import puts the engine's 344 in its place. The next
    // button's 12345 has no such counterpart and gets 330.
    builtin.iconid = 1000;
    hcw::Part unknown = buttonpart(3, 0x0010);
    unknown.iconid = 12345;
    hcw::Part text = buttonpart(4, 0x0010);
    text.textsize = 14;
    text.align = 0xFF;
    text.textstyle = HC_STYLE_OUTLINE;
    hcw::Part check = buttonpart(5, 0x0010, 5);
    check.iconid = 3000;
    check.align = 0xFF;
    // A shared hilite (0x10 clear) makes the card's contents the button's text.
    hcw::Part popup = buttonpart(6, 0, 11);
    // In a popup the icon field holds the number of the chosen item, counted from 1, so 2 picks
    // "Two" and no icon is shown.
    popup.iconid = 2;
    popup.titlewidth = 40;
    hcw::Layout card;
    card.parts = {icon, builtin, unknown, text, check, popup};
    card.contents = {{-6, "One\rTwo\rThree", {}}};
    // An ICON resource is 128 bytes, a 32 by 32 picture of one bit per pixel. The values don't
    // matter here, only that id 3000 exists.
    Bytes rsrc = hcw::resourcefork({{"ICON", 3000, "Mine", Bytes(128, 1)}});
    Bytes file = hcw::file({hcw::stak(), hcw::bkgd(2002), hcw::card(2003, 2002, card), hcw::tail()});
    // Icons live in the resource fork, so the file has to be a MacBinary one holding both forks.
    // That is why importwith isn't used.
    stack = import(hcw::macbinary("S", file, rsrc));
    ASSERT_NE(stack, nullptr);

    // An icon: the stack's own, a built-in stand-in or 330, shown in nine-point Helvetica.
    struct {
        uint2 part;
        const char *icon;
    } icons[] = {{1, "3000"}, {2, "344"}, {3, "330"}, {4, "0"}, {5, "0"}, {6, "0"}};
    for (const auto &i : icons) {
        HXButton *b = button(i.part);
        ASSERT_NE(b, nullptr) << i.part;
        EXPECT_EQ(prop(b, P_ICON), i.icon) << i.part;
        EXPECT_EQ(b->getflag(BF_SHOW_ICON), strcmp(i.icon, "0") != 0) << i.part;
    }
    EXPECT_EQ(prop(button(1), P_TEXT_FONT), "helvetica");
    EXPECT_EQ(prop(button(1), P_TEXT_SIZE), "9");
    EXPECT_EQ(prop(button(1), P_TEXT_HEIGHT), "12");
    EXPECT_EQ(prop(button(4), P_TEXT_SIZE), "14");
    // The part's stored line height is 16, but a button takes the height that goes with its size,
    // 18 for size 14.
    EXPECT_EQ(prop(button(4), P_TEXT_HEIGHT), "18");
    EXPECT_EQ(prop(button(4), P_TEXT_ALIGN), "right");
    EXPECT_EQ(prop(button(4), P_FORE_COLOR), "255,255,255");
    // A check box keeps no alignment and no icon.
    EXPECT_EQ(prop(button(5), P_TEXT_ALIGN), "left");
    // A popup: an option menu of its text, its chosen item and its title's width.
    HXButton *p = button(6);
    EXPECT_EQ(p->getmenumode(), MM_OPTION);
    EXPECT_STREQ(p->getmenustring(), "One\nTwo\nThree");
    EXPECT_EQ(p->getmenuhistory(), 2);
    EXPECT_EQ(prop(p, P_LABEL_WIDTH), "40");
    EXPECT_EQ(prop(p, P_LABEL), "Two");
    // The popup's record gives no alignment, so centred comes from the popup style.
    EXPECT_EQ(prop(p, P_TEXT_ALIGN), "center");
}

TEST_F(HcParts, ButtonHilites)
{
    // A background button's hilite per card, or shared by every card.
    hcw::Layout bkgd;
    // Button 1 has 0x0010 set and so keeps a hilite per card. Button 2 has it clear and shares
    // one, whose state comes from flag 0x0040.
    bkgd.parts = {buttonpart(1, 0x0010), buttonpart(2, 0x0040)};
    bkgd.contents = {{1, "1", {}}};
    hcw::Layout on, off;
    // The id is positive because the button belongs to the background. Its text "1" means hilited
    // on that card and "0" not.
    on.contents = {{1, "1", {}}};
    off.contents = {{1, "0", {}}};
    stack = import(hcw::file({hcw::stak(), hcw::bkgd(2002, bkgd), hcw::card(2003, 2002, on),
                              hcw::card(2004, 2002, off), hcw::card(2005, 2002), hcw::tail()}));
    ASSERT_NE(stack, nullptr);
    HXButton *percard = button(1);
    EXPECT_FALSE(percard->getflag(BF_SHARED_HILITE));
    EXPECT_TRUE(percard->gethilite(2003));
    EXPECT_FALSE(percard->gethilite(2004));
    // Card 2005 has no contents for the button, and the "1" in the background's own contents must
    // not stand in for them.
    EXPECT_FALSE(percard->gethilite(2005));
    HXButton *shared = button(2);
    EXPECT_TRUE(shared->getflag(BF_SHARED_HILITE));
    EXPECT_TRUE(shared->gethilite(2004));
    // Card id 0 asks for the shared state itself, which must agree with the answer for a given
    // card.
    EXPECT_TRUE(shared->gethilite(0));
}

} // namespace

namespace {

// Home's locked fields, locked themselves or through their shared text, leave the keyboard
// to the card; its unlocked ones still take it.
TEST_F(HcParts, HomeLockedFieldsTakeNoFocus)
{
    // An unreadable file gives no bytes, and the check below then stops the test before the walk
    // uses the stack.
    stack = import(readbytes(hcstacks() + "Home.stack"));
    ASSERT_NE(stack, nullptr);
    int locked = 0, sharedlocked = 0, unlocked = 0;
    // Gathers the controls of every card and background group, since this test looks at all fields
    // and not at one part id.
    std::vector<HXControl *> all;
    HXControl *c = stack->getcontrols();
    do {
        all.push_back(c);
        if (c->gettype() == CT_GROUP) {
            HXControl *g = static_cast<HXGroup *>(c)->peekcontrols();
            if (g != nullptr)
                do {
                    all.push_back(g);
                    g = g->next();
                } while (g != static_cast<HXGroup *>(c)->peekcontrols());
        }
        c = c->next();
    } while (c != stack->getcontrols());
    for (HXControl *f : all) {
        if (f->gettype() != CT_FIELD)
            continue;
        // A field may have no name, and a null pointer must not reach the message stream.
        const char *n = f->getname() != nullptr ? f->getname() : "";
        if (f->getflag(F_LOCK_TEXT)) {
            locked++;
            sharedlocked += f->getflag(F_SHARED_TEXT) ? 1 : 0;
            // Both flags must agree: a locked field takes the keyboard only when it selects lines,
            // the same rule the FieldProperties cases check one flag at a time.
            EXPECT_EQ(f->getflag(OF_TRAVERSAL_ON), f->getflag(F_LIST_BEHAVIOR)) << n;
        } else {
            unlocked++;
            EXPECT_TRUE(f->getflag(OF_TRAVERSAL_ON)) << n;
        }
    }
    // These counts keep the loop from passing for want of fields. Home must have fields with
    // locked shared text, fields locked without shared text, which makes locked the larger count,
    // and unlocked ones.
    EXPECT_GT(sharedlocked, 0);
    EXPECT_GT(locked, sharedlocked);
    EXPECT_GT(unlocked, 0);
}

} // namespace
