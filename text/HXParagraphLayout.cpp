// A paragraph's display lines: flowing its runs into lines, and the geometry of the laid
// out text (heights, x of an index, cursor rectangles, dirty areas, page breaks).
#include "text/HXParagraph.h"

#include <cctype>
#include <cstring>

#include "text/HXLine.h"
#include "text/HXTextAtts.h"
#include "text/HXTextHost.h"
#include "foundation/HXGlobals.h"

namespace {

// The engine's text cursor is one pixel wide.
constexpr uint2 HX_TEXT_CURSOR_WIDTH = 1;

// Works in signed arithmetic, because margins wider than the field would wrap an unsigned result.
// A field of 4 with margins of 10 gives -6, returned as 1, as it is with no host.
uint2 wrapwidth(HXTextHost *host)
{
    int4 c = host != nullptr ? (int4)host->getfwidth() - host->getmarginwidth() : 0;
    return (uint2)(c > 1 ? c : 1);
}

// A fixedheight of 0 means that the line's own height counts.
uint2 lineheight(HXLine *l, uint2 fixedheight)
{
    return fixedheight != 0 ? fixedheight : l->getheight();
}

bool iswhite(char c)
{
    // The cast is needed because isspace is undefined for negative values, which a plain char
    // above 127 can be.
    return isspace((unsigned char)c) != 0;
}

} // namespace

// Builds the lines on demand when measure has recorded the layout without making any. The result
// is null when there are neither lines nor a recorded measurement.
HXLine *HXParagraph::getfirstline()
{
    if (lines == nullptr && measured != 0 && parent != nullptr) {
        const char *name;
        uint2 size, style;
        HXFontStruct *font = nullptr;
        parent->getfontatts(name, size, style, font);
        uint1 how = measured;
        // Cleared before laying out, since flow calls getfirstline itself and would otherwise come
        // back here without end.
        measured = 0;
        if (how == 1)
            flow(font);
        else
            noflow(font);
    }
    return static_cast<HXLine *>(lines);
}

// The room flow gives the first line: the wrap width less the layout indent, at least 1.
uint2 HXParagraph::firstroom(HXTextHost *host)
{
    int4 first = (int4)wrapwidth(host) - (host != nullptr ? host->getlayoutindent() : 0);
    return (uint2)(first > 1 ? first : 1);
}

// Tries to lay out a plain one-line paragraph by its sizes alone, with no HXLine made;
// getfirstline makes it later if needed. False means that nothing was recorded and the caller must
// run flow or noflow.
bool HXParagraph::measure(HXFontStruct *font, bool wrap, uint2 room)
{
    if (parent == nullptr || text == nullptr)
        return false;
    uint2 n = gettextlength();
    // Existing runs qualify only as a single block without attributes or tabs that spans the whole
    // text. Without blocks, a search for a tab is enough.
    if (blocks != nullptr) {
        if (blocks->next() != blocks || blocks->haveatts() || blocks->getflag(BF_HAS_TAB)
            || blocks->getindex() != 0 || blocks->getsize() != n)
            return false;
    } else if (memchr(text, '\t', n) != nullptr)
        return false;
    int4 w = HXF_textwidth(font, text, n);
    // Text exactly as wide as room still counts as fitting.
    if (wrap && w > room)
        return false;
    if (w > 0xFFFF)
        return false;
    int4 a = HXF_fontascent(font), d = HXF_fontdescent(font);
    a = a > 0 ? a : 0;
    d = d > 0 ? d : 0;
    // The ascent is kept in one byte and the height in two, so larger fonts take the full layout.
    if (a > 0xFF || a + d > 0xFFFF)
        return false;
    flowwidth = (uint2)w;
    flowascent = (uint1)a;
    flowlines = 1;
    flowheight = (uint2)(a + d);
    // The value also tells getfirstline how to build the line later: 1 runs flow, 2 runs noflow.
    measured = wrap ? 1 : 2;
    return true;
}

void HXParagraph::layout(HXFontStruct *font, bool wrap, uint2 room)
{
    if (lines == nullptr && measure(font, wrap, room))
        return;
    if (wrap)
        flow(font);
    else
        noflow(font);
}

void HXParagraph::keepflow()
{
    flowlines = linecount();
    flowheight = getheight(0);
}

// Fills a line with blocks until one does not fit or is broken, then starts the next. Finished
// breaks go into the existing lines in order while these last, and further lines are appended to
// the ring.
void HXParagraph::flow(HXFontStruct *font)
{
    gettext();
    if (blocks == nullptr)
        inittext();
    uint2 c = wrapwidth(parent);
    int4 indent = parent != nullptr ? parent->getlayoutindent() : 0;
    int4 first = (int4)c - indent;
    uint2 e = (uint2)(first > 1 ? first : 1);
    // May itself run a layout if the paragraph was only measured; the lines that makes are then
    // the ones reused below. The first block is therefore read after this call.
    HXLine *reuse = getfirstline();
    HXLine *l = new HXLine(this);
    HXBlock *b = blocks;
    do {
        b->reset();
        bool broken = false;
        bool fitted = l->appendblock(b, e, font, broken);
        if (fitted && !broken) {
            b = b->next();
            continue;
        }
        // On reuse, l hands over its breaks and serves again for the next line. Once appended, l
        // belongs to the ring and a new one is needed.
        if (reuse != nullptr) {
            reuse->takebreaks(l);
            reuse = reuse->next() == lines ? nullptr : reuse->next();
        } else {
            l->appendto(lines);
            l = new HXLine(this);
        }
        // After a break the rest of the text is in the following block; a block that did not fit
        // unbroken is tried again on the next line.
        if (broken)
            b = b->next();
        e = c;
    } while (b != blocks);
    // The last line is still pending in l here. It goes into the next old line, and old lines
    // after that one are surplus and deleted, or it joins the ring itself.
    if (reuse != nullptr) {
        reuse->takebreaks(l);
        delete l;
        while (reuse->next() != lines) {
            HXDLlist *old = reuse->next();
            old->remove(lines);
            delete old;
        }
    } else {
        l->appendto(lines);
        l->makedirty();
    }
    keepflow();
}

// Replaces whatever lines exist with a single line that holds all the blocks, whatever its width.
void HXParagraph::noflow(HXFontStruct *font)
{
    gettext();
    if (blocks == nullptr)
        inittext();
    clearzeros();
    defrag();
    uint2 oldwidth = 0;
    while (lines != nullptr && lines->next() != lines) {
        HXDLlist *l = lines->prev();
        l->remove(lines);
        delete l;
    }
    if (lines != nullptr) {
        // Read before the line is deleted, so that a narrower new line still repaints what the old
        // one covered: 400 before and 250 now leaves a dirty width of 400.
        oldwidth = getfirstline()->getwidth();
        HXDLlist *l = lines;
        l->remove(lines);
        delete l;
    }
    for (HXBlock *b : HXDL_ring(blocks))
        b->reset();
    HXLine *line = new HXLine(this);
    line->appendall(blocks, font);
    line->appendto(lines);
    line->makedirty();
    if (oldwidth > line->getwidth())
        line->setdirtywidth(oldwidth);
    keepflow();
}

HXLine *HXParagraph::indextoline(uint2 index)
{
    HXLine *first = getfirstline();
    if (first == nullptr)
        return nullptr;
    for (HXLine *l : HXDL_ring(first)) {
        uint2 i, s;
        l->getindex(i, s);
        if (index >= i && index < i + s)
            return l;
    }
    return first->prev();
}

// Answers from the measurement when no lines exist, without building them. A sum over 65535 is
// held there instead of wrapping.
uint2 HXParagraph::getheight(uint2 fixedheight)
{
    if (lines == nullptr)
        return measured != 0 ? getflowheight(fixedheight) : 0;
    uint4 h = 0;
    for (HXLine *l : HXDL_ring(getfirstline()))
        h += lineheight(l, fixedheight);
    return (uint2)(h > 0xFFFF ? 0xFFFF : h);
}

int4 HXParagraph::getwidth()
{
    int4 w;
    uint2 a, d;
    getmaxline(w, a, d);
    return w;
}

// The three maxima are taken separately, so ascent and descent may come from different lines and
// add up to more than any one line's height.
void HXParagraph::getmaxline(int4 &width, uint2 &ascent, uint2 &descent)
{
    width = ascent = descent = 0;
    if (lines == nullptr) {
        if (measured != 0) {
            width = flowwidth;
            ascent = flowascent;
            descent = (uint2)(flowheight - flowascent);
        }
        return;
    }
    for (HXLine *l : HXDL_ring(getfirstline())) {
        if (l->getwidth() > width)
            width = l->getwidth();
        if (l->getascent() > ascent)
            ascent = l->getascent();
        if (l->getdescent() > descent)
            descent = l->getdescent();
    }
}

uint2 HXParagraph::linecount()
{
    if (lines == nullptr)
        return measured != 0 ? flowlines : 0;
    uint2 n = 0;
    for ([[maybe_unused]] HXLine *l : HXDL_ring(getfirstline()))
        n++;
    return n;
}

// Returns a new[] copy that the caller must free with delete[]. The last character of every line
// but the final one is overwritten by a newline, so the length stays the same: "ab cd" broken
// after the blank becomes "ab\ncd".
char *HXParagraph::getformattedtext()
{
    const char *t = gettext();
    uint2 n = gettextlength();
    char *copy = new char[n + 1];
    memcpy(copy, t, n);
    copy[n] = '\0';
    HXLine *l = getfirstline();
    if (l == nullptr)
        return copy;
    while (l->next() != lines) {
        uint2 i, s;
        l->getindex(i, s);
        // An empty line has no last character; at index 0 it would write before the buffer.
        if (s > 0 && i + s <= n)
            copy[i + s - 1] = '\n';
        l = l->next();
    }
    return copy;
}

// The offset is negative when a centred or right-aligned line is wider than the field: 340 in 300
// gives -20 centred. The indent applies just to the first line in other alignments.
int4 HXParagraph::getlineoffset(HXLine *line, uint4 flags)
{
    int4 fieldwidth = wrapwidth(parent);
    switch (flags & F_ALIGNMENT) {
    case F_ALIGN_CENTER:
        return (fieldwidth - line->getwidth()) / 2;
    case F_ALIGN_RIGHT:
        return fieldwidth - line->getwidth();
    default:
        if (line == getfirstline() && parent != nullptr)
            return parent->getlayoutindent();
        return 0;
    }
}

int4 HXParagraph::getx(uint2 index, HXLine *line, HXFontStruct *font, uint4 flags)
{
    return getlineoffset(line, flags) + line->getcursorx(index, font);
}

void HXParagraph::indextoloc(uint2 index, uint4 flags, uint2 fixedheight, int4 &x, int4 &y,
                             HXFontStruct *font)
{
    x = 0;
    y = 1;
    HXLine *target = indextoline(index);
    if (target == nullptr)
        return;
    for (HXLine *l = getfirstline(); l != target; l = l->next())
        y += lineheight(l, fixedheight);
    x = getx(index, target, font, flags);
}

// Gives the bottom of the line that holds index. An index on a boundary counts for the earlier
// line here, whereas indextoline gives the later one.
int4 HXParagraph::getyextent(int4 index, uint2 fixedheight)
{
    int4 y = 1;
    for (HXLine *l : HXDL_ring(getfirstline())) {
        y += lineheight(l, fixedheight);
        uint2 i, s;
        l->getindex(i, s);
        if (i + s >= index)
            break;
    }
    return y;
}

// Widens minx and maxx by the part of the range in this paragraph, and is meant to be called on
// one paragraph after another with the same variables.
uint2 HXParagraph::getxextents(int4 &si, int4 &ei, int4 &minx, int4 &maxx,
                               HXFontStruct *font, uint4 flags)
{
    const char *t = gettext();
    for (HXLine *l : HXDL_ring(getfirstline())) {
        uint2 i, s;
        l->getindex(i, s);
        int4 lend = i + s;
        // The last line also accepts a start right at its end, a position no other line would
        // take.
        if (si < lend + (l->next() == lines ? 1 : 0) && ei > i) {
            // The line where the range starts sets both extents afresh; on later lines the range
            // begins at the line's left edge.
            if (si >= i && si <= lend) {
                int4 x = getx((uint2)si, l, font, flags);
                minx = maxx = x;
            } else {
                int4 x = getlineoffset(l, flags);
                if (x < minx)
                    minx = x;
            }
            int4 end = ei;
            // When the range runs on past this line, trailing white space does not count towards
            // its width.
            if (ei > lend) {
                end = lend;
                while (end > i && iswhite(t[end - 1]))
                    end--;
            }
            int4 x = getx((uint2)end, l, font, flags);
            if (x > maxx)
                maxx = x;
        }
    }
    uint2 size = gettextsize();
    // Makes the range relative to the next paragraph: 4 to 15 with a size of 10 becomes -6 to 5,
    // the negative start meaning that it began earlier.
    si -= size;
    ei -= size;
    return size;
}

HXCursorrect HXParagraph::getcursorrect(int4 index, uint4 flags, uint2 fixedheight,
                                        HXFontStruct *font)
{
    // A negative index asks for the focused position, or 0 if there is none.
    if (index < 0)
        index = focusedindex == HX_PG_NONE ? 0 : focusedindex;
    HXCursorrect r = { 0, 1, HX_TEXT_CURSOR_WIDTH, 0 };
    HXLine *l = getfirstline();
    if (l == nullptr)
        return r;
    int4 y = 1;
    while (true) {
        uint2 i, s;
        l->getindex(i, s);
        if (index < i + s || l->next() == lines)
            break;
        y += lineheight(l, fixedheight);
        l = l->next();
    }
    r.x = getx((uint2)index, l, font, flags);
    r.y = y;
    int4 h = lineheight(l, fixedheight) - 2;
    r.height = (uint2)(h > 0 ? h : 0);
    return r;
}

HXRectangle HXParagraph::getdirty(uint4 flags, uint2 fixedheight)
{
    HXRectangle r = { 0, 0, 0, 0 };
    int4 y = 0, top = -1, bottom = 0;
    int4 w = 0;
    for (HXLine *l : HXDL_ring(getfirstline())) {
        uint2 h = lineheight(l, fixedheight);
        if (l->getdirtywidth() != 0) {
            if (top < 0)
                top = y;
            bottom = y + h;
            int4 dw = l->getdirtywidth();
            if (l == getfirstline() && parent != nullptr)
                dw += parent->getlayoutindent();
            if (dw > w)
                w = dw;
        }
        y += h;
    }
    if (top < 0)
        return r;
    int4 fieldwidth = wrapwidth(parent);
    int4 x = 0;
    if ((flags & F_ALIGNMENT) == F_ALIGN_CENTER)
        x = (fieldwidth - w) / 2;
    else if ((flags & F_ALIGNMENT) == F_ALIGN_RIGHT)
        x = fieldwidth - w;
    // A line wider than a rectangle holds is repainted across the whole text area.
    if (w > 0xFFFF) {
        x = 0;
        w = 0xFFFF;
    }
    r = { (int2)x, (int2)top, (uint2)w, (uint2)(bottom - top) };
    return r;
}

void HXParagraph::clean()
{
    for (HXLine *l : HXDL_ring(getfirstline()))
        l->clean();
}

// Marks the lines from that of si to that of ei, both included. It builds none: a paragraph that
// was only measured has no lines to mark.
void HXParagraph::marklines(uint2 si, uint2 ei)
{
    if (lines == nullptr || si == HX_PG_NONE || ei == HX_PG_NONE)
        return;
    HXLine *from = indextoline(si);
    HXLine *to = indextoline(ei);
    HXLine *l = from;
    while (true) {
        l->makedirty();
        if (l == to || l->next() == lines)
            break;
        l = l->next();
    }
}

// Takes lines off the page's remaining height, starting at line, or at the first if it is null.
// False leaves line at the first that did not fit, to go on from with a new page: 25 left and
// lines of 10 take two and leave 5. True sets line to null, so another call would start over.
bool HXParagraph::pageheight(uint2 fixedheight, uint2 &remaining, HXLine *&line)
{
    if (line == nullptr)
        line = getfirstline();
    if (line == nullptr)
        return true;
    while (true) {
        uint2 h = lineheight(line, fixedheight);
        if (h > remaining)
            return false;
        remaining = (uint2)(remaining - h);
        if (line->next() == lines) {
            line = nullptr;
            return true;
        }
        line = line->next();
    }
}
