// Expression nodes: the base of every node of an expression tree, and actual-parameter lists.
//
// A node owns its left and right subtrees; root is the parent while the tree is built and
// after. Unary operators keep their operand in the right slot. The precedence of a node is a
// Factor_rank: plain values are FR_VALUE, operators get theirs from the parser's precedence
// table (HXExpressionParser.cpp).
#ifndef HX_EXPRESSION_H
#define HX_EXPRESSION_H

#include "system/HXDefs.h"
#include "foundation/HXString.h"

class HXExecPoint;
class HXScriptPoint;
class HXVariable;
class HXParameter;

// Operator precedence: a higher rank binds tighter.
enum Factor_rank {
    FR_UNDEFINED,
    FR_GROUPING,    // an open "(" until its ")" is read
    FR_OR,
    FR_AND,
    FR_OR_BITS,
    FR_XOR_BITS,
    FR_AND_BITS,
    FR_EQUAL,       // =, <>, is
    FR_COMPARISON,  // <, <=, >, >=, contains, there, is in
    FR_CONCAT,      // &, &&, the item comma
    FR_ADDSUB,
    FR_MULDIV,
    FR_POW,         // groups to the right
    FR_UNARY,       // not, bitnot, unary minus and plus
    FR_VALUE        // operands, and a grouping after its ")"
};

// The nodes whose number a reader may take without evaluating them (HXV_readynumber).
enum Ready_kind {
    RK_NONE,
    RK_VARIABLE,    // an HXVarref without a key of a global or a script local
    RK_PARAMETER,   // an HXVarref without a key of a handler's parameter
    RK_LOCAL,       // an HXVarref without a key of a handler's local
    RK_CONSTANT     // an HXConstant
};

class HXExpression {
protected:
    uint2 line;
    uint2 pos;
    uint1 rank;
    uint1 ready = RK_NONE;  // Ready_kind, set by the node's constructor
    uint1 quietclass = 0;   // what isquiet found this node to be, once (0: not looked yet)
    HXExpression *root;
    HXExpression *left;
    HXExpression *right;

public:
    HXExpression();
    virtual ~HXExpression();
    HXExpression(const HXExpression &) = delete;
    HXExpression &operator=(const HXExpression &) = delete;

    // Base: records the position and succeeds.
    virtual Parse_stat parse(HXScriptPoint &sp, Boolean the);
    // Leaves the value in ep; returns ES_ERROR after adding an execution error (the base
    // adds none).
    virtual Exec_stat eval(HXExecPoint &ep);
    // The variable a variable reference names; none for every other node.
    virtual HXVariable *getvar();

    void initpoint(HXScriptPoint &sp);
    uint2 getline() const { return line; }
    uint2 getpos() const { return pos; }

    // Argument lists of built-in functions; each starts with initpoint. A failure adds a
    // parse error, except that a wrong count (getNparams) returns PS_ERROR for the caller
    // to report. Whatever fails leaves nothing to free: the expressions read are deleted.
    static const uint2 MAX_EXP = 6;
    Parse_stat getexps(HXScriptPoint &sp, HXExpression *earray[], uint2 &ecount);
    static void freeexps(HXExpression *earray[], uint2 ecount);
    Parse_stat get0params(HXScriptPoint &sp);
    Parse_stat get0or1param(HXScriptPoint &sp, HXExpression **exp, Boolean the);
    Parse_stat get1param(HXScriptPoint &sp, HXExpression **exp, Boolean the);
    Parse_stat get1or2params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2,
                             Boolean the);
    Parse_stat get2params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2);
    Parse_stat get2or3params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2,
                             HXExpression **e3);
    Parse_stat get3params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2,
                          HXExpression **e3);
    Parse_stat get4or5params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2,
                             HXExpression **e3, HXExpression **e4, HXExpression **e5);
    Parse_stat get6params(HXScriptPoint &sp, HXExpression **e1, HXExpression **e2,
                          HXExpression **e3, HXExpression **e4, HXExpression **e5,
                          HXExpression **e6);
    // "(" parameters separated by commas ")": a user call's actual parameters, linked into
    // *list as they are read, so that the caller frees them after a failure too.
    Parse_stat getparams(HXScriptPoint &sp, HXParameter **list);

    // Orders left against right (negative, 0 or positive): numbers with a relative tolerance
    // when both sides are numeric, else text by ep's caseSensitive. Leaves the left value in
    // ep. Returns false after adding execution error 198 or 199.
    [[nodiscard]] bool compare(HXExecPoint &ep, int2 &result);
    // The order of two values already evaluated (a into ep, b into a copy of it).
    static int2 compare(HXExecPoint &a, HXExecPoint &b);

    // The text of a value evaluated into a copy of an execution point, without giving the
    // copy a buffer: a number-only value is formatted into one shared scratch buffer, so
    // the text lives only until the next call.
    static HXString copytext(HXExecPoint &ep);
    // Whether evaluating e leaves alone every text that a value already held may view:
    // literals, constants and variable references without a key.
    static bool isquiet(HXExpression *e);

    HXExpression *getroot() const { return root; }
    void setroot(HXExpression *e) { root = e; }
    HXExpression *getleft() const { return left; }
    void setleft(HXExpression *e) { left = e; }
    HXExpression *getright() const { return right; }
    void setright(HXExpression *e) { right = e; }
    Factor_rank getrank() const { return (Factor_rank)rank; }
    Ready_kind getready() const { return (Ready_kind)ready; }
    void setrank(Factor_rank r) { rank = r; }
};

// One actual parameter of a call: an expression to evaluate, or a value stored by the
// caller. The list's owner walks and deletes it; deleting a node frees its expression and
// its buffer only.
class HXParameter {
    uint2 line;
    uint2 pos;
    HXExpression *exp;
    HXString svalue;
    HXParameter *next;
    char *buffer;           // owned (new[]): a copy of a string value
    uint4 buffersize;
    real8 nvalue;
    uint1 value_format;     // 0 use the expression, 1 string, 2 number, 3 both
    uint1 lasting;          // the expression is a literal or constant of the script
    uint1 whole;            // the expression names a whole variable
    uint1 kept;             // the value is buffer, handed over by setbuffer; every other
                            // setter clears it

public:
    HXParameter();
    explicit HXParameter(const HXString &s);
    ~HXParameter();
    HXParameter(const HXParameter &) = delete;
    HXParameter &operator=(const HXParameter &) = delete;

    // One expression, with commas ending it; failure adds parse error 264.
    Parse_stat parse(HXScriptPoint &sp);
    // The stored value, or the expression's (failure: execution error 379).
    Exec_stat eval(HXExecPoint &ep);
    // Stores ep's value; text in ep's own buffer is copied, any other text is viewed.
    void set(HXExecPoint &ep);
    HXVariable *getvar();
    // Whether the value is text of the script, which lasts at least as long as the call it
    // is passed to, and evaluating it can neither fail nor change anything.
    bool islasting() const { return lasting && value_format == 0; }
    // Whether the caller leaves the value to be read when the parameter is bound: a
    // literal, or a whole variable, whose value is read then and not copied before.
    bool isdeferred() const { return (lasting || whole) && value_format == 0; }
    // Whether the value's text lasts, unchanged, at least as long as the call it is passed
    // to: text of the script, or a buffer handed over by setbuffer. Only queued messages
    // hand one over, and their parameters live until the whole delivery ends, so the
    // handler's variable may view it instead of copying what a socket read.
    bool outlives() const { return islasting() || kept != 0; }
    void sets(const HXString &s);
    void setn(real8 n);
    // Takes ownership of b (new[], length bytes) and views it; frees the old buffer. The
    // bytes must stay as they are while any handler the parameter is passed to runs: its
    // variable views them (outlives).
    void setbuffer(char *b, uint4 length);
    void clear();
    HXParameter *getnext() const { return next; }
    void setnext(HXParameter *n) { next = n; }
    uint2 getline() const { return line; }
    uint2 getpos() const { return pos; }
    HXExpression *getexp() const { return exp; }
};

#endif
