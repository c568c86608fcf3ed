// Keyboard, mouse and screen functions.
#include "functions/HXInputFunctions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/HXColors.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "fields/HXField.h"
#include "objects/HXControl.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXStack.h"

namespace {

// The part of a position a function answers: 0 its h, 1 its v, else both as a point.
void setposition(HXExecPoint &ep, uint1 part, int4 x, int4 y)
{
    // The two single parts leave a number in ep, while every other part value leaves the text
    // "x,y", so callers pass 2 for the point.
    if (part == 0) {
        ep.setnvalue(x);
        return;
    }
    if (part == 1) {
        ep.setnvalue(y);
        return;
    }
    // Two int4 values take at most 11 characters each with their signs, so with the comma and the
    // terminator 24 bytes are enough and n is the true length; 12 and -5 give "12,-5".
    char text[32];
    int n = snprintf(text, sizeof text, "%d,%d", (int)x, (int)y);
    ep.copysvalue(text, (uint4)n);
}

// visual class, its name
const char *const visualclasses[] = {
    "StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor", "DirectColor",
};

} // namespace

Exec_stat HXModifierKey::eval(HXExecPoint &ep)
{
    // The mask keeps this key's bit and the comparison makes it a plain truth value before it is
    // turned into text. With a modifier word of 0x05, the bits 0x01 and 0x04 test true and 0x02
    // tests false.
    ep.setsvalue(HXString(HXU_ktos((HXscreen->querymods() & bit) != 0)));
    return ES_NORMAL;
}

Exec_stat HXKeysDown::eval(HXExecPoint &ep)
{
    ep.clear();
    HXscreen->getkeysdown(ep);
    return ES_NORMAL;
}

HXMouse::~HXMouse()
{
    // The slot is still null after "the mouse" or a call without a parameter, and deleting null
    // does nothing.
    delete which;
}

Parse_stat HXMouse::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    // The "the" form has no argument list to read, so which stays null and eval asks for button 0.
    if (the)
        return PS_NORMAL;
    if (get0or1param(sp, &which, false) != PS_NORMAL) {
        HXperror->add(PE_MOUSE_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMouse::eval(HXExecPoint &ep)
{
    uint2 button = 0;
    if (which != nullptr) {
        // The parameter must evaluate before ton tries to read its value as a number; either
        // failure ends in the same error code.
        if (which->eval(ep) != ES_NORMAL || !ep.ton()) {
            HXeerror->add(EE_MOUSE_BADSOURCE, line, pos);
            return ES_ERROR;
        }
        // Not a number is no button, as 0 is.
        real8 n = std::floor(ep.getnvalue() + 0.5);
        // The test is !(n > 0.0) because a NaN fails every comparison and so falls to 0 here. The
        // clamp comes before the cast, since converting a double outside the range of uint2 is
        // undefined. 2.5 has become 3 by now, -1 gives 0 and 70000 gives 65535.
        button = !(n > 0.0) ? 0 : n >= 65535.0 ? 65535 : (uint2)n;
    }
    ep.setsvalue(HXString(HXU_ktos(HXscreen->getmouse(button))));
    return ES_NORMAL;
}

Exec_stat HXMouseClick::eval(HXExecPoint &ep)
{
    // The call itself uses up the click, so evaluating this node a second time does not report the
    // same click again.
    ep.setsvalue(HXU_btos(HXscreen->getmouseclick(0)));
    return ES_NORMAL;
}

Exec_stat HXMousePosition::eval(HXExecPoint &ep)
{
    int2 x = 0, y = 0;
    HXscreen->querymouse(x, y);
    int4 left = 0, top = 0, scroll = 0;
    // Without a default stack the offsets stay 0 and the pointer is answered just as querymouse
    // gave it.
    if (HXdefaultstackptr != nullptr) {
        const HXRectangle &r = HXdefaultstackptr->getrect();
        left = r.x;
        top = r.y;
        scroll = HXdefaultstackptr->getorigin();
    }
    // The window's corner is taken off both axes, and the scroll is added to the vertical one
    // only. A pointer at 300,250 over a stack at 100,50 scrolled by 20 gives 200 and 220.
    setposition(ep, part, x - left, y + scroll - top);
    return ES_NORMAL;
}

Exec_stat HXMouseColor::eval(HXExecPoint &ep)
{
    int2 x = 0, y = 0;
    HXscreen->querymouse(x, y);
    HXColor c = {0, 0, 0, 0, 0, 0};
    HXscreen->dropper(nullptr, x, y, &c);
    char text[32];
    // The shift drops the low byte of each component, so 0x8040 is answered as 128.
    int n = snprintf(text, sizeof text, "%u,%u,%u", c.red >> 8, c.green >> 8, c.blue >> 8);
    ep.copysvalue(text, (uint4)n);
    return ES_NORMAL;
}

Exec_stat HXMouseStack::eval(HXExecPoint &ep)
{
    ep.clear();
    if (HXmousestackptr != nullptr)
        return HXmousestackptr->getprop(0, P_SHORT_NAME, ep, HXString(), false);
    return ES_NORMAL;
}

Exec_stat HXLocationFunction::eval(HXExecPoint &ep)
{
    // Emptied first, because the early ES_NORMAL returns below rely on ep already holding the
    // empty answer.
    ep.clear();
    // The click functions start from HXclickfield, the others from the control with the mouse
    // focus. The flag is also handed to the field's location methods, which serve both kinds.
    bool click = which == F_CLICK_FIELD || which == F_CLICK_CHAR || which == F_CLICK_CHAR_CHUNK
                 || which == F_CLICK_CHUNK || which == F_CLICK_LINE || which == F_CLICK_TEXT;
    HXField *field = HXclickfield;
    HXControl *control = nullptr;
    if (!click) {
        HXCard *card = HXmousestackptr != nullptr ? HXmousestackptr->getcurcard() : nullptr;
        control = card != nullptr ? card->getmfocused() : nullptr;
        if (control == nullptr)
            return ES_NORMAL;
        // The cast is made only after the type test; any other control leaves field null, which
        // the text functions answer with empty.
        field = control->gettype() == CT_FIELD ? static_cast<HXField *>(control) : nullptr;
    }
    if (which == F_CLICK_FIELD) {
        if (field == nullptr)
            return ES_NORMAL;
        if (field->getprop(0, P_NUMBER, ep, HXString(), false) != ES_NORMAL || !ep.ton())
            return ES_ERROR;
        uint4 number = ep.getuint4();
        HXStack *stack = field->getstack();
        // The "card " prefix needs both a card as the field's parent and a stack whose hcaddress
        // is true: field number 3 then reads "card field 3", otherwise "field 3".
        bool oncard = field->getparent() != nullptr && field->getparent()->gettype() == CT_CARD;
        char text[48];
        int n = snprintf(text, sizeof text, "%sfield %u",
                         oncard && stack != nullptr && stack->hcaddress() ? "card " : "", number);
        ep.copysvalue(text, (uint4)n);
        return ES_NORMAL;
    }
    if (which != F_MOUSE_CONTROL) {
        // The character, chunks, line and word under the pointer or at the last click come
        // from the field's locations; over any other control they are empty.
        if (field == nullptr)
            return ES_NORMAL;
        // Each mouse code shares its case with the matching click code, and click tells the field
        // which of the two is meant.
        switch (which) {
        case F_MOUSE_CHAR:
        case F_CLICK_CHAR:
            if (!field->locchar(ep, click))
                return ES_ERROR;
            break;
        case F_MOUSE_CHAR_CHUNK:
        case F_CLICK_CHAR_CHUNK:
            field->loccharchunk(ep, click);
            break;
        case F_MOUSE_CHUNK:
        case F_CLICK_CHUNK:
            field->locchunk(ep, click);
            break;
        case F_MOUSE_LINE:
        case F_CLICK_LINE:
            field->locline(ep, click);
            break;
        // Only F_MOUSE_TEXT and F_CLICK_TEXT are left for this branch; a new location code without
        // its own case would also land here.
        default:
            if (!field->loctext(ep, click))
                return ES_ERROR;
            break;
        }
        return ES_NORMAL;
    }
    // Only F_MOUSE_CONTROL gets this far, and it is not a click function, so control was already
    // checked against null above.
    if (control->getprop(0, P_LAYER, ep, HXString(), false) != ES_NORMAL)
        return ES_ERROR;
    ep.tos();
    HXString layer = ep.getsvalue();
    // The answer is put together in its own buffer before ep is overwritten, because layer was
    // read from ep.
    std::string text = "control " + std::string(layer.getstring(), layer.getlength());
    ep.copysvalue(text.c_str(), (uint4)text.size());
    return ES_NORMAL;
}

Exec_stat HXClickPosition::eval(HXExecPoint &ep)
{
    // Unlike the pointer's position, the stored click coordinates go out unchanged, with no window
    // offset or scroll applied.
    setposition(ep, part, HXclicklocx, HXclicklocy);
    return ES_NORMAL;
}

Exec_stat HXClickStack::eval(HXExecPoint &ep)
{
    ep.clear();
    if (HXclickstackptr != nullptr)
        return HXclickstackptr->getprop(0, P_LONG_NAME, ep, HXString(), false);
    return ES_NORMAL;
}

Exec_stat HXScreenFunction::eval(HXExecPoint &ep)
{
    switch (which) {
    case F_SCREEN_COLORS:
        // Computed in doubles, so a depth of 32 gives 4294967296, which an unsigned 32-bit integer
        // could not hold.
        ep.setnvalue(std::pow(2.0, (real8)HXscreen->getdepth()));
        break;
    case F_SCREEN_DEPTH:
        ep.setnvalue(HXscreen->getdepth());
        break;
    case F_SCREEN_LOC:
        setposition(ep, 2, HXscreen->getwidth() / 2, HXscreen->getheight() / 2);
        break;
    case F_SCREEN_NAME:
        ep.setsvalue(HXString(HXscreen->getdisplayname()));
        break;
    case F_SCREEN_RECT: {
        char text[32];
        int n = snprintf(text, sizeof text, "0,0,%u,%u", HXscreen->getwidth(),
                         HXscreen->getheight());
        ep.copysvalue(text, (uint4)n);
        break;
    }
    case F_SCREEN_TYPE: {
        // The class number indexes visualclasses, so the order of that table matters: 3 gives
        // "PseudoColor". The bound comes from the table's own size and keeps a larger number from
        // reading past its end.
        uint2 vclass = HXscreen->getvclass();
        if (vclass < sizeof visualclasses / sizeof visualclasses[0])
            ep.setsvalue(HXString(visualclasses[vclass]));
        break;
    }
    case F_SCREEN_VENDOR:
        ep.clear();
        HXscreen->getvendorstring(ep);
        break;
    default:
        break;
    }
    return ES_NORMAL;
}
