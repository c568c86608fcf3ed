// The properties of a card: one row each, of the object-property row type; what a card
// does not answer is the object's.
#include "objects/HXCard.h"

#include <cstdio>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtil.h"
#include "objects/HXControl.h"
#include "objects/HXObjectProps.h"
#include "objects/HXObjptr.h"
#include "stacks/HXStack.h"

// Answers reads and writes of card properties from a static table that pairs each property with a
// getter and a setter. HXCard::getprop and HXCard::setprop hand that table to HXObjectProps
// together with a lambda that calls the HXObject version of the same operation. Handlers share one
// signature: the object, the matched row and a Call whose exec point carries the value in or the
// result out. Several properties can share a handler, which tells them apart by row.which or
// row.bit. A handler that fails records the error in HXeerror and returns ES_ERROR.
typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

struct HXCardProps {
    static const Row rows[];

    // The cast is unchecked; it holds because the table is passed on only by HXCard's own getprop
    // and setprop, with this as the object.
    static HXCard *cd(HXObject *o) { return static_cast<HXCard *>(o); }
    // An exec point in array format gives an empty string here, so setters judge an array just as
    // they would judge empty text.
    static HXString text(Call &c)
    {
        return c.ep.getformat() == VF_ARRAY ? HXString() : c.ep.getsvalue();
    }
    // What a card does not have: error 360 both ways.
    static Exec_stat refuse(HXObject *, const Row &, Call &)
    {
        HXeerror->add(EE_OBJECT_SETNOPROP, 0, 0);
        return ES_ERROR;
    }
    static Exec_stat getbit(HXObject *o, const Row &row, Call &c)
    {
        c.ep.setsvalue(HXU_btos(o->getflag(row.bit)));
        return ES_NORMAL;
    }
    static Exec_stat setbit(HXObject *o, const Row &row, Call &c)
    {
        HXString value = text(c);
        Boolean b;
        // The flag is touched only after the text has parsed as a boolean, so a bad value leaves
        // the card unchanged and is reported with its text.
        if (!HXU_stob(value, b)) {
            HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
            return ES_ERROR;
        }
        o->setflag(b, row.bit);
        return ES_NORMAL;
    }
    // The card's place among the stack's cards.
    static Exec_stat getnumber(HXObject *o, const Row &, Call &c)
    {
        // Stays 0 when the card has no stack, so the read still succeeds.
        uint4 n = 0;
        HXStack *stack = o->getstack();
        if (stack != nullptr)
            stack->count(CT_CARD, CT_UNDEFINED, o, n);
        c.ep.setnvalue(n);
        return ES_NORMAL;
    }
    static Exec_stat setnumber(HXObject *o, const Row &, Call &c);
    static Exec_stat gettrue(HXObject *, const Row &, Call &c)
    {
        c.ep.setsvalue(HXU_btos(true));
        return ES_NORMAL;
    }
    // Accepts the set without looking at the value: paired with gettrue, the property reads true
    // whatever was set and raises no error.
    static Exec_stat setnothing(HXObject *, const Row &, Call &)
    {
        return ES_NORMAL;
    }
    static Exec_stat getgroups(HXObject *o, const Row &row, Call &c);
    static Exec_stat getdefaultbutton(HXObject *o, const Row &, Call &c)
    {
        HXControl *b = cd(o)->getdefbutton();
        // No default button is an empty result, not an error; otherwise the button writes its long
        // id straight into the caller's exec point.
        if (b == nullptr) {
            c.ep.clear();
            return ES_NORMAL;
        }
        return b->getprop(0, P_LONG_ID, c.ep, HXString(), false);
    }
    // The rectangle the controls take.
    static Exec_stat getformatted(HXObject *o, const Row &row, Call &c);
};

// The bit stored in the row is what getbit and setbit act on, so a new flag property needs a row
// but no new handler. OWN rows store 0 there, and their handlers must not rely on it.
#define FLAG(p, bit) {p, HXObjectProps::PK_FLAG, bit, HXCardProps::getbit, HXCardProps::setbit}
#define OWN(p, get, set) {p, HXObjectProps::PK_OWN, 0, get, set}
#define NONE(p) OWN(p, HXCardProps::refuse, HXCardProps::refuse)
#define NOSET(p) OWN(p, nullptr, HXCardProps::refuse)
#define C(f) HXCardProps::f

// The number and layer rows use the same two handlers, so setting either one renumbers the card.
const Row HXCardProps::rows[] = {
    FLAG(P_CANT_DELETE, CDF_CANT_DELETE),
    FLAG(P_MARK, CDF_MARKED),
    FLAG(P_DONT_SEARCH, CDF_DONT_SEARCH),
    OWN(P_NUMBER, C(getnumber), C(setnumber)),
    OWN(P_LAYER, C(getnumber), C(setnumber)),
    OWN(P_SHOW_PICT, C(gettrue), C(setnothing)),
    OWN(P_BACKGROUND_IDS, C(getgroups), nullptr),
    OWN(P_BACKGROUND_NAMES, C(getgroups), nullptr),
    OWN(P_GROUP_IDS, C(getgroups), nullptr),
    OWN(P_GROUP_NAMES, C(getgroups), nullptr),
    OWN(P_DEFAULT_BUTTON, C(getdefaultbutton), nullptr),
    OWN(P_FORMATTED_LEFT, C(getformatted), nullptr),
    OWN(P_FORMATTED_TOP, C(getformatted), nullptr),
    OWN(P_FORMATTED_WIDTH, C(getformatted), nullptr),
    OWN(P_FORMATTED_HEIGHT, C(getformatted), nullptr),
    OWN(P_FORMATTED_RECT, C(getformatted), nullptr),
    NONE(P_LOCK_LOCATION),
    NONE(P_DISABLED),
    NONE(P_ENABLED),
    NONE(P_OPAQUE),
    NONE(P_SHADOW),
    NONE(P_INVISIBLE),
    NONE(P_VISIBLE),
    NONE(P_TOOL_TIP),
    NONE(P_TRAVERSAL_ON),
    // A card's geometry is its stack's: read, never set.
    NOSET(P_BOTTOM),
    NOSET(P_BOTTOM_LEFT),
    NOSET(P_BOTTOM_RIGHT),
    NOSET(P_HEIGHT),
    NOSET(P_LEFT),
    NOSET(P_LOCATION),
    NOSET(P_RECTANGLE),
    NOSET(P_RIGHT),
    NOSET(P_TOP),
    NOSET(P_TOP_LEFT),
    NOSET(P_TOP_RIGHT),
    NOSET(P_WIDTH),
};

#undef FLAG
#undef OWN
#undef NONE
#undef NOSET
#undef C

Exec_stat HXCardProps::setnumber(HXObject *o, const Row &, Call &c)
{
    HXStack *stack = o->getstack();
    // Without a stack or a parent there is nothing to renumber; the set succeeds before the value
    // is read, so even bad text raises no error in that case.
    if (stack == nullptr || o->getparent() == nullptr)
        return ES_NORMAL;
    HXString value = text(c);
    uint4 number;
    // The top string becomes the largest uint4 and the bottom string becomes 1, so the top is the
    // high end of the numbering. Other text must parse as an unsigned number.
    if (value == HXString(HXtopstring))
        number = 0xFFFFFFFFu;
    else if (value == HXString(HXbottomstring))
        number = 1;
    else if (!HXU_stoui4(value, number)) {
        HXeerror->add(EE_OBJECT_NAN, 0, 0, value);
        return ES_ERROR;
    }
    stack->renumber(cd(o), number);
    return ES_NORMAL;
}

Exec_stat HXCardProps::getgroups(HXObject *o, const Row &row, Call &c)
{
    HXCard *card = cd(o);
    card->clean();
    c.ep.clear();
    bool first = true;
    // Two choices are drawn from the four rows: which groups to list and how to name them. For
    // P_BACKGROUND_NAMES, backgrounds is true and form is P_SHORT_NAME; for P_GROUP_IDS,
    // backgrounds is false and form is P_SHORT_ID, so every group on the card is listed by id.
    bool backgrounds = row.which == P_BACKGROUND_IDS || row.which == P_BACKGROUND_NAMES;
    Properties form = row.which == P_BACKGROUND_IDS || row.which == P_GROUP_IDS ? P_SHORT_ID
                                                                                : P_SHORT_NAME;
    for (HXObjptr *ref : HXDL_ring(card->peekrefs())) {
        HXControl *control = ref->getref();
        // A reference may resolve to no control, so null is tested before the type is asked for.
        if (control != nullptr && control->gettype() == CT_GROUP
            && (!backgrounds || card->isbackground(control))) {
            // Each group is read into an exec point of its own, because c.ep holds the list built
            // so far. A group whose read fails still adds an empty entry, which keeps one entry
            // per listed group.
            HXExecPoint value(c.ep);
            value.clear();
            if (control->getprop(0, form, value, HXString(), false) != ES_NORMAL)
                value.clear();
            c.ep.concat(value.getsvalue(), EC_RETURN, first);
            first = false;
        }
    }
    // Balances the clean call above, but only for a card that is not open; an open card is left as
    // it is.
    if (card->getopened() == 0)
        card->clear();
    return ES_NORMAL;
}

Exec_stat HXCardProps::getformatted(HXObject *o, const Row &row, Call &c)
{
    HXRectangle r = cd(o)->computecrect();
    // The rectangle is given as edges, not as a size: x 10, y 20, width 100 and height 50 read as
    // "10,20,110,70". Four 32-bit numbers of at most 11 characters, three commas and the NUL take
    // 48 bytes, so the buffer cannot overflow. In the other branch, height is what remains once
    // left, top and width are ruled out.
    if (row.which == P_FORMATTED_RECT) {
        char buffer[64];
        int l = snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", r.x, r.y, r.x + r.width,
                         r.y + r.height);
        c.ep.copysvalue(buffer, (uint4)l);
    } else
        c.ep.setnvalue(row.which == P_FORMATTED_LEFT    ? (int4)r.x
                       : row.which == P_FORMATTED_TOP   ? (int4)r.y
                       : row.which == P_FORMATTED_WIDTH ? (int4)r.width
                                                        : (int4)r.height);
    return ES_NORMAL;
}

// The card's own getprop and setprop.

Exec_stat HXCard::getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                          Boolean effective)
{
    auto base = [&] { return HXObject::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXCardProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXCard::setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                          const HXString &index, Boolean effective)
{
    Call c = {parid, ep, pname, index, effective, false, false, {}};
    return HXObjectProps::set(this, HXCardProps::rows, which, c, [&] {
        Exec_stat stat = HXObject::setprop(parid, which, ep, pname, index, effective);
        // P_ALT_ID has no row in the card table. The stack is told after HXObject::setprop has
        // run, and whatever status that returned; the status itself is passed back unchanged.
        HXStack *stack = which == P_ALT_ID ? getstack() : nullptr;
        if (stack != nullptr)
            stack->cardaltidchanged();
        return stat;
    });
}
