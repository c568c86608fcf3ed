// The screen's colours: pixel values for colours on palette screens (8 bits or fewer) and
// direct-colour screens, and the palette with its use counts.
//
// On a palette screen the table of HXUIDC (colors, allocs) holds what the engine believes
// each entry is and how many users it has; palette holds what the entries show. Pixmaps of
// 8 bits share the palette: a change of an entry shows in all of them.
#include <algorithm>

#include "foundation/HXGlobals.h"
#include "screen/HXScreenDC.h"

namespace {

// matchcolor leaves this in color.pixel when it finds no entry. freecolor returns at once on it,
// so a colour that was never matched can be passed there without changing a count.
constexpr uint4 NO_PIXEL = 0xFFFFFFFF;

HXRGB rgbof(const HXColor &c)
{
    return HXRGB_make(c.red >> 8, c.green >> 8, c.blue >> 8);
}

void setcomponents(HXColor &c, HXRGB v)
{
    // Multiplying by 257 puts the byte in both halves: 0x80 becomes 0x8080 and 255 becomes 65535.
    // The shift by 8 in rgbof gets the same byte back.
    c.red = (uint2)(HXRGB_red(v) * 257);
    c.green = (uint2)(HXRGB_green(v) * 257);
    c.blue = (uint2)(HXRGB_blue(v) * 257);
}

// An n-bit component value widened to 16 bits by repeating its bits.
uint2 widen(uint4 v, uint2 bits)
{
    if (bits == 0)
        return 0;
    // The value is first brought to 8 bits, then doubled to 16. With 5 bits, 16 gives 16 << 3 | 16
    // >> 2 = 132, and 31 gives 255, so full intensity stays full.
    uint4 v8;
    if (bits >= 8)
        v8 = v >> (bits - 8);
    else if (bits * 2 >= 8)
        v8 = v << (8 - bits) | v >> (2 * bits - 8);
    else
        v8 = v << (8 - bits);
    v8 &= 255;
    return (uint2)(v8 * 257);
}

} // namespace

uint2 HXScreenDC::getusecount(uint4 index) const
{
    // An index outside the table reads as 0 users, just like a free entry.
    return allocs != nullptr && index < (uint4)ncolors ? allocs[index] : 0;
}

// The pixmaps of 8 bits or fewer show the palette's new colours.
static void syncpalette(HXHandletable &drawables, HXPixmap *screen, const std::vector<HXRGB> &palette)
{
    if (screen->getdepth() == 8)
        screen->settable(palette);
    for (void *p : drawables.objects()) {
        drawable *d = static_cast<drawable *>(p);
        if (d->pixmap != nullptr && d->pixmap->getdepth() == 8)
            d->pixmap->settable(palette);
    }
}

// Each entry gets one use on top of those it has. rawalloccolor hands out only entries with a
// count of 0, so the standard colours can't be overwritten while that use lasts.
void HXScreenDC::fixcolors()
{
    if (vclass != 3 || colors == nullptr)
        return;
    const HXRGB *standard = HXS_standardcolors();
    for (int2 i = 0; i < ncolors; i++) {
        HXRGB v = i < 256 ? standard[i] : 0;
        colors[i].pixel = (uint4)i;
        setcomponents(colors[i], v);
        colors[i].flags = HX_DO_RGB;
        allocs[i]++;
        palette[i] = v;
    }
    syncpalette(drawables, screen, palette);
    // Both flags are set together because the counts above already include the lock's use. If they
    // differed, the next checklock would adjust every count again.
    lockedmap = true;
    HXlockcolormap = true;
}

// Applies a change of the global HXlockcolormap to the counts once: locking adds a use to each
// entry, unlocking takes one away. lockedmap remembers the state last applied. Without a table it
// stays unchanged, so the difference is still there for a later call.
void HXScreenDC::checklock()
{
    if (HXlockcolormap == lockedmap || allocs == nullptr)
        return;
    for (int2 i = 0; i < ncolors; i++) {
        if (HXlockcolormap)
            allocs[i]++;
        else if (allocs[i] > 0)
            allocs[i]--;
    }
    lockedmap = HXlockcolormap;
}

// Takes the first entry without users and shows the colour there at once. It changes neither
// colors nor allocs: until the caller raises the count, another call would hand out the same
// entry.
Boolean HXScreenDC::rawalloccolor(HXColor *color)
{
    if (vclass != 3 || color == nullptr || allocs == nullptr)
        return false;
    for (int2 i = 0; i < ncolors; i++)
        if (allocs[i] == 0) {
            palette[i] = rgbof(*color);
            color->pixel = (uint4)i;
            syncpalette(drawables, screen, palette);
            return true;
        }
    return false;
}

void HXScreenDC::rawquerycolors(HXColor *list, uint2 count)
{
    if (list == nullptr)
        return;
    // Each item's own pixel selects the entry to read, so the list may be in any order. Items
    // whose pixel lies outside the palette are left as they were.
    for (uint2 i = 0; i < count; i++)
        if (list[i].pixel < palette.size()) {
            setcomponents(list[i], palette[list[i].pixel]);
            list[i].flags = HX_DO_RGB;
        }
}

// Answers from the engine's table, not from what the palette shows. A pixel out of range leaves
// the colour unchanged.
void HXScreenDC::rawquerycolor(HXColor &color)
{
    if (colors != nullptr && color.pixel < (uint4)ncolors)
        color = colors[color.pixel];
}

void HXScreenDC::rawstorecolors()
{
    if (vclass != 3 || colors == nullptr)
        return;
    for (int2 i = 0; i < ncolors; i++)
        palette[i] = rgbof(colors[i]);
    syncpalette(drawables, screen, palette);
    // With directmap set, matchcolor considers entries without users too and returns without
    // counting, and freecolor returns at once. The two must agree, or the counts would drift.
    fixedmap = true;
    directmap = true;
}

void HXScreenDC::getpaletteentry(uint4 index, HXColor &color)
{
    color.pixel = index;
    if (depth <= 8 || index > 255)
        return;
    HXRGB v = HXS_standardcolors()[index];
    color.pixel = v;
    // The low byte stays 0 here: 255 gives 0xFF00, where setcomponents would give 0xFFFF.
    color.red = (uint2)(HXRGB_red(v) << 8);
    color.green = (uint2)(HXRGB_green(v) << 8);
    color.blue = (uint2)(HXRGB_blue(v) << 8);
}

// The first pass looks at entries in use. Without an exact match it takes a free entry; if there
// is none, it sets fullmap and searches again over all entries for the nearest. The loop ends
// there, since fullmap closes the branch that continues it.
uint4 HXScreenDC::matchcolor(HXColor &color, Boolean exact)
{
    if (vclass != 3 || colors == nullptr)
        return false;
    for (;;) {
        bool anyentry = directmap || fullmap;
        int4 best = -1;
        uint4 bestdistance = 0xFFFFFFFF;
        for (int2 i = 0; i < ncolors; i++) {
            if (!anyentry && allocs[i] == 0)
                continue;
            // Differences are compared in steps of 256, so exact means less than 256 apart in each
            // component: 0x8080 and 0x80FF match. The largest distance is 3 * 255 * 255 = 195075,
            // well within uint4.
            uint4 dr = (uint4)std::abs((int4)color.red - colors[i].red) >> 8;
            uint4 dg = (uint4)std::abs((int4)color.green - colors[i].green) >> 8;
            uint4 db = (uint4)std::abs((int4)color.blue - colors[i].blue) >> 8;
            uint4 d = dr * dr + dg * dg + db * db;
            if (d < bestdistance) {
                bestdistance = d;
                best = i;
                if (d == 0)
                    break;
            }
        }
        bool isexact = best >= 0 && bestdistance == 0;
        if (!isexact && !directmap && !fullmap) {
            if (rawalloccolor(&color)) {
                // rawalloccolor only changed the palette, so the engine's table and the first use
                // are recorded here.
                if (allocs[color.pixel] == 0) {
                    colors[color.pixel] = color;
                    colors[color.pixel].flags = HX_DO_RGB;
                    allocs[color.pixel] = 1;
                }
                return true;
            }
            fullmap = true;
            // The second pass measures distances from the colours the palette shows, so the table
            // is refreshed from it first.
            rawquerycolors(colors, (uint2)ncolors);
            if (exact) {
                color.pixel = NO_PIXEL;
                return false;
            }
            continue;
        }
        if (!isexact && exact) {
            color.pixel = NO_PIXEL;
            return false;
        }
        if (best < 0) {
            color.pixel = NO_PIXEL;
            return false;
        }
        color.pixel = (uint4)best;
        if (directmap)
            return true;
        if (allocs[best] == 0) {
            HXColor again = colors[best];
            if (!rawalloccolor(&again) && !fixedmap && HXprivatecolors)
                return false;
        }
        allocs[best]++;
        return true;
    }
}

Boolean HXScreenDC::alloccolor(HXColor &color, Boolean layout)
{
    uint2 c = vclass;
    if (c == 1)
        c = 3;
    else if (c == 4)
        c = 5;
    switch (c) {
    case 0:
    case 2:
        return matchcolor(color, false) != 0;
    case 3:
        // With private colours an exact match is tried first; only when that fails is
        // rawcreatecmap called, before settling for the nearest colour.
        if (!directmap && !fixedmap && HXprivatecolors) {
            if (matchcolor(color, true))
                return true;
            rawcreatecmap();
        }
        return matchcolor(color, false) != 0;
    case 5:
        // With layout the top bits of each component go where the screen keeps them: 5 bits of red
        // at shift 11 turn 65535 into 0xF800. Otherwise the pixel is 0xRRGGBB.
        if (layout)
            color.pixel = (uint4)(color.red >> (16 - redbits)) << redshift |
                          (uint4)(color.green >> (16 - greenbits)) << greenshift |
                          (uint4)(color.blue >> (16 - bluebits)) << blueshift;
        else
            color.pixel = (uint4)(color.red >> 8) << 16 | (uint4)(color.green >> 8) << 8 |
                          (uint4)(color.blue >> 8);
        return true;
    default:
        return false;
    }
}

void HXScreenDC::freecolor(HXColor &color)
{
    if (color.pixel == NO_PIXEL || directmap || vclass != 3)
        return;
    if (allocs != nullptr && color.pixel < (uint4)ncolors) {
        // A count never drops below 0: freeing more often than matching leaves it at 0.
        if (allocs[color.pixel] > 0)
            allocs[color.pixel]--;
        if (allocs[color.pixel] > 0)
            return;
    }
    rawfreecolor(color);
    // An entry has just become free, so matchcolor must try rawalloccolor again instead of
    // settling for the nearest colour.
    fullmap = false;
    if (allocs != nullptr && color.pixel < (uint4)ncolors)
        allocs[color.pixel] = 0;
}

// Undoes alloccolor on direct-colour screens, so layout must be the same in both calls. On a
// palette screen layout chooses between what the palette shows and what the engine's table holds.
void HXScreenDC::querycolor(HXColor &color, Boolean layout)
{
    uint4 p = color.pixel;
    if (vclass == 4 || vclass == 5) {
        uint4 r, g, b;
        uint2 rb = 8, gb = 8, bb = 8;
        if (layout) {
            rb = redbits, gb = greenbits, bb = bluebits;
            r = p >> redshift & ((1u << rb) - 1);
            g = p >> greenshift & ((1u << gb) - 1);
            b = p >> blueshift & ((1u << bb) - 1);
        } else {
            r = p >> 16 & 255;
            g = p >> 8 & 255;
            b = p & 255;
        }
        color.red = widen(r, rb);
        color.green = widen(g, gb);
        color.blue = widen(b, bb);
        color.flags = HX_DO_RGB;
        return;
    }
    if (p < palette.size() && colors != nullptr && p < (uint4)ncolors) {
        if (layout) {
            setcomponents(color, palette[p]);
            color.flags = HX_DO_RGB;
        } else
            color = colors[p];
        return;
    }
    rawquerycolor(color);
}
