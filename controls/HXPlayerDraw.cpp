// The player's geometry, drawing and mouse: the rectangle follows the movie's natural size,
// the controller bar sits under the picture, and a click on the bar plays, pauses or moves
// the movie.
#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/HXPlayer.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "raster/HXBitmap.h"
#include "system/HXMoviePlayer.h"
#include "stacks/HXStack.h"

namespace {

// The bar: a play button at its left end, then the track of the time with its thumb.
const int2 BUTTON_WIDTH = 20;
const int2 THUMB_WIDTH = 5;

} // namespace

void HXPlayer::open()
{
    HXControl::open();
    // Other players wait for their first draw, which prepares the movie.
    if (getflag(PF_ALWAYS_BUFFER))
        (void)prepare("");
}

void HXPlayer::close()
{
    HXControl::close();
    if (opened == 0) {
        // While this bit is set draw does not prepare the movie, so a redraw caused by the stop
        // cannot bring it back.
        setstate(true, PS_CLOSING);
        (void)playstop();
        setstate(false, PS_CLOSING);
    }
}

void HXPlayer::setrect(const HXRectangle &nrect)
{
    // Only the rectangle changes. Callers that need the screen updated redraw it themselves, as
    // showcontroller does.
    rect = nrect;
}

HXRectangle HXPlayer::movierect() const
{
    return getflag(OF_SHOW_BORDER) ? HXU_reduce_rect(rect, borderwidth) : rect;
}

// The height of the bar alone, with the border around it when it shows.
uint2 HXPlayer::soundheight() const
{
    // The bar is 15 high, so a border of 2 gives 19.
    int4 h = HX_PLAYER_BAR + (getflag(OF_SHOW_BORDER) ? 2 * borderwidth : 0);
    return (uint2)std::min<int4>(h, 65535);
}

// The rectangle from the movie's natural size, its centre kept; the border goes around
// the movie. A movie without a picture is the bar alone, as wide as the player was.
void HXPlayer::resize()
{
    // A locked player keeps its rectangle whatever the movie's size.
    if (getflag(OF_LOCK_LOCATION))
        return;
    HXRectangle r = movierect();
    if (formattedheight == 0) {
        // A player that is already the bar in its border stays, so that preparing it
        // again does not widen it by the border each time.
        if (rect.height == soundheight())
            return;
        // This starts from the whole rectangle, so the border added at the end widens it once: 200
        // wide with a border of 2 becomes 204 by 19, and the test above then leaves it alone.
        r = rect;
        r.height = HX_PLAYER_BAR;
    } else {
        // A scale that is not a number counts as 1, and a negative one gives a size of 0. For
        // example, 320 by 240 at scale 0.5 with the controller becomes 160 by 135; in a 128 square
        // at 0,0 without a border that lands at x = 64 - 80 = -16 and y = 64 - 67 = -3.
        real8 s = std::isnan(scale) ? 1.0 : scale;
        int4 w = (int4)std::clamp(std::trunc(formattedwidth * s), 0.0, 32767.0);
        int4 h = (int4)std::clamp(std::trunc(formattedheight * s), 0.0, 32767.0);
        if (getflag(PF_SHOW_CONTROLLER))
            h += HX_PLAYER_BAR;
        r.x = (int2)(r.x + r.width / 2 - w / 2);
        r.y = (int2)(r.y + r.height / 2 - h / 2);
        r.width = (uint2)w;
        r.height = (uint2)std::min<int4>(h, 65535);
    }
    // movierect took the border off, so it is put back around the new size.
    if (getflag(OF_SHOW_BORDER))
        r = HXU_reduce_rect(r, (int2)-borderwidth);
    setrect(r);
}

void HXPlayer::showcontroller(Boolean on)
{
    HXRectangle old = rect;
    HXRectangle r = rect;
    // A prepared movie without a picture is the bar alone, so its height is fixed and does not
    // depend on the switch.
    if (getstate(PS_PREPARED) && formattedheight == 0)
        r.height = soundheight();
    else if (on)
        r.height = (uint2)std::min(65535, r.height + HX_PLAYER_BAR);
    else
        r.height = r.height > HX_PLAYER_BAR ? (uint2)(r.height - HX_PLAYER_BAR) : 0;
    setflag(on, PF_SHOW_CONTROLLER);
    setrect(r);
    // The union covers the strip that a shrinking player leaves behind.
    if (opened != 0)
        redrawme(HXU_union_rect(old, rect), !on);
}

void HXPlayer::drawcontroller(HXDC *dc, const HXRectangle &bar)
{
    dc->setforeground(dc->getgray());
    dc->fillrect(bar);
    dc->setforeground(dc->getblack());
    dc->drawline(bar.x, bar.y, (int2)(bar.x + bar.width - 1), bar.y);
    // The button: a triangle to play, two bars while playing.
    int2 cx = (int2)(bar.x + BUTTON_WIDTH / 2), cy = (int2)(bar.y + bar.height / 2);
    if (ispaused()) {
        HXPoint tri[3] = {{(int2)(cx - 3), (int2)(cy - 4)}, {(int2)(cx - 3), (int2)(cy + 4)},
                          {(int2)(cx + 4), cy}};
        dc->fillpolygon(tri, 3);
    } else {
        dc->fillrect({(int2)(cx - 4), (int2)(cy - 4), 3, 9});
        dc->fillrect({(int2)(cx + 1), (int2)(cy - 4), 3, 9});
    }
    // Four pixels stay free at the right end. clickbar computes the same limits, and the two must
    // change together or a click would miss the drawn thumb.
    int4 left = bar.x + BUTTON_WIDTH, right = bar.x + bar.width - 4;
    // Below 10 pixels the track is left out and only the button shows.
    if (right - left < THUMB_WIDTH * 2)
        return;
    HXRectangle track = {(int2)left, (int2)(cy - 3), (uint2)(right - left), 7};
    dc->setforeground(dc->getwhite());
    dc->fillrect(track);
    dc->setforeground(dc->getblack());
    dc->drawrect(track);
    // The time is held to the duration, so the thumb cannot leave the track.
    uint4 d = getduration(), t = std::min(getmoviecurtime(), d);
    int4 room = track.width - THUMB_WIDTH;
    // The product is formed in 64 bits, as a large time would overflow 32. A bar 200 wide has a
    // track of 176 and room for 171, so half the duration puts the thumb at 85. An unknown length
    // of 0 keeps it at the left.
    int4 at = d != 0 ? (int4)((int64_t)room * t / d) : 0;
    dc->fillrect({(int2)(left + at), (int2)(cy - 5), (uint2)THUMB_WIDTH, 11});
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
    // Each draw asks for the movie, which is how a player that was not prepared on opening gets
    // one.
    if (!getstate(PS_CLOSING))
        (void)prepare("");
    HXRectangle m = getflag(OF_SHOW_BORDER) ? HXU_reduce_rect(r, borderwidth) : r;
    // Null for a context of another kind: the picture and the ink are then skipped, but the bar
    // and the border are still drawn.
    HXUIDC *ui = dynamic_cast<HXUIDC *>(dc);
    if (movie != nullptr && m.width > 0 && m.height > 0) {
        HXRectangle picture = m;
        // At least one row of picture must remain above the bar. A movie without a picture gets
        // its bar by the second test below.
        bool bar = getflag(PF_SHOW_CONTROLLER) && m.height >= HX_PLAYER_BAR + 1;
        if (getflag(PF_SHOW_CONTROLLER))
            picture.height = m.height > HX_PLAYER_BAR ? (uint2)(m.height - HX_PLAYER_BAR) : 0;
        if (picture.height > 0 && formattedheight > 0 && ui != nullptr) {
            HXBitmap *image = ui->createimage(32, picture.width, picture.height, false, 0,
                                              false, false);
            // The frame is written as 32-bit pixels, so an image of another depth is not filled.
            // The row length is passed in pixels, hence the division by 4.
            if (image != nullptr && image->bits_per_pixel == 32) {
                if (movie->frame(getmoviecurtime(), picture.width, picture.height,
                                 reinterpret_cast<uint4 *>(image->data),
                                 image->bytes_per_line / 4))
                    ui->putimage(image, 0, 0, picture.x, picture.y, picture.width,
                                 picture.height);
            }
            if (image != nullptr)
                ui->destroyimage(image);
        }
        if (bar || (getflag(PF_SHOW_CONTROLLER) && formattedheight == 0))
            drawcontroller(dc, {m.x, (int2)(m.y + m.height - std::min<uint2>(m.height, HX_PLAYER_BAR)),
                                m.width, std::min<uint2>(m.height, HX_PLAYER_BAR)});
    }
    // Set only after the picture and the bar, so the ink affects the border alone. It goes back to
    // 3 before the selection is drawn.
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

// Mouse and keys. A press on the bar of a prepared player is the controller's: its button
// plays or pauses, its track moves the movie there; scripts hear only the time change.

namespace {

Tool toolof(HXPlayer *p)
{
    // A player without a stack behaves as under the browse tool.
    HXStack *stack = p->getstack();
    return stack == nullptr ? T_BROWSE : stack->gettool();
}

} // namespace

HXRectangle HXPlayer::barrect() const
{
    HXRectangle m = movierect();
    // A player lower than the bar is all bar.
    uint2 h = std::min<uint2>(m.height, HX_PLAYER_BAR);
    return {m.x, (int2)(m.y + m.height - h), m.width, h};
}

bool HXPlayer::clickbar(int2 x, int2 y)
{
    if (movie == nullptr || !getflag(PF_SHOW_CONTROLLER))
        return false;
    HXRectangle bar = barrect();
    if (!HXU_point_in_rect(bar, x, y))
        return false;
    if (x < bar.x + BUTTON_WIDTH) {
        (void)playpause(!ispaused());
    } else {
        int4 left = bar.x + BUTTON_WIDTH, right = bar.x + bar.width - 4;
        // The thumb's left edge can move over this many pixels, the same room drawcontroller uses.
        int4 room = right - left - THUMB_WIDTH;
        if (room > 0) {
            // Half the thumb is taken off so that it centres on the pointer. In a bar 200 wide at
            // x 0, a click at 107 gives 107 - 20 - 2 = 85 of 171, which is time 497 of a duration
            // of 1000.
            int4 at = std::clamp<int4>(x - left - THUMB_WIDTH / 2, 0, room);
            movie->settime((uint4)((int64_t)getduration() * at / room));
            checktimes();
        }
    }
    if (opened != 0)
        redrawme(rect, false);
    // True even when the track is too narrow to use: the press belongs to the bar and no script
    // hears it.
    return true;
}

Boolean HXPlayer::mdown(uint2 which)
{
    // A second button pressed while the first is held is refused, as is a press on a disabled
    // player.
    if (getstate(CS_MFOCUSED) || getflag(OF_DISABLED))
        return false;
    setstate(true, CS_MFOCUSED);
    HXStack *stack = getstack();
    if (getflag(OF_TRAVERSAL_ON) && !getstate(CS_KFOCUSED) && stack != nullptr)
        stack->kfocusset(this);
    // Buttons other than the first go to the script under every tool and never reach the bar.
    if (which != 1) {
        (void)message(HXmousedownstring, (int4)which);
        return true;
    }
    switch (toolof(this)) {
    case T_BROWSE:
        if (clickbar(mx, my)) {
            // Remembered for mup, so that the release of this press stays silent as well.
            setstate(true, PS_BAR_PRESSED);
            return true;
        }
        (void)message(HXmousedownstring, (int4)1);
        return true;
    case T_HELP:
        return true;
    case T_POINTER:
    case T_PLAYER:
        // With an editing tool the press begins a move or resize, and the movie pauses meanwhile.
        // mup ends it.
        start(true);
        (void)playpause(true);
        return true;
    default:
        return false;
    }
}

Boolean HXPlayer::mup(uint2 which)
{
    if (!getstate(CS_MFOCUSED))
        return false;
    setstate(false, CS_MFOCUSED);
    if (which != 1) {
        (void)message(HXU_point_in_rect(rect, mx, my) ? HXmouseupstring : HXmousereleasestring,
                      (int4)which);
        return true;
    }
    switch (toolof(this)) {
    case T_BROWSE:
        // The bit decides, not the pointer: a press that began on the bar ends quietly wherever it
        // is released.
        if (getstate(PS_BAR_PRESSED)) {
            setstate(false, PS_BAR_PRESSED);
            return true;
        }
        (void)message(HXU_point_in_rect(rect, mx, my) ? HXmouseupstring : HXmousereleasestring,
                      (int4)1);
        return true;
    case T_HELP:
        help();
        return true;
    case T_POINTER:
    case T_PLAYER:
        end();
        return true;
    default:
        return false;
    }
}

Boolean HXPlayer::mfocus(int2 x, int2 y)
{
    if (!getflag(OF_VISIBLE))
        return false;
    // A disabled player still takes the mouse under the other tools, so it can be selected and
    // edited.
    if (getflag(OF_DISABLED) && toolof(this) == T_BROWSE)
        return false;
    // Mouse movement also serves as a moment to look at the movie's time, as an unhandled key does
    // in kdown.
    checktimes();
    return HXControl::mfocus(x, y);
}

Boolean HXPlayer::kdown(const char *string, uint4 key)
{
    if (!getstate(CS_NO_MESSAGES) && HXObject::kdown(string, key))
        return true;
    checktimes();
    // False even after the check, so the key goes on to whoever is next.
    return false;
}
