// Expression nodes, actual parameters, and the comparison the relational operators share.
//
// Evaluation passes values as views wherever it can: a node that needs two values at once
// keeps the left one in the caller's execution point and evaluates the right one into a
// copy, which owns no buffer. Nothing here converts between text and number unless the
// value at hand has only the other form.
#include "script/HXExpression.h"

#include <cmath>
#include <vector>

#include "foundation/HXDepth.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXChunk.h"
#include "script/HXConstant.h"
#include "script/HXFactory.h"
#include "script/HXFuncref.h"
#include "script/HXHandler.h"
#include "script/HXLiteral.h"
#include "script/HXOperators.h"
#include "script/HXProperty.h"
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
        uint2 code = 0;
        if (ecount == MAX_EXP || stat != PS_NORMAL)
            code = PE_FUNCTION_NORPAREN;
        else if (type != ST_SEP)
            code = PE_FUNCTION_BADSEPARATOR;
        if (code != 0) {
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
    if (e == nullptr || dynamic_cast<HXLiteral *>(e) != nullptr
        || dynamic_cast<HXConstant *>(e) != nullptr)
        return true;
    HXVarref *ref = dynamic_cast<HXVarref *>(e);
    if (ref != nullptr)
        return ref->getvar() != nullptr;
    // Arithmetic and parentheses over quiet operands (line i + 1) compute numbers only.
    if (dynamic_cast<HXArithmetic *>(e) != nullptr || dynamic_cast<HXGrouping *>(e) != nullptr)
        return isquiet(e->left) && isquiet(e->right);
    return false;
}

int2 HXExpression::compare(HXExecPoint &a, HXExecPoint &b)
{
    if (isnumeric(a) && isnumeric(b)) {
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
      nvalue(0.0), value_format(VF_UNDEFINED)
{
}

HXParameter::HXParameter(const HXString &s)
    : line(0), pos(0), exp(nullptr), svalue(s), next(nullptr), buffer(nullptr),
      buffersize(0), nvalue(0.0), value_format(VF_STRING)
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
    svalue = s;
    value_format = VF_STRING;
}

void HXParameter::setn(real8 n)
{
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
}

void HXParameter::clear()
{
    value_format = VF_UNDEFINED;
}

// The expression parser.
//
// Operator precedence without recursion: the tree grows at its right edge. current is the
// last operator inserted (or the first operand while there is none); an operand always
// goes into current's right slot, and an operator climbs from current towards the root to
// the place its precedence gives it.

void HXScriptPoint::insertfactor(HXExpression *node, HXExpression *&current,
                                 HXExpression **top)
{
    if (current == nullptr) {
        current = node;
        *top = node;
    } else {
        current->setright(node);
        node->setroot(current);
    }
}

Parse_stat HXScriptPoint::insertbinop(HXExpression *node, HXExpression *&current,
                                      HXExpression **top)
{
    if (current == nullptr) {
        delete node;
        HXperror->add(PE_EXPRESSION_NOLEFT, *this);
        return PS_ERROR;
    }
    Factor_rank rank = node->getrank();
    if (rank > current->getrank()) {
        // Binds tighter: takes the operand just read.
        HXExpression *operand = current->getright();
        node->setleft(operand);
        if (operand != nullptr)
            operand->setroot(node);
        current->setright(node);
        node->setroot(current);
    } else {
        while (current->getroot() != nullptr && current->getroot()->getrank() >= rank)
            current = current->getroot();
        if (rank == FR_POW && current->getrank() == FR_POW) {
            // ^ groups to the right: 2^3^2 is 2^(3^2).
            HXExpression *operand = current->getright();
            node->setleft(operand);
            if (operand != nullptr)
                operand->setroot(node);
            current->setright(node);
            node->setroot(current);
        } else {
            HXExpression *above = current->getroot();
            node->setroot(above);
            if (above != nullptr)
                above->setright(node);
            else
                *top = node;
            node->setleft(current);
            current->setroot(node);
        }
    }
    current = node;
    return PS_NORMAL;
}

// A word that names no keyword or function: a variable the handler can see (with an
// optional key), else a literal of the word, or parse error 118 with explicitVariables.
static Parse_stat wordoperand(HXScriptPoint &sp, const HXString &word, HXExpression **dest)
{
    HXVarref *ref = nullptr;
    HXHandler *h = sp.gethandler();
    if (h != nullptr && h->findvar(word, &ref) == PS_NORMAL) {
        *dest = ref;
        return ref->parsearray(sp);
    }
    if (HXexplicitvariables) {
        HXperror->add(PE_EXPRESSION_BADWORD, sp);
        return PS_ERROR;
    }
    *dest = new HXLiteral(word);
    return PS_NORMAL;
}

// Tries the word just read as a property reference, recording no parse error: *dest is
// the reference, or none with sp just after the word again.
static void tryproperty(HXScriptPoint &sp, Boolean the, HXExpression **dest)
{
    HXScriptPoint afterword(sp);
    sp.backup();
    HXProperty *prop = new HXProperty;
    HXerrorlock++;
    Parse_stat stat = prop->parse(sp, the);
    HXerrorlock--;
    if (stat == PS_NORMAL) {
        *dest = prop;
        return;
    }
    delete prop;
    sp = afterword;
    *dest = nullptr;
}

// One more level of nesting for this expression, or parse error 900.
static bool deeper(HXDepth &levels, HXScriptPoint &sp)
{
    if (levels.enter())
        return true;
    HXperror->add(PE_SCRIPT_TOODEEP, sp);
    return false;
}

Parse_stat HXScriptPoint::parsekey(HXExpression *&key, uint2 badkey, uint2 nobracket)
{
    Symbol_type type;
    Parse_stat stat = next(type);
    if (stat == PS_ERROR)
        return PS_ERROR;
    if (stat != PS_NORMAL)
        return PS_NORMAL;
    if (type != ST_LB) {
        backup();
        return PS_NORMAL;
    }
    delete key;
    key = nullptr;
    if (parseexp(false, true, &key) != PS_NORMAL) {
        HXperror->add(badkey, *this);
        return PS_ERROR;
    }
    if (next(type) != PS_NORMAL || type != ST_RB) {
        HXperror->add(nobracket, *this);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Parse_stat HXScriptPoint::parseexp(Boolean single, Boolean items, HXExpression **result)
{
    Boolean needfact = true;
    Boolean the = false;
    uint4 depth = 0;
    HXExpression *current = nullptr;
    Symbol_type type;
    *result = nullptr;
    // The expression is a level of its own, and so is every operator and grouping in it:
    // a tree that deep is evaluated and freed through as many nested calls.
    HXDepth levels;
    if (!deeper(levels, *this))
        return PS_ERROR;

    while (true) {
        Parse_stat stat = next(type);
        if (stat == PS_ERROR)
            return PS_ERROR;
        if (stat != PS_NORMAL) {
            if (needfact) {
                HXperror->add(PE_EXPRESSION_NOOPERAND, *this);
                return PS_ERROR;
            }
            if (depth != 0) {
                HXperror->add(PE_EXPRESSION_NORPAREN, *this);
                return PS_ERROR;
            }
            return PS_NORMAL;
        }

        const LT *row = nullptr;
        bool found = lookup(SP_FACTOR, row) == PS_NORMAL;
        if (!needfact) {
            // Only an operator may follow an operand; anything else ends the expression.
            bool op = type == ST_OP || type == ST_MIN || type == ST_RP
                || (type == ST_SEP && items)
                || (type == ST_ID && found && (row->type == TT_UNOP || row->type == TT_BINOP));
            if (!op) {
                if (depth != 0) {
                    HXperror->add(PE_EXPRESSION_BADTOKEN, *this);
                    return PS_ERROR;
                }
                backup();
                return PS_NORMAL;
            }
        }

        // The operand this token makes, inserted at the end of the step. parsed: it has
        // read its own tokens already; keepthe: a pending "the" still waits for its word.
        HXExpression *operand = nullptr;
        bool parsed = false;
        bool keepthe = false;
        if (type == ST_NUM) {
            real8 n;
            if (!HXU_stor8(token, n, false)) {
                HXperror->add(PE_EXPRESSION_BADWORD, *this);
                return PS_ERROR;
            }
            operand = new HXConstant(token, n);
            keepthe = true;
        } else if (type == ST_LIT) {
            operand = new HXLiteral(token);
            keepthe = true;
        } else if (type == ST_SEP) {
            if (items) {
                if (needfact) {
                    HXperror->add(PE_EXPRESSION_BADOPERATOR, *this);
                    return PS_ERROR;
                }
                if (!deeper(levels, *this))
                    return PS_ERROR;
                HXExpression *node = new HXItem;
                if (node->parse(*this, the) != PS_NORMAL) {
                    delete node;
                    return PS_ERROR;
                }
                if (insertbinop(node, current, result) != PS_NORMAL)
                    return PS_ERROR;
                needfact = true;
                continue;
            }
            // An empty argument, as in f(,x): the comma is the caller's.
            operand = new HXLiteral(HXString());
            if (operand->parse(*this, the) != PS_NORMAL) {
                delete operand;
                return PS_ERROR;
            }
            insertfactor(operand, current, result);
            backup();
            return PS_NORMAL;
        } else if (found) {
            switch (row->type) {
            case TT_THE:
                the = true;
                continue;
            case TT_CHUNK: {
                backup();
                HXChunk *chunk = new HXChunk(false);
                if (chunk->parse(*this, the) != PS_NORMAL) {
                    delete chunk;
                    HXperror->add(PE_EXPRESSION_BADCHUNK, *this);
                    return PS_ERROR;
                }
                operand = chunk;
                parsed = true;
                break;
            }
            case TT_FUNCTION: {
                HXString word = token;
                HXScriptPoint afterword(*this);
                HXExpression *node = HXN_new_function((int2)row->code);
                if (node->parse(*this, the) == PS_NORMAL) {
                    operand = node;
                    parsed = true;
                    break;
                }
                delete node;
                if (the) {
                    HXperror->add(PE_EXPRESSION_BADFUNCTION, *this);
                    return PS_ERROR;
                }
                // Not a call after all: the word names a variable, or itself.
                *this = afterword;
                if (wordoperand(*this, word, &operand) != PS_NORMAL) {
                    delete operand;
                    return PS_ERROR;
                }
                break;
            }
            case TT_LPAREN:
            case TT_UNOP: {
                if (!deeper(levels, *this))
                    return PS_ERROR;
                if (row->type == TT_LPAREN)
                    depth++;
                HXExpression *node = HXN_new_operator((int2)row->code);
                Parse_stat pstat = node->parse(*this, the);
                if (pstat != PS_NORMAL && pstat != PS_COMPLETE) {
                    delete node;
                    return PS_ERROR;
                }
                // Right after an operand ("1 not 2") there is no slot for it: the operand
                // is a leaf, whose right slot the tree would never read.
                if (*result == nullptr)
                    *result = node;
                else if (needfact && current->getright() == nullptr) {
                    current->setright(node);
                    node->setroot(current);
                } else {
                    delete node;
                    HXperror->add(PE_EXPRESSION_BADUNARY, *this);
                    return PS_ERROR;
                }
                current = node;
                // "there is ..." reads its own operand.
                needfact = pstat != PS_COMPLETE;
                if (!needfact && single && depth == 0)
                    return PS_NORMAL;
                continue;
            }
            case TT_MINUS:
                // A sign is unary where no left operand can be: at the start, right after
                // "(", or right after a binary operator.
                if (current == nullptr
                    || (current->getrank() == FR_GROUPING && current->getright() == nullptr)
                    || (current->getleft() != nullptr && current->getright() == nullptr)) {
                    if (!deeper(levels, *this))
                        return PS_ERROR;
                    HXExpression *node = HXN_new_operator((int2)row->code);
                    if (node->parse(*this, the) != PS_NORMAL) {
                        delete node;
                        return PS_ERROR;
                    }
                    node->setrank(FR_UNARY);
                    if (current == nullptr)
                        *result = node;
                    else {
                        current->setright(node);
                        node->setroot(current);
                    }
                    current = node;
                    needfact = true;
                    continue;
                }
                // a binary + or -
                [[fallthrough]];
            case TT_BINOP: {
                if (needfact) {
                    HXperror->add(PE_EXPRESSION_BADOPERATOR, *this);
                    return PS_ERROR;
                }
                if (!deeper(levels, *this))
                    return PS_ERROR;
                HXExpression *node = HXN_new_operator((int2)row->code);
                Parse_stat pstat = node->parse(*this, the);
                if (pstat != PS_NORMAL && pstat != PS_COMPLETE) {
                    delete node;
                    return PS_ERROR;
                }
                if (insertbinop(node, current, result) != PS_NORMAL)
                    return PS_ERROR;
                if (pstat == PS_COMPLETE) {
                    // It read its own operand (x is a number): the value on its left is
                    // what it tests, and nothing follows on its right.
                    node->setright(node->getleft());
                    node->setleft(nullptr);
                    needfact = false;
                    if (single && depth == 0)
                        return PS_NORMAL;
                } else
                    needfact = true;
                continue;
            }
            case TT_RPAREN:
                if (depth == 0) {
                    if (needfact) {
                        HXperror->add(PE_EXPRESSION_NOOPERAND, *this);
                        return PS_ERROR;
                    }
                    backup();
                    return PS_NORMAL;
                }
                if (current == nullptr || current->getright() == nullptr) {
                    HXperror->add(PE_EXPRESSION_NOOPERAND, *this);
                    return PS_ERROR;
                }
                while (current->getroot() != nullptr && current->getrank() != FR_GROUPING)
                    current = current->getroot();
                current->setrank(FR_VALUE);
                depth--;
                if (current->getroot() != nullptr)
                    current = current->getroot();
                needfact = false;
                if (single && depth == 0)
                    return PS_NORMAL;
                continue;
            case TT_PROPERTY: {
                HXString word = token;
                tryproperty(*this, the, &operand);
                if (operand != nullptr) {
                    parsed = true;
                    break;
                }
                if (HXexplicitvariables) {
                    HXperror->add(PE_EXPRESSION_BADWORD, *this);
                    return PS_ERROR;
                }
                operand = new HXLiteral(word);
                break;
            }
            default:
                // Prepositions, plural chunk words, "finally", tool words.
                backup();
                HXperror->add(PE_EXPRESSION_BADFACTOR, *this);
                return PS_ERROR;
            }
        } else if (type != ST_ID) {
            HXperror->add(PE_EXPRESSION_BADFACTOR, *this);
            return PS_ERROR;
        } else if (the) {
            // "the foo": a property of that name, else a call of the user function foo.
            HXString word = token;
            tryproperty(*this, the, &operand);
            if (operand == nullptr) {
                HXFuncref *call = new HXFuncref(word);
                if (call->parse(*this, the) != PS_NORMAL) {
                    delete call;
                    return PS_ERROR;
                }
                operand = call;
            }
            parsed = true;
        } else if (lookupconstant(&operand) != PS_NORMAL) {
            HXString word = token;
            Symbol_type peek = ST_EOL;
            Parse_stat pstat = next(peek);
            if (pstat == PS_ERROR)
                return PS_ERROR;
            if (pstat == PS_NORMAL)
                backup();
            else
                peek = ST_EOL;
            HXVarref *ref = nullptr;
            HXHandler *h = curhandler;
            if (peek != ST_LP && h != nullptr && h->findvar(word, &ref) == PS_NORMAL) {
                if (ref->parsearray(*this) != PS_NORMAL) {
                    delete ref;
                    return PS_ERROR;
                }
                operand = ref;
            } else if (peek == ST_LB && !HXexplicitvariables) {
                // foo[2] with no foo in sight: a new array local.
                if (h == nullptr || h->newvar(word, HXString(), &ref) != PS_NORMAL) {
                    HXperror->add(PE_EXPRESSION_BADFACTOR, *this);
                    return PS_ERROR;
                }
                if (ref->parsearray(*this) != PS_NORMAL) {
                    delete ref;
                    return PS_ERROR;
                }
                operand = ref;
            } else if (peek == ST_LP) {
                HXFuncref *call = new HXFuncref(word);
                if (call->parse(*this, the) != PS_NORMAL) {
                    delete call;
                    return PS_ERROR;
                }
                operand = call;
                parsed = true;
            } else if (HXexplicitvariables) {
                HXperror->add(PE_EXPRESSION_BADWORD, *this);
                return PS_ERROR;
            } else if (h == nullptr) {
                HXperror->add(PE_EXPRESSION_BADFACTOR, *this);
                return PS_ERROR;
            } else {
                // An unquoted word used as a value: a local that starts out holding the
                // word itself, so that a later put can replace it.
                if (h->newvar(word, word, &ref) != PS_NORMAL) {
                    HXperror->add(PE_EXPRESSION_BADFACTOR, *this);
                    return PS_ERROR;
                }
                operand = ref;
            }
        }

        if (!parsed && operand->parse(*this, the) != PS_NORMAL) {
            delete operand;
            return PS_ERROR;
        }
        insertfactor(operand, current, result);
        needfact = false;
        if (!keepthe)
            the = false;
        if (single && depth == 0)
            return PS_NORMAL;
    }
}
