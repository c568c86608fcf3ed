// open, close, seek and kill.
#include "commands/HXOpenCommands.h"

#include <cmath>
#include <csignal>
#include <cstring>

#include "commands/HXNavigationCommands.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "objects/HXObject.h"
#include "screen/HXPrinterDC.h"
#include "system/HXProcess.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXStack.h"

namespace {

// "datagram" among the socket options, "dialog" among the lock targets.
const uint2 ACCEPT_DATAGRAM = 1;
// The two codes must match the SP_ACCEPT and SP_LOCK tables, as HXOpen::parse compares them with
// what those tables give.
const uint2 LOCK_DIALOG = 3;
// How long kill waits for a process to end: 19 waits of 0.05 seconds.
const int KILL_WAITS = 19;
// Together the waits come to 0.95 seconds, after which HXKill::exec reports that the process did
// not die.
const real8 KILL_WAIT = 0.05;

// The fopen mode of an open mode; none for neither.
const char *fopenmode(uint1 mode)
{
    // The modes are binary throughout. Whether a stream is read as text is kept apart, in the
    // textmode field of its table entry. A null answer makes openfile report that the file can't
    // be opened.
    switch (mode) {
    case OM_APPEND:
        return "ab";
    case OM_READ:
        return "rb";
    case OM_WRITE:
        return "wb";
    case OM_UPDATE:
        return "r+b";
    default:
        return nullptr;
    }
}

// The pipes a process opened in that mode gets.
uint1 pipesof(uint1 mode)
{
    // Directions are seen from the engine: reading needs the pipe from the process, writing the
    // pipe to it, and update both. Append equals write, since a pipe has no existing end to append
    // to.
    switch (mode) {
    case OM_READ:
        return HXS_PIPE_FROM;
    case OM_APPEND:
    case OM_WRITE:
        return HXS_PIPE_TO;
    case OM_UPDATE:
        return HXS_PIPE_FROM | HXS_PIPE_TO;
    default:
        return 0;
    }
}

// The entry of the process whose id is pid; false when it is gone or has ended.
bool findpid(int4 pid, uint2 &index)
{
    // The index is written only when true is returned. It holds until the process table next
    // changes, which is why HXKill::exec calls this again after each wait.
    for (uint2 i = 0; i < HXnprocesses; i++)
        if (HXprocesses[i].pid == pid) {
            index = i;
            return true;
        }
    return false;
}

// A name as a new C string; none after the error code.
char *evalname(HXExpression *e, HXExecPoint &ep, Exec_errors code, uint2 line, uint2 pos)
{
    // The value is evaluated in the caller's exec point and replaces what was there. Arrays, and
    // values that do not become a string, count as failures. The caller owns the copy and frees it
    // with delete[].
    if (e->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos()) {
        HXeerror->add(code, line, pos);
        return nullptr;
    }
    return ep.getsvalue().clone();
}

} // namespace

// open

HXOpen::HXOpen()
    : name(nullptr), message(nullptr), kind(FK_UNDEFINED), mode(OM_UPDATE), textmode(true),
      dialog(false), datagram(false), go(nullptr)
{
}

HXOpen::~HXOpen()
{
    delete name;
    delete message;
    delete go;
}

// The word after "open" decides: one that SP_OPEN knows is a kind, and anything else is parsed as
// a destination for HXGo. After a kind other than printing come a name, an optional "for" mode and
// an optional "with" message. Without "for", the constructor's update mode and text hold.
Parse_stat HXOpen::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_token(SP_ACCEPT, TT_UNDEFINED, ACCEPT_DATAGRAM) == PS_NORMAL)
        datagram = true;
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_OPEN_NOTOKEN, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_OPEN, te) != PS_NORMAL) {
        // Not a kind: a stack to go to.
        sp.backup();
        // Errors are locked while HXGo parses, so a bad destination yields PE_OPEN_BADSTACK alone.
        // The HXGo is stored before the parse and is freed by the destructor even if that fails.
        go = new HXGo;
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        Parse_stat stat = go->parse(sp);
        quiet.restore();
        if (stat != PS_NORMAL) {
            HXperror->add(PE_OPEN_BADSTACK, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    kind = (uint1)te->code;
    if (kind == FK_PRINTING) {
        if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL
            && sp.next(type) == PS_NORMAL) {
            if (sp.lookup(SP_LOCK, te) == PS_NORMAL && te->code == LOCK_DIALOG)
                dialog = true;
            else
                sp.backup();
        }
        return PS_NORMAL;
    }
    sp.skip_optional(SP_FACTOR, TT_TO, PT_TO);
    if (sp.parseexp(false, true, &name) != PS_NORMAL) {
        HXperror->add(PE_OPEN_BADNAME, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_FOR) == PS_NORMAL) {
        // Takes at most two words. For "binary read" the first pass sets textmode to false and the
        // second sets the mode and leaves; "read" alone leaves in the first pass. "text" with
        // nothing after it gives PE_OPEN_NOMODE, and "text binary" gives PE_OPEN_BADMODE.
        for (int words = 0; words < 2; words++) {
            if (sp.next(type) != PS_NORMAL) {
                HXperror->add(PE_OPEN_NOMODE, sp);
                return PS_ERROR;
            }
            if (sp.lookup(SP_MODE, te) != PS_NORMAL) {
                HXperror->add(PE_OPEN_BADMODE, sp);
                return PS_ERROR;
            }
            if (te->code != OM_TEXT && te->code != OM_BINARY) {
                mode = (uint1)te->code;
                break;
            }
            // text or binary, and then the mode itself.
            if (words == 1) {
                HXperror->add(PE_OPEN_BADMODE, sp);
                return PS_ERROR;
            }
            textmode = te->code == OM_TEXT;
        }
    }
    // The message is parsed for any named kind, but only opensocket uses it, as the callback of
    // the new socket.
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL) {
        sp.skip_optional(SP_OPTION, TT_CHUNK);
        if (sp.parseexp(false, true, &message) != PS_NORMAL) {
            HXperror->add(PE_OPEN_BADMESSAGE, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

// Opens the stream and enters it in the file table under the name given. A file that won't open is
// no script error: the result says so and the command ends normally.
Exec_stat HXOpen::openfile(HXExecPoint &, const char *fname)
{
    IO_stat closed;
    (void)IO_closefile(fname, closed);   // a second open starts afresh
    const char *fmode = fopenmode(mode);
    IO_header *stream = fmode != nullptr
                            ? HXS_open(fname, fmode, true, kind == FK_DRIVER, 0)
                            : nullptr;
    if (stream == nullptr) {
        HXU_setresult("can't open that file");
        return ES_NORMAL;
    }
    Streamnode entry;
    memset(&entry, 0, sizeof entry);
    entry.name = strclone(fname);
    entry.mode = mode;
    // Reading fills only ihandle, and writing or appending only ohandle. Update puts the same
    // stream in both, so such an entry holds one stream twice and not two streams.
    entry.ihandle = mode == OM_READ || mode == OM_UPDATE ? stream : nullptr;
    entry.ohandle = mode != OM_READ ? stream : nullptr;
    entry.textmode = textmode;
    // Once the entry is accepted, the name and the stream belong to the table. When it is refused
    // both are still held here, so they are released before the result is set.
    if (!IO_addfile(entry)) {
        delete[] entry.name;
        (void)HXS_close(stream);
        HXU_setresult("can't open that file");
    }
    return ES_NORMAL;
}

Exec_stat HXOpen::openprocess(const char *pname)
{
    uint2 index;
    // Unlike a file, a process that is already open is left running and reported, not started
    // again.
    if (IO_findprocess(pname, index)) {
        HXU_setresult("process is already open");
        return ES_NORMAL;
    }
    const char *failure = HXS_startprocess(pname, nullptr, mode, pipesof(mode), true);
    if (failure != nullptr) {
        HXU_setresult(failure);
        return ES_NORMAL;
    }
    // The index from the first lookup is of no use, because the process had no entry then. The new
    // entry is found by name, and the text setting is added to it.
    if (IO_findprocess(pname, index))
        HXprocesses[index].textmode = textmode;
    return ES_NORMAL;
}

// Takes over sname: it is freed on the early returns and otherwise handed to HXS_open_socket. The
// caller must not touch the string afterwards.
Exec_stat HXOpen::opensocket(HXExecPoint &ep, char *sname)
{
    size_t index;
    // One whose peer has gone and whose end was told is finished: it makes way.
    if (IO_findsocket(sname, index) && HXsockets[index]->peerclosed && HXsockets[index]->quiet)
        HXS_close_socket(HXsockets[index]);
    // The table is searched again because the close just above may have changed it. A socket still
    // found under this name is in use and is left alone.
    if (IO_findsocket(sname, index)) {
        delete[] sname;
        HXU_setresult("socket is already open");
        return ES_NORMAL;
    }
    char *callback = nullptr;
    if (message != nullptr) {
        callback = evalname(message, ep, EE_OPEN_BADMESSAGE, line, pos);
        if (callback == nullptr) {
            delete[] sname;
            return ES_ERROR;
        }
    }
    // A null socket comes with its reason in this string. A socket that was made but finds no
    // place in the table is deleted here, as nothing else holds it.
    std::string failure;
    HXSocket *s = HXS_open_socket(sname, datagram, ep.getobj(), callback, failure);
    if (s == nullptr)
        HXU_setresult(failure.c_str());
    else if (!HXS_addsocket(s)) {
        delete s;
        HXU_setresult("can't open endpoint");
    }
    return ES_NORMAL;
}

Exec_stat HXOpen::exec(HXExecPoint &ep)
{
    // Going to a stack leaves before the result is cleared and before HXnofiles is tested, so
    // neither affects that form.
    if (go != nullptr)
        return go->exec(ep);
    // The result starts out empty, so the openers only need to set it when something goes wrong.
    HXU_setresult(nullptr);
    if (HXnofiles) {
        HXeerror->add(EE_OPEN_NOPERM, line, pos);
        return ES_ERROR;
    }
    if (kind == FK_PRINTING) {
        if (HXprinter != nullptr) {
            if (dialog)
                HXprinter->setdialog();
            // A job that cannot start has said why in the result.
            (void)HXprinter->open();
        }
        return ES_NORMAL;
    }
    char *fname = evalname(name, ep, EE_OPEN_BADNAME, line, pos);
    if (fname == nullptr)
        return ES_ERROR;
    Exec_stat stat = ES_NORMAL;
    switch (kind) {
    case FK_FILE:
    case FK_DRIVER:
        stat = openfile(ep, fname);
        break;
    case FK_PROCESS:
        stat = openprocess(fname);
        break;
    case FK_SOCKET:
        stat = opensocket(ep, fname);
        // opensocket now owns the string. Setting the pointer to null turns the delete[] below
        // into nothing, which prevents a second release.
        fname = nullptr;
        break;
    default:
        // Folders and the standard streams are not opened.
        break;
    }
    delete[] fname;
    return stat;
}

// close

HXClose::HXClose() : kind(FK_STACK), name(nullptr), stack(nullptr) {}

HXClose::~HXClose()
{
    delete name;
    delete stack;
}

// The kind starts as FK_STACK in the constructor and changes only when SP_OPEN knows the word. The
// other two forms therefore both close a stack: the default one when stack stays null, or else the
// one the chunk names.
Parse_stat HXClose::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_CLOSE_NOTOKEN, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_OPEN, te) == PS_NORMAL) {
        kind = (uint1)te->code;
        if (kind == FK_PRINTING)
            return PS_NORMAL;
        if (sp.parseexp(false, true, &name) != PS_NORMAL) {
            HXperror->add(PE_CLOSE_BADNAME, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    if (sp.lookup(SP_VISUAL, te) == PS_NORMAL) {
        // close card window: the default stack.
        sp.skip_optional(SP_FACTOR, TT_CHUNK, CT_STACK);
        return PS_NORMAL;
    }
    sp.backup();
    stack = new HXChunk(false);
    if (stack->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_CLOSE_BADSTACK, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// Nothing clears the result on entry, unlike in HXOpen::exec, so the file, process and socket
// branches each set it whether or not the name is found. A name that is not open is told there and
// is no error.
Exec_stat HXClose::exec(HXExecPoint &ep)
{
    switch (kind) {
    case FK_FILE:
    case FK_DRIVER: {
        char *fname = evalname(name, ep, EE_CLOSE_BADNAME, line, pos);
        if (fname == nullptr)
            return ES_ERROR;
        IO_stat stat;
        if (!IO_closefile(fname, stat))
            HXU_setresult("file is not open");
        else
            // Closed either way; what the last buffered write lost is no success.
            HXU_setresult(stat == IO_NORMAL ? nullptr : "error writing file");
        delete[] fname;
        return ES_NORMAL;
    }
    case FK_PROCESS: {
        char *pname = evalname(name, ep, EE_CLOSE_BADNAME, line, pos);
        if (pname == nullptr)
            return ES_ERROR;
        uint2 index;
        if (IO_findprocess(pname, index)) {
            HXS_closeprocess(index);
            HXU_setresult(nullptr);
        } else
            HXU_setresult("process is not open");
        delete[] pname;
        return ES_NORMAL;
    }
    case FK_SOCKET: {
        char *sname = evalname(name, ep, EE_CLOSE_BADNAME, line, pos);
        if (sname == nullptr)
            return ES_ERROR;
        size_t index;
        if (IO_findsocket(sname, index)) {
            HXS_close_socket(HXsockets[index]);
            HXU_setresult(nullptr);
        } else
            HXU_setresult("socket is not open");
        delete[] sname;
        return ES_NORMAL;
    }
    case FK_STACK: {
        HXStack *sptr = HXdefaultstackptr;
        if (stack != nullptr) {
            HXObject *optr = HXChunk::objectof(stack, ep);
            // A reference that finds an object of another type, such as a card, fails in the same
            // way as one that finds nothing.
            if (optr == nullptr || optr->gettype() != CT_STACK) {
                HXeerror->add(EE_CLOSE_NOTASTACK, line, pos);
                return ES_ERROR;
            }
            sptr = static_cast<HXStack *>(optr);
        }
        if (sptr != nullptr) {
            // The stack is closed first and then offered for destruction. The pointer must not be
            // used after checkdestroy, since the stack may be gone by then.
            sptr->close();
            sptr->checkdestroy();
        }
        return ES_NORMAL;
    }
    case FK_PRINTING:
        // Closes one level of the job: the pages go out at the outermost close only. A
        // failure has said why in the result.
        if (HXprinter != nullptr)
            (void)HXprinter->close(false);
        return ES_NORMAL;
    default:
        // No open folder and no standard stream is closed: they have no entry.
        return ES_NORMAL;
    }
}

// seek

HXSeek::HXSeek() : mode(PT_TO), where(nullptr), file(nullptr) {}

HXSeek::~HXSeek()
{
    delete where;
    delete file;
}

// Expects "to" or "from", a position, the words "in file" and a name, with a separate error code
// for each missing part. SP_OPEN also knows other kinds, but only FK_FILE is accepted.
Parse_stat HXSeek::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_SEEK_NOMODE, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_FACTOR, te) != PS_NORMAL || (te->type != TT_TO && te->type != TT_FROM)) {
        HXperror->add(PE_SEEK_BADMODE, sp);
        return PS_ERROR;
    }
    // The code is kept so that exec can compare it with PT_TO: that means an absolute position,
    // and a different code means one relative to the current position.
    mode = (uint1)te->code;
    if (sp.parseexp(false, true, &where) != PS_NORMAL) {
        HXperror->add(PE_SEEK_BADPOSITION, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_IN) != PS_NORMAL) {
        HXperror->add(PE_SEEK_NOIN, sp);
        return PS_ERROR;
    }
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_SEEK_NOKIND, sp);
        return PS_ERROR;
    }
    if (sp.lookup(SP_OPEN, te) != PS_NORMAL || te->code != FK_FILE) {
        HXperror->add(PE_SEEK_NOFILE, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, true, &file) != PS_NORMAL) {
        HXperror->add(PE_SEEK_BADNAME, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// The name is evaluated and copied before the position, because both use the same exec point. A
// file that is not open is an error here, unlike in close, and carries the name with it.
Exec_stat HXSeek::exec(HXExecPoint &ep)
{
    char *fname = evalname(file, ep, EE_SEEK_BADNAME, line, pos);
    if (fname == nullptr)
        return ES_ERROR;
    uint2 index;
    bool found = IO_findfile(fname, index)
                 && (HXfiles[index].ihandle != nullptr || HXfiles[index].ohandle != nullptr);
    if (!found) {
        HXeerror->add(EE_SEEK_NOFILE, line, pos, HXString(fname));
        delete[] fname;
        return ES_ERROR;
    }
    delete[] fname;
    // The input stream is preferred. For a file opened by HXOpen for update both handles are the
    // same stream, so the choice matters only in that the one not null is taken.
    IO_header *stream = HXfiles[index].ihandle != nullptr ? HXfiles[index].ihandle
                                                          : HXfiles[index].ohandle;
    if (where->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos()) {
        HXeerror->add(EE_SEEK_BADWHERE, line, pos);
        return ES_ERROR;
    }
    IO_stat stat;
    const HXString &text = ep.getsvalue();
    // The end marker is tested before the number and goes to the end of the file after "to" and
    // "from" alike.
    if (HXSeek::isend(text))
        stat = HXS_seek_end(stream, 0);
    else {
        real8 d;
        if (!ep.getreal8(d, line, pos, EE_SEEK_BADWHERE))
            return ES_ERROR;
        // After "to", 10 is ten bytes from the start and -10 is ten bytes before the end. After
        // "from", the offset is added to the current position, with either sign. A number that
        // does not fit becomes an ordinary seek failure.
        int64_t offset = 0;
        if (!HXSeek::offset(d, offset))
            stat = IO_ERROR;
        else if (mode != PT_TO)
            stat = HXS_seek_cur(stream, offset);
        else if (offset < 0)
            stat = HXS_seek_end(stream, offset);
        else
            stat = HXS_seek_set(stream, offset);
    }
    // The stream is marked as moved and no longer as just written. This happens before stat is
    // looked at, so a failed seek changes the flags too.
    stream->flags = (uint2)((stream->flags | IOF_SEEKED) & ~IOF_WRITTEN);
    if (stat != IO_NORMAL) {
        HXeerror->add(EE_SEEK_BADWHERE, line, pos, ep.getsvalue());
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// Rounds to the nearest whole number with halves away from zero: 2.5 becomes 3.0 and gives 3,
// while -2.5 becomes -3.0 and gives -3. -0.4 becomes -0.9, which the cast cuts to 0, so after "to"
// it means the start of the file and not the end.
bool HXSeek::offset(real8 d, int64_t &n)
{
    d = d < 0.0 ? d - 0.5 : d + 0.5;
    // The bounds lie just inside the range of int64_t, because casting a value outside it is
    // undefined in C++. Written as a negated range, the test also refuses NaN, for which both
    // comparisons are false.
    if (!(d > -9.2e18 && d < 9.2e18))
        return false;
    n = (int64_t)d;
    return true;
}

bool HXSeek::isend(const HXString &text)
{
    // For the character with code 4 only the first position counts, so longer text beginning with
    // it also means the end. The length is tested first, so an empty string is not indexed.
    return text == HXString("eof") || (text.getlength() != 0 && text.getstring()[0] == '\004');
}

// kill

HXKill::HXKill() : sig(nullptr), pname(nullptr) {}

HXKill::~HXKill()
{
    delete sig;
    delete pname;
}

// The signal is optional and comes before the word "process": if that word is not next, an
// expression is read as the signal and the word must follow it. Both failures give
// PE_KILL_NOPROCESS.
Parse_stat HXKill::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_token(SP_OPEN, TT_UNDEFINED, FK_PROCESS) != PS_NORMAL) {
        if (sp.parseexp(false, true, &sig) != PS_NORMAL
            || sp.skip_token(SP_OPEN, TT_UNDEFINED, FK_PROCESS) != PS_NORMAL) {
            HXperror->add(PE_KILL_NOPROCESS, sp);
            return PS_ERROR;
        }
    }
    if (sp.parseexp(false, true, &pname) != PS_NORMAL) {
        HXperror->add(PE_KILL_BADNAME, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// Works out the signal, finds the process by name in the engine's table or else by number, and
// sends it. Only an engine process told to end is waited for; one given by its id gets the signal
// and nothing more.
Exec_stat HXKill::exec(HXExecPoint &ep)
{
    if (HXnofiles) {
        HXeerror->add(EE_KILL_BADNAME, line, pos);
        return ES_ERROR;
    }
    int signal = SIGTERM;
    if (sig != nullptr) {
        if (sig->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos()) {
            HXeerror->add(EE_KILL_BADSIGNAL, line, pos);
            return ES_ERROR;
        }
        real8 n;
        // The sign is dropped, so -9 means 9, and 5000 becomes 1000. Text that is no number is
        // SIGTERM unless it is "xfsz".
        if (HXU_stor8(ep.getsvalue(), n, false)) {
            // A number no signal has is refused by the system, not wrapped into one.
            n = std::fabs(std::round(n));
            signal = n < 1000.0 ? (int)n : 1000;
        } else
            signal = ep.getsvalue() == HXString("xfsz") ? SIGXFSZ : SIGTERM;
    }
    char *name = evalname(pname, ep, EE_KILL_BADNAME, line, pos);
    if (name == nullptr)
        return ES_ERROR;
    uint2 index;
    if (!IO_findprocess(name, index)) {
        // A process the engine did not start, by its id; never the engine itself.
        uint4 pid;
        // On POSIX systems an id of 0 addresses the sender's whole process group and a negative
        // one another group. So 0 is refused, and the upper bound keeps the cast to int4 from
        // turning negative.
        if (HXU_stoui4(HXString(name), pid) && pid != 0 && pid <= INT32_MAX
            && (int4)pid != HXS_getpid())
            (void)HXS_kill((int4)pid, signal);
        delete[] name;
        return ES_NORMAL;
    }
    delete[] name;
    // The id is read before HXS_closeprocess, which may change the table. From here on the process
    // is known by this id and no longer by its index.
    int4 pid = HXprocesses[index].pid;
    // Only these two signals count as ending the process. With another one, such as SIGXFSZ, the
    // entry stays open and the command returns as soon as the signal is sent.
    bool ending = signal == SIGTERM || signal == SIGKILL;
    if (ending)
        HXS_closeprocess(index, true);
    (void)HXS_kill(pid, signal);
    if (!ending || pid <= 0)
        return ES_NORMAL;
    // Reaping happens in the waits; the entry is looked up again by its id each time, as a
    // handler run meanwhile may have changed the table.
    for (int i = 0; i < KILL_WAITS; i++) {
        // The look comes before the wait, so a process that has already gone costs no delay. The
        // last wait is followed by the lookup after the loop.
        if (!findpid(pid, index)) {
            IO_cleanprocesses();
            return ES_NORMAL;
        }
        // A wait that answers true breaks off the command with EE_SHELL_ABORT, without the
        // cleaning of the table done at the other ways out of the loop.
        if (HXscreen->wait(KILL_WAIT, false, false)) {
            HXeerror->add(EE_SHELL_ABORT, 0, 0);
            return ES_ERROR;
        }
    }
    // The process outlasted the waits. The result tells the script, and the entry is abandoned
    // before the table is cleaned, so the engine stops waiting for it.
    if (findpid(pid, index)) {
        HXU_setresult("process didn't die");
        HXS_abandonprocess(index);
    }
    IO_cleanprocesses();
    return ES_NORMAL;
}
