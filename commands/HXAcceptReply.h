// Listening sockets and the answers to other programs: accept, reply and request.
//
// accept hands a port and a message to the socket layer, which sends the message for each
// connection or datagram later; reply and request go to the system layer, which answers
// as a host without Apple events does. Failures of the layer are texts in the result.
#ifndef HX_ACCEPTREPLY_H
#define HX_ACCEPTREPLY_H

#include "system/HXDefs.h"
#include "script/HXStatement.h"

class HXExpression;
class HXVarref;

// accept [datagram[s]] [connections] [on] [port] <port> [with] [message] <message>
class HXAccept : public HXStatement {
    HXExpression *port;
    HXExpression *message;
    Boolean datagram;

public:
    HXAccept();
    ~HXAccept() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// reply [error] <data> [with [keyword] <keyword>]
class HXReply : public HXStatement {
    HXExpression *data;
    HXExpression *keyword;
    Boolean error;

public:
    HXReply();
    ~HXReply() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// request <expression> [from] [of] [program] <program>;
// request appleEvent <attribute> [with [keyword] <keyword>]
class HXRequest : public HXStatement {
    HXExpression *what;
    HXExpression *program;   // the program, or the Apple-event keyword
    HXVarref *it;
    uint2 attribute;         // 0: the program form

public:
    HXRequest();
    ~HXRequest() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
