// Streams: a C-library file, a descriptor (a pipe or a terminal) or a memory image, and
// the operations that read, write and position them.
//
// Every operation accepts a null stream and fails softly on it. A descriptor stream never
// blocks the engine: its descriptor is non-blocking, bytes read ahead wait in its own
// buffer, and a read that finds nothing yet sets IOF_PENDING (more may come) where the end
// sets IOF_EOF (the writer is gone). A write that cannot go on at once waits through the
// idle hook of system/HXSystem.h, so that the engine can be interrupted.
#ifndef HX_STREAM_H
#define HX_STREAM_H

#include <cstdint>
#include <cstdio>

#include "system/HXDefs.h"

// IO_header::flags
enum {
    IOF_WRITTEN = 1,    // written since the last read or seek
    IOF_SEEKED = 2,     // a seek was made
    IOF_EOF = 4,        // a read met the end of the file
    IOF_BORROWED = 8,   // the memory image is not ours to free on close
    IOF_PENDING = 16,   // a descriptor's last read found nothing yet: its writer is still there
    IOF_ENDED = 32,     // a child's output pipe ended while the child still runs
    IOF_BLOCK = 64,     // the memory image is a block of HXS_newblock: closing frees it
    IOF_AFTERCR = 128,  // a line just ended at a CR that was all that had come: a LF that
                        // comes next is that line end's, and the descriptor drops it
    IOF_WINDOW = 256,   // the memory image is a window over a file (HXS_readwindow)
    IOF_LATE = 512      // made after a termination signal, which then stops none of its reads
};

// A file read whole is read this much at a time, and a termination signal (HXterminating)
// that came during the read stops it between two pieces: one read of a big file held the
// engine for seconds. A read begun after the signal (shutDown's) goes on.
constexpr uint4 HXS_PIECE = 8u << 20;

// A stream over a C-library file (file set), over a descriptor (file none, fd set) or over
// a memory image (file none, fd -1: buffer, length, position). A window is a memory image
// that holds the bytes [base, base + length) of the image [0, end) it stands for, read from
// windowfd at origin + base: the inline readers below see only the window, and the calls
// slide it. The system layer makes and deletes these.
class IO_header {
public:
    FILE *file;
    int2 fref1;         // platform file references, 0 here
    int2 fref2;
    char **handle;      // platform memory handle, none here
    char *buffer;       // start of the memory image
    uint4 length;       // bytes in the memory image
    char *position;     // current position in the memory image
    uint2 flags;
    int fd;             // a descriptor stream's descriptor, else -1
    char *ahead;        // a descriptor stream's bytes read ahead (new[]), or none
    uint4 aheadsize;    // bytes the read-ahead can hold
    uint4 aheadstart;   // the first of them not yet handed out
    uint4 aheadend;
    IO_header *drain;   // a process's output, read ahead while a write to it waits
    int4 pid;           // the child whose output this is: its end is the end, not the pipe's
    int endfd;          // readable once that child has ended (HXS_waitfd), or -1
    int windowfd;       // a window's file, or -1
    uint4 windowsize;   // the bytes a window's buffer holds
    int64_t origin;     // a window's image offset 0 in its file
    int64_t base;       // the image offset of the window's first byte
    int64_t end;        // the bytes of the image a window stands for

    IO_header(FILE *f, int2 r1, int2 r2, char **h, char *b, uint4 l, uint2 fl)
        : file(f), fref1(r1), fref2(r2), handle(h), buffer(b), length(l), position(b),
          flags(fl), fd(-1), ahead(nullptr), aheadsize(0), aheadstart(0), aheadend(0), drain(nullptr),
          pid(0), endfd(-1), windowfd(-1), windowsize(0), origin(0), base(0), end(0) {}
    ~IO_header() { delete[] ahead; }
    IO_header(const IO_header &) = delete;
    IO_header &operator=(const IO_header &) = delete;
};

// An entry of the open-files and open-processes lists. Copied field by field.
struct Streamnode {
    char *name;         // owned (new[])
    uint1 mode;         // Open_mode: how the script opened it
    IO_header *ihandle; // none when write-only
    IO_header *ohandle; // none when read-only; the same stream as ihandle for update
    int4 pid;           // 0 once the process has ended
    uint1 sn[8];        // the process's platform identity
    int4 retcode;       // exit code
    uint1 textmode;     // text (not binary) transfer
};

// The standard streams, made by HXS_init and kept until exit.
extern IO_header *IO_stdin;
extern IO_header *IO_stdout;
extern IO_header *IO_stderr;

// Opens the file with an fopen mode ("rb", "wb", "ab", "r+b" ...). A missing file is made
// for every mode but "rb"; an existing one is never cut by "r+b". map is ignored; driver
// opens a serial device as a descriptor stream and configures it from the serial control
// string; a non-zero offset is the starting position. With regular, only a regular file is
// opened, for reading, or with "wb" for writing (made when missing, cut once it is known to
// be one), and the open never blocks: a pipe, a device, a socket or a folder gives none.
// None when the file cannot be opened or made.
IO_header *HXS_open(const char *path, const char *mode, bool map, bool driver, uint4 offset,
                    bool regular = false);
// Makes a stream open on a regular file a memory image of the rest of the file, read
// whole, so that a reader that needs all its bytes at once (a picture's decoder) has them
// in one place. The image is the engine's own copy: a file that another program cuts or
// rewrites meanwhile gives the bytes the reads found, up to the first read that came short,
// and nothing changes under the reader afterwards. A file past the largest file read whole
// (HX_MAX_FILE) is refused before anything is allocated or read; the rest is read in pieces
// (HXS_PIECE), and a termination signal between two stops the read. A pipe, a device, a
// file too big, no memory, a failed or stopped read leave the stream as it was (false). An
// image's position 0 is where the file stood.
bool HXS_readimage(IO_header *stream);
// Makes a stream open on a regular file a window over the rest of the file, for a reader
// that goes through it from end to end (a stack file): the bytes are read a window's size
// at a time into the same memory, as the reader comes to them, so that a file of any size
// costs the window, and bytes the reader never comes to are never read. A file that fits
// the window is read whole at the first read. The file's size when this is called is the
// end of the image; a read that comes short (a file that another program cut meanwhile)
// ends it there, a read error or a termination signal fails the read that needed it. A
// pipe or a device, or no memory for the window, leave the stream as it was (false). Its
// position 0 is where the file stood.
bool HXS_readwindow(IO_header *stream);
#ifdef HX_TEST_HOOKS
// Tests: the windows made from now on hold n bytes (a power of two of at least two pages;
// 0 gives back the engine's own), until the next call.
void HXS_setwindowsize(uint4 n);
#endif
// A window that holds fewer than want bytes after the position, where the file has more, is
// slid to hold them from the position on; true when more bytes after the position are now
// in memory, false for other streams, at the end, and when a read fails.
bool HXS_imageslide(IO_header *stream, uint4 want);
// The size bytes of a memory image at image offset at: in place when the image or its
// window holds them, else read into scratch (grown to fit, page-aligned: free() it; none at
// first) without moving the window. None when the image has fewer, when a read fails or
// comes short, or once a termination signal came. Safe on several threads at once while
// the stream itself is not read or moved.
const char *HXS_imagerange(const IO_header *stream, int64_t at, uint4 size, char *&scratch,
                           uint4 &scratchsize);
// A stream over a descriptor of ours, made non-blocking; none when fd is negative.
IO_header *HXS_fdopen(int fd);
// The descriptor a wait for more of a descriptor stream watches: its own, or, once a
// child's pipe ended while the child runs, one that becomes readable when it ends (-1
// when the system gives none: the wait then runs its time). -1 for other streams.
int HXS_waitfd(IO_header *stream);
// A read stream over length bytes, not copied: they must outlive the stream.
IO_header *HXS_fakeopen(const char *bytes, uint4 length);
// The same over a text view (an HXString): anything with getstring and getlength.
template <class Text> IO_header *HXS_fakeopen(const Text &s)
{
    return HXS_fakeopen(s.getstring(), s.getlength());
}
// A read stream over its own copy of length bytes, for bytes that may go while it reads
// (a fetched URL's); none when no memory is left for the copy.
IO_header *HXS_copyopen(const char *bytes, uint4 length);
template <class Text> IO_header *HXS_copyopen(const Text &s)
{
    return HXS_copyopen(s.getstring(), s.getlength());
}
// Closes the file or descriptor or frees an owned image (a new[] array; not one marked
// IOF_BORROWED), deletes the header and clears the pointer. IO_ERROR when the file's last
// buffered bytes could not be written (the stream is gone all the same).
IO_stat HXS_close(IO_header *&stream);
// Reads up to n items of size bytes; n becomes the whole items read. IO_EOF when fewer
// were available and the end was met (the stream also gets IOF_EOF); IO_ERROR on error,
// for a null stream, while the interrupt-request flag is raised, and when a descriptor
// has nothing more yet (IOF_PENDING). A child's output ends when the child has ended:
// until then a closed pipe has nothing more yet.
IO_stat HXS_read(void *ptr, uint4 size, uint4 &n, IO_header *stream);
// The next size bytes of a memory image, the position moved past them; none for a file or
// a descriptor, or when fewer are left (HXS_read then tells why). A stack is parsed a few
// bytes at a time, and a value read through this skips the checks of a read of any kind.
inline const char *HXS_imagebytes(IO_header *stream, uint4 size)
{
    if (stream->file != nullptr || stream->fd >= 0 || stream->buffer == nullptr)
        return nullptr;
    // Unsigned: a position before the start lies as far off as one past the end.
    uintptr_t off = (uintptr_t)stream->position - (uintptr_t)stream->buffer;
    if (off > stream->length || stream->length - off < size)
        return nullptr;
    const char *at = stream->position;
    stream->position += size;
    return at;
}
// The bytes a memory image holds from its position on (a window: those it holds now), n
// of them, the position left where it is; none for a file or a descriptor.
inline const char *HXS_imageheld(const IO_header *stream, uint4 &n)
{
    n = 0;
    if (stream->file != nullptr || stream->fd >= 0 || stream->buffer == nullptr)
        return nullptr;
    uintptr_t off = (uintptr_t)stream->position - (uintptr_t)stream->buffer;
    if (off > stream->length)
        return nullptr;
    n = stream->length - (uint4)off;
    return stream->position;
}
// The bytes a descriptor stream holds read ahead, for a reader that scans them in place
// and then takes n of them (HXS_skipahead); false when it holds none or is no descriptor's.
inline bool HXS_ahead(const IO_header *stream, const char *&bytes, uint4 &n)
{
    if (stream == nullptr || stream->file != nullptr || stream->fd < 0
        || stream->aheadstart >= stream->aheadend)
        return false;
    bytes = stream->ahead + stream->aheadstart;
    n = stream->aheadend - stream->aheadstart;
    return true;
}
inline void HXS_skipahead(IO_header *stream, uint4 n)
{
    uint4 have = stream->aheadend - stream->aheadstart;
    stream->aheadstart += n < have ? n : have;
}
// Gives back the byte just read, so that the next read starts with it again.
void HXS_putback(IO_header *stream, char byte);
// One byte, as HXS_read of one byte answers, without its cost for a file.
IO_stat HXS_readbyte(IO_header *stream, char &byte);
// IO_NORMAL when all n items were written, else IO_ERROR (also for an image). On IO_stdout
// it is HXS_putout, and HXS_flush is HXS_flushout.
IO_stat HXS_write(const void *ptr, uint4 size, uint4 n, IO_header *stream);
// Standard output, in a buffer of the system layer's own that goes out when full, at each
// line on a terminal, on HXS_flushout and as the process exits. IO_ERROR when a write
// failed (what it held is dropped); a reader that has gone ends the engine
// (HXS_endbrokenpipe).
IO_stat HXS_putout(const char *bytes, size_t n);
IO_stat HXS_flushout();
// For the forced end: writes what standard output takes of the buffer within ns
// nanoseconds, never waiting longer, and drops the rest. Safe in a signal handler on
// the engine's thread.
void HXS_writeoutnow(long ns);
// Seek from the start, the current position or the end, in 64 bits. An image's position
// is clamped to the image; a file's failing seek gives IO_ERROR, and so does any seek of
// a descriptor stream.
IO_stat HXS_seek_set(IO_header *stream, int64_t offset);
IO_stat HXS_seek_end(IO_header *stream, int64_t offset);
// HXS_seek_cur where the inline step below does not serve.
IO_stat HXS_seek_by(IO_header *stream, int64_t offset);
// A record ends at the next record's tag, which is read and given back: within a memory
// image that step is taken inline.
inline IO_stat HXS_seek_cur(IO_header *stream, int64_t offset)
{
    if (stream != nullptr && stream->file == nullptr && stream->fd < 0) {
        uintptr_t b = (uintptr_t)stream->buffer, p = (uintptr_t)stream->position;
        if (p >= b && p - b <= stream->length && offset >= -(int64_t)UINT32_MAX
            && offset <= (int64_t)UINT32_MAX) {
            int64_t target = (int64_t)(p - b) + offset;
            if (target >= 0 && target <= (int64_t)stream->length) {
                stream->position = stream->buffer + target;
                return IO_NORMAL;
            }
        }
    }
    return HXS_seek_by(stream, offset);
}
// The bytes from a memory image's position to its end (a window's: to the end of the image
// it stands for, at most UINT32_MAX); false for a file or a descriptor.
inline bool HXS_imageleft(const IO_header *stream, uint4 &left)
{
    if (stream == nullptr || stream->file != nullptr || stream->fd >= 0)
        return false;
    uintptr_t b = (uintptr_t)stream->buffer, p = (uintptr_t)stream->position;
    left = p <= b ? stream->length : p - b >= stream->length ? 0 : stream->length - (uint4)(p - b);
    if (stream->flags & IOF_WINDOW) {
        int64_t rest = stream->end - stream->base - (int64_t)(stream->length - left);
        left = rest <= 0 ? 0 : rest >= (int64_t)UINT32_MAX ? UINT32_MAX : (uint4)rest;
    }
    return true;
}
// The current position; -1 when the system cannot tell.
int64_t HXS_tell(IO_header *stream);
// True at the end (a file: its end-of-file indicator).
bool HXS_eof(IO_header *stream);
// The stream's size in bytes; 0 when the system cannot tell.
int64_t HXS_fsize(IO_header *stream);
// Writes what a file stream holds buffered; IO_ERROR when that fails.
IO_stat HXS_flush(IO_header *stream);
// Makes a file stream that was just written ready to be read, or the other way round.
IO_stat HXS_sync(IO_header *stream);
// Truncates a regular file at its current position; other files are left as they are.
IO_stat HXS_trunc(IO_header *stream);

// Sets a memory image's position, clamped to its start and end.
void IO_set_stream(IO_header *stream, char *newptr);

#endif
