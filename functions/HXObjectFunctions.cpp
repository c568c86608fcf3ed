// The functions that name objects.
#include "functions/HXObjectFunctions.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXControl.h"
#include "objects/HXObject.h"
#include "script/HXChunk.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {

// A property of an object into ep; empty without the object.
Exec_stat objectprop(HXObject *optr, Properties which, HXExecPoint &ep)
{
    // Emptied first, so that a missing object gives the empty text and no leftover of an earlier
    // value.
    ep.clear();
    if (optr == nullptr)
        return ES_NORMAL;
    return optr->getprop(0, which, ep, HXString(), false);
}

} // namespace

Parse_stat HXMe::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    if (the) {
        HXperror->add(PE_ME_THE, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMe::eval(HXExecPoint &ep)
{
    HXObject *optr = ep.getobj();
    // A null object falls through to P_NAME, which objectprop turns into the empty text.
    bool text = optr != nullptr
        && (optr->gettype() == CT_FIELD || optr->gettype() == CT_BUTTON);
    return objectprop(optr, text ? P_TEXT : P_NAME, ep);
}

// Tells three forms apart. "the target" returns at once with contents false; "target" without a
// parenthesis sets contents; "target()" leaves it false but must have its closing parenthesis. A
// missing opening parenthesis is thus a valid form, while a missing closing one is an error.
Parse_stat HXTarget::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    contents = false;
    if (the)
        return PS_NORMAL;
    if (sp.skip_token(SP_FACTOR, TT_LPAREN) != PS_NORMAL) {
        contents = true;
        return PS_NORMAL;
    }
    if (sp.skip_token(SP_FACTOR, TT_RPAREN) != PS_NORMAL) {
        HXperror->add(PE_FUNCTION_NORPAREN, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// Unlike HXMe, only a field gives its text here: a button gives its name even when contents is
// set.
Exec_stat HXTarget::eval(HXExecPoint &ep)
{
    bool text = contents && HXtargetptr != nullptr && HXtargetptr->gettype() == CT_FIELD;
    return objectprop(HXtargetptr, text ? P_TEXT : P_NAME, ep);
}

Exec_stat HXMenuObject::eval(HXExecPoint &ep)
{
    return objectprop(HXmenuobjectptr, P_NAME, ep);
}

HXTopStack::~HXTopStack()
{
    delete which;
}

Parse_stat HXTopStack::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    // Without a number which stays null, and eval then takes the front stack.
    if (get0or1param(sp, &which, the) != PS_NORMAL) {
        HXperror->add(PE_TOPSTACK_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXTopStack::eval(HXExecPoint &ep)
{
    // The front stack is the default, and a given number replaces it. If there is no stack list,
    // the pointer becomes null and the value is empty instead of an error.
    HXStack *stack = HXtopstack;
    if (which != nullptr) {
        uint2 n;
        if (which->eval(ep) != ES_NORMAL || !ep.getuint2(n, line, pos, EE_TOPSTACK_BADSTACK))
            return ES_ERROR;
        stack = HXstacks == nullptr ? nullptr : HXstacks->getstack(n);
    }
    return objectprop(stack, P_LONG_NAME, ep);
}

// The lists of stacks and moving controls

Exec_stat HXMainStacks::eval(HXExecPoint &ep)
{
    ep.clear();
    if (HXdispatcher != nullptr)
        HXdispatcher->getmainstacknames(ep);
    return ES_NORMAL;
}

Exec_stat HXOpenStacks::eval(HXExecPoint &ep)
{
    // The value is cleared before the list is tested, so with no stack list the answer is empty.
    // HXStacks walks the same list and differs only in the property it asks for.
    ep.clear();
    if (HXstacks != nullptr)
        HXstacks->stackprops(ep, P_SHORT_NAME);
    return ES_NORMAL;
}

Exec_stat HXStacks::eval(HXExecPoint &ep)
{
    ep.clear();
    if (HXstacks != nullptr)
        HXstacks->stackprops(ep, P_FILE_NAME);
    return ES_NORMAL;
}

Exec_stat HXMenus::eval(HXExecPoint &ep)
{
    ep.clear();
    return ES_NORMAL;
}

Exec_stat HXMovingControls::eval(HXExecPoint &ep)
{
    ep.clear();
    if (HXscreen != nullptr)
        HXscreen->listmoves(ep);
    return ES_NORMAL;
}

// exists

HXExists::~HXExists()
{
    delete object;
}

Parse_stat HXExists::parse(HXScriptPoint &sp, Boolean the)
{
    return parsetarget(sp, the, true, object);
}

Exec_stat HXExists::eval(HXExecPoint &ep)
{
    // The lock is raised by one instead of being set, so an outer lock stays counted. It covers
    // just the search for the object, whose failure is an ordinary answer here, and is put back
    // before the value is set.
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    bool found = HXChunk::objectof(object, ep) != nullptr;
    quiet.restore();
    ep.setsvalue((found) ? HXtruestring : HXfalsestring);
    return ES_NORMAL;
}

// within and intersect

HXWithin::~HXWithin()
{
    delete object;
    delete point;
}

// Reads an opening parenthesis, an object, a separator, a point expression and a closing
// parenthesis, with an error code for each kind of failure. What was built before a failure stays
// in the members, and the destructor frees it.
Parse_stat HXWithin::parse(HXScriptPoint &sp, Boolean)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL || type != ST_LP) {
        HXperror->add(PE_FUNCTION_NOLPAREN, sp);
        return PS_ERROR;
    }
    object = new HXChunk(false);
    if (object->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_WITHIN_NOOBJECT, sp);
        return PS_ERROR;
    }
    if (sp.next(type) != PS_NORMAL || type != ST_SEP
        || sp.parseexp(true, false, &point) != PS_NORMAL) {
        HXperror->add(PE_WITHIN_BADPOINT, sp);
        return PS_ERROR;
    }
    if (sp.next(type) != PS_NORMAL || type != ST_RP) {
        HXperror->add(PE_FUNCTION_NORPAREN, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXWithin::eval(HXExecPoint &ep)
{
    // The object is found before the point is evaluated, because both use ep and the point's text
    // must be what ep holds when it is split into x and y.
    HXObject *optr = HXChunk::objectof(object, ep);
    if (optr == nullptr) {
        HXeerror->add(EE_WITHIN_NOCONTROL, line, pos);
        return ES_ERROR;
    }
    int2 x, y;
    if (point->eval(ep) != ES_NORMAL || !HXU_stoi2x2(ep.getsvalue(), x, y)) {
        HXeerror->add(EE_WITHIN_NAP, line, pos, ep.getsvalue());
        return ES_ERROR;
    }
    bool inside;
    // Types from CT_GROUP up are treated as controls, which is what makes the cast valid, so this
    // depends on the order of the type constants. maskrect takes a rectangle, so the point is
    // handed over as one of 1 by 1.
    if (optr->gettype() >= CT_GROUP) {
        HXRectangle r;
        HXU_set_rect(r, x, y, 1, 1);
        inside = static_cast<HXControl *>(optr)->maskrect(r);
    } else
        inside = HXU_point_in_rect(optr->getrect(), x, y);
    ep.setsvalue((inside) ? HXtruestring : HXfalsestring);
    return ES_NORMAL;
}

HXIntersect::~HXIntersect()
{
    delete first;
    delete second;
}

Parse_stat HXIntersect::parse(HXScriptPoint &sp, Boolean)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL || type != ST_LP) {
        HXperror->add(PE_FUNCTION_NOLPAREN, sp);
        return PS_ERROR;
    }
    // Both chunks exist before either is parsed, so the joined test below can use them freely, and
    // the destructor frees both after a failure.
    first = new HXChunk(false);
    second = new HXChunk(false);
    if (first->parse(sp, false) != PS_NORMAL || sp.next(type) != PS_NORMAL || type != ST_SEP
        || second->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_INTERSECT_BADOBJECTS, sp);
        return PS_ERROR;
    }
    if (sp.next(type) != PS_NORMAL || type != ST_RP) {
        HXperror->add(PE_FUNCTION_NORPAREN, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXIntersect::eval(HXExecPoint &ep)
{
    HXObject *a = HXChunk::objectof(first, ep);
    // The second object is looked up only when the first was found, so the single null test below
    // covers both.
    HXObject *b = a != nullptr ? HXChunk::objectof(second, ep) : nullptr;
    if (b == nullptr) {
        HXeerror->add(EE_INTERSECT_NOOBJECT, line, pos);
        return ES_ERROR;
    }
    HXRectangle r = HXU_intersect_rect(a->getrect(), b->getrect());
    // Both dimensions must be non-zero. Two rectangles that only touch, one covering x from 0 to
    // 10 and the other from 10 to 20, share a width of 0 and give false.
    ep.setsvalue((r.width != 0 && r.height != 0) ? HXtruestring : HXfalsestring);
    return ES_NORMAL;
}

// globalLoc and localLoc

HXGlobalLoc::HXGlobalLoc() : HXUnaryFunction(PE_GLOBALLOC_BADPOINT, EE_GLOBALLOC_NAP) {}

HXLocalLoc::HXLocalLoc() : HXUnaryFunction(PE_LOCALLOC_BADPOINT, EE_LOCALLOC_NAP) {}

namespace {

// The point of ep moved by the default stack's window: to the screen (sign 1) or from it
// (sign -1); false after the code with the value as its token.
Exec_stat convertpoint(HXExecPoint &ep, int sign, Exec_errors code, uint2 line, uint2 pos)
{
    int2 x, y;
    if (!HXU_stoi2x2(ep.getsvalue(), x, y)) {
        HXeerror->add(code, line, pos, ep.getsvalue());
        return ES_ERROR;
    }
    // The offsets stay zero without a default stack, and the point then comes back unchanged.
    int4 left = 0, top = 0, scroll = 0;
    if (HXdefaultstackptr != nullptr) {
        left = HXdefaultstackptr->getrect().x;
        top = HXdefaultstackptr->getrect().y;
        scroll = HXdefaultstackptr->getorigin();
    }
    // Two int values take at most 11 characters each, so with the comma and the final NUL 24 bytes
    // are enough.
    char buffer[32];
    // The sums are made as int, since a 16-bit coordinate plus an offset can leave the 16-bit
    // range. With the window at 100,50 and a scroll of 20, the local point 10,30 becomes 110,60
    // with sign 1, because 30 + (50 - 20) is 60; sign -1 takes 110,60 back to 10,30.
    snprintf(buffer, sizeof buffer, "%d,%d", (int)(x + sign * left),
             (int)(y + sign * (top - scroll)));
    ep.copysvalue(buffer, (uint4)strlen(buffer));
    return ES_NORMAL;
}

} // namespace

Exec_stat HXGlobalLoc::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    return convertpoint(ep, 1, EE_GLOBALLOC_NAP, line, pos);
}

// The inverse of HXGlobalLoc: with the same default stack, position and scroll, one undoes the
// other.
Exec_stat HXLocalLoc::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    return convertpoint(ep, -1, EE_LOCALLOC_NAP, line, pos);
}

// textHeightSum

HXTextHeightSum::~HXTextHeightSum()
{
    delete object;
}

Parse_stat HXTextHeightSum::parse(HXScriptPoint &sp, Boolean the)
{
    return parsetarget(sp, the, true, object);
}

// A missing object is an error here, unlike in the naming functions, where objectprop gives the
// empty text.
Exec_stat HXTextHeightSum::eval(HXExecPoint &ep)
{
    HXObject *optr = HXChunk::objectof(object, ep);
    if (optr == nullptr) {
        HXeerror->add(EE_TEXTHEIGHTSUM_NOOBJECT, line, pos);
        return ES_ERROR;
    }
    return optr->getprop(0, P_FORMATTED_HEIGHT, ep, HXString(), false);
}
