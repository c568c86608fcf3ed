// The commands that make and remove things: create (stacks, cards, backgrounds, groups,
// controls from their templates, folders and aliases), clone, delete (text chunks,
// objects, the selection, variables, files, folders and URLs), and define and undefine,
// which are accepted and change nothing.
//
// Each command owns the chunks and expressions its parse made. Execution failures add one
// code at the command's line and position, after the code of the chunk that failed, and
// answer ES_ERROR; what the file system refuses is said in the result.
#ifndef HX_OBJECTCOMMANDS_H
#define HX_OBJECTCOMMANDS_H

#include "system/HXDefs.h"
#include "script/HXStatement.h"

class HXChunk;
class HXExpression;
class HXObject;
class HXVarref;

// create [invisible] <kind> [<name>] [in <group>] | create stack [<name>] [with <group or
// stack>] | create alias <path> to [file] <target> | create folder <path>
class HXCreate : public HXStatement {
    uint1 kind;                 // Chunk_term; undefined until parse sets it
    HXExpression *newname;      // the name, or the path of a folder or alias
    HXExpression *target;       // an alias's target
    HXChunk *container;         // the "in" group, or the "with" group or stack
    HXVarref *it;
    Boolean directory;
    Boolean visible;
    Boolean alias;

    // The new stack, opened; none after error 131.
    HXObject *createstack(HXExecPoint &ep);
    // The new control (background, group, or control of a kind), none after an error.
    HXObject *createcontrol(HXExecPoint &ep);
    Exec_stat createpath(HXExecPoint &ep);

public:
    HXCreate();
    ~HXCreate() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// clone <object> [as <name>]: the copy's long id goes into "it".
class HXClone : public HXStatement {
    HXChunk *source;
    HXExpression *newname;
    HXVarref *it;

public:
    HXClone();
    ~HXClone() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// delete <chunk> {and <chunk>} | delete variable <name>[<key>] | delete file <path> |
// delete folder <path> | delete url <url>: without a chunk the selected objects go.
class HXDelete : public HXStatement {
    HXChunk *targets;           // owned, linked through their next-target link
    HXExpression *file;         // the path or URL
    HXVarref *var;
    Boolean directory;
    Boolean url;

    Exec_stat deletefile(HXExecPoint &ep);
    Exec_stat deleteurl(HXExecPoint &ep);

public:
    HXDelete();
    ~HXDelete() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// define <word> [of | on] <object>, and undefine: parsed, and nothing happens.
class HXCustomProp : public HXStatement {
    HXChunk *target;

public:
    HXCustomProp() : target(nullptr) {}
    ~HXCustomProp() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXDefine : public HXCustomProp {};

class HXUndefine : public HXCustomProp {};

#endif
