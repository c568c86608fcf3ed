// Line layout and paragraph geometry over a real font: breaking runs into lines, tab
// stops, heights, cursor positions, and the selection and cursor-key operations of a
// paragraph. Expected numbers come from the widths the font itself reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fieldtest.h"
#include "text/HXLine.h"
#include "raster/HXFont.h"

namespace {

// A host with a loaded font, a wrap width, a first indent and tab stops.
class LayoutHost : public TestHost {
public:
    HXFontStruct *font = nullptr;
    uint2 fwidth = 200;
    int2 indent = 0;
    std::vector<uint2> stops;
    bool columns = false;
    // A fake image for image runs: any non-null token with this size.
    uint2 imagewidth = 30, imageheight = 40;
    void getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&f) override
    {
        TestHost::getfontatts(name, size, style, f);
        f = font;
    }
    uint2 getfwidth() const override { return fwidth; }
    int2 getlayoutindent() const override { return indent; }
    void getlayouttabs(const uint2 *&s, uint2 &count, bool &col) override
    {
        s = stops.empty() ? nullptr : stops.data();
        count = (uint2)stops.size();
        col = columns;
    }
    HXImage *openimage(const char *, HXBlock *) override
    {
        return reinterpret_cast<HXImage *>(this);
    }
    bool getimagesize(HXImage *, uint2 &w, uint2 &h) override
    {
        w = imagewidth;
        h = imageheight;
        return true;
    }
};

struct Line {
    uint2 index;
    uint2 size;
};

} // namespace

class LineLayoutTest : public FieldTextTest {
protected:
    LayoutHost layout;
    HXParagraph *pg = nullptr;

    void SetUp() override
    {
        FieldTextTest::SetUp();
        layout.font = HXS_newfont(HXS_getfnum("Helvetica"), 12, 0);
        ASSERT_NE(layout.font, nullptr);
    }
    void TearDown() override
    {
        deleteparagraphs(pg);
        HXS_freefont(layout.font);
        FieldTextTest::TearDown();
    }
    int w(const char *s) { return HXF_textwidth(layout.font, s, (uint2)strlen(s)); }
    void make(const char *text)
    {
        deleteparagraphs(pg);
        pg = HXParagraph::fromtext(&layout, HXString(text), false);
        pg->open();
    }
    std::vector<std::pair<int, int>> lines()
    {
        std::vector<std::pair<int, int>> out;
        HXLine *l = pg->getfirstline();
        if (l == nullptr)
            return out;
        do {
            uint2 i, s;
            l->getindex(i, s);
            out.push_back({ i, s });
            l = l->next();
        } while (l != pg->getfirstline());
        return out;
    }
    uint2 lineheight() { return (uint2)(HXF_heightfromsize((uint2)layout.font->ascent)); }
};

TEST_F(LineLayoutTest, WrapsAtBlanksAndKeepsLongWordsWhole)
{
    struct {
        const char *text;
        const char *fits;     // the wrap width is the width of this text
        int extra;            // plus these pixels
        std::vector<std::pair<int, int>> lines;
    } cases[] = {
        // Blanks at the wrap point stay at the end of the upper line.
        { "aaa bbb ccc", "aaa bbb", 2, { { 0, 8 }, { 8, 3 } } },
        { "aaa   bbb", "aaa", 1, { { 0, 6 }, { 6, 3 } } },
        // A word wider than the line stays whole; the next word starts a new line.
        { "abcdefghij klm", "abcd", 0, { { 0, 11 }, { 11, 3 } } },
        // Everything fits.
        { "short", "short", 10, { { 0, 5 } } },
        { "", "x", 0, { { 0, 0 } } },
    };
    for (const auto &c : cases) {
        layout.fwidth = (uint2)(w(c.fits) + c.extra);
        make(c.text);
        pg->flow(layout.font);
        EXPECT_EQ(lines(), c.lines) << c.text;
        EXPECT_EQ(pg->linecount(), c.lines.size()) << c.text;
    }
}

// Over runs of different styles a word that does not fit breaks the line in an earlier
// run: at its last blank, splitting that run when the blank is inside it, and after the
// run when the run ends with it, however narrow the blank (a tab just before its stop).
// Laid out again, the runs that breaking split break the same way.
TEST_F(LineLayoutTest, WrapsOverSeveralRuns)
{
    struct {
        const char *text;
        uint2 boldfrom;
        int stop;      // a tab stop this many pixels past the width of "aaa", or none
        std::vector<std::pair<int, int>> lines;
    } cases[] = {
        { "aaa bbb ccc", 8, 0, { { 0, 8 }, { 8, 3 } } },
        { "aaa bbbccc", 7, 0, { { 0, 4 }, { 4, 6 } } },
        { "aaa\tbbbbbb", 4, 1, { { 0, 4 }, { 4, 6 } } },
        { "aaa\tbbbbbb", 0, 1, { { 0, 4 }, { 4, 6 } } },
    };
    for (const auto &c : cases) {
        layout.fwidth = (uint2)(w("aaa bbb") + 2);
        layout.stops.clear();
        if (c.stop != 0)
            layout.stops = { (uint2)(w("aaa") + c.stop) };
        make(c.text);
        pg->setatts(c.boldfrom, pg->gettextlength(), P_TEXT_STYLE, nullptr, 0, 0x55 | 0x700,
                    nullptr, nullptr, 0);
        pg->flow(layout.font);
        EXPECT_EQ(lines(), c.lines) << c.text;
        pg->flow(layout.font);
        EXPECT_EQ(lines(), c.lines) << c.text << " laid out again";
    }
}

// A paragraph laid out without lines (measured only) answers the measures a full layout
// gives, and the lines it makes when first asked for are the full layout's.
TEST_F(LineLayoutTest, MeasuredLayoutMatchesTheFullOne)
{
    struct {
        const char *text;
        bool wrap;
        int indent;
        bool bold;      // a style on the first character
        bool lazy;      // whether layout keeps no lines
    } cases[] = {
        { "aaa bbb", true, 0, false, true },
        { "aaa bbb ccc", true, 0, false, false },     // wraps
        { "aaa bbb", true, 9, false, false },         // the indent makes it wrap
        { "aaa bb", true, 3, false, true },
        { "aaa bbb ccc ddd", false, 0, false, true }, // no wrapping: one line
        { "aa\tbb", true, 0, false, false },          // tabs measure by stops
        { "aaa bb", true, 0, true, false },           // styled runs
        { "", true, 0, false, true },
        { "", false, 0, false, true },
    };
    for (const auto &c : cases) {
        layout.fwidth = (uint2)(w("aaa bbb") + 2);
        layout.indent = (int2)c.indent;
        for (uint2 fixed : { (uint2)0, (uint2)20 }) {
            HXParagraph *full = HXParagraph::fromtext(&layout, HXString(c.text), false);
            full->open();
            make(c.text);
            if (c.bold) {
                pg->setatts(0, 1, P_TEXT_STYLE, nullptr, 0, 0x55 | 0x700, nullptr, nullptr, 0);
                full->setatts(0, 1, P_TEXT_STYLE, nullptr, 0, 0x55 | 0x700, nullptr, nullptr, 0);
            }
            if (c.wrap)
                full->flow(layout.font);
            else
                full->noflow(layout.font);
            pg->layout(layout.font, c.wrap, HXParagraph::firstroom(&layout));
            EXPECT_EQ(pg->getlines() == nullptr, c.lazy) << c.text;
            EXPECT_TRUE(pg->islaidout()) << c.text;
            int4 fw, mw;
            uint2 fa, fd, ma, md;
            full->getmaxline(fw, fa, fd);
            pg->getmaxline(mw, ma, md);
            EXPECT_EQ(mw, fw) << c.text;
            EXPECT_EQ(ma, fa) << c.text;
            EXPECT_EQ(md, fd) << c.text;
            EXPECT_EQ(pg->getheight(fixed), full->getheight(fixed)) << c.text;
            EXPECT_EQ(pg->getflowheight(fixed), full->getflowheight(fixed)) << c.text;
            EXPECT_EQ(pg->linecount(), full->linecount()) << c.text;
            // The lines made on demand, and the measures after them.
            ASSERT_NE(pg->getfirstline(), nullptr) << c.text;
            EXPECT_EQ(pg->getfirstline()->getwidth(), full->getfirstline()->getwidth()) << c.text;
            EXPECT_EQ(pg->getheight(fixed), full->getheight(fixed)) << c.text;
            EXPECT_EQ(pg->linecount(), full->linecount()) << c.text;
            deleteparagraphs(full);
        }
        // An edit drops a measured paragraph's measures with its lines.
        make(c.text);
        pg->layout(layout.font, c.wrap, HXParagraph::firstroom(&layout));
        pg->setfocusindex(0);
        pg->finsert(HXString("x"));
        EXPECT_FALSE(pg->islaidout()) << c.text;
        EXPECT_EQ(pg->getheight(0), 0) << c.text;
    }
}

// A word of many runs, one a character, wider than the line and without a break point
// stays whole on one line; the runs before the last one are searched for a break once, not
// again for every run that follows (thousands of runs took seconds a flow).
TEST_F(LineLayoutTest, LongWordOfManyRunsStaysWhole)
{
    const int n = 6000;
    layout.fwidth = (uint2)w("aaaa");
    make(std::string(n, 'a').c_str());
    for (int i = 0; i < n; i += 2)
        pg->setatts((uint2)i, (uint2)(i + 1), P_TEXT_STYLE, nullptr, 0, 0x55 | 0x700, nullptr,
                    nullptr, 0);
    pg->flow(layout.font);
    EXPECT_EQ(lines(), (std::vector<std::pair<int, int>>{ { 0, n } }));
}

TEST_F(LineLayoutTest, FirstIndentShortensTheFirstLine)
{
    layout.fwidth = (uint2)(w("aaa bbb") + 2);
    layout.indent = (int2)(w("aaa ") + 1);
    make("aaa bbb ccc");
    pg->flow(layout.font);
    // The first line has room for less than "aaa ", so it breaks after it; the others
    // take the full width.
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], std::make_pair(0, 4));
    EXPECT_EQ(l[1], std::make_pair(4, 7));
    // The line offset of the first line is the indent.
    int4 x, y;
    pg->indextoloc(0, 0, 0, x, y, layout.font);
    EXPECT_EQ(x, layout.indent);
}

TEST_F(LineLayoutTest, TabStopsAndColumns)
{
    make("a\tb\tc\td");
    HXBlock *b = pg->getblocks();
    const char *t = pg->gettext();
    layout.stops = { 50, 120 };
    struct {
        int x;
        int advance;
    } ordinary[] = { { 130, 60 }, { 120, 70 }, { 49, 1 }, { 0, 50 }, { 50, 70 }, { 260, 70 } };
    for (const auto &c : ordinary)
        EXPECT_EQ(b->gettabwidth((int2)c.x, t, 1), c.advance) << c.x;
    // Columns: the k-th tab goes to the k-th stop whatever the text before it; past the
    // stops the last interval repeats. Overflowing text gives a negative advance.
    layout.stops = { 50, 100 };
    layout.columns = true;
    struct {
        uint2 tab;
        int x;
        int advance;
    } columns[] = { { 1, 10, 40 }, { 3, 60, 40 }, { 5, 100, 50 }, { 5, 160, -10 }, { 5, 150, 1 } };
    for (const auto &c : columns)
        EXPECT_EQ(b->gettabwidth((int2)c.x, t, c.tab), c.advance) << c.tab << " " << c.x;
    // Without stops of its own the field has one every eight spaces.
    layout.stops.clear();
    layout.columns = false;
    int eight = 8 * w(" ");
    EXPECT_EQ(b->gettabwidth(0, t, 1), eight);
    EXPECT_EQ(b->gettabwidth((int2)(eight + 1), t, 1), eight - 1);
    // A laid-out line with tabs measures them from where each starts.
    layout.stops = { 40, 80 };
    layout.fwidth = 400;
    pg->flow(layout.font);
    EXPECT_EQ(pg->getfirstline()->getcursorx(2, layout.font), 40);
    EXPECT_EQ(pg->getfirstline()->getcursorx(4, layout.font), 80);
}

TEST_F(LineLayoutTest, HeightsFollowTheFontAndFixedHeight)
{
    layout.fwidth = (uint2)(w("aaa") + 1);
    make("aaa bbb ccc");
    pg->flow(layout.font);
    ASSERT_EQ(pg->linecount(), 3);
    uint2 ascent = (uint2)(HXF_heightfromsize((uint2)layout.font->ascent) - layout.font->descent);
    uint2 height = (uint2)(ascent + layout.font->descent);
    EXPECT_EQ(pg->getfirstline()->getascent(), ascent);
    EXPECT_EQ(pg->getfirstline()->getdescent(), layout.font->descent);
    EXPECT_EQ(pg->getheight(0), 3 * height);
    EXPECT_EQ(pg->getheight(20), 60);
    EXPECT_EQ(pg->getyextent(0, 0), 1 + height);
    EXPECT_EQ(pg->getyextent(5, 0), 1 + 2 * height);
    // The cursor of an index on the second line: y past the first line, height − 2.
    HXCursorrect r = pg->getcursorrect(5, 0, 0, layout.font);
    EXPECT_EQ(r.y, 1 + height);
    EXPECT_EQ(r.height, height - 2);
    EXPECT_EQ(r.x, w("b"));
    // Pages: lines that fit, then the first that does not.
    uint2 remaining = (uint2)(2 * height + 1);
    HXLine *line = nullptr;
    EXPECT_FALSE(pg->pageheight(0, remaining, line));
    EXPECT_EQ(remaining, 1);
    EXPECT_EQ(line, pg->getfirstline()->prev());
    remaining = 100;
    EXPECT_TRUE(pg->pageheight(0, remaining, line));
    EXPECT_EQ(line, nullptr);
}

TEST_F(LineLayoutTest, ImageRunsTakeTheImageSize)
{
    make("x");
    pg->setatts(0, 1, P_IMAGE_SOURCE, "pic", 0, 0, nullptr, nullptr, 0);
    pg->setatts(0, 1, P_TEXT_SHIFT, nullptr, 0, 0, nullptr, nullptr, 5);
    pg->flow(layout.font);
    HXLine *l = pg->getfirstline();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getwidth(), layout.imagewidth);
    EXPECT_GE(l->getascent(), layout.imageheight - 5);
    EXPECT_GE(l->getdescent(), 5);
}

TEST_F(LineLayoutTest, CursorIndexAndX)
{
    layout.fwidth = (uint2)(w("aaa bbb") + 2);
    make("aaa bbb ccc");
    pg->flow(layout.font);
    HXLine *first = pg->getfirstline();
    HXLine *last = first->prev();
    // Past the end of a wrapped line the index is before its break character; past the
    // end of the paragraph's last line it is the end.
    EXPECT_EQ(first->getcursorindex(1000, false, layout.font), 7);
    EXPECT_EQ(last->getcursorindex(1000, false, layout.font), 11);
    struct {
        int x;
        bool chunk;
        int index;
    } cases[] = {
        { 0, false, 0 },
        { w("a") / 2 - 1, false, 0 },
        { w("a") / 2 + 1, false, 1 },
        { w("a") - 1, true, 0 },
        { w("a") + 1, true, 1 },
        { w("aa") + 1, false, 2 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(first->getcursorindex((int2)c.x, c.chunk, layout.font), c.index)
            << c.x << " " << c.chunk;
    EXPECT_EQ(first->getcursorx(3, layout.font), w("aaa"));
    // A boundary between lines measures on the later line.
    int4 x, y;
    pg->indextoloc(8, 0, 0, x, y, layout.font);
    EXPECT_EQ(x, 0);
    EXPECT_GT(y, 1);
}

// A line of the paragraph's longest text, wider than 16 bits reach: each index's x is the
// sum of the letters before it, and the index under an x is that index again, on either
// side of 32,767 and 65,535 pixels, unwrapped or as one word that cannot wrap. A drawing
// clipped to 200 pixels at any place along the line gets the letters there, at the x the
// line gives them, within what 16-bit drawing calls take.
namespace {
class DrawnText : public HXDC {
public:
    struct Piece {
        int x;
        const char *s;
        uint2 length;
    };
    std::vector<Piece> pieces;
    void setclip(const HXRectangle &r) override { cliprect = r; }
    void drawtext(int2 x, int2, const char *s, uint2 length, HXFontStruct *, Boolean) override
    {
        pieces.push_back({ x, s, length });
    }
};
} // namespace

TEST_F(LineLayoutTest, PositionsAlongALineWiderThanSixteenBits)
{
    const int m = w("m");
    ASSERT_GT(m, 1);
    const int n = HX_PARAGRAPH_MAX;
    std::string text(n, 'm');
    for (bool wrap : { false, true }) {
        layout.fwidth = 300;
        make(text.c_str());
        if (wrap)
            pg->flow(layout.font);
        else
            pg->noflow(layout.font);
        HXLine *line = pg->getfirstline();
        ASSERT_EQ(line->next(), line) << wrap;
        EXPECT_EQ(pg->getwidth(), n * m);
        for (int i : { 0, 1, 32767 / m, 32767 / m + 1, 65535 / m, 65535 / m + 1, n - 1, n }) {
            int4 x, y;
            pg->indextoloc((uint2)i, 0, 0, x, y, layout.font);
            EXPECT_EQ(x, i * m) << i;
            EXPECT_EQ(pg->getcursorrect(i, 0, 0, layout.font).x, i * m) << i;
            // The nearer gap, and the letter the x is in.
            EXPECT_EQ(line->getcursorindex(i * m + m / 2 - 1, false, layout.font), i) << i;
            if (i < n) {
                EXPECT_EQ(line->getcursorindex(i * m + m - 1, true, layout.font), i) << i;
                uint2 si, ei;
                pg->getclickindex(i * m + 1, 2, 0, 0, si, ei, layout.font, false, true);
                EXPECT_EQ(si, i) << i;
                EXPECT_EQ(ei, i + 1) << i;
            }
            pg->setfocus(i * m + 1, 2, 0, 0, false, false, false, 0, true, true, true,
                         layout.font);
            EXPECT_EQ(pg->getfocusindex(), i) << i;
        }
        // Past the end the index is the end.
        EXPECT_EQ(line->getcursorindex(n * m + 50, false, layout.font), n);
        for (int left : { 0, 32760, 40000, 65530, n * m / 2 + 3, n * m - 100 }) {
            DrawnText dc;
            dc.setclip({ 10, 0, 200, 20 });
            pg->draw(&dc, 10 - left, 0, 0, 0, 0, 0, 0, 10, 200, "Helvetica", 12, 0,
                     layout.font);
            ASSERT_EQ(dc.pieces.size(), 1u) << left;
            const DrawnText::Piece &p = dc.pieces[0];
            int first = (int)(p.s - pg->gettext());
            EXPECT_EQ(p.x, 10 - left + first * m) << left;
            EXPECT_LE(p.x, 10) << left;
            EXPECT_GE(p.x + p.length * m, std::min(210, 10 - left + n * m)) << left;
            EXPECT_GT(p.x, -32768) << left;
        }
    }
}

// A wrapped paragraph taller than a 16-bit coordinate reaches: each index's line lies as
// far down as the lines above it reach, for the caret, a click, the focus and the bottom
// of a range's line, which once wrapped past 32,767 to a negative height.
TEST_F(LineLayoutTest, PositionsDownAParagraphTallerThanSixteenBits)
{
    layout.fwidth = (uint2)(w("ab") + 2);
    std::string text;
    const int lines = 3000;
    for (int i = 0; i < lines; i++)
        text += "ab ";
    make(text.c_str());
    pg->flow(layout.font);
    ASSERT_EQ(pg->linecount(), lines);
    const int h = pg->getfirstline()->getheight();
    ASSERT_GT(lines * h, 32767);
    ASSERT_LT(lines * h, 65535);
    for (int k : { 0, 1, 32767 / h - 1, 32767 / h, 32767 / h + 1, lines - 1 }) {
        int i = 3 * k + 1;      // the b of line k
        int4 x, y;
        pg->indextoloc((uint2)i, 0, 0, x, y, layout.font);
        EXPECT_EQ(y, 1 + k * h) << k;
        EXPECT_EQ(pg->getcursorrect(i, 0, 0, layout.font).y, 1 + k * h) << k;
        EXPECT_EQ(pg->getyextent(i, 0), 1 + (k + 1) * h) << k;
        uint2 si, ei;
        pg->getclickindex(w("a") + 1, k * h + h / 2, 0, 0, si, ei, layout.font, false, true);
        EXPECT_EQ(si, i) << k;
        pg->setfocus(w("a") + 1, k * h + h / 2, 0, 0, false, false, false, 0, true, true, true,
                     layout.font);
        EXPECT_EQ(pg->getfocusindex(), i) << k;
    }
}

TEST_F(LineLayoutTest, AlignmentOffsetsAndFormattedText)
{
    layout.fwidth = (uint2)(w("aaa bbb") + 2);
    make("aaa bbb ccc");
    pg->flow(layout.font);
    HXLine *last = pg->getfirstline()->prev();
    int c = layout.fwidth;
    EXPECT_EQ(pg->getlineoffset(last, 0x200), (c - w("ccc")) / 2);
    EXPECT_EQ(pg->getlineoffset(last, 0x400), c - w("ccc"));
    EXPECT_EQ(pg->getlineoffset(last, 0), 0);
    char *f = pg->getformattedtext();
    EXPECT_STREQ(f, "aaa bbb\nccc");
    delete[] f;
    // Not wrapping: one line of everything.
    pg->noflow(layout.font);
    EXPECT_EQ(pg->linecount(), 1);
    EXPECT_EQ(pg->getwidth(), w("aaa bbb ccc"));
}

TEST_F(LineLayoutTest, ReflowMarksOnlyChangedLines)
{
    layout.fwidth = (uint2)(w("aaa bbb") + 2);
    make("aaa bbb ccc ddd");
    pg->flow(layout.font);
    pg->clean();
    // The same layout again changes no break: nothing to repaint.
    pg->flow(layout.font);
    HXRectangle d = pg->getdirty(0, 0);
    EXPECT_EQ(d.height, 0);
    // Typing on the last line changes only that line.
    pg->setfocusindex(pg->gettextlength());
    pg->finsert(HXString("x"));
    pg->flow(layout.font);
    EXPECT_GT(pg->getdirty(0, 0).height, 0);
}

// Cursor keys and delete keys of a paragraph: the focus before, the action, the answer
// and the focus (or the text) after.
TEST_F(LineLayoutTest, CursorKeys)
{
    struct {
        const char *text;
        uint2 focus;
        uint2 action;
        uint2 answer;
        uint2 after;
    } cases[] = {
        { "ab cd", 0, 17, 17, 0 },      // left at the start: the previous paragraph
        { "ab cd", 2, 17, 0, 1 },
        { "ab  cd", 6, 18, 0, 4 },      // word left
        { "ab  cd", 4, 18, 0, 0 },
        { "ab cd", 5, 19, 19, 5 },      // right at the end: the next paragraph
        { "ab  cd", 0, 20, 0, 2 },      // word right: over the blanks and the next word
        { "ab  cd", 2, 20, 0, 6 },
        { "One. Two", 7, 28, 0, 5 },    // back to the start of the sentence
        { "One. Two", 5, 28, 28, 5 },
        { "One. Two", 1, 32, 0, 4 },    // past the end of the sentence
        { "ab", 1, 29, 0, 0 },
        { "ab", 0, 29, 29, 0 },
        { "ab", 1, 33, 0, 2 },
        { "ab", 2, 33, 33, 2 },
    };
    for (const auto &c : cases) {
        make(c.text);
        pg->setfocusindex(c.focus);
        EXPECT_EQ(pg->fmovefocus(c.action), c.answer) << c.text << " " << c.action;
        EXPECT_EQ(pg->getfocusindex(), c.after) << c.text << " " << c.action;
    }
}

TEST_F(LineLayoutTest, DeleteKeys)
{
    struct {
        const char *text;
        uint2 focus;
        uint2 action;
        int answer;
        const char *deleted;
        const char *left;
    } cases[] = {
        { "abc", 0, 1, -1, nullptr, "abc" },    // nothing before: join with the previous
        { "abc", 3, 3, 1, nullptr, "abc" },     // nothing after: join with the next
        { "abc", 2, 1, 0, "b", "ac" },
        { "abc", 1, 3, 0, "b", "ac" },
        { "ab cd", 5, 2, 0, "cd", "ab " },
        { "ab  cd", 4, 2, 0, "ab  ", "cd" },
        // Word-delete forward at a blank takes the blanks and the next word.
        { "ab  cd ef", 2, 4, 0, "  cd", "ab ef" },
    };
    for (const auto &c : cases) {
        make(c.text);
        pg->setfocusindex(c.focus);
        char *deleted = nullptr;
        EXPECT_EQ(pg->fdelete(c.action, deleted), c.answer) << c.text << " " << c.action;
        if (c.deleted != nullptr) {
            ASSERT_NE(deleted, nullptr);
            EXPECT_STREQ(deleted, c.deleted) << c.text;
        } else
            EXPECT_EQ(deleted, nullptr);
        delete[] deleted;
        EXPECT_STREQ(pg->gettext(), c.left) << c.text;
    }
}

TEST_F(LineLayoutTest, ClicksSelectCharactersWordsAndLines)
{
    layout.fwidth = 400;
    make("hello world, again");
    pg->flow(layout.font);
    int y = 2;
    // A double click selects the word without the blank after it.
    pg->setfocus(w("hello wo"), y, 0, 0, false, true, false, 0, true, true, true, layout.font);
    uint2 si, ei;
    pg->getselectionindex(si, ei);
    EXPECT_EQ(si, 6);
    EXPECT_EQ(ei, 11);
    // A triple click selects the whole paragraph.
    pg->setfocus(w("he"), y, 0, 0, false, false, true, 0, true, true, true, layout.font);
    pg->getselectionindex(si, ei);
    EXPECT_EQ(si, 0);
    EXPECT_EQ(ei, 18);
    // A plain click puts the insertion point at the nearer gap.
    pg->setfocus(w("h") + 1, y, 0, 0, false, false, false, 0, true, true, true, layout.font);
    pg->getselectionindex(si, ei);
    EXPECT_EQ(si, 1);
    EXPECT_EQ(ei, 1);
    // Dragging on extends from the anchor.
    pg->setfocus(w("hello w") + 1, y, 0, 0, true, false, false, 0, true, true, true,
                 layout.font);
    pg->getselectionindex(si, ei);
    EXPECT_EQ(si, 1);
    EXPECT_EQ(ei, 7);
    // Dragging up out of the field's first paragraph keeps the selection from 0.
    EXPECT_EQ(pg->setfocus(0, -5, 0, 0, true, false, false, 0, true, true, true, layout.font), 0);
    pg->getselectionindex(si, ei);
    EXPECT_EQ(si, 0);
    EXPECT_EQ(ei, 1);
    // The clicked word, character and the blank between words.
    struct {
        int x;
        bool wholeword;
        bool chunk;
        int si, ei;
    } clicks[] = {
        { w("hel"), true, true, 0, 5 },
        { w("hello") + 1, true, true, 5, 5 },
        { w("hello world") + 1, true, true, 11, 12 },   // punctuation alone
        { w("h") + 1, false, true, 1, 2 },
        { 1000, false, true, 0, 0 },                     // past the end in chunk mode
        { 1000, false, false, 18, 18 },                  // and in cursor mode
    };
    for (const auto &c : clicks) {
        uint2 s, e;
        pg->getclickindex((int2)c.x, 2, 0, 0, s, e, layout.font, c.wholeword, c.chunk);
        EXPECT_EQ(s, c.si) << c.x;
        EXPECT_EQ(e, c.ei) << c.x;
    }
}

TEST_F(LineLayoutTest, ClickInsideALinkSelectsItsRuns)
{
    layout.fwidth = 400;
    make("see the link here");
    pg->setatts(8, 10, P_TEXT_STYLE, nullptr, 0, 0x4000 | 0x55, nullptr, nullptr, 0);
    pg->setatts(10, 12, P_LINK_TEXT, "target", 0, 0, nullptr, nullptr, 0);
    pg->setatts(10, 12, P_TEXT_STYLE, nullptr, 0, 0x4000 | 0x55, nullptr, nullptr, 0);
    pg->flow(layout.font);
    uint2 si, ei;
    EXPECT_TRUE(pg->getclickindex((int2)(w("see the l") + 1), 2, 0, 0, si, ei, layout.font,
                                  true, true));
    EXPECT_EQ(si, 8);
    EXPECT_EQ(ei, 12);
}

// Measures of a width sequence counted whole and counted in two parts joined agree, ties
// and zero widths among them.
TEST(Widths, CountedInPartsAsWhole)
{
    const std::vector<std::vector<uint2>> sequences = {
        {}, { 0 }, { 0, 0 }, { 5 }, { 5, 5 }, { 3, 5, 4 }, { 5, 3, 5 }, { 0, 7, 0, 7 },
        { 9, 1, 2, 3 }, { 1, 2, 3, 9 }, { 4, 4, 2, 4, 6, 6, 1 },
    };
    // Only their addresses stand for paragraphs: they are compared, never read.
    char places[8];
    std::vector<const HXParagraph *> pg(8);
    for (size_t i = 0; i < pg.size(); i++)
        pg[i] = reinterpret_cast<const HXParagraph *>(&places[i]);
    for (const auto &s : sequences) {
        HXWidths whole;
        for (size_t i = 0; i < s.size(); i++)
            whole.count(pg[i], s[i]);
        for (size_t cut = 0; cut <= s.size(); cut++) {
            HXWidths a, b;
            for (size_t i = 0; i < s.size(); i++)
                (i < cut ? a : b).count(pg[i], s[i]);
            HXWidths joined = a;
            joined.count(b);
            SCOPED_TRACE(::testing::Message() << "sequence of " << s.size() << " cut at " << cut);
            EXPECT_EQ(joined.width, whole.width);
            EXPECT_EQ(joined.widest, whole.widest);
            EXPECT_EQ(joined.one, whole.one);
            EXPECT_EQ(joined.next, whole.next);
        }
    }
}

// A big text opened and laid out in bands gives every paragraph, and the text as a whole,
// the measures that opening and laying them out one by one gives: plain lines, lines with
// tabs, lines that wrap, empty and styled lines and lines already laid out, where the ring
// is cut at its marks and where the marks no longer hold.
TEST_F(LineLayoutTest, RingInBandsMeasuresAsOneByOne)
{
    const int n = 40000 + 123;
    auto line = [](int i) {
        std::string s = "line " + std::to_string(i % 977);
        if (i % 7 == 0)
            s += "\tx";
        if (i % 11 == 0)
            s += " and a good deal more text than the field is wide";
        if (i % 13 == 0)
            s.clear();
        return s;
    };
    std::string text;
    for (int i = 0; i < n; i++)
        text += line(i) + (i + 1 < n ? "\n" : "");
    layout.fwidth = 150;
    layout.stops = { 40 };
    struct Ring {
        HXParagraph *ring;
        std::vector<HXParagraph *> pgs;
    };
    auto make = [&]() {
        Ring r;
        r.ring = HXParagraph::fromtext(&layout, HXString(text.data(), (uint4)text.size()), false);
        for (HXParagraph *p : HXDL_ring(r.ring))
            r.pgs.push_back(p);
        for (int i = 0; i < n; i += 17)
            if (r.pgs[i]->gettextlength() > 1)
                r.pgs[i]->setatts(0, 1, P_TEXT_STYLE, nullptr, 0, 0x55 | 0x700, nullptr,
                                  nullptr, 0);
        return r;
    };
    for (bool wrap : { true, false })
        for (uint2 fixed : { (uint2)0, (uint2)20 })
            for (bool stale : { false, true }) {
                SCOPED_TRACE(::testing::Message() << "wrap " << wrap << " fixed " << fixed
                                                  << " stale marks " << stale);
                Ring bands = make(), one = make();
                ASSERT_EQ(bands.pgs.size(), (size_t)n);
                uint2 room = HXParagraph::firstroom(&layout);
                // Some laid out before, as after an edit.
                for (int i = 5; i < n; i += 1001) {
                    bands.pgs[i]->layout(layout.font, !wrap, room);
                    one.pgs[i]->layout(layout.font, !wrap, room);
                }
                HXRingmarks marks = HXParagraph::openring(bands.ring, &layout);
                for (HXParagraph *p : one.pgs) {
                    p->setparent(&layout);
                    p->open();
                }
                if (stale) {
                    // A paragraph gone after the marks were taken.
                    for (Ring *r : { &bands, &one }) {
                        HXParagraph *gone = r->pgs[9000];
                        gone->remove(r->ring);
                        delete gone;
                        r->pgs.erase(r->pgs.begin() + 9000);
                    }
                }
                HXRingMeasures got = HXParagraph::layoutring(bands.ring, layout.font, wrap,
                                                             room, fixed, &marks);
                HXRingMeasures want;
                for (HXParagraph *p : one.pgs) {
                    p->layout(layout.font, wrap, room);
                    int4 w;
                    uint2 a, d;
                    p->getmaxline(w, a, d);
                    want.widths.count(p, w);
                    want.ascent = a > want.ascent ? a : want.ascent;
                    want.descent = d > want.descent ? d : want.descent;
                    want.height += p->getheight(fixed);
                }
                EXPECT_EQ(got.widths.width, want.widths.width);
                EXPECT_EQ(got.widths.widest, want.widths.widest);
                EXPECT_EQ(got.widths.next, want.widths.next);
                auto at = [](const std::vector<HXParagraph *> &v, const HXParagraph *p) {
                    for (size_t i = 0; i < v.size(); i++)
                        if (v[i] == p)
                            return (long)i;
                    return -1L;
                };
                EXPECT_EQ(at(bands.pgs, got.widths.one), at(one.pgs, want.widths.one));
                EXPECT_EQ(got.ascent, want.ascent);
                EXPECT_EQ(got.descent, want.descent);
                EXPECT_EQ(got.height, want.height);
                for (size_t i = 0; i < one.pgs.size(); i++) {
                    HXParagraph *b = bands.pgs[i], *o = one.pgs[i];
                    ASSERT_EQ(b->getopened(), o->getopened()) << i;
                    ASSERT_EQ(b->getparent(), o->getparent()) << i;
                    ASSERT_EQ(b->islaidout(), o->islaidout()) << i;
                    ASSERT_EQ(b->getwidth(), o->getwidth()) << i;
                    ASSERT_EQ(b->getheight(fixed), o->getheight(fixed)) << i;
                    ASSERT_EQ(b->linecount(), o->linecount()) << i;
                }
                deleteparagraphs(bands.ring);
                deleteparagraphs(one.ring);
            }
}
