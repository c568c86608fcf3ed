// The system layer on this host: start-up, time, paths, streams and reaping over POSIX.
//
// A memory image's position always stays within [buffer, buffer + length]: every move is
// clamped in integers before a pointer is formed.
#include "platform/host/HXSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXString.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "platform/host/HXSocket.h"

namespace {

// Links followed before a path counts as leading round in a circle.
const int MAXLINKS = 32;
const size_t LINKBUFFER = 1024;

// Hands back a new[] copy with its terminating NUL, which the caller must delete[]; the path
// functions and HXS_getentries rely on it for their results.
char *clonestring(const std::string &s)
{
    char *copy = new char[s.size() + 1];
    memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

// Builds an absolute path in steps: a leading ~ becomes a home folder, a relative path is put
// after the current folder, and a link in the last component is followed by calling itself with
// depth one higher. The path need not exist: when lstat fails it comes back as built. The result
// is new[] memory owned by the caller, or nullptr for an unknown user, an unreadable or overlong
// link, or too many links.
char *resolve(const char *path, int depth, bool follow = true)
{
    if (path == nullptr)
        return HXS_getcurdir();
    std::string p;
    if (path[0] == '~') {
        const char *slash = strchr(path, '/');
        // The name between ~ and the first slash: "~ann/docs" has its slash at offset 4, so 4 - 0
        // - 1 = 3 characters, "ann". A bare "~" or "~/x" leaves it empty, which selects the
        // process's own user.
        std::string user(path + 1, slash != nullptr ? (size_t)(slash - path - 1) : strlen(path + 1));
        struct passwd *pw = user.empty() ? getpwuid(getuid()) : getpwnam(user.c_str());
        if (pw == nullptr || pw->pw_dir == nullptr)
            return nullptr;
        p = pw->pw_dir;
        if (slash != nullptr && slash[1] != '\0') {
            p += '/';
            p += slash + 1;
        }
    } else
        p = path;
    if (p.empty() || p[0] != '/') {
        char *cwd = HXS_getcurdir();
        p = std::string(cwd) + "/" + p;
        delete[] cwd;
    }
    struct stat st;
    if (follow && lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Depth starts at 0, so 32 links are followed and a 33rd gives up; without the limit two
        // links naming each other would recurse until the stack ran out.
        if (depth >= MAXLINKS)
            return nullptr;
        char target[LINKBUFFER];
        ssize_t n = readlink(p.c_str(), target, sizeof target);
        // readlink cuts a long target short without saying so and adds no NUL. A completely filled
        // buffer may therefore be a cut target and is refused; the longest one accepted is 1023
        // bytes.
        if (n < 0 || (size_t)n >= sizeof target)
            return nullptr;
        std::string t(target, (size_t)n);
        if (!t.empty() && t[0] == '/')
            return clonestring(t);
        // A relative target counts from the folder holding the link: /a/b pointing to c/d gives
        // "/a/" + "c/d". The path is absolute by now, so rfind does find a slash.
        std::string next = p.substr(0, p.rfind('/') + 1) + t;
        return resolve(next.c_str(), depth + 1);
    }
    return clonestring(p);
}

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

// Moves a memory image to base + offset, summed in 64 bits so that a large base cannot wrap.
// Out-of-range targets are clamped and still count as success: with length 100, base 100 and
// offset -30 lead to 70, offset 5 to 100.
IO_stat seekimage(IO_header *stream, int64_t base, int4 offset)
{
    int64_t target = base + offset;
    if (target < 0)
        target = 0;
    if (target > (int64_t)stream->length)
        target = stream->length;
    IO_set_stream(stream, stream->buffer + target);
    return IO_NORMAL;
}

IO_stat seekfile(IO_header *stream, int4 offset, int whence)
{
    return fseek(stream->file, offset, whence) == 0 ? IO_NORMAL : IO_ERROR;
}

// An atomic that used a lock could deadlock when the signal interrupts code already holding that
// lock.
static_assert(std::atomic<uint2>::is_always_lock_free, "signal handlers count user signals");

// Runs between any two instructions of the program, so it only sets flags, bumps lock-free
// counters and makes calls permitted in a signal handler. The rest of the work is left to code
// that looks at the flags later, such as HXS_read, which refuses to read while HXinterrupt is set.
void handle_signal(int sig)
{
    switch (sig) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGABRT:
        // Without a user interface nobody could answer the interrupt.
        if (HXnoui)
            _exit(1);
        HXinterrupt = true;
        HXabortsignal = 1;
        break;
    case SIGUSR1:
        HXsigusr1++;
        break;
    case SIGUSR2:
        HXsigusr2++;
        break;
    default:
        // Broken pipes are seen as write errors, alarms are not used.
        break;
    }
    // The self-pipe: a wait blocked in poll sees the signal at once.
    int fd = HXwakefd;
    if (fd >= 0) {
        // The interrupted code may be just about to look at errno after a failed call, so the
        // value is put back after write.
        int saved = errno;
        ssize_t written = write(fd, "", 1);
        (void)written;
        errno = saved;
    }
}

// Descriptors on which a wait cannot block, or that reached their end: selecting them
// would return at once, every time.
bool quietfds[FD_SETSIZE];

// Whether a wait on fd can block at all: not for plain files, which are always ready, not
// for devices such as /dev/null that are not terminals, not for a closed descriptor.
bool canblock(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return false;
    // Terminals are character devices too, but they do wait for input, so isatty keeps them.
    if (S_ISCHR(st.st_mode) && !isatty(fd))
        return false;
    return true;
}

} // namespace

real8 HXcurtime = 0.0;
std::atomic<uint2> HXsigusr1(0);
std::atomic<uint2> HXsigusr2(0);
int4 HXreadfd = -1;
// Write end of the self-pipe for handle_signal; while it is negative no wake-up byte is written.
volatile int HXwakefd = -1;
volatile sig_atomic_t HXabortsignal = 0;

// Creates just those standard streams that are still missing, so a repeated call keeps the
// existing ones.
void HXS_init()
{
    if (IO_stdin == nullptr)
        IO_stdin = new IO_header(stdin, 0, 0, nullptr, nullptr, 0, 0);
    if (IO_stdout == nullptr)
        IO_stdout = new IO_header(stdout, 0, 0, nullptr, nullptr, 0, 0);
    if (IO_stderr == nullptr)
        IO_stderr = new IO_header(stderr, 0, 0, nullptr, nullptr, 0, 0);
    HXS_initsignals();
    HXinfinity = std::numeric_limits<real8>::infinity();
}

void HXS_initsignals()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handle_signal;
    sigemptyset(&action.sa_mask);
    // Slow calls such as read resume after a signal instead of failing with EINTR. select is not
    // resumed even so, which lets a signal end the wait in HXS_poll.
    action.sa_flags = SA_RESTART;
    // SIGPIPE is caught, not ignored: a write to a broken pipe then fails with EPIPE, and a
    // program started by exec gets the default action back, whereas an ignored signal would stay
    // ignored there.
    static const int caught[] = {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGPIPE, SIGALRM,
                                 SIGUSR1, SIGUSR2};
    for (int sig : caught)
        sigaction(sig, &action, nullptr);
}

// Waits up to delay seconds and returns true only when HXreadfd is readable. Input on fd or
// activity on a socket merely ends the wait early with false, so the caller has to look at those
// itself.
bool HXS_poll(real8 delay, int4 fd)
{
    fd_set readset;
    FD_ZERO(&readset);
    int maxfd = -1;
    // The range test must come before quietfds[fd], and FD_SET is undefined for descriptors of
    // FD_SETSIZE or more. HXreadfd is left out here because it is watched separately below.
    bool watchfd = !HXnoui && fd >= 0 && fd < FD_SETSIZE && fd != HXreadfd && !quietfds[fd];
    if (watchfd && !canblock(fd)) {
        quietfds[fd] = true;
        watchfd = false;
    }
    if (watchfd) {
        FD_SET(fd, &readset);
        maxfd = fd;
    }
    bool watchread = HXreadfd >= 0 && HXreadfd < FD_SETSIZE;
    if (watchread) {
        FD_SET(HXreadfd, &readset);
        if (HXreadfd > maxfd)
            maxfd = HXreadfd;
    }
    // Open sockets end the wait when they can be read, or written while writes wait, so
    // the caller serves them at once (HXS_handle_sockets).
    fd_set writeset;
    FD_ZERO(&writeset);
    for (uint2 i = 0; i < HXnsockets; i++) {
        const HXSocket *s = HXsockets[i];
        int e = s != nullptr ? s->endpoint : -1;
        if (e < 0 || e >= FD_SETSIZE)
            continue;
        if (HXS_watchread(s))
            FD_SET(e, &readset);
        if (HXS_watchwrite(s))
            FD_SET(e, &writeset);
        if (e > maxfd)
            maxfd = e;
    }

    // A script may ask for any time at all: what select cannot take is clipped (the caller's
    // wait loop polls again), never converted out of range.
    const real8 MAXPOLL = 86400.0;
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative delays.
    if (!(delay >= 0.0))
        delay = 0.0;
    if (delay > MAXPOLL)
        delay = MAXPOLL;
    struct timeval timeout;
    timeout.tv_sec = (time_t)delay;
    // The fraction in microseconds: a delay of 2.25 gives 2 seconds and 250000.
    timeout.tv_usec = (suseconds_t)((delay - (real8)timeout.tv_sec) * 1e6);
    int n = select(maxfd + 1, &readset, &writeset, nullptr, &timeout);
    // Zero is a time-out and a negative value an error, often a signal. After an error the sets
    // are unspecified, so they must not be examined.
    if (n <= 0)
        return false;
    if (watchfd && FD_ISSET(fd, &readset)) {
        // Readable with nothing to read is the end of the input.
        int waiting = 0;
        if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0)
            quietfds[fd] = true;
    }
    return watchread && FD_ISSET(HXreadfd, &readset);
}

void HXS_send(const HXString &, const char *, const char *, bool)
{
    HXU_setresult("no such program");
}

void HXS_doalternatelanguage(HXString &, const char *)
{
    HXU_setresult("alternate language not found");
}

// Reads the wall clock as seconds with a fraction and keeps the value in HXcurtime as well.
// Setting the system clock can make it jump, backwards too.
real8 HXS_time()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    HXcurtime = (real8)tv.tv_sec + (real8)tv.tv_usec / 1e6;
    return HXcurtime;
}

char *HXS_resolvepath(const char *path)
{
    return resolve(path, 0);
}

// A counted text may hold a NUL, at which the C calls would stop and reach a different, shorter
// path; such a text gives nullptr. Otherwise the result is new[] memory for the caller, as from
// HXS_resolvepath.
char *HXS_resolvetext(const HXString &path)
{
    if (path.getlength() != 0 && memchr(path.getstring(), '\0', path.getlength()) != nullptr)
        return nullptr;
    char *p = path.clone();
    char *resolved = resolve(p, 0);
    delete[] p;
    return resolved;
}

// Expands ~ and relative paths as HXS_resolvetext does, but without following a final link, so the
// result names the link itself and not its target.
char *HXS_expandtext(const HXString &path)
{
    if (path.getlength() != 0 && memchr(path.getstring(), '\0', path.getlength()) != nullptr)
        return nullptr;
    char *p = path.clone();
    char *expanded = resolve(p, 0, false);
    delete[] p;
    return expanded;
}

// Uses lstat, so a link is judged as itself: one that points to a folder, or to nothing, counts as
// a file. Anything that is not a folder is a file here, devices included. The path is taken as
// given, with no expansion of ~.
bool HXS_exists(const char *path, bool file)
{
    struct stat st;
    if (path == nullptr || lstat(path, &st) != 0)
        return false;
    return file ? !S_ISDIR(st.st_mode) : S_ISDIR(st.st_mode);
}

bool HXS_mkdir(const char *path)
{
    return path != nullptr && mkdir(path, 0777) == 0;
}

bool HXS_rmdir(const char *path)
{
    return path != nullptr && rmdir(path) == 0;
}

// The target is stored as text, neither resolved nor checked; a relative one counts from the
// alias's folder, not the current one.
bool HXS_createalias(const char *target, const char *alias)
{
    return target != nullptr && alias != nullptr && symlink(target, alias) == 0;
}

char *HXS_getcurdir()
{
    // Whatever its length: a folder cut short would resolve relative paths elsewhere.
    char *dir = getcwd(nullptr, 0);
    // getcwd allocates with malloc while callers release with delete[], hence the copy. When the
    // current folder cannot be found the result is an empty string, not nullptr.
    char *copy = strclone(dir != nullptr ? dir : "");
    free(dir);
    return copy;
}

bool HXS_setcurdir(const char *path)
{
    char *resolved = HXS_resolvepath(path);
    if (resolved == nullptr)
        return false;
    bool done = chdir(resolved) == 0;
    delete[] resolved;
    return done;
}

// Lists the current folder's regular files or its folders, one per line in the order readdir gives
// them. The caller owns *result, which is an empty string when the folder cannot be opened.
void HXS_getentries(char **result, bool files, bool detailed)
{
    std::string list;
    DIR *dir = opendir(".");
    if (dir != nullptr) {
        bool first = true;
        HXExecPoint ep;
        while (dirent *entry = readdir(dir)) {
            // Only "." is left out; ".." stays and appears in a listing of folders.
            if (strcmp(entry->d_name, ".") == 0)
                continue;
            struct stat info;
            // stat follows links, so a link is listed by the kind of its target and one leading
            // nowhere is skipped.
            if (stat(entry->d_name, &info) != 0)
                continue;
            if (files ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode))
                continue;
            if (!first)
                list += '\n';
            first = false;
            if (!detailed) {
                list += entry->d_name;
                continue;
            }
            ep.copysvalue(entry->d_name, (uint4)strlen(entry->d_name));
            HXU_urlencode(ep);
            const HXString &name = ep.getsvalue();
            list.append(name.getstring(), name.getlength());
            char details[160];
            // Ten fields follow the encoded name, some of them constant. A 1200-byte file with
            // mode 0100644 starts ",1200,0," and has 644 as its ninth field, since masking with
            // 0777 drops the file type.
            snprintf(details, sizeof details, ",%lld,%ld,%ld,%ld,%ld,%ld,%d,%d,%03o,%s",
                     (long long)info.st_size, 0L, (long)info.st_ctime, (long)info.st_mtime,
                     (long)info.st_atime, 0L, (int)info.st_uid, (int)info.st_gid,
                     (unsigned)(info.st_mode & 0777), "????????");
            list += details;
        }
        closedir(dir);
    }
    *result = clonestring(list);
}

uint4 HXS_getumask()
{
    // The mask can only be read by setting it, so it becomes 0 for a moment and the second call
    // must put it back.
    mode_t mask = umask(0);
    umask(mask);
    return (uint4)mask;
}

void HXS_umask(uint2 mask)
{
    umask((mode_t)mask);
}

// The text lives in a static string: the pointer holds until the next call and must not be freed.
const char *HXS_getaddress()
{
    static std::string address;
    char host[256];
    if (gethostname(host, sizeof host) != 0 || host[0] == '\0')
        strcpy(host, "unknown");
    // gethostname need not terminate a name that it cut short.
    host[sizeof host - 1] = '\0';
    address = host;
    address += ':';
    address += HXcmd != nullptr ? HXcmd : "";
    return address.c_str();
}

IO_header *HXS_open(const char *path, const char *mode, bool map, bool driver, uint4 offset)
{
    (void)map;
    (void)driver;
    if (path == nullptr || mode == nullptr)
        return nullptr;
    char *resolved = HXS_resolvepath(path);
    if (resolved == nullptr)
        return nullptr;
    FILE *f = fopen(resolved, mode);
    // Modes such as "rb+" fail on a missing file; any mode except plain "rb" then falls back to
    // creating it.
    if (f == nullptr && strcmp(mode, "rb") != 0)
        f = fopen(resolved, "wb+");
    delete[] resolved;
    if (f == nullptr)
        return nullptr;
    IO_header *stream = new IO_header(f, 0, 0, nullptr, nullptr, 0, 0);
    if (offset != 0)
        fseek(f, (long)offset, SEEK_SET);
    return stream;
}

// Turns an open file stream into a memory image of the bytes from its current position on: at
// offset 100 of a 1000-byte file the image is 900 bytes and its offset 0 is the file's 100. On
// false the stream remains an open file; on success the file is closed and the stream owns the
// image.
bool HXS_readimage(IO_header *stream)
{
    if (stream == nullptr || stream->file == nullptr)
        return false;
    int fd = fileno(stream->file);
    struct stat st;
    long at = ftell(stream->file);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || at < 0 || at > st.st_size)
        return false;
    uint64_t wanted = (uint64_t)(st.st_size - at);
    if (wanted > std::numeric_limits<uint4>::max())
        return false;
    char *image = new (std::nothrow) char[wanted == 0 ? 1 : (size_t)wanted];
    if (image == nullptr)
        return false;
    // The file may shrink meanwhile: the image is what was there.
    uint64_t got = 0;
    while (got < wanted) {
        // pread takes its own offset and leaves the descriptor's alone, so the stream can still be
        // used as a file if a later read fails.
        ssize_t n = pread(fd, image + got, (size_t)(wanted - got), (off_t)(at + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            delete[] image;
            return false;
        }
        if (n == 0)
            break;
        got += (uint64_t)n;
    }
    fclose(stream->file);
    stream->file = nullptr;
    stream->buffer = stream->position = image;
    stream->length = (uint4)got;
    // Clearing IOF_BORROWED makes HXS_close delete the image.
    stream->flags &= ~(IOF_EOF | IOF_BORROWED);
    return true;
}

// Frees the stream even when closing fails and sets the caller's pointer to nullptr, so a second
// close does nothing. A borrowed image buffer is left to its owner.
IO_stat HXS_close(IO_header *&stream)
{
    if (stream == nullptr)
        return IO_NORMAL;
    IO_stat stat = IO_NORMAL;
    if (stream->file != nullptr) {
        // fclose writes what is still buffered: its failure is a failed write.
        if (fclose(stream->file) != 0)
            stat = IO_ERROR;
    } else if (!(stream->flags & IOF_BORROWED))
        delete[] stream->buffer;
    delete stream;
    stream = nullptr;
    return stat;
}

// On entry n is the number of items of size bytes wanted, on return the number of whole items
// read; a size of 0 leaves it untouched. A short read yields IO_EOF at the end of the data and
// IO_ERROR otherwise.
IO_stat HXS_read(void *ptr, uint4 size, uint4 &n, IO_header *stream)
{
    if (stream == nullptr || HXinterrupt) {
        n = 0;
        return IO_ERROR;
    }
    if (size == 0)
        return IO_NORMAL;
    uint64_t wanted = (uint64_t)size * n;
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
    IO_stat stat = IO_NORMAL;
    if (wanted > left) {
        // Only whole items are taken from an image: with 10 bytes left and size 4, n becomes 2, 8
        // bytes are copied and the last 2 stay unread. A file read would have consumed them.
        n = (uint4)(left / size);
        stat = IO_EOF;
    }
    size_t bytes = (size_t)size * n;
    if (bytes != 0)
        memcpy(ptr, stream->buffer + at, bytes);
    stream->position = stream->buffer + at + bytes;
    return stat;
}

// Only file streams can be written; a memory image gives IO_ERROR.
IO_stat HXS_write(const void *ptr, uint4 size, uint4 n, IO_header *stream)
{
    if (stream == nullptr || stream->file == nullptr)
        return IO_ERROR;
    if (size == 0 || n == 0)
        return IO_NORMAL;
    return fwrite(ptr, size, n, stream->file) == n ? IO_NORMAL : IO_ERROR;
}

IO_stat HXS_seek_set(IO_header *stream, int4 offset)
{
    if (stream == nullptr)
        return IO_ERROR;
    if (stream->file != nullptr)
        return seekfile(stream, offset, SEEK_SET);
    return seekimage(stream, 0, offset);
}

IO_stat HXS_seek_cur(IO_header *stream, int4 offset)
{
    if (stream == nullptr)
        return IO_ERROR;
    if (stream->file != nullptr)
        return seekfile(stream, offset, SEEK_CUR);
    return seekimage(stream, imageoffset(stream), offset);
}

// Offsets are normally negative here: -10 on a 100-byte image leads to 90. Positive ones stop at
// an image's end, while fseek may go past the end of a file.
IO_stat HXS_seek_end(IO_header *stream, int4 offset)
{
    if (stream == nullptr)
        return IO_ERROR;
    if (stream->file != nullptr)
        return seekfile(stream, offset, SEEK_END);
    return seekimage(stream, stream->length, offset);
}

int64_t HXS_tell(IO_header *stream)
{
    if (stream == nullptr)
        return -1;
    if (stream->file != nullptr)
        return ftell(stream->file);
    return imageoffset(stream);
}

// The two kinds differ: a file reports its end only after a read has run into it, an image as soon
// as its position reaches the length. No stream counts as ended, so read loops stop.
bool HXS_eof(IO_header *stream)
{
    if (stream == nullptr)
        return true;
    if (stream->file != nullptr)
        return feof(stream->file) != 0;
    return imageoffset(stream) == stream->length;
}

int64_t HXS_fsize(IO_header *stream)
{
    if (stream == nullptr)
        return 0;
    if (stream->file != nullptr) {
        struct stat st;
        if (fstat(fileno(stream->file), &st) != 0)
            return 0;
        return st.st_size;
    }
    return stream->length;
}

IO_stat HXS_trunc(IO_header *stream)
{
    if (stream == nullptr || stream->file == nullptr)
        return IO_ERROR;
    // Buffered bytes must reach the file before it is cut at the logical position.
    if (fflush(stream->file) != 0)
        return IO_ERROR;
    // ftell gives the logical position, which the descriptor's own offset need not match after
    // buffered reads.
    long at = ftell(stream->file);
    if (at < 0 || ftruncate(fileno(stream->file), (off_t)at) != 0)
        return IO_ERROR;
    return IO_NORMAL;
}

// Reaps ended child processes without blocking, thanks to WNOHANG. Entries with pid 0 or -1 must
// be skipped, because waitpid takes those values to mean a whole group or any child and could reap
// someone else's.
void HXS_checkprocesses()
{
    for (uint2 i = 0; i < HXnprocesses; i++) {
        Streamnode &p = HXprocesses[i];
        if (p.pid == 0 || p.pid == -1)
            continue;
        int status = 0;
        if (waitpid((pid_t)p.pid, &status, WNOHANG) == (pid_t)p.pid) {
            if (p.ihandle != nullptr) {
                // An end of file noted earlier is sticky; clearing it in both the C stream and the
                // flags lets output written just before the process ended still be read.
                if (p.ihandle->file != nullptr)
                    clearerr(p.ihandle->file);
                p.ihandle->flags &= (uint2)~IOF_EOF;
            }
            p.pid = 0;
            // The exit code sits in the second byte of the status: exit(3) gives 0x0300, so 3.
            p.retcode = (status >> 8) & 0xFF;
        }
    }
}
