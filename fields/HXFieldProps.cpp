// Field properties: one row each, of the object-property row type; what a field does not
// answer is the control's. A change that shows lays the text out again.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXParagraph.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXObjectProps.h"


// Answers and sets the properties of a field. getprop and setprop hand a table of rows to
// HXObjectProps, which reaches a property's getter or setter through its row, with HXControl as
// the fallback. A typical setter parses the value, changes flags or members and calls refresh when
// the layout must follow; refresh does nothing on a closed field. The hilited lines of a list live
// in the states of its paragraphs, and savehilites and restorehilites carry them as line numbers
// counted from one.
void HXField::refresh(Boolean reset)
{
    if (opened == 0)
        return;
    int4 oldx = scrollx, oldy = scrolly;
    if (reset)
        resetparagraphs();
    recompute();
    // Laying out can move the scroll, so only the difference is scrolled back: with scrolly 40
    // before and 0 after, vscroll gets 40.
    hscroll(oldx - scrollx);
    vscroll(oldy - scrolly, false);
    resetscrollbars(true);
    redrawme(rect, true);
}

Exec_stat HXField::settabstops(const HXString &value)
{
    const char *sptr = value.getstring();
    uint4 l = value.getlength();
    uint2 *stops = nullptr;
    uint2 count = 0;
    // HXU_strtol moves sptr on and lowers l with each item, which is what ends the loop. An empty
    // value skips it and leaves the field without stops.
    while (l > 0) {
        Boolean done;
        int4 n = HXU_strtol(sptr, l, ',', done);
        if (!done || n < 1 || n > 0xFFFF) {
            delete[] stops;
            HXeerror->add(EE_FIELD_TABSNAN, 0, 0, value);
            return ES_ERROR;
        }
        // A stop not past the previous one is an increment.
        if (count > 0 && n <= stops[count - 1])
            n += stops[count - 1];
        // The list 50,100,30 has become 50, 100 and 130 by now. Stops are held as uint2, so a sum
        // past 0xFFFF is cut to that limit instead of wrapping round to a small number.
        if (n > 0xFFFF)
            n = 0xFFFF;
        uint2 *grown = new uint2[count + 1];
        if (count > 0)
            memcpy(grown, stops, count * sizeof(uint2));
        delete[] stops;
        stops = grown;
        stops[count++] = (uint2)n;
    }
    // The old stops are freed only after the whole list has been read, so a bad item leaves the
    // field as it was. The field owns the new array.
    delete[] tabstops;
    tabstops = stops;
    ntabs = count;
    setflag(count > 0, F_TABS);
    return ES_NORMAL;
}

// Lines count from one and come out in ascending order, whatever order sethilitedlines was given.
// A closed field or one that is no list gives empty.
void HXField::gethilitedlines(HXExecPoint &ep)
{
    ep.clear();
    if (opened == 0 || paragraphs == nullptr || !getflag(F_LIST_BEHAVIOR))
        return;
    Boolean first = true;
    uint4 n = 1;
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        if ((pg->getstate() & PS_HILITED) == PS_HILITED) {
            ep.concat(n, EC_COMMA, first);
            first = false;
        }
        n++;
    }
}

Exec_stat HXField::sethilitedlines(const HXString &value)
{
    // The whole list is checked before any line changes. The buffer doubles when full, so
    // a long list is read in linear time.
    const char *sptr = value.getstring();
    uint4 l = value.getlength();
    uint4 count = 0, room = 0;
    uint4 *lines = nullptr;
    while (l > 0) {
        Boolean done;
        int4 n = HXU_strtol(sptr, l, ',', done);
        if (!done || n < 1) {
            delete[] lines;
            HXeerror->add(EE_FIELD_HILITEDNAN, 0, 0, value);
            return ES_ERROR;
        }
        if (count == room) {
            room = room == 0 ? 16 : room * 2;
            uint4 *grown = new uint4[room];
            if (count > 0)
                memcpy(grown, lines, count * sizeof(uint4));
            delete[] lines;
            lines = grown;
        }
        lines[count++] = (uint4)n;
    }
    uint4 firstline = count > 0 ? lines[0] : 0;
    restorehilites(lines, count);
    delete[] lines;
    // The line named first takes the focus, so that the arrow keys go on from it.
    if (firstline > 0 && paragraphs != nullptr) {
        HXParagraph *pg = paragraphs;
        uint4 n = 1;
        // The paragraphs form a ring, so the walk must stop at the last one. A number past the end
        // then fails the test below, and the focus stays where it was.
        while (n < firstline && pg->next() != paragraphs) {
            pg = pg->next();
            n++;
        }
        if (n == firstline) {
            // The cursor is removed while focusparagraph still names the old line, and replaced
            // once focusparagraph and focusy both stand for the new one.
            removecursor();
            focusparagraph = pg;
            focusy = paragraphtoy(pg);
            replacecursor(false, false);
        }
    }
    return ES_NORMAL;
}

// One walk counts the hilited lines and a second fills an array of that size, in ascending order.
// The caller must free it with delete[]; with nothing hilited it is null and count is 0.
uint4 *HXField::savehilites(uint4 &count)
{
    count = 0;
    if (paragraphs == nullptr || !getflag(F_LIST_BEHAVIOR))
        return nullptr;
    uint4 total = 0;
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        if ((pg->getstate() & PS_HILITED) == PS_HILITED)
            total++;
    }
    if (total == 0)
        return nullptr;
    uint4 *lines = new uint4[total];
    uint4 n = 1;
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        if ((pg->getstate() & PS_HILITED) == PS_HILITED)
            lines[count++] = n;
        n++;
    }
    return lines;
}

// Sets the state of each paragraph, so a line not named loses its hilite, and null with count 0
// clears the whole list. The caller's array is reordered but stays the caller's to free, and
// redrawing is left to the caller too.
void HXField::restorehilites(uint4 *lines, uint4 count)
{
    if (paragraphs == nullptr)
        return;
    // Sorted, the lines are matched in one walk over the paragraphs.
    std::sort(lines, lines + count);
    uint4 n = 1, i = 0;
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        while (i < count && lines[i] < n)
            i++;
        pg->setstate(i < count && lines[i] == n ? PS_HILITED : 0);
        n++;
    }
}

typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

// The functions the table points to. They are static and take an HXObject because that is the form
// a Row holds; c carries the value in for a setter and the answer out for a getter.
struct HXFieldProps {
    static const Row rows[];

    // The cast is unchecked. It holds because HXField's own getprop and setprop pass this table on
    // with the field itself as the object.
    static HXField *fd(HXObject *o) { return static_cast<HXField *>(o); }
    // The value as text; an array gives none.
    static HXString text(Call &c)
    {
        return c.ep.getformat() == VF_ARRAY ? HXString() : c.ep.getsvalue();
    }
    static Exec_stat answer(Call &c, Boolean b)
    {
        c.ep.setsvalue(HXU_btos(b));
        return ES_NORMAL;
    }

    // A flag bit, and the bits it sets with it; dontWrap stays set while lines are lists
    // or columns; laid out again when the change shows.
    static Exec_stat setbits(HXObject *o, const Row &row, Call &c, uint4 also, bool shows)
    {
        HXField *f = fd(o);
        // Kept from before setbit, so the comparison at the end also sees bits added on the way.
        uint4 oldflags = f->flags;
        Boolean changed;
        if (!HXObjectProps::setbit(o, row, c, changed))
            return ES_ERROR;
        // Holds when the property is now true, for both kinds of row: a plain flag then has its
        // bit set, a negated one has it clear. The extra bits are not taken away when the property
        // turns false.
        if (f->getflag(row.bit) != (row.kind == HXObjectProps::PK_NOT_FLAG))
            f->flags |= also;
        // Setting dontWrap to false on a list ends here: the bit is put back, the flags equal the
        // old ones and no new layout is made.
        if (f->getflag(F_LIST_BEHAVIOR | F_VGRID))
            f->flags |= F_DONT_WRAP;
        if (f->flags != oldflags && shows)
            f->refresh(false);
        return ES_NORMAL;
    }
    static Exec_stat setflag(HXObject *o, const Row &row, Call &c)
    {
        return setbits(o, row, c, 0, false);
    }
    static Exec_stat setshownflag(HXObject *o, const Row &row, Call &c)
    {
        return setbits(o, row, c, 0, true);
    }
    // Turning toggleHilites on brings multiple and noncontiguous hilites with it; turning it off
    // leaves those two on.
    static Exec_stat settoggle(HXObject *o, const Row &row, Call &c)
    {
        return setbits(o, row, c, F_MULTIPLE_HILITES | F_NONCONTIGUOUS_HILITES, false);
    }
    static Exec_stat setvgrid(HXObject *o, const Row &row, Call &c)
    {
        return setbits(o, row, c, F_DONT_WRAP, true);
    }
    // Flags with a setter that does more.
    static Exec_stat getbit(HXObject *o, const Row &row, Call &c)
    {
        return answer(c, o->getflag(row.bit));
    }

    // Through the control, with the field's redraws held back meanwhile, then shown anew.
    static Exec_stat setcontrol(HXObject *o, const Row &row, Call &c);
    static Exec_stat setgeometry(HXObject *o, const Row &row, Call &c);

    static Exec_stat getstyle(HXObject *o, const Row &, Call &c);
    static Exec_stat setstyle(HXObject *o, const Row &, Call &c);
    // Without a label of its own the field answers with its selected text, which for a list is the
    // hilited lines.
    static Exec_stat getlabel(HXObject *o, const Row &, Call &c)
    {
        HXField *f = fd(o);
        if (f->label != nullptr)
            c.ep.copysvalue(f->label, (uint4)strlen(f->label));
        else if (!f->selectedtext(c.ep))
            return ES_ERROR;
        return ES_NORMAL;
    }
    static Exec_stat setlabel(HXObject *o, const Row &, Call &c)
    {
        HXField *f = fd(o);
        HXString value = text(c);
        delete[] f->label;
        // An empty value is stored as null and not as an empty string, because null is what sends
        // getlabel back to the selected text.
        f->label = value.getlength() > 0 ? value.clone() : nullptr;
        return ES_NORMAL;
    }
    // Judged by the left margin alone; anything from HX_FIELD_WIDE_MARGIN up counts as wide.
    static Exec_stat getwidemargins(HXObject *o, const Row &, Call &c)
    {
        return answer(c, fd(o)->leftmargin >= HX_FIELD_WIDE_MARGIN);
    }
    static Exec_stat setwidemargins(HXObject *o, const Row &, Call &c);
    static Exec_stat getfirstindent(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue((int4)fd(o)->firstindent);
        return ES_NORMAL;
    }
    static Exec_stat setfirstindent(HXObject *o, const Row &, Call &c);
    static Exec_stat setlocks(HXObject *o, const Row &row, Call &c);
    static Exec_stat setsharedtext(HXObject *o, const Row &, Call &c);
    static Exec_stat setlistbehavior(HXObject *o, const Row &, Call &c);
    static Exec_stat getscroll(HXObject *o, const Row &row, Call &c)
    {
        HXField *f = fd(o);
        c.ep.setnvalue(row.which == P_HSCROLL ? f->scrollx
                       : row.which == P_VSCROLL ? f->scrolly
                                                : (int4)f->scrollbarwidth);
        return ES_NORMAL;
    }
    // Serves both scroll bars, both scroll offsets and the bar width: setsbprop tells them apart
    // by row.which and is handed the field's own members to work on.
    static Exec_stat setscrolling(HXObject *o, const Row &row, Call &c)
    {
        HXField *f = fd(o);
        Boolean dirty;
        if (!f->setsbprop(row.which, text(c), f->scrollx, f->scrolly, f->scrollbarwidth,
                          f->hscrollbar, f->vscrollbar, dirty))
            return ES_ERROR;
        f->refresh(false);
        return ES_NORMAL;
    }
    static Exec_stat getformatted(HXObject *o, const Row &row, Call &c);
    static Exec_stat gettext(HXObject *o, const Row &, Call &c)
    {
        return fd(o)->gettext(c.parid, c.ep) ? ES_NORMAL : ES_ERROR;
    }
    static Exec_stat settext(HXObject *o, const Row &, Call &c)
    {
        fd(o)->settext(c.parid, text(c), false);
        return ES_NORMAL;
    }
    static Exec_stat gethtml(HXObject *o, const Row &, Call &c)
    {
        fd(o)->gethtml(c.parid, c.ep);
        return ES_NORMAL;
    }
    static Exec_stat sethtml(HXObject *o, const Row &, Call &c)
    {
        fd(o)->sethtml(c.parid, text(c));
        return ES_NORMAL;
    }
    static Exec_stat getformattedtext(HXObject *o, const Row &, Call &c)
    {
        fd(o)->getformattedtext(c.ep);
        return ES_NORMAL;
    }
    static Exec_stat setformattedtext(HXObject *o, const Row &, Call &c)
    {
        HXField *f = fd(o);
        f->settext(c.parid, text(c), true);
        f->refresh(true);
        return ES_NORMAL;
    }
    static Exec_stat gethilitedlines(HXObject *o, const Row &, Call &c)
    {
        fd(o)->gethilitedlines(c.ep);
        return ES_NORMAL;
    }
    static Exec_stat sethilitedlines(HXObject *o, const Row &, Call &c)
    {
        HXField *f = fd(o);
        // Hilites are kept in the paragraphs of an open list, so on other fields the value is
        // accepted without effect or error.
        if (f->opened == 0 || !f->getflag(F_LIST_BEHAVIOR))
            return ES_NORMAL;
        Exec_stat stat = f->sethilitedlines(text(c));
        // A hilite does not change the layout, so drawing again is enough and refresh is not
        // needed.
        if (stat == ES_NORMAL)
            f->redrawme(f->rect, false);
        return stat;
    }
    static Exec_stat gettabstops(HXObject *o, const Row &, Call &c)
    {
        HXField *f = fd(o);
        c.ep.clear();
        // Reads the stored positions, so an increment comes back as its sum: 50,100,30 is answered
        // as 50,100,130.
        for (uint2 i = 0; i < f->ntabs; i++)
            c.ep.concat(f->tabstops[i], EC_COMMA, i == 0);
        return ES_NORMAL;
    }
    static Exec_stat settabstops(HXObject *o, const Row &, Call &c)
    {
        HXField *f = fd(o);
        Exec_stat stat = f->settabstops(text(c));
        if (stat == ES_NORMAL)
            f->refresh(true);
        return stat;
    }
    static Exec_stat getpageheights(HXObject *o, const Row &, Call &c)
    {
        HXField *f = fd(o);
        if (f->opened == 0)
            c.ep.clear();
        else
            f->getpageheights(c.ep);
        return ES_NORMAL;
    }
};

#define FLAG(p, bit, set) {p, HXObjectProps::PK_FLAG, bit, HXObjectProps::getflagrow, HXFieldProps::set}
// The bit means the opposite of the property: P_AUTO_HILITE is true while F_NO_AUTO_HILITE is
// clear.
#define NOTFLAG(p, bit, set) {p, HXObjectProps::PK_NOT_FLAG, bit, HXObjectProps::getflagrow, HXFieldProps::set}
// Getter and setter are given whole, without the prefix FLAG adds, so that either can be nullptr.
#define OWN(p, bit, get, set) {p, HXObjectProps::PK_OWN, bit, get, set}
#define F(f) HXFieldProps::f

// A null getter leaves reading to the control. The rows with a null setter are values worked out
// from the layout. Where rows share a function, it tells them apart by which or bit.
const Row HXFieldProps::rows[] = {
    FLAG(P_AUTO_ARM, F_AUTO_ARM, setflag),
    NOTFLAG(P_AUTO_HILITE, F_NO_AUTO_HILITE, setflag),
    FLAG(P_AUTO_TAB, F_AUTO_TAB, setflag),
    FLAG(P_DONT_SEARCH, F_DONT_SEARCH, setflag),
    FLAG(P_DONT_WRAP, F_DONT_WRAP, setshownflag),
    FLAG(P_FIXED_LINE_HEIGHT, F_FIXED_HEIGHT, setshownflag),
    FLAG(P_SHOW_LINES, F_SHOW_LINES, setshownflag),
    FLAG(P_MULTIPLE_HILITES, F_MULTIPLE_HILITES, setflag),
    FLAG(P_NONCONTIGUOUS_HILITES, F_NONCONTIGUOUS_HILITES, setflag),
    FLAG(P_TOGGLE_HILITES, F_TOGGLE_HILITE, settoggle),
    FLAG(P_THREED_HILITE, F_3D_HILITE, setshownflag),
    FLAG(P_HGRID, F_HGRID, setshownflag),
    FLAG(P_VGRID, F_VGRID, setvgrid),
    OWN(P_LOCK_TEXT, F_LOCK_TEXT, F(getbit), F(setlocks)),
    OWN(P_TRAVERSAL_ON, OF_TRAVERSAL_ON, nullptr, F(setlocks)),
    OWN(P_SHARED_TEXT, F_SHARED_TEXT, F(getbit), F(setsharedtext)),
    OWN(P_LIST_BEHAVIOR, F_LIST_BEHAVIOR, F(getbit), F(setlistbehavior)),
    OWN(P_HSCROLLBAR, F_HSCROLLBAR, F(getbit), F(setscrolling)),
    OWN(P_VSCROLLBAR, F_VSCROLLBAR, F(getbit), F(setscrolling)),
    OWN(P_HSCROLL, 0, F(getscroll), F(setscrolling)),
    OWN(P_VSCROLL, 0, F(getscroll), F(setscrolling)),
    OWN(P_SCROLLBAR_WIDTH, 0, F(getscroll), F(setscrolling)),
    OWN(P_SHOW_BORDER, 0, nullptr, F(setcontrol)),
    OWN(P_DISABLED, 0, nullptr, F(setcontrol)),
    OWN(P_ENABLED, 0, nullptr, F(setcontrol)),
    OWN(P_OPAQUE, 0, nullptr, F(setcontrol)),
    OWN(P_SHADOW, 0, nullptr, F(setcontrol)),
    OWN(P_THREED, 0, nullptr, F(setcontrol)),
    OWN(P_BORDER_WIDTH, 0, nullptr, F(setcontrol)),
    OWN(P_TEXT_FONT, 0, nullptr, F(setcontrol)),
    OWN(P_TEXT_HEIGHT, 0, nullptr, F(setcontrol)),
    OWN(P_TEXT_SIZE, 0, nullptr, F(setcontrol)),
    OWN(P_TEXT_STYLE, 0, nullptr, F(setcontrol)),
    OWN(P_HEIGHT, 0, nullptr, F(setgeometry)),
    OWN(P_RECTANGLE, 0, nullptr, F(setgeometry)),
    OWN(P_WIDTH, 0, nullptr, F(setgeometry)),
    OWN(P_MARGINS, 0, nullptr, F(setgeometry)),
    OWN(P_LEFT_MARGIN, 0, nullptr, F(setgeometry)),
    OWN(P_RIGHT_MARGIN, 0, nullptr, F(setgeometry)),
    OWN(P_TOP_MARGIN, 0, nullptr, F(setgeometry)),
    OWN(P_BOTTOM_MARGIN, 0, nullptr, F(setgeometry)),
    OWN(P_STYLE, 0, F(getstyle), F(setstyle)),
    OWN(P_LABEL, 0, F(getlabel), F(setlabel)),
    OWN(P_WIDE_MARGINS, 0, F(getwidemargins), F(setwidemargins)),
    OWN(P_FIRST_INDENT, 0, F(getfirstindent), F(setfirstindent)),
    OWN(P_FORMATTED_WIDTH, 0, F(getformatted), nullptr),
    OWN(P_FORMATTED_HEIGHT, 0, F(getformatted), nullptr),
    OWN(P_TEXT, 0, F(gettext), F(settext)),
    OWN(P_HTML_TEXT, 0, F(gethtml), F(sethtml)),
    OWN(P_FORMATTED_TEXT, 0, F(getformattedtext), F(setformattedtext)),
    OWN(P_HILITED_LINES, 0, F(gethilitedlines), F(sethilitedlines)),
    OWN(P_TAB_STOPS, 0, F(gettabstops), F(settabstops)),
    OWN(P_PAGE_HEIGHTS, 0, F(getpageheights), nullptr),
};

#undef FLAG
#undef NOTFLAG
#undef OWN
#undef F

Exec_stat HXFieldProps::setcontrol(HXObject *o, const Row &row, Call &c)
{
    HXField *f = fd(o);
    f->setstate(true, FS_IN_SETPROP);
    // HXControl is named outright, since a plain setprop call would come back to this same row
    // without end.
    Exec_stat stat =
        f->HXControl::setprop(c.parid, row.which, c.ep, c.pname, c.index, c.effective);
    // Cleared before the result is looked at, so a refused value cannot leave the field marked as
    // in the middle of a set.
    f->setstate(false, FS_IN_SETPROP);
    if (stat != ES_NORMAL)
        return stat;
    // The scroll bars are controls with flags of their own, so the field's 3D, opaque and disabled
    // settings are copied to them. Either pointer can be null.
    HXControl *bars[2] = {f->hscrollbar, f->vscrollbar};
    for (HXControl *bar : bars)
        if (bar != nullptr) {
            bar->setflag(f->getflag(OF_3D), OF_3D);
            bar->setflag(f->getflag(OF_OPAQUE), OF_OPAQUE);
            bar->setflag(f->getflag(OF_DISABLED), OF_DISABLED);
        }
    f->setsbrects();
    f->refresh(true);
    return ES_NORMAL;
}

Exec_stat HXFieldProps::setgeometry(HXObject *o, const Row &row, Call &c)
{
    HXField *f = fd(o);
    // Copied before the control changes it. The final redraw covers the old and new rectangles
    // together, so the strip a shrinking field gives up is painted as well: from 200 down to 120
    // wide at the same place, the union is still 200.
    HXRectangle oldrect = f->rect;
    f->setstate(true, FS_IN_SETPROP);
    Exec_stat stat =
        f->HXControl::setprop(c.parid, row.which, c.ep, c.pname, c.index, c.effective);
    f->setstate(false, FS_IN_SETPROP);
    if (stat != ES_NORMAL)
        return stat;
    if (f->opened != 0) {
        f->setsbrects();
        f->refresh(true);
        f->redrawme(HXU_union_rect(oldrect, f->rect), true);
    }
    return ES_NORMAL;
}

Exec_stat HXFieldProps::getstyle(HXObject *o, const Row &, Call &c)
{
    // The style is not stored but read back from the flags, and the order of the tests matters.
    // Scrolling also sets border and opaque, and shadow also sets border, so testing the border
    // first would report both as rectangle.
    if (o->getflag(F_VSCROLLBAR))
        c.ep.setsvalue("scrolling");
    else if (!o->getflag(OF_OPAQUE))
        c.ep.setsvalue("transparent");
    else if (o->getflag(OF_SHADOW))
        c.ep.setsvalue("shadow");
    else if (o->getflag(OF_SHOW_BORDER))
        c.ep.setsvalue("rectangle");
    else
        c.ep.setsvalue("opaque");
    return ES_NORMAL;
}

Exec_stat HXFieldProps::setstyle(HXObject *o, const Row &, Call &c)
{
    HXField *f = fd(o);
    HXString value = text(c);
    uint4 oldflags = f->flags;
    // Each style starts with these three bits clear and sets the ones it needs, so nothing of them
    // is left from the style before. A name matching none of the tests below gets the border and
    // opaque bits, which getstyle calls rectangle.
    f->flags &= ~(OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW);
    Boolean dirty;
    if (value == HXString("scrolling")) {
        // A field that already has a vertical bar keeps it, along with its scroll.
        if (f->vscrollbar == nullptr && !f->getflag(F_VSCROLLBAR))
            f->setsbprop(P_VSCROLLBAR, HXString("true"), f->scrollx, f->scrolly,
                         f->scrollbarwidth, f->hscrollbar, f->vscrollbar, dirty);
        f->flags |= F_VSCROLLBAR | OF_SHOW_BORDER | OF_OPAQUE;
    } else {
        // The other styles go without scroll bars. getstyle tests F_VSCROLLBAR first, so with the
        // bar still on it would go on answering scrolling.
        f->setsbprop(P_VSCROLLBAR, HXString("false"), f->scrollx, f->scrolly,
                     f->scrollbarwidth, f->hscrollbar, f->vscrollbar, dirty);
        f->setsbprop(P_HSCROLLBAR, HXString("false"), f->scrollx, f->scrolly,
                     f->scrollbarwidth, f->hscrollbar, f->vscrollbar, dirty);
        if (value == HXString("transparent"))
            f->flags |= OF_3D;
        else if (value == HXString("shadow"))
            f->flags |= OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW;
        else if (value == HXString("opaque"))
            f->flags |= OF_OPAQUE;
        else
            f->flags |= OF_SHOW_BORDER | OF_OPAQUE;
    }
    if (f->flags != oldflags)
        f->refresh(true);
    return ES_NORMAL;
}

Exec_stat HXFieldProps::setwidemargins(HXObject *o, const Row &, Call &c)
{
    HXField *f = fd(o);
    Boolean on;
    if (!HXU_stob(text(c), on))
        return ES_ERROR;   // no error code: a bad value fails quietly
    int2 m = on ? HX_FIELD_WIDE_MARGIN : HX_FIELD_MARGIN;
    // The left margin stands for all four, as in getwidemargins. When it already has the value
    // nothing is written, and margins set one by one keep their sizes.
    if (f->leftmargin != m) {
        f->leftmargin = f->rightmargin = f->topmargin = f->bottommargin = m;
        f->refresh(false);
    }
    return ES_NORMAL;
}

Exec_stat HXFieldProps::setfirstindent(HXObject *o, const Row &, Call &c)
{
    HXField *f = fd(o);
    int2 n;
    if (!HXU_stoi2(text(c), n)) {
        HXeerror->add(EE_OBJECT_MARGINNAN, 0, 0, text(c));
        return ES_ERROR;
    }
    // An unchanged indent skips the new layout.
    if (n != f->firstindent) {
        f->firstindent = n;
        f->refresh(false);
    }
    return ES_NORMAL;
}

// lockText and traversalOn: a list field keeps its text locked; a field that can no
// longer take the focus gives it up.
Exec_stat HXFieldProps::setlocks(HXObject *o, const Row &row, Call &c)
{
    HXField *f = fd(o);
    // The bit is changed in a copy, so a value that cannot be read leaves the field's flags alone.
    uint4 newflags = f->flags;
    Boolean changed;
    if (!HXU_matchflags(text(c), newflags, row.bit, changed)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, text(c));
        return ES_ERROR;
    }
    // Setting lockText to false on a list has just cleared the bit in newflags; this puts it back
    // before the flags are stored.
    if (f->getflag(F_LIST_BEHAVIOR)) {
        changed = true;
        newflags |= F_LOCK_TEXT;
    }
    if (!changed)
        return ES_NORMAL;
    f->flags = newflags;
    // Comes after the new flags are stored, as getflag must see the new traversalOn. The selection
    // is dropped first, then the card is told that no control has the focus.
    if (f->getstate(CS_KFOCUSED) && !f->getflag(OF_TRAVERSAL_ON)) {
        f->unselect(true, true);
        HXCard *card = f->getcard(0);
        if (card != nullptr)
            card->kfocusset(nullptr);
    }
    // The bars stay out of the focus order even when the field itself has traversalOn.
    HXControl *bars[2] = {f->hscrollbar, f->vscrollbar};
    for (HXControl *bar : bars)
        if (bar != nullptr)
            bar->setflag(false, OF_TRAVERSAL_ON);
    f->refresh(false);
    return ES_NORMAL;
}

Exec_stat HXFieldProps::setsharedtext(HXObject *o, const Row &, Call &c)
{
    HXField *f = fd(o);
    Boolean on;
    if (!HXU_stob(text(c), on)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, text(c));
        return ES_ERROR;
    }
    if (on == f->getflag(F_SHARED_TEXT))
        return ES_NORMAL;
    f->setflag(on, F_SHARED_TEXT);
    if (f->opened != 0 && f->cardtexts != nullptr && f->paragraphs != nullptr) {
        // The text on the screen stays: the records swap what they hold.
        HXCdata *shown = f->cardtexts;
        // Looked up after the flag has changed, so this is the record for the new setting, while
        // cardtexts still leads with the one that held the text until now.
        HXCdata *meant = f->getcarddata(f->textcardid(0), true);
        if (meant != shown) {
            // Saved first, because meant is about to be given the live paragraphs. Each record
            // ends up with the other's list, so neither list is lost or held twice.
            HXParagraph *theirs = meant->getparagraphs();
            shown->setparagraphs(theirs);
            meant->setparagraphs(f->paragraphs);
            // The first record in cardtexts is taken above as the one on the screen, so the new
            // holder of the live paragraphs has to move to the front.
            meant->totop(f->cardtexts);
        }
        f->refresh(true);
    }
    return ES_NORMAL;
}

Exec_stat HXFieldProps::setlistbehavior(HXObject *o, const Row &, Call &c)
{
    HXField *f = fd(o);
    Boolean on;
    if (!HXU_stob(text(c), on)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, text(c));
        return ES_ERROR;
    }
    // Hilites are cleared in both directions of the change, so no line stays lit in a field that
    // is no longer a list and a new list starts with none.
    if (f->opened != 0)
        f->restorehilites(nullptr, 0);
    f->setflag(on, F_LIST_BEHAVIOR);
    // A list is always locked and unwrapped. Turning the property off leaves both bits set; they
    // have to be cleared on their own.
    if (on)
        f->flags |= F_LOCK_TEXT | F_DONT_WRAP;
    f->refresh(true);
    return ES_NORMAL;
}

Exec_stat HXFieldProps::getformatted(HXObject *o, const Row &row, Call &c)
{
    HXField *f = fd(o);
    // Content sizes come from the layout of an open field, so a closed one answers 0.
    if (f->opened == 0) {
        c.ep.setnvalue(0);
        return ES_NORMAL;
    }
    HXRectangle area = f->getfrect();
    int4 n;
    if (row.which == P_FORMATTED_WIDTH) {
        // rect less area is what the frame takes. With margins of 8, text 200 wide, rect 300 and
        // area 290 wide, the result is 8 + 200 + 10 + 8 = 226; a 16 wide vertical bar on an
        // unwrapped field makes it 242.
        n = f->leftmargin + f->widths.width + f->rect.width - area.width + f->rightmargin;
        if (f->getflag(F_VSCROLLBAR) && f->getflag(F_DONT_WRAP))
            n += f->scrollbarwidth;
    } else {
        // With margins of 8, content 100 high, rect 120 and area 116 high, this gives 8 + 100 + 4
        // + 8 - 6 = 114, before the width of a horizontal bar is added.
        n = f->topmargin + f->contentheight + f->rect.height - area.height + f->bottommargin - 6;
        if (f->getflag(F_HSCROLLBAR))
            n += f->scrollbarwidth;
    }
    c.ep.setnvalue(n);
    return ES_NORMAL;
}

// The field's own getprop and setprop.

Exec_stat HXField::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &index, Boolean effective)
{
    // The way on to the control for what the rows do not answer. It captures by reference, so it
    // must not outlive this call.
    auto base = [&] { return HXControl::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXFieldProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXField::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &pname, const HXString &index, Boolean effective)
{
    // Bundles the arguments so that a row's setter has all it needs to repeat the call on
    // HXControl, as setcontrol and setgeometry do.
    Call c = {parid, ep, pname, index, effective, false, false, {}};
    auto base = [&] { return HXControl::setprop(parid, which, ep, pname, index, effective); };
    return HXObjectProps::set(this, HXFieldProps::rows, which, c, base);
}
