// htmlText: what the reader makes of an input, what the writer makes of paragraphs, and
// that the writer's output reads back into the same paragraphs.
#include <gtest/gtest.h>

#include <cstdio>

#include "fieldtest.h"
#include "text/HXFieldText.h"
#include "text/HXHtmlText.h"
#include "text/HXTextAtts.h"
#include "foundation/HXExecPoint.h"

// A paragraph ring as text: paragraphs joined by " / ", each run as its text in brackets
// followed by its attributes: f=font s=size y=style c=colour b=back h=shift l=link i=image.
static std::string describe(HXParagraph *list)
{
    std::string out;
    HXParagraph *pg = list;
    do {
        if (pg != list)
            out += " / ";
        const char *text = pg->gettext();
        pg->indextoblock(0, false);
        HXBlock *first = pg->getblocks();
        HXBlock *b = first;
        bool firstrun = true;
        do {
            uint2 i, s;
            b->getindex(i, s);
            if (s == 0 && !(b->getflags() & BF_ATT_MASK) && b->next() != b) {
                b = b->next();
                continue;
            }
            if (!firstrun)
                out += " ";
            firstrun = false;
            out += "[" + std::string(text + i, s) + "]";
            const char *name;
            uint2 size, style;
            char buf[64];
            if (b->getatts(name, size, style)) {
                snprintf(buf, sizeof buf, "f=%s s=%d y=%X", name, size, style);
                out += buf;
            }
            const HXColor *c;
            if (b->getcolor(c)) {
                snprintf(buf, sizeof buf, " c=%02X%02X%02X", c->red >> 8, c->green >> 8,
                         c->blue >> 8);
                out += buf;
            }
            if (b->getbackcolor(c)) {
                snprintf(buf, sizeof buf, " b=%02X%02X%02X", c->red >> 8, c->green >> 8,
                         c->blue >> 8);
                out += buf;
            }
            int2 shift;
            if (b->getshift(shift))
                out += " h=" + std::to_string(shift);
            if (b->getlinktext() != nullptr)
                out += std::string(" l=") + b->getlinktext();
            if (b->getimagesource() != nullptr)
                out += std::string(" i=") + b->getimagesource();
            b = b->next();
        } while (b != first);
        pg = pg->next();
    } while (pg != list);
    return out;
}

class HtmlTextTest : public FieldTextTest {
protected:
    HXParagraph *read(const std::string &html, char **title = nullptr)
    {
        char *t = nullptr;
        HXParagraph *list = HXF_readhtml(&host, HXString(html.data(), (uint4)html.size()), t);
        if (title != nullptr)
            *title = t;
        else
            delete[] t;
        return list;
    }
    std::string write(HXParagraph *list)
    {
        HXExecPoint ep;
        HXF_writehtml(&host, ep, list, list->prev());
        return text(ep.getsvalue());
    }
};

TEST_F(HtmlTextTest, ReadingTable)
{
    struct {
        const char *html;
        const char *paragraphs;
    } cases[] = {
        { "<p>one</p><p>two</p>", "[one] / [two]" },
        { "<h1>Head</h1>text", "[Head]f=Helvetica s=34 y=57 / [] / [text]" },
        { "&amp;&lt;&gt;&eacute;&#233;", "[&<>\x8E\x8E]" },
        { "a&unknown;b", "[a&unknown;b]" },
        { "x&#300;y", "[x&#300;y]" },           // above the table: kept as typed
        { "a&#65b;", "[a&#65b;]" },
        { "a&#65", "[aA]" },                    // to the end of the input: no ";" needed
        { "<b>bold</b> plain", "[bold]f=Helvetica s=12 y=57 [ plain]f=Helvetica s=12 y=55" },
        { "<font size=3>a</font>", "[a]f=Helvetica s=12 y=55" },
        { "<font size=\"+1\">a</font>", "[a]f=Helvetica s=17 y=55" },
        { "<font size=9>a</font>", "[a]f=Helvetica s=9 y=55" },
        { "<font size=0>a</font>", "[a]f=Helvetica s=14 y=55" },
        { "<font face=\"Times,serif\">a</font>", "[a]f=Times s=12 y=55" },
        { "<font color=\"#FF0000\" bgcolor=\"#0000FF\">a</font>", "[a] c=FF0000 b=0000FF" },
        { "<pre>  a\n b</pre>", "[  a] / [ b]" },
        { "a\nb", "[a b]" },
        { "<a href=\"http://x\">go</a> on",
          "[go]f=Helvetica s=12 y=4055 l=http://x [ on]f=Helvetica s=12 y=55" },
        { "<a name=\"here\">n</a>", "[n] l=here" },
        { "x<img src=\"pic\">y", "[x] [ ] i=pic [y]" },
        { "<condensed>c</condensed>", "[c]f=Helvetica s=12 y=35" },
        { "<sup>s</sup>", "[s] h=-4" },
        { "<i><u>iu</u></i>", "[iu]f=Helvetica s=12 y=1155" },
        { "<i>a<em>b</i>c</em>", "[abc]f=Helvetica s=12 y=155" },  // em is italic too
        { "<big>a<font size=18>b</big>c</font>", "[abc]f=Helvetica s=18 y=55" },
        { "<!-- comment -->c", "[c]" },
        { "a <b", "[a ]" },                     // an unterminated tag drops the rest
        { "a < b", "[a < b]" },
        { "</i>x", "[x]" },
        { "<title>Label</title>t", "[t]" },
        { "line<br>next", "[line] / [next]" },
        { " lead", "[lead]" },
        { "<p>a</p>\n<p></p>\n<p>b</p>", "[a] / [] / [b]" },
    };
    for (const auto &c : cases) {
        HXParagraph *list = read(c.html);
        EXPECT_EQ(describe(list), c.paragraphs) << c.html;
        deleteparagraphs(list);
    }
    // A NUL in the input is stored as a space.
    HXParagraph *nul = read(std::string("a\0b", 3));
    EXPECT_EQ(describe(nul), "[a b]");
    deleteparagraphs(nul);
}

TEST_F(HtmlTextTest, TitleAndDepth)
{
    char *title = nullptr;
    HXParagraph *list = read("<b>x<title>The label</title>y</b>", &title);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "xThe label");   // what the paragraph had collected
    EXPECT_EQ(describe(list), "[y]f=Helvetica s=12 y=57");
    delete[] title;
    deleteparagraphs(list);
    // Ten levels apply; an eleventh changes nothing.
    std::string html;
    for (int i = 0; i < 10; i++)
        html += "<html>";
    html += "<b>x</b>";
    HXParagraph *deep = read(html);
    EXPECT_EQ(describe(deep), "[x]");
    deleteparagraphs(deep);
}

TEST_F(HtmlTextTest, BoundedNamesAndLongInput)
{
    // Names longer than the reader looks at are neither tags nor entities.
    std::string longname(500, 'b');
    HXParagraph *list = read("<" + longname + ">x&" + longname + ";");
    EXPECT_EQ(describe(list), "[x&" + longname + ";]");
    deleteparagraphs(list);
    // A paragraph past the length limit goes on in the next one.
    std::string big(HX_PARAGRAPH_MAX + 10, 'q');
    HXParagraph *pgs = read("<b>" + big + "</b>");
    std::vector<std::string> t = texts(pgs);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].size() + t[1].size(), big.size());
    const char *name;
    uint2 size, style;
    ASSERT_TRUE(pgs->next()->indextoblock(0, false)->getatts(name, size, style));
    EXPECT_EQ(style, 0x57);
    deleteparagraphs(pgs);
}

TEST_F(HtmlTextTest, WritingTable)
{
    struct {
        const char *html;
        const char *expected;
    } cases[] = {
        { "a&lt;b", "<p>a&lt;b</p>" },
        { "a&#9;b&eacute;", "<p>a&#9;b&eacute;</p>" },
        { "<b>x<i>y</i></b>", "<p><b>x<i>y</i></b></p>" },
        { "<font size=\"18\">big</font>", "<p><font size=\"18\">big</font></p>" },
        { "<font color=\"#FF0000\">red</font>", "<p><font color=\"#FF0000\">red</font></p>" },
        { "<a href=\"to\">go</a>", "<p><a href=\"to\">go</a></p>" },
        { "<a>s</a>", "<p><a>s</a></p>" },
        { "<p>a</p><p></p><p>b</p>", "<p>a</p>\n<p></p>\n<p>b</p>" },
        { "<img src=\"pic\">", "<p><img src=\"pic\"></p>" },
        { "<sub>d</sub>", "<p><sub>d</sub></p>" },
        { "<condensed>c</condensed><expanded>e</expanded>",
          "<p><condensed>c</condensed><expanded>e</expanded></p>" },
        { "<font face=\"Times\">t</font>", "<p><font face=\"Times\">t</font></p>" },
    };
    for (const auto &c : cases) {
        HXParagraph *list = read(c.html);
        EXPECT_EQ(write(list), c.expected) << c.html;
        deleteparagraphs(list);
    }
}

// A style feature of the field itself is the field's, as its font is: no run opens or
// closes its tag, so a run without it closes nothing that was never opened.
TEST_F(HtmlTextTest, TheFieldsOwnStyleWritesNoTags)
{
    host.fontstyle = 0x4055;    // the field's text is link
    struct {
        uint2 start, end, style;
        const char *link;
        const char *expected;
    } cases[] = {
        { 4, 7, 0x57, nullptr, "<p>abc <b>def</b></p>" },           // bold, no link
        { 4, 7, 0x5055, nullptr, "<p>abc <u>def</u></p>" },         // underline as well
        { 4, 7, 0x4055, "to", "<p>abc <a href=\"to\">def</a></p>" }, // a link of its own
    };
    for (const auto &c : cases) {
        HXParagraph *pg = paragraph("abc def");
        pg->setatts(c.start, c.end, P_TEXT_STYLE, nullptr, 0, c.style, nullptr, nullptr, 0);
        if (c.link != nullptr)
            pg->setatts(c.start, c.end, P_LINK_TEXT, c.link, 0, 0, nullptr, nullptr, 0);
        EXPECT_EQ(write(pg), c.expected) << c.style;
        deleteparagraphs(pg);
    }
    host.fontstyle = 0x55;
}

// Attribute values are escaped and decoded, so any link text and font name survives the
// round trip.
TEST_F(HtmlTextTest, LinkTextsAndFontNamesRoundTrip)
{
    const char *targets[] = { "say \"hi\"", "a>b<c", "x&amp;y", "caf\x8E" };
    for (const char *target : targets) {
        HXParagraph *pg = paragraph("link");
        pg->setatts(0, 4, P_TEXT_STYLE, nullptr, 0, 0x4055, nullptr, nullptr, 0);
        pg->setatts(0, 4, P_LINK_TEXT, target, 0, 0, nullptr, nullptr, 0);
        pg->setatts(2, 4, P_TEXT_FONT, target, 0, 0, nullptr, nullptr, 0);
        std::string html = write(pg);
        HXParagraph *back = read(html);
        EXPECT_STREQ(back->getlinktext(1), target) << html;
        const char *name = nullptr;
        uint2 size, style;
        ASSERT_TRUE(back->indextoblock(3, false)->getatts(name, size, style)) << html;
        EXPECT_STREQ(name, target) << html;
        EXPECT_EQ(write(back), html);
        deleteparagraphs(back);
        deleteparagraphs(pg);
    }
}

// Every style, size, colour, shift, link and entity comes back from its own htmlText.
TEST_F(HtmlTextTest, RoundTrips)
{
    const char *inputs[] = {
        "<p><b>bold</b> <i>it</i> <u>under</u> <strike>s</strike> <box>b</box> "
        "<threedbox>t</threedbox></p>",
        "<p><condensed>narrow</condensed> <expanded>wide</expanded> <b><condensed>bc"
        "</condensed></b></p>",
        "<p><font face=\"Courier\" size=\"9\" color=\"#102030\" bgcolor=\"#FFEEDD\">x</font>"
        "<sup>up</sup><sub>down</sub></p>",
        "<p>&nbsp;&copy;&szlig;&yuml;&#1;&#127;&amp;</p>\n<p></p>\n<p>third</p>",
        "<p><a href=\"one\">1</a><a href=\"two\">2</a><a name=\"n\">3</a><img src=\"i\"></p>",
    };
    for (const char *input : inputs) {
        HXParagraph *list = read(input);
        std::string once = write(list);
        HXParagraph *again = read(once);
        EXPECT_EQ(describe(again), describe(list)) << input;
        EXPECT_EQ(write(again), once) << input;
        deleteparagraphs(again);
        deleteparagraphs(list);
    }
}

// Every character's font, size, style, colours and shift as the writer sees them (the
// field's where a run has none), paragraphs joined by "/".
static std::string charatts(TestHost &host, HXParagraph *list)
{
    std::string out;
    for (HXParagraph *pg : HXDL_ring(list)) {
        pg->indextoblock(0, false);
        for (HXBlock *b : HXDL_ring(pg->getblocks())) {
            uint2 i, s;
            b->getindex(i, s);
            const char *name = host.fontname;
            uint2 size = host.fontsize, style = host.fontstyle;
            b->getatts(name, size, style);
            char word[96];
            int n = snprintf(word, sizeof word, "%s,%d,%X", name, size, style);
            const HXColor *c;
            if (b->getcolor(c))
                n += snprintf(word + n, sizeof word - n, ",c%02X%02X%02X", c->red >> 8,
                              c->green >> 8, c->blue >> 8);
            if (b->getbackcolor(c))
                n += snprintf(word + n, sizeof word - n, ",b%02X%02X%02X", c->red >> 8,
                              c->green >> 8, c->blue >> 8);
            int2 shift;
            if (b->getshift(shift) && shift != 0)
                snprintf(word + n, sizeof word - n, ",h%d", shift);
            for (uint2 k = 0; k < s; k++)
                out += std::string(word) + " ";
        }
        out += "/";
    }
    return out;
}

// A styled text written and read back keeps its characters and the style of each, and
// writes the same again: a space that starts a paragraph (as a NUL put into text becomes),
// with or without a run of its own, and a style closed while one opened after it goes on.
TEST_F(HtmlTextTest, StyledTextRoundTrips)
{
    struct Style {
        const char *style;
        int4 si, ei;
    };
    const struct {
        std::string text;
        std::vector<Style> styles;
        const char *html;       // the writing, where it shows the case
    } cases[] = {
        { std::string("one\n\0two", 8), { { "underline", 5, 8 } },
          "<p>one</p>\n<p>&#32;<u>two</u></p>" },
        { std::string("one\n\0two", 8), { { "underline", 4, 8 } },
          "<p>one</p>\n<p><u>&#32;two</u></p>" },
        { std::string("\0", 1), { { "underline", 0, 1 } }, "<p><u>&#32;</u></p>" },
        { "  two", { { "bold", 2, 5 } }, "<p>  <b>two</b></p>" },
        // A first space in a run of its own is followed by a space that writes no tag.
        { "  two", { { "plain", 1, 5 } }, "<p>  two</p>" },
        { "  two", { { "underline", 1, 5 } }, "<p>&#32;<u> two</u></p>" },
        { " a\n b", { { "italic", 0, 6 } }, nullptr },
        { "aa ddabcd  c", { { "bold", 3, 7 }, { "underline", 6, 12 },
                            { "bold,underline", 5, 10 } }, nullptr },
        { "a\tc", { { "bold,underline", 1, 3 }, { "underline", 2, 3 }, { "bold", 0, 1 } },
          "<p><b>a<u>&#9;</b>c</u></p>" },
        { "abcd", { { "bold", 0, 3 }, { "bold,italic", 1, 3 }, { "italic", 3, 4 } }, nullptr },
        { "abcd", { { "condensed", 0, 3 }, { "condensed,bold", 1, 3 }, { "bold", 3, 4 } },
          nullptr },
    };
    for (const auto &c : cases) {
        HXParagraph *list = HXParagraph::fromtext(
            &host, HXString(c.text.data(), (uint4)c.text.size()), false);
        bool reflow;
        for (const Style &st : c.styles)
            ASSERT_EQ(HXF_settextatts(&host, list, P_TEXT_STYLE, HXString(st.style), st.si,
                                      st.ei, reflow),
                      ES_NORMAL);
        std::string once = write(list);
        if (c.html != nullptr) {
            EXPECT_EQ(once, c.html);
        }
        HXParagraph *again = read(once);
        EXPECT_EQ(texts(again), texts(list)) << once;
        EXPECT_EQ(charatts(host, again), charatts(host, list)) << once;
        EXPECT_EQ(write(again), once);
        deleteparagraphs(again);
        deleteparagraphs(list);
    }
}

// Mac Roman characters without an ISO 8859-1 equivalent travel as numeric entities. The
// control codes 0x16-0x1F share their ISO codes with such characters, so they are left out.
TEST_F(HtmlTextTest, EveryByteRoundTrips)
{
    std::string all;
    for (int c = 1; c < 256; c++)
        if (c != '\n' && c != '\r' && (c < 0x16 || c > 0x1F))
            all += (char)c;
    HXParagraph *pg = HXParagraph::fromtext(&host, HXString(all.data(), (uint4)all.size()),
                                            false);
    std::string html = write(pg);
    for (char c : html)
        EXPECT_TRUE((unsigned char)c >= 32 && (unsigned char)c < 127) << (int)(unsigned char)c;
    HXParagraph *back = read(html);
    EXPECT_EQ(texts(back), texts(pg));
    deleteparagraphs(back);
    deleteparagraphs(pg);
}

// Closing a tag while tags opened inside it are still open gives those the attributes in
// force below it again, and a font that goes back to the field's keeps the size and style
// still open. These are shapes the writer makes of runs that change font and style at
// different places, so each reads back to the same string.
TEST_F(HtmlTextTest, NestedFontsAndStylesReadBack)
{
    struct {
        const char *html;
        const char *paragraphs;
    } cases[] = {
        { "<p><font face=\"Courier\">a<b>b</font>c</b></p>",
          "[a]f=Courier s=12 y=55 [b]f=Courier s=12 y=57 [c]f=Helvetica s=12 y=57" },
        { "<p><font face=\"Courier\" size=\"18\" color=\"#FF0000\">a<i>b</font>c</i></p>",
          "[a]f=Courier s=18 y=55 c=FF0000 [b]f=Courier s=18 y=155 c=FF0000 "
          "[c]f=Helvetica s=12 y=155" },
        { "<p><font size=\"34\">a</font><font face=\"Times\" size=\"34\">b</font>"
          "<font size=\"34\">c</font></p>",
          "[a]f=Helvetica s=34 y=55 [b]f=Times s=34 y=55 [c]f=Helvetica s=34 y=55" },
        { "<p><expanded><b>a<font face=\"Times\">b</font>c</b></expanded></p>",
          "[a]f=Helvetica s=12 y=77 [b]f=Times s=12 y=77 [c]f=Helvetica s=12 y=77" },
        { "<p><font face=\"Times\" color=\"#00FF00\">a</font><sub>b</sub></p>",
          "[a]f=Times s=12 y=55 c=00FF00 [b] h=4" },
    };
    for (const auto &c : cases) {
        HXParagraph *list = read(c.html);
        EXPECT_EQ(describe(list), c.paragraphs) << c.html;
        EXPECT_EQ(write(list), c.html);
        deleteparagraphs(list);
    }
}

// Random styled fields, each run given what htmlText can carry: set as runs, written,
// read into a second field and written again, every character keeps its font, size,
// style, colours and shift, and the second writing is the first.
TEST_F(HtmlTextTest, RandomStyledFieldsRoundTrip)
{
    uint32_t seed = 0x5EED1u;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char chars[] = "  ab&<\t\x8E";
    const char *fonts[] = { "Times", "Courier", "Helvetica", "" };
    const uint2 sizes[] = { 9, 10, 12, 18, 34 };
    const uint2 styles[] = { FA_ITALIC, FA_UNDERLINE, FA_STRIKEOUT, FA_BOX, FA_3D_BOX,
                             FA_LINK };
    const uint2 weights[] = { FA_WEIGHT_MEDIUM, FA_WEIGHT_BOLD };
    const uint2 expands[] = { FA_EXPAND_NORMAL, FA_EXPAND_CONDENSED, FA_EXPAND_EXPANDED };
    const int2 shifts[] = { 0, 4, -4 };
    HXColor colors[3];
    memset(colors, 0, sizeof colors);
    colors[0].red = 0xFFFF;
    colors[1].green = 0x8080;
    colors[2].blue = 0x2020;
    colors[2].red = 0xC0C0;
    int failures = 0;
    for (int field = 0; field < 8000 && failures < 5; field++) {
        std::string text;
        for (uint32_t pgs = 1 + next(3), k = 0; k < pgs; k++) {
            if (k > 0)
                text += '\n';
            for (uint32_t n = next(9); n > 0; n--)
                text += chars[next(sizeof chars - 1)];
        }
        HXParagraph *list = HXParagraph::fromtext(
            &host, HXString(text.data(), (uint4)text.size()), false);
        for (uint32_t ops = next(8); ops > 0; ops--) {
            HXParagraph *pg = list;
            for (uint32_t k = next(3); k > 0; k--)
                pg = pg->next();
            uint2 n = pg->gettextlength();
            if (n == 0)
                continue;
            uint2 si = (uint2)next(n);
            uint2 ei = (uint2)(si + 1 + next(n - si));
            const HXColor *color = &colors[next(3)];
            switch (next(6)) {
            case 0:
                pg->setatts(si, ei, P_TEXT_FONT, fonts[next(4)], 0, 0, nullptr, nullptr, 0);
                break;
            case 1:
                pg->setatts(si, ei, P_TEXT_SIZE, nullptr, sizes[next(5)], 0, nullptr,
                            nullptr, 0);
                break;
            case 2: {
                uint2 style = (uint2)(weights[next(2)] | expands[next(3)] << 4);
                for (uint32_t bits = next(3); bits > 0; bits--)
                    style |= styles[next(6)];
                if ((style & FA_BOX) && (style & FA_3D_BOX))
                    style &= ~FA_BOX;
                pg->setatts(si, ei, P_TEXT_STYLE, nullptr, 0, style, nullptr, nullptr, 0);
                break;
            }
            case 3:
                pg->setatts(si, ei, P_FORE_COLOR, nullptr, 0, 0, next(4) ? color : nullptr,
                            nullptr, 0);
                break;
            case 4:
                pg->setatts(si, ei, P_BACK_COLOR, nullptr, 0, 0, next(4) ? color : nullptr,
                            nullptr, 0);
                break;
            default:
                pg->setatts(si, ei, P_TEXT_SHIFT, nullptr, 0, 0, nullptr, nullptr,
                            shifts[next(3)]);
                break;
            }
        }
        std::string once = write(list);
        HXParagraph *again = read(once);
        std::string twice = write(again);
        std::vector<std::string> text1 = texts(list), text2 = texts(again);
        std::string atts1 = charatts(host, list), atts2 = charatts(host, again);
        EXPECT_EQ(text2, text1) << once;
        EXPECT_EQ(atts2, atts1) << once;
        EXPECT_EQ(twice, once);
        if (text2 != text1 || atts2 != atts1 || twice != once)
            failures++;     // a few are enough to show a fault
        deleteparagraphs(again);
        deleteparagraphs(list);
    }
}
