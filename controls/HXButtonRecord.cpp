// The button record: tag 8, the object record, the button's fields (present or absent by
// bits of the flags), the property sets, then one tag-9 record per per-card hilite.
//
// Menu mode, menu history and family are kept as read: whatever a file holds stays safe
// because every user of them checks its range (the menu code clamps the history, a mode
// the drawing does not know draws as no menu). Files of version 2.3 and older keep the
// icons in their earlier form, and those of 2.0 and older stored the transient borders.
#include "controls/HXButton.h"

#include <cstring>

#include "fields/HXField.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "objects/HXCdata.h"
#include "system/HXSystem.h"

namespace {

int vcompare(const char *version, const char *fixed)
{
    return strncmp(version, fixed, 3);
}

} // namespace

IO_stat HXButton::save(IO_header *stream)
{
    IO_stat stat;
    if ((stat = IO_write_uint1(HX_BUTTON_TAG, stream)) != IO_NORMAL)
        return stat;
    if (entry != nullptr)
        getentrytext();
    if (leftmargin != HX_DEFAULT_MARGIN || rightmargin != HX_DEFAULT_MARGIN
        || topmargin != HX_DEFAULT_MARGIN || bottommargin != HX_DEFAULT_MARGIN)
        flags &= ~BF_DEFAULT_MARGINS;
    setflag(icons != nullptr, BF_HAS_ICONS);
    if ((stat = HXControl::save(stream)) != IO_NORMAL)
        return stat;
    if (icons != nullptr)
        for (uint4 id : icons->ids)
            if ((stat = IO_write_uint4(id, stream)) != IO_NORMAL)
                return stat;
    if ((flags & BF_HAS_LABEL) && (stat = IO_write_string(label, stream, 2)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_LABEL_WIDTH) && (stat = IO_write_int2(labelwidth, stream)) != IO_NORMAL)
        return stat;
    if (!(flags & BF_DEFAULT_MARGINS)) {
        const int2 margins[4] = {leftmargin, rightmargin, topmargin, bottommargin};
        for (int2 m : margins)
            if ((stat = IO_write_int2(m, stream)) != IO_NORMAL)
                return stat;
    }
    if ((stat = IO_write_string(menuname, stream, 2)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_MENU_TEXT) && (stat = IO_write_string(menustring, stream, 2)) != IO_NORMAL)
        return stat;
    // Families above 15 lose their high bits; the mouse button keeps its low four.
    menubutton &= 0x0F;
    if ((stat = IO_write_uint1((uint1)(menubutton | (family << 4)), stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_uint1(menumode, stream)) != IO_NORMAL)
        return stat;
    if ((menumode == MM_OPTION || menumode == MM_TABBED)
        && (menuname != nullptr || (flags & BF_HAS_MENU_TEXT))
        && (stat = IO_write_int2(menuhistory, stream)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_MENU_LINES) && (stat = IO_write_uint2(menulines, stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_string(acceltext, stream, 2)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_uint2(accelkey, stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_uint1(accelmods, stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_uint1(mnemonic, stream)) != IO_NORMAL)
        return stat;
    if ((stat = savepsets(stream)) != IO_NORMAL)
        return stat;
    for (HXCdata *d : HXDL_ring(hilitedata)) {
        if ((stat = d->save(stream, HX_BUTTON_DATA_TAG)) != IO_NORMAL)
            return stat;
    }
    return IO_NORMAL;
}

IO_stat HXButton::load(IO_header *stream, const char *version)
{
    IO_stat stat;
    if ((stat = HXControl::load(stream, version)) != IO_NORMAL)
        return stat;
    delete icons;
    icons = nullptr;
    if (vcompare(version, "2.3") > 0) {
        if (flags & BF_HAS_ICONS) {
            icons = new HXButtonIcons;
            for (uint4 &id : icons->ids)
                if ((stat = IO_read_uint4(&id, stream)) != IO_NORMAL)
                    return stat;
        }
    } else {
        uint4 icon = 0, hilited = 0;
        if ((stat = IO_read_uint4(&icon, stream)) != IO_NORMAL)
            return stat;
        if ((flags & BF_HAS_ICONS) && (stat = IO_read_uint4(&hilited, stream)) != IO_NORMAL)
            return stat;
        if (icon != 0 || hilited != 0) {
            flags |= BF_HAS_ICONS;
            icons = new HXButtonIcons;
            icons->ids[IS_ICON] = icon;
            icons->ids[IS_HILITED] = hilited;
        } else
            flags &= ~BF_HAS_ICONS;
    }
    if ((flags & BF_HAS_LABEL) && (stat = IO_read_string(label, stream, 2)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_LABEL_WIDTH) && (stat = IO_read_int2(&labelwidth, stream)) != IO_NORMAL)
        return stat;
    if (!(flags & BF_DEFAULT_MARGINS)) {
        int2 *margins[4] = {&leftmargin, &rightmargin, &topmargin, &bottommargin};
        for (int2 *m : margins)
            if ((stat = IO_read_int2(m, stream)) != IO_NORMAL)
                return stat;
        if (leftmargin == HX_DEFAULT_MARGIN && rightmargin == HX_DEFAULT_MARGIN
            && topmargin == HX_DEFAULT_MARGIN && bottommargin == HX_DEFAULT_MARGIN)
            flags |= BF_DEFAULT_MARGINS;
    }
    if ((stat = IO_read_string(menuname, stream, 2)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_MENU_TEXT) && (stat = IO_read_string(menustring, stream, 2)) != IO_NORMAL)
        return stat;
    uint1 byte;
    if ((stat = IO_read_uint1(&byte, stream)) != IO_NORMAL)
        return stat;
    family = (uint2)(byte >> 4);
    menubutton = (uint1)(byte & 0x0F);
    if ((stat = IO_read_uint1(&menumode, stream)) != IO_NORMAL)
        return stat;
    if ((menumode == MM_OPTION || menumode == MM_TABBED)
        && (menuname != nullptr || (flags & BF_HAS_MENU_TEXT))
        && (stat = IO_read_int2(&menuhistory, stream)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_MENU_LINES) && (stat = IO_read_uint2(&menulines, stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_read_string(acceltext, stream, 2)) != IO_NORMAL)
        return stat;
    if ((stat = IO_read_uint2(&accelkey, stream)) != IO_NORMAL)
        return stat;
    // A character key follows the strings: it is translated only when they are, so a
    // file in this engine's own character set reads back exactly as it was written.
    if (accelkey != 0 && accelkey < 256 && HXisotranslate) {
        char c = (char)accelkey;
        IO_iso_to_mac(&c, 1);
        accelkey = (uint1)c;
    }
    if ((stat = IO_read_uint1(&accelmods, stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_read_uint1(&mnemonic, stream)) != IO_NORMAL)
        return stat;
    if (vcompare(version, "2.0") <= 0) {
        // Those files stored the default ring and the focus border in the rectangle.
        if (flags & BF_DEFAULT)
            rect = HXU_reduce_rect(rect, 4);
        else if ((flags & OF_TRAVERSAL_ON) && !(flags & BF_AUTO_ARM))
            rect = HXU_reduce_rect(rect, HX_FOCUS_BORDER);
        if (menuname != nullptr) {
            flags = (flags & ~BF_STYLE) | BS_MENU | OF_OPAQUE;
            if (menumode != MM_CASCADE)
                flags &= ~BF_AUTO_ARM;
        }
        if (flags & BF_AUTO_ARM)
            flags |= OF_TRAVERSAL_ON | OF_OPAQUE;
    }
    if ((stat = loadpsets(stream)) != IO_NORMAL)
        return stat;
    while (true) {
        uint1 tag;
        if ((stat = IO_read_uint1(&tag, stream)) != IO_NORMAL)
            return stat;
        if (tag != HX_BUTTON_DATA_TAG)
            return HXS_seek_cur(stream, -1);
        HXCdata *d = new HXCdata;
        if ((stat = d->load(stream, this, version)) != IO_NORMAL) {
            delete d;
            return stat;
        }
        hiliteindex.link(hilitedata, d, false);
    }
}
