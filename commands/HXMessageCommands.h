// The message commands: send and call (to an object now or after a delay, or to another
// program), and cancel (a message sent for later).
//
// A message text is a name, then parameters after the first white space, split at the
// commas outside double quotes; each piece is evaluated in the handler the command was
// parsed in, and a piece that does not evaluate is passed as its own text. Parameters are
// evaluated when the command runs, never when a delayed message fires. send makes the
// target's stack the default stack while the message runs; call leaves it.
#ifndef HX_MESSAGECOMMANDS_H
#define HX_MESSAGECOMMANDS_H

#include "foundation/HXDefs.h"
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

#endif
