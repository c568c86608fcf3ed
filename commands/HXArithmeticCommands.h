// The arithmetic and array commands: add, subtract, multiply, divide, combine, split,
// union and intersect.
//
// The arithmetic commands change a container in place: a variable (an array variable
// element by element), an element, or any chunk that can be read and set. A failed
// command leaves the container as it was. Each command owns what its parse made.
#ifndef HX_ARITHMETICCOMMANDS_H
#define HX_ARITHMETICCOMMANDS_H

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

class HXChunk;
class HXExpression;
class HXExecPoint;
class HXScriptPoint;
class HXVarref;

// One of the four in-place operations; exactly one of dest and destvar is set.
class HXArithmeticCommand : public HXStatement {
public:
    // The command's parse and execution codes.
    struct Codes {
        Parse_errors pcontainer, poperand, pword;
        Exec_errors earray, econtainer, eoperand, estore, earrayoperand, eoverflow, ezero;
    };

private:
    HXExpression *operand;
    HXChunk *dest;
    HXVarref *destvar;
    Operators op;
    const Codes &codes;

    Parse_stat parsecontainer(HXScriptPoint &sp);
    Parse_stat parseoperand(HXScriptPoint &sp);

protected:
    HXArithmeticCommand(Operators o, const Codes &c);

public:
    ~HXArithmeticCommand() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// add <amount> to <container>
class HXAdd : public HXArithmeticCommand {
public:
    HXAdd();
};

// subtract <amount> from <container>
class HXSubtract : public HXArithmeticCommand {
public:
    HXSubtract();
};

// multiply <container> by <factor>
class HXMultiply : public HXArithmeticCommand {
public:
    HXMultiply();
};

// divide <container> by <divisor>
class HXDivide : public HXArithmeticCommand {
public:
    HXDivide();
};

// combine and split <variable> with|by|using <delimiter> [and <delimiter>]: each
// delimiter must be one character.
class HXArrayOp : public HXStatement {
    HXVarref *destvar;
    HXExpression *element;  // the first delimiter
    HXExpression *key;      // the second delimiter, or none
    Boolean iscombine;

protected:
    explicit HXArrayOp(Boolean combine)
        : destvar(nullptr), element(nullptr), key(nullptr), iscombine(combine) {}

public:
    ~HXArrayOp() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXCombine : public HXArrayOp {
public:
    HXCombine() : HXArrayOp(true) {}
};

class HXSplit : public HXArrayOp {
public:
    HXSplit() : HXArrayOp(false) {}
};

// union and intersect <variable> with|by <variable>: the second stays unchanged.
class HXSetOp : public HXStatement {
    HXVarref *destvar;
    HXVarref *source;
    Boolean isintersect;

protected:
    explicit HXSetOp(Boolean intersect)
        : destvar(nullptr), source(nullptr), isintersect(intersect) {}

public:
    ~HXSetOp() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXArrayUnion : public HXSetOp {
public:
    HXArrayUnion() : HXSetOp(false) {}
};

class HXArrayIntersect : public HXSetOp {
public:
    HXArrayIntersect() : HXSetOp(true) {}
};

#endif
