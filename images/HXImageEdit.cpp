// Editing an image's pixels: the editable picture at the rectangle's size, the paint
// selection (one for the engine), flips, turns and crops of it, cut, copy, delete and
// paste, and the paint undo, which swaps the picture with the one before the last edit.
#include <algorithm>
#include <cstring>

#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "images/HXImage.h"
#include "objects/HXCliplist.h"
#include "objects/HXUndolist.h"
#include "stacks/HXStack.h"

// Edits work on a single 32-bit frame with a 1-bit mask, which initpms builds at the rectangle's
// size and the paint operations then change in stored.frames[0]. One selection is shared by all
// images: getsel lifts its part into work bitmaps, flips and turns change either those or the
// picture, and stampsel, called from endsel, writes them back. sel.rect is relative to the
// picture's corner, not to the card. After an edit stored.maskimage is copied anew from the
// frame's mask where that mask gained pixels, and changed() is called. One undo buffer is shared
// likewise, its owner telling whose picture it holds.
HXImage::Selection HXImage::sel;
// Only the latest paint edit of one image can be taken back, since a further saveundo frees what
// is here before filling it.
HXImage::Undo HXImage::undobuffer;

namespace {

// Copies the part (sx, sy, w, h) of from to (dx, dy) of to, both of one depth; what lies
// outside either is left alone.
void blit(const HXBitmap *from, int4 sx, int4 sy, int4 w, int4 h, HXBitmap *to, int4 dx,
          int4 dy)
{
    // HXI_row and HXI_row32 take a pointer to a bitmap that is not const, hence the cast; from is
    // only read.
    HXBitmap *f = const_cast<HXBitmap *>(from);
    for (int4 y = 0; y < h; y++) {
        int4 fy = sy + y, ty = dy + y;
        if (fy < 0 || fy >= from->height || ty < 0 || ty >= to->height)
            continue;
        // Clips the columns once per row against both bitmaps. With from 10 wide, to 8 wide, w =
        // 10, sx = -2 and dx = 3, first is max(0, 2, -3) = 2 and last is min(10, 12, 5) = 5, so
        // source columns 0 to 2 land on target columns 5 to 7.
        int4 first = std::max({(int4)0, -sx, -dx});
        int4 last = std::min({w, (int4)from->width - sx, (int4)to->width - dx});
        if (first >= last)
            continue;
        // The branch is chosen by from's depth alone, so a to of another depth would be written
        // with the wrong pixel size. memcpy also needs from and to to be separate bitmaps.
        if (from->depth == 32)
            memcpy(HXI_row32(to, (uint2)ty) + dx + first, HXI_row32(f, (uint2)fy) + sx + first,
                   (size_t)(last - first) * 4);
        else if (from->depth == 8)
            memcpy(HXI_row(to, (uint2)ty) + dx + first, HXI_row(f, (uint2)fy) + sx + first,
                   (size_t)(last - first));
        else
            for (int4 x = first; x < last; x++)
                HXI_setbit(to, (uint2)(dx + x), (uint2)ty,
                           HXI_getbit(from, (uint2)(sx + x), (uint2)fy));
    }
}

// Clears (x, y, w, h) of a bitmap: transparent in a mask, the zero colour in a picture.
void clearpart(HXBitmap *b, int4 x, int4 y, int4 w, int4 h)
{
    if (b == nullptr)
        return;
    // The bounds are clipped first, so a selection hanging over an edge clears just the part
    // inside: x = -5 with w = 20 clears columns 0 to 14.
    for (int4 row = std::max(y, (int4)0); row < std::min(y + h, (int4)b->height); row++)
        for (int4 col = std::max(x, (int4)0); col < std::min(x + w, (int4)b->width); col++) {
            if (b->depth == 32)
                HXI_row32(b, (uint2)row)[col] = 0;
            else if (b->depth == 8)
                HXI_row(b, (uint2)row)[col] = 0;
            else
                HXI_setbit(b, (uint2)col, (uint2)row, false);
        }
}

// Gives a new bitmap of exactly w by h, even where the part reaches outside b; blit leaves those
// pixels as HXI_newbitmap made them. The caller frees it, and gets null for a null b or a failed
// allocation.
HXBitmap *partof(const HXBitmap *b, int4 x, int4 y, uint2 w, uint2 h)
{
    if (b == nullptr)
        return nullptr;
    HXBitmap *part = HXI_newbitmap(b->depth, w, h);
    if (part != nullptr)
        blit(b, x, y, w, h, part, 0, 0);
    return part;
}

// With on, each bit is set, including the padding at the row ends, so all pixels count as inside
// the mask. Without on the mask stays as HXI_newbitmap made it.
HXBitmap *opaquemask(uint2 w, uint2 h, bool on)
{
    HXBitmap *m = HXI_newbitmap(1, w, h);
    if (m != nullptr && on)
        memset(m->data, 0xFF, (size_t)m->bytes_per_line * h);
    return m;
}

} // namespace

// The editable picture.

bool HXImage::initpms()
{
    // A given image has no picture of its own to edit, and one without area can hold no pixels;
    // callers must stop on false, as stored.frames[0] may not exist.
    if (getstate(IS_GIVEN_IMAGE) || rect.width == 0 || rect.height == 0)
        return false;
    frompixmaps();
    HXImageFrame *f = frame();
    // The picture is left alone if it is already a lone, unturned frame with a mask and the
    // rectangle's size. So calling this again in the middle of an edit keeps the bitmaps and the
    // references to them.
    if (f != nullptr && stored.frames.size() == 1 && angle == 0 && f->image->width == rect.width
        && f->image->height == rect.height && f->mask != nullptr)
        return true;
    // What shows becomes the picture: scaled, turned, the current frame alone.
    HXBitmap *image = shownpixels();
    HXBitmap *mask = shownmask();
    HXBitmap *alpha = shownalpha();
    bool had = image != nullptr;
    if (image == nullptr)
        image = HXI_newbitmap(32, rect.width, rect.height);
    // Where there were pixels but no mask, all of them showed, so the mask is set whole; a new
    // blank picture starts transparent instead.
    if (mask == nullptr)
        mask = opaquemask(rect.width, rect.height, had);
    if (image == nullptr || mask == nullptr) {
        HXI_freebitmap(image);
        HXI_freebitmap(mask);
        HXI_freebitmap(alpha);
        return false;
    }
    // The old frames go only now, when the new image and mask exist, so a failed allocation above
    // leaves the picture as it was. f must not be used from here on.
    freepms();
    stored.freeworking();
    HXImageFrame one;
    one.image = image;
    one.mask = mask;
    stored.frames.push_back(one);
    // A copy, not the frame's own pointer, because the two are freed separately.
    stored.maskimage = HXI_copybitmap(mask);
    stored.alphaimage = alpha;
    decoded = true;
    currentframe = 0;
    // The turn is already in the pixels taken from the display, so leaving the angle would turn
    // them a second time.
    angle = 0;
    setflag(false, IF_ANGLE);
    pixwidth = rect.width;
    pixheight = rect.height;
    changed();
    return true;
}

void HXImage::destroyalpha()
{
    frompixmaps();
    HXI_freebitmap(stored.alphaimage);
    pmstale = true;
}

// The paint undo: the picture before the last edit, swapped back and forth.

void HXImage::saveundo()
{
    if (HXundos == nullptr || !initpms())
        return;
    // Must come before the buffer is filled: freeing an older paint record through freeundo drops
    // the buffer when this image owns it, and would take the new copy along.
    HXundos->freestate();
    freeundobuffer();
    undobuffer.image = HXI_copybitmap(stored.frames[0].image);
    undobuffer.mask = HXI_copybitmap(stored.frames[0].mask);
    undobuffer.owner = this;
    _Ustruct *us = new _Ustruct();
    // The record carries no pixels, only its type; undo finds the picture in undobuffer.
    us->type = UT_PAINT;
    HXundos->savestate(this, us);
}

void HXImage::freeundobuffer()
{
    HXI_freebitmap(undobuffer.image);
    HXI_freebitmap(undobuffer.mask);
    undobuffer.owner = nullptr;
}

void HXImage::undo(_Ustruct *us)
{
    if (us->type != UT_PAINT) {
        HXControl::undo(us);
        return;
    }
    // The record may outlive its buffer, for another image's edit can have replaced it, so the
    // owner is checked before anything is swapped.
    if (getstate(IS_POLYGON) || undobuffer.owner != this || undobuffer.image == nullptr)
        return;
    if (!initpms())
        return;
    // Taken after initpms, which may replace the frames and leave an earlier reference dangling.
    HXImageFrame &f = stored.frames[0];
    // Swapping the pointers leaves the present picture in the buffer, so a second undo works as a
    // redo. Image and mask must go together, since they share one size.
    std::swap(f.image, undobuffer.image);
    std::swap(f.mask, undobuffer.mask);
    HXI_freebitmap(stored.maskimage);
    stored.maskimage = HXI_copybitmap(f.mask);
    // A picture of another size takes its own rectangle.
    HXRectangle old = rect;
    // Also keeps the frame equal to the rectangle, without which the next initpms would rebuild it
    // from the scaled display.
    rect.width = f.image->width;
    rect.height = f.image->height;
    pixwidth = rect.width;
    pixheight = rect.height;
    changed();
    if (opened != 0)
        redrawme(HXU_union_rect(old, rect), false);
    magredrawdest(rect);
}

void HXImage::freeundo(_Ustruct *us)
{
    if (us->type == UT_PAINT) {
        // The buffer may by now hold another image's picture, which this old record must not free.
        if (undobuffer.owner == this)
            freeundobuffer();
        return;
    }
    HXControl::freeundo(us);
}

// The selection.

void HXImage::selimage()
{
    if (HXcurtool != T_SELECT) {
        sel.oldtool = HXcurtool;
        sel.hasoldtool = true;
        HXcurtool = T_SELECT;
    }
    if (sel.owner != nullptr)
        sel.owner->endsel();
    // The paint operations change pixels and mask but no alpha plane, so it goes first, before
    // initpms can carry it into the new picture.
    destroyalpha();
    if (!initpms())
        return;
    freeraw(false);
    changed();
    setstate(true, IS_SELECTION);
    sel.owner = this;
    sel.rect = {0, 0, rect.width, rect.height};
    sel.floating = false;
    if (HXscreen != nullptr && opened != 0)
        HXscreen->addtimer(this, HXinternalstring, HXrepeatrate);
    // Saved after the selection is set up but before any change to the pixels, so undo returns to
    // the picture as it was when selected.
    saveundo();
    if (opened != 0)
        redrawme(rect, false);
}

void HXImage::getsel(bool cut)
{
    // A part already floating is not lifted again, which would replace the moved pixels with what
    // lies below them.
    if (sel.owner != this || sel.floating || !initpms())
        return;
    HXImageFrame &f = stored.frames[0];
    HXI_freebitmap(sel.workimage);
    HXI_freebitmap(sel.workmask);
    sel.workimage = partof(f.image, sel.rect.x, sel.rect.y, sel.rect.width, sel.rect.height);
    sel.workmask = partof(f.mask, sel.rect.x, sel.rect.y, sel.rect.width, sel.rect.height);
    // Both or neither: stampsel reads the mask for each pixel of the image, so a part with only
    // one of them must not float.
    if (sel.workimage == nullptr || sel.workmask == nullptr) {
        HXI_freebitmap(sel.workimage);
        HXI_freebitmap(sel.workmask);
        return;
    }
    // Has to run while floating is still false, since cutoutsel would otherwise clear the lifted
    // pixels and leave the picture whole. Without cut, the part is a copy and the picture below
    // stays.
    if (cut)
        cutoutsel();
    sel.floating = true;
    setstate(true, IS_FLOATING);
}

void HXImage::cutoutsel()
{
    if (sel.owner != this)
        return;
    if (sel.floating) {
        // With its mask cleared the floating part stamps nothing, so ending the selection leaves
        // the picture as it is.
        clearpart(sel.workimage, 0, 0, sel.workimage->width, sel.workimage->height);
        clearpart(sel.workmask, 0, 0, sel.workmask->width, sel.workmask->height);
        return;
    }
    if (!initpms())
        return;
    HXImageFrame &f = stored.frames[0];
    clearpart(f.image, sel.rect.x, sel.rect.y, sel.rect.width, sel.rect.height);
    clearpart(f.mask, sel.rect.x, sel.rect.y, sel.rect.width, sel.rect.height);
    changed();
}

void HXImage::stampsel()
{
    if (sel.owner != this || !sel.floating || !initpms() || sel.workimage == nullptr)
        return;
    HXImageFrame &f = stored.frames[0];
    // Copies only the pixels inside the work mask, so transparent ones let the picture below stay.
    // Pixels that were moved past the picture's edge are dropped.
    for (int4 y = 0; y < sel.workimage->height; y++) {
        int4 ty = sel.rect.y + y;
        if (ty < 0 || ty >= f.image->height)
            continue;
        for (int4 x = 0; x < sel.workimage->width; x++) {
            int4 tx = sel.rect.x + x;
            if (tx < 0 || tx >= f.image->width || !HXI_getbit(sel.workmask, (uint2)x, (uint2)y))
                continue;
            HXI_row32(f.image, (uint2)ty)[tx] = HXI_row32(sel.workimage, (uint2)y)[x];
            // The place may have been transparent, for instance the hole left by a cut, and the
            // stamped pixel would not show without its bit.
            HXI_setbit(f.mask, (uint2)tx, (uint2)ty, true);
        }
    }
    HXI_freebitmap(stored.maskimage);
    stored.maskimage = HXI_copybitmap(f.mask);
    freeraw(false);
    changed();
}

void HXImage::endsel()
{
    if (sel.owner != this)
        return;
    // Stamping comes before the state is reset, because stampsel returns at once unless this image
    // is still the owner and the part still floats.
    if (sel.floating) {
        stampsel();
        HXI_freebitmap(sel.workimage);
        HXI_freebitmap(sel.workmask);
    }
    sel.floating = false;
    setstate(false, IS_SELECTION | IS_FLOATING);
    sel.owner = nullptr;
    sel.hasoldtool = false;
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, HXinternalstring);
    if (opened != 0)
        redrawme(rect, false);
}

HXImage *HXImage::getselowner()
{
    return sel.owner;
}

// Turns and mirrors of the selection: the floating pixels, else the selected part of the
// picture, which is cleared and takes the result.
void HXImage::flipsel(bool horizontal)
{
    if (sel.owner != this || !initpms())
        return;
    HXImageFrame &f = stored.frames[0];
    HXBitmap *image = sel.floating ? HXI_copybitmap(sel.workimage)
                                   : partof(f.image, sel.rect.x, sel.rect.y, sel.rect.width,
                                            sel.rect.height);
    HXBitmap *mask = sel.floating ? HXI_copybitmap(sel.workmask)
                                  : partof(f.mask, sel.rect.x, sel.rect.y, sel.rect.width,
                                           sel.rect.height);
    // The flips are made from copies and nothing is changed until both have worked, so a failure
    // leaves picture and selection whole.
    HXBitmap *fi = image != nullptr ? flip_bitmap(image, horizontal) : nullptr;
    HXBitmap *fm = mask != nullptr ? flip_bitmap(mask, horizontal) : nullptr;
    HXI_freebitmap(image);
    HXI_freebitmap(mask);
    if (fi == nullptr || fm == nullptr) {
        HXI_freebitmap(fi);
        HXI_freebitmap(fm);
        return;
    }
    if (sel.floating) {
        HXI_freebitmap(sel.workimage);
        HXI_freebitmap(sel.workmask);
        sel.workimage = fi;
        sel.workmask = fm;
    } else {
        // A mirror keeps the size, so the result covers the selected part exactly and no clearing
        // is needed; transparent pixels are written too, through the mask.
        blit(fi, 0, 0, fi->width, fi->height, f.image, sel.rect.x, sel.rect.y);
        blit(fm, 0, 0, fm->width, fm->height, f.mask, sel.rect.x, sel.rect.y);
        HXI_freebitmap(fi);
        HXI_freebitmap(fm);
        HXI_freebitmap(stored.maskimage);
        stored.maskimage = HXI_copybitmap(f.mask);
    }
    changed();
    if (opened != 0)
        redrawme(rect, false);
}

bool HXImage::rotatesel(int2 degrees)
{
    if (sel.owner != this || !initpms())
        return false;
    HXImageFrame &f = stored.frames[0];
    HXBitmap *image = sel.floating ? HXI_copybitmap(sel.workimage)
                                   : partof(f.image, sel.rect.x, sel.rect.y, sel.rect.width,
                                            sel.rect.height);
    HXBitmap *mask = sel.floating ? HXI_copybitmap(sel.workmask)
                                  : partof(f.mask, sel.rect.x, sel.rect.y, sel.rect.width,
                                           sel.rect.height);
    HXBitmap *ri = image != nullptr ? rotate_bitmap(image, degrees, 0) : nullptr;
    HXBitmap *rm = mask != nullptr ? rotate_bitmap(mask, degrees, 0) : nullptr;
    // rotate_bitmap may hand back the bitmap it was given. Then ri owns it, and clearing image
    // keeps it from being freed below while still in use.
    if (ri == image)
        image = nullptr;
    if (rm == mask)
        mask = nullptr;
    HXI_freebitmap(image);
    HXI_freebitmap(mask);
    if (ri == nullptr || rm == nullptr) {
        HXI_freebitmap(ri);
        HXI_freebitmap(rm);
        return false;
    }
    // Only after the part was copied and turned: the old place must be empty, as the turned part
    // may not cover it. A 40 by 20 part turned a quarter covers 20 by 40.
    cutoutsel();
    int4 nw = ri->width, nh = ri->height;
    int4 x = sel.rect.x, y = sel.rect.y, w = sel.rect.width, h = sel.rect.height;
    int4 ox = 0, oy = 0;
    if (getflag(OF_LOCK_LOCATION) || sel.floating) {
        // Keeps the centre: a 40 by 20 part at (50, 50) turned to 20 by 40 goes to x = 50 + 10 =
        // 60 and y = 50 - 10 = 40, both centred on (70, 60). A negative place is moved to 0.
        x = std::max(x + ((w - nw) >> 1), (int4)0);
        y = std::max(y + ((h - nh) >> 1), (int4)0);
        int4 iw = sel.floating ? std::max(nw, (int4)rect.width) : rect.width;
        int4 ih = sel.floating ? std::max(nh, (int4)rect.height) : rect.height;
        // What is too big for the picture is cut evenly on both sides: a part 100 wide in a
        // picture of 80 at x = 0 gets w = 80 and ox = 10. A floating part may be larger than the
        // picture, so its own size raises the limit.
        w = std::max(std::min(nw, iw - x), (int4)1);
        h = std::max(std::min(nh, ih - y), (int4)1);
        ox = nw == w ? 0 : (nw - w) >> 1;
        oy = nh == h ? 0 : (nh - h) >> 1;
    } else {
        // The picture grows to hold the turned part, about its centre.
        int4 pw = std::max((int4)rect.width, x + nw), ph = std::max((int4)rect.height, y + nh);
        x = std::max(x + ((w - nw) >> 1), (int4)0);
        y = std::max(y + ((h - nh) >> 1), (int4)0);
        pw = std::max(pw, x + nw);
        ph = std::max(ph, y + nh);
        // Widths and heights are kept in uint2, so a larger size would wrap when cast below.
        if (pw > 65535 || ph > 65535) {
            HXI_freebitmap(ri);
            HXI_freebitmap(rm);
            return false;
        }
        if (pw != rect.width || ph != rect.height) {
            HXBitmap *bigimage = HXI_newbitmap(32, (uint2)pw, (uint2)ph);
            HXBitmap *bigmask = HXI_newbitmap(1, (uint2)pw, (uint2)ph);
            if (bigimage == nullptr || bigmask == nullptr) {
                HXI_freebitmap(bigimage);
                HXI_freebitmap(bigmask);
                HXI_freebitmap(ri);
                HXI_freebitmap(rm);
                return false;
            }
            // The old picture stays in the top left corner, so x and y of the selection still hold
            // in the larger one.
            blit(f.image, 0, 0, f.image->width, f.image->height, bigimage, 0, 0);
            blit(f.mask, 0, 0, f.mask->width, f.mask->height, bigmask, 0, 0);
            freepms();
            HXI_freebitmap(f.image);
            HXI_freebitmap(f.mask);
            f.image = bigimage;
            f.mask = bigmask;
            HXRectangle old = rect;
            // Moves the rectangle by half the growth, so that it grows about its centre: from 100
            // to 120 wide gives (100 - 120) >> 1 = -10. It needs the old pixwidth, so that is set
            // only afterwards.
            rect.x = (int2)(rect.x + (((int4)pixwidth - pw) >> 1));
            rect.y = (int2)(rect.y + (((int4)pixheight - ph) >> 1));
            rect.width = (uint2)pw;
            rect.height = (uint2)ph;
            pixwidth = (uint2)pw;
            pixheight = (uint2)ph;
            // Undo goes back to the grown picture, before the part is turned into it.
            freeundobuffer();
            // rect has the new size by now, so the initpms inside finds the frame fitting and f
            // stays valid.
            saveundo();
            if (opened != 0)
                redrawme(old, false);
        }
        w = nw;
        h = nh;
    }
    sel.rect = {(int2)x, (int2)y, (uint2)w, (uint2)h};
    if (sel.floating) {
        HXI_freebitmap(sel.workimage);
        HXI_freebitmap(sel.workmask);
        sel.workimage = partof(ri, ox, oy, (uint2)w, (uint2)h);
        sel.workmask = partof(rm, ox, oy, (uint2)w, (uint2)h);
    } else {
        // Writes the whole turned rectangle with its mask, so corners left empty by an odd angle
        // become transparent in the picture.
        blit(ri, ox, oy, w, h, f.image, x, y);
        blit(rm, ox, oy, w, h, f.mask, x, y);
        HXI_freebitmap(stored.maskimage);
        stored.maskimage = HXI_copybitmap(f.mask);
    }
    HXI_freebitmap(ri);
    HXI_freebitmap(rm);
    changed();
    if (opened != 0)
        redrawme(rect, false);
    return true;
}

void HXImage::crop(const HXRectangle *r)
{
    // Here only the rectangle's size changes, at least 1 by 1; no pixels are touched.
    if (getstate(IS_GIVEN_IMAGE)) {
        if (r != nullptr) {
            rect.width = std::max(r->width, (uint2)1);
            rect.height = std::max(r->height, (uint2)1);
        }
        pixwidth = rect.width;
        pixheight = rect.height;
        return;
    }
    frompixmaps();
    HXImageFrame *f = frame();
    HXRectangle old = rect;
    HXBitmap *image = f != nullptr ? HXI_copybitmap(f->image) : nullptr;
    HXBitmap *mask = f != nullptr ? HXI_copybitmap(f->mask) : nullptr;
    HXBitmap *alpha = HXI_copybitmap(stored.alphaimage);
    // The size before the crop, needed below to judge the alpha plane and the hot spot after the
    // bitmaps are freed.
    uint2 oldw = image != nullptr ? image->width : pixwidth;
    uint2 oldh = image != nullptr ? image->height : pixheight;
    if (image == nullptr) {
        HXI_freebitmap(mask);
        HXI_freebitmap(alpha);
        if (r != nullptr) {
            rect = {r->x, r->y, std::max(r->width, (uint2)1), std::max(r->height, (uint2)1)};
        }
        pixwidth = rect.width;
        pixheight = rect.height;
        return;
    }
    if (mask == nullptr)
        mask = opaquemask(oldw, oldh, true);
    HXRectangle to = rect;
    int4 sx = 0, sy = 0, dx = 0, dy = 0;
    if (r != nullptr) {
        to = {r->x, r->y, std::max(r->width, (uint2)1), std::max(r->height, (uint2)1)};
        // A new left edge further right skips source columns, one further left leaves a margin.
        // From old.x = 10, to.x = 30 gives sx = 20, and to.x = 4 gives dx = 6. The rows work the
        // same way.
        if (to.x > old.x)
            sx = to.x - old.x;
        else
            dx = old.x - to.x;
        if (to.y > old.y)
            sy = to.y - old.y;
        else
            dy = old.y - to.y;
    } else {
        // Without a rectangle the picture is cut or padded to the present one, placed as
        // compute_gravity says.
        HXRectangle part;
        int2 gx, gy;
        compute_gravity(part, gx, gy);
        sx = gx;
        sy = gy;
        dx = part.x - rect.x;
        dy = part.y - rect.y;
    }
    HXBitmap *ni = HXI_newbitmap(32, to.width, to.height);
    HXBitmap *nm = HXI_newbitmap(1, to.width, to.height);
    HXBitmap *na = alpha != nullptr ? HXI_newbitmap(8, to.width, to.height) : nullptr;
    if (ni == nullptr || nm == nullptr || (alpha != nullptr && na == nullptr)) {
        HXI_freebitmap(ni);
        HXI_freebitmap(nm);
        HXI_freebitmap(na);
        HXI_freebitmap(image);
        HXI_freebitmap(mask);
        HXI_freebitmap(alpha);
        return;
    }
    blit(image, sx, sy, to.width, to.height, ni, dx, dy);
    blit(mask, sx, sy, to.width, to.height, nm, dx, dy);
    // A plane of another size does not match the picture pixel for pixel, so nothing is taken from
    // it.
    if (alpha != nullptr && alpha->width == oldw && alpha->height == oldh)
        blit(alpha, sx, sy, to.width, to.height, na, dx, dy);
    HXI_freebitmap(image);
    HXI_freebitmap(mask);
    HXI_freebitmap(alpha);
    // A hot spot in the middle moves to the new middle; one set elsewhere keeps its numbers.
    if (xhot == oldw / 2)
        xhot = (int2)(to.width / 2);
    if (yhot == oldh / 2)
        yhot = (int2)(to.height / 2);
    if (sel.owner == this)
        endsel();
    freepms();
    stored.freeworking();
    HXImageFrame one;
    one.image = ni;
    one.mask = nm;
    stored.frames.push_back(one);
    stored.maskimage = HXI_copybitmap(nm);
    stored.alphaimage = na;
    decoded = true;
    currentframe = 0;
    angle = 0;
    setflag(false, IF_ANGLE);
    // Rectangle and picture get one size, so compute_gravity finds nothing left to shift.
    rect = to;
    pixwidth = to.width;
    pixheight = to.height;
    freeraw(false);
    changed();
    if (opened != 0)
        redrawme(HXU_union_rect(old, rect), false);
}

// Gives in r the part of the rectangle the picture covers, and in sx, sy where in the picture it
// begins. With bit 0x100 the right edges meet, otherwise the left: a picture 60 wide in a
// rectangle 100 wide at x = 10 goes to x = 50, and one 140 wide starts at sx = 40. Bit 0x400 does
// the same for the bottom edges.
void HXImage::compute_gravity(HXRectangle &r, int2 &sx, int2 &sy)
{
    r = rect;
    sx = sy = 0;
    if (rect.width != pixwidth) {
        if (getstate(0x100)) {
            if (pixwidth < rect.width)
                r.x = (int2)(rect.x + rect.width - pixwidth);
            else
                sx = (int2)(pixwidth - rect.width);
        }
        r.width = std::min(pixwidth, rect.width);
    }
    if (rect.height != pixheight) {
        if (getstate(0x400)) {
            if (pixheight < rect.height)
                r.y = (int2)(rect.y + rect.height - pixheight);
            else
                sy = (int2)(pixheight - rect.height);
        }
        r.height = std::min(pixheight, rect.height);
    }
}

// Cut, copy, delete and paste of the picture or its selection.

bool HXImage::copyimage()
{
    recompress();
    HXImage *copy = nullptr;
    if (sel.owner == this) {
        HXImageFrame *f = frame();
        if (f == nullptr)
            return false;
        // A floating part is copied from the work bitmaps, since the picture does not hold it
        // until it is stamped.
        HXBitmap *image = sel.floating ? HXI_copybitmap(sel.workimage)
                                       : partof(f->image, sel.rect.x, sel.rect.y,
                                                sel.rect.width, sel.rect.height);
        HXBitmap *mask = sel.floating ? HXI_copybitmap(sel.workmask)
                                      : partof(f->mask, sel.rect.x, sel.rect.y, sel.rect.width,
                                               sel.rect.height);
        // The copy takes over the image's other properties; its raw data and pixels are then
        // replaced by the selected part alone.
        copy = new HXImage(*this);
        copy->freeraw(false);
        copy->rect = {0, 0, sel.rect.width, sel.rect.height};
        copy->xhot = (int2)(sel.rect.width / 2);
        copy->yhot = (int2)(sel.rect.height / 2);
        if (!copy->setpixels(image, mask, nullptr)) {
            delete copy;
            return false;
        }
    } else
        copy = new HXImage(*this);
    if (HXclipboard == nullptr) {
        delete copy;
        return false;
    }
    // Cleared only once the copy is complete, so a failed copy keeps what the clipboard held.
    HXclipboard->clear();
    copy->setparent(getstack());
    HXclipboard->saveimage(copy, getw());
    return true;
}

void HXImage::cutimage()
{
    // Deletes only after a copy that worked, so the pixels are not lost. Without a selection here
    // delimage does nothing and the picture stays.
    if (copyimage())
        delimage();
}

void HXImage::delimage()
{
    if (sel.owner != this)
        return;
    // Clears the pixels but leaves the selection in place, so a paint operation can go on with the
    // same rectangle.
    cutoutsel();
    if (opened != 0)
        redrawme(rect, false);
}

void HXImage::pasteimage(HXImage *from)
{
    if (from == nullptr)
        return;
    HXImageFrame *ff = from->frame();
    if (ff == nullptr)
        return;
    HXBitmap *pixels = from->shownpixels();
    if (pixels == nullptr)
        return;
    if (HXcurtool != T_SELECT) {
        sel.oldtool = HXcurtool;
        sel.hasoldtool = true;
        HXcurtool = T_SELECT;
    }
    if (sel.owner != nullptr)
        sel.owner->endsel();
    if (!initpms()) {
        HXI_freebitmap(pixels);
        return;
    }
    HXRectangle centred = HXU_center_rect(rect, from->rect);
    // Turns the centred place into one relative to the picture: a part 40 wide over a picture 100
    // wide at x = 20 is centred at x = 50, so sel.rect.x is 30.
    sel.rect = {(int2)(centred.x - rect.x), (int2)(centred.y - rect.y), from->rect.width,
                from->rect.height};
    HXI_freebitmap(sel.workimage);
    HXI_freebitmap(sel.workmask);
    // The selection owns the pixels from here, and endsel frees them after stamping.
    sel.workimage = pixels;
    // The pasted part is opaque whole, whatever its own mask.
    sel.workmask = opaquemask(pixels->width, pixels->height, true);
    sel.owner = this;
    // Without a mask the part must not count as floating, since stampsel reads a mask bit for each
    // pixel.
    sel.floating = sel.workmask != nullptr;
    setstate(true, IS_SELECTION | IS_FLOATING);
    if (HXscreen != nullptr && opened != 0)
        HXscreen->addtimer(this, HXinternalstring, HXrepeatrate);
    changed();
    if (opened != 0)
        redrawme(rect, false);
}

bool HXImage::snapshot(HXRectangle &r, uint4 window, const char *display)
{
    if (HXscreen == nullptr)
        return false;
    HXBitmap *shot = HXscreen->snapshot(r, window, display, this);
    if (shot == nullptr)
        return false;
    HXBitmap *pixels = HXI_newbitmap(32, shot->width, shot->height, false);
    if (pixels != nullptr)
        for (uint2 y = 0; y < shot->height; y++) {
            uint4 *row = HXI_row32(pixels, y);
            // The shot has the screen's own pixel layout, so each pixel is read through getpixel,
            // and the top byte is cleared to leave 24 bits of colour.
            for (uint2 x = 0; x < shot->width; x++)
                row[x] = HXscreen->getpixel(shot, x, y) & 0xFFFFFF;
        }
    // The shot came from the screen and goes back to it, on failure too, hence before the test of
    // pixels.
    HXscreen->destroyimage(shot);
    if (pixels == nullptr)
        return false;
    // Read before setpixels, for the bitmap is handed over there and not touched again.
    uint2 w = pixels->width, h = pixels->height;
    if (!setpixels(pixels, nullptr, nullptr))
        return false;
    rect.width = w;
    rect.height = h;
    pixwidth = w;
    pixheight = h;
    if (opened != 0)
        redrawme(rect, false);
    return true;
}
