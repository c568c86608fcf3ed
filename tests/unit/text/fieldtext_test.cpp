// Text access over paragraphs: ranges replaced, attributes of ranges, htmlText of ranges.
#include <gtest/gtest.h>

#include <vector>

#include "fieldtest.h"
#include "text/HXFieldText.h"
#include "text/HXHtmlText.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"

using FieldTextAccessTest = FieldTextTest;

static std::string alltext(HXParagraph *list)
{
    HXExecPoint ep;
    EXPECT_TRUE(HXF_gettext(list, ep));
    return text(ep.getsvalue());
}

TEST_F(FieldTextAccessTest, TextAndSize)
{
    HXParagraph *list = paragraph("ab\ncd");
    EXPECT_EQ(alltext(list), "ab\ncd");
    EXPECT_EQ(HXF_textsize(list), 6u);
    int4 si = 4, ei = 99;
    HXParagraph *pg = HXF_indextoparagraph(list, si, ei);
    EXPECT_STREQ(pg->gettext(), "cd");
    EXPECT_EQ(si, 1);
    si = 50;
    ei = 60;
    pg = HXF_indextoparagraph(list, si, ei);   // past the end: the end of the last one
    EXPECT_STREQ(pg->gettext(), "cd");
    EXPECT_EQ(si, 2);
    deleteparagraphs(list);
}

// Offsets found from the paragraph looked up last: after each kind of change, every
// paragraph's start and the paragraph of every offset are what the texts say, asked in an
// order that moves the lookup back and forth.
TEST_F(FieldTextAccessTest, OffsetsNearTheLastLookupFollowEveryChange)
{
    HXParagraph *list = paragraph("a\nbb\nccc\ndddd\neeeee");
    auto nth = [&list](int n) {
        HXParagraph *pg = list;
        while (n-- > 0)
            pg = pg->next();
        return pg;
    };
    auto check = [&list](const char *step) {
        std::vector<HXParagraph *> pgs;
        std::vector<int4> starts;
        int4 at = 0;
        HXParagraph *pg = list;
        do {
            pgs.push_back(pg);
            starts.push_back(at);
            at += pg->gettextlength() + 1;
            pg = pg->next();
        } while (pg != list);
        size_t n = pgs.size();
        for (size_t k = 0; k < n; k++) {
            size_t i = k % 2 == 0 ? k / 2 : n - 1 - k / 2;     // first, last, second...
            EXPECT_EQ((int4)HXF_paragraphstart(list, pgs[i]), starts[i]) << step << " " << i;
            int4 si = starts[i] + pgs[i]->gettextlength(), ei = si + 1;
            EXPECT_EQ(HXF_indextoparagraph(list, si, ei), pgs[i]) << step << " " << i;
            EXPECT_EQ(si, pgs[i]->gettextlength()) << step;
            EXPECT_EQ(ei, si + 1) << step;
        }
    };
    check("first");
    HXF_paragraphstart(list, nth(2));
    nth(2)->setfocusindex(1);
    nth(2)->finsert(HXString("xy"));                // into the paragraph looked up last
    check("typed into it");
    HXF_paragraphstart(list, nth(3));
    nth(0)->setfocusindex(0);
    nth(0)->finsert(HXString("123"));               // into one before it
    check("typed before it");
    HXF_paragraphstart(list, nth(3));
    nth(1)->deletestring(0, 2);
    check("deleted before it");
    HXF_paragraphstart(list, nth(3));
    HXF_replacetext(list, 4, 5, HXString());        // a line break: two lines join
    check("joined");
    HXF_paragraphstart(list, nth(2));
    nth(0)->setfocusindex(1);
    nth(0)->finsert(HXString("\n"));                // a line splits
    check("split");
    int4 si = 10, ei = 10;
    HXF_indextoparagraph(list, si, ei);
    HXParagraph *last = list->prev();
    last->remove(list);
    last->insertto(list);
    HXParagraph::moved();                            // as a sort does
    check("reordered");
    HXF_paragraphstart(list, nth(3));
    HXParagraph *gone = nth(1);
    gone->remove(list);
    delete gone;
    check("deleted a paragraph");
    deleteparagraphs(list);
}

// A line split or joined at the paragraph looked up last moves no start before it: the
// lookup stays good (a Return or a backspace that joins lines in a long text walks
// nothing), and each start is still what the texts say.
TEST_F(FieldTextAccessTest, SplitOrJoinAtTheLastLookupKeepsIt)
{
    const struct {
        const char *what;
        int at;             // the paragraph split or joined with the next
        bool split;
        bool kept;
    } cases[] = {
        { "split it", 2, true, true },
        { "joined with the next", 2, false, true },
        { "split one before it", 1, true, false },
        { "one before it joined with it", 1, false, false },
    };
    for (const auto &c : cases) {
        HXParagraph *list = paragraph("a\nbb\nccc\ndddd\neeeee");
        auto nth = [&list](int n) {
            HXParagraph *pg = list;
            while (n-- > 0)
                pg = pg->next();
            return pg;
        };
        HXParagraph *pg = nth(c.at);
        HXF_paragraphstart(list, nth(2));
        uint4 moves = HXParagraph::moves;
        if (c.split) {
            pg->setfocusindex(1);
            pg->split();
        } else
            pg->join();
        EXPECT_EQ(HXParagraph::moves == moves, c.kept) << c.what;
        int4 at = 0;
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ((int4)HXF_paragraphstart(list, nth(i)), at) << c.what << " " << i;
            at += nth(i)->gettextlength() + 1;
        }
        deleteparagraphs(list);
    }
}

TEST_F(FieldTextAccessTest, ReplacingRanges)
{
    struct {
        const char *before;
        int4 si, ei;
        const char *s;
        const char *after;
    } cases[] = {
        { "ab\ncd", 2, 3, "", "abcd" },             // the line break
        { "ab\ncd", 1, 4, "", "ad" },
        { "ab\ncd\nef", 1, 6, "", "aef" },
        { "ab\ncd\nef", 1, 7, "", "af" },
        { "ab\ncd\nef", 3, 6, "", "ab\nef" },      // a whole line with its break
        { "ab\ncd", 1, 99, "", "a" },
        { "ab\ncd", 1, 1, "X\nY", "aX\nYb\ncd" },
        { "ab", 0, 2, "", "" },
        { "", 0, 0, "new", "new" },
        { "ab\ncd", 5, 5, "!", "ab\ncd!" },
        { "ab\ncd", 1, 4, "1\n2\n3", "a1\n2\n3d" },
    };
    for (const auto &c : cases) {
        HXParagraph *list = paragraph(c.before);
        HXF_replacetext(list, c.si, c.ei, HXString(c.s));
        EXPECT_EQ(alltext(list), c.after) << c.before << " [" << c.si << "," << c.ei << ")";
        deleteparagraphs(list);
    }
}

// A replacement answers where the new text ends, the line breaks that the length limit
// made in it counted: a put there is followed by what is typed next.
TEST_F(FieldTextAccessTest, ReplacingAnswersWhereTheTextEnds)
{
    const std::string m(HX_PARAGRAPH_MAX, 'm');
    const int4 M = HX_PARAGRAPH_MAX;
    struct {
        std::string before;
        int4 si, ei;
        const char *s;
        int4 end;
    } cases[] = {
        { "ab\ncd", 1, 1, "XY", 3 },
        { "ab\ncd", 1, 4, "", 1 },
        { "ab\ncd", 4, 4, "1\n2", 7 },
        { "ab\ncd", 1, 99, "Z", 2 },
        { m, M, M, "XY", M + 3 },                 // a line of its own
        { m, 100, 100, "XY", 103 },               // the rest goes on after it
        { m, 0, 0, "XY", 2 },                     // the rest fills a line alone
        { "ab\n" + m, 3 + M, 3 + M, "Q", 3 + M + 2 },
    };
    for (const auto &c : cases) {
        HXParagraph *list = paragraph(c.before.c_str());
        int4 end = HXF_replacetext(list, c.si, c.ei, HXString(c.s));
        EXPECT_EQ(end, c.end) << c.before.size() << " [" << c.si << "," << c.ei << ")";
        deleteparagraphs(list);
    }
}

TEST_F(FieldTextAccessTest, AttributesOfRanges)
{
    HXParagraph *list = paragraph("one two\nthree");
    bool reflow;
    EXPECT_EQ(HXF_settextatts(&host, list, P_TEXT_FONT, HXString("Times"), 0, 3, reflow),
              ES_NORMAL);
    EXPECT_TRUE(reflow);
    EXPECT_EQ(HXF_settextatts(&host, list, P_FORE_COLOR, HXString("255,0,0"), 4, 13, reflow),
              ES_NORMAL);
    EXPECT_FALSE(reflow);
    struct {
        Properties which;
        int4 si, ei;
        bool any;
        const char *value;
    } cases[] = {
        { P_TEXT_FONT, 0, 3, true, "Times" },
        { P_TEXT_FONT, 0, 7, true, "mixed" },
        { P_TEXT_FONT, 3, 4, false, "" },
        { P_TEXT_SIZE, 0, 3, true, "12" },
        { P_FORE_COLOR, 4, 13, true, "255,0,0" },   // across the line break
        { P_FORE_COLOR, 2, 13, true, "mixed" },
        { P_TEXT_STYLE, 8, 13, true, "plain" },
        { P_TEXT_SHIFT, 8, 10, true, "0" },
    };
    for (const auto &c : cases) {
        HXExecPoint ep;
        Exec_stat stat;
        EXPECT_EQ(HXF_gettextatts(&host, list, c.which, c.si, c.ei, ep, stat), c.any)
            << c.which << " " << c.si;
        EXPECT_EQ(stat, ES_NORMAL);
        EXPECT_EQ(text(ep.getsvalue()), c.value) << c.which << " " << c.si;
    }
    deleteparagraphs(list);
    // A plain paragraph before one in bold makes the style of both mixed.
    HXParagraph *two = paragraph("plain\nbold");
    EXPECT_EQ(HXF_settextatts(&host, two, P_TEXT_STYLE, HXString("bold"), 6, 10, reflow),
              ES_NORMAL);
    HXExecPoint ep;
    Exec_stat stat;
    EXPECT_TRUE(HXF_gettextatts(&host, two, P_TEXT_STYLE, 0, 10, ep, stat));
    EXPECT_EQ(text(ep.getsvalue()), "mixed");
    deleteparagraphs(two);
}

TEST_F(FieldTextAccessTest, BadAttributeValues)
{
    struct {
        Properties which;
        const char *value;
        int code;
    } cases[] = {
        { P_TEXT_SHIFT, "up", number(EE_FIELD_SHIFTNAN) },
        { P_VISITED, "maybe", number(EE_OBJECT_NAB) },
        { P_TEXT_STYLE, "heavy", number(EE_OBJECT_BADSTYLE) },
        { P_FORE_COLOR, "not a colour", number(EE_PROPERTY_BADCOLOR) },
        { P_NAME, "x", number(EE_FIELD_BADTEXTATTS) },
    };
    for (const auto &c : cases) {
        HXeerror->clear();
        HXParagraph *list = paragraph("abc");
        bool reflow;
        EXPECT_EQ(HXF_settextatts(&host, list, c.which, HXString(c.value), 0, 2, reflow),
                  ES_ERROR)
            << c.value;
        EXPECT_EQ(codes(HXeerror).front(), c.code) << c.value;
        EXPECT_FALSE(list->hasatts());
        deleteparagraphs(list);
    }
}

TEST_F(FieldTextAccessTest, ImageSourceTakesOneCharacter)
{
    HXParagraph *list = paragraph("abc");
    bool reflow;
    EXPECT_EQ(HXF_settextatts(&host, list, P_IMAGE_SOURCE, HXString("pic"), 1, 1, reflow),
              ES_NORMAL);
    EXPECT_FALSE(list->hasatts());     // an empty range does nothing
    EXPECT_EQ(HXF_settextatts(&host, list, P_IMAGE_SOURCE, HXString("pic"), 1, 3, reflow),
              ES_NORMAL);
    EXPECT_EQ(list->getimagesource(0), nullptr);
    EXPECT_STREQ(list->getimagesource(1), "pic");
    EXPECT_EQ(list->getimagesource(2), nullptr);
    deleteparagraphs(list);
}

TEST_F(FieldTextAccessTest, HtmlOfRangesAndInsertedHtml)
{
    HXParagraph *list = paragraph("one two\nthree");
    bool reflow;
    EXPECT_EQ(HXF_settextatts(&host, list, P_TEXT_STYLE, HXString("bold"), 4, 11, reflow),
              ES_NORMAL);
    HXExecPoint ep;
    HXF_gethtmlrange(&host, list, 2, 10, ep);
    EXPECT_EQ(text(ep.getsvalue()), "<p>e <b>two</b></p>\n<p><b>th</b></p>");
    // The splits are joined again.
    EXPECT_EQ(alltext(list), "one two\nthree");
    EXPECT_EQ(texts(list).size(), 2u);

    char *title = nullptr;
    HXF_inserthtml(&host, list, 3, HXString("<i>A</i><p>B"), title);
    EXPECT_EQ(title, nullptr);
    EXPECT_EQ(alltext(list), "oneA\nB two\nthree");
    HXExecPoint ep2;
    Exec_stat stat;
    EXPECT_TRUE(HXF_gettextatts(&host, list, P_TEXT_STYLE, 3, 4, ep2, stat));
    EXPECT_EQ(text(ep2.getsvalue()), "italic");
    HXF_inserthtml(&host, list, 0, HXString("Z"), title);
    EXPECT_EQ(alltext(list), "ZoneA\nB two\nthree");
    deleteparagraphs(list);
}
