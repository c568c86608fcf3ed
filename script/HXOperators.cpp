// The operators: how each combines its operands, and its error codes.
//
// A node that needs both operand values keeps the left one in the caller's execution point
// and evaluates the right one into a copy, which owns no buffer: a literal, a constant or
// a variable on the right costs no allocation. Arithmetic never touches text unless an
// operand is text only, and a text operand is converted once, in place.
#include "script/HXOperators.h"

#include <cerrno>
#include <cmath>
#include <sys/stat.h>

#include "foundation/HXDate.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometry.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

static const HXString truetext("true", 4);

static inline void adderror(Exec_errors code, const HXExpression *node)
{
    HXeerror->add(code, node->getline(), node->getpos());
}

// A value is true only when its text is "true" in any case; a number never is, so it is
// not formatted to find out.
static bool istrue(HXExecPoint &ep)
{
    Value_format f = ep.getformat();
    if (f != VF_STRING && f != VF_BOTH)
        return false;
    return ep.getsvalue() == truetext;
}

// Whether an entry of the file system exists at path: with file, one that is not a folder;
// without, a folder. A path holding a NUL byte names nothing. The system layer's HXS_exists
// once it has one.
static bool pathexists(const HXString &path, bool file)
{
    if (path.getlength() == 0)
        return false;
    char *resolved = HXS_resolvetext(path);
    if (resolved == nullptr)
        return false;
    struct stat st;
    bool found = stat(resolved, &st) == 0 && (S_ISDIR(st.st_mode) ? !file : file);
    delete[] resolved;
    return found;
}

static inline void setbool(HXExecPoint &ep, bool b)
{
    ep.setsvalue(HXU_btos(b));
}

// Evaluates e into ep as a 32-bit unsigned number; false for a failure or a value that is
// no number (an array has none of its own).
static bool getbits(HXExpression *e, HXExecPoint &ep, uint4 &bits)
{
    if (e == nullptr || e->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.ton())
        return false;
    bits = ep.getuint4();
    return true;
}

// Logical operators.

Exec_stat HXGrouping::eval(HXExecPoint &ep)
{
    if (right == nullptr) {
        adderror(EE_GROUPING_BADRIGHT, this);
        return ES_ERROR;
    }
    return right->eval(ep);
}

Exec_stat HXNot::eval(HXExecPoint &ep)
{
    if (right == nullptr || right->eval(ep) != ES_NORMAL) {
        adderror(EE_NOT_BADRIGHT, this);
        return ES_ERROR;
    }
    setbool(ep, !istrue(ep));
    return ES_NORMAL;
}

Exec_stat HXAnd::eval(HXExecPoint &ep)
{
    if (left == nullptr || left->eval(ep) != ES_NORMAL) {
        adderror(EE_AND_BADLEFT, this);
        return ES_ERROR;
    }
    if (!istrue(ep)) {
        setbool(ep, false);
        return ES_NORMAL;
    }
    if (right == nullptr || right->eval(ep) != ES_NORMAL) {
        adderror(EE_AND_BADRIGHT, this);
        return ES_ERROR;
    }
    setbool(ep, istrue(ep));
    return ES_NORMAL;
}

Exec_stat HXOr::eval(HXExecPoint &ep)
{
    if (left == nullptr || left->eval(ep) != ES_NORMAL) {
        adderror(EE_OR_BADLEFT, this);
        return ES_ERROR;
    }
    if (istrue(ep)) {
        setbool(ep, true);
        return ES_NORMAL;
    }
    if (right == nullptr || right->eval(ep) != ES_NORMAL) {
        adderror(EE_OR_BADRIGHT, this);
        return ES_ERROR;
    }
    setbool(ep, istrue(ep));
    return ES_NORMAL;
}

// Bit operators.

Exec_stat HXNotBits::eval(HXExecPoint &ep)
{
    uint4 bits;
    if (!getbits(right, ep, bits)) {
        adderror(EE_BITNOT_BADRIGHT, this);
        return ES_ERROR;
    }
    ep.setnvalue((uint4)~bits);
    return ES_NORMAL;
}

// The left value is kept as a number, so the right one can go into ep itself.
static Exec_stat bitop(HXExpression *node, HXExecPoint &ep, Operators op, Exec_errors lcode,
                       Exec_errors rcode)
{
    uint4 l, r;
    if (!getbits(node->getleft(), ep, l)) {
        adderror(lcode, node);
        return ES_ERROR;
    }
    if (!getbits(node->getright(), ep, r)) {
        adderror(rcode, node);
        return ES_ERROR;
    }
    uint4 result = op == O_AND_BITS ? (l & r) : op == O_OR_BITS ? (l | r) : (l ^ r);
    ep.setnvalue(result);
    return ES_NORMAL;
}

Exec_stat HXAndBits::eval(HXExecPoint &ep)
{
    return bitop(this, ep, O_AND_BITS, EE_BITAND_BADLEFT, EE_BITAND_BADRIGHT);
}

Exec_stat HXOrBits::eval(HXExecPoint &ep)
{
    return bitop(this, ep, O_OR_BITS, EE_BITOR_BADLEFT, EE_BITOR_BADRIGHT);
}

Exec_stat HXXorBits::eval(HXExecPoint &ep)
{
    return bitop(this, ep, O_XOR_BITS, EE_BITXOR_BADLEFT, EE_BITXOR_BADRIGHT);
}

// Concatenation.

// The left text, then the separator, then the right text, built in ep's own buffer.
static Exec_stat concatenate(HXExpression *node, HXExecPoint &ep, Ep_concat sep,
                             Exec_errors lcode, Exec_errors rcode, bool rightoptional)
{
    HXExpression *left = node->getleft();
    HXExpression *right = node->getright();
    if (left == nullptr || left->eval(ep) != ES_NORMAL) {
        adderror(lcode, node);
        return ES_ERROR;
    }
    if (!ep.grabsvalue()) {
        adderror(lcode, node);
        return ES_ERROR;
    }
    if (right == nullptr) {
        if (!rightoptional || !ep.concat(HXString(), sep, false)) {
            adderror(rcode, node);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    HXExecPoint ep2(ep);
    // A result past the value limit (or beyond memory) fails with the right operand's code.
    if (right->eval(ep2) != ES_NORMAL
        || !ep.concat(HXExpression::copytext(ep2), sep, false)) {
        adderror(rcode, node);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXConcat::eval(HXExecPoint &ep)
{
    return concatenate(this, ep, EC_NONE, EE_CONCAT_BADLEFT, EE_CONCAT_BADRIGHT, false);
}

Exec_stat HXConcatSpace::eval(HXExecPoint &ep)
{
    return concatenate(this, ep, EC_SPACE, EE_CONCATSPACE_BADLEFT, EE_CONCATSPACE_BADRIGHT, false);
}

Exec_stat HXItem::eval(HXExecPoint &ep)
{
    return concatenate(this, ep, EC_COMMA, EE_ITEM_BADLEFT, EE_ITEM_BADRIGHT, true);
}

// Both operands as texts: the left one stays in ep, the right one is returned, valid
// until ep2 changes (or the next copytext).
static bool gettexts(HXExpression *node, HXExecPoint &ep, HXExecPoint &ep2, HXString &rtext,
                     Exec_errors lcode, Exec_errors rcode)
{
    HXExpression *left = node->getleft();
    HXExpression *right = node->getright();
    if (left == nullptr || left->eval(ep) != ES_NORMAL) {
        adderror(lcode, node);
        return false;
    }
    if (!HXExpression::isquiet(right) && !ep.grabsvalue()) {
        adderror(lcode, node);
        return false;
    }
    if (right == nullptr || right->eval(ep2) != ES_NORMAL) {
        adderror(rcode, node);
        return false;
    }
    rtext = HXExpression::copytext(ep2);
    return true;
}

Exec_stat HXContains::eval(HXExecPoint &ep)
{
    HXExecPoint ep2(ep);
    HXString rtext;
    if (!gettexts(this, ep, ep2, rtext, EE_CONTAINS_BADLEFT, EE_CONTAINS_BADRIGHT))
        return ES_ERROR;
    uint4 offset;
    setbool(ep, HXU_offset(rtext, ep.getsvalue(), offset, ep.getcasesensitive()));
    return ES_NORMAL;
}

// Comparisons.

static Exec_stat comparison(HXExpression *node, HXExecPoint &ep, Exec_errors code, int want)
{
    int2 order;
    if (!node->compare(ep, order)) {
        adderror(code, node);
        return ES_ERROR;
    }
    bool b;
    switch (want) {
    case O_EQUAL:
        b = order == 0;
        break;
    case O_NOT_EQUAL:
        b = order != 0;
        break;
    case O_LESS_THAN:
        b = order < 0;
        break;
    case O_LESS_THAN_EQUAL:
        b = order <= 0;
        break;
    case O_GREATER_THAN:
        b = order > 0;
        break;
    default:
        b = order >= 0;
        break;
    }
    setbool(ep, b);
    return ES_NORMAL;
}

Exec_stat HXEqual::eval(HXExecPoint &ep)
{
    return comparison(this, ep, EE_EQUAL_OPS, O_EQUAL);
}

Exec_stat HXNotEqual::eval(HXExecPoint &ep)
{
    return comparison(this, ep, EE_NOTEQUAL_OPS, O_NOT_EQUAL);
}

Exec_stat HXLessThan::eval(HXExecPoint &ep)
{
    return comparison(this, ep, EE_LESSTHAN_OPS, O_LESS_THAN);
}

Exec_stat HXLessThanEqual::eval(HXExecPoint &ep)
{
    return comparison(this, ep, EE_LESSTHANEQUAL_OPS, O_LESS_THAN_EQUAL);
}

Exec_stat HXGreaterThan::eval(HXExecPoint &ep)
{
    return comparison(this, ep, EE_GREATERTHAN_OPS, O_GREATER_THAN);
}

Exec_stat HXGreaterThanEqual::eval(HXExecPoint &ep)
{
    return comparison(this, ep, EE_GREATERTHANEQUAL_OPS, O_GREATER_THAN_EQUAL);
}

// Arithmetic.

// The codes of one arithmetic operator; EE_NONE where the operator has no such failure.
struct Arith_codes {
    Exec_errors left;       // left operand failed or is no number
    Exec_errors right;
    Exec_errors array;      // the element-wise operation failed
    Exec_errors rightarray; // an array on the right of a number, where only the left may be
    Exec_errors zero;       // division by zero
    Exec_errors overflow;
};

static constexpr Arith_codes arithcodes(Operators op)
{
    switch (op) {
    case O_PLUS:
        return {EE_PLUS_BADLEFT, EE_PLUS_BADRIGHT, EE_ADD_BADARRAY, EE_NONE, EE_NONE, EE_PLUS_RANGE};
    case O_MINUS:
        return {EE_MINUS_BADLEFT, EE_MINUS_BADRIGHT, EE_MINUS_BADARRAY, EE_MINUS_MISMATCH, EE_NONE, EE_MINUS_RANGE};
    case O_TIMES:
        return {EE_TIMES_BADLEFT, EE_TIMES_BADRIGHT, EE_TIMES_BADARRAY, EE_NONE, EE_NONE, EE_TIMES_RANGE};
    case O_OVER:
        return {EE_OVER_BADLEFT, EE_OVER_BADRIGHT, EE_OVER_BADARRAY, EE_OVER_MISMATCH, EE_OVER_ZERO, EE_OVER_RANGE};
    case O_DIV:
        return {EE_DIV_BADLEFT, EE_DIV_BADRIGHT, EE_DIV_BADARRAY, EE_DIV_MISMATCH, EE_DIV_ZERO, EE_DIV_RANGE};
    case O_MOD:
        return {EE_MOD_BADLEFT, EE_MOD_BADRIGHT, EE_MOD_BADARRAY, EE_MOD_MISMATCH, EE_MOD_ZERO, EE_MOD_RANGE};
    default:
        return {EE_POW_BADLEFT, EE_POW_BADRIGHT, EE_NONE, EE_NONE, EE_NONE, EE_POW_RANGE};
    }
}

// Whether x is a whole number that int64_t holds exactly, with |x| below 2^53 where every
// whole number is a double; i receives it.
static inline bool wholenumber(real8 x, int64_t &i)
{
    if (!(x > -9007199254740992.0 && x < 9007199254740992.0))
        return false;
    i = (int64_t)x;
    return (real8)i == x;
}

// Applies the operator to every element of a copy of array, with operand (a number or an
// array) from ep2; ep takes the new array.
static Exec_stat arrayop(HXExpression *node, HXExecPoint &ep, HXVariable *array,
                         HXExecPoint &operand, Operators op, const Arith_codes *codes)
{
    HXVariable *copy = new HXVariable(*array);
    if (!copy->factorarray(operand, op)) {
        delete copy;
        adderror(codes->array, node);
        return ES_ERROR;
    }
    ep.setarray(copy, true);
    return ES_NORMAL;
}

// The array cases, apart from the numbers' path so that it needs no room for them: a
// left array stays in ep while the right operand goes into a copy.
static Exec_stat __attribute__((noinline))
leftarray(HXExpression *node, HXExecPoint &ep, HXExpression *right, Operators op,
          const Arith_codes *codes)
{
    HXExecPoint ep2(ep);
    if (right == nullptr || right->eval(ep2) != ES_NORMAL || !ep2.ton()) {
        adderror(codes->right, node);
        return ES_ERROR;
    }
    return arrayop(node, ep, ep.getarray(), ep2, op, codes);
}

// A number on the left, an array on the right: + and * commute, and the number is applied
// to every element of the right array; the others refuse it.
static Exec_stat __attribute__((noinline))
rightarray(HXExpression *node, HXExecPoint &ep, real8 l, Operators op,
           const Arith_codes *codes)
{
    if (codes->rightarray != EE_NONE) {
        adderror(codes->rightarray, node);
        return ES_ERROR;
    }
    HXExecPoint number(ep);
    number.setnvalue(l);
    return arrayop(node, ep, ep.getarray(), number, op, codes);
}

template <Operators O> Exec_stat HXArithmetic::evalop(HXExecPoint &ep)
{
    static constexpr Arith_codes codes = arithcodes(O);
    constexpr bool arrays = O != O_POW;

    // A unary sign has no left operand: it counts as 0. An operand that is a variable or
    // a constant holding a number is read as it is.
    real8 l = 0.0;
    if (left != nullptr && !HXV_readynumber(left, l)) {
        if (left->eval(ep) != ES_NORMAL || !ep.ton()
            || (!arrays && ep.getformat() == VF_ARRAY)) {
            adderror(codes.left, this);
            return ES_ERROR;
        }
        if (ep.getformat() == VF_ARRAY)
            return leftarray(this, ep, right, O, &codes);
        l = ep.getnvalue();
    }

    // The left value is a plain number now, so the right one can go into ep itself.
    real8 r;
    if (right == nullptr || !HXV_readynumber(right, r)) {
        if (right == nullptr || right->eval(ep) != ES_NORMAL || !ep.ton()
            || (!arrays && ep.getformat() == VF_ARRAY)) {
            adderror(codes.right, this);
            return ES_ERROR;
        }
        if (ep.getformat() == VF_ARRAY)
            return rightarray(this, ep, l, O, &codes);
        r = ep.getnvalue();
    }
    if (codes.zero != EE_NONE && r == 0.0) {
        adderror(codes.zero, this);
        return ES_ERROR;
    }

    real8 result;
    bool infinite = false;      // a result (or a quotient) of positive infinity
    bool failed = false;        // the C library reported a range or domain error
    switch (O) {
    case O_PLUS:
        result = l + r;
        break;
    case O_MINUS:
        result = l - r;
        break;
    case O_TIMES:
        result = l * r;
        infinite = result == HUGE_VAL;
        break;
    case O_OVER:
        result = l / r;
        infinite = result == HUGE_VAL;
        break;
    case O_DIV:
    case O_MOD: {
        int64_t a, b;
        if (wholenumber(l, a) && wholenumber(r, b)) {
            // Exact, and the same as the real path: below 2^53 the rounded quotient never
            // reaches the next whole number. C's % takes the sign of the left, as fmod.
            if (a == (int32_t)a && b == (int32_t)b && b != -1)
                // The narrower division is several times faster where it suffices.
                result = (real8)(O == O_DIV ? (int32_t)a / (int32_t)b
                                             : (int32_t)a % (int32_t)b);
            else
                result = (real8)(O == O_DIV ? a / b : a % b);
            break;
        }
        real8 q = l / r;
        infinite = q == HUGE_VAL;
        if (O == O_DIV)
            result = q < 0.0 ? ceil(q) : floor(q);
        else if (infinite)
            result = q;
        else {
            errno = 0;
            result = fmod(l, r);    // EDOM for an infinite left operand
            failed = errno != 0;
        }
        break;
    }
    default:
        errno = 0;
        result = pow(l, r);
        failed = errno != 0;
        break;
    }
    if (failed || infinite) {
        errno = 0;
        adderror(codes.overflow, this);
        return ES_ERROR;
    }
    ep.setnvalue(result);
    return ES_NORMAL;
}

Exec_stat HXPow::eval(HXExecPoint &ep) { return evalop<O_POW>(ep); }
Exec_stat HXTimes::eval(HXExecPoint &ep) { return evalop<O_TIMES>(ep); }
Exec_stat HXOver::eval(HXExecPoint &ep) { return evalop<O_OVER>(ep); }
Exec_stat HXDiv::eval(HXExecPoint &ep) { return evalop<O_DIV>(ep); }
Exec_stat HXMod::eval(HXExecPoint &ep) { return evalop<O_MOD>(ep); }
Exec_stat HXPlus::eval(HXExecPoint &ep) { return evalop<O_PLUS>(ep); }
Exec_stat HXMinus::eval(HXExecPoint &ep) { return evalop<O_MINUS>(ep); }

// "is".

Parse_stat HXIs::parse(HXScriptPoint &sp, Boolean)
{
    initpoint(sp);
    if (sp.skip_token(SP_FACTOR, TT_UNOP, O_NOT) == PS_NORMAL)
        form = IS_NOT;
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_IS_NORIGHT, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_FACTOR, te) == PS_NORMAL) {
        if (te->type == TT_IN) {
            form = form == IS_NOT ? IS_NOT_IN : IS_IN;
            rank = FR_COMPARISON;
        } else if (te->type == TT_FUNCTION && te->code == F_WITHIN)
            form = form == IS_NOT ? IS_NOT_WITHIN : IS_WITHIN;
        else
            sp.backup();
        return PS_NORMAL;
    }
    if (sp.lookup(SP_TYPE, te) != PS_NORMAL) {
        // The start of the right operand.
        sp.backup();
        return PS_NORMAL;
    }
    if (te->code == IV_UNDEFINED) {
        // "is a" must name a test: "a" and "among" are not tests.
        if (sp.next(type) != PS_NORMAL) {
            HXperror->add(PE_IS_NOVALIDTYPE, sp);
            return PS_ERROR;
        }
        if (sp.lookup(SP_TYPE, te) != PS_NORMAL || te->code < IV_COLOR) {
            HXperror->add(PE_IS_BADVALIDTYPE, sp);
            return PS_ERROR;
        }
        valid = (uint1)te->code;
        return PS_COMPLETE;
    }
    if (te->code != IV_AMONG) {
        HXperror->add(PE_IS_NOVALIDTYPE, sp);
        return PS_ERROR;
    }
    sp.skip_optional(SP_FACTOR, TT_THE);
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_IS_NOVALIDTYPE, sp);
        return PS_ERROR;
    }
    if (sp.lookup(SP_FACTOR, te) != PS_NORMAL || te->type != TT_CLASS) {
        HXperror->add(PE_IS_BADAMONGTYPE, sp);
        return PS_ERROR;
    }
    delimiter = (uint1)te->code;
    if (delimiter == CT_CHARACTER)
        form = form == IS_NOT ? IS_NOT_IN : IS_IN;
    else
        form = form == IS_NOT ? IS_NOT_AMONG : IS_AMONG;
    sp.skip_optional(SP_FACTOR, TT_OF);
    return PS_NORMAL;
}

// Whether text passes the "is a" test of type v.
static bool validate(HXExecPoint &ep, uint1 v)
{
    if (v == IV_NUMBER && ep.getformat() == VF_NUMBER && ep.getnvalue() != HX_MAXREAL8)
        return true;
    const HXString &s = ep.getsvalue();
    switch (v) {
    case IV_COLOR: {
        if (HXscreen == nullptr)
            return false;
        HXColor color;
        char *name = nullptr;
        bool ok = HXscreen->parsecolor(s, &color, &name);
        delete[] name;
        return ok;
    }
    case IV_DATE:
        // The value is replaced by the answer right after, so it may be converted in place.
        return HXD_convert(ep, CF_UNDEFINED, CF_UNDEFINED, CF_SECONDS, CF_UNDEFINED);
    case IV_INTEGER: {
        int4 i;
        return HXU_stoi4(s, i);
    }
    case IV_LOGICAL: {
        Boolean b;
        return HXU_stob(s, b);
    }
    case IV_NUMBER: {
        real8 d;
        return HXU_stor8(s, d, false);
    }
    case IV_POINT: {
        int2 x, y;
        return HXU_stoi2x2(s, x, y);
    }
    default: {
        int2 l, t, r, b;
        return HXU_stoi2x4(s, l, t, r, b);
    }
    }
}

// Whether text holds an empty chunk: it begins or ends with the delimiter or holds two
// in a row.
static bool hasempty(const HXString &text, char del)
{
    const char *s = text.getstring();
    uint4 l = text.getlength();
    if (s[0] == del || s[l - 1] == del)
        return true;
    for (uint4 i = 1; i < l; i++)
        if (s[i] == del && s[i - 1] == del)
            return true;
    return false;
}

Exec_stat HXIs::eval(HXExecPoint &ep)
{
    if (valid != IV_UNDEFINED) {
        if (right == nullptr || right->eval(ep) != ES_NORMAL) {
            adderror(EE_IS_BADLEFT, this);
            return ES_ERROR;
        }
        bool b = validate(ep, valid);
        setbool(ep, form == IS_NOT ? !b : b);
        return ES_NORMAL;
    }
    if (form == IS_IS || form == IS_NOT) {
        int2 order;
        if (!compare(ep, order)) {
            adderror(EE_IS_BADOPS, this);
            return ES_ERROR;
        }
        setbool(ep, form == IS_IS ? order == 0 : order != 0);
        return ES_NORMAL;
    }

    HXExecPoint ep2(ep);
    HXString rtext;
    if (!gettexts(this, ep, ep2, rtext, EE_IS_BADLEFT, EE_IS_BADRIGHT))
        return ES_ERROR;
    HXString ltext = ep.getsvalue();
    bool b = false;
    switch (form) {
    case IS_IN:
    case IS_NOT_IN: {
        uint4 offset;
        b = HXU_offset(ltext, rtext, offset, ep.getcasesensitive());
        break;
    }
    case IS_AMONG:
    case IS_NOT_AMONG:
        if (delimiter == CT_TOKEN) {
            HXScriptPoint tokens(rtext);
            while (!b && tokens.nexttoken() == PS_NORMAL)
                b = tokens.gettoken() == ltext;
        } else if ((delimiter == CT_LINE || delimiter == CT_ITEM) && ltext.getlength() == 0
                   && rtext.getlength() != 0)
            b = hasempty(rtext, delimiter == CT_LINE ? '\n' : ',');
        else {
            HXU_chunk_offset(ep, rtext, true, delimiter);
            b = ep.getnvalue() != 0.0;
        }
        break;
    default: {
        int2 x, y, l, t, r, bottom;
        if (!HXU_stoi2x2(ltext, x, y)) {
            HXeerror->add(EE_IS_WITHINNAP, line, pos, ltext);
            return ES_ERROR;
        }
        if (!HXU_stoi2x4(rtext, l, t, r, bottom)) {
            HXeerror->add(EE_IS_WITHINNAR, line, pos, rtext);
            return ES_ERROR;
        }
        b = x >= l && x <= r && y >= t && y <= bottom;
        break;
    }
    }
    if (form == IS_NOT_IN || form == IS_NOT_AMONG || form == IS_NOT_WITHIN)
        b = !b;
    setbool(ep, b);
    return ES_NORMAL;
}

// "there is".

HXThere::~HXThere()
{
    delete object;
}

Parse_stat HXThere::parse(HXScriptPoint &sp, Boolean)
{
    initpoint(sp);
    if (sp.skip_token(SP_FACTOR, TT_BINOP, O_IS) != PS_NORMAL) {
        HXperror->add(PE_THERE_NOIS, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_UNOP, O_NOT) == PS_NORMAL)
        form = IS_NOT;
    sp.skip_optional(SP_TYPE, TT_UNDEFINED);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_THERE_NOOBJECT, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_THERE, te) == PS_NORMAL) {
        mode = (uint1)te->code;
        if (sp.parseexp(false, false, &right) != PS_NORMAL) {
            HXperror->add(PE_THERE_BADEXP, sp);
            return PS_ERROR;
        }
        return PS_COMPLETE;
    }
    sp.backup();
    object = new HXChunk(false);
    if (object->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_THERE_NOOBJECT, sp);
        return PS_ERROR;
    }
    // The slot an operand would take, so that the parser sees a complete node.
    right = new HXExpression;
    return PS_COMPLETE;
}

Exec_stat HXThere::eval(HXExecPoint &ep)
{
    bool found;
    if (object != nullptr) {
        // A missing object is an answer here, not an error.
        HXObject *optr;
        uint4 part;
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        found = object->getobj(ep, optr, part, false) && optr != nullptr;
    } else {
        if (right == nullptr || right->eval(ep) != ES_NORMAL) {
            adderror(EE_THERE_BADSOURCE, this);
            return ES_ERROR;
        }
        if (mode == TM_PROCESS) {
            char *name = ep.getsvalue().clone();
            uint2 index;
            found = IO_findprocess(name, index);
            delete[] name;
        } else if (HXnofiles) {
            // Secure mode: not even whether a path exists.
            adderror(EE_THERE_NOFILES, this);
            return ES_ERROR;
        } else
            found = pathexists(ep.getsvalue(), mode == TM_FILE);
    }
    setbool(ep, form == IS_NOT ? !found : found);
    return ES_NORMAL;
}
