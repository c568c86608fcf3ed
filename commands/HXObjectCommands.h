// The commands that make and remove objects: so far delete, of chunks of text and of the
// objects chunks name.
//
// Each command owns the chunks its parse made. Execution failures add one code at the
// command's line and position, after the code of the chunk that failed, and answer
// ES_ERROR.
#ifndef HX_OBJECTCOMMANDS_H
#define HX_OBJECTCOMMANDS_H

#include "foundation/HXDefs.h"
#include "script/HXStatement.h"

class HXChunk;

// delete <chunk> {and <chunk>}: each range is removed from its container, each object
// from its card or group; without a chunk the selected objects go.
class HXDelete : public HXStatement {
    HXChunk *targets;       // owned, linked through their next-target link

public:
    HXDelete();
    ~HXDelete() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
