// Graphic drawing: fill, outline with dashes, arrowheads, vertex markers, label and border.
#include "controls/HXGraphic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "raster/HXFont.h"

namespace {

// Paints a graphic in layers, each over the one before: fill, outline with arrowheads, markers,
// label, border and selection handles. draw narrows a copy of the rectangle for the focus border,
// the border and the line width. Rectangles, ovals and the label are laid out in what is left,
// while polygons, curves and lines use their stored points. Point lists are split at separators so
// that their runs stay apart. Line attributes and the ink function belong to the drawing context,
// so they are reset after use.
const uint1 DEFAULT_DASHES[] = {1, 1};

int2 clamp2(real8 v)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(v))
        return 0;
    // Stopping at -32767 keeps a computed x from matching the separator value.
    return (int2)std::clamp(std::trunc(v), -32767.0, 32767.0);
}

// The runs of a point list between separators.
template <class F> void eachrun(HXPoint *pts, uint2 count, F f)
{
    uint2 start = 0;
    // The end is tested first, so the point past the list is never read. It closes the last run,
    // and empty runs are skipped.
    for (uint2 i = 0; i <= count; i++)
        if (i == count || pts[i].x == HX_POINT_SEPARATOR) {
            if (i > start)
                f(pts + start, (uint2)(i - start));
            start = (uint2)(i + 1);
        }
}

} // namespace

void HXGraphic::draw_lines(HXDC *dc, HXPoint *pts, uint2 count)
{
    if (pts == nullptr)
        return;
    eachrun(pts, count, [dc](HXPoint *run, uint2 n) {
        // A run of one point has no segment to draw.
        if (n >= 2)
            dc->drawlines(run, n);
    });
}

// Fills each run by itself, and only if it can enclose something: runs of up to two points, or
// with all points on one vertical or horizontal line, are left out.
void HXGraphic::fill_polygons(HXDC *dc, HXPoint *pts, uint2 count)
{
    if (pts == nullptr)
        return;
    eachrun(pts, count, [dc](HXPoint *run, uint2 n) {
        if (n <= 2)
            return;
        bool samex = true, samey = true;
        for (uint2 i = 1; i < n; i++) {
            samex = samex && run[i].x == run[0].x;
            samey = samey && run[i].y == run[0].y;
        }
        if (!samex && !samey)
            dc->fillpolygon(run, n);
    });
}

// Draws a filled triangle at to, pointing away from from. Equal points give no direction, so
// nothing is drawn.
void HXGraphic::draw_arrow(HXDC *dc, const HXPoint &from, const HXPoint &to)
{
    if (arrowsize == 0 || (from.x == to.x && from.y == to.y))
        return;
    real8 a = std::atan2((real8)to.y - from.y, (real8)to.x - from.x);
    real8 s = get_arrow_size();
    HXPoint tri[3];
    // The tip lies s beyond the end point and the two back corners 135 degrees to either side. For
    // a line running right to (100,50) with s = 6, the corners are (106,50), (96,54) and (96,46).
    tri[0] = {clamp2(to.x + std::trunc(s * std::cos(a))), clamp2(to.y + std::trunc(s * std::sin(a)))};
    tri[1] = {clamp2(to.x + std::trunc(s * std::cos(a + 3 * M_PI / 4))),
              clamp2(to.y + std::trunc(s * std::sin(a + 3 * M_PI / 4)))};
    tri[2] = {clamp2(to.x + std::trunc(s * std::cos(a - 3 * M_PI / 4))),
              clamp2(to.y + std::trunc(s * std::sin(a - 3 * M_PI / 4)))};
    dc->fillpolygon(tri, 3);
}

void HXGraphic::drawlabel(HXDC *dc, const HXRectangle &r)
{
    const char *text = getlabeltext();
    if (text == nullptr || *text == '\0')
        return;
    setforeground(dc, DI_FORE, false);
    HXString *lines = nullptr;
    uint4 nlines = 0;
    // The array of lines is handed over to this method, which deletes it at the end. The return
    // for empty text comes before this call, so it leaves nothing behind.
    HXU_break_string(text, lines, nlines);
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    getfontatts(fname, height, size, style, font);
    dc->setfont(fname, size, style, font);
    // Without a font structure these stand-by measures keep the layout working.
    int4 ascent = font != nullptr ? font->ascent : 12;
    int4 descent = font != nullptr ? font->descent : 3;
    int4 left0 = r.x + leftmargin;
    int4 t = nlines == 1 ? ascent : (int4)nlines * height;
    // This is the baseline of the first line. With r.y 0, height 40, margins of 4 and ascent 12,
    // one line gives 12 + 4 + 16 - 6 = 26, so the text reaches from 14 to 26 and is centred on 20.
    int4 y = ascent + r.y + topmargin + (r.height - topmargin - bottommargin) / 2 - t / 2;
    Boolean shifted = getflag(OF_DISABLED) && HXlook != LF_MOTIF;
    for (uint4 i = 0; i < nlines; i++) {
        uint2 n = (uint2)std::min<uint4>(lines[i].getlength(), 65535);
        const char *s = lines[i].getstring();
        int4 w = dc->textwidth(font, s, n);
        int4 x;
        // Right alignment wins when both flags are set, which matters because the constructor
        // turns centring on. Centred text 40 wide in a width of 100 with margins of 4 starts at 4
        // + 46 - 20 = 30.
        if (getflag(GRF_RIGHT))
            x = r.x + r.width - rightmargin - w - (borderwidth - 2);
        else if (getflag(GRF_CENTERED))
            x = left0 + (r.width - leftmargin - rightmargin) / 2 - w / 2;
        else
            x = borderwidth + left0 - 2;
        // Pass 0 draws a copy one pixel right and down, and runs only for a disabled graphic
        // outside the Motif look. Pass 1 then draws the text in its proper place over it.
        for (int pass = shifted ? 0 : 1; pass < 2; pass++) {
            int4 o = pass == 0 ? 1 : 0;
            dc->drawtext((int2)(x + o), (int2)(y + o), s, n, font, false);
            // This style bit rules a line one pixel below the baseline; the next one rules it
            // through the text, half the ascent above the baseline.
            if (style & 0x1000)
                dc->drawline((int2)(x + o), (int2)(y + 1 + o), (int2)(x + w + o), (int2)(y + 1 + o));
            if (style & 0x2000)
                dc->drawline((int2)(x + o), (int2)(y - ascent / 2 + o), (int2)(x + w + o),
                             (int2)(y - ascent / 2 + o));
            if (pass == 0)
                setforeground(dc, DI_BOTTOM, false);
        }
        // With keyboard focus a single line gets a dashed frame tight around its text. Several
        // lines share one frame around the whole area, drawn after the loop.
        if (getstate(CS_KFOCUSED) && nlines == 1) {
            dc->setlineatts(0, 2, 0, 0);
            dc->setdashes(0, (const char *)DEFAULT_DASHES, 2);
            HXRectangle f = {(int2)(x - 1), (int2)(y - ascent), (uint2)std::max(w + 2, 0),
                             (uint2)(ascent + descent)};
            dc->drawrect(f);
            dc->setlineatts(0, 1, 0, 0);
        }
        y += height;
    }
    if (getstate(CS_KFOCUSED) && nlines > 1) {
        dc->setlineatts(0, 2, 0, 0);
        dc->setdashes(0, (const char *)DEFAULT_DASHES, 2);
        dc->drawrect(HXU_reduce_rect(r, 3));
        dc->setlineatts(0, 1, 0, 0);
    }
    delete[] lines;
}

void HXGraphic::draw(HXDC *dc, const HXRectangle &)
{
    // Null when the context is of another kind; the ink function is then neither set nor reset.
    HXUIDC *ui = dynamic_cast<HXUIDC *>(dc);
    // 1. The ink.
    if (ink != 3) {
        // With this ink the shape itself isn't painted, only its handles when it is selected.
        if (ink == 5) {
            if (getstate(CS_SELECTED))
                drawselected(dc);
            return;
        }
        if (ui != nullptr)
            ui->setfunction(ink);
    }
    // 2. The shape's rectangle.
    HXRectangle r = rect;
    // From here r shrinks step by step, while rect keeps the full size for the border at the end.
    if (HXlook == LF_MOTIF && getstate(CS_KFOCUSED) && !getextraflag(EF_NO_FOCUS_BORDER)) {
        drawfocus(dc, r, HX_FOCUS_BORDER);
        r = HXU_reduce_rect(r, HX_FOCUS_BORDER);
    }
    if (getflag(OF_SHOW_BORDER))
        r = HXU_reduce_rect(r, borderwidth);
    if (linesize > 0)
        r = HXU_reduce_rect(r, (int2)std::min<uint2>(linesize / 2, 32767));
    Graphic_style s = getgstyle();
    // 3. The regular polygon's outline.
    if (s == GS_REGULAR)
        makeoutline(r);
    // 4. The fill.
    if (getflag(GRF_FILLED)) {
        // The fill goes first so that the outline covers its edge.
        setforeground(dc, DI_BACK, false);
        switch (s) {
        case GS_RECTANGLE:
            dc->fillrect(r);
            break;
        case GS_ROUNDRECT:
            dc->fillroundrect(r, roundradius);
            break;
        case GS_OVAL:
            dc->fillarc(r, startangle, arcangle);
            break;
        case GS_POLYGON:
        case GS_CURVE:
            // Polygons and curves don't use r; their points already hold absolute positions.
            fill_polygons(dc, points, npoints);
            break;
        case GS_REGULAR:
            dc->fillpolygon(outline, noutline);
            break;
        default:
            break;
        }
    }
    // 5. The outline.
    if (linesize > 0) {
        setforeground(dc, DI_FORE, false);
        // The dash flag alone isn't enough: with an empty dash list the line is drawn solid.
        uint2 linestyle = getflag(GRF_DASHES) && ndashes != 0 ? 2 : 1;
        if (linestyle == 2)
            dc->setdashes(0, (const char *)dashes, ndashes);
        Boolean arrows = getflag(GRF_START_ARROW | GRF_END_ARROW);
        switch (s) {
        case GS_RECTANGLE:
            dc->setlineatts(linesize, linestyle, 0, 1);
            dc->drawrect(r);
            break;
        case GS_ROUNDRECT:
            dc->setlineatts(linesize, linestyle, 0, 2);
            dc->drawroundrect(r, roundradius);
            break;
        case GS_OVAL:
            dc->setlineatts(linesize, linestyle, 1, 0);
            dc->drawarc(r, startangle, arcangle);
            // A filled partial arc is closed into a wedge by a line from the centre to each end.
            if (getflag(GRF_FILLED) && arcangle != 360) {
                int2 cx = (int2)(r.x + r.width / 2), cy = (int2)(r.y + r.height / 2);
                for (real8 deg : {(real8)startangle, (real8)startangle + arcangle}) {
                    real8 a = deg * M_PI / 180.0;
                    // The sine is subtracted because angles run anticlockwise while y grows
                    // downwards. For a 100 by 100 arc at the origin from 0 over 90 degrees, the
                    // lines go from (50,50) to (100,50) and (50,0).
                    dc->drawline(cx, cy, clamp2(cx + std::trunc(r.width * std::cos(a) / 2)),
                                 clamp2(cy - std::trunc(r.height * std::sin(a) / 2)));
                }
            }
            break;
        case GS_REGULAR:
            dc->setlineatts(linesize, linestyle, 0, 0);
            dc->drawlines(outline, noutline);
            break;
        default:
            if (getflag(GRF_ROUND_ENDS))
                dc->setlineatts(linesize, linestyle, 1, 0);
            else
                dc->setlineatts(linesize, linestyle, arrows ? 0 : 2, 2);
            draw_lines(dc, points, npoints);
            // Each head takes its direction from the outermost two points. The start arrow passes
            // them in reverse so that it points out of the shape.
            if (points != nullptr && npoints >= 2) {
                if (getflag(GRF_START_ARROW))
                    draw_arrow(dc, points[1], points[0]);
                if (getflag(GRF_END_ARROW))
                    draw_arrow(dc, points[npoints - 2], points[npoints - 1]);
            }
            break;
        }
    }
    // A dashed pen stays dashed on the screen until the fill style is set again.
    if (linesize > 0 && getflag(GRF_DASHES) && ndashes != 0)
        dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
    // 6. The markers on every vertex of a polygon.
    if (s == GS_POLYGON && getflag(GRF_MARKER_DRAWN) && points != nullptr
        && markerpoints != nullptr && nmarkerpoints != 0 && markerlsize > 0) {
        setforeground(dc, DI_HILITE, false);
        dc->setlineatts(markerlsize, 1, 1, 0);
        std::vector<HXPoint> marker(markerpoints, markerpoints + nmarkerpoints);
        for (uint2 i = 0; i < npoints; i++) {
            if (points[i].x == HX_POINT_SEPARATOR)
                continue;
            // A fresh copy for every vertex, since offsetting the same points again would add up
            // the positions.
            std::vector<HXPoint> placed = marker;
            HXU_offset_points(placed.data(), nmarkerpoints, points[i].x, points[i].y);
            if (getflag(GRF_MARKER_FILLED)) {
                // The inside has its own colour; the outline colour is put back before the
                // marker's lines are drawn.
                setforeground(dc, DI_BORDER, false);
                fill_polygons(dc, placed.data(), nmarkerpoints);
                setforeground(dc, DI_HILITE, false);
            }
            draw_lines(dc, placed.data(), nmarkerpoints);
        }
    }
    // 7. The label.
    if (getflag(GRF_SHOW_NAME))
        drawlabel(dc, r);
    // The line width and dashes of the shape must not carry over into the border.
    dc->setlineatts(0, 1, 0, 2);
    // 8. The border.
    if (getflag(OF_SHOW_BORDER)) {
        if (getflag(OF_3D))
            draw3d(dc, rect, ETCH_NONE, borderwidth);
        else
            drawborder(dc, rect, borderwidth);
    }
    // Puts back the normal function so that later drawing on this context isn't combined with this
    // graphic's ink.
    if (ink != 3 && ui != nullptr)
        ui->setfunction(3);
    // 9. The selection handles, but not while the first points are drawn.
    if (getstate(CS_SELECTED) && !getstate(GS_DRAWING_POINTS)
        && !(getstate(CS_CREATING) && haspoints() && points == nullptr))
        drawselected(dc);
}
