// The htmlText writer: one "<p>" element per paragraph, style tags, "font", "sub"/"sup",
// "a" and "img" elements, entities for everything outside printable ASCII.
#include <cstdio>
#include <cstring>

#include "text/HXHtmlText.h"
#include "text/HXParagraph.h"
#include "text/HXTextAtts.h"
#include "text/HXTextHost.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtil.h"

extern const char *const HXhtmlentitynames[96];   // ISO 160-255, in HXHtmlImport.cpp

void HXHtmlOut::reserve(uint4 n)
{
    if (n <= size || failed)
        return;
    // Doubling keeps a long text's appends linear. The buffer is an execution point's
    // kind (HXU_grow), since give hands it over; a growth past the value limit or beyond
    // memory fails every later append.
    uint64_t newsize = size < 256 ? 256 : size;
    while (newsize < n)
        newsize *= 2;
    if (!HXU_grow(buffer, size, n, newsize, length))
        failed = true;
}

void HXHtmlOut::append(const char *s, uint4 n)
{
    if ((uint64_t)length + n + 1 > UINT32_MAX)
        failed = true;
    reserve(length + n + 1);
    if (failed)
        return;
    memcpy(buffer + length, s, n);
    length += n;
}

void HXHtmlOut::append(const char *s)
{
    append(s, (uint4)strlen(s));
}

void HXHtmlOut::appendparam(const char *name, const char *value)
{
    append(" ");
    append(name);
    append("=\"");
    for (const char *v = value; *v != '\0'; v++)
        switch (*v) {
        case '&':
            append("&amp;");
            break;
        case '"':
            append("&quot;");
            break;
        case '<':
            append("&lt;");
            break;
        case '>':
            append("&gt;");
            break;
        default:
            append(v, 1);
            break;
        }
    append("\"");
}

char HXHtmlOut::charat(uint4 at) const
{
    return at < length && !failed ? buffer[at] : '\0';
}

void HXHtmlOut::replacechar(uint4 at, const char *s)
{
    uint4 n = (uint4)strlen(s);
    if (at >= length || n == 0)
        return;
    uint4 oldlength = length;
    append(s + 1, n - 1);   // grows the buffer; the tail is then moved over it
    if (failed)
        return;
    memmove(buffer + at + n, buffer + at + 1, oldlength - at - 1);
    memcpy(buffer + at, s, n);
}

void HXHtmlOut::give(HXExecPoint &ep)
{
    reserve(1);
    if (failed) {
        ep.clear();     // the text could not be held: the error is in the list
        return;
    }
    ep.takebuffer(buffer, size, length);
    buffer = nullptr;
    size = length = 0;
}

// Opening tags in writing order; closing tags go in the reverse order.
static const struct {
    const char *open;
    const char *close;
    bool (*has)(uint2 style);
} styletags[] = {
    { "<expanded>", "</expanded>",
      [](uint2 s) { return HXF_getexpandint(s) == FA_EXPAND_EXPANDED; } },
    { "<condensed>", "</condensed>",
      [](uint2 s) { return HXF_getexpandint(s) == FA_EXPAND_CONDENSED; } },
    { "<threedbox>", "</threedbox>", [](uint2 s) { return (s & FA_3D_BOX) != 0; } },
    { "<box>", "</box>", [](uint2 s) { return (s & FA_BOX) != 0; } },
    { "<u>", "</u>", [](uint2 s) { return (s & FA_UNDERLINE) != 0; } },
    { "<a>", "</a>", [](uint2 s) { return (s & FA_LINK) != 0; } },
    { "<strike>", "</strike>", [](uint2 s) { return (s & FA_STRIKEOUT) != 0; } },
    { "<b>", "</b>", [](uint2 s) { return HXF_getweightint(s) == FA_WEIGHT_BOLD; } },
    { "<i>", "</i>", [](uint2 s) { return (s & FA_ITALIC) != 0; } },
};
static const int NSTYLETAGS = sizeof(styletags) / sizeof(styletags[0]);

// The tags of what newstyle adds to oldstyle, and of what it takes away. A feature of the
// field's own style (base) is the field's, as its font is: no run opens or closes its tag,
// so that no tag is closed that was never opened.
static void addstyles(uint2 oldstyle, uint2 newstyle, uint2 base, HXHtmlOut &out)
{
    for (int i = 0; i < NSTYLETAGS; i++)
        if (styletags[i].has(newstyle) && !styletags[i].has(oldstyle)
            && !styletags[i].has(base))
            out.append(styletags[i].open);
}

static void subtractstyles(uint2 oldstyle, uint2 newstyle, uint2 base, HXHtmlOut &out)
{
    for (int i = NSTYLETAGS - 1; i >= 0; i--)
        if (styletags[i].has(oldstyle) && !styletags[i].has(newstyle)
            && !styletags[i].has(base))
            out.append(styletags[i].close);
}

// The characters of a run, each through the ISO 8859-1 table and its replacement.
static void appendtext(const char *text, uint2 n, HXHtmlOut &out)
{
    uint2 start = 0;
    for (uint2 i = 0; i < n; i++) {
        char c = text[i];
        IO_mac_to_iso(&c, 1);
        uint1 iso = (uint1)c;
        char entity[16];
        const char *replacement = nullptr;
        if (iso < 32 || (iso >= 127 && iso <= 159)) {
            snprintf(entity, sizeof entity, "&#%d;", iso);
            replacement = entity;
        } else if (iso == '&')
            replacement = "&amp;";
        else if (iso == '<')
            replacement = "&lt;";
        else if (iso == '>')
            replacement = "&gt;";
        else if (iso >= 160) {
            snprintf(entity, sizeof entity, "&%s;", HXhtmlentitynames[iso - 160]);
            replacement = entity;
        }
        if (replacement != nullptr) {
            out.append(text + start, i - start);
            out.append(replacement);
            start = i + 1;
        }
    }
    out.append(text + start, n - start);
}

static void appendcolor(HXHtmlOut &out, const char *name, const HXColor *c)
{
    char value[16];
    snprintf(value, sizeof value, "#%02X%02X%02X", c->red >> 8, c->green >> 8, c->blue >> 8);
    out.appendparam(name, value);
}

// The characters from..to of a paragraph. Runs with the same attributes are written as
// one, as merged runs would be; the paragraph itself is left as it is, since its display
// lines hold its runs.
static void paragraphhtml(HXParagraph *pg, uint2 from, uint2 to, HXHtmlOut &out)
{
    const char *text = pg->gettext();
    if (to > pg->gettextlength())
        to = pg->gettextlength();
    if (from >= to)
        return;
    const char *hname = "";
    uint2 hsize = 0, hstyle = FA_DEFAULT_STYLE;
    HXFontStruct *hfont = nullptr;
    if (pg->getparent() != nullptr)
        pg->getparent()->getfontatts(hname, hsize, hstyle, hfont);
    uint2 curstyle = hstyle;
    int2 curshift = 0;
    bool fontopen = false;
    const char *openname = hname;
    uint2 opensize = hsize;
    const HXColor *opencolor = nullptr, *openback = nullptr;
    const uint4 NOSPACE = UINT32_MAX;
    uint4 leadingspace = NOSPACE;   // where the paragraph's first space was written
    pg->indextoblock(0, false);     // makes the default run of a text read without runs
    HXBlock *first = pg->getblocks();
    for (HXBlock *b = first, *after = nullptr; after != first; b = after) {
        uint2 i, s;
        b->getindex(i, s);
        uint4 end = (uint4)i + s;
        after = b->next();
        while (after != first && b->sameatts(after)) {
            end += after->getsize();
            after = after->next();
        }
        // Only what lies in the range; an empty run inside it still writes its tags.
        uint4 lo = i > from ? i : from, hi = end < to ? end : to;
        if (lo > hi || (lo == hi && i != end))
            continue;
        const char *name = hname;
        uint2 size = hsize, style = hstyle;
        b->getatts(name, size, style);
        const char *link = b->getlinktext();
        bool href = (style & FA_LINK) != 0;
        if (link != nullptr)
            style &= ~FA_LINK;
        const HXColor *color = nullptr, *back = nullptr;
        b->getcolor(color);
        b->getbackcolor(back);
        int2 shift = 0;
        b->getshift(shift);
        if (shift != curshift && curshift != 0)
            out.append(curshift > 0 ? "</sub>" : "</sup>");
        if (style != curstyle)
            subtractstyles(curstyle, style, hstyle, out);
        bool change = !strequal(name, openname) || size != opensize
            || (color != nullptr && colordiff(color, opencolor))
            || (color == nullptr && opencolor != nullptr)
            || (back != nullptr && colordiff(back, openback))
            || (back == nullptr && openback != nullptr);
        if (change) {
            if (fontopen) {
                out.append("</font>");
                fontopen = false;
                openname = hname;
                opensize = hsize;
                opencolor = openback = nullptr;
            }
            bool newname = !strequal(name, hname);
            if (newname || size != hsize || color != nullptr || back != nullptr) {
                out.append("<font");
                if (newname)
                    out.appendparam("face", name != nullptr ? name : "");
                if (size != hsize) {
                    char digits[8];
                    snprintf(digits, sizeof digits, "%d", size);
                    out.appendparam("size", digits);
                }
                if (color != nullptr)
                    appendcolor(out, "color", color);
                if (back != nullptr)
                    appendcolor(out, "bgcolor", back);
                out.append(">");
                fontopen = true;
                openname = name;
                opensize = size;
                opencolor = color;
                openback = back;
            }
        }
        if (style != curstyle) {
            addstyles(curstyle, style, hstyle, out);
            curstyle = style;
        }
        if (shift != curshift) {
            if (shift != 0)
                out.append(shift > 0 ? "<sub>" : "<sup>");
            curshift = shift;
        }
        if (link != nullptr) {
            out.append("<a");
            out.appendparam(href ? "href" : "name", link);
            out.append(">");
        }
        const char *source = b->getimagesource();
        if (source != nullptr) {
            out.append("<img");
            out.appendparam("src", source);
            out.append(">");
        } else {
            if (lo == from && lo < hi && text[lo] == ' ') {
                leadingspace = out.getlength();
                out.append(" ");
                lo++;
            }
            appendtext(text + lo, (uint2)(hi - lo), out);
        }
        if (link != nullptr)
            out.append("</a>");
    }
    if (curshift != 0)
        out.append(curshift > 0 ? "</sub>" : "</sup>");
    subtractstyles(curstyle, hstyle, hstyle, out);
    if (fontopen)
        out.append("</font>");
    // The reader drops a space that starts a paragraph unless a space is what it reads
    // next; as an entity it stays. What comes next is known only once it is written: a
    // tag or an entity of the next run, or the space of a run written without tags.
    if (leadingspace != NOSPACE && out.charat(leadingspace + 1) != ' ')
        out.replacechar(leadingspace, "&#32;");
}

void HXF_writehtml(HXTextHost *host, HXExecPoint &ep, HXParagraph *first, HXParagraph *last)
{
    HXF_writehtml(host, ep, first, 0, last, 0xFFFF);
}

void HXF_writehtml(HXTextHost *host, HXExecPoint &ep, HXParagraph *first, uint2 from,
                   HXParagraph *last, uint2 to)
{
    HXHtmlOut out;
    uint4 total = 0;
    for (HXParagraph *pg : HXDL_ring(first)) {
        total += pg->gettextsize();
        if (pg == last)
            break;
    }
    out.reserve(total * 2);
    for (HXParagraph *pg : HXDL_ring(first)) {
        if (pg != first)
            out.append("\n");
        out.append("<p>");
        pg->setparent(host);
        pg->open();
        paragraphhtml(pg, pg == first ? from : 0, pg == last ? to : 0xFFFF, out);
        pg->close();
        out.append("</p>");
        if (pg == last)
            break;
    }
    out.give(ep);
}
