// Scrollbar drawing in the looks: trough, arrows, progress fill, thumb or scale, value
// text, tick marks and border.
#include "controls/HXScrollbar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "raster/HXFont.h"

namespace {

// Folds LF_AM into LF_MAC, so the drawing steps that get this value test for one Macintosh look.
// drawvalue and drawticks read HXlook itself, so a test there for the Macintosh look has to name
// both.
uint2 drawlook()
{
    return HXlook == LF_AM ? LF_MAC : HXlook;
}

// The index goes into the table unchecked; the callers here stay within 0 to 6. A dragged thumb
// adds 1 to some of its indexes, so a new pressed shade must leave room for that step.
void shade(HXDC *dc, int i)
{
    dc->setforeground(HXObject::getmaccolors()[i]);
}

// Lets callers compute in 32 bits and narrows at the last moment; a coordinate outside the 16-bit
// range would wrap here.
void line(HXDC *dc, int4 x1, int4 y1, int4 x2, int4 y2)
{
    dc->drawline((int2)x1, (int2)y1, (int2)x2, (int2)y2);
}

// The elements of an initializer list are const, so they are copied into a vector that gives
// drawlines a plain array for the length of the call.
void polyline(HXDC *dc, std::initializer_list<HXPoint> points)
{
    std::vector<HXPoint> p(points);
    dc->drawlines(p.data(), (uint2)p.size());
}

HXPoint pt(int4 x, int4 y)
{
    return {(int2)x, (int2)y};
}

// Clamps before narrowing, so a size that came out negative becomes 0 and not a huge unsigned one:
// -3 gives 0, where a bare cast would give 65533.
uint2 nonneg(int4 v)
{
    return (uint2)std::clamp(v, 0, 65535);
}

// Clamps the sizes but not the position. Callers can subtract insets freely and get an empty
// rectangle when nothing is left, and the ring loop of drawmacprogress relies on this to end.
HXRectangle rectof(int4 x, int4 y, int4 w, int4 h)
{
    HXRectangle r;
    HXU_set_rect(r, (int2)x, (int2)y, nonneg(w), nonneg(h));
    return r;
}

// Rounds a halving toward minus infinity.
int4 half(int4 v)
{
    // Plain division rounds toward zero, which would shift centred text by a pixel once it is
    // wider than its space: -5 gives -3 here, not -2, and -4 gives -2.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

} // namespace

// Paints the whole bar, back to front, whatever the dirty rectangle: trough, arrows, fill or
// thumb, then border. Later steps cover the edges of earlier ones, so their order matters.
void HXScrollbar::draw(HXDC *dc, const HXRectangle &)
{
    // 1. The orientation follows the rectangle.
    setorientation();
    // 2. The ink.
    HXUIDC *ui = dynamic_cast<HXUIDC *>(dc);
    // Ink 5 paints nothing but the selection handles. Another ink than 3 is set on the context
    // only if that is an HXUIDC; on other contexts the bar is drawn with the function they already
    // have.
    if (ink != 3) {
        if (ink == 5) {
            if (getstate(CS_SELECTED))
                drawselected(dc);
            return;
        }
        if (ui != nullptr)
            ui->setfunction(ink);
    }
    uint2 look = drawlook();
    // 4. The bar and its inside.
    HXRectangle bar = compute_bar();
    // The negative inset grows the rectangle, so the focus border lies outside the bar and takes
    // no room from the trough.
    if (HXlook == LF_MOTIF && getstate(CS_KFOCUSED) && !getextraflag(EF_NO_FOCUS_BORDER))
        drawfocus(dc, HXU_reduce_rect(bar, -HX_FOCUS_BORDER), HX_FOCUS_BORDER);
    HXRectangle inner = HXU_reduce_rect(bar, look == LF_MAC ? 1 : borderwidth);
    // 5. The trough.
    drawtrough(dc, inner, look);
    // 6. The arrows.
    if (!isscale() && !isprogress())
        drawarrows(dc, inner, look);
    // 7. The progress fill, or 8. the thumb.
    if (isprogress())
        drawprogress(dc, inner, look);
    else
        drawthumb(dc, inner, look);
    // 9. The border.
    if (getflag(OF_SHOW_BORDER))
        drawedge(dc, bar, look);
    // 10. The ink back, and the selection handles.
    if (ink != 3 && ui != nullptr)
        ui->setfunction(3);
    // Comes after the function is set back to 3, so the handles are not drawn in the bar's own
    // ink.
    if (getstate(CS_SELECTED))
        drawselected(dc);
}

// Picks one of three fills, or none. A horizontal scale in the Macintosh or Windows 95 look
// matches no case, as its groove is drawn along with its thumb; a disabled Motif bar is not filled
// either.
void HXScrollbar::drawtrough(HXDC *dc, const HXRectangle &inner, uint2 look)
{
    Boolean vertical = isvertical();
    Boolean disabled = getflag(OF_DISABLED);
    Boolean plain = !isscale() && !isprogress();
    if (look == LF_MAC && disabled && !isscale()) {
        shade(dc, 6);
        dc->fillrect(inner);
    } else if (look == LF_WIN95 && plain) {
        dc->setforeground(dc->getgray());
        // The stipple needs a white background. The old background and the solid fill are put back
        // afterwards, or the later fills of the thumb would come out stippled too.
        HXColor bg = dc->getbg();
        dc->setbackground(dc->getwhite());
        dc->setfillstyle(FS_OPAQUE_STIPPLED, getgraystipple(), 0, 0);
        dc->fillrect(inner);
        dc->setbackground(bg);
        dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
    } else if (!disabled && getflag(OF_OPAQUE)
               && (look == LF_MOTIF || isprogress() || vertical || (look == LF_MAC && plain))) {
        setforeground(dc, DI_SHADOW, false);
        dc->fillrect(inner);
        // The arrows are squares as long as the bar is thick, and a black line parts each from the
        // trough. With an inside 14 wide and 100 high, the lines are at 14 and 85, and the sunken
        // area fills the 70 rows from 15 to 84 between them.
        if (look == LF_MAC && plain) {
            int4 w = inner.width, h = inner.height;
            dc->setforeground(dc->getblack());
            if (vertical) {
                line(dc, inner.x, inner.y + w, inner.x + w, inner.y + w);
                line(dc, inner.x, inner.y + h - w - 1, inner.x + w, inner.y + h - w - 1);
                draw3d(dc, rectof(inner.x, inner.y + w + 1, w, h - 2 * w - 2), ETCH_SUNKEN, 1);
            } else {
                line(dc, inner.x + h, inner.y, inner.x + h, inner.y + h);
                line(dc, inner.x + w - h - 1, inner.y, inner.x + w - h - 1, inner.y + h);
                draw3d(dc, rectof(inner.x + h + 1, inner.y, w - 2 * h - 2, h), ETCH_SUNKEN, 1);
            }
        }
    }
}

// The mode is shared by all scrollbars, so it can't tell by itself which bar is pressed. An arrow
// is drawn pressed only when this bar also has SS_PRESSED.
void HXScrollbar::drawarrows(HXDC *dc, const HXRectangle &inner, uint2 look)
{
    Boolean vertical = isvertical();
    Boolean disabled = getflag(OF_DISABLED);
    Boolean enabled = !(look == LF_MAC && disabled);
    Boolean pressed = getstate(SS_PRESSED);
    if (vertical) {
        drawarrow(dc, inner.x, inner.y, inner.width, AD_UP, enabled,
                  pressed && mode == SM_LINE_DEC);
        drawarrow(dc, inner.x, (int2)(inner.y + inner.height - inner.width), inner.width,
                  AD_DOWN, enabled, pressed && mode == SM_LINE_INC);
    } else {
        drawarrow(dc, inner.x, inner.y, inner.height, AD_LEFT, enabled,
                  pressed && mode == SM_LINE_DEC);
        drawarrow(dc, (int2)(inner.x + inner.width - inner.height), inner.y, inner.height,
                  AD_RIGHT, enabled, pressed && mode == SM_LINE_INC);
    }
    // Reached just for a disabled bar in the Macintosh look, where drawtrough fills flat and
    // leaves out the black separators; gray ones stand in for them.
    if (!enabled) {
        int4 w = inner.width, h = inner.height;
        dc->setforeground(dc->getgray());
        if (vertical) {
            line(dc, inner.x, inner.y + w, inner.x + w, inner.y + w);
            line(dc, inner.x, inner.y + h - w, inner.x + w, inner.y + h - w);
        } else {
            line(dc, inner.x + h, inner.y, inner.x + h, inner.y + h);
            line(dc, inner.x + w - h, inner.y, inner.x + w - h, inner.y + h);
        }
    }
}

void HXScrollbar::drawprogress(HXDC *dc, const HXRectangle &inner, uint2 look)
{
    Boolean vertical = isvertical();
    HXRectangle p = HXU_reduce_rect(inner, 1);
    real8 range = endvalue - startvalue;
    // Dividing by the signed range makes a reversed bar work without a special case: start 100,
    // end 0 and position 25 give -75 / -100 = 0.75. An empty range counts as no progress.
    real8 part = range == 0.0 ? 0.0 : (thumbpos - startvalue) / range;
    // Must come before the clamp, which lets NaN through because its comparisons are false;
    // converting NaN to an integer is undefined.
    if (std::isnan(part))
        part = 0.0;
    part = std::clamp(part, 0.0, 1.0);
    int4 end = p.x + (int4)std::trunc(p.width * part);
    if (!vertical && look == LF_MAC)
        drawmacprogress(dc, p, end);
    else
        drawwinprogress(dc, p, end);
}

// Horizontal scales in the Macintosh and Windows 95 looks have shapes of their own and are drawn
// even when disabled. The other thumbs are left out when the bar is disabled or compute_thumb
// gives an empty rectangle.
void HXScrollbar::drawthumb(HXDC *dc, const HXRectangle &inner, uint2 look)
{
    Boolean vertical = isvertical();
    Boolean disabled = getflag(OF_DISABLED);
    Boolean plain = !isscale() && !isprogress();
    HXRectangle thumb = compute_thumb(thumbpos);
    if (isscale() && !vertical && look != LF_MOTIF) {
        if (look == LF_MAC)
            drawmacscale(dc, inner, thumb);
        else
            drawwinscale(dc, inner, thumb);
    } else if (!disabled && thumb.width != 0 && thumb.height != 0) {
        // Outside the Macintosh look, an opaque bar that belongs to a field takes the background
        // colour of the field's parent, not its own.
        if (look == LF_MOTIF || !getflag(OF_OPAQUE))
            setforeground(dc, DI_BACK, false);
        else if (look == LF_MAC)
            shade(dc, getstate(SS_DRAG) ? 3 : 2);
        else if (parent != nullptr && parent->gettype() == CT_FIELD
                 && parent->getparent() != nullptr)
            parent->getparent()->setforeground(dc, DI_BACK, false);
        else
            setforeground(dc, DI_BACK, false);
        dc->fillrect(thumb);
        // With one bit of depth the bevel is skipped and the thumb stays a plain filled rectangle.
        if (dc->getdepth() > 1) {
            if (look == LF_MAC && plain)
                drawmacthumb(dc, thumb);
            else if (getflag(OF_3D))
                draw3d(dc, thumb, ETCH_RAISED_SMALL, 2);
            else
                drawborder(dc, thumb, 2);
        }
        // From here on the rectangle is the inside of the bevel. The centre notch and the value
        // text are placed by it, so moving this step would shift both.
        thumb = HXU_reduce_rect(thumb, 2);
        // The notch is a pair of adjacent lines, DI_BOTTOM just before the centre and DI_TOP on
        // it, which reads as a groove across the direction of travel.
        if (isscale()) {
            if (vertical) {
                int4 c = thumb.y + thumb.height / 2;
                setforeground(dc, DI_TOP, false);
                line(dc, thumb.x - 1, c, thumb.x + thumb.width, c);
                setforeground(dc, DI_BOTTOM, false);
                line(dc, thumb.x - 1, c - 1, thumb.x + thumb.width, c - 1);
            } else {
                int4 c = thumb.x + thumb.width / 2;
                setforeground(dc, DI_TOP, false);
                line(dc, c, thumb.y - 1, c, thumb.y + thumb.height);
                setforeground(dc, DI_BOTTOM, false);
                line(dc, c - 1, thumb.y - 1, c - 1, thumb.y + thumb.height);
            }
        }
        if (getflag(SBF_SHOW_VALUE))
            drawvalue(dc, thumb);
    }
}

// A horizontal scale gets no border in the Macintosh and Windows 95 looks; in Motif it does.
void HXScrollbar::drawedge(HXDC *dc, const HXRectangle &bar, uint2 look)
{
    Boolean vertical = isvertical();
    Boolean disabled = getflag(OF_DISABLED);
    if (look == LF_MAC) {
        // A progress bar has two nested frames: a bevel on the outer pixels and a line one pixel
        // in. drawmacprogress starts its fill on the pixels of that inner line, so this has to be
        // drawn after the fill.
        if (isprogress()) {
            int4 x = bar.x, y = bar.y, w = bar.width, h = bar.height;
            int4 r = x + w - 1, b = y + h - 1;
            if (!disabled) {
                shade(dc, 0);
                polyline(dc, {pt(x, y + h), pt(x, y), pt(r, y)});
                setforeground(dc, DI_TOP, false);
                polyline(dc, {pt(x, b), pt(r, b), pt(r, y)});
                dc->setforeground(dc->getblack());
            } else {
                setforeground(dc, DI_TOP, false);
                polyline(dc, {pt(x, y), pt(x, b), pt(r, b), pt(r, y), pt(x, y)});
                setforeground(dc, DI_FORE, false);
            }
            polyline(dc, {pt(x + 1, y + 1), pt(x + 1, b - 1), pt(r - 1, b - 1),
                          pt(r - 1, y + 1), pt(x + 1, y + 1)});
        } else if (!(isscale() && !vertical))
            drawborder(dc, bar, 1);
    } else if (!(look == LF_WIN95 && isscale() && !vertical)) {
        if (getflag(OF_3D))
            draw3d(dc, bar, ETCH_SUNKEN, borderwidth);
        else
            drawborder(dc, bar, borderwidth);
    }
}

// Places the text beside the thumb of a vertical scale, and above or below that of a horizontal
// one. The Macintosh and Windows scales pass the full thumb, drawthumb the inside of its bevel.
void HXScrollbar::drawvalue(HXDC *dc, const HXRectangle &thumb)
{
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    getfontatts(fname, height, size, style, font);
    int4 ascent = font != nullptr ? font->ascent : 12;
    int4 descent = font != nullptr ? font->descent : 3;
    // Gives up when the height left over by the thumb can't hold the ascent: a rectangle 40 high
    // with a thumb of 26 leaves 14, enough for an ascent of 12 but not of 14.
    if (ascent >= (int4)rect.height - thumb.height)
        return;
    std::string text = formatvalue(thumbpos);
    uint2 n = (uint2)std::min<size_t>(text.size(), 65535);
    dc->setfont(fname, size, style, font);
    setforeground(dc, DI_FORE, false);
    int4 tw = dc->textwidth(font, text.c_str(), n);
    Boolean focusborder = HXlook == LF_MOTIF && getstate(CS_KFOCUSED)
        && !getextraflag(EF_NO_FOCUS_BORDER);
    int4 x, y;
    if (isvertical()) {
        x = thumb.x + thumb.width + half(rect.width - thumb.width - tw);
        if (focusborder)
            x -= HX_FOCUS_BORDER;
        y = thumb.y + half(thumb.height + ascent);
    } else {
        x = thumb.x + half(thumb.width - tw);
        // The left edge is applied last so that it wins when the text is wider than the control.
        // With x 10, width 30 and text 50 wide, the first limit allows at most -10 and the second
        // brings it back to 10, keeping the start of the text in view.
        x = std::min(x, (int4)rect.x + rect.width - tw);
        x = std::max(x, (int4)rect.x);
        if (HXlook == LF_MOTIF)
            y = rect.y + ascent + (focusborder ? HX_FOCUS_BORDER : 0);
        else
            y = rect.y + rect.height - descent;
    }
    dc->drawtext((int2)x, (int2)y, text.c_str(), n, font, false);
}

// Draws the ticks just below the thumb, over the path of the thumb's centre, which is why half a
// thumb width is left free at both ends.
void HXScrollbar::drawticks(HXDC *dc, const HXRectangle &thumb)
{
    dc->setforeground(dc->getblack());
    dc->setlineatts(0, 1, 0, 0);
    int4 tw = HXlook == LF_MAC || HXlook == LF_AM ? 27 : thumb.width;
    int4 left = rect.x + (HXlook == LF_MAC || HXlook == LF_AM ? 1 : 0);
    // Counts intervals, not ticks, so it is at least 1 and the division below can't fail. In the
    // Macintosh look, width 126 and 3 ticks give h 13, span 100 and n 4: ticks at 38, 63 and 88
    // from left.
    int4 n = (int4)tickcount() + 1;
    int4 y0 = thumb.y + thumb.height + 2;
    int4 h = tw / 2;
    int4 span = rect.width - tw + 1;
    for (int4 i = 1; i < n; i++) {
        // Multiplies in 64 bits, since a tick number times the span can exceed 32 bits when both
        // are near 65535.
        int4 x = left + h + (int4)((int64_t)i * span / n);
        line(dc, x, y0, x, y0 + 3);
    }
    // The two end ticks are drawn apart from the loop and reach one pixel lower than those between
    // them.
    line(dc, left + h, y0, left + h, y0 + 4);
    line(dc, left + rect.width - h, y0, left + rect.width - h, y0 + 4);
    dc->setlineatts(0, 0, 0, 0);
}

void HXScrollbar::drawmacthumb(HXDC *dc, const HXRectangle &thumb)
{
    int4 x = thumb.x, y = thumb.y, w = thumb.width, h = thumb.height;
    int4 d = getstate(SS_DRAG) ? 1 : 0;
    Boolean vertical = isvertical();
    // A thumb this low gets neither grip nor edges, just the fill that drawthumb has already made.
    if (h <= (vertical ? 4 : 6))
        return;
    // The grip takes at most 10 pixels along the thumb. A vertical thumb 30 high gives n 10, c 5
    // and four grooves, at 11, 13, 15 and 17 from its top. A small or negative n simply leaves the
    // loop without a turn.
    int4 n = std::min<int4>(10, vertical ? h - 4 : w - 6);
    int4 c = n / 2;
    // The second pass repeats the lines in a darker shade, one pixel right and down, filling the
    // gaps left by the first so that the grooves look raised.
    for (int pass = 0; pass < 2; pass++) {
        shade(dc, (pass == 0 ? 1 : 4) + d);
        for (int4 i = 0; i < c - 1; i++) {
            int4 o = pass;
            if (vertical) {
                int4 y0 = y + (h - n) / 2 + 1 + 2 * i;
                line(dc, x + w / 4 + o, y0 + o, x + w - 2 - w / 4 + o, y0 + o);
            } else {
                int4 x0 = x + (w - n) / 2 + 1 + 2 * i;
                line(dc, x0 + o, y + h / 4 + o, x0 + o, y + h - 2 - h / 4 + o);
            }
        }
    }
    dc->setforeground(dc->getblack());
    // The bevel is kept between the black lines that close the thumb at both ends of its travel,
    // so those stay visible. The second polyline starts one pixel in and leaves the two shared
    // corners light.
    int4 l, r, t, b;
    if (vertical) {
        line(dc, x, y, x + w - 1, y);
        line(dc, x, y + h - 1, x + w - 1, y + h - 1);
        l = x, r = x + w - 1, t = y + 1, b = y + h - 2;
    } else {
        line(dc, x, y, x, y + h - 1);
        line(dc, x + w - 1, y, x + w - 1, y + h - 1);
        l = x + 1, r = x + w - 2, t = y, b = y + h - 1;
    }
    shade(dc, 1 + d);
    polyline(dc, {pt(l, b), pt(l, t), pt(r, t)});
    shade(dc, 3 + d);
    polyline(dc, {pt(l + 1, b), pt(r, b), pt(r, t + 1)});
}

void HXScrollbar::drawwinprogress(HXDC *dc, const HXRectangle &r, int4 end)
{
    uint2 index;
    // A DI_HILITE pattern is filled in one piece; blocks are used just for a plain colour, either
    // the object's own or the accent colour.
    if (getpindex(DI_HILITE, index)) {
        setforeground(dc, DI_HILITE, false);
        dc->fillrect(rectof(r.x, r.y, end - r.x, r.height));
        return;
    }
    uint2 cindex;
    if (getcindex(DI_HILITE, cindex))
        setforeground(dc, DI_HILITE, false);
    else
        dc->setforeground(HXaccentcolor);
    dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
    // Blocks are two thirds as wide as the bar is high, with gaps of 2. Height 12 gives blocks of
    // 8 every 10 pixels; height 1 gives 0, and blocks of no width would show nothing.
    int4 block = 2 * r.height / 3;
    // A bar too thin for a block is filled whole.
    if (block <= 0) {
        dc->fillrect(rectof(r.x, r.y, end - r.x, r.height));
        return;
    }
    // Tests where a block starts, so progress shows in whole blocks: with an end 25 pixels along,
    // blocks start at 0, 10 and 20, and the last reaches 27.
    for (int4 x = r.x; x < end; x += block + 2)
        dc->fillrect(rectof(x, r.y, block, r.height));
}

void HXScrollbar::drawmacprogress(HXDC *dc, const HXRectangle &r, int4 end)
{
    // Grows the fill by one pixel at the left, top and bottom, and stops just short of end, where
    // the closing line goes.
    HXRectangle f = rectof(r.x - 1, r.y - 1, end - r.x + 1, r.height + 2);
    int4 b = f.y + f.height, right = r.x + r.width;
    if (getflag(OF_DISABLED)) {
        shade(dc, 2);
        dc->fillrect(f);
        setforeground(dc, DI_FORE, false);
        line(dc, end, f.y, end, b);
        return;
    }
    dc->setforeground(dc->getblack());
    line(dc, end, f.y, end, b);
    // No progress gives a width of 1, and the closing line is then all that is drawn.
    if (f.width < 2)
        return;
    shade(dc, 0);
    line(dc, end + 1, f.y, end + 1, b);
    dc->setforeground(dc->getgray());
    polyline(dc, {pt(end + 2, b), pt(end + 2, f.y + 1), pt(right, f.y + 1)});
    setforeground(dc, DI_TOP, false);
    polyline(dc, {pt(end + 3, b - 2), pt(right - 1, b - 2), pt(right - 1, f.y + 1)});
    // Nested rings shade the fill from dark at the rim to light in the middle. At height 14, k is
    // 6 and the rings get shades 5, 5, 4, 3, 2, 1, 1; the lower limit of 1 catches the last. A
    // narrow fill runs out of width first and stays darker.
    int4 k = f.height / 2 - 1;
    for (int4 i = 0;; i++) {
        HXRectangle ring = rectof(f.x + i, f.y + i, f.width - 2 * i, f.height - 2 * i);
        if (ring.width == 0 || ring.height == 0)
            break;
        // A bar under 2 pixels high has one ring, in the darkest shade.
        shade(dc, k <= 0 ? 5 : std::max(5 - 5 * i / k, 1));
        dc->drawrect(ring);
    }
    // The end and highlight stripes grow with the height, one pixel for every 8, and vanish below
    // 8.
    int4 m = f.height / 8;
    shade(dc, 3);
    for (int4 j = 0; j < m; j++)
        line(dc, f.x + 1 + j, f.y, f.x + 1 + j, b);
    shade(dc, 2);
    for (int4 j = 0; j < m; j++)
        line(dc, f.x + m + 1 + j, f.y + k / 3, f.x + m + 1 + j, b - k / 2);
    // The highlight is inset by k at both ends, so it needs a fill at least as long as it is high;
    // on a shorter one its ends would cross.
    if (f.width >= f.height) {
        setforeground(dc, DI_TOP, false);
        for (int4 j = 0; j < m; j++)
            line(dc, f.x + k, f.y + k + 1 + j, f.x + f.width - k, f.y + k + 1 + j);
        for (int4 j = 0; j < m; j++)
            line(dc, f.x + k - j, f.y + k + m + 1, f.x + k - j, f.y + k);
    }
}

// Groove and thumb have fixed pixel sizes here. Just the position of the thumb rectangle steers
// the shape, 15 wide and 16 high; its size matters only to the value text and the ticks.
void HXScrollbar::drawmacscale(HXDC *dc, const HXRectangle &track, const HXRectangle &thumb)
{
    Boolean disabled = getflag(OF_DISABLED);
    int4 gx = track.x + 2, gy = track.y + 4, gr = gx + track.width - 2;
    setforeground(dc, DI_SHADOW, false);
    dc->fillrect(rectof(gx, gy, track.width - 2, 3));
    dc->setforeground(disabled ? dc->getgray() : dc->getblack());
    polyline(dc, {pt(gx + 1, gy), pt(gx + 1, gy + 2), pt(gx + 2, gy + 3), pt(gr - 2, gy + 3),
                  pt(gr - 1, gy + 2), pt(gr - 1, gy), pt(gr - 2, gy - 1), pt(gx + 2, gy - 1)});
    if (!disabled) {
        setforeground(dc, DI_TOP, false);
        polyline(dc, {pt(gx + 1, gy + 3), pt(gx + 2, gy + 4), pt(gr - 1, gy + 4),
                      pt(gr - 1, gy + 3), pt(gr, gy + 3), pt(gr, gy), pt(gr - 1, gy - 1)});
        dc->setforeground(dc->getgray());
        polyline(dc, {pt(gr - 2, gy - 2), pt(gx + 2, gy - 2), pt(gx + 1, gy - 2),
                      pt(gx + 1, gy - 1), pt(gx, gy - 1), pt(gx, gy + 2)});
    }
    int4 tx = thumb.x, ty = thumb.y;
    // The last point repeats the first because drawlines doesn't get told to close the outline.
    // Both calls below pass the count 11, which must follow any change to the array.
    HXPoint shape[] = {pt(tx, ty + 3),       pt(tx, ty + 1),      pt(tx + 1, ty),
                       pt(tx + 13, ty),      pt(tx + 14, ty + 1), pt(tx + 14, ty + 9),
                       pt(tx + 8, ty + 15),  pt(tx + 6, ty + 15), pt(tx + 1, ty + 10),
                       pt(tx, ty + 9),       pt(tx, ty + 3)};
    if (disabled)
        setforeground(dc, DI_BACK, false);
    else
        shade(dc, getstate(SS_DRAG) ? 3 : 2);
    dc->fillpolygon(shape, 11);
    dc->setforeground(disabled ? dc->getgray() : dc->getblack());
    dc->drawlines(shape, 11);
    if (!disabled) {
        // A drag darkens the face and the grip by one shade, while the bevel keeps its shades.
        int4 d = getstate(SS_DRAG) ? 1 : 0;
        shade(dc, 1);
        polyline(dc, {pt(tx + 1, ty + 9), pt(tx + 1, ty + 1), pt(tx + 13, ty + 1)});
        shade(dc, 3);
        line(dc, tx + 13, ty + 1, tx + 13, ty + 9);
        polyline(dc, {pt(tx + 13, ty + 9), pt(tx + 8, ty + 14), pt(tx + 6, ty + 14),
                      pt(tx + 2, ty + 10)});
        shade(dc, 1 + d);
        for (int4 x : {tx + 4, tx + 6, tx + 8})
            line(dc, x, ty + 3, x, ty + 8);
        shade(dc, 4 + d);
        for (int4 x : {tx + 5, tx + 7, tx + 9})
            line(dc, x, ty + 4, x, ty + 9);
    }
    // The value text and the ticks exclude each other, as both go below the thumb.
    if (getflag(SBF_SHOW_VALUE))
        drawvalue(dc, thumb);
    else
        drawticks(dc, thumb);
}

void HXScrollbar::drawwinscale(HXDC *dc, const HXRectangle &track, const HXRectangle &thumb)
{
    // Moves the groove up in a low track. A track 13 high gives 0.5, and with a rectangle 16 high
    // g becomes 2 + 1 = 3; in a tall control g stops at 8.
    real8 f = track.height < 26 ? track.height / 26.0 : 1.0;
    int4 g = std::min<int4>(8, (int4)std::trunc(rect.height * 0.25 * f) + 1);
    int4 x0 = rect.x, x1 = rect.x + rect.width;
    dc->setforeground(dc->getgray());
    line(dc, x0, rect.y + g, x1, rect.y + g);
    dc->setforeground(dc->getblack());
    line(dc, x0, rect.y + g + 1, x1, rect.y + g + 1);
    setforeground(dc, DI_TOP, false);
    line(dc, x0, rect.y + g + 2, x1, rect.y + g + 2);
    line(dc, x0, rect.y + g + 3, x1, rect.y + g + 3);
    int4 x = thumb.x, y = thumb.y, w = thumb.width, h = thumb.height;
    // The sides run straight down to t, then slope at 45 degrees to the tip at c. A thumb 11 wide
    // and 21 high has t at 15 and its outer tip at 20, five rows down for five columns in.
    int4 c = x + w / 2, t = y + h - w / 2 - 1;
    HXPoint shape[] = {pt(x + 2, y + 2), pt(x + w - 2, y + 2), pt(x + w - 2, t),
                       pt(c, y + h - 2), pt(x + 2, t)};
    // Disabling changes just the colour of the face; the edges below are drawn alike in both
    // states.
    setforeground(dc, getflag(OF_DISABLED) ? DI_BACK : DI_SHADOW, false);
    dc->fillpolygon(shape, 5);
    setforeground(dc, DI_BACK, false);
    polyline(dc, {pt(x + w - 2, y + 1), pt(x + 1, y + 1), pt(x + 1, t), pt(c - 1, y + h - 3)});
    dc->setforeground(dc->getgray());
    polyline(dc, {pt(x + w - 2, y + 1), pt(x + w - 2, t), pt(c, y + h - 2)});
    dc->setforeground(dc->getblack());
    polyline(dc, {pt(x + w - 1, y), pt(x + w - 1, t), pt(c, y + h - 1)});
    setforeground(dc, DI_TOP, false);
    polyline(dc, {pt(x + w - 2, y), pt(x, y), pt(x, t), pt(c - 1, y + h - 2)});
    if (getflag(SBF_SHOW_VALUE))
        drawvalue(dc, thumb);
    else
        drawticks(dc, thumb);
}
