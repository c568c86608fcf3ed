// Reading and writing open files, drivers, processes, sockets and the standard streams:
// read and write.
//
// Both count in units: characters, lines, items, words, or binary numbers that move
// between their big-endian byte form and comma-separated decimal text. A read that finds
// nothing yet where more may come (a process or a device still writing) waits at most a
// quarter of a second at a time, until its time-out has passed on the clock, through the
// screen's wait; at an end it stops with "eof" in the result. What was read goes into
// "it" whatever the outcome.
#ifndef HX_READWRITE_H
#define HX_READWRITE_H

#include <string>

#include "system/HXDefs.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

class HXExpression;
class HXSocket;
class HXVarref;
class IO_header;

// read from <kind> [<name>] [at <position>] (for <count> [<unit>] | until <terminator>)
//      [in <time> [<unit>]] [with message <message>]
class HXRead : public HXStatement {
    uint1 kind;             // File_kind
    HXExpression *name;
    uint1 mode;             // repeat form: for, until, with
    HXExpression *amount;   // the count or the terminator; none for "no message"
    uint1 unit;             // File_unit
    HXExpression *timeout;
    Functions timeunit;
    HXVarref *it;
    HXExpression *at;       // the position, or a socket's message

public:
    // How a read ended: its result text, "eof", "timed out" or "error reading file"; a read
    // stopped by an error it added (an aborted wait, a value past the limit) also stops the
    // handler. What would pass the value limit is not kept: "it" stays as it was.
    enum Outcome { RO_NORMAL, RO_EOF, RO_TIMEOUT, RO_ERROR, RO_STOPPED, RO_TOOLONG };

    HXRead();
    ~HXRead() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;

    // Reads until count matches of terminator (count 0: until the end), or, in word mode,
    // count words with the white space before each and the one that ends it. timeout is
    // the seconds it may wait for more, on the clock from its first wait.
    Outcome readuntil(IO_header *stream, uint4 count, const std::string &terminator,
                      bool words, real8 timeout, std::string &data);
    // Reads count units' bytes; number units become their decimal texts, comma-separated.
    Outcome readfor(IO_header *stream, uint1 which, uint4 count, real8 timeout,
                    HXExecPoint &ep, std::string &data);
    // A read from a socket: waiting here for its bytes, or, with a message, through it.
    Exec_stat readsocket(HXExecPoint &ep, HXSocket *s);
};

// write <data> to <kind> [<name>] [at <position> | with message <message>] [as <unit>]
class HXWrite : public HXStatement {
    HXExpression *data;
    uint1 kind;             // File_kind
    HXExpression *name;
    uint1 unit;             // File_unit
    HXExpression *at;       // the position, or a socket's message

public:
    HXWrite();
    ~HXWrite() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;

    // The big-endian bytes of the comma-separated numbers of text in a number unit; false
    // at the first item that is not a number, with bytes holding the items before it.
    static bool encode(const char *text, uint4 length, uint1 which, std::string &bytes,
                       std::string &bad);
    // A write to a socket: waiting here until it is sent, or, with a message, through it.
    Exec_stat writesocket(HXExecPoint &ep, HXSocket *s);
};

#endif
