// Scrollbars: the values, the geometry of bar and thumb, and moving the thumb with its
// messages.
#include "controls/HXScrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "raster/HXFont.h"
#include "system/HXLimits.h"

// Keeps a scrollbar's range, position and step sizes, works out where bar and thumb lie, and moves
// the thumb. update clamps a new value into the range, redraws what the move touched and sends the
// messages, while movethumb sets the position with neither clamping nor message. compute_barsize
// stores the thickness left beside the value text, compute_bar applies it to the rectangle and
// compute_thumb places the thumb inside that bar, so the stored size must be renewed when the
// rectangle changes. The range may run downwards, with startvalue above endvalue. The mode and
// mark position are static, one pair for all scrollbars.
Scrollbar_mode HXScrollbar::mode = SM_NONE;
real8 HXScrollbar::markpos = 0.0;

namespace {

// A double into the int4 range, 0 for what is not a number.
int4 toint(real8 v)
{
    if (std::isnan(v))
        return 0;
    // Clamping comes before the cast, since converting a double outside the integer's range is
    // undefined. 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    return (int4)std::clamp(std::trunc(v), -2147483648.0, 2147483647.0);
}

int2 toint2(real8 v)
{
    return (int2)std::clamp(toint(v), -32768, 32767);
}

// A negative size becomes 0 instead of wrapping, so -2 does not turn into a width of 65534.
uint2 touint2(int4 v)
{
    return (uint2)std::clamp(v, 0, 65535);
}

} // namespace

HXScrollbar::HXScrollbar()
{
    flags |= SB_HORIZONTAL | OF_TRAVERSAL_ON;
    rect.width = 128;
    rect.height = HX_DEFAULT_SCROLLBAR_WIDTH;
}

HXScrollbar::HXScrollbar(const HXScrollbar &source)
    : HXControl(source), thumbpos(source.thumbpos), thumbsize(source.thumbsize),
      lineinc(source.lineinc), pageinc(source.pageinc), barsize(source.barsize),
      nffw(source.nffw), nftrailing(source.nftrailing), nfforce(source.nfforce),
      startstring(strclone(source.startstring)), endstring(strclone(source.endstring)),
      startvalue(source.startvalue), endvalue(source.endvalue)
{
    // The source may be copied in the middle of a press or drag, which the copy has no part in.
    setstate(false, SS_PRESSED | SS_DRAG);
}

HXScrollbar::~HXScrollbar()
{
    // Pending messages are cancelled before the object goes, so that none is delivered to it
    // afterwards.
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
    delete[] startstring;
    delete[] endstring;
}

Chunk_term HXScrollbar::gettype() const
{
    return CT_SCROLLBAR;
}

const char *HXScrollbar::gettypestring()
{
    return HXscrollbarstring;
}

HXControl *HXScrollbar::clone(Boolean attach, Object_pos where)
{
    HXScrollbar *copy = new HXScrollbar(*this);
    if (attach)
        copy->attach(where);
    return copy;
}

void HXScrollbar::open()
{
    HXControl::open();
    if (opened == 1) {
        borderwidth = 2;
        // The default thickness of the look.
        uint2 from = HXlook == LF_AM || HXlook == LF_MAC ? 20 : 16;
        // A thickness of exactly the other look's default is swapped for this look's: under LF_MAC
        // a bar 200 by 20 becomes 200 by 16, while one 200 by 24 keeps its size.
        uint2 to = from == 20 ? 16 : 20;
        if (rect.height == from)
            rect.height = to;
        if (rect.width == from)
            rect.width = to;
    }
    compute_barsize();
}

void HXScrollbar::setrect(const HXRectangle &nrect)
{
    rect = nrect;
    // Hit tests and the orientation property follow the new shape before it is drawn.
    setorientation();
    compute_barsize();
}

// The thumb's size is also the page step. Nothing is clamped or redrawn here, but the enabled
// state is worked out again because size and end decide it.
void HXScrollbar::setthumb(real8 pos, real8 size, real8 line, real8 end)
{
    thumbpos = pos;
    thumbsize = size;
    pageinc = size;
    lineinc = line;
    endvalue = end;
    checkenable();
}

void HXScrollbar::movethumb(real8 pos)
{
    if (pos == thumbpos)
        return;
    HXRectangle old = compute_thumb(thumbpos);
    thumbpos = pos;
    if (opened == 0)
        return;
    Boolean force = getflag(SBF_SHOW_VALUE) || (isscale() && HXlook != LF_MOTIF);
    // In these cases more than the thumb changes, so the whole scrollbar is redrawn; otherwise the
    // union of the old and new thumb places is enough.
    if (HXlook == LF_AM || (getflag(SBF_SHOW_VALUE) && HXlook == LF_MOTIF))
        redrawme(rect, force);
    else
        redrawme(HXU_union_rect(old, compute_thumb(thumbpos)), force);
}

void HXScrollbar::reset()
{
    flags &= ~SBF_CUSTOM_RANGE;
    startvalue = 0.0;
    endvalue = HX_SB_DEFAULT_END;
    delete[] startstring;
    delete[] endstring;
    startstring = endstring = nullptr;
    checkenable();
}

void HXScrollbar::checkenable()
{
    // A thumb as long as the whole range leaves nothing to scroll: a range of 0 to 100 with size
    // 100 is disabled. In all other cases the flag is cleared, even if something else had set it.
    if (HXlook != LF_MOTIF && !isscale() && !isprogress()
        && thumbsize == std::fabs(endvalue - startvalue))
        flags |= OF_DISABLED;
    else
        flags &= ~OF_DISABLED;
}

std::string HXScrollbar::formatvalue(real8 value) const
{
    char *buffer = nullptr;
    uint4 size = 0;
    uint4 n = HXU_r8tos(buffer, size, value, nffw, nftrailing, nfforce);
    std::string text(buffer != nullptr ? buffer : "", buffer != nullptr ? n : 0);
    // The buffer is grown by HXU_r8tos and belongs to this method, so it is freed once the text is
    // copied.
    free(buffer);
    return text;
}

uint2 HXScrollbar::tickcount() const
{
    // The step is the difference of the two increments: with 30 and 10, a range of 0 to 100 gives
    // 100 / 20 = 5 ticks. A step pointing against the range gives none.
    real8 step = pageinc - lineinc;
    if (step == 0.0 || std::isnan(step))
        return 0;
    real8 n = std::trunc((endvalue - startvalue) / step);
    if (std::isnan(n) || n <= 0.0)
        return 0;
    return (uint2)std::min<real8>(n, HX_MAX_TICKS);
}

void HXScrollbar::update(real8 value, const char *mess)
{
    real8 old = thumbpos;
    real8 range = std::fabs(endvalue - startvalue);
    if (thumbsize > range)
        thumbsize = range;
    // Scales and progress bars reach endvalue itself; other thumbs stop where their far edge meets
    // it.
    real8 t = isscale() || isprogress() ? 0.0 : thumbsize;
    if (std::isnan(value))
        value = thumbpos;
    // With size 20, a value of 95 in the range 0 to 100 is held at 80. In the downward range 100
    // to 0, a value of 5 is held at 20.
    if (startvalue < endvalue) {
        if (value < startvalue)
            thumbpos = startvalue;
        else if (value + t > endvalue)
            thumbpos = endvalue - t;
        else
            thumbpos = value;
    } else {
        if (value > startvalue)
            thumbpos = startvalue;
        else if (value - t < endvalue)
            thumbpos = endvalue + t;
        else
            thumbpos = value;
    }
    // A value that did not move sends nothing, except in the line modes, which report even at the
    // end of the range. A closed or hidden bar just keeps the new value.
    if ((thumbpos == old && mode != SM_LINE_DEC && mode != SM_LINE_INC) || opened == 0
        || (!getflag(OF_VISIBLE) && !HXshowinvisibles))
        return;
    if (thumbpos != old) {
        Boolean showvalue = getflag(SBF_SHOW_VALUE);
        if (HXlook == LF_AM)
            redrawme(rect, true);
        else if (showvalue) {
            HXRectangle bar = compute_bar();
            HXRectangle strip = rect;
            // The strip covers the value text: right of a vertical bar, above a horizontal one in
            // Motif, and below the old thumb in the other looks.
            if (isvertical()) {
                strip.x = (int2)(bar.x + bar.width + 2);
                strip.width = touint2(rect.x + rect.width - strip.x);
            } else if (HXlook == LF_MOTIF) {
                strip.height = touint2(bar.y - 2 - rect.y);
            } else {
                HXRectangle oldthumb = compute_thumb(old);
                strip.y = (int2)(oldthumb.y + oldthumb.height);
                strip.height = touint2(rect.y + rect.height - strip.y);
            }
            redrawme(strip, true);
            redrawmoved(compute_thumb(old));
        } else if (isprogress())
            redrawme(rect, false);
        else
            redrawmoved(compute_thumb(old));
    }
    std::string shown = formatvalue(thumbpos);
    HXString text(shown.c_str(), (uint4)shown.size());
    Exec_stat stat = message(mess, text);
    // If the handler is absent or passes the message, the drag message follows with the same
    // value, unless it was the one just sent.
    if ((stat == ES_PASS || stat == ES_NOT_HANDLED) && strcmp(mess, HXscrollbardragstring) != 0)
        (void)message(HXscrollbardragstring, text);
}

void HXScrollbar::redrawmoved(const HXRectangle &oldthumb)
{
    HXRectangle now = compute_thumb(thumbpos);
    // A small change in value may not move the thumb by a whole pixel, and then nothing needs
    // drawing.
    if (now.x == oldthumb.x && now.y == oldthumb.y && now.width == oldthumb.width
        && now.height == oldthumb.height)
        return;
    // The engine paints from its own buffer: repainting both places is the copy.
    Boolean force = getflag(SBF_SHOW_VALUE) || (isscale() && HXlook != LF_MOTIF);
    HXRectangle area = HXU_union_rect(oldthumb, now);
    if (area.width == 0 || area.height == 0)
        area = rect;
    redrawme(area, force);
}

// The geometry.

void HXScrollbar::compute_barsize()
{
    Boolean vertical = rect.width <= rect.height;
    Boolean showvalue = getflag(SBF_SHOW_VALUE);
    Boolean focusborder = HXlook == LF_MOTIF && getstate(CS_KFOCUSED)
        && !getextraflag(EF_NO_FOCUS_BORDER);
    if (showvalue && (HXlook == LF_MOTIF || vertical)) {
        const char *fname;
        uint2 height, size, style;
        HXFontStruct *font;
        getfontatts(fname, height, size, style, font);
        if (vertical) {
            int64_t w = rect.width - (focusborder ? 2 * HX_FOCUS_BORDER : 0);
            // A record or a range text can make the text far wider than the bar, so the
            // sizes are taken in 64 bits.
            int64_t n = std::max<int64_t>(nffw, 1);
            // The text's width is the longest of the number format, the start text and the end
            // text, counting 5 characters without an end text. With no texts or font, n is 5 * 7 =
            // 35, and a width of 60 leaves a bar of 60 - (35 + 35 * 25 / 60) = 11.
            n = std::max<int64_t>(n, startstring != nullptr ? (int64_t)strlen(startstring) : 1);
            n = std::max<int64_t>(n, endstring != nullptr ? (int64_t)strlen(endstring) : 5);
            n *= font != nullptr ? HXS_textwidth(font, "0", 1) : 7;
            // The size below is about (w - n)^2 / w: from w + 65536 on it is past any
            // width, so a wider text gives the same and keeps the product in range.
            n = std::min<int64_t>(n, w + 65536);
            // A bar with no width left has nothing to share with the text.
            barsize = w <= 0 ? 0
                             : (uint2)std::clamp<int64_t>(w - (n + n * (w - n) / w), 0, 65535);
        } else {
            int4 h = rect.height - (focusborder ? 2 * HX_FOCUS_BORDER : 0);
            barsize = touint2(h - height);
        }
    } else
        barsize = vertical ? rect.width : rect.height;
}

HXRectangle HXScrollbar::compute_bar() const
{
    HXRectangle bar = rect;
    if (HXlook == LF_MOTIF && getstate(CS_KFOCUSED) && !getextraflag(EF_NO_FOCUS_BORDER))
        bar = HXU_reduce_rect(bar, HX_FOCUS_BORDER);
    if (getflag(SBF_SHOW_VALUE) && (HXlook == LF_MOTIF || isvertical())) {
        if (isvertical())
            bar.width = std::min(bar.width, barsize);
        else if (barsize < bar.height) {
            // The bar sits at the bottom and leaves the value text above it: y 10, height 40 and a
            // bar size of 22 give y 28.
            bar.y = (int2)(bar.y + bar.height - barsize);
            bar.height = barsize;
        }
    }
    return bar;
}

HXRectangle HXScrollbar::compute_thumb(real8 pos) const
{
    HXRectangle bar = compute_bar();
    real8 range = endvalue - startvalue;
    real8 absrange = std::fabs(range);
    Boolean vertical = isvertical();
    uint2 look = HXlook == LF_AM ? LF_MAC : HXlook;
    if (getflag(OF_SHOW_BORDER) && (look == LF_MOTIF || !isscale() || vertical))
        bar = HXU_reduce_rect(bar, look == LF_MAC ? 1 : borderwidth);
    HXRectangle thumb = bar;
    int4 length = vertical ? bar.height : bar.width;
    int4 thick = vertical ? bar.width : bar.height;
    int4 origin = vertical ? bar.y : bar.x;
    int4 start = origin, extent = 0;
    // The fraction also works downwards, as both differences are negative: from 100 to 0, position
    // 75 gives 0.25. An empty range gives 0 rather than a division by zero.
    real8 along = range == 0.0 ? 0.0 : (pos - startvalue) / range;
    // No thumb is shown for size 0 or for a bar at most three times as long as thick: 60 by 20 has
    // none, 61 by 20 may have one.
    if (!isscale() && (thumbsize == 0.0 || (vertical ? rect.height : rect.width)
                                                <= 3 * (vertical ? rect.width : rect.height))) {
        extent = 0;
    } else if (isscale()) {
        if (vertical) {
            extent = 30;
            start = origin + toint((length - 30) * along);
        } else {
            int4 tw, th, trackx = bar.x, trackw = bar.width;
            if (look == LF_MOTIF) {
                tw = 30;
                th = bar.height;
            } else if (look == LF_MAC) {
                tw = 15;
                th = 16;
                trackx += 7;
                trackw -= 11;
            } else {
                tw = bar.height < 26 ? bar.height * 11 / 26 : 11;
                th = std::min<int4>(26, bar.height) - 6;
            }
            thumb.x = (int2)(trackx + toint((trackw - tw) * along));
            thumb.width = touint2(tw);
            thumb.height = touint2(th);
            return thumb;
        }
    } else if (HXproportionalthumbs) {
        // The track leaves out a square of the bar's thickness at each end.
        int4 trackstart = origin + thick;
        int4 track = length - 2 * thick + 1;
        if (range != 0.0 && thumbsize != absrange) {
            start = trackstart + toint(track * along);
            // For length 200 and thickness 20 the track is 161 long; size 20 in a range of 100
            // gives trunc(32.2) = 32 pixels.
            real8 computed = std::trunc(thumbsize * track / absrange);
            int4 minimum = look == LF_MAC ? thick : 8;
            extent = toint(computed);
            if (extent < minimum) {
                extent = minimum;
                // An enlarged thumb is moved back in proportion to its position, so it still ends
                // inside the track. With that track and size 1, position 99 starts at 179 and
                // moves back by 7 to 172, ending at 180.
                start -= toint((minimum - computed) * (pos + thumbsize - startvalue) / absrange);
                start = std::max(start, trackstart);
            }
        } else {
            start = trackstart;
            extent = track - 1;
        }
    } else {
        extent = 17;
        int4 track = length - 2 * thick - 17;
        // The position stops one thumb size short of the end, so that part is taken off the range:
        // from 0 to 100 with size 20, position 80 uses the full track.
        real8 effective = range - thumbsize;
        if (range < 0.0)
            effective = range + thumbsize;
        start = origin + thick
            + (effective == 0.0 ? 0 : toint(track * (pos - startvalue) / effective));
    }
    if (vertical) {
        thumb.y = toint2(start);
        thumb.height = touint2(extent);
    } else {
        thumb.x = toint2(start);
        thumb.width = touint2(extent);
    }
    return thumb;
}
