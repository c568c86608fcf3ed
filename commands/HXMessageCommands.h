// The message commands: send and call (to an object now or after a delay, or to another
// program), cancel (a message sent for later), insert (a script into the front or back
// scripts), and start and stop: a library stack in use, editing a group, moving, playing
// and recording.
//
// A message text is a name, then parameters after the first white space, split at the
// commas outside double quotes; each piece is evaluated in the handler the command was
// parsed in, and a piece that does not evaluate is passed as its own text. Parameters are
// evaluated when the command runs, never when a delayed message fires. send makes the
// target's stack the default stack while the message runs; call leaves it.
#ifndef HX_MESSAGECOMMANDS_H
#define HX_MESSAGECOMMANDS_H

#include "system/HXDefs.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

class HXExpression;
class HXChunk;
class HXHandler;

// send <message> [to <object> [in <time> [unit]]]
// send <message> to program <name> [with (reply | <event type>)] [without [reply] [waiting]]
class HXMessage : public HXStatement {
    HXHandler *handler;     // where the statement was parsed; not owned
    HXExpression *message;
    HXExpression *eventtype;
    HXChunk *target;
    HXExpression *in;       // the program's name, or the delay
    Functions units;
    Boolean program;
    Boolean reply;

protected:
    Boolean send;

    explicit HXMessage(Boolean s);

public:
    ~HXMessage() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;

private:
    Exec_stat execprogram(HXExecPoint &ep);
    // The parameter list of text (the part after the message name), or none.
    HXParameter *getparams(HXExecPoint &ep, const char *text);
};

class HXSend : public HXMessage {
public:
    HXSend() : HXMessage(true) {}
};

class HXCall : public HXMessage {
public:
    HXCall() : HXMessage(false) {}
};

// cancel <message id>: an id that is not queued, or 0, is no error.
class HXCancel : public HXStatement {
    HXExpression *id;

public:
    HXCancel();
    ~HXCancel() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// insert [the] script of <object> into (front | back)
class HXInsert : public HXStatement {
    HXChunk *target;
    uint1 where;            // the insert table's code: 1 front, 0 back

public:
    HXInsert();
    ~HXInsert() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// The start and stop table's codes.
enum Start_mode {
    SM_UNDEFINED,
    SM_DRAG,
    SM_EDITING,
    SM_MOVING,
    SM_PLAYER,
    SM_PLAYING,
    SM_RECORDING,
    SM_USING            // "using", "library"
};

// start using [stack] <name> | start (editing | player | playing | moving | drag |
// recording) <object>. A stack put in use receives "libraryStack".
class HXStart : public HXStatement {
    HXChunk *target;
    HXExpression *stackname;

protected:
    uint1 mode;

public:
    HXStart();
    ~HXStart() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// library [stack] <name>: start using under another word.
class HXLibrary : public HXStart {
public:
    HXLibrary() { mode = SM_USING; }
};

// stop (or release) using [stack] <name> | editing [<group>] | recording |
// (moving | player | playing | drag) <object>. A stack taken out of use receives
// "releaseStack", even when it was not in use.
class HXStop : public HXStatement {
    HXChunk *target;
    HXExpression *stackname;
    uint1 mode;

public:
    HXStop();
    ~HXStop() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
