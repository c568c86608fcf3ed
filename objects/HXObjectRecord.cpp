// The common object record of every stack-file record, and the custom property sets.
//
// A record is: id, name, flags, the font, the script, the colour slots, the additional
// flags (the low four bits count the pattern ids, the high bits announce optional fields),
// the pattern ids, the rectangle, then the optional fields in a fixed order. Defaults are
// not stored, so an ordinary object's record has no optional field. A script too long for
// a 2-byte length is stored last with a 4-byte one, and the stored flags then lack the
// script bit; the object in memory keeps it.
#include "objects/HXObject.h"

#include <cstring>

#include "foundation/HXGeometryUtil.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtil.h"
#include "system/HXSystem.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

// Additional flags.
enum {
    AF_PATTERN_COUNT = 0x000F,
    AF_NO_FOCUS_BORDER = 0x0040,
    AF_RESERVED = 0x0080,       // never written; another writer's bit, ignored on read
    AF_LONG_SCRIPT = 0x0100,
    AF_CANT_SELECT = 0x0200,
    AF_INK = 0x0400,
    AF_ALT_ID = 0x0800,
    AF_TOOLTIP = 0x1000,
    AF_SHADOW_OFFSET = 0x2000,
    AF_BORDER_WIDTH = 0x4000,
    AF_PROPERTIES = 0x8000
};

uint2 bitcount(uint2 bits)
{
    uint2 n = 0;
    for (; bits != 0; bits &= (uint2)(bits - 1))
        n++;
    return n;
}

// A script of this many bytes or more does not fit the 2-byte length, which counts the NUL.
const size_t HX_LONG_SCRIPT = 65535;

const uint1 TAG_PROPERTY_SET = 24;

const uint1 DEFAULT_BORDER_WIDTH = 2;
const int1 DEFAULT_SHADOW_OFFSET = 4;
const uint1 DEFAULT_INK = 3;    // srcCopy

// Files of version 1.3 and older name the font in every object record.
bool fontbyname(const char *version)
{
    return version != nullptr && strncmp(version, "1.3", 3) <= 0;
}

// The first three characters of the version compare below "2.3": the property sets of
// such files are one array of set[key] elements.
bool onepropertyarray(const char *version)
{
    return version != nullptr && strncmp(version, "2.3", 3) < 0;
}

} // namespace

IO_stat HXObject::save(IO_header *stream)
{
    IO_stat stat;
    if ((stat = IO_write_uint4(obj_id, stream)) != IO_NORMAL
        || (stat = IO_write_string(name, stream, 2)) != IO_NORMAL)
        return stat;

    uint2 addflags = (uint2)(npixmaps & AF_PATTERN_COUNT);
    uint4 storedflags = flags;
    bool longscript = (flags & OF_SCRIPT) && script != nullptr
        && strlen(script) >= HX_LONG_SCRIPT;
    if (longscript) {
        addflags |= AF_LONG_SCRIPT;
        storedflags &= ~OF_SCRIPT;
    }
    if ((stat = IO_write_uint4(storedflags, stream)) != IO_NORMAL)
        return stat;
    if (flags & OF_HAS_FONT) {
        if ((stat = IO_write_uint2(fontindex, stream)) != IO_NORMAL
            || (stat = IO_write_uint2(fontheight, stream)) != IO_NORMAL)
            return stat;
    }
    if ((storedflags & OF_SCRIPT) && (stat = IO_write_string(script, stream, 2)) != IO_NORMAL)
        return stat;

    if ((stat = IO_write_uint2(dflags, stream)) != IO_NORMAL
        || (stat = IO_write_uint2(ncolors, stream)) != IO_NORMAL)
        return stat;
    for (uint2 i = 0; i < ncolors; i++) {
        if ((stat = IO_write_uint2(colors[i].red, stream)) != IO_NORMAL
            || (stat = IO_write_uint2(colors[i].green, stream)) != IO_NORMAL
            || (stat = IO_write_uint2(colors[i].blue, stream)) != IO_NORMAL
            || (stat = IO_write_string(colornames[i], stream, 2)) != IO_NORMAL)
            return stat;
    }

    if (props != nullptr)
        addflags |= AF_PROPERTIES;
    if (borderwidth != DEFAULT_BORDER_WIDTH)
        addflags |= AF_BORDER_WIDTH;
    if (shadowoffset != DEFAULT_SHADOW_OFFSET)
        addflags |= AF_SHADOW_OFFSET;
    if (tooltip != nullptr)
        addflags |= AF_TOOLTIP;
    if (altid != 0)
        addflags |= AF_ALT_ID;
    if (ink != DEFAULT_INK)
        addflags |= AF_INK;
    if (extraflags & EF_CANT_SELECT)
        addflags |= AF_CANT_SELECT;
    if (extraflags & EF_NO_FOCUS_BORDER)
        addflags |= AF_NO_FOCUS_BORDER;
    if ((stat = IO_write_uint2(addflags, stream)) != IO_NORMAL)
        return stat;
    for (uint2 i = 0; i < npixmaps; i++)
        if ((stat = IO_write_uint4(pixmapids[i], stream)) != IO_NORMAL)
            return stat;

    // An open object's rectangle may include the focus border drawn around it.
    HXRectangle stored = opened != 0 ? HXU_reduce_rect(rect, (int2)gettransient()) : rect;
    if ((stat = IO_write_int2(stored.x, stream)) != IO_NORMAL
        || (stat = IO_write_int2(stored.y, stream)) != IO_NORMAL
        || (stat = IO_write_uint2(stored.width, stream)) != IO_NORMAL
        || (stat = IO_write_uint2(stored.height, stream)) != IO_NORMAL)
        return stat;

    if (addflags & AF_PROPERTIES) {
        // The default set lives here; a chain of named sets only stores an empty one.
        HXVariable *defaultset = findpset(HXString());
        if (defaultset != nullptr)
            stat = defaultset->savekeys(stream);
        else
            stat = IO_write_uint4(0, stream);
        if (stat != IO_NORMAL)
            return stat;
    }
    if ((addflags & AF_BORDER_WIDTH) && (stat = IO_write_uint1(borderwidth, stream)) != IO_NORMAL)
        return stat;
    if ((addflags & AF_SHADOW_OFFSET)
        && (stat = IO_write_int1(shadowoffset, stream)) != IO_NORMAL)
        return stat;
    if ((addflags & AF_TOOLTIP) && (stat = IO_write_string(tooltip, stream, 2)) != IO_NORMAL)
        return stat;
    if ((addflags & AF_ALT_ID) && (stat = IO_write_uint2(altid, stream)) != IO_NORMAL)
        return stat;
    if ((addflags & AF_INK) && (stat = IO_write_uint1(ink, stream)) != IO_NORMAL)
        return stat;
    if (longscript && (stat = IO_write_string(script, stream, 4)) != IO_NORMAL)
        return stat;
    return IO_NORMAL;
}

IO_stat HXObject::load(IO_header *stream, const char *version)
{
    IO_stat stat;
    char *newname = nullptr;
    if ((stat = IO_read_uint4(&obj_id, stream)) != IO_NORMAL
        || (stat = IO_read_string(newname, stream, 2)) != IO_NORMAL)
        return stat;
    setname(newname);
    if ((stat = IO_read_uint4(&flags, stream)) != IO_NORMAL)
        return stat;

    if (flags & OF_HAS_FONT) {
        if (!fontbyname(version)) {
            if ((stat = IO_read_uint2(&fontindex, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&fontheight, stream)) != IO_NORMAL)
                return stat;
        } else {
            char *fontname = nullptr;
            uint2 fontsize, fontstyle;
            if ((stat = IO_read_string(fontname, stream, 2)) != IO_NORMAL)
                return stat;
            if ((stat = IO_read_uint2(&fontheight, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&fontsize, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&fontstyle, stream)) != IO_NORMAL) {
                delete[] fontname;
                return stat;
            }
            HXStack *stackptr = getstack();
            fontindex = stackptr == nullptr ? 0
                : stackptr->loadfont(fontname == nullptr ? "" : fontname, fontsize, fontstyle);
            delete[] fontname;
        }
    }
    if (flags & OF_SCRIPT) {
        char *text = nullptr;
        if ((stat = IO_read_string(text, stream, 2)) != IO_NORMAL)
            return stat;
        delete[] script;
        script = text;
    }

    // Colours: the arrays are made to their full count first, names none, so that a read
    // failing inside the loop leaves nothing undefined for the destructor.
    for (uint2 i = 0; i < ncolors; i++)
        delete[] colornames[i];
    delete[] colors;
    delete[] colornames;
    colors = nullptr;
    colornames = nullptr;
    ncolors = 0;
    uint2 count;
    if ((stat = IO_read_uint2(&dflags, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&count, stream)) != IO_NORMAL)
        return stat;
    if (count != 0) {
        colors = new HXColor[count]();
        colornames = new char *[count]();
        ncolors = count;
        for (uint2 i = 0; i < count; i++) {
            colors[i].pixel = i;    // until the colour is allocated at open
            colors[i].flags = HX_DO_RGB;
            if ((stat = IO_read_uint2(&colors[i].red, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&colors[i].green, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&colors[i].blue, stream)) != IO_NORMAL
                || (stat = IO_read_string(colornames[i], stream, 2)) != IO_NORMAL)
                return stat;
        }
    }

    uint2 addflags;
    if ((stat = IO_read_uint2(&addflags, stream)) != IO_NORMAL)
        return stat;
    delete[] pixmapids;
    delete[] pixmaps;
    pixmapids = nullptr;
    pixmaps = nullptr;
    npixmaps = 0;
    uint2 npatterns = addflags & AF_PATTERN_COUNT;
    if (npatterns != 0) {
        pixmapids = new uint4[npatterns]();
        pixmaps = new drawable *[npatterns]();
        npixmaps = npatterns;
        for (uint2 i = 0; i < npatterns; i++)
            if ((stat = IO_read_uint4(&pixmapids[i], stream)) != IO_NORMAL)
                return stat;
    }

    // The slots are found by their place in the mask, so the mask may not name more slots
    // than there are colours and patterns (an image keeps its colour table after the slot
    // colours, so there may be more colours); a record that names more is a damaged one.
    if (bitcount(dflags & 0xFF) > ncolors || bitcount(dflags & 0xFF00) > npixmaps)
        return IO_ERROR;

    if ((stat = IO_read_int2(&rect.x, stream)) != IO_NORMAL
        || (stat = IO_read_int2(&rect.y, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&rect.width, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&rect.height, stream)) != IO_NORMAL)
        return stat;

    if (addflags & AF_PROPERTIES) {
        freeprops();
        props = new HXVariable(HXString());
        if ((stat = props->loadkeys(stream)) != IO_NORMAL)
            return stat;
        if (onepropertyarray(version))
            props->splitsets();
    }
    if ((addflags & AF_BORDER_WIDTH) && (stat = IO_read_uint1(&borderwidth, stream)) != IO_NORMAL)
        return stat;
    if ((addflags & AF_SHADOW_OFFSET)
        && (stat = IO_read_int1(&shadowoffset, stream)) != IO_NORMAL)
        return stat;
    if (addflags & AF_TOOLTIP) {
        char *tip = nullptr;
        if ((stat = IO_read_string(tip, stream, 2)) != IO_NORMAL)
            return stat;
        delete[] tooltip;
        tooltip = tip;
    }
    if ((addflags & AF_ALT_ID) && (stat = IO_read_uint2(&altid, stream)) != IO_NORMAL)
        return stat;
    if ((addflags & AF_INK) && (stat = IO_read_uint1(&ink, stream)) != IO_NORMAL)
        return stat;
    if (addflags & AF_CANT_SELECT)
        extraflags |= EF_CANT_SELECT;
    if (addflags & AF_NO_FOCUS_BORDER)
        extraflags |= EF_NO_FOCUS_BORDER;
    if (addflags & AF_LONG_SCRIPT) {
        char *text = nullptr;
        if ((stat = IO_read_string(text, stream, 4)) != IO_NORMAL)
            return stat;
        delete[] script;
        script = text;
        flags |= OF_SCRIPT;
    }
    // A script read anew is parsed at its first message.
    delete hlist;
    hlist = nullptr;
    hashandlers = 0;
    return IO_NORMAL;
}

IO_stat HXObject::savepsets(IO_header *stream)
{
    for (HXVariable *set = props; set != nullptr; set = set->getnext()) {
        const HXString &setname = set->getname();
        if (setname.getlength() == 0)
            continue;
        char *cname = setname.clone();
        IO_stat stat = IO_write_uint1(TAG_PROPERTY_SET, stream);
        if (stat == IO_NORMAL)
            stat = IO_write_string(cname, stream, 2);
        delete[] cname;
        if (stat == IO_NORMAL)
            stat = set->savekeys(stream);
        if (stat != IO_NORMAL)
            return stat;
    }
    return IO_NORMAL;
}

IO_stat HXObject::loadpsets(IO_header *stream)
{
    HXVariable *last = props;
    while (last != nullptr && last->getnext() != nullptr)
        last = last->getnext();
    while (true) {
        uint1 tag;
        IO_stat stat = IO_read_uint1(&tag, stream);
        if (stat != IO_NORMAL)
            return stat;
        if (tag != TAG_PROPERTY_SET)
            return HXS_seek_cur(stream, -1);
        char *setname = nullptr;
        if ((stat = IO_read_string(setname, stream, 2)) != IO_NORMAL)
            return stat;
        HXVariable *set = new HXVariable(HXString());
        set->setname(setname != nullptr ? setname : empty());
        // Linked first, so that a failing read leaves no set outside the chain.
        if (last == nullptr)
            props = set;
        else
            last->setnext(set);
        last = set;
        if ((stat = set->loadkeys(stream)) != IO_NORMAL)
            return stat;
    }
}
