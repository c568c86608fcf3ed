// Commands over whole stacks and their files: save, compact and revert.
#ifndef HX_STACKCOMMANDS_H
#define HX_STACKCOMMANDS_H

#include "script/HXStatement.h"

class HXChunk;
class HXExpression;

// save <stack> [as <file name>]: writes the stack's main stack to its file or another.
// Refused in secure mode; failures of the writing itself come back in the result.
class HXSave : public HXStatement {
    HXChunk *target;
    HXExpression *filename;

public:
    HXSave();
    ~HXSave() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// compact <stack>: drops what no card of the stack uses.
class HXCompact : public HXStatement {
    HXChunk *target;

public:
    HXCompact();
    ~HXCompact() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// revert: drops the front stack's main stack and reads it again from its file.
class HXRevert : public HXStatement {
public:
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
