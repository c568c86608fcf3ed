// Synthesised input: click, drag and type act as the user on the default stack's window;
// move slides an object along a path; focus gives a control the keyboard focus.
//
// The synthesised events go through the same entry points as real ones, so handlers see
// the ordinary messages. While a command runs it replaces the engine's modifier, button and
// mouse state with its own and restores them afterwards, after an abort as well.
#ifndef HX_INPUTCOMMANDS_H
#define HX_INPUTCOMMANDS_H

#include "script/HXStatement.h"

class HXChunk;
class HXExpression;

// click [with] [button <n>] at <point> [with <modifier keys>]
class HXClickCmd : public HXStatement {
    HXExpression *button;
    HXExpression *location;
    uint2 mstate;
    uint2 which;

public:
    HXClickCmd();
    ~HXClickCmd() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// drag [with] [button <n>] from <point> to <point> [with <modifier keys>]
class HXDrag : public HXStatement {
    HXExpression *button;
    HXExpression *startloc;
    HXExpression *endloc;
    uint2 mstate;
    uint2 which;

public:
    HXDrag();
    ~HXDrag() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// type <text> [with <modifier keys>]
class HXType : public HXStatement {
    HXExpression *source;
    uint2 mstate;

public:
    HXType();
    ~HXType() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// move <object> [from <point>] to|relative <point or points> [in <time> [unit]]
// [without messages|waiting]
class HXMove : public HXStatement {
    HXChunk *object;
    HXExpression *startloc;
    HXExpression *endloc;
    HXExpression *duration;
    Functions units;
    Boolean relative;
    Boolean messages;
    Boolean waiting;

public:
    HXMove();
    ~HXMove() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// focus [on] <control>
class HXFocus : public HXStatement {
    HXChunk *object;

public:
    HXFocus();
    ~HXFocus() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
