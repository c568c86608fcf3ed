// The image's life: copies, opening and closing, the working pixels between the stored
// form and the pixmaps, its users, the frame timer and the hit test.
#include "images/HXImage.h"

#include <cstring>

#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "objects/HXUndolist.h"
#include "raster/HXRaster.h"
#include "system/HXStream.h"
#include "system/HXSysState.h"
#include "system/HXSystem.h"
#include "stacks/HXStack.h"

HXImage::HXImage()
{
    flags &= ~(OF_SHOW_BORDER | OF_TRAVERSAL_ON);
}

// The copy shares no pixmaps, users or frame timer with the source. It takes the compressed form
// as it is; the stored colour table needs no copying here, since tostored fills it from the object
// part before anything is decompressed.
HXImage::HXImage(const HXImage &source)
    : HXControl(source), filename(strclone(source.filename)), xhot(source.xhot),
      yhot(source.yhot), angle(source.angle), blendlevel(source.blendlevel),
      pixwidth(source.pixwidth), pixheight(source.pixheight),
      repeatcount(source.repeatcount)
{
    // The given states describe pixmaps that stay with the source. IS_CHANGED goes too and returns
    // below only when the uncompressed pixels come along, because without them there would be
    // nothing to compress.
    state &= ~(IS_GIVEN_MASK | IS_GIVEN_IMAGE | IS_CHANGED | IS_BACKWARDS | IS_START_TIMER);
    stored.flags = source.stored.flags;
    stored.blocks = source.stored.blocks;
    stored.maskdata = source.stored.maskdata;
    // Pixels painted and not yet compressed (a template, a copy of a closed image) go
    // with the copy as they are.
    if (source.getstate(IS_CHANGED) && !source.stored.frames.empty()) {
        // Only the first frame is copied, as it is the one recompress makes the stored form from.
        // If its bitmap cannot be copied, the copy is left with the compressed form alone.
        const HXImageFrame &f = source.stored.frames[0];
        HXImageFrame copy;
        copy.image = HXI_copybitmap(f.image);
        copy.mask = HXI_copybitmap(f.mask);
        if (copy.image != nullptr) {
            stored.frames.push_back(copy);
            stored.maskimage = HXI_copybitmap(source.stored.maskimage);
            stored.alphaimage = HXI_copybitmap(source.stored.alphaimage);
            decoded = true;
            state |= IS_CHANGED;
            ownlater = source.ownlater;
        } else
            HXI_freebitmap(copy.mask);
    }
}

HXImage::~HXImage()
{
    while (opened != 0)
        close();
    endsel();
    if (magimage == this)
        magimage = nullptr;
    if (undobuffer.owner == this)
        freeundobuffer();
    // Walked from the end, so that an entry leaving the list through removeneed does not shift
    // those still to be told.
    for (size_t i = needs.size(); i-- > 0;)
        needs[i]->removelink(this);
    freepms();
    delete[] filename;
}

Chunk_term HXImage::gettype() const
{
    return CT_IMAGE;
}

const char *HXImage::gettypestring()
{
    return HXimagestring;
}

void HXImage::open()
{
    // Pixels imported before the first open are not compressed yet: the first open,
    // which clears the control's states, must not forget that they are still to be.
    bool pending = getstate(IS_CHANGED) && !stored.frames.empty();
    HXControl::open();
    if (pending)
        setstate(true, IS_CHANGED);
    // Without buffering nothing is decoded here: frame does it when the pixels are first asked
    // for.
    if (opened == 1 && (HXbufferimages || getflag(IF_ALWAYS_BUFFER)))
        (void)decode();
}

void HXImage::close()
{
    // The count still includes this close, so 1 means the last one. Earlier closes leave the
    // pixels and pixmaps alone.
    if (opened == 1) {
        endsel();
        if (getstate(IS_MAGNIFY))
            endmag(true);
        // Must come before freepms: while pmtruth is set, the newest painting exists only in the
        // pixmaps.
        frompixmaps();
        freepms();
        // What was painted goes into the stored form before the pixels are let go; the rest
        // is decoded again when shown. Pixels that are kept are compressed when the stored
        // form is asked for (a save, a copy, its size or text), not at every close.
        if (!HXbufferimages && !getflag(IF_ALWAYS_BUFFER)) {
            recompress();
            stored.freeworking();
            decoded = false;
        }
        // Frame changes and the moving selection outline share this message name, so one cancel
        // stops both.
        if (HXscreen != nullptr)
            HXscreen->cancelmessageobject(this, HXinternalstring);
    }
    HXControl::close();
}

// The stored form shares the colour table and flags with the object part.

void HXImage::tostored()
{
    stored.flags = flags;
    stored.colors.assign(colors, colors + ncolors);
    stored.colorslots = (uint2)(dflags & 0xFF);
    stored.pixwidth = pixwidth;
    stored.pixheight = pixheight;
    stored.xhot = xhot;
    stored.yhot = yhot;
    stored.rect = rect;
}

// The reverse of tostored, to be called once the stored form is complete. It replaces the colour
// table, the size and the flag bits in own; the other flags, the rectangle and the hot spot are
// left to the caller.
void HXImage::fromstored()
{
    const uint4 own = HXI_KIND | HXI_TRUE_COLOR | HXI_EXTRA_COLOR | HXI_PAD;
    flags = (flags & ~own) | (stored.flags & own);
    // Slots are released while the old table still exists and taken again below once the new one
    // is in place; a closed image holds none.
    if (opened != 0)
        freeslots();
    for (uint2 i = 0; i < ncolors; i++)
        delete[] colornames[i];
    delete[] colors;
    delete[] colornames;
    colors = nullptr;
    colornames = nullptr;
    // The count is 16 bits wide, so a longer table is cut at 65535 entries rather than wrapping
    // round to a small number.
    ncolors = (uint2)std::min(stored.colors.size(), (size_t)65535);
    if (ncolors != 0) {
        colors = new HXColor[ncolors];
        colornames = new char *[ncolors]();
        for (uint2 i = 0; i < ncolors; i++) {
            colors[i] = stored.colors[i];
            colors[i].flags = HX_DO_RGB;
        }
    }
    // Only the low byte is the slot count. With dflags 0x1203 and 5 slots stored, the result is
    // 0x1205.
    dflags = (uint2)((dflags & 0xFF00) | (stored.colorslots & 0xFF));
    if (opened != 0)
        allocslots();
    pixwidth = stored.pixwidth;
    pixheight = stored.pixheight;
}

// Makes the working pixels from the file or the stored blocks, once. The result tells whether
// there are frames, and it is remembered: after a failure each further call returns false at once,
// until something such as reopen or freeraw clears decoded.
bool HXImage::decode()
{
    if (decoded)
        return !stored.frames.empty();
    decoded = true;
    freepms();
    stored.freeworking();
    if (flags & HXI_FROM_FILE) {
        // Set before anything is tried, so that each early return below leaves the failure
        // recorded; only a complete import clears it.
        setstate(true, IS_FILE_FAILED);
        if (filename == nullptr)
            return false;
        char *path = HXS_resolvepath(filename);
        IO_header *stream = path != nullptr && !HXnofiles ? HXS_open(path, "rb", false, false, 0)
                                                          : nullptr;
        // The import goes into an object of its own, and its frames are swapped over only when it
        // has succeeded.
        HXImagedata file;
        file.flags = flags & HXI_LOCK_LOC;
        bool ok = stream != nullptr && file.import(path, stream, nullptr) == IO_NORMAL;
        if (stream != nullptr)
            (void)HXS_close(stream);
        delete[] path;
        // An import may deliver frames directly or only the compressed data; in the second case
        // they are unpacked here.
        if (ok && file.getcompression() != 0 && file.frames.empty())
            ok = file.decompress();
        else if (ok && file.frames.empty() && file.blocks.size() > 0)
            ok = file.decompress();
        if (!ok || file.frames.empty())
            return false;
        setstate(false, IS_FILE_FAILED);
        std::swap(stored.frames, file.frames);
        std::swap(stored.maskimage, file.maskimage);
        std::swap(stored.alphaimage, file.alphaimage);
        pixwidth = file.pixwidth;
        pixheight = file.pixheight;
    } else {
        if (stored.blocks.empty())
            return false;
        tostored();
        if (!stored.decompress())
            return false;
        // The object's own size stands, whatever decompressing left in the stored form.
        stored.pixwidth = pixwidth;
        stored.pixheight = pixheight;
    }
    // The new pixels may have fewer frames than the ones shown before.
    if (currentframe >= (int2)stored.frames.size())
        currentframe = 0;
    if (stored.frames.size() > 1) {
        // Without a count of its own an animation runs for ever: resetframe counts down only
        // positive values, so -1 never reaches 0.
        if (!(flags & HXI_REPEAT_SET))
            repeatcount = -1;
        repeatsleft = repeatcount;
        setstate(true, IS_START_TIMER);
    }
    pmstale = true;
    return !stored.frames.empty();
}

// The way to the working pixels for drawing, hit tests and turning. Painting still held in the
// pixmaps is fetched first. The pointer leads into stored.frames, so it is good only until the
// working pixels are freed or replaced; it is null when nothing can be decoded.
HXImageFrame *HXImage::frame()
{
    frompixmaps();
    if (!decode())
        return nullptr;
    int2 f = currentframe >= 0 && currentframe < (int2)stored.frames.size() ? currentframe : 0;
    return &stored.frames[(size_t)f];
}

// Takes over all three bitmaps, also when it fails. Compression into the engine's own form is put
// off until recompress.
bool HXImage::setpixels(HXBitmap *bitmap, HXBitmap *mask, HXBitmap *alpha)
{
    return makestored(bitmap, mask, alpha, HXpaintcompression, true);
}

// Makes the given pixels the image's only frame and, unless that is put off, its compressed form.
// The bitmaps belong to this call: on success they become the working pixels, on failure they are
// freed and the image keeps what it had.
bool HXImage::makestored(HXBitmap *bitmap, HXBitmap *mask, HXBitmap *alpha, uint1 form,
                         bool deferown)
{
    if (bitmap == nullptr) {
        HXI_freebitmap(mask);
        HXI_freebitmap(alpha);
        return false;
    }
    HXImagedata made;
    made.flags = flags & ~(HXI_KIND | HXI_TRUE_COLOR | HXI_EXTRA_COLOR | HXI_FROM_FILE);
    made.maskimage = mask;
    made.alphaimage = alpha;
    // The own form is made from the pixels when it is next needed (a save, a copy, a
    // clone, the close); only a file format's encoder can fail, so it runs at once.
    bool later = deferown && made.ownform(form);
    HXBitmap *indices = later ? nullptr : HXI_newbitmap(32, bitmap->width, bitmap->height, false);
    bool ok = later || indices != nullptr;
    if (later)
        made.describe(bitmap);
    else if (ok) {
        // The encoder gets a copy because bitmap itself stays on as the working pixels. The rows
        // are copied as one block, so bitmap must be 32 bits deep with the row length
        // HXI_newbitmap gives.
        memcpy(indices->data, bitmap->data, (size_t)bitmap->bytes_per_line * bitmap->height);
        made.countcolors(indices, true);
        ok = made.compress(indices, form);
        HXI_freebitmap(indices);
    }
    if (!ok) {
        // made only borrowed these two. Its pointers are cleared before the bitmaps are freed, and
        // likewise below once stored has them, so that each has a single owner.
        made.maskimage = nullptr;
        made.alphaimage = nullptr;
        HXI_freebitmap(bitmap);
        HXI_freebitmap(mask);
        HXI_freebitmap(alpha);
        return false;
    }
    delete[] filename;
    filename = nullptr;
    flags &= ~HXI_FROM_FILE;
    setstate(false, IS_FILE_FAILED | IS_CHANGED);
    freepms();
    stored.freeworking();
    std::swap(stored.blocks, made.blocks);
    std::swap(stored.maskdata, made.maskdata);
    std::swap(stored.colors, made.colors);
    stored.colorslots = made.colorslots;
    stored.flags = made.flags;
    stored.pixwidth = bitmap->width;
    stored.pixheight = bitmap->height;
    // Carries the new colours, size and kind bits to the object part, so it has to follow the
    // swaps above.
    fromstored();
    // The working pixels stay as given, so that nothing is lost to a lossy format.
    HXImageFrame f;
    f.image = bitmap;
    // The frame and the stored form each own a mask, hence the copy.
    f.mask = HXI_copybitmap(mask);
    stored.frames.push_back(f);
    stored.maskimage = mask;
    stored.alphaimage = alpha;
    made.maskimage = nullptr;
    made.alphaimage = nullptr;
    decoded = true;
    currentframe = 0;
    pmstale = true;
    // When compression was put off, this state is what tells recompress that the pixels still have
    // to be stored; ownlater tells it in which form.
    setstate(later, IS_CHANGED);
    ownlater = later;
    return true;
}

// Moves the blocks and mask data out of data, replacing the picture held here; the colours are
// copied, so data keeps them. Nothing is decoded yet.
void HXImage::takestored(HXImagedata &data)
{
    freeraw();
    std::swap(stored.blocks, data.blocks);
    std::swap(stored.maskdata, data.maskdata);
    stored.colors = data.colors;
    stored.colorslots = data.colorslots;
    stored.flags = data.flags;
    stored.pixwidth = data.pixwidth;
    stored.pixheight = data.pixheight;
    fromstored();
    flags &= ~HXI_FROM_FILE;
    xhot = data.xhot;
    yhot = data.yhot;
    // Without a usable rectangle the image stays at its place and takes the size of its pixels: a
    // 64 by 32 picture with an empty rectangle gives width 64 and height 32, with x and y
    // unchanged.
    if (data.rect.width != 0 && data.rect.height != 0)
        rect = data.rect;
    else {
        rect.width = pixwidth;
        rect.height = pixheight;
    }
}

// To be called after painting into the working pixels directly. Clearing ownlater makes the next
// recompress use the current paint compression instead of the form put off by setpixels. It does
// not redraw.
void HXImage::changed()
{
    setstate(true, IS_CHANGED);
    ownlater = false;
    pmstale = true;
}

// Brings the stored form up to date with painted pixels, and does nothing when there are none to
// store. Only the first frame goes in, so a changed animation becomes a single picture. The pixels
// remain decoded afterwards.
void HXImage::recompress()
{
    frompixmaps();
    if (!getstate(IS_CHANGED) || stored.frames.empty())
        return;
    freepms();
    HXImageFrame &f = stored.frames[0];
    HXBitmap *image = f.image;
    HXBitmap *mask = f.mask;
    HXBitmap *alpha = stored.alphaimage;
    // Taken out of the stored form before freeworking, which would otherwise free the pixels about
    // to be compressed.
    f.image = nullptr;
    f.mask = nullptr;
    stored.alphaimage = nullptr;
    HXI_freebitmap(stored.maskimage);
    stored.freeworking();
    HXBitmap *maskcopy = HXI_copybitmap(mask);
    HXI_freebitmap(mask);
    // Pixels set and not yet compressed keep the form chosen when they were set.
    if (!makestored(image, maskcopy, alpha, ownlater ? (uint1)HXI_PAINT_RLE : HXpaintcompression,
                    false)) {
        // Kept changed: the pixels are gone, so the stored form stays what it was.
        setstate(false, IS_CHANGED);
        decoded = false;
    }
}

// Drops the compressed form. With all, the pixels, pixmaps and any undo state of this image go as
// well; without it the pixels stay and are marked changed, since they are then the only copy of
// the picture.
void HXImage::freeraw(bool all)
{
    if (HXundos != nullptr && HXundos->getobject() == this && all)
        HXundos->freestate();
    stored.blocks.clear();
    stored.maskdata.clear();
    flags &= ~HXI_KIND;
    if (!all) {
        // The pixels stay: they are compressed again before they are stored.
        if (!stored.frames.empty())
            setstate(true, IS_CHANGED);
        ownlater = false;
        return;
    }
    stored.freeworking();
    freepms();
    decoded = false;
    currentframe = 0;
    setstate(false, IS_CHANGED);
}

// Starts again from the stored form. Painted pixels are compressed first, so they survive; a
// closed image is decoded when next needed.
void HXImage::reopen()
{
    recompress();
    stored.freeworking();
    freepms();
    decoded = false;
    if (opened != 0) {
        (void)decode();
        redrawme(rect, false);
    }
}

// Shows another frame, or wraps when newframe lies past either end. Each passage of an end uses up
// one repeat: with 2 left, the first wraps and leaves 1, the second leaves 0 and the image stays
// on the frame it shows.
void HXImage::resetframe(int2 newframe)
{
    int2 n = (int2)stored.frames.size();
    if (n == 0 || newframe == currentframe)
        return;
    HXStack *stack = getstack();
    if (stack != nullptr && stack->getstate(HX_STACK_S_EFFECTS))
        return;
    if (newframe < 0 || newframe >= n) {
        if (repeatsleft == 0)
            return;
        int2 target;
        if (getflag(HXI_PALINDROME)) {
            // The end frame is not shown twice. With 4 frames, going forward past 3 leads to 2 and
            // turns backwards; going back past 0 leads to 1 and turns forwards again.
            target = getstate(IS_BACKWARDS) ? (int2)1 : (int2)(n - 2);
            setstate(!getstate(IS_BACKWARDS), IS_BACKWARDS);
            if (target < 0 || target >= n)
                target = 0;
        } else
            target = newframe >= n ? (int2)0 : (int2)(n - 1);
        if (repeatsleft > 0 && --repeatsleft == 0)
            return;
        newframe = target;
    }
    currentframe = newframe;
    pmstale = true;
    for (size_t i = needs.size(); i-- > 0;)
        if (i < needs.size())
            needs[i]->drawframe();
    if (opened != 0)
        redrawme(rect, false);
}

// Waits for the delay of the current frame, so it is called after currentframe has moved on. A
// picture of one frame gets no timer.
void HXImage::setframetimer()
{
    HXImageFrame *f = frame();
    if (f == nullptr || stored.frames.size() < 2 || HXscreen == nullptr)
        return;
    HXscreen->addtimer(this, HXinternalstring, (uint4)f->delay * 10);
}

void HXImage::timer(const char *mname, HXParameter *params)
{
    if (strcmp(mname, HXinternal2string) == 0) {
        magtimer();
        return;
    }
    if (strcmp(mname, HXinternalstring) != 0) {
        HXControl::timer(mname, params);
        return;
    }
    // The selection and the animation use the same message, so while this image owns the selection
    // its frames stand still.
    if (sel.owner == this) {
        // The marching ants march.
        sel.phase = (uint1)((sel.phase + 1) % 8);
        if (opened != 0) {
            // The selection is kept relative to the image's corner, and the redraw needs the
            // card's coordinates.
            HXRectangle r = {(int2)(sel.rect.x + rect.x), (int2)(sel.rect.y + rect.y),
                             (uint2)(sel.rect.width + 1), (uint2)(sel.rect.height + 1)};
            redrawme(r, true);
            if (HXscreen != nullptr)
                HXscreen->addtimer(this, HXinternalstring, HXmovespeed);
        }
        return;
    }
    // A closed or hidden image goes on only while others show it.
    if ((opened == 0 || !getflag(OF_VISIBLE)) && needs.empty())
        return;
    if (stored.frames.size() < 2 || repeatsleft == 0)
        return;
    resetframe((int2)(currentframe + (getstate(IS_BACKWARDS) ? -1 : 1)));
    if (repeatsleft != 0)
        setframetimer();
}

// Pixmaps of the current frame, made from the working pixels.

void HXImage::freedisplay()
{
    // The shown bitmaps are either made for the display or borrowed from the current frame, and
    // dispowned tells which. Borrowed ones must be let go whenever the frame's pixels are, or they
    // would point at freed memory.
    if (dispowned) {
        HXI_freebitmap(dispimage);
        HXI_freebitmap(dispmask);
        HXI_freebitmap(dispalpha);
    }
    dispimage = dispmask = dispalpha = nullptr;
    dispowned = false;
}

// Given pixmaps belong to whoever gave them: they are neither freed nor forgotten. Painting that
// exists only in the pixmaps is not saved here; callers that want it run frompixmaps first.
void HXImage::freepms()
{
    if (HXscreen != nullptr) {
        if (!getstate(IS_GIVEN_IMAGE))
            HXscreen->freepixmap(imagepm);
        if (!getstate(IS_GIVEN_MASK))
            HXscreen->freepixmap(maskpm);
    }
    if (!getstate(IS_GIVEN_IMAGE))
        imagepm = nullptr;
    if (!getstate(IS_GIVEN_MASK))
        maskpm = nullptr;
    freedisplay();
    pmstale = true;
}

bool HXImage::builddisplay()
{
    freedisplay();
    HXImageFrame *f = frame();
    if (f == nullptr)
        return false;
    HXBitmap *alpha = stored.alphaimage;
    // An alpha plane that does not match the frame's size is left out.
    if (alpha != nullptr && (alpha->width != f->image->width || alpha->height != f->image->height))
        alpha = nullptr;
    uint2 a = angle % 360;
    // Neither turned nor scaled: the frame's own bitmaps are shown without a copy.
    if (a == 0 && rect.width == f->image->width && rect.height == f->image->height) {
        dispimage = f->image;
        dispmask = f->mask;
        dispalpha = alpha;
        return true;
    }
    dispowned = true;
    // Turned first, from the unturned pixels, then scaled to the rectangle.
    HXBitmap *parts[3] = {f->image, f->mask, alpha};
    HXBitmap **out[3] = {&dispimage, &dispmask, &dispalpha};
    for (int k = 0; k < 3; k++) {
        if (parts[k] == nullptr)
            continue;
        HXBitmap *turned = a != 0 ? rotate_bitmap(parts[k], a, 0) : parts[k];
        if (turned == nullptr)
            break;
        // A turned bitmap of the right size is used as it is. An unturned part of the right size
        // still goes through scalebitmap, which copies it: with dispowned set, freedisplay would
        // otherwise free the frame's own pixels.
        if (turned->width == rect.width && turned->height == rect.height && turned != parts[k])
            *out[k] = turned;
        else {
            *out[k] = scalebitmap(turned, rect.width, rect.height);
            if (turned != parts[k])
                HXI_freebitmap(turned);
        }
    }
    return dispimage != nullptr;
}

bool HXImage::currentdisplay()
{
    if (!pmstale && dispimage != nullptr)
        return true;
    freepms();
    if (!builddisplay())
        return false;
    pmstale = false;
    return true;
}

drawable *HXImage::getimagepm()
{
    if (getstate(IS_GIVEN_IMAGE))
        return imagepm;
    // While pmtruth is set the pixmap holds the newest painting, so it is returned even when
    // marked stale; rebuilding it would lose that painting.
    if ((!pmstale || pmtruth) && imagepm != nullptr)
        return imagepm;
    // The shown pixels may be current without their pixmaps: a blended draw needs none.
    if (HXscreen == nullptr || !currentdisplay())
        return nullptr;
    if (!getstate(IS_GIVEN_MASK))
        HXscreen->freepixmap(maskpm);
    // The pixmaps are filled through the screen's destination, which drawing has set.
    drawable *dest = HXscreen->getdest();
    // Kept with the destination and put back below, so that a draw in progress can ask for a
    // pixmap and carry on where it was.
    HXRectangle clip = HXscreen->getcliprect();
    imagepm = HXscreen->createpixmap(dispimage->width, dispimage->height, 32, false);
    if (imagepm != nullptr) {
        (void)HXscreen->setdest(imagepm, 32);
        HXscreen->putimage(dispimage, 0, 0, 0, 0, dispimage->width, dispimage->height);
    }
    if (dispmask != nullptr && !getstate(IS_GIVEN_MASK)) {
        maskpm = HXscreen->createpixmap(dispmask->width, dispmask->height, 1, false);
        if (maskpm != nullptr) {
            (void)HXscreen->setdest(maskpm, 1);
            HXscreen->putimage(dispmask, 0, 0, 0, 0, dispmask->width, dispmask->height);
        }
    }
    (void)HXscreen->setdest(dest, 0);
    HXscreen->setclip(clip);
    pmstale = false;
    return imagepm;
}

drawable *HXImage::getmaskpm()
{
    // Both pixmaps are made together, so the image is asked for first; the result is null for an
    // image without a mask.
    if (!getstate(IS_GIVEN_MASK))
        (void)getimagepm();
    return maskpm;
}

// Users.

void HXImage::addneed(HXDLlist *user)
{
    needs.push_back(user);
}

// Takes out one entry only: a user added twice has to be removed twice. An unknown user is
// ignored.
void HXImage::removeneed(HXDLlist *user)
{
    for (size_t i = 0; i < needs.size(); i++)
        if (needs[i] == user) {
            needs.erase(needs.begin() + (long)i);
            return;
        }
}

void HXImage::setrect(const HXRectangle &nrect)
{
    HXRectangle r = nrect;
    // An animation keeps its size: only its place changes.
    if (stored.frames.size() > 1) {
        r.width = rect.width;
        r.height = rect.height;
    }
    if (r.width != rect.width || r.height != rect.height) {
        // The pixels are shown scaled, from the unscaled ones.
        frompixmaps();
        pmstale = true;
    }
    rect = r;
}

// Applies an angle that is already set; previous is the one before it. False means only that the
// turned size is refused; an image without pixels counts as done.
bool HXImage::rotate(uint2 previous)
{
    if (angle == 0 && previous == 0)
        return true;
    if (!decode())
        return true;
    HXImageFrame *f = frame();
    uint2 nw = pixwidth, nh = pixheight;
    if (angle != 0 && !rotatedsize(f->image->width, f->image->height, angle, nw, nh))
        return false;
    if (angle == 0) {
        nw = f->image->width;
        nh = f->image->height;
    }
    // A locked image keeps its rectangle, and the turned pixels are scaled into it.
    if (getflag(OF_LOCK_LOCATION)) {
        nw = rect.width;
        nh = rect.height;
    }
    HXRectangle old = rect;
    if (nw != rect.width || nh != rect.height) {
        // Keeps the centre in place. The shift rounds down, and the odd-to-even correction makes
        // up for it on the way back: width 100 to 141 moves x by -21, and 141 to 100 moves it by
        // 20 plus 1, back to where it was.
        int4 x = rect.x + ((rect.width - nw) >> 1), y = rect.y + ((rect.height - nh) >> 1);
        if ((rect.width & 1) && !(nw & 1))
            x++;
        if ((rect.height & 1) && !(nh & 1))
            y++;
        rect = {(int2)x, (int2)y, nw, nh};
    }
    pmstale = true;
    if (opened != 0)
        redrawme(HXU_union_rect(old, rect), false);
    return true;
}

Boolean HXImage::maskrect(const HXRectangle &probe)
{
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    HXRectangle p = HXU_intersect_rect(probe, rect);
    if (p.width == 0 || p.height == 0)
        return false;
    // Only a single point is tested against the mask; for a larger probe, overlapping the
    // rectangle is enough.
    if (probe.width > 1 || probe.height > 1)
        return true;
    if (getstate(IS_GIVEN_IMAGE) && !getstate(IS_GIVEN_MASK))
        return true;
    HXImageFrame *f = frame();
    // Without a mask the whole rectangle counts as hit.
    if (f == nullptr || f->mask == nullptr)
        return true;
    int4 x = probe.x - rect.x, y = probe.y - rect.y;
    if (x < 0 || y < 0 || x >= f->mask->width || y >= f->mask->height)
        return false;
    return HXI_getbit(f->mask, (uint2)x, (uint2)y);
}

HXControl *HXImage::clone(Boolean attach, Object_pos where)
{
    // Afterwards the stored form is current, so the copy constructor normally needs to take only
    // the compressed data.
    recompress();
    HXImage *copy = new HXImage(*this);
    if (attach)
        copy->attach(where);
    return copy;
}

// What the rectangle shows.

HXBitmap *HXImage::scalebitmap(const HXBitmap *source, uint2 width, uint2 height)
{
    // The result is always a new bitmap that the caller owns, even at the same size; null for no
    // source, an empty size or no memory.
    if (source == nullptr || width == 0 || height == 0)
        return nullptr;
    HXBitmap *out = HXI_newbitmap(source->depth, width, height);
    if (out == nullptr)
        return nullptr;
    if (width == source->width && height == source->height) {
        memcpy(out->data, source->data, (size_t)source->bytes_per_line * source->height);
        return out;
    }
    // Each target column and row is mapped to one source column and row, so no new colours arise
    // and masks stay sharp.
    std::vector<int4> xs = HXS_scalemap(source->width, width, false);
    std::vector<int4> ys = HXS_scalemap(source->height, height, true);
    HXBitmap *s = const_cast<HXBitmap *>(source);
    for (uint2 y = 0; y < height; y++) {
        uint2 sy = (uint2)ys[y];
        for (uint2 x = 0; x < width; x++) {
            uint2 sx = (uint2)xs[x];
            if (source->depth == 32)
                HXI_row32(out, y)[x] = HXI_row32(s, sy)[sx];
            else if (source->depth == 8)
                HXI_row(out, y)[x] = HXI_row(s, sy)[sx];
            else if (HXI_getbit(source, sx, sy))
                HXI_setbit(out, x, y, true);
        }
    }
    return out;
}

HXBitmap *HXImage::shownpixels()
{
    // A given pixmap has no working pixels behind it, so it is read back from the screen, and only
    // at 32 bits.
    if (getstate(IS_GIVEN_IMAGE)) {
        uint2 w, h, depth;
        if (HXscreen == nullptr || !HXscreen->getpixmapgeometry(imagepm, w, h, depth) || depth != 32)
            return nullptr;
        HXBitmap *b = HXscreen->getimage(imagepm, 0, 0, w, h, false);
        if (b == nullptr || b->bits_per_pixel != 32) {
            if (b != nullptr)
                HXscreen->destroyimage(b);
            return nullptr;
        }
        HXBitmap *copy = HXI_newbitmap(32, w, h, false);
        // Copied row by row, because the screen's rows may be longer than the new bitmap's.
        if (copy != nullptr)
            for (uint2 y = 0; y < h; y++)
                memcpy(HXI_row(copy, y), b->data + (size_t)y * b->bytes_per_line, (size_t)w * 4);
        HXscreen->destroyimage(b);
        return copy;
    }
    return showndisplay(0);
}

HXBitmap *HXImage::shownmask()
{
    return showndisplay(1);
}

HXBitmap *HXImage::shownalpha()
{
    return showndisplay(2);
}

HXBitmap *HXImage::showndisplay(int which)
{
    frompixmaps();
    // A rebuild here leaves pmstale set on purpose: the pixmaps have not been remade, and
    // getimagepm must still see them as old.
    if ((pmstale || dispimage == nullptr) && !builddisplay())
        return nullptr;
    const HXBitmap *b = which == 0 ? dispimage : which == 1 ? dispmask : dispalpha;
    return b != nullptr ? scalebitmap(b, b->width, b->height) : nullptr;
}

// Fetches painting done in the pixmaps back into the first frame. pmtruth is cleared before
// anything else, so this happens once for each time it is set, and calls with nothing to fetch
// cost little.
void HXImage::frompixmaps()
{
    if (!pmtruth)
        return;
    pmtruth = false;
    if (HXscreen == nullptr || stored.frames.empty() || imagepm == nullptr)
        return;
    HXImageFrame &f = stored.frames[0];
    HXBitmap *b = HXscreen->getimage(imagepm, 0, 0, f.image->width, f.image->height, false);
    if (b != nullptr && b->bits_per_pixel == 32)
        for (uint2 y = 0; y < f.image->height; y++)
            memcpy(HXI_row(f.image, y), b->data + (size_t)y * b->bytes_per_line,
                   (size_t)f.image->width * 4);
    if (b != nullptr)
        HXscreen->destroyimage(b);
    if (f.mask != nullptr && maskpm != nullptr) {
        HXBitmap *m = HXscreen->getimage(maskpm, 0, 0, f.mask->width, f.mask->height, false);
        if (m != nullptr && m->bits_per_pixel == 1)
            for (uint2 y = 0; y < f.mask->height; y++)
                memcpy(HXI_row(f.mask, y), m->data + (size_t)y * m->bytes_per_line,
                       ((size_t)f.mask->width + 7) / 8);
        if (m != nullptr)
            HXscreen->destroyimage(m);
        // The stored mask is made again from the frame's, so that the two agree.
        HXI_freebitmap(stored.maskimage);
        stored.maskimage = scalebitmap(f.mask, f.mask->width, f.mask->height);
    }
    setstate(true, IS_CHANGED);
    ownlater = false;
}
