// Visual effects between cards, computed on the screen's pixel buffers.
//
// When the queue plays, the window still shows the old picture; each effect draws its
// destination into the buffer and then moves the window, step by step against the clock,
// from the old picture to the buffer's. Every step function keeps its progress between
// calls and starts again when called with elapsed 0; the last call always has elapsed
// equal to the duration, so the finished state is always drawn. Waits between steps do
// not dispatch: no script runs during an effect.
#include "stacks/HXStack.h"

#include <algorithm>
#include <cstring>

#include "controls/HXAudioClip.h"
#include "controls/HXVisualEffect.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "raster/HXBitmap.h"
#include "objects/HXCard.h"
#include "system/HXSystem.h"

namespace {

const uint4 INK_COPY = 3;
// Passed to copyarea to invert a picture by copying it onto itself.
const uint4 INK_INVERT = 10;
// Side of one square in pixels. ve_checkerboard runs over twice this, once for each set of
// squares.
const int4 CHECKER_SIZE = 64;
const int4 BLIND_HEIGHT = 64;
// Outline sizes are rounded down to multiples of this, so a new outline appears only after a
// visible change in size.
const int4 ZOOM_GRAIN = 16;
// One slot more than the five outlines that show, so the outline to erase is still on record when
// the new one is stored.
const int4 ZOOM_OUTLINES = 6;
// Holds each number from 0 to 15 once. ve_dissolve relies on that: over 16 phases each row gets
// each of its 16 column offsets exactly once.
const uint1 dissolveorder[16] = {13, 2, 10, 7, 14, 8, 11, 3, 0, 5, 12, 9, 1, 6, 4, 15};

// What the step functions keep between their calls.
struct Progress {
    // The unit depends on the effect: pixels for those using ve_advance, elapsed time for ve_iris,
    // and the number of finished phases for ve_dissolve.
    uint4 last = 0;
    HXBitmap *a = nullptr;          // dissolve: the new picture; stretch: the new picture
    HXBitmap *b = nullptr;          // dissolve: the picture shown
    drawable *saved = nullptr;      // zoom: the window as it was
    HXRectangle rings[ZOOM_OUTLINES] = {};
    // Outlines drawn since the zoom began; taken modulo ZOOM_OUTLINES it gives the slot in rings.
    uint4 drawn = 0;
    // Size last drawn. ve_shrink and ve_stretch use the height alone; ve_zoom starts both at -1,
    // which matches no real size, so that its first outline is drawn.
    int4 width = -1, height = -1;
};

// One record serves the step functions in turn, so two effects cannot be interleaved. effectrect
// runs each effect to its end before it starts the next.
Progress progress;

// Takes the pointer by reference and clears it, so freeing the same field again does nothing.
void freebitmap(HXBitmap *&b)
{
    if (b != nullptr && HXscreen != nullptr)
        HXscreen->destroyimage(b);
    b = nullptr;
}

// Copies rows of one image into fewer rows of another of the same width: row i of the
// result is row i * h / c of the source.
void squeeze(const HXBitmap *source, HXBitmap *dest)
{
    uint4 h = source->height, c = dest->height;
    // The shorter of the two row lengths, so that neither image is overrun when their padding
    // differs.
    uint4 n = std::min(source->bytes_per_line, dest->bytes_per_line);
    // With 100 source rows and 25 result rows, rows 0, 4, 8 and so on up to 96 are kept. i stays
    // below c, so the source row stays below h.
    for (uint4 i = 0; i < c; i++)
        memcpy(dest->data + i * dest->bytes_per_line,
               source->data + (i * h / c) * source->bytes_per_line, n);
}

} // namespace

// Copies from the buffer (the new picture) to the window, at the same place or at dx, dy.
// The word "very" alone leaves the speed at the code below very slow, which the rate must
// not be divided by: it lasts as very slow.
uint4 HXStack::effectduration(uint1 speed, uint1 type)
{
    // A speed two above VE_VERY divides HXeffectrate by 2. VE_VERY itself and anything below it
    // use the full rate.
    uint4 divisor = speed > VE_VERY ? (uint4)(speed - VE_VERY) : 1u;
    // At least 1, because the step functions divide by the duration.
    uint4 d = std::max<uint4>(HXeffectrate / divisor, 1);
    return type == VE_DISSOLVE ? d * 2 : d;
}

// Uses the members buffer and window, so it works only inside HXStack methods. Arguments often mix
// int4 with uint4 and are then computed unsigned; the cast to int2 brings small negative
// coordinates back.
#define NEWPIC(sx, sy, w, h, dx, dy)                                                         \
    HXscreen->copyarea(buffer, window, 0, (int2)(sx), (int2)(sy), (uint2)(w), (uint2)(h),    \
                       (int2)(dx), (int2)(dy), INK_COPY)
// Moves part of the window's own picture.
#define OLDPIC(sx, sy, w, h, dx, dy)                                                         \
    HXscreen->copyarea(window, window, 0, (int2)(sx), (int2)(sy), (uint2)(w), (uint2)(h),    \
                       (int2)(dx), (int2)(dy), INK_COPY)

// Goes n cards forward, counting only cards that countme accepts, or with n 0 just brings the
// current card to the screen, through the queued effects if there are some.
Exec_stat HXStack::flip(uint2 n, bool marked)
{
    if (curcard == nullptr)
        return ES_NORMAL;
    if (n == 0) {
        // The pixmap is made without drawing, because effectrect draws each destination picture
        // into it itself.
        if (HXeffects != nullptr) {
            (void)createpixmap(false);
            Boolean abort = false;
            effectrect(curcard->getrect(), abort);
        } else
            redraw(getstate(HX_STACK_S_REDRAW) ? pendingrect : curcard->getrect());
        return ES_NORMAL;
    }
    // A round of the ring without a card that counts ends it: no marked card is left.
    uint4 total = 0;
    (void)count(CT_CARD, CT_UNDEFINED, nullptr, total);
    // Cards passed since the last one that counted. With 5 cards and none marked, the loop stops
    // after the sixth step instead of circling for ever.
    uint4 passed = 0;
    HXCard *card = curcard;
    while (n > 0 && card != nullptr && passed <= total) {
        card = card->next();
        passed++;
        if (!card->countme(0, marked))
            continue;
        passed = 0;
        (void)setcard(card, true, false);
        card = curcard;     // where the card's handlers left the stack
        n--;
        // Checked after each card, so a long flip can be stopped between cards; the stack stays on
        // the card it has reached.
        if (HXscreen != nullptr && HXscreen->abortkey()) {
            HXeerror->add(EE_REPEAT_ABORT, 0, 0);
            return ES_ERROR;
        }
    }
    return ES_NORMAL;
}

// Starts an effect's sound: a clip of the stack, else a file; false when there is none.
bool HXStack::playsound(const char *sound)
{
    // A clip object found by name is used as it stands; the file route below creates a new clip,
    // which is deleted again if the import fails.
    HXAudioClip *clip = static_cast<HXAudioClip *>(getobjname(CT_AUDIO_CLIP, HXString(sound)));
    if (clip == nullptr) {
        char *path = HXS_resolvetext(HXString(sound));
        // The path is freed on each way out of this block, including when file access is switched
        // off or the file does not exist.
        IO_header *stream = path != nullptr && !HXnofiles && HXS_exists(path, true)
                                ? HXS_open(path, "rb", false, false, 0)
                                : nullptr;
        if (stream == nullptr) {
            delete[] path;
            return false;
        }
        clip = new HXAudioClip;
        clip->setdisposable();
        Boolean ok = clip->import(path, stream);
        (void)HXS_close(stream);
        delete[] path;
        if (!ok) {
            delete clip;
            return false;
        }
    }
    // The sound now playing is stopped before setplaying puts another clip in its place.
    HXU_play_stop();
    HXAudioClip::setplaying(clip);
    HXAudioClip::setlooping(false);
    if (HXU_play() && HXAudioClip::getplaying() == clip)
        HXscreen->addtimer(clip, HXinternalstring, 1000);
    // True says that a clip was found or imported, not that it could be played.
    return true;
}

// Plays the queued effects one after another over the part of drect that is visible, and leaves
// the window showing the current card. abort is set when the user interrupts; later effects in the
// queue then skip their steps but their pictures are still drawn.
void HXStack::effectrect(const HXRectangle &drect, Boolean &abort)
{
    HXEffectList *queue = HXeffects;
    // The global is emptied first, so this call alone owns the nodes and must free them on each
    // way out.
    HXeffects = nullptr;
    abort = false;
    if (opened == 0 || window == nullptr || HXscreen == nullptr || curcard == nullptr) {
        HXE_freeeffects(queue);
        return;
    }
    // The buffer holds the new picture while the window shows the old one: one of its
    // own is made for the effects when the stack draws straight into its window.
    Boolean ownbuffer = buffer == window || buffer == nullptr;
    // Without a separate buffer the new picture would be drawn straight over the old one and there
    // would be nothing to move between.
    if (ownbuffer) {
        buffer = HXscreen->createpixmap(rect.width, cardheight(), 0, false);
        if (buffer == nullptr) {
            buffer = window;
            // No memory for the buffer: the effects are dropped and the new card is drawn
            // directly.
            HXE_freeeffects(queue);
            redraw(drect);
            return;
        }
    }
    setstate(true, HX_STACK_S_EFFECTS);
    HXRectangle cr = curcard->getrect();
    uint2 scroll = getorigin();
    // The visible part starts at the scroll origin: a card 400 high scrolled by 100 gives y 100
    // and height 300.
    HXRectangle visible = {cr.x, (int2)scroll, cr.width, (uint2)std::max<int4>(cr.height - scroll, 0)};
    HXRectangle area = HXU_intersect_rect(drect, visible);
    // Messages stay locked until after the final redraw, so drawing during the effects does not
    // set off handlers.
    HXScoped locked(HXlockmessages, true);
    uint1 lastimage = VE_CARD;

    while (queue != nullptr) {
        HXEffectList *node = queue;
        queue = node->next;
        HXscreen->expose();
        // Only these two effects need the old picture as an image. It is taken from the window
        // before a step changes it; the others work on the window in place.
        HXBitmap *old = nullptr;
        if (node->type == VE_DISSOLVE || node->type == VE_SHRINK)
            old = HXscreen->getimage(window, area.x, area.y, area.width, area.height, false);

        // The destination picture, into the buffer.
        lastimage = node->image;
        (void)HXscreen->setdest(buffer, 0);
        HXscreen->clearclip();
        switch (node->image) {
        case VE_BLACK:
            HXscreen->setforeground(HXscreen->getblack());
            HXscreen->fillrect(cr);
            break;
        case VE_WHITE:
            HXscreen->setforeground(HXscreen->getwhite());
            HXscreen->fillrect(cr);
            break;
        case VE_GRAY:
            HXscreen->setforeground(HXscreen->getwhite());
            HXscreen->fillrect(cr);
            HXscreen->setforeground(HXscreen->getblack());
            HXscreen->setfillstyle(FS_STIPPLED, HXObject::getgraystipple(), 0, 0);
            HXscreen->fillrect(cr);
            // The stippled fill has to be undone, or later drawing on this screen would go on
            // using it.
            HXscreen->setfillstyle(FS_SOLID, nullptr, 0, 0);
            break;
        default:
            // redrawpm sets and clears the destination itself, so the one set above is released
            // first.
            HXscreen->cleardest();
            redrawpm(cr);
            if (node->image == VE_INVERSE) {
                HXscreen->copyarea(buffer, buffer, 0, cr.x, cr.y, cr.width, cr.height, cr.x,
                                   cr.y, INK_INVERT);
            }
            break;
        }
        HXscreen->cleardest();
        // A sound that is neither found nor imported is passed over.
        if (node->sound != nullptr && playsound(node->sound)
            && HXscreen->wait(HXsyncrate / 1000.0, false, true))
            abort = true;
        HXscreen->sync(window);

        uint4 duration = effectduration(node->speed, node->type);
        // A plain effect, an empty area or an interrupted queue goes straight to the full copy
        // after the loop.
        if (!abort && node->type != VE_PLAIN && area.width != 0 && area.height != 0) {
            uint4 elapsed = 0;
            real8 start = 0.0;
            while (true) {
                Boolean drew = false;
                switch (node->type) {
                case VE_BARN: drew = ve_barn(area, node->direction, elapsed, duration); break;
                case VE_CHECKERBOARD:
                    drew = ve_checkerboard(area, node->direction, elapsed, duration);
                    break;
                case VE_DISSOLVE:
                    drew = ve_dissolve(area, node->direction, old, elapsed, duration);
                    break;
                case VE_IRIS: drew = ve_iris(area, node->direction, elapsed, duration); break;
                case VE_PUSH: drew = ve_push(area, node->direction, elapsed, duration); break;
                case VE_REVEAL: drew = ve_reveal(area, node->direction, elapsed, duration); break;
                case VE_SCROLL: drew = ve_scroll(area, node->direction, elapsed, duration); break;
                case VE_SHRINK:
                    drew = ve_shrink(area, node->direction, old, elapsed, duration);
                    break;
                case VE_STRETCH: drew = ve_stretch(area, node->direction, elapsed, duration); break;
                case VE_VENETIAN:
                case VE_BLINDS:
                    drew = ve_venetian(area, node->direction, elapsed, duration);
                    break;
                case VE_WIPE: drew = ve_wipe(area, node->direction, elapsed, duration); break;
                case VE_ZOOM: drew = ve_zoom(area, node->direction, elapsed, duration); break;
                default:
                    // An effect named by its text needs a platform effect renderer: plain.
                    elapsed = duration;
                    break;
                }
                // The call with elapsed 0 only prepares the effect. The clock starts after it, so
                // time spent on fetching images does not shorten the effect.
                if (elapsed == 0) {
                    HXscreen->sync(window);
                    start = HXS_time();
                    elapsed = 1;
                    continue;
                }
                // Tested after the step, so the call with elapsed equal to duration has been made
                // before the loop ends.
                if (elapsed >= duration)
                    break;
                Boolean aborted;
                // When nothing moved there is time to wait one sync interval. After a real step
                // the wait is 0 and serves to notice an interruption.
                if (!drew)
                    aborted = HXscreen->wait(HXsyncrate / 1000.0, false, true);
                else {
                    HXscreen->sync(window);
                    aborted = HXscreen->wait(0.0, false, true);
                }
                if (aborted)
                    abort = true;
                real8 now = HXS_time();
                uint4 e = (uint4)std::max(0.0, (now - start) * 1000.0);
                // Progress does not go backwards even if the clock does, which the unsigned
                // differences in the step functions depend on.
                elapsed = std::max(e, elapsed);
                // A late or interrupted step is cut to the exact duration, which gives the effect
                // one last call to finish and release its images.
                if (abort || elapsed > duration)
                    elapsed = duration;
            }
        }
        // Copies the whole area once more. This shows the picture of a plain effect and fills
        // whatever rounding left out, such as the odd column in ve_barn.
        NEWPIC(area.x, area.y, area.width, area.height, area.x, area.y);
        HXscreen->sync(window);
        freebitmap(old);
        delete node;
    }

    // Restored before the redraw below, which would otherwise draw into the freed pixmap.
    if (ownbuffer) {
        HXscreen->freepixmap(buffer);
        buffer = window;
    }
    // If the last picture was black, white, gray or inverted, the card itself still has to be
    // drawn. Otherwise the window shows it already and the pending redraw is dropped.
    if (lastimage != VE_CARD)
        redraw(cr);
    else
        clearredraw();
    locked.restore();
    setstate(false, HX_STACK_S_EFFECTS);
}

// The step functions. e is the progress at elapsed, last the progress drawn before.

namespace {

// The extent a directional effect moves across.
uint4 alongdir(const HXRectangle &a, uint1 dir)
{
    // Directions other than left and right, including ones an effect does not know, count as
    // vertical.
    return dir == VE_LEFT || dir == VE_RIGHT ? a.width : a.height;
}

} // namespace

// How far an effect has come across span at elapsed of duration (e), and how far it had
// come at the last step (last); false when it has not moved since. The first step starts
// from nothing.
Boolean HXStack::ve_advance(uint4 span, uint4 elapsed, uint4 duration, uint4 &e, uint4 &last)
{
    if (elapsed == 0)
        progress.last = 0;
    // Multiplied in 64 bits so that long durations do not overflow. Span 400 at 250 of 1000 gives
    // 100. At elapsed 0 both values are 0, so the result is false; a caller that draws must store
    // e in progress.last afterwards.
    e = (uint4)((uint64_t)elapsed * span / duration);
    last = progress.last;
    return e != last;
}

// Uncovers the new picture in two strips at once, from the middle outwards, or from both edges
// inwards for VE_CLOSE.
Boolean HXStack::ve_barn(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration)
{
    uint4 e, last;
    if (!ve_advance(a.width / 2, elapsed, duration, e, last))
        return false;
    uint4 d = e - last;
    int4 mid = a.x + a.width / 2;
    if (dir != VE_CLOSE) {
        // With last 10 and e 15, the strips are the columns mid - 15 to mid - 11 and mid + 10 to
        // mid + 14.
        NEWPIC(mid - last - d, a.y, d, a.height, mid - last - d, a.y);
        NEWPIC(mid + last, a.y, d, a.height, mid + last, a.y);
    } else {
        NEWPIC(a.x + last, a.y, d, a.height, a.x + last, a.y);
        NEWPIC(a.x + a.width - last - d, a.y, d, a.height, a.x + a.width - last - d, a.y);
    }
    progress.last = e;
    return true;
}

// Fills the squares from top to bottom, one pixel row at a time, in two halves: the first 64
// offsets fill one set of squares and the next 64 fill the squares between them.
Boolean HXStack::ve_checkerboard(const HXRectangle &a, uint1, uint4 elapsed, uint4 duration)
{
    uint4 e, last;
    if (!ve_advance(2 * CHECKER_SIZE, elapsed, duration, e, last))
        return false;
    int4 bottom = a.y + a.height, right = a.x + a.width;
    // One extra row of squares starts above the area and one covers the remainder at the bottom.
    int4 rows = a.height / CHECKER_SIZE + 2;
    for (uint4 offset = progress.last; offset < e; offset++)
        for (int4 k = 0; k < rows; k++) {
            // For k 0 the first 64 offsets fall above the area and are skipped. So in the top band
            // the odd columns, from k 1, fill first and the even ones follow.
            int4 yy = a.y + (int4)offset - CHECKER_SIZE + CHECKER_SIZE * k;
            if (yy < a.y || yy >= bottom)
                continue;
            for (int4 xx = a.x + CHECKER_SIZE * (k & 1); xx < right; xx += 2 * CHECKER_SIZE)
                NEWPIC(xx, yy, std::min<int4>(CHECKER_SIZE, right - xx), 1, xx, yy);
        }
    progress.last = e;
    return true;
}

// Copies scattered pixels of the new picture into a copy of the old one in 16 phases, and puts the
// mixed image on the window after each batch.
Boolean HXStack::ve_dissolve(const HXRectangle &a, uint1, HXBitmap *old, uint4 elapsed,
                             uint4 duration)
{
    if (elapsed == 0) {
        progress.last = 0;
        freebitmap(progress.a);
        freebitmap(progress.b);
        progress.a = HXscreen->getimage(buffer, a.x, a.y, a.width, a.height, false);
        progress.b = old != nullptr ? HXscreen->copyimage(old, false) : nullptr;
        // Both images are ready but nothing has been drawn yet.
        return false;
    }
    HXBitmap *na = progress.a, *nb = progress.b;
    Boolean drew = false;
    // Pixels are copied as raw bytes, so both images need the same pixel size. If they differ or
    // one is missing, the old picture stays until effectrect makes its closing copy.
    if (na != nullptr && nb != nullptr && na->bits_per_pixel == nb->bits_per_pixel) {
        // At 100 of 800 this gives 2, so phases 0 and 1 are done. A late call catches up on all
        // the phases it missed.
        uint4 phase = elapsed * 16 / duration;
        // Whole pixels of the image's own size: a 16-bit row has two bytes a pixel.
        uint4 bytes = std::max<uint4>(nb->bits_per_pixel / 8, 1);
        uint2 w = std::min(na->width, nb->width), h = std::min(na->height, nb->height);
        for (uint4 p = progress.last; p < phase && p < 16; p++) {
            for (uint4 r = 0; r < h; r++) {
                // The starting column shifts from row to row so the pixels do not line up in
                // vertical stripes; from there each 16th pixel is copied.
                uint4 c = dissolveorder[(dissolveorder[p] + r) % 16];
                char *from = na->data + r * na->bytes_per_line;
                char *to = nb->data + r * nb->bytes_per_line;
                for (uint4 x = c; x < w; x += 16)
                    memcpy(to + x * bytes, from + x * bytes, bytes);
            }
            drew = true;
        }
        if (drew) {
            (void)HXscreen->setdest(window, 0);
            HXscreen->putimage(nb, 0, 0, a.x, a.y, w, h);
            HXscreen->cleardest();
        }
        progress.last = std::max(progress.last, std::min<uint4>(phase, 16));
    }
    // The last call comes with elapsed equal to duration, which is where both images are released.
    if (elapsed >= duration) {
        freebitmap(progress.a);
        freebitmap(progress.b);
    }
    return drew;
}

namespace {

// The part of outer outside inner (inner lies within outer, both centred).
void ringrects(const HXRectangle &outer, const HXRectangle &inner, HXRectangle out[4])
{
    // The strips above and below take the full width and those at the sides only the inner height,
    // so they do not overlap. Outer 100 by 80 at 0, 0 with inner 60 by 60 at 20, 10 gives two
    // strips of 100 by 10 and two of 20 by 60.
    int4 ob = outer.y + outer.height, ib = inner.y + inner.height;
    int4 orr = outer.x + outer.width, ir = inner.x + inner.width;
    out[0] = {outer.x, outer.y, outer.width, (uint2)std::max<int4>(inner.y - outer.y, 0)};
    out[1] = {outer.x, (int2)ib, outer.width, (uint2)std::max<int4>(ob - ib, 0)};
    out[2] = {outer.x, inner.y, (uint2)std::max<int4>(inner.x - outer.x, 0), inner.height};
    out[3] = {(int2)ir, inner.y, (uint2)std::max<int4>(orr - ir, 0), inner.height};
}

} // namespace

// Compares the centred rectangle of the last step with the current one and copies the ring between
// them. For VE_OPEN the rectangle grows from nothing; otherwise it shrinks from the full area.
Boolean HXStack::ve_iris(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration)
{
    auto sized = [&a, dir, duration](uint4 el) {
        uint2 w = (uint2)(a.width * el / duration), h = (uint2)(a.height * el / duration);
        if (dir != VE_OPEN) {
            w = (uint2)(a.width - w);
            h = (uint2)(a.height - h);
        }
        return HXU_center_rect(a, HXRectangle{0, 0, w, h});
    };
    if (elapsed == 0)
        progress.last = 0;
    HXRectangle before = sized(progress.last), now = sized(elapsed);
    if (before.width == now.width && before.height == now.height && elapsed != 0)
        return false;
    HXRectangle parts[4];
    // ringrects needs the smaller rectangle as its second argument, and which one that is depends
    // on whether the iris opens or closes.
    if (dir == VE_OPEN)
        ringrects(now, before, parts);
    else
        ringrects(before, now, parts);
    for (const HXRectangle &p : parts)
        if (p.width != 0 && p.height != 0)
            NEWPIC(p.x, p.y, p.width, p.height, p.x, p.y);
    // Stores the time and not a distance, because sized works out both rectangles from it.
    progress.last = elapsed;
    return true;
}

// The new picture pushes the old one out. The window already holds both parts from earlier steps,
// so it is moved by the advance d alone and a strip of the new picture d wide fills the gap.
Boolean HXStack::ve_push(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration)
{
    uint4 e, last;
    if (!ve_advance(alongdir(a, dir), elapsed, duration, e, last))
        return false;
    uint4 d = e - last;
    int4 x = a.x, y = a.y, w = a.width, h = a.height;
    switch (dir) {
    case VE_LEFT:
        OLDPIC(x + d, y, w - d, h, x, y);
        // With width 100, last 10 and e 15, columns 10 to 14 of the new picture land at 95 to 99,
        // next to the ten that have just moved left.
        NEWPIC(x + last, y, d, h, x + w - d, y);
        break;
    case VE_RIGHT:
        OLDPIC(x, y, w - d, h, x + d, y);
        NEWPIC(x + w - e, y, d, h, x, y);
        break;
    case VE_UP:
        OLDPIC(x, y + d, w, h - d, x, y);
        NEWPIC(x, y + last, w, d, x, y + h - d);
        break;
    default:
        OLDPIC(x, y, w, h - d, x, y + d);
        NEWPIC(x, y + h - e, w, d, x, y);
        break;
    }
    progress.last = e;
    return true;
}

// The old picture slides away and uncovers the new one, which stays in place. Only the w - e or h
// - e pixels of the old picture that remain are moved, so uncovered parts are not dragged along.
Boolean HXStack::ve_reveal(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration)
{
    uint4 e, last;
    if (!ve_advance(alongdir(a, dir), elapsed, duration, e, last))
        return false;
    uint4 d = e - last;
    int4 x = a.x, y = a.y, w = a.width, h = a.height;
    switch (dir) {
    case VE_LEFT:
        OLDPIC(x + e - last, y, w - e, h, x, y);
        NEWPIC(x + w - e, y, d, h, x + w - e, y);
        break;
    case VE_RIGHT:
        OLDPIC(x + last, y, w - e, h, x + e, y);
        NEWPIC(x + last, y, d, h, x + last, y);
        break;
    case VE_UP:
        OLDPIC(x, y + e - last, w, h - e, x, y);
        NEWPIC(x, y + h - e, w, d, x, y + h - e);
        break;
    default:
        OLDPIC(x, y + last, w, h - e, x, y + e);
        NEWPIC(x, y + last, w, d, x, y + last);
        break;
    }
    progress.last = e;
    return true;
}

// The new picture slides in over the old one, which stays still. Each step copies the whole part
// that has come in, e pixels of it, since all of it has moved.
Boolean HXStack::ve_scroll(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration)
{
    uint4 e, last;
    if (!ve_advance(alongdir(a, dir), elapsed, duration, e, last))
        return false;
    int4 x = a.x, y = a.y, w = a.width, h = a.height;
    switch (dir) {
    case VE_LEFT:
        NEWPIC(x, y, e, h, x + w - e, y);
        break;
    case VE_RIGHT:
        NEWPIC(x + w - e, y, e, h, x, y);
        break;
    case VE_UP:
        NEWPIC(x, y, w, e, x, y + h - e);
        break;
    default:
        NEWPIC(x, y + h - e, w, e, x, y);
        break;
    }
    progress.last = e;
    return true;
}

// Squeezes the old picture into fewer and fewer rows and fills the rows it gives up from the
// buffer. progress.height holds the height it had at the last step.
Boolean HXStack::ve_shrink(const HXRectangle &a, uint1 dir, HXBitmap *old, uint4 elapsed,
                           uint4 duration)
{
    if (elapsed == 0)
        progress.height = a.height;
    int4 h = a.height;
    // Rows the old picture still takes: 200 at the start, 100 halfway and 0 at the end for an area
    // 200 high.
    int4 c = h - (int4)(elapsed * a.height / duration);
    int4 remembered = progress.height;
    if (c == remembered || old == nullptr)
        return false;
    if (c != 0) {
        HXBitmap *small = HXscreen->createimage(old->depth, old->width, (uint2)c, false, 0,
                                                false, false);
        // progress.height is left alone here, so the next step covers the rows of this one as
        // well.
        if (small == nullptr)
            return false;
        // Set to match the old image because squeeze copies raw rows.
        small->bits_per_pixel = old->bits_per_pixel;
        squeeze(old, small);
        int4 top = dir == VE_BOTTOM ? a.y + h - c : dir == VE_CENTER ? a.y + (h - c) / 2 : a.y;
        (void)HXscreen->setdest(window, 0);
        HXscreen->putimage(small, 0, 0, a.x, (int2)top, old->width, (uint2)c);
        HXscreen->cleardest();
        HXscreen->destroyimage(small);
    }
    switch (dir) {
    case VE_BOTTOM:
        NEWPIC(a.x, a.y + h - remembered, a.width, remembered - c, a.x, a.y + h - remembered);
        break;
    case VE_CENTER: {
        // The freed rows are split between top and bottom, and the extra row covers an odd
        // difference: 3 rows freed gives two bands of 2.
        int4 band = (remembered - c) / 2 + 1;
        int4 y1 = a.y + (h - remembered) / 2, y2 = a.y + (c + h) / 2;
        NEWPIC(a.x, y1, a.width, band, a.x, y1);
        NEWPIC(a.x, y2, a.width, band, a.x, y2);
        break;
    }
    default:
        NEWPIC(a.x, a.y + c, a.width, remembered - c, a.x, a.y + c);
        break;
    }
    progress.height = c;
    return true;
}

// The reverse of ve_shrink: the new picture grows from no rows to full height, over the old one
// that stays around it.
Boolean HXStack::ve_stretch(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration)
{
    if (elapsed == 0) {
        progress.height = 0;
        freebitmap(progress.a);
        progress.a = HXscreen->getimage(buffer, a.x, a.y, a.width, a.height, false);
        return false;
    }
    int4 h = a.height;
    int4 c = (int4)(elapsed * a.height / duration);
    Boolean drew = false;
    HXBitmap *full = progress.a;
    // No image can be made with 0 rows, and an unchanged height needs no drawing.
    if (c != 0 && c != progress.height && full != nullptr) {
        HXBitmap *small = HXscreen->createimage(full->depth, full->width, (uint2)c, false, 0,
                                                false, false);
        if (small != nullptr) {
            small->bits_per_pixel = full->bits_per_pixel;
            squeeze(full, small);
            int4 top = dir == VE_BOTTOM ? a.y + h - c
                                        : dir == VE_CENTER ? a.y + (h - c) / 2 : a.y;
            (void)HXscreen->setdest(window, 0);
            HXscreen->putimage(small, 0, 0, a.x, (int2)top, full->width, (uint2)c);
            HXscreen->cleardest();
            HXscreen->destroyimage(small);
            drew = true;
        }
        // Remembered even if the small image could not be made, so another try waits for the next
        // change in height.
        progress.height = c;
    }
    if (elapsed >= duration)
        freebitmap(progress.a);
    return drew;
}

// Opens all the blinds together, each from its top edge down; e is the number of rows uncovered in
// each blind.
Boolean HXStack::ve_venetian(const HXRectangle &a, uint1, uint4 elapsed, uint4 duration)
{
    uint4 e, last;
    if (!ve_advance(BLIND_HEIGHT, elapsed, duration, e, last))
        return false;
    uint4 d = e - last;
    // A strip that would run past the bottom is left to the closing copy in effectrect. With
    // height 100, last 10 and e 20, strips start at rows 10 and 74.
    for (int4 g = (int4)last; g <= (int4)a.height - (int4)d; g += BLIND_HEIGHT)
        NEWPIC(a.x, a.y + g, a.width, d, a.x, a.y + g);
    progress.last = e;
    return true;
}

// Uncovers the new picture in place behind a moving edge; nothing in the window is shifted. With
// VE_LEFT, width 100, last 10 and e 15, the strip is columns 85 to 89.
Boolean HXStack::ve_wipe(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration)
{
    uint4 e, last;
    if (!ve_advance(alongdir(a, dir), elapsed, duration, e, last))
        return false;
    uint4 d = e - last;
    int4 x = a.x, y = a.y, w = a.width, h = a.height;
    switch (dir) {
    case VE_LEFT:
        NEWPIC(x + w - e, y, d, h, x + w - e, y);
        break;
    case VE_RIGHT:
        NEWPIC(x + last, y, d, h, x + last, y);
        break;
    case VE_DOWN:
        NEWPIC(x, y + last, w, d, x, y + last);
        break;
    // Unlike push, reveal and scroll, the fallback here runs upwards from the bottom edge.
    default:
        NEWPIC(x, y + h - e, w, d, x, y + h - e);
        break;
    }
    progress.last = e;
    return true;
}

namespace {

// An outline of black and white dashes, 4 pixels each.
void dashedrect(const HXRectangle &r)
{
    // The last column and row inside the rectangle, so the outline does not spill over its size.
    int4 right = r.x + r.width - 1, bottom = r.y + r.height - 1;
    auto dashes = [](int4 x0, int4 y0, int4 length, bool across) {
        for (int4 i = 0; i < length; i += 4) {
            HXscreen->setforeground((i / 4) % 2 == 0 ? HXscreen->getblack()
                                                     : HXscreen->getwhite());
            // The last dash is cut to fit: a side of 10 gives dashes of 4, 4 and 2.
            uint2 n = (uint2)std::min<int4>(4, length - i);
            if (across)
                HXscreen->fillrect({(int2)(x0 + i), (int2)y0, n, 1});
            else
                HXscreen->fillrect({(int2)x0, (int2)(y0 + i), 1, n});
        }
    };
    dashes(r.x, r.y, r.width, true);
    dashes(r.x, bottom, r.width, true);
    dashes(r.x, r.y, r.height, false);
    dashes(right, r.y, r.height, false);
}

} // namespace

// Draws a trail of dashed outlines that grow from or shrink towards the last click, and shows the
// new picture only in the final call.
Boolean HXStack::ve_zoom(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration)
{
    int4 bw = std::max<int4>(a.width - 16, 0), bh = std::max<int4>(a.height - 16, 0);
    // The outlines are sized within the area less 8 pixels on each side.
    HXRectangle base = {(int2)(a.x + 8), (int2)(a.y + 8), (uint2)bw, (uint2)bh};
    if (elapsed == 0) {
        progress.drawn = 0;
        progress.width = progress.height = -1;
        if (progress.saved != nullptr)
            HXscreen->freepixmap(progress.saved);
        // Erasing an outline needs the pixels that were under it, so the window is copied before
        // the first one is drawn.
        progress.saved = HXscreen->createpixmap(rect.width, cardheight(), 0, false);
        if (progress.saved != nullptr)
            HXscreen->copyarea(window, progress.saved, 0, 0, 0, rect.width, cardheight(), 0, 0,
                               INK_COPY);
    }
    if (elapsed >= duration) {
        if (progress.saved != nullptr)
            HXscreen->freepixmap(progress.saved);
        HXscreen->setforeground(HXscreen->getwhite());
        NEWPIC(a.x, a.y, a.width, a.height, a.x, a.y);
        return true;
    }
    Boolean out = dir == VE_OUT || dir == VE_OPEN;
    // With bw 200 at 300 of 1000, 16 + 60 = 76 is rounded down to 64.
    auto grain = [](int4 v) { return v / ZOOM_GRAIN * ZOOM_GRAIN; };
    int4 w = out ? grain(16 + bw * (int4)elapsed / (int4)duration)
                 : grain(16 + bw - bw * (int4)elapsed / (int4)duration);
    int4 h = out ? grain(16 + bh * (int4)elapsed / (int4)duration)
                 : grain(16 + bh - bh * (int4)elapsed / (int4)duration);
    // A new outline waits until both width and height have changed since the last one.
    if (w == progress.width || h == progress.height)
        return false;
    progress.width = w;
    progress.height = h;
    // The click is held within base, so a click elsewhere zooms from the nearest edge.
    int4 dx = std::min<int4>(std::max<int4>(HXclicklocx - base.x, 0), bw);
    int4 dy = std::min<int4>(std::max<int4>(HXclicklocy - base.y, 0), bh);
    // Keeps the click at the same fraction of the outline as of base. With base.x 8, dx 50, bw 200
    // and w 100, left is 33, and the click at 58 is a quarter of the way across in both.
    int4 left = bw != 0 ? base.x + dx - dx * w / bw : base.x;
    int4 top = bh != 0 ? base.y + dy - dy * h / bh : base.y;
    HXRectangle r = {(int2)left, (int2)top, (uint2)std::max<int4>(w, 1),
                     (uint2)std::max<int4>(h, 1)};
    uint4 slot = progress.drawn % ZOOM_OUTLINES;
    if (progress.drawn >= ZOOM_OUTLINES - 1 && progress.saved != nullptr) {
        // Only five outlines show: the one drawn five steps ago goes.
        HXRectangle gone = progress.rings[(progress.drawn + 1) % ZOOM_OUTLINES];
        // Only the one pixel wide line is put back from the saved picture, so outlines lying
        // inside it are not wiped out.
        HXRectangle inner = {(int2)(gone.x + 1), (int2)(gone.y + 1),
                             (uint2)std::max<int4>(gone.width - 2, 0),
                             (uint2)std::max<int4>(gone.height - 2, 0)};
        HXRectangle parts[4];
        ringrects(gone, inner, parts);
        for (const HXRectangle &p : parts)
            if (p.width != 0 && p.height != 0)
                HXscreen->copyarea(progress.saved, window, 0, p.x, p.y, p.width, p.height, p.x,
                                   p.y, INK_COPY);
    }
    progress.rings[slot] = r;
    progress.drawn++;
    (void)HXscreen->setdest(window, 0);
    // Rounding starts from 16 more than the base size, so an outline can be larger than base; the
    // clip keeps it within the effect's area.
    HXscreen->setclip(a);
    dashedrect(r);
    HXscreen->cleardest();
    return true;
}
