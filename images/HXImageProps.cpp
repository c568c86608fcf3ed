// The image's properties: its own rows, then the control's.
#include <cstring>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "objects/HXObjectProps.h"
#include "stacks/HXStack.h"

namespace {

// Answers script reads and writes of an image's properties. HXImage::getprop and setprop hand a
// row table to HXObjectProps, with a fallback to HXControl for what the table does not cover. A
// row names its getter, its setter and a small number the handler may use, such as a colour entry.
// Setters turn the value into a string, check it, change the image and set the dirty mark in the
// Call, which setprop reads at the end to decide on a redraw. Setters that alter the colour table
// bring the stored form up to date with recompress before the change and call reopen after it.
typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

// An array has no single string, so it counts as an empty value; for the file name that means
// clearing it, for the pixel planes it means no change.
HXString valueof(Call &c)
{
    return c.ep.getformat() == VF_ARRAY ? HXString() : c.ep.getsvalue();
}

// Adds the error with the offending text and returns ES_ERROR, so a setter can reject a value in
// one return statement.
Exec_stat fail(Exec_errors code, const HXString &text)
{
    HXeerror->add(code, 0, 0, text);
    return ES_ERROR;
}

// Bytes as the value, or the catchable error of a value past the limit.
Exec_stat setbytes(Call &c, const void *bytes, size_t n)
{
    // The length is tested at full width, before the cast to uint4 below could cut it.
    if (!HXU_checklength(n))
        return ES_ERROR;
    if (!c.ep.copysvalue((const char *)bytes, (uint4)n)) {
        HXeerror->add(EE_VALUE_TOOLONG, 0, 0);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// Hot spots count from 1, so 0 and negative values become 1. With a width of 32, 500 becomes 32. A
// most of 0, an image without a known size, sets no upper limit.
uint2 clamphot(int2 v, uint2 most)
{
    if (v < 1)
        v = 1;
    return (uint2)(v > (int2)most && most > 0 ? most : v);
}

// The default also takes a kind of 0, so an image with no recognised data reports "rle" too.
const char *kindname(uint4 kind)
{
    switch (kind) {
    case HXI_GIF:
        return "gif";
    case HXI_JPEG:
        return "jpeg";
    case HXI_PNG:
        return "png";
    case HXI_PICT:
        return "pict";
    default:
        return "rle";
    }
}

// The length is passed because a prefix may hold NUL bytes, and the size is compared first so that
// memcmp stays within the vector.
bool startswith(const std::vector<uint1> &b, const char *s, size_t n)
{
    return b.size() >= n && memcmp(b.data(), s, n) == 0;
}

} // namespace

// The handlers are static and take the object as a parameter, so the table can hold plain function
// pointers. Deriving from HXObjectProps lets rows name shared handlers such as getpixel, getcolor
// and setflagrow directly.
struct HXImageProps : HXObjectProps {
    static const Row rows[];

    // The cast is unchecked. It holds because the table is passed along with an HXImage, by
    // getprop and setprop below.
    static HXImage *img(HXObject *o) { return static_cast<HXImage *>(o); }

    static Exec_stat getpaintcompression(HXObject *o, const Row &, Call &c)
    {
        c.ep.setsvalue(HXString(kindname(img(o)->getcompression())));
        return ES_NORMAL;
    }

    // The colour table, by entry.
    static Exec_stat setpixelentry(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        uint2 n = (uint2)row.bit;
        // The row's number is the entry to change. An image with 2 colours has entries 0 and 1, so
        // setting entry 4 succeeds and changes nothing, which keeps the index inside the array.
        if (n >= i->ncolors)
            return ES_NORMAL;
        uint4 pixel;
        if (!HXU_stoui4(value, pixel))
            return fail(EE_OBJECT_PIXELNAN, value);
        // The stored form is brought up to date while the old entry is still in place; reopen
        // follows once the new one is set.
        i->recompress();
        i->colors[n].pixel = pixel;
        // Without a screen to ask, the pixel number alone changes and the rest of the entry stays
        // as it was.
        if (HXscreen != nullptr)
            HXscreen->querycolor(i->colors[n], true);
        i->reopen();
        c.dirty = true;
        return ES_NORMAL;
    }
    static Exec_stat setcolorentry(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        uint2 n = (uint2)row.bit;
        if (n >= i->ncolors)
            return ES_NORMAL;
        // Parsing works on a copy and a local name, so a colour that cannot be parsed leaves the
        // entry and its name untouched.
        HXColor color = i->colors[n];
        char *name = nullptr;
        if (HXscreen == nullptr || !HXscreen->parsecolor(value, &color, &name))
            return fail(EE_OBJECT_BADCOLOR, value);
        i->recompress();
        // The image owns the name strings. The new one replaces the old even when it is null, and
        // getcolortable then falls back to the numbers.
        delete[] i->colornames[n];
        i->colornames[n] = name;
        color.flags = HX_DO_RGB;
        i->colors[n] = color;
        i->reopen();
        c.dirty = true;
        return ES_NORMAL;
    }
    // Builds one line per entry, the colour's name if it has one, otherwise its red, green and
    // blue.
    static Exec_stat getcolortable(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        c.ep.clear();
        for (uint2 n = 0; n < i->ncolors; n++) {
            const HXColor &k = i->colors[n];
            char line[32];
            const char *text = i->colornames[n];
            if (text == nullptr) {
                // Channels are 16 bits wide and the text shows the high 8: 65535, 32768, 0 becomes
                // "255,128,0".
                snprintf(line, sizeof line, "%d,%d,%d", k.red >> 8, k.green >> 8, k.blue >> 8);
                text = line;
            }
            if (!c.ep.concat(HXString(text), EC_RETURN, n == 0))
                return fail(EE_VALUE_TOOLONG, HXString());
        }
        return ES_NORMAL;
    }
    static Exec_stat setcolortable(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        uint2 n = i->ncolors;
        if (n == 0)
            return ES_NORMAL;
        // The whole list is parsed into copies that start from the present colours, so one bad
        // line rejects the list without changing part of the table.
        std::vector<HXColor> cells(i->colors, i->colors + n);
        std::vector<char *> names(n, nullptr);
        if (HXscreen == nullptr || !HXscreen->parsecolors(value, cells.data(), names.data(), n)) {
            // The parse may have allocated some names before it failed. They still belong to this
            // function, so they are freed here.
            for (char *s : names)
                delete[] s;
            return fail(EE_OBJECT_BADCOLORS, value);
        }
        i->recompress();
        // Ownership of each name passes from the vector to the image, so the names must not be
        // freed after this loop.
        for (uint2 k = 0; k < n; k++) {
            delete[] i->colornames[k];
            i->colornames[k] = names[k];
            // An empty line keeps the entry's colour.
            if (cells[k].flags != 0)
                i->colors[k] = cells[k];
            i->colors[k].flags = HX_DO_RGB;
        }
        i->reopen();
        c.dirty = true;
        return ES_NORMAL;
    }

    // Changes the id of an open image. The new id must be a number and must not belong to another
    // control of the stack; the present id is accepted without any work or message.
    static Exec_stat setid(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        if (i->opened == 0)
            return fail(EE_IMAGE_NOTOPEN, value);
        uint4 id;
        if (!HXU_stoui4(value, id))
            return fail(EE_IMAGE_IDNAN, value);
        uint4 old = i->obj_id;
        if (id == old)
            return ES_NORMAL;
        HXStack *stack = i->getstack();
        if (stack != nullptr && stack->getcontrolid(CT_CONTROL, id) != nullptr)
            return fail(EE_IMAGE_IDUSED, value);
        // The current card refers to its controls by id, so it is told of the old and new id
        // before the image takes the new one. The message comes last and carries both.
        HXCard *card = stack != nullptr ? stack->getcurcard() : nullptr;
        if (card != nullptr)
            card->resetid(old, id);
        i->obj_id = id;
        (void)i->message(HXidchangedstring, (int4)old, (int4)id);
        return ES_NORMAL;
    }

    static Exec_stat getfilename(HXObject *o, const Row &, Call &c)
    {
        const char *f = img(o)->filename;
        c.ep.setsvalue(HXString(f != nullptr ? f : ""));
        return ES_NORMAL;
    }
    static Exec_stat setfilename(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        // Lengths are compared before the bytes because the value may hold NULs. Setting the name
        // already in use returns here, without loading the file again.
        if (i->filename != nullptr && value.getlength() == strlen(i->filename)
            && memcmp(value.getstring(), i->filename, value.getlength()) == 0)
            return ES_NORMAL;
        delete[] i->filename;
        i->filename = nullptr;
        // The name is kept as a C string, which a NUL inside would cut short, so such a value is
        // handled like an empty one: the image has no file name and is no longer marked as coming
        // from a file. The raw data is dropped only when a new file takes its place.
        if (value.getlength() != 0 && memchr(value.getstring(), '\0', value.getlength()) == nullptr) {
            i->filename = value.clone();
            i->setflag(true, HXI_FROM_FILE);
            i->freeraw();
        } else
            i->setflag(false, HXI_FROM_FILE);
        i->reopen();
        // The frame and its size exist only after a successful decode. With the location locked
        // the rectangle is left alone.
        if (i->decode() && !i->getflag(HXI_LOCK_LOC)) {
            HXImageFrame *f = i->frame();
            // The old rectangle is kept to tell whether the size changed and to cover both areas
            // in the redraw. Going from 40 by 30 to 100 by 80 takes this path; a file of the same
            // size does not.
            HXRectangle old = i->rect;
            i->rect.width = f->image->width;
            i->rect.height = f->image->height;
            if (i->rect.width != old.width || i->rect.height != old.height) {
                // The reopen showed the pixels at the old size: they are made again at
                // the file's. The enclosing group fits the new size, or the stack draws
                // the old and the new rectangle again, what lay under the old one too.
                i->pmstale = true;
                if (!i->resizeparent() && i->opened != 0 && i->getflag(OF_VISIBLE))
                    i->redrawme(HXU_union_rect(old, i->rect), true);
            }
        }
        c.dirty = true;
        return ES_NORMAL;
    }

    static Exec_stat getsize(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        // The sum is taken over the stored blocks, so edits not yet in them have to be folded in
        // first. The mask data is kept apart and is not counted.
        i->recompress();
        uint4 total = 0;
        for (const auto &b : i->stored.blocks)
            total += (uint4)b.size();
        c.ep.setnvalue(total);
        return ES_NORMAL;
    }

    static Exec_stat getangle(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(img(o)->angle);
        return ES_NORMAL;
    }
    // Brings the angle into 0 to 359 and lets rotate remake the image.
    static Exec_stat setangle(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        int2 a;
        if (!HXU_stoi2(value, a))
            return fail(EE_PROPERTY_BADDASHES, value);
        // Widened so that adding 360 cannot overflow: -450 goes to -90, then 270. An angle of 725
        // skips the loop and the remainder gives 5.
        int4 v = a;
        while (v < 0)
            v += 360;
        uint2 previous = i->angle;
        // The new angle has to be in the member before rotate runs, since rotate is passed only
        // the previous one.
        i->angle = (uint2)(v % 360);
        // A turn too large to hold is refused, and the image keeps its angle.
        if (!i->rotate(previous)) {
            i->angle = previous;
            return fail(EE_PROPERTY_BADDASHES, value);
        }
        // HXImage::save and load use this flag to decide whether the record holds an angle, so it
        // must follow the value.
        i->setflag(i->angle != 0, IF_ANGLE);
        return ES_NORMAL;
    }

    static Exec_stat gethotspot(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        if (row.which == P_X_HOT)
            c.ep.setnvalue(i->xhot);
        else if (row.which == P_Y_HOT)
            c.ep.setnvalue(i->yhot);
        else {
            // The longest pair, "-32768,-32768", takes 13 characters and the NUL, so 16 is enough.
            char text[16];
            snprintf(text, sizeof text, "%d,%d", i->xhot, i->yhot);
            (void)c.ep.copysvalue(text, (uint4)strlen(text));
        }
        return ES_NORMAL;
    }
    static Exec_stat sethotspot(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        // Both coordinates start from the present hot spot, so a property for one axis keeps the
        // other.
        int2 x = i->xhot, y = i->yhot;
        if (row.which == P_X_HOT) {
            if (!HXU_stoi2(value, x))
                return fail(EE_IMAGE_BADXHOT, value);
        } else if (row.which == P_Y_HOT) {
            if (!HXU_stoi2(value, y))
                return fail(EE_IMAGE_BADYHOT, value);
        } else if (!HXU_stoi2x2(value, x, y))
            return fail(EE_IMAGE_BADHOTSPOT, value);
        // Both axes are clamped whichever was set. If the image has become 16 wide and the old x
        // was 20, setting y alone also moves x to 16.
        i->xhot = (int2)clamphot(x, i->pixwidth);
        i->yhot = (int2)clamphot(y, i->pixheight);
        return ES_NORMAL;
    }

    // Gives the screen's number for the image or mask pixmap, or empty when there is no pixmap or
    // no screen.
    static Exec_stat getpixmapid(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        drawable *d = row.which == P_IMAGE_PIXMAP_ID ? i->getimagepm() : i->getmaskpm();
        if (d == nullptr || HXscreen == nullptr)
            c.ep.clear();
        else
            c.ep.setnvalue(HXscreen->dtouint4(d));
        return ES_NORMAL;
    }
    // A number from a script names a pixmap only through the screen's handle table.
    static Exec_stat setpixmapid(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        bool image = row.which == P_IMAGE_PIXMAP_ID;
        // The given bits mark pixmaps that came from a script. The image uses those but does not
        // free them; pixmaps it made itself it does free.
        uint4 given = image ? IS_GIVEN_IMAGE : IS_GIVEN_MASK;
        if (value.getlength() == 0) {
            // A given pixmap is dropped without being freed. Giving up the image drops a given
            // mask as well, and the stale mark has the image's own pixmaps made again.
            if (i->getstate(given)) {
                (image ? i->imagepm : i->maskpm) = nullptr;
                if (image && i->getstate(IS_GIVEN_MASK))
                    i->maskpm = nullptr;
                i->setstate(false, image ? (IS_GIVEN_IMAGE | IS_GIVEN_MASK) : IS_GIVEN_MASK);
                i->pmstale = true;
            }
            c.dirty = true;
            return ES_NORMAL;
        }
        uint4 id;
        drawable *d = nullptr;
        uint2 w, h, depth;
        // The tests run left to right, each relying on the one before: the number must parse, be
        // nonzero and name a known pixmap before its geometry is asked for. An image must have the
        // screen's depth, a mask a depth of 1.
        if (!HXU_stoui4(value, id) || id == 0 || HXscreen == nullptr
            || !HXscreen->uint4topixmap(id, d) || d == nullptr
            || !HXscreen->getpixmapgeometry(d, w, h, depth)
            || depth != (image ? HXscreen->getdepth() : 1))
            return fail(EE_IMAGE_BADPIXMAP, value);
        if (image) {
            // The image's own pixmap is freed before its pointer is overwritten, or it would leak.
            // One given earlier is only replaced.
            if (!i->getstate(IS_GIVEN_IMAGE) && HXscreen != nullptr)
                HXscreen->freepixmap(i->imagepm);
            // The rectangle and the pixel size both take the pixmap's size. A mask changes
            // neither.
            HXRectangle r = i->rect;
            r.width = w;
            r.height = h;
            i->rect = r;
            i->pixwidth = w;
            i->pixheight = h;
            i->imagepm = d;
        } else {
            if (!i->getstate(IS_GIVEN_MASK) && HXscreen != nullptr)
                HXscreen->freepixmap(i->maskpm);
            i->maskpm = d;
        }
        i->setstate(true, given);
        c.dirty = true;
        return ES_NORMAL;
    }

    // The planes a script reads and writes, a byte or four per pixel of the rectangle.
    static Exec_stat getimagedata(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        uint2 w = i->rect.width, h = i->rect.height;
        std::vector<uint1> bytes;
        // The product is taken in 64 bits and tested before anything is allocated: 65535 by 65535
        // at four bytes a pixel does not fit in 32 bits.
        if ((uint64_t)w * h > HXI_MAX_PIXELS)
            return fail(EE_VALUE_TOOLONG, HXString());
        if (!HXU_checklength((uint64_t)w * h * 4))
            return ES_ERROR;
        // The result has the rectangle's size whatever the size of the pixels. With a rectangle of
        // 100 by 80 and pixels of 40 by 30, the part beyond them stays zero.
        bytes.assign((size_t)w * h * 4, 0);
        HXBitmap *shown = i->shownpixels();
        if (shown != nullptr) {
            HXBitmap *mask = i->shownmask();
            // The mask is applied to the bitmap from shownpixels, which is freed below, before its
            // colours are copied out.
            if (mask != nullptr)
                HXImagedata::hidemasked(shown, mask);
            HXI_freebitmap(mask);
            for (uint2 y = 0; y < h && y < shown->height; y++) {
                const uint4 *row = HXI_row32(shown, y);
                uint1 *out = &bytes[(size_t)y * w * 4];
                for (uint2 x = 0; x < w && x < shown->width; x++) {
                    // The first byte of each four stays 0, and red, green and blue follow:
                    // 0x00FF8000 comes out as 0, 255, 128, 0.
                    out[4 * x + 1] = (uint1)(row[x] >> 16);
                    out[4 * x + 2] = (uint1)(row[x] >> 8);
                    out[4 * x + 3] = (uint1)row[x];
                }
            }
            HXI_freebitmap(shown);
        }
        return setbytes(c, bytes.data(), bytes.size());
    }
    // Serves both the alpha and the mask property, one byte per pixel of the rectangle. Alpha
    // gives its own levels, a mask gives 0 or 255.
    static Exec_stat getplane(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        uint2 w = i->rect.width, h = i->rect.height;
        if ((uint64_t)w * h > HXI_MAX_PIXELS)
            return fail(EE_VALUE_TOOLONG, HXString());
        if (!HXU_checklength((uint64_t)w * h))
            return ES_ERROR;
        // With neither alpha nor mask the plane stays at 255, fully shown.
        std::vector<uint1> bytes((size_t)w * h, 255);
        // Asking for alpha on an image that has none falls back to its mask, so a script still
        // gets a usable plane. Pixels outside the bitmap read as 0.
        HXBitmap *alpha = row.which == P_ALPHA_DATA ? i->shownalpha() : nullptr;
        HXBitmap *mask = alpha == nullptr ? i->shownmask() : nullptr;
        for (uint2 y = 0; y < h; y++)
            for (uint2 x = 0; x < w; x++) {
                uint1 &b = bytes[(size_t)y * w + x];
                if (alpha != nullptr)
                    b = x < alpha->width && y < alpha->height ? HXI_row(alpha, y)[x] : 0;
                else if (mask != nullptr)
                    b = x < mask->width && y < mask->height && HXI_getbit(mask, x, y) ? 255 : 0;
            }
        HXI_freebitmap(alpha);
        HXI_freebitmap(mask);
        return setbytes(c, bytes.data(), bytes.size());
    }
    static Exec_stat setimagedata(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        uint2 w = i->rect.width, h = i->rect.height;
        if (value.getlength() == 0 || h == 0 || w == 0)
            return ES_NORMAL;
        // The value is split evenly over the rows, and a row is capped at the rectangle's width.
        // For 10 by 4 pixels, 100 bytes make rows of 25, of which 6 whole pixels are used; 200
        // bytes would make 50, and the cap gives 40.
        uint4 rowbytes = std::min(value.getlength() / h, (uint4)w * 4);
        HXBitmap *b = HXI_newbitmap(32, w, h);
        if (b == nullptr)
            return fail(EE_VALUE_TOOLONG, HXString());
        const uint1 *s = (const uint1 *)value.getstring();
        for (uint2 y = 0; y < h; y++) {
            uint4 *out = HXI_row32(b, y);
            const uint1 *in = s + (size_t)y * rowbytes;
            // The condition admits whole pixels only, so a row length that is not a multiple of
            // four is not read past its end. The first byte of each pixel is ignored.
            for (uint4 x = 0; x + 4 <= rowbytes; x += 4)
                out[x / 4] = (uint4)in[x + 1] << 16 | (uint4)in[x + 2] << 8 | in[x + 3];
        }
        // New colours keep the present mask and alpha. All three bitmaps are handed to setpixels
        // and are not used or freed here afterwards.
        HXBitmap *mask = i->shownmask();
        HXBitmap *alpha = i->shownalpha();
        if (!i->setpixels(b, mask, alpha))
            return fail(EE_VALUE_TOOLONG, HXString());
        i->reopen();
        c.dirty = true;
        return ES_NORMAL;
    }
    // Replaces the mask or the alpha from one byte per pixel, split into rows as in setimagedata,
    // and keeps the colours.
    static Exec_stat setplane(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        uint2 w = i->rect.width, h = i->rect.height;
        if (value.getlength() == 0 || h == 0 || w == 0)
            return ES_NORMAL;
        uint4 rowbytes = std::min(value.getlength() / h, (uint4)w);
        // An image with no pixels yet gets a new bitmap, so that a plane can be set before any
        // colours are.
        HXBitmap *pixels = i->shownpixels();
        if (pixels == nullptr)
            pixels = HXI_newbitmap(32, w, h);
        bool alphaplane = row.which == P_ALPHA_DATA;
        // Alpha keeps the full byte, a mask one bit. Any nonzero mask byte sets the bit, so a 1
        // written reads back as 255.
        HXBitmap *plane = HXI_newbitmap(alphaplane ? 8 : 1, w, h);
        if (pixels == nullptr || plane == nullptr) {
            HXI_freebitmap(pixels);
            HXI_freebitmap(plane);
            return fail(EE_VALUE_TOOLONG, HXString());
        }
        const uint1 *s = (const uint1 *)value.getstring();
        for (uint2 y = 0; y < h; y++) {
            const uint1 *in = s + (size_t)y * rowbytes;
            for (uint4 x = 0; x < rowbytes; x++) {
                if (alphaplane)
                    HXI_row(plane, y)[x] = in[x];
                else if (in[x] != 0)
                    HXI_setbit(plane, (uint2)x, y, true);
            }
        }
        // The plane that was not set is fetched again and passed along, so setting alpha keeps the
        // mask and setting the mask keeps the alpha.
        HXBitmap *mask = alphaplane ? i->shownmask() : plane;
        HXBitmap *alpha = alphaplane ? plane : i->shownalpha();
        if (!i->setpixels(pixels, mask, alpha))
            return fail(EE_VALUE_TOOLONG, HXString());
        i->reopen();
        c.dirty = true;
        return ES_NORMAL;
    }

    // A flag that changes how the pixels are made from the stored form.
    static Exec_stat setdecodeflag(HXObject *o, const Row &row, Call &c)
    {
        // The pixels are made again only if the flag really changed; setting it to its present
        // value costs nothing.
        Boolean changed;
        if (!setbit(o, row, c, changed))
            return ES_ERROR;
        if (changed) {
            img(o)->recompress();
            img(o)->reopen();
        }
        return ES_NORMAL;
    }

    static Exec_stat getmagnify(HXObject *o, const Row &, Call &c)
    {
        c.ep.setsvalue(HXU_btos(img(o)->getstate(IS_MAGNIFY)));
        return ES_NORMAL;
    }
    static Exec_stat setmagnify(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        Boolean on;
        if (!HXU_stob(value, on))
            return fail(EE_OBJECT_NAB, value);
        // Acts only on a change of state, so turning magnification on twice does not restart it.
        // It starts at the middle of the rectangle.
        if (on && !i->getstate(IS_MAGNIFY))
            i->startmag((int2)(i->rect.width / 2), (int2)(i->rect.height / 2));
        else if (!on && i->getstate(IS_MAGNIFY))
            i->endmag(true);
        return ES_NORMAL;
    }

    static Exec_stat getframe(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        // The frame list is filled by decoding, so decode comes before the count. The current
        // frame is counted from 0 inside and from 1 in scripts.
        if (row.which == P_FRAME_COUNT) {
            (void)i->decode();
            c.ep.setnvalue((uint4)i->stored.frames.size());
        } else
            c.ep.setnvalue((int4)i->currentframe + 1);
        return ES_NORMAL;
    }
    static Exec_stat setcurrentframe(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        uint2 v;
        if (!HXU_stoui2(value, v))
            return fail(EE_OBJECT_NAN, value);
        (void)i->decode();
        // Back from the script's count to the inner one: 3 selects the frame at index 2.
        i->resetframe((int2)(v - 1));
        return ES_NORMAL;
    }
    static Exec_stat getrepeatcount(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(img(o)->repeatcount);
        return ES_NORMAL;
    }
    // Sets the number of repeats and the number still to run, and starts an open animation moving
    // unless the count is 0.
    static Exec_stat setrepeatcount(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        int2 v;
        if (!HXU_stoi2(value, v))
            return fail(EE_OBJECT_NAN, value);
        // The flag tells HXImage::save and load that a count may be in the record. A negative
        // count clears it.
        i->setflag(v >= 0, HXI_REPEAT_SET);
        i->repeatcount = i->repeatsleft = v;
        if (i->opened != 0 && i->stored.frames.size() > 1 && v != 0) {
            // Moves on one frame and wraps at the end: with 5 frames, index 4 gives 5 % 5, the
            // first frame. The timer then carries on from there.
            i->resetframe((int2)((i->currentframe + 1) % (int2)i->stored.frames.size()));
            i->setframetimer();
        }
        return ES_NORMAL;
    }

    static Exec_stat getblendlevel(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(img(o)->blendlevel);
        return ES_NORMAL;
    }
    static Exec_stat setblendlevel(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        uint2 v;
        if (!HXU_stoui2(value, v))
            return fail(EE_OBJECT_NAN, value);
        // The cap at 100 also keeps the level within seven bits, which HXImage::save needs when it
        // packs the level into the ink byte beside the high bit. Setting a level switches the ink
        // to blending as well.
        i->blendlevel = v > 100 ? (uint2)100 : v;
        i->ink = HX_BLEND_INK;
        c.dirty = true;
        return ES_NORMAL;
    }

    static Exec_stat getformatted(HXObject *o, const Row &row, Call &c)
    {
        HXImage *i = img(o);
        // Decoding is what finds the size of stored data. A given pixmap already supplied its size
        // in setpixmapid, so no decode is needed.
        if (!i->getstate(IS_GIVEN_IMAGE))
            (void)i->decode();
        c.ep.setnvalue(row.which == P_FORMATTED_WIDTH ? i->pixwidth : i->pixheight);
        return ES_NORMAL;
    }

    // Returns the first stored block as raw bytes, after folding in any edits. An image that keeps
    // one block per colour gives only the first of them.
    static Exec_stat gettext(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        i->recompress();
        if (i->stored.blocks.empty())
            c.ep.clear();
        else
            return setbytes(c, i->stored.blocks[0].data(), i->stored.blocks[0].size());
        return ES_NORMAL;
    }
    // Replaces the image's content with raw bytes and tells their format from the leading bytes.
    // An empty value leaves the image without data.
    static Exec_stat settext(HXObject *o, const Row &, Call &c)
    {
        HXImage *i = img(o);
        HXString value = valueof(c);
        i->freeraw();
        delete[] i->filename;
        i->filename = nullptr;
        // The old kind is cleared first because the new one is ORed in below; two kinds left
        // together would name no format.
        i->flags &= ~(HXI_FROM_FILE | HXI_KIND | HXI_TRUE_COLOR);
        if (value.getlength() != 0) {
            std::vector<uint1> b((const uint1 *)value.getstring(),
                                 (const uint1 *)value.getstring() + value.getlength());
            uint4 kind = 0;
            // A value that is too short or not recognised is still stored, with a kind of 0.
            if (b.size() > 4) {
                if (startswith(b, "GIF8", 4))
                    kind = HXI_GIF;
                else if (startswith(b, "\x89PNG", 4))
                    kind = HXI_PNG;
                else if (startswith(b, "\xFF\xD8", 2))
                    kind = HXI_JPEG;
                else {
                    // Each test reads only bytes the value holds.
                    if (b.size() > 512 && startswith(b, "\0\0\0\0\0\0\0\0", 8))
                        b.erase(b.begin(), b.begin() + 512);
                    // A PICT file may begin with 512 bytes of header, removed above, so these
                    // offsets count from the picture itself: a size word, four words of bounds,
                    // then the version.
                    if (b.size() >= 14 && b[10] == 0x00 && b[11] == 0x11 && b[12] == 0x02
                        && b[13] == 0xFF) {
                        kind = HXI_PICT;
                        if (!i->getflag(OF_LOCK_LOCATION)) {
                            // The bounds are big-endian signed words in the order top, left,
                            // bottom, right. Bytes 00 00 00 00 00 64 00 C8 give bottom 100 and
                            // right 200, so the image becomes 200 wide and 100 high.
                            int4 top = (int2)(b[2] << 8 | b[3]), left = (int2)(b[4] << 8 | b[5]);
                            int4 bottom = (int2)(b[6] << 8 | b[7]), right = (int2)(b[8] << 8 | b[9]);
                            HXRectangle r = i->rect;
                            r.width = (uint2)(right - left);
                            r.height = (uint2)(bottom - top);
                            i->rect = r;
                            i->pixwidth = r.width;
                            i->pixheight = r.height;
                        }
                    }
                }
            }
            i->flags |= kind;
            i->stored.blocks.push_back(std::move(b));
        }
        i->reopen();
        c.dirty = true;
        return ES_NORMAL;
    }
};

// A row with its own handlers. A null setter marks a property that has no way to be written
// through this table.
#define OWN(which, bit, get, set) {which, HXObjectProps::PK_OWN, bit, get, set}
#define FLAGROW(which, bit, set) {which, HXObjectProps::PK_FLAG, bit, HXObjectProps::getflagrow, set}
#define IGNORED(which) {which, HXObjectProps::PK_OWN, 0, nullptr, HXObjectProps::setnothing}

// The number in a colour row is the index into the colour table, so a pixel row and a colour row
// with the same number address the same entry. Rows that share a handler are told apart by their
// property, as with the three hot spot rows. In a flag row the number is the flag itself.
const Row HXImageProps::rows[] = {
    OWN(P_PAINT_COMPRESSION, 0, getpaintcompression, nullptr),
    OWN(P_FORE_PIXEL, 0, getpixel, setpixelentry),
    OWN(P_BACK_PIXEL, 1, getpixel, setpixelentry),
    OWN(P_HILITE_PIXEL, 2, getpixel, setpixelentry),
    OWN(P_FOURTH_PIXEL, 3, getpixel, setpixelentry),
    OWN(P_TOP_PIXEL, 4, getpixel, setpixelentry),
    OWN(P_BOTTOM_PIXEL, 5, getpixel, setpixelentry),
    OWN(P_SHADOW_PIXEL, 6, getpixel, setpixelentry),
    OWN(P_FOCUS_PIXEL, 7, getpixel, setpixelentry),
    OWN(P_FORE_COLOR, 0, getcolor, setcolorentry),
    OWN(P_BACK_COLOR, 1, getcolor, setcolorentry),
    OWN(P_HILITE_COLOR, 2, getcolor, setcolorentry),
    OWN(P_BORDER_COLOR, 3, getcolor, setcolorentry),
    OWN(P_TOP_COLOR, 4, getcolor, setcolorentry),
    OWN(P_BOTTOM_COLOR, 5, getcolor, setcolorentry),
    OWN(P_SHADOW_COLOR, 6, getcolor, setcolorentry),
    OWN(P_FOCUS_COLOR, 7, getcolor, setcolorentry),
    OWN(P_COLORS, 0, getcolortable, setcolortable),
    IGNORED(P_FORE_PATTERN),
    IGNORED(P_BACK_PATTERN),
    IGNORED(P_HILITE_PATTERN),
    IGNORED(P_BORDER_PATTERN),
    IGNORED(P_TOP_PATTERN),
    IGNORED(P_BOTTOM_PATTERN),
    IGNORED(P_SHADOW_PATTERN),
    IGNORED(P_FOCUS_PATTERN),
    IGNORED(P_PATTERNS),
    IGNORED(P_BRUSH_PATTERN),
    IGNORED(P_PEN_PATTERN),
    OWN(P_ID, 0, getnames, setid),
    OWN(P_FILE_NAME, 0, getfilename, setfilename),
    FLAGROW(P_ALWAYS_BUFFER, IF_ALWAYS_BUFFER, setflagrow),
    OWN(P_SIZE, 0, getsize, nullptr),
    OWN(P_ANGLE, 0, getangle, setangle),
    OWN(P_MAGNIFY, 0, getmagnify, setmagnify),
    OWN(P_HOT_SPOT, 0, gethotspot, sethotspot),
    OWN(P_X_HOT, 0, gethotspot, sethotspot),
    OWN(P_Y_HOT, 0, gethotspot, sethotspot),
    OWN(P_IMAGE_PIXMAP_ID, 0, getpixmapid, setpixmapid),
    OWN(P_MASK_PIXMAP_ID, 0, getpixmapid, setpixmapid),
    OWN(P_ALPHA_DATA, 0, getplane, setplane),
    OWN(P_IMAGE_DATA, 0, getimagedata, setimagedata),
    OWN(P_MASK_DATA, 0, getplane, setplane),
    FLAGROW(P_DONT_DITHER, HXI_DONT_DITHER, setdecodeflag),
    OWN(P_CURRENT_FRAME, 0, getframe, setcurrentframe),
    OWN(P_FRAME_COUNT, 0, getframe, nullptr),
    OWN(P_REPEAT_COUNT, 0, getrepeatcount, setrepeatcount),
    FLAGROW(P_PALINDROME_FRAMES, HXI_PALINDROME, setflagrow),
    FLAGROW(P_CONSTANT_MASK, HXI_CONSTANT_MASK, setdecodeflag),
    OWN(P_BLEND_LEVEL, 0, getblendlevel, setblendlevel),
    OWN(P_FORMATTED_WIDTH, 0, getformatted, nullptr),
    OWN(P_FORMATTED_HEIGHT, 0, getformatted, nullptr),
    OWN(P_TEXT, 0, gettext, settext),
};

Exec_stat HXImage::getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                           Boolean effective)
{
    // Wraps the control's lookup so the shared code can turn to it when the table has no answer.
    auto base = [&] { return HXControl::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXImageProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXImage::setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                           const HXString &index, Boolean effective)
{
    // The closing lambda reads this same Call after the setter has run, so a dirty mark set by a
    // handler reaches the redraw.
    Call c = {parid, ep, pname, index, effective, false, false, {}};
    // Visibility goes through the control, but the image has to follow it with its pixmaps and its
    // animation. Other properties pass straight on.
    auto base = [&] {
        if (which != P_VISIBLE && which != P_INVISIBLE)
            return HXControl::setprop(parid, which, ep, pname, index, effective);
        // Noted before the control changes the flag, so that a real change from hidden to shown
        // can be told from setting the same state again.
        Boolean was = getflag(OF_VISIBLE);
        Exec_stat stat = HXControl::setprop(parid, which, ep, pname, index, effective);
        if (stat != ES_NORMAL)
            return stat;
        // A hidden image gives up its pixmaps to save memory, unless buffering is on for every
        // image or for this one.
        if (!getflag(OF_VISIBLE) && !HXbufferimages && !getflag(IF_ALWAYS_BUFFER))
            freepms();
        // Only an animation that has just become visible needs its timer set again.
        if (getflag(OF_VISIBLE) && !was && stored.frames.size() > 1)
            setframetimer();
        return stat;
    };
    return HXObjectProps::set(this, HXImageProps::rows, which, c, base, [&] {
        // Runs with the rectangle as the setter left it. A closed or hidden image has nothing on
        // screen to draw.
        if (c.dirty && opened != 0 && getflag(OF_VISIBLE))
            redrawme(rect, false);
    });
}
