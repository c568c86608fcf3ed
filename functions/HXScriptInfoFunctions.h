// Script information: the words of the language, the globals, the running handler's
// variables and parameters, the result, the front and back scripts, the pending messages,
// the wait depth, the interrupt flag and the script limits.
//
// The handler functions keep the handler they were parsed in (not owned: the handler owns
// them through its statements, so it outlives them); parsed outside any handler they have
// none and answer empty (paramCount 0) without failing.
#ifndef HX_SCRIPTINFOFUNCTIONS_H
#define HX_SCRIPTINFOFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXHandler;
class HXScriptPoint;

// The command words, one per line.
class HXCommandNames : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The function words, synonyms included, one per line.
class HXFunctionNames : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The property words, one per line.
class HXPropertyNames : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The built-in constants, one per line.
class HXConstantNames : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The colour table's names, one per line.
class HXColorNames : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The global variables in use, comma-separated.
class HXGlobals : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// A function that answers about the handler it was parsed in.
class HXHandlerFunction : public HXFunction {
protected:
    HXHandler *handler;

    HXHandlerFunction() : handler(nullptr) {}

public:
    // Records the handler, then the form without parameters.
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
};

// The handler's formals, locals and script locals, one line each.
class HXLocals : public HXHandlerFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The lines of localNames, then a line of the globals the handler declares.
class HXVariables : public HXHandlerFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The number of actual parameters of the running call.
class HXParamCount : public HXHandlerFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The handler's name, then its parameters in double quotes, comma-separated.
class HXParams : public HXHandlerFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// param(n): parameter n of the running call, 0 the handler's name. Parse error 265;
// execution errors 381 (n is not a number) and 380 (no such parameter, with n as token).
class HXParam : public HXFunction {
    HXHandler *handler;
    HXExpression *source;

public:
    HXParam() : handler(nullptr), source(nullptr) {}
    ~HXParam() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// The value of the result variable.
class HXTheResult : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The long ids of the live objects of the front or back scripts, one per line, the one
// inserted last first.
class HXInsertScripts : public HXFunction {
    Boolean front;

protected:
    explicit HXInsertScripts(Boolean f) : front(f) {}

public:
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXFrontScripts : public HXInsertScripts {
public:
    HXFrontScripts() : HXInsertScripts(true) {}
};

class HXBackScripts : public HXInsertScripts {
public:
    HXBackScripts() : HXInsertScripts(false) {}
};

// The messages sent for a later time, "id,time,name,long id" a line.
class HXPendingMessages : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The number of waits in progress.
class HXWaitDepth : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// "true" while the user's interrupt is pending.
class HXInterrupt : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// Always empty.
class HXScriptLimits : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
