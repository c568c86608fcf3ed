// The image's mouse and the paint tools. A press under a paint tool starts a stroke, the
// moves with the button down continue it and the release ends it; polygons end on a click
// at their first vertex, with the other button or with a double click.
//
// Every shape is the screen rasteriser's region for it, painted straight into the
// picture's bitmaps: its pixels take the pen or brush colour and its mask bits are set,
// or, for the eraser and strokes of the secondary button, both are cleared. Rubber-band
// shapes start each move from a copy of the picture as it was before the shape.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/HXColors.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "images/HXImage.h"
#include "objects/HXObject.h"
#include "raster/HXRaster.h"
#include "screen/HXScreenDC.h"
#include "script/HXStatement.h"
#include "stacks/HXStack.h"

HXImage::Paint HXImage::paint;

namespace {

bool painttool(Tool t)
{
    switch (t) {
    case T_BRUSH:
    case T_BUCKET:
    case T_CURVE:
    case T_ERASER:
    case T_LINE:
    case T_OVAL:
    case T_PENCIL:
    case T_POLYGON:
    case T_RECTANGLE:
    case T_REGULAR_POLYGON:
    case T_ROUND_RECT:
    case T_SELECT:
    case T_SPRAY:
        return true;
    default:
        return false;
    }
}

// Keeps the high byte of each colour channel, so a red of 0x80FF becomes 0x80.
HXRGB rgbof(const HXColor &c)
{
    return HXRGB_make(c.red >> 8, c.green >> 8, c.blue >> 8);
}

// What a stroke paints with: the brush or pen colour, or the tiles of its pattern laid
// from the picture's corner. With the option key the pen paints as the brush does.
struct Paintink {
    HXRGB colour;
    const HXPixmap *tiles;

    HXRGB at(int4 x, int4 y) const
    {
        // Without a pattern the plain colour is used; the size test also keeps the remainders
        // below from dividing by zero.
        if (tiles == nullptr || tiles->getwidth() == 0 || tiles->getheight() == 0)
            return colour;
        // Tiles repeat from picture position 0, 0: with a tile 8 wide, x = 10 reads column 2. The
        // coordinates must not be negative, which the callers ensure by staying inside the bitmap.
        // The mask clears the top byte of the pixel.
        return tiles->getrgb(x % tiles->getwidth(), y % tiles->getheight()) & 0xFFFFFF;
    }
};

Paintink inkof(bool brushside)
{
    // The key is read on each call, so pressing or letting go of it in the middle of a stroke
    // changes the ink of the parts painted from then on.
    if (HXmodifierstate & MS_OPTION)
        brushside = true;
    drawable *pattern = brushside ? HXbrushpattern : HXpenpattern;
    return {rgbof(brushside ? HXbrushcolor : HXpencolor),
            pattern != nullptr ? pattern->pixmap : nullptr};
}

HXRectangle rectof(const HXBox &b)
{
    // An empty box may have right below left, and the difference would wrap to a huge unsigned
    // width.
    if (b.isempty())
        return {0, 0, 0, 0};
    return {(int2)b.left, (int2)b.top, (uint2)(b.right - b.left), (uint2)(b.bottom - b.top)};
}

// An empty box adds nothing, so its coordinates cannot stretch the result towards a place that
// holds no pixels.
HXBox unite(const HXBox &a, const HXBox &b)
{
    if (a.isempty())
        return b;
    if (b.isempty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

HXBox grow(const HXBox &b, int4 by)
{
    return {b.left - by, b.top - by, b.right + by, b.bottom + by};
}

// The box spanned by two points, both included.
HXBox spanned(int4 x1, int4 y1, int4 x2, int4 y2)
{
    // Right and bottom are exclusive, hence the added one: points 3, 5 and 1, 5 give left 1, top
    // 5, right 4, bottom 6. A single point gives a box of one pixel, never an empty one.
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
}

int4 linewidth()
{
    // A line size of 0 is drawn one pixel wide.
    return HXlinesize == 0 ? 1 : HXlinesize;
}

HXBitmap *copyof(const HXBitmap *b)
{
    // Scaling to the same size serves as a plain copy. The copy is freed separately from its
    // source, for the working copies by freework.
    return b == nullptr ? nullptr : HXImage::scalebitmap(b, b->width, b->height);
}

} // namespace

bool HXImage::ispainttool(Tool t)
{
    return painttool(t);
}

Tool HXImage::tool()
{
    HXStack *stack = getstack();
    // The stack's own tool goes before the global one, which counts only for an image without a
    // stack.
    return stack != nullptr ? stack->gettool() : HXcurtool;
}

// The mouse.

Boolean HXImage::mfocus(int2 x, int2 y)
{
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    Tool t = tool();
    if (getflag(OF_DISABLED) && t == T_BROWSE)
        return false;
    // A running gesture takes the move before any test against rect, so a stroke or drag goes on
    // when the mouse leaves the picture.
    if (getstate(IS_STROKE | IS_SELDRAG | IS_POLYGON | IS_MAGDRAG)) {
        mx = x;
        my = y;
        continuedraw();
        return true;
    }
    // Moving over the picture with another tool is enough to end its selection.
    if (sel.owner == this && t != T_SELECT)
        endsel();
    switch (t) {
    case T_BROWSE:
    case T_HELP:
    case T_IMAGE:
    case T_POINTER:
        return HXControl::mfocus(x, y);
    default:
        // An image shown from a file takes no paint tools.
        if (!painttool(t) || getflag(HXI_FROM_FILE) || !HXU_point_in_rect(rect, x, y))
            return false;
        mx = x;
        my = y;
        (void)message(HXmousemovestring, (int4)x, (int4)y);
        return true;
    }
}

Boolean HXImage::mdown(uint2 which)
{
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mdown(which);
    // While one button is held, a press of another is refused.
    if (getstate(CS_MFOCUSED))
        return false;
    setstate(true, CS_MFOCUSED);
    if (which == 2) {
        (void)message(HXmousedownstring, HXString("2"));
        return true;
    }
    // While a polygon is open the third button does not switch to clearing; the polygon keeps the
    // mode of its first press, and polygonclick decides what the button means.
    if (which == 3 && !getstate(IS_POLYGON))
        paint.secondary = true;
    else if (which != 1 && which != 3)
        return false;
    // Clicks of an open polygon are handled before the tool is looked at, so they never start a
    // new shape.
    if (getstate(IS_POLYGON)) {
        polygonclick(which);
        return true;
    }
    Tool t = tool();
    switch (t) {
    case T_BROWSE:
        (void)message(HXmousedownstring, (int4)which);
        return true;
    case T_HELP:
        return true;
    case T_IMAGE:
    case T_POINTER:
        if (which != 1) {
            (void)message(HXmousedownstring, (int4)which);
            return true;
        }
        if (getstate(IS_MAGNIFY))
            endmag(true);
        recompress();
        start(true);
        if (getstate(IS_GIVEN_IMAGE) && getstate(0xF00)) {
            // A given pixmap cannot be resized: the grab moves it.
            setstate(false, 0xF00);
            setstate(true, 0x80);
        } else if (getstate(0xF00) && (HXmodifierstate & MS_COMMAND))
            canvasresize = true;
        return true;
    default:
        if (!painttool(t) || getstate(IS_GIVEN_IMAGE))
            return false;
        startdraw(t);
        return true;
    }
}

Boolean HXImage::mup(uint2 which)
{
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mup(which);
    if (!getstate(CS_MFOCUSED))
        return false;
    setstate(false, CS_MFOCUSED);
    Tool t = tool();
    // The last mouse position as a rectangle of one pixel. Testing it against the mask tells a
    // release on the picture itself from one over a transparent part or outside.
    HXRectangle probe = {mx, my, 1, 1};
    switch (t) {
    case T_BROWSE:
        (void)message(maskrect(probe) ? HXmouseupstring : HXmousereleasestring, (int4)which);
        return true;
    case T_HELP:
        help();
        return true;
    case T_IMAGE:
    case T_POINTER:
        if (which != 1) {
            (void)message(HXmouseupstring, (int4)which);
            return true;
        }
        if (canvasresize) {
            canvasresize = false;
            // A canvas resize crops only when the rectangle really ended at another size than the
            // bitmaps.
            if (rect.width != pixwidth || rect.height != pixheight)
                crop(nullptr);
        }
        end();
        magredrawdest(rect);
        if (maskrect(probe))
            (void)message(HXmouseupstring, (int4)which);
        return true;
    case T_POLYGON:
        // Letting go of the button leaves the polygon open. paint.secondary is kept too, since the
        // later edges and the final fill still need it.
        if (getstate(IS_MAGDRAG))
            enddraw();
        return true;
    default:
        if (getstate(IS_STROKE | IS_SELDRAG | IS_MAGDRAG))
            enddraw();
        paint.secondary = false;
        return painttool(t);
    }
}

Boolean HXImage::doubledown(uint2 which)
{
    // The second press of a double click is swallowed here, so that it adds no vertex; the
    // matching release in doubleup ends the polygon.
    if (getstate(IS_POLYGON) && tool() == T_POLYGON && (which == 1 || (which == 3 && paint.secondary)))
        return true;
    return HXControl::doubledown(which);
}

Boolean HXImage::doubleup(uint2 which)
{
    if (getstate(IS_POLYGON) && tool() == T_POLYGON && (which == 1 || (which == 3 && paint.secondary))) {
        // The press is finished here instead of in mup, so the focus state is dropped here.
        // enddraw must run before paint.secondary is reset, because it reads it to choose between
        // painting and clearing.
        setstate(false, CS_MFOCUSED);
        enddraw();
        paint.secondary = false;
        return true;
    }
    return HXControl::doubleup(which);
}

// Painting into the picture.

HXBox HXImage::paintbox()
{
    // The picture's area in image coordinates: the origin is the corner of rect, right and bottom
    // are exclusive.
    return {0, 0, rect.width, rect.height};
}

void HXImage::paintregion(const HXRegion &shape, bool clear, bool brushside)
{
    // The ink is settled once per call, so the whole region gets the same colour or pattern.
    Paintink with = inkof(brushside);
    HXBitmap *image = stored.frames.empty() ? nullptr : stored.frames[0].image;
    HXBitmap *mask = stored.frames.empty() ? nullptr : stored.frames[0].mask;
    if (image == nullptr || mask == nullptr)
        return;
    // The limits come from the bitmap itself and not from rect, since they guard the row and bit
    // writes below.
    HXBox within = {0, 0, image->width, image->height};
    shape.eachbox(within, [&](const HXBox &b) {
        for (int4 y = b.top; y < b.bottom; y++) {
            uint4 *row = HXI_row32(image, (uint2)y);
            for (int4 x = b.left; x < b.right; x++) {
                // Pixel and mask bit change together: a cleared pixel becomes 0 with its mask bit
                // off, a painted one has its bit on. drawbucket relies on this to tell painted
                // pixels from empty ones.
                row[x] = clear ? 0 : with.at(x, y);
                HXI_setbit(mask, (uint2)x, (uint2)y, !clear);
            }
        }
    });
}

// Paints the pixels of the area whose bit is set in paint.stamp. The stamp is read with the
// picture's own coordinates, so it must cover the clipped area. It gathers the dabs of the whole
// stroke, and painting a pixel again with the same ink changes nothing.
void HXImage::paintstamp(const HXBox &area, bool clear)
{
    HXBitmap *image = stored.frames.empty() ? nullptr : stored.frames[0].image;
    HXBitmap *mask = stored.frames.empty() ? nullptr : stored.frames[0].mask;
    if (image == nullptr || mask == nullptr || paint.stamp == nullptr)
        return;
    Paintink with = inkof(true);
    // A dab near an edge gives an area that hangs over it, possibly with negative coordinates, so
    // it is clipped before the unsigned casts.
    int4 top = std::max(area.top, (int4)0), bottom = std::min(area.bottom, (int4)image->height);
    int4 left = std::max(area.left, (int4)0), right = std::min(area.right, (int4)image->width);
    for (int4 y = top; y < bottom; y++)
        for (int4 x = left; x < right; x++)
            if (HXI_getbit(paint.stamp, (uint2)x, (uint2)y)) {
                HXI_row32(image, (uint2)y)[x] = clear ? 0 : with.at(x, y);
                HXI_setbit(mask, (uint2)x, (uint2)y, !clear);
            }
}

void HXImage::restorework(const HXBox &area)
{
    // Without a working copy, as when getlockmods() held in startrub, nothing is put back.
    if (paint.workimage == nullptr || stored.frames.empty())
        return;
    HXImageFrame &f = stored.frames[0];
    int4 top = std::max(area.top, (int4)0), bottom = std::min(area.bottom, (int4)f.image->height);
    int4 left = std::max(area.left, (int4)0), right = std::min(area.right, (int4)f.image->width);
    for (int4 y = top; y < bottom; y++) {
        // An area beside the picture can leave left above right, and the negative count would
        // become an enormous size for memcpy. Pixels take four bytes each, so a row is copied in
        // one piece; the mask is copied bit by bit because the area may begin inside a byte.
        if (left < right)
            memcpy(HXI_row32(f.image, (uint2)y) + left, HXI_row32(paint.workimage, (uint2)y) + left,
                   (size_t)(right - left) * 4);
        for (int4 x = left; x < right; x++)
            HXI_setbit(f.mask, (uint2)x, (uint2)y, HXI_getbit(paint.workmask, (uint2)x, (uint2)y));
    }
}

// Runs both before a gesture and at its end, so it may find nothing left to release.
void HXImage::freework()
{
    HXI_freebitmap(paint.workimage);
    HXI_freebitmap(paint.workmask);
    HXI_freebitmap(paint.stamp);
}

// Shows a changed part of the picture (image coordinates).
void HXImage::showchange(const HXBox &area)
{
    HXBox b = area;
    HXBox whole = paintbox();
    b = {std::max(b.left, whole.left), std::max(b.top, whole.top), std::min(b.right, whole.right),
         std::min(b.bottom, whole.bottom)};
    // A change wholly outside the picture neither marks it as changed nor redraws anything.
    if (b.isempty())
        return;
    changed();
    // A closed image is still marked as changed; only the drawing is left out. The area is moved
    // by the corner of rect because redrawme and magredrawdest get the coordinates rect uses.
    if (opened != 0) {
        HXRectangle r = rectof(b);
        r.x = (int2)(r.x + rect.x);
        r.y = (int2)(r.y + rect.y);
        redrawme(r, true);
        magredrawdest(r);
    }
}

// Prepares the picture once per press and draws the first piece of the shape. The order matters:
// the magnifier and the command key are dealt with before anything is touched, and the undo copy
// is saved before the first pixel changes.
void HXImage::startdraw(Tool t)
{
    if (getstate(IS_MAGNIFY) && magimage == this && startmagdrag())
        return;
    if ((HXmodifierstate & MS_COMMAND)
        && (t == T_BRUSH || t == T_ERASER || t == T_SPRAY || t == T_PENCIL)) {
        // The command key turns magnify mode on at the pixel pressed, or off.
        paint.secondary = false;
        if (getstate(IS_MAGNIFY))
            endmag(true);
        else
            startmag((int2)(mx - rect.x), (int2)(my - rect.y));
        return;
    }
    // The selection record is shared by all images, so one held by another image must end before
    // this one is painted or selected in.
    if (sel.owner != nullptr && sel.owner != this)
        sel.owner->endsel();
    destroyalpha();
    // Giving up here leaves IS_STROKE unset, so the following moves and the release draw nothing.
    if (!initpms())
        return;
    paint.startx = mx;
    paint.starty = my;
    freeraw(false);
    changed();
    if (HXscreen == nullptr || !HXscreen->getlockmods())
        saveundo();
    int4 x = mx - rect.x, y = my - rect.y;
    switch (t) {
    case T_BRUSH:
    case T_ERASER:
    case T_SPRAY:
        freework();
        paint.stamp = HXI_newbitmap(1, rect.width, rect.height);
        // IS_STROKE is set only once the stamp exists; without it the press leaves no stroke to
        // continue.
        if (paint.stamp == nullptr)
            return;
        setstate(true, IS_STROKE);
        // Start and mouse are the same point here, so a press without a move leaves a single dab.
        drawbrush(t);
        break;
    case T_PENCIL:
        setstate(true, IS_STROKE);
        drawpencil();
        break;
    case T_BUCKET:
        // The fill is complete at the press and sets no stroke state, so moving the mouse
        // afterwards does not fill again.
        if (HXU_point_in_rect(rect, mx, my))
            drawbucket(x, y);
        break;
    case T_LINE:
    case T_OVAL:
    case T_RECTANGLE:
    case T_REGULAR_POLYGON:
    case T_ROUND_RECT:
        startrub();
        drawshape(t);
        break;
    case T_POLYGON:
        startrub();
        drawshape(T_LINE);
        paint.points.assign(1, {mx, my});
        // The button that began the polygon is remembered, because a click with the other one ends
        // it.
        paint.polygonbutton = paint.secondary ? 3 : 1;
        setstate(true, IS_POLYGON);
        break;
    case T_CURVE:
        // A curve only records its first point here; painting begins with the first move.
        paint.points.assign(1, {mx, my});
        setstate(true, IS_STROKE);
        break;
    case T_SELECT:
        startselect();
        break;
    default:
        break;
    }
}

void HXImage::continuedraw()
{
    if (getstate(IS_MAGDRAG)) {
        continuemagdrag();
        return;
    }
    Tool t = tool();
    switch (t) {
    case T_BRUSH:
    case T_ERASER:
    case T_SPRAY:
        if (paint.stamp != nullptr)
            drawbrush(t);
        // The start point follows the mouse, so each move paints only the piece since the last
        // one. For the rubber-band shapes below it stays put and the whole shape is drawn anew.
        paint.startx = mx;
        paint.starty = my;
        break;
    case T_PENCIL:
        drawpencil();
        paint.startx = mx;
        paint.starty = my;
        break;
    case T_LINE:
    case T_OVAL:
    case T_RECTANGLE:
    case T_REGULAR_POLYGON:
    case T_ROUND_RECT:
        drawshape(t);
        break;
    case T_POLYGON:
        drawshape(T_LINE);
        break;
    case T_CURVE:
        // One place is kept free for the point that may close the shape in enddraw: with a limit
        // of 100, at most 99 points are gathered. Past that, moves are ignored.
        if (paint.points.size() + 1 < maxpoints()) {
            HXIPoint last = paint.points.back();
            paint.points.push_back({mx, my});
            HXBox limit = paintbox();
            int4 w = linewidth();
            HXRegion seg = HXS_lineshape(last.x - rect.x, last.y - rect.y, mx - rect.x,
                                         my - rect.y, w, w, limit);
            paintregion(seg, paint.secondary, false);
            // Half the line width plus one pixel covers the thickness around the end points: a
            // line of width 5 adds 3 pixels on each side.
            showchange(grow(spanned(last.x - rect.x, last.y - rect.y, mx - rect.x, my - rect.y),
                            w / 2 + 1));
        }
        break;
    case T_SELECT:
        continueselect();
        break;
    default:
        break;
    }
}

void HXImage::enddraw()
{
    if (getstate(IS_MAGDRAG)) {
        setstate(false, IS_MAGDRAG);
        return;
    }
    Tool t = tool();
    setstate(false, IS_STROKE);
    switch (t) {
    case T_BRUSH:
    case T_ERASER:
    case T_SPRAY:
        freework();
        break;
    case T_LINE:
        if (!paint.secondary)
            drawshape(T_LINE);
        freework();
        break;
    case T_OVAL:
    case T_RECTANGLE:
    case T_REGULAR_POLYGON:
    case T_ROUND_RECT:
        // The shape is drawn once more at the release, so the modifier keys held at that moment
        // decide its final form. freework must come after it, since drawshape restores the
        // background from the working copies.
        drawshape(t);
        freework();
        break;
    case T_POLYGON:
        freework();
        setstate(false, IS_POLYGON);
        [[fallthrough]];
    case T_CURVE: {
        std::vector<HXIPoint> pts = paint.points;
        for (HXIPoint &p : pts) {
            p.x -= rect.x;
            p.y -= rect.y;
        }
        HXBox limit = paintbox();
        // Filling needs at least three points and a closed ring, so 0,0 9,0 9,9 gets a fourth
        // point 0,0. The added point also makes the outline below draw the closing edge; an
        // unfilled curve stays open.
        if (HXfilled && pts.size() > 2) {
            if (pts.back().x != pts.front().x || pts.back().y != pts.front().y)
                pts.push_back(pts.front());
            paintregion(HXS_polyshape(pts.data(), pts.size(), limit), paint.secondary, true);
        }
        // The outline goes on after the fill, so the pen covers the edge of the brushed area.
        if (pts.size() > 1)
            paintregion(polyline(pts), paint.secondary, false);
        paint.points.clear();
        showchange(limit);
        break;
    }
    case T_SELECT:
        endselect();
        break;
    default:
        break;
    }
    setstate(false, IS_SELDRAG);
}

uint4 HXImage::maxpoints()
{
    // Never below three, whatever the screen reports; 32767 is used when there is no screen.
    return HXscreen != nullptr ? std::max(HXscreen->getmaxpoints(), (uint2)3) : 32767;
}

// Joins the line shapes of all edges into one region, so overlapping corners are painted once. The
// test i + 1 < size() also copes with an empty list, where size() - 1 would wrap; fewer than two
// points give an empty region.
HXRegion HXImage::polyline(const std::vector<HXIPoint> &pts)
{
    HXRegion all;
    HXBox limit = paintbox();
    int4 w = linewidth();
    for (size_t i = 0; i + 1 < pts.size(); i++)
        all.unite(HXS_lineshape(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, w, w, limit));
    return all;
}

// Handles a further click of an open polygon: it either ends the shape or fixes the current edge
// and starts the next from here. The list must already hold the vertex that startdraw put there.
void HXImage::polygonclick(uint2 which)
{
    HXIPoint first = paint.points.front();
    bool other = (which == 1 && paint.polygonbutton == 3) || (which == 3 && paint.polygonbutton == 1);
    // Only a click on the very same pixel as the first vertex closes the polygon. That click
    // repeats the vertex so the outline closes; ending with the other button adds no point, and
    // the outline is then closed only if the shape is filled.
    if ((mx == first.x && my == first.y) || other) {
        if (mx == first.x && my == first.y)
            paint.points.push_back(first);
        // With the focus state dropped, the mup that follows this click returns at once.
        setstate(false, CS_MFOCUSED);
        enddraw();
        paint.secondary = false;
        return;
    }
    // At the limit the click is ignored, and the rubber band goes on from the last accepted
    // vertex.
    if (paint.points.size() + 1 < maxpoints()) {
        paint.points.push_back({mx, my});
        // The edges so far stay: the rubber band starts from the picture with them.
        HXI_freebitmap(paint.workimage);
        HXI_freebitmap(paint.workmask);
        paint.workimage = copyof(stored.frames[0].image);
        paint.workmask = copyof(stored.frames[0].mask);
        paint.startx = mx;
        paint.starty = my;
    }
}

// Pencil, brushes and the bucket.

void HXImage::drawpencil()
{
    int4 x1 = paint.startx - rect.x, y1 = paint.starty - rect.y, x2 = mx - rect.x, y2 = my - rect.y;
    // The pencil is one pixel wide whatever the line size. It joins the last point to the mouse,
    // so quick moves leave no gaps.
    paintregion(HXS_lineshape(x1, y1, x2, y2, 1, 1, paintbox()), paint.secondary, false);
    showchange(spanned(x1, y1, x2, y2));
}

const HXbrushmask &HXImage::shapeof(Tool t)
{
    // The shapes are built on first use, when all three are still empty.
    if (brush.data.empty() && eraser.data.empty() && spray.data.empty())
        initshapes();
    return t == T_ERASER ? eraser : t == T_SPRAY ? spray : brush;
}

// Adds dabs to the stamp and then paints the touched area of the picture through it. Brush and
// eraser lay dabs along the line from the last point; the spray puts one at the mouse for each
// move, so fast moves leave gaps between them.
void HXImage::drawbrush(Tool t)
{
    const HXbrushmask &shape = shapeof(t);
    int4 x1 = paint.startx - rect.x, y1 = paint.starty - rect.y, x2 = mx - rect.x, y2 = my - rect.y;
    uint2 w = rect.width, h = rect.height;
    if (t == T_SPRAY)
        put_brush(paint.stamp, (int2)x2, (int2)y2, w, h, shape);
    else {
        // Bresenham's steps from the left end.
        if (x2 < x1) {
            // Both ends are swapped together, so x only ever grows; step carries the direction of
            // y.
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // The longer side sets the number of steps and e decides when the shorter one advances.
        // From 0,0 to 4,2, e starts at 0 and the dabs fall on 0,0 1,0 2,1 3,1 4,2. Counting up to
        // and including the length reaches both ends and gives one dab when the mouse has not
        // moved.
        int4 dx = x2 - x1, dy = std::abs(y2 - y1), step = y2 >= y1 ? 1 : -1;
        int4 x = x1, y = y1;
        if (dx < dy) {
            int4 e = 2 * dx - dy;
            for (int4 i = 0; i <= dy; i++) {
                put_brush(paint.stamp, (int2)x, (int2)y, w, h, shape);
                y += step;
                if (e > 0) {
                    x++;
                    e += 2 * dx - 2 * dy;
                } else
                    e += 2 * dx;
            }
        } else {
            int4 e = 2 * dy - dx;
            for (int4 i = 0; i <= dx; i++) {
                put_brush(paint.stamp, (int2)x, (int2)y, w, h, shape);
                x++;
                if (e > 0) {
                    y += step;
                    e += 2 * dy - 2 * dx;
                } else
                    e += 2 * dy;
            }
        }
    }
    HXBox area = t == T_SPRAY ? spanned(x2, y2, x2, y2) : spanned(x1, y1, x2, y2);
    // Widens the path by the reach of the brush around its hot spot. A shape 16 wide with xhot 8
    // at x = 20 gives left 13 and right 30, the right side exclusive.
    area = {area.left + 1 - shape.xhot, area.top + 1 - shape.yhot,
            area.right + 1 - shape.xhot + shape.width, area.bottom + 1 - shape.yhot + shape.height};
    paintstamp(area, t == T_ERASER || paint.secondary);
    showchange(area);
}

void HXImage::drawbucket(int4 x, int4 y)
{
    HXImageFrame &f = stored.frames[0];
    HXBitmap *fill = HXI_newbitmap(1, f.image->width, f.image->height);
    if (fill == nullptr)
        return;
    // On a painted pixel the fill goes by that pixel's colour; on an empty one it goes by the
    // mask, looking for bits that are 0. The point must lie inside the bitmap, which startdraw
    // checks against rect.
    if (HXI_getbit(f.mask, (uint2)x, (uint2)y))
        bucket_fill(f.image, HXI_row32(f.image, (uint2)y)[x], fill, (int2)x, (int2)y);
    else
        bucket_fill(f.mask, 0, fill, (int2)x, (int2)y);
    HXI_freebitmap(paint.stamp);
    // The filled area is lent to paintstamp as the stamp and freed straight after.
    paint.stamp = fill;
    paintstamp(paintbox(), paint.secondary);
    HXI_freebitmap(paint.stamp);
    HXI_freebitmap(stored.maskimage);
    // stored.maskimage has a copy of its own, so it is taken again once the fill has changed the
    // mask.
    stored.maskimage = copyof(f.mask);
    showchange(paintbox());
}

// The rubber band.

void HXImage::startrub()
{
    // Begins a rubber-band shape at the snapped press point, with a first rubber box of one pixel.
    // The copies taken here are what continuerub puts back before each new drawing.
    setstate(true, IS_STROKE);
    int2 x = mx, y = my;
    HXU_snap(x);
    HXU_snap(y);
    paint.startx = x;
    paint.starty = y;
    paint.rubber = {x - rect.x, y - rect.y, x - rect.x + 1, y - rect.y + 1};
    freework();
    if (HXscreen == nullptr || !HXscreen->getlockmods()) {
        paint.workimage = copyof(stored.frames[0].image);
        paint.workmask = copyof(stored.frames[0].mask);
    }
}

// Snaps the mouse, constrains it with the shift key and puts back what the last shape
// covered; the new rubber rectangle in image coordinates, and sx, sy the start point the
// shape is drawn from.
HXBox HXImage::continuerub(bool line, int4 &sx, int4 &sy, int4 &ex, int4 &ey)
{
    int2 x = mx, y = my;
    HXU_snap(x);
    HXU_snap(y);
    int4 dx = x - paint.startx, dy = y - paint.starty;
    if (HXmodifierstate & MS_SHIFT) {
        if (line) {
            // Rounds the direction to the nearest slice and keeps the length. With 8 slices a step
            // is 45 degrees: 50 degrees plus half a step is 72.5, which holds one whole step, so
            // the line goes to 45. At least two slices avoid a division by zero.
            real8 step = 2 * M_PI / std::max(HXslices, (uint2)2);
            real8 a = std::floor((std::atan2((real8)dy, (real8)dx) + step / 2) / step) * step;
            real8 length = std::sqrt((real8)dx * dx + (real8)dy * dy);
            dx = (int4)(length * std::cos(a));
            dy = (int4)(length * std::sin(a));
        } else {
            // The shorter side wins and each direction keeps its sign: dx -30 and dy 12 become -12
            // and 12.
            int4 n = std::min(std::abs(dx), std::abs(dy));
            dx = dx < 0 ? -n : n;
            dy = dy < 0 ? -n : n;
        }
    }
    ex = paint.startx + dx - rect.x;
    ey = paint.starty + dy - rect.y;
    sx = paint.startx - rect.x;
    sy = paint.starty - rect.y;
    if (HXcentered) {
        // The press point becomes the middle: pressed at 10 with the end at 14, the start moves to
        // 6.
        sx = 2 * sx - ex;
        sy = 2 * sy - ey;
    }
    HXBox fresh = spanned(sx, sy, ex, ey);
    // Holds the old shape as well as the new one, with a margin for the line width. Restoring only
    // the new box would leave traces when the shape shrinks.
    HXBox changed = grow(unite(paint.rubber, fresh), linewidth() / 2 + 1);
    changed.right++;
    changed.bottom++;
    restorework(changed);
    paint.rubber = fresh;
    paint.changedbox = changed;
    return fresh;
}

void HXImage::drawshape(Tool t)
{
    int4 sx, sy, ex, ey;
    // Must come before any painting, since it removes the previous drawing. A regular polygon is
    // constrained as a line is, because the mouse gives the direction of its first vertex and not
    // a corner of its box.
    HXBox r = continuerub(t == T_LINE || t == T_REGULAR_POLYGON, sx, sy, ex, ey);
    HXBox limit = paintbox();
    int4 w = linewidth();
    const bool pen = false, fill = true;
    bool clear = paint.secondary;
    switch (t) {
    case T_LINE:
        paintregion(HXS_lineshape(sx, sy, ex, ey, w, w, limit), clear, pen);
        break;
    case T_RECTANGLE:
        if (HXfilled)
            paintregion(HXRegion(r), clear, fill);
        paintregion(HXS_rectframe(r, w, w), clear, pen);
        break;
    case T_OVAL: {
        // Turns the start angle round: 0 becomes 90 and 90 becomes 0. The arc is negated to sweep
        // the other way, and is held to a full turn.
        int4 start = (450 - (int4)HXstartangle) % 360, arc = -(int4)std::min(HXarcangle, (uint2)360);
        if (HXfilled)
            paintregion(HXS_arcshape(r, start, arc, limit), clear, fill);
        paintregion(HXS_arcframe(r, start, arc, w, w, limit), clear, pen);
        break;
    }
    case T_ROUND_RECT: {
        int4 d = 2 * HXroundradius;
        if (HXfilled)
            paintregion(HXS_roundrectshape(r, d, d, limit), clear, fill);
        paintregion(HXS_roundrectframe(r, d, d, w, w, limit), clear, pen);
        break;
    }
    case T_REGULAR_POLYGON: {
        // From the press point out to the mouse: the mouse is the first vertex.
        int4 cx = paint.startx - rect.x, cy = paint.starty - rect.y;
        // Measured from the press point itself, because sx and sy move when HXcentered is set.
        real8 rx = ex - cx, ry = ey - cy;
        real8 radius = std::sqrt(rx * rx + ry * ry);
        real8 a = rx == 0 && ry == 0 ? 0 : std::atan2(ry, rx);
        uint2 n = std::max(HXpolysides, (uint2)3);
        // One more than the sides, as the last point repeats the first. Both are set to the mouse
        // position directly, so truncating the computed vertices cannot leave the ring open.
        std::vector<HXIPoint> pts(n + 1);
        HXBox bounds = spanned(ex, ey, ex, ey);
        for (uint2 i = 0; i <= n; i++) {
            if (i == 0 || i == n)
                pts[i] = {ex, ey};
            else
                pts[i] = {cx + (int4)(radius * std::cos(a + i * 2 * M_PI / n)),
                          cy + (int4)(radius * std::sin(a + i * 2 * M_PI / n))};
            bounds = unite(bounds, spanned(pts[i].x, pts[i].y, pts[i].x, pts[i].y));
        }
        // The polygon reaches beyond the box continuerub restored: pressed at 50,50 with the mouse
        // at 60,50, four sides also have a vertex at 40,50. The wider area is put back before
        // painting, and the true bounds become the rubber box so the next move removes the whole
        // polygon.
        HXBox changed = grow(unite(paint.changedbox, bounds), w / 2 + 1);
        restorework(changed);
        paint.changedbox = changed;
        if (HXfilled)
            paintregion(HXS_polyshape(pts.data(), pts.size(), limit), clear, fill);
        paintregion(polyline(pts), clear, pen);
        paint.rubber = bounds;
        break;
    }
    default:
        break;
    }
    showchange(paint.changedbox);
}

// The select tool.

void HXImage::startselect()
{
    if (sel.owner == this) {
        HXRectangle card = {(int2)(sel.rect.x + rect.x), (int2)(sel.rect.y + rect.y),
                            sel.rect.width, sel.rect.height};
        // A press inside the selection drags it. One outside returns to the remembered tool if
        // there is one, and otherwise ends the selection and starts a new one at this point.
        if (HXU_point_in_rect(card, mx, my)) {
            startseldrag();
            return;
        }
        if (sel.hasoldtool) {
            HXcurtool = sel.oldtool;
            endsel();
            return;
        }
        endsel();
    }
    int2 x = mx, y = my;
    HXU_snap(x);
    HXU_snap(y);
    paint.startx = x;
    paint.starty = y;
    sel.owner = this;
    sel.floating = false;
    sel.rect = {(int2)(x - rect.x), (int2)(y - rect.y), 1, 1};
    setstate(true, IS_SELECTION | IS_STROKE);
    if (HXscreen != nullptr && opened != 0)
        HXscreen->addtimer(this, HXinternalstring, HXmovespeed);
}

void HXImage::startseldrag()
{
    setstate(true, IS_SELDRAG);
    paint.startx = mx;
    paint.starty = my;
    if (!sel.floating)
        getsel(!(HXmodifierstate & MS_COMMAND));
    else if (HXmodifierstate & MS_COMMAND) {
        // A copy stays behind where the selection was.
        HXBitmap *image = copyof(sel.workimage), *mask = copyof(sel.workmask);
        // The copies are made before the selection is stamped into the picture; they then replace
        // its bitmaps, and the drag carries them on.
        stampsel();
        HXI_freebitmap(sel.workimage);
        HXI_freebitmap(sel.workmask);
        sel.workimage = image;
        sel.workmask = mask;
    }
}

void HXImage::continueselect()
{
    int2 x = mx, y = my;
    HXU_snap(x);
    HXU_snap(y);
    HXRectangle old = sel.rect;
    if (getstate(IS_SELDRAG)) {
        HXRectangle moved = sel.rect;
        moved.x = (int2)(moved.x + x - paint.startx);
        moved.y = (int2)(moved.y + y - paint.starty);
        HXRectangle inside = HXU_bound_rect(moved, 0, 0, rect.width, rect.height);
        // The start point advances by the distance the selection really moved. With the selection
        // at x = 5 and the start at 100, a mouse at 80 stops it at 0 and the start becomes 95, so
        // it moves right again only once the mouse passes 95.
        paint.startx = (int2)(paint.startx + inside.x - sel.rect.x);
        paint.starty = (int2)(paint.starty + inside.y - sel.rect.y);
        sel.rect = inside;
    } else {
        int4 dx = x - paint.startx, dy = y - paint.starty;
        if (HXmodifierstate & MS_SHIFT) {
            int4 n = std::min(std::abs(dx), std::abs(dy));
            dx = dx < 0 ? -n : n;
            dy = dy < 0 ? -n : n;
        }
        int4 ex = paint.startx + dx - rect.x, ey = paint.starty + dy - rect.y;
        int4 sx = paint.startx - rect.x, sy = paint.starty - rect.y;
        if (HXcentered) {
            sx = 2 * sx - ex;
            sy = 2 * sy - ey;
        }
        HXBox b = spanned(sx, sy, ex, ey);
        HXBox whole = paintbox();
        b = {std::max(b.left, whole.left), std::max(b.top, whole.top),
             std::min(b.right, whole.right), std::min(b.bottom, whole.bottom)};
        // A box wholly outside the picture leaves the last good rectangle in place.
        if (!b.isempty())
            sel.rect = rectof(b);
    }
    if (opened != 0) {
        // Redraws the old and the new place together, one pixel wider on each side so the outline
        // is covered too.
        HXRectangle u = HXU_union_rect(old, sel.rect);
        u.x = (int2)(u.x + rect.x - 1);
        u.y = (int2)(u.y + rect.y - 1);
        u.width = (uint2)(u.width + 2);
        u.height = (uint2)(u.height + 2);
        redrawme(u, true);
    }
}

void HXImage::endselect()
{
    if (getstate(IS_SELDRAG)) {
        setstate(false, IS_SELDRAG);
        return;
    }
    // A side of two pixels or less counts as a click, not a selection, and is dropped.
    if (sel.owner == this && (sel.rect.width <= 2 || sel.rect.height <= 2))
        endsel();
}

// Draws the floating pixels, if there are any, and then the dashed outline. The pixels are drawn
// only when dc is the screen itself; another dc gets the outline alone.
void HXImage::drawsel(HXDC *dc)
{
    if (sel.owner != this)
        return;
    HXRectangle r = {(int2)(sel.rect.x + rect.x), (int2)(sel.rect.y + rect.y), sel.rect.width,
                     sel.rect.height};
    if (sel.floating && sel.workimage != nullptr && HXscreen != nullptr && dc == HXscreen) {
        // Loading the two temporary pixmaps redirects the screen's drawing, so destination and
        // clip are saved here and put back on both branches before anything else is drawn.
        drawable *dest = HXscreen->getdest();
        HXRectangle clip = HXscreen->getcliprect();
        drawable *pm = HXscreen->createpixmap(sel.workimage->width, sel.workimage->height, 32, false);
        drawable *mpm = HXscreen->createpixmap(sel.workmask->width, sel.workmask->height, 1, false);
        if (pm != nullptr && mpm != nullptr) {
            (void)HXscreen->setdest(pm, 32);
            HXscreen->putimage(sel.workimage, 0, 0, 0, 0, sel.workimage->width, sel.workimage->height);
            (void)HXscreen->setdest(mpm, 1);
            HXscreen->putimage(sel.workmask, 0, 0, 0, 0, sel.workmask->width, sel.workmask->height);
            (void)HXscreen->setdest(dest, 0);
            HXscreen->setclip(clip);
            dc->drawimage(mpm, pm, 0, 0, r.width, r.height, r.x, r.y, dest, ink);
        } else {
            (void)HXscreen->setdest(dest, 0);
            HXscreen->setclip(clip);
        }
        HXscreen->freepixmap(pm);
        HXscreen->freepixmap(mpm);
    }
    // The marching ants.
    static const char dashes[2] = {4, 4};
    dc->setlineatts(0, 3, 0, 2);
    dc->setforeground(dc->getblack());
    dc->setbackground(dc->getwhite());
    // Dashes of 4 on and 4 off begin at the offset sel.phase, so a changed phase shifts the
    // pattern along the outline.
    dc->setdashes(sel.phase, dashes, 2);
    dc->drawrect(r);
    dc->setlineatts(0, 1, 0, 2);
    dc->setbackground(dc->getbg());
}
