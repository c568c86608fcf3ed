// The global properties' rows, their readers and setters: one row each, of the
// object-property row type, read and set without an object (HXPropertyGlobals.cpp holds
// the rows and the readers, HXPropertyGlobalsSet.cpp the setters).
//
// The plain settings (flags, 16-bit numbers, kept texts, colours) share their readers and
// setters, made for each variable by the templates below; the rows that do more have code
// of their own. The position of the reference comes in the call, for the errors.
#ifndef HX_PROPERTYGLOBALS_H
#define HX_PROPERTYGLOBALS_H

#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "objects/HXObjectProps.h"

struct HXGlobalProps {
    typedef HXObjectProps::Row Row;
    typedef HXObjectProps::Call Call;

    // The row of a global property's code, or none.
    static const Row *find(uint2 which);

    // The plain settings: a flag ("true" or "false"), a 16-bit number raised to its least,
    // a kept text (none for an empty one where emptyisnone), a colour read as its name or
    // its numbers and set from either.
    template <Boolean *flag> static Exec_stat getflag(HXObject *, const Row &, Call &c)
    {
        c.ep.setsvalue(HXU_btos(*flag));
        return ES_NORMAL;
    }
    template <Boolean *flag> static Exec_stat setflag(HXObject *, const Row &, Call &c)
    {
        Boolean b;
        if (!c.ep.getboolean(b, c.line, c.pos, EE_PROPERTY_NAB))
            return ES_ERROR;
        *flag = b;
        return ES_NORMAL;
    }
    // Any number, as it is kept.
    template <auto *number> static Exec_stat getnumber(HXObject *, const Row &, Call &c)
    {
        c.ep.setnvalue(*number);
        return ES_NORMAL;
    }
    template <uint2 *number, Exec_errors error, uint2 least>
    static Exec_stat setnumber(HXObject *, const Row &, Call &c)
    {
        uint2 n;
        if (!c.ep.getuint2(n, c.line, c.pos, error))
            return ES_ERROR;
        *number = n < least ? least : n;
        return ES_NORMAL;
    }
    template <char **text> static Exec_stat gettext(HXObject *, const Row &, Call &c)
    {
        if (*text == nullptr)
            c.ep.clear();
        else
            c.ep.copysvalue(*text, (uint4)strlen(*text));
        return ES_NORMAL;
    }
    template <char **text, bool emptyisnone>
    static Exec_stat settext(HXObject *, const Row &, Call &c)
    {
        if (!c.ep.tos()) {
            HXeerror->add(EE_PROPERTY_NAN, c.line, c.pos);
            return ES_ERROR;
        }
        const HXString &value = c.ep.getformat() == VF_ARRAY ? HXString() : c.ep.getsvalue();
        delete[] *text;
        *text = emptyisnone && value.getlength() == 0 ? nullptr : value.clone();
        return ES_NORMAL;
    }
    template <HXColor *colour, char **name>
    static Exec_stat getcolour(HXObject *, const Row &, Call &c)
    {
        HXU_get_color(c.ep, *name, *colour);
        return ES_NORMAL;
    }
    template <HXColor *colour, char **name>
    static Exec_stat setcolour(HXObject *, const Row &, Call &c)
    {
        // What shows the colour takes it when it is next drawn.
        return HXU_change_color(*colour, *name, c.ep, c.line, c.pos) ? ES_NORMAL : ES_ERROR;
    }
    // The handles of the selected objects show the new colour at once.
    static Exec_stat setselectioncolour(HXObject *, const Row &row, Call &c);

    static const Row rows[];

    // Readings that stay as they are.
    static Exec_stat getfalse(HXObject *, const Row &, Call &c);
    static Exec_stat gettrue(HXObject *, const Row &, Call &c);
    static Exec_stat getempty(HXObject *, const Row &, Call &c);
    // Accepted as text and ignored.
    static Exec_stat ignore(HXObject *, const Row &, Call &c);
    // The running handler's settings.
    static Exec_stat getcasesensitive(HXObject *, const Row &, Call &c);
    static Exec_stat setcasesensitive(HXObject *, const Row &, Call &c);
    static Exec_stat getcenturycutoff(HXObject *, const Row &, Call &c);
    static Exec_stat setcenturycutoff(HXObject *, const Row &, Call &c);
    static Exec_stat getconvertoctals(HXObject *, const Row &, Call &c);
    static Exec_stat setconvertoctals(HXObject *, const Row &, Call &c);
    static Exec_stat getdelimiter(HXObject *, const Row &row, Call &c);
    static Exec_stat setdelimiter(HXObject *, const Row &row, Call &c);
    static Exec_stat getnumberformat(HXObject *, const Row &, Call &c);
    static Exec_stat setnumberformat(HXObject *, const Row &, Call &c);
    static Exec_stat getwholematches(HXObject *, const Row &, Call &c);
    static Exec_stat setwholematches(HXObject *, const Row &, Call &c);
    static Exec_stat getusesystemdate(HXObject *, const Row &, Call &c);
    static Exec_stat setusesystemdate(HXObject *, const Row &, Call &c);
    // Flags that do more than keep the value.
    static Exec_stat setlockcolormap(HXObject *o, const Row &row, Call &c);
    static Exec_stat setlockcursor(HXObject *o, const Row &row, Call &c);
    static Exec_stat setlockerrordialogs(HXObject *o, const Row &row, Call &c);
    static Exec_stat setlockmenus(HXObject *o, const Row &row, Call &c);
    static Exec_stat setproportionalthumbs(HXObject *o, const Row &row, Call &c);
    static Exec_stat setrecording(HXObject *, const Row &, Call &c);
    static Exec_stat setusermodify(HXObject *, const Row &, Call &c);
    static Exec_stat getlockscreen(HXObject *, const Row &, Call &c);
    static Exec_stat setlockscreen(HXObject *, const Row &, Call &c);
    static Exec_stat setsecuremode(HXObject *, const Row &, Call &c);
    // Numbers that do more than keep the value.
    static Exec_stat getidleticks(HXObject *, const Row &, Call &c);
    static Exec_stat setidleticks(HXObject *, const Row &, Call &c);
    static Exec_stat getscripttextsize(HXObject *, const Row &, Call &c);
    // A 16-bit number into a setting through a rule of its own.
    static Exec_stat setnumber2(Call &c, Exec_errors error, uint2 &setting, uint2 (*rule)(uint2));
    static Exec_stat setscripttextsize(HXObject *, const Row &, Call &c);
    static Exec_stat setjpegquality(HXObject *, const Row &, Call &c);
    static Exec_stat setpolysides(HXObject *, const Row &, Call &c);
    static Exec_stat setstartangle(HXObject *, const Row &, Call &c);
    static Exec_stat setarcangle(HXObject *, const Row &, Call &c);
    static Exec_stat getlinesize(HXObject *, const Row &, Call &c);
    static Exec_stat setlinesize(HXObject *, const Row &, Call &c);
    static Exec_stat setrecordsamplesize(HXObject *, const Row &, Call &c);
    static Exec_stat setrecordchannels(HXObject *, const Row &, Call &c);
    static Exec_stat setrecursionlimit(HXObject *, const Row &, Call &c);
    static Exec_stat setscreengamma(HXObject *, const Row &, Call &c);
    static Exec_stat setrecordrate(HXObject *, const Row &, Call &c);
    static Exec_stat getsockettimeout(HXObject *, const Row &, Call &c);
    static Exec_stat setsockettimeout(HXObject *, const Row &, Call &c);
    static Exec_stat setrandomseed(HXObject *, const Row &, Call &c);
    static Exec_stat getumask(HXObject *, const Row &, Call &c);
    static Exec_stat setumask(HXObject *, const Row &, Call &c);
    static Exec_stat getbeep(HXObject *, const Row &row, Call &c);
    static Exec_stat setbeep(HXObject *, const Row &row, Call &c);
    // Set on the template audio clip, which stands for the system's output.
    static Exec_stat getplay(HXObject *, const Row &row, Call &c);
    static Exec_stat setplay(HXObject *, const Row &row, Call &c);
    // Texts.
    static Exec_stat getrecordcode(HXObject *, const Row &row, Call &c);
    static Exec_stat setrecordcode(HXObject *, const Row &row, Call &c);
    static Exec_stat getdialogdata(HXObject *, const Row &, Call &c);
    static Exec_stat setdialogdata(HXObject *, const Row &, Call &c);
    static Exec_stat getproxy(HXObject *, const Row &row, Call &c);
    static Exec_stat setproxies(HXObject *, const Row &row, Call &c);
    static Exec_stat getaddress(HXObject *, const Row &, Call &c);
    static Exec_stat getdefaultfolder(HXObject *, const Row &, Call &c);
    static Exec_stat setdefaultfolder(HXObject *, const Row &, Call &c);
    static Exec_stat getbackdrop(HXObject *, const Row &, Call &c);
    static Exec_stat setbackdrop(HXObject *, const Row &, Call &c);
    // Coded values.
    static Exec_stat getlook(HXObject *, const Row &, Call &c);
    static Exec_stat setlook(HXObject *, const Row &, Call &c);
    static Exec_stat getbuffermode(HXObject *, const Row &, Call &c);
    static Exec_stat getcolorworld(HXObject *, const Row &, Call &c);
    static Exec_stat getcoded(HXObject *, const Row &row, Call &c);
    static Exec_stat setcoded(HXObject *, const Row &row, Call &c);
    static Exec_stat getselectionmode(HXObject *, const Row &, Call &c);
    static Exec_stat setselectionmode(HXObject *, const Row &, Call &c);
    static Exec_stat gettool(HXObject *, const Row &, Call &c);
    static Exec_stat settool(HXObject *, const Row &, Call &c);
    static Exec_stat getshape(HXObject *, const Row &row, Call &c);
    static Exec_stat setshape(HXObject *, const Row &, Call &c);
    static Exec_stat getpattern(HXObject *, const Row &row, Call &c);
    static Exec_stat setpattern(HXObject *, const Row &row, Call &c);
    static Exec_stat getcursor(HXObject *, const Row &row, Call &c);
    static Exec_stat setcursor(HXObject *, const Row &row, Call &c);
    static Exec_stat getdashes(HXObject *, const Row &, Call &c);
    static Exec_stat setdashlist(HXObject *, const Row &, Call &c);
    // The paint colours: kept as the plain colours are, set through the screen.
    static Exec_stat setpaintcolour(HXObject *, const Row &row, Call &c);
    // The screen.
    static Exec_stat getmouseloc(HXObject *, const Row &, Call &c);
    static Exec_stat setmouseloc(HXObject *, const Row &, Call &c);
    static Exec_stat getcolormap(HXObject *, const Row &, Call &c);
    static Exec_stat setcolormap(HXObject *, const Row &, Call &c);
    static Exec_stat getwindowrect(HXObject *, const Row &, Call &c);
    static Exec_stat setwindowrect(HXObject *, const Row &, Call &c);
    // Other parts of the engine.
    static Exec_stat getdefaultstack(HXObject *, const Row &, Call &c);
    static Exec_stat setdefaultstack(HXObject *, const Row &, Call &c);
    static Exec_stat gettracestack(HXObject *, const Row &, Call &c);
    static Exec_stat settracestack(HXObject *, const Row &, Call &c);
    static Exec_stat getmenubars(HXObject *, const Row &row, Call &c);
    static Exec_stat setdefaultmenubar(HXObject *, const Row &, Call &c);
    static Exec_stat geteditbackground(HXObject *, const Row &, Call &c);
    static Exec_stat seteditbackground(HXObject *, const Row &, Call &c);
    static Exec_stat getrecent(HXObject *, const Row &row, Call &c);
    static Exec_stat getstacksinuse(HXObject *, const Row &, Call &c);
    static Exec_stat getprint(HXObject *, const Row &row, Call &c);
    static Exec_stat setprint(HXObject *, const Row &row, Call &c);
};

#endif
