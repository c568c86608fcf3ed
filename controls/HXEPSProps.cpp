// The EPS object's properties.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/HXEPS.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXUtil.h"
#include "objects/HXObjectProps.h"

namespace {

// Connects the EPS object's script properties to its fields through a table in which each row
// names a property, a getter and, where it can be set, a setter. HXEPS::getprop and setprop hand
// the table to the shared code in HXObjectProps, together with a fallback to HXControl. Setters
// check the script's text, store the value and, where the box or the document changes, refit the
// scales to the rectangle. A setter that clears the call's dirty mark prevents the redraw at the
// end.
typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

bool integer(Call &c, int2 &v)
{
    HXString text = HXObjectProps::valuetext(c.ep);
    // The error is raised here with the offending text, so callers just return ES_ERROR and leave
    // the object as it was.
    if (!HXU_stoi2(text, v)) {
        HXeerror->add(EE_OBJECT_NAN, 0, 0, text);
        return false;
    }
    return true;
}

bool number(Call &c, real8 &v)
{
    HXString text = HXObjectProps::valuetext(c.ep);
    // A scale must be a size: a scale of nothing or less, or past any size, draws nothing.
    if (!HXU_stor8(text, v) || !std::isfinite(v) || v <= 0.0) {
        HXeerror->add(EE_OBJECT_NAN, 0, 0, text);
        return false;
    }
    return true;
}

void settext(HXExecPoint &ep, const char *s)
{
    // A null text, such as a prolog never set, reads as an empty value.
    ep.copysvalue(s != nullptr ? s : "", s != nullptr ? (uint4)strlen(s) : 0);
}

} // namespace

// HXEPS names this struct as a friend, which lets the row functions reach its private fields.
struct HXEPSProps : HXObjectProps {
    static const Row rows[];

    // The cast is unchecked; it holds because this table is only passed along with an HXEPS as the
    // object.
    static HXEPS *eps(HXObject *o) { return static_cast<HXEPS *>(o); }

    static Exec_stat getsize(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(eps(o)->size);
        return ES_NORMAL;
    }
    static Exec_stat gettext(HXObject *o, const Row &row, Call &c)
    {
        HXEPS *e = eps(o);
        if (row.which == P_PROLOG)
            settext(c.ep, e->prolog);
        else
            c.ep.copysvalue(e->getpostscript(), (uint4)strlen(e->getpostscript()));
        return ES_NORMAL;
    }
    static Exec_stat settextrow(HXObject *o, const Row &row, Call &c)
    {
        HXEPS *e = eps(o);
        HXString text = HXObjectProps::valuetext(c.ep);
        if (row.which == P_PROLOG) {
            delete[] e->prolog;
            e->prolog = text.clone();
            return ES_NORMAL;
        }
        // The size counts the NUL that ends the text, as stored files have it.
        e->setpostscript(text.clone(), text.getlength() + 1);
        e->setextents();
        // The rectangle stays and the scales adapt to the new box, so setting the text does not
        // resize the object. This has to follow setextents, which supplies the box.
        e->resetscale();
        return ES_NORMAL;
    }
    // The field is a template argument, so each table row gets a plain function without code of
    // its own.
    template <class T, T HXEPS::*field> static Exec_stat getfield(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(eps(o)->*field);
        return ES_NORMAL;
    }
    static Exec_stat getpage(HXObject *o, const Row &row, Call &c)
    {
        HXEPS *e = eps(o);
        // A document without page comments counts as one page. A stored page 5 of 3 reads as 3,
        // since a record's page number is not checked when loaded.
        uint2 pages = std::max<uint2>(e->pagecount, 1);
        bool current = row.which == P_CURRENT_PAGE;
        c.ep.setnvalue(current ? std::clamp<uint2>(e->curpage, 1, pages) : pages);
        return ES_NORMAL;
    }
    template <int2 HXEPS::*field> static Exec_stat setoffset(HXObject *o, const Row &, Call &c)
    {
        int2 v;
        if (!integer(c, v))
            return ES_ERROR;
        // The angle row uses this setter too; any 16-bit number is accepted, and the scales are
        // not touched.
        eps(o)->*field = v;
        return ES_NORMAL;
    }
    // An extent divides the scale: it is at least 1.
    template <uint2 HXEPS::*field> static Exec_stat setextent(HXObject *o, const Row &, Call &c)
    {
        int2 v;
        if (!integer(c, v))
            return ES_ERROR;
        // Zero and negative numbers become 1, so resetscale can divide by the result.
        eps(o)->*field = (uint2)std::max<int2>(v, 1);
        eps(o)->resetscale();
        return ES_NORMAL;
    }
    static Exec_stat setpage(HXObject *o, const Row &, Call &c)
    {
        HXEPS *e = eps(o);
        int2 v;
        if (!integer(c, v))
            return ES_ERROR;
        // Out-of-range pages are moved to the nearest end, not refused: with 3 pages, 0 gives 1
        // and 9 gives 3. The cap at 32767 keeps the upper bound within int2.
        e->curpage = (uint2)std::clamp<int2>(v, 1, (int2)std::min<uint2>(
                                                  std::max<uint2>(e->pagecount, 1), 32767));
        return ES_NORMAL;
    }
    static Exec_stat setscale(HXObject *o, const Row &, Call &c)
    {
        HXEPS *e = eps(o);
        real8 v;
        if (!number(c, v))
            return ES_ERROR;
        // Both scales take the value, while the extents and the rectangle stay as they are.
        e->xscale = e->yscale = v;
        return ES_NORMAL;
    }
    // One scale alone: its extent follows, and the scales stay apart.
    template <real8 HXEPS::*scale, uint2 HXEPS::*extent, uint2 HXRectangle::*side, real8 *factor>
    static Exec_stat setonescale(HXObject *o, const Row &, Call &c)
    {
        HXEPS *e = eps(o);
        real8 v;
        if (!number(c, v))
            return ES_ERROR;
        e->*scale = v;
        // The extent is worked back from the side so that the new scale fills it; the half rounds
        // to the nearest. A width of 300 at factor 1 and scale 0.5 gives 600.5, cut to 600.
        e->*extent = touint(e->rect.*side * *factor / v + 0.5);
        // The flag also makes save write the second scale, which would otherwise be lost.
        e->setflag(true, EPS_SCALE_INDEPENDENTLY);
        return ES_NORMAL;
    }
    // A huge scale still leaves an extent of 1, and a tiny one stops at 65535.
    static uint2 touint(real8 v) { return (uint2)std::clamp(std::trunc(v), 1.0, 65535.0); }
    static Exec_stat getbox(HXObject *o, const Row &, Call &c)
    {
        HXEPS *e = eps(o);
        char text[64];
        // The box is written as two corners, so the far one is offset plus extent: a new object
        // gives "0,0,612,792".
        snprintf(text, sizeof text, "%d,%d,%d,%d", e->xoffset, e->yoffset,
                 e->xoffset + e->xextent, e->yoffset + e->yextent);
        c.ep.copysvalue(text, (uint4)strlen(text));
        return ES_NORMAL;
    }
    static Exec_stat setbox(HXObject *o, const Row &, Call &c)
    {
        HXEPS *e = eps(o);
        HXString text = HXObjectProps::valuetext(c.ep);
        int2 l, b, r, t;
        if (!HXU_stoi2x4(text, l, b, r, t)) {
            HXeerror->add(EE_PROPERTY_BADWINDOWRECT, 0, 0, text);
            return ES_ERROR;
        }
        // Setting the same box again changes nothing: without this exit the refit would replace
        // scales set by a script.
        if (l == e->xoffset && b == e->yoffset && r == e->xoffset + e->xextent
            && t == e->yoffset + e->yextent) {
            c.dirty = false;
            return ES_NORMAL;
        }
        e->xoffset = l;
        e->yoffset = b;
        // The difference is taken in 32 bits, as two int2 corners can lie 65535 apart.
        // "10,20,110,220" gives the extents 100 and 200, and reversed corners give 1.
        e->xextent = (uint2)std::max<int4>((int4)r - l, 1);
        e->yextent = (uint2)std::max<int4>((int4)t - b, 1);
        e->resetscale();
        return ES_NORMAL;
    }
    static Exec_stat setflagnodraw(HXObject *o, const Row &row, Call &c)
    {
        Boolean changed;
        if (!setbit(o, row, c, changed))
            return ES_ERROR;
        // The two retain flags do not affect what is drawn, so no redraw is asked for.
        c.dirty = false;
        return ES_NORMAL;
    }
    static Exec_stat setindependent(HXObject *o, const Row &row, Call &c)
    {
        Boolean changed;
        if (!setbit(o, row, c, changed))
            return ES_ERROR;
        // Refitting on a change makes the scales equal again when the flag goes off, and fits each
        // side by itself when it goes on.
        if (changed)
            eps(o)->resetscale();
        return ES_NORMAL;
    }
};

// The page count and size rows have no setter. The scale row reads the horizontal scale alone,
// although its setter writes both.
const Row HXEPSProps::rows[] = {
    {P_ANGLE, PK_OWN, 0, getfield<int2, &HXEPS::angle>, setoffset<&HXEPS::angle>},
    {P_BOUNDING_BOX, PK_OWN, 0, getbox, setbox},
    {P_CURRENT_PAGE, PK_OWN, 0, getpage, setpage},
    {P_PAGE_COUNT, PK_OWN, 0, getpage, nullptr},
    {P_POSTSCRIPT, PK_OWN, 0, gettext, settextrow},
    {P_PROLOG, PK_OWN, 0, gettext, settextrow},
    {P_RETAIN_IMAGE, PK_FLAG, EPS_RETAIN_IMAGE, getflagrow, setflagnodraw},
    {P_RETAIN_POSTSCRIPT, PK_FLAG, EPS_RETAIN_POSTSCRIPT, getflagrow, setflagnodraw},
    {P_SCALE, PK_OWN, 0, getfield<real8, &HXEPS::xscale>, setscale},
    {P_SCALE_INDEPENDENTLY, PK_FLAG, EPS_SCALE_INDEPENDENTLY, getflagrow, setindependent},
    {P_SIZE, PK_OWN, 0, getsize, nullptr},
    {P_X_EXTENT, PK_OWN, 0, getfield<uint2, &HXEPS::xextent>, setextent<&HXEPS::xextent>},
    {P_X_OFFSET, PK_OWN, 0, getfield<int2, &HXEPS::xoffset>, setoffset<&HXEPS::xoffset>},
    {P_X_SCALE, PK_OWN, 0, getfield<real8, &HXEPS::xscale>,
     setonescale<&HXEPS::xscale, &HXEPS::xextent, &HXRectangle::width, &HXEPS::xf>},
    {P_Y_EXTENT, PK_OWN, 0, getfield<uint2, &HXEPS::yextent>, setextent<&HXEPS::yextent>},
    {P_Y_OFFSET, PK_OWN, 0, getfield<int2, &HXEPS::yoffset>, setoffset<&HXEPS::yoffset>},
    {P_Y_SCALE, PK_OWN, 0, getfield<real8, &HXEPS::yscale>,
     setonescale<&HXEPS::yscale, &HXEPS::yextent, &HXRectangle::height, &HXEPS::yf>},
};

Exec_stat HXEPS::getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                         Boolean effective)
{
    auto base = [&] { return HXControl::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXEPSProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXEPS::setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                         const HXString &index, Boolean effective)
{
    Call c = {parid, ep, pname, index, effective, true, false, {}};
    auto base = [&] {
        Exec_stat stat = HXControl::setprop(parid, which, ep, pname, index, effective);
        // Both properties change the area left for the content, so the scales are refitted, but
        // only once the base has accepted the value.
        if (stat == ES_NORMAL && (which == P_SHOW_BORDER || which == P_TRAVERSAL_ON))
            resetscale();
        return stat;
    };
    return HXObjectProps::set(this, HXEPSProps::rows, which, c, base, [&] {
        // An object that is not open has nothing on screen to redraw.
        if (c.dirty && opened != 0)
            redrawme(rect, false);
    });
}
