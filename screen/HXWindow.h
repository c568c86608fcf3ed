// Window records: what the screen keeps of each window it shows.
//
// A window's drawable holds its contents, a pixmap that stacks draw into in the window's
// own coordinates; the record holds where the content lies on the screen (global
// coordinates), its frame, title, kind and state, and the part of it still to be drawn.
// The vertical origin is the row of the pixmap at the content's top: the pixmap is that
// many rows taller than the content, and what lies above the origin (a stack's menu-bar
// group) is drawn but never shows. Content coordinates count from the content's top, the
// window's own coordinates from the pixmap's first row. The screen keeps the windows in
// one list, front first, and composites them back to front over the backdrop.
#ifndef HX_WINDOW_H
#define HX_WINDOW_H

#include <string>

#include "foundation/HXGeometry.h"
#include "raster/HXRegion.h"

struct Cursor;

// What lies at a screen point (HXScreenDC::findwindow).
enum Window_part {
    WP_DESK = 0,
    WP_MENUBAR = 1,
    WP_SYSTEM = 2,
    WP_CONTENT = 3,
    WP_DRAG = 4,
    WP_GROW = 5,
    WP_GOAWAY = 6,
    WP_ZOOMIN = 7,
    WP_ZOOMOUT = 8,
};

// Frame parts.
#define HX_WF_TITLE 0x01        // a title bar
#define HX_WF_CLOSE 0x02        // a close box in the title bar
#define HX_WF_ZOOM 0x04         // a zoom box in the title bar
#define HX_WF_GROW 0x08         // a grow box in the content's bottom right corner
#define HX_WF_BORDER 0x10       // a one-pixel border

// Frame measures, in pixels.
constexpr int2 HX_TITLE_HEIGHT = 22;        // document windows
constexpr int2 HX_PALETTE_TITLE_HEIGHT = 13;
constexpr int2 HX_BOX_SIZE = 11;            // close and zoom boxes
constexpr int2 HX_BOX_MARGIN = 8;
constexpr int2 HX_GROW_SIZE = 15;

struct HXWindow {
    HXRectangle rect = {0, 0, 0, 0};    // the content, global coordinates
    std::string title;
    uint2 kind = 1;                     // the Window_mode of the stack that made it
    uint2 frame = 0;
    bool visible = false;
    bool hilited = false;
    bool collapsed = false;
    bool zoomed = false;                // at the standard state; userstate is where it was
    HXRectangle userstate = {0, 0, 0, 0};
    int2 origin = 0;                    // the pixmap row at the content's top, 0 or more
    HXRegion update;                    // own coordinates: to be drawn again
    bool shaped = false;                // only the shape shows and takes clicks
    HXRegion shape;                     // content coordinates
    const Cursor *cursor = nullptr;     // shown over the content; none: the arrow

    // The height of the title bar, 0 without one.
    int2 titleheight() const
    {
        if ((frame & HX_WF_TITLE) == 0)
            return 0;
        return kind == 4 ? HX_PALETTE_TITLE_HEIGHT : HX_TITLE_HEIGHT;
    }
    int2 border() const { return (frame & HX_WF_BORDER) != 0 ? 1 : 0; }
    // The whole window: content, title bar and border.
    HXBox structure() const
    {
        int2 b = border();
        // A collapsed window keeps its title bar only.
        int4 bottom = collapsed ? rect.y : (int4)rect.y + rect.height;
        return {rect.x - b, rect.y - titleheight() - b, (int4)rect.x + rect.width + b, bottom + b};
    }
    HXBox content() const
    {
        if (collapsed)
            return {rect.x, rect.y, rect.x, rect.y};
        return {rect.x, rect.y, (int4)rect.x + rect.width, (int4)rect.y + rect.height};
    }
    // The part of the pixmap that shows, in the window's own coordinates.
    HXBox shown() const { return {0, origin, rect.width, (int4)origin + rect.height}; }
    HXBox titlebar() const
    {
        return {rect.x, (int4)rect.y - titleheight(), (int4)rect.x + rect.width, rect.y};
    }
    HXBox closebox() const
    {
        HXBox t = titlebar();
        int4 y = t.top + (titleheight() - HX_BOX_SIZE) / 2;
        return {t.left + HX_BOX_MARGIN, y, t.left + HX_BOX_MARGIN + HX_BOX_SIZE, y + HX_BOX_SIZE};
    }
    HXBox zoombox() const
    {
        HXBox t = titlebar();
        int4 y = t.top + (titleheight() - HX_BOX_SIZE) / 2;
        return {t.right - HX_BOX_MARGIN - HX_BOX_SIZE, y, t.right - HX_BOX_MARGIN, y + HX_BOX_SIZE};
    }
    HXBox growbox() const
    {
        HXBox c = content();
        return {c.right - HX_GROW_SIZE, c.bottom - HX_GROW_SIZE, c.right, c.bottom};
    }
};

// The box of a rectangle, in the same coordinates.
inline HXBox rectbox(const HXRectangle &r)
{
    return {r.x, r.y, (int4)r.x + r.width, (int4)r.y + r.height};
}

#endif
