// Expression nodes, actual parameters, and the comparison the relational operators share.
//
// Evaluation passes values as views wherever it can: a node that needs two values at once
// keeps the left one in the caller's execution point and evaluates the right one into a
// copy, which owns no buffer. Nothing here converts between text and number unless the
// value at hand has only the other form.
#include "script/HXExpression.h"

#include <cmath>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "script/HXChunk.h"
#include "script/HXConstant.h"
#include "script/HXLiteral.h"
#include "script/HXOperators.h"
#include "script/HXScriptPoint.h"
#include "script/HXVarref.h"

// Two numbers closer than this, relative to the smaller (or absolutely, below it), are equal.
static const real8 HX_COMPARE_BOUND = 2.220446049250313e-15;

HXExpression::HXExpression()
    : line(0), pos(0), rank(FR_VALUE), root(nullptr), left(nullptr), right(nullptr)
{
}

// Nodes whose subtrees are being freed. A tree is as deep as its script nests, so its
// nodes are freed through this list rather than one destructor call a level; a node's own
// destructor may free other trees meanwhile, above the mark it started from. Never freed:
// trees may go after static destructors have run.
static std::vector<HXExpression *> &dying()
{
    static std::vector<HXExpression *> *list = new std::vector<HXExpression *>;
    return *list;
}

HXExpression::~HXExpression()
{
    if (left == nullptr && right == nullptr)
        return;
    std::vector<HXExpression *> &list = dying();
    size_t mark = list.size();
    for (HXExpression *e : {left, right})
        if (e != nullptr)
            list.push_back(e);
    left = right = nullptr;
    while (list.size() > mark) {
        HXExpression *e = list.back();
        list.pop_back();
        for (HXExpression *child : {e->left, e->right})
            if (child != nullptr)
                list.push_back(child);
        e->left = e->right = nullptr;
        delete e;
    }
}

Parse_stat HXExpression::parse(HXScriptPoint &sp, Boolean)
{
    initpoint(sp);
    return PS_NORMAL;
}

Exec_stat HXExpression::eval(HXExecPoint &)
{
    return ES_ERROR;
}

HXVariable *HXExpression::getvar()
{
    return nullptr;
}

void HXExpression::initpoint(HXScriptPoint &sp)
{
    line = sp.getline();
    pos = sp.getpos();
}

// Argument lists of built-in functions.

// Reads the "(" that opens an argument list; empty when ")" follows at once. Without the
// "(" the token is given back ("the foo + 1" calls foo and goes on with the "+") and the
// list fails with PE_FUNCTION_NOLPAREN.
static bool openlist(HXScriptPoint &sp, bool &empty)
{
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat != PS_NORMAL || type != ST_LP) {
        if (stat == PS_NORMAL)
            sp.backup();
        HXperror->add(PE_FUNCTION_NOLPAREN, sp);
        return false;
    }
    stat = sp.next(type);
    empty = stat == PS_NORMAL && type == ST_RP;
    if (stat == PS_NORMAL && !empty)
        sp.backup();
    return true;
}

Parse_stat HXExpression::getexps(HXScriptPoint &sp, HXExpression *earray[], uint2 &ecount)
{
    initpoint(sp);
    ecount = 0;
    bool empty;
    if (!openlist(sp, empty))
        return PS_ERROR;
    if (empty)
        return PS_NORMAL;
    Symbol_type type;
    Parse_stat stat;
    // On any failure the expressions read so far are freed here: the caller is left
    // nothing to clean up.
    while (true) {
        HXExpression *exp = nullptr;
        if (sp.parseexp(false, false, &exp) != PS_NORMAL) {
            delete exp;
            HXperror->add(PE_FUNCTION_BADEXPRESSION, sp);
            freeexps(earray, ecount);
            ecount = 0;
            return PS_ERROR;
        }
        earray[ecount++] = exp;
        stat = sp.next(type);
        if (stat == PS_NORMAL && type == ST_RP)
            return PS_NORMAL;
        Parse_errors code = PE_NONE;
        if (ecount == MAX_EXP || stat != PS_NORMAL)
            code = PE_FUNCTION_NORPAREN;
        else if (type != ST_SEP)
            code = PE_FUNCTION_BADSEPARATOR;
        if (code != PE_NONE) {
            HXperror->add(code, sp);
            freeexps(earray, ecount);
            ecount = 0;
            return PS_ERROR;
        }
    }
}

void HXExpression::freeexps(HXExpression *earray[], uint2 ecount)
{
    for (uint2 i = 0; i < ecount; i++) {
        delete earray[i];
        earray[i] = nullptr;
    }
}

// getexps for between low and high expressions, stored into dest[0..high); the missing
// optional ones stay none. A wrong count frees what was parsed and fails without an error.
static Parse_stat getrange(HXExpression *node, HXScriptPoint &sp, HXExpression **dest[],
                           uint2 low, uint2 high)
{
    HXExpression *earray[HXExpression::MAX_EXP];
    uint2 ecount;
    if (node->getexps(sp, earray, ecount) != PS_NORMAL)
        return PS_ERROR;
    if (ecount < low || ecount > high) {
        HXExpression::freeexps(earray, ecount);
        return PS_ERROR;
    }
    for (uint2 i = 0; i < high; i++)
        *dest[i] = i < ecount ? earray[i] : nullptr;
    return PS_NORMAL;
}

Parse_stat HXExpression::get0params(HXScriptPoint &sp)
{
    return getrange(this, sp, nullptr, 0, 0);
}

Parse_stat HXExpression::get0or1param(HXScriptPoint &sp, HXExpression **exp, Boolean the)
{
    *exp = nullptr;
    if (the) {
        initpoint(sp);
        if (sp.skip_token(SP_FACTOR, TT_OF, PT_OF) != PS_NORMAL)
            return PS_NORMAL;
        if (sp.parseexp(true, false, exp) != PS_NORMAL) {
            HXperror->add(PE_FUNCTION_BADEXPRESSION, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    HXExpression **dest[] = {exp};
    return getrange(this, sp, dest, 0, 1);
}

Parse_stat HXExpression::get1param(HXScriptPoint &sp, HXExpression **exp, Boolean the)
{
    *exp = nullptr;
    if (the) {
        initpoint(sp);
        if (sp.skip_token(SP_FACTOR, TT_OF, PT_OF) != PS_NORMAL) {
            HXperror->add(PE_FUNCTION_NOOF, sp);
            return PS_ERROR;
        }
        if (sp.parseexp(true, false, exp) != PS_NORMAL) {
            HXperror->add(PE_FUNCTION_BADEXPRESSION, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    HXExpression **dest[] = {exp};
    return getrange(this, sp, dest, 1, 1);
}

Parse_stat HXExpression::get1or2params(HXScriptPoint &sp, HXExpression **e1,
                                       HXExpression **e2, Boolean the)
{
    *e2 = nullptr;
    if (the)
        return get1param(sp, e1, the);
    HXExpression **dest[] = {e1, e2};
    return getrange(this, sp, dest, 1, 2);
}

Parse_stat HXExpression::get2params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2)
{
    HXExpression **dest[] = {e1, e2};
    return getrange(this, sp, dest, 2, 2);
}

Parse_stat HXExpression::get2or3params(HXScriptPoint &sp, HXExpression **e1,
                                       HXExpression **e2, HXExpression **e3)
{
    HXExpression **dest[] = {e1, e2, e3};
    return getrange(this, sp, dest, 2, 3);
}

Parse_stat HXExpression::get3params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2,
                                    HXExpression **e3)
{
    HXExpression **dest[] = {e1, e2, e3};
    return getrange(this, sp, dest, 3, 3);
}

Parse_stat HXExpression::get4or5params(HXScriptPoint &sp, HXExpression **e1,
                                       HXExpression **e2, HXExpression **e3,
                                       HXExpression **e4, HXExpression **e5)
{
    HXExpression **dest[] = {e1, e2, e3, e4, e5};
    return getrange(this, sp, dest, 4, 5);
}

Parse_stat HXExpression::get6params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2,
                                    HXExpression **e3, HXExpression **e4, HXExpression **e5,
                                    HXExpression **e6)
{
    HXExpression **dest[] = {e1, e2, e3, e4, e5, e6};
    return getrange(this, sp, dest, 6, 6);
}

Parse_stat HXExpression::getparams(HXScriptPoint &sp, HXParameter **list)
{
    initpoint(sp);
    bool empty;
    if (!openlist(sp, empty))
        return PS_ERROR;
    if (empty)
        return PS_NORMAL;
    Symbol_type type;
    Parse_stat stat;
    // Parameters are linked into *list as they come, so the caller frees them on failure.
    HXParameter *last = *list;
    uint4 count = 0;
    for (HXParameter *p = last; p != nullptr; p = p->getnext()) {
        last = p;
        count++;
    }
    while (true) {
        if (!HXH_roomforone(count++)) {
            HXperror->add(PE_SCRIPT_TOOMANY, sp);
            return PS_ERROR;
        }
        HXParameter *param = new HXParameter;
        if (param->parse(sp) != PS_NORMAL) {
            delete param;
            HXperror->add(PE_FUNCTION_BADEXPRESSION, sp);
            return PS_ERROR;
        }
        if (last == nullptr)
            *list = param;
        else
            last->setnext(param);
        last = param;
        stat = sp.next(type);
        if (stat != PS_NORMAL) {
            HXperror->add(PE_FUNCTION_NORPAREN, sp);
            return PS_ERROR;
        }
        if (type == ST_RP)
            return PS_NORMAL;
        if (type != ST_SEP) {
            HXperror->add(PE_FUNCTION_BADSEPARATOR, sp);
            return PS_ERROR;
        }
        // A comma directly before ")" ends the list too.
        stat = sp.next(type);
        if (stat == PS_NORMAL && type == ST_RP)
            return PS_NORMAL;
        if (stat == PS_NORMAL)
            sp.backup();
    }
}

// Comparison.

// Whether ep's value counts as a number; a text that does is converted in place.
static bool isnumeric(HXExecPoint &ep)
{
    switch (ep.getformat()) {
    case VF_NUMBER:
    case VF_BOTH:
        return true;
    case VF_STRING: {
        const HXString &s = ep.getsvalue();
        const char *sptr = s.getstring();
        uint4 l = s.getlength();
        skip_spaces(sptr, l);
        if (l == 0)
            return false;
        char c = *sptr;
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+'))
            return false;
        return ep.ton();
    }
    default:
        return false;
    }
}

HXString HXExpression::copytext(HXExecPoint &ep)
{
    if (ep.getformat() != VF_NUMBER || ep.getnvalue() == HX_MAXREAL8)
        return ep.getsvalue();
    static char *scratch = nullptr;
    static uint4 scratchsize = 0;
    uint4 l = HXU_r8tos(scratch, scratchsize, ep.getnvalue(), ep.getnffw(),
                        ep.getnftrailing(), ep.getnfforce());
    return HXString(scratch, l);
}

bool HXExpression::isquiet(HXExpression *e)
{
    // A missing expression is never evaluated.
    if (e == nullptr)
        return true;
    // A node's class never changes: the casts run once per node, not on every comparison.
    enum { QC_VALUE = 1, QC_VARREF, QC_OPERATOR, QC_OTHER };
    if (e->quietclass == 0) {
        if (dynamic_cast<HXLiteral *>(e) != nullptr || dynamic_cast<HXConstant *>(e) != nullptr)
            e->quietclass = QC_VALUE;
        else if (dynamic_cast<HXVarref *>(e) != nullptr)
            e->quietclass = QC_VARREF;
        else if (dynamic_cast<HXArithmetic *>(e) != nullptr
                 || dynamic_cast<HXGrouping *>(e) != nullptr)
            e->quietclass = QC_OPERATOR;
        else
            e->quietclass = QC_OTHER;
    }
    switch (e->quietclass) {
    case QC_VALUE:
        return true;
    case QC_VARREF:
        return static_cast<HXVarref *>(e)->getvar() != nullptr;
    case QC_OPERATOR:
        // Arithmetic and parentheses over quiet operands (line i + 1) compute numbers only.
        return isquiet(e->left) && isquiet(e->right);
    default:
        return false;
    }
}

int2 HXExpression::compare(HXExecPoint &a, HXExecPoint &b)
{
    // The right side first: against empty or a word, the left text is never parsed.
    if (isnumeric(b) && isnumeric(a)) {
        real8 x = a.getnvalue();
        real8 y = b.getnvalue();
        // Without a library call: a NaN makes d NaN, so equal is false whatever m is.
        real8 ax = x < 0.0 ? -x : x;
        real8 ay = y < 0.0 ? -y : y;
        real8 m = ax < ay ? ax : ay;
        real8 d = fabs(x - y);
        bool equal = m >= HX_COMPARE_BOUND ? d / m < HX_COMPARE_BOUND : d < HX_COMPARE_BOUND;
        if (equal)
            return 0;
        return x < y ? -1 : 1;
    }
    HXString s1 = a.getsvalue();
    HXString s2 = copytext(b);
    uint4 l1 = s1.getlength();
    uint4 l2 = s2.getlength();
    uint4 n = l1 < l2 ? l1 : l2;
    int r = 0;
    if (n != 0) {
        // memcmp, not strncmp: texts may hold NUL bytes.
        if (a.getcasesensitive())
            r = memcmp(s1.getstring(), s2.getstring(), n);
        else
            r = HXU_strncasecmp(s1.getstring(), s2.getstring(), n);
    }
    if (r != 0)
        return r < 0 ? -1 : 1;
    if (l1 == l2)
        return 0;
    return l1 < l2 ? -1 : 1;
}

bool HXExpression::compare(HXExecPoint &ep, int2 &result)
{
    if (left == nullptr || left->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_COMPARE_BADLEFT, line, pos);
        return false;
    }
    // Against empty (a text alone, never a number) only the left text's length counts:
    // "if it is empty" ends most reading loops.
    if ((ep.getformat() == VF_STRING || ep.getformat() == VF_BOTH) && right != nullptr
        && right->getready() == RK_CONSTANT) {
        const HXConstant *c = static_cast<const HXConstant *>(right);
        if (c->getsvalue().getlength() == 0 && c->getnvalue() == HX_MAXREAL8) {
            result = ep.getsvalue().getlength() == 0 ? 0 : 1;
            return true;
        }
    }
    // The left text may be a view into a variable that the right operand changes.
    if ((ep.getformat() == VF_STRING || ep.getformat() == VF_BOTH) && !isquiet(right)
        && !ep.grabsvalue()) {
        HXeerror->add(EE_COMPARE_BADLEFT, line, pos);
        return false;
    }
    HXExecPoint ep2(ep);
    if (right == nullptr || right->eval(ep2) != ES_NORMAL) {
        HXeerror->add(EE_COMPARE_BADRIGHT, line, pos);
        return false;
    }
    result = compare(ep, ep2);
    return true;
}

// Actual parameters.

HXParameter::HXParameter()
    : line(0), pos(0), exp(nullptr), next(nullptr), buffer(nullptr), buffersize(0),
      nvalue(0.0), value_format(VF_UNDEFINED), lasting(0), whole(0), kept(0)
{
}

HXParameter::HXParameter(const HXString &s)
    : line(0), pos(0), exp(nullptr), svalue(s), next(nullptr), buffer(nullptr),
      buffersize(0), nvalue(0.0), value_format(VF_STRING), lasting(0), whole(0), kept(0)
{
}

HXParameter::~HXParameter()
{
    delete exp;
    delete[] buffer;
}

Parse_stat HXParameter::parse(HXScriptPoint &sp)
{
    line = sp.getline();
    pos = sp.getpos();
    if (sp.parseexp(false, false, &exp) != PS_NORMAL) {
        HXperror->add(PE_PARAMETER_BADEXP, line, pos);
        return PS_ERROR;
    }
    lasting = dynamic_cast<HXLiteral *>(exp) != nullptr
              || dynamic_cast<HXConstant *>(exp) != nullptr;
    HXVarref *ref = dynamic_cast<HXVarref *>(exp);
    whole = ref != nullptr && !ref->haskey();
    return PS_NORMAL;
}

Exec_stat HXParameter::eval(HXExecPoint &ep)
{
    switch (value_format) {
    case VF_STRING:
        ep.setsvalue(svalue);
        break;
    case VF_NUMBER:
        ep.setnvalue(nvalue);
        break;
    case VF_BOTH:
        ep.setboth(svalue, nvalue);
        break;
    default:
        if (exp == nullptr) {
            ep.clear();
            break;
        }
        if (exp->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_PARAMETER_BADEXP, line, pos);
            return ES_ERROR;
        }
        break;
    }
    return ES_NORMAL;
}

void HXParameter::set(HXExecPoint &ep)
{
    kept = 0;
    switch (ep.getformat()) {
    case VF_NUMBER:
        nvalue = ep.getnvalue();
        value_format = VF_NUMBER;
        return;
    case VF_STRING:
    case VF_BOTH:
        break;
    case VF_UNDEFINED:
        svalue.set(nullptr, 0);
        value_format = VF_STRING;
        return;
    default:
        // No array fits in a parameter: eval gets it from the expression again.
        value_format = VF_UNDEFINED;
        return;
    }
    const HXString &s = ep.getsvalue();
    if (ep.usingbuffer()) {
        // ep's buffer is reused by the next value: keep a copy.
        uint4 l = s.getlength();
        if (buffer == nullptr || buffersize < l) {
            delete[] buffer;
            buffer = new char[l];
            buffersize = l;
        }
        if (l != 0)
            memcpy(buffer, s.getstring(), l);
        svalue.set(buffer, l);
    } else
        svalue = s;
    if (ep.getformat() == VF_BOTH) {
        nvalue = ep.getnvalue();
        value_format = VF_BOTH;
    } else
        value_format = VF_STRING;
}

HXVariable *HXParameter::getvar()
{
    return exp != nullptr ? exp->getvar() : nullptr;
}

void HXParameter::sets(const HXString &s)
{
    kept = 0;
    svalue = s;
    value_format = VF_STRING;
}

void HXParameter::setn(real8 n)
{
    kept = 0;
    nvalue = n;
    value_format = VF_NUMBER;
}

void HXParameter::setbuffer(char *b, uint4 length)
{
    if (b != buffer)
        delete[] buffer;
    buffer = b;
    buffersize = length;
    svalue.set(b, length);
    value_format = VF_STRING;
    kept = 1;
}

void HXParameter::clear()
{
    kept = 0;
    value_format = VF_UNDEFINED;
}
