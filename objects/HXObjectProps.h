// The row type of the property tables: every kind of object keeps its properties as a
// static table of these rows, named by property code, with a flag bit or a reader and a
// setter of its own.
//
// The rows of HXObject (objects/HXObjectProps.cpp) answer the properties every object has;
// a kind's getprop and setprop answer their own through get and set, which read the kind's
// table first and hand the rest to the kind's own cases and its base. A setter reports
// through the call whether the object changed (dirty) or took a new rectangle (resized,
// newrect), and the kind's setprop applies that once.
#ifndef HX_OBJECTPROPS_H
#define HX_OBJECTPROPS_H

#include <cstddef>

#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"

class HXExecPoint;
class HXObject;

struct HXObjectProps {
    // What one getprop or setprop call carries.
    struct Call {
        uint4 parid;
        HXExecPoint &ep;
        const HXString &pname;      // a custom property's name
        const HXString &index;      // the bracketed text
        Boolean effective;
        Boolean dirty;              // set: the object changed and is to be redrawn
        Boolean resized;            // set: the rectangle changed; newrect holds it
        HXRectangle newrect;        // in the coordinates the property used
        uint2 line = 0;             // where a global property's reference stands, for its
        uint2 pos = 0;              // errors
    };

    enum Kind {
        PK_FLAG,        // a bit of the flags word
        PK_NOT_FLAG,    // a bit of the flags word, inverted
        PK_EXTRA,       // a bit of the extra flags
        PK_NOT_EXTRA,
        PK_OWN          // a reader and a setter of its own
    };

    struct Row;
    typedef Exec_stat (*Reader)(HXObject *o, const Row &row, Call &c);
    typedef Exec_stat (*Setter)(HXObject *o, const Row &row, Call &c);

    struct Row {
        Properties which;
        uint1 kind;
        uint4 bit;      // flag bit, slot number or code; what the row's functions read
        Reader get;     // none: objects cannot read it (error 347)
        Setter set;     // none: objects cannot set it (error 360)
    };

    static const Row rows[];
    static const Row *find(Properties which);
    // The row of a property in a kind's own table, or none.
    template <size_t N> static const Row *findin(const Row (&table)[N], Properties which)
    {
        for (const Row &row : table)
            if (row.which == which)
                return &row;
        return nullptr;
    }

    // What every kind's getprop does: the reader of the property's row in the kind's table,
    // or base (the kind's own cases, then its base kind's getprop) when no row reads it.
    template <size_t N, class Base>
    static Exec_stat get(HXObject *o, const Row (&table)[N], Properties which, uint4 parid,
                         HXExecPoint &ep, const HXString &index, Boolean effective, Base base)
    {
        const Row *row = findin(table, which);
        if (row == nullptr || row->get == nullptr)
            return base();
        HXString none;
        Call c = {parid, ep, none, index, effective, false, false, {}};
        return row->get(o, *row, c);
    }
    // What every kind's setprop does: the setter of the property's row in the kind's table
    // with c, or base when no row sets it. done runs after a row's setter succeeded, with c
    // as the setter left it; a kind whose every own setting redraws starts c dirty.
    template <size_t N, class Base, class Done>
    static Exec_stat set(HXObject *o, const Row (&table)[N], Properties which, Call &c,
                         Base base, Done done)
    {
        const Row *row = findin(table, which);
        if (row == nullptr || row->set == nullptr)
            return base();
        Exec_stat stat = row->set(o, *row, c);
        if (stat == ES_NORMAL)
            done();
        return stat;
    }
    template <size_t N, class Base>
    static Exec_stat set(HXObject *o, const Row (&table)[N], Properties which, Call &c,
                         Base base)
    {
        return set(o, table, which, c, base, [] {});
    }

    // The built-in property that a word names, or P_UNDEFINED.
    static Properties propertyword(const HXString &word);
    // The text of a value for the setters; an array has none.
    static HXString valuetext(HXExecPoint &ep);

    // The rectangle the geometry properties use.
    static HXRectangle shown(HXObject *o, Boolean effective);
    // What a geometry row reads or sets of a rectangle, in its bit.
    enum Rectpart : uint4 {
        RP_RECT, RP_LEFT, RP_TOP, RP_RIGHT, RP_BOTTOM, RP_WIDTH, RP_HEIGHT,
        RP_TOP_LEFT, RP_TOP_RIGHT, RP_BOTTOM_LEFT, RP_BOTTOM_RIGHT, RP_LOCATION
    };
    // The part of r that the row names, as a number, a point or left,top,right,bottom.
    static Exec_stat getrectpart(const HXRectangle &r, const Row &row, Call &c);

    // Readers.
    static Exec_stat getnames(HXObject *o, const Row &row, Call &c);
    static Exec_stat getnumber(HXObject *, const Row &row, Call &c);
    static Exec_stat getuint(HXObject *o, const Row &row, Call &c);
    static Exec_stat getlayer(HXObject *o, const Row &row, Call &c);
    static Exec_stat getscript(HXObject *o, const Row &, Call &c);
    static Exec_stat getpixel(HXObject *o, const Row &row, Call &c);
    static Exec_stat getcolor(HXObject *o, const Row &row, Call &c);
    static Exec_stat getcolors(HXObject *o, const Row &row, Call &c);
    static Exec_stat getpattern(HXObject *o, const Row &row, Call &c);
    static Exec_stat getpatterns(HXObject *o, const Row &row, Call &c);
    static Exec_stat getslots(HXObject *o, Properties first, Reader one, Call &c);
    static Exec_stat getempty(HXObject *, const Row &, Call &c);
    static Exec_stat getselected(HXObject *o, const Row &, Call &c);
    static Exec_stat getgeometry(HXObject *o, const Row &row, Call &c);
    static Exec_stat gettextatt(HXObject *o, const Row &row, Call &c);
    static Exec_stat getink(HXObject *o, const Row &, Call &c);
    static Exec_stat getowner(HXObject *o, const Row &row, Call &c);
    static Exec_stat getcustomkeys(HXObject *o, const Row &row, Call &c);
    static Exec_stat getpsets(HXObject *o, const Row &row, Call &c);
    static Exec_stat getproperties(HXObject *o, const Row &, Call &c);
    static Exec_stat getcustom(HXObject *o, const Row &, Call &c);

    // Setters.
    static Exec_stat setname(HXObject *o, const Row &, Call &c);
    static Exec_stat setuint(HXObject *o, const Row &row, Call &c);
    static Exec_stat setlayer(HXObject *o, const Row &, Call &c);
    static Exec_stat setscript(HXObject *o, const Row &, Call &c);
    static Exec_stat setpixel(HXObject *o, const Row &row, Call &c);
    static Exec_stat setcolor(HXObject *o, const Row &row, Call &c);
    static Exec_stat setcolors(HXObject *o, const Row &, Call &c);
    static Exec_stat setpattern(HXObject *o, const Row &row, Call &c);
    static Exec_stat setpatterns(HXObject *o, const Row &, Call &c);
    static Exec_stat setnothing(HXObject *, const Row &, Call &);
    static Exec_stat setshadow(HXObject *o, const Row &, Call &c);
    static Exec_stat setvisible(HXObject *o, const Row &row, Call &c);
    static Exec_stat setdisabled(HXObject *o, const Row &row, Call &c);
    static Exec_stat setselected(HXObject *o, const Row &, Call &c);
    static Exec_stat setink(HXObject *o, const Row &, Call &c);
    static Exec_stat settextatt(HXObject *o, const Row &row, Call &c);
    // The geometry: a corner or the centre, an edge or a size, the whole rectangle.
    static Exec_stat setpoint(HXObject *o, const Row &row, Call &c);
    static Exec_stat setedge(HXObject *o, const Row &row, Call &c);
    static Exec_stat setbounds(HXObject *o, const Row &row, Call &c);
    static Exec_stat moved(Call &c, const HXRectangle &r);
    static Exec_stat setpset(HXObject *o, const Row &, Call &c);
    static Exec_stat setpsets(HXObject *o, const Row &, Call &c);
    static Exec_stat setcustomkeys(HXObject *o, const Row &, Call &c);
    static Exec_stat setcustomproperties(HXObject *o, const Row &, Call &c);
    static Exec_stat setproperties(HXObject *o, const Row &, Call &c);
    static Exec_stat setcustom(HXObject *o, const Row &, Call &c);

    // The flag rows.
    static Exec_stat getflagrow(HXObject *o, const Row &row, Call &c);
    // A Boolean into a bit of the flags or extra flags; false after error 351.
    static bool setbit(HXObject *o, const Row &row, Call &c, Boolean &changed);
    static Exec_stat setflagrow(HXObject *o, const Row &row, Call &c);

    // The stored value of a custom property.
    static void getstored(HXObject *o, const HXString &propname, const HXString &key,
                          HXExecPoint &ep);
    static bool store(HXObject *o, const HXString &propname, const HXString &key,
                      HXExecPoint &ep);
    // Runs a getProp or setProp handler for a custom property; ES_NOT_HANDLED or ES_PASS
    // when none took it.
    static Exec_stat customhandler(HXObject *o, Handler_type htype, const HXString &propname,
                                   const HXString &key, HXExecPoint *value);
};

#endif
