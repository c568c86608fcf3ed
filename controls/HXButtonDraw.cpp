// Button drawing: the background, the default ring, the border by style, the label with
// its accelerator text, mnemonic underline and label column, the focus and the marks, in
// the current look. The pieces that differ most between the looks are in
// controls/HXButtonLooks.cpp.
//
// This host has no platform theme: the Appearance Manager look draws with the pieces of
// the Macintosh look, and nothing runs "on Mac OS X".
#include "controls/HXButton.h"
#include "images/HXImage.h"

#include <cstring>
#include <string>
#include <vector>

#include "fields/HXField.h"
#include "text/HXLine.h"
#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXUIDC.h"
#include "raster/HXFont.h"

namespace {

// The look the drawing follows.
uint2 drawlook()
{
    // The drawing steps can test for LF_MAC alone and cover both looks. setrect tests HXlook
    // itself, because there the two differ.
    return HXlook == LF_AM ? LF_MAC : HXlook;
}

int4 width(HXFontStruct *font, const char *s, uint4 n)
{
    // The length is limited before the cast; 65536 characters would otherwise wrap to 0.
    return HXF_textwidth(font, s, (uint2)std::min<uint4>(n, 65535));
}

} // namespace

// What the drawing steps of one button share: its state, read once, and the rectangle
// and centre that the steps narrow as they go.
struct HXButtonPaint {
    uint2 look;
    uint2 style;
    Boolean checklike;
    Boolean hilited;
    Boolean armed;
    Boolean focused;
    Boolean disabled;
    Boolean showborder;
    Boolean threed;
    Boolean ring;
    Boolean menuopen;
    Boolean macbutton;
    Boolean macmenu;
    Boolean menuitemlook;
    // Set by paintlabelcolour for disabled Windows 95 text and read by paintlabel, which then
    // draws each line twice.
    Boolean embossed;
    // How far the label and the icon move right and down in a pressed button.
    int2 offset;
    int2 b;
    // Starts as the whole rectangle and loses the label column, the shadow, the focus border and
    // the ring in turn, so a step moved to another place draws in another area.
    HXRectangle r;
    // The centre between the margins, worked out from r and therefore valid only after
    // paintcentre.
    int2 cx;
    int2 cy;
    HXImage *icon;
    int2 iconx;
    int2 icony;
};

void HXButton::draw(HXDC *dc, const HXRectangle &)
{
    // Null when the context is of another kind; the ink is then neither set nor put back.
    HXUIDC *ui = dynamic_cast<HXUIDC *>(dc);
    // 1. The ink.
    if (ink != 3) {
        // With ink 5 nothing is painted but the handles of a selected button. The return comes
        // before setfunction, so there is nothing to put back.
        if (ink == 5) {
            if (getstate(CS_SELECTED))
                drawselected(dc);
            return;
        }
        if (ui != nullptr)
            ui->setfunction(ink);
    }
    HXButtonPaint p;
    // Must come first: it fills in every member of p, which the declaration leaves unset.
    paintstate(p);
    // 2. The working rectangle.
    paintrect(p);
    // 3. The Motif focus border.
    paintfocus(dc, p);
    // 4. A combo box draws its arrow part and its entry field.
    if (p.style == BS_MENU && menumode == MM_COMBO && entry != nullptr) {
        // The entry is drawn after the combo box so that it lies on top. A combo box without an
        // entry takes the other branch and is drawn like an ordinary button.
        drawcombo(dc, p.r);
        entry->draw(dc, entry->getrect());
    } else {
        // 5. The centre.
        paintcentre(p);
        // 6. The background.
        if (getflag(OF_OPAQUE))
            paintbackground(dc, p);
        // 7. The default ring.
        if (p.ring)
            paintring(dc, p);
        // 8. The border.
        paintborder(dc, p);
        // 9. The label's colour.
        paintlabelcolour(dc, p);
        // 10. The label, which makes room for the icon.
        p.icon = getflag(BF_SHOW_ICON) && icons != nullptr ? icons->current : nullptr;
        // The icon starts in the centre and stays there when no name is shown; paintlabel moves it
        // aside to make room for the text.
        p.iconx = p.cx;
        p.icony = p.cy;
        const char *text = getlabeltext();
        if (getflag(BF_SHOW_NAME) && text != nullptr)
            paintlabel(dc, p, text);
        // 11. Solid again after the stipple of disabled Motif text.
        dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
        // 12. The marks.
        if (p.checklike && !getflag(BF_SHOW_ICON) && (p.hilited || !getflag(BF_SHOW_HILITE))) {
            // With BF_SHOW_HILITE the mark is drawn just while hilited, without it in both states.
            // A button that shows an icon has no mark.
            if (p.style == BS_CHECKBOX)
                drawcheck(dc, p.r, p.menuitemlook);
            else
                drawradio(dc, p.r, p.menuitemlook);
        }
        // 13. The icon.
        if (p.icon != nullptr)
            p.icon->drawcentered(dc, (int2)(p.iconx + p.offset), (int2)(p.icony + p.offset),
                                 p.hilited);
    }
    // 14. The ink back, and the selection handles.
    if (ink != 3 && ui != nullptr)
        ui->setfunction(3);
    if (getstate(CS_SELECTED))
        drawselected(dc);
}

void HXButton::paintstate(HXButtonPaint &p)
{
    p.look = drawlook();
    p.style = getstyle();
    p.checklike = p.style == BS_CHECKBOX || p.style == BS_RADIO;
    p.hilited = getstate(BS_HILITED);
    p.armed = getstate(BS_ARMED);
    p.focused = getstate(CS_KFOCUSED);
    p.disabled = getflag(OF_DISABLED);
    p.showborder = getflag(OF_SHOW_BORDER);
    p.threed = getflag(OF_3D);
    p.ring = getstate(BS_DEFAULT_RING);
    p.menuopen = getstate(BS_MENU_OPEN);
    // Only a plain, bordered push button without autoArm or a shadow gets the Macintosh button
    // shape; any other goes through the general border code.
    p.macbutton = p.look == LF_MAC && p.threed && p.showborder && !getflag(BF_AUTO_ARM)
                  && !getflag(OF_SHADOW) && p.style == BS_STANDARD;
    p.macmenu = p.look == LF_MAC && p.style == BS_MENU
                && (menumode == MM_OPTION || menumode == MM_COMBO);
    // True for what is drawn as a menu item. macmenu already claims option menus and combo boxes
    // in the Macintosh look, so here they count in looks other than that and Motif. A borderless
    // autoArm button counts while it is armed.
    p.menuitemlook = p.look != LF_MOTIF && !p.macmenu
                     && ((p.style == BS_MENU
                          && (menumode == MM_OPTION || menumode == MM_COMBO))
                         || (getflag(BF_AUTO_ARM) && p.armed && !p.showborder));
    // A pressed 3D button in the Windows 95 look shows the press by moving its contents one pixel.
    // A non-zero offset also keeps paintbackground from reversing the fill for the same press.
    p.offset = p.threed && p.look == LF_WIN95 && p.hilited
                       && (p.style == BS_STANDARD || (p.checklike && getflag(BF_SHOW_ICON)))
                   ? 1
                   : 0;
    p.b = borderwidth;
    p.embossed = false;
    p.r = rect;
    p.cx = p.cy = 0;
    p.icon = nullptr;
    p.iconx = p.icony = 0;
}

void HXButton::paintrect(HXButtonPaint &p)
{
    HXRectangle &r = p.r;
    // The label column is taken from the left. At x 10 and 200 wide, a labelwidth of 60 leaves x
    // 70 and 140 wide; a column wider than the button leaves 0 and does not wrap.
    if (labelwidth > 0) {
        r.x = (int2)(r.x + labelwidth);
        r.width = r.width > labelwidth ? (uint2)(r.width - labelwidth) : 0;
    }
    if (getflag(OF_SHADOW)) {
        int2 d = shadowoffset;
        // A shadow with a negative offset falls to the left and above, so the body moves as well
        // as shrinks. At x 10 and 100 wide, an offset of -4 gives x 14 and 96 wide, while 4 keeps
        // x 10 and gives 96.
        if (d < 0) {
            r.x = (int2)(r.x - d);
            r.y = (int2)(r.y - d);
            r.width = r.width > -d ? (uint2)(r.width + d) : 0;
            r.height = r.height > -d ? (uint2)(r.height + d) : 0;
        } else {
            r.width = r.width > d ? (uint2)(r.width - d) : 0;
            r.height = r.height > d ? (uint2)(r.height - d) : 0;
        }
    }
}

void HXButton::paintfocus(HXDC *dc, HXButtonPaint &p)
{
    // Has to agree with the test in gettransient, which counts this border as part of the
    // rectangle.
    if (p.look == LF_MOTIF && p.focused && !getextraflag(EF_NO_FOCUS_BORDER)
        && (p.showborder || !getflag(BF_AUTO_ARM)) && menumode != MM_TABBED) {
        drawfocus(dc, p.r, HX_FOCUS_BORDER);
        p.r = HXU_reduce_rect(p.r, HX_FOCUS_BORDER);
    }
}

void HXButton::paintcentre(HXButtonPaint &p)
{
    const HXRectangle &r = p.r;
    // At x 10 and 100 wide with margins of 4, the centre is 10 + 4 + 46 = 60. The signed cast lets
    // a button narrower than its margins give a negative half instead of a huge one.
    p.cx = (int2)(r.x + leftmargin + ((int4)r.width - leftmargin - rightmargin) / 2);
    p.cy = (int2)(r.y + topmargin + ((int4)r.height - topmargin - bottommargin) / 2);
}

void HXButton::paintbackground(HXDC *dc, const HXButtonPaint &p)
{
    HXRectangle f = p.r;
    if (p.style == BS_ROUNDRECT) {
        // paintborder runs the outline of a round rectangle along a line half a border inside, so
        // the fill reaches just that far.
        if (p.showborder)
            f = HXU_reduce_rect(f, (int2)(p.b / 2));
    } else {
        if (p.showborder && !p.macbutton)
            f = HXU_reduce_rect(f, p.b);
        // The background is painted before paintring has narrowed the rectangle, so the room for
        // the ring is taken off here.
        if (p.look == LF_MOTIF && p.ring)
            f = HXU_reduce_rect(f, 4);
    }
    // A hilite or arm fill reverses the background unless the press is shown by the offset, or the
    // button is a check box or radio button with a mark. The last two cases are a focused menu
    // item and an open Macintosh menu.
    Boolean reverse =
        (((p.hilited && getflag(BF_HILITE_FILL)) || (p.armed && getflag(BF_ARM_FILL))
          || (p.armed && !p.showborder && p.look != LF_MOTIF))
         && p.offset == 0 && (getflag(BF_SHOW_ICON) || !p.checklike))
        || (p.menuitemlook && p.focused && !p.menuopen) || (p.macmenu && p.menuopen);
    Boolean hl = (p.menuitemlook || (p.armed && !p.showborder)) && !p.macmenu;
    setforeground(dc, DI_BACK, reverse, hl);
    switch (p.style) {
    case BS_ROUNDRECT:
        dc->fillroundrect(f, 15);
        break;
    case BS_OVAL:
        dc->fillarc(f, 0, 360);
        break;
    default:
        if (p.macbutton) {
            f = HXU_reduce_rect(f, 1);
            if (p.hilited) {
                uint2 index;
                // The lookups just tell whether the button has a hilite colour or pattern; the
                // index is not used. Without either, the pressed button is gray.
                if (getcindex(DI_HILITE, index) || getpindex(DI_HILITE, index))
                    setforeground(dc, DI_HILITE, false);
                else
                    dc->setforeground(dc->getgray());
            }
        } else if (p.style == BS_MENU && menumode == MM_TABBED) {
            // The fill starts below the row of tabs. With an ascent of 12 it begins 19 pixels
            // down, and a height of 100 leaves 81.
            HXFontStruct *font = getfont();
            int2 a = (int2)((font != nullptr ? font->ascent : 12) + 7);
            f.y = (int2)(f.y + a);
            f.height = f.height > a ? (uint2)(f.height - a) : 0;
        }
        dc->fillrect(f);
        break;
    }
}

// Each look draws the ring and then takes it off the working rectangle, so that the border and
// label steps stay inside it.
void HXButton::paintring(HXDC *dc, HXButtonPaint &p)
{
    switch (p.look) {
    case LF_MAC:
        drawmacdefault(dc, p.r);
        p.r = HXU_reduce_rect(p.r, 3);
        break;
    case LF_MOTIF:
        if (p.threed)
            draw3d(dc, p.r, ETCH_SUNKEN, (uint2)(p.b / 2));
        else
            drawborder(dc, p.r, (uint2)(p.b / 2));
        p.r = HXU_reduce_rect(p.r, 4);
        break;
    case LF_WIN95:
        drawborder(dc, p.r, 1);
        p.r = HXU_reduce_rect(p.r, 1);
        break;
    default:
        break;
    }
}

void HXButton::paintborder(HXDC *dc, HXButtonPaint &p)
{
    HXRectangle &r = p.r;
    int2 b = p.b;
    Boolean armborder = (p.armed || p.focused) && getflag(BF_ARM_BORDER);
    Boolean hiliteborder = p.hilited && getflag(BF_HILITE_BORDER);
    switch (p.style) {
    case BS_STANDARD:
    case BS_CHECKBOX:
    case BS_RADIO:
    case BS_RECTANGLE:
    case BS_MENU:
        // Menu buttons draw their own border and leave the switch, except a cascade item with
        // autoArm, which is bordered like an ordinary button below.
        if (p.style == BS_MENU && !(menumode == MM_CASCADE && getflag(BF_AUTO_ARM))) {
            // drawtabs takes r by reference and can narrow it, which is why the centre is worked
            // out again at the end.
            if (menumode == MM_TABBED)
                drawtabs(dc, r);
            else if (menumode == MM_PULLDOWN) {
                if (p.showborder || (p.look == LF_MOTIF && p.armed && !p.showborder))
                    draw3d(dc, r, ETCH_NONE, b);
            } else if (menumode == MM_OPTION)
                drawoption(dc, r);
            else if (p.showborder)
                draw3d(dc, r, ETCH_NONE, b);
            break;
        }
        // Uses the full rect, because r has already given up the room that the shadow falls on.
        if (getflag(OF_SHADOW))
            drawshadow(dc, rect, shadowoffset);
        // A flat button gets a plain border if any reason for one holds. A 3D button is drawn at
        // rest in the inner branch, unless it has a hilite border to show or is an armed Motif
        // autoArm button with an arm border.
        if (!p.threed) {
            if (hiliteborder || p.showborder || armborder)
                drawborder(dc, r, b);
        } else if (!(hiliteborder
                     || (p.look == LF_MOTIF && getflag(BF_AUTO_ARM) && p.armed
                         && getflag(BF_ARM_BORDER) && !p.checklike))) {
            if (p.showborder || (p.look == LF_MOTIF && armborder)) {
                if (p.macbutton)
                    drawmacbutton(dc, r);
                else
                    draw3d(dc, r, r.height <= b ? ETCH_SUNKEN_BUTTON : ETCH_NONE, b);
            }
        } else if (p.macbutton)
            drawmacbutton(dc, r);
        else if (p.look != LF_MOTIF && p.ring && b == 2) {
            setforeground(dc, DI_BOTTOM, false);
            dc->drawrect(r);
        } else
            draw3d(dc, r, p.showborder ? ETCH_SUNKEN_BUTTON : ETCH_NONE, b);
        break;
    case BS_ROUNDRECT:
        if (b != 0) {
            // The line is centred on its path, so the path lies half the border inside. A border
            // of 4 moves it in by 2 and draws it 3 wide; a border of 1 asks for width 0.
            HXRectangle o = HXU_reduce_rect(r, (int2)(b / 2));
            setforeground(dc, DI_FORE, false);
            dc->setlineatts((uint2)(b > 1 ? b - 1 : 0), 0, 0, 0);
            dc->drawroundrect(o, 15);
            // Put back so that lines drawn later are not as thick as the border.
            dc->setlineatts(0, 0, 0, 0);
        }
        break;
    case BS_OVAL:
        if (hiliteborder || p.showborder || armborder) {
            setforeground(dc, DI_FORE, false);
            dc->drawarc(r, 0, 360);
        }
        break;
    default:
        break;
    }
    // The rest is drawn below the row of tabs.
    if (p.style == BS_MENU && menumode == MM_TABBED)
        paintcentre(p);
}

void HXButton::paintlabelcolour(HXDC *dc, HXButtonPaint &p)
{
    if (!p.disabled) {
        if ((p.menuitemlook && p.focused && !p.menuopen) || (p.macbutton && p.hilited)
            || (p.style == BS_MENU && p.look != LF_MOTIF && getflag(OF_OPAQUE) && p.armed
                && !p.showborder))
            setforeground(dc, DI_BACK, false, true);
        else {
            // The text is reversed along with the fill, so it needs the background to have been
            // painted. A standard Windows 95 button keeps its text colour.
            Boolean reverse = ((p.hilited && getflag(BF_HILITE_FILL))
                               || (p.armed && getflag(BF_ARM_FILL)))
                              && getflag(OF_OPAQUE)
                              && (p.style != BS_STANDARD || p.look != LF_WIN95);
            setforeground(dc, DI_FORE, reverse);
        }
    } else if (p.look == LF_MOTIF) {
        setforeground(dc, DI_FORE, false);
        // The stipple stays set through paintlabel; draw goes back to a solid fill after the
        // label.
        dc->setfillstyle(FS_STIPPLED, getgraystipple(), 0, 0);
    } else if (p.look == LF_WIN95) {
        // DI_TOP is the colour of the first, shifted copy; paintlabel changes to DI_BOTTOM for the
        // copy in place.
        p.embossed = true;
        setforeground(dc, DI_TOP, false);
    } else
        dc->setforeground(dc->getgray());
}

void HXButton::paintlabel(HXDC *dc, HXButtonPaint &p, const char *text)
{
    const HXRectangle &r = p.r;
    int2 b = p.b;
    const char *fname;
    uint2 height, size, tstyle;
    HXFontStruct *font;
    getfontatts(fname, height, size, tstyle, font);
    dc->setfont(fname, size, tstyle, font);
    int4 ascent = font != nullptr ? font->ascent : 12;
    int4 descent = font != nullptr ? font->descent : 3;
    std::vector<HXString> lines;
    // Splits the text at line feeds. At least one line results, even from empty text, so lines[0]
    // can be used below; a line feed at the end adds an empty last line.
    for (const char *s = text;;) {
        const char *eol = strchr(s, '\n');
        uint4 n = eol != nullptr ? (uint4)(eol - s) : (uint4)strlen(s);
        lines.push_back(HXString(s, n));
        if (eol == nullptr)
            break;
        s = eol + 1;
    }
    int4 nlines = (int4)lines.size();
    int4 x0 = r.x + leftmargin + b - 2;
    // The baseline of the first line, with the block of lines centred on cy. For one line with cy
    // 50, height 16, ascent 12 and descent 3 it is 50 - 8 + 15 - 2 = 55.
    int4 first = p.cy - (nlines * height) / 2 + ascent + descent - 2;
    int4 y = first;
    uint2 align = (uint2)(flags & BF_ALIGN);
    int4 textheight = nlines == 1 ? ascent : nlines * height;
    // Centred text goes to the bottom with the icon above it, right-aligned text has the icon at
    // the left, and other text has it at the right. In a button 100 high with margins of 4, cy is
    // 50; one line with ascent 12 and descent 3 has its baseline at 92 and the icon centre at 43.
    if (p.icon != nullptr) {
        uint2 iw = p.icon->getrect().width;
        if (align == BF_ALIGN_CENTER) {
            y = (r.y + r.height - bottommargin) - textheight + ascent - descent - 1;
            p.icony = (int2)(p.cy - textheight / 2 - 1);
        } else if (align == BF_ALIGN_RIGHT)
            p.iconx = (int2)(r.x + leftmargin + iw / 2);
        else
            p.iconx = (int2)(r.x + r.width - rightmargin - iw / 2);
    }
    // Where the current line starts in the whole text. drawlabel needs it because the mnemonic
    // counts through all lines.
    uint4 lineoffset = 0;
    for (const HXString &line : lines) {
        int4 w = width(font, line.getstring(), line.getlength());
        int4 x;
        if (align == BF_ALIGN_RIGHT) {
            x = r.x + r.width - rightmargin - w - (b - 2);
            // Option and cascade menus have an arrow at the right, so the text is moved left to
            // keep clear of it; centred text moves by half as much.
            if (menumode == MM_OPTION)
                x -= 2 * HX_OPTION_ARROW_WIDTH;
            else if (menumode == MM_CASCADE)
                x -= rect.height;
        } else if (align == BF_ALIGN_CENTER) {
            x = p.cx - w / 2;
            if (menumode == MM_OPTION || menumode == MM_COMBO)
                x -= HX_OPTION_ARROW_WIDTH;
            else if (menumode == MM_CASCADE)
                x -= rect.height / 2;
        } else {
            x = x0;
            // Makes room for the mark at the left, which is absent when an icon is shown.
            if (p.checklike && !getflag(BF_SHOW_ICON))
                x += leftmargin + (p.look == LF_WIN95 ? 12 : 13);
        }
        // The one pixel shift is applied to a copy, so it does not add up from line to line.
        int4 ly = y;
        if (p.checklike && !getflag(BF_SHOW_ICON) && p.look == LF_WIN95
            && align != BF_ALIGN_RIGHT && align != BF_ALIGN_CENTER)
            ly++;
        // The lighter copy goes first, one pixel right and down, so that the darker one covers it
        // and leaves an edge showing.
        if (p.embossed) {
            drawlabel(dc, (int2)(x + 1 + p.offset), (int2)(ly + 1 + p.offset), (int2)w, r,
                      line, font, tstyle, lineoffset);
            setforeground(dc, DI_BOTTOM, false);
        }
        drawlabel(dc, (int2)(x + p.offset), (int2)(ly + p.offset), (int2)w, r, line, font,
                  tstyle, lineoffset);
        if (menumode == MM_CASCADE)
            drawcascade(dc, r);
        if (p.embossed)
            setforeground(dc, DI_TOP, false);
        y += height;
        // The extra 1 stands for the line feed, which is in no line.
        lineoffset += line.getlength() + 1;
    }
    // r begins after the label column, so the name is placed from rect. It uses the first baseline
    // worked out above, even if an icon has moved the label down.
    if (labelwidth > 0 && name != nullptr)
        dc->drawtext((int2)(rect.x + leftmargin), (int2)first, name,
                     (uint2)std::min<size_t>(strlen(name), 65535), font, false);
    // The Windows 95 focus: a dotted rectangle.
    if (p.look == LF_WIN95 && p.focused && !getflag(BF_AUTO_ARM) && !p.menuitemlook) {
        HXRectangle f;
        if (p.checklike && nlines == 1) {
            // The same start as the label of a check box in this look. With the figures used for
            // the baseline above, the box begins at 44 and is 15 high, around a label whose
            // baseline the extra pixel puts at 56.
            int4 x = x0 + leftmargin + 12;
            int4 w = width(font, lines[0].getstring(), lines[0].getlength());
            f = {(int2)(x - 1), (int2)(p.cy - (nlines * height) / 2 + descent - 2 + 1),
                 (uint2)(w + 2), (uint2)(ascent + descent)};
        } else
            f = HXU_reduce_rect(r, 3);
        setforeground(dc, DI_BACK, false);
        dc->setfillstyle(4, getgraystipple(), 0, 0);
        dc->drawrect(f);
        // Ends the dotted fill before the marks and the icon are drawn.
        dc->setfillstyle(FS_SOLID, nullptr, 0, 0);
    }
}

void HXButton::drawlabel(HXDC *dc, int2 x, int2 y, int2 w, const HXRectangle &r,
                         const HXString &line, HXFontStruct *font, uint2 style,
                         uint4 lineoffset)
{
    uint2 look = drawlook();
    if (menumode == MM_OPTION && look != LF_WIN95)
        x = (int2)(x + 2);
    uint2 n = (uint2)std::min<uint4>(line.getlength(), 65535);
    dc->drawtext(x, y, line.getstring(), n, font, false);
    if (acceltext != nullptr) {
        int4 aw = width(font, acceltext, (uint4)strlen(acceltext));
        // With the default margin the accelerator text ends at the right edge less that margin. A
        // wider margin serves as a column in which it starts: 200 wide with a margin of 60 starts
        // it at 140, so the texts of items with equal margins line up.
        int4 ax = rightmargin == HX_DEFAULT_MARGIN
                      ? r.x + r.width - HX_DEFAULT_MARGIN - aw
                      : r.x + r.width - rightmargin;
        dc->drawtext((int2)ax, y, acceltext, (uint2)std::min<size_t>(strlen(acceltext), 65535),
                     font, false);
    }
    int4 ascent = font != nullptr ? font->ascent : 12;
    if (style & 0x1000)
        dc->drawline(x, (int2)(y + 1), (int2)(x + w), (int2)(y + 1));
    // Crosses the text half the ascent above the baseline, 6 pixels up for an ascent of 12.
    if (style & 0x2000)
        dc->drawline(x, (int2)(y - ascent / 2), (int2)(x + w), (int2)(y - ascent / 2));
    if (look != LF_MAC && mnemonic != 0) {
        uint4 at = (uint4)(mnemonic - 1);
        // Picks the line that holds the mnemonic. In "Save" and "All" on two lines, mnemonic 6
        // gives position 5; the first line covers 0 to 3 and the second starts at 5, so the A is
        // underlined. Position 4 is the line feed and underlines nothing.
        if (at >= lineoffset && at < lineoffset + line.getlength()) {
            uint4 in = at - lineoffset;
            int4 before = width(font, line.getstring(), in);
            int4 cw = width(font, line.getstring() + in, 1);
            dc->drawline((int2)(x + before), (int2)(y + 2), (int2)(x + before + cw - 1),
                         (int2)(y + 2));
        }
    }
}
