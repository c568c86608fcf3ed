// Text access over a ring of paragraphs.
#include "text/HXFieldText.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "text/HXHtmlText.h"
#include "text/HXParagraph.h"
#include "text/HXTextAtts.h"
#include "text/HXTextHost.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"

// Treats a ring of paragraphs as one text, with offsets that count a line break after each
// paragraph. The range operations first turn their offsets into a paragraph and positions relative
// to it through HXF_indextoparagraph, then walk the ring, taking each paragraph's size off the end
// until the range is used up. Lookups share a single anchor, so consecutive lookups in the same
// ring are cheap, while one in another ring replaces it. Replacing text or inserting HTML may
// change which paragraph is first, so those take the list by reference.
bool HXF_gettext(HXParagraph *list, HXExecPoint &ep)
{
    uint4 total = HXF_textsize(list);
    char *buffer = ep.getbuffer(total + 1);
    if (buffer == nullptr)
        return false;
    uint4 length = 0;
    for (HXParagraph *pg : HXDL_ring(list)) {
        // The break goes before each paragraph but the first, so the text ends without one: "ab"
        // and "cd" have sizes 3 and 3 but give the 5 characters of "ab\ncd".
        if (pg != list)
            buffer[length++] = '\n';
        uint2 n = pg->gettextlength();
        memcpy(buffer + length, pg->gettext(), n);
        length += n;
    }
    ep.setlength(length);
    return true;
}

uint4 HXF_textsize(HXParagraph *list)
{
    uint4 total = 0;
    if (list == nullptr)
        return 0;
    for (HXParagraph *pg : HXDL_ring(list))
        total += pg->gettextsize();
    return total;
}

namespace {

// The offset of the paragraph looked up last in its ring, so that the next lookup near it
// walks from there instead of from the first paragraph: typing, deleting and moving the
// caret cost what the paragraphs between cost, not the whole text before them. It holds
// while HXParagraph::moves stays as it was; the paragraph is HXParagraph::steady, whose
// own changes move nothing before it.
struct Anchor {
    const HXParagraph *list = nullptr;
    HXParagraph *pg = nullptr;
    uint4 start = 0;
    uint4 moves = 0;
};
Anchor anchor;

// Naming pg as the steady paragraph and noting the current moves count belong together, since
// haveanchor checks both before the stored start is used again.
void setanchor(HXParagraph *list, HXParagraph *pg, uint4 start)
{
    anchor.list = list;
    anchor.pg = pg;
    anchor.start = start;
    anchor.moves = HXParagraph::moves;
    HXParagraph::steady = pg;
}

bool haveanchor(const HXParagraph *list)
{
    return anchor.list == list && anchor.pg != nullptr && anchor.moves == HXParagraph::moves
           && HXParagraph::steady == anchor.pg;
}

// Adds up the sizes before pg. When pg is null or not in the ring, the walk stops after the last
// paragraph and gives the whole text's size.
uint4 walkstart(HXParagraph *list, HXParagraph *pg)
{
    uint4 offset = 0;
    for (HXParagraph *p = list; p != pg; p = p->next()) {
        offset += p->gettextsize();
        if (p->next() == list)
            break;
    }
    return offset;
}

} // namespace

// Changes si and ei from text offsets to offsets from the start of the returned paragraph. Only si
// is held within that paragraph; ei may reach past it, which callers use to walk on. With sizes 3
// and 4, si 4 and ei 6 give the second paragraph with 1 and 3.
HXParagraph *HXF_indextoparagraph(HXParagraph *list, int4 &si, int4 &ei)
{
    if (si < 0)
        si = 0;
    if (ei < si)
        ei = si;
#ifndef NDEBUG
    const int4 asked = si, askedend = ei;
#endif
    HXParagraph *pg = list;
    uint4 start = 0;
    if (haveanchor(list)) {
        pg = anchor.pg;
        start = anchor.start;
        // Back to the paragraph that holds si, then on as from the first.
        while ((uint4)si < start && pg != list) {
            pg = pg->prev();
            start -= pg->gettextsize();
        }
    }
    si -= (int4)start;
    ei -= (int4)start;
    // An si on the line break is still less than the size, so it stays in this paragraph. The last
    // paragraph takes whatever lies beyond it.
    while (si >= (int4)pg->gettextsize() && pg->next() != list) {
        si -= pg->gettextsize();
        ei -= pg->gettextsize();
        start += pg->gettextsize();
        pg = pg->next();
    }
    setanchor(list, pg, start);
#ifndef NDEBUG
    {
        // The anchor must lead where a walk from the first paragraph leads.
        int4 s = asked, e = askedend;
        HXParagraph *p = list;
        while (s >= (int4)p->gettextsize() && p->next() != list) {
            s -= p->gettextsize();
            e -= p->gettextsize();
            p = p->next();
        }
        assert(p == pg && s == si && e == ei);
    }
#endif
    // An offset past the end of the whole text becomes the end of the last paragraph's text.
    if (si > (int4)pg->gettextlength())
        si = pg->gettextlength();
    if (ei < si)
        ei = si;
    return pg;
}

// The offset at which pg starts in the whole text. With a valid anchor the search spreads from it;
// otherwise it walks from the first paragraph and leaves an anchor for the next call.
uint4 HXF_paragraphstart(HXParagraph *list, HXParagraph *pg)
{
    if (!haveanchor(list)) {
        uint4 offset = walkstart(list, pg);
        if (pg != nullptr)
            setanchor(list, pg, offset);
        return offset;
    }
    // Out from the anchor both ways at once, so the cost is the distance either way.
    HXParagraph *ahead = anchor.pg, *behind = anchor.pg;
    uint4 aheadstart = anchor.start, behindstart = anchor.start;
    bool forward = true, backward = true;
    uint4 offset = 0;
    bool found = false;
    while (forward || backward) {
        // Both positions are tested before either moves, and a direction is switched off only a
        // round after its last paragraph was tested, so no paragraph is skipped.
        if (ahead == pg || behind == pg) {
            offset = ahead == pg ? aheadstart : behindstart;
            found = true;
            break;
        }
        if (forward) {
            if (ahead->next() == list)
                forward = false;
            else {
                // A start leaves out the paragraph's own size, so going forward adds the size of
                // the paragraph being left, while going back subtracts that of the one reached.
                // From start 3 with sizes 3, 4 and 2, the neighbours start at 7 and 0.
                aheadstart += ahead->gettextsize();
                ahead = ahead->next();
            }
        }
        if (backward) {
            if (behind == list)
                backward = false;
            else {
                behind = behind->prev();
                behindstart -= behind->gettextsize();
            }
        }
    }
    if (!found)
        return walkstart(list, pg);    // not in the ring: the whole text's size
    assert(offset == walkstart(list, pg));
    setanchor(list, pg, offset);
    return offset;
}

// Counts from 1; a pg that is not in the ring gets the number of the last paragraph.
uint4 HXF_paragraphnumber(HXParagraph *list, HXParagraph *pg)
{
    uint4 n = 1;
    for (HXParagraph *p = list; p != pg && p->next() != list; p = p->next())
        n++;
    return n;
}

// Deletes si to ei, inserts s there and returns the caret's offset in the whole text. The gone
// callback hears of each following paragraph that is deleted or joined into p, while it can still
// be used.
int4 HXF_replacetext(HXParagraph *&list, int4 si, int4 ei, const HXString &s,
                     void (*gone)(HXParagraph *, void *), void *context)
{
    int4 total = (int4)HXF_textsize(list);
    if (ei > total - 1)
        ei = total - 1;     // the last paragraph has no line break to delete
    HXParagraph *p = HXF_indextoparagraph(list, si, ei);
    // Taken before any change; the edits below start inside p, so its start still holds for the
    // results.
    int4 start = (int4)HXF_paragraphstart(list, p);
    if (si != ei) {
        int4 size = p->gettextsize();
        // Reaching size means p's line break goes too. Deleting 1 to 7 of "ab", "cd", "ef" cuts p
        // to "a" and leaves 4; "cd" takes 3 of that and is removed whole, then 1 is cut from "ef"
        // and the join gives "af".
        if (ei >= size) {
            p->deletestring((uint2)si, p->gettextlength());
            int4 left = ei - size;
            while (p->next() != list) {
                HXParagraph *n = p->next();
                if (left >= (int4)n->gettextsize() && n->next() != list) {
                    left -= n->gettextsize();
                    n->remove(list);
                    if (gone != nullptr)
                        gone(n, context);
                    delete n;
                    continue;
                }
                uint2 cut = left < (int4)n->gettextlength() ? (uint2)left : n->gettextlength();
                n->deletestring(0, cut);
                // Called before the join, which takes n's text into p.
                if (gone != nullptr)
                    gone(n, context);
                p->join();
                break;
            }
        } else
            p->deletestring((uint2)si, (uint2)ei);
    }
    // The empty selection puts the caret where finsert is to insert.
    p->setselectionindex((uint2)si, (uint2)si);
    if (s.getlength() == 0)
        return start + si;
    // Noted before finsert, which may put new paragraphs between p and this one; it marks where
    // the search below ends.
    HXParagraph *after = p->next();
    if (!p->finsert(s))
        return start + si + (int4)s.getlength();
    // The paragraphs it made end where the one after p began; the focus is the one
    // selection among them.
    for (HXParagraph *pg = p;; pg = pg->next()) {
        if (pg->getstartindex() != HX_PG_NONE)
            return start + pg->getfocusindex();
        start += pg->gettextsize();
        if (pg->next() == after)
            break;
    }
    // No paragraph had a selection. By now start has passed the last inserted paragraph's line
    // break, so one less is the end of its text.
    return start - 1;
}

// One paragraph's answer to an attribute query, copied out of its runs (merging runs on
// close would free what the runs point at).
struct Rangeatts {
    const char *fontname;
    uint2 size;
    uint2 style;
    HXColor color;
    // Kept apart from the colour because all zeros is black, a real colour.
    bool hascolor;
    HXColor backcolor;
    bool hasbackcolor;
    int2 shift;
};

// Ignores case and treats a null name as equal to an empty one.
static bool samename(const char *a, const char *b)
{
    return strcasecmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// Returns a PM_ bit for each kind of attribute that differs. Text and background colour share
// PM_COLOR, so a difference in either marks both.
static uint2 differences(const Rangeatts &a, const Rangeatts &b)
{
    uint2 mixed = 0;
    if (!samename(a.fontname, b.fontname))
        mixed |= PM_FONT;
    if (a.size != b.size)
        mixed |= PM_SIZE;
    if (a.style != b.style)
        mixed |= PM_STYLE;
    if (a.hascolor != b.hascolor || (a.hascolor && colordiff(&a.color, &b.color)))
        mixed |= PM_COLOR;
    if (a.hasbackcolor != b.hasbackcolor
        || (a.hasbackcolor && colordiff(&a.backcolor, &b.backcolor)))
        mixed |= PM_COLOR;
    if (a.shift != b.shift)
        mixed |= PM_SHIFT;
    return mixed;
}

static bool istextattribute(Properties which)
{
    switch (which) {
    case P_FORE_COLOR:
    case P_BACK_COLOR:
    case P_TEXT_FONT:
    case P_TEXT_SIZE:
    case P_TEXT_STYLE:
    case P_TEXT_SHIFT:
        return true;
    default:
        return false;
    }
}

static void putcolor(HXExecPoint &ep, const HXColor &c)
{
    // Channels are 16 bits wide and shown as 8: 0xFFFF, 0x8000 and 0 give "255,128,0".
    char buffer[32];
    int n = snprintf(buffer, sizeof buffer, "%d,%d,%d", c.red >> 8, c.green >> 8, c.blue >> 8);
    ep.copysvalue(buffer, (uint4)n);
}

// Returns true when some text in the range has attributes of its own, with the answer or "mixed"
// in ep; ep stays empty if a colour was asked for and the first such paragraph has none. False
// with ES_NORMAL means the field's own attributes apply throughout; false with ES_ERROR means the
// property is no text attribute.
bool HXF_gettextatts(HXTextHost *host, HXParagraph *list, Properties which, int4 si,
                     int4 ei, HXExecPoint &ep, Exec_stat &status)
{
    status = ES_NORMAL;
    ep.clear();
    if (!istextattribute(which)) {
        HXeerror->add(EE_FIELD_BADTEXTATTS, 0, 0);
        status = ES_ERROR;
        return false;
    }
    Rangeatts defaults;
    memset(&defaults, 0, sizeof defaults);
    HXFontStruct *font;
    defaults.fontname = "";
    defaults.style = FA_DEFAULT_STYLE;
    if (host != nullptr)
        host->getfontatts(defaults.fontname, defaults.size, defaults.style, font);
    Rangeatts kept = defaults;
    bool first = false;
    bool plainbefore = false;   // a paragraph without attributes came first
    uint2 mixed = 0;
    HXParagraph *pg = HXF_indextoparagraph(list, si, ei);
    while (true) {
        // A run's font name, size and style are there only while it is open.
        pg->open();
        // Starting from the defaults leaves the field's value in whatever getatts does not set.
        Rangeatts r = defaults;
        const HXColor *c = nullptr, *b = nullptr;
        uint2 m = 0;
        // getatts takes 16-bit offsets, so an end further on in the text is capped.
        bool has = pg->getatts((uint2)si, (uint2)(ei < 0xFFFF ? ei : 0xFFFF), r.fontname,
                               r.size, r.style, c, b, r.shift, m);
        // The colours are copied before the close below, as c and b point into the runs.
        if (c != nullptr) {
            r.color = *c;
            r.hascolor = true;
        }
        if (b != nullptr) {
            r.backcolor = *b;
            r.hasbackcolor = true;
        }
        if (has) {
            if (!first) {
                kept = r;
                first = true;
                // Text in the field's own font before it differs as much as text after.
                if (plainbefore)
                    mixed |= differences(defaults, kept);
            } else
                mixed |= differences(r, kept);
            // Differences among the runs inside this one paragraph.
            mixed |= m;
        } else if (first)
            mixed |= differences(defaults, kept);
        else
            plainbefore = true;
        int4 size = pg->gettextsize();
        pg->close();
        // The next paragraph is read from its start with what remains: an ei of 5 after "ab"
        // leaves 2. Nothing left means the range ended here, at the latest on the line break.
        ei -= size;
        si = 0;
        pg = pg->next();
        if (ei <= 0 || pg == list)
            break;
    }
    if (!first)
        return false;
    static const struct {
        Properties which;
        uint2 bit;
    } marks[] = { { P_FORE_COLOR, PM_COLOR }, { P_BACK_COLOR, PM_COLOR },
                  { P_TEXT_FONT, PM_FONT },   { P_TEXT_SIZE, PM_SIZE },
                  { P_TEXT_STYLE, PM_STYLE }, { P_TEXT_SHIFT, PM_SHIFT } };
    // Only the asked attribute's bit counts, so text that varies in style still gives a plain
    // answer for its size.
    for (const auto &row : marks)
        if (row.which == which && (mixed & row.bit)) {
            ep.setsvalue("mixed");
            return true;
        }
    switch (which) {
    case P_FORE_COLOR:
        if (kept.hascolor)
            putcolor(ep, kept.color);
        break;
    case P_BACK_COLOR:
        if (kept.hasbackcolor)
            putcolor(ep, kept.backcolor);
        break;
    case P_TEXT_SHIFT:
        ep.setnvalue((int4)kept.shift);
        break;
    default:
        HXF_unparsetextatts(which, ep, 0, kept.fontname, 0, kept.size, kept.style);
        break;
    }
    return true;
}

// Parses value once, then applies it paragraph by paragraph. A value that does not parse returns
// before any paragraph is touched. reflow is set for changes that can alter the layout (font,
// shift, image), not for colours, links or visited marks.
Exec_stat HXF_settextatts(HXTextHost *host, HXParagraph *list, Properties which,
                          const HXString &value, int4 si, int4 ei, bool &reflow)
{
    HXColor color;
    memset(&color, 0, sizeof color);
    const HXColor *cptr = nullptr;
    char *colorname = nullptr;
    char *fontname = nullptr;
    char *text = nullptr;
    uint2 size = 0, style = 0;
    int2 shift = 0;
    Boolean visited = false;
    reflow = false;
    switch (which) {
    case P_FORE_COLOR:
    case P_BACK_COLOR:
        if (value.getlength() > 0) {
            if (HXscreen == nullptr || !HXscreen->parsecolor(value, &color, &colorname)) {
                HXeerror->add(EE_PROPERTY_BADCOLOR, 0, 0, value);
                return ES_ERROR;
            }
            color.flags = HX_DO_RGB;
            // An empty value skips this, so cptr stays null and setatts is given no colour.
            cptr = &color;
        }
        break;
    case P_TEXT_FONT:
    case P_TEXT_SIZE:
    case P_TEXT_STYLE: {
        uint4 flags = 0;
        uint2 height = 0;
        if (!HXF_parsetextatts(which, value, flags, fontname, height, size, style)) {
            delete[] fontname;
            return ES_ERROR;
        }
        reflow = true;
        break;
    }
    case P_TEXT_SHIFT:
        if (!HXU_stoi2(value, shift)) {
            HXeerror->add(EE_FIELD_SHIFTNAN, 0, 0, value);
            return ES_ERROR;
        }
        reflow = true;
        break;
    case P_VISITED:
        if (!HXU_stob(value, visited)) {
            HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
            return ES_ERROR;
        }
        break;
    case P_LINK_TEXT:
        text = value.clone();
        break;
    case P_IMAGE_SOURCE:
        if (si >= ei)
            return ES_NORMAL;
        // An image source applies to the single character at si; an empty range has none and has
        // already returned.
        ei = si + 1;
        text = value.clone();
        reflow = true;
        break;
    default:
        HXeerror->add(EE_FIELD_BADTEXTATTS, 0, 0);
        return ES_ERROR;
    }
    HXParagraph *pg = HXF_indextoparagraph(list, si, ei);
    while (true) {
        pg->setparent(host);
        int4 size16 = pg->gettextsize();
        // One less than the size is the text length, so the line break gets no attributes. For
        // "ab" and a range of 1 to 5, end is 2 and the next paragraph is left with 2.
        uint2 end = (uint2)(ei < size16 - 1 ? ei : size16 - 1);
        // Only the paragraph that holds si is marked, however far ei reaches.
        if (which == P_VISITED) {
            pg->setvisited((uint2)si, end, visited);
            break;
        }
        const char *v = which == P_TEXT_FONT ? fontname : text;
        pg->setatts((uint2)si, end, which, v, size, style, cptr, colorname, shift);
        ei -= size16;
        si = 0;
        pg = pg->next();
        if (ei <= 0 || pg == list)
            break;
    }
    // These strings serve every paragraph in the loop and end here, so setatts must not keep the
    // pointers it was given.
    delete[] fontname;
    delete[] text;
    delete[] colorname;
    return ES_NORMAL;
}

void HXF_gethtmlrange(HXTextHost *host, HXParagraph *list, int4 si, int4 ei, HXExecPoint &ep)
{
    // The range is written where it lies: splitting the paragraphs at its ends would
    // change the lines of a field on show.
    HXParagraph *p = HXF_indextoparagraph(list, si, ei);
    HXParagraph *q = p;
    int4 e = ei;
    // An end equal to the text length stays in q, while one past the line break moves on: after
    // "ab", 3 becomes 0 in the next paragraph and 5 becomes 2.
    while (e > (int4)q->gettextlength() && q->next() != list) {
        e -= q->gettextsize();
        q = q->next();
    }
    if (e > (int4)q->gettextlength())
        e = q->gettextlength();
    HXF_writehtml(host, ep, p, (uint2)si, q, (uint2)e);
}

// Splits the paragraph at si, puts the imported ring between the halves and joins the seams: "x"
// and "y" inserted into "ab" at 1 give "ax" and "yb".
void HXF_inserthtml(HXTextHost *host, HXParagraph *&list, int4 si, const HXString &html,
                    char *&title)
{
    int4 ei = si;
    HXParagraph *p = HXF_indextoparagraph(list, si, ei);
    HXParagraph *imported = HXF_readhtml(host, html, title);
    // Taken while the import is still a ring of its own; once appended, its first paragraph's prev
    // is p.
    HXParagraph *last = imported->prev();
    p->setfocusindex((uint2)si);
    p->split();
    p->append(imported);
    // A single imported paragraph is used up by the first join, so last can no longer be used and
    // p itself must take in the tail with the second join.
    if (last == imported) {
        p->join();
        p->join();
        p->defrag();
    } else {
        p->join();
        last->join();
        p->defrag();
        last->defrag();
    }
}
