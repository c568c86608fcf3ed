// The editing commands that act as the user does with the menus and the pointer tool:
// copy, cut, paste, select, undo, redo, group, ungroup, place, remove, the enable,
// disable, hilite and unhilite family, and grab.
//
// Each command owns what its parse made. A failure adds its code to the execution-error
// list and answers ES_ERROR; what the user could not have done either (nothing to paste)
// only sets the result.
#ifndef HX_EDITINGCOMMANDS_H
#define HX_EDITINGCOMMANDS_H

#include "system/HXDefs.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

class HXChunk;
class HXVarref;

// paste: the internal clipboard's content goes back onto the default stack; the long id
// of the last object pasted goes into "it".
class HXPasteCmd : public HXStatement {
    HXVarref *it;

public:
    HXPasteCmd();
    ~HXPasteCmd() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// copy [<chunk> {and <chunk>}] [to <card, group or stack>]: to the internal clipboard, or
// straight onto the destination with each copy's long id in "it".
class HXCopyCmd : public HXStatement {
    HXChunk *targets;
    HXChunk *dest;
    HXVarref *it;

    Exec_stat copyto(HXExecPoint &ep);

public:
    HXCopyCmd();
    ~HXCopyCmd() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// cut [<chunk> {and <chunk>}]
class HXCutCmd : public HXStatement {
    HXChunk *targets;

public:
    HXCutCmd() : targets(nullptr) {}
    ~HXCutCmd() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// select [the] (empty | [text] | <preposition> [text]) [of] <chunk> {and <chunk>}
class HXSelect : public HXStatement {
    Preposition_type where;
    Boolean text;
    HXChunk *targets;

public:
    HXSelect() : where(PT_AT), text(false), targets(nullptr) {}
    ~HXSelect() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// undo: the last editing action is reversed (again, it is redone).
class HXUndoCmd : public HXStatement {
public:
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// redo: accepted; undoing the undo is what redoes.
class HXRedo : public HXStatement {
public:
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// group [<chunk> {and <chunk>}]: the controls named, or else the selected ones.
class HXMakeGroup : public HXStatement {
    HXChunk *targets;

public:
    HXMakeGroup() : targets(nullptr) {}
    ~HXMakeGroup() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// ungroup [<group>]: the group named, or else the first selected object.
class HXUngroup : public HXStatement {
    HXChunk *group;

public:
    HXUngroup() : group(nullptr) {}
    ~HXUngroup() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// place <group> {<preposition>} <card>: the group goes onto the card as its top layer.
class HXPlace : public HXStatement {
    HXChunk *group;
    HXChunk *card;

public:
    HXPlace() : group(nullptr), card(nullptr) {}
    ~HXPlace() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// remove <group> {from} <card> | remove [the] script [of] <object> from (front | back) |
// remove all <word> from (front | back)
class HXRemove : public HXStatement {
    HXChunk *object;
    HXChunk *card;
    Boolean script;
    Boolean all;
    uint1 where;            // the front and back table: back 0, front 1

public:
    HXRemove() : object(nullptr), card(nullptr), script(false), all(false), where(0) {}
    ~HXRemove() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// enable, disable, hilite, unhilite <chunk> {and <chunk>}: the first target only; the
// others are parsed.
class HXChangeProp : public HXStatement {
    HXChunk *targets;
    Properties which;
    Boolean value;

public:
    HXChangeProp(Properties p, Boolean v) : targets(nullptr), which(p), value(v) {}
    ~HXChangeProp() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXEnable : public HXChangeProp {
public:
    HXEnable() : HXChangeProp(P_DISABLED, false) {}
};

class HXDisable : public HXChangeProp {
public:
    HXDisable() : HXChangeProp(P_DISABLED, true) {}
};

class HXHilite : public HXChangeProp {
public:
    HXHilite() : HXChangeProp(P_HILITE, true) {}
};

class HXUnhilite : public HXChangeProp {
public:
    HXUnhilite() : HXChangeProp(P_HILITE, false) {}
};

// grab <control>: the control follows the mouse while its button is down.
class HXGrab : public HXStatement {
    HXChunk *control;

public:
    HXGrab() : control(nullptr) {}
    ~HXGrab() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// flip [image <image>] <direction>: mirrors the edited image's selection, after selecting
// the named image whole.
class HXFlip : public HXStatement {
    HXChunk *image;
    uint1 direction;

public:
    HXFlip() : image(nullptr), direction(0) {}
    ~HXFlip() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// rotate [image <image>] [by] <degrees>
class HXRotate : public HXStatement {
    HXChunk *image;
    HXExpression *angle;

public:
    HXRotate() : image(nullptr), angle(nullptr) {}
    ~HXRotate() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// crop [image <image>] [to] <left,top,right,bottom>
class HXCrop : public HXStatement {
    HXChunk *image;
    HXExpression *rectangle;

public:
    HXCrop() : image(nullptr), rectangle(nullptr) {}
    ~HXCrop() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
