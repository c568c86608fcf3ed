// The scrollbar's properties. Every change that succeeds marks the four values as stored.
#include <cmath>
#include <cstring>

#include "controls/HXScrollbar.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtil.h"
#include "objects/HXObjectProps.h"

namespace {

// Answers and sets the scrollbar's properties through a table of rows, each naming a property with
// its getter and setter. getprop and setprop hand the table to HXObjectProps together with a
// fallback to HXControl. Setters read their text from the call, change the fields directly and let
// update bring the thumb position in line. They report an unchanged value through c.dirty, and the
// closing step in setprop then leaves out the new layout and redraw.
typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

// The value as a number; false after error 353.
bool number(Call &c, real8 &v)
{
    HXString text = c.ep.getsvalue();
    // NaN is refused along with text that is no number, since one NaN in the range or position
    // would spread through the arithmetic that places the thumb.
    if (!HXU_stor8(text, v) || std::isnan(v)) {
        HXeerror->add(EE_OBJECT_NAN, 0, 0, text);
        return false;
    }
    return true;
}

} // namespace

struct HXScrollbarProps : HXObjectProps {
    static const Row rows[];

    static HXScrollbar *sb(HXObject *o) { return static_cast<HXScrollbar *>(o); }

    static Exec_stat getstyle(HXObject *o, const Row &, Call &c)
    {
        HXScrollbar *s = sb(o);
        c.ep.setsvalue(HXString(s->isscale() ? "scale" : s->isprogress() ? "progress"
                                                                          : "scrollbar"));
        return ES_NORMAL;
    }
    static Exec_stat setstyle(HXObject *o, const Row &, Call &c)
    {
        HXScrollbar *s = sb(o);
        HXString text = c.ep.getsvalue();
        // Both bits are cleared first, so the styles exclude each other and a text other than the
        // two tested gives a plain scrollbar. SBF_SHOW_VALUE is kept only on a scale, and leaving
        // that style drops it for good: going back does not restore it.
        s->flags &= ~(SBF_SCALE | SBF_PROGRESS);
        if (text == HXString("scale"))
            s->flags |= SBF_SCALE;
        else if (text == HXString("progress"))
            s->flags |= SBF_PROGRESS;
        if (!s->isscale())
            s->flags &= ~SBF_SHOW_VALUE;
        return ES_NORMAL;
    }
    // The field is a template argument, so one body serves the position, the size and both
    // increments. Each is written in the scrollbar's own number format.
    template <real8 HXScrollbar::*field>
    static Exec_stat getvalue(HXObject *o, const Row &, Call &c)
    {
        HXScrollbar *s = sb(o);
        c.ep.setr8(s->*field, s->nffw, s->nftrailing, s->nfforce);
        return ES_NORMAL;
    }
    static Exec_stat setthumbsize(HXObject *o, const Row &, Call &c)
    {
        HXScrollbar *s = sb(o);
        real8 v;
        if (!number(c, v))
            return ES_ERROR;
        if (v != s->thumbsize) {
            s->thumbsize = v;
            s->checkenable();
            // The position is sent through update again because the room left for the thumb
            // depends on its size.
            s->update(s->thumbpos, HXscrollbardragstring);
            // A new size replaces both increments: 160 gives a page of 160 and a line of 10.
            // Increments chosen by hand must therefore be set after the thumb size.
            s->pageinc = s->thumbsize;
            s->lineinc = s->thumbsize * 0.0625;
        }
        return ES_NORMAL;
    }
    static Exec_stat setthumbpos(HXObject *o, const Row &, Call &c)
    {
        real8 v;
        if (!number(c, v))
            return ES_ERROR;
        sb(o)->update(v, HXscrollbardragstring);
        return ES_NORMAL;
    }
    // The sign of the given number is dropped. With a range from 100 to 0, both 5 and -5 are
    // stored as -5, so adding the increment in kdown or repeat moves toward endvalue.
    template <real8 HXScrollbar::*field>
    static Exec_stat setincrement(HXObject *o, const Row &, Call &c)
    {
        HXScrollbar *s = sb(o);
        real8 v;
        if (!number(c, v))
            return ES_ERROR;
        // An increment goes the way the range does.
        s->*field = s->endvalue <= s->startvalue ? -std::fabs(v) : std::fabs(v);
        return ES_NORMAL;
    }
    static Exec_stat getorientation(HXObject *o, const Row &, Call &c)
    {
        c.ep.setsvalue(HXString(sb(o)->isvertical() ? "vertical" : "horizontal"));
        return ES_NORMAL;
    }
    static Exec_stat getrange(HXObject *o, const Row &row, Call &c)
    {
        HXScrollbar *s = sb(o);
        // The range is answered in the text it was set with, so an end set as 10.0 does not come
        // back as 10. Without a kept text the default is given.
        const char *text = row.which == P_START_VALUE ? s->startstring : s->endstring;
        c.ep.setsvalue(HXString(text != nullptr ? text : row.which == P_START_VALUE ? "0"
                                                                                 : "65535"));
        return ES_NORMAL;
    }
    static Exec_stat setrange(HXObject *o, const Row &row, Call &c)
    {
        HXScrollbar *s = sb(o);
        HXString text = c.ep.getsvalue();
        bool start = row.which == P_START_VALUE;
        // An empty text resets the range as a whole, whichever end was being set.
        if (text.getlength() == 0)
            s->reset();
        else {
            real8 v;
            if (!number(c, v))
                return ES_ERROR;
            (start ? s->startvalue : s->endvalue) = v;
            // Tested after the new value is in place, so a range that returns to its defaults one
            // end at a time is reset by the second setting, whatever way the numbers were written.
            if (s->startvalue == 0.0 && s->endvalue == HX_SB_DEFAULT_END)
                s->reset();
            else {
                // This flag makes save write the range texts and the number format after the four
                // values; without it they would be lost with the record.
                s->flags |= SBF_CUSTOM_RANGE;
                char *&kept = start ? s->startstring : s->endstring;
                // The scrollbar owns both texts. The old one is freed only now, after number has
                // accepted the new text, so a refused value leaves the range as it was.
                delete[] kept;
                kept = text.clone();
                s->checkenable();
            }
        }
        s->update(s->thumbpos, HXscrollbardragstring);
        return ES_NORMAL;
    }
    static Exec_stat setshowvalue(HXObject *o, const Row &, Call &c)
    {
        HXScrollbar *s = sb(o);
        HXString text = c.ep.getsvalue();
        Boolean changed = false;
        if (!HXU_matchflags(text, s->flags, SBF_SHOW_VALUE, changed)) {
            HXeerror->add(EE_OBJECT_NAB, 0, 0, text);
            return ES_ERROR;
        }
        // The flag may have just been switched on, and is taken off again here unless the style is
        // a scale.
        if (!s->isscale())
            s->flags &= ~SBF_SHOW_VALUE;
        c.dirty = changed;
        return ES_NORMAL;
    }
    static Exec_stat getnumberformat(HXObject *o, const Row &, Call &c)
    {
        HXScrollbar *s = sb(o);
        return HXU_getnumberformat(c.ep, s->nffw, s->nftrailing, s->nfforce) ? ES_NORMAL
                                                                              : ES_ERROR;
    }
    static Exec_stat setnumberformat(HXObject *o, const Row &, Call &c)
    {
        HXScrollbar *s = sb(o);
        uint2 fw, trailing, force;
        HXU_setnumberformat(c.ep.getsvalue(), fw, trailing, force);
        if (fw == s->nffw && trailing == s->nftrailing && force == s->nfforce) {
            c.dirty = false;
            return ES_NORMAL;
        }
        // The number format shares its flag with the range: save writes both or neither, so a
        // changed format alone needs the flag as well.
        s->flags |= SBF_CUSTOM_RANGE;
        s->nffw = fw;
        s->nftrailing = trailing;
        s->nfforce = force;
        return ES_NORMAL;
    }
};

// P_ORIENTATION has a getter but no setter, because the answer is worked out by isvertical and not
// stored.
const Row HXScrollbarProps::rows[] = {
    {P_END_VALUE, PK_OWN, 0, getrange, setrange},
    {P_LINE_INCREMENT, PK_OWN, 0, getvalue<&HXScrollbar::lineinc>,
     setincrement<&HXScrollbar::lineinc>},
    {P_NUMBER_FORMAT, PK_OWN, 0, getnumberformat, setnumberformat},
    {P_ORIENTATION, PK_OWN, 0, getorientation, nullptr},
    {P_PAGE_INCREMENT, PK_OWN, 0, getvalue<&HXScrollbar::pageinc>,
     setincrement<&HXScrollbar::pageinc>},
    {P_SHOW_VALUE, PK_FLAG, SBF_SHOW_VALUE, getflagrow, setshowvalue},
    {P_START_VALUE, PK_OWN, 0, getrange, setrange},
    {P_STYLE, PK_OWN, 0, getstyle, setstyle},
    {P_THUMB_POSITION, PK_OWN, 0, getvalue<&HXScrollbar::thumbpos>, setthumbpos},
    {P_THUMB_SIZE, PK_OWN, 0, getvalue<&HXScrollbar::thumbsize>, setthumbsize},
};

Exec_stat HXScrollbar::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                               const HXString &index, Boolean effective)
{
    auto base = [&] { return HXControl::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXScrollbarProps::rows, which, parid, ep, index, effective,
                              base);
}

Exec_stat HXScrollbar::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                               const HXString &pname, const HXString &index, Boolean effective)
{
    Call c = {parid, ep, pname, index, effective, true, false, {}};
    // The orientation follows the rectangle: the control's own rows answer a setting.
    auto base = [&] { return HXControl::setprop(parid, which, ep, pname, index, effective); };
    return HXObjectProps::set(this, HXScrollbarProps::rows, which, c, base, [&] {
        // Set even when c.dirty is false, so that a value given explicitly is saved although it
        // equals the current one.
        flags |= SBF_HAS_VALUES;
        if (c.dirty && opened != 0) {
            // The bar is measured again before drawing, since style, range or format can alter the
            // room left for it. A closed scrollbar skips both.
            compute_barsize();
            redrawme(rect, which != P_THUMB_POSITION);
        }
    });
}
