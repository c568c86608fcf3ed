// The control structures: if, repeat, switch, try, throw, exit, next, pass and break.
//
// Control flow travels as Exec_stat: a nested statement's result other than normal or error
// is returned unchanged until the structure it names (next and exit repeat: the loop; exit
// switch and break: the switch) turns it back into normal. Exit to top travels as the
// HXexitall flag instead, and every statement list stops with normal when it finds it set.
// A structure owns its expressions, its statement lists and its variable references.
#ifndef HX_CONTROLSTRUCTURES_H
#define HX_CONTROLSTRUCTURES_H

#include "system/HXDefs.h"
#include "script/HXStatement.h"

class HXExecPoint;
class HXScriptPoint;
class HXExpression;
class HXVarref;
class HXVariable;

// Codes of the repeat-form table.
enum Repeat_form {
    RF_UNDEFINED,
    RF_EACH,
    RF_FOR,         // a count, or "for each" when a loop variable was given
    RF_FOREVER,
    RF_STEP,
    RF_UNTIL,
    RF_WHILE,
    RF_WITH
};

// Codes of the exit-targets table.
enum Exit_target {
    ET_UNDEFINED,
    ET_ALL,         // "top", and the application names
    ET_REPEAT,
    ET_SWITCH,
    ET_TO
};

class HXIf : public HXStatement {
    HXExpression *cond;
    HXStatement *thenstatements;
    HXStatement *elsestatements;

public:
    HXIf();
    ~HXIf() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXRepeat : public HXStatement {
    uint1 form;             // Repeat_form
    HXExpression *startcond;
    HXExpression *endcond;  // the count, condition, container or end value
    HXVarref *loopvar;      // "for each" and "with" only
    real8 stepval;
    HXExpression *step;
    HXStatement *statements;
    uint1 each;             // File_unit of "for each"

    // One pass of the body and the checks after it: ES_NORMAL to go on, with done set when
    // the loop is over (exit repeat, exit to top); any other result ends exec with it.
    Exec_stat runbody(HXExecPoint &ep, Boolean &done);
    // Stores one cut piece into the loop variable.
    bool setpiece(HXExecPoint &ep, const HXString &piece);
    Exec_stat execcount(HXExecPoint &ep);
    Exec_stat execeach(HXExecPoint &ep);
    Exec_stat execelements(HXExecPoint &ep, HXVariable *array);
    Exec_stat exectokens(HXExecPoint &ep, const HXString &text);
    Exec_stat execwith(HXExecPoint &ep);

public:
    HXRepeat();
    ~HXRepeat() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXSwitch : public HXStatement {
    HXExpression *cond;         // none: every case is a condition
    HXExpression **cases;       // in script order
    HXStatement *statements;    // one list for all cases
    // A switch is as long as the script it is in: its counts are not limited to 16 bits.
    uint4 *caseoffsets;         // index in statements of each case's first statement
    int4 defaultcase;           // index of the default's first statement, or -1
    uint4 ncases;

public:
    HXSwitch();
    ~HXSwitch() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXTry : public HXStatement {
    HXStatement *trystatements;
    HXStatement *catchstatements;
    HXStatement *finallystatements;
    HXVarref *errorvar;         // the catch variable, or none

public:
    HXTry();
    ~HXTry() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXThrow : public HXStatement {
    HXExpression *error;

public:
    HXThrow();
    ~HXThrow() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    // Replaces the execution-error list's text by the thrown value and fails.
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXExit : public HXStatement {
    uint1 target;   // the Exec_stat exec returns: exit repeat, handler, switch or to top

public:
    HXExit();
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXNext : public HXStatement {
public:
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXPass : public HXStatement {
    uint1 all;      // pass to top

public:
    HXPass();
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// Leaves a switch; the base parse only records the position.
class HXBreak : public HXStatement {
public:
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
