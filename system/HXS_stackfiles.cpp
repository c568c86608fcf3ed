// Stack-file writing over POSIX.
#include "system/HXS_stackfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/HXLimits.h"
#include "system/HXStream.h"
#include "system/HXSystem.h"

namespace {

// The partial files held, for a signal handler to remove: a slot's path is whole before it
// is marked used, and a used slot is not written. Saves do not nest, so a few are plenty.
struct Heldfile {
    char path[PATH_MAX];
    volatile sig_atomic_t used;
};
Heldfile heldfiles[4];

// A link's target, however long; false when it cannot be read.
bool linktarget(const std::string &path, std::string &target)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = readlink(path.c_str(), &buffer[0], buffer.size());
        if (n <= 0)
            return false;
        if ((size_t)n < buffer.size()) {
            target.assign(buffer.data(), (size_t)n);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

char *HXS_savetarget(const char *path)
{
    std::string p = path;
    for (int links = 0;; links++) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (links == HXS_MAX_LINKS) {
            errno = ELOOP;
            return nullptr;
        }
        std::string target;
        if (!linktarget(p, target))
            return nullptr;
        // A relative target is the link's neighbour.
        size_t slash = p.rfind('/');
        if (target[0] == '/' || slash == std::string::npos)
            p = target;
        else
            p = p.substr(0, slash + 1) + target;
    }
    char *copy = new char[p.size() + 1];
    memcpy(copy, p.c_str(), p.size() + 1);
    return copy;
}

void HXS_holdtemp(const char *path)
{
    size_t length = strlen(path);
    if (length >= PATH_MAX)
        return;
    for (Heldfile &h : heldfiles)
        if (!h.used) {
            memcpy(h.path, path, length + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            h.used = 1;
            return;
        }
}

void HXS_releasetemp(const char *path)
{
    for (Heldfile &h : heldfiles)
        if (h.used && strcmp(h.path, path) == 0) {
            h.used = 0;
            return;
        }
}

void HXS_droptemps()
{
    for (Heldfile &h : heldfiles)
        if (h.used) {
            (void)unlink(h.path);
            h.used = 0;
        }
}

bool HXS_exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool HXS_isspecial(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

bool HXS_noperm(const char *path)
{
    // Only a refusal counts: a missing folder is for the open to report.
    if (access(path, F_OK) == 0)
        return access(path, W_OK) != 0 && (errno == EACCES || errno == EROFS);
    // A new file needs a folder we may write in.
    const char *slash = strrchr(path, '/');
    if (slash == nullptr)
        return access(".", W_OK) != 0 && (errno == EACCES || errno == EROFS);
    size_t length = slash == path ? 1 : (size_t)(slash - path);
    char *folder = new char[length + 1];
    memcpy(folder, path, length);
    folder[length] = '\0';
    bool denied = access(folder, W_OK) != 0 && (errno == EACCES || errno == EROFS);
    delete[] folder;
    return denied;
}

IO_header *HXS_opentemp(const char *path, char *&tmppath)
{
    static const char suffix[] = ".hxsaveXXXXXX";
    size_t length = strlen(path);
    char *name = new char[length + sizeof suffix];
    memcpy(name, path, length);
    memcpy(name + length, suffix, sizeof suffix);
    int fd = mkstemp(name);
    if (fd < 0) {
        delete[] name;
        tmppath = nullptr;
        return nullptr;
    }
    // The stream writes through the descriptor mkstemp made: opening the name again would
    // follow whatever was put in its place meanwhile.
    FILE *f = fdopen(fd, "w+b");
    if (f == nullptr) {
        close(fd);
        unlink(name);
        delete[] name;
        tmppath = nullptr;
        return nullptr;
    }
    tmppath = name;
    return new IO_header(f, 0, 0, nullptr, nullptr, 0, 0);
}

bool HXS_rename(const char *from, const char *to)
{
    return rename(from, to) == 0;
}

bool HXS_unlink(const char *path)
{
    return unlink(path) == 0 || errno == ENOENT;
}

bool HXS_isopenfile(const char *path, IO_header *stream)
{
    if (path == nullptr || stream == nullptr)
        return false;
    int fd = stream->file != nullptr ? fileno(stream->file) : stream->fd;
    struct stat held, named;
    if (fd < 0 || fstat(fd, &held) != 0 || lstat(path, &named) != 0)
        return false;
    return S_ISREG(named.st_mode) && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void HXS_copyperms(const char *from, const char *to)
{
    struct stat st;
    mode_t mode;
    if (from != nullptr && stat(from, &st) == 0)
        mode = st.st_mode & 07777;
    else
        mode = 0666 & ~(mode_t)HXS_getumask();
    chmod(to, mode);
}
