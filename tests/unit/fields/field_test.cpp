// The field object: defaults, properties, text on cards, records, locators.
#include <algorithm>

#include <gtest/gtest.h>

#include "../objects/modeltest.h"
#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXParagraph.h"
#include "foundation/HXErrorCodes.h"
#include "script/HXChunk.h"
#include "script/HXScriptPoint.h"

using namespace modeltest;

// Drives field objects in a small model stack and checks what comes back through properties, text
// calls, selection locators, saved records and scripts. The helpers put a field either straight on
// a card or inside a group; a group can sit on several cards, which gives one field a separate
// text per card. Text goes in and out by card id, with 0 standing for the current card. Tests that
// call openstack work on the text of an open field, the others on stored records. Where a test
// creates a second card, that card becomes the current one, so some tests switch back before they
// go on.
class FieldTest : public Model {
protected:
    // A field placed directly on a card.
    HXField *field(HXCard *c, const char *name)
    {
        // The stack receives the field through appendcontrol before the card is told about it
        // through newcontrol. The tests do not delete fields made here.
        HXField *f = new HXField;
        f->setname(strclone(name));
        f->setid(stack->newid());
        f->setrect({ 10, 10, 200, 100 });
        stack->appendcontrol(f);
        c->newcontrol(f, false);
        return f;
    }
    // A field inside a group.
    HXField *field(HXGroup *g, const char *name)
    {
        // Only the group takes the field: the cards reach it through the group, so there is no
        // newcontrol call as there is for a card field.
        HXField *f = new HXField;
        f->setname(strclone(name));
        f->setid(stack->newid());
        f->setrect({ 10, 10, 200, 100 });
        g->appendcontrol(f);
        return f;
    }
    // A failed gettext is recorded as a test failure but does not stop the test; the caller still
    // gets whatever the exec point holds.
    std::string textof(HXField *f, uint4 cardid = 0)
    {
        HXExecPoint ep;
        EXPECT_TRUE(f->gettext(cardid, ep));
        return text(ep);
    }
    // The closing false makes every newline start a new paragraph. With true, a single newline
    // turns into a space and a double one ends the paragraph.
    void settext(HXField *f, const char *s, uint4 cardid = 0)
    {
        f->settext(cardid, HXString(s), false);
    }
};

TEST_F(FieldTest, NewFieldDefaults)
{
    // The field has no parent and was never opened, so the formatted sizes below read 0 and the
    // page heights are empty.
    HXField f;
    EXPECT_EQ(f.gettype(), CT_FIELD);
    EXPECT_STREQ(f.gettypestring(), "field");
    int2 l, t, r, b;
    f.getmargins(l, t, r, b);
    EXPECT_EQ(l, 8);
    EXPECT_EQ(t, 8);
    EXPECT_EQ(r, 8);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(f.getindent(), 0);
    EXPECT_TRUE(f.getflag(OF_TRAVERSAL_ON));
    EXPECT_TRUE(f.getflag(F_FIXED_HEIGHT));
    EXPECT_EQ(get(&f, P_SCROLLBAR_WIDTH), "20");
    EXPECT_EQ(get(&f, P_TAB_STOPS), "");
    EXPECT_EQ(get(&f, P_WIDE_MARGINS), "false");
    EXPECT_EQ(get(&f, P_FORMATTED_HEIGHT), "0");
    EXPECT_EQ(get(&f, P_FORMATTED_WIDTH), "0");
    EXPECT_EQ(get(&f, P_PAGE_HEIGHTS), "");
}

// The property table: each row a property set to a value, what it reads back, the error.
TEST_F(FieldTest, PropertyTable)
{
    // The rows run from top to bottom on one field, so a row may rely on what the rows above left
    // behind. Moving or removing a row can change what a later one should read back.
    struct {
        Properties which;
        const char *value;
        Exec_stat stat;
        // A refused value leaves the old one standing: "far" reads back the 12 set one row
        // earlier. A tab stop that is not greater than the stop before it counts as a distance
        // from that stop, so "50,20" gives 50 and 50+20=70, and "10,10,10" gives 10, 20, 30.
        const char *back;
        int error;
    } rows[] = {
        { P_AUTO_ARM, "true", ES_NORMAL, "true", 0 },
        { P_AUTO_HILITE, "false", ES_NORMAL, "false", 0 },
        { P_AUTO_TAB, "true", ES_NORMAL, "true", 0 },
        { P_DONT_SEARCH, "true", ES_NORMAL, "true", 0 },
        { P_FIXED_LINE_HEIGHT, "false", ES_NORMAL, "false", 0 },
        { P_SHOW_LINES, "true", ES_NORMAL, "true", 0 },
        { P_THREED_HILITE, "true", ES_NORMAL, "true", 0 },
        { P_HGRID, "true", ES_NORMAL, "true", 0 },
        { P_MULTIPLE_HILITES, "maybe", ES_ERROR, "false", number(EE_OBJECT_NAB) },
        { P_FIRST_INDENT, "12", ES_NORMAL, "12", 0 },
        { P_FIRST_INDENT, "far", ES_ERROR, "12", number(EE_OBJECT_MARGINNAN) },
        { P_TAB_STOPS, "50,120", ES_NORMAL, "50,120", 0 },
        { P_TAB_STOPS, "50,20", ES_NORMAL, "50,70", 0 },
        { P_TAB_STOPS, "10,10,10", ES_NORMAL, "10,20,30", 0 },
        { P_TAB_STOPS, "0", ES_ERROR, "10,20,30", number(EE_FIELD_TABSNAN) },
        { P_TAB_STOPS, "", ES_NORMAL, "", 0 },
        { P_WIDE_MARGINS, "true", ES_NORMAL, "true", 0 },
        { P_LABEL, "Name", ES_NORMAL, "Name", 0 },
        { P_SHARED_TEXT, "yes", ES_ERROR, "false", number(EE_OBJECT_NAB) },
        { P_LOCK_TEXT, "true", ES_NORMAL, "true", 0 },
        { P_STYLE, "shadow", ES_NORMAL, "shadow", 0 },
        { P_STYLE, "opaque", ES_NORMAL, "opaque", 0 },
        { P_STYLE, "rectangle", ES_NORMAL, "rectangle", 0 },
        { P_STYLE, "transparent", ES_NORMAL, "transparent", 0 },
    };
    HXField *f = field(card, "f");
    for (const auto &row : rows) {
        EXPECT_EQ(set(f, row.which, row.value), row.stat) << row.which << " " << row.value;
        // The comparison below is with exactly one error or none, so an error left over from an
        // earlier row would make this one fail.
        std::vector<int> got = errors();
        if (row.error != 0)
            EXPECT_EQ(got, std::vector<int>{ row.error }) << row.which << " " << row.value;
        else
            EXPECT_TRUE(got.empty()) << row.which << " " << row.value;
        EXPECT_EQ(get(f, row.which), row.back) << row.which << " " << row.value;
    }
    // These two checks read the state left when the loop ends, so they depend on the wideMargins
    // row and on transparent being the last style in the table.
    EXPECT_EQ(get(f, P_LEFT_MARGIN), "14");     // wideMargins set all four
    EXPECT_TRUE(f->getflag(OF_3D));             // transparent sets threeD
}

TEST_F(FieldTest, FlagsThatGoTogether)
{
    HXField *f = field(card, "f");
    // Turning on list behavior also turns on lockText and dontWrap, as the next two reads show.
    EXPECT_EQ(set(f, P_LIST_BEHAVIOR, "true"), ES_NORMAL);
    EXPECT_EQ(get(f, P_LOCK_TEXT), "true");
    EXPECT_EQ(get(f, P_DONT_WRAP), "true");
    // The set reports success although the flag stays on, so a script gets no error when list
    // behavior overrules it.
    EXPECT_EQ(set(f, P_DONT_WRAP, "false"), ES_NORMAL);
    EXPECT_EQ(get(f, P_DONT_WRAP), "true");
    EXPECT_EQ(set(f, P_LOCK_TEXT, "false"), ES_NORMAL);
    EXPECT_EQ(get(f, P_LOCK_TEXT), "true");     // a list stays locked
    // Toggling hilites needs several separate lines to be hilited at once, so this one property
    // switches on both of the flags read below.
    EXPECT_EQ(set(f, P_TOGGLE_HILITES, "true"), ES_NORMAL);
    EXPECT_EQ(get(f, P_MULTIPLE_HILITES), "true");
    EXPECT_EQ(get(f, P_NONCONTIGUOUS_HILITES), "true");
    HXField *g = field(card, "g");
    EXPECT_EQ(set(g, P_VGRID, "true"), ES_NORMAL);
    EXPECT_EQ(get(g, P_DONT_WRAP), "true");
    // hilitedLines on a closed field succeeds and changes nothing.
    EXPECT_EQ(set(f, P_HILITED_LINES, "1,2"), ES_NORMAL);
    EXPECT_EQ(get(f, P_HILITED_LINES), "");
}

TEST_F(FieldTest, TextOfCards)
{
    HXGroup *bg = group(card, "bg", true);
    HXCard *second = newcard();
    // The same group now sits on two cards, so its one field has to keep two texts apart.
    second->newcontrol(bg, false);
    HXField *f = field(bg, "f");
    settext(f, "first", card->getid());
    settext(f, "second", second->getid());
    EXPECT_EQ(textof(f, card->getid()), "first");
    EXPECT_EQ(textof(f, second->getid()), "second");
    EXPECT_EQ(textof(f), "second");             // card id 0: the current card, the new one
    // Shared text: one record for every card.
    EXPECT_EQ(set(f, P_SHARED_TEXT, "true"), ES_NORMAL);
    settext(f, "all");
    EXPECT_EQ(textof(f, second->getid()), "all");
    EXPECT_EQ(set(f, P_SHARED_TEXT, "false"), ES_NORMAL);
    // The text stored for this card survived the time the field was shared; sharing puts it aside
    // and does not overwrite it.
    EXPECT_EQ(textof(f, second->getid()), "second");
    // A record taken out is gone; asking again makes an empty one.
    delete f->getdata(second->getid(), false);
    EXPECT_EQ(textof(f, second->getid()), "");
}

TEST_F(FieldTest, TextAndRangesOfAnOpenField)
{
    HXField *f = field(card, "f");
    openstack();
    settext(f, "ab\ncd");
    // The size counts a break after every paragraph, the last included: "ab" and "cd" give
    // (2+1)+(2+1)=6, although the text read back has 5 characters.
    EXPECT_EQ(f->gettextsize(), 6);
    EXPECT_EQ(textof(f), "ab\ncd");
    // Ranges run from a start offset up to, but not including, an end offset. Characters 2 to 3
    // are just the line break, so replacing them with nothing joins the two paragraphs.
    f->settextindex(0, 2, 3, HXString(""), false);
    EXPECT_EQ(textof(f), "abcd");
    // Equal start and end replace nothing and insert at that offset: "a", then "X", a break, "Y",
    // then "bcd".
    f->settextindex(0, 1, 1, HXString("X\nY"), false);
    EXPECT_EQ(textof(f), "aX\nYbcd");
    settext(f, "");
    EXPECT_EQ(textof(f), "");
    // Here the last argument is true: the single newline between a and b becomes a space, and the
    // double one before c becomes a paragraph break.
    f->settext(0, HXString("a\nb\n\nc"), true);
    EXPECT_EQ(textof(f), "a b\nc");
    HXExecPoint ep;
    // Formatted text separates paragraphs with two newlines where plain text has one.
    f->getformattedtext(ep);
    EXPECT_EQ(text(ep), "a b\n\nc");
}

TEST_F(FieldTest, AttributesOfRanges)
{
    HXField *f = field(card, "f");
    settext(f, "one two");
    // Only "one", offsets 0 to 3, gets a font of its own. The range 0 to 7 then holds both styled
    // and unstyled text and reads "mixed".
    EXPECT_EQ(f->settextatts(0, P_TEXT_FONT, HXString("Times"), 0, 3), ES_NORMAL);
    HXExecPoint ep;
    EXPECT_EQ(f->gettextatts(0, P_TEXT_FONT, ep, false, 0, 7), ES_NORMAL);
    EXPECT_EQ(text(ep), "mixed");
    // With false only an attribute set on the text itself is reported, so " two" without its
    // space, offsets 4 to 7, gives an empty string. With true the lookup goes on to what the text
    // inherits.
    EXPECT_EQ(f->gettextatts(0, P_TEXT_FONT, ep, false, 4, 7), ES_NORMAL);
    EXPECT_EQ(text(ep), "");
    EXPECT_EQ(f->gettextatts(0, P_TEXT_FONT, ep, true, 4, 7), ES_NORMAL);
    EXPECT_EQ(text(ep), "helvetica");       // the engine's default, inherited
    // The name is an object property and not a text attribute, so it is refused even though the
    // range is valid.
    EXPECT_EQ(f->gettextatts(0, P_NAME, ep, false, 0, 1), ES_ERROR);
    EXPECT_EQ(errors(), std::vector<int>{ number(EE_FIELD_BADTEXTATTS) });
    EXPECT_EQ(f->settextatts(0, P_LINK_TEXT, HXString("go"), 4, 7), ES_NORMAL);
    EXPECT_EQ(f->gettextatts(0, P_LINK_TEXT, ep, false, 5, 6), ES_NORMAL);
    EXPECT_EQ(text(ep), "go");
}

TEST_F(FieldTest, HtmlTextAndLabel)
{
    HXField *f = field(card, "f");
    // The title goes to the label and is left out of the text. The loose text before the first
    // paragraph tag becomes a paragraph of its own, which is why it reads back wrapped in one.
    EXPECT_EQ(set(f, P_HTML_TEXT, "<title>T</title>a<b>b</b><p>c"), ES_NORMAL);
    EXPECT_EQ(textof(f), "ab\nc");
    EXPECT_EQ(get(f, P_LABEL), "T");
    EXPECT_EQ(get(f, P_HTML_TEXT), "<p>a<b>b</b></p>\n<p>c</p>");
    // Unlike the font or link attributes, setting htmlText on a range replaces the characters as
    // well as their style: "b" at offset 1 gives way to an italic "X", and the second paragraph is
    // untouched.
    EXPECT_EQ(f->settextatts(0, P_HTML_TEXT, HXString("<i>X</i>"), 1, 2), ES_NORMAL);
    EXPECT_EQ(textof(f), "aX\nc");
    HXExecPoint ep;
    EXPECT_EQ(f->gettextatts(0, P_HTML_TEXT, ep, false, 0, 2), ES_NORMAL);
    EXPECT_EQ(text(ep), "<p>a<i>X</i></p>");
}

TEST_F(FieldTest, SelectionLocators)
{
    // This field is never selected; it is there so that the other one is number 2 in the locators.
    HXField *f = field(card, "f");
    HXField *g = field(card, "g");
    openstack();
    settext(g, "one\ntwo\nthree");
    // Locators count from 1 and include their last character, while offsets count from 0 and
    // exclude the end. Start 3 therefore becomes 4 and end 3 stays 3, and an empty selection reads
    // as an end one below its start.
    g->seltext(3, 3, false);
    HXExecPoint ep;
    g->selectedchunk(ep);
    EXPECT_EQ(text(ep), "char 4 to 3 of field 2");
    g->selectedtext(ep);
    EXPECT_EQ(text(ep), "");
    g->seltext(4, 7, false);
    g->selectedline(ep);
    EXPECT_EQ(text(ep), "line 2 of field 2");
    g->selectedtext(ep);
    EXPECT_EQ(text(ep), "two");
    // The lines start at offsets 0, 4 and 8, so an end at 10 falls inside "three" and the locator
    // takes in the third line although it is only partly selected.
    g->seltext(0, 10, false);
    g->selectedline(ep);
    EXPECT_EQ(text(ep), "line 1 to 3 of field 2");
    // A card field of a stack with HyperCard addressing.
    stack->setflag(true, HX_STACK_HC_ADDRESSING);
    g->selectedchunk(ep);
    EXPECT_EQ(text(ep), "char 1 to 10 of card field 2");
    (void)f;
}

TEST_F(FieldTest, ListFieldHilites)
{
    HXField *f = field(card, "f");
    openstack();
    settext(f, "a\nb\nc\nd");
    EXPECT_EQ(set(f, P_LIST_BEHAVIOR, "true"), ES_NORMAL);
    EXPECT_EQ(set(f, P_HILITED_LINES, "2,3"), ES_NORMAL);
    EXPECT_EQ(get(f, P_HILITED_LINES), "2,3");
    HXExecPoint ep;
    f->selectedline(ep);
    EXPECT_EQ(text(ep), "line 2 to 3 of field 1");
    EXPECT_EQ(set(f, P_HILITED_LINES, "1,3"), ES_NORMAL);
    f->selectedline(ep);
    EXPECT_EQ(text(ep), "line 1 of field 1");
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "a\nc");
    EXPECT_EQ(set(f, P_HILITED_LINES, "x"), ES_ERROR);
    EXPECT_EQ(errors(), std::vector<int>{ number(EE_FIELD_HILITEDNAN) });
    // Saving keeps the hilites.
    std::string bytes = written([&](IO_header *s) { return f->save(s); });
    EXPECT_EQ(get(f, P_HILITED_LINES), "1,3");
}

// A field record saved and read again is the same record; an older file's rules apply.
TEST_F(FieldTest, RecordsRoundTrip)
{
    HXGroup *bg = group(card, "bg", true);
    HXCard *second = newcard();
    second->newcontrol(bg, false);
    HXField *f = field(bg, "f");
    EXPECT_EQ(set(f, P_TAB_STOPS, "40,80"), ES_NORMAL);
    // The text mixes bold, a link, a color, a size, an image and a tab, so that the byte
    // comparison further down covers many kinds of attribute and not just plain characters.
    f->sethtml(card->getid(), HXString("<p><b>bold</b> <a href=\"x\">link</a> "
                                       "<font color=\"#FF0000\" size=\"18\">red</font>"
                                       "<img src=\"pic\">&#9;tab</p><p>two</p>"));
    settext(f, "other card", second->getid());
    IO_stat stat;
    std::string once = written([&](IO_header *s) { return f->save(s); }, &stat);
    ASSERT_EQ(stat, IO_NORMAL);
    ASSERT_EQ((uint1)once[0], HX_FIELD_TAG);
    // The caller of load has already read the field's tag, so the first byte is dropped. The byte
    // added at the end stands for the tag of a following record, which load needs in order to see
    // where this one ends.
    Reader in(once.substr(1) + "\x05");
    HXField back;
    back.setparent(bg);
    ASSERT_EQ(back.load(in.stream, "2.4"), IO_NORMAL);
    EXPECT_EQ(in.next(), 0x05);                 // the next record's tag stays
    // Saving the loaded field must give the same bytes, which catches a loss in either direction
    // that no single property read would show.
    EXPECT_EQ(written([&](IO_header *s) { return back.save(s); }), once);
    EXPECT_EQ(get(&back, P_TAB_STOPS), "40,80");
    HXExecPoint ep;
    EXPECT_TRUE(back.gettext(second->getid(), ep));
    EXPECT_EQ(text(ep), "other card");

    // A "2.0" file's field is two pixels smaller on every side; vGrid forces dontWrap.
    HXField *g = field(card, "g");
    // The flags are set directly and not through properties, because setting vGrid or listBehavior
    // as a property would switch dontWrap on and the record could not be saved without it.
    g->setflag(true, F_VGRID | F_LIST_BEHAVIOR);
    g->setflag(false, F_DONT_WRAP | OF_TRAVERSAL_ON);
    std::string old = written([&](IO_header *s) { return g->save(s); });
    Reader in2(old.substr(1) + "\x0F");       // a scrollbar record the field does not want
    HXField older;
    older.setparent(stack);
    ASSERT_EQ(older.load(in2.stream, "2.0"), IO_NORMAL);
    // Two pixels come off each side, so x moves by 2 and the width shrinks by 4: a field at 10
    // with width 200 loads at 12 with width 196.
    EXPECT_EQ(older.getrect().x, g->getrect().x + 2);
    EXPECT_EQ(older.getrect().width, g->getrect().width - 4);
    EXPECT_TRUE(older.getflag(F_DONT_WRAP));
    // The flag was cleared before saving, so its being on here comes from loading the record as
    // "2.0".
    EXPECT_TRUE(older.getflag(OF_TRAVERSAL_ON));
    EXPECT_EQ(in2.next(), 0x0F);
}

// A file may hold two records for one card: the first is the card's text, as a walk of the
// records finds it, both are written back, and taking the first out leaves the second.
TEST_F(FieldTest, TwoRecordsForOneCard)
{
    HXGroup *bg = group(card, "bg", true);
    HXCard *second = newcard();
    second->newcontrol(bg, false);
    HXField *f = field(bg, "f");
    settext(f, "first", card->getid());
    settext(f, "second", second->getid());
    std::string once = written([&](IO_header *s) { return f->save(s); }).substr(1);
    // The second record's card id becomes the first card's, bit 31 (plain text) kept.
    uint4 from = second->getid(), to = card->getid();
    size_t at = std::string::npos;
    // Looks for a text tag followed by the second card's id, stored high byte first. The top bit
    // of the first id byte is a flag and is masked off before comparing. The bound i + 5 keeps the
    // tag and its four id bytes inside the string, and if several places match, the last one is
    // used.
    for (size_t i = 0; i + 5 <= once.size(); i++)
        if ((uint1)once[i] == HX_FIELD_TEXT_TAG
            && (uint4)(((uint1)once[i + 1] & 0x7F) << 24 | (uint1)once[i + 2] << 16
                | (uint1)once[i + 3] << 8 | (uint1)once[i + 4]) == from)
            at = i;
    ASSERT_NE(at, std::string::npos);
    // Writes the new id over the old one, high byte first, with shifts of 24, 16, 8 and 0. Only
    // the first byte carries over the old 0x80 bit.
    for (int b = 0; b < 4; b++)
        once[at + 1 + b] = (char)((b == 0 ? (uint1)once[at + 1] & 0x80 : 0) | (to >> (24 - 8 * b)));
    Reader in(once + "\x05");
    HXField *back = new HXField;
    back->setparent(bg);
    ASSERT_EQ(back->load(in.stream, "2.4"), IO_NORMAL);
    EXPECT_EQ(textof(back, card->getid()), "first");
    EXPECT_EQ(textof(back, second->getid()), "");      // made anew: no record was its own
    // Reading the second card's text just above created an empty record for it. That record has to
    // go before saving, or the bytes would not match the ones loaded.
    delete back->getdata(second->getid(), false);
    EXPECT_EQ(written([&](IO_header *s) { return back->save(s); }).substr(1), once);
    // With the first record taken out, a lookup for the same card finds the one behind it. Once
    // that is gone as well, the lookup makes an empty record.
    delete back->getdata(card->getid(), false);
    EXPECT_EQ(textof(back, card->getid()), "second");
    delete back->getdata(card->getid(), false);
    EXPECT_EQ(textof(back, card->getid()), "");
    delete back;
}

// A field inside a group travels with the group's record; a cut record never loads.
TEST_F(FieldTest, FieldsInGroupRecordsAndTruncatedRecords)
{
    HXGroup *bg = group(card, "bg", true);
    HXField *f = field(bg, "f");
    f->sethtml(card->getid(), HXString("<p><i>styled</i> text</p>"));
    std::string once = written([&](IO_header *s) { return bg->save(s); });
    Reader in(once.substr(1) + "\x04");
    HXGroup back;
    back.setparent(stack);
    ASSERT_EQ(back.load(in.stream, "2.4"), IO_NORMAL);
    EXPECT_EQ(written([&](IO_header *s) { return back.save(s); }), once);

    // A record ends at the next record's tag: cut anywhere, it fails.
    std::string record = written([&](IO_header *s) { return f->save(s); }).substr(1);
    // The loop includes the full length: even the complete record fails, because no tag of a
    // following record comes after it.
    for (size_t n = 0; n <= record.size(); n++) {
        Reader cut(record.substr(0, n));
        HXField partial;
        partial.setparent(stack);
        EXPECT_NE(partial.load(cut.stream, "2.4"), IO_NORMAL) << n;
    }
}

// The selection and found-text functions read the field state.
TEST_F(FieldTest, SelectionAndFoundFunctions)
{
    field(card, "f");
    HXField *g = field(card, "g");
    openstack();
    settext(g, "one\ntwo\nthree");
    auto eval = [&](const char *expression) {
        HXExecPoint ep;
        EXPECT_TRUE(card->eval(expression, ep)) << expression;
        return text(ep);
    };
    EXPECT_EQ(eval("the selectedChunk"), "");
    EXPECT_EQ(eval("the selectedField"), "");
    EXPECT_EQ(eval("the foundChunk"), "");
    g->seltext(4, 7, false);
    EXPECT_EQ(eval("the selectedChunk"), "char 5 to 7 of field 2");
    EXPECT_EQ(eval("the selectedLine"), "line 2 of field 2");
    EXPECT_EQ(eval("the selectedText"), "two");
    EXPECT_EQ(eval("the selection"), "two");
    EXPECT_EQ(eval("the selectedField"), "field 2");
    // The second argument is a length, unlike the end offset that seltext takes: start 8 and
    // length 5 give characters 9 to 8+5=13.
    g->setfound(8, 5);
    EXPECT_EQ(eval("the foundChunk"), "char 9 to 13 of field 2");
    EXPECT_EQ(eval("the foundLine"), "line 3 of field 2");
    EXPECT_EQ(eval("the foundText"), "three");
    EXPECT_EQ(eval("the foundField"), "field 2");
    g->clearfound();
    EXPECT_EQ(eval("the foundField"), "");
}

// Until the text is laid out, a field draws its ground inside its border and the border.
TEST_F(FieldTest, DrawsItsGroundAndBorder)
{
    HXField *f = field(card, "f");
    openstack();
    RecordingDC dc;
    f->draw(&dc, f->getrect());
    // The ground is expected to fill this inner rectangle and not the whole rectangle passed to
    // draw, which also holds the border.
    HXRectangle area = f->getfrect();
    bool filled = false;
    for (const std::string &call : dc.calls)
        if (call == "fillrect " + RecordingDC::str(area))
            filled = true;
    EXPECT_TRUE(filled);
    // More than two calls means that something besides the fill was drawn.
    EXPECT_GT(dc.calls.size(), 2u);
    f->setflag(false, OF_VISIBLE);
    RecordingDC hidden;
    f->draw(&hidden, f->getrect());
    EXPECT_TRUE(hidden.calls.empty());
}

// A background field open on a card change shows the new card's text; the old card's text
// goes back to its record.
TEST_F(FieldTest, BackgroundFieldFollowsTheCard)
{
    HXGroup *bg = group(card, "bg", true);
    HXField *f = field(bg, "f");
    HXCard *second = newcard();
    second->newcontrol(bg, false);
    // Creating the second card made it the current one, so the first has to be current again
    // before the stack opens for the field to show "on one".
    ASSERT_EQ(stack->setcard(card, false, false), ES_NORMAL);
    settext(f, "on one", card->getid());
    settext(f, "on two", second->getid());
    openstack();
    EXPECT_EQ(textof(f), "on one");
    // Changes the text of the open field only, so the check after the card switch proves that an
    // edit is written back and not just the text set earlier.
    f->settextindex(0, 0, 0, HXString(">"), false);
    ASSERT_EQ(stack->setcard(second, false, false), ES_NORMAL);
    EXPECT_EQ(textof(f), "on two");
    EXPECT_EQ(textof(f, card->getid()), ">on one");
    ASSERT_EQ(stack->setcard(card, false, false), ES_NORMAL);
    EXPECT_EQ(textof(f), ">on one");
}

// Texts of cards that no longer hold the field go; a field moved to another stack keeps
// the text it shows, its fonts registered in the new stack.
TEST_F(FieldTest, CompactingAndMovingTexts)
{
    HXGroup *bg = group(card, "bg", true);
    HXField *f = field(bg, "f");
    HXCard *second = newcard();
    second->newcontrol(bg, false);
    settext(f, "one", card->getid());
    settext(f, "two", second->getid());
    // The second card no longer holds the group, but the field still has its text; compactdata is
    // what drops it.
    ASSERT_TRUE(second->removecontrol(bg, false, false));
    f->compactdata();
    EXPECT_EQ(textof(f, card->getid()), "one");
    EXPECT_EQ(textof(f, second->getid()), "");  // made again, empty

    // The attributes below are set with card id 0, so the first card must be current for them to
    // land on its text.
    ASSERT_EQ(stack->setcard(card, false, false), ES_NORMAL);
    EXPECT_EQ(f->settextatts(0, P_TEXT_FONT, HXString("Courier"), 0, 3), ES_NORMAL);
    Stack other;
    other.setparent(root);
    // Puts a font in the other table beforehand, so that a font index carried over unchanged could
    // stand for a different font there.
    other.loadfont("Times", 10, 0x55);          // the other stack's table differs
    bg->setparent(&other);
    // Takes the old stack, whose table the font indexes still refer to. It has to run after the
    // group has its new parent, because the fonts are registered in the stack the field now
    // belongs to.
    f->resetfontindex(stack);
    HXExecPoint ep;
    EXPECT_EQ(f->gettextatts(card->getid(), P_TEXT_FONT, ep, false, 0, 3), ES_NORMAL);
    EXPECT_EQ(text(ep), "Courier");
    // The other stack is a local object that ends with this test, so the group must stop pointing
    // at it first.
    bg->setparent(stack);
}

TEST_F(FieldTest, SelectedButtonFamilies)
{
    openstack();
    HXExecPoint ep;
    EXPECT_TRUE(card->eval("the selectedButton of family 1", ep));
    EXPECT_EQ(text(ep), "");                    // no hilited button of the family
    EXPECT_TRUE(card->eval("the selectedButton of bkgnd family 2", ep));
    EXPECT_EQ(text(ep), "");
    EXPECT_FALSE(card->eval("the selectedButton of family \"x\"", ep));
    std::vector<int> got = errors();
    // Other errors may be listed along with this one, so the code is searched for and the list is
    // not compared as a whole.
    EXPECT_NE(std::find(got.begin(), got.end(), number(EE_SELECTEDBUTTON_BADFAMILY)), got.end());
    EXPECT_FALSE(card->eval("the selectedButton of card 1", ep));   // no "family"
    HXperror->clear();
}

// Groups hand a card's text out and back: a copy leaves the field's own alone, a taken
// record leaves the field, and a record given to another card is that card's text.
TEST_F(FieldTest, CardDataOutAndBack)
{
    HXGroup *bg = group(card, "bg", true);
    HXField *f = field(bg, "f");
    HXCard *second = newcard();
    second->newcontrol(bg, false);
    settext(f, "mine", card->getid());
    // With true the caller gets a duplicate, with false the record itself, which leaves the field.
    // The copy has to come first: after the record is taken, the field has only an empty text to
    // offer for this card.
    HXCdata *copy = f->getdata(card->getid(), true);
    HXCdata *taken = f->getdata(card->getid(), false);
    EXPECT_EQ(textof(f, card->getid()), "");
    // The field takes over the record and sets the caller's pointer to null, so the caller must
    // not delete it afterwards.
    f->replacedata(copy, second->getid());
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(textof(f, second->getid()), "mine");
    f->replacedata(taken, card->getid());
    EXPECT_EQ(textof(f, card->getid()), "mine");
    // Here 0 does not mean the current card, unlike in gettext: the second card is current and
    // keeps its text. The record belongs to the caller, who deletes it.
    HXCdata *fresh = f->getdata(0, false);      // card 0: a new empty record, nothing taken
    EXPECT_EQ(textof(f, second->getid()), "mine");
    delete fresh;
}

// Chunks of fields: get, put into, after and before, delete, and attributes of ranges.
TEST_F(FieldTest, ChunksOfFields)
{
    HXField *f = field(card, "f");
    openstack();
    auto run = [&](const char *script) {
        const HXString &errors = HXeerror->getsvalue();
        EXPECT_EQ(card->domess(script), ES_NORMAL)
            << script << " " << std::string(errors.getstring(), errors.getlength());
        HXeerror->clear();
    };
    auto eval = [&](const char *expression) {
        HXExecPoint ep;
        EXPECT_TRUE(card->eval(expression, ep)) << expression;
        return text(ep);
    };
    struct {
        const char *script;
        const char *text;
    } puts[] = {
        { "put \"one two\" & return & \"three\" into field 1", "one two\nthree" },
        { "put \"2\" after word 2 of field \"f\"", "one two2\nthree" },
        { "put \"[\" before line 2 of field 1", "one two2\n[three" },
        { "put \"X\" into char 1 of field 1", "Xne two2\n[three" },
        { "delete word 1 of field 1", "two2\n[three" },
        { "put \"four\" into line 4 of field 1", "two2\n[three\n\nfour" },
        { "delete line 3 of field 1", "two2\n[three\nfour" },
    };
    for (const auto &c : puts) {
        run(c.script);
        EXPECT_EQ(textof(f), c.text) << c.script;
    }
    EXPECT_EQ(eval("word 2 of line 2 of field 1"), "");
    EXPECT_EQ(eval("line 3 of field 1"), "four");
    run("set the textStyle of line 2 of field 1 to bold");
    EXPECT_EQ(eval("the textStyle of char 2 of line 2 of field 1"), "bold");
    EXPECT_EQ(eval("the textStyle of line 1 to 2 of field 1"), "mixed");
    // Changing a chunk keeps the attributes of the rest of the text.
    run("put \"TWO\" into line 1 of field 1");
    EXPECT_EQ(textof(f), "TWO\n[three\nfour");
    EXPECT_EQ(eval("the textStyle of line 2 of field 1"), "bold");
    run("set the textFont of word 1 of line 3 of field 1 to \"Times\"");
    EXPECT_EQ(eval("the textFont of line 3 of field 1"), "Times");
    EXPECT_EQ(eval("the htmlText of line 3 of field 1"),
              "<p><font face=\"Times\">four</font></p>");
}

// Selecting a chunk of a field selects that range of its text.
TEST_F(FieldTest, SelectingChunksOfFields)
{
    HXField *f = field(card, "f");
    openstack();
    settext(f, "one two\nthree");
    struct {
        const char *reference;
        Preposition_type where;
        // Set only for the row that names the field without a chunk, where the selection covers
        // its entire text.
        bool wholetext;
        const char *chunk;
        const char *selected;
    } cases[] = {
        { "word 2 of field 1", PT_AT, false, "char 5 to 7 of field 1", "two" },
        { "line 2 of field 1", PT_BEFORE, false, "char 9 to 8 of field 1", "" },
        { "word 1 of field 1", PT_AFTER, false, "char 4 to 3 of field 1", "" },
        { "field 1", PT_AT, true, "char 1 to 13 of field 1", "one two\nthree" },
    };
    for (const auto &c : cases) {
        // The reference is parsed as script source, so the selection goes through the same chunk
        // parsing that a script would use.
        HXScriptPoint sp(stack, nullptr, c.reference);
        HXChunk chunk(false);
        ASSERT_EQ(chunk.parse(sp, false), PS_NORMAL) << c.reference;
        HXExecPoint ep(stack, nullptr, nullptr);
        EXPECT_TRUE(chunk.select(ep, c.where, c.wholetext, true)) << c.reference;
        HXExecPoint result;
        EXPECT_TRUE(card->eval("the selectedChunk", result));
        EXPECT_EQ(text(result), c.chunk) << c.reference;
        EXPECT_TRUE(card->eval("the selectedText", result));
        EXPECT_EQ(text(result), c.selected) << c.reference;
    }
}
