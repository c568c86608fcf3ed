// Text attributes: parsing and formatting the five text properties.
#include "fields/HXFontAttributes.h"

#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtil.h"

namespace {

// Converts text properties between the words a script sees and the packed fields that hold them. A
// style is one 16-bit value: the lowest four bits index the weight names, the next four the width
// names, and separate flag bits carry slant, boxes, underline, strikeout and link. The parser
// picks a property by its selector and hands style lists to a word-by-word reader, which tries the
// nibble and slant setters before a table of flag words. The formatter goes the other way through
// the matching getters. Parse failures are reported through HXeerror together with a false return.
enum {
    EE_TEXTATTS_BADALIGN = 341,
    EE_TEXTATTS_BADSTYLE = 345,
    EE_TEXTATTS_BADHEIGHT = 361,
    EE_TEXTATTS_BADSIZE = 362
};

// A name's position is the number stored in the style, so reordering or inserting entries changes
// the meaning of styles already set.
const char *const weightnames[] = {"undefined", "ultralight", "extralight", "light",
                                   "semilight", "medium", "demibold", "bold", "extrabold",
                                   "ultrabold"};
const char *const expandnames[] = {"undefined", "ultracondensed", "extracondensed",
                                   "condensed", "semicondensed", "normal", "semiexpanded",
                                   "expanded", "extraexpanded", "ultraexpanded"};
// Size of both name tables, and also the "not found" result of findname, since valid indexes end
// at 9.
const uint2 NNAMES = 10;
// Entry 5 is "medium" in one table and "normal" in the other; the formatter leaves out a weight or
// width that has this index.
const uint2 NORMAL_INDEX = 5;

// The index of name in a table of ten, or NNAMES.
uint2 findname(const char *const *table, const HXString &name)
{
    for (uint2 i = 0; i < NNAMES; i++)
        if (name == HXString(table[i]))
            return i;
    return NNAMES;
}

// Style words that set or clear whole bits, after the names of the nibbles.
struct Styleword {
    const char *word;
    // Bits removed before set is applied; this is how the two box styles replace each other.
    uint2 clear;
    uint2 set;
};
const Styleword stylewords[] = {
    {HXboxstring, FA_3D_BOX, FA_BOX},
    {HXthreedboxstring, FA_BOX, FA_3D_BOX},
    {HXunderlinestring, 0, FA_UNDERLINE},
    {HXstrikeoutstring, 0, FA_STRIKEOUT},
    {HXgroupstring, 0, FA_LINK},
    {HXlinkstring, 0, FA_LINK},
};

// Words apply from left to right on top of the default style, so a later weight replaces an
// earlier one, and an empty value gives the default. The style is written as the words are read,
// so it has already changed when a bad word returns false.
bool parsestyle(const HXString &value, uint2 &style)
{
    style = FA_DEFAULT_STYLE;
    const char *sptr = value.getstring();
    uint4 l = value.getlength();
    while (l > 0) {
        const char *comma = static_cast<const char *>(memchr(sptr, ',', l));
        uint4 itemlength = comma == nullptr ? l : (uint4)(comma - sptr);
        HXString item(sptr, itemlength);
        if (comma == nullptr)
            l = 0;
        else {
            // Steps over the word and its comma. With "bold,italic" l goes from 11 to 6. Spaces
            // are skipped only after a comma; those before one stay part of the word.
            l -= itemlength + 1;
            sptr = comma + 1;
            skip_spaces(sptr, l);
        }
        // The order matters for "undefined", which is in both name tables: the weight setter takes
        // it first.
        if (HXF_setweightstring(style, item) || HXF_setexpandstring(style, item)
            || HXF_setslantlongstring(style, item))
            continue;
        // Discards whatever the earlier words set, so "bold,plain,italic" ends as the default plus
        // italic.
        if (item == HXString(HXplainstring) || item == HXString(HXmixedstring)) {
            style = FA_DEFAULT_STYLE;
            continue;
        }
        bool found = false;
        for (const Styleword &w : stylewords)
            if (item == HXString(w.word)) {
                style = (uint2)((style & ~w.clear) | w.set);
                found = true;
                break;
            }
        if (!found) {
            // The error carries the whole list, not just the word that failed.
            HXeerror->add(EE_TEXTATTS_BADSTYLE, 0, 0, value);
            return false;
        }
    }
    return true;
}

} // namespace

uint2 HXF_getweightint(uint2 style)
{
    return style & 0x0F;
}

const char *HXF_getweightstring(uint2 style)
{
    uint2 i = HXF_getweightint(style);
    // Four bits can hold 10 to 15, which have no name; these read as entry 0, "undefined".
    return weightnames[i < NNAMES ? i : 0];
}

bool HXF_setweightstring(uint2 &style, const HXString &name)
{
    uint2 i = findname(weightnames, name);
    if (i == NNAMES)
        return false;
    // Replaces only the low nibble: 0x55 with "bold" (index 7) becomes 0x57. An unknown name
    // leaves the style untouched, which lets parsestyle try the next setter.
    style = (uint2)((style & ~0x0F) | i);
    return true;
}

uint2 HXF_getexpandint(uint2 style)
{
    return (style >> 4) & 0x0F;
}

const char *HXF_getexpandstring(uint2 style)
{
    uint2 i = HXF_getexpandint(style);
    return expandnames[i < NNAMES ? i : 0];
}

bool HXF_setexpandstring(uint2 &style, const HXString &name)
{
    uint2 i = findname(expandnames, name);
    if (i == NNAMES)
        return false;
    // Same replacement one nibble up: 0x55 with "expanded" (index 7) becomes 0x75.
    style = (uint2)((style & ~0xF0) | (i << 4));
    return true;
}

const char *HXF_getslantlongstring(uint2 style)
{
    // Italic wins when both slant bits are set, which can happen because the setter adds one bit
    // without clearing the other.
    if (style & FA_ITALIC)
        return "italic";
    if (style & FA_OBLIQUE)
        return "oblique";
    return HXemptytext;
}

bool HXF_setslantlongstring(uint2 &style, const HXString &name)
{
    if (name == HXString("oblique")) {
        style |= FA_OBLIQUE;
        return true;
    }
    if (name == HXString("italic")) {
        style |= FA_ITALIC;
        return true;
    }
    return false;
}

// Writes only the output that belongs to the selected property; a property not handled here
// succeeds and changes nothing.
bool HXF_parsetextatts(Properties which, const HXString &value, uint4 &flags, char *&fontname,
                       uint2 &height, uint2 &size, uint2 &style)
{
    switch (which) {
    case P_TEXT_ALIGN: {
        static const struct {
            const char *word;
            uint4 bits;
        } aligns[] = {{HXleftstring, F_ALIGN_LEFT},
                      {HXcenterstring, F_ALIGN_CENTER},
                      {HXrightstring, F_ALIGN_RIGHT},
                      {HXjustifystring, F_ALIGN_JUSTIFY}};
        // The old alignment is cleared before the word is looked up, so an empty value, and also
        // an unknown word, leaves no alignment bits set.
        flags &= ~F_ALIGNMENT;
        if (value.getlength() == 0)
            return true;
        for (const auto &a : aligns)
            if (value == HXString(a.word)) {
                flags |= a.bits;
                return true;
            }
        HXeerror->add(EE_TEXTATTS_BADALIGN, 0, 0, value);
        return false;
    }
    case P_TEXT_FONT:
        // The previous pointer is overwritten and not released here, so a caller that owns it must
        // keep hold of it.
        fontname = value.clone();
        return true;
    case P_TEXT_HEIGHT: {
        int2 h;
        if (!HXU_stoi2(value, h)) {
            HXeerror->add(EE_TEXTATTS_BADHEIGHT, 0, 0, value);
            return false;
        }
        height = (uint2)h;
        return true;
    }
    case P_TEXT_SIZE: {
        // Empty text is accepted as size 0 without going through the number conversion; height has
        // no such case.
        if (value.getlength() == 0) {
            size = 0;
            return true;
        }
        int2 s;
        if (!HXU_stoi2(value, s)) {
            HXeerror->add(EE_TEXTATTS_BADSIZE, 0, 0, value);
            return false;
        }
        size = (uint2)s;
        return true;
    }
    case P_TEXT_STYLE:
        return parsestyle(value, style);
    default:
        return true;
    }
}

bool HXF_unparsetextatts(Properties which, HXExecPoint &ep, uint4 flags, const char *fontname,
                         uint2 height, uint2 size, uint2 style)
{
    switch (which) {
    case P_TEXT_ALIGN: {
        const char *word;
        switch (flags & F_ALIGNMENT) {
        case F_ALIGN_JUSTIFY:
            word = HXjustifystring;
            break;
        case F_ALIGN_RIGHT:
            word = HXrightstring;
            break;
        case F_ALIGN_CENTER:
            word = HXcenterstring;
            break;
        // Left also serves for any alignment bits that match none of the cases above.
        default:
            word = HXleftstring;
            break;
        }
        ep.setsvalue(HXString(word));
        return true;
    }
    case P_TEXT_FONT:
        // The null test guards strlen as well; a field without a font name yields empty text.
        ep.copysvalue(fontname == nullptr ? "" : fontname,
                      fontname == nullptr ? 0 : (uint4)strlen(fontname));
        return true;
    case P_TEXT_HEIGHT:
        ep.setnvalue(height);
        return true;
    case P_TEXT_SIZE:
        ep.setnvalue(size);
        return true;
    case P_TEXT_STYLE: {
        // The default style would otherwise be built up as a list of its differing parts, so it
        // gets its own word.
        if (style == FA_DEFAULT_STYLE) {
            ep.setsvalue(HXString(HXplainstring));
            return true;
        }
        ep.clear();
        bool first = true;
        // Captures first by reference, so the calls below share it and only the first word added
        // counts as the start of the list. Weight 7 with italic and normal width gives
        // "bold,italic".
        auto add = [&](const char *word) {
            ep.concat(HXString(word), EC_COMMA, first);
            first = false;
        };
        if (HXF_getweightint(style) != NORMAL_INDEX)
            add(HXF_getweightstring(style));
        if (style & (FA_ITALIC | FA_OBLIQUE))
            add(HXF_getslantlongstring(style));
        if (style & FA_BOX)
            add(HXboxstring);
        if (style & FA_3D_BOX)
            add(HXthreedboxstring);
        if (style & FA_UNDERLINE)
            add(HXunderlinestring);
        if (style & FA_STRIKEOUT)
            add(HXstrikeoutstring);
        // Both the group and the link word set this bit when parsed, so either one reads back as
        // link.
        if (style & FA_LINK)
            add(HXlinkstring);
        if (HXF_getexpandint(style) != NORMAL_INDEX)
            add(HXF_getexpandstring(style));
        return true;
    }
    default:
        return true;
    }
}
