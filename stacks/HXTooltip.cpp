// The tool tip's window and its two timers.
#include "stacks/HXTooltip.h"

#include <cstring>

#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "raster/HXFont.h"
#include "stacks/HXDispatch.h"

namespace {

// Shows a tip in a small stack window of its own, driven by two timers. settip stores the text and
// starts the opening delay; mousemove records where the mouse is and restarts the timer that fits
// the present state. When a timer fires, timer either closes the tip or calls opentip, which
// measures the text, opens the window and starts the closing timer. opentip needs a text from
// settip and a card from mousemove, and drawtip needs the font that opentip loaded.
const char TIP_FONT[] = "Geneva";
const uint2 TIP_STYLE = 0x55;

} // namespace

HXTooltip::HXTooltip()
{
    setname(strclone("Tool Tip"));
    setstate(true, CS_NO_MESSAGES);
    HXCard *c = getfirstcard();
    if (c != nullptr)
        c->setstate(true, CS_NO_MESSAGES);
}

HXTooltip::~HXTooltip()
{
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
    delete[] tip;
}

void HXTooltip::mousemove(int2 x, int2 y, HXCard *where)
{
    if (HXscreen == nullptr)
        return;
    HXscreen->cancelmessageobject(this, nullptr);
    mx = x;
    my = y;
    card = where;
    if (tip == nullptr)
        return;
    // An open tip gets its closing time afresh. Once it has closed, shown keeps further moves over
    // the same text from opening it again. A delay of 0 starts no opening timer.
    if (opened != 0)
        HXscreen->addtimer(this, HXinternal2string, OPEN_TIME);
    else if (!shown && HXtooltipdelay != 0)
        HXscreen->addtimer(this, HXinternalstring, HXtooltipdelay);
}

void HXTooltip::settip(const char *text)
{
    if (text == tip || (text != nullptr && tip != nullptr && strcmp(text, tip) == 0))
        return;
    delete[] tip;
    tip = strclone(text);
    shown = false;
    if (HXscreen == nullptr)
        return;
    // An open tip changes its text at once, without the delay. While the window is closing this is
    // passed over, so that close is not entered again.
    if (opened != 0 && !getstate(HX_STACK_S_CLOSING)) {
        close();
        if (tip == nullptr)
            HXscreen->cancelmessageobject(this, nullptr);
        else
            opentip();
        return;
    }
    if (tip == nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
    else if (HXtooltipdelay != 0)
        HXscreen->addtimer(this, HXinternalstring, HXtooltipdelay);
}

void HXTooltip::clearmatch(HXCard *closing)
{
    if (card == closing)
        card = nullptr;
}

void HXTooltip::opentip()
{
    if (tip == nullptr || card == nullptr || HXscreen == nullptr)
        return;
    HXStack *from = card->getstack();
    if (from == nullptr)
        return;
    setparent(HXdispatcher);
    (void)setsprop(P_MIN_WIDTH, HXString("1"));
    (void)setsprop(P_MIN_HEIGHT, HXString("1"));
    (void)setsprop(P_BACK_COLOR, HXString("255,255,207"));
    uint2 size = FONT_SIZE;
    font = HXdispatcher != nullptr ? HXdispatcher->loadfont(HXString(TIP_FONT), size, TIP_STYLE, false)
                                   : nullptr;
    if (font == nullptr)
        return;
    uint2 length = (uint2)std::min<size_t>(strlen(tip), 65535);
    // The 8 covers the 4 pixels drawtip leaves at the left and as many at the right. With ascent 9
    // and descent 3 the height is 15, and drawtip puts the text at y 12.
    int4 width = HXscreen->textwidth(font, tip, length) + 8;
    int4 height = font->ascent + font->descent + 3;
    rect.width = (uint2)std::min<int4>(width, 32767);
    rect.height = (uint2)std::min<int4>(height, 32767);
    HXRectangle at = {mx, my, 16, 16};
    at = HXU_recttoroot(from, at);
    openrect(at, WM_TOOLTIP);
    HXscreen->addtimer(this, HXinternal2string, OPEN_TIME);
    // Set last, so that after an early return above a later mouse move can try again.
    shown = true;
}

void HXTooltip::closetip()
{
    // A pending opening timer could otherwise bring the tip back after the close.
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
    close();
}

void HXTooltip::drawtip(const HXRectangle &)
{
    drawable *w = getwindow();
    if (tip == nullptr || w == nullptr || HXscreen == nullptr || font == nullptr)
        return;
    HXscreen->setdest(w, 0);
    HXRectangle all = {0, 0, rect.width, rect.height};
    setforeground(HXscreen, DI_BACK, false);
    HXscreen->fillrect(all);
    HXscreen->setforeground(HXscreen->getblack());
    HXscreen->setfont(TIP_FONT, FONT_SIZE, TIP_STYLE, font);
    uint2 length = (uint2)std::min<size_t>(strlen(tip), 65535);
    HXscreen->drawtext(4, (int2)(font->ascent + font->descent), tip, length, font, false);
    drawborder(HXscreen, all, 1);
}

void HXTooltip::timer(const char *mname, HXParameter *)
{
    // Comparing the pointers is the quick case. Any name but the opening timer's closes the tip.
    if (mname == HXinternalstring || strcmp(mname, HXinternalstring) == 0)
        opentip();
    else
        close();
}
