// The operators of the script language, one expression node class each.
//
// A binary operator holds its operands in the left and right slots; a unary one (and "+"
// or "-" without a left operand) only in the right slot. Each constructor sets the node's
// precedence. Logical results are the shared texts "true" and "false"; a value is true
// only when its text is "true" in any case. Only "is" and "there" read tokens of their own.
#ifndef HX_OPERATORS_H
#define HX_OPERATORS_H

#include "system/HXDefs.h"
#include "script/HXEnums.h"
#include "script/HXExpression.h"

class HXChunk;

// The forms of "is".
enum Is_type {
    IS_UNDEFINED,
    IS_AMONG,           // is among the items of
    IS_NOT_AMONG,
    IS_IS,              // is
    IS_IN,              // is in, is among the chars of
    IS_NOT,             // is not
    IS_NOT_IN,
    IS_WITHIN,          // a point within a rectangle
    IS_NOT_WITHIN
};

// What "is a" tests: the codes of the is-a types table.
enum Is_validation {
    IV_UNDEFINED,       // "a", "an": no test
    IV_AMONG,           // "among"
    IV_COLOR,
    IV_DATE,
    IV_INTEGER,
    IV_LOGICAL,         // "boolean", "logical"
    IV_NUMBER,
    IV_POINT,
    IV_RECT             // "rect", "rectangle"
};

// What "there is a" looks for: the codes of the there-is kinds table.
enum There_mode {
    TM_UNDEFINED,       // an object
    TM_DIRECTORY,       // "directory", "folder"
    TM_FILE,
    TM_PROCESS,
    TM_URL
};

// Operators of the arithmetic family share one evaluation, compiled once for each; the
// table of their codes is in HXOperators.cpp.
class HXArithmetic : public HXExpression {
protected:
    // The evaluation of operator O: each operator's own eval, with its codes and its case
    // fixed when it is compiled.
    template <Operators O> Exec_stat evalop(HXExecPoint &ep);
};

class HXGrouping : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXNot : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXNotBits : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXPow : public HXArithmetic {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXTimes : public HXArithmetic {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXOver : public HXArithmetic {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXDiv : public HXArithmetic {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMod : public HXArithmetic {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXPlus : public HXArithmetic {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMinus : public HXArithmetic {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXConcat : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXConcatSpace : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The comma of an item list: the operands joined by a comma.
class HXItem : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXContains : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXLessThan : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXLessThanEqual : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXGreaterThan : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXGreaterThanEqual : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXEqual : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXNotEqual : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// "is", "is not", "is in", "is among", "is within", "is a".
class HXIs : public HXExpression {
    uint1 form;         // Is_type
    uint1 valid;        // Is_validation
    uint1 delimiter;    // Chunk_term of "is among"

public:
    HXIs() : form(IS_IS), valid(IV_UNDEFINED), delimiter(CT_UNDEFINED) {}
    // Reads the words after "is"; PS_COMPLETE for "is a <type>", whose operand is then
    // the value on its left, moved to the right slot by the parser.
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXAndBits : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXOrBits : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXXorBits : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXAnd : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXOr : public HXExpression {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// "there is [not] a ...": an object, a file, a folder or a process.
class HXThere : public HXExpression {
    uint1 form;         // IS_IS or IS_NOT
    HXChunk *object;    // owned; none unless an object is looked for
    uint1 mode;         // There_mode

public:
    HXThere() : form(IS_IS), object(nullptr), mode(TM_UNDEFINED) {}
    ~HXThere() override;
    // Reads its whole operand: PS_COMPLETE, with the name expression (or a placeholder
    // when an object is looked for) in the right slot.
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
