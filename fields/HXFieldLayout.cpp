// How a field arranges its paragraphs: the text area and its measures, laying the
// paragraphs out, scrolling, the field's own scrollbars, drawing, the insertion caret,
// the page heights and the measures of ranges.
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXLine.h"
#include "text/HXParagraph.h"
#include "text/HXTextAtts.h"
#include "foundation/HXDC.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "raster/HXFont.h"
#include "stacks/HXStack.h"

// One caret serves all fields: drawcursor makes a field its owner, and removecursor and drawcaret
// do nothing for a field that is not HXcaret.field. The rectangle is in the coordinates of the
// field's own rect, while goalx is an x within the field, stored when the caret is placed with
// remember set.
HXFieldCaret HXcaret;

namespace {

constexpr uint2 SLOT_FORE = 0;
constexpr uint2 SLOT_HILITE = 2;

// A measure that does not fit becomes 0 and does not wrap: a field 10 wide with a 16 wide
// scrollbar comes to -6, which a plain cast to uint2 would turn into 65530.
uint2 clampmeasure(int4 v)
{
    return v < 1 || v > 65534 ? 0 : (uint2)v;
}

} // namespace

// Measures.

uint2 HXField::getfwidth() const
{
    uint2 t = gettransient();
    int4 w = rect.width - 2 * t;
    // With a border the width gets 4 back, which getfheight does not do. A field 200 wide with no
    // transient, a border of 2 and a 16 wide vertical scrollbar keeps 200 + 4 - 4 - 16 = 184.
    if (borderwidth != 0)
        w += 4 - 2 * borderwidth;
    if (getflag(OF_SHADOW))
        w -= shadowoffset;
    if (hasvscrollbar())
        w -= scrollbarwidth;
    return clampmeasure(w);
}

uint2 HXField::getfheight() const
{
    uint2 t = gettransient();
    int4 h = rect.height - 2 * t - 2 * borderwidth;
    if (getflag(OF_SHADOW))
        h -= shadowoffset;
    if (hashscrollbar())
        h -= scrollbarwidth;
    return clampmeasure(h);
}

uint2 HXField::getmarginwidth() const
{
    return (uint2)(leftmargin + rightmargin);
}

int2 HXField::getlayoutindent() const
{
    return getflag(F_DONT_WRAP) ? 0 : firstindent;
}

// The shift that the margins give a line's x. Drawing, the caret and the formatted measures all
// add it, so text, caret and reported places stay in step. With margins of 8 on the left and 4 on
// the right it is 8 for left aligned text, 4 for centred and -4 for right aligned.
int2 HXField::getalignoffset() const
{
    switch (flags & F_ALIGNMENT) {
    case F_ALIGN_CENTER:
        return (int2)(leftmargin - rightmargin);
    case F_ALIGN_RIGHT:
        return (int2)-rightmargin;
    default:
        return leftmargin;
    }
}

// The stops stay the field's own array, so a caller must not free them. A count of 0 means that no
// stops are set, and the caller needs an interval of its own, as drawgrid makes one.
void HXField::getlayouttabs(const uint2 *&stops, uint2 &count, bool &columns)
{
    stops = tabstops;
    count = ntabs;
    columns = getflag(F_VGRID);
}

int2 HXField::getleftmargin() const
{
    return leftmargin;
}

void HXField::settextcolor(HXDC *dc, uint2 slot)
{
    setforeground(dc, slot, false);
}

uint4 HXField::gettextpixel(uint2 slot)
{
    HXColor c = {};
    drawable *pixmap = nullptr;
    int2 x = 0, y = 0;
    getforecolor(slot, false, false, c, pixmap, x, y, HXscreen, this);
    return c.pixel;
}

// The comparison is between allocated pixels, not colour settings: two colours that come out as
// the same pixel count as equal, and the selected text then does not keep its colour.
bool HXField::keepselectedcolor()
{
    if ((HXlook == LF_AM || HXlook == LF_MAC) && !getflag(F_AUTO_ARM))
        return gettextpixel(SLOT_FORE) != gettextpixel(SLOT_HILITE);
    return false;
}

void HXField::draw3dhilite(HXDC *dc, const HXRectangle &r)
{
    if (!getflag(F_3D_HILITE))
        return;
    draw3d(dc, r, ETCH_RAISED_SMALL, borderwidth);
    HXObject *owner = getparent();
    if (owner != nullptr)
        owner->setforeground(dc, SLOT_FORE, false);
}

void HXField::draw3dbox(HXDC *dc, const HXRectangle &r)
{
    draw3d(dc, r, ETCH_NONE, 1);
}

// Returns whether links are underlined. Without a stack the three colours are all zero and the
// answer is true; without a screen the stack's colours are filled in but no pixel is allocated for
// them.
bool HXField::getlinkatts(HXColor &link, HXColor &hilite, HXColor &visited)
{
    HXStack *stack = getstack();
    if (stack == nullptr) {
        link = hilite = visited = { 0, 0, 0, 0, 0, 0 };
        return true;
    }
    const HXLinkatts &atts = stack->getlinkatts();
    auto colour = [](const HXLinkcolor &c, HXColor &out) {
        out = { 0, c.red, c.green, c.blue, 0, 0 };
        if (HXscreen != nullptr)
            HXscreen->alloccolor(out, false);
    };
    colour(atts.color, link);
    colour(atts.hilitecolor, hilite);
    colour(atts.visitedcolor, visited);
    return atts.underline != 0;
}

// Laying out.

void HXField::recompute(const HXRingmarks *known)
{
    if (paragraphs == nullptr) {
        contentheight = 0;
        widths = HXWidths();
        return;
    }
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    uint2 lineheight = getflag(F_FIXED_HEIGHT) ? height : 0;
    HXRingMeasures m = HXParagraph::layoutring(paragraphs, font, !getflag(F_DONT_WRAP),
                                               HXParagraph::firstroom(this), lineheight, known);
    widths = m.widths;
    maxascent = m.ascent;
    maxdescent = m.descent;
    fixedheight = lineheight;
    // With a fixed height the ascent is what the descent leaves of it, so that the two add up to
    // the line height: 16 with a descent of 4 gives 12. A descent of 20 would go below zero, so
    // the ascent is then 0.
    if (fixedheight != 0)
        maxascent = (uint2)(fixedheight > maxdescent ? fixedheight - maxdescent : 0);
    contentheight = m.height;
    // The order matters: fixtop walks the paragraphs by fixedheight, and resetscrollbars clamps
    // the scroll offsets against contentheight and widths, so all of these must hold their new
    // values first.
    fixtop();
    resetscrollbars(false);
    if (HXclickfield == this)
        HXclickfield = nullptr;
}

bool HXField::findwidest()
{
    if (paragraphs == nullptr)
        return false;
    // The whole ring is checked before widths is touched, so a result of false leaves the old
    // measures as they were. One paragraph that is not laid out is enough to refuse.
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        if (!pg->islaidout())
            return false;
    }
    int4 old = widths.width;
    widths = HXWidths();
    for (HXParagraph *pg : HXDL_ring(paragraphs))
        widths.count(pg, pg->getwidth());
    if (widths.width != old)
        narrowedfrom(old);
    return true;
}

void HXField::narrowedfrom(int4 old)
{
    // A text no wider than the field draws the same at any width but for the lines
    // drawn under it, which reach the widest line; the edit drew its own lines.
    int4 width = getfrect().width;
    if (old > width || widths.width > width || getflag(F_SHOW_LINES))
        redrawme(rect, false);
    // Where the field has a horizontal scrollbar this also pulls scrollx back, as resetscrollbars
    // scrolls by 0 and hscroll clamps to the new, smaller limit.
    resetscrollbars(false);
}

// Settles the field's width after pg, until now the only widest paragraph, was laid out to w. With
// a width of 300 and a next of 250, a w of 270 makes the width 270 and pg stays the one; a w of
// 200 makes it 250 and the one is forgotten. False means that widths cannot tell, and findwidest
// has to count the ring again.
bool HXField::narrowed(const HXParagraph *pg, int4 w)
{
    if (pg != widths.one || widths.widest != 1)
        return false;
    int4 old = widths.width;
    if (w > widths.next)
        widths.width = w;
    else {
        // The next widest, or as wide as it: how many are so is not known.
        widths.width = widths.next;
        widths.one = nullptr;
    }
    narrowedfrom(old);
    return true;
}

// Lays out one paragraph only. The content height is not touched here: updateparagraph and
// joinfocus work out the change themselves, and a new caller has to do so too.
void HXField::flowparagraph(HXParagraph *pg)
{
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    // Another paragraph may now be as wide as the one known widest.
    if (pg != widths.one)
        widths.one = nullptr;
    if (getflag(F_DONT_WRAP))
        pg->noflow(font);
    else
        pg->flow(font);
}

void HXField::updateparagraph(Boolean reflow, Boolean all)
{
    if (focusparagraph == nullptr || opened == 0)
        return;
    if (reflow) {
        // Edits drop a paragraph's lines: the height it had is that of its last layout.
        uint2 oldheight = focusparagraph->getflowheight(fixedheight);
        flowparagraph(focusparagraph);
        uint2 newheight = focusparagraph->getheight(fixedheight);
        if (newheight != oldheight) {
            // The uint2 heights are promoted to int, so a shrinking paragraph gives a negative
            // change: from two lines of 16 to one is 16 - 32 = -16. Any change of height moves the
            // paragraphs below, which is why everything is then redrawn and not only the dirty
            // part.
            contentheight += newheight - oldheight;
            all = true;
        }
        int4 w = focusparagraph->getwidth();
        // Only growth is handled here. A paragraph that got narrower leaves widths.width as it
        // was, still an upper bound, until narrowed or findwidest lowers it.
        if (w > widths.width) {
            // The old width bounds every other paragraph's.
            widths.count(focusparagraph, w);
            if (w > getfrect().width)
                all = true;
        }
    }
    if (all) {
        redrawme(rect, false);
        resetscrollbars(false);
        focusparagraph->clean();
        return;
    }
    HXRectangle d = focusparagraph->getdirty(flags, fixedheight);
    HXRectangle area = getfrect();
    // The strip spans the full text area but only the dirty height. It takes off the same 6 from
    // the paragraph's y as draw and the caret do; if these disagreed, the redrawn strip would miss
    // the changed lines.
    HXRectangle r = { area.x, (int2)(focusy + borderwidth + rect.y + d.y - 6 + gettransient()),
                      area.width, d.height };
    focusparagraph->clean();
    if (r.height != 0)
        redrawme(HXU_intersect_rect(r, rect), false);
}

void HXField::joinparagraphs()
{
    HXParagraph *n = focusparagraph->next();
    if (n == paragraphs)
        return;
    // Both old heights come off while the two paragraphs are still separate, for after the join
    // they can no longer be asked. joinfocus adds back what the join leaves. On the last paragraph
    // nothing is done, as its next is the first of the ring.
    contentheight -= focusparagraph->getflowheight(fixedheight) + n->getflowheight(fixedheight);
    if (topparagraph == n) {
        // The joined paragraph is the top one now, and starts where the focus does.
        topparagraph = focusparagraph;
        topy = focusy;
    }
    // The join may remove n, so no selection pointer may stay on it. The selection is given up
    // whole, not moved to the focus.
    if (selfirst == n || sellast == n)
        selfirst = sellast = nullptr;
    joinfocus();
    updateparagraph(false, true);
}

// The focus must have a following paragraph, and the caller must already have taken the old
// heights of both off contentheight; neither is checked here.
void HXField::joinfocus()
{
    // Taken before the join, to tell afterwards whether the next paragraph went away entirely. If
    // it did, the focus is followed by this one; in a ring of two that is the focus itself. If
    // not, the join left a rest in between, which is laid out and counted as well.
    HXParagraph *after = focusparagraph->next()->next();
    focusparagraph->join();
    flowparagraph(focusparagraph);
    contentheight += focusparagraph->getheight(fixedheight);
    HXParagraph *rest = focusparagraph->next();
    if (rest != after) {
        flowparagraph(rest);
        contentheight += rest->getheight(fixedheight);
    }
}

// Finds the top paragraph anew from the first. With a top margin of 8, a scrolly of 50 and
// paragraphs 20 high, the first starts at -42, the next at -22 and the third at -2. The third is
// the top, since it ends at 18, below the margin.
void HXField::fixtop()
{
    if (paragraphs == nullptr)
        return;
    topparagraph = paragraphs;
    topy = topmargin - scrolly;
    findtop();
}

void HXField::scrolltop(int4 delta)
{
    if (paragraphs == nullptr)
        return;
    // The kept top is good only while topchanges equals HXParagraph::changes. Once they differ,
    // the walk starts from the first paragraph, using scrolly, so the caller must have stored the
    // new scrolly before calling.
    if (topparagraph == nullptr || topchanges != HXParagraph::changes) {
        fixtop();
        return;
    }
    // Every paragraph moved up by delta: back from the old top while the view starts
    // above it, then on as from the first.
    topy -= delta;
    // Scrolling up by 30 from a top at -2, with a margin of 8 and paragraphs 20 high, gives 28,
    // which is below the margin; one step back gives 8 and the walk ends. findtop then has nothing
    // to add.
    while (topparagraph != paragraphs && topy > topmargin) {
        topparagraph = topparagraph->prev();
        topy -= topparagraph->getheight(fixedheight);
    }
    findtop();
}

void HXField::findtop()
{
    // The last paragraph stays the top even when it ends above the margin, so topparagraph is
    // never carried round to the first again.
    while (topparagraph->next() != paragraphs
           && topy + topparagraph->getheight(fixedheight) <= topmargin) {
        topy += topparagraph->getheight(fixedheight);
        topparagraph = topparagraph->next();
    }
#ifndef NDEBUG
    {
        // Where a walk from the first paragraph leads.
        HXParagraph *pg = paragraphs;
        int4 y = topmargin - scrolly;
        while (pg->next() != paragraphs && y + pg->getheight(fixedheight) <= topmargin) {
            y += pg->getheight(fixedheight);
            pg = pg->next();
        }
        assert(pg == topparagraph && y == topy);
    }
#endif
    // The mark is set once topparagraph and topy agree. The focus and selection places must
    // follow, as paragraphtoy measures outward from that pair.
    topchanges = HXParagraph::changes;
    if (focusparagraph == nullptr)
        focusparagraph = paragraphs;
    focusy = paragraphtoy(focusparagraph);
    if (selfirst != nullptr)
        selfirsty = paragraphtoy(selfirst);
}

// Renews the mark of the kept top after an edit, if the top can be shown to hold still. In every
// other case topchanges stays old and the next scroll pays for a walk from the first paragraph, so
// giving up early costs time but never a wrong place.
void HXField::keeptop(bool known)
{
    if (!known || topparagraph == nullptr || focusparagraph == nullptr)
        return;
    // The focus among the paragraphs in the view, walking from the top, where the edit
    // left it: an edit that made another paragraph the top leaves a y that disagrees.
    int4 bottom = topmargin + getview().height;
    int4 y = topy;
    for (HXParagraph *pg = topparagraph; y < bottom; pg = pg->next()) {
        if (pg == focusparagraph) {
            if (y == focusy)
                topchanges = HXParagraph::changes;
            return;
        }
        y += pg->getheight(fixedheight);
        if (pg->next() == paragraphs)
            return;
    }
}

int4 HXField::paragraphtoy(HXParagraph *target)
{
    if (topparagraph == nullptr || target == nullptr)
        return topy;
    // Out from the top paragraph both ways at once, so the cost is the distance either way.
    HXParagraph *ahead = topparagraph, *behind = topparagraph;
    int4 aheady = topy, behindy = topy;
    bool forward = true, backward = true;
    while (forward || backward) {
        if (forward) {
            if (ahead == target)
                return aheady;
            aheady += ahead->getheight(fixedheight);
            ahead = ahead->next();
            forward = ahead != paragraphs;
        }
        // Going back, the step comes before the height is taken off, because a paragraph's y is
        // its own top: before a top at -2, a paragraph 20 high starts at -22. Going forward, the
        // height added is that of the paragraph being left.
        if (backward) {
            if (behind == paragraphs)
                backward = false;
            else {
                behind = behind->prev();
                behindy -= behind->getheight(fixedheight);
                if (behind == target)
                    return behindy;
            }
        }
    }
    // Not in the ring.
    int4 y = topy;
    HXParagraph *pg = target;
    while (pg != topparagraph) {
        y -= pg->getheight(fixedheight);
        pg = pg->next();
        if (pg == paragraphs)
            break;
    }
    return y;
}

void HXField::centercursor(int4 offset)
{
    if (paragraphs == nullptr)
        return;
    // HXF_indextoparagraph turns the two offsets from places in the whole text into places in the
    // paragraph it returns, so si below is the index within pg.
    int4 si = offset, ei = offset;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, si, ei);
    focusparagraph = selfirst = sellast = pg;
    focusy = selfirsty = paragraphtoy(pg);
    if (!getflag(F_LIST_BEHAVIOR))
        pg->setfocusindex((uint2)si);
    // The paragraph's top from the top of the text, unscrolled.
    int4 top = focusy - topmargin + scrolly;
    // The half height is taken off to bring the paragraph to the middle, and scrolly to turn a
    // position into a change. For a paragraph 400 down, a field 200 high and a scrolly of 50, the
    // change is 400 - 100 - 50 = 250. Near either end of the text vscroll cuts it short.
    vscroll(top - rect.height / 2 - scrolly, true);
    resetscrollbars(true);
}

// Scrolling.

HXRectangle HXField::getview() const
{
    HXRectangle v = getfrect();
    // The view is what scrolling measures against and redraws, and is not quite the text area. A
    // hidden border wider than 1 lends it 2 on each side, except beside a scrollbar: a text area
    // from 10 to 110 gives 8 to 112, or 8 to 110 with a vertical bar.
    if (borderwidth == 0) {
        if (v.width > 0)
            v.width--;
        if (v.height > 0)
            v.height--;
    } else if (borderwidth > 1 && !getflag(OF_SHOW_BORDER)) {
        v.x = (int2)(v.x - 2);
        v.y = (int2)(v.y - 2);
        v.width = (uint2)(v.width + (hasvscrollbar() ? 2 : 4));
        v.height = (uint2)(v.height + (hashscrollbar() ? 2 : 4));
    }
    return v;
}

void HXField::scrollview(const HXRectangle &view)
{
    // While the screen is locked nothing is drawn; the stack is only told which area needs a
    // redraw.
    if (HXlockscreen != 0) {
        HXStack *stack = getstack();
        if (stack != nullptr)
            stack->setredraw(view);
        return;
    }
    redrawme(HXU_union_rect(view, rect), false);
}

Boolean HXField::hscroll(int4 delta)
{
    int4 old = scrollx;
    scrollx += delta;
    HXRectangle view = getview();
    // resetscrollbars builds the bar's end from the same sum, and the two must change together.
    // With a widest line of 500 and margins of 8 and 8 the limit is 512, so a view 200 wide
    // scrolls to 312 at most. Text that fits goes back to 0.
    int4 limit = widths.width + leftmargin + rightmargin - 4;
    if (scrollx < 0 || limit < view.width)
        scrollx = 0;
    else if (scrollx > limit - view.width)
        scrollx = limit - view.width;
    if (scrollx == old)
        return true;
    scrollview(view);
    (void)message(HXscrollbardragstring, scrollx);
    return true;
}

Boolean HXField::vscroll(int4 delta, Boolean doredraw)
{
    int4 old = scrolly;
    scrolly += delta;
    HXRectangle view = getview();
    // The counterpart of hscroll's limit, again shared with resetscrollbars: a content of 1000
    // with margins of 8 and 8 gives 1004, and a view 300 high scrolls to 704 at most.
    int4 limit = contentheight + topmargin + bottommargin - 12;
    if (scrolly < 0 || limit < view.height)
        scrolly = 0;
    else if (scrolly > limit - view.height)
        scrolly = limit - view.height;
    // Compared after the clamp, so a scroll against an end draws nothing and sends no message, and
    // a scroll by 0 serves to bring scrolly back within changed limits. From here on the true
    // change counts, not the delta asked for.
    if (scrolly == old)
        return true;
    // The top paragraph becomes the one at the top of the view; the focus and the
    // selection move with the text.
    scrolltop(scrolly - old);
    if (doredraw)
        scrollview(view);
    (void)message(HXscrollbardragstring, scrolly);
    return true;
}

// The field's scrollbars are scrollbar objects with their messages locked: the field
// places them, sets their thumbs from its scroll offsets and scrolls to where their
// thumbs were moved.

void HXField::readscrollbars()
{
    removecursor();
    if (hscrollbar != nullptr)
        hscroll((int4)getthumb(hscrollbar) - scrollx);
    if (vscrollbar != nullptr)
        vscroll((int4)getthumb(vscrollbar) - scrolly, true);
    // removecursor hides the caret but leaves HXcaret.field alone, so the owner can still be told
    // here. The caret is put back without scrolling, or it would pull the view back to itself
    // against the thumb just moved.
    if (HXcaret.field == this || getstate(CS_KFOCUSED))
        replacecursor(false, false);
}

void HXField::makescrollbars()
{
    const uint4 bits[2] = {F_VSCROLLBAR, F_HSCROLLBAR};
    HXControl **bars[2] = {&vscrollbar, &hscrollbar};
    HXControl *templ = HXControl::gettemplate(CT_SCROLLBAR);
    for (int i = 0; i < 2; i++) {
        // A bar is made only where its flag is set and none exists yet, so repeated calls are
        // harmless. Without a scrollbar template the field goes without bars, and the other
        // methods test the pointers for that.
        if (!getflag(bits[i]) || *bars[i] != nullptr || templ == nullptr)
            continue;
        HXControl *bar = templ->clone(false, OP_NONE);
        if (bar == nullptr)
            continue;
        bar->setparent(this);
        bar->setflag(false, OF_TRAVERSAL_ON);
        bar->setflag(getflag(OF_3D), OF_3D);
        bar->setflag(getflag(OF_DISABLED), OF_DISABLED);
        bar->allowmessages(false);
        if (opened != 0)
            bar->open();
        *bars[i] = bar;
    }
}

void HXField::resetscrollbars(Boolean move)
{
    if (hscrollbar == nullptr && vscrollbar == nullptr)
        return;
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    for (int v = 0; v < 2; v++) {
        bool vertical = v == 1;
        HXControl *bar = vertical ? vscrollbar : hscrollbar;
        if (bar == nullptr)
            continue;
        // Scrolling by 0 brings the offset within the present limits before it is read below.
        // Otherwise a text that has just become shorter would hand the bar a position past its
        // end.
        if (vertical)
            vscroll(0, true);
        else
            hscroll(0);
        HXRectangle view = getview();
        int4 end = vertical ? contentheight + topmargin + bottommargin - 12
                            : widths.width + leftmargin + rightmargin - 4;
        int4 shown = vertical ? view.height : view.width;
        int4 pos = vertical ? scrolly : scrollx;
        int4 thumb = shown;
        // Text that fits fills the whole bar: with 180 of text in a view of 300 the position is 0
        // and the thumb 180 of an end of 180.
        if (end <= shown) {
            pos = 0;
            thumb = end;
        }
        if (move)
            movethumb(bar, pos);
        else {
            setthumb(bar, pos, thumb, height, end);
            if (getflag(OF_DISABLED))
                bar->setflag(true, OF_DISABLED);
        }
    }
}

void HXField::setsbrects()
{
    makescrollbars();
    for (HXControl *bar : {vscrollbar, hscrollbar}) {
        if (bar == nullptr)
            continue;
        // The bars' present thickness is read before they are placed, since getsbrect works from
        // scrollbarwidth. A scrollbarwidth of 20 follows a bar 16 thick and becomes 16; a width of
        // 30 was set on purpose to something other than a default and stays.
        HXRectangle r = bar->getrect();
        uint2 thick = bar == vscrollbar ? r.width : r.height;
        // A default width follows the default thickness of the look.
        if ((scrollbarwidth == 20 || scrollbarwidth == 16) && (thick == 20 || thick == 16))
            scrollbarwidth = thick;
    }
    if (vscrollbar != nullptr)
        vscrollbar->setrect(getsbrect(true));
    if (hscrollbar != nullptr)
        hscrollbar->setrect(getsbrect(false));
    resetscrollbars(false);
}

// A length less an amount, no less than zero.
static uint2 shorter(uint2 length, int4 amount)
{
    return (uint2)(length > amount ? length - amount : 0);
}

HXRectangle HXField::getsbrect(bool vertical) const
{
    uint2 t = gettransient();
    HXRectangle base = HXU_reduce_rect(rect, (int2)t);
    // The inset is one less than the border, so a bar overlaps the innermost pixel of the border
    // and no gap shows between them.
    if (borderwidth != 0)
        base = HXU_reduce_rect(base, (int2)(borderwidth - 1));
    uint2 sw = scrollbarwidth;
    HXRectangle r = base;
    if (vertical) {
        r.x = (int2)(base.x + base.width - sw);
        r.width = sw;
        // A shadow of positive offset lies to the right and below, so the bar moves left by it; a
        // negative one moves the bar's start down instead. Either way the bar gets shorter by the
        // offset's size, and never less than 0.
        if (getflag(OF_SHADOW)) {
            if (shadowoffset < 0)
                r.y = (int2)(r.y - shadowoffset);
            else
                r.x = (int2)(r.x - shadowoffset);
            r.height = shorter(r.height, shadowoffset < 0 ? -shadowoffset : shadowoffset);
        }
        // Where both bars meet, the corner goes to the horizontal one but for a shared pixel: in a
        // base 200 high with bars of 16, the vertical bar is 185 long and the horizontal one
        // starts at 184.
        if (hashscrollbar() && r.height > sw)
            r.height = (uint2)(r.height - (sw - 1));
    } else {
        r.y = (int2)(base.y + base.height - sw);
        r.height = sw;
        if (getflag(OF_SHADOW)) {
            if (shadowoffset < 0)
                r.x = (int2)(r.x - shadowoffset);
            else
                r.y = (int2)(r.y - shadowoffset);
            r.width = shorter(r.width, shadowoffset < 0 ? -shadowoffset : shadowoffset);
        }
        if (hasvscrollbar() && r.width > sw)
            r.width = (uint2)(r.width - (sw - 1));
    }
    return r;
}

// Drawing.

void HXField::draw(HXDC *dc, const HXRectangle &dirty)
{
    if (opened == 0 || (!getflag(OF_VISIBLE) && !HXshowinvisibles))
        return;
    drawrect(dc, dirty);
    HXRectangle area = getfrect();
    uint2 t = gettransient();
    HXRectangle outer = HXU_reduce_rect(rect, (int2)t);
    if (getflag(OF_SHADOW))
        drawshadow(dc, outer, shadowoffset);
    if (getflag(OF_SHOW_BORDER) && borderwidth != 0) {
        // The negative amount grows the text area outward by the border. The scrollbars lie
        // outside the text area, so the box is then widened to take them in, one pixel less where
        // bar and border overlap.
        HXRectangle b = HXU_reduce_rect(area, (int2)-borderwidth);
        if (hashscrollbar() && scrollbarwidth < b.height)
            b.height = (uint2)(b.height + scrollbarwidth - (HXlook == LF_MOTIF ? 0 : 1));
        if (hasvscrollbar() && scrollbarwidth < b.width)
            b.width = (uint2)(b.width + scrollbarwidth - (HXlook == LF_MOTIF ? 0 : 1));
        if (getflag(OF_3D))
            draw3d(dc, b, ETCH_SUNKEN, borderwidth);
        else
            drawborder(dc, b, borderwidth);
    }
    if (t != 0 && getstate(CS_KFOCUSED)) {
        HXRectangle fr = outer;
        if (getflag(OF_SHADOW)) {
            fr.width = (uint2)(fr.width - shadowoffset);
            fr.height = (uint2)(fr.height - shadowoffset);
        }
        drawfocus(dc, fr, t);
    }
    if (getstate(CS_SELECTED))
        drawselected(dc);
}

void HXField::drawrect(HXDC *dc, const HXRectangle &dirty)
{
    HXRectangle frect = getfrect();
    // A hidden border leaves 2 more on each side to paint, since the view that scrolling uses
    // reaches out there too.
    HXRectangle area = getflag(OF_SHOW_BORDER) ? frect : HXU_reduce_rect(frect, -2);
    area = HXU_intersect_rect(area, dirty);
    if (area.width != 0 && area.height != 0) {
        dc->setclip(area);
        if (getflag(OF_OPAQUE)) {
            setforeground(dc, DI_BACK, false);
            dc->fillrect(area);
        }
        HXRectangle text = frect;
        int4 tw = (int4)text.width - leftmargin - rightmargin;
        text.x = (int2)(text.x + leftmargin);
        text.width = (uint2)(tw > 0 ? tw : 0);
        text = HXU_intersect_rect(text, area);
        const char *fname;
        uint2 height, size, style;
        HXFontStruct *font;
        HXObject::getfontatts(fname, height, size, style, font);
        if (getflag(F_FIXED_HEIGHT) && getflag(F_SHOW_LINES) && fixedheight != 0) {
            setforeground(dc, DI_FORE, false);
            dc->setlineatts(0, 3, 0, 0);
            int4 x0 = frect.x + leftmargin - 2 - scrollx;
            int4 x1 = frect.x + leftmargin + text.width + 4;
            if (x0 + widths.width > x1)
                x1 = x0 + widths.width;
            // Ends scrolled far out of the area are drawn at its edges.
            if (x0 < area.x - 1)
                x0 = area.x - 1;
            if (x1 > area.x + area.width + 1)
                x1 = area.x + area.width + 1;
            // Starting at the top paragraph is enough because the lines are all fixedheight apart.
            // Each rule lies at the baseline, maxascent below the line's top, and the rules go on
            // below the last paragraph to the bottom of the area.
            for (int4 y = topy + frect.y + maxascent - 6; y < area.y + area.height;
                 y += fixedheight)
                if (y >= area.y)
                    dc->drawline((int2)x0, (int2)y, (int2)x1, (int2)y);
            dc->setlineatts(0, 0, 0, 0);
        }
        dc->setfont(fname, size, style, font);
        setforeground(dc, DI_FORE, false);
        HXParagraph *found = nullptr;
        int4 fs = 0, fe = 0;
        // The found range is turned into places within one paragraph, and only that paragraph is
        // passed a range when it is drawn; the others get 0 to 0.
        if (foundlength != 0 && paragraphs != nullptr) {
            fs = foundoffset;
            fe = foundoffset + foundlength;
            found = HXF_indextoparagraph(paragraphs, fs, fe);
        }
        if (topparagraph != nullptr) {
            int4 y = topy + frect.y - 6;
            int4 x = frect.x + getalignoffset() - scrollx - 2;
            uint2 fa = 0, fd = 0;
            if (fixedheight != 0) {
                fd = (uint2)(maxdescent < fixedheight ? maxdescent : fixedheight);
                fa = (uint2)(fixedheight - fd);
            }
            for (HXParagraph *pg : HXDL_ring(topparagraph, paragraphs)) {
                uint2 h = pg->getheight(fixedheight);
                if (y + h > area.y)
                    pg->draw(dc, x, (int2)y, flags, fa, fd,
                             pg == found ? (uint2)fs : 0, pg == found ? (uint2)fe : 0,
                             frect.x, frect.width, fname, size, style, font);
                y += h;
                if (y >= area.y + area.height)
                    break;
            }
        }
        // The grid goes over the text and the caret over both. The scrollbars follow under a clip
        // of their own, as they lie outside the text area.
        drawgrid(dc, area, text);
        drawcaret(dc, area);
        dc->clearclip();
    }
    HXRectangle whole = HXU_intersect_rect(rect, dirty);
    if (whole.width != 0 && whole.height != 0) {
        dc->setclip(whole);
        for (HXControl *bar : {vscrollbar, hscrollbar})
            if (bar != nullptr
                && HXU_intersect_rect(bar->getrect(), whole).width != 0)
                bar->redraw(dc, whole);
        dc->clearclip();
    }
}

void HXField::drawgrid(HXDC *dc, const HXRectangle &area, const HXRectangle &text)
{
    if (!getflag(F_VGRID) && !(getflag(F_HGRID) && getflag(F_FIXED_HEIGHT)))
        return;
    setforeground(dc, DI_BORDER, false);
    HXRectangle frect = getfrect();
    if (getflag(F_VGRID)) {
        uint2 space = 0;
        const uint2 *stops;
        uint2 count;
        bool columns;
        getlayouttabs(stops, count, columns);
        uint2 one;
        // Without stops of its own the field uses one every 8 spaces: with a space 4 wide that is
        // 32. A font that measures a space as 0 counts as 1, so the interval is at least 8.
        if (count == 0) {
            const char *fname;
            uint2 height, size, style;
            HXFontStruct *font;
            HXObject::getfontatts(fname, height, size, style, font);
            space = (uint2)HXF_textwidth(font, " ", 1);
            one = (uint2)(8 * (space > 0 ? space : 1));
            stops = &one;
            count = 1;
        }
        // Past the last stop the last interval repeats: stops at 50 and 120 go on at 190 and 260.
        // A single stop is its own interval. It has to be at least 1, or x would never reach the
        // right edge and the loop would not end.
        int4 d = count == 1 ? stops[0] : stops[count - 1] - stops[count - 2];
        if (d < 1)
            d = 1;
        int4 base = frect.x + leftmargin - scrollx;
        for (int4 i = 0;; i++) {
            int4 stop = i < count ? stops[i] : stops[count - 1] + d * (i - count + 1);
            int4 x = base + stop;
            if (x >= text.x + text.width)
                break;
            if (x >= text.x)
                dc->drawline((int2)x, area.y, (int2)x, (int2)(area.y + area.height));
        }
    }
    if (getflag(F_HGRID) && getflag(F_FIXED_HEIGHT) && fixedheight != 0)
        for (int4 y = topy + frect.y + maxascent + maxdescent - 6; y < area.y + area.height;
             y += fixedheight)
            if (y >= area.y)
                dc->drawline(area.x, (int2)y, (int2)(area.x + area.width), (int2)y);
}

// The caret: the insertion point of the field with the keyboard focus. It is drawn with
// the field, so the stack's buffer always holds it; blinking redraws its rectangle.

bool HXField::showscaret() const
{
    // A list field shows its caret even when its text is locked, since there it marks the current
    // line and not a place to type. Other fields need both the field and its stack unlocked.
    if (opened == 0 || !getstate(CS_KFOCUSED) || HXlockscreen != 0 || focusparagraph == nullptr)
        return false;
    if (getflag(F_LIST_BEHAVIOR))
        return true;
    HXStack *stack = const_cast<HXField *>(this)->getstack();
    return !getflag(F_LOCK_TEXT) && (stack == nullptr || !stack->islocked());
}

void HXField::drawcaret(HXDC *dc, const HXRectangle &area)
{
    // Selected text hides the caret, except while text is dragged, when it marks a place in the
    // text. The intersection below only tests whether there is anything to draw: the caret is
    // drawn from its full rectangle and the clip cuts it.
    if (HXcaret.field != this || !HXcaret.shown || !showscaret())
        return;
    if (!getstate(FS_DRAGGING_TEXT) && !getflag(F_LIST_BEHAVIOR) && focusparagraph->isselection())
        return;
    HXRectangle r = HXU_intersect_rect(HXcaret.rect, area);
    if (r.width == 0 || r.height == 0)
        return;
    setforeground(dc, DI_FORE, false);
    if (!getflag(F_LIST_BEHAVIOR))
        dc->drawline(HXcaret.rect.x, HXcaret.rect.y, HXcaret.rect.x,
                     (int2)(HXcaret.rect.y + HXcaret.rect.height - 1));
    else if (focusparagraph->gettextlength() != 0 && HXlook != LF_MAC && HXlook != LF_AM)
        dc->drawrect(HXcaret.rect);
}

HXRectangle HXField::positioncursor(Boolean scroll, Boolean remember, int4 y)
{
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    HXCursorrect c = focusparagraph->getcursorrect(-1, flags, fixedheight, font);
    bool list = getflag(F_LIST_BEHAVIOR);
    if (list && HXlook != LF_WIN95) {
        c.y -= 2;
        c.height = (uint2)(c.height + 4);
    } else {
        c.y -= 1;
        c.height = (uint2)(c.height + 2);
    }
    int2 t = (HXlook != LF_WIN95 && borderwidth != 0) ? (int2)gettransient() : 0;
    int4 cx = borderwidth + getalignoffset() + c.x - scrollx - 2 + t;
    int4 cy = y + borderwidth + c.y - 6 + t;
    if (remember)
        HXcaret.goalx = cx;
    // Scrolls no further than needed: a caret 18 high at 310, in a view from 100 to 300, moves the
    // text by 310 + 18 - 300 = 28. Sideways the caret is kept 2 inside the view. A list field
    // scrolls only up and down, as its caret spans the whole width.
    if (scroll) {
        int4 oldx = scrollx, oldy = scrolly;
        HXRectangle view = getview();
        int4 top = cy + rect.y;
        if (top < view.y)
            vscroll(top - view.y, true);
        else if (top + c.height > view.y + view.height)
            vscroll(top + c.height - (view.y + view.height), true);
        if (!list) {
            int4 left = cx + rect.x;
            if (left < view.x + 2)
                hscroll(left - (view.x + 2));
            else if (left > view.x + view.width - 2)
                hscroll(left - (view.x + view.width - 2));
        }
        // The scroll moved the paragraph: measure again.
        cx = borderwidth + getalignoffset() + c.x - scrollx - 2 + t;
        cy = focusy + borderwidth + c.y - 6 + t;
        if (scrollx != oldx || scrolly != oldy)
            resetscrollbars(true);
    }
    // A caret scrolled far out of the view stays out of it: placed at the edge of what
    // the window's coordinates reach, it meets no text area.
    auto window = [](int4 v) { return (int2)(v < -32000 ? -32000 : v > 32000 ? 32000 : v); };
    HXRectangle r = { window(cx + rect.x), window(cy + rect.y), c.width, c.height };
    HXRectangle area = getfrect();
    if (list) {
        HXRectangle inner = HXU_reduce_rect(area, HXlook == LF_WIN95 ? 2 : 1);
        r.x = inner.x;
        r.width = inner.width;
    }
    return r;
}

void HXField::removecursor()
{
    if (opened == 0 || HXcaret.field != this)
        return;
    if (HXcaret.shown) {
        // Cleared before the redraw, because the redraw itself goes through drawcaret, which would
        // paint the caret again while shown is still set. The owner is kept for the blinking and
        // for readscrollbars.
        HXcaret.shown = false;
        redrawme(HXcaret.rect, false);
    }
}

void HXField::drawcursor(const HXRectangle &r)
{
    // The state is stored before the redraw that reads it, and stored even when the caret may not
    // show now; a later draw of the field paints it once showscaret allows.
    HXcaret.field = this;
    HXcaret.rect = r;
    HXcaret.shown = true;
    if (showscaret())
        redrawme(r, false);
}

void HXField::replacecursor(Boolean scroll, Boolean remember)
{
    if (opened == 0 || focusparagraph == nullptr)
        return;
    // This may scroll, and it does not change the caret's rectangle. removecursor therefore still
    // finds the old place to redraw before drawcursor stores the new one.
    HXRectangle r = positioncursor(scroll, remember, focusy);
    // The old place is drawn without the caret: drawn with it, it would stay there.
    removecursor();
    drawcursor(r);
}

void HXField::timer(const char *mname, HXParameter *params)
{
    // The names are compared as pointers, so a timer must be added with these very strings. Each
    // blink turns the caret on or off and asks for the next one. Losing the focus or starting a
    // drag ends the chain, and something else has to start it again.
    if (mname == HXinternalstring) {
        if (!getstate(CS_KFOCUSED) || getstate(FS_DRAGGING_TEXT))
            return;
        if (HXcaret.field == this && HXcaret.shown)
            removecursor();
        else
            replacecursor(false, false);
        if (HXscreen != nullptr)
            HXscreen->addtimer(this, HXinternalstring, HXblinkrate);
        return;
    }
    if (mname == HXinternal2string) {
        bool selecting = getstate(FS_MOUSE_SELECTING) != 0;
        bool dragging = getstate(FS_DRAGGING_TEXT) != 0;
        if (!selecting && !dragging)
            return;
        HXRectangle area = getfrect();
        // With the pointer held outside the text area no mouse moves arrive, so each tick repeats
        // the last position to keep the selection or drag going. The chain ends on the first tick
        // where neither is in progress.
        if (!HXU_point_in_rect(area, mx, my)) {
            if (selecting)
                extendselection((int2)(mx - rect.x), (int2)(my - rect.y));
            else
                dragtext();
        }
        if (HXscreen != nullptr)
            HXscreen->addtimer(this, HXinternal2string, HX_FIELD_SYNC_RATE);
        return;
    }
    HXControl::timer(mname, params);
}

// Page heights and the measures of ranges.

void HXField::getpageheights(HXExecPoint &ep)
{
    ep.clear();
    if (paragraphs == nullptr)
        return;
    // Each page is as high as the text area, and remaining is what is still free on the present
    // one. With a page of 100 and two paragraphs of three lines of 20, the first leaves 40, two
    // lines of the second fill the page, and the list reads 100, then 20.
    uint2 page = getfrect().height;
    uint2 remaining = page;
    bool firstitem = true;
    auto give = [&ep, &firstitem](uint4 h) {
        ep.concat(h, EC_RETURN, firstitem);
        firstitem = false;
    };
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        HXLine *line = nullptr;
        while (true) {
            bool fresh = remaining == page;
            HXLine *from = line;
            if (pg->pageheight(fixedheight, remaining, line))
                break;
            // A fresh page on which the line did not advance would be tried again without end;
            // this is what stops the loop when a line is higher than a page.
            if (fresh && line == (from == nullptr ? pg->getfirstline() : from)) {
                // Nothing fitted on a fresh page: the paragraph's rest is one page.
                give(pg->getheight(fixedheight));
                remaining = page;
                line = nullptr;
                break;
            }
            give((uint4)(page - remaining));
            remaining = page;
        }
    }
    if (remaining != page)
        give((uint4)(page - remaining));
}

Exec_stat HXField::getformattedatts(Properties which, HXExecPoint &ep, int4 si, int4 ei)
{
    ep.clear();
    if (opened == 0 || paragraphs == nullptr)
        return ES_NORMAL;
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    int4 s = si, e = ei;
    HXParagraph *first = HXF_indextoparagraph(paragraphs, s, e);
    int4 y = paragraphtoy(first);
    int4 lx, ly;
    first->indextoloc((uint2)s, flags, fixedheight, lx, ly, font);
    // The x extents over every paragraph the range covers.
    int4 minx = INT32_MAX, maxx = INT32_MIN;
    int4 xs = s, xe = e;
    HXParagraph *pg = first;
    int4 ysum = 0;
    // getxextents widens minx and maxx and moves the range on to the next paragraph, so an xe of 0
    // or less means that the range has ended. The end is saved first because getyextent needs it
    // as it was for this paragraph. Each later paragraph counts one less: extents of 17 and 17 add
    // up to 33.
    while (true) {
        int4 before = xe;
        pg->getxextents(xs, xe, minx, maxx, font, flags);
        ysum += pg->getyextent(before, fixedheight) - (pg == first ? 0 : 1);
        if (xe <= 0 || pg->next() == paragraphs)
            break;
        pg = pg->next();
    }
    // A range that gave no extents is reported with a width of 0, at the x of its start.
    if (minx > maxx)
        minx = maxx = lx;
    int4 left = rect.x + getalignoffset() + minx - scrollx;
    int4 right = rect.x + getalignoffset() + maxx - scrollx;
    int4 top = rect.y + y + ly - 6;
    int4 bottom = rect.y + y + ysum - 6;
    switch (which) {
    case P_FORMATTED_LEFT:
        ep.setnvalue(left);
        break;
    case P_FORMATTED_WIDTH:
        ep.setnvalue(right - left);
        break;
    case P_FORMATTED_TOP:
        ep.setnvalue(top);
        break;
    case P_FORMATTED_HEIGHT:
        // ysum counts from the top of the first paragraph, while the range may start on a later
        // line of it. Taking off ly makes the height agree with bottom less top.
        ep.setnvalue(ysum - ly);
        break;
    default: {
        char buffer[64];
        // Four numbers of at most 11 characters, three commas and the closing zero come to 48, so
        // the buffer of 64 cannot cut the text short.
        snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", (int)left, (int)top, (int)right,
                 (int)bottom);
        ep.copysvalue(buffer, (uint4)strlen(buffer));
        break;
    }
    }
    return ES_NORMAL;
}

void HXField::getparagraphformatted(HXParagraph *pg, HXExecPoint &ep)
{
    // The formatted text is a new array that belongs to this method. It is handed over with the
    // paragraph's own text length, so formatting must not change the number of characters.
    char *t = pg->getformattedtext();
    ep.copysvalue(t, pg->gettextlength());
    delete[] t;
}
