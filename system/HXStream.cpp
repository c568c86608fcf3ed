// Streams over POSIX files, descriptors and memory images.
//
// A memory image's position always stays within [buffer, buffer + length]: every move is
// clamped in integers before a pointer is formed. A window's position is an image offset of
// base + (position - buffer); a move outside the window leaves it empty (length 0) at the
// new offset, and the next read fills it. A descriptor stream's read-ahead holds bytes
// [aheadstart, aheadend) of its buffer; reads are served from there first.
#include "system/HXStream.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "system/HXLimits.h"
#include "system/HXMemory.h"
#include "system/HXProcess.h"
#include "system/HXSerial.h"
#include "system/HXSysState.h"
#include "system/HXSystem.h"

IO_header *IO_stdin = nullptr;
IO_header *IO_stdout = nullptr;
IO_header *IO_stderr = nullptr;

namespace {

// A descriptor stream reads ahead this much at a time, so that byte-by-byte reads of a
// pipe do not cost a system call each.
const uint4 AHEAD = 16384;
// How long a blocked write waits before it looks at the interrupt flags again.
const real8 WRITE_WAIT = 0.05;

// The image's position as an offset, within [0, length].
uint4 imageoffset(const IO_header *stream)
{
    uintptr_t b = (uintptr_t)stream->buffer;
    uintptr_t p = (uintptr_t)stream->position;
    if (p <= b)
        return 0;
    if (p - b >= stream->length)
        return stream->length;
    return (uint4)(p - b);
}

// A stack file is read through a window of one huge page, filled from a page boundary of
// the file: in small pages, brought in at once or as the first read touched them, the open
// of a 20 MB stack took about 4% longer. Tests may make it smaller (HXS_setwindowsize), so
// that small files slide.
const uint4 WINDOWSIZE = 2u << 20;
#ifdef HX_TEST_HOOKS
uint4 WINDOW = WINDOWSIZE;
#else
const uint4 WINDOW = WINDOWSIZE;
#endif
const size_t PAGE = 4096;
// A window slid to an offset keeps this much before it, so that a reader can step back
// over what it just read (the next record's tag).
const uint4 KEEP = 4096;

// Reads size bytes at the file offset at into to, a piece at a time, until the size or the
// end of the file; the bytes read, or -1 on an error or, with stop, once a termination
// signal came. A read that began after the signal (shutDown's) is not stopped by it.
int64_t readpieces(int fd, char *to, uint64_t size, int64_t at, bool stop)
{
    uint64_t got = 0;
    while (got < size) {
        if (stop && HXterminating)
            return -1;
        uint64_t piece = size - got < HXS_PIECE ? size - got : HXS_PIECE;
        ssize_t n = pread(fd, to + got, (size_t)piece, (off_t)(at + (int64_t)got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += (uint64_t)n;
    }
    return (int64_t)got;
}

// Fills a window with the image's bytes from offset to on, and what it can keep before to;
// false, the window as it was, on a read error or once a termination signal came. A read
// that comes short ends the image where it did.
bool slide(IO_header *stream, int64_t to)
{
    if (to > stream->end)
        to = stream->end;
    int64_t base = to > (int64_t)KEEP ? to - KEEP : 0;
    // From a page boundary of the file, so that the copy goes page by page.
    int64_t skew = (stream->origin + base) % (int64_t)PAGE;
    base = base >= skew ? base - skew : 0;
    uint64_t want = (uint64_t)(stream->end - base);
    if (want > stream->windowsize)
        want = stream->windowsize;
    int64_t got = readpieces(stream->windowfd, stream->buffer, want, stream->origin + base,
                             !(stream->flags & IOF_LATE));
    if (got < 0)
        return false;
    if ((uint64_t)got < want)
        stream->end = base + got;
    stream->base = base;
    stream->length = (uint4)got;
    int64_t at = to - base;
    stream->position = stream->buffer + (at < got ? at : got);
    return true;
}

// Moves a window's position to the image offset to, within [0, end].
void movewindow(IO_header *stream, int64_t to)
{
    if (to < 0)
        to = 0;
    if (to > stream->end)
        to = stream->end;
    if (to >= stream->base && to - stream->base <= (int64_t)stream->length) {
        stream->position = stream->buffer + (to - stream->base);
        return;
    }
    stream->base = to;
    stream->length = 0;
    stream->position = stream->buffer;
}

// A window's position as an offset of the image it stands for.
int64_t windowoffset(const IO_header *stream)
{
    return stream->base + imageoffset(stream);
}

// HXS_read of a window whose bytes do not hold all that is wanted: the window slides on
// (a big read goes past it, straight into ptr); as HXS_read answers.
IO_stat readwindow(void *ptr, uint64_t wanted, uint4 size, uint4 &n, IO_header *stream)
{
    char *to = static_cast<char *>(ptr);
    uint64_t got = 0;
    IO_stat stat = IO_NORMAL;
    while (got < wanted) {
        uint4 at = (uint4)(stream->position - stream->buffer);
        uint64_t here = stream->length - at;
        if (here > wanted - got)
            here = wanted - got;
        if (here != 0)
            memcpy(to + got, stream->position, (size_t)here);
        stream->position += here;
        got += here;
        if (got == wanted)
            break;
        int64_t next = stream->base + stream->length;
        if (next >= stream->end) {
            stat = IO_EOF;
            break;
        }
        uint64_t rest = wanted - got;
        if (rest >= stream->windowsize) {
            uint64_t there = (uint64_t)(stream->end - next);
            uint64_t bulk = rest < there ? rest : there;
            int64_t r = readpieces(stream->windowfd, to + got, bulk, stream->origin + next,
                                   !(stream->flags & IOF_LATE));
            if (r < 0) {
                stat = IO_ERROR;
                break;
            }
            if ((uint64_t)r < bulk)
                stream->end = next + r;
            got += (uint64_t)r;
            movewindow(stream, next + r);
            continue;
        }
        if (!slide(stream, next)) {
            stat = IO_ERROR;
            break;
        }
    }
    // The bytes of an incomplete item are given back.
    uint64_t whole = got - got % size;
    if (whole != got)
        movewindow(stream, windowoffset(stream) - (int64_t)(got - whole));
    n = (uint4)(whole / size);
    return stat;
}

IO_stat seekimage(IO_header *stream, int64_t base, int64_t offset)
{
    if (stream->flags & IOF_WINDOW) {
        // base is an offset of the image the window stands for.
        const int64_t far = (int64_t)1 << 62;
        movewindow(stream, offset < -far ? 0 : offset > far ? stream->end : base + offset);
        return IO_NORMAL;
    }
    // base lies within the image: an offset past its size lands at an end either way.
    const int64_t far = (int64_t)1 << 33;
    int64_t target = offset < -far ? 0 : offset > far ? (int64_t)stream->length : base + offset;
    if (target < 0)
        target = 0;
    if (target > (int64_t)stream->length)
        target = stream->length;
    IO_set_stream(stream, stream->buffer + target);
    return IO_NORMAL;
}

IO_stat seekfile(IO_header *stream, int64_t offset, int whence)
{
    if (stream->file == nullptr)
        return IO_ERROR;
    return fseeko(stream->file, (off_t)offset, whence) == 0 ? IO_NORMAL : IO_ERROR;
}

bool isdescriptor(const IO_header *stream)
{
    return stream->file == nullptr && stream->fd >= 0;
}

// Moves what the descriptor has now into the read-ahead; false when nothing came, with
// IOF_EOF or IOF_PENDING telling why. A full read-ahead takes more only to grow, which a
// drain does (doubling, up to the value limit).
bool fillahead(IO_header *stream, bool grow = false)
{
    if (stream->ahead == nullptr) {
        stream->ahead = new char[AHEAD];
        stream->aheadsize = AHEAD;
    }
    if (stream->aheadstart == stream->aheadend)
        stream->aheadstart = stream->aheadend = 0;
    if (stream->aheadend == stream->aheadsize && stream->aheadstart != 0) {
        memmove(stream->ahead, stream->ahead + stream->aheadstart,
                stream->aheadend - stream->aheadstart);
        stream->aheadend -= stream->aheadstart;
        stream->aheadstart = 0;
    }
    if (stream->aheadend == stream->aheadsize) {
        if (!grow)
            return true;
        if (stream->aheadsize >= HXmaxvalue / 2)
            return false;
        char *grown = new char[(size_t)stream->aheadsize * 2];
        memcpy(grown, stream->ahead, stream->aheadend);
        delete[] stream->ahead;
        stream->ahead = grown;
        stream->aheadsize *= 2;
    }
    for (;;) {
        ssize_t got = read(stream->fd, stream->ahead + stream->aheadend,
                           stream->aheadsize - stream->aheadend);
        if (got > 0) {
            uint4 at = stream->aheadend;
            stream->aheadend += (uint4)got;
            stream->flags &= (uint2)~(IOF_PENDING | IOF_EOF);
            // The LF of a CR LF whose CR ended the last read, written after it.
            if (stream->flags & IOF_AFTERCR) {
                stream->flags &= (uint2)~IOF_AFTERCR;
                if (at == stream->aheadstart && stream->ahead[at] == '\n'
                    && ++stream->aheadstart == stream->aheadend) {
                    stream->aheadstart = stream->aheadend = 0;
                    continue;
                }
            }
            return true;
        }
        if (got == 0) {
            // A child that closed its output may still be running: it has not ended yet.
            if (stream->pid > 0 && HXS_processruns(stream->pid)) {
                stream->flags |= IOF_PENDING | IOF_ENDED;
                return false;
            }
            stream->pid = 0;
            stream->flags |= IOF_EOF;
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            stream->flags |= IOF_PENDING;
        return false;
    }
}

// Puts bytes back in front of the read-ahead.
void unread(IO_header *stream, const char *bytes, uint4 n)
{
    if (n == 0)
        return;
    if (stream->aheadstart < n) {
        uint4 have = stream->aheadend - stream->aheadstart;
        uint4 size = have + n > AHEAD ? have + n : AHEAD;
        char *grown = new char[size];
        if (have != 0)
            memcpy(grown + n, stream->ahead + stream->aheadstart, have);
        delete[] stream->ahead;
        stream->ahead = grown;
        stream->aheadsize = size;
        stream->aheadstart = n;
        stream->aheadend = n + have;
    }
    stream->aheadstart -= n;
    memcpy(stream->ahead + stream->aheadstart, bytes, n);
}

IO_stat readdescriptor(void *ptr, uint64_t wanted, uint4 size, uint4 &n, IO_header *stream)
{
    uint64_t got = 0;
    stream->flags &= (uint2)~IOF_PENDING;
    while (got < wanted) {
        if (stream->aheadstart == stream->aheadend && !fillahead(stream))
            break;
        uint64_t take = stream->aheadend - stream->aheadstart;
        if (take > wanted - got)
            take = wanted - got;
        memcpy((char *)ptr + got, stream->ahead + stream->aheadstart, (size_t)take);
        stream->aheadstart += (uint4)take;
        got += take;
    }
    // The bytes of an incomplete item wait for the rest of it.
    uint64_t whole = got - got % size;
    unread(stream, (const char *)ptr + whole, (uint4)(got - whole));
    n = (uint4)(whole / size);
    if (got == wanted)
        return IO_NORMAL;
    if (stream->flags & IOF_PENDING)
        return IO_ERROR;
    return (stream->flags & IOF_EOF) ? IO_EOF : IO_ERROR;
}

// Writes everything or fails; waits while the descriptor is full, reading the drain
// stream ahead meanwhile so that a child that writes while it reads cannot block both.
IO_stat writedescriptor(const char *data, size_t length, IO_header *stream)
{
    size_t sent = 0;
    while (sent < length) {
        ssize_t n = write(stream->fd, data + sent, length - sent);
        if (n > 0) {
            sent += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return IO_ERROR;
        IO_header *drain = stream->drain;
        if (drain != nullptr && drain->fd >= 0) {
            struct pollfd fds[2] = {{stream->fd, POLLOUT, 0}, {drain->fd, POLLIN, 0}};
            if (poll(fds, 2, 0) > 0) {
                // A drain that cannot take more leaves the write waiting for the reader.
                if (fds[1].revents == 0 || fillahead(drain, true) || fds[0].revents != 0)
                    continue;
            }
        }
        if (HXS_idle(WRITE_WAIT))
            return IO_ERROR;
    }
    return IO_NORMAL;
}

// A regular file opened for reading, or for writing from its start (made when missing),
// or none: the open cannot wait for a writer or a reader, and what is no regular file is
// closed again at once, before anything is cut.
FILE *openregular(const char *path, bool write)
{
    int flags = write ? O_WRONLY | O_CREAT : O_RDONLY;
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || (write && ftruncate(fd, 0) != 0)) {
        close(fd);
        return nullptr;
    }
    FILE *f = fdopen(fd, write ? "wb" : "rb");
    if (f == nullptr)
        close(fd);
    return f;
}

// Whether reads of what fd is open on can wait: a pipe, a socket, a terminal. Regular
// files, folders, disks and devices like /dev/zero answer at once.
bool waits(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd));
}

// Opens path as fopen's mode would (a missing file made for every mode but "rb", "r+b"
// making it exclusively so that a file made meanwhile is opened, not cut), without ever
// waiting: a pipe nobody writes to opens at once, one nobody reads from cannot be opened
// for writing. What can wait becomes a descriptor stream that never blocks.
IO_header *openany(const char *path, const char *mode)
{
    bool update = strchr(mode, '+') != nullptr;
    int flags = update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (mode[0] == 'w')
        flags |= O_CREAT | O_TRUNC;
    else if (mode[0] == 'a')
        flags |= O_CREAT | O_APPEND;
    flags |= O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(path, flags, 0666);
    if (fd < 0 && errno == ENOENT && strcmp(mode, "r+b") == 0) {
        fd = open(path, flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            fd = open(path, flags, 0666);
    }
    if (fd < 0)
        return nullptr;
    if (waits(fd))
        return HXS_fdopen(fd);
    FILE *f = nullptr;
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        f = fdopen(fd, mode);
    if (f == nullptr) {
        close(fd);
        return nullptr;
    }
    return new IO_header(f, 0, 0, nullptr, nullptr, 0, 0);
}

// Standard output's bytes wait in a buffer of the engine's own rather than the C
// library's, so that the forced end knows what went out: it writes the rest only when the
// engine's thread was not changing the buffer or writing it (HXS_holdend), never what a
// write under way may have taken already.
const size_t OUT_ROOM = 16384;
char outbytes[OUT_ROOM];
size_t outlength = 0;
// A terminal sees each line at once, as the C library's line buffering does; -1 until
// the first write asks.
int outterminal = -1;

class Outhold {
public:
    Outhold() { HXS_holdend(); }
    ~Outhold() { HXS_releaseend(); }
    Outhold(const Outhold &) = delete;
    Outhold &operator=(const Outhold &) = delete;
};

// Writes n bytes to standard output, waiting while it is full; false on a failure, or
// when a forced end waits for the write. sent says how much went.
bool writeout(const char *data, size_t n, size_t &sent)
{
    sent = 0;
    while (sent < n) {
        ssize_t w = write(1, data + sent, n - sent);
        if (w > 0) {
            sent += (size_t)w;
            // A write the alarm cut short: the forced end writes the rest, or drops it.
            if (sent < n && HXS_endwaiting())
                return false;
            continue;
        }
        if (w < 0 && errno == EPIPE)
            HXS_endbrokenpipe();
        if (w < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (HXS_endwaiting())
                return false;
            // Another program may have made the descriptor non-blocking.
            if (errno != EINTR) {
                struct pollfd p = {1, POLLOUT, 0};
                (void)poll(&p, 1, 50);
            }
            continue;
        }
        return false;
    }
    return true;
}

// Empties the buffer; what a failure left is dropped, what a forced end waits for stays.
bool drainout()
{
    size_t sent;
    bool done = writeout(outbytes, outlength, sent);
    if (!done && !HXS_endwaiting())
        sent = outlength;
    memmove(outbytes, outbytes + sent, outlength - sent);
    outlength -= sent;
    return done;
}

#ifdef HX_TEST_HOOKS
// Stands in for another program that rewrites a file while the engine reads it: the first
// file read whole once $HXTEST_REWRITE names a file is rewritten in place with that file's
// bytes, as cp does (cut, then written), after its size is known and before its bytes are
// read. The variable is then cleared.
void rewritehook(int fd)
{
    const char *name = getenv("HXTEST_REWRITE");
    if (name == nullptr)
        return;
    int in = open(name, O_RDONLY | O_CLOEXEC);
    unsetenv("HXTEST_REWRITE");
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    int out = open(self, O_WRONLY | O_TRUNC | O_CLOEXEC);
    char piece[65536];
    ssize_t n;
    while (in >= 0 && out >= 0 && (n = read(in, piece, sizeof piece)) > 0)
        if (write(out, piece, (size_t)n) != n)
            break;
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
}
#endif

} // namespace

IO_header *HXS_open(const char *path, const char *mode, bool map, bool driver, uint4 offset,
                    bool regular)
{
    (void)map;
    if (path == nullptr || mode == nullptr)
        return nullptr;
    char *resolved = HXS_resolvepath(path);
    if (resolved == nullptr)
        return nullptr;
    if (driver && !regular) {
        IO_header *stream = HXS_opendevice(resolved, mode);
        delete[] resolved;
        return stream;
    }
    // Close-on-exec: a child process must not keep the engine's files open.
    IO_header *stream = nullptr;
    if (regular) {
        if (FILE *f = openregular(resolved, mode[0] == 'w'))
            stream = new IO_header(f, 0, 0, nullptr, nullptr, 0, 0);
    } else
        stream = openany(resolved, mode);
    delete[] resolved;
    if (stream == nullptr)
        return nullptr;
    if (offset != 0 && HXS_seek_set(stream, offset) != IO_NORMAL) {
        (void)HXS_close(stream);
        return nullptr;
    }
    return stream;
}

namespace {

// The regular file under a C-library stream, where it stands and the bytes after that;
// false for anything else.
bool regularfile(IO_header *stream, int &fd, int64_t &at, uint64_t &rest)
{
    if (stream == nullptr || stream->file == nullptr)
        return false;
    fd = fileno(stream->file);
    struct stat st;
    at = ftello(stream->file);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || at < 0 || at > st.st_size)
        return false;
    rest = (uint64_t)(st.st_size - at);
    return true;
}

} // namespace

bool HXS_readimage(IO_header *stream)
{
    int fd;
    int64_t at;
    uint64_t wanted;
    if (!regularfile(stream, fd, at, wanted))
        return false;
    if (wanted > HX_MAX_FILE)
        return false;
#ifdef HX_TEST_HOOKS
    rewritehook(fd);
#endif
    // Read, never mapped: a mapped page past the end of a file that another program cut
    // meanwhile kills the process when touched. The image is what the reads found, up to
    // the first that came short.
    char *image = HXS_newblock((size_t)wanted);
    if (image == nullptr)
        return false;
    int64_t got = readpieces(fd, image, wanted, at, !HXterminating);
    if (got < 0) {
        free(image);
        return false;
    }
    fclose(stream->file);
    stream->file = nullptr;
    stream->buffer = stream->position = image;
    stream->length = (uint4)got;
    stream->flags &= ~(IOF_EOF | IOF_BORROWED);
    stream->flags |= IOF_BLOCK;
    return true;
}

bool HXS_readwindow(IO_header *stream)
{
    int fd;
    int64_t at;
    uint64_t wanted;
    if (!regularfile(stream, fd, at, wanted))
        return false;
    // A file that fits takes no more than its pages; a bigger one one huge page.
    size_t room = wanted < WINDOW ? (size_t)(wanted + PAGE - 1) & ~(PAGE - 1) : WINDOW;
    if (room == 0)
        room = PAGE;
    if (room > WINDOW / 2)
        room = WINDOW;
    char *window = static_cast<char *>(aligned_alloc(room == WINDOW ? WINDOW : PAGE, room));
    if (window == nullptr)
        return false;
    if (room == WINDOW)
        (void)madvise(window, room, MADV_HUGEPAGE);
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        free(window);
        return false;
    }
#ifdef HX_TEST_HOOKS
    rewritehook(own);
#endif
    fclose(stream->file);
    stream->file = nullptr;
    stream->buffer = stream->position = window;
    stream->length = 0;
    stream->windowfd = own;
    stream->windowsize = (uint4)room;
    stream->origin = at;
    stream->base = 0;
    stream->end = (int64_t)wanted;
    stream->flags &= ~(IOF_EOF | IOF_BORROWED);
    stream->flags |= IOF_WINDOW | (HXterminating ? IOF_LATE : 0);
    return true;
}

#ifdef HX_TEST_HOOKS
void HXS_setwindowsize(uint4 n)
{
    // aligned_alloc takes the window's size as its alignment, and a slide keeps KEEP.
    assert(n == 0 || ((n & (n - 1)) == 0 && n % PAGE == 0 && n > KEEP));
    WINDOW = n != 0 ? n : WINDOWSIZE;
}
#endif

bool HXS_imageslide(IO_header *stream, uint4 want)
{
    if (stream == nullptr || !(stream->flags & IOF_WINDOW))
        return false;
    uint4 at = imageoffset(stream);
    uint4 held = stream->length - at;
    int64_t from = stream->base + at;
    if (held >= want || from + held >= stream->end || held >= stream->windowsize - KEEP)
        return false;
    if (!slide(stream, from))
        return false;
    return stream->length - imageoffset(stream) > held;
}

const char *HXS_imagerange(const IO_header *stream, int64_t at, uint4 size, char *&scratch,
                           uint4 &scratchsize)
{
    if (stream == nullptr || stream->file != nullptr || stream->fd >= 0 || at < 0)
        return nullptr;
    int64_t base = stream->flags & IOF_WINDOW ? stream->base : 0;
    if (at >= base && at - base + (int64_t)size <= (int64_t)stream->length)
        return stream->buffer + (at - base);
    if (!(stream->flags & IOF_WINDOW) || at + (int64_t)size > stream->end)
        return nullptr;
    if (size > scratchsize) {
        size_t room = ((size_t)size + PAGE - 1) & ~(PAGE - 1);
        char *grown = static_cast<char *>(aligned_alloc(PAGE, room));
        if (grown == nullptr)
            return nullptr;
        free(scratch);
        scratch = grown;
        scratchsize = (uint4)room;
    }
    int64_t got = readpieces(stream->windowfd, scratch, size, stream->origin + at,
                             !(stream->flags & IOF_LATE));
    return got == (int64_t)size ? scratch : nullptr;
}

IO_header *HXS_fdopen(int fd)
{
    if (fd < 0)
        return nullptr;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    IO_header *stream = new IO_header(nullptr, 0, 0, nullptr, nullptr, 0, 0);
    stream->fd = fd;
    return stream;
}

int HXS_waitfd(IO_header *stream)
{
    if (stream == nullptr || !isdescriptor(stream))
        return -1;
    if (!(stream->flags & IOF_ENDED))
        return stream->fd;
    // The ended pipe is always readable: a wait on it would return at once, every time.
    if (stream->endfd < 0 && stream->pid > 0)
        stream->endfd = HXS_openendfd(stream->pid);
    return stream->endfd;
}

IO_header *HXS_fakeopen(const char *bytes, uint4 length)
{
    return new IO_header(nullptr, 0, 0, nullptr, const_cast<char *>(bytes), length, IOF_BORROWED);
}

IO_header *HXS_copyopen(const char *bytes, uint4 length)
{
    char *copy = new (std::nothrow) char[length != 0 ? length : 1];
    if (copy == nullptr)
        return nullptr;
    if (length != 0)
        memcpy(copy, bytes, length);
    return new IO_header(nullptr, 0, 0, nullptr, copy, length, 0);
}

IO_stat HXS_close(IO_header *&stream)
{
    if (stream == nullptr)
        return IO_NORMAL;
    IO_stat stat = IO_NORMAL;
    HXS_closeendfd(stream->endfd);
    if (stream->file != nullptr) {
        // fclose writes what is still buffered: its failure is a failed write.
        if (fclose(stream->file) != 0)
            stat = IO_ERROR;
    } else if (stream->fd >= 0) {
        if (close(stream->fd) != 0 && errno != EINTR)
            stat = IO_ERROR;
    } else if (stream->flags & (IOF_BLOCK | IOF_WINDOW)) {
        free(stream->buffer);
        if (stream->windowfd >= 0)
            close(stream->windowfd);   // only read from
    }
    else if (!(stream->flags & IOF_BORROWED))
        delete[] stream->buffer;
    delete stream;
    stream = nullptr;
    return stat;
}

IO_stat HXS_read(void *ptr, uint4 size, uint4 &n, IO_header *stream)
{
    if (stream == nullptr || HXinterrupt) {
        n = 0;
        return IO_ERROR;
    }
    if (size == 0)
        return IO_NORMAL;
    uint64_t wanted = (uint64_t)size * n;
    if (isdescriptor(stream))
        return readdescriptor(ptr, wanted, size, n, stream);
    if (stream->file != nullptr) {
        size_t got = wanted != 0 ? fread(ptr, 1, (size_t)wanted, stream->file) : 0;
        n = (uint4)(got / size);
        if (got == wanted)
            return IO_NORMAL;
        if (feof(stream->file)) {
            stream->flags |= IOF_EOF;
            return IO_EOF;
        }
        return IO_ERROR;
    }
    uint4 at = imageoffset(stream);
    uint64_t left = stream->length - at;
    if (wanted > left && (stream->flags & IOF_WINDOW))
        return readwindow(ptr, wanted, size, n, stream);
    IO_stat stat = IO_NORMAL;
    if (wanted > left) {
        n = (uint4)(left / size);
        stat = IO_EOF;
    }
    size_t bytes = (size_t)size * n;
    if (bytes != 0)
        memcpy(ptr, stream->buffer + at, bytes);
    stream->position = stream->buffer + at + bytes;
    return stat;
}

IO_stat HXS_readbyte(IO_header *stream, char &byte)
{
    if (stream != nullptr && !HXinterrupt && stream->file != nullptr && !isdescriptor(stream)) {
        int c = getc_unlocked(stream->file);
        if (c != EOF) {
            byte = (char)c;
            return IO_NORMAL;
        }
        if (feof(stream->file)) {
            stream->flags |= IOF_EOF;
            return IO_EOF;
        }
        return IO_ERROR;
    }
    uint4 n = 1;
    return HXS_read(&byte, 1, n, stream);
}

void HXS_putback(IO_header *stream, char byte)
{
    if (stream == nullptr)
        return;
    if (isdescriptor(stream))
        unread(stream, &byte, 1);
    else if (stream->file != nullptr)
        ungetc((unsigned char)byte, stream->file);
    else if (imageoffset(stream) > 0)
        stream->position--;
    else if ((stream->flags & IOF_WINDOW) && stream->base > 0)
        movewindow(stream, stream->base - 1);
}

IO_stat HXS_putout(const char *bytes, size_t n)
{
    Outhold hold;
    if (outterminal < 0)
        outterminal = isatty(1) ? 1 : 0;
    if (outlength + n > OUT_ROOM && !drainout())
        return IO_ERROR;
    if (n >= OUT_ROOM) {
        size_t sent;
        return writeout(bytes, n, sent) ? IO_NORMAL : IO_ERROR;
    }
    memcpy(outbytes + outlength, bytes, n);
    outlength += n;
    if (outterminal && memchr(bytes, '\n', n) != nullptr && !drainout())
        return IO_ERROR;
    return IO_NORMAL;
}

IO_stat HXS_flushout()
{
    Outhold hold;
    return drainout() ? IO_NORMAL : IO_ERROR;
}

void HXS_writeoutnow(long ns)
{
    struct timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += ns / 1000000000;
    end.tv_nsec += ns % 1000000000;
    if (end.tv_nsec >= 1000000000) {
        end.tv_sec++;
        end.tv_nsec -= 1000000000;
    }
    size_t sent = 0;
    while (sent < outlength) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long left = (long)(end.tv_sec - now.tv_sec) * 1000 + (end.tv_nsec - now.tv_nsec) / 1000000;
        if (left <= 0)
            break;
        struct pollfd p = {1, POLLOUT, 0};
        int ready = poll(&p, 1, (int)left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            break;
        // A pipe with room takes this much whole without waiting.
        size_t piece = outlength - sent < PIPE_BUF ? outlength - sent : PIPE_BUF;
        ssize_t w = write(1, outbytes + sent, piece);
        if (w > 0)
            sent += (size_t)w;
        else if (w < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    outlength = 0;
}

IO_stat HXS_write(const void *ptr, uint4 size, uint4 n, IO_header *stream)
{
    if (stream != nullptr && stream == IO_stdout)
        return HXS_putout((const char *)ptr, (size_t)size * n);
    if (stream == nullptr || (stream->file == nullptr && stream->fd < 0))
        return IO_ERROR;
    if (size == 0 || n == 0)
        return IO_NORMAL;
    if (isdescriptor(stream))
        return writedescriptor((const char *)ptr, (size_t)size * n, stream);
    return fwrite(ptr, size, n, stream->file) == n ? IO_NORMAL : IO_ERROR;
}

IO_stat HXS_seek_set(IO_header *stream, int64_t offset)
{
    if (stream == nullptr)
        return IO_ERROR;
    if (stream->file != nullptr || stream->fd >= 0)
        return seekfile(stream, offset, SEEK_SET);
    return seekimage(stream, 0, offset);
}

IO_stat HXS_seek_by(IO_header *stream, int64_t offset)
{
    if (stream == nullptr)
        return IO_ERROR;
    if (stream->file != nullptr || stream->fd >= 0)
        return seekfile(stream, offset, SEEK_CUR);
    if (stream->flags & IOF_WINDOW)
        return seekimage(stream, windowoffset(stream), offset);
    return seekimage(stream, imageoffset(stream), offset);
}

IO_stat HXS_seek_end(IO_header *stream, int64_t offset)
{
    if (stream == nullptr)
        return IO_ERROR;
    if (stream->file != nullptr || stream->fd >= 0)
        return seekfile(stream, offset, SEEK_END);
    return seekimage(stream, stream->flags & IOF_WINDOW ? stream->end : stream->length, offset);
}

int64_t HXS_tell(IO_header *stream)
{
    if (stream == nullptr || isdescriptor(stream))
        return -1;
    if (stream->file != nullptr)
        return ftello(stream->file);
    if (stream->flags & IOF_WINDOW)
        return windowoffset(stream);
    return imageoffset(stream);
}

bool HXS_eof(IO_header *stream)
{
    if (stream == nullptr)
        return true;
    if (isdescriptor(stream))
        return (stream->flags & IOF_EOF) && stream->aheadstart == stream->aheadend;
    if (stream->file != nullptr)
        return feof(stream->file) != 0;
    if (stream->flags & IOF_WINDOW)
        return windowoffset(stream) >= stream->end;
    return imageoffset(stream) == stream->length;
}

int64_t HXS_fsize(IO_header *stream)
{
    if (stream == nullptr || isdescriptor(stream))
        return 0;
    if (stream->file != nullptr) {
        struct stat st;
        if (fstat(fileno(stream->file), &st) != 0)
            return 0;
        return st.st_size;
    }
    if (stream->flags & IOF_WINDOW)
        return stream->end;
    return stream->length;
}

IO_stat HXS_flush(IO_header *stream)
{
    if (stream != nullptr && stream == IO_stdout)
        return HXS_flushout();
    if (stream != nullptr && stream->file != nullptr && fflush(stream->file) != 0)
        return IO_ERROR;
    return IO_NORMAL;
}

IO_stat HXS_sync(IO_header *stream)
{
    if (stream == nullptr || stream->file == nullptr)
        return IO_NORMAL;
    // Between writing and reading the C library asks for a positioning call.
    long at = ftell(stream->file);
    if (at < 0)
        return IO_ERROR;
    return fseek(stream->file, at, SEEK_SET) == 0 ? IO_NORMAL : IO_ERROR;
}

IO_stat HXS_trunc(IO_header *stream)
{
    if (stream == nullptr)
        return IO_ERROR;
    // A device or a pipe has nothing to cut.
    if (stream->file == nullptr)
        return stream->fd >= 0 ? IO_NORMAL : IO_ERROR;
    // Buffered bytes must reach the file before it is cut at the logical position.
    if (fflush(stream->file) != 0)
        return IO_ERROR;
    struct stat st;
    if (fstat(fileno(stream->file), &st) != 0)
        return IO_ERROR;
    // A device or a pipe opened as a file has nothing to cut.
    if (!S_ISREG(st.st_mode))
        return IO_NORMAL;
    long at = ftell(stream->file);
    if (at < 0 || ftruncate(fileno(stream->file), (off_t)at) != 0)
        return IO_ERROR;
    return IO_NORMAL;
}

void IO_set_stream(IO_header *stream, char *newptr)
{
    // Compared as addresses: the position asked for may lie outside the image.
    uintptr_t p = (uintptr_t)newptr;
    uintptr_t start = (uintptr_t)stream->buffer;
    if (p < start)
        stream->position = stream->buffer;
    else if (p - start > stream->length)
        stream->position = stream->buffer + stream->length;
    else
        stream->position = newptr;
}
