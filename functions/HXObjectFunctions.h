// The functions that name objects: me, the target, the menu object and the top stack.
//
// Each answers a property of the object: the text of a field or button that runs the
// handler (me) or received the message (the target written alone), otherwise its name;
// the long name of a stack. Without the object the value is empty.
#ifndef HX_OBJECTFUNCTIONS_H
#define HX_OBJECTFUNCTIONS_H

#include "functions/HXFunction.h"

// "me": nothing may follow, and "the" may not come before it (parse error 241).
class HXMe : public HXFunction {
public:
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// "target" alone reads a field's text; "the target" and "target()" its name.
class HXTarget : public HXFunction {
    uint1 contents;

public:
    HXTarget() : contents(false) {}
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMenuObject : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// "the topStack [of n]": the front stack, or the n-th open stack (parse error 420,
// execution error 597).
class HXTopStack : public HXFunction {
    HXExpression *which;

public:
    HXTopStack() : which(nullptr) {}
    ~HXTopStack() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
