// The expression parser: script text into a tree of expression nodes.
//
// Operator precedence without recursion: the tree grows at its right edge. current is the
// last operator inserted (or the first operand while there is none); an operand always
// goes into current's right slot, and an operator climbs from current towards the root to
// the place its rank in the precedence table gives it. Each token is one step of the
// parser, chosen by its class and, for a word of the factor table, by the row's type.
#include <cstddef>
#include <cstring>

#include "foundation/HXDepth.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "script/HXChunk.h"
#include "script/HXConstant.h"
#include "script/HXExpression.h"
#include "script/HXFactory.h"
#include "script/HXFuncref.h"
#include "script/HXHandler.h"
#include "script/HXLiteral.h"
#include "script/HXOperators.h"
#include "script/HXProperty.h"
#include "script/HXScriptPoint.h"
#include "script/HXVarref.h"

namespace {

// The operators' precedence: a higher rank binds tighter, as Factor_rank orders them. An
// operator that groups to the right takes a run of its own rank on its right: 2^3^2 is
// 2^(3^2). The item comma ranks with "&", a sign with "not"; "is" followed by "in" takes
// the comparisons' rank as it reads "in" (HXIs::parse).
struct Precedence {
    Operators op;
    Factor_rank rank;
    bool right;
};

const Precedence precedences[] = {
    // operator             rank            groups right
    {O_GROUPING,            FR_GROUPING,    false},
    {O_OR,                  FR_OR,          false},
    {O_AND,                 FR_AND,         false},
    {O_OR_BITS,             FR_OR_BITS,     false},
    {O_XOR_BITS,            FR_XOR_BITS,    false},
    {O_AND_BITS,            FR_AND_BITS,    false},
    {O_EQUAL,               FR_EQUAL,       false},
    {O_NOT_EQUAL,           FR_EQUAL,       false},
    {O_IS,                  FR_EQUAL,       false},
    {O_LESS_THAN,           FR_COMPARISON,  false},
    {O_LESS_THAN_EQUAL,     FR_COMPARISON,  false},
    {O_GREATER_THAN,        FR_COMPARISON,  false},
    {O_GREATER_THAN_EQUAL,  FR_COMPARISON,  false},
    {O_CONTAINS,            FR_COMPARISON,  false},
    {O_THERE,               FR_COMPARISON,  false},
    {O_CONCAT,              FR_CONCAT,      false},
    {O_CONCAT_SPACE,        FR_CONCAT,      false},
    {O_PLUS,                FR_ADDSUB,      false},
    {O_MINUS,               FR_ADDSUB,      false},
    {O_TIMES,               FR_MULDIV,      false},
    {O_OVER,                FR_MULDIV,      false},
    {O_DIV,                 FR_MULDIV,      false},
    {O_MOD,                 FR_MULDIV,      false},
    {O_POW,                 FR_POW,         true},
    {O_NOT,                 FR_UNARY,       false},
    {O_NOT_BITS,            FR_UNARY,       false},
};

Factor_rank rankof(int2 code)
{
    for (const Precedence &p : precedences)
        if (p.op == code)
            return p.rank;
    return FR_VALUE;
}

bool groupsright(Factor_rank rank)
{
    for (const Precedence &p : precedences)
        if (p.rank == rank)
            return p.right;
    return false;
}

// The operator node of a code, with its rank.
HXExpression *newoperator(int2 code)
{
    HXExpression *node = HXN_new_operator(code);
    node->setrank(rankof(code));
    return node;
}

// A word that names no keyword or function: a variable the handler can see (with an
// optional key), else a literal of the word, or parse error 118 with explicitVariables.
Parse_stat wordoperand(HXScriptPoint &sp, const HXString &word, HXExpression **dest)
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

// What a kept failure is a failure of: parseexp's flags, or a property reference.
uint1 expressionkind(Boolean single, Boolean items)
{
    return (uint1)((single ? 2u : 0u) | (items ? 1u : 0u));
}

uint1 propertykind(Boolean the)
{
    return (uint1)(4u | (the ? 1u : 0u));
}

// One more level of nesting for this expression, or parse error 900.
bool deeper(HXDepth &levels, HXScriptPoint &sp)
{
    if (levels.enter())
        return true;
    HXperror->add(PE_SCRIPT_TOODEEP, sp);
    return false;
}

// What a step of the parser leaves: go on with the next token, the expression ends here
// (PS_NORMAL), or it failed with its error recorded.
enum Step { S_NEXT, S_DONE, S_FAIL };

// One expression being parsed: the tree so far and the state between its tokens.
class Expparser {
    HXScriptPoint &sp;
    const Boolean single;       // ends after one operand (or a grouping) at depth 0
    const Boolean items;        // a comma is the item operator
    HXExpression **result;
    HXExpression *current = nullptr;
    Boolean needfact = true;    // an operand must come next
    Boolean the = false;        // a "the" waits for its word
    uint4 depth = 0;            // open parentheses
    const LT *row = nullptr;    // the factor-table row of the token
    // The expression is a level of its own, and so is every operator and grouping in it:
    // a tree that deep is evaluated and freed through as many nested calls.
    HXDepth levels;

    // The steps of words of the factor table, by their row's type.
    struct Wordstep {
        Token_type type;
        Step (Expparser::*step)();
    };
    static const Wordstep wordsteps[];

    Step fail(Parse_errors code)
    {
        HXperror->add(code, sp);
        return S_FAIL;
    }
    Step ends() const { return single && depth == 0 ? S_DONE : S_NEXT; }
    // Puts an operand into the tree, parsing it first unless it read its own tokens; a
    // pending "the" stays for a number or a literal.
    Step take(HXExpression *operand, bool parsed, bool keepthe);

    Step step(Symbol_type type, bool found);
    Step number();
    Step literal();
    Step separator();
    Step theword();
    Step chunk();
    Step function();
    Step unary();
    Step minus();
    Step binary();
    Step rparen();
    Step property();
    Step thecall();
    Step name();

public:
    Expparser(HXScriptPoint &s, Boolean sg, Boolean it, HXExpression **r)
        : sp(s), single(sg), items(it), result(r)
    {
        *result = nullptr;
    }
    Parse_stat run();
};

const Expparser::Wordstep Expparser::wordsteps[] = {
    {TT_THE, &Expparser::theword},
    {TT_CHUNK, &Expparser::chunk},
    {TT_FUNCTION, &Expparser::function},
    {TT_LPAREN, &Expparser::unary},
    {TT_UNOP, &Expparser::unary},
    {TT_MINUS, &Expparser::minus},
    {TT_BINOP, &Expparser::binary},
    {TT_RPAREN, &Expparser::rparen},
    {TT_PROPERTY, &Expparser::property},
};

Parse_stat Expparser::run()
{
    if (!deeper(levels, sp))
        return PS_ERROR;
    while (true) {
        Symbol_type type;
        Parse_stat stat = sp.next(type);
        if (stat == PS_ERROR)
            return PS_ERROR;
        if (stat != PS_NORMAL) {
            if (needfact) {
                HXperror->add(PE_EXPRESSION_NOOPERAND, sp);
                return PS_ERROR;
            }
            if (depth != 0) {
                HXperror->add(PE_EXPRESSION_NORPAREN, sp);
                return PS_ERROR;
            }
            return PS_NORMAL;
        }
        row = nullptr;
        bool found = sp.lookup(SP_FACTOR, row) == PS_NORMAL;
        if (!needfact) {
            // Only an operator may follow an operand; anything else ends the expression.
            bool op = type == ST_OP || type == ST_MIN || type == ST_RP
                || (type == ST_SEP && items)
                || (type == ST_ID && found && (row->type == TT_UNOP || row->type == TT_BINOP));
            if (!op) {
                if (depth != 0) {
                    HXperror->add(PE_EXPRESSION_BADTOKEN, sp);
                    return PS_ERROR;
                }
                sp.backup();
                return PS_NORMAL;
            }
        }
        switch (step(type, found)) {
        case S_NEXT:
            break;
        case S_DONE:
            return PS_NORMAL;
        case S_FAIL:
            return PS_ERROR;
        }
    }
}

Step Expparser::step(Symbol_type type, bool found)
{
    if (type == ST_NUM)
        return number();
    if (type == ST_LIT)
        return literal();
    if (type == ST_SEP)
        return separator();
    if (found) {
        for (const Wordstep &w : wordsteps)
            if (w.type == row->type)
                return (this->*w.step)();
        // Prepositions, plural chunk words, "finally", tool words.
        sp.backup();
        return fail(PE_EXPRESSION_BADFACTOR);
    }
    if (type != ST_ID)
        return fail(PE_EXPRESSION_BADFACTOR);
    return the ? thecall() : name();
}

Step Expparser::take(HXExpression *operand, bool parsed, bool keepthe)
{
    if (!parsed && operand->parse(sp, the) != PS_NORMAL) {
        delete operand;
        return S_FAIL;
    }
    sp.insertfactor(operand, current, result);
    needfact = false;
    if (!keepthe)
        the = false;
    return ends();
}

Step Expparser::number()
{
    real8 n;
    if (!HXU_stor8(sp.gettoken(), n, false))
        return fail(PE_EXPRESSION_BADWORD);
    return take(new HXConstant(sp.gettoken(), n), false, true);
}

Step Expparser::literal()
{
    return take(new HXLiteral(sp.gettoken()), false, true);
}

Step Expparser::separator()
{
    if (items) {
        if (needfact)
            return fail(PE_EXPRESSION_BADOPERATOR);
        if (!deeper(levels, sp))
            return S_FAIL;
        HXExpression *node = new HXItem;
        node->setrank(rankof(O_CONCAT));
        if (node->parse(sp, the) != PS_NORMAL) {
            delete node;
            return S_FAIL;
        }
        if (sp.insertbinop(node, current, result) != PS_NORMAL)
            return S_FAIL;
        needfact = true;
        return S_NEXT;
    }
    // An empty argument, as in f(,x): the comma is the caller's.
    HXExpression *operand = new HXLiteral(HXString());
    if (operand->parse(sp, the) != PS_NORMAL) {
        delete operand;
        return S_FAIL;
    }
    sp.insertfactor(operand, current, result);
    sp.backup();
    return S_DONE;
}

Step Expparser::theword()
{
    the = true;
    return S_NEXT;
}

Step Expparser::chunk()
{
    sp.backup();
    HXChunk *chunk = new HXChunk(false);
    if (chunk->parse(sp, the) != PS_NORMAL) {
        delete chunk;
        return fail(PE_EXPRESSION_BADCHUNK);
    }
    return take(chunk, true, false);
}

Step Expparser::function()
{
    HXString word = sp.gettoken();
    HXScriptPoint afterword(sp);
    HXExpression *node = HXN_new_function((int2)row->code);
    if (node->parse(sp, the) == PS_NORMAL)
        return take(node, true, false);
    delete node;
    if (the)
        return fail(PE_EXPRESSION_BADFUNCTION);
    // Not a call after all: the word names a variable, or itself.
    sp = afterword;
    HXExpression *operand = nullptr;
    if (wordoperand(sp, word, &operand) != PS_NORMAL) {
        delete operand;
        return S_FAIL;
    }
    return take(operand, false, false);
}

// "(", "not", "bitnot" and "there".
Step Expparser::unary()
{
    if (!deeper(levels, sp))
        return S_FAIL;
    if (row->type == TT_LPAREN)
        depth++;
    HXExpression *node = newoperator((int2)row->code);
    Parse_stat pstat = node->parse(sp, the);
    if (pstat != PS_NORMAL && pstat != PS_COMPLETE) {
        delete node;
        return S_FAIL;
    }
    // Right after an operand ("1 not 2") there is no slot for it: the operand is a leaf,
    // whose right slot the tree would never read.
    if (*result == nullptr)
        *result = node;
    else if (needfact && current->getright() == nullptr) {
        current->setright(node);
        node->setroot(current);
    } else {
        delete node;
        return fail(PE_EXPRESSION_BADUNARY);
    }
    current = node;
    // "there is ..." reads its own operand.
    needfact = pstat != PS_COMPLETE;
    return needfact ? S_NEXT : ends();
}

Step Expparser::minus()
{
    // A sign is unary where no left operand can be: at the start, right after "(", or
    // right after a binary operator.
    if (current != nullptr
        && !(current->getrank() == FR_GROUPING && current->getright() == nullptr)
        && !(current->getleft() != nullptr && current->getright() == nullptr))
        return binary();
    if (!deeper(levels, sp))
        return S_FAIL;
    HXExpression *node = newoperator((int2)row->code);
    if (node->parse(sp, the) != PS_NORMAL) {
        delete node;
        return S_FAIL;
    }
    node->setrank(rankof(O_NOT));
    if (current == nullptr)
        *result = node;
    else {
        current->setright(node);
        node->setroot(current);
    }
    current = node;
    needfact = true;
    return S_NEXT;
}

Step Expparser::binary()
{
    if (needfact)
        return fail(PE_EXPRESSION_BADOPERATOR);
    if (!deeper(levels, sp))
        return S_FAIL;
    HXExpression *node = newoperator((int2)row->code);
    Parse_stat pstat = node->parse(sp, the);
    if (pstat != PS_NORMAL && pstat != PS_COMPLETE) {
        delete node;
        return S_FAIL;
    }
    if (sp.insertbinop(node, current, result) != PS_NORMAL)
        return S_FAIL;
    if (pstat != PS_COMPLETE) {
        needfact = true;
        return S_NEXT;
    }
    // It read its own operand (x is a number): the value on its left is what it tests,
    // and nothing follows on its right.
    node->setright(node->getleft());
    node->setleft(nullptr);
    needfact = false;
    return ends();
}

Step Expparser::rparen()
{
    if (depth == 0) {
        if (needfact)
            return fail(PE_EXPRESSION_NOOPERAND);
        sp.backup();
        return S_DONE;
    }
    if (current == nullptr || current->getright() == nullptr)
        return fail(PE_EXPRESSION_NOOPERAND);
    while (current->getroot() != nullptr && current->getrank() != FR_GROUPING)
        current = current->getroot();
    current->setrank(FR_VALUE);
    depth--;
    if (current->getroot() != nullptr)
        current = current->getroot();
    needfact = false;
    return ends();
}

Step Expparser::property()
{
    HXString word = sp.gettoken();
    HXExpression *operand = sp.tryproperty(the);
    if (operand != nullptr)
        return take(operand, true, false);
    if (HXexplicitvariables)
        return fail(PE_EXPRESSION_BADWORD);
    return take(new HXLiteral(word), false, false);
}

// "the foo": a property of that name, else a call of the user function foo.
Step Expparser::thecall()
{
    HXString word = sp.gettoken();
    HXExpression *operand = sp.tryproperty(the);
    if (operand == nullptr) {
        HXFuncref *call = new HXFuncref(word);
        if (call->parse(sp, the) != PS_NORMAL) {
            delete call;
            return S_FAIL;
        }
        operand = call;
    }
    return take(operand, true, false);
}

// A word of no table: a constant, a variable, a call, or the word itself.
Step Expparser::name()
{
    HXExpression *operand = nullptr;
    if (sp.lookupconstant(&operand) == PS_NORMAL)
        return take(operand, false, false);
    HXString word = sp.gettoken();
    Symbol_type peek = ST_EOL;
    Parse_stat pstat = sp.next(peek);
    if (pstat == PS_ERROR)
        return S_FAIL;
    if (pstat == PS_NORMAL)
        sp.backup();
    else
        peek = ST_EOL;
    HXVarref *ref = nullptr;
    HXHandler *h = sp.gethandler();
    if (peek != ST_LP && h != nullptr && h->findvar(word, &ref) == PS_NORMAL) {
        if (ref->parsearray(sp) != PS_NORMAL) {
            delete ref;
            return S_FAIL;
        }
        return take(ref, false, false);
    }
    if (peek == ST_LB && !HXexplicitvariables) {
        // foo[2] with no foo in sight: a new array local.
        if (h == nullptr || h->newvar(word, HXString(), &ref) != PS_NORMAL)
            return fail(PE_EXPRESSION_BADFACTOR);
        if (ref->parsearray(sp) != PS_NORMAL) {
            delete ref;
            return S_FAIL;
        }
        return take(ref, false, false);
    }
    if (peek == ST_LP) {
        HXFuncref *call = new HXFuncref(word);
        if (call->parse(sp, the) != PS_NORMAL) {
            delete call;
            return S_FAIL;
        }
        return take(call, true, false);
    }
    if (HXexplicitvariables)
        return fail(PE_EXPRESSION_BADWORD);
    // An unquoted word used as a value: a local that starts out holding the word itself,
    // so that a later put can replace it; in text read as a value's words, the word alone.
    if (h == nullptr && sp.getwordsastext())
        return take(new HXLiteral(word), false, false);
    if (h == nullptr || h->newvar(word, word, &ref) != PS_NORMAL)
        return fail(PE_EXPRESSION_BADFACTOR);
    return take(ref, false, false);
}

} // namespace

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
    // A weaker operator climbs to the lowest operator that binds at least as tightly.
    if (rank <= current->getrank())
        while (current->getroot() != nullptr && current->getroot()->getrank() >= rank)
            current = current->getroot();
    if (rank > current->getrank() || (groupsright(rank) && current->getrank() == rank)) {
        // Binds tighter, or groups to the right: takes the operand just read.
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
    current = node;
    return PS_NORMAL;
}

Parse_stat HXScriptPoint::parsekey(HXExpression *&key, Parse_errors badkey, Parse_errors nobracket)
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
    // A failure is kept, to be replayed where the same expression is tried again. One that
    // the nesting limit caused (a level refused on the way) is replayed only as deep: from
    // a shallower level the same text may parse. Its first error line is replayed: the
    // whole list, with the replays inside it, would grow at every level. Under the error
    // lock (a try of a property reference) failures are kept too, without errors: the
    // tries nest as deep as the line.
    const char *start = curptr;
    uint1 kind = expressionkind(single, items);
    uint4 depth = HXDepth::depth();
    if (replayfailure(start, kind, depth)) {
        *result = nullptr;
        return PS_ERROR;
    }
    bool locked = HXerrorlock != 0;
    uint4 refused = HXDepth::refusals();
    uint4 before = HXperror->getsvalue().getlength();
    Parse_stat stat = Expparser(*this, single, items, result).run();
    if (stat == PS_NORMAL)
        return stat;
    bool deep = HXDepth::refusals() != refused;
    const HXString &all = HXperror->getsvalue();
    if (locked) {
        keepfailure(start, kind, HXString(), true, deep, depth);
    } else if (all.getlength() >= before) {
        uint4 skip = before != 0 && all.getlength() > before ? 1 : 0;   // the line feed
        HXString added(all.getstring() + before + skip, all.getlength() - before - skip);
        const char *end = (const char *)memchr(added.getstring(), '\n', added.getlength());
        uint4 first = end != nullptr ? (uint4)(end - added.getstring()) : added.getlength();
        keepfailure(start, kind, HXString(added.getstring(), first), false, deep, depth);
    }
    return stat;
}

HXExpression *HXScriptPoint::tryproperty(Boolean the)
{
    // The try is remade wherever the word is read again (a failed call read again as a
    // variable, a chunk's container read again): a failure is kept like an expression's.
    HXScriptPoint afterword(*this);
    backup();
    const char *start = curptr;
    uint1 kind = propertykind(the);
    uint4 depth = HXDepth::depth();
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    if (replayfailure(start, kind, depth)) {
        *this = afterword;
        return nullptr;
    }
    uint4 refused = HXDepth::refusals();
    HXProperty *prop = new HXProperty;
    if (prop->parse(*this, the) == PS_NORMAL)
        return prop;
    delete prop;
    keepfailure(start, kind, HXString(), true, HXDepth::refusals() != refused, depth);
    *this = afterword;
    return nullptr;
}
