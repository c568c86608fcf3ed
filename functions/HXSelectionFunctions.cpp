// Selection, found text and focus functions.
#include "functions/HXSelectionFunctions.h"

#include <cstdio>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "objects/HXCard.h"
#include "objects/HXSellist.h"
#include "script/HXChunk.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

// Answers script functions about the selection, the last found text, the selected button of a
// family, and the focused or selected object. Parsing stores operands as nodes that the function
// object owns and its destructor frees. Evaluation combines them with shared globals such as
// HXactivefield, HXfoundfield, HXdefaultstackptr and HXfocusstackptr, and leaves the answer in the
// execution point. A missing active field, found field or focused stack gives an empty result,
// while a named target that cannot be resolved is an error. A successful parse must come before
// eval, which relies on the operands stored there.
HXSelectedReport::~HXSelectedReport()
{
    delete target;
}

Parse_stat HXSelectedReport::parse(HXScriptPoint &sp, Boolean the)
{
    return parsetarget(sp, the, false, target);
}

bool HXSelectedReport::fieldreport(HXField *field, HXExecPoint &ep)
{
    // Only the text report can fail, so it returns the field's own result; the other cases break
    // out to the common true.
    switch (report) {
    case SR_CHUNK:
        field->selectedchunk(ep);
        break;
    case SR_LINE:
        field->selectedline(ep);
        break;
    case SR_TEXT:
        return field->selectedtext(ep);
    case SR_LOC:
        field->selectedloc(ep);
        break;
    }
    return true;
}

Exec_stat HXSelectedReport::eval(HXExecPoint &ep)
{
    // A null target means that parsing stored no chunk, so the active field is reported. Having no
    // active field is not an error: the result is empty.
    if (target == nullptr) {
        if (HXactivefield != nullptr) {
            if (!fieldreport(HXactivefield, ep))
                return ES_ERROR;
        } else
            ep.clear();
        return ES_NORMAL;
    }
    HXObject *optr = nullptr;
    uint4 part;
    // The type test limits targets to fields and buttons, which the casts below depend on. A card,
    // for example, ends here with EE_SELECTED_BADTARGET.
    if (!target->getobj(ep, optr, part, true) || optr == nullptr
        || (optr->gettype() != CT_FIELD && optr->gettype() != CT_BUTTON)) {
        HXeerror->add(EE_SELECTED_BADTARGET, line, pos);
        return ES_ERROR;
    }
    if (optr->gettype() == CT_FIELD)
        return fieldreport(static_cast<HXField *>(optr), ep) ? ES_NORMAL : ES_ERROR;
    // A button reports the item its menu history names; it has no location.
    HXButton *button = dynamic_cast<HXButton *>(optr);
    // An object typed as a button that is not an HXButton has no menu history to report and gives
    // empty.
    if (button == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    switch (report) {
    case SR_CHUNK:
        button->selectedchunk(ep);
        break;
    case SR_LINE:
        button->selectedline(ep);
        break;
    case SR_TEXT:
        button->selectedtext(ep);
        break;
    case SR_LOC:
        ep.clear();
        break;
    }
    return ES_NORMAL;
}

Exec_stat HXFoundReport::eval(HXExecPoint &ep)
{
    // Nothing found is a normal state that yields empty, so scripts can test for it without an
    // error.
    if (HXfoundfield == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    switch (report) {
    case FR_CHUNK:
        HXfoundfield->foundchunk(ep);
        break;
    case FR_LINE:
        HXfoundfield->foundline(ep);
        break;
    case FR_TEXT:
        if (!HXfoundfield->foundtext(ep))
            return ES_ERROR;
        break;
    case FR_LOC:
        HXfoundfield->foundloc(ep);
        break;
    }
    return ES_NORMAL;
}

Exec_stat HXFieldNumber::eval(HXExecPoint &ep)
{
    // One class serves both function words: the constructor's flag picks the found field or the
    // active one.
    HXField *field = found ? HXfoundfield : HXactivefield;
    if (field == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    // The number property arrives in ep and is converted there, so ep is both scratch space and
    // result. A field numbered 3 ends as "field 3".
    if (field->getprop(0, P_NUMBER, ep, HXString(), false) != ES_NORMAL || !ep.ton())
        return ES_ERROR;
    char buffer[32];
    int n = snprintf(buffer, sizeof buffer, "field %u", ep.getuint4());
    // The length from snprintf leaves out the terminating NUL, so the NUL does not become part of
    // the value.
    ep.copysvalue(buffer, (uint4)n);
    return ES_NORMAL;
}

HXSelectedButton::~HXSelectedButton()
{
    delete family;
    delete object;
}

// Accepts "of", an optional "background" or "card", the family keyword, the family expression,
// then optionally "of" and an object. On failure the nodes made so far stay in the members for the
// destructor.
Parse_stat HXSelectedButton::parse(HXScriptPoint &sp, Boolean)
{
    initpoint(sp);
    if (sp.skip_token(SP_FACTOR, TT_OF) != PS_NORMAL) {
        HXperror->add(PE_FUNCTION_NOOF, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_CHUNK, CT_BACKGROUND) == PS_NORMAL)
        background = true;
    else
        (void)sp.skip_token(SP_FACTOR, TT_CHUNK, CT_CARD);   // "card" changes nothing
    if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_FAMILY) != PS_NORMAL) {
        HXperror->add(PE_SELECTEDBUTTON_NOFAMILY, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(true, false, &family) != PS_NORMAL) {
        HXperror->add(PE_FUNCTION_BADEXPRESSION, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_OF) == PS_NORMAL) {
        // The chunk is stored in the member before it is parsed, so a failed parse does not leak
        // it.
        object = new HXChunk(false);
        if (object->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_SELECTEDBUTTON_BADOBJECT, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

Exec_stat HXSelectedButton::eval(HXExecPoint &ep)
{
    if (family->eval(ep) != ES_NORMAL || !ep.ton()) {
        HXeerror->add(EE_SELECTEDBUTTON_BADFAMILY, line, pos);
        return ES_ERROR;
    }
    // The number must be taken out now, because resolving the object below reuses ep.
    uint2 number = ep.getuint2();
    HXCard *card = nullptr;
    // Without an object the default stack's current card is used, and no default stack leads to an
    // empty result. A named object must be a stack, which stands for its current card, or a card;
    // anything else is an error.
    if (object == nullptr) {
        if (HXdefaultstackptr != nullptr)
            card = HXdefaultstackptr->getcurcard();
    } else {
        HXObject *optr = nullptr;
        uint4 part;
        if (object->getobj(ep, optr, part, true) && optr != nullptr) {
            if (optr->gettype() == CT_STACK)
                card = static_cast<HXStack *>(optr)->getcurcard();
            else if (optr->gettype() == CT_CARD)
                card = static_cast<HXCard *>(optr);
        }
        if (card == nullptr) {
            HXeerror->add(EE_SELECTEDBUTTON_BADOBJECT, line, pos);
            return ES_ERROR;
        }
    }
    // Clearing drops the family number, which would otherwise be returned when there is no card.
    ep.clear();
    if (card != nullptr)
        card->selectedbutton(number, background, ep);
    return ES_NORMAL;
}

Exec_stat HXFocusedObject::eval(HXExecPoint &ep)
{
    HXCard *card = HXfocusstackptr != nullptr ? HXfocusstackptr->getcurcard() : nullptr;
    if (card == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    HXControl *focused = card->getkfocused();
    // With no focused control the card itself answers; both are handled as HXObject so one
    // property call serves either.
    HXObject *o = focused != nullptr ? static_cast<HXObject *>(focused) : card;
    return o->getprop(0, P_LONG_ID, ep, HXString(), false);
}

Exec_stat HXSelectedObject::eval(HXExecPoint &ep)
{
    if (HXselected == nullptr)
        ep.clear();
    else
        HXselected->getids(ep);
    return ES_NORMAL;
}
