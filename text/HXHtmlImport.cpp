// The htmlText reader: one pass over the input, collecting the characters of the current
// paragraph and turning tags into attributes through a stack of attribute bundles.
//
// The collected characters of a paragraph live in the reader's work buffer, which the
// paragraph is given (resettext) each time attributes are applied, and a copy of which it
// takes when the paragraph ends. A paragraph that reaches the length limit goes on in the
// next one. Style words combine nibble by nibble: a tag's weight or expand replaces the
// one in force, the other bits are OR-ed.
#include <cstring>
#include <vector>

#include "text/HXHtmlText.h"
#include "text/HXParagraph.h"
#include "text/HXTextAtts.h"
#include "text/HXTextHost.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "system/HXLimits.h"

// ISO 8859-1 codes 160-255 by their HTML 3.2 names; the writer uses it too.
extern const char *const HXhtmlentitynames[96];
const char *const HXhtmlentitynames[96] = {
    "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect",
    "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr",
    "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot",
    "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil",
    "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml",
    "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig",
    "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil",
    "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
    "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide",
    "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml",
};

bool lookuptag(const HTML_Tag *table, uint2 count, const char *name, uint2 &id)
{
    int low = 0, high = count - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = strcmp(name, table[mid].name);
        if (c == 0) {
            id = table[mid].id;
            return true;
        }
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return false;
}

// The entity table, sorted by name (byte order) on first use.
static HTML_Tag entities[100];
static uint2 nentities = 0;

static void makeentities()
{
    if (nentities != 0)
        return;
    static const HTML_Tag extra[] = { { "amp", '&' }, { "gt", '>' }, { "lt", '<' },
                                      { "quot", '"' } };
    for (uint2 i = 0; i < 96; i++)
        entities[nentities++] = { HXhtmlentitynames[i], (uint2)(160 + i) };
    for (const HTML_Tag &row : extra)
        entities[nentities++] = row;
    // Insertion sort: a hundred rows, once.
    for (uint2 i = 1; i < nentities; i++) {
        HTML_Tag row = entities[i];
        int j = i - 1;
        while (j >= 0 && strcmp(entities[j].name, row.name) > 0) {
            entities[j + 1] = entities[j];
            j--;
        }
        entities[j + 1] = row;
    }
}

// How a tag is handled.
enum Tag_kind {
    TK_PUSH,
    TK_PARAMS,      // font, a, img
    TK_BREAK,       // br, hr, li, dt, dd
    TK_HEADING,     // h1-h6, blockquote: a break with an empty paragraph, then a push
    TK_P,
    TK_PRE,
    TK_TITLE,
    TK_IGNORE
};

enum {
    TAG_A = 1,
    TAG_FONT,
    TAG_IMG,
    TAG_GROUP,      // "group" and "link"
    TAG_OTHER = 10  // ids from here are the rows' own
};

struct Tag_row {
    const char *name;
    uint2 id;
    Tag_kind kind;
    const char *font;
    uint2 size;
    uint2 style;
    int2 shift;
};

// Sorted by name. Ids: the four named above, then the row's index + TAG_OTHER. A style
// gives only the nibbles it means (bold is weight 7 alone), so that nesting bold and
// condensed keeps both.
static const Tag_row tagrows[] = {
    { "a", TAG_A, TK_PARAMS, nullptr, 0, 0, 0 },
    { "address", 0, TK_PUSH, nullptr, 0, FA_ITALIC, 0 },
    { "b", 0, TK_PUSH, nullptr, 0, FA_WEIGHT_BOLD, 0 },
    { "big", 0, TK_PUSH, nullptr, 18, 0, 0 },
    { "blockquote", 0, TK_HEADING, nullptr, 0, 0, 0 },
    { "body", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "box", 0, TK_PUSH, nullptr, 0, FA_BOX, 0 },
    { "br", 0, TK_BREAK, nullptr, 0, 0, 0 },
    { "caption", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "cite", 0, TK_PUSH, nullptr, 0, FA_ITALIC, 0 },
    { "code", 0, TK_PUSH, "courier", 0, 0, 0 },
    { "condensed", 0, TK_PUSH, nullptr, 0, 0x30, 0 },
    { "dd", 0, TK_BREAK, nullptr, 0, 0, 0 },
    { "dfn", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "dir", 0, TK_IGNORE, nullptr, 0, 0, 0 },
    { "dl", 0, TK_IGNORE, nullptr, 0, 0, 0 },
    { "dt", 0, TK_BREAK, nullptr, 0, 0, 0 },
    { "em", 0, TK_PUSH, nullptr, 0, FA_ITALIC, 0 },
    { "expanded", 0, TK_PUSH, nullptr, 0, 0x70, 0 },
    { "font", TAG_FONT, TK_PARAMS, nullptr, 0, 0, 0 },
    { "group", TAG_GROUP, TK_PUSH, nullptr, 0, 0, 0 },
    { "h1", 0, TK_HEADING, nullptr, 34, FA_WEIGHT_BOLD, 0 },
    { "h2", 0, TK_HEADING, nullptr, 24, FA_WEIGHT_BOLD, 0 },
    { "h3", 0, TK_HEADING, nullptr, 18, FA_WEIGHT_BOLD, 0 },
    { "h4", 0, TK_HEADING, nullptr, 14, FA_WEIGHT_BOLD, 0 },
    { "h5", 0, TK_HEADING, nullptr, 12, FA_ITALIC | FA_WEIGHT_BOLD, 0 },
    { "h6", 0, TK_HEADING, nullptr, 10, FA_WEIGHT_BOLD, 0 },
    { "head", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "hr", 0, TK_BREAK, nullptr, 0, 0, 0 },
    { "html", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "i", 0, TK_PUSH, nullptr, 0, FA_ITALIC, 0 },
    { "img", TAG_IMG, TK_PARAMS, nullptr, 0, 0, 0 },
    { "kbd", 0, TK_PUSH, "courier", 0, 0, 0 },
    { "key", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "li", 0, TK_BREAK, nullptr, 0, 0, 0 },
    { "link", TAG_GROUP, TK_PUSH, nullptr, 0, 0, 0 },
    { "menu", 0, TK_IGNORE, nullptr, 0, 0, 0 },
    { "ol", 0, TK_IGNORE, nullptr, 0, 0, 0 },
    { "p", 0, TK_P, nullptr, 0, 0, 0 },
    { "pre", 0, TK_PRE, nullptr, 0, 0, 0 },
    { "samp", 0, TK_PUSH, "courier", 0, 0, 0 },
    { "small", 0, TK_PUSH, nullptr, 10, 0, 0 },
    { "strike", 0, TK_PUSH, nullptr, 0, FA_STRIKEOUT, 0 },
    { "strong", 0, TK_PUSH, nullptr, 0, FA_WEIGHT_BOLD, 0 },
    { "sub", 0, TK_PUSH, nullptr, 0, 0, 4 },
    { "sup", 0, TK_PUSH, nullptr, 0, 0, -4 },
    { "table", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "td", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "th", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "threedbox", 0, TK_PUSH, nullptr, 0, FA_3D_BOX, 0 },
    { "title", 0, TK_TITLE, nullptr, 0, 0, 0 },
    { "tr", 0, TK_PUSH, nullptr, 0, 0, 0 },
    { "tt", 0, TK_PUSH, "courier", 0, 0, 0 },
    { "u", 0, TK_PUSH, nullptr, 0, FA_UNDERLINE, 0 },
    { "ul", 0, TK_IGNORE, nullptr, 0, 0, 0 },
    { "var", 0, TK_PUSH, nullptr, 0, FA_ITALIC, 0 },
};
static const uint2 NTAGS = sizeof(tagrows) / sizeof(tagrows[0]);
static_assert(NTAGS == 56, "56 tags");

// The tag table in lookuptag's form: the id is the row index.
static HTML_Tag tagtable[NTAGS];

static uint2 tagid(uint2 row)
{
    return tagrows[row].id != 0 ? tagrows[row].id : (uint2)(TAG_OTHER + row);
}

struct Att_Bundle {
    const char *fontname;       // not NUL-terminated; fontlength 0: none
    uint2 fontlength;
    uint2 size;
    uint2 style;
    int2 shift;
    HXColor color;
    bool hascolor;
    HXColor backcolor;
    bool hasbackcolor;
};

struct Att_Stack {
    Att_Bundle current;
    Att_Bundle tagatts;
    uint2 id;
};

// Combines a tag's style into the one in force: a weight or expand the tag gives replaces
// the one in force, every other bit is added.
static uint2 mergestyle(uint2 current, uint2 tag)
{
    uint2 result = current | (tag & ~(FA_WEIGHT | FA_EXPAND));
    if (tag & FA_WEIGHT)
        result = (result & ~FA_WEIGHT) | (tag & FA_WEIGHT);
    if (tag & FA_EXPAND)
        result = (result & ~FA_EXPAND) | (tag & FA_EXPAND);
    return result;
}

// A style word to apply: a nibble that no tag set reads as the plain one.
static uint2 fillstyle(uint2 style)
{
    if ((style & FA_WEIGHT) == 0)
        style |= FA_WEIGHT_MEDIUM;
    if ((style & FA_EXPAND) == 0)
        style |= FA_EXPAND_NORMAL << 4;
    return style;
}

static bool isblank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

namespace {

class HtmlReader {
    HXTextHost *host;
    const char *input;
    const char *p;
    const char *end;
    HXParagraph *list = nullptr;
    HXParagraph *pg = nullptr;
    char *buffer = nullptr;     // the current paragraph's characters, NUL-terminated
    uint2 length = 0;
    uint2 startpos = 0;
    Att_Bundle applied;
    Att_Stack stack[HX_HTML_DEPTH + 1];
    uint2 top = 0;
    bool pre = false;
    bool brspace = false;       // a line break became a space in this paragraph
    char *pendinglink = nullptr;
    char *pendingimage = nullptr;
    std::vector<char *> faces;  // font names with entities, decoded

public:
    char *title = nullptr;

    HtmlReader(HXTextHost *h, const HXString &html)
        : host(h), input(html.getstring()), p(html.getstring()),
          end(html.getstring() + html.getlength())
    {
        memset(&applied, 0, sizeof applied);
        memset(stack, 0, sizeof stack);
        buffer = new char[HX_PARAGRAPH_MAX + 1];
        buffer[0] = '\0';
        newparagraph();
    }
    ~HtmlReader()
    {
        delete[] buffer;
        delete[] pendinglink;
        delete[] pendingimage;
        delete[] title;
        for (char *face : faces)
            delete[] face;
    }

    HXParagraph *read();

private:
    void newparagraph()
    {
        pg = new HXParagraph;
        pg->setparent(host);
        pg->appendto(list);
    }
    void store(char c);
    void flush();
    void endparagraph();
    void computeatts(uint2 id, const Att_Bundle &tagatts, bool closing);
    void readentity();
    void readtag();
    void paragraphbreak(bool heading, uint2 id, const Att_Bundle &tagatts, bool closing);
    void readparams(uint2 id, const char *params, const char *paramsend, Att_Bundle &b);
    void droplink()
    {
        delete[] pendinglink;
        pendinglink = nullptr;
    }
};

}   // namespace

void HtmlReader::store(char c)
{
    if (length == HX_PARAGRAPH_MAX) {
        // A paragraph is full: the text goes on in a new one with the same attributes.
        flush();
        endparagraph();
        newparagraph();
    }
    buffer[length++] = c == '\0' ? ' ' : c;
    buffer[length] = '\0';
}

// Gives the characters collected since startpos the attributes in force. The runs are
// joined once, when the paragraph ends: joining them at every run made an import
// quadratic in its runs.
void HtmlReader::flush()
{
    if (startpos >= length)
        return;
    pg->resettext(buffer, length + 1);
    auto set = [this](Properties which, const char *value, uint2 size, uint2 style,
                      const HXColor *color, int2 shift) {
        pg->setatts(startpos, length, which, value, size, style, color, nullptr, shift, false);
    };
    const Att_Bundle &cur = stack[top].current;
    // Going back to the field's font takes away the run's size and style with its name:
    // those still in force are given again, though they did not change.
    bool fieldfont = false;
    if (cur.fontlength != applied.fontlength
        || (cur.fontlength != 0 && memcmp(cur.fontname, applied.fontname, cur.fontlength) != 0)) {
        char name[257];
        uint2 n = cur.fontlength < 256 ? cur.fontlength : 256;
        if (n > 0)
            memcpy(name, cur.fontname, n);
        name[n] = '\0';
        set(P_TEXT_FONT, name, 0, 0, nullptr, 0);
        fieldfont = n == 0;
    }
    if (cur.size != applied.size || (fieldfont && cur.size != 0))
        set(P_TEXT_SIZE, nullptr, cur.size, 0, nullptr, 0);
    if (cur.style != applied.style || (fieldfont && cur.style != 0))
        set(P_TEXT_STYLE, nullptr, 0, fillstyle(cur.style), nullptr, 0);
    if (cur.shift != applied.shift)
        set(P_TEXT_SHIFT, nullptr, 0, 0, nullptr, cur.shift);
    if (applied.hascolor && !cur.hascolor)
        set(P_FORE_COLOR, nullptr, 0, 0, nullptr, 0);
    else if (cur.hascolor && (!applied.hascolor || colordiff(&cur.color, &applied.color)))
        set(P_FORE_COLOR, nullptr, 0, 0, &cur.color, 0);
    if (applied.hasbackcolor && !cur.hasbackcolor)
        set(P_BACK_COLOR, nullptr, 0, 0, nullptr, 0);
    else if (cur.hasbackcolor
             && (!applied.hasbackcolor || colordiff(&cur.backcolor, &applied.backcolor)))
        set(P_BACK_COLOR, nullptr, 0, 0, &cur.backcolor, 0);
    if (pendingimage != nullptr) {
        set(P_IMAGE_SOURCE, pendingimage, 0, 0, nullptr, 0);
        delete[] pendingimage;
        pendingimage = nullptr;
    }
    if (pendinglink != nullptr) {
        set(P_LINK_TEXT, pendinglink, 0, 0, nullptr, 0);
        if (*pendinglink != '\0')
            pendinglink[0] = '\0';   // the next characters get the link text cleared
        else
            droplink();
    }
    applied = cur;
    startpos = length;
}

// The current paragraph takes a copy of the collected characters; collection restarts.
void HtmlReader::endparagraph()
{
    char *copy = new char[length + 1];
    memcpy(copy, buffer, length + 1);
    pg->resettext(copy, length + 1);
    pg->defrag();
    pg->retab();    // runs made before a later tab learn of it
    length = 0;
    buffer[0] = '\0';
    startpos = 0;
    memset(&applied, 0, sizeof applied);
}

// Adds a tag's attributes to those in force below it.
static void mergeatts(Att_Bundle &c, const Att_Bundle &tagatts)
{
    if (tagatts.fontlength != 0) {
        c.fontname = tagatts.fontname;
        c.fontlength = tagatts.fontlength;
    }
    if (tagatts.size != 0)
        c.size = tagatts.size;
    c.style = mergestyle(c.style, tagatts.style);
    c.shift |= tagatts.shift;
    if (tagatts.hascolor) {
        c.color = tagatts.color;
        c.hascolor = true;
    }
    if (tagatts.hasbackcolor) {
        c.backcolor = tagatts.backcolor;
        c.hasbackcolor = true;
    }
}

void HtmlReader::computeatts(uint2 id, const Att_Bundle &tagatts, bool closing)
{
    if (!closing) {
        if (top == HX_HTML_DEPTH)
            return;
        Att_Stack &level = stack[top + 1];
        level.current = stack[top].current;
        level.tagatts = tagatts;
        level.id = id;
        mergeatts(level.current, tagatts);
        top++;
        return;
    }
    uint2 found = top;
    while (found > 0 && stack[found].id != id)
        found--;
    if (found == 0)
        return;
    // The levels above the one closed are made again from what is in force below them
    // and their own tags: taking away only what the closed tag gave would leave its font
    // name in force, and take away a size, colour or style that a tag still open gives
    // as well. So "<font face=x>a<b>b</font>c</b>" leaves c bold in the field's font, and
    // "<b>a<u>b</b>c</u>" leaves c only underlined.
    for (uint2 i = found; i < top; i++) {
        stack[i] = stack[i + 1];
        stack[i].current = stack[i - 1].current;
        mergeatts(stack[i].current, stack[i].tagatts);
    }
    top--;
}

void HtmlReader::readentity()
{
    // p is at "&", not followed by white space.
    const char *start = p + 1;
    const char *semi = start;
    while (semi < end && *semi != ';')
        semi++;
    uint4 n = (uint4)(semi - start);
    const char *after = semi < end ? semi + 1 : end;
    char name[HX_HTML_NAME_MAX + 1];
    bool fits = n <= HX_HTML_NAME_MAX;
    if (fits) {
        memcpy(name, start, n);
        name[n] = '\0';
    }
    if (n > 0 && *start == '#') {
        uint2 code;
        if (fits && HXU_stoui2(HXString(start + 1, n - 1), code) && n > 1) {
            if (code <= 255) {
                char c = (char)code;
                IO_iso_to_mac(&c, 1);
                store(c);
                p = after;
                return;
            }
            // No character of the table: the entity stays as typed.
            store('&');
            p = start;
            return;
        }
        store('&');
        store('#');
        p = start + 1;
        return;
    }
    makeentities();
    uint2 code;
    if (fits && n > 0 && lookuptag(entities, nentities, name, code)) {
        char c = (char)code;
        IO_iso_to_mac(&c, 1);
        store(c);
        p = after;
        return;
    }
    store('&');
    p = start;
}

// A parameter value with its entities decoded, as a new[] string.
static char *decodevalue(const char *s, uint4 n)
{
    char *v = new char[n + 1];
    uint4 k = 0;
    for (uint4 i = 0; i < n; i++) {
        if (s[i] == '&') {
            uint4 j = i + 1;
            while (j < n && j - i <= HX_HTML_NAME_MAX && s[j] != ';')
                j++;
            if (j < n && s[j] == ';' && j > i + 1) {
                char name[HX_HTML_NAME_MAX + 1];
                uint4 l = j - i - 1;
                memcpy(name, s + i + 1, l);
                name[l] = '\0';
                uint2 code;
                bool found = false;
                if (name[0] == '#')
                    found = HXU_stoui2(HXString(name + 1, l - 1), code) && l > 1 && code <= 255;
                else {
                    makeentities();
                    found = lookuptag(entities, nentities, name, code);
                }
                if (found) {
                    char c = (char)code;
                    IO_iso_to_mac(&c, 1);
                    v[k++] = c == '\0' ? ' ' : c;
                    i = j;
                    continue;
                }
            }
        }
        v[k++] = s[i] == '\0' ? ' ' : s[i];
    }
    v[k] = '\0';
    return v;
}

void HtmlReader::readparams(uint2 id, const char *params, const char *paramsend,
                            Att_Bundle &b)
{
    const char *q = params;
    while (q < paramsend) {
        const char *eq = q;
        while (eq < paramsend && *eq != '=')
            eq++;
        if (eq >= paramsend)
            break;
        const char *nstart = q;
        while (nstart < eq && isblank(*nstart))
            nstart++;
        const char *nend = eq;
        while (nend > nstart && isblank(nend[-1]))
            nend--;
        HXString pname(nstart, (uint4)(nend - nstart));
        const char *v = eq + 1;
        bool quoted = v < paramsend && *v == '"';
        if (quoted)
            v++;
        const char *vend = v;
        while (vend < paramsend && *vend != '"' && (quoted || !isblank(*vend)))
            vend++;
        uint4 vlength = (uint4)(vend - v);
        q = vend;
        while (q < paramsend && (isblank(*q) || *q == '"'))
            q++;
        if (id == TAG_FONT && pname == HXString("face")) {
            const char *comma = (const char *)memchr(v, ',', vlength);
            uint4 l = vlength;
            if (comma != nullptr) {
                l = (uint4)(comma - v);
                // A name ending in ",w" keeps the two characters.
                if (comma + 2 == v + vlength && (comma[1] == 'w' || comma[1] == 'W'))
                    l = vlength;
            }
            if (memchr(v, '&', l) != nullptr) {
                // Decoded, the name is kept until the end of the reading: the levels of
                // the stack point at it.
                faces.push_back(decodevalue(v, l));
                b.fontname = faces.back();
                l = (uint4)strlen(b.fontname);
            } else
                b.fontname = v;
            b.fontlength = l > 0xFFFF ? 0xFFFF : (uint2)l;
        } else if (id == TAG_FONT && pname == HXString("size")) {
            const char *d = v;
            const char *dend = v + vlength;
            bool relative = d < dend && (*d == '+' || *d == '-');
            bool negative = d < dend && *d == '-';
            if (relative)
                d++;
            int4 n = 0;
            while (d < dend && *d >= '0' && *d <= '9' && n < 100000)
                n = n * 10 + (*d++ - '0');
            if (negative)
                n = -n;
            if (relative)
                n += 4;
            static const uint2 sizes[] = { 8, 10, 12, 14, 17, 20, 25 };
            if (n == 0)
                b.size = 14;
            else if (n >= 1 && n <= 7)
                b.size = sizes[n - 1];
            else if (n < 0)
                b.size = sizes[0];  // a relative size below the table: the smallest
            else
                b.size = n > 0xFFFF ? 0xFFFF : (uint2)n;
        } else if (id == TAG_FONT
                   && (pname == HXString("color") || pname == HXString("bgcolor"))) {
            bool back = pname == HXString("bgcolor");
            HXColor c;
            memset(&c, 0, sizeof c);
            if (HXscreen != nullptr && HXscreen->parsecolor(HXString(v, vlength), &c, nullptr)) {
                (back ? b.backcolor : b.color) = c;
                (back ? b.hasbackcolor : b.hascolor) = true;
            }
        } else if (id == TAG_A && (pname == HXString("href") || pname == HXString("name"))) {
            droplink();
            pendinglink = decodevalue(v, vlength);
            if (pname == HXString("href"))
                b.style = FA_LINK;
        } else if (id == TAG_IMG && pname == HXString("src")) {
            delete[] pendingimage;
            pendingimage = decodevalue(v, vlength);
        }
    }
}

void HtmlReader::paragraphbreak(bool heading, uint2 id, const Att_Bundle &tagatts,
                                bool closing)
{
    if (brspace && length > 0 && buffer[length - 1] == ' ') {
        buffer[--length] = '\0';
        if (startpos > length)
            startpos = length;
    }
    flush();
    endparagraph();
    if (heading)
        newparagraph();
    newparagraph();
    droplink();
    brspace = false;
    if (heading)
        computeatts(id, tagatts, closing);
}

void HtmlReader::readtag()
{
    // p is at "<", not followed by white space.
    if (p + 1 < end && p[1] == '!') {
        const char *gt = (const char *)memchr(p, '>', end - p);
        p = gt != nullptr ? gt + 1 : end;
        return;
    }
    const char *tagstart = p;
    const char *q = p + 1;
    bool closing = q < end && *q == '/';
    if (closing)
        q++;
    const char *nstart = q;
    while (q < end && *q != '>' && !isblank(*q))
        q++;
    char name[HX_HTML_NAME_MAX + 1];
    uint4 n = (uint4)(q - nstart);
    if (n > HX_HTML_NAME_MAX)
        n = HX_HTML_NAME_MAX;
    for (uint4 i = 0; i < n; i++) {
        char c = nstart[i];
        name[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
    }
    name[n] = '\0';
    const char *params = q;
    const char *gt = (const char *)memchr(q, '>', end - q);
    if (gt == nullptr) {
        p = end;    // an unterminated tag drops the rest
        return;
    }
    p = gt + 1;
    if (tagtable[0].name == nullptr)
        for (uint2 i = 0; i < NTAGS; i++)
            tagtable[i] = { tagrows[i].name, i };
    uint2 row;
    if (!lookuptag(tagtable, NTAGS, name, row))
        return;
    const Tag_row &t = tagrows[row];
    uint2 id = tagid(row);
    Att_Bundle tagatts;
    memset(&tagatts, 0, sizeof tagatts);
    if (t.font != nullptr) {
        tagatts.fontname = t.font;
        tagatts.fontlength = (uint2)strlen(t.font);
    }
    tagatts.size = t.size;
    tagatts.style = t.style;
    tagatts.shift = t.shift;
    switch (t.kind) {
    case TK_PUSH:
        flush();
        computeatts(id, tagatts, closing);
        break;
    case TK_PARAMS:
        flush();
        if (closing) {
            computeatts(id, tagatts, true);
            break;
        }
        if (id == TAG_A && params == gt)
            tagatts.style = FA_LINK;
        readparams(id, params, gt, tagatts);
        if (id == TAG_IMG) {
            if (pendingimage == nullptr)
                break;
            store(' ');
            computeatts(id, tagatts, false);
            flush();
            droplink();
            computeatts(id, tagatts, true);
            break;
        }
        computeatts(id, tagatts, false);
        break;
    case TK_BREAK:
    case TK_HEADING:
        // A heading (and any closing tag) breaks only after characters.
        if ((!closing && t.kind == TK_BREAK) || length > 0)
            paragraphbreak(t.kind == TK_HEADING, id, tagatts, closing);
        else if (t.kind == TK_HEADING)
            computeatts(id, tagatts, closing);
        break;
    case TK_P:
        if (closing) {
            const char *lt = (const char *)memchr(p, '<', end - p);
            p = lt != nullptr ? lt : end;
        } else if (tagstart != input || p - input != 3)
            paragraphbreak(false, id, tagatts, false);
        break;
    case TK_PRE:
        pre = !closing;
        break;
    case TK_TITLE:
        if (closing) {
            delete[] title;
            title = new char[length + 1];
            memcpy(title, buffer, length + 1);
            length = 0;
            buffer[0] = '\0';
            startpos = 0;
            // The paragraph forgets the runs it was given over the title's characters; it
            // must not keep the work buffer either, which stays the reader's.
            char *none = new char[1];
            none[0] = '\0';
            pg->resettext(none, 1);
            char *fresh = new char[1];
            fresh[0] = '\0';
            pg->settext(fresh, 1);      // frees none
            pg->resettext(buffer, 1);
            delete[] fresh;
            memset(&applied, 0, sizeof applied);
        }
        break;
    case TK_IGNORE:
        break;
    }
}

HXParagraph *HtmlReader::read()
{
    while (p < end) {
        char c = *p;
        if (c == '\r' || c == '\n') {
            p += (c == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
            if (pre) {
                flush();
                endparagraph();
                newparagraph();
            } else {
                if (length > 0 || (p < end && *p == ' '))
                    store(' ');
                brspace = true;
            }
            continue;
        }
        if (c == ' ' && !pre) {
            p++;
            if (length > 0 || (p < end && *p == ' '))
                store(' ');
            continue;
        }
        if (c == '&' && !(p + 1 < end && isblank(p[1])) && p + 1 < end) {
            readentity();
            continue;
        }
        if (c == '<' && p + 1 < end && !isblank(p[1])) {
            readtag();
            continue;
        }
        store(c);
        p++;
    }
    flush();
    endparagraph();
    HXParagraph *result = list;
    list = nullptr;
    return result;
}

HXParagraph *HXF_readhtml(HXTextHost *host, const HXString &html, char *&title)
{
    HtmlReader reader(host, html);
    HXParagraph *result = reader.read();
    title = reader.title;
    reader.title = nullptr;
    return result;
}
