// Drawing laid-out paragraph text: the selection fill, each run in its font and colours
// with its decorations, the inverted selected text, images in the text and the box
// around found text.
#include "text/HXParagraph.h"

#include "text/HXLine.h"
#include "text/HXTextHost.h"
#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "raster/HXFont.h"

namespace {

// Colour slots of the field.
constexpr uint2 SLOT_FORE = 0;
constexpr uint2 SLOT_BACK = 1;
constexpr uint2 SLOT_HILITE = 2;
constexpr uint2 SLOT_BORDER = 3;

// Text style bits that decorate.
constexpr uint2 STYLE_BOX = 0x400;
constexpr uint2 STYLE_3D_BOX = 0x800;
constexpr uint2 STYLE_UNDERLINE = 0x1000;
constexpr uint2 STYLE_STRIKEOUT = 0x2000;
constexpr uint2 STYLE_LINK = 0x4000;

int4 fontascent(HXFontStruct *f)
{
    return f != nullptr ? f->ascent : 11;
}

int4 fontdescent(HXFontStruct *f)
{
    return f != nullptr ? f->descent : 2;
}

// How far past the clip a drawn x may lie and still matter: glyphs, boxes and images
// reach this far beyond their advance, lines are drawn to it. A position further off is
// moved to it, so that what goes to the 16-bit drawing calls always fits.
int4 cliplow(HXDC *dc)
{
    return dc->getcliprect().x - 1024;
}

int4 cliphigh(HXDC *dc)
{
    const HXRectangle &c = dc->getcliprect();
    return c.x + c.width + 1024;
}

int4 clampx(HXDC *dc, int4 x)
{
    int4 lo = cliplow(dc), hi = cliphigh(dc);
    return x < lo ? lo : x > hi ? hi : x;
}

// Draws the characters of s[0, length) that can show: those that start within reach of
// the clip, from the x they start at. Widths add up character by character, so the part
// starts where the whole would put it; a long run is passed over a stretch at a time.
void drawpart(HXDC *dc, int4 x, int2 y, const char *s, uint2 length, HXFontStruct *f,
              bool opaque)
{
    int4 lo = cliplow(dc), hi = cliphigh(dc);
    if (x >= hi)
        return;
    if (x >= lo && x + HXF_textwidth(f, s, length) <= hi) {
        dc->drawtext((int2)x, y, s, length, f, opaque);
        return;
    }
    // A stretch at a time until one would pass the edge, then a character at a time.
    constexpr uint2 STRETCH = 256;
    uint2 step = STRETCH;
    uint2 from = 0;
    while (x < lo && from < length) {
        uint2 n = length - from > step ? step : (uint2)(length - from);
        int4 w = HXF_textwidth(f, s + from, n);
        if (x + w > lo) {
            if (n == 1)
                break;
            step = 1;
            continue;
        }
        x += w;
        from = (uint2)(from + n);
    }
    step = STRETCH;
    uint2 to = from;
    int4 end = x;
    while (to < length && end < hi) {
        uint2 n = length - to > step ? step : (uint2)(length - to);
        int4 w = HXF_textwidth(f, s + to, n);
        if (n > 1 && end + w >= hi) {
            step = 1;
            continue;
        }
        end += w;
        to = (uint2)(to + n);
    }
    if (to > from)
        dc->drawtext((int2)x, y, s + from, (uint2)(to - from), f, opaque);
}

} // namespace

void HXParagraph::draw(HXDC *dc, int4 x, int2 y, uint4 flags, uint2 fixedascent,
                       uint2 fixeddescent, uint2 foundstart, uint2 foundend, int2 sx,
                       uint2 swidth, const char *fontname, uint2 size, uint2 style,
                       HXFontStruct *font)
{
    HXLine *first = getfirstline();
    if (first == nullptr)
        return;
    const char *t = gettext();
    uint2 si, ei;
    getselectionindex(si, ei);
    int4 top = y;
    for (HXLine *l : HXDL_ring(first)) {
        int4 lx = x + getlineoffset(l, flags);
        uint2 height = fixedascent != 0 ? (uint2)(fixedascent + fixeddescent) : l->getheight();
        int4 base = top + (fixedascent != 0 ? fixedascent : l->getascent()) - 1;
        // A selection that only ends at this paragraph's start (it took the line break
        // before it) has nothing here to fill.
        bool endsbefore = (state & PS_HILITED) == PS_FRONT && si == 0 && ei == 0;
        if ((si != ei || (state & PS_HILITED)) && !endsbefore)
            fillselect(dc, l, lx, (int2)top, height, sx, swidth, font);
        l->draw(dc, lx, (int2)base, si, ei, t, fontname, size, style, font);
        if (foundstart != foundend)
            drawfound(dc, l, lx, (int2)top, height, foundstart, foundend, font);
        top += height;
    }
}

void HXParagraph::fillselect(HXDC *dc, HXLine *line, int4 x, int2 y, uint2 height, int2 sx,
                             uint2 swidth, HXFontStruct *font)
{
    uint2 si, ei;
    getselectionindex(si, ei);
    uint2 li, ll;
    line->getindex(li, ll);
    bool firstline = line == getfirstline();
    bool lastline = line->next() == lines;
    if (!(firstline && (state & PS_FRONT)) && !(lastline && (state & PS_BACK))
        && (ei < li || si >= li + ll))
        return;
    uint2 last = gettextsize() > 0 ? (uint2)(gettextsize() - 1) : 0;
    int4 left;
    if ((state & PS_FRONT) || si < li)
        left = sx;
    else {
        left = x;
        if (si > li)
            left += line->getcursorx(si < last ? si : last, font);
    }
    int4 right;
    if ((state & PS_BACK) || ei > li + ll)
        right = sx + swidth;
    else {
        right = x + line->getcursorx(ei < last ? ei : last, font);
        if (right <= left)
            return;
    }
    // A line broken at a blank ends past the text it shows: the fill stops at the area.
    if (right > sx + swidth)
        right = sx + swidth;
    if (right <= left)
        return;
    left = clampx(dc, left);
    right = clampx(dc, right);
    if (right <= left)
        return;
    HXRectangle r = { (int2)left, y, (uint2)(right - left), height };
    if (parent != nullptr)
        parent->settextcolor(dc, SLOT_HILITE);
    dc->fillrect(r);
    if (parent != nullptr) {
        parent->settextcolor(dc, SLOT_FORE);
        parent->draw3dhilite(dc, r);
    }
}

void HXParagraph::drawfound(HXDC *dc, HXLine *line, int4 x, int2 y, uint2 height,
                            uint2 foundstart, uint2 foundend, HXFontStruct *font)
{
    uint2 li, ll;
    line->getindex(li, ll);
    if (li > foundstart || foundend > li + ll)
        return;
    int4 left = x + (foundstart > li ? line->getcursorx(foundstart, font) : 0);
    int4 right = x + line->getcursorx(foundend, font);
    if (right <= left)
        return;
    left = clampx(dc, left);
    right = clampx(dc, right);
    if (right <= left)
        return;
    if (parent != nullptr)
        parent->settextcolor(dc, SLOT_FORE);
    dc->drawrect({ (int2)left, y, (uint2)(right - left), height });
}

void HXLine::draw(HXDC *dc, int4 x, int2 y, uint2 si, uint2 ei, const char *text,
                  const char *fontname, uint2 size, uint2 style, HXFontStruct *font)
{
    if (firstblock == nullptr)
        return;
    int4 cx = 0;
    int4 lo = cliplow(dc), hi = cliphigh(dc);
    HXBlock *b = firstblock;
    while (true) {
        int4 w = b->getwidth(dc, cx, font);
        // A run wholly out of reach of the clip shows nothing of itself.
        if (x < hi && x + w > lo)
            b->draw(dc, x, cx, y, si, ei, text, fontname, size, style, font);
        x += w;
        cx += w;
        if (b == lastblock)
            break;
        b = b->next();
    }
}

void HXBlock::drawstring(HXDC *dc, int4 x, int4 cx, int2 y, const char *s, uint2 length,
                         HXFontStruct *f, bool opaque)
{
    if (length == 0)
        return;
    if (!(flags & BF_HAS_TAB)) {
        drawpart(dc, x, y, s, length, f, opaque);
        return;
    }
    HXTextHost *host = gethost();
    int2 margin = host != nullptr ? host->getleftmargin() : 0;
    HXRectangle saved = dc->getcliprect();
    const char *text = parent->gettext();
    Tabwalk tabs(host, text, (uint2)(s - text));
    bool clipped = false;
    uint2 start = 0;
    for (uint2 i = 0; i < length; i++) {
        if (s[i] != '\t')
            continue;
        int4 t = HXF_textwidth(f, s + start, (uint2)(i - start));
        int4 u = tabs.advance(cx + t);
        int4 w = t + u - margin + 2;
        // The column's clip, where it meets the saved one: a column wholly outside it
        // draws nothing.
        int4 left = x > saved.x ? x : saved.x;
        int4 right = x + w < saved.x + saved.width ? x + w : saved.x + saved.width;
        if (w > 0 && right > left) {
            HXRectangle column = { (int2)left, saved.y, (uint2)(right - left), saved.height };
            dc->setclip(column);
            clipped = true;
            drawpart(dc, x, y, s + start, (uint2)(i - start), f, opaque);
        }
        x += t + u;
        cx += t + u;
        start = (uint2)(i + 1);
    }
    if (clipped)
        dc->setclip(saved);
    drawpart(dc, x, y, s + start, (uint2)(length - start), f, opaque);
}

void HXBlock::draw(HXDC *dc, int4 x, int4 cx, int2 y, uint2 si, uint2 ei, const char *text,
                   const char *fontname, uint2 fsize, uint2 fstyle, HXFontStruct *fieldfont)
{
    HXTextHost *host = gethost();
    if ((flags & BF_HAS_SHIFT) && atts != nullptr)
        y = (int2)(y + atts->shift);
    uint2 iw, ih;
    if (getimagesize(iw, ih)) {
        // The image meets the clip's reach (the line draws only such runs); one that
        // starts further left than the drawing calls reach cannot be placed.
        if (x < -32768)
            return;
        atts->imagex = (int2)x;
        atts->imagey = y;
        if (host != nullptr)
            host->drawimage(dc, atts->image, (int2)x, y);
        return;
    }
    HXFontStruct *f = usefont(fieldfont);
    uint2 style = fstyle;
    bool ownfont = (flags & BF_FONT) && atts != nullptr;
    if (ownfont) {
        dc->setfont(atts->fontname, atts->fontsize, atts->fontstyle, f);
        style = atts->fontstyle;
    }
    bool link = (style & STYLE_LINK) != 0;
    bool underlinelinks = false;
    if (link && host != nullptr) {
        HXColor lc, hc, vc;
        underlinelinks = host->getlinkatts(lc, hc, vc);
        dc->setforeground(gethilite() ? hc : getvisited() ? vc : lc);
    }
    bool owncolor = (flags & BF_HAS_COLOR) && atts != nullptr && atts->color != nullptr
                    && atts->color->pixel != 0xFFFFFFFF;
    if (owncolor)
        dc->setforeground(*atts->color);
    bool opaque = (flags & BF_HAS_BACKCOLOR) && atts != nullptr && atts->backcolor != nullptr
                  && atts->backcolor->pixel != 0xFFFFFFFF;
    if (opaque)
        dc->setbackground(*atts->backcolor);
    int4 ascent = fontascent(f);
    auto decorate = [&](int4 x0, int4 w) {
        int2 l = (int2)clampx(dc, x0), r = (int2)clampx(dc, x0 + w);
        if ((style & STYLE_UNDERLINE) || (link && underlinelinks))
            dc->drawline(l, (int2)(y + 1), r, (int2)(y + 1));
        if (style & STYLE_STRIKEOUT)
            dc->drawline(l, (int2)(y - ascent / 2), r, (int2)(y - ascent / 2));
    };
    uint2 end = (uint2)(index + size);
    if (si == ei || ei < index || si > end) {
        drawstring(dc, x, cx, y, text + index, size, f, opaque);
        decorate(x, getwidth(dc, cx, fieldfont));
    } else {
        int4 px = x;
        int4 pcx = cx;
        if (index < si) {
            uint2 before = (uint2)(si - index);
            drawstring(dc, px, pcx, y, text + index, before, f, opaque);
            int4 F = getsubwidth(dc, pcx, index, before, fieldfont);
            decorate(px, F);
            px += F;
            pcx += F;
        }
        uint2 from = index > si ? index : si;
        uint2 to = ei < end ? ei : end;
        if (to > from) {
            bool invert = !owncolor && (host == nullptr || !host->keepselectedcolor());
            if (invert && host != nullptr)
                host->settextcolor(dc, SLOT_BACK);
            drawstring(dc, px, pcx, y, text + from, (uint2)(to - from), f, opaque);
            int4 K = getsubwidth(dc, pcx, from, (uint2)(to - from), fieldfont);
            decorate(px, K);
            if (!owncolor && host != nullptr) {
                if (link) {
                    HXColor lc, hc, vc;
                    host->getlinkatts(lc, hc, vc);
                    dc->setforeground(gethilite() ? hc : getvisited() ? vc : lc);
                } else
                    host->settextcolor(dc, SLOT_FORE);
            }
            px += K;
            pcx += K;
        }
        if (to < end) {
            drawstring(dc, px, pcx, y, text + to, (uint2)(end - to), f, opaque);
            decorate(px, getsubwidth(dc, pcx, to, (uint2)(end - to), fieldfont));
        }
    }
    int4 w = getwidth(dc, cx, fieldfont);
    int4 descent = fontdescent(f);
    // A box's sides out of reach of the clip are moved to its edge, where they do not show.
    int4 bl = clampx(dc, x - 1);
    if ((style & STYLE_BOX) && host != nullptr) {
        host->settextcolor(dc, SLOT_BORDER);
        dc->drawrect({ (int2)bl, (int2)(y - ascent), (uint2)(clampx(dc, x + w + 2) - bl),
                       (uint2)(ascent + descent) });
        host->settextcolor(dc, SLOT_FORE);
    }
    if ((style & STYLE_3D_BOX) && host != nullptr) {
        HXRectangle r = { (int2)bl, (int2)(y - ascent), (uint2)(clampx(dc, x + w + 1) - bl),
                          (uint2)(ascent + descent) };
        host->draw3dbox(dc, r);
        host->settextcolor(dc, SLOT_FORE);
    }
    if (opaque)
        dc->setbackground(dc->getbg());
    if (ownfont)
        dc->setfont(fontname, fsize, fstyle, fieldfont);
    if ((owncolor || link) && host != nullptr)
        host->settextcolor(dc, SLOT_FORE);
}
