// The system layer on this host: start-up, signals, the clock, paths and folders over
// POSIX.
//
// The signal handler touches only sig_atomic_t flags, lock-free counters, the wake pipe
// and the forced end's timer; whatever a signal asks for beyond that is done by the
// engine's thread, but for the forced end, which a handler runs on that thread with calls
// that are safe there.
#include "system/HXSystem.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include <fcntl.h>
#include <mntent.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "system/HXProcess.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSocket.h"
#include "system/HXLimits.h"

const char *HXcmd = nullptr;
Boolean HXnofiles = 0;
Boolean HXnoui = 0;
Boolean HXinterrupt = 0;
real8 HXinfinity = 0;
real8 HXsockettimeoutinterval = 10.0;
size_t HXnsockets = 0;
char *HXfiletype = nullptr;
char *HXserialcontrolsettings = nullptr;
char *HXshellcmd = nullptr;

real8 HXcurtime = 0.0;
std::atomic<uint2> HXsigusr1(0);
std::atomic<uint2> HXsigusr2(0);
int4 HXreadfd = -1;
volatile int HXwakefd = -1;
int HXwakereadfd = -1;
volatile sig_atomic_t HXabortsignal = 0;
volatile sig_atomic_t HXchildsignal = 0;
bool HXchildwatch = false;
volatile sig_atomic_t HXtermsignal = 0;
volatile sig_atomic_t HXterminating = 0;
HXS_Idle HXidlehook = nullptr;

namespace {

char *clonestring(const std::string &s)
{
    char *copy = new char[s.size() + 1];
    memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

char *clonebytes(const char *s, uint4 n)
{
    char *copy = new char[(size_t)n + 1];
    if (n != 0)
        memcpy(copy, s, n);
    copy[n] = '\0';
    return copy;
}

// The target of a symbolic link, however long; false when it cannot be read.
bool readlinktext(const std::string &path, std::string &target)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = readlink(path.c_str(), &buffer[0], buffer.size());
        if (n < 0)
            return false;
        if ((size_t)n < buffer.size()) {
            target.assign(buffer.data(), (size_t)n);
            return true;
        }
        // Filled: the target may have been cut, so read again with room to spare.
        buffer.resize(buffer.size() * 2);
    }
}

char *resolve(const char *path, int depth, bool follow = true)
{
    if (path == nullptr)
        return HXS_getcurdir();
    std::string p;
    if (path[0] == '~') {
        const char *slash = strchr(path, '/');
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
        if (depth >= HXS_MAX_LINKS)
            return nullptr;
        std::string t;
        if (!readlinktext(p, t))
            return nullptr;
        if (!t.empty() && t[0] == '/')
            return clonestring(t);
        std::string next = p.substr(0, p.rfind('/') + 1) + t;
        return resolve(next.c_str(), depth + 1);
    }
    return clonestring(p);
}

// The engine's path and the start of the line a fatal signal prints, made before any
// signal can come: the handler may only write.
char fatalprefix[512];
size_t fatalprefixlength = 0;

void writefatal(int sig)
{
    char line[sizeof fatalprefix + 32];
    size_t n = fatalprefixlength;
    memcpy(line, fatalprefix, n);
    const char *tail = " exiting on signal ";
    memcpy(line + n, tail, strlen(tail));
    n += strlen(tail);
    char digits[12];
    size_t d = 0;
    unsigned v = (unsigned)sig;
    do {
        digits[d++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (d > 0)
        line[n++] = digits[--d];
    line[n++] = '\n';
    ssize_t written = write(2, line, n);
    (void)written;
}

// The line of the termination signal goes out once, from whichever path ends the engine.
std::atomic_flag termtold = ATOMIC_FLAG_INIT;
// The line of a termination the engine asked for itself, ending in a line feed; empty for
// a signal's. Written before the flags that a handler reads.
char termwhy[512];
size_t termwhylength = 0;

// The forced end. A termination signal ends the engine within this time, whatever its
// handlers do: the engine's own shutdown comes first, and a timer's alarm ends it when that
// has not. The alarm, like an interrupt without a user interface, ends the engine from
// its handler on the engine's thread, so that what that thread was doing is known: a step
// that must not be cut (HXS_holdend) ends first and then ends the engine itself.
const long TERM_LIMIT_NS = 800000000;
// How long a forced end tries to write what standard output holds.
const long END_WRITE_NS = 50000000;
// How long a held step may keep a forced end waiting, and a write that blocks anyway may
// take past END_WRITE_NS, before the process exits as it stands.
const long END_GRACE_NS = 100000000;

pthread_t enginethread;
volatile sig_atomic_t knownthread = 0;
timer_t endtimer;
volatile sig_atomic_t timed = 0;
volatile sig_atomic_t holds = 0;
// 0 while no forced end is asked for, 1 while one waits for a held step, 2 once it runs.
volatile sig_atomic_t endstate = 0;
volatile sig_atomic_t endstatus = 0;

// Arms the alarm to come after ns; without the timer there is none.
void armend(long ns)
{
    if (!timed)
        return;
    struct itimerspec when;
    memset(&when, 0, sizeof when);
    when.it_value.tv_sec = ns / 1000000000;
    when.it_value.tv_nsec = ns % 1000000000;
    (void)timer_settime(endtimer, 0, &when, nullptr);
}

// A signal for the engine's thread that came to another is sent on to it.
bool passedon(int sig)
{
    if (!knownthread || pthread_equal(pthread_self(), enginethread))
        return false;
    (void)pthread_kill(enginethread, sig);
    return true;
}

// What every forced end does before it exits, safe in a handler: the termination line,
// the children killed, the partial files of saves removed.
void lastrites()
{
    if (HXterminating)
        HXS_telltermination();
    HXS_killchildren();
    HXS_droptemps();
}

// From a handler on the engine's thread: ends the engine now, or once the held step is
// done. A second alarm means the step or the last writes took too long: the process exits
// as it stands, but leaves no child or partial file behind.
void askend(int status)
{
    if (endstate != 0) {
        lastrites();
        _exit(endstatus);
    }
    endstatus = status;
    if (holds != 0) {
        endstate = 1;
        armend(END_GRACE_NS);
        return;
    }
    HXS_endnow(status);
}

void wake()
{
    int fd = HXwakefd;
    if (fd >= 0) {
        int saved = errno;
        ssize_t written = write(fd, "", 1);
        (void)written;
        errno = saved;
    }
}

static_assert(std::atomic<uint2>::is_always_lock_free, "signal handlers count user signals");

void handle_signal(int sig)
{
    switch (sig) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGABRT:
        // Without a user interface nobody could answer the interrupt.
        if (HXnoui) {
            if (passedon(sig))
                return;
            askend(1);
            break;
        }
        HXabortsignal = 1;
        break;
    case SIGTERM:
        HXtermsignal = 1;
        if (!HXterminating) {
            HXterminating = 1;
            armend(TERM_LIMIT_NS);
        }
        break;
    case SIGALRM:
        // The forced end's timer (handle_alarm): its time limit, or the grace of a held step.
        if (!timed || (!HXterminating && endstate == 0))
            break;
        askend(255);
        break;
    case SIGCHLD:
        HXchildsignal = 1;
        break;
    case SIGUSR1:
        HXsigusr1++;
        break;
    case SIGUSR2:
        HXsigusr2++;
        break;
    default:
        // Broken pipes and writes past the file-size limit are seen as write errors (a save
        // then fails and removes its temporary file; standard output's reader gone ends
        // the engine, HXS_endbrokenpipe).
        break;
    }
    wake();
}

// Only the forced end's timer ends the engine by an alarm; one that another program sends
// (kill, sigqueue) is caught and does nothing. The timer's alarm that came to another
// thread goes on to the engine's with the timer's own value.
void handle_alarm(int sig, siginfo_t *info, void *)
{
    bool own = info != nullptr && info->si_value.sival_ptr == &endtimer
        && (info->si_code == SI_TIMER || (info->si_code == SI_QUEUE && info->si_pid == getpid()));
    if (!own)
        return;
    if (knownthread && !pthread_equal(pthread_self(), enginethread)) {
        (void)pthread_sigqueue(enginethread, sig, info->si_value);
        return;
    }
    handle_signal(sig);
}

// The faults: nothing can go on, so the line is written and the signal's own action (a
// core dump) runs, with the handler already reset.
void handle_fault(int sig)
{
    writefatal(sig);
    raise(sig);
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
    if (S_ISCHR(st.st_mode) && !isatty(fd))
        return false;
    return true;
}

uint4 readmaxvalue()
{
#ifdef HX_TEST_HOOKS
    const char *s = getenv("HXTEST_MAXVALUE");
    if (s != nullptr) {
        char *end;
        unsigned long long n = strtoull(s, &end, 10);
        if (end != s && *end == '\0' && n < HX_MAX_VALUE)
            return (uint4)n;
    }
#endif
    return HX_MAX_VALUE;
}


std::string tmppath;

// A folder that is there, as a new string; none otherwise.
char *existingfolder(const std::string &path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    return clonestring(path);
}

std::string homefolder()
{
    const char *home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    struct passwd *pw = getpwuid(getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

// An XDG base folder: the variable when it holds an absolute path, else the default
// below the home folder.
std::string xdgbase(const char *variable, const char *fallback)
{
    const char *v = getenv(variable);
    if (v != nullptr && v[0] == '/')
        return v;
    return homefolder() + "/" + fallback;
}

// A user folder of user-dirs.dirs ("XDG_DESKTOP_DIR="$HOME/Desktop"") or the default.
std::string xdguserdir(const char *key, const char *fallback)
{
    std::string file = xdgbase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
    std::string found;
    if (FILE *f = fopen(file.c_str(), "re")) {
        char line[4096];
        size_t keylength = strlen(key);
        while (fgets(line, sizeof line, f) != nullptr) {
            if (strncmp(line, key, keylength) != 0 || line[keylength] != '=')
                continue;
            std::string value(line + keylength + 1);
            while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
                value.pop_back();
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (value.compare(0, 5, "$HOME") == 0)
                value = homefolder() + value.substr(5);
            if (!value.empty() && value[0] == '/')
                found = value;
        }
        fclose(f);
    }
    return found.empty() ? homefolder() + "/" + fallback : found;
}

std::string tempfolder()
{
    const char *t = getenv("TMPDIR");
    return t != nullptr && t[0] == '/' ? t : "/tmp";
}

// Kernel and memory file systems that hold no files of a user's.
bool pseudofs(const char *type)
{
    static const char *const types[] = {
        "autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs",
        "devpts", "devtmpfs", "efivarfs", "fusectl", "hugetlbfs", "mqueue", "nsfs", "proc",
        "pstore", "rpc_pipefs", "securityfs", "sysfs", "tmpfs", "tracefs"};
    for (const char *t : types)
        if (strcmp(type, t) == 0)
            return true;
    return false;
}

} // namespace

uint4 HXmaxvalue = readmaxvalue();

void HXS_init()
{
    if (IO_stdin == nullptr)
        IO_stdin = new IO_header(stdin, 0, 0, nullptr, nullptr, 0, 0);
    if (IO_stdout == nullptr)
        IO_stdout = new IO_header(stdout, 0, 0, nullptr, nullptr, 0, 0);
    if (IO_stderr == nullptr)
        IO_stderr = new IO_header(stderr, 0, 0, nullptr, nullptr, 0, 0);
    HXS_initsignals();
    // What standard output holds goes out as the process exits; a forced end writes it
    // itself.
    static bool flushing = false;
    if (!flushing)
        flushing = atexit([] { (void)HXS_flushout(); }) == 0;
    // The user's collation, for the international sort. The character classes stay the C
    // library's own: the engine's text is Mac Roman, which no locale of this system
    // classifies, and the window system's text handling changes under another.
    setlocale(LC_COLLATE, "");
    HXinfinity = std::numeric_limits<real8>::infinity();
    if (HXshellcmd == nullptr)
        HXshellcmd = clonestring("/bin/sh");
}

void HXS_initsignals()
{
    if (HXwakereadfd < 0) {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            HXwakereadfd = fds[0];
            HXwakefd = fds[1];
        }
    }
    // The forced ends run on the thread that runs the engine.
    enginethread = pthread_self();
    knownthread = 1;
    const char *cmd = HXcmd != nullptr ? HXcmd : "hx";
    fatalprefixlength = strlen(cmd) < sizeof fatalprefix ? strlen(cmd) : sizeof fatalprefix - 1;
    memcpy(fatalprefix, cmd, fatalprefixlength);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handle_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A division by zero is checked before it is made: the default action of SIGFPE
    // stays, for it can only mean a fault of the engine's.
    static const int caught[] = {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGPIPE, SIGALRM,
                                 SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ};
    for (int sig : caught) {
        // These two end a system call that waits: an engine stuck in one can still be
        // stopped, as the caller sees EINTR and the flags. An alarm cuts no read or write,
        // as another program may send one: the forced end's own ends the engine from its
        // handler, a write it waits for or not, and rings again while a forced end runs
        // when a write blocks after all.
        action.sa_flags = sig == SIGINT || sig == SIGTERM ? 0
            : sig == SIGALRM                           ? SA_RESTART | SA_NODEFER
                                                       : SA_RESTART;
        if (sig == SIGALRM) {
            // The timer's alarm is told from another program's by where it comes from.
            action.sa_sigaction = handle_alarm;
            action.sa_flags |= SA_SIGINFO;
        } else
            action.sa_handler = handle_signal;
        sigaction(sig, &action, nullptr);
    }
    action.sa_handler = handle_signal;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    // Children that ended before the handler are reaped at the first look.
    HXchildsignal = 1;
    HXchildwatch = sigaction(SIGCHLD, &action, nullptr) == 0;

    struct sigaction fault;
    memset(&fault, 0, sizeof fault);
    fault.sa_handler = handle_fault;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_RESETHAND | SA_NODEFER;
    static const int faults[] = {SIGILL, SIGBUS, SIGSEGV};
    for (int sig : faults) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL
            && !(old.sa_flags & SA_SIGINFO))
            sigaction(sig, &fault, nullptr);
    }
}

void HXS_watchtermination()
{
    if (timed)
        return;
    enginethread = pthread_self();
    knownthread = 1;
    // A timer, not a thread: nothing runs until a signal arms it.
    struct sigevent event;
    memset(&event, 0, sizeof event);
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    event.sigev_value.sival_ptr = &endtimer;
    if (timer_create(CLOCK_MONOTONIC, &event, &endtimer) != 0)
        return;
    timed = 1;
    // A signal that came before the timer did not arm it.
    if (HXterminating)
        armend(TERM_LIMIT_NS);
}

void HXS_telltermination()
{
    if (termtold.test_and_set())
        return;
    if (termwhylength == 0) {
        writefatal(SIGTERM);
        return;
    }
    ssize_t written = write(2, termwhy, termwhylength);
    (void)written;
}

void HXS_terminate(const char *why)
{
    if (HXterminating)
        return;
    size_t n = std::min(strlen(why), sizeof termwhy - 1);
    memcpy(termwhy, why, n);
    termwhy[n++] = '\n';
    termwhylength = n;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    HXtermsignal = 1;
    HXterminating = 1;
    armend(TERM_LIMIT_NS);
    wake();
}

void HXS_endnow(int status)
{
    endstate = 2;
    endstatus = status;
    // Should a write block all the same, the alarm ends the process as it stands.
    armend(END_WRITE_NS + END_GRACE_NS);
    lastrites();
    HXS_writeoutnow(END_WRITE_NS);
    _exit(status);
}

void HXS_holdend()
{
    holds = holds + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void HXS_releaseend()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    holds = holds - 1;
    if (holds == 0 && endstate == 1)
        HXS_endnow(endstatus);
}

bool HXS_endwaiting()
{
    return endstate == 1;
}

void HXS_blockend(sigset_t &old)
{
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGALRM})
        sigaddset(&ending, sig);
    (void)pthread_sigmask(SIG_BLOCK, &ending, &old);
}

void HXS_unblockend(const sigset_t &old)
{
    (void)pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void HXS_endbrokenpipe()
{
    // An alarm from here on only ends the process sooner.
    endstate = 2;
    endstatus = 128 + SIGPIPE;
    HXS_killchildren();
    HXS_droptemps();
    // The engine dies of the signal, as a program in a pipeline does.
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE);
}

bool HXS_drainwake()
{
    if (HXwakereadfd < 0)
        return false;
    bool any = false;
    char drain[64];
    while (read(HXwakereadfd, drain, sizeof drain) > 0)
        any = true;
    return any;
}

bool HXS_idle(real8 seconds)
{
    if (HXidlehook != nullptr)
        return HXidlehook(seconds);
    (void)HXS_poll(seconds, -1);
    return HXinterrupt || HXabortsignal;
}

bool HXS_poll(real8 delay, int4 fd)
{
    fd_set readset;
    FD_ZERO(&readset);
    int maxfd = -1;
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
    // A signal that came just before the wait began is not missed.
    if (HXwakereadfd >= 0 && HXwakereadfd < FD_SETSIZE) {
        FD_SET(HXwakereadfd, &readset);
        if (HXwakereadfd > maxfd)
            maxfd = HXwakereadfd;
    }
    // Open sockets end the wait when they can be read, or written while writes wait, so
    // the caller serves them at once (HXS_handle_sockets).
    fd_set writeset;
    FD_ZERO(&writeset);
    for (size_t i = 0; i < HXnsockets; i++) {
        HXSocket *s = HXsockets[i];
        int e = s != nullptr ? s->endpoint : -1;
        if (e < 0)
            continue;
        // An endpoint that select cannot watch is tried on every pass.
        if (e >= FD_SETSIZE) {
            HXS_socketpolled(s, POLLIN | POLLOUT);
            continue;
        }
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
    if (!(delay >= 0.0))
        delay = 0.0;
    if (delay > MAXPOLL)
        delay = MAXPOLL;
    struct timeval timeout;
    timeout.tv_sec = (time_t)delay;
    timeout.tv_usec = (suseconds_t)((delay - (real8)timeout.tv_sec) * 1e6);
    int n = select(maxfd + 1, &readset, &writeset, nullptr, &timeout);
    if (n <= 0)
        return false;
    for (size_t i = 0; i < HXnsockets; i++) {
        HXSocket *s = HXsockets[i];
        int e = s != nullptr ? s->endpoint : -1;
        if (e >= 0 && e < FD_SETSIZE)
            HXS_socketpolled(s, (short)((FD_ISSET(e, &readset) ? POLLIN : 0)
                                        | (FD_ISSET(e, &writeset) ? POLLOUT : 0)));
    }
    if (HXwakereadfd >= 0 && HXwakereadfd < FD_SETSIZE && FD_ISSET(HXwakereadfd, &readset))
        (void)HXS_drainwake();
    if (watchfd && FD_ISSET(fd, &readset)) {
        // Readable with nothing to read is the end of the input.
        int waiting = 0;
        if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0)
            quietfds[fd] = true;
    }
    return watchread && FD_ISSET(HXreadfd, &readset);
}

const char *HXS_send(const char *, uint4, const char *, const char *, bool)
{
    return "no such program";
}

const char *HXS_doalternatelanguage(const char *, uint4, const char *)
{
    return "alternate language not found";
}

const char *HXS_alternatelanguages()
{
    return "";
}

namespace {

// The answer HXS_reply set, and its keyword, until an event takes them.
std::string replytext;
char replykeyword[5] = "----";

char *newtext(const char *text)
{
    size_t n = strlen(text);
    char *copy = new char[n + 1];
    memcpy(copy, text, n + 1);
    return copy;
}

} // namespace

void HXS_reply(const char *text, uint4 length, const char *keyword, bool error)
{
    replytext.assign(text != nullptr ? text : "", text != nullptr ? length : 0);
    const char *k = keyword != nullptr && strlen(keyword) >= 4 ? keyword : error ? "errs" : "----";
    memcpy(replykeyword, k, 4);
}

char *HXS_request_ae(const char *, uint4, uint2)
{
    return newtext("No current Apple event");
}

char *HXS_request_program(const char *, uint4, const char *, const char *&result)
{
    result = "no such program";
    return newtext("");
}

real8 HXS_time()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    HXcurtime = (real8)tv.tv_sec + (real8)tv.tv_usec / 1e6;
    return HXcurtime;
}

uint4 HXS_maxvalue()
{
    return HXmaxvalue;
}

#ifdef HX_TEST_HOOKS
void HXS_setmaxvalue(uint4 n)
{
    HXmaxvalue = n < HX_MAX_VALUE ? n : HX_MAX_VALUE;
}
#endif

char *HXS_resolvepath(const char *path)
{
    return resolve(path, 0);
}

char *HXS_resolvetext(const char *text, uint4 length)
{
    if (length != 0 && memchr(text, '\0', length) != nullptr)
        return nullptr;
    char *p = clonebytes(text, length);
    char *resolved = resolve(p, 0);
    delete[] p;
    return resolved;
}

char *HXS_expandtext(const char *text, uint4 length)
{
    if (length != 0 && memchr(text, '\0', length) != nullptr)
        return nullptr;
    char *p = clonebytes(text, length);
    char *expanded = resolve(p, 0, false);
    delete[] p;
    return expanded;
}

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

bool HXS_createalias(const char *target, const char *alias)
{
    struct stat st;
    if (target == nullptr || alias == nullptr || stat(target, &st) != 0)
        return false;
    // What is at the alias's path goes first, but never a folder.
    if (lstat(alias, &st) == 0 && (S_ISDIR(st.st_mode) || unlink(alias) != 0))
        return false;
    return symlink(target, alias) == 0;
}

char *HXS_resolvealias(const char *text, uint4 length, const char *&failure)
{
    failure = nullptr;
    char *path = HXS_expandtext(text, length);
    struct stat st;
    if (path == nullptr || lstat(path, &st) != 0) {
        delete[] path;
        failure = "file not found";
        return nullptr;
    }
    if (!S_ISLNK(st.st_mode)) {
        delete[] path;
        failure = "can't get alias";
        return nullptr;
    }
    // A chain of aliases leads to its last target.
    char *target = path;
    for (int links = 0; target != nullptr && lstat(target, &st) == 0 && S_ISLNK(st.st_mode);
         links++) {
        char *next = links < HXS_MAX_LINKS ? HXS_resolvepath(target) : nullptr;
        delete[] target;
        target = next;
    }
    if (target == nullptr)
        failure = "can't get alias";
    return target;
}

char *HXS_getcurdir()
{
    // Whatever its length: a folder cut short would resolve relative paths elsewhere.
    char *dir = getcwd(nullptr, 0);
    char *copy = clonestring(dir != nullptr ? dir : "");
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

uint4 HXS_getumask()
{
    mode_t mask = umask(0);
    umask(mask);
    return (uint4)mask;
}

void HXS_umask(uint2 mask)
{
    umask((mode_t)mask);
}

const char *HXS_getaddress()
{
    static std::string address;
    char host[256];
    if (gethostname(host, sizeof host) != 0 || host[0] == '\0')
        strcpy(host, "unknown");
    host[sizeof host - 1] = '\0';
    address = host;
    address += ':';
    address += HXcmd != nullptr ? HXcmd : "";
    return address.c_str();
}

const char *HXS_tmpnam(bool create)
{
    std::string name = tempfolder() + "/tmpXXXXXX";
    if (create) {
        int fd = mkstemp(&name[0]);
        if (fd < 0)
            return nullptr;
        close(fd);
        tmppath = name;
        return tmppath.c_str();
    }
    static const char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int tries = 0; tries < 100; tries++) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != (ssize_t)sizeof random)
            return nullptr;
        for (size_t i = 0; i < sizeof random; i++)
            name[name.size() - 6 + i] = letters[random[i] % (sizeof letters - 1)];
        struct stat st;
        if (lstat(name.c_str(), &st) != 0 && errno == ENOENT) {
            tmppath = name;
            return tmppath.c_str();
        }
    }
    return nullptr;
}

real8 HXS_diskspace()
{
    struct statvfs vfs;
    if (statvfs(".", &vfs) != 0)
        return -1.0;
    return (real8)vfs.f_bavail * (real8)vfs.f_frsize;
}

char *HXS_getspecialfolder(const char *name, uint4 length)
{
    // The names and four-letter folder types that this system has a folder for; the
    // others (the Apple menu, control panels, extensions, the system folder) have none.
    struct Folder {
        const char *name;
        const char *type;
        int which;
    };
    static const Folder folders[] = {
        {"desktop", "desk", 0},
        {"fonts", "font", 1},
        {"preferences", "pref", 2},
        {"temporary", "temp", 3},
    };
    for (const Folder &f : folders) {
        bool named = length == strlen(f.name) && strncasecmp(name, f.name, length) == 0;
        bool typed = length == 4 && memcmp(name, f.type, 4) == 0;
        if (!named && !typed)
            continue;
        switch (f.which) {
        case 0:
            return existingfolder(xdguserdir("XDG_DESKTOP_DIR", "Desktop"));
        case 1:
            return existingfolder(xdgbase("XDG_DATA_HOME", ".local/share") + "/fonts");
        case 2:
            return existingfolder(xdgbase("XDG_CONFIG_HOME", ".config"));
        default:
            return existingfolder(tempfolder());
        }
    }
    return nullptr;
}

char *HXS_getdrives()
{
    std::string list;
    std::set<std::string> seen;
    if (FILE *f = setmntent("/proc/self/mounts", "re")) {
        while (struct mntent *m = getmntent(f)) {
            if (pseudofs(m->mnt_type) || m->mnt_dir == nullptr || m->mnt_dir[0] != '/'
                || !seen.insert(m->mnt_dir).second)
                continue;
            if (!list.empty())
                list += '\n';
            list += m->mnt_dir;
        }
        endmntent(f);
    }
    return clonestring(list);
}
