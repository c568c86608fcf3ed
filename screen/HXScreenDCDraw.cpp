// The screen's drawing: destination, clip, pen, fills, shapes, text and copies.
//
// Lines are drawn with the pen moved up and left by half the line width, so that the pen,
// which hangs below and to the right of its path, is centred on the line the engine asked
// for. Rectangles, ovals and polygons are drawn where they are given.
#include <algorithm>
#include <memory>

#include "foundation/HXGeometryUtil.h"
#include "codecs/HXPict.h"
#include "screen/HXScreenDC.h"

namespace {

// ink, its transfer mode
const uint1 inkmodes[26] = {
    HXM_SRCXOR,      // 0 clear
    HXM_NOTSRCBIC,   // 1 srcAnd
    HXM_SRCCOPY,     // 2 srcAndReverse
    HXM_SRCCOPY,     // 3 srcCopy
    HXM_SRCBIC,      // 4 notSrcAnd
    HXM_NOTSRCXOR,   // 5 noop
    HXM_SRCXOR,      // 6 srcXor
    HXM_SRCOR,       // 7 srcOr
    HXM_SRCCOPY,     // 8 notSrcAndReverse
    HXM_NOTSRCXOR,   // 9 notSrcXor
    HXM_SRCXOR,      // 10 reverse
    HXM_SRCOR,       // 11 srcOrReverse
    HXM_NOTSRCCOPY,  // 12 notSrcCopy
    HXM_NOTSRCOR,    // 13 notSrcOr
    HXM_SRCCOPY,     // 14 notSrcOrReverse
    HXM_NOTSRCXOR,   // 15 set
    HXM_SRCBIC,      // 16 srcBic
    HXM_NOTSRCBIC,   // 17 notSrcBic
    HXM_BLEND,       // 18 blend
    HXM_ADDPIN,      // 19 addpin
    HXM_ADDOVER,     // 20 addOver
    HXM_SUBPIN,      // 21 subPin
    HXM_TRANSPARENT, // 22 transparent
    HXM_ADDMAX,      // 23 addMax
    HXM_SUBOVER,     // 24 subOver
    HXM_ADMIN,       // 25 adMin
};

constexpr uint4 INK_SRCCOPY = 3;
constexpr uint4 INK_NOOP = 5;

// Each row is the one above moved a pixel to the left, which gives diagonal stripes 4 pixels
// apart. applydashes recognises its own pattern by comparing with this one.
const HXPattern dashpattern = {{0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}};
const HXPattern stipplepattern = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};

// The remainder of truncating division.
int4 tmod(int4 a, int4 n)
{
    // The result takes the sign of a: tmod(-11, 8) is -3. setfillstyle relies on this to get
    // offsets of 0 or below.
    return n == 0 ? 0 : a % n;
}

} // namespace

uint2 HXS_inkmode(uint4 ink)
{
    // Ink numbers past the table fall back to a plain copy.
    return ink < 26 ? inkmodes[ink] : (uint2)HXM_SRCCOPY;
}

uint2 HXS_penmode(uint4 ink)
{
    // Modes below 8 move up by 8 for the pen, the rest pass unchanged. Image and area copies call
    // HXS_inkmode directly and so work without this step.
    uint2 mode = HXS_inkmode(ink);
    return mode < 8 ? (uint2)(mode + 8) : mode;
}

uint2 HXS_powerof2(uint2 n)
{
    // Finds the largest power of two not above n, but at least 4: 3 gives 4, 12 gives 8 and 16
    // gives 16. v needs more than 16 bits, since for n from 32768 up it reaches 65536 before the
    // loop ends.
    uint4 v = 8;
    while (n >= v)
        v <<= 1;
    v >>= 1;
    return (uint2)std::max(v, (uint4)4);
}

HXBox HXScreenDC::tobox(const HXRectangle &r) const
{
    // Right and bottom lie just past the last pixel. They are summed in 4 bytes, so x 30000 with
    // width 10000 gives 40000, which an int2 could not hold.
    return {r.x, r.y, (int4)r.x + r.width, (int4)r.y + r.height};
}

Boolean HXScreenDC::setdest(drawable *d, uint2)
{
    d = checkdrawable(d);
    dest = d;
    // Drawing into a window changes what the screen shows.
    if (d != nullptr && d->kind == DC_WINDOW)
        composited = false;
    // The pixmap must be in the port before clearclip runs, because clearclip opens the clip to
    // the port's bounds. A new destination therefore drops the clip of the one before it, and
    // callers set theirs after setdest.
    port.setpixmap(destpixmap());
    if (d != nullptr)
        clearclip();
    return true;
}

void HXScreenDC::setclip(const HXRectangle &rect)
{
    // Keeps the rectangle as the caller gave it. clearclip opens only the port's clip and leaves
    // this value alone.
    cliprect = rect;
    port.setcliprect(tobox(rect));
}

void HXScreenDC::clearclip()
{
    if (dest != nullptr)
        port.setcliprect(port.getbounds());
}

int4 HXScreenDC::textwidth(HXFontStruct *font, const char *text, uint2 length)
{
    if (length == 0)
        return 0;
    return HXS_textwidth(font, text, length);
}

void HXScreenDC::setfont(const char *, uint2, uint2, HXFontStruct *font)
{
    // Only the font pointer counts here; drawtext falls back on it when it is called without a
    // font.
    textfont = font;
}

void HXScreenDC::setforeground(const HXColor &color)
{
    // Kept so that drawimage and drawpicture can set the pen's colour again when they are done. On
    // a palette screen only the pixel matters, and one outside the palette gives black; on other
    // screens only the components matter.
    lastforeground = color;
    if (vclass == 3)
        port.fore = color.pixel < palette.size() ? palette[color.pixel] : 0;
    else
        port.fore = HXRGB_make(color.red >> 8, color.green >> 8, color.blue >> 8);
}

void HXScreenDC::setbackground(const HXColor &color)
{
    if (vclass == 3)
        port.back = color.pixel < palette.size() ? palette[color.pixel] : 0;
    else
        port.back = HXRGB_make(color.red >> 8, color.green >> 8, color.blue >> 8);
}

void HXScreenDC::setfillstyle(uint2 style, drawable *pattern, int2 x, int2 y)
{
    // The tile belongs to this object, while the port merely points to it. Both pointers are
    // cleared along with the delete, so that the port never paints with a freed pixmap on the
    // paths below that set no new one.
    delete tile;
    tile = nullptr;
    port.penpixpat = nullptr;
    pattern = checkdrawable(pattern);
    // Style 2 reads the pattern's pixmap, so without a pattern it has to become solid here.
    if (ink == INK_NOOP || (style == 2 && pattern == nullptr))
        style = 1;
    switch (style) {
    case 1:
        port.penpattern = HXS_blackpattern;
        break;
    case 3:
    case 4:
        port.penpattern = pattern != nullptr ? stipplepattern : HXS_graypattern;
        break;
    case 2: {
        // Pixel patterns have sides of powers of two: the pattern is copied four times into
        // a tile of that size so that the tiling lines up with x, y of the destination.
        int4 pw = pattern->pixmap->getwidth(), ph = pattern->pixmap->getheight();
        if (pw == 0 || ph == 0)
            break;
        std::vector<HXRGB> table = tablefordepth(depth);
        // The tile has the screen's depth and, where that depth has a colour table, the same
        // table.
        tile = HXPixmap::create(HXS_powerof2((uint2)pw), HXS_powerof2((uint2)ph), depth,
                                table.empty() ? nullptr : &table);
        if (tile == nullptr)
            break;
        // Brings the origin to between 1 - pw and 0, so that the first copy starts at or before
        // the tile's edge. For x 10 and a width of 8, left is -6: the copies span -6 to 2 and 2 to
        // 10, which fills columns 0 to 7.
        int4 left = tmod(tmod(x, pw) - pw, pw), top = tmod(tmod(y, ph) - ph, ph);
        HXInk copy = {HXM_SRCCOPY, 0x000000, 0xFFFFFF, 0, 0, 0};
        const int4 offsets[4][2] = {{0, 0}, {pw, 0}, {0, ph}, {pw, ph}};
        for (const auto &o : offsets) {
            HXBox to = {left + o[0], top + o[1], left + o[0] + pw, top + o[1] + ph};
            HXS_copybits(*pattern->pixmap, *tile, {0, 0, pw, ph}, to, copy, nullptr);
        }
        port.penpixpat = tile;
        break;
    }
    default:
        break;
    }
}

void HXScreenDC::setlineatts(uint2 w, uint2 style, uint2, uint2)
{
    // A width of 0 is drawn as 1 pixel.
    linewidth = w == 0 ? 1 : w;
    port.penwidth = port.penheight = linewidth;
    linestyle = style;
    // Going to an undashed style forgets the dash lengths. A later dashed style has to be followed
    // by setdashes again, else the lines get the dash pattern.
    if (style != 2 && style != 3)
        dashlist.clear();
    applydashes();
}

void HXScreenDC::setdashes(uint2 offset, const char *lengths, uint2 count)
{
    // Without lengths the list becomes empty, and applydashes then uses the dash pattern if the
    // style is dashed.
    if (lengths == nullptr)
        count = 0;
    dashlist.assign((const uint1 *)lengths, (const uint1 *)lengths + count);
    dashoffset = offset;
    applydashes();
}

// Dashes come about in two ways: with a list the port breaks the path into its lengths, without
// one the pen paints through dashpattern. It runs after each change of style or list, since both
// decide which way applies.
void HXScreenDC::applydashes()
{
    bool dashed = linestyle == 2 || linestyle == 3;
    if (dashed && !dashlist.empty())
        port.setdashes(dashlist.data(), dashlist.size(), dashoffset, linestyle == 3);
    else
        port.setdashes(nullptr, 0, 0, false);
    bool pattern = dashed && dashlist.empty();
    if (pattern) {
        // The pen's pattern is saved only if it isn't the dash pattern already. Otherwise a second
        // call in the dashed state would save dashpattern itself, and the fill's own pattern would
        // be lost.
        if (!(port.penpattern == dashpattern)) {
            undashed = port.penpattern;
            port.penpattern = dashpattern;
        }
    } else if (patterndashed && port.penpattern == dashpattern)
        port.penpattern = undashed;
    // Remembers that the pattern was put there by this method. It is taken out later only if it is
    // still in the pen, so a pattern that setfillstyle has set since then stays.
    patterndashed = pattern;
}

void HXScreenDC::setfunction(uint4 newink)
{
    port.penmode = HXS_penmode(newink);
    // 0x7FFF is about half of the full 65535. drawimage and copybits hand these values on in their
    // HXInk.
    port.opred = port.opgreen = port.opblue = 0x7FFF;
    ink = newink;
    // This drops the tile and makes the pen solid. A later change of ink does not bring the tile
    // back; the fill style has to be set again.
    if (ink == INK_NOOP)
        setfillstyle(1, nullptr, 0, 0);
}

void HXScreenDC::drawline(int2 x1, int2 y1, int2 x2, int2 y2)
{
    // At a width of 4 the offset is 2: a horizontal line asked for at y 10 is drawn with the pen
    // at 8, covering rows 8 to 11.
    int4 h = penoffset();
    port.moveto(x1 - h, y1 - h);
    port.lineto(x2 - h, y2 - h);
}

void HXScreenDC::drawlines(HXPoint *points, uint2 count)
{
    if (points == nullptr || count == 0)
        return;
    int4 h = penoffset();
    // The first point only places the pen, so a list of one point draws nothing.
    port.moveto(points[0].x - h, points[0].y - h);
    for (uint2 i = 1; i < count; i++)
        port.lineto(points[i].x - h, points[i].y - h);
}

void HXScreenDC::drawsegments(HXSegment *segments, uint2 count)
{
    if (segments == nullptr)
        return;
    int4 h = penoffset();
    for (uint2 i = 0; i < count; i++) {
        // Each segment places the pen anew, so segments don't join, unlike the points of
        // drawlines.
        port.moveto(segments[i].x1 - h, segments[i].y1 - h);
        port.lineto(segments[i].x2 - h, segments[i].y2 - h);
    }
}

void HXScreenDC::drawtext(int2 x, int2 y, const char *text, uint2 length, HXFontStruct *font,
                          Boolean image)
{
    if (ink == INK_NOOP)
        return;
    if (font == nullptr)
        font = textfont;
    // Text has its own mode, whatever the pen's ink: over its background with image, else
    // laid over what is there.
    HXS_drawtext(port, font, x, y, text, length, image ? HXM_SRCCOPY : HXM_SRCOR, image);
}

void HXScreenDC::drawrect(const HXRectangle &rect)
{
    // Dashes need a path to run along, so a dashed outline is stroked. A solid one is painted as a
    // single region, which touches each pixel once even at the corners, as matters for inks such
    // as srcXor.
    if (port.isdashed()) {
        port.stroke(HXS_rectpath(tobox(rect), port.penwidth, port.penheight));
        return;
    }
    port.paint(HXS_rectframe(tobox(rect), port.penwidth, port.penheight));
}

void HXScreenDC::fillrect(const HXRectangle &rect)
{
    port.paint(HXRegion(tobox(rect)));
}

void HXScreenDC::fillrects(HXRectangle *rects, uint2 count)
{
    if (rects == nullptr)
        return;
    for (uint2 i = 0; i < count; i++)
        fillrect(rects[i]);
}

void HXScreenDC::fillpolygon(HXPoint *points, uint2 count)
{
    if (points == nullptr || count == 0)
        return;
    std::vector<HXIPoint> pts(count);
    for (uint2 i = 0; i < count; i++)
        pts[i] = {points[i].x, points[i].y};
    // port.limit() goes along with the points, as it does for the other curved or slanted shapes
    // here.
    port.paint(HXS_polyshape(pts.data(), pts.size(), port.limit()));
}

void HXScreenDC::drawroundrect(const HXRectangle &rect, uint2 radius)
{
    // The reduction is negative, so the rectangle grows by half the line width on each side.
    // fillroundrect does the same, which keeps the fill and the frame on one outline.
    HXBox b = tobox(HXU_reduce_rect(rect, (int2)-penoffset()));
    if (port.isdashed()) {
        port.stroke(HXS_roundrectpath(b, radius + 1, radius + 1, port.penwidth, port.penheight));
        return;
    }
    port.paint(HXS_roundrectframe(b, radius + 1, radius + 1, port.penwidth, port.penheight,
                                  port.limit()));
}

void HXScreenDC::fillroundrect(const HXRectangle &rect, uint2 radius)
{
    HXBox b = tobox(HXU_reduce_rect(rect, (int2)-penoffset()));
    port.paint(HXS_roundrectshape(b, radius + 1, radius + 1, port.limit()));
}

void HXScreenDC::drawarc(const HXRectangle &rect, uint2 start, uint2 angle)
{
    // The port counts angles from another origin and in the other direction: start 0 becomes 90,
    // start 90 becomes 0, and the extent changes sign. Adding 450 rather than 90 keeps the
    // remainder from going negative for starts up to 450.
    if (port.isdashed()) {
        port.stroke(HXS_arcpath(tobox(rect), (450 - (int4)start) % 360, -(int4)angle,
                                port.penwidth, port.penheight));
        return;
    }
    port.paint(HXS_arcframe(tobox(rect), (450 - (int4)start) % 360, -(int4)angle,
                            port.penwidth, port.penheight, port.limit()));
}

void HXScreenDC::fillarc(const HXRectangle &rect, uint2 start, uint2 angle)
{
    port.paint(HXS_arcshape(tobox(rect), (450 - (int4)start) % 360, -(int4)angle, port.limit()));
}

void HXScreenDC::drawimage(drawable *mask, drawable *image, int2 sx, int2 sy, uint2 w, uint2 h,
                           int2 dx, int2 dy, drawable *, uint4 drawink)
{
    image = checksource(image);
    mask = checksource(mask);
    if (image == nullptr || drawink == INK_NOOP)
        return;
    // The same box serves for image and mask, so a mask must line up with its image pixel by
    // pixel.
    HXBox from = {sx, sy, (int4)sx + w, (int4)sy + h};
    HXBox to = {dx, dy, (int4)dx + w, (int4)dy + h};
    HXInk k = {HXS_inkmode(drawink), 0x000000, 0xFFFFFF, port.opred, port.opgreen, port.opblue};
    HXS_copybits(*image->pixmap, *destpixmap(), from, to, k, &port.getclip(),
                 mask != nullptr ? mask->pixmap : nullptr, mask != nullptr ? &from : nullptr);
    setforeground(lastforeground);
}

void HXScreenDC::copybits(drawable *source, drawable *destination, int2 sx, int2 sy, uint2 w,
                          uint2 h, int2 dx, int2 dy, uint2 mode, HXRGB fore, HXRGB back)
{
    // Both drawables are used without a check, so callers must pass valid ones, as copyarea and
    // copyplane do by returning early on null.
    HXBox from = {sx, sy, (int4)sx + w, (int4)sy + h};
    HXBox to = {dx, dy, (int4)dx + w, (int4)dy + h};
    HXInk k = {mode, fore, back, port.opred, port.opgreen, port.opblue};
    // Only a copy into the current destination goes through its clip.
    const HXRegion *clip = destination == dest ? &port.getclip() : nullptr;
    // Copies from the root take the screen as it shows.
    if (source == root)
        composite();
    // The root's picture is the composed screen, not a pixmap of its own, hence the composite just
    // before.
    HXS_copybits(source == root ? *screen : *source->pixmap, *destination->pixmap, from, to, k,
                 clip);
}

void HXScreenDC::copyarea(drawable *source, drawable *destination, int2, int2 sx, int2 sy,
                          uint2 w, uint2 h, int2 dx, int2 dy, uint4 copyink)
{
    source = checkdrawable(source);
    destination = checkdrawable(destination);
    if (source == nullptr || destination == nullptr)
        return;
    if (exposures && destination->kind == DC_WINDOW && source == destination &&
        copyink == INK_SRCCOPY) {
        // Scrolling within a window: the strip that the move vacates is the caller's to
        // draw; whatever else of the area needs drawing again is invalidated and exposed.
        HXBox area = {std::min(sx, dx), std::min(sy, dy), std::max(sx, dx) + (int4)w,
                      std::max(sy, dy) + (int4)h};
        // Scrolling up by 20 in a window 100 wide, with sy 20, dy 0 and h 80, gives an area of
        // rows 0 to 100 and ddy -20.
        int4 ddx = dx - sx, ddy = dy - sy;
        // A port of its own keeps the caller's clip and colours out of the scroll. Its white
        // background is separate from the one set by setbackground.
        HXPort scroller(destination->pixmap);
        scroller.back = 0xFFFFFF;
        HXRegion update;
        HXS_scrollrect(scroller, area, ddx, ddy, update);
        HXRegion covered;
        coveredregion(destination, covered);
        if (!covered.isempty()) {
            // The covered part is cut to the area, moved with the scroll and cut again, since the
            // move can carry it outside. What remains is where pixels from covered places have
            // landed, so it is drawn again.
            covered.intersect(HXRegion(area));
            covered.offset(ddx, ddy);
            covered.intersect(HXRegion(area));
            update.unite(covered);
        }
        HXBox strip;
        // For a move along one axis this is the band left behind. In the example above, top is 0 +
        // 80 and bottom 80 + 20, so rows 80 to 99 are left out of the update.
        strip.left = sx > dx ? dx + w : sx;
        strip.top = sy > dy ? dy + h : sy;
        strip.right = sx == dx ? sx + w : strip.left + std::abs(ddx);
        strip.bottom = sy == dy ? sy + h : strip.top + std::abs(ddy);
        update.subtract(HXRegion(strip));
        if (!update.isempty()) {
            // The region has to be recorded before expose is called, and neither happens when
            // nothing but the strip needs drawing.
            invalidate(destination, update);
            expose();
        }
        return;
    }
    copybits(source, destination, sx, sy, w, h, dx, dy, HXS_inkmode(copyink), 0x000000,
             0xFFFFFF);
}

void HXScreenDC::copyplane(drawable *source, drawable *destination, int2 sx, int2 sy, uint2 w,
                           uint2 h, int2 dx, int2 dy, uint4 copyink, uint4 pixel)
{
    source = checkdrawable(source);
    destination = checkdrawable(destination);
    if (source == nullptr || destination == nullptr)
        return;
    // The pixel becomes the copy's foreground colour: looked up on a palette screen, black if out
    // of range, and otherwise its low 24 bits taken as 0xRRGGBB. The background is the one last
    // set in the port.
    HXRGB fore = vclass == 3 ? (pixel < palette.size() ? palette[pixel] : 0) : (pixel & 0xFFFFFF);
    copybits(source, destination, sx, sy, w, h, dx, dy, HXS_inkmode(copyink), fore, port.back);
}

bool HXScreenDC::drawpicture(const uint1 *data, size_t size, const HXRectangle &frame,
                             const HXRectangle &clip)
{
    if (data == nullptr)
        return false;
    HXRegion saved = port.getclip();
    HXRegion inside = saved;
    // The picture can draw only where the caller's clip and the current one overlap. The picture
    // plays through the port itself, so the clip and the foreground are put back afterwards
    // whether or not it succeeded.
    inside.intersect(HXRegion(tobox(clip)));
    port.setclip(inside);
    bool ok = HXS_drawpicture(port, data, size, tobox(frame));
    port.setclip(saved);
    setforeground(lastforeground);
    return ok;
}

void HXScreenDC::drawpict(uint1 *data, const HXRectangle &frame, const HXRectangle &clip)
{
    if (data == nullptr)
        return;
    // The size comes from the picture's first two bytes, high byte first: 0x01 0x2C means 300. At
    // least these two must be readable. Callers that know the size can use drawpicture, which
    // isn't bound to 65535 bytes.
    drawpicture(data, (size_t)(data[0] << 8 | data[1]), frame, clip);
}
