// The player's geometry, drawing and mouse: the rectangle follows the movie's natural size,
// the controller bar sits under the movie, and the pointer tool moves the player.
#include <algorithm>

#include "controls/HXPlayer.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "stacks/HXStack.h"

void HXPlayer::open()
{
    HXControl::open();
    if (getflag(PF_ALWAYS_BUFFER))
        (void)prepare("");
}

void HXPlayer::close()
{
    HXControl::close();
    if (opened == 0) {
        setstate(true, PS_CLOSING);
        (void)playstop();
        setstate(false, PS_CLOSING);
    }
}

void HXPlayer::setrect(const HXRectangle &nrect)
{
    rect = nrect;
}

void HXPlayer::showcontroller(Boolean on)
{
    HXRectangle old = rect;
    HXRectangle r = rect;
    if (getstate(PS_PREPARED) && formattedheight == 0)
        r.height = HX_PLAYER_BAR;
    else if (on)
        r.height = (uint2)std::min(65535, r.height + HX_PLAYER_BAR);
    else
        r.height = r.height > HX_PLAYER_BAR ? (uint2)(r.height - HX_PLAYER_BAR) : 0;
    setflag(on, PF_SHOW_CONTROLLER);
    setrect(r);
    if (opened != 0)
        redrawme(HXU_union_rect(old, rect), !on);
}

void HXPlayer::draw(HXDC *dc, const HXRectangle &)
{
    HXRectangle r = rect;
    Boolean focus = HXlook == LF_MOTIF && getstate(CS_KFOCUSED)
                    && !getextraflag(EF_NO_FOCUS_BORDER);
    if (focus) {
        drawfocus(dc, r, HX_FOCUS_BORDER);
        r = HXU_reduce_rect(r, HX_FOCUS_BORDER);
    }
    if (!getstate(PS_CLOSING))
        (void)prepare("");
    HXUIDC *ui = dynamic_cast<HXUIDC *>(dc);
    if (ink != 3 && ui != nullptr)
        ui->setfunction(ink);
    if (getflag(OF_SHOW_BORDER)) {
        if (getflag(OF_3D))
            draw3d(dc, r, ETCH_SUNKEN, borderwidth);
        else
            drawborder(dc, r, borderwidth);
    }
    if (ink != 3 && ui != nullptr)
        ui->setfunction(3);
    if (getstate(CS_SELECTED))
        drawselected(dc);
}
