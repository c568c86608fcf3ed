// Magnify mode: one image at a time shows a part of its picture eight times enlarged in
// the magnifier of the stack named "Magnify", framed on the card by a striped border that
// marches with the selection's ants. The magnifier hands its mouse here, where it becomes
// the image's own mouse at the pixel under it and drives the ordinary paint tools.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/HXColors.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "script/HXStatement.h"
#include "stacks/HXStack.h"

// The one image in magnify mode, or null. startmag ends the mode on another image before taking
// this over, and the drawing and timer methods check it, so an image that lost the mode does
// nothing.
HXImage *HXImage::magimage = nullptr;
// The control in the magnifier stack that shows the enlarged pixels. It can be null while magimage
// is set, so the uses below test it first.
HXControl *HXImage::magnifier = nullptr;
// The magnified part in unenlarged pixels, relative to the image's own top left corner; adding
// rect.x and rect.y gives its place on the card.
HXRectangle HXImage::magrect = {0, 0, 0, 0};

namespace {

const int2 ZOOM = HXImage::MAG_ZOOM;

// Sets a stack's numeric property.
void setnumber(HXStack *stack, Properties which, uint4 n)
{
    // Ten digits are the most an unsigned 32-bit number needs, so the text and its terminator fit.
    char text[16];
    snprintf(text, sizeof text, "%u", (unsigned)n);
    (void)stack->setsprop(which, HXString(text));
}

HXStack *magnifystack(HXImage *image)
{
    HXStack *stack = image->getstack();
    return stack != nullptr ? stack->findstackname(HXString("Magnify")) : nullptr;
}

// The tools magnify mode stays on under.
bool keepsmagnify(Tool t)
{
    switch (t) {
    case T_BROWSE:
    case T_BRUSH:
    case T_BUCKET:
    case T_CURVE:
    case T_DROPPER:
    case T_ERASER:
    case T_IMAGE:
    case T_LASSO:
    case T_LINE:
    case T_OVAL:
    case T_PENCIL:
    case T_POINTER:
    case T_POLYGON:
    case T_RECTANGLE:
    case T_REGULAR_POLYGON:
    case T_ROUND_RECT:
    case T_SELECT:
    case T_SPRAY:
    case T_TEXT:
        return true;
    // With a tool not listed here, the next magtimer tick ends the mode and closes the magnifier.
    default:
        return false;
    }
}

// Each source pixel of a row becomes ZOOM equal pixels of out, at the row's depth.
bool enlargerow(const uint1 *src, uint1 *out, uint2 width, uint2 depth)
{
    switch (depth) {
    case 1:
        // One source bit becomes one whole byte, which is eight equal pixels at this depth. This
        // case and the next are written for a ZOOM of 8 and would not follow a change of it.
        for (uint2 x = 0; x < width; x++)
            out[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 0xFF : 0x00;
        return true;
    case 4:
        for (uint2 x = 0; x < width; x++) {
            uint1 v = (x & 1) ? (uint1)(src[x >> 1] & 0x0F) : (uint1)(src[x >> 1] >> 4);
            // The 4-bit value is doubled into both halves of a byte, and four such bytes make
            // eight pixels: 0xA gives AA AA AA AA.
            memset(out + (size_t)x * 4, v | (v << 4), 4);
        }
        return true;
    case 8:
        for (uint2 x = 0; x < width; x++)
            memset(out + (size_t)x * ZOOM, src[x], ZOOM);
        return true;
    case 16:
    case 32: {
        // Whole pixels are copied byte by byte as they lie in memory, so the byte order of the
        // source is kept whatever it is.
        size_t bytes = depth / 8;
        for (uint2 x = 0; x < width; x++)
            for (int2 k = 0; k < ZOOM; k++)
                memcpy(out + ((size_t)x * ZOOM + k) * bytes, src + x * bytes, bytes);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// The visible part of the picture: the image less what lies off its card, in image
// coordinates.
static HXRectangle visiblepart(HXImage *image, const HXRectangle &rect)
{
    HXRectangle shown = rect;
    HXCard *card = image->getcard();
    if (card != nullptr)
        shown = HXU_intersect_rect(rect, card->getrect());
    // The intersection is in card coordinates; taking off the image's origin makes it relative to
    // the image. An image 100 wide at x = -20, on a card starting at 0 and wide enough, gives x =
    // 20 and width 80.
    shown.x = (int2)(shown.x - rect.x);
    shown.y = (int2)(shown.y - rect.y);
    return shown;
}

// The outer bounds of the striped border, in card coordinates. The border lies wholly outside the
// magnified part, ZOOM pixels on each side, so a 32 by 32 part has a 48 by 48 frame.
HXRectangle HXImage::magframe() const
{
    HXRectangle r = {(int2)(rect.x + magrect.x), (int2)(rect.y + magrect.y), magrect.width,
                     magrect.height};
    return HXU_reduce_rect(r, -ZOOM);
}

// Starts the mode centred on the image pixel x, y. It does nothing without a "Magnify" stack, or
// when the image is itself in that stack, which would then have to magnify itself.
void HXImage::startmag(int2 x, int2 y)
{
    HXStack *stack = getstack();
    HXStack *mag = magnifystack(this);
    if (stack == nullptr || mag == nullptr || mag == stack)
        return;
    // The magnifier stack is left open here because it is about to be used for this image.
    if (magimage != nullptr && magimage != this)
        magimage->endmag(false);
    magimage = this;
    setstate(true, IS_MAGNIFY);
    uint4 w = rect.width, h = rect.height;
    // The stack may grow to the whole enlarged picture, capped at the largest int2, and starts
    // with at most 32 source pixels each way. An image 100 by 20 asks for 256 by 160, with a
    // maximum of 800 by 160.
    setnumber(mag, P_MAX_WIDTH, std::min(w * ZOOM, (uint4)32767));
    setnumber(mag, P_MAX_HEIGHT, std::min(h * ZOOM, (uint4)32767));
    setnumber(mag, P_WIDTH, std::min(w, (uint4)32) * ZOOM);
    setnumber(mag, P_HEIGHT, std::min(h, (uint4)32) * ZOOM);
    // The size is read back from the stack rather than assumed, and magrect follows what it
    // reports: a width of 256 shows 32 source pixels.
    HXRectangle size = mag->getrect();
    uint2 mw = (uint2)(size.width / ZOOM), mh = (uint2)(size.height / ZOOM);
    HXRectangle shown = visiblepart(this, rect);
    // Centred first, then kept within the visible part. With 32 pixels shown, x = 50 puts the left
    // edge at 34, while x = 5 would give -11 and is moved to the visible part's edge.
    magrect = HXU_bound_rect({(int2)(x - mw / 2), (int2)(y - mh / 2), mw, mh}, shown.x, shown.y,
                             shown.width, shown.height);
    if (opened != 0)
        redrawme(magframe(), true);
    // Its open messages may end magnify mode or take the image away.
    (void)mag->openrect(stack->getrect(), WM_PALETTE);
    if (magimage == this && HXscreen != nullptr)
        HXscreen->addtimer(this, HXinternal2string, HXmovespeed);
}

// Leaves the mode, and with close also closes the magnifier stack. The state, magimage and the
// timer are cleared before the close, so whatever the close sets off finds the mode already over.
void HXImage::endmag(Boolean close)
{
    bool was = getstate(IS_MAGNIFY) != 0;
    HXRectangle area = HXU_union_rect(rect, magframe());
    setstate(false, IS_MAGNIFY | IS_MAGDRAG);
    if (magimage == this)
        magimage = nullptr;
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, HXinternal2string);
    // The frame reaches past the image: all of it goes.
    if (was && opened != 0)
        redrawme(area, true);
    if (close) {
        HXStack *mag = magnifystack(this);
        if (mag != nullptr && mag->getmode() != WM_CLOSED && mag != getstack())
            mag->close();
    }
}

void HXImage::drawmagrect(HXDC *dc)
{
    if (!getstate(IS_MAGNIFY) || magimage != this)
        return;
    HXRectangle r = {(int2)(rect.x + magrect.x), (int2)(rect.y + magrect.y), magrect.width,
                     magrect.height};
    dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
    // Eight one-pixel rings are drawn from the inside out, r growing by one pixel on each side
    // before each ring. Bit 1 of n + phase - 1 gives stripes two rings wide: at phase 0, rings 8
    // and 7 are black, 6 and 5 white. Each step of the phase moves the pattern one ring outward.
    for (int2 n = ZOOM; n >= 1; n--) {
        r = HXU_reduce_rect(r, -1);
        dc->setforeground(((n + sel.phase - 1) & 2) != 0 ? dc->getblack() : dc->getwhite());
        const HXRectangle sides[4] = {{r.x, r.y, r.width, 1},
                                      {r.x, (int2)(r.y + r.height - 1), r.width, 1},
                                      {r.x, r.y, 1, r.height},
                                      {(int2)(r.x + r.width - 1), r.y, 1, r.height}};
        for (const HXRectangle &s : sides)
            dc->fillrect(s);
    }
}

// Takes a changed area in card coordinates and redraws the matching part of the magnifier. For an
// image at x = 100 with magrect.x = 10, a change at 115 lies 5 pixels into the part and so 40
// pixels into the magnifier.
void HXImage::magredrawdest(const HXRectangle &r)
{
    if (magimage != this || magnifier == nullptr || !getstate(IS_MAGNIFY))
        return;
    HXRectangle m = {(int2)(r.x - rect.x - magrect.x), (int2)(r.y - rect.y - magrect.y), r.width,
                     r.height};
    m = HXU_clip_rect(m, 0, 0, magrect.width, magrect.height);
    if (m.width == 0 || m.height == 0)
        return;
    m = HXU_scale_rect(m, ZOOM);
    HXRectangle where = magnifier->getrect();
    m.x = (int2)(m.x + where.x);
    m.y = (int2)(m.y + where.y);
    magnifier->redrawme(HXU_intersect_rect(m, where), true);
}

// Paints the magnifier straight onto the screen; another dc is ignored. r is relative to the
// magnifier's top left and limits only which rows are drawn, each row being put out over the full
// width.
void HXImage::magredrawrect(HXDC *dc, const HXRectangle &r)
{
    if (magimage != this || magnifier == nullptr || HXscreen == nullptr || dc != HXscreen
        || magrect.width == 0 || magrect.height == 0)
        return;
    drawable *source = getpm();
    if (source == nullptr)
        return;
    HXBitmap *pixels = HXscreen->getimage(source, (int2)(rect.x + magrect.x),
                                          (int2)(rect.y + magrect.y), magrect.width,
                                          magrect.height, false);
    if (pixels == nullptr)
        return;
    HXRectangle where = magnifier->getrect();
    uint2 depth = pixels->bits_per_pixel;
    uint2 outwidth = (uint2)std::min((uint4)magrect.width * ZOOM, (uint4)where.width);
    // One band, a single source row enlarged, is reused for each row, so the whole enlarged
    // picture is never held in memory.
    HXBitmap *band = HXscreen->createimage(depth, (uint2)(magrect.width * ZOOM), (uint2)ZOOM, true,
                                           0, false, false);
    if (band != nullptr) {
        // Starts at the top of the enlarged row that holds r.y, since bands are drawn whole: r.y =
        // 19 starts at 16, which is source row 2.
        for (int4 y = (r.y / ZOOM) * ZOOM; y < r.y + r.height && y < where.height; y += ZOOM) {
            uint2 row = (uint2)(y / ZOOM);
            if (row >= pixels->height)
                break;
            if (!enlargerow((const uint1 *)pixels->data + (size_t)row * pixels->bytes_per_line,
                            (uint1 *)band->data,
                            magrect.width, depth)) {
                fprintf(stderr, "Image: ERROR depth %d not supported\n", (int)depth);
                continue;
            }
            // The first line of the band is enlarged already; copying it down the other ZOOM - 1
            // lines gives the height.
            for (int2 k = 1; k < ZOOM; k++)
                memcpy(band->data + (size_t)k * band->bytes_per_line, band->data,
                       band->bytes_per_line);
            // The last band is cut off where the magnifier's height is not a multiple of ZOOM.
            uint2 h = (uint2)std::min((int4)ZOOM, (int4)where.height - y);
            HXscreen->putimage(band, 0, 0, where.x, (int2)(where.y + y), outwidth, h);
        }
        HXscreen->destroyimage(band);
    }
    HXscreen->destroyimage(pixels);
}

// One tick of the marching border. Each tick sets the next timer itself, so returning early stops
// the march.
void HXImage::magtimer()
{
    if (!getstate(IS_MAGNIFY) || magimage != this)
        return;
    if (!keepsmagnify(tool())) {
        endmag(true);
        return;
    }
    // The border shares its phase with the selection's ants, so it is advanced here only while no
    // selection has an owner; otherwise it would be stepped from two places.
    if (sel.owner == nullptr)
        sel.phase = (uint1)((sel.phase + 1) % 8);
    if (opened != 0)
        redrawme(magframe(), true);
    if (HXscreen != nullptr && magimage == this)
        HXscreen->addtimer(this, HXinternal2string, HXmovespeed);
}

// Dragging the frame moves the magnified part.

bool HXImage::startmagdrag()
{
    // Only a press on the border itself starts a drag: outside the magnified part but inside its
    // frame.
    HXRectangle inner = {(int2)(rect.x + magrect.x), (int2)(rect.y + magrect.y), magrect.width,
                         magrect.height};
    if (HXU_point_in_rect(inner, mx, my) || !HXU_point_in_rect(magframe(), mx, my))
        return false;
    setstate(true, IS_MAGDRAG);
    paint.startx = mx;
    paint.starty = my;
    return true;
}

void HXImage::continuemagdrag()
{
    HXRectangle old = magrect, oldframe = magframe();
    HXRectangle moved = {(int2)(magrect.x + mx - paint.startx), (int2)(magrect.y + my - paint.starty),
                         magrect.width, magrect.height};
    HXRectangle shown = visiblepart(this, rect);
    magrect = HXU_bound_rect(moved, shown.x, shown.y, shown.width, shown.height);
    // The start point advances only as far as the part really moved. If the pointer goes 10 pixels
    // and the edge allows 4, the other 6 stay owed, and the part does not move back until the
    // pointer has returned over them.
    paint.startx = (int2)(paint.startx + magrect.x - old.x);
    paint.starty = (int2)(paint.starty + magrect.y - old.y);
    if (magrect.x == old.x && magrect.y == old.y)
        return;
    if (opened != 0)
        redrawme(HXU_union_rect(oldframe, magframe()), true);
    // The part now shows other pixels, so its whole area is passed, which maps to the whole
    // magnifier.
    magredrawdest({(int2)(rect.x + magrect.x), (int2)(rect.y + magrect.y), magrect.width,
                   magrect.height});
}

// The magnifier's mouse.

Boolean HXImage::magmfocus(int2 x, int2 y)
{
    // A position in the magnifier becomes the card position of the pixel under it: x = 43 is pixel
    // 5 of the part. This is set on each move, pressed or not, because magmdown and startmagdrag
    // work from mx and my.
    mx = (int2)(rect.x + magrect.x + x / ZOOM);
    my = (int2)(rect.y + magrect.y + y / ZOOM);
    if (getstate(IS_STROKE | IS_SELDRAG | IS_POLYGON | IS_MAGDRAG))
        continuedraw();
    return true;
}

Boolean HXImage::magmdown(uint2 which)
{
    // A second button pressed before the first is released is refused; magmup and magdoubleup
    // clear this state.
    if (getstate(CS_MFOCUSED))
        return false;
    Tool t = tool();
    if (t == T_DROPPER) {
        if (HXscreen != nullptr && magnifier != nullptr) {
            HXRectangle where = magnifier->getrect();
            // mx and my are turned back into screen positions, giving the top left corner of the
            // enlarged pixel.
            HXscreen->dropper(magnifier->getw(),
                              (int2)(where.x + (mx - rect.x - magrect.x) * ZOOM),
                              (int2)(where.y + (my - rect.y - magrect.y) * ZOOM), nullptr);
        }
        if (HXCard *card = getcard())
            (void)card->message(HXcolorchangedstring);
        return true;
    }
    if (HXmodifierstate & MS_COMMAND) {
        paint.secondary = false;
        endmag(true);
        return false;
    }
    setstate(true, CS_MFOCUSED);
    if (which == 2)
        return false;
    // A polygon in progress takes the click as its next one, before the checks that would start a
    // new drawing.
    if (getstate(IS_POLYGON)) {
        polygonclick(which);
        return true;
    }
    if (which != 1 && which != 3)
        return false;
    // The press is taken but draws nothing where the tool does not paint, or where the pixels come
    // from a file or were given to the image.
    if (!ispainttool(t) || getflag(HXI_FROM_FILE) || getstate(IS_GIVEN_IMAGE))
        return true;
    paint.secondary = which == 3;
    startdraw(t);
    // A polygon goes on between clicks with no button held, so the pointer is grabbed until
    // magdoubleup lets it go.
    if (t == T_POLYGON && HXscreen != nullptr && magnifier != nullptr)
        HXscreen->grabpointer(magnifier->getw());
    return true;
}

Boolean HXImage::magmup(uint2)
{
    setstate(false, CS_MFOCUSED);
    // Releasing the button ends a stroke or drag, but not a polygon, which spans several clicks
    // and is ended by magdoubleup.
    if (getstate(IS_STROKE | IS_SELDRAG | IS_MAGDRAG) && tool() != T_POLYGON) {
        enddraw();
        paint.secondary = false;
    }
    return true;
}

Boolean HXImage::magdoubledown(uint2 which)
{
    return getstate(IS_POLYGON) && (which == 1 || (which == 3 && paint.secondary))
        && tool() == T_POLYGON;
}

Boolean HXImage::magdoubleup(uint2 which)
{
    // Finishes a polygon under the same conditions as magdoubledown: button 1, or button 3 if the
    // polygon was begun with it.
    if (!getstate(IS_POLYGON) || !(which == 1 || (which == 3 && paint.secondary)))
        return false;
    if (tool() != T_POLYGON)
        return false;
    setstate(false, CS_MFOCUSED);
    enddraw();
    paint.secondary = false;
    if (HXscreen != nullptr)
        HXscreen->ungrabpointer();
    return true;
}
