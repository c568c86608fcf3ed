// Field properties: a table of the flag properties, code for the rest.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fields/HXField.h"
#include "fields/HXFieldText.h"
#include "fields/HXParagraph.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"

namespace {

// How a property change shows: not at all, laid out again, or laid out from the top.
enum Refresh : uint1 { RF_NONE, RF_REFRESH, RF_RESET };

// A property that is one bit of the flags word. inverted: the property is true when the
// bit is clear. also: bits set with it when it becomes true.
struct Flagprop {
    Properties which;
    uint4 bit;
    bool inverted;
    uint4 also;
    Refresh refresh;
};

const Flagprop flagprops[] = {
    { P_AUTO_ARM, F_AUTO_ARM, false, 0, RF_NONE },
    { P_AUTO_HILITE, F_NO_AUTO_HILITE, true, 0, RF_NONE },
    { P_AUTO_TAB, F_AUTO_TAB, false, 0, RF_NONE },
    { P_DONT_SEARCH, F_DONT_SEARCH, false, 0, RF_NONE },
    { P_DONT_WRAP, F_DONT_WRAP, false, 0, RF_REFRESH },
    { P_FIXED_LINE_HEIGHT, F_FIXED_HEIGHT, false, 0, RF_REFRESH },
    { P_SHOW_LINES, F_SHOW_LINES, false, 0, RF_REFRESH },
    { P_MULTIPLE_HILITES, F_MULTIPLE_HILITES, false, 0, RF_NONE },
    { P_NONCONTIGUOUS_HILITES, F_NONCONTIGUOUS_HILITES, false, 0, RF_NONE },
    { P_TOGGLE_HILITES, F_TOGGLE_HILITE, false, F_MULTIPLE_HILITES | F_NONCONTIGUOUS_HILITES,
      RF_NONE },
    { P_THREED_HILITE, F_3D_HILITE, false, 0, RF_REFRESH },
    { P_HGRID, F_HGRID, false, 0, RF_REFRESH },
    { P_VGRID, F_VGRID, false, F_DONT_WRAP, RF_REFRESH },
};

const Flagprop *findflagprop(Properties which)
{
    for (const Flagprop &row : flagprops)
        if (row.which == which)
            return &row;
    return nullptr;
}

// Properties set through the control, with the field's redraws held back meanwhile.
const Properties controlprops[] = {
    P_SHOW_BORDER, P_DISABLED, P_ENABLED, P_OPAQUE, P_SHADOW, P_THREED, P_BORDER_WIDTH,
    P_TEXT_FONT, P_TEXT_HEIGHT, P_TEXT_SIZE, P_TEXT_STYLE,
};
const Properties geometryprops[] = {
    P_HEIGHT, P_RECTANGLE, P_WIDTH, P_MARGINS, P_LEFT_MARGIN, P_RIGHT_MARGIN, P_TOP_MARGIN,
    P_BOTTOM_MARGIN,
};

template <size_t N> bool among(const Properties (&list)[N], Properties which)
{
    for (Properties p : list)
        if (p == which)
            return true;
    return false;
}

}   // namespace

void HXField::refresh(Boolean reset)
{
    if (opened == 0)
        return;
    int4 oldx = scrollx, oldy = scrolly;
    if (reset)
        resetparagraphs();
    recompute();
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
        if (n > 0xFFFF)
            n = 0xFFFF;
        uint2 *grown = new uint2[count + 1];
        if (count > 0)
            memcpy(grown, stops, count * sizeof(uint2));
        delete[] stops;
        stops = grown;
        stops[count++] = (uint2)n;
    }
    delete[] tabstops;
    tabstops = stops;
    ntabs = count;
    setflag(count > 0, F_TABS);
    return ES_NORMAL;
}

void HXField::gethilitedlines(HXExecPoint &ep)
{
    ep.clear();
    if (opened == 0 || paragraphs == nullptr || !getflag(F_LIST_BEHAVIOR))
        return;
    Boolean first = true;
    uint4 n = 1;
    HXParagraph *pg = paragraphs;
    do {
        if ((pg->getstate() & PS_HILITED) == PS_HILITED) {
            ep.concat(n, EC_COMMA, first);
            first = false;
        }
        n++;
        pg = pg->next();
    } while (pg != paragraphs);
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
        while (n < firstline && pg->next() != paragraphs) {
            pg = pg->next();
            n++;
        }
        if (n == firstline) {
            removecursor();
            focusparagraph = pg;
            focusy = paragraphtoy(pg);
            replacecursor(false, false);
        }
    }
    return ES_NORMAL;
}

uint4 *HXField::savehilites(uint4 &count)
{
    count = 0;
    if (paragraphs == nullptr || !getflag(F_LIST_BEHAVIOR))
        return nullptr;
    uint4 total = 0;
    HXParagraph *pg = paragraphs;
    do {
        if ((pg->getstate() & PS_HILITED) == PS_HILITED)
            total++;
        pg = pg->next();
    } while (pg != paragraphs);
    if (total == 0)
        return nullptr;
    uint4 *lines = new uint4[total];
    uint4 n = 1;
    pg = paragraphs;
    do {
        if ((pg->getstate() & PS_HILITED) == PS_HILITED)
            lines[count++] = n;
        n++;
        pg = pg->next();
    } while (pg != paragraphs);
    return lines;
}

void HXField::restorehilites(uint4 *lines, uint4 count)
{
    if (paragraphs == nullptr)
        return;
    // Sorted, the lines are matched in one walk over the paragraphs.
    std::sort(lines, lines + count);
    uint4 n = 1, i = 0;
    HXParagraph *pg = paragraphs;
    do {
        while (i < count && lines[i] < n)
            i++;
        pg->setstate(i < count && lines[i] == n ? PS_HILITED : 0);
        n++;
        pg = pg->next();
    } while (pg != paragraphs);
}

Exec_stat HXField::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &index, Boolean effective)
{
    const Flagprop *fp = findflagprop(which);
    if (fp != nullptr) {
        ep.setsvalue(HXU_btos(getflag(fp->bit) != fp->inverted));
        return ES_NORMAL;
    }
    switch (which) {
    case P_STYLE:
        if (getflag(F_VSCROLLBAR))
            ep.setsvalue("scrolling");
        else if (!getflag(OF_OPAQUE))
            ep.setsvalue("transparent");
        else if (getflag(OF_SHADOW))
            ep.setsvalue("shadow");
        else if (getflag(OF_SHOW_BORDER))
            ep.setsvalue("rectangle");
        else
            ep.setsvalue("opaque");
        return ES_NORMAL;
    case P_LABEL:
        if (label != nullptr)
            ep.copysvalue(label, (uint4)strlen(label));
        else if (!selectedtext(ep))
            return ES_ERROR;
        return ES_NORMAL;
    case P_WIDE_MARGINS:
        ep.setsvalue(HXU_btos(leftmargin >= HX_FIELD_WIDE_MARGIN));
        return ES_NORMAL;
    case P_FIRST_INDENT:
        ep.setnvalue((int4)firstindent);
        return ES_NORMAL;
    case P_LOCK_TEXT:
        ep.setsvalue(HXU_btos(getflag(F_LOCK_TEXT)));
        return ES_NORMAL;
    case P_SHARED_TEXT:
        ep.setsvalue(HXU_btos(getflag(F_SHARED_TEXT)));
        return ES_NORMAL;
    case P_LIST_BEHAVIOR:
        ep.setsvalue(HXU_btos(getflag(F_LIST_BEHAVIOR)));
        return ES_NORMAL;
    case P_HSCROLLBAR:
        ep.setsvalue(HXU_btos(getflag(F_HSCROLLBAR)));
        return ES_NORMAL;
    case P_VSCROLLBAR:
        ep.setsvalue(HXU_btos(getflag(F_VSCROLLBAR)));
        return ES_NORMAL;
    case P_HSCROLL:
        ep.setnvalue(scrollx);
        return ES_NORMAL;
    case P_VSCROLL:
        ep.setnvalue(scrolly);
        return ES_NORMAL;
    case P_SCROLLBAR_WIDTH:
        ep.setnvalue(scrollbarwidth);
        return ES_NORMAL;
    case P_FORMATTED_WIDTH:
        if (opened == 0)
            ep.setnvalue(0);
        else {
            HXRectangle area = getfrect();
            int4 w = leftmargin + contentwidth + rect.width - area.width + rightmargin;
            if (getflag(F_VSCROLLBAR) && getflag(F_DONT_WRAP))
                w += scrollbarwidth;
            ep.setnvalue(w);
        }
        return ES_NORMAL;
    case P_FORMATTED_HEIGHT:
        if (opened == 0)
            ep.setnvalue(0);
        else {
            HXRectangle area = getfrect();
            int4 h = topmargin + contentheight + rect.height - area.height + bottommargin - 6;
            if (getflag(F_HSCROLLBAR))
                h += scrollbarwidth;
            ep.setnvalue(h);
        }
        return ES_NORMAL;
    case P_TEXT:
        return gettext(parid, ep) ? ES_NORMAL : ES_ERROR;
    case P_HTML_TEXT:
        gethtml(parid, ep);
        return ES_NORMAL;
    case P_FORMATTED_TEXT:
        getformattedtext(ep);
        return ES_NORMAL;
    case P_HILITED_LINES:
        gethilitedlines(ep);
        return ES_NORMAL;
    case P_TAB_STOPS:
        ep.clear();
        for (uint2 i = 0; i < ntabs; i++)
            ep.concat(tabstops[i], EC_COMMA, i == 0);
        return ES_NORMAL;
    case P_PAGE_HEIGHTS:
        if (opened == 0)
            ep.clear();
        else
            getpageheights(ep);
        return ES_NORMAL;
    default:
        return HXControl::getprop(parid, which, ep, index, effective);
    }
}

Exec_stat HXField::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &pname, const HXString &index, Boolean effective)
{
    HXString value = ep.getformat() == VF_ARRAY ? HXString() : ep.getsvalue();
    const Flagprop *fp = findflagprop(which);
    if (fp != nullptr) {
        Boolean on;
        if (!HXU_stob(value, on)) {
            HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
            return ES_ERROR;
        }
        uint4 oldflags = flags;
        setflag(on != fp->inverted, fp->bit);
        if (on && fp->also != 0)
            flags |= fp->also;
        // dontWrap stays set while lines are lists or columns.
        if (getflag(F_LIST_BEHAVIOR | F_VGRID))
            flags |= F_DONT_WRAP;
        if (flags != oldflags && fp->refresh != RF_NONE)
            refresh(fp->refresh == RF_RESET);
        return ES_NORMAL;
    }
    if (among(controlprops, which) || among(geometryprops, which)) {
        HXRectangle oldrect = rect;
        setstate(true, FS_IN_SETPROP);
        Exec_stat stat = HXControl::setprop(parid, which, ep, pname, index, effective);
        setstate(false, FS_IN_SETPROP);
        if (stat != ES_NORMAL)
            return stat;
        if (among(controlprops, which)) {
            HXControl *bars[2] = { hscrollbar, vscrollbar };
            for (HXControl *bar : bars)
                if (bar != nullptr) {
                    bar->setflag(getflag(OF_3D), OF_3D);
                    bar->setflag(getflag(OF_OPAQUE), OF_OPAQUE);
                    bar->setflag(getflag(OF_DISABLED), OF_DISABLED);
                }
            setsbrects();
            refresh(true);
        } else if (opened != 0) {
            setsbrects();
            refresh(true);
            redrawme(HXU_union_rect(oldrect, rect), true);
        }
        return ES_NORMAL;
    }
    switch (which) {
    case P_STYLE: {
        uint4 oldflags = flags;
        flags &= ~(OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW);
        Boolean dirty;
        if (value == HXString("scrolling")) {
            if (vscrollbar == nullptr && !getflag(F_VSCROLLBAR))
                setsbprop(P_VSCROLLBAR, HXString("true"), scrollx, scrolly, scrollbarwidth,
                          hscrollbar, vscrollbar, dirty);
            flags |= F_VSCROLLBAR | OF_SHOW_BORDER | OF_OPAQUE;
        } else {
            setsbprop(P_VSCROLLBAR, HXString("false"), scrollx, scrolly, scrollbarwidth,
                      hscrollbar, vscrollbar, dirty);
            setsbprop(P_HSCROLLBAR, HXString("false"), scrollx, scrolly, scrollbarwidth,
                      hscrollbar, vscrollbar, dirty);
            if (value == HXString("transparent"))
                flags |= OF_3D;
            else if (value == HXString("shadow"))
                flags |= OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW;
            else if (value == HXString("opaque"))
                flags |= OF_OPAQUE;
            else
                flags |= OF_SHOW_BORDER | OF_OPAQUE;
        }
        if (flags != oldflags)
            refresh(true);
        return ES_NORMAL;
    }
    case P_LABEL:
        delete[] label;
        label = value.getlength() > 0 ? value.clone() : nullptr;
        return ES_NORMAL;
    case P_WIDE_MARGINS: {
        Boolean on;
        if (!HXU_stob(value, on))
            return ES_ERROR;   // no error code: a bad value fails quietly
        int2 m = on ? HX_FIELD_WIDE_MARGIN : HX_FIELD_MARGIN;
        if (leftmargin != m) {
            leftmargin = rightmargin = topmargin = bottommargin = m;
            refresh(false);
        }
        return ES_NORMAL;
    }
    case P_FIRST_INDENT: {
        int2 n;
        if (!HXU_stoi2(value, n)) {
            HXeerror->add(EE_OBJECT_MARGINNAN, 0, 0, value);
            return ES_ERROR;
        }
        if (n != firstindent) {
            firstindent = n;
            refresh(false);
        }
        return ES_NORMAL;
    }
    case P_LOCK_TEXT:
    case P_TRAVERSAL_ON: {
        uint4 newflags = flags;
        Boolean changed;
        uint4 bit = which == P_LOCK_TEXT ? F_LOCK_TEXT : OF_TRAVERSAL_ON;
        if (!HXU_matchflags(value, newflags, bit, changed)) {
            HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
            return ES_ERROR;
        }
        if (getflag(F_LIST_BEHAVIOR)) {
            changed = true;
            newflags |= F_LOCK_TEXT;
        }
        if (!changed)
            return ES_NORMAL;
        flags = newflags;
        if (getstate(CS_KFOCUSED) && !getflag(OF_TRAVERSAL_ON)) {
            unselect(true, true);
            HXCard *card = getcard(0);
            if (card != nullptr)
                card->kfocusset(nullptr);
        }
        HXControl *bars[2] = { hscrollbar, vscrollbar };
        for (HXControl *bar : bars)
            if (bar != nullptr)
                bar->setflag(false, OF_TRAVERSAL_ON);
        refresh(false);
        return ES_NORMAL;
    }
    case P_SHARED_TEXT: {
        Boolean on;
        if (!HXU_stob(value, on)) {
            HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
            return ES_ERROR;
        }
        if (on == getflag(F_SHARED_TEXT))
            return ES_NORMAL;
        setflag(on, F_SHARED_TEXT);
        if (opened != 0 && cardtexts != nullptr && paragraphs != nullptr) {
            // The text on the screen stays: the records swap what they hold.
            HXCdata *shown = cardtexts;
            HXCdata *meant = getcarddata(textcardid(0), true);
            if (meant != shown) {
                HXParagraph *theirs = meant->getparagraphs();
                shown->setparagraphs(theirs);
                meant->setparagraphs(paragraphs);
                meant->totop(cardtexts);
            }
            refresh(true);
        }
        return ES_NORMAL;
    }
    case P_LIST_BEHAVIOR: {
        Boolean on;
        if (!HXU_stob(value, on)) {
            HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
            return ES_ERROR;
        }
        if (opened != 0)
            restorehilites(nullptr, 0);
        setflag(on, F_LIST_BEHAVIOR);
        if (on)
            flags |= F_LOCK_TEXT | F_DONT_WRAP;
        refresh(true);
        return ES_NORMAL;
    }
    case P_HSCROLL:
    case P_VSCROLL:
    case P_HSCROLLBAR:
    case P_VSCROLLBAR:
    case P_SCROLLBAR_WIDTH: {
        Boolean dirty;
        if (!setsbprop(which, value, scrollx, scrolly, scrollbarwidth, hscrollbar, vscrollbar,
                       dirty))
            return ES_ERROR;
        refresh(false);
        return ES_NORMAL;
    }
    case P_TEXT:
        settext(parid, value, false);
        return ES_NORMAL;
    case P_HTML_TEXT:
        sethtml(parid, value);
        return ES_NORMAL;
    case P_FORMATTED_TEXT:
        settext(parid, value, true);
        refresh(true);
        return ES_NORMAL;
    case P_HILITED_LINES: {
        if (opened == 0 || !getflag(F_LIST_BEHAVIOR))
            return ES_NORMAL;
        Exec_stat stat = sethilitedlines(value);
        if (stat == ES_NORMAL)
            redrawme(rect, false);
        return stat;
    }
    case P_TAB_STOPS: {
        Exec_stat stat = settabstops(value);
        if (stat == ES_NORMAL)
            refresh(true);
        return stat;
    }
    default:
        return HXControl::setprop(parid, which, ep, pname, index, effective);
    }
}
