// Drawing an image: the pixmaps through the screen's inks, and blending, through the mask
// and the alpha plane, computed here on a copy of the target's pixels.
#include <algorithm>
#include <cstring>

#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "images/HXImage.h"
#include "screen/HXScreenDC.h"

namespace {

constexpr uint1 INK_SRCCOPY = 3;
constexpr uint1 INK_NOOP = 5;

} // namespace

uint4 HXImage::blend(uint4 source, uint4 dest, uint1 level)
{
    // The ends are exact: the formula would give 255/256 of the source at the top.
    if (level == 0)
        return dest & 0xFFFFFF;
    if (level == 255)
        return source & 0xFFFFFF;
    uint4 n = level, m = 256 - level;
    uint4 r = (((source >> 16) & 255) * n + ((dest >> 16) & 255) * m) >> 8;
    uint4 g = (((source >> 8) & 255) * n + ((dest >> 8) & 255) * m) >> 8;
    uint4 b = ((source & 255) * n + (dest & 255) * m) >> 8;
    return r << 16 | g << 8 | b;
}

uint1 HXImage::blendweight() const
{
    uint2 level = ink == HX_BLEND_INK ? std::min(blendlevel, (uint2)100) : (uint2)0;
    return (uint1)(((100 - level) * 255 / 100) & 0xFF);
}

void HXImage::draw(HXDC *dc, const HXRectangle &dirty)
{
    if (ink != INK_NOOP) {
        HXRectangle r = HXU_intersect_rect(dirty, rect);
        setflag(getalpha() == nullptr, OF_OPAQUE);
        if (r.width != 0 && r.height != 0)
            drawme(dc, (int2)(r.x - rect.x), (int2)(r.y - rect.y), r.width, r.height, r.x, r.y);
    }
    if (ink != INK_NOOP) {
        drawsel(dc);
        drawmagrect(dc);
    }
    if (getstate(CS_SELECTED))
        drawselected(dc);
    if (ink == INK_NOOP)
        return;
    if (getstate(CS_KFOCUSED))
        drawfocus(dc, rect, HX_FOCUS_BORDER);
    if (getflag(OF_SHOW_BORDER)) {
        if (getflag(OF_3D))
            draw3d(dc, rect, ETCH_NONE, borderwidth);
        else
            drawborder(dc, rect, borderwidth);
    }
}

void HXImage::drawcentered(HXDC *dc, int2 x, int2 y, Boolean)
{
    drawme(dc, 0, 0, rect.width, rect.height, (int2)(x - rect.width / 2),
           (int2)(y - rect.height / 2));
}

void HXImage::drawme(HXDC *dc, int2 sx, int2 sy, uint2 sw, uint2 sh, int2 dx, int2 dy)
{
    if (getcompression() == HXI_PICT && !stored.blocks.empty()) {
        HXRectangle frame = {(int2)(dx - sx), (int2)(dy - sy), rect.width, rect.height};
        HXRectangle clip = {dx, dy, sw, sh};
        dc->drawpict(stored.blocks[0].data(), frame, clip);
        return;
    }
    // The screen or the printer: blending reads back the pixels of the one drawn into.
    HXUIDC *screen = dynamic_cast<HXUIDC *>(dc);
    drawable *target = screen != nullptr ? screen->getdest() : nullptr;
    uint1 weight = blendweight();
    // A blend reads the shown pixels themselves, so it makes no pixmaps.
    if (screen != nullptr && target != nullptr && !getstate(IS_GIVEN_IMAGE)) {
        if (currentdisplay() && (dispalpha != nullptr || weight != 255)) {
            alphablend(screen, target, sx, sy, sw, sh, dx, dy, weight, dispalpha);
            if (getstate(IS_START_TIMER)) {
                setstate(false, IS_START_TIMER);
                setframetimer();
            }
            return;
        }
    }
    drawable *pm = getimagepm();
    if (getstate(IS_FILE_FAILED)) {
        // Half grey, over white: the stipple of no pattern, not the objects' gray one.
        HXRectangle area = {dx, dy, sw, sh};
        setforeground(dc, DI_BACK, false);
        HXColor bg = dc->getbg();
        dc->setbackground(dc->getwhite());
        dc->setfillstyle(FS_OPAQUE_STIPPLED, nullptr, 0, 0);
        dc->fillrect(area);
        dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
        dc->setbackground(bg);
        return;
    }
    if (pm == nullptr)
        return;
    if (screen != nullptr && target != nullptr && weight != 255)
        alphablend(screen, target, sx, sy, sw, sh, dx, dy, weight, nullptr);
    else
        dc->drawimage(getmaskpm(), pm, sx, sy, sw, sh, dx, dy, target,
                      ink == HX_BLEND_INK ? INK_SRCCOPY : ink);
    if (getstate(IS_START_TIMER)) {
        setstate(false, IS_START_TIMER);
        setframetimer();
    }
}

void HXImage::alphablend(HXUIDC *screen, drawable *target, int2 sx, int2 sy, uint2 sw, uint2 sh,
                         int2 dx, int2 dy, uint1 weight, const HXBitmap *alpha)
{
    const HXBitmap *pixels = dispimage;
    const HXBitmap *mask = dispmask;
    if (pixels == nullptr)
        return;
    HXRectangle r = HXU_intersect_rect({dx, dy, sw, sh}, screen->getcliprect());
    uint2 tw, th, depth;
    if (!screen->getpixmapgeometry(target, tw, th, depth)) {
        HXRectangle bounds;
        if (!screen->getwindowgeometry(target, bounds))
            return;
        tw = bounds.width;
        th = bounds.height;
    }
    r = HXU_intersect_rect(r, {0, 0, tw, th});
    if (r.width == 0 || r.height == 0)
        return;
    // An offscreen 32-bit pixmap is blended in place; a window through a copy, so that
    // the screen shows the change.
    HXPixmap *inplace = target->kind != DC_WINDOW && target->pixmap != nullptr
                                && target->pixmap->getdepth() == 32
                            ? target->pixmap
                            : nullptr;
    HXBitmap *d = inplace != nullptr ? nullptr
                                     : screen->getimage(target, r.x, r.y, r.width, r.height, true);
    if (inplace == nullptr && d == nullptr)
        return;
    if (d != nullptr && d->bits_per_pixel != 32) {
        // The screen keeps 32-bit pixels; another depth is drawn without blending.
        screen->destroyimage(d);
        return;
    }
    int4 ox = sx + r.x - dx, oy = sy + r.y - dy;
    // The columns of the target over the shown pixels.
    int4 first = std::max((int4)0, -ox), last = std::min((int4)r.width, (int4)pixels->width - ox);
    for (uint2 y = 0; y < r.height; y++) {
        int4 py = oy + y;
        if (py < 0 || py >= pixels->height)
            continue;
        uint4 *out = inplace != nullptr ? (uint4 *)inplace->row(r.y + y) + r.x
                                        : (uint4 *)(d->data + (size_t)y * d->bytes_per_line);
        const uint4 *in = HXI_row32(const_cast<HXBitmap *>(pixels), (uint2)py);
        const uint1 *a = alpha != nullptr && py < alpha->height
                             ? HXI_row(const_cast<HXBitmap *>(alpha), (uint2)py)
                             : nullptr;
        for (int4 x = first; x < last; x++) {
            int4 px = ox + x;
            if (mask != nullptr && (px >= mask->width || py >= mask->height
                                    || !HXI_getbit(mask, (uint2)px, (uint2)py)))
                continue;
            uint1 w = weight;
            if (a != nullptr && px < alpha->width)
                w = weight == 255 ? a[px] : (uint1)(weight * a[px] / 255);
            out[x] = (out[x] & 0xFF000000) | blend(in[px], out[x], w);
        }
    }
    if (d != nullptr) {
        screen->putimage(d, 0, 0, r.x, r.y, r.width, r.height);
        screen->destroyimage(d);
    }
}

// Cursors and patterns made from the picture; the screen takes the pixmaps.

drawable *HXImage::pixmapof(const HXBitmap *b)
{
    if (b == nullptr || HXscreen == nullptr)
        return nullptr;
    drawable *dest = HXscreen->getdest();
    HXRectangle clip = HXscreen->getcliprect();
    drawable *pm = HXscreen->createpixmap(b->width, b->height, b->depth == 1 ? 1 : 32, false);
    if (pm != nullptr) {
        (void)HXscreen->setdest(pm, 0);
        HXscreen->putimage(const_cast<HXBitmap *>(b), 0, 0, 0, 0, b->width, b->height);
    }
    (void)HXscreen->setdest(dest, 0);
    HXscreen->setclip(clip);
    return pm;
}

Cursor *HXImage::createcursor()
{
    if (HXscreen == nullptr)
        return nullptr;
    HXBitmap *image = shownpixels();
    if (image == nullptr)
        return nullptr;
    HXBitmap *mask = shownmask();
    // The cursor is the picture inside its mask, all of it without one: outside, pixels
    // made white give no image bits, which would show black or invert what lies below.
    if (mask == nullptr && (mask = HXI_newbitmap(1, image->width, image->height)) != nullptr)
        memset(mask->data, 0xFF, (size_t)mask->bytes_per_line * mask->height);
    if (mask != nullptr && image->bits_per_pixel == 32)
        for (uint2 y = 0; y < std::min(image->height, mask->height); y++) {
            uint4 *row = HXI_row32(image, y);
            for (uint2 x = 0; x < std::min(image->width, mask->width); x++)
                if (!HXI_getbit(mask, x, y))
                    row[x] = 0xFFFFFF;
        }
    drawable *pm = pixmapof(image);
    drawable *mpm = pixmapof(mask);
    Cursor *c = HXscreen->createcursor(mpm, pm, image->width, image->height, xhot, yhot,
                                       colors, ncolors);
    HXI_freebitmap(image);
    HXI_freebitmap(mask);
    return c;
}

Cursor *HXImage::getcursor(bool forscript)
{
    // One cursor for the script's cursor and one for the default, so that making one
    // never frees the other while it shows.
    static Cursor *made[2] = {nullptr, nullptr};
    Cursor *c = createcursor();
    if (c != nullptr) {
        Cursor *&slot = made[forscript ? 0 : 1];
        if (slot != nullptr && slot != c)
            HXscreen->freecursor(slot);
        slot = c;
    }
    return c;
}

drawable *HXImage::createpat()
{
    HXBitmap *image = shownpixels();
    if (image == nullptr) {
        // An image without pixels is an empty pattern of its size.
        image = HXI_newbitmap(32, std::max(rect.width, (uint2)1), std::max(rect.height, (uint2)1));
    }
    drawable *pm = pixmapof(image);
    HXI_freebitmap(image);
    return pm;
}

OpaqueRgnHandle *HXImage::makewindowregion()
{
    HXScreenDC *sc = HXscreen != nullptr ? HXscreen->windowscreen() : nullptr;
    if (sc == nullptr)
        return nullptr;
    drawable *mask = getmaskpm();
    uint2 w, h, depth;
    if (mask == nullptr || !sc->getpixmapgeometry(mask, w, h, depth) || depth != 1)
        return nullptr;
    HXBitmap *bits = sc->getimage(mask, 0, 0, w, h, false);
    if (bits == nullptr)
        return nullptr;
    // One run of set bits is one span; the region joins the rows into bands.
    std::vector<std::vector<int4>> rows(h);
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w;) {
            if (!HXI_getbit(bits, x, y)) {
                x++;
                continue;
            }
            uint2 start = x;
            while (x < w && HXI_getbit(bits, x, y))
                x++;
            rows[y].push_back(start);
            rows[y].push_back(x);
        }
    sc->destroyimage(bits);
    OpaqueRgnHandle *region = sc->createregion();
    if (region != nullptr)
        region->region = HXRegion::fromrows(0, rows);
    return region;
}
