// The properties every control adds to the object's: its tool tip and its four margins, one
// row each of the object-property row type, and visible, whose setter moves the mouse focus
// after the object's. What a control does not answer is the object's.
#include "objects/HXControl.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXInputState.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXObjectProps.h"
#include "stacks/HXStack.h"
#include "stacks/HXTooltip.h"

typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

struct HXControlProps {
    static const Row rows[];

    static HXControl *ct(HXObject *o) { return static_cast<HXControl *>(o); }
    // The margin a row's bit names, in the order of the margins property.
    static int2 &margin(HXControl *c, uint4 side)
    {
        int2 HXControl::*const sides[4] = {&HXControl::leftmargin, &HXControl::topmargin,
                                           &HXControl::rightmargin, &HXControl::bottommargin};
        return c->*sides[side];
    }

    static Exec_stat gettooltip(HXObject *o, const Row &, Call &c)
    {
        const char *tip = o->gettooltip();
        if (tip == nullptr)
            c.ep.clear();
        else
            c.ep.copysvalue(tip, (uint4)strlen(tip));
        return ES_NORMAL;
    }
    static Exec_stat settooltip(HXObject *o, const Row &, Call &c);
    // One number when the four agree, else left,top,right,bottom.
    static Exec_stat getmargins(HXObject *o, const Row &, Call &c);
    static Exec_stat getmargin(HXObject *o, const Row &row, Call &c)
    {
        c.ep.setnvalue((int4)margin(ct(o), row.bit));
        return ES_NORMAL;
    }
    // The four from one number or four, or one side; an error leaves them as they were.
    static Exec_stat setmargins(HXObject *o, const Row &row, Call &c);
    static Exec_stat setvisible(HXObject *o, const Row &row, Call &c);
};

#define OWN(p, bit, get, set) {p, HXObjectProps::PK_OWN, bit, get, set}
#define C(f) HXControlProps::f

const Row HXControlProps::rows[] = {
    OWN(P_TOOL_TIP, 0, C(gettooltip), C(settooltip)),
    OWN(P_MARGINS, 0, C(getmargins), C(setmargins)),
    OWN(P_LEFT_MARGIN, 0, C(getmargin), C(setmargins)),
    OWN(P_TOP_MARGIN, 1, C(getmargin), C(setmargins)),
    OWN(P_RIGHT_MARGIN, 2, C(getmargin), C(setmargins)),
    OWN(P_BOTTOM_MARGIN, 3, C(getmargin), C(setmargins)),
    // Read as the object reads them.
    OWN(P_VISIBLE, 0, nullptr, C(setvisible)),
    OWN(P_INVISIBLE, 0, nullptr, C(setvisible)),
};

#undef OWN
#undef C

Exec_stat HXControlProps::settooltip(HXObject *o, const Row &, Call &c)
{
    HXControl *control = ct(o);
    HXString value = HXObjectProps::valuetext(c.ep);
    // A tip on show takes the new text at once.
    bool showing = HXControl::mfocused == control && HXtooltip != nullptr
        && control->tooltip != nullptr && HXtooltip->gettip() != nullptr
        && strcmp(HXtooltip->gettip(), control->tooltip) == 0;
    delete[] control->tooltip;
    control->tooltip = value.getlength() == 0 ? nullptr : value.clone();
    if (showing)
        HXtooltip->settip(control->tooltip);
    return ES_NORMAL;
}

Exec_stat HXControlProps::getmargins(HXObject *o, const Row &, Call &c)
{
    HXControl *control = ct(o);
    int2 l, t, r, b;
    control->getmargins(l, t, r, b);
    if (l == r && l == t && l == b) {
        c.ep.setnvalue((int4)l);
        return ES_NORMAL;
    }
    char buffer[64];
    int n = snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", l, t, r, b);
    c.ep.copysvalue(buffer, (uint4)n);
    return ES_NORMAL;
}

Exec_stat HXControlProps::setmargins(HXObject *o, const Row &row, Call &c)
{
    HXControl *control = ct(o);
    HXString value = HXObjectProps::valuetext(c.ep);
    int2 sides[4];
    control->getmargins(sides[0], sides[1], sides[2], sides[3]);
    int2 n;
    bool ok = HXU_stoi2(value, n);
    if (row.which != P_MARGINS) {
        if (ok)
            sides[row.bit] = n;
    } else if (ok)
        sides[0] = sides[1] = sides[2] = sides[3] = n;
    else
        ok = HXU_stoi2x4(value, sides[0], sides[1], sides[2], sides[3]);
    if (!ok) {
        HXeerror->add(EE_OBJECT_MARGINNAN, 0, 0, value);
        return ES_ERROR;
    }
    for (uint4 side = 0; side < 4; side++)
        margin(control, side) = sides[side];
    if (control->getopened() != 0)
        control->redrawme(control->getrect(), false);
    return ES_NORMAL;
}

Exec_stat HXControlProps::setvisible(HXObject *o, const Row &row, Call &c)
{
    HXControl *control = ct(o);
    uint4 oldflags = control->flags;
    Exec_stat stat =
        control->HXObject::setprop(c.parid, row.which, c.ep, c.pname, c.index, c.effective);
    // The mouse focus follows a control that appears or goes under the mouse.
    if (stat == ES_NORMAL && control->flags != oldflags && control->getopened() != 0
        && control->getstack() == HXmousestackptr
        && HXU_point_in_rect(control->getrect(), HXmousex, HXmousey)) {
        HXCard *card = control->getcard();
        if (card != nullptr)
            card->mfocus(HXmousex, HXmousey);
    }
    return stat;
}

// The control's own getprop and setprop.

Exec_stat HXControl::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                             const HXString &index, Boolean effective)
{
    auto base = [&] { return HXObject::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXControlProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXControl::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                             const HXString &pname, const HXString &index, Boolean effective)
{
    Call c = {parid, ep, pname, index, effective, false, false, {}};
    auto base = [&] { return HXObject::setprop(parid, which, ep, pname, index, effective); };
    return HXObjectProps::set(this, HXControlProps::rows, which, c, base);
}
