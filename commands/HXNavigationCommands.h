// The navigation commands: go, push and pop.
//
// go resolves a destination made of a stack part, a background part and a card part, and
// makes it current through the stack's card change, opening the stack in a window mode or
// in the window of another stack. A destination that is not there is no error: the result
// says "No such card" and the command succeeds, so that scripts test the result. Text that
// holds a stack file becomes a stack through the stack-file reader, as any file would.
//
// push and pop keep the engine's list of pushed cards.
#ifndef HX_NAVIGATIONCOMMANDS_H
#define HX_NAVIGATIONCOMMANDS_H

#include "system/HXDefs.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

struct HXCRef;
class HXCard;
class HXChunk;
class HXExpression;
class HXStack;
class HXString;
class HXVarref;

// go [invisible] [to] <destination> [in (the window of <stack> | a new window)] [as <mode>]
class HXGo : public HXStatement {
    HXCRef *stack;              // owned list: the main stack first, then its substack
    HXCRef *background;         // owned
    HXCRef *card;               // owned
    HXExpression *window;       // the stack whose window is taken over
    uint2 mode;                 // Window_mode; WM_STACK_STYLE: the stack's own
    Boolean marked;
    Boolean visible;
    Boolean thiswindow;         // take over the default stack's window

    // Makes a part of a kind (stack, background, card) with a reference kind and an
    // expression; a stack part goes to the head of the stack list. PE_GO_DUPCHUNK when the
    // background or card slot is taken, PE_GO_BADCHUNKTYPE for any other kind.
    Parse_stat addpart(HXScriptPoint &sp, Chunk_term kind, Chunk_term reftype,
                       HXExpression *exp);
    // An expression that is the whole destination (see the source).
    Parse_stat soledestination(HXScriptPoint &sp, bool parts, Chunk_term kind);
    // The "in" clause after the word "in".
    Parse_stat parsein(HXScriptPoint &sp);
    // The mode after "as".
    Parse_stat parsemode(HXScriptPoint &sp);
    // The stack a value names (see the source); none with the result set.
    HXStack *findstack(HXExecPoint &ep, Chunk_term kind, HXCard *&found);
    // Sets "No such card" unless the result says something already.
    static void nosuchcard();

public:
    HXGo();
    ~HXGo() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// push [recent [card] | card | <card reference>]
class HXPush : public HXStatement {
    HXChunk *target;
    Boolean recent;

public:
    HXPush();
    ~HXPush() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// pop card [(into | after | before) <container>]
class HXPop : public HXStatement {
    HXChunk *dest;
    uint1 prep;                 // Preposition_type

public:
    HXPop();
    ~HXPop() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
