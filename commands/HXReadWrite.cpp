// read and write.
#include "commands/HXReadWrite.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>
#include <unistd.h>

#include "commands/HXOpenCommands.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"
#include "script/HXConstant.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVarref.h"

namespace {

// A read that finds nothing waits this long before it tries again.
const real8 READ_WAIT = 0.25;
// The word "message" after "with" (also "msg", "box") among the show targets.
const uint2 SHOW_MESSAGE = 9;

uint4 unitsize(uint1 unit)
{
    switch (unit) {
    case FU_INT2:
    case FU_UINT2:
        return 2;
    case FU_INT4:
    case FU_UINT4:
    case FU_REAL4:
        return 4;
    case FU_INT8:
    case FU_UINT8:
    case FU_REAL8:
        return 8;
    default:
        return 1;
    }
}

bool isnumberunit(uint1 unit)
{
    return unit != FU_CHARACTER && unit != FU_ITEM && unit != FU_LINE && unit != FU_WORD
           && unit != FU_TOKEN && unit != FU_ELEMENT && unit != FU_UNDEFINED;
}

bool iswhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

uint64_t bigendian(const unsigned char *b, uint4 n)
{
    uint64_t v = 0;
    for (uint4 i = 0; i < n; i++)
        v = v << 8 | b[i];
    return v;
}

void putbigendian(std::string &bytes, uint64_t v, uint4 n)
{
    for (uint4 i = n; i-- > 0;)
        bytes += (char)(v >> (8 * i) & 0xFF);
}

// A number truncated toward zero, pinned to what 64 bits hold.
int64_t truncated(real8 d)
{
    if (!(d == d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return INT64_MAX;
    if (d <= -9.2233720368547758e18)
        return INT64_MIN;
    return (int64_t)d;
}

// The stream an entry of the open files reads or writes, made ready for the other
// direction first when one stream serves both.
void turnaround(Streamnode &f, bool reading)
{
    IO_header *s = reading ? f.ihandle : f.ohandle;
    if (f.ihandle != f.ohandle || s == nullptr)
        return;
    bool written = (s->flags & IOF_WRITTEN) != 0;
    if (written == reading) {
        (void)HXS_sync(s);
        s->flags &= (uint2)~IOF_WRITTEN;
    }
}

// Moves a file stream to a script's position: "eof" the end; else an offset from the
// start (first is the first byte's number, 1 for read and 0 for write), or, negative,
// back from the end. False when the position is no number (after its errors) or the move
// fails (moved false).
bool position(IO_header *stream, HXExecPoint &ep, int4 first, Exec_errors code, uint2 line,
              uint2 pos, bool &moved)
{
    moved = false;
    IO_stat stat;
    if (HXSeek::isend(ep.getsvalue()))
        stat = HXS_seek_end(stream, 0);
    else {
        real8 d;
        if (!ep.getreal8(d, line, pos, code))
            return false;
        // Positions are 64-bit; one past what they hold cannot be reached.
        int64_t n = 0;
        if (!HXSeek::offset(d, n))
            stat = IO_ERROR;
        else if (n < 0)
            stat = HXS_seek_end(stream, n);
        else if (n < first)
            stat = IO_ERROR;
        else
            stat = HXS_seek_set(stream, n - first);
    }
    stream->flags = (uint2)((stream->flags | IOF_SEEKED) & ~IOF_WRITTEN);
    moved = stat == IO_NORMAL;
    return true;
}

// A process's text as the engine keeps it: CR LF and a lone CR end a line with LF, and a
// NUL becomes a space. Done on the read bytes, before they are copied to the value.
void tobinary(std::string &data)
{
    size_t l = data.size();
    size_t i = 0;
    while (i < l && data[i] != '\r' && data[i] != '\0')
        i++;
    size_t j = i;
    for (; i < l; i++) {
        char c = data[i];
        if (c == '\r') {
            if (i + 1 < l && data[i + 1] == '\n')
                continue;
            c = '\n';
        } else if (c == '\0')
            c = ' ';
        data[j++] = c;
    }
    data.resize(j);
}

// Room for n more bytes in data, grown by doubling but never past the value limit, so that
// a read that reaches the limit holds no more than it.
void makeroom(std::string &data, size_t n)
{
    size_t need = data.size() + n;
    if (need <= data.capacity())
        return;
    size_t limit = (size_t)HXU_maxvalue();
    size_t grown = data.capacity() * 2 > 1024 ? data.capacity() * 2 : 1024;
    if (grown < need)
        grown = need;
    data.reserve(need > limit || grown < limit ? grown : limit);
}

bool evaltext(HXExpression *e, HXExecPoint &ep)
{
    return e->eval(ep) == ES_NORMAL && ep.getformat() != VF_ARRAY && ep.tos();
}

// Moves a file stream to the position that at gives (see position). ES_NORMAL with moved
// false when the move failed, which the result says.
Exec_stat moveto(HXExpression *at, IO_header *stream, HXExecPoint &ep, int4 first, Exec_errors code,
                 uint2 line, uint2 pos, bool &moved)
{
    moved = false;
    if (!evaltext(at, ep)) {
        HXeerror->add(code, line, pos);
        return ES_ERROR;
    }
    if (!position(stream, ep, first, code, line, pos, moved))
        return ES_ERROR;
    if (!moved)
        HXU_setresult("error seeking in file");
    return ES_NORMAL;
}

// The bytes of w equal to b, as the high bit of each: exact up to the lowest, which is all
// that a search for the first one needs.
inline uint64_t bytesequal(uint64_t w, unsigned char b)
{
    const uint64_t ones = 0x0101010101010101ULL;
    uint64_t x = w ^ (ones * b);
    return (x - ones) & ~x & (ones << 7);
}

// The length of the line that a descriptor's read-ahead holds whole, with its terminator t,
// or 0 when the bytes ahead hold no t yet or a byte that is read the general way first: a
// CR, which also ends a line and which a text stream mends, and a text stream's NUL.
uint4 lineahead(const IO_header *stream, char t, bool textmode, const char *&run)
{
    uint4 have;
    if (!HXS_ahead(stream, run, have))
        return 0;
    bool cr = t == '\n' || textmode;
    uint4 i = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time up to the first that may end the line or be mended.
    for (; i + 8 <= have; i += 8) {
        uint64_t w;
        memcpy(&w, run + i, sizeof w);
        uint64_t m = bytesequal(w, (unsigned char)t);
        if (cr)
            m |= bytesequal(w, '\r');
        if (textmode)
            m |= bytesequal(w, 0);
        if (m != 0) {
            i += (uint4)__builtin_ctzll(m) / 8;
            break;
        }
    }
#endif
    for (; i < have; i++) {
        char c = run[i];
        if ((c == '\r' && cr) || (c == '\0' && textmode))
            return 0;
        if (c == t)
            return i + 1 <= HXmaxvalue ? i + 1 : 0;
    }
    return 0;
}

// The result emptied, inline: every read empties it once or twice.
inline void clearresult()
{
    if (HXresult != nullptr)
        HXresult->clear();
}

// Whether a short read should wait for more: a descriptor whose writer is still there.
bool pending(IO_header *stream, IO_stat stat)
{
    return stat == IO_ERROR && (stream->flags & IOF_PENDING) != 0 && !HXinterrupt;
}

// A read's time-out as time on the clock, not a count of waits (a wait ends early whenever
// the stream wakes it). The clock starts at the read's first wait: a read that finds all
// it needs already there never asks the time.
struct Timeout {
    real8 seconds;
    real8 deadline = 0.0;
    bool started = false;
    explicit Timeout(real8 s) : seconds(s) {}
    real8 left()
    {
        real8 now = HXS_time();
        if (!started) {
            started = true;
            deadline = now + seconds;
        }
        return deadline - now;
    }
};

// One wait for more to arrive, running no script that could close the stream meanwhile.
// RO_NORMAL to read again, RO_TIMEOUT once the time-out has passed, RO_STOPPED after the
// user aborted the wait (error 469 added).
HXRead::Outcome waitformore(IO_header *stream, Timeout &limit)
{
    real8 left = limit.left();
    if (!(left > 0.0))
        return HXRead::RO_TIMEOUT;
    if (stream->file == nullptr && stream->fd >= 0)
        HXreadfd = HXS_waitfd(stream);
    if (HXscreen->quietwait(left < READ_WAIT ? left : READ_WAIT) || HXinterrupt) {
        HXeerror->add(EE_READ_ABORT, 0, 0);
        return HXRead::RO_STOPPED;
    }
    return HXRead::RO_NORMAL;
}

// After a CR that ended a line: a LF after it belongs to the same line end and is taken,
// any other byte is left for the next read. A CR that is the last byte to have come ends
// its line at once (a prompt waits for its answer); a LF that comes after it is dropped
// when it comes, so that it makes no line of its own.
void afterreturn(IO_header *stream)
{
    char next;
    IO_stat stat = HXS_readbyte(stream, next);
    if (stat == IO_NORMAL) {
        if (next != '\n')
            HXS_putback(stream, next);
    } else if (pending(stream, stat))
        stream->flags |= IOF_AFTERCR;
    else if (stat == IO_EOF && stream->file == nullptr) {
        // The end is the next read's to tell, as after a line feed: until then a process
        // whose output it is stays in the open processes.
        stream->flags &= (uint2)~IOF_EOF;
    }
}

} // namespace

// read

HXRead::HXRead()
    : kind(FK_UNDEFINED), name(nullptr), mode(RF_FOR), amount(nullptr), unit(FU_CHARACTER),
      timeout(nullptr), timeunit(F_TICKS), it(nullptr), at(nullptr)
{
}

HXRead::~HXRead()
{
    delete name;
    delete amount;
    delete timeout;
    delete it;
    delete at;
}

Parse_stat HXRead::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_token(SP_FACTOR, TT_FROM, PT_FROM) != PS_NORMAL) {
        HXperror->add(PE_READ_NOFROM, sp);
        return PS_ERROR;
    }
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_READ_NOKIND, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_OPEN, te) != PS_NORMAL) {
        HXperror->add(PE_READ_BADKIND, sp);
        return PS_ERROR;
    }
    kind = (uint1)te->code;
    if (kind != FK_STDIN && sp.parseexp(false, true, &name) != PS_NORMAL) {
        HXperror->add(PE_READ_BADNAME, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AT) == PS_NORMAL
        && sp.parseexp(false, true, &at) != PS_NORMAL) {
        HXperror->add(PE_READ_BADAT, sp);
        return PS_ERROR;
    }
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_READ_NOFORM, sp);
        return PS_ERROR;
    }
    if (sp.lookup(SP_REPEAT, te) != PS_NORMAL) {
        HXperror->add(PE_READ_BADFORM, sp);
        return PS_ERROR;
    }
    mode = (uint1)te->code;
    if (mode == RF_WITH) {
        sp.skip_optional(SP_SHOW, TT_UNDEFINED, SHOW_MESSAGE);
        delete at;
        at = nullptr;
        if (sp.parseexp(false, true, &at) != PS_NORMAL) {
            HXperror->add(PE_READ_BADMESSAGE, sp);
            return PS_ERROR;
        }
        return getit(sp, it);
    }
    if (sp.skip_token(SP_FACTOR, TT_UNOP, O_NOT) == PS_NORMAL)
        sp.skip_optional(SP_OPTION, TT_CHUNK);
    else if (sp.parseexp(false, true, &amount) != PS_NORMAL) {
        HXperror->add(PE_READ_BADAMOUNT, sp);
        return PS_ERROR;
    }
    if (mode == RF_FOR && sp.next(type) == PS_NORMAL) {
        if (sp.lookup(SP_UNIT, te) == PS_NORMAL)
            unit = (uint1)te->code;
        else
            sp.backup();
    }
    if (gettime(sp, &timeout, timeunit) != PS_NORMAL) {
        HXperror->add(PE_WAIT_BADEXP, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL) {
        if (sp.skip_token(SP_SHOW, TT_UNDEFINED, SHOW_MESSAGE) == PS_NORMAL) {
            delete at;
            at = nullptr;
            if (sp.parseexp(false, true, &at) != PS_NORMAL) {
                HXperror->add(PE_READ_BADMESSAGE, sp);
                return PS_ERROR;
            }
        } else if (sp.next(type) != PS_NORMAL)
            sp.backup();
    }
    return getit(sp, it);
}

HXRead::Outcome HXRead::readuntil(IO_header *stream, uint4 count, const std::string &term,
                                  bool words, real8 seconds, std::string &data)
{
    Timeout limit(seconds);
    // A terminator that never matches reads to the end, in pieces.
    bool never = !words && (term.empty() || term[0] == '\004');
    uint4 piece = never ? 65536 : 1;
    char one;
    std::vector<char> pieces(never ? piece : 0);
    char *buffer = never ? pieces.data() : &one;
    uint4 matches = 0;
    bool inword = false;
    size_t tl = term.size();
    for (;;) {
        // A one-byte terminator is looked for in what a pipe has read ahead in one pass,
        // not a byte at a time: a process's output is read line by line.
        const char *run;
        uint4 have;
        if (tl == 1 && !words && !never && HXS_ahead(stream, run, have)) {
            char t = term[0];
            uint4 i = 0;
            while (i < have && run[i] != t && !(t == '\n' && run[i] == '\r'))
                i++;
            uint4 take = i < have ? i + 1 : have;
            if (data.size() + take > HXU_maxvalue()) {
                HXeerror->add(EE_VALUE_TOOLONG, 0, 0);
                return RO_TOOLONG;
            }
            makeroom(data, take);
            data.append(run, take);
            bool cr = i < have && t == '\n' && run[i] == '\r';
            // The byte after a return is looked at where it was read ahead: only a return
            // that ends what has come waits for the next.
            bool last = cr && i + 1 == have;
            HXS_skipahead(stream, cr && !last && run[i + 1] == '\n' ? take + 1 : take);
            if (i == have)
                continue;
            if (last)
                afterreturn(stream);
            if (++matches == count)
                return RO_NORMAL;
            continue;
        }
        uint4 n = piece;
        IO_stat stat;
        if (piece == 1) {
            stat = HXS_readbyte(stream, buffer[0]);
            n = stat == IO_NORMAL ? 1 : 0;
        } else
            stat = HXS_read(buffer, 1, n, stream);
        if (data.size() + n > HXU_maxvalue()) {
            HXeerror->add(EE_VALUE_TOOLONG, 0, 0);
            return RO_TOOLONG;
        }
        makeroom(data, n);
        if (never) {
            data.append(buffer, n);
            n = 0;
        }
        for (uint4 i = 0; i < n; i++) {
            char b = buffer[i];
            data += b;
            if (words) {
                if (!iswhite(b))
                    inword = true;
                else if (inword) {
                    inword = false;
                    if (++matches == count)
                        return RO_NORMAL;
                }
                continue;
            }
            if (data.size() < tl)
                continue;
            const char *end = data.data() + data.size() - tl;
            if (!(end[0] == term[0] || (term[0] == '\n' && end[0] == '\r'))
                || (tl > 1 && memcmp(end + 1, term.data() + 1, tl - 1) != 0))
                continue;
            // A carriage return ended the line: a line feed after it belongs to the same end.
            if (tl == 1 && term[0] == '\n' && b == '\r')
                afterreturn(stream);
            if (++matches == count)
                return RO_NORMAL;
        }
        if (stat == IO_NORMAL)
            continue;
        if (term.empty() && !words)
            return RO_EOF;
        if (!pending(stream, stat))
            return RO_EOF;
        Outcome waited = waitformore(stream, limit);
        if (waited != RO_NORMAL)
            return waited;
    }
}

HXRead::Outcome HXRead::readfor(IO_header *stream, uint1 which, uint4 count, real8 seconds,
                                HXExecPoint &ep, std::string &data)
{
    Timeout limit(seconds);
    uint4 size = unitsize(which);
    uint64_t want = (uint64_t)count * size;
    Outcome outcome = RO_NORMAL;
    std::string bytes;
    // Read in place, a piece at a time: a count far past what comes never takes its room.
    const uint64_t piece = 1 << 20;
    while (bytes.size() < want) {
        uint64_t rest = want - bytes.size();
        uint4 n = rest < piece ? (uint4)rest : (uint4)piece;
        uint4 asked = n;
        if (bytes.size() + n > HXU_maxvalue())
            n = asked = (uint4)(HXU_maxvalue() - bytes.size() + 1);
        size_t at = bytes.size();
        makeroom(bytes, n);
        bytes.resize(at + n);
        IO_stat stat = HXS_read(&bytes[at], 1, n, stream);
        bytes.resize(at + n);
        if (bytes.size() > HXU_maxvalue()) {
            HXeerror->add(EE_VALUE_TOOLONG, 0, 0);
            return RO_TOOLONG;
        }
        if (n == asked)
            continue;
        if (!pending(stream, stat)) {
            outcome = RO_EOF;
            break;
        }
        outcome = waitformore(stream, limit);
        if (outcome != RO_NORMAL)
            break;
    }
    if (!isnumberunit(which)) {
        data.swap(bytes);
        return outcome;
    }
    // Whole values only: the bytes of an incomplete last one are dropped.
    data.clear();
    const unsigned char *b = (const unsigned char *)bytes.data();
    HXExecPoint number(ep);
    for (size_t at = 0; at + size <= bytes.size(); at += size) {
        uint64_t v = bigendian(b + at, size);
        char text[32];
        const char *t = text;
        uint4 tlength;
        switch (which) {
        case FU_INT1:
            tlength = (uint4)snprintf(text, sizeof text, "%d", (int)(int8_t)v);
            break;
        case FU_INT2:
            tlength = (uint4)snprintf(text, sizeof text, "%d", (int)(int16_t)v);
            break;
        case FU_INT4:
            tlength = (uint4)snprintf(text, sizeof text, "%d", (int)(int32_t)v);
            break;
        case FU_INT8:
            tlength = (uint4)snprintf(text, sizeof text, "%lld", (long long)(int64_t)v);
            break;
        case FU_UINT8:
            tlength = (uint4)snprintf(text, sizeof text, "%llu", (unsigned long long)v);
            break;
        case FU_REAL4:
        case FU_REAL8: {
            real8 d;
            if (which == FU_REAL4) {
                uint32_t w = (uint32_t)v;
                float f;
                memcpy(&f, &w, sizeof f);
                d = f;
            } else
                memcpy(&d, &v, sizeof d);
            number.setr8(d, ep.getnffw(), ep.getnftrailing(), ep.getnfforce());
            t = number.getsvalue().getstring();
            tlength = number.getsvalue().getlength();
            break;
        }
        default:   // the unsigned units of 1, 2 and 4 bytes
            tlength = (uint4)snprintf(text, sizeof text, "%llu", (unsigned long long)v);
            break;
        }
        if (!data.empty())
            data += ',';
        data.append(t, tlength);
    }
    return outcome;
}

Exec_stat HXRead::exec(HXExecPoint &ep)
{
    real8 left = 4294967295.0;
    if (timeout != nullptr) {
        if (timeout->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_READ_BADTIMEOUT, line, pos);
            return ES_ERROR;
        }
        if (!ep.getreal8(left, line, pos, EE_READ_TIMEOUTNAN))
            return ES_ERROR;
        if (timeunit == F_TICKS)
            left /= 60.0;
        else if (timeunit == F_MILLISECS)
            left /= 1000.0;
    }
    clearresult();

    IO_header *stream = nullptr;
    bool textmode = false;
    bool file = false;
    if (kind == FK_STDIN) {
        if (!HXnoui && isatty(0)) {
            HXU_setresult("eof");
            ep.clear();
            return it->set(ep, false);
        }
        stream = IO_stdin;
    } else {
        if (name->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos()) {
            HXeerror->add(EE_OPEN_BADNAME, line, pos);
            return ES_ERROR;
        }
        // A short name stays on the stack: no allocation per read.
        const HXString &nv = ep.getsvalue();
        uint2 index;
        switch (kind) {
        case FK_FILE:
        case FK_DRIVER:
            if (!IO_findfile(std::string(nv.getstring(), nv.getlength()).c_str(), index)
                || HXfiles[index].ihandle == nullptr) {
                HXU_setresult("file is not open for read");
                return ES_NORMAL;
            }
            break;
        case FK_PROCESS:
            if (!IO_findprocess(nv, index) || HXprocesses[index].ihandle == nullptr) {
                HXU_setresult("process is not open for read");
                return ES_ERROR;
            }
            break;
        case FK_SOCKET: {
            size_t sindex;
            bool open = IO_findsocket(std::string(nv.getstring(), nv.getlength()).c_str(), sindex);
            if (!open) {
                HXU_setresult("socket is not open");
                return ES_NORMAL;
            }
            return readsocket(ep, HXsockets[sindex]);
        }
        default:
            // Folders, the printer and the output streams have nothing to read.
            return ES_NORMAL;
        }
        if (kind == FK_PROCESS) {
            stream = HXprocesses[index].ihandle;
            textmode = HXprocesses[index].textmode;
        } else {
            Streamnode &f = HXfiles[index];
            stream = f.ihandle;
            textmode = f.textmode;
            file = true;
            if (at != nullptr) {
                bool moved;
                Exec_stat stat = moveto(at, stream, ep, 1, EE_READ_BADAT, line, pos, moved);
                if (stat != ES_NORMAL || !moved)
                    return stat;
            } else
                turnaround(f, true);
        }
    }

    // A terminator that runs nothing when evaluated (a constant, a variable) is looked at
    // first: a line that is already read ahead then goes straight into it.
    HXString until;
    bool evaluated = false;
    if (mode == RF_UNTIL && amount != nullptr && amount->getready() != RK_NONE) {
        // A constant's text is read where it is: nothing after this looks at ep's value.
        if (amount->getready() == RK_CONSTANT)
            until = static_cast<HXConstant *>(amount)->getsvalue();
        else if (evaltext(amount, ep))
            until = ep.getsvalue();
        else {
            HXeerror->add(EE_READ_BADTERMINATOR, line, pos);
            return ES_ERROR;
        }
        evaluated = true;
        const char *run;
        uint4 n = until.getlength() == 1 && until.getstring()[0] != '\004'
            ? lineahead(stream, until.getstring()[0], textmode, run) : 0;
        if (n != 0) {
            // Only a name or a position that ran a handler can have set the result since
            // it was emptied.
            if ((name != nullptr && name->getready() == RK_NONE) || (file && at != nullptr))
                clearresult();
            Exec_stat stat = ES_NORMAL;
            HXVariable *v = it->haskey() ? nullptr : it->getwhole();
            if (v == nullptr || !v->copytext(HXString(run, n))) {
                if (!ep.copysvalue(run, n))
                    return ES_ERROR;
                stat = it->take(ep);
            }
            HXS_skipahead(stream, n);
            return stat;
        }
    }

    // A wait for the stream wakes as soon as something arrives.
    HXScoped readfd(HXreadfd);
    if (stream->file == nullptr && stream->fd >= 0)
        HXreadfd = stream->fd;
    if (mode == RF_UNTIL && amount != nullptr && !evaluated) {
        if (!evaltext(amount, ep)) {
            HXeerror->add(EE_READ_BADTERMINATOR, line, pos);
            return ES_ERROR;
        }
        until = ep.getsvalue();
    }

    std::string data;
    bool inep = false;          // what was read is in ep already
    Outcome outcome = RO_NORMAL;
    switch (mode) {
    case RF_UNTIL: {
        std::string term(until.getstring() != nullptr ? until.getstring() : "",
                         until.getlength());
        if (file && !term.empty() && term[0] == '\004') {
            if (IO_read_to_eof(stream, ep) != IO_NORMAL)
                outcome = RO_ERROR;
            else {
                inep = true;
                outcome = RO_EOF;
            }
        } else
            outcome = readuntil(stream, 1, term, false, left, data);
        break;
    }
    case RF_FOR: {
        uint4 count = 0;
        if (amount != nullptr) {
            real8 n;
            if (amount->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.ton()) {
                HXeerror->add(EE_READ_BADCOUNT, line, pos);
                return ES_ERROR;
            }
            n = ep.getnvalue();
            count = !(n > 0.0) ? 0 : n >= 4294967295.0 ? UINT32_MAX : (uint4)n;
        }
        switch (unit) {
        case FU_LINE:
            outcome = readuntil(stream, count, "\n", false, left, data);
            break;
        case FU_ITEM:
            outcome = readuntil(stream, count, ",", false, left, data);
            break;
        case FU_WORD:
            outcome = readuntil(stream, count, " ", true, left, data);
            break;
        default:
            outcome = readfor(stream, unit, count, left, ep, data);
            // A CR LF that the count cuts is one line end, as a read until return takes it:
            // its LF goes with the CR, not to the next read as a line of its own.
            if (textmode && outcome == RO_NORMAL && !isnumberunit(unit) && !data.empty()
                && data.back() == '\r')
                afterreturn(stream);
            break;
        }
        break;
    }
    default:
        HXeerror->add(EE_READ_BADCOND, line, pos);
        return ES_ERROR;
    }
    readfd.restore();

    static const char *const outcomes[] = {nullptr, "eof", "timed out", "error reading file",
                                           "error reading file", "error reading file"};
    HXU_setresult(outcomes[outcome]);
    if (outcome == RO_TOOLONG)
        return ES_ERROR;
    if (!inep && textmode)
        tobinary(data);
    if (!inep && !ep.copysvalue(data.data(), (uint4)data.size()))
        return ES_ERROR;
    if (inep && textmode)
        ep.texttobinary();
    // What was read is kept even when an aborted wait stops the handler.
    Exec_stat stat = it->take(ep);
    return outcome == RO_STOPPED ? ES_ERROR : stat;
}

Exec_stat HXRead::readsocket(HXExecPoint &ep, HXSocket *s)
{
    char *callback = nullptr;
    if (at != nullptr) {
        if (!evaltext(at, ep)) {
            HXeerror->add(EE_WRITE_BADEXP, line, pos);
            return ES_ERROR;
        }
        callback = ep.getsvalue().clone();
    }
    uint4 size = 0;
    const char *terminator = nullptr;
    std::string until;
    if (mode == RF_FOR) {
        if (amount != nullptr) {
            if (amount->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.ton()) {
                delete[] callback;
                HXeerror->add(EE_READ_BADCOUNT, line, pos);
                return ES_ERROR;
            }
            real8 n = ep.getnvalue();
            size = !(n > 0.0) ? 0 : n >= 4294967295.0 ? UINT32_MAX : (uint4)n;
        }
        terminator = unit == FU_LINE ? "\n" : unit == FU_ITEM ? "," : unit == FU_WORD ? " "
                                                                               : nullptr;
    } else if (amount != nullptr) {
        if (!evaltext(amount, ep)) {
            delete[] callback;
            HXeerror->add(EE_READ_BADTERMINATOR, line, pos);
            return ES_ERROR;
        }
        until.assign(ep.getsvalue().getstring(), ep.getsvalue().getlength());
        terminator = until.c_str();
    }
    std::string data, result;
    if (!HXS_read_socket(s, size, terminator != nullptr ? strclone(terminator) : nullptr,
                         ep.getobj(), callback, data, result)) {
        // Past what a value may hold: a process's read answers the same.
        HXU_setresult(result.c_str());
        HXeerror->add(EE_VALUE_TOOLONG, 0, 0);
        return ES_ERROR;
    }
    if (callback != nullptr) {
        HXU_setresult(result.empty() ? nullptr : result.c_str());
        return ES_NORMAL;
    }
    HXU_setresult(result.empty() ? nullptr : result.c_str());
    if (!ep.copysvalue(data.data(), (uint4)data.size()))
        return ES_ERROR;
    return it->set(ep, false);
}

// write

HXWrite::HXWrite() : data(nullptr), kind(FK_UNDEFINED), name(nullptr), unit(FU_CHARACTER), at(nullptr)
{
}

HXWrite::~HXWrite()
{
    delete data;
    delete name;
    delete at;
}

Parse_stat HXWrite::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &data) != PS_NORMAL) {
        HXperror->add(PE_WRITE_BADDATA, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_TO, PT_TO) != PS_NORMAL) {
        HXperror->add(PE_WRITE_NOTO, sp);
        return PS_ERROR;
    }
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_WRITE_NOKIND, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_OPEN, te) != PS_NORMAL) {
        HXperror->add(PE_WRITE_BADKIND, sp);
        return PS_ERROR;
    }
    kind = (uint1)te->code;
    if (kind != FK_STDOUT && kind != FK_STDERR && sp.parseexp(false, true, &name) != PS_NORMAL) {
        HXperror->add(PE_WRITE_BADNAME, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AT) == PS_NORMAL
        || (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL
            && sp.skip_token(SP_SHOW, TT_UNDEFINED, SHOW_MESSAGE) == PS_NORMAL)) {
        if (sp.parseexp(false, true, &at) != PS_NORMAL) {
            HXperror->add(PE_WRITE_BADAT, sp);
            return PS_ERROR;
        }
    }
    if (sp.next(type) != PS_NORMAL)
        return PS_NORMAL;
    if (sp.lookup(SP_FACTOR, te) != PS_NORMAL || te->type != TT_PREP) {
        sp.backup();
        return PS_NORMAL;
    }
    if (sp.next(type) == PS_NORMAL) {
        if (sp.lookup(SP_UNIT, te) == PS_NORMAL) {
            unit = (uint1)te->code;
            return PS_NORMAL;
        }
        sp.backup();
    }
    // A preposition without a unit is left for what follows.
    sp.backup();
    return PS_NORMAL;
}

bool HXWrite::encode(const char *text, uint4 length, uint1 which, std::string &bytes,
                     std::string &bad)
{
    uint4 size = unitsize(which);
    uint4 at = 0;
    while (length != 0 && at <= length) {
        const char *comma = (const char *)memchr(text + at, ',', length - at);
        uint4 end = comma != nullptr ? (uint4)(comma - text) : length;
        real8 d;
        if (!HXU_stor8(HXString(text + at, end - at), d, false)) {
            bad.assign(text + at, end - at);
            return false;
        }
        int64_t i = truncated(d);
        switch (which) {
        case FU_REAL4: {
            float f = (float)d;
            uint32_t w;
            memcpy(&w, &f, sizeof w);
            putbigendian(bytes, w, 4);
            break;
        }
        case FU_REAL8: {
            uint64_t w;
            memcpy(&w, &d, sizeof w);
            putbigendian(bytes, w, 8);
            break;
        }
        case FU_UINT8:
            // The whole unsigned range, not only what a signed value holds.
            putbigendian(bytes, d >= 1.8446744073709552e19 ? UINT64_MAX
                                : d >= 9.2233720368547758e18 ? (uint64_t)d : (uint64_t)i, 8);
            break;
        case FU_TOKEN:
        case FU_ELEMENT:
            break;
        default:
            putbigendian(bytes, (uint64_t)i, size);
            break;
        }
        if (comma == nullptr)
            break;
        at = end + 1;
    }
    return true;
}

Exec_stat HXWrite::exec(HXExecPoint &ep)
{
    IO_header *stream = nullptr;
    Streamnode *process = nullptr;
    bool file = false;
    if (kind == FK_STDOUT)
        stream = IO_stdout;
    else if (kind == FK_STDERR)
        stream = IO_stderr;
    else {
        if (name->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos()) {
            HXeerror->add(EE_WRITE_BADEXP, line, pos);
            return ES_ERROR;
        }
        char *fname = ep.getsvalue().clone();
        uint2 index;
        bool open = false;
        switch (kind) {
        case FK_FILE:
        case FK_DRIVER:
            open = IO_findfile(fname, index) && HXfiles[index].ohandle != nullptr;
            if (!open)
                HXU_setresult("file is not open for write");
            break;
        case FK_PROCESS:
            open = IO_findprocess(fname, index) && HXprocesses[index].ohandle != nullptr;
            if (!open)
                HXU_setresult("process is not open for write");
            break;
        case FK_SOCKET: {
            size_t sindex;
            open = IO_findsocket(fname, sindex);
            delete[] fname;
            if (!open) {
                HXU_setresult("socket is not open");
                return ES_NORMAL;
            }
            return writesocket(ep, HXsockets[sindex]);
        }
        default:
            // Folders, the printer and the input stream take nothing.
            break;
        }
        delete[] fname;
        if (!open)
            return ES_NORMAL;
        if (kind == FK_PROCESS) {
            process = &HXprocesses[index];
            stream = process->ohandle;
        } else {
            Streamnode &f = HXfiles[index];
            stream = f.ohandle;
            file = true;
            if (at != nullptr) {
                bool moved;
                Exec_stat stat = moveto(at, stream, ep, 0, EE_WRITE_BADEXP, line, pos, moved);
                if (stat != ES_NORMAL || !moved)
                    return stat;
            } else
                turnaround(f, false);
        }
    }

    if (!evaltext(data, ep)) {
        HXeerror->add(EE_WRITE_BADEXP, line, pos);
        return ES_ERROR;
    }
    HXU_setresult(nullptr);
    // Text goes out with this host's line ends, which are the engine's own line feeds.
    const HXString &text = ep.getsvalue();
    uint4 length = text.getlength();
    bool endinput = false;
    if (process != nullptr) {
        const char *eof = (const char *)memchr(text.getstring(), '\004', length);
        if (eof != nullptr) {
            length = (uint4)(eof - text.getstring());
            endinput = true;
        }
    }
    bool written;
    bool failed = false;
    if (isnumberunit(unit) || unit == FU_TOKEN || unit == FU_ELEMENT) {
        std::string bytes, bad;
        failed = !encode(text.getstring(), length, unit, bytes, bad);
        written = HXS_write(bytes.data(), 1, (uint4)bytes.size(), stream) == IO_NORMAL;
        if (failed)
            HXeerror->add(EE_FUNCTION_NAN, 0, 0, HXString(bad.data(), (uint4)bad.size()));
    } else
        written = HXS_write(text.getstring(), 1, length, stream) == IO_NORMAL;
    // What goes to the standard streams is seen at once, by a terminal or a pipe.
    if (stream == IO_stdout || stream == IO_stderr)
        written = HXS_flush(stream) == IO_NORMAL && written;
    if (endinput) {
        (void)HXS_close(process->ohandle);
        process->mode = process->mode == OM_UPDATE ? OM_READ : OM_NEITHER;
    }
    if (failed || !written) {
        HXU_setresult("error writing file");
        // A list that holds no number stops the handler with its error.
        return failed ? ES_ERROR : ES_NORMAL;
    }
    if (file)
        stream->flags |= IOF_WRITTEN;
    return ES_NORMAL;
}

Exec_stat HXWrite::writesocket(HXExecPoint &ep, HXSocket *s)
{
    char *callback = nullptr;
    if (at != nullptr) {
        if (!evaltext(at, ep)) {
            HXeerror->add(EE_WRITE_BADEXP, line, pos);
            return ES_ERROR;
        }
        callback = ep.getsvalue().clone();
    }
    if (!evaltext(data, ep)) {
        delete[] callback;
        HXeerror->add(EE_WRITE_BADEXP, line, pos);
        return ES_ERROR;
    }
    HXU_setresult(nullptr);
    std::string result;
    // No script runs while a write waits, so the bytes of ep stay where they are.
    HXS_write_socket(ep.getsvalue().getstring(), ep.getsvalue().getlength(), s, ep.getobj(),
                     callback, result);
    HXU_setresult(result.empty() ? nullptr : result.c_str());
    return ES_NORMAL;
}
