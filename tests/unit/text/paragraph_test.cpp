// Paragraphs and runs: editing, range attributes, merging, and the tag 12 and 13 records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "fieldtest.h"
#include "text/HXParagraphList.h"
#include "text/HXTextAtts.h"

using ParagraphTest = FieldTextTest;

TEST_F(ParagraphTest, TextCutsIntoParagraphs)
{
    struct {
        const char *text;
        bool formatted;
        std::vector<std::string> paragraphs;
    } cases[] = {
        { "", false, { "" } },
        { "ab\ncd", false, { "ab", "cd" } },
        { "ab\n", false, { "ab", "" } },
        { "a\nb\n\nc", true, { "a b", "c" } },
        { "a\n\n\nb", true, { "a", " b" } },
    };
    for (const auto &c : cases) {
        HXParagraph *list = HXParagraph::fromtext(&host, HXString(c.text), c.formatted);
        EXPECT_EQ(texts(list), c.paragraphs) << c.text;
        deleteparagraphs(list);
    }
}

TEST_F(ParagraphTest, SetTextKeepsNulAndOverlongLines)
{
    // A NUL would cut the saved text: it is stored as a space.
    std::string withnul("a\0b", 3);
    HXParagraph *list = HXParagraph::fromtext(&host, HXString(withnul.data(), 3), false);
    EXPECT_EQ(texts(list), std::vector<std::string>{ "a b" });
    deleteparagraphs(list);
    // Past the paragraph limit a line goes on in the next paragraph, every character kept.
    for (size_t length : { (size_t)HX_PARAGRAPH_MAX, (size_t)HX_PARAGRAPH_MAX + 1,
                           (size_t)65533, (size_t)65534, (size_t)140000 }) {
        std::string line(length, 'x');
        for (size_t i = 0; i < length; i += 1000)
            line[i] = (char)('a' + (i / 1000) % 26);
        HXParagraph *pgs = HXParagraph::fromtext(&host, HXString(line.data(), (uint4)length),
                                                 false);
        std::string joined;
        for (const std::string &t : texts(pgs)) {
            EXPECT_LE(t.size(), (size_t)HX_PARAGRAPH_MAX);
            joined += t;
        }
        EXPECT_EQ(joined, line) << length;
        EXPECT_EQ(texts(pgs).size(), (length + HX_PARAGRAPH_MAX - 1) / HX_PARAGRAPH_MAX);
        deleteparagraphs(pgs);
    }
}

TEST_F(ParagraphTest, InsertSplitsAtLineFeeds)
{
    HXParagraph *list = paragraph("abcd");
    list->setfocusindex(2);
    EXPECT_TRUE(list->finsert(HXString("X\nY\nZ")));
    EXPECT_EQ(texts(list), (std::vector<std::string>{ "abX", "Y", "Zcd" }));
    HXParagraph *last = list->prev();
    EXPECT_EQ(last->getfocusindex(), 1);
    EXPECT_EQ(last->getstartindex(), 1);
    EXPECT_EQ(list->getfocusindex(), 0);
    EXPECT_EQ(list->getstartindex(), HX_PG_NONE);

    HXParagraph *one = paragraph("ab");
    one->setfocusindex(1);
    EXPECT_FALSE(one->finsert(HXString(std::string("\0", 1).data(), 1)));
    EXPECT_STREQ(one->gettext(), "a b");
    EXPECT_EQ(one->getfocusindex(), 2);
    deleteparagraphs(one);
    deleteparagraphs(list);
}

TEST_F(ParagraphTest, OversizeInsertKeepsEveryCharacter)
{
    struct {
        size_t before;
        size_t inserted;
        bool linefeeds;
    } cases[] = {
        { 10, HX_PARAGRAPH_MAX, false },
        { 65000, 1000, false },
        { 100, 150000, false },
        { 30000, 70000, true },
    };
    for (const auto &c : cases) {
        std::string start(c.before, 'p');
        start[c.before / 2] = 'M';
        HXParagraph *list = HXParagraph::fromtext(&host, HXString(start.data(),
                                                                   (uint4)start.size()), false);
        std::string s(c.inserted, 'i');
        for (size_t i = 0; i < s.size(); i += 977)
            s[i] = (char)('A' + (i / 977) % 26);
        if (c.linefeeds)
            for (size_t i = 5000; i < s.size(); i += 20000)
                s[i] = '\n';
        uint2 at = (uint2)(c.before / 2);
        list->setfocusindex(at);
        list->finsert(HXString(s.data(), (uint4)s.size()));
        std::string expected = start.substr(0, at) + s + start.substr(at);
        std::string joined;
        for (const std::string &t : texts(list)) {
            EXPECT_LE(t.size(), (size_t)HX_PARAGRAPH_MAX);
            joined += t;
        }
        std::string plain;
        for (char ch : expected)
            if (ch != '\n')
                plain += ch;
        EXPECT_EQ(joined, plain) << c.before << "+" << c.inserted;
        deleteparagraphs(list);
    }
}

// Past the limit, the text after the focus goes on from the end of the inserted text in
// the same paragraph, which takes as much of the inserted text's last line as fits: the
// break the limit makes lies before the focus, unless the text after the focus fills a
// paragraph alone. The focus is the one selection left.
TEST_F(ParagraphTest, OversizeInsertKeepsTheTextAfterTheFocusWithIt)
{
    const size_t M = HX_PARAGRAPH_MAX;
    struct {
        size_t before, at, inserted;
        std::vector<size_t> sizes;  // of the paragraphs made
        size_t focus;               // in the last of them but those after it
        size_t after;               // paragraphs after the focus
    } cases[] = {
        { M, M, 1, { M, 1 }, 1, 0 },
        { M, 100, 1, { 100, M - 99 }, 1, 0 },
        { M, 100, 10, { 100, M - 90 }, 10, 0 },
        { M, 0, 5, { 5, M }, 5, 1 },
        { M - 1, M - 1, 3, { M, 2 }, 2, 0 },
        { 100, 50, M, { M, 100 }, 50, 0 },
    };
    for (const auto &c : cases) {
        std::string start(c.before, 'p');
        HXParagraph *list = HXParagraph::fromtext(&host, HXString(start.data(),
                                                                   (uint4)start.size()), false);
        std::string s(c.inserted, 'i');
        list->setfocusindex((uint2)c.at);
        EXPECT_TRUE(list->finsert(HXString(s.data(), (uint4)s.size())));
        std::vector<size_t> sizes;
        for (const std::string &t : texts(list))
            sizes.push_back(t.size());
        EXPECT_EQ(sizes, c.sizes) << c.before << " at " << c.at << " + " << c.inserted;
        std::vector<HXParagraph *> selected;
        HXParagraph *pg = list;
        do {
            if (pg->getstartindex() != HX_PG_NONE)
                selected.push_back(pg);
            pg = static_cast<HXParagraph *>(pg->next());
        } while (pg != list);
        ASSERT_EQ(selected.size(), 1u);
        HXParagraph *focus = selected[0];
        EXPECT_EQ(focus->getfocusindex(), c.focus);
        EXPECT_EQ(focus->getstartindex(), c.focus);
        size_t after = 0;
        for (pg = static_cast<HXParagraph *>(focus->next()); pg != list;
             pg = static_cast<HXParagraph *>(pg->next()))
            after++;
        EXPECT_EQ(after, c.after);
        deleteparagraphs(list);
    }
}

TEST_F(ParagraphTest, DeleteSplitAndJoin)
{
    HXParagraph *list = paragraph("abcdef");
    list->setatts(2, 4, P_TEXT_SIZE, nullptr, 18, 0, nullptr, nullptr, 0);
    EXPECT_EQ(runs(list), "0+2 2+2 4+2");
    list->setfocusindex(5);
    list->deletestring(1, 3);   // "a" + "def": the middle run loses one character
    EXPECT_STREQ(list->gettext(), "adef");
    EXPECT_EQ(runs(list), "0+1 1+1 2+2");
    EXPECT_EQ(list->getfocusindex(), 3);
    list->deletestring(1, 2);   // the whole middle run goes; merging is for close and save
    EXPECT_EQ(runs(list), "0+1 1+2");
    list->defrag();
    EXPECT_EQ(runs(list), "0+3");

    // Splitting at the end makes an empty paragraph; joining restores the layout.
    HXParagraph *pg = paragraph("xyz");
    pg->setatts(1, 3, P_TEXT_STYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
    pg->setfocusindex(3);
    pg->split();
    EXPECT_EQ(texts(pg), (std::vector<std::string>{ "xyz", "" }));
    EXPECT_EQ(runs(pg->next()), "0+0");
    pg->join();
    EXPECT_EQ(texts(pg), std::vector<std::string>{ "xyz" });
    EXPECT_EQ(runs(pg), "0+1 1+2");
    pg->setfocusindex(2);
    pg->split();
    EXPECT_EQ(texts(pg), (std::vector<std::string>{ "xy", "z" }));
    EXPECT_EQ(runs(pg), "0+1 1+1");
    EXPECT_EQ(runs(pg->next()), "0+1");
    deleteparagraphs(pg);
    deleteparagraphs(list);
}

TEST_F(ParagraphTest, JoinPastTheLimitKeepsTheRest)
{
    std::string a(40000, 'a'), b(40000, 'b');
    std::string text = a + "\n" + b;
    HXParagraph *list = HXParagraph::fromtext(&host, HXString(text.data(), (uint4)text.size()),
                                              false);
    list->join();
    std::vector<std::string> t = texts(list);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].size(), (size_t)HX_PARAGRAPH_MAX);
    EXPECT_EQ(t[0] + t[1], a + b);
    deleteparagraphs(list);
}

TEST_F(ParagraphTest, RangeAttributesAndMixedMarks)
{
    HXParagraph *pg = paragraph("one two");
    HXColor red = { 0, 0xFFFF, 0, 0, 7, 0 };
    HXColor blue = { 0, 0, 0, 0xFFFF, 7, 0 };
    pg->setatts(0, 3, P_FORE_COLOR, nullptr, 0, 0, &red, "red", 0);
    pg->setatts(4, 7, P_FORE_COLOR, nullptr, 0, 0, &blue, nullptr, 0);
    struct {
        uint2 si, ei;
        uint2 mixed;
        bool any;
    } cases[] = {
        { 0, 3, 0, true },
        { 0, 7, PM_COLOR, true },    // one font, three colour states: colour only
        { 3, 4, 0, false },
    };
    for (const auto &c : cases) {
        const char *name = host.fontname;
        uint2 size = host.fontsize, style = host.fontstyle;
        const HXColor *color = nullptr, *back = nullptr;
        int2 shift = 0;
        uint2 mixed = 0;
        EXPECT_EQ(pg->getatts(c.si, c.ei, name, size, style, color, back, shift, mixed), c.any);
        EXPECT_EQ(mixed, c.mixed) << c.si << "-" << c.ei;
    }
    // textsize 0 on a range gives the field's size, a set value.
    pg->setatts(4, 7, P_TEXT_SIZE, nullptr, 0, 0, nullptr, nullptr, 0);
    const char *name;
    uint2 size, style;
    EXPECT_TRUE(pg->indextoblock(5, false)->getatts(name, size, style));
    EXPECT_EQ(size, 12);
    // The middle run differs, so closing (which merges) keeps three runs.
    pg->open();
    pg->close();
    EXPECT_EQ(runs(pg), "0+3 3+1 4+3");
    deleteparagraphs(pg);
}

// A range that starts past the text changes nothing and reads nothing beyond it.
TEST_F(ParagraphTest, RangePastTheTextChangesNothing)
{
    HXParagraph *pg = paragraph("abc");
    HXColor red = { 0, 0xFFFF, 0, 0, 7, 0 };
    pg->setatts(10, 20, P_FORE_COLOR, nullptr, 0, 0, &red, "red", 0);
    pg->setatts(5, 2, P_TEXT_STYLE, nullptr, 0, 0x4055, nullptr, nullptr, 0);
    const char *name = host.fontname;
    uint2 size = host.fontsize, style = host.fontstyle;
    const HXColor *color = nullptr, *back = nullptr;
    int2 shift = 0;
    uint2 mixed = 0;
    EXPECT_FALSE(pg->getatts(0, 3, name, size, style, color, back, shift, mixed));
    EXPECT_EQ(pg->gettextlength(), 3);
    pg->open();
    pg->close();
    EXPECT_EQ(runs(pg), "0+3");
    deleteparagraphs(pg);
}

TEST_F(ParagraphTest, MergingKeepsLinkTargetsApart)
{
    HXParagraph *pg = paragraph("onetwo");
    pg->setatts(0, 6, P_TEXT_STYLE, nullptr, 0, 0x4055, nullptr, nullptr, 0);
    pg->setatts(0, 3, P_LINK_TEXT, "first", 0, 0, nullptr, nullptr, 0);
    pg->setatts(3, 6, P_LINK_TEXT, "second", 0, 0, nullptr, nullptr, 0);
    pg->defrag();
    EXPECT_EQ(runs(pg), "0+3 3+3");
    EXPECT_STREQ(pg->getlinktext(0), "first");
    EXPECT_STREQ(pg->getlinktext(4), "second");
    // Changing the style of part of a link keeps the link on every part.
    pg->setatts(1, 2, P_TEXT_STYLE, nullptr, 0, 0x4057, nullptr, nullptr, 0);
    EXPECT_STREQ(pg->getlinktext(1), "first");
    EXPECT_STREQ(pg->getlinktext(2), "first");
    pg->setatts(3, 6, P_LINK_TEXT, "first", 0, 0, nullptr, nullptr, 0);
    pg->setatts(1, 2, P_TEXT_STYLE, nullptr, 0, 0x4055, nullptr, nullptr, 0);
    pg->defrag();
    EXPECT_EQ(runs(pg), "0+6");
    deleteparagraphs(pg);
}

TEST_F(ParagraphTest, ImageRuns)
{
    HXParagraph *pg = paragraph(" text");
    pg->setatts(0, 1, P_IMAGE_SOURCE, "logo", 0, 0, nullptr, nullptr, 0);
    EXPECT_STREQ(pg->getimagesource(0), "logo");
    // Typing in front of the image starts a plain run of its own.
    pg->setfocusindex(0);
    pg->finsert(HXString("ab"));
    EXPECT_STREQ(pg->gettext(), "ab text");
    EXPECT_EQ(pg->getimagesource(0), nullptr);
    EXPECT_STREQ(pg->getimagesource(2), "logo");
    // A colour on an image run keeps no name.
    HXColor green = { 0, 0, 0xFFFF, 0, 7, 0 };
    pg->setatts(2, 3, P_FORE_COLOR, nullptr, 0, 0, &green, "green", 0);
    HXBlock *image = pg->indextoblock(2, false);
    EXPECT_TRUE(image->getflag(BF_HAS_COLOR));
    EXPECT_FALSE(image->getflag(BF_HAS_COLOR_NAME));
    // Deleting the image's character drops its attributes with it.
    pg->deletestring(2, 3);
    EXPECT_STREQ(pg->gettext(), "abtext");
    for (uint2 i = 0; i < 6; i++)
        EXPECT_EQ(pg->getimagesource(i), nullptr);
    deleteparagraphs(pg);
}

// A paragraph record: the text and, when it has attributes, its runs.
TEST_F(ParagraphTest, RecordsAsBytes)
{
    HXParagraph *plain = paragraph("ab");
    MemoryWriter w1;
    ASSERT_EQ(plain->save(w1.stream), IO_NORMAL);
    EXPECT_EQ(w1.bytes(), "\x0C" + str2("ab"));

    HXParagraph *styled = paragraph("abcd");
    styled->setatts(1, 3, P_TEXT_STYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
    HXColor c = { 0, 0x1234, 0x5678, 0x9ABC, 7, 0 };
    styled->setatts(3, 4, P_FORE_COLOR, nullptr, 0, 0, &c, "teal", 0);
    styled->setatts(3, 4, P_TEXT_SHIFT, nullptr, 0, 0, nullptr, nullptr, -2);
    styled->setatts(0, 1, P_LINK_TEXT, "go", 0, 0, nullptr, nullptr, 0);
    styled->setvisited(0, 1, true);
    MemoryWriter w2;
    ASSERT_EQ(styled->save(w2.stream), IO_NORMAL);
    uint2 bold = host.fonts.loadfont("Helvetica", 12, 0x57);
    std::string expected = "\x0C" + str2("abcd")
        + "\x0D" + be32(BF_HAS_LINK) + str2("go") + be16(0) + be16(1)   // visited not kept
        + "\x0D" + be32(BF_FONT) + be16(bold) + be16(1) + be16(2)
        + "\x0D" + be32(BF_HAS_COLOR | BF_HAS_COLOR_NAME | BF_HAS_SHIFT) + be16(0x1234)
        + be16(0x5678) + be16(0x9ABC) + str2("teal") + be16((uint2)-2) + be16(3) + be16(1);
    EXPECT_EQ(w2.bytes(), expected);

    // Read back (the next record's tag stays in the stream) and written again unchanged.
    std::string bytes = w2.bytes().substr(1) + "\x0A";
    IO_header *in = readstream(bytes);
    HXParagraph *back = new HXParagraph;
    back->setparent(&host);
    ASSERT_EQ(back->load(in, "2.4"), IO_NORMAL);
    uint1 next;
    ASSERT_EQ(IO_read_uint1(&next, in), IO_NORMAL);
    EXPECT_EQ(next, 0x0A);
    EXPECT_FALSE(back->getvisited(0));
    MemoryWriter w3;
    ASSERT_EQ(back->save(w3.stream), IO_NORMAL);
    EXPECT_EQ(w3.bytes(), expected);
    EXPECT_EQ(HXS_close(in), IO_NORMAL);
    delete back;
    deleteparagraphs(styled);
    deleteparagraphs(plain);
}

// Older versions store font names (1.3 and before) and back-colour names without a flag
// (before 2.0); the writer always writes the newer form.
TEST_F(ParagraphTest, OldRunRecords)
{
    struct {
        const char *version;
        std::string run;
        uint4 flags;
        const char *backname;
    } cases[] = {
        { "1.3", be32(BF_FONT) + str2("Times") + be16(14) + be16(0x57) + be16(0) + be16(2),
          BF_FONT, nullptr },
        { "1.5", be32(BF_HAS_BACKCOLOR) + be16(1) + be16(2) + be16(3) + str2("navy") + be16(0)
              + be16(2),
          BF_HAS_BACKCOLOR | BF_HAS_BACKCOLOR_NAME, "navy" },
        { "1.5", be32(BF_HAS_BACKCOLOR) + be16(1) + be16(2) + be16(3) + be16(0) + be16(0)
              + be16(2),
          BF_HAS_BACKCOLOR, nullptr },
    };
    for (const auto &c : cases) {
        std::string bytes = str2("ab") + "\x0D" + c.run;
        IO_header *in = readstream(bytes);
        HXParagraph *pg = new HXParagraph;
        pg->setparent(&host);
        // A record ends at the next record's tag: here the data ends there instead.
        EXPECT_EQ(pg->load(in, c.version), IO_EOF) << c.version;
        HXBlock *b = pg->indextoblock(0, false);
        EXPECT_EQ(b->getflags(), c.flags) << c.version;
        if (c.flags & BF_FONT) {
            const char *name;
            uint2 size, style;
            ASSERT_TRUE(b->getatts(name, size, style));
            EXPECT_STREQ(name, "Times");
            EXPECT_EQ(size, 14);
            EXPECT_EQ(style, 0x57);
            MemoryWriter w;
            EXPECT_EQ(pg->save(w.stream), IO_NORMAL);
            EXPECT_EQ(w.bytes(), "\x0C" + str2("ab") + "\x0D" + be32(BF_FONT)
                                     + be16(host.fonts.loadfont("Times", 14, 0x57)) + be16(0)
                                     + be16(2));
        }
        if (c.backname != nullptr) {
            ASSERT_NE(b->getblockatts(), nullptr);
            EXPECT_STREQ(b->getblockatts()->backcolorname, c.backname);
        }
        EXPECT_EQ(HXS_close(in), IO_NORMAL);
        delete pg;
    }
}

// Bytes from a file never become pointers or indexes past the text.
TEST_F(ParagraphTest, BadRecordsAreContained)
{
    struct {
        const char *what;
        std::string bytes;
        IO_stat stat;
        const char *runs;
    } cases[] = {
        { "image and colour-name flags together",
          str2("ab") + "\x0D" + be32(BF_HAS_IMAGE | BF_HAS_COLOR | BF_HAS_COLOR_NAME)
              + be16(1) + be16(2) + be16(3) + str2("red") + str2("pic") + be16(0) + be16(1)
              + "\x0A",
          IO_NORMAL, "0+2" },
        { "run past the text",
          str2("ab") + "\x0D" + be32(0x8000) + be16(5) + be16(9) + "\x0A", IO_NORMAL, "0+2" },
        { "overlapping runs",
          str2("abcd") + "\x0D" + be32(0x8000) + be16(0) + be16(3) + "\x0D" + be32(BF_FONT)
              + be16(0) + be16(1) + be16(2) + "\x0A",
          IO_NORMAL, "0+3 3+1" },
        { "truncated run", str2("ab") + "\x0D" + be32(BF_HAS_LINK) + be16(40) + "xy",
          IO_EOF, "0+2" },
    };
    for (const auto &c : cases) {
        IO_header *in = readstream(c.bytes);
        HXParagraph *pg = new HXParagraph;
        pg->setparent(&host);
        EXPECT_EQ(pg->load(in, "2.4"), c.stat) << c.what;
        EXPECT_EQ(runs(pg), c.runs) << c.what;
        pg->open();
        pg->setfocusindex(1);
        pg->finsert(HXString("z"));
        pg->close();
        MemoryWriter w;
        EXPECT_EQ(pg->save(w.stream), IO_NORMAL);
        EXPECT_EQ(HXS_close(in), IO_NORMAL);
        delete pg;
    }
}

// The paragraph records of a card's content: read to the next tag, written back the same.
TEST_F(ParagraphTest, ParagraphRingsOfContentRecords)
{
    HXParagraph *ring = HXParagraph::fromtext(&host, HXString("one\n\nthree"), false);
    ring->next()->next()->setatts(0, 5, P_TEXT_STYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
    MemoryWriter w;
    ASSERT_EQ(HXF_saveparagraphs(w.stream, ring), IO_NORMAL);
    std::string bytes = w.bytes() + "\x0F";
    IO_header *in = readstream(bytes);
    HXParagraph *back = nullptr;
    ASSERT_EQ(HXF_loadparagraphs(in, &host, "2.4", back), IO_NORMAL);
    EXPECT_EQ(texts(back), (std::vector<std::string>{ "one", "", "three" }));
    uint1 next;
    ASSERT_EQ(IO_read_uint1(&next, in), IO_NORMAL);
    EXPECT_EQ(next, 0x0F);
    HXParagraph *copy = HXF_copyparagraphs(back);
    HXF_deleteparagraphs(back);
    MemoryWriter w2;
    ASSERT_EQ(HXF_saveparagraphs(w2.stream, copy), IO_NORMAL);
    EXPECT_EQ(w2.bytes(), w.bytes());
    EXPECT_EQ(HXS_close(in), IO_NORMAL);
    // A truncated ring keeps nothing.
    std::string cut = w.bytes().substr(0, w.bytes().size() - 3);
    IO_header *in2 = readstream(cut);
    HXParagraph *partial = nullptr;
    EXPECT_NE(HXF_loadparagraphs(in2, &host, "2.4", partial), IO_NORMAL);
    EXPECT_EQ(partial, nullptr);
    EXPECT_EQ(HXS_close(in2), IO_NORMAL);
    HXF_deleteparagraphs(copy);
    HXF_deleteparagraphs(ring);

    // Old records hold plain text: runs of line feeds make no empty lines.
    HXParagraph *plain = HXF_splittext("\none\n\n\ntwo\n", &host);
    EXPECT_EQ(texts(plain), (std::vector<std::string>{ "one", "two" }));
    HXF_deleteparagraphs(plain);
    EXPECT_EQ(HXF_splittext("\n\n", &host), nullptr);
}

// A run read with the visited state set (which no file holds) reads as not visited, so that
// two runs the same but for it merge, and the paragraph saves the same once read again.
TEST_F(ParagraphTest, VisitedIsNeverReadFromAFile)
{
    std::string bytes = str2("a") + "\x0D" + be32(BF_VISITED) + be16(0) + be16(0) + "\x0D"
        + be32(0) + be16(0) + be16(1) + "\x0A";
    IO_header *in = readstream(bytes);
    HXParagraph *pg = new HXParagraph;
    pg->setparent(&host);
    ASSERT_EQ(pg->load(in, "2.4"), IO_NORMAL);
    EXPECT_FALSE(pg->getvisited(0));
    MemoryWriter w;
    ASSERT_EQ(pg->save(w.stream), IO_NORMAL);
    EXPECT_EQ(w.bytes(), "\x0C" + str2("a"));
    EXPECT_EQ(HXS_close(in), IO_NORMAL);
    delete pg;
}

// The paragraphs made from lines point into one shared copy of them: each edits its own
// stretch (in place while it fits, in a buffer of its own past it), a split hands the
// stretch on, and they may go in any order (the sanitizer sees a double free or a leak).
TEST_F(ParagraphTest, ParagraphsFromLinesShareOneBuffer)
{
    static const char lines[] = "alpha\0beta\0\0gamma";
    const uint4 size = sizeof lines;   // every line ends with a NUL
    struct {
        const char *what;
        std::vector<std::string> after;
    } cases[] = {
        { "none", { "alpha", "beta", "", "gamma" } },
        { "grow", { "alphaXYZ", "beta", "", "gamma" } },
        { "shrink", { "aa", "beta", "", "gamma" } },
        { "split", { "al", "pha", "beta", "", "gamma" } },
        { "join", { "alphabeta", "", "gamma" } },
        { "empty", { "alpha", "beta", "Q", "gamma" } },
        { "settext", { "new", "beta", "", "gamma" } },
        { "copy", { "alpha", "beta", "", "gamma" } },
    };
    for (const auto &c : cases) {
        for (int order = 0; order < 2; order++) {
            HXParagraph *ring = HXF_linestoring(lines, size, &host);
            ASSERT_EQ(texts(ring), (std::vector<std::string>{ "alpha", "beta", "", "gamma" }));
            std::string what = c.what;
            HXParagraph *first = ring;
            if (what == "grow") {
                first->setfocusindex(5);
                first->finsert(HXString("XYZ"));
            } else if (what == "shrink") {
                first->deletestring(1, 4);
            } else if (what == "split") {
                first->setfocusindex(2);
                first->split();
            } else if (what == "join") {
                first->join();
            } else if (what == "empty") {
                ring->next()->next()->setfocusindex(0);
                ring->next()->next()->finsert(HXString("Q"));
            } else if (what == "settext") {
                char *t = new char[4];
                memcpy(t, "new", 4);
                first->settext(t, 4);
            } else if (what == "copy") {
                HXParagraph *copy = HXF_copyparagraphs(ring);
                HXF_deleteparagraphs(ring);
                ring = copy;
            }
            EXPECT_EQ(texts(ring), c.after) << c.what;
            // The neighbours' texts are untouched by an edit that grew past its stretch.
            EXPECT_STREQ(ring->prev()->gettext(), "gamma") << c.what;
            if (order == 0)
                HXF_deleteparagraphs(ring);
            else
                while (ring != nullptr) {   // from the last
                    HXParagraph *pg = ring->prev();
                    pg->remove(ring);
                    delete pg;
                }
        }
    }
    EXPECT_EQ(HXF_linestoring(lines, 0, &host), nullptr);
}

// Records of plain text read as lines while short; a long text comes back as paragraphs,
// chunk by chunk, with every text and the record after it where they were, and runs after
// the lines still read as runs.
TEST_F(ParagraphTest, LongTextsOfLinesReadAsParagraphs)
{
    struct {
        uint4 count;        // records of text without runs
        bool styled;        // and one with a run after them
        bool keptaslines;
    } cases[] = {
        { 3, false, true },
        { 3, true, false },
        { 3000, false, false },      // about 100 KB
        { 3000, true, false },
    };
    for (const auto &c : cases) {
        std::vector<std::string> want;
        std::string text;
        for (uint4 i = 0; i < c.count; i++) {
            want.push_back("line " + std::to_string(i) + std::string(i % 50, 'x'));
            text += want.back() + "\n";
        }
        text += "last";
        want.push_back("last");
        HXParagraph *ring = HXParagraph::fromtext(&host, HXString(text.data(), (uint4)text.size()),
                                                  false);
        if (c.styled)
            ring->prev()->setatts(0, 2, P_TEXT_STYLE, nullptr, 0, 0x57, nullptr, nullptr, 0);
        MemoryWriter w;
        ASSERT_EQ(HXF_saveparagraphs(w.stream, ring), IO_NORMAL);
        HXF_deleteparagraphs(ring);
        std::string bytes = w.bytes() + "\x0F";
        IO_header *in = readstream(bytes);
        // A buffer left from a longer record than any here, as a stack's load leaves it.
        uint4 capacity = 1 << 18;
        char *lines = new char[capacity];
        memset(lines, 'q', capacity);
        uint4 size = 0;
        HXParagraph *back = nullptr;
        ASSERT_EQ(HXF_loadlines(in, &host, "2.4", lines, capacity, size, back), IO_NORMAL);
        EXPECT_EQ(size != 0, c.keptaslines) << c.count;
        EXPECT_EQ(back == nullptr, c.keptaslines) << c.count;
        if (size != 0)
            back = HXF_linestoring(lines, size, &host);
        EXPECT_EQ(texts(back), want) << c.count;
        EXPECT_EQ(back->prev()->hasatts(), c.styled) << c.count;
        uint1 next;
        ASSERT_EQ(IO_read_uint1(&next, in), IO_NORMAL);
        EXPECT_EQ(next, 0x0F);
        EXPECT_EQ(HXS_close(in), IO_NORMAL);
        // Cut short inside the last record: nothing is kept.
        std::string cutbytes = w.bytes().substr(0, w.bytes().size() - 3);
        IO_header *cut = readstream(cutbytes);
        HXParagraph *partial = nullptr;
        EXPECT_NE(HXF_loadlines(cut, &host, "2.4", lines, capacity, size, partial), IO_NORMAL);
        EXPECT_EQ(partial, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(HXS_close(cut), IO_NORMAL);
        delete[] lines;
        HXF_deleteparagraphs(back);
    }
}

namespace {

// Reads a text's records from in and tells what came: the status, where a read that
// succeeded left the stream (a failed read leaves a file and an image in different places),
// the lines kept, and each paragraph's text, with + where it has runs.
std::string loadlines(IO_header *in, HXTextHost *host)
{
    char *lines = nullptr;
    uint4 capacity = 0, size = 0;
    HXParagraph *ring = nullptr;
    IO_stat stat = HXF_loadlines(in, host, "2.4", lines, capacity, size, ring);
    std::string out = "status " + std::to_string(stat);
    if (stat == IO_NORMAL)
        out += " at " + std::to_string(HXS_tell(in));
    if (size != 0)
        out += " lines " + std::string(lines, size);
    if (ring != nullptr) {
        HXParagraph *pg = ring;
        do {
            out += "|" + std::string(pg->gettext()) + (pg->hasatts() ? "+" : "-");
            pg = pg->next();
        } while (pg != ring);
    }
    delete[] lines;
    HXF_deleteparagraphs(ring);
    return out;
}

} // namespace

// Records in a memory image are read in place; the same records read from a file, one at a
// time, give the same status, texts, runs and position, whole and cut at any byte.
TEST_F(ParagraphTest, RecordsReadInPlaceAsFromAFile)
{
    const std::string run = "\x0D" + be32(BF_FONT) + be16(1) + be16(0) + be16(2);
    std::string big, bignuls;
    for (int i = 0; i < 2000; i++) {    // about 150 KB: chunks of paragraphs
        big += "\x0C" + str2("line " + std::to_string(i) + std::string(64, 'x'));
        // A line ends at a NUL inside its record, some a byte in, some at its end.
        std::string line = "line " + std::to_string(i) + std::string(i % 70, 'y');
        line.insert(line.size() - i % 3, 1, '\0');
        bignuls += "\x0C" + be16((uint2)line.size()) + line;
    }
    struct {
        const char *what;
        std::string records;
        bool everycut;
    } cases[] = {
        { "lines", "\x0C" + str2("ab") + "\x0C" + str2("") + "\x0C" + str2("cd"), true },
        { "nul inside", "\x0C" + be16(6) + std::string("ab\0cd\0", 6) + "\x0C" + str2("e"), true },
        { "no nul", "\x0C" + be16(3) + "abc" + "\x0C" + str2("d"), true },
        { "no text", "\x0C" + str2("a") + "\x0C" + be16(0) + "\x0C" + str2("b"), true },
        { "runs", "\x0C" + str2("ab") + "\x0C" + str2("cd") + run + "\x0C" + str2("e"), true },
        { "too long", "\x0C" + be16(0xFFFF) + std::string(0xFFFF, 'y') + "\x0C" + str2("z"), false },
        { "big", big, false },
        { "big then runs", big + "\x0C" + str2("cd") + run + big, false },
        { "big, nuls inside", bignuls + bignuls, false },
        { "big, one too long", big + "\x0C" + be16(0xFFFF) + std::string(0xFFFF, 'y') + big,
          false },
    };
    auto load = [this](const std::string &bytes, bool infile, std::string &out) {
        FILE *f = nullptr;
        IO_header *in;
        if (infile) {
            f = tmpfile();
            fwrite(bytes.data(), 1, bytes.size(), f);
            rewind(f);
            in = new IO_header(f, 0, 0, nullptr, nullptr, 0, 0);
        } else
            in = readstream(bytes);
        out = loadlines(in, &host);
        if (f != nullptr) {
            fclose(f);
            delete in;
        } else
            EXPECT_EQ(HXS_close(in), IO_NORMAL);
    };
    for (const auto &c : cases) {
        std::string whole = c.records + "\x0F";
        std::vector<size_t> cuts;
        if (c.everycut)
            for (size_t n = 0; n < whole.size(); n++)
                cuts.push_back(n);
        else
            for (size_t n : { (size_t)1, (size_t)2, (size_t)3, (size_t)70, whole.size() / 2,
                              whole.size() - 3, whole.size() - 2, whole.size() - 1 })
                cuts.push_back(n);
        cuts.push_back(whole.size());
        for (size_t n : cuts) {
            std::string inplace, fromfile;
            load(whole.substr(0, n), false, inplace);
            load(whole.substr(0, n), true, fromfile);
            EXPECT_EQ(inplace, fromfile) << c.what << " cut at " << n;
        }
    }
}

// A big text read through a file's window (the records taken as it slides, the lots read
// again side by side) gives what the same bytes give as one image: the texts, the runs, the
// status and where the stream is left, whole and cut inside records at and past a window's
// end.
TEST_F(ParagraphTest, BigTextsThroughAWindowAsInOneImage)
{
    // About 5 MB of lines of every length up to 300, some with a NUL inside and one past a
    // paragraph's limit, so that the window's ends fall in every part of a record, then a
    // line with runs and two after it, read one by one.
    const std::string run = "\x0D" + be32(BF_FONT) + be16(1) + be16(0) + be16(2);
    std::string records;
    int lines = 0;
    for (int i = 0; records.size() < ((size_t)5 << 20); i = ++lines) {
        std::string line = "line " + std::to_string(i)
                           + std::string((size_t)(i * 37 % 300), (char)('a' + i % 26));
        if (i % 997 == 0)
            line.insert(line.size() / 2, 1, '\0');
        records += "\x0C" + be16((uint2)line.size()) + line;
        if (i == 30000)
            records += "\x0C" + be16(0xFFFF) + std::string(0xFFFF, 'y');
    }
    records += "\x0C" + str2("styled") + run + "\x0C" + str2("after") + "\x0C" + str2("last");
    const std::string whole = records + "\x0F";
    const std::string path = ::testing::TempDir() + "/bigwindow.bytes";
    auto load = [this, &path](const std::string &bytes, bool window) {
        IO_header *in;
        if (window) {
            FILE *f = fopen(path.c_str(), "wb");
            EXPECT_NE(f, nullptr);
            EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            EXPECT_EQ(fclose(f), 0);
            in = HXS_open(path.c_str(), "rb", true, false, 0);
            EXPECT_NE(in, nullptr);
            EXPECT_TRUE(HXS_readwindow(in));
        } else
            in = readstream(bytes);
        std::string out = loadlines(in, &host);
        EXPECT_EQ(HXS_close(in), IO_NORMAL);
        return out;
    };
    const size_t window = (size_t)2 << 20;
    for (size_t n : {whole.size(), window - 1, window + 1, window + 150, 2 * window + 7,
                     whole.size() - 200, whole.size() - 1}) {
        std::string inimage = load(whole.substr(0, n), false);
        EXPECT_TRUE(load(whole.substr(0, n), true) == inimage) << "cut at " << n;
        if (n == whole.size()) {
            // Every line came, the last one last.
            EXPECT_GE(std::count(inimage.begin(), inimage.end(), '|'), lines + 3);
            EXPECT_NE(inimage.find("|line " + std::to_string(lines - 1)), std::string::npos);
            EXPECT_NE(inimage.find("|styled+|after-|last-"), std::string::npos);
        }
    }
    remove(path.c_str());
}

// A big text's lots that the window has left behind are read again as their paragraphs are
// made: a record that another program changed meanwhile, at the start of a lot or inside
// one, early or late in the text, fails the load, with every paragraph, block and slot
// made for it given back (the sanitizers' leak check holds that); unchanged, the same
// steps load every line.
TEST_F(ParagraphTest, BigTextsChangedUnderTheWindowFailTheLoad)
{
    std::string records;
    std::vector<size_t> starts;
    int lines = 0;
    for (; records.size() < ((size_t)5 << 20); lines++) {
        std::string line = "line " + std::to_string(lines) + std::string(60, 'q');
        starts.push_back(records.size());
        records += "\x0C" + be16((uint2)line.size()) + line;
    }
    records += "\x0F";
    const std::string path = ::testing::TempDir() + "/bigchanged.bytes";
    // The first of the records that start past 64 KB and past 1 MB: a later lot's first,
    // and one in a later band where there are processors for several.
    size_t past64k = 0, past1m = 0;
    for (size_t i = 0; i < starts.size(); i++) {
        if (past64k == 0 && starts[i] > 65536)
            past64k = i;
        if (past1m == 0 && starts[i] > ((size_t)1 << 20))
            past1m = i;
    }
    for (long changed : {-1L, 0L, 100L, (long)past64k, (long)past64k + 5, (long)past1m}) {
        SCOPED_TRACE(::testing::Message() << "record " << changed << " changed");
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(records.data(), 1, records.size(), f), records.size());
        ASSERT_EQ(fclose(f), 0);
        IO_header *in = HXS_open(path.c_str(), "rb", true, false, 0);
        ASSERT_NE(in, nullptr);
        ASSERT_TRUE(HXS_readwindow(in));
        // The first window is read now; its records are changed after.
        ASSERT_TRUE(HXS_imageslide(in, 1));
        if (changed >= 0) {
            int fd = open(path.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(pwrite(fd, "\x0F", 1, (off_t)starts[(size_t)changed]), 1);
            ASSERT_EQ(close(fd), 0);
        }
        std::string out = loadlines(in, &host);
        EXPECT_EQ(HXS_close(in), IO_NORMAL);
        if (changed >= 0)
            EXPECT_EQ(out, "status " + std::to_string(IO_ERROR));
        else {
            EXPECT_EQ(out.compare(0, 9, "status " + std::to_string(IO_NORMAL) + " "), 0) << out.substr(0, 40);
            EXPECT_EQ(std::count(out.begin(), out.end(), '|'), lines);
            EXPECT_NE(out.find("|line " + std::to_string(lines - 1) + "q"), std::string::npos);
        }
    }
    remove(path.c_str());
}

// Blocks made together lie in one mapping whose pages the caller brings in; each holds its
// texts while the others come and go, gives its own pages back when let go, and the last of
// them, or the room after them, the mapping. Made alone, they are the blocks of make.
TEST(Textblock, BlocksMadeTogetherShareOneMappingAndGiveItBack)
{
    const std::vector<uint4> sizes = {70000, 100, 300000, 5000, 70001};
    auto resident = [](const void *at, size_t size, std::vector<unsigned char> &pages) {
        uintptr_t from = (uintptr_t)at & ~(uintptr_t)4095;
        size_t n = ((uintptr_t)at + size - from + 4095) / 4096;
        pages.assign(n, 0);
        return mincore((void *)from, n * 4096, pages.data()) == 0;
    };
    for (bool together : {true, false})
        for (bool roomfirst : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (together ? "together" : "alone")
                                              << (roomfirst ? ", the room gone first" : ""));
            auto room = std::make_unique<HXTextblock::Room>(sizes, together);
            HXSpan pages = room->pages();
            ASSERT_EQ(pages.size != 0, together);
            HXS_populate(&pages, 1);
            std::vector<HXTextblock *> blocks;
            std::vector<char *> texts;
            for (size_t i = 0; i < sizes.size(); i++) {
                HXTextblock *b = room->make();
                HXSpan bytes = b->bytes();
                ASSERT_EQ(bytes.size, sizes[i]);
                if (together) {
                    EXPECT_GE((char *)bytes.at, (char *)pages.at);
                    EXPECT_LE((char *)bytes.at + bytes.size, (char *)pages.at + pages.size);
                }
                // A text filling the block, that names it.
                std::string t(sizes[i] - HXTextblock::PREFIX - 1, (char)('a' + i));
                uint4 at = 0;
                char *text = b->put(at, t.c_str(), (uint4)t.size() + 1);
                EXPECT_EQ(at, sizes[i]);
                EXPECT_EQ(HXTextblock::of(text), b);
                b->take();
                blocks.push_back(b);
                texts.push_back(text);
            }
            if (roomfirst)
                room.reset();
            // The big one goes first: its own pages go back, the others keep their texts.
            char *big = (char *)blocks[2]->bytes().at;
            blocks[2]->release();
            std::vector<unsigned char> in;
            if (together) {
                ASSERT_TRUE(resident(big + 8192, 300000 - 16384, in));
                for (unsigned char page : in)
                    EXPECT_EQ(page & 1, 0);
            }
            for (size_t i : {0u, 1u, 3u, 4u})
                EXPECT_EQ(std::string(texts[i]),
                          std::string(sizes[i] - HXTextblock::PREFIX - 1, (char)('a' + i)));
            for (size_t i : {4u, 0u, 3u, 1u})
                blocks[i]->release();
            room.reset();
            if (together) {
                errno = 0;
                EXPECT_FALSE(resident(pages.at, pages.size, in));
                EXPECT_EQ(errno, ENOMEM);
            }
        }
}
