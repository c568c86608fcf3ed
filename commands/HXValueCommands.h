// The value commands: put, get, set and return.
//
// They move values between expressions, containers, properties and the handler's result.
// Each command owns the expressions, chunk, property node and variable references its
// parse made. Parse failures add one code to the parse-error list; execution failures add
// one code at the command's line and position and answer ES_ERROR.
#ifndef HX_VALUECOMMANDS_H
#define HX_VALUECOMMANDS_H

#include "system/HXDefs.h"
#include "script/HXStatement.h"

class HXExpression;
class HXChunk;
class HXProperty;
class HXVarref;

// put <expression> [(into | onto | after | before) <container>]; no container is the
// message box ("msg").
class HXPut : public HXStatement {
    HXExpression *source;
    HXChunk *dest;          // none: the message box
    uint1 prep;             // Preposition_type: PT_INTO, PT_AFTER or PT_BEFORE

public:
    HXPut();
    ~HXPut() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// get <expression>: the value goes into "it".
class HXGet : public HXStatement {
    HXExpression *source;
    HXVarref *it;

public:
    HXGet();
    ~HXGet() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// set [the] <property> [of <object or chunk>] (to | relative | rel) <expression>.
class HXSet : public HXStatement {
    HXProperty *target;
    HXExpression *value;

public:
    HXSet();
    ~HXSet() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// return <expression> [with ([url] <variable>[<key>] | [cachedurl] <expression>)]: the
// value becomes the result, the part after "with" the URL result, and the handler ends.
class HXReturn : public HXStatement {
    HXExpression *source;
    HXExpression *url;      // the URL result's expression
    HXVarref *var;          // the URL result's variable, emptied after the return

public:
    HXReturn();
    ~HXReturn() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
