// The colour palette control: its grid, the pick by the mouse, "selectedColor" and its record
// (the object record and the property sets).
#include "controls/HXColorPalette.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/HXColors.h"
#include "foundation/HXDC.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "stacks/HXStack.h"

// Shows the screen's palette as a grid of cells and keeps the pixel of the cell the user picks.
// Drawing and picking take the grid's shape from the screen depth and number the cells row by row,
// so a cell and its palette entry share one index. The mouse handlers run in order: the focus call
// stores the pointer position, the press turns it into a cell, and the release ends the press. The
// pixel becomes red, green and blue only when a script reads the property, and a colour set by a
// script is turned back into a pixel.
HXColors::HXColors(const HXColors &source) : HXControl(source) {}

Chunk_term HXColors::gettype() const
{
    return CT_COLOR_PALETTE;
}

const char *HXColors::gettypestring()
{
    return HXcolorpalettestring;
}

HXControl *HXColors::clone(Boolean attach, Object_pos where)
{
    HXColors *copy = new HXColors(*this);
    if (attach)
        copy->attach(where);
    return copy;
}

void HXColors::getcells(uint2 depth, uint2 &columns, uint2 &rows)
{
    // For the listed depths columns times rows is two to the power of the depth: depth 4 gives 4
    // by 4, 16 entries. Every other depth, such as 8 or 24, gets the 256 cells of a 16 by 16 grid.
    switch (depth) {
    case 1:
        columns = 2, rows = 1;
        break;
    case 2:
        columns = 2, rows = 2;
        break;
    case 4:
        columns = 4, rows = 4;
        break;
    case 6:
        columns = 8, rows = 8;
        break;
    default:
        columns = 16, rows = 16;
        break;
    }
}

HXRectangle HXColors::cellrect(const HXRectangle &r, uint2 c, uint2 rw, uint2 columns,
                               uint2 rows)
{
    // Both edges are cut from the running total, not from a fixed cell width, so neighbours share
    // an edge and the grid fills the rectangle without gaps. With width 100 and 16 columns, column
    // 2 spans 12 to 18 and column 3 spans 18 to 25, one pixel wider.
    int4 left = r.width * c / columns, right = r.width * (c + 1) / columns;
    int4 top = r.height * rw / rows, bottom = r.height * (rw + 1) / rows;
    HXRectangle cell;
    HXU_set_rect(cell, (int2)(r.x + left), (int2)(r.y + top), (uint2)(right - left),
                 (uint2)(bottom - top));
    return cell;
}

Tool HXColors::tool() const
{
    // The cast is there because getstack is not const. A palette outside any stack acts as if the
    // browse tool were chosen.
    HXStack *stack = const_cast<HXColors *>(this)->getstack();
    return stack == nullptr ? T_BROWSE : stack->gettool();
}

void HXColors::draw(HXDC *dc, const HXRectangle &)
{
    uint2 columns, rows;
    // Without a screen the depth counts as 32, which gives the 16 by 16 grid; mdown makes the same
    // choice.
    getcells(HXscreen != nullptr ? HXscreen->getdepth() : 32, columns, rows);
    HXRectangle r = HXU_reduce_rect(rect, borderwidth);
    dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
    for (uint2 rw = 0; rw < rows; rw++)
        for (uint2 c = 0; c < columns; c++) {
            HXColor entry = {};
            // Entries run along the rows: at depth 4, column 3 of row 2 is entry 3 + 4 * 2 = 11.
            if (HXscreen != nullptr)
                HXscreen->getpaletteentry((uint4)(c + columns * rw), entry);
            HXRectangle cell = cellrect(r, c, rw, columns, rows);
            dc->setforeground(entry);
            dc->fillrect(cell);
            // The mark goes by pixel value, not by cell, so entries that share the chosen pixel
            // are all drawn sunken.
            if (entry.pixel == selectedcolor)
                draw3d(dc, cell, ETCH_SUNKEN, borderwidth);
        }
    if (getflag(OF_SHOW_BORDER)) {
        if (getflag(OF_3D))
            draw3d(dc, rect, ETCH_SUNKEN, borderwidth);
        else
            drawborder(dc, rect, borderwidth);
    }
}

// The mouse.

Boolean HXColors::mfocus(int2 x, int2 y)
{
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    if (getstate(CS_MOVING | CS_SIZE))
        return HXControl::mfocus(x, y);
    // The position is stored before the inside test because mdown works out the picked cell from
    // mx and my.
    mx = x;
    my = y;
    // Outside the rectangle the control keeps the focus only while a press is under way.
    if (!HXU_point_in_rect(rect, x, y))
        return getstate(CS_MFOCUSED);
    Tool t = tool();
    return t == T_BROWSE || t == T_POINTER;
}

Boolean HXColors::mdown(uint2 which)
{
    // CS_MFOCUSED means a press is under way, so a second button pressed meanwhile is refused.
    if (getstate(CS_MFOCUSED))
        return false;
    setstate(true, CS_MFOCUSED);
    if (which != 1) {
        (void)message(HXmousedownstring, (int4)which);
        return true;
    }
    switch (tool()) {
    case T_BROWSE: {
        uint2 columns, rows;
        getcells(HXscreen != nullptr ? HXscreen->getdepth() : 32, columns, rows);
        // An empty palette has no cell to pick.
        if (rect.width != 0 && rect.height != 0) {
            // The distance from the left edge is scaled to columns: 35 pixels into a width of 160
            // with 16 columns gives 16 * 35 / 160 = 3. The clamp keeps a position outside the
            // rectangle on an edge cell.
            int4 c = std::clamp<int4>(columns * (mx - rect.x) / rect.width, 0, columns - 1);
            int4 rw = std::clamp<int4>(rows * (my - rect.y) / rect.height, 0, rows - 1);
            HXColor entry = {};
            if (HXscreen != nullptr)
                HXscreen->getpaletteentry((uint4)(c + columns * rw), entry);
            // The pick is stored before the message goes out, so a handler that reads
            // selectedColor gets the new colour.
            selectedcolor = entry.pixel;
            if (opened != 0)
                redrawme(rect, false);
        }
        (void)message(HXmousedownstring, HXString("1"));
        return true;
    }
    case T_POINTER:
        start(true);
        return true;
    default:
        // This tool does not use the press, so the state is taken back; otherwise the next press
        // would be refused.
        setstate(false, CS_MFOCUSED);
        return false;
    }
}

Boolean HXColors::mup(uint2 which)
{
    // A release counts only if mdown accepted the press before it.
    if (!getstate(CS_MFOCUSED))
        return false;
    setstate(false, CS_MFOCUSED);
    if (which != 1) {
        (void)message(HXmouseupstring, (int4)which);
        return true;
    }
    switch (tool()) {
    case T_BROWSE:
        (void)message(HXmouseupstring, HXString("1"));
        return true;
    case T_POINTER:
        end();
        return true;
    default:
        return false;
    }
}

// The one property of its own.

Exec_stat HXColors::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                            const HXString &index, Boolean effective)
{
    if (which != P_SELECTED_COLOR)
        return HXControl::getprop(parid, which, ep, index, effective);
    // The colour starts at zero, so with no screen to ask the answer is "0,0,0".
    HXColor c = {};
    c.pixel = selectedcolor;
    if (HXscreen != nullptr)
        HXscreen->querycolor(c, false);
    char text[32];
    // The shift keeps the high byte of a channel: 65535 is written as 255.
    snprintf(text, sizeof text, "%d,%d,%d", c.red >> 8, c.green >> 8, c.blue >> 8);
    ep.copysvalue(text, (uint4)strlen(text));
    return ES_NORMAL;
}

Exec_stat HXColors::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                            const HXString &pname, const HXString &index, Boolean effective)
{
    if (which != P_SELECTED_COLOR)
        return HXControl::setprop(parid, which, ep, pname, index, effective);
    HXString text = ep.getsvalue();
    HXColor c = {};
    char *name = nullptr;
    if (HXscreen == nullptr || !HXscreen->parsecolor(text, &c, &name)) {
        // The name buffer belongs to this method once parsecolor returns, so it is released on the
        // failing path as well as the good one. A text that does not parse leaves the old pick in
        // place.
        delete[] name;
        HXeerror->add(EE_COLORS_BADSELECTEDCOLOR, 0, 0, text);
        return ES_ERROR;
    }
    delete[] name;
    HXscreen->alloccolor(c, false);
    selectedcolor = c.pixel;
    HXscreen->freecolor(c);
    if (opened != 0)
        redrawme(rect, false);
    return ES_NORMAL;
}

// The record.

IO_stat HXColors::save(IO_header *stream)
{
    IO_stat stat;
    // The tag goes first, then the base record, then the property sets. load starts after the tag,
    // so its caller must already have read it.
    if ((stat = IO_write_uint1(HX_COLOR_PALETTE_TAG, stream)) != IO_NORMAL
        || (stat = HXControl::save(stream)) != IO_NORMAL)
        return stat;
    return savepsets(stream);
}

IO_stat HXColors::load(IO_header *stream, const char *version)
{
    IO_stat stat = HXControl::load(stream, version);
    if (stat != IO_NORMAL)
        return stat;
    return loadpsets(stream);
}
