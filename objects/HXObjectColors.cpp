// Colour and pattern slots, the drawing colour of a slot, and the effective font.
//
// Eight colour slots and eight pattern slots, each set or left to the owner; a slot has a
// colour or a pattern, never both. Set slots are stored compactly in slot order (the mask
// says which), and colours are allocated on the screen only while the object is open.
#include "objects/HXObject.h"

#include <cstring>

#include "foundation/HXDC.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "images/HXPixmaplist.h"
#include "foundation/HXUtil.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

namespace {


// Marks a colour that holds no place on the screen: freecolor and freeslots skip it, and
// getforecolor passes over it as if the slot were unset.
const uint4 HX_BAD_PIXEL = 0xFFFFFFFF;

// The standard drawing colours of the Macintosh look; entries 1-5 follow the system's
// accent colours when it has them.
HXColor maccolors[7] = {
    {0, 0x7070, 0x7070, 0x7070, HX_DO_RGB, 0}, {0, 0xCCCC, 0xCCCC, 0xFFFF, HX_DO_RGB, 0},
    {0, 0x9999, 0x9999, 0xFFFF, HX_DO_RGB, 0}, {0, 0x6666, 0x6666, 0xCCCC, HX_DO_RGB, 0},
    {0, 0x3333, 0x3333, 0x9999, HX_DO_RGB, 0}, {0, 0x0000, 0x0000, 0x5555, HX_DO_RGB, 0},
    {0, 0xE8E8, 0xE8E8, 0xE8E8, HX_DO_RGB, 0}};
HXColor *accentcolors = nullptr;    // the screen's, as it reported them when allocating
drawable *graystipple = nullptr;

const HXColor blackcolor = {0, 0, 0, 0, HX_DO_RGB, 0};

// Counts the set bits. Each pass clears the lowest one, so the loop runs once per set bit: 10110
// becomes 10100, then 10000, then 0, which gives 3.
uint2 bitcount(uint2 bits)
{
    uint2 n = 0;
    for (; bits != 0; bits &= (uint2)(bits - 1))
        n++;
    return n;
}

} // namespace

const char HXdefaultfontname[] = "helvetica";

// Slots.

Boolean HXObject::getcindex(uint2 slot, uint2 &index) const
{
    // The low byte of dflags holds the colour slots. When the bit is clear, index is left
    // untouched, so callers may use it only after true.
    if (!(dflags & (1 << slot)))
        return false;
    // A slot's place is the number of set slots below it. With 0x29 in the low byte (slots 0, 3
    // and 5), slot 5 keeps bits 0x09 and gets index 2.
    index = bitcount((uint2)(dflags & ((1 << slot) - 1)));
    return true;
}

Boolean HXObject::getpindex(uint2 slot, uint2 &index) const
{
    // Pattern slots use the high byte of dflags, so slot 0 is 0x0100 and slot 7 is 0x8000.
    uint2 bit = (uint2)(1 << (slot + 8));
    if (!(dflags & bit))
        return false;
    // The 0xFF00 keeps colour bits out of the count. With dflags 0x0629, slot 2 leaves 0x0200 and
    // gets index 1; the three colour bits would have made it 4.
    index = bitcount((uint2)(dflags & 0xFF00 & (bit - 1)));
    return true;
}

// Opens a gap for a slot that must not be set yet, and returns its index. The arrays are replaced,
// so indexes and pointers taken earlier no longer hold.
uint2 HXObject::createcindex(uint2 slot)
{
    uint2 index = bitcount((uint2)(dflags & ((1 << slot) - 1)));
    HXColor *newcolors = new HXColor[ncolors + 1];
    char **newnames = new char *[ncolors + 1];
    // i runs over the new arrays and j over the old ones; j falls one behind once the gap at index
    // is passed.
    for (uint2 i = 0, j = 0; i <= ncolors; i++) {
        if (i == index) {
            newcolors[i] = blackcolor;
            // A null name lets the callers delete the old name without asking whether the slot is
            // new.
            newnames[i] = nullptr;
            continue;
        }
        newcolors[i] = colors[j];
        newnames[i] = colornames[j];
        j++;
    }
    // Only the arrays go; the name strings they pointed to now belong to newnames.
    delete[] colors;
    delete[] colornames;
    colors = newcolors;
    colornames = newnames;
    // The count and the mask bit change together, since getcindex derives the index from the mask
    // alone.
    ncolors++;
    dflags |= (uint2)(1 << slot);
    return index;
}

// Works as createcindex does, for a slot without a pattern. The new entry has id 0 and no pixmap
// until the caller fills in the id and, on an open object, calls allocpattern.
uint2 HXObject::createpindex(uint2 slot)
{
    uint2 bit = (uint2)(1 << (slot + 8));
    uint2 index = bitcount((uint2)(dflags & 0xFF00 & (bit - 1)));
    uint4 *newids = new uint4[npixmaps + 1];
    drawable **newpixmaps = new drawable *[npixmaps + 1];
    for (uint2 i = 0, j = 0; i <= npixmaps; i++) {
        if (i == index) {
            newids[i] = 0;
            newpixmaps[i] = nullptr;
            continue;
        }
        newids[i] = pixmapids[j];
        newpixmaps[i] = pixmaps[j];
        j++;
    }
    delete[] pixmapids;
    delete[] pixmaps;
    pixmapids = newids;
    pixmaps = newpixmaps;
    npixmaps++;
    dflags |= bit;
    return index;
}

// Closes the gap that a slot leaves. The name is deleted here but the screen colour is not
// released, so callers run freecolor on the entry first, before the shift overwrites it.
void HXObject::destroycindex(uint2 slot, uint2 index)
{
    delete[] colornames[index];
    for (uint2 i = index; i + 1 < ncolors; i++) {
        colors[i] = colors[i + 1];
        colornames[i] = colornames[i + 1];
    }
    // The arrays keep their size while entries remain and are freed only at zero. createcindex
    // copies just the ncolors live entries, so a leftover at the end does no harm.
    if (--ncolors == 0) {
        delete[] colors;
        delete[] colornames;
        colors = nullptr;
        colornames = nullptr;
    }
    dflags &= (uint2)~(1 << slot);
}

// Pixmaps are not released here: freepattern must have run for this index, because the shift
// overwrites the pointer.
void HXObject::destroypindex(uint2 slot, uint2 index)
{
    for (uint2 i = index; i + 1 < npixmaps; i++) {
        pixmapids[i] = pixmapids[i + 1];
        pixmaps[i] = pixmaps[i + 1];
    }
    if (--npixmaps == 0) {
        delete[] pixmapids;
        delete[] pixmaps;
        pixmapids = nullptr;
        pixmaps = nullptr;
    }
    dflags &= (uint2)~(1 << (slot + 8));
}

// Allocation while open.

void HXObject::alloccolor(HXColor &color)
{
    // On a closed object the pixel is left alone; allocslots asks the screen for it later. An open
    // object whose request fails gets the marker, so that freecolor does not give back what it
    // never got.
    if (opened != 0 && HXscreen != nullptr && !HXscreen->alloccolor(color, gettype() == CT_IMAGE))
        color.pixel = HX_BAD_PIXEL;
}

void HXObject::freecolor(HXColor &color)
{
    if (opened != 0 && HXscreen != nullptr && color.pixel != HX_BAD_PIXEL)
        HXscreen->freecolor(color);
}

// A pattern slot's pixmap comes from the pattern cache, made from the image of its id; an
// id that names no image has none and draws as an empty stipple.
void HXObject::allocpattern(uint2 index)
{
    pixmaps[index] = HXpatterns != nullptr ? HXpatterns->allocpat(pixmapids[index], this) : nullptr;
}

void HXObject::freepattern(uint2 index)
{
    if (HXpatterns != nullptr)
        HXpatterns->freepat(pixmaps[index]);
    // With the pointer cleared, a pattern that has been given back cannot be drawn with:
    // setforeground then uses a stipple instead of the tile.
    pixmaps[index] = nullptr;
}

// Allocates what the slots stored while the object was closed. Unlike alloccolor it does not test
// opened, so the caller chooses the moment, and each call needs a freeslots to match.
void HXObject::allocslots()
{
    if (HXscreen != nullptr) {
        // Here the image flag is passed only when an image holds more than eight colours;
        // alloccolor passes it for an image of any count.
        Boolean image = gettype() == CT_IMAGE && ncolors > 8;
        for (uint2 i = 0; i < ncolors; i++)
            if (!HXscreen->alloccolor(colors[i], image))
                colors[i].pixel = HX_BAD_PIXEL;
    }
    for (uint2 i = 0; i < npixmaps; i++)
        allocpattern(i);
}

// Gives back the screen's resources but keeps colours, names and ids, from which allocslots can
// allocate again. The pixel values stay, so a second call in a row would release the same colours
// twice.
void HXObject::freeslots()
{
    if (HXscreen != nullptr)
        for (uint2 i = 0; i < ncolors; i++)
            if (colors[i].pixel != HX_BAD_PIXEL)
                HXscreen->freecolor(colors[i]);
    for (uint2 i = 0; i < npixmaps; i++)
        freepattern(i);
}

// Setting slots.

Boolean HXObject::setcolor(uint2 slot, const HXString &text)
{
    uint2 index;
    // Empty text hands the slot back to the owner, and succeeds for a slot that was not set.
    if (text.getlength() == 0) {
        if (getcindex(slot, index)) {
            freecolor(colors[index]);
            destroycindex(slot, index);
        }
        return true;
    }
    // Parsed first, so that a text that is no colour leaves the slot as it was.
    HXColor color = blackcolor;
    char *cname = nullptr;
    if (HXscreen == nullptr || !HXscreen->parsecolor(text, &color, &cname)) {
        delete[] cname;
        HXeerror->add(EE_OBJECT_BADCOLOR, 0, 0, text);
        return false;
    }
    color.flags = HX_DO_RGB;
    // A slot that is already set keeps its entry, so its old screen colour has to be released
    // before the entry is overwritten below.
    if (getcindex(slot, index))
        freecolor(colors[index]);
    else
        index = createcindex(slot);
    colors[index] = color;
    delete[] colornames[index];
    // The slot takes over the name that parsecolor allocated; destroycindex or the next setcolor
    // deletes it.
    colornames[index] = cname;
    alloccolor(colors[index]);
    // A colour displaces the slot's pattern. getforecolor relies on finding one of the two at
    // most.
    uint2 pindex;
    if (getpindex(slot, pindex)) {
        freepattern(pindex);
        destroypindex(slot, pindex);
    }
    return true;
}

Boolean HXObject::setcolors(const HXString &text)
{
    HXColor cells[DI_NSLOTS];
    char *names[DI_NSLOTS] = {};
    for (HXColor &c : cells)
        c = blackcolor;
    if (HXscreen == nullptr || !HXscreen->parsecolors(text, cells, names, DI_NSLOTS)) {
        HXeerror->add(EE_OBJECT_BADCOLORS, 0, 0, text);
        return false;
    }
    // The list replaces all slots and is not merged: a slot without a colour in it loses both the
    // colour and the pattern it had.
    for (uint2 slot = 0; slot < DI_NSLOTS; slot++) {
        uint2 index;
        if (getpindex(slot, index)) {
            freepattern(index);
            destroypindex(slot, index);
        }
        // Non-zero flags are the sign that the list named a colour for this slot; the stored copy
        // then gets plain HX_DO_RGB.
        if (cells[slot].flags != 0) {
            if (getcindex(slot, index))
                freecolor(colors[index]);
            else
                index = createcindex(slot);
            colors[index] = cells[slot];
            colors[index].flags = HX_DO_RGB;
            delete[] colornames[index];
            colornames[index] = names[slot];
            alloccolor(colors[index]);
        } else {
            delete[] names[slot];
            if (getcindex(slot, index)) {
                freecolor(colors[index]);
                destroycindex(slot, index);
            }
        }
    }
    return true;
}

Boolean HXObject::setpattern(uint2 slot, const HXString &text)
{
    uint2 index;
    if (text.getlength() == 0) {
        if (getpindex(slot, index)) {
            freepattern(index);
            destroypindex(slot, index);
        }
        return true;
    }
    uint4 id;
    const char *digits = text.getstring();
    uint4 l = text.getlength();
    skip_spaces(digits, l);
    // The sign is looked for behind leading spaces, so " -5" is refused before the conversion to
    // an unsigned id is tried.
    if ((l > 0 && *digits == '-') || !HXU_stoui4(text, id)) {
        HXeerror->add(EE_OBJECT_BADPATTERN, 0, 0, text);
        return false;
    }
    if (getpindex(slot, index))
        freepattern(index);
    else
        index = createpindex(slot);
    // Small numbers count from the pattern base, so 3 and HX_PATTERN_BASE + 3 name the same
    // pattern.
    if (id < HX_PATTERN_BASE)
        id += HX_PATTERN_BASE;
    pixmapids[index] = id;
    // A closed object only notes the id; allocslots fetches the pixmap later.
    if (opened != 0)
        allocpattern(index);
    uint2 cindex;
    if (getcindex(slot, cindex)) {
        freecolor(colors[cindex]);
        destroycindex(slot, cindex);
    }
    return true;
}

Boolean HXObject::setpatterns(const HXString &text)
{
    const char *sptr = text.getstring();
    const char *end = sptr + text.getlength();
    uint2 slot = 0;
    while (slot < DI_NSLOTS && sptr != nullptr && sptr < end) {
        const char *eol = static_cast<const char *>(memchr(sptr, '\n', (size_t)(end - sptr)));
        uint4 length = (uint4)((eol == nullptr ? end : eol) - sptr);
        // An empty line uses up no slot: "12\n\n14" puts 12 in slot 0 and 14 in slot 1. A bad line
        // ends the work with the earlier slots already changed.
        if (length != 0) {
            if (!setpattern(slot, HXString(sptr, length)))
                return false;
            slot++;
        }
        sptr = eol == nullptr ? end : eol + 1;
    }
    // Slots beyond the last line are cleared, so empty text clears every pattern.
    for (; slot < DI_NSLOTS; slot++)
        setpattern(slot, HXString());
    return true;
}

// What a slot draws with.

Boolean HXObject::getforecolor(uint2 slot, Boolean reverse, Boolean hilite, HXColor &color,
                               drawable *&pixmap, int2 &x, int2 &y, HXDC *dc, HXObject *origin)
{
    uint2 index;
    // Returns true with color filled in, or false with pixmap and its tile origin. The slot's own
    // colour comes first, then its pattern, the disabled and hilite rules, the owner and the
    // defaults. Without a context, or at depth 1, only the defaults count.
    if (dc != nullptr && dc->getdepth() > 1) {
        if (getcindex(slot, index) && colors[index].pixel != HX_BAD_PIXEL) {
            color = colors[index];
            return true;
        }
        if (getpindex(slot, index)) {
            pixmap = pixmaps[index];
            // The tile origin is that of the object that has the pattern, not of the one being
            // drawn, so a card's pattern runs on unbroken beneath the controls that inherit it.
            if (gettype() == CT_STACK)
                x = y = 0;
            else {
                x = rect.x;
                y = rect.y;
            }
            return false;
        }
        // Stands after the slot's own colour and pattern, so a disabled object with a text colour
        // of its own keeps it.
        if (slot == DI_FORE && getflag(OF_DISABLED)) {
            color = dc->getgray();
            return true;
        }
        if (HXlook != LF_MOTIF && hilite && getflag(OF_OPAQUE) && !getflag(OF_DISABLED)) {
            if (slot == DI_BACK) {
                color = dc->getwhite();
                return true;
            }
            // The owner may answer with a pattern: what it answered is the answer.
            if (parent != nullptr && parent != HXdispatcher)
                return parent->getforecolor(slot, reverse, false, color, pixmap, x, y, dc,
                                            origin);
            return true;
        }
        if (parent != nullptr && parent != HXdispatcher)
            return parent->getforecolor(slot, reverse, false, color, pixmap, x, y, dc, origin);
    }

    // The engine's defaults.
    switch (slot) {
    case DI_FORE:
    case DI_BOTTOM:
        color = reverse ? (dc != nullptr ? dc->getwhite() : blackcolor)
                        : (dc != nullptr ? dc->getblack() : blackcolor);
        break;
    case DI_TOP:
        color = reverse ? (dc != nullptr ? dc->getblack() : blackcolor)
                        : (dc != nullptr ? dc->getwhite() : blackcolor);
        break;
    case DI_BACK:
        // Without theme backgrounds the context's background colour.
        color = dc != nullptr ? dc->getbg() : blackcolor;
        break;
    case DI_HILITE:
        // origin is the object that first asked, passed unchanged up the owners, so a button gets
        // the accent colour even when the walk ends at its stack.
        color = origin != nullptr && origin->gettype() == CT_BUTTON ? HXaccentcolor
                                                                     : HXhilitecolor;
        break;
    case DI_FOCUS:
        color = accentcolors != nullptr ? accentcolors[3] : HXaccentcolor;
        break;
    default:
        color = dc != nullptr ? dc->getblack() : blackcolor;
        break;
    }
    return true;
}

void HXObject::setforeground(HXDC *dc, uint2 slot, Boolean reverse, Boolean hilite)
{
    // A swapped slot is looked up plain; the others keep the reverse, so that a reversed
    // label without a colour of its own is white on the hilite.
    Boolean swapped = false;
    if (reverse) {
        swapped = slot == DI_BACK || slot == DI_TOP || slot == DI_BOTTOM;
        if (slot == DI_BACK)
            slot = DI_HILITE;
        else if (slot == DI_TOP)
            slot = DI_BOTTOM;
        else if (slot == DI_BOTTOM)
            slot = DI_TOP;
    }
    HXColor color = blackcolor;
    drawable *pixmap = nullptr;
    int2 x = 0, y = 0;
    // Passing reverse for a swapped slot would undo the swap: a reversed top edge is looked up as
    // DI_BOTTOM, black by default, and a second reversal would turn it white again.
    if (getforecolor(slot, reverse && !swapped, hilite, color, pixmap, x, y, dc, this)) {
        // With one bit per pixel the drawing colour can equal the background. Flipping the lowest
        // bit (0 to 1, 1 to 0) keeps the drawing visible; the background itself is exempt.
        if (dc->getdepth() == 1 && slot != DI_BACK) {
            HXColor back = blackcolor;
            drawable *bpixmap = nullptr;
            uint2 bslot = hilite && getflag(OF_OPAQUE) ? DI_HILITE : DI_BACK;
            if (getforecolor(bslot, false, hilite, back, bpixmap, x, y, dc, this)
                && back.pixel == color.pixel)
                color.pixel ^= 1;
        }
        dc->setforeground(color);
        dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
    } else if (pixmap != nullptr)
        dc->setfillstyle(FS_TILED, pixmap, x, y);
    else
        dc->setfillstyle(FS_STIPPLED, nullptr, 0, 0);
}

// Fonts.

void HXObject::getfontatts(const char *&fname, uint2 &height, uint2 &size, uint2 &style,
                           HXFontStruct *&font)
{
    HXStack *stack = getstack();
    if ((flags & OF_HAS_FONT) && stack != nullptr)
        stack->getfontcache(fontindex, fname, size, style, font);
    else {
        // An object without owner asks the default stack; stacks and the root above them
        // end the walk at the engine's default font.
        HXObject *owner = parent;
        if (owner == nullptr && gettype() != CT_STACK && gettype() != CT_UNDEFINED)
            owner = HXdefaultstackptr;
        // The test against this stops an object that is its own answer from recursing without end.
        if (owner == nullptr || owner == this || this == HXdispatcher) {
            fname = HXdefaultfontname;
            size = HX_ENGINE_FONT_SIZE;
            style = HX_ENGINE_FONT_STYLE;
            font = nullptr;
            if (HXdispatcher != nullptr) {
                // loadfont gets a copy of the size, so the size reported stays the engine's own.
                uint2 s = size;
                font = HXdispatcher->loadfont(HXString(fname), s, style, false);
            }
        } else
            owner->getfontatts(fname, height, size, style, font);
    }
    // Worked out anew at each level after the owner has answered, so a fixed line height is not
    // inherited: only the object's own fontheight counts, and otherwise the height follows from
    // the size.
    height = (flags & OF_HAS_FONT) && fontheight != 0 ? fontheight : HX_heightfromsize(size);
}

HXFontStruct *HXObject::getfont()
{
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    getfontatts(fname, height, size, style, font);
    return font;
}

// The standard drawing colours.

HXColor *HXObject::getmaccolors()
{
    return maccolors;
}

drawable *HXObject::getgraystipple()
{
    return graystipple;
}

// The screen of this host offers no accent colours of the system's, and the window-less
// context's answer to the question would change the look: the table keeps its own.
void HXObject::alloccolors()
{
    if (HXscreen == nullptr)
        return;
    for (HXColor &c : maccolors)
        HXscreen->alloccolor(c, false);
    // The stipple is made once, and repeated calls keep it.
    if (graystipple == nullptr) {
        // One pixel in four: rows of 1000 and of 0010 in turn.
        uint4 bits[8];
        for (int row = 0; row < 8; row++)
            bits[row] = row % 2 == 0 ? 0x88888888 : 0x22222222;
        // One uint4 per row, 32 pixels wide and 8 rows high, with 64 of the 256 pixels set.
        graystipple = HXscreen->createstipple(32, 8, bits);
    }
}

void HXObject::freecolors()
{
    if (HXscreen == nullptr)
        return;
    for (HXColor &c : maccolors)
        HXscreen->freecolor(c);
    HXscreen->freepixmap(graystipple);
    // Cleared so that the next alloccolors makes a new one.
    graystipple = nullptr;
}
