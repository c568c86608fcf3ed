// Opening and closing files, drivers, processes, sockets and the printer, seeking in files
// and killing processes: open, close, seek and kill.
//
// open adds an entry to the stream layer's lists of open files, processes and sockets
// (foundation/HXIO.h), close removes or empties it; read and write (commands/HXReadWrite.h) work on
// them. "open" and "close" followed by a stack reference open and close the stack's
// window. Failures a script should handle are texts in the result with a normal status;
// a name or position that does not evaluate is an execution error.
#ifndef HX_OPENCOMMANDS_H
#define HX_OPENCOMMANDS_H

#include "system/HXDefs.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"
#include "script/HXStatement.h"

class HXChunk;
class HXExpression;
class HXGo;

// The codes of the file-kind keywords ("directory", "driver", "file" ...), shared by open,
// close, read and write; FK_STACK is close's default.
enum File_kind {
    FK_UNDEFINED = 0,
    FK_DIRECTORY = 1,
    FK_DRIVER = 2,
    FK_FILE = 3,
    FK_STACK = 4,
    FK_PRINTING = 5,
    FK_PROCESS = 6,
    FK_SOCKET = 7,
    FK_STDERR = 8,
    FK_STDIN = 9,
    FK_STDOUT = 10,
};

// open [datagram] <kind> [to] <name> [for [text | binary] <mode>] [with [message] <msg>];
// open printing [with dialog]; open <stack reference> (the go command).
class HXOpen : public HXStatement {
    HXExpression *name;
    HXExpression *message;
    uint1 kind;             // File_kind
    uint1 mode;             // Open_mode
    Boolean textmode;
    Boolean dialog;
    Boolean datagram;
    HXGo *go;

    Exec_stat openfile(HXExecPoint &ep, const char *fname);
    Exec_stat openprocess(const char *pname);
    // Takes sname.
    Exec_stat opensocket(HXExecPoint &ep, char *sname);

public:
    HXOpen();
    ~HXOpen() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// close <kind> <name>; close printing; close <visual word> [window]; close <stack>.
class HXClose : public HXStatement {
    uint1 kind;             // File_kind; FK_STACK: a stack, or the default stack
    HXExpression *name;
    HXChunk *stack;

public:
    HXClose();
    ~HXClose() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// seek (to | relative | from) <position> in file <name>
class HXSeek : public HXStatement {
    uint1 mode;             // PT_TO, PT_RELATIVE, PT_FROM
    HXExpression *where;
    HXExpression *file;

public:
    HXSeek();
    ~HXSeek() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;

    // Whether a position means the end: "eof" in any case, or a text that begins with the
    // end-of-file character (byte 4, the constant eof). Read and write take it too.
    static bool isend(const HXString &text);
    // A script's position rounded to the nearest of 64 bits; false past what one holds.
    static bool offset(real8 d, int64_t &n);
};

// kill [process] <name>; kill <signal> process <name>
class HXKill : public HXStatement {
    HXExpression *sig;
    HXExpression *pname;

public:
    HXKill();
    ~HXKill() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
