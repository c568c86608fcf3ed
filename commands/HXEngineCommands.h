// The script and engine commands: do and debugdo, domenu, edit, choose, wait, reset and
// quit.
//
// They run script text, imitate menu choices, change the tool, wait through the screen,
// reset engine state and end the engine. Each owns the expressions and chunk its parse
// made. Parse failures add one code to the parse-error list; execution failures add one
// code at the command's line and position and answer ES_ERROR.
#ifndef HX_ENGINECOMMANDS_H
#define HX_ENGINECOMMANDS_H

#include "system/HXDefs.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

class HXExpression;
class HXChunk;
class HXHandler;

// do <script> [as <language>]: the text runs as statements of the handler it was parsed
// in, so its variables are that handler's; with a language, the system's scripting bridge
// runs it and reports through the result.
class HXDo : public HXStatement {
    HXHandler *handler;     // where the statement was parsed; not owned
    HXExpression *script;
    HXExpression *language;

public:
    HXDo();
    ~HXDo() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXRegularDo : public HXDo {
public:
    HXRegularDo() = default;
};

// debugdo runs as do: the debugger has no handler context for it to run in.
class HXDebugDo : public HXDo {
public:
    HXDebugDo() = default;
};

// domenu <item>: the script of a standard menu item, run in the context of the running
// object; an item without one leaves "doMenu "<item>" not implemented" in the result.
class HXDoMenu : public HXStatement {
    HXExpression *item;

public:
    HXDoMenu();
    ~HXDoMenu() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// edit [the] <property word> of <object>: asks for the object's script to be edited.
class HXEdit : public HXStatement {
    HXChunk *target;

public:
    HXEdit();
    ~HXEdit() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// choose [the] (<tool word>... | <expression>) [tool].
class HXChoose : public HXStatement {
    uint1 tool;             // Tool; T_UNDEFINED: chosen by the expression's name
    HXExpression *name;

public:
    HXChoose();
    ~HXChoose() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// wait [for | until | while] <expression> [unit] [with messages]; wait [for] messages.
// A time is in ticks unless a unit says otherwise; with messages the screen delivers what
// is sent meanwhile.
class HXWait : public HXStatement {
    uint1 form;             // the repeat-form code of for, until, while; others do not run
    HXExpression *duration;
    Functions units;
    Boolean messages;

public:
    HXWait();
    ~HXWait() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// reset [the] <reset word>.
class HXReset : public HXStatement {
    uint1 which;            // the reset-table code

public:
    HXReset();
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// quit [<exit code>]: asks the default stack ("shutDownRequest"); unless a handler keeps
// the message, sends "shutDown", stores the exit code and ends the engine and every
// running handler.
class HXQuit : public HXStatement {
    HXExpression *code;

public:
    HXQuit();
    ~HXQuit() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
