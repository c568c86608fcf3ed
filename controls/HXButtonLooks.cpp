// The pieces of a button that differ most between the looks: check and radio marks, the
// option, combo and cascade indicators, the tab strip, and the Macintosh push button,
// border, default ring and popup arrows. The Macintosh radio button is drawn from its four
// 16 by 16 pictures held here as colour-index rows, so it needs no image object.
//
// Coordinates are the card's; r is the working rectangle the drawing hands in; b is the
// border width.
#include "controls/HXButton.h"

#include <cstring>
#include <vector>

#include "text/HXLine.h"
#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "raster/HXFont.h"

namespace {

// Folds LF_AM into LF_MAC, so the drawing code in this file tests LF_MAC for both. Code that reads
// HXlook directly must name both values itself, as tabpress does.
uint2 drawlook()
{
    return HXlook == LF_AM ? LF_MAC : HXlook;
}

// Draws one connected line through the points in the order given. The list is copied because
// drawlines wants a pointer to points and a uint2 count.
void lines(HXDC *dc, std::initializer_list<HXPoint> points)
{
    std::vector<HXPoint> p(points);
    dc->drawlines(p.data(), (uint2)p.size());
}

// Turns 0xRRGGBB into a 16-bit-per-channel colour. Multiplying by 0x101 repeats the byte, so 0x42
// becomes 0x4242 and 0xFF becomes 0xFFFF, the full range.
HXColor rgb(uint4 v)
{
    HXColor c = {};
    c.red = (uint2)(((v >> 16) & 0xFF) * 0x101);
    c.green = (uint2)(((v >> 8) & 0xFF) * 0x101);
    c.blue = (uint2)((v & 0xFF) * 0x101);
    // Without a screen the colour goes back with its channels set and the remaining fields zero.
    if (HXscreen != nullptr)
        HXscreen->alloccolor(c, false);
    return c;
}

// The Macintosh radio button's pictures: rows 2 to 13 and columns 2 to 13 of a 16 by 16
// image; "." is transparent, a digit or letter an index of the picture's colours.
const char *const radiorows[4][12] = {
    {"....2002....", "..03777620..", ".0678999740.", ".3789988762.", "278998877642",
     "079988776640", "079887766540", "269877665542", ".3777665542.", ".0466655440.",
     "..03444420..", "....2002...."},
    {"....2002....", "..20333330..", ".2334455560.", ".0344556663.", "234455666783",
     "034556667780", "035566677880", "235666778893", ".2566778894.", ".3667788990.",
     "..23888940..", "....3003...."},
    {"....2002....", "..20344430..", ".2345556670.", ".0450000773.", "235000000783",
     "045000000880", "045000000890", "2460000009a3", ".26700009a3.", ".2777889aa0.",
     "..23889a30..", "....3003...."},
    {"....2002....", "..20333330..", ".2334455560.", ".0340000663.", "234000000783",
     "034000000780", "035000000880", "235000000893", ".2560000894.", ".3667788990.",
     "..23888940..", "....3003...."},
};
// In all three tables index 1 is skipped by drawradiopicture, and no row contains a "1". The
// letter "a", index 10, occurs only in the third picture, which takes hilitedcolors; the zero that
// ends the other two tables is therefore not drawn.
const uint4 normalcolors[11] = {0x000000, 0, 0x424242, 0x525252, 0x8c8c8c, 0xadadad,
                                0xbdbdbd, 0xdedede, 0xefefef, 0xffffff, 0};
const uint4 pressedcolors[11] = {0x000000, 0, 0x212121, 0x424242, 0x525252, 0x636363,
                                 0x737373, 0x8c8c8c, 0x9c9c9c, 0xbdbdbd, 0};
const uint4 hilitedcolors[11] = {0x000000, 0, 0x212121, 0x424242, 0x525252, 0x737373,
                                 0x8c8c8c, 0x9c9c9c, 0xbdbdbd, 0xdedede, 0xffffff};

// Draws picture n (0 normal, 1 pressed, 2 hilited, 3 hilited and pressed) with its
// top-left corner at x, y.
void drawradiopicture(HXDC *dc, uint2 n, int2 x, int2 y)
{
    // Pictures 1 and 3 share the pressed shades. n also indexes radiorows directly, so it must lie
    // in 0 to 3.
    const uint4 *colors = n == 2 ? hilitedcolors : n == 0 ? normalcolors : pressedcolors;
    // Works colour by colour instead of pixel by pixel: all the dots of one index are gathered and
    // filled in a single call, so each colour is set once.
    for (uint2 index = 0; index < 11; index++) {
        if (index == 1)
            continue;
        std::vector<HXRectangle> dots;
        for (uint2 row = 0; row < 12; row++)
            for (uint2 col = 0; col < 12; col++) {
                char c = radiorows[n][row][col];
                // "0" to "9" give 0 to 9 and "a" gives 10. The "." gives 0xFFFF, which equals no
                // index, so that pixel keeps what was beneath it.
                uint2 v = c >= 'a' ? (uint2)(c - 'a' + 10) : c >= '0' && c <= '9' ? (uint2)(c - '0')
                                                                                     : 0xFFFF;
                // The rows leave out the picture's outer two pixels, hence the added 2. With x =
                // 10, the "2" in column 4 of the first row lands at 16.
                if (v == index)
                    dots.push_back({(int2)(x + 2 + col), (int2)(y + 2 + row), 1, 1});
            }
        // An index the picture does not use, such as 10 in the normal one, costs neither a colour
        // allocation nor a draw call.
        if (dots.empty())
            continue;
        dc->setforeground(rgb(colors[index]));
        dc->fillrects(dots.data(), (uint2)dots.size());
    }
}

} // namespace

// Draws the box and then, when the button is hilited, its mark. menuitem matters only for the
// colour of the mark at the end, which the Windows 95 look and auto-arm items share; Motif and the
// plain Macintosh box return before it.
void HXButton::drawcheck(HXDC *dc, const HXRectangle &r, Boolean menuitem)
{
    uint2 look = drawlook();
    Boolean hilited = getstate(BS_HILITED);
    // Centres a 13 pixel box in the height, one pixel low. A height of 21 gives 8 / 2 + 1 = 5. The
    // signed arithmetic lets a lower rectangle work too: a height of 9 gives -4 / 2 + 1 = -1, so
    // the box starts just above r.
    HXRectangle box = {(int2)(r.x + leftmargin - 2), (int2)(r.y + ((int4)r.height - 13) / 2 + 1),
                       HX_CHECK_SIZE, HX_CHECK_SIZE};
    if (look == LF_MOTIF) {
        box.x = (int2)(box.x + 2);
        box.y = (int2)(box.y - 1);
        // Motif has no tick: the hilited state shows as a sunken edge and as the hilited
        // background filled inside it.
        if (getflag(OF_3D))
            draw3d(dc, box, hilited ? ETCH_SUNKEN : ETCH_NONE, 2);
        else
            drawborder(dc, box, 2);
        setforeground(dc, DI_BACK, hilited);
        dc->fillrect(HXU_reduce_rect(box, 2));
        return;
    }
    if (look != LF_MAC && look != LF_WIN95)
        return;
    Boolean armed = getflag(BF_AUTO_ARM);
    // An auto-arm item gets no box, just the mark when hilited. The inset of 2 equals the one used
    // for the inside of the Windows 95 box, so the mark falls in the same place in both cases.
    if (armed)
        box = HXU_reduce_rect(box, 2);
    else if (look == LF_MAC) {
        box.width = box.height = 12;
        box = HXU_reduce_rect(box, 1);
        // A disabled Macintosh box is a gray outline and nothing more; the mark is left out even
        // when the button is hilited.
        if (getflag(OF_DISABLED)) {
            dc->setforeground(dc->getgray());
            dc->drawrect(HXU_reduce_rect(box, -1));
            return;
        }
        if (pressedinside()) {
            dc->setforeground(getmaccolors()[0]);
            dc->fillrect(box);
            draw3d(dc, box, ETCH_SUNKEN, 1);
        } else {
            setforeground(dc, DI_BACK, false);
            dc->fillrect(box);
            draw3d(dc, box, ETCH_NONE, 1);
        }
        if (hilited) {
            int2 x = box.x, y = box.y;
            dc->setforeground(dc->getblack());
            // The line runs down and up the tick and comes back one pixel inside, which makes the
            // stroke thicker than a single line. The two shadow lines that follow lie along its
            // lower right side.
            lines(dc, {{(int2)(x + 1), (int2)(y + 4)}, {(int2)(x + 4), (int2)(y + 7)},
                       {(int2)(x + 11), y}, {(int2)(x + 10), y}, {(int2)(x + 4), (int2)(y + 6)},
                       {(int2)(x + 2), (int2)(y + 4)}});
            setforeground(dc, DI_SHADOW, false);
            lines(dc, {{(int2)(x + 2), (int2)(y + 6)}, {(int2)(x + 4), (int2)(y + 8)},
                       {(int2)(x + 5), (int2)(y + 8)}, {(int2)(x + 12), (int2)(y + 1)}});
            dc->setforeground(getmaccolors()[0]);
            dc->drawline((int2)(x + 4), (int2)(y + 8), (int2)(x + 11), (int2)(y + 1));
        }
        // The frame is drawn last because the mark reaches out to x + 12 and crosses it; drawn
        // earlier, the frame would be broken there.
        dc->setforeground(dc->getblack());
        dc->drawrect(HXU_reduce_rect(box, -1));
        return;
    } else {
        draw3d(dc, box, ETCH_SUNKEN, 2);
        HXRectangle inside = HXU_reduce_rect(box, 2);
        // A disabled box is left unfilled, so whatever is already behind it shows through the
        // sunken frame.
        if (!getflag(OF_DISABLED)) {
            uint2 index;
            // Only the answer counts here, not index: a background colour or pattern set for the
            // button wins over the default of white, or gray while pressed.
            if (getcindex(DI_BACK, index) || getpindex(DI_BACK, index))
                setforeground(dc, DI_BACK, false);
            else
                dc->setforeground(pressedinside() ? dc->getgray() : dc->getwhite());
            dc->fillrect(inside);
        }
        box = inside;
    }
    if (hilited) {
        int2 x = box.x, y = box.y;
        if (menuitem && getstate(BS_ARMED))
            dc->setforeground(dc->getwhite());
        else
            dc->setforeground(dc->getblack());
        // Three ticks, each one pixel below the last, joined end to end into one line: (1,3) (3,5)
        // (7,1), then back along (7,2) (3,6) (1,4), then (1,5) (3,7) (7,3). The result is a mark
        // three pixels thick.
        lines(dc, {{(int2)(x + 1), (int2)(y + 3)}, {(int2)(x + 3), (int2)(y + 5)},
                   {(int2)(x + 7), (int2)(y + 1)}, {(int2)(x + 7), (int2)(y + 2)},
                   {(int2)(x + 3), (int2)(y + 6)}, {(int2)(x + 1), (int2)(y + 4)},
                   {(int2)(x + 1), (int2)(y + 5)}, {(int2)(x + 3), (int2)(y + 7)},
                   {(int2)(x + 7), (int2)(y + 3)}});
    }
}

// Motif draws a diamond, the enabled Macintosh button one of the pictures, and the remaining cases
// a ring made of line arcs. The dot at the end serves the Windows 95 look and auto-arm items,
// which have no ring.
void HXButton::drawradio(HXDC *dc, const HXRectangle &r, Boolean menuitem)
{
    uint2 look = drawlook();
    Boolean hilited = getstate(BS_HILITED);
    int2 x = (int2)(r.x + leftmargin - 1);
    int2 cy = (int2)(r.y + r.height / 2);
    auto p = [](int4 px, int4 py) { return HXPoint{(int2)px, (int2)py}; };
    if (look == LF_MOTIF) {
        HXPoint diamond[5] = {p(x + 1, cy - 1), p(x + 7, cy - 6), p(x + 13, cy - 1),
                              p(x + 7, cy + 5), p(x + 2, cy)};
        setforeground(dc, DI_BACK, hilited);
        dc->fillpolygon(diamond, 5);
        // Three outlines, each one pixel inside the last, make the thick edge. The top corner goes
        // from cy - 6 to cy - 4 and the left one from x + 1 to x + 3. The fill comes first so that
        // it cannot cover them.
        for (int4 i = 0; i < 3; i++) {
            HXPoint d[5] = {p(x + 1 + i, cy - 1), p(x + 7, cy - 6 + i), p(x + 13 - i, cy - 1),
                            p(x + 7, cy + 5 - i), p(x + 1 + i, cy - 1)};
            if (!getflag(OF_3D)) {
                setforeground(dc, DI_BORDER, false);
                dc->drawlines(d, 5);
            } else {
                // The first three points are the two upper edges and the last three the two lower
                // ones. They share the right corner d[2], which ends up in the bottom shade
                // because that is drawn second.
                setforeground(dc, DI_TOP, hilited);
                dc->drawlines(d, 3);
                setforeground(dc, DI_BOTTOM, hilited);
                dc->drawlines(d + 2, 3);
            }
        }
        return;
    }
    if (look != LF_MAC && look != LF_WIN95)
        return;
    Boolean autoarm = getflag(BF_AUTO_ARM);
    Boolean disabled = getflag(OF_DISABLED);
    if (!autoarm && look == LF_MAC && !disabled) {
        uint2 n = pressedinside() ? (hilited ? 3 : 1) : (hilited ? 2 : 0);
        // Puts the middle of the 16 by 16 picture at x + 5, cy. Its dots then cover x - 1 to x +
        // 10 and cy - 6 to cy + 5.
        drawradiopicture(dc, n, (int2)(x + 5 - 8), (int2)(cy - 8));
        return;
    }
    // Reached by the Windows 95 look and by the disabled Macintosh button. The upper left arc is
    // drawn first and the lower right arc second, each in its own shade, except that gray replaces
    // both for the Macintosh.
    if (!autoarm) {
        setforeground(dc, DI_BOTTOM, false);
        if (disabled && look == LF_MAC)
            dc->setforeground(dc->getgray());
        lines(dc, {p(x + 1, cy + 3), p(x + 1, cy + 2), p(x, cy + 1), p(x, cy - 2),
                   p(x + 1, cy - 3), p(x + 1, cy - 4), p(x + 2, cy - 5), p(x + 3, cy - 5),
                   p(x + 4, cy - 6), p(x + 7, cy - 6), p(x + 8, cy - 5), p(x + 9, cy - 5)});
        setforeground(dc, DI_TOP, false);
        if (disabled && look == LF_MAC)
            dc->setforeground(dc->getgray());
        lines(dc, {p(x + 2, cy + 4), p(x + 3, cy + 4), p(x + 4, cy + 5), p(x + 7, cy + 5),
                   p(x + 8, cy + 4), p(x + 9, cy + 4), p(x + 10, cy + 3), p(x + 10, cy + 2),
                   p(x + 11, cy + 1), p(x + 11, cy - 2), p(x + 10, cy - 3),
                   p(x + 10, cy - 4)});
        // The disabled Macintosh button ends here with its gray ring and shows no dot. A disabled
        // auto-arm item skips this whole block and still gets its dot below.
        if (disabled && look == LF_MAC)
            return;
        dc->setforeground(dc->getblack());
        lines(dc, {p(x + 2, cy + 2), p(x + 1, cy + 1), p(x + 1, cy - 2), p(x + 2, cy - 3),
                   p(x + 2, cy - 4), p(x + 3, cy - 4), p(x + 4, cy - 5), p(x + 7, cy - 5),
                   p(x + 8, cy - 4), p(x + 9, cy - 4)});
        if (!disabled) {
            HXPoint disc[9] = {p(x + 2, cy + 1), p(x + 2, cy - 2), p(x + 4, cy - 4),
                               p(x + 7, cy - 4), p(x + 9, cy - 2), p(x + 9, cy + 1),
                               p(x + 7, cy + 3), p(x + 4, cy + 3), p(x + 2, cy + 1)};
            uint2 index;
            if (getcindex(DI_BACK, index) || getpindex(DI_BACK, index))
                setforeground(dc, DI_BACK, false);
            else
                dc->setforeground(pressedinside() ? dc->getgray() : dc->getwhite());
            dc->fillpolygon(disc, 9);
            // Tracing the outline in the fill's colour covers edge pixels that a polygon fill can
            // leave out. When disabled, neither is drawn and the old background stays.
            dc->drawlines(disc, 9);
        }
    }
    if (hilited) {
        uint2 index;
        // The order of these tests decides the colour: disabled comes first, then an armed menu
        // item, then a hilite colour set for the button, and black if none of them holds.
        if (disabled)
            setforeground(dc, DI_BOTTOM, false);
        else if (menuitem && getstate(BS_ARMED))
            dc->setforeground(dc->getwhite());
        else if (getcindex(DI_HILITE, index) || getpindex(DI_HILITE, index))
            setforeground(dc, DI_HILITE, false);
        else
            dc->setforeground(dc->getblack());
        // Two overlapping bars, 4 by 2 and 2 by 4, form a 4 by 4 dot without its corners.
        dc->fillrect({(int2)(x + 4), (int2)(cy - 1), 4, 2});
        dc->fillrect({(int2)(x + 5), (int2)(cy - 2), 2, 4});
    }
}

void HXButton::drawoption(HXDC *dc, const HXRectangle &r)
{
    uint2 look = drawlook();
    int2 b = borderwidth;
    if (look == LF_MOTIF) {
        // The Motif bar ends 6 pixels from the right edge with a border of 2, and one pixel
        // further in for each extra pixel of border. With r 100 wide at x 0 and b = 2, it ends at
        // 94.
        HXRectangle arrow = {(int2)(r.x + r.width - HX_OPTION_ARROW_WIDTH - 6 - (b - 2)),
                             (int2)(r.y + ((int4)r.height - 8) / 2), HX_OPTION_ARROW_WIDTH, 8};
        if (getflag(OF_3D)) {
            draw3d(dc, arrow, ETCH_NONE, 2);
            draw3d(dc, r, ETCH_NONE, b);
        } else {
            drawborder(dc, arrow, 2);
            drawborder(dc, r, b);
        }
        return;
    }
    if (look == LF_WIN95) {
        drawcombo(dc, r);
        return;
    }
    if (look != LF_MAC)
        return;
    HXRectangle body = HXU_reduce_rect(r, 1);
    // Cuts a square as wide as the body is high off the right end for the arrows. A body of 98 by
    // 20 keeps 78. If it is not wider than it is high, the width becomes 0, since an unsigned
    // subtraction would wrap to a huge value.
    body.width = body.width > body.height ? (uint2)(body.width - body.height) : 0;
    if (!getflag(OF_DISABLED))
        draw3d(dc, body, getstate(BS_MENU_OPEN) ? ETCH_SUNKEN : ETCH_NONE, 1);
    drawmacborder(dc, r);
    HXRectangle square = {(int2)(body.x + body.width), body.y, body.height, body.height};
    drawmacpopup(dc, HXU_reduce_rect(square, 1));
}

// Draws the arrow square at the right end and the frame. drawoption also ends up here in the
// Windows 95 look, so a change to that branch shows on option menus too.
void HXButton::drawcombo(HXDC *dc, const HXRectangle &r)
{
    uint2 look = drawlook();
    int2 b = borderwidth;
    Boolean open = getstate(BS_MENU_OPEN);
    Boolean hilited = getstate(BS_HILITED);
    if (look == LF_MOTIF) {
        HXRectangle square = {(int2)(r.x + r.width - r.height), r.y, r.height, r.height};
        setforeground(dc, DI_BACK, false);
        dc->fillrect(square);
        int4 size = (int4)r.height - 2 * b - 6;
        // The size goes to drawarrow as a uint2, so a button too low for its border must not get
        // this far with a negative value. A height of 24 with b = 2 gives 24 - 4 - 6 = 14.
        if (size > 0)
            drawarrow(dc, (int2)(r.x + r.width - r.height + b), (int2)(r.y + 2 * b + 1),
                      (uint2)size, AD_DOWN, true, hilited);
        draw3d(dc, r, ETCH_SUNKEN, b);
        return;
    }
    if (look == LF_WIN95) {
        int4 size = (int4)r.height - 2 * b;
        if (size > 0)
            drawarrow(dc, (int2)(r.x + r.width - r.height + b), (int2)(r.y + b), (uint2)size,
                      AD_DOWN, true, hilited || open);
        draw3d(dc, r, ETCH_SUNKEN, b);
        return;
    }
    if (look != LF_MAC)
        return;
    HXRectangle body = r;
    // Leaves a gap of 2 pixels between the text part and the square: in a button 120 by 20 the
    // text part ends at 98 and the square starts at 100.
    uint2 cut = (uint2)(r.height + 2);
    body.width = body.width > cut ? (uint2)(body.width - cut) : 0;
    drawborder(dc, body, 1);
    HXRectangle square = {(int2)(r.x + r.width - r.height), r.y, r.height, r.height};
    setforeground(dc, DI_BACK, open);
    dc->fillrect(square);
    drawmacborder(dc, square);
    drawmacpopup(dc, HXU_reduce_rect(square, 2));
}

// Draws the arrow that shows an item has a submenu. In Motif its size follows the height of the
// item; in the other looks it is fixed at 4 pixels wide and 8 high.
void HXButton::drawcascade(HXDC *dc, const HXRectangle &r)
{
    uint2 look = drawlook();
    int4 h = r.height;
    Boolean lit = getstate(BS_ARMED) || getstate(BS_MENU_OPEN);
    if (look == LF_MOTIF) {
        // With h = 24 the tip lies 7 pixels from the right edge, the arrow is 12 - 3 = 9 long, and
        // it opens 6 - 2 = 4 pixels above and below the middle.
        int4 tx = r.x + r.width - h / 4 - 1, ty = r.y + h / 2;
        HXPoint tri[3] = {{(int2)tx, (int2)ty},
                          {(int2)(tx - h / 2 + 3), (int2)(ty - h / 4 + 2)},
                          {(int2)(tx - h / 2 + 3), (int2)(ty + h / 4 - 2)}};
        if (lit) {
            setforeground(dc, DI_HILITE, false);
            dc->fillpolygon(tri, 3);
        }
        // Each pass moves the corners one pixel outward, so a thicker border makes the arrow grow.
        // The first line covers the upper and left edges and the second closes the triangle along
        // the bottom in the other shade.
        for (int2 i = 0; i < borderwidth; i++) {
            HXPoint upper[3] = {{(int2)(tri[0].x + i), tri[0].y},
                                {(int2)(tri[1].x - i), (int2)(tri[1].y - i)},
                                {(int2)(tri[2].x - i), (int2)(tri[2].y + i)}};
            setforeground(dc, DI_TOP, lit);
            dc->drawlines(upper, 3);
            setforeground(dc, DI_BOTTOM, lit);
            dc->drawline(upper[2].x, upper[2].y, upper[0].x, upper[0].y);
        }
    } else {
        int4 tx = r.x + r.width - 9, ty = r.y + h / 2;
        HXPoint tri[3] = {{(int2)tx, (int2)ty},
                          {(int2)(tx - 4), (int2)(ty - 4)},
                          {(int2)(tx - 4), (int2)(ty + 4)}};
        // This branch sets no colour, so the triangle takes the foreground that dc holds on entry.
        dc->fillpolygon(tri, 3);
    }
    if (getflag(OF_SHOW_BORDER))
        draw3d(dc, r, ETCH_NONE, borderwidth);
}

// The strip of tabs, in the Macintosh look or in the others; r becomes the pane below it
// in the others.
void HXButton::drawtabs(HXDC *dc, HXRectangle &r)
{
    // The labels are split off when first needed. With no menu text tabs stays null and ntabs is
    // 0, so the loops below draw no tab and just the pane's edges appear.
    if (tabs == nullptr)
        maketabs();
    HXFontStruct *font;
    const char *fname;
    uint2 height, size, style;
    getfontatts(fname, height, size, style, font);
    dc->setfont(fname, size, style, font);
    if (drawlook() == LF_MAC)
        drawmactabs(dc, r, font);
    else
        drawplaintabs(dc, r, font);
}

// A tab's label at tx, ty: a tab whose text starts with "(" is disabled, and so is every
// tab of a disabled button.
void HXButton::drawtablabel(HXDC *dc, HXFontStruct *font, uint2 i, int4 tx, int4 ty)
{
    uint2 look = drawlook();
    const char *text = tabs[i].getstring();
    uint4 l = tabs[i].getlength();
    Boolean off = l > 0 && text[0] == '(';
    if (off) {
        text++;
        l--;
    }
    // drawtext counts in uint2. Without the limit a text of 65536 characters would be passed on as
    // 0.
    uint2 n = (uint2)std::min<uint4>(l, 65535);
    if (off || getflag(OF_DISABLED)) {
        if (look == LF_MOTIF) {
            setforeground(dc, DI_FORE, false);
            dc->setfillstyle(FS_STIPPLED, getgraystipple(), 0, 0);
            dc->drawtext((int2)tx, (int2)ty, text, n, font, false);
            // The stipple has to be taken off again, or everything drawn later with this dc would
            // come out stippled.
            dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
        } else if (look == LF_WIN95) {
            setforeground(dc, DI_TOP, false);
            // The light copy goes one pixel lower and first, so the dark copy covers most of it
            // and the text looks engraved.
            dc->drawtext((int2)tx, (int2)(ty + 1), text, n, font, false);
            setforeground(dc, DI_BOTTOM, false);
            dc->drawtext((int2)tx, (int2)ty, text, n, font, false);
        } else {
            dc->setforeground(dc->getgray());
            dc->drawtext((int2)tx, (int2)ty, text, n, font, false);
        }
    } else {
        setforeground(dc, DI_FORE, false);
        dc->drawtext((int2)tx, (int2)ty, text, n, font, false);
    }
}

// The width of a tab's label, without the "(" of a disabled tab.
int4 HXButton::tabwidth(HXFontStruct *font, uint2 i) const
{
    // Must drop the same "(" as drawtablabel does, or the tab would be shaped wider than the text
    // drawn in it.
    const char *text = tabs[i].getstring();
    uint4 l = tabs[i].getlength();
    if (l > 0 && text[0] == '(') {
        text++;
        l--;
    }
    return HXF_textwidth(font, text, (uint2)std::min<uint4>(l, 65535));
}

// Draws slanted tabs from left to right and then the pane as three nested frames. Each frame is
// left open under the front tab, so that tab and the pane look like one sheet.
void HXButton::drawmactabs(HXDC *dc, const HXRectangle &r, HXFontStruct *font)
{
    int4 a = font != nullptr ? font->ascent : 12;
    // t is the height of a tab and s the width of its slanted side. An ascent of 12 gives t = 20
    // and s = 6.
    int4 t = a + 8;
    int4 s = (t - 2) / 3;
    int4 x = r.x + 2;
    int4 y0 = r.y + a + 4;
    int4 ry = r.y;
    auto p = [](int4 px, int4 py) { return HXPoint{(int2)px, (int2)py}; };
    // menuhistory counts from 1, so 0 stands for no front tab; a negative value is brought to 0 as
    // well.
    uint2 current = (uint2)std::max<int2>(menuhistory, 0);
    uint2 shadowslot = DI_SHADOW;
    uint2 index;
    Boolean owncolors = getcindex(DI_SHADOW, index) || getpindex(DI_SHADOW, index);
    int4 c0 = r.x, c1 = r.x;
    Boolean found = false;
    for (uint2 i = 0; i < ntabs; i++) {
        int4 w = tabwidth(font, i);
        Boolean cur = (uint2)(i + 1) == current;
        HXPoint shape[8] = {p(x, ry + t + 2),          p(x + s, ry + 3),
                            p(x + s + 2, ry + 1),      p(x + s + 4, ry),
                            p(x + s + w + 6, ry),      p(x + s + w + 8, ry + 1),
                            p(x + s + w + 10, ry + 3), p(x + 2 * s + w + 10, ry + t + 2)};
        // Tabs not in front take the light shade unless a shadow colour is set: the
        // engine's default shadow colour is black.
        if (cur)
            setforeground(dc, DI_BACK, false);
        else if (owncolors)
            setforeground(dc, shadowslot, false);
        else
            dc->setforeground(getmaccolors()[6]);
        // The filled shape reaches two pixels lower than the outline, down to ry + t + 2. That
        // lets the front tab's background run across the rows where the pane's edges lie.
        dc->fillpolygon(shape, 8);
        HXPoint outline[8];
        memcpy(outline, shape, sizeof outline);
        outline[0].y = (int2)(ry + t);
        outline[7].y = (int2)(ry + t);
        dc->setforeground(dc->getblack());
        dc->drawlines(outline, 8);
        if (cur) {
            // Remembers where the front tab meets the pane; the frames below begin at c0 and stop
            // at c1.
            c0 = outline[0].x;
            c1 = outline[7].x;
            found = true;
        } else {
            setforeground(dc, DI_BOTTOM, false);
            lines(dc, {p(x + 1, ry + t), p(x + s + 1, ry + 3), p(x + s + 2, ry + 2),
                       p(x + s + 4, ry + 1), p(x + s + w + 5, ry + 1),
                       p(x + s + w + 7, ry + 2), p(x + s + w + 9, ry + 3),
                       p(x + 2 * s + w + 9, ry + t)});
        }
        setforeground(dc, DI_TOP, false);
        lines(dc, {p(x + 2, ry + t), p(x + s + 1, ry + 5), p(x + s + 3, ry + 3),
                   p(x + s + 4, ry + 2), p(x + s + w + 6, ry + 2)});
        drawtablabel(dc, font, i, x + t / 2 + 2, y0);
        // tabpress adds up the same widths to find the tab under the mouse, so the two must change
        // together. With t = 20 and a 40 pixel label the step is 40 + 13 + 9 = 62, exactly where
        // this tab's right foot stands.
        x += w + 2 * t / 3 + 9;
    }
    int4 R = r.x + r.width - 1, B = r.y + r.height - 1;
    if (!found)
        c0 = c1 = r.x;
    dc->setforeground(dc->getblack());
    // Starts at c0, goes left and round the pane, and returns along the top to c1. With no front
    // tab both equal r.x, so the top edge is unbroken.
    lines(dc, {p(c0, ry + t), p(r.x, ry + t), p(r.x, B), p(R, B), p(R, ry + t),
               p(c1, ry + t)});
    setforeground(dc, DI_BOTTOM, false);
    lines(dc, {p(c0 + 1, ry + t + 1), p(r.x + 1, ry + t + 1), p(r.x + 1, B - 1),
               p(R - 1, B - 1), p(R - 1, ry + t + 1), p(c1, ry + t + 1)});
    setforeground(dc, DI_TOP, false);
    lines(dc, {p(c0 + 1, ry + t + 2), p(r.x + 2, ry + t + 2), p(r.x + 2, B - 2),
               p(R - 2, B - 2), p(R - 2, ry + t + 2), p(c1, ry + t + 2)});
}

// Draws upright tabs, the front one two pixels higher than the rest and overlapping its
// neighbours, and then cuts the strip off r so that the caller is left with the pane.
void HXButton::drawplaintabs(HXDC *dc, HXRectangle &r, HXFontStruct *font)
{
    int4 a = font != nullptr ? font->ascent : 12;
    int4 t = a + 10;
    int4 x = r.x + 2;
    int4 y0 = r.y + a + 4;
    int4 ry = r.y;
    auto p = [](int4 px, int4 py) { return HXPoint{(int2)px, (int2)py}; };
    uint2 current = (uint2)std::max<int2>(menuhistory, 0);
    uint2 shadowslot = DI_SHADOW;
    uint2 index;
    Boolean owncolors = getcindex(DI_SHADOW, index) || getpindex(DI_SHADOW, index);
    int4 cx = r.x, cw = 0;
    Boolean found = false;
    for (uint2 i = 0; i < ntabs; i++) {
        int4 w = tabwidth(font, i);
        Boolean cur = (uint2)(i + 1) == current;
        if (cur) {
            setforeground(dc, DI_BACK, false);
            // The background is taken below the tab's own height so that nothing separates the
            // front tab from the pane.
            dc->fillrect({(int2)(x + 1), (int2)(ry + 1), (uint2)(w + 16), (uint2)(t + 2)});
            setforeground(dc, DI_TOP, false);
            lines(dc, {p(x, ry + t), p(x, ry + 2), p(x + 2, ry), p(x + w + 12, ry)});
            setforeground(dc, DI_BOTTOM, false);
            dc->drawline((int2)(x + w + 13), (int2)(ry + 2), (int2)(x + w + 13), (int2)(ry + t));
            dc->setforeground(dc->getblack());
            lines(dc, {p(x + w + 13, ry + 1), p(x + w + 14, ry + 2), p(x + w + 14, ry + t)});
            cx = x;
            cw = w + 14;
            found = true;
        } else {
            setforeground(dc, owncolors ? shadowslot : (uint2)DI_BACK, false);
            dc->fillrect({(int2)(x + 3), (int2)(ry + 2), (uint2)(w + 7),
                          (uint2)std::max<int4>(t - 3, 0)});
            setforeground(dc, DI_TOP, false);
            if ((uint2)i == current)   // the tab right after the current one
                lines(dc, {p(x + 3, ry + 3), p(x + 4, ry + 2), p(x + w + 11, ry + 2)});
            else
                lines(dc, {p(x + 2, ry + t - 1), p(x + 2, ry + 4), p(x + 4, ry + 2),
                           p(x + w + 11, ry + 2)});
            // The tab just before the front one leaves out its right edge, because the front tab's
            // left edge takes that place. i + 2 is the 1-based number of the next tab.
            if ((uint2)(i + 2) != current) {
                setforeground(dc, DI_BOTTOM, false);
                dc->drawline((int2)(x + w + 12), (int2)(ry + 4), (int2)(x + w + 12),
                             (int2)(ry + t - 1));
                dc->setforeground(dc->getblack());
                lines(dc, {p(x + w + 12, ry + 3), p(x + w + 13, ry + 4),
                           p(x + w + 13, ry + t - 1)});
            }
        }
        drawtablabel(dc, font, i, x + 8, cur ? y0 : y0 + 2);
        x += w + 12;
    }
    // From here on r is the pane. The tabs were placed with ry, a copy of the old top, and the
    // lines below use the new one. A button lower than its tabs gets a height of 0 rather than a
    // wrapped one.
    r.y = (int2)(r.y + t);
    r.height = r.height > t ? (uint2)(r.height - t) : 0;
    int4 R = r.x + r.width, B = r.y + r.height;
    setforeground(dc, DI_TOP, false);
    if (found) {
        lines(dc, {p(r.x + 2, B - 2), p(r.x + 2, r.y), p(cx, r.y)});
        // Continues the top edge to the right of the front tab. With cx = 2 and a 40 pixel label,
        // cw is 54 and the line resumes at 57.
        dc->drawline((int2)(cx + cw + 1), r.y, (int2)(R - 2), r.y);
    } else
        lines(dc, {p(r.x + 2, B - 2), p(r.x + 2, r.y), p(R - 2, r.y)});
    setforeground(dc, DI_BOTTOM, false);
    lines(dc, {p(r.x + 2, B - 2), p(R - 2, B - 2), p(R - 2, r.y + 1)});
    dc->setforeground(dc->getblack());
    lines(dc, {p(r.x + 1, B - 1), p(R - 1, B - 1), p(R - 1, r.y + 1)});
}

// A closed outline whose corners are cut by 2 pixels. It leaves its own colour set in dc, so
// callers choose a colour again before they draw more.
void HXButton::drawmacborder(HXDC *dc, const HXRectangle &r)
{
    int4 x = r.x, y = r.y, R = r.x + r.width - 1, B = r.y + r.height - 1;
    auto p = [](int4 px, int4 py) { return HXPoint{(int2)px, (int2)py}; };
    dc->setforeground(getflag(OF_DISABLED) ? dc->getgray() : dc->getblack());
    lines(dc, {p(x + 2, y), p(R - 2, y), p(R, y + 2), p(R, B - 2), p(R - 2, B), p(x + 2, B),
               p(x, B - 2), p(x, y + 2), p(x + 2, y)});
}

// Inside the border two lines run along the bottom and right sides. Pressing the button in
// exchanges their shades and drops the light line at the top left. A disabled button has just the
// gray border.
void HXButton::drawmacbutton(HXDC *dc, const HXRectangle &r)
{
    drawmacborder(dc, r);
    if (getflag(OF_DISABLED))
        return;
    int4 x = r.x, y = r.y, R = r.x + r.width - 1, B = r.y + r.height - 1;
    auto p = [](int4 px, int4 py) { return HXPoint{(int2)px, (int2)py}; };
    Boolean hilited = getstate(BS_HILITED);
    HXColor shade0 = getmaccolors()[0];
    if (hilited)
        dc->setforeground(shade0);
    else
        setforeground(dc, DI_BOTTOM, false);
    lines(dc, {p(x + 1, B - 2), p(R - 3, B - 2), p(R - 3, B - 3), p(R - 2, B - 3),
               p(R - 2, y + 1)});
    if (!hilited) {
        setforeground(dc, DI_TOP, false);
        // The line steps to (x + 3, y + 3) and back, which puts one extra light pixel inside the
        // top left corner before it goes on along the top.
        lines(dc, {p(x + 2, B - 2), p(x + 2, y + 2), p(x + 3, y + 3), p(x + 2, y + 2),
                   p(R - 2, y + 2)});
    }
    if (hilited)
        setforeground(dc, DI_BOTTOM, false);
    else
        dc->setforeground(shade0);
    lines(dc, {p(x + 2, B - 1), p(R - 2, B - 1), p(R - 2, B - 2), p(R - 1, B - 2),
               p(R - 1, y + 2)});
}

// The ring round a default button. r is the ring's own outer edge, its corners are cut by 3
// pixels, and a disabled one keeps only the gray outline.
void HXButton::drawmacdefault(HXDC *dc, const HXRectangle &r)
{
    int4 x = r.x, y = r.y, R = r.x + r.width - 1, B = r.y + r.height - 1;
    auto p = [](int4 px, int4 py) { return HXPoint{(int2)px, (int2)py}; };
    Boolean disabled = getflag(OF_DISABLED);
    dc->setforeground(disabled ? dc->getgray() : dc->getblack());
    lines(dc, {p(x + 3, y), p(R - 3, y), p(R, y + 3), p(R, B - 3), p(R - 3, B), p(x + 3, B),
               p(x, B - 3), p(x, y + 3), p(x + 3, y)});
    if (disabled)
        return;
    setforeground(dc, DI_BOTTOM, false);
    // The path goes once round inside the outline and steps in and out by a pixel at the corners
    // to thicken them. The darker line that follows covers the bottom and right sides.
    lines(dc, {p(x + 4, y + 2), p(R - 4, y + 2), p(R - 4, y + 3), p(R - 3, y + 3),
               p(R - 3, y + 4), p(R - 2, y + 3), p(R - 2, B - 3), p(R - 3, B - 4),
               p(R - 3, B - 3), p(R - 4, B - 3), p(R - 3, B - 2), p(x + 2, B - 2),
               p(x + 4, B - 3), p(x + 3, B - 3), p(x + 3, B - 4), p(x + 2, B - 3),
               p(x + 2, y + 4), p(x + 3, y + 4), p(x + 3, y + 3), p(x + 4, y + 3)});
    dc->setforeground(getmaccolors()[0]);
    lines(dc, {p(x + 3, B - 1), p(R - 3, B - 1), p(R - 1, B - 3), p(R - 1, y + 3)});
}

void HXButton::drawmacpopup(HXDC *dc, const HXRectangle &r)
{
    int4 x = r.x, y = r.y, w = r.width, h = r.height;
    Boolean open = getstate(BS_MENU_OPEN);
    auto p = [](int4 px, int4 py) { return HXPoint{(int2)px, (int2)py}; };
    if (getflag(OF_DISABLED)) {
        dc->setforeground(dc->getgray());
        // With no raised square round the arrows, a single gray line at the left marks them off
        // from the text.
        dc->drawline((int2)x, (int2)(y - 1), (int2)x, (int2)(y + h));
    } else {
        draw3d(dc, r, open ? ETCH_SUNKEN : ETCH_NONE, 1);
        dc->setforeground(getmaccolors()[0]);
        lines(dc, {p(x, y + h), p(x + w - 1, y + h), p(x + w - 1, y + h - 1),
                   p(x + w, y + h - 1), p(x + w, y)});
    }
    // The arrows take about three quarters of the width. For w = 16 the size is 12, the left
    // margin is 2, and the tops lie at y - 1 and y + 5. A width of 0 draws no arrows.
    int4 size = w - w / 4;
    if (size <= 0)
        return;
    drawarrow(dc, (int2)(x + w / 8), (int2)(y - 1), (uint2)size, AD_UP, false, open);
    drawarrow(dc, (int2)(x + w / 8), (int2)(y + w / 4 + 1), (uint2)size, AD_DOWN, false, open);
}
