// Offscreen pixmaps and image buffers.
//
// A bitmap's rows have the layout of a pixmap of its bits per pixel, so bitmaps are drawn
// from and read into through pixmap views of their data, never a second copy. Pixel values
// of 8-bit pixmaps index the screen's palette directly, on palette and direct screens alike.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "raster/HXBitmap.h"
#include "screen/HXScreenDC.h"

namespace {

// The depth a bitmap's pixels are drawn at: 24-bit pixels take 32-bit words.
uint2 drawdepth(uint2 bpp)
{
    return bpp == 24 ? 32 : bpp;
}

} // namespace

// A depth of 0 asks for the screen's own depth. Whichever way the depth is chosen it then passes
// through drawdepth, so a request for 24, or for 0 on a 24-bit screen, makes a 32-bit pixmap.
drawable *HXScreenDC::createpixmap(uint2 w, uint2 h, uint2 d, Boolean)
{
    if (d == 0)
        d = depth;
    d = drawdepth(d);
    std::vector<HXRGB> table = tablefordepth(d);
    // An empty colour table is passed as null, which stands for no table at this depth.
    return newdrawable(DC_PIXMAP, HXPixmap::create(w, h, d, table.empty() ? nullptr : &table));
}

drawable *HXScreenDC::createstipple(uint2 w, uint2 h, uint4 *bits)
{
    if (bits == nullptr)
        return nullptr;
    HXPixmap *p = HXPixmap::create(w, h, 1);
    if (p == nullptr)
        return nullptr;
    // Each row of bits starts on a fresh 32-bit word, with the leftmost pixel in the word's top
    // bit. At width 40 a row takes (40 + 31) / 32 = 2 words, so pixel 33 of row 1 is in word 1 * 2
    // + 1 = 3, shifted down by 31 - 1 = 30.
    uint4 words = ((uint4)w + 31) / 32;
    for (int4 y = 0; y < h; y++)
        for (int4 x = 0; x < w; x++)
            p->setpixel(x, y, bits[(size_t)y * words + (uint4)x / 32] >> (31 - x % 32) & 1);
    return newdrawable(DC_PIXMAP, p);
}

// The caller's pointer is null afterwards in every case, but only a live drawable of the pixmap
// kind is deleted; a window passed here stays. resizepixmaps relies on this to drop masks that may
// be null.
void HXScreenDC::freepixmap(drawable *&d)
{
    drawable *held = checkdrawable(d);
    if (held != nullptr && held->kind == DC_PIXMAP)
        deletedrawable(held);
    d = nullptr;
}

// The three results are written only on success; after false they hold what the caller put there.
Boolean HXScreenDC::getpixmapgeometry(drawable *d, uint2 &w, uint2 &h, uint2 &dp)
{
    d = checkdrawable(d);
    if (d == nullptr || d->pixmap == nullptr)
        return false;
    w = d->pixmap->getwidth();
    h = d->pixmap->getheight();
    dp = d->pixmap->getdepth();
    return true;
}

void HXScreenDC::putimage(HXBitmap *image, int2 sx, int2 sy, int2 dx, int2 dy, uint2 w, uint2 h)
{
    if (image == nullptr || image->data == nullptr || w == 0 || h == 0)
        return;
    std::vector<HXRGB> table = tablefordepth(drawdepth(image->bits_per_pixel));
    // The view reads the bitmap's rows in place, so bytes_per_line must be the stride of
    // image->data.
    std::unique_ptr<HXPixmap> source(
        HXPixmap::view(image->width, image->height, drawdepth(image->bits_per_pixel),
                       image->bytes_per_line, image->data, table.empty() ? nullptr : &table));
    if (source == nullptr)
        return;
    HXPixmap *target = destpixmap();
    // Without a destination, or with a window as one, the copy goes through the port's clip and
    // converts colours by the two pixmaps. The pixmap path below does not consult the clip.
    if (dest == nullptr || dest->kind == DC_WINDOW) {
        HXInk copy = {HXM_SRCCOPY, 0x000000, 0xFFFFFF, 0, 0, 0};
        HXS_copybits(*source, *target, {sx, sy, (int4)sx + w, (int4)sy + h},
                     {dx, dy, (int4)dx + w, (int4)dy + h}, copy, &port.getclip());
        return;
    }
    // Into an offscreen pixmap the pixel values go as they are, row by row; only what
    // lies inside both the bitmap and the pixmap is read and written.
    bool samedepth = source->getdepth() == target->getdepth();
    for (int4 k = 0; k < h; k++) {
        int4 srow = sy + k, drow = dy + k;
        if (srow < 0 || srow >= source->getheight() || drow < 0 || drow >= target->getheight())
            continue;
        // The columns first to last - 1 lie inside both sides. With sx -2, dx -5, w 10, a source
        // 20 wide and a target 4 wide, first is max(0, 2, 5) = 5 and last is min(10, 22, 9) = 9,
        // so source columns 3 to 6 land on target columns 0 to 3.
        int4 first = std::max({(int4)0, -(int4)sx, -(int4)dx});
        int4 last = std::min({(int4)w, (int4)source->getwidth() - sx, (int4)target->getwidth() - dx});
        // Whole bytes can be copied only from 8 bits up; in shallower pixmaps several pixels share
        // a byte. The test of first against last matters too, as a negative count would turn into
        // a huge size_t.
        if (samedepth && source->getdepth() >= 8 && first < last) {
            int4 bytes = source->getdepth() / 8;
            memcpy(target->row(drow) + (size_t)(dx + first) * bytes,
                   source->row(srow) + (size_t)(sx + first) * bytes, (size_t)(last - first) * bytes);
            continue;
        }
        for (int4 i = first; i < last; i++) {
            // Between different depths a raw pixel value would mean another colour, so the colour
            // is carried over instead.
            if (samedepth)
                target->setpixel(dx + i, drow, source->getpixel(sx + i, srow));
            else
                target->setrgb(dx + i, drow, source->getrgb(sx + i, srow));
        }
    }
}

HXBitmap *HXScreenDC::getimage(drawable *d, int2 x, int2 y, uint2 w, uint2 h, Boolean platform)
{
    d = d == nullptr ? root : checkdrawable(d);
    if (d == nullptr || d->pixmap == nullptr)
        return nullptr;
    // The windows must be merged into the screen image before it is read below.
    if (d == root)
        composite();
    // The root reads as the screen shows, windows and all.
    const HXPixmap &source = d == root ? *screen : *d->pixmap;
    HXBitmap *image = createimage(source.getdepth(), w, h, true, 0, platform, false);
    if (image == nullptr)
        return nullptr;
    // The view writes straight into the image's data, so the image is filled once the loop ends
    // and only the view is released. The caller owns the returned image.
    std::unique_ptr<HXPixmap> target(HXPixmap::view(w, h, source.getdepth(), image->bytes_per_line,
                                                    image->data, &source.gettable()));
    if (target == nullptr)
        return image;
    // Pixels outside the source read as 0.
    for (int4 k = 0; k < h; k++) {
        int4 sy = y + k;
        if (sy < 0 || sy >= source.getheight())
            continue;
        // With x -3, w 10 and a source 5 wide, first is 3 and last is min(10, 8) = 8, so image
        // columns 3 to 7 take source columns 0 to 4.
        int4 first = std::max((int4)0, -(int4)x);
        int4 last = std::min((int4)w, (int4)source.getwidth() - x);
        if (source.getdepth() >= 8 && first < last) {
            int4 bytes = source.getdepth() / 8;
            memcpy(target->row(k) + (size_t)first * bytes,
                   source.row(sy) + (size_t)(x + first) * bytes, (size_t)(last - first) * bytes);
            continue;
        }
        for (int4 i = first; i < last; i++)
            target->setpixel(i, k, source.getpixel(x + i, sy));
    }
    return image;
}

// Every resize scales from the originals kept in the saved pointers, not from the last scaled
// copy, so losses don't add up. Going from 100 by 80 to 50 by 40 and then to 200 by 160, the
// second step again reads the 100 by 80 original. The saved width and height must be those of the
// originals.
void HXScreenDC::resizepixmaps(drawable *&image, drawable *&mask, uint2 w, uint2 h,
                               drawable *&savedmask, drawable *&savedimage, uint2 savedwidth,
                               uint2 savedheight, HXBitmap *&maskbuffer, HXBitmap *&alphabuffer,
                               HXBitmap *&savedalpha)
{
    if (checkdrawable(image) == nullptr)
        return;
    // The first resize moves the originals aside and frees nothing; on later ones image and mask
    // are scaled copies and can go.
    if (savedimage == nullptr) {
        savedimage = image;
        savedmask = mask;
        savedalpha = alphabuffer;
    } else {
        freepixmap(image);
        freepixmap(mask);
        if (savedalpha != nullptr) {
            destroyimage(alphabuffer);
            alphabuffer = nullptr;
        }
    }
    // This buffer is a reading of the mask, so it is dropped at each resize and read again from
    // whichever mask results.
    destroyimage(maskbuffer);
    maskbuffer = nullptr;
    // Back at the original size the originals are handed over unscaled. Clearing the saved
    // pointers leaves them with one holder and makes the next resize save afresh.
    if (w == savedwidth && h == savedheight) {
        image = savedimage;
        mask = savedmask;
        alphabuffer = savedalpha;
        savedimage = savedmask = nullptr;
        savedalpha = nullptr;
        if (mask != nullptr)
            maskbuffer = getimage(mask, 0, 0, w, h, false);
        return;
    }
    HXInk copy = {HXM_SRCCOPY, 0x000000, 0xFFFFFF, 0, 0, 0};
    image = createpixmap(w, h, 0, false);
    if (image != nullptr && checkdrawable(savedimage) != nullptr)
        HXS_copybits(*savedimage->pixmap, *image->pixmap, {0, 0, savedwidth, savedheight},
                     {0, 0, w, h}, copy, nullptr);
    if (savedalpha != nullptr) {
        alphabuffer = createimage(8, w, h, true, 0, false, false);
        if (alphabuffer != nullptr)
            scaleimage(savedalpha, alphabuffer);
    }
    mask = nullptr;
    if (checkdrawable(savedmask) != nullptr) {
        mask = createpixmap(w, h, 1, false);
        if (mask != nullptr) {
            HXS_copybits(*savedmask->pixmap, *mask->pixmap, {0, 0, savedwidth, savedheight},
                         {0, 0, w, h}, copy, nullptr);
            maskbuffer = getimage(mask, 0, 0, w, h, false);
        }
    }
}
