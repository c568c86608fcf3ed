// The arithmetic and array commands.
#include "commands/HXArithmeticCommands.h"

#include <cerrno>
#include <cmath>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

// The entries follow the field order of Codes: three parse codes, then seven execution codes. The
// last two, for range and zero divisor, are EE_NONE for add and subtract because exec reports them
// only in the multiply and divide branch.
const HXArithmeticCommand::Codes addcodes = {PE_ADD_BADDEST, PE_ADD_BADEXP, PE_ADD_NOTO, EE_ADD_BADARRAY, EE_ADD_BADDEST, EE_ADD_BADSOURCE, EE_ADD_CANTSET, EE_ADD_MISMATCH, EE_NONE, EE_NONE};
const HXArithmeticCommand::Codes subtractcodes = {PE_SUBTRACT_BADDEST, PE_SUBTRACT_BADEXP, PE_SUBTRACT_NOFROM, EE_SUBTRACT_BADARRAY, EE_SUBTRACT_BADDEST, EE_SUBTRACT_BADSOURCE, EE_SUBTRACT_CANTSET, EE_SUBTRACT_MISMATCH, EE_NONE, EE_NONE};
const HXArithmeticCommand::Codes multiplycodes = {PE_MULTIPLY_BADDEST, PE_MULTIPLY_BADEXP, PE_MULTIPLY_NOBY, EE_MULTIPLY_BADARRAY, EE_MULTIPLY_BADDEST, EE_MULTIPLY_BADSOURCE, EE_MULTIPLY_CANTSET, EE_MULTIPLY_MISMATCH, EE_MULTIPLY_RANGE, EE_NONE};
const HXArithmeticCommand::Codes dividecodes = {PE_DIVIDE_BADDEST, PE_DIVIDE_BADEXP, PE_DIVIDE_NOBY, EE_DIVIDE_BADARRAY, EE_DIVIDE_BADDEST, EE_DIVIDE_BADSOURCE, EE_DIVIDE_CANTSET, EE_DIVIDE_MISMATCH, EE_DIVIDE_RANGE, EE_DIVIDE_ZERO};

// The code that "using" (and "library") carry in the start and stop table.
const uint2 SC_USING = 7;

// The next token as a variable the handler being parsed knows; none (the token given
// back) otherwise.
HXVarref *getknownvar(HXScriptPoint &sp)
{
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat != PS_NORMAL)
        return nullptr;
    HXVarref *ref = nullptr;
    // Without a handler being parsed there are no variables to look up, so that test must come
    // before findvar. The reference found passes to the caller, whose destructor deletes it.
    if (type == ST_ID && sp.gethandler() != nullptr
        && sp.gethandler()->findvar(sp.gettoken(), &ref) == PS_NORMAL)
        return ref;
    sp.backup();
    return nullptr;
}

// One character of text from e into c; false when e fails or its text is not one byte.
bool getdelimiter(HXExpression *e, HXExecPoint &ep, char &c)
{
    if (e->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos())
        return false;
    const HXString &s = ep.getsvalue();
    // The length counts bytes, so an empty text and "ab" both fail, and the first byte is read
    // only when there is exactly one.
    if (s.getlength() != 1)
        return false;
    c = s.getstring()[0];
    return true;
}

} // namespace

// add, subtract, multiply, divide

HXArithmeticCommand::HXArithmeticCommand(Operators o, const Codes &c)
    : operand(nullptr), dest(nullptr), destvar(nullptr), op(o), codes(c)
{
}

// A parse that stops halfway leaves the later pointers null, and deleting null does nothing, so
// this also serves a command that was never completed.
HXArithmeticCommand::~HXArithmeticCommand()
{
    delete operand;
    delete dest;
    delete destvar;
}

Parse_stat HXArithmeticCommand::parsecontainer(HXScriptPoint &sp)
{
    // A known variable, with its optional key, goes into destvar; any other container becomes a
    // chunk in dest. exec chooses its reading and storing calls by testing destvar alone, so the
    // two must not both be set.
    destvar = getknownvar(sp);
    Parse_stat stat;
    if (destvar != nullptr)
        stat = destvar->parsearray(sp);
    else {
        dest = new HXChunk(true);
        stat = dest->parse(sp, false);
    }
    if (stat != PS_NORMAL) {
        HXperror->add(codes.pcontainer, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Parse_stat HXArithmeticCommand::parseoperand(HXScriptPoint &sp)
{
    if (sp.parseexp(false, true, &operand) != PS_NORMAL) {
        HXperror->add(codes.poperand, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Parse_stat HXArithmeticCommand::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // The operand comes first in "add 3 to x" and "subtract 3 from x", the container first in
    // "multiply x by 3" and "divide x by 3". The connecting word stands between them in both
    // orders.
    if (op == O_PLUS || op == O_MINUS) {
        if (parseoperand(sp) != PS_NORMAL)
            return PS_ERROR;
        if (op == O_PLUS ? sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL
                         : sp.skip_token(SP_FACTOR, TT_FROM) != PS_NORMAL) {
            HXperror->add(codes.pword, sp);
            return PS_ERROR;
        }
        return parsecontainer(sp);
    }
    if (parsecontainer(sp) != PS_NORMAL)
        return PS_ERROR;
    if (sp.skip_token(SP_FACTOR, TT_PREP) != PS_NORMAL) {
        HXperror->add(codes.pword, sp);
        return PS_ERROR;
    }
    return parseoperand(sp);
}

Exec_stat HXArithmeticCommand::exec(HXExecPoint &ep)
{
    // A number added to or taken from a variable that holds one (a loop's counter), as the
    // general way below would do it, without a value passing through ep.
    real8 by, was;
    // The shortcut needs a ready operand, a variable without a key, and numbers on both sides.
    // When any step declines, control falls through to the general way, which also reports the
    // errors. Multiply and divide stay out because they need the zero and range tests below.
    if (operand->getready() != RK_NONE && (op == O_PLUS || op == O_MINUS) && destvar != nullptr
        && !destvar->haskey() && HXV_readynumber(operand, by)) {
        HXVariable *v = destvar->getwhole();
        if (v->readynumber(was) && v->setnumber(op == O_PLUS ? was + by : was - by))
            return ES_NORMAL;
    }
    // The operand is evaluated before the container. An array value is not refused yet: an array
    // variable may take it in factorarray, and only the other containers reject it further down.
    if (operand->eval(ep) != ES_NORMAL || !ep.ton()) {
        HXeerror->add(codes.eoperand, line, pos);
        return ES_ERROR;
    }
    if (destvar != nullptr) {
        HXVariable *v = destvar->getvar();
        if (v != nullptr && v->isarray()) {
            if (!v->factorarray(ep, op)) {
                HXeerror->add(codes.earray, line, pos);
                return ES_ERROR;
            }
            return ES_NORMAL;
        }
    }
    if (ep.getformat() == VF_ARRAY) {
        HXeerror->add(codes.earrayoperand, line, pos);
        return ES_ERROR;
    }
    // The operand must be copied out here, since evaluating the container overwrites ep.
    real8 n = ep.getnvalue();
    Exec_stat stat = destvar != nullptr ? destvar->eval(ep) : dest->eval(ep);
    if (stat != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.ton()) {
        HXeerror->add(codes.econtainer, line, pos);
        return ES_ERROR;
    }
    real8 d = ep.getnvalue();
    // The container's value is the left side. For "subtract 3 from x" with x at 10, n is 3, d is
    // 10 and r becomes 7; "divide x by 4" gives 10 / 4 = 2.5.
    real8 r;
    switch (op) {
    case O_PLUS:
        r = d + n;
        break;
    case O_MINUS:
        r = d - n;
        break;
    default:
        // The divisor is tested before the division, so a zero gives its own error and not a range
        // error.
        if (op == O_OVER && n == 0.0) {
            HXeerror->add(codes.ezero, line, pos);
            return ES_ERROR;
        }
        // errno keeps its value until someone clears it, so a leftover from an earlier call would
        // look like a failure of this operation. A product such as 1e200 * 1e200 becomes infinite,
        // equals HUGE_VAL and ends as the range error.
        errno = 0;
        r = op == O_TIMES ? d * n : d / n;
        if (r == HUGE_VAL || errno != 0) {
            errno = 0;
            HXeerror->add(codes.eoverflow, line, pos);
            return ES_ERROR;
        }
        break;
    }
    // Storing is the last step: every error above returns before the container is touched.
    ep.setnvalue(r);
    bool stored = destvar != nullptr ? destvar->set(ep, false) == ES_NORMAL
                                     : dest->set(ep, PT_INTO);
    if (!stored) {
        HXeerror->add(codes.estore, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// The base class keeps the code table by reference, so a table must outlive its commands; these
// are constants of namespace scope.
HXAdd::HXAdd() : HXArithmeticCommand(O_PLUS, addcodes) {}
HXSubtract::HXSubtract() : HXArithmeticCommand(O_MINUS, subtractcodes) {}
HXMultiply::HXMultiply() : HXArithmeticCommand(O_TIMES, multiplycodes) {}
HXDivide::HXDivide() : HXArithmeticCommand(O_OVER, dividecodes) {}

// combine, split

HXArrayOp::~HXArrayOp()
{
    delete destvar;
    delete element;
    delete key;
}

Parse_stat HXArrayOp::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    destvar = getknownvar(sp);
    if (destvar == nullptr) {
        HXperror->add(PE_ARRAYOP_BADARRAY, sp);
        return PS_ERROR;
    }
    // The three words are found in three different tables, so each needs its own lookup; the first
    // match consumes the word.
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) != PS_NORMAL
        && sp.skip_token(SP_FACTOR, TT_PREP, PT_BY) != PS_NORMAL
        && sp.skip_token(SP_START, TT_UNDEFINED, SC_USING) != PS_NORMAL) {
        HXperror->add(PE_ARRAYOP_NOWITH, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(true, false, &element) != PS_NORMAL) {
        HXperror->add(PE_ARRAYOP_BADEXP, sp);
        return PS_ERROR;
    }
    // Once "and" is consumed a second delimiter must follow. Without "and", key stays null, which
    // exec takes as no second delimiter.
    if (sp.skip_token(SP_FACTOR, TT_BINOP, O_AND) == PS_NORMAL
        && sp.parseexp(true, false, &key) != PS_NORMAL) {
        HXperror->add(PE_ARRAYOP_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXArrayOp::exec(HXExecPoint &ep)
{
    char first, second = '\0';
    // Both delimiters are checked before the variable is fetched, so a bad one leaves it
    // unchanged. Without a second one, combine and split receive the zero byte.
    if (!getdelimiter(element, ep, first) || (key != nullptr && !getdelimiter(key, ep, second))) {
        HXeerror->add(EE_ARRAYOP_BADEXP, line, pos);
        return ES_ERROR;
    }
    HXVariable *v = destvar->getvar();
    // No variable behind the reference means there is nothing to change, and the command succeeds.
    if (v == nullptr)
        return ES_NORMAL;
    if (iscombine && !v->combine(first, second, ep)) {
        HXeerror->add(EE_ARRAYOP_BADEXP, line, pos);
        return ES_ERROR;
    }
    if (!iscombine)
        v->split(first, second);
    return ES_NORMAL;
}

// union, intersect

HXSetOp::~HXSetOp()
{
    delete destvar;
    delete source;
}

Parse_stat HXSetOp::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    destvar = getknownvar(sp);
    if (destvar == nullptr) {
        HXperror->add(PE_ARRAYOP_BADARRAY, sp);
        return PS_ERROR;
    }
    // Unlike combine and split, "using" is not accepted here.
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) != PS_NORMAL
        && sp.skip_token(SP_FACTOR, TT_PREP, PT_BY) != PS_NORMAL) {
        HXperror->add(PE_ARRAYOP_NOWITH, sp);
        return PS_ERROR;
    }
    // The source must be a known variable too; an expression that yields an array is a parse
    // error.
    source = getknownvar(sp);
    if (source == nullptr) {
        HXperror->add(PE_ARRAYOP_BADARRAY, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXSetOp::exec(HXExecPoint &)
{
    HXVariable *v = destvar->getvar();
    HXVariable *other = source->getvar();
    if (v == nullptr || other == nullptr)
        return ES_NORMAL;
    // Only the union can report a failure; an intersection ends normally.
    if (isintersect)
        v->intersectarray(*other);
    else if (!v->unionarray(*other)) {
        HXeerror->add(EE_ARRAYOP_BADEXP, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}
