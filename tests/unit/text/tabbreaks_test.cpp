// Where wrapped text with tabs breaks and where its tabs end, over a corpus of generated
// paragraphs, against the layout kept in tests/data/layout/tabbreaks.txt: every line's range
// and width and both edges of every tab, through a first flow, a flow after an edit, and one
// line as columns. The fonts are width tables of the test's own, so that the pinned numbers
// do not depend on the fonts installed, and small, so that a run ends exactly at the wrap
// width often.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fieldtest.h"
#include "text/HXLine.h"
#include "text/HXTextAtts.h"
#include "raster/HXFont.h"

namespace {

// A width table: letters by their place in "aimtw", a space, and anything else.
HXFontStruct tablefont(int extra)
{
    HXFontStruct f;
    memset(&f, 0, sizeof f);
    f.size = 12;
    f.ascent = 11;
    f.descent = 2;
    for (int b = 0; b < 256; b++)
        f.widths[b] = 6;
    const char *letters = "aimtw";
    const int widths[] = { 6, 3, 11, 4, 10 };
    for (int i = 0; letters[i] != '\0'; i++)
        f.widths[(uint1)letters[i]] = (uint1)(widths[i] + extra);
    f.widths[(uint1)' '] = 4;
    return f;
}

// Runs in bold measure with the bold table.
class CorpusFonts : public TestFonts {
public:
    HXFontStruct *bold = nullptr;
    void getfontcache(uint2 index, const char *&name, uint2 &size, uint2 &style,
                      HXFontStruct *&font) override
    {
        TestFonts::getfontcache(index, name, size, style, font);
        font = (style & FA_WEIGHT) == FA_WEIGHT_BOLD ? bold : nullptr;
    }
};

class CorpusHost : public TestHost {
public:
    CorpusFonts corpusfonts;
    HXFontStruct *font = nullptr;
    uint2 fwidth = 200;
    int2 indent = 0;
    std::vector<uint2> stops;
    bool columns = false;
    HXFontTable *getfonttable() override { return &corpusfonts; }
    void getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&f) override
    {
        TestHost::getfontatts(name, size, style, f);
        f = font;
    }
    uint2 getfwidth() const override { return fwidth; }
    int2 getlayoutindent() const override { return indent; }
    uint4 tabreads = 0;     // how often layout asked for the stops
    void getlayouttabs(const uint2 *&s, uint2 &count, bool &col) override
    {
        tabreads++;
        s = stops.empty() ? nullptr : stops.data();
        count = (uint2)stops.size();
        col = columns;
    }
};

// The same numbers on every host: a linear congruential generator.
struct Random {
    uint4 state;
    uint4 next(uint4 n)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    }
};

std::string maketext(Random &r)
{
    std::string t;
    uint4 words = 5 + r.next(45);
    for (uint4 i = 0; i < words; i++) {
        uint4 n = r.next(10) == 0 ? 15 + r.next(30) : 1 + r.next(7);
        for (uint4 j = 0; j < n; j++)
            t += "aimtw"[r.next(5)];
        switch (r.next(20)) {
        case 0: t += "\t\t"; break;
        case 1: t += " \t"; break;
        case 2: t += "\t "; break;
        case 3: t += "  "; break;
        default: t += r.next(2) == 0 ? "\t" : " "; break;
        }
    }
    return t;
}

// Each line as "index+size width: tab left-right ...", x from the line's start.
void describe(std::ostringstream &out, HXParagraph *pg, HXFontStruct *font)
{
    const char *t = pg->gettext();
    HXLine *first = pg->getfirstline();
    HXLine *l = first;
    do {
        uint2 i, s;
        l->getindex(i, s);
        out << "  " << i << "+" << s << " " << l->getwidth() << ":";
        for (uint2 k = i; k < i + s; k++)
            if (t[k] == '\t')
                out << " " << l->getcursorx(k, font) << "-" << l->getcursorx((uint2)(k + 1), font);
        out << "\n";
        l = l->next();
    } while (l != first);
}

std::string pinned()
{
    const char *dir = getenv("HX_TEST_DATA");
    std::ifstream in(std::string(dir != nullptr ? dir : "tests/data") + "/layout/tabbreaks.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

class TabBreaksTest : public FieldTextTest {
protected:
    CorpusHost layout;
    HXFontStruct plain = tablefont(0), bold = tablefont(2);

    void SetUp() override
    {
        FieldTextTest::SetUp();
        layout.font = &plain;
        layout.corpusfonts.bold = &bold;
    }
};

TEST_F(TabBreaksTest, BreaksAndTabsStayWhereTheyWere)
{
    const std::vector<std::vector<uint2>> stopsets = {
        {}, { 30, 75, 140 }, { 40 }, { 25, 49, 73 }, { 7 }, { 100, 101 },
    };
    Random r = { 68 };
    std::ostringstream out;
    for (int c = 0; c < 160; c++) {
        std::string text = maketext(r);
        const std::vector<uint2> &stops = stopsets[(size_t)c % stopsets.size()];
        layout.stops = stops;
        layout.columns = false;
        layout.fwidth = (uint2)(20 + r.next(260));
        layout.indent = (int2)(r.next(4) == 0 ? (int)r.next(40) - 10 : 0);
        out << "case " << c << " width " << layout.fwidth << " indent " << layout.indent
            << " stops";
        for (uint2 s : stops)
            out << " " << s;
        out << "\n" << text << "\n";
        HXParagraph *pg = HXParagraph::fromtext(&layout, HXString(text.c_str()), false);
        pg->open();
        uint4 styled = r.next(4);
        for (uint4 k = 0; k < styled; k++) {
            uint2 from = (uint2)r.next((uint4)text.size());
            uint2 to = (uint2)(from + 1 + r.next(12));
            if (to > text.size())
                to = (uint2)text.size();
            pg->setatts(from, to, P_TEXT_STYLE, nullptr, 0, FA_EXPAND_NORMAL << 4 | FA_WEIGHT_BOLD, nullptr, nullptr, 0);
            out << " bold " << from << "-" << to;
        }
        out << "\n";
        pg->flow(layout.font);
        describe(out, pg, layout.font);
        // Laid out again after an edit, over the lines of the first layout.
        uint2 at = (uint2)r.next((uint4)text.size() + 1);
        const char *inserted = r.next(2) == 0 ? "\tm" : "wwww ";
        pg->setfocusindex(at);
        pg->finsert(HXString(inserted));
        pg->flow(layout.font);
        out << " edit " << at << "\n";
        describe(out, pg, layout.font);
        // As columns, on one line.
        layout.columns = true;
        pg->noflow(layout.font);
        out << " columns\n";
        describe(out, pg, layout.font);
        deleteparagraphs(pg);
    }
    std::string want = pinned();
    if (out.str() != want) {
        // The first case that differs, whole, and the layout now beside the pinned one.
        std::string got = out.str();
        size_t d = 0;
        while (d < got.size() && d < want.size() && got[d] == want[d])
            d++;
        size_t from = want.rfind("case ", d);
        from = from == std::string::npos ? 0 : from;
        size_t wend = want.find("case ", d), gend = got.find("case ", d);
        std::string path = testing::TempDir() + "tabbreaks.txt";
        std::ofstream(path) << got;
        FAIL() << "pinned:\n" << want.substr(from, wend == std::string::npos ? wend : wend - from)
               << "now:\n" << got.substr(from, gend == std::string::npos ? gend : gend - from)
               << "(the whole layout now is in " << path << ")";
    }
}

// A run read from a file keeps the tab bit it was stored with, even where it is clear over
// text that holds tabs; breaking it finds the bit from the text, so that the lines after
// the first break measure their tabs as tabs, as the same text typed in lays out.
TEST_F(TabBreaksTest, ARunReadWithoutItsTabBitBreaksAsTyped)
{
    std::string text;
    for (int i = 0; i < 40; i++)
        text += i % 3 == 0 ? "mw\t" : "a\t";
    layout.fwidth = 100;
    HXParagraph *typed = HXParagraph::fromtext(&layout, HXString(text.c_str()), false);
    typed->open();
    typed->flow(layout.font);
    std::ostringstream want;
    describe(want, typed, layout.font);
    deleteparagraphs(typed);

    std::string bytes = str2(text) + "\x0D" + be32(0) + be16(0) + be16((uint2)text.size())
        + "\x0A";
    IO_header *in = readstream(bytes);
    HXParagraph *read = new HXParagraph;
    read->setparent(&layout);
    ASSERT_EQ(read->load(in, "2.4"), IO_NORMAL);
    EXPECT_EQ(HXS_close(in), IO_NORMAL);
    read->open();
    read->flow(layout.font);
    std::ostringstream got;
    describe(got, read, layout.font);
    EXPECT_EQ(got.str(), want.str());
    deleteparagraphs(read);
}

// A paragraph of letters and tabs twice as long takes twice the work to lay out, counted by
// the reads of the tab stops that measuring its tabs takes: measuring each line's rest of the
// paragraph again made it four times the work.
TEST_F(TabBreaksTest, LayoutOfTabsIsLinearInTheirNumber)
{
    layout.fwidth = 120;
    uint4 reads[2];
    for (int k = 0; k < 2; k++) {
        std::string text;
        for (int i = 0; i < 2000 << k; i++)
            text += "m\t";
        HXParagraph *pg = HXParagraph::fromtext(&layout, HXString(text.c_str()), false);
        pg->open();
        layout.tabreads = 0;
        pg->flow(layout.font);
        reads[k] = layout.tabreads;
        EXPECT_EQ(pg->linecount(), (uint2)(2000 << k) / 4) << k;
        deleteparagraphs(pg);
    }
    EXPECT_LE(reads[1], reads[0] * 2 + 8) << reads[0] << " " << reads[1];
}
