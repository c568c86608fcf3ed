// The properties of a group: one row each, of the object-property row type; what a group
// does not answer is the control's. A change that shows redraws the group where it was.
#include "objects/HXGroup.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXObjectProps.h"
#include "stacks/HXStack.h"

// Carries each read or write of a group property from HXGroup::getprop or HXGroup::setprop through
// HXObjectProps to a table row, with a lambda that calls the HXControl version as the fallback. A
// row's getter and setter receive the object, the row itself and a Call holding the value, the
// card id and a dirty flag. Several properties share one function, which tells them apart by
// row.which or the row's bit. Most setters only report a visible change through dirty, and the
// last lambda in HXGroup::setprop then redraws; setbacksize and setlook can change the rectangle,
// so they redraw an area of their own.
typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

struct HXGroupProps {
    static const Row rows[];

    // The cast is unchecked: it relies on the rows being reached from HXGroup::getprop and
    // HXGroup::setprop, which pass this.
    static HXGroup *gp(HXObject *o) { return static_cast<HXGroup *>(o); }
    // An array is read as empty text, so setting the label to an array removes the label.
    static HXString text(Call &c)
    {
        return c.ep.getformat() == VF_ARRAY ? HXString() : c.ep.getsvalue();
    }
    static Exec_stat answer(Call &c, const char *s, int l)
    {
        c.ep.copysvalue(s, (uint4)l);
        return ES_NORMAL;
    }

    // A flag; it shows, except backgroundBehavior, which only says where the group lies.
    static Exec_stat setflag(HXObject *o, const Row &row, Call &c)
    {
        Boolean changed;
        if (!HXObjectProps::setbit(o, row, c, changed))
            return ES_ERROR;
        // dirty doubles as the sign that the bit changed: setshowname and setdisabled test it
        // after calling setflag and do no further work when it is false.
        c.dirty = changed && row.which != P_BACKGROUND_BEHAVIOR;
        return ES_NORMAL;
    }
    // A radio family is a tab group too, with one hilited button.
    static Exec_stat setradio(HXObject *o, const Row &row, Call &c)
    {
        HXGroup *g = gp(o);
        if (setflag(o, row, c) != ES_NORMAL)
            return ES_ERROR;
        // Read after setflag, so this is the new value. Turning radio behavior off leaves the tab
        // group flag as it is.
        if (g->getflag(GF_RADIO_BEHAVIOR))
            g->setflag(true, GF_TAB_GROUP_BEHAVIOR);
        g->radio(0, g->kfocused);
        g->radio(0, g->mfocusedchild);
        return ES_NORMAL;
    }
    static Exec_stat setshowname(HXObject *o, const Row &row, Call &c)
    {
        if (setflag(o, row, c) != ES_NORMAL)
            return ES_ERROR;
        // The size is worked out here, before the redraw that dirty brings about once the setter
        // is done.
        if (c.dirty)
            gp(o)->computeminrect();
        return ES_NORMAL;
    }
    // The children follow the group's enabled state.
    static Exec_stat setdisabled(HXObject *o, const Row &row, Call &c)
    {
        if (setflag(o, row, c) != ES_NORMAL)
            return ES_ERROR;
        // The children get the property that was named, with the value as given: enabled set to
        // false goes down as enabled false, not as disabled true.
        if (c.dirty)
            gp(o)->setchildprops(c.parid, row.which, c.ep);
        return ES_NORMAL;
    }

    static Exec_stat getcardnames(HXObject *o, const Row &, Call &c);
    // The hilited button of the card parid: its number, id or name.
    static Exec_stat gethilited(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(gp(o)->gethilited(c.parid));
        return ES_NORMAL;
    }
    static Exec_stat gethilitedid(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(gp(o)->gethilitedid(c.parid));
        return ES_NORMAL;
    }
    static Exec_stat gethilitedname(HXObject *o, const Row &, Call &c)
    {
        // The name must not be null, since strlen reads it at once.
        const char *n = gp(o)->gethilitedname(c.parid);
        c.ep.copysvalue(n, (uint4)strlen(n));
        return ES_NORMAL;
    }
    static Exec_stat sethilited(HXObject *o, const Row &, Call &c);
    static Exec_stat sethilitedid(HXObject *o, const Row &, Call &c);
    static Exec_stat sethilitedname(HXObject *o, const Row &, Call &c)
    {
        // A name needs no conversion, so unlike the number and id setters this one has no error to
        // raise.
        gp(o)->sethilitedname(c.parid, text(c));
        return ES_NORMAL;
    }
    static Exec_stat gettrue(HXObject *, const Row &, Call &c)
    {
        c.ep.setsvalue(HXU_btos(true));
        return ES_NORMAL;
    }
    // The value is not even read, so any value is accepted and gettrue goes on answering true.
    static Exec_stat setnothing(HXObject *, const Row &, Call &)
    {
        return ES_NORMAL;
    }
    static Exec_stat getbacksize(HXObject *o, const Row &, Call &c)
    {
        // Two 16-bit sizes take at most 11 characters, as in 65535,65535, so the text is never cut
        // and snprintf's result is its true length.
        char buffer[32];
        const HXRectangle &r = o->getrect();
        return answer(c, buffer, snprintf(buffer, sizeof buffer, "%d,%d", r.width, r.height));
    }
    static Exec_stat setbacksize(HXObject *o, const Row &, Call &c);
    static Exec_stat getlabel(HXObject *o, const Row &, Call &c)
    {
        HXGroup *g = gp(o);
        if (g->label == nullptr)
            c.ep.clear();
        else
            c.ep.copysvalue(g->label, (uint4)strlen(g->label));
        return ES_NORMAL;
    }
    static Exec_stat setlabel(HXObject *o, const Row &, Call &c);
    // The rectangle the children take, or the part of it the row's bit names. A group
    // not on show lays out nothing: its children give it.
    static Exec_stat getformatted(HXObject *o, const Row &row, Call &c)
    {
        HXGroup *g = gp(o);
        return HXObjectProps::getrectpart(g->opened != 0 ? g->minrect : g->fitrect(), row, c);
    }
    // A scroll offset or the scrollbars' width.
    template <class T, T HXGroup::*field>
    static Exec_stat getscroll(HXObject *o, const Row &, Call &c)
    {
        // The field is a template argument, so each of the three fields gets a function with the
        // plain signature a row needs.
        c.ep.setnvalue((int4)(gp(o)->*field));
        return ES_NORMAL;
    }
    static Exec_stat setscroll(HXObject *o, const Row &row, Call &c)
    {
        HXGroup *g = gp(o);
        if (!g->setsbprop(row.which, text(c), g->hoffset, g->voffset, g->scrollbarwidth,
                          g->hscrollbar, g->vscrollbar, c.dirty))
            return ES_ERROR;
        // Runs after each successful set, whether or not dirty came back true; a refused value
        // returns before it.
        g->boundcontrols();
        return ES_NORMAL;
    }
    // Through the control, then fitted to the children again.
    static Exec_stat setlook(HXObject *o, const Row &row, Call &c);
};

// FLAG adds HXGroupProps:: itself and takes a bare setter name, while OWN takes whole expressions
// so that nullptr can be given.
#define FLAG(p, bit, set) {p, HXObjectProps::PK_FLAG, bit, HXObjectProps::getflagrow, HXGroupProps::set}
#define OWN(p, get, set) {p, HXObjectProps::PK_OWN, 0, get, set}
#define G(f) HXGroupProps::f
#define PART(p, part) {p, HXObjectProps::PK_OWN, HXObjectProps::part, G(getformatted), nullptr}

// A null getter or setter marks a direction for which the group has no function of its own. The
// disabled and enabled rows share one bit, read in opposite senses through PK_FLAG and
// PK_NOT_FLAG. The getscroll entries need their parentheses: without them the preprocessor would
// split the macro argument at the comma between the template arguments.
const Row HXGroupProps::rows[] = {
    FLAG(P_CANT_DELETE, GF_CANT_DELETE, setflag),
    FLAG(P_TAB_GROUP_BEHAVIOR, GF_TAB_GROUP_BEHAVIOR, setflag),
    FLAG(P_RADIO_BEHAVIOR, GF_RADIO_BEHAVIOR, setradio),
    {P_BACKGROUND_BEHAVIOR, HXObjectProps::PK_NOT_FLAG, GF_NOT_BACKGROUND,
     HXObjectProps::getflagrow, G(setflag)},
    FLAG(P_SHOW_NAME, GF_SHOW_NAME, setshowname),
    FLAG(P_DONT_SEARCH, GF_DONT_SEARCH, setflag),
    {P_DISABLED, HXObjectProps::PK_FLAG, OF_DISABLED, nullptr, G(setdisabled)},
    {P_ENABLED, HXObjectProps::PK_NOT_FLAG, OF_DISABLED, nullptr, G(setdisabled)},
    OWN(P_CARD_NAMES, G(getcardnames), nullptr),
    OWN(P_HILITED_BUTTON, G(gethilited), G(sethilited)),
    OWN(P_HILITED_BUTTON_ID, G(gethilitedid), G(sethilitedid)),
    OWN(P_HILITED_BUTTON_NAME, G(gethilitedname), G(sethilitedname)),
    OWN(P_SHOW_PICT, G(gettrue), G(setnothing)),
    OWN(P_BACK_SIZE, G(getbacksize), G(setbacksize)),
    OWN(P_LABEL, G(getlabel), G(setlabel)),
    PART(P_FORMATTED_LEFT, RP_LEFT),
    PART(P_FORMATTED_TOP, RP_TOP),
    PART(P_FORMATTED_WIDTH, RP_WIDTH),
    PART(P_FORMATTED_HEIGHT, RP_HEIGHT),
    PART(P_FORMATTED_RECT, RP_RECT),
    OWN(P_HSCROLL, (HXGroupProps::getscroll<int4, &HXGroup::hoffset>), G(setscroll)),
    OWN(P_VSCROLL, (HXGroupProps::getscroll<int4, &HXGroup::voffset>), G(setscroll)),
    FLAG(P_HSCROLLBAR, CF_HSCROLLBAR, setscroll),
    FLAG(P_VSCROLLBAR, CF_VSCROLLBAR, setscroll),
    OWN(P_SCROLLBAR_WIDTH, (HXGroupProps::getscroll<uint2, &HXGroup::scrollbarwidth>),
        G(setscroll)),
    OWN(P_SHOW_BORDER, nullptr, G(setlook)),
    OWN(P_BORDER_WIDTH, nullptr, G(setlook)),
    OWN(P_TEXT_SIZE, nullptr, G(setlook)),
    OWN(P_TEXT_HEIGHT, nullptr, G(setlook)),
    OWN(P_MARGINS, nullptr, G(setlook)),
    OWN(P_LEFT_MARGIN, nullptr, G(setlook)),
    OWN(P_RIGHT_MARGIN, nullptr, G(setlook)),
    OWN(P_TOP_MARGIN, nullptr, G(setlook)),
    OWN(P_BOTTOM_MARGIN, nullptr, G(setlook)),
};

#undef FLAG
#undef OWN
#undef G
#undef PART

Exec_stat HXGroupProps::getcardnames(HXObject *o, const Row &, Call &c)
{
    c.ep.clear();
    HXStack *stack = o->getstack();
    HXCard *cards = stack == nullptr ? nullptr : stack->getcards();
    bool first = true;
    for (HXCard *card : HXDL_ring(cards)) {
        if (card->checkid(o->getid())) {
            // A separate value, so that fetching a card's name does not overwrite the list being
            // built in c.ep.
            HXExecPoint value(c.ep);
            value.clear();
            // A card whose name cannot be had still adds an entry, an empty one.
            if (card->getprop(0, P_SHORT_NAME, value, HXString(), false) != ES_NORMAL)
                value.clear();
            // first tells concat that nothing stands before this name: cards a and b give a, a
            // return, then b.
            c.ep.concat(value.getsvalue(), EC_RETURN, first);
            first = false;
        }
    }
    return ES_NORMAL;
}

Exec_stat HXGroupProps::sethilited(HXObject *o, const Row &, Call &c)
{
    HXString value = text(c);
    uint2 number;
    // The number must convert to 16 bits; otherwise the error carries the rejected text and the
    // hilite stays as it was.
    if (!HXU_stoui2(value, number)) {
        HXeerror->add(EE_GROUP_BADHILITED, 0, 0, value);
        return ES_ERROR;
    }
    gp(o)->sethilited(c.parid, number);
    return ES_NORMAL;
}

Exec_stat HXGroupProps::sethilitedid(HXObject *o, const Row &, Call &c)
{
    HXString value = text(c);
    uint4 id;
    // Ids are read as 32 bits, where button numbers are read as 16.
    if (!HXU_stoui4(value, id)) {
        HXeerror->add(EE_GROUP_BADHILITED, 0, 0, value);
        return ES_ERROR;
    }
    gp(o)->sethilitedid(c.parid, id);
    return ES_NORMAL;
}

Exec_stat HXGroupProps::setbacksize(HXObject *o, const Row &, Call &c)
{
    HXString value = text(c);
    int2 w, h;
    if (!HXU_stoi2x2(value, w, h)) {
        HXeerror->add(EE_GROUP_BADBACKSIZE, 0, 0, value);
        return ES_ERROR;
    }
    // Copied before setrect, because the old size is needed again for the redraw.
    HXRectangle old = o->getrect();
    HXRectangle r = old;
    r.width = (uint2)w;
    r.height = (uint2)h;
    o->setrect(r);
    // Shown again over the larger of the two sizes.
    if (o->getopened() != 0) {
        HXRectangle area;
        // The corner does not move, so the larger of each side covers both rectangles: going from
        // 300 by 200 to 200 by 250 redraws 300 by 250.
        HXU_set_rect(area, old.x, old.y, old.width > r.width ? old.width : r.width,
                     old.height > r.height ? old.height : r.height);
        // dirty is left alone, since the area saved in HXGroup::setprop has the old size and would
        // miss what a growing group gains.
        gp(o)->redrawme(area, false);
    }
    return ES_NORMAL;
}

Exec_stat HXGroupProps::setlabel(HXObject *o, const Row &, Call &c)
{
    HXGroup *g = gp(o);
    HXString value = text(c);
    // Equal text returns with dirty still false. The lengths are compared first, which keeps
    // memcmp within both strings.
    if (g->label != nullptr && strlen(g->label) == value.getlength()
        && memcmp(g->label, value.getstring(), value.getlength()) == 0)
        return ES_NORMAL;
    delete[] g->label;
    // The group owns the label as a new[] array. Empty text is kept as null, and GF_HAS_LABEL
    // follows from the same pointer, so flag and label agree.
    g->label = value.getlength() == 0 ? nullptr : value.clone();
    g->setflag(g->label != nullptr, GF_HAS_LABEL);
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXGroupProps::setlook(HXObject *o, const Row &row, Call &c)
{
    HXGroup *g = gp(o);
    // The call must be qualified: a plain setprop would dispatch to HXGroup::setprop, find this
    // row again and recurse without end. A failure returns before the group's own state is
    // touched.
    Exec_stat stat =
        g->HXControl::setprop(c.parid, row.which, c.ep, c.pname, c.index, c.effective);
    if (stat != ES_NORMAL)
        return stat;
    // The text height takes a short way out: the scroll bars are reset, but computeminrect is not
    // called.
    if (row.which == P_TEXT_HEIGHT) {
        g->setflag(true, OF_HAS_FONT);
        g->resetscrollbars(false);
        return ES_NORMAL;
    }
    // Depends on the order of the Properties values: the four side margins must lie between
    // P_MARGINS and P_BOTTOM_MARGIN, and no other property sent to setlook may.
    bool margins = row.which >= P_MARGINS && row.which <= P_BOTTOM_MARGIN;
    // One side off its default is enough to set the flag; it clears when the last such side goes
    // back.
    if (margins)
        g->setflag(g->leftmargin != HX_DEFAULT_MARGIN || g->rightmargin != HX_DEFAULT_MARGIN
                       || g->topmargin != HX_DEFAULT_MARGIN
                       || g->bottommargin != HX_DEFAULT_MARGIN,
                   GF_HAS_MARGINS);
    HXRectangle old = o->getrect();
    // computeminrect stands first so that it also runs for a closed group; only the redraw depends
    // on being open. The union covers the place the group left and the one it takes now.
    if (g->computeminrect() && o->getopened() != 0)
        g->redrawme(HXU_union_rect(old, o->getrect()), false);
    if (margins)
        g->resetscrollbars(false);
    return ES_NORMAL;
}

// The group's own getprop and setprop.

Exec_stat HXGroup::getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                           Boolean effective)
{
    auto base = [&] { return HXControl::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXGroupProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXGroup::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &pname, const HXString &index, Boolean effective)
{
    // Copied before a setter runs, since setters such as setshowname may change rect.
    HXRectangle area = rect;
    // dirty starts out false, so a setter that does not touch it causes no redraw from here.
    Call c = {parid, ep, pname, index, effective, false, false, {}};
    auto base = [&] { return HXControl::setprop(parid, which, ep, pname, index, effective); };
    // The last lambda captures by reference and so sees dirty as the setter left it. A closed
    // group is not redrawn.
    return HXObjectProps::set(this, HXGroupProps::rows, which, c, base, [&] {
        if (c.dirty && opened != 0)
            redrawme(area, false);
    });
}
