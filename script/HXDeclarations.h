// The declarations: global, local and constant.
//
// All their work is done while parsing: they add names to the handler being parsed, or to
// the script when no handler is (the handler-list parser reads script-level declarations
// through the same parse and then deletes the statement). At run time they do nothing.
#ifndef HX_DECLARATIONS_H
#define HX_DECLARATIONS_H

#include "system/HXDefs.h"
#include "script/HXStatement.h"

class HXExecPoint;
class HXScriptPoint;

class HXGlobal : public HXStatement {
public:
    // Names separated by commas; parse errors 147 and 398.
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// local and constant share one parse: names separated by commas, each with an optional
// "= value" (required for a constant); parse errors 56, 57, 217, 218, 219 and 398.
class HXLocaltoken : public HXStatement {
protected:
    uint1 constant;

public:
    HXLocaltoken();
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXLocalVariable : public HXLocaltoken {
public:
    HXLocalVariable() { constant = 0; }
};

class HXLocalConstant : public HXLocaltoken {
public:
    HXLocalConstant() { constant = 1; }
};

#endif
