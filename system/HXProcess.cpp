// Child processes over posix_spawn, pipes and waitpid.
//
// Everything the child needs is made before the spawn, which only moves descriptors
// before exec and reports a failed exec at once, so that a missing program is known then
// rather than as an exit code later.
#include "system/HXProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/HXSysState.h"
#include "system/HXSystem.h"

extern char **environ;

Streamnode *HXprocesses = nullptr;
uint2 HXnprocesses = 0;

namespace {

// Children that did not die when asked: still reaped, and killed at exit.
std::vector<pid_t> abandoned;

// The children that exit kills, for a forced end that kills them itself
// (HXS_killchildren): a process by its id, a shell command's group by its negated id, 0 in
// a free slot. Changed on the engine's thread only, and read from a signal handler that
// may interrupt a change, so every slot is written whole and a larger set is in place
// before the old one goes.
struct Liveset {
    size_t room;
    std::atomic<pid_t> *ids;
};
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads the children");
std::atomic<Liveset *> live(nullptr);

void track(pid_t id)
{
    Liveset *set = live.load();
    size_t room = set != nullptr ? set->room : 0;
    for (size_t i = 0; i < room; i++)
        if (set->ids[i].load() == id)
            return;
    for (size_t i = 0; i < room; i++)
        if (set->ids[i].load() == 0) {
            set->ids[i].store(id);
            return;
        }
    Liveset *grown = new Liveset;
    grown->room = room < 16 ? 16 : room * 2;
    grown->ids = new std::atomic<pid_t>[grown->room];
    for (size_t i = 0; i < grown->room; i++)
        grown->ids[i].store(i < room ? set->ids[i].load() : 0);
    grown->ids[room].store(id);
    live.store(grown);
    if (set != nullptr) {
        delete[] set->ids;
        delete set;
    }
}

bool tracked(pid_t id)
{
    Liveset *set = live.load();
    for (size_t i = 0; set != nullptr && i < set->room; i++)
        if (set->ids[i].load() == id)
            return true;
    return false;
}

void untrack(pid_t id)
{
    Liveset *set = live.load();
    for (size_t i = 0; set != nullptr && i < set->room; i++)
        if (set->ids[i].load() == id)
            set->ids[i].store(0);
}

// From the spawn of a child until it is among those HXS_killchildren kills, no end from a
// handler may come: the child would outlive the engine.
class Startguard {
public:
    Startguard() { HXS_blockend(old); }
    ~Startguard() { HXS_unblockend(old); }
    Startguard(const Startguard &) = delete;
    Startguard &operator=(const Startguard &) = delete;

private:
    sigset_t old;
};

// How long a shell command has to end after its output ends: 20 waits of 0.05 seconds.
const int SHELL_END_WAITS = 20;
const real8 SHELL_WAIT = 0.05;
const size_t PIPE_PIECE = 65536;

char failure[64];

int4 exitcode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

// The words of a command: white space between them, double quotes around a word that
// holds white space.
std::vector<std::string> splitwords(const char *s)
{
    std::vector<std::string> words;
    std::string word;
    bool inword = false;
    bool quoted = false;
    for (; *s != '\0'; s++) {
        char c = *s;
        if (c == '"') {
            quoted = !quoted;
            inword = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inword)
                words.push_back(word);
            word.clear();
            inword = false;
        } else {
            word += c;
            inword = true;
        }
    }
    if (inword)
        words.push_back(word);
    return words;
}

bool executable(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file a program name runs: itself when it holds "/", else the first executable of
// that name along $PATH. Empty when there is none.
std::string findprogram(const std::string &name)
{
    if (name.empty())
        return "";
    if (name.find('/') != std::string::npos)
        return name;
    const char *path = getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos
                                                                         : colon - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (executable(candidate))
            return candidate;
        if (colon == std::string::npos)
            return "";
        start = colon + 1;
    }
}

void closefd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Starts program with argv; the ends of the pipes the child keeps are closed by the
// caller. posix_spawn copies none of the engine's pages, so a start costs the same however
// big the engine has grown, and it reports a failed exec itself. The answer is the
// child's id, or -1 with the error in error.
pid_t spawn(const std::string &program, const std::vector<std::string> &args, int in, int out,
            int err, int &error, bool group = false)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if ((error = posix_spawn_file_actions_init(&actions)) != 0)
        return -1;
    if ((error = posix_spawnattr_init(&attributes)) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    if (in < 0)
        error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    else if (in != 0)
        error = posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (error == 0 && out >= 0 && out != 1)
        error = posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (error == 0 && err >= 0 && err != 2)
        error = posix_spawn_file_actions_adddup2(&actions, err, 2);
    // The child starts with no signal blocked; a group of its own lets the engine stop a
    // shell command and whatever it started.
    sigset_t none;
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGMASK | (group ? POSIX_SPAWN_SETPGROUP : 0);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0 && group)
        error = posix_spawnattr_setpgroup(&attributes, 0);
    if (error == 0)
        error = posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = -1;
    if (error == 0)
        error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

void appendentry(const Streamnode &entry)
{
    Streamnode *grown = new Streamnode[HXnprocesses + 1];
    for (uint2 i = 0; i < HXnprocesses; i++)
        grown[i] = HXprocesses[i];
    grown[HXnprocesses] = entry;
    delete[] HXprocesses;
    HXprocesses = grown;
    HXnprocesses++;
}

bool reaped(pid_t pid, int &status)
{
    pid_t r;
    do
        r = waitpid(pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    return r == pid || (r < 0 && errno == ECHILD);
}

// Reaps the entry's child when it has ended: its exit code, process id 0. False while it
// runs.
bool reapentry(Streamnode &p)
{
    int status = 0;
    if (!reaped((pid_t)p.pid, status))
        return false;
    // A file stream may hold output past a failed read: its indicators go so that the rest
    // can be read. A descriptor's end is the end.
    if (p.ihandle != nullptr && p.ihandle->file != nullptr) {
        clearerr(p.ihandle->file);
        p.ihandle->flags &= (uint2)~IOF_EOF;
    }
    untrack((pid_t)p.pid);
    p.pid = 0;
    p.retcode = exitcode(status);
    return true;
}

// Kills the child (with group, its whole process group) and reaps it.
void killandwait(pid_t pid, bool group = false)
{
    kill(group ? -pid : pid, SIGKILL);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    untrack(group ? -pid : pid);
}

} // namespace

const char *HXS_startprocess(const char *name, const char *document, uint1 mode, uint1 pipes,
                             bool split)
{
    std::vector<std::string> args;
    if (split)
        args = splitwords(name);
    else {
        args.push_back(name);
        if (document != nullptr)
            args.push_back(document);
    }
    std::string program = args.empty() ? "" : findprogram(args[0]);
    if (program.empty())
        return "no such program";
    if (HXnprocesses == UINT16_MAX) {
        snprintf(failure, sizeof failure, "error %d", EAGAIN);
        return failure;
    }

    int to[2] = {-1, -1};
    int from[2] = {-1, -1};
    if (((pipes & HXS_PIPE_TO) && pipe2(to, O_CLOEXEC) != 0)
        || ((pipes & HXS_PIPE_FROM) && pipe2(from, O_CLOEXEC) != 0)) {
        int e = errno;
        for (int *fd : {&to[0], &to[1], &from[0], &from[1]})
            closefd(*fd);
        snprintf(failure, sizeof failure, "error %d", e);
        return failure;
    }
    Startguard guard;
    int error = 0;
    pid_t pid = spawn(program, args, to[0], from[1], -1, error);
    closefd(to[0]);
    closefd(from[1]);
    if (pid < 0) {
        closefd(to[1]);
        closefd(from[0]);
        if (error == ENOENT || error == ENOTDIR)
            return "no such program";
        snprintf(failure, sizeof failure, "error %d", error);
        return failure;
    }

    Streamnode entry;
    memset(&entry, 0, sizeof entry);
    size_t length = strlen(name);
    entry.name = new char[length + 1];
    memcpy(entry.name, name, length + 1);
    entry.mode = mode;
    entry.ihandle = HXS_fdopen(from[0]);
    entry.ohandle = HXS_fdopen(to[1]);
    if (entry.ihandle != nullptr)
        entry.ihandle->pid = (int4)pid;
    if (entry.ohandle != nullptr)
        entry.ohandle->drain = entry.ihandle;
    entry.pid = (int4)pid;
    appendentry(entry);
    if (entry.ihandle != nullptr || entry.ohandle != nullptr)
        track(pid);
    return nullptr;
}

void HXS_checkprocesses()
{
    // With the handler in place a look costs nothing until a child has ended: a reader of
    // a process's output looks at every read.
    if (HXchildwatch && !HXchildsignal)
        return;
    HXchildsignal = 0;
    for (uint2 i = 0; i < HXnprocesses; i++)
        if (HXprocesses[i].pid > 0)
            (void)reapentry(HXprocesses[i]);
    size_t i = 0;
    while (i < abandoned.size()) {
        int status;
        if (reaped(abandoned[i], status)) {
            untrack(abandoned[i]);
            abandoned.erase(abandoned.begin() + (long)i);
        } else
            i++;
    }
}

bool HXS_processruns(int4 pid)
{
    if (pid <= 0)
        return false;
    for (uint2 i = 0; i < HXnprocesses; i++)
        if (HXprocesses[i].pid == pid)
            return !reapentry(HXprocesses[i]);
    return false;
}

int HXS_openendfd(int4 pid)
{
    if (pid <= 0)
        return -1;
    // Close-on-exec by itself; a system without it answers ENOSYS. The waits select, so
    // a descriptor past what select takes is no use to them.
    long fd = syscall(SYS_pidfd_open, (pid_t)pid, 0);
    if (fd < 0)
        return -1;
    if (fd >= FD_SETSIZE) {
        close((int)fd);
        return -1;
    }
    return (int)fd;
}

void HXS_closeendfd(int fd)
{
    if (fd >= 0)
        close(fd);
}

void HXS_closeprocess(uint2 index, bool killing)
{
    if (index >= HXnprocesses)
        return;
    Streamnode &p = HXprocesses[index];
    // A child asked to end is among those an end kills before its streams go, so that no
    // end comes while it is not.
    if (killing && p.pid > 0)
        track((pid_t)p.pid);
    // A failing close loses nothing anyone could still read.
    if (p.ohandle != p.ihandle)
        (void)HXS_close(p.ohandle);
    (void)HXS_close(p.ihandle);
    p.ohandle = nullptr;
    p.mode = HXS_MODE_NEITHER;
    if (!killing)
        untrack((pid_t)p.pid);
}

void HXS_abandonprocess(uint2 index)
{
    if (index >= HXnprocesses)
        return;
    Streamnode &p = HXprocesses[index];
    if (p.pid > 0) {
        abandoned.push_back((pid_t)p.pid);
        track((pid_t)p.pid);
    }
    p.pid = 0;
}

int HXS_kill(int4 pid, int sig)
{
    // 0 and negative ids name process groups: never what a script means.
    if (pid <= 0)
        return -1;
    return kill((pid_t)pid, sig);
}

void HXS_killall()
{
    for (uint2 i = HXnprocesses; i-- > 0;) {
        Streamnode &p = HXprocesses[i];
        if (p.pid > 0 && (p.ihandle != nullptr || p.ohandle != nullptr || tracked((pid_t)p.pid)))
            killandwait((pid_t)p.pid);
        if (p.ohandle != p.ihandle)
            (void)HXS_close(p.ohandle);
        (void)HXS_close(p.ihandle);
        delete[] p.name;
    }
    delete[] HXprocesses;
    HXprocesses = nullptr;
    HXnprocesses = 0;
    for (pid_t pid : abandoned)
        killandwait(pid);
    abandoned.clear();
}

void HXS_killchildren()
{
    Liveset *set = live.load();
    for (size_t i = 0; set != nullptr && i < set->room; i++) {
        pid_t id = set->ids[i].load();
        if (id != 0)
            kill(id, SIGKILL);
    }
}

int4 HXS_getpid()
{
    return (int4)getpid();
}

HXS_Run HXS_runcmd(const char *command, uint4 length, std::string &output, int4 &code)
{
    output.clear();
    code = 0;
    const char *shell = HXshellcmd != nullptr && HXshellcmd[0] != '\0' ? HXshellcmd : "/bin/sh";
    std::string program = findprogram(shell);
    if (program.empty())
        return HXS_RUN_CANTSTART;
    int to[2] = {-1, -1};
    int from[2] = {-1, -1};
    if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) {
        for (int *fd : {&to[0], &to[1], &from[0], &from[1]})
            closefd(*fd);
        return HXS_RUN_CANTSTART;
    }
    // The engine's ends never block; their flags are known from pipe2.
    fcntl(to[1], F_SETFL, O_WRONLY | O_NONBLOCK);
    fcntl(from[0], F_SETFL, O_RDONLY | O_NONBLOCK);
    std::string input(command, length);
    input += '\n';
    // What the pipe takes of the command goes in before the shell starts, so that the
    // shell finds it there at its first read instead of waiting for the engine to run
    // again after the spawn; it reads the same bytes, and output is read only after them.
    size_t sent = 0;
    ssize_t early;
    do
        early = write(to[1], input.data(), input.size());
    while (early < 0 && errno == EINTR);
    if (early > 0)
        sent = (size_t)early;
    int error = 0;
    pid_t pid;
    {
        Startguard guard;
        pid = spawn(program, {shell, "-s"}, to[0], from[1], from[1], error, true);
        if (pid >= 0)
            track(-pid);
    }
    closefd(to[0]);
    closefd(from[1]);
    if (pid < 0) {
        closefd(to[1]);
        closefd(from[0]);
        return HXS_RUN_CANTSTART;
    }
    if (sent == input.size())
        closefd(to[1]);
    HXS_Run outcome = HXS_RUN_DONE;
    int4 oldreadfd = HXreadfd;
    HXreadfd = from[0];
    // Not a vector: its zeroed pages would cost more than a short command's whole output.
    std::unique_ptr<char[]> piece(new char[PIPE_PIECE]);
    while (from[0] >= 0) {
        bool moved = false;
        if (to[1] >= 0) {
            ssize_t n = write(to[1], input.data() + sent, input.size() - sent);
            if (n > 0) {
                sent += (size_t)n;
                moved = true;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR)
                sent = input.size();   // the shell is gone: its output tells the rest
            if (sent == input.size())
                closefd(to[1]);
        }
        ssize_t got = read(from[0], piece.get(), PIPE_PIECE);
        if (got > 0) {
            if (output.size() + (size_t)got > HXS_maxvalue()) {
                outcome = HXS_RUN_TOOLONG;
                break;
            }
            output.append(piece.get(), (size_t)got);
            continue;
        }
        if (got == 0)
            break;
        if (errno == EINTR || moved)
            continue;
        if (errno != EAGAIN) {
            break;
        }
        // Nothing either way now: wait for output, for room in the pipe or for the user.
        // The wait watches the output; room in the pipe is looked for here.
        struct pollfd fds[2] = {{from[0], POLLIN, 0}, {to[1], POLLOUT, 0}};
        if (to[1] >= 0 && poll(fds, 2, 0) > 0)
            continue;
        if (HXS_idle(SHELL_WAIT)) {
            outcome = HXS_RUN_ABORTED;
            break;
        }
    }
    HXreadfd = oldreadfd;
    closefd(to[1]);
    closefd(from[0]);
    if (outcome != HXS_RUN_DONE) {
        killandwait(pid, true);
        return outcome;
    }
    int status = 0;
    int endfd = -1;
    HXS_Run ended = HXS_RUN_DONE;
    for (int i = 0; i <= SHELL_END_WAITS; i++) {
        if (reaped(pid, status)) {
            untrack(-pid);
            code = exitcode(status);
            HXS_closeendfd(endfd);
            return HXS_RUN_DONE;
        }
        if (i == SHELL_END_WAITS)
            break;
        // A wait ends as soon as the shell does, not at the end of its slice.
        if (endfd < 0)
            endfd = HXS_openendfd((int4)pid);
        HXreadfd = endfd;
        bool aborted = HXS_idle(SHELL_WAIT);
        HXreadfd = oldreadfd;
        if (aborted) {
            ended = HXS_RUN_ABORTED;
            break;
        }
    }
    HXS_closeendfd(endfd);
    killandwait(pid, true);
    if (ended == HXS_RUN_DONE)
        code = -1;
    return ended;
}
