// Text attributes: parsing and formatting of the text properties and the style names.
#include "text/HXTextAtts.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"

// The position of a name is the value stored in the style's weight bits, so reordering the table
// would change the meaning of stored styles.
static const char *const weightnames[] = {
    "undefined", "ultralight", "extralight", "light", "semilight",
    "medium", "demibold", "bold", "extrabold", "ultrabold"
};
static const char *const expandnames[] = {
    "undefined", "ultracondensed", "extracondensed", "condensed", "semicondensed",
    "normal", "semiexpanded", "expanded", "extraexpanded", "ultraexpanded"
};
// Both name tables must have this many entries, since findname and nibblename use it for either.
static const uint2 NAMECOUNT = 10;

// A nibble of 10-15 names index 0.
static const char *nibblename(const char *const *names, uint2 index)
{
    return names[index < NAMECOUNT ? index : 0];
}

// Index is written only on success; the callers leave it uninitialised and read it only after
// true.
static bool findname(const char *const *names, const HXString &name, uint2 &index)
{
    for (uint2 i = 0; i < NAMECOUNT; i++)
        if (name == HXString(names[i])) {
            index = i;
            return true;
        }
    return false;
}

uint2 HXF_getweightint(uint2 style)
{
    return style & FA_WEIGHT;
}

const char *HXF_getweightstring(uint2 style)
{
    return nibblename(weightnames, HXF_getweightint(style));
}

// Replaces the weight bits and keeps the rest: "bold" is entry 7, so 0x55 becomes 0x57. An unknown
// name leaves style as it was, which lets parsestyleitem try the next kind of name.
bool HXF_setweightstring(uint2 &style, const HXString &name)
{
    uint2 index;
    if (!findname(weightnames, name, index))
        return false;
    style = (style & ~FA_WEIGHT) | index;
    return true;
}

uint2 HXF_getexpandint(uint2 style)
{
    return (style & FA_EXPAND) >> 4;
}

const char *HXF_getexpandstring(uint2 style)
{
    return nibblename(expandnames, HXF_getexpandint(style));
}

// As for the weight, but four bits higher: "condensed" is entry 3, so 0x55 becomes 0x35.
bool HXF_setexpandstring(uint2 &style, const HXString &name)
{
    uint2 index;
    if (!findname(expandnames, name, index))
        return false;
    style = (style & ~FA_EXPAND) | (index << 4);
    return true;
}

const char *HXF_getslantlongstring(uint2 style)
{
    // Italic is tested first, so a style with both bits is named "italic".
    if (style & FA_ITALIC)
        return "italic";
    if (style & FA_OBLIQUE)
        return "oblique";
    return "";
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

// The style words after the weight, expand and slant names: bits cleared, then set.
static const struct {
    const char *name;
    // Taken out before set goes in. With 0xFFFF nothing of the earlier items remains, so
    // "bold,plain" ends as plain while "plain,bold" is bold; the two box styles each remove the
    // other.
    uint2 clear;
    // "group" and "link" set the same bit, so HXF_unparsetextatts writes either back as "link".
    uint2 set;
} styleitems[] = {
    { "plain", 0xFFFF, FA_DEFAULT_STYLE },
    { "mixed", 0xFFFF, FA_DEFAULT_STYLE },
    { "box", FA_3D_BOX, FA_BOX },
    { "threedbox", FA_BOX, FA_3D_BOX },
    { "underline", 0, FA_UNDERLINE },
    { "strikeout", 0, FA_STRIKEOUT },
    { "group", 0, FA_LINK },
    { "link", 0, FA_LINK },
};

// Applies one word of a style list to style. The first kind of name that accepts the word ends the
// search, and a word unknown to them all leaves style unchanged.
static bool parsestyleitem(const HXString &item, uint2 &style)
{
    if (HXF_setweightstring(style, item) || HXF_setexpandstring(style, item)
        || HXF_setslantlongstring(style, item))
        return true;
    for (const auto &row : styleitems)
        if (item == HXString(row.name)) {
            style = (style & ~row.clear) | row.set;
            return true;
        }
    return false;
}

// Reports the offending value and returns false, so that a caller can report and leave in one
// statement.
static bool fail(Exec_errors code, const HXString &value)
{
    HXeerror->add(code, 0, 0, value);
    return false;
}

// Only the argument that belongs to which is written; a property not handled here succeeds without
// a change. A false result comes after the error has been reported, and by then flags may have
// lost its alignment bits and style may hold the items before the bad one, so a caller that needs
// the old values must keep them.
bool HXF_parsetextatts(Properties which, const HXString &value, uint4 &flags,
                       char *&fontname, uint2 &height, uint2 &size, uint2 &style)
{
    switch (which) {
    case P_TEXT_ALIGN:
        // Left has no bit of its own: clearing the field is all it takes, for an empty value too.
        flags &= ~F_ALIGNMENT;
        if (value.getlength() == 0 || value == HXString("left"))
            return true;
        if (value == HXString("center"))
            flags |= F_ALIGN_CENTER;
        else if (value == HXString("right"))
            flags |= F_ALIGN_RIGHT;
        else if (value == HXString("justify"))
            flags |= F_ALIGN_JUSTIFY;
        else
            return fail(EE_OBJECT_BADALIGN, value);
        return true;
    case P_TEXT_FONT:
        // The previous pointer is overwritten without being freed, so it remains the caller's to
        // deal with.
        fontname = value.clone();
        return true;
    case P_TEXT_HEIGHT: {
        int2 h;
        if (!HXU_stoi2(value, h))
            return fail(EE_OBJECT_BADHEIGHT, value);
        height = (uint2)h;
        return true;
    }
    case P_TEXT_SIZE: {
        // An empty size is accepted as 0; an empty height gets no such exception and goes to the
        // number conversion.
        if (value.getlength() == 0) {
            size = 0;
            return true;
        }
        int2 s;
        if (!HXU_stoi2(value, s))
            return fail(EE_OBJECT_BADSIZE, value);
        size = (uint2)s;
        return true;
    }
    case P_TEXT_STYLE: {
        // The list describes the whole style, so it builds on the default and not on the style
        // passed in; an empty value therefore means plain.
        style = FA_DEFAULT_STYLE;
        const char *sptr = value.getstring();
        uint4 l = value.getlength();
        // The count l bounds the scan, so no terminating NUL is relied on. "bold, italic" gives
        // the items "bold" and "italic". A trailing comma ends the loop without another item, but
        // a leading one makes an empty item, which matches no name and fails.
        while (l > 0) {
            const char *start = sptr;
            while (l > 0 && *sptr != ',') {
                sptr++;
                l--;
            }
            if (!parsestyleitem(HXString(start, (uint4)(sptr - start)), style))
                return fail(EE_OBJECT_BADSTYLE, value);
            if (l > 0) {   // past the comma and the blanks after it; the item is not trimmed
                sptr++;
                l--;
                while (l > 0 && (*sptr == ' ' || *sptr == '\t')) {
                    sptr++;
                    l--;
                }
            }
        }
        return true;
    }
    default:
        return true;
    }
}

// Puts the property's value into ep in the words and numbers that HXF_parsetextatts reads. For a
// property not handled here ep is left alone, and the result is true all the same.
bool HXF_unparsetextatts(Properties which, HXExecPoint &ep, uint4 flags,
                         const char *fontname, uint2 height, uint2 size, uint2 style)
{
    switch (which) {
    case P_TEXT_ALIGN:
        switch (flags & F_ALIGNMENT) {
        case F_ALIGN_JUSTIFY:
            ep.setsvalue("justify");
            break;
        case F_ALIGN_RIGHT:
            ep.setsvalue("right");
            break;
        case F_ALIGN_CENTER:
            ep.setsvalue("center");
            break;
        // No alignment bit set means left, as the parser stores it.
        default:
            ep.setsvalue("left");
            break;
        }
        break;
    case P_TEXT_FONT:
        // A missing font name becomes an empty value, which also keeps strlen away from a null
        // pointer.
        ep.copysvalue(fontname != nullptr ? fontname : "",
                      fontname != nullptr ? (uint4)strlen(fontname) : 0);
        break;
    case P_TEXT_HEIGHT:
        ep.setnvalue(height);
        break;
    case P_TEXT_SIZE:
        ep.setnvalue(size);
        break;
    case P_TEXT_STYLE: {
        if (style == FA_DEFAULT_STYLE) {
            ep.setsvalue("plain");
            break;
        }
        ep.clear();
        // Stays true until add has written an item; it tells concat whether this is the first one,
        // and after the last test whether the list is still empty.
        Boolean first = true;
        auto add = [&](const char *item) {
            ep.concat(HXString(item), EC_COMMA, first);
            first = false;
        };
        // A medium weight, like a normal expand below, goes unnamed, because parsing starts from
        // the default style, which has both.
        if (HXF_getweightint(style) != FA_WEIGHT_MEDIUM)
            add(HXF_getweightstring(style));
        if (style & (FA_ITALIC | FA_OBLIQUE))
            add(HXF_getslantlongstring(style));
        if (style & FA_BOX)
            add("box");
        if (style & FA_3D_BOX)
            add("threedbox");
        if (style & FA_UNDERLINE)
            add("underline");
        if (style & FA_STRIKEOUT)
            add("strikeout");
        if (style & FA_LINK)
            add("link");
        if (HXF_getexpandint(style) != FA_EXPAND_NORMAL)
            add(HXF_getexpandstring(style));
        if (first)          // weight and expand normal, but not 0x55: other bits of nibbles
            ep.setsvalue("plain");
        break;
    }
    default:
        break;
    }
    return true;
}
