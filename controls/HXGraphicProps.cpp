// The graphic's properties.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/HXGraphic.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXUtil.h"
#include "objects/HXObjectProps.h"

namespace {

typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

// Indexed by the style held in the graphic's flags, so the order must follow Graphic_style up to
// GS_LINE. "text" and "arc" are missing because they are not styles of their own: getstyle and
// setstyle map them onto a rectangle and an oval.
const char *const stylenames[] = {"rectangle", "roundrect", "polygon", "curve",
                                  "oval",      "regular",   "line"};

// The value as an integer; false after error 232 (the code of a bad dash as well).
bool integer(Call &c, int2 &v)
{
    HXString text = c.ep.getsvalue();
    if (!HXU_stoi2(text, v)) {
        HXeerror->add(EE_PROPERTY_BADDASHES, 0, 0, text);
        return false;
    }
    return true;
}

// Brings any angle into 0 to 359. The loop lifts negatives first because % keeps the sign in C++:
// -400 becomes -40, then 320, while 720 goes straight to 0.
uint2 normalangle(int2 v)
{
    int4 a = v;
    while (a < 0)
        a += 360;
    return (uint2)(a % 360);
}

// One line "x,y" per point, an empty line per separator (any point whose x is -32768).
void unparse(const HXPoint *pts, uint2 count, HXExecPoint &ep)
{
    // A line break goes before every point but the first, so there is none at the end. The points
    // 10,20, a separator and 30,40 give "10,20", an empty line and "30,40". With a count of 0 the
    // array is not touched, so it may be null.
    std::string text;
    for (uint2 i = 0; i < count; i++) {
        if (i != 0)
            text += '\n';
        if (pts[i].x != HX_POINT_SEPARATOR)
            text += std::to_string(pts[i].x) + "," + std::to_string(pts[i].y);
    }
    ep.copysvalue(text.c_str(), (uint4)text.size());
}

// How a number property keeps its value (a row's bit), and whether it widens the line.
enum : uint4 {
    // The low two bits are one value, not separate flags: NUM_KIND is the mask for them and equals
    // NUM_ARC. NUM_ROOM is a bit of its own, so NUM_SIZE | NUM_ROOM is 4 and still selects the
    // size case after masking. A new kind would need a wider mask and another bit for NUM_ROOM.
    NUM_SIZE = 0, NUM_SIDES = 1, NUM_ANGLE = 2, NUM_ARC = 3, NUM_KIND = 3, NUM_ROOM = 4
};

} // namespace

// Getters and setters that the rows table binds to property ids. HXGraphic::getprop and setprop
// hand the table to HXObjectProps together with a fallback to HXControl. A setter changes the
// graphic, recomputes its rectangle where the change affects it, and leaves the redraw to setprop;
// one that finds nothing changed clears c.dirty to prevent that redraw.
struct HXGraphicProps : HXObjectProps {
    static const Row rows[];

    // The cast is unchecked, so these rows may be used with an HXGraphic only; getprop and setprop
    // ensure it by passing this.
    static HXGraphic *gr(HXObject *o) { return static_cast<HXGraphic *>(o); }

    // A number property's field: a member, or the angle, which an oval keeps as its start.
    typedef uint2 &(*Slot)(HXGraphic *g);
    // Gives a reference, so the same slot serves getnumber for reading and setnumber for writing.
    template <uint2 HXGraphic::*field> static uint2 &member(HXGraphic *g) { return g->*field; }
    // On an oval P_ANGLE and P_START_ANGLE therefore reach the same field, and the angle member is
    // left alone. The choice is made at each call, so it follows a change of style.
    static uint2 &angle(HXGraphic *g)
    {
        return g->getgstyle() == GS_OVAL ? g->startangle : g->angle;
    }
    static Exec_stat getstyle(HXObject *o, const Row &, Call &c)
    {
        HXGraphic *g = gr(o);
        Graphic_style s = g->getgstyle();
        // The style bits can hold a value beyond the last name; such a value reads as "rectangle"
        // rather than running past the table.
        const char *name = s <= GS_LINE ? stylenames[s] : stylenames[0];
        // A rectangle with no line that shows its name is what setstyle makes of "text", so those
        // three conditions together read back as "text".
        if (s == GS_RECTANGLE && g->linesize == 0 && g->getflag(GRF_SHOW_NAME))
            name = "text";
        c.ep.setsvalue(HXString(name));
        return ES_NORMAL;
    }
    static Exec_stat setstyle(HXObject *o, const Row &, Call &c)
    {
        HXGraphic *g = gr(o);
        HXString text = c.ep.getsvalue();
        // A name that matches nothing leaves this default, so an unknown style gives a rectangle
        // and no error.
        uint4 style = GS_RECTANGLE;
        for (uint4 i = 0; i <= GS_LINE; i++)
            if (text == HXString(stylenames[i]))
                style = i;
        // An arc is an oval with a quarter turn of arc. It reads back as "oval", since only the
        // arc angle tells them apart.
        if (text == HXString("arc")) {
            style = GS_OVAL;
            g->arcangle = 90;
        } else if (text == HXString("text")) {
            g->flags |= GRF_SHOW_NAME;
            g->linesize = 0;
        }
        // The style lives in the low three bits of flags. They are cleared before the new style is
        // put in, and the other flags, including a GRF_SHOW_NAME set just above, stay as they are.
        g->flags = (g->flags & ~7u) | style;
        g->freebase();
        if (g->haspoints())
            g->compute_minrect();
        g->delpoints();
        return ES_NORMAL;
    }
    template <Slot slot> static Exec_stat getnumber(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(slot(gr(o)));
        return ES_NORMAL;
    }
    // The row's bit says how a value is kept and whether it changes the line's room.
    template <Slot slot> static Exec_stat setnumber(HXObject *o, const Row &row, Call &c)
    {
        HXGraphic *g = gr(o);
        int2 v;
        // A value that is not an integer leaves the field as it was.
        if (!integer(c, v))
            return ES_ERROR;
        uint2 &field = slot(g);
        switch (row.bit & NUM_KIND) {
        case NUM_SIDES:
            // A regular polygon needs at least three sides, so 1 or -5 is stored as 3.
            field = (uint2)std::max<int2>(v, 3);
            break;
        case NUM_ANGLE:
            field = normalangle(v);
            break;
        case NUM_ARC:
            // Clamped rather than wrapped: 360 is a whole oval and must stay 360, where
            // normalangle would make it 0. So 400 gives 360 and -10 gives 0.
            field = (uint2)std::clamp<int2>(v, 0, 360);
            break;
        default:
            // Sizes are not negative.
            field = (uint2)std::max<int2>(v, 0);
            break;
        }
        // Line and arrow sizes change how much space the drawing takes, so the rectangle is
        // computed again. This must follow the assignment, or it would be based on the old size.
        if (row.bit & NUM_ROOM)
            g->compute_minrect();
        g->delpoints();
        return ES_NORMAL;
    }
    static Exec_stat setflag(HXObject *o, const Row &row, Call &c)
    {
        HXGraphic *g = gr(o);
        Boolean changed = false;
        // setbit reports through changed whether the flag really switched. Setting a flag to the
        // value it has skips the work below and, through c.dirty, the redraw.
        if (!setbit(o, row, c, changed))
            return ES_ERROR;
        c.dirty = changed;
        if (changed) {
            // A filled polygon needs a closed outline, so it is closed when the fill is switched
            // on. Switching the fill off does not take the closing back. Markers have their own
            // point list and fill flag, and are closed whatever the graphic's style.
            if (row.bit == GRF_FILLED && g->getflag(GRF_FILLED) && g->getgstyle() == GS_POLYGON)
                HXGraphic::closepolygon(g->points, g->npoints);
            if (row.bit == GRF_MARKER_FILLED && g->getflag(GRF_MARKER_FILLED))
                HXGraphic::closepolygon(g->markerpoints, g->nmarkerpoints);
            // Markers and arrows take room beyond the line itself, so showing or hiding them
            // changes the rectangle. The other flags do not pass through here.
            if (row.bit == GRF_MARKER_DRAWN || row.bit == GRF_START_ARROW
                || row.bit == GRF_END_ARROW)
                g->compute_minrect();
        }
        return ES_NORMAL;
    }
    // Serves three rows, told apart by row.which: the markers, the points as stored, and the
    // points relative to the graphic's origin.
    static Exec_stat getpoints(HXObject *o, const Row &row, Call &c)
    {
        HXGraphic *g = gr(o);
        if (row.which == P_MARKER_POINTS) {
            unparse(g->markerpoints, g->nmarkerpoints, c.ep);
            return ES_NORMAL;
        }
        if (row.which == P_POINTS || g->points == nullptr) {
            unparse(g->points, g->npoints, c.ep);
            return ES_NORMAL;
        }
        // Relative points count from the corner of the rectangle that reduce_minrect gives. With
        // that corner at 100,50 a stored point 110,70 reads as "10,20". The shift is done on a
        // copy because the graphic's own points must stay absolute.
        HXRectangle origin = g->reduce_minrect(g->rect);
        std::vector<HXPoint> relative(g->points, g->points + g->npoints);
        HXU_offset_points(relative.data(), g->npoints, (int2)-origin.x, (int2)-origin.y);
        unparse(relative.data(), g->npoints, c.ep);
        return ES_NORMAL;
    }
    static Exec_stat setpoints(HXObject *o, const Row &row, Call &c)
    {
        HXGraphic *g = gr(o);
        HXPoint *pts = nullptr;
        uint2 count = 0;
        // A bad pair gives a separator: the points are kept as parsed.
        (void)HXU_parsepoints(pts, count, c.ep.getsvalue());
        // The marker list takes over the parsed array, and the old one is freed first.
        // GRF_MARKER_DRAWN then follows the list: an empty one hides the markers and any other
        // shows them, so setting marker points can switch the flag on without P_MARKER_DRAWN being
        // set.
        if (row.which == P_MARKER_POINTS) {
            delete[] g->markerpoints;
            g->markerpoints = pts;
            g->nmarkerpoints = pts == nullptr ? 0 : count;
            if (g->nmarkerpoints == 0)
                g->flags &= ~GRF_MARKER_DRAWN;
            else
                g->flags |= GRF_MARKER_DRAWN;
            if (g->getflag(GRF_MARKER_DRAWN) && g->getflag(GRF_MARKER_FILLED))
                HXGraphic::closepolygon(g->markerpoints, g->nmarkerpoints);
            g->compute_minrect();
            return ES_NORMAL;
        }
        if (row.which == P_RELATIVE_POINTS && pts != nullptr) {
            // The reverse of getpoints: with the corner at 100,50, "10,20" is stored as 110,70.
            // The corner must be taken before setpoints and compute_minrect, while rect still
            // belongs to the old points.
            HXRectangle origin = g->reduce_minrect(g->rect);
            HXU_offset_points(pts, count, origin.x, origin.y);
        }
        g->setpoints(pts, count);
        // The fill may have been set before these points came, so the closing that setflag does is
        // repeated for the new list. maxpoints is taken afterwards, to match the closed list.
        if (g->getflag(GRF_FILLED) && g->getgstyle() == GS_POLYGON)
            HXGraphic::closepolygon(g->points, g->npoints);
        g->maxpoints = g->npoints;
        g->compute_minrect();
        return ES_NORMAL;
    }
    static Exec_stat getdashes(HXObject *o, const Row &, Call &c)
    {
        HXGraphic *g = gr(o);
        std::string text;
        for (uint2 i = 0; i < g->ndashes; i++) {
            // A dash is one byte, so at most three digits and the end mark are needed. Dashes of 4
            // and 2 read as "4,2".
            char one[8];
            snprintf(one, sizeof one, "%d", (int)g->dashes[i]);
            text += (i == 0 ? "" : ",") + std::string(one);
        }
        c.ep.copysvalue(text.c_str(), (uint4)text.size());
        return ES_NORMAL;
    }
    static Exec_stat setdashes(HXObject *o, const Row &, Call &c)
    {
        HXGraphic *g = gr(o);
        HXString text = c.ep.getsvalue();
        std::vector<uint1> list;
        const char *s = text.getstring();
        uint4 l = text.getlength();
        // HXU_strtol moves s and l past each number and its comma, which is what ends the loop.
        // The whole text is parsed into list before the graphic is touched, so a bad entry reports
        // an error and leaves the old dashes in place.
        while (l != 0) {
            Boolean done;
            int4 n = HXU_strtol(s, l, ',', done);
            if (!done) {
                HXeerror->add(EE_PROPERTY_BADDASHES, 0, 0, text);
                return ES_ERROR;
            }
            // ndashes is a uint2 and holds no more than 65535. Further entries are still checked
            // for errors but not kept.
            if (list.size() < 65535)
                list.push_back((uint1)n);
        }
        delete[] g->dashes;
        g->dashes = nullptr;
        g->ndashes = (uint2)list.size();
        // The flag must agree with the array, because save writes the dashes only when GRF_DASHES
        // is set. Empty text removes both.
        if (g->ndashes != 0) {
            g->dashes = new uint1[g->ndashes];
            memcpy(g->dashes, list.data(), g->ndashes);
            g->flags |= GRF_DASHES;
        } else
            g->flags &= ~GRF_DASHES;
        return ES_NORMAL;
    }
    static Exec_stat getlabel(HXObject *o, const Row &, Call &c)
    {
        HXGraphic *g = gr(o);
        // The effective form asks getlabeltext for the text to show; the plain form gives only the
        // label stored here, and empty when there is none.
        const char *text = c.effective ? g->getlabeltext() : g->label;
        c.ep.setsvalue(HXString(text != nullptr ? text : ""));
        return ES_NORMAL;
    }
    static Exec_stat setlabel(HXObject *o, const Row &, Call &c)
    {
        HXGraphic *g = gr(o);
        HXString text = c.ep.getsvalue();
        // Setting the label it already has, or empty text where there is none, changes nothing and
        // clears c.dirty, so setprop skips the redraw. The length is compared as well as the text.
        if (g->label != nullptr ? text == HXString(g->label) && text.getlength() == strlen(g->label)
                                : text.getlength() == 0) {
            c.dirty = false;
            return ES_NORMAL;
        }
        delete[] g->label;
        g->label = nullptr;
        if (text.getlength() != 0) {
            // The clone belongs to the graphic and is freed with delete[] at the next change.
            // GRF_LABEL must be set along with it, since save writes the label only under that
            // flag.
            g->label = text.clone();
            g->flags |= GRF_LABEL;
        } else
            g->flags &= ~GRF_LABEL;
        return ES_NORMAL;
    }
};

// Several properties share one store: P_LINE_SIZE, P_PEN_WIDTH and P_PEN_HEIGHT all set linesize,
// P_OPAQUE and P_FILLED are the same flag, and P_TEXT and P_LABEL the same label. For a PK_FLAG
// row the third value is the flag's bit; for a number it is the NUM_ kind, and 0 where the setter
// does not use it.
const Row HXGraphicProps::rows[] = {
    {P_ANGLE, PK_OWN, NUM_ANGLE, getnumber<angle>, setnumber<angle>},
    {P_ARC_ANGLE, PK_OWN, NUM_ARC, getnumber<member<&HXGraphic::arcangle>>,
     setnumber<member<&HXGraphic::arcangle>>},
    {P_ARROW_SIZE, PK_OWN, NUM_SIZE | NUM_ROOM, getnumber<member<&HXGraphic::arrowsize>>,
     setnumber<member<&HXGraphic::arrowsize>>},
    {P_DASHES, PK_OWN, 0, getdashes, setdashes},
    {P_DONT_RESIZE, PK_FLAG, GRF_DONT_RESIZE, getflagrow, setflag},
    {P_END_ARROW, PK_FLAG, GRF_END_ARROW, getflagrow, setflag},
    {P_FILLED, PK_FLAG, GRF_FILLED, getflagrow, setflag},
    {P_LABEL, PK_OWN, 0, getlabel, setlabel},
    {P_LINE_SIZE, PK_OWN, NUM_SIZE | NUM_ROOM, getnumber<member<&HXGraphic::linesize>>,
     setnumber<member<&HXGraphic::linesize>>},
    {P_MARKER_DRAWN, PK_FLAG, GRF_MARKER_DRAWN, getflagrow, setflag},
    {P_MARKER_FILLED, PK_FLAG, GRF_MARKER_FILLED, getflagrow, setflag},
    {P_MARKER_LINE_SIZE, PK_OWN, NUM_SIZE | NUM_ROOM, getnumber<member<&HXGraphic::markerlsize>>,
     setnumber<member<&HXGraphic::markerlsize>>},
    {P_MARKER_POINTS, PK_OWN, 0, getpoints, setpoints},
    {P_OPAQUE, PK_FLAG, GRF_FILLED, getflagrow, setflag},
    {P_PEN_HEIGHT, PK_OWN, NUM_SIZE | NUM_ROOM, getnumber<member<&HXGraphic::linesize>>,
     setnumber<member<&HXGraphic::linesize>>},
    {P_PEN_WIDTH, PK_OWN, NUM_SIZE | NUM_ROOM, getnumber<member<&HXGraphic::linesize>>,
     setnumber<member<&HXGraphic::linesize>>},
    {P_POINTS, PK_OWN, 0, getpoints, setpoints},
    {P_POLY_SIDES, PK_OWN, NUM_SIDES, getnumber<member<&HXGraphic::nsides>>,
     setnumber<member<&HXGraphic::nsides>>},
    {P_RELATIVE_POINTS, PK_OWN, 0, getpoints, setpoints},
    {P_ROUND_ENDS, PK_FLAG, GRF_ROUND_ENDS, getflagrow, setflag},
    {P_ROUND_RADIUS, PK_OWN, NUM_SIZE, getnumber<member<&HXGraphic::roundradius>>,
     setnumber<member<&HXGraphic::roundradius>>},
    {P_SHOW_NAME, PK_FLAG, GRF_SHOW_NAME, getflagrow, setflag},
    {P_START_ANGLE, PK_OWN, NUM_ANGLE, getnumber<member<&HXGraphic::startangle>>,
     setnumber<member<&HXGraphic::startangle>>},
    {P_START_ARROW, PK_FLAG, GRF_START_ARROW, getflagrow, setflag},
    {P_STYLE, PK_OWN, 0, getstyle, setstyle},
    {P_TEXT, PK_OWN, 0, getlabel, setlabel},
};

Exec_stat HXGraphic::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                             const HXString &index, Boolean effective)
{
    auto base = [&] { return HXControl::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXGraphicProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXGraphic::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                             const HXString &pname, const HXString &index, Boolean effective)
{
    // Copied before the setter runs, as compute_minrect or the base class may change rect. The
    // closure below needs both rectangles.
    HXRectangle old = rect;
    Call c = {parid, ep, pname, index, effective, true, false, {}};
    auto base = [&] { return HXControl::setprop(parid, which, ep, pname, index, effective); };
    return HXObjectProps::set(this, HXGraphicProps::rows, which, c, base, [&] {
        if (!c.dirty)
            return;
        Boolean moved = old.x != rect.x || old.y != rect.y || old.width != rect.width
            || old.height != rect.height;
        // When the change of rectangle makes resizeparent return true, no redraw is asked for
        // here.
        if (moved && resizeparent())
            return;
        // The union covers the place the graphic has left as well as the one it now takes; with
        // the new rectangle alone, parts of the old drawing could stay on the screen. A graphic
        // that is not open has nothing to redraw.
        if (opened != 0)
            redrawme(HXU_union_rect(old, rect), true);
    });
}
