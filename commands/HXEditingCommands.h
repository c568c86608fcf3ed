// The editing commands that act as the user does with the menus: so far paste.
//
// Each command owns what its parse made. A failure adds its code to the execution-error
// list and answers ES_ERROR; what the user could not have done either (nothing to paste)
// only sets the result.
#ifndef HX_EDITINGCOMMANDS_H
#define HX_EDITINGCOMMANDS_H

#include "foundation/HXDefs.h"
#include "script/HXStatement.h"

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

#endif
