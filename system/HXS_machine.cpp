// The machine queries, from uname, sysfs and /proc.
#include "system/HXS_machine.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// The first line of a small system file, without its trailing blanks; empty when unreadable.
std::string firstline(const char *path)
{
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        return std::string();
    char buffer[256];
    std::string line;
    // At most 255 bytes are taken, so a longer first line is cut there.
    if (fgets(buffer, sizeof buffer, f) != nullptr)
        line = buffer;
    fclose(f);
    while (!line.empty() && (isspace((unsigned char)line.back()) || line.back() == '\0'))
        line.pop_back();
    return line;
}

// Copies the NUL too, so an empty string gives a valid one-byte array. The caller frees it with
// delete[].
char *newstring(const std::string &s)
{
    char *out = new char[s.size() + 1];
    memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

} // namespace

const char *HXS_getprocessor()
{
    // Filled on the first call and not changed afterwards, so the pointer handed out stays valid.
    // "unknown" is not empty either, so a failure is kept as well.
    static std::string processor;
    if (processor.empty()) {
        struct utsname u;
        processor = uname(&u) == 0 && u.machine[0] != '\0' ? u.machine : "unknown";
    }
    return processor.c_str();
}

const char *HXS_getmachine()
{
    static std::string machine;
    if (machine.empty()) {
        // Firmware tables on PCs, the device tree on boards.
        machine = firstline("/sys/devices/virtual/dmi/id/product_name");
        if (machine.empty())
            machine = firstline("/proc/device-tree/model");
        if (machine.empty())
            machine = "unknown";
    }
    return machine.c_str();
}

// Takes one number per round: "6.1.0-18-amd64" gives "6", "6.1", "6.1.0" and stops at the "-".
// Null, or text that starts without a digit, gives an empty string.
char *HXS_versiondigits(const char *release)
{
    std::string out;
    const char *p = release != nullptr ? release : "";
    while (isdigit((unsigned char)*p)) {
        const char *start = p;
        while (isdigit((unsigned char)*p))
            p++;
        if (!out.empty())
            out += '.';
        out.append(start, (size_t)(p - start));
        // A point counts only with a digit after it, so "6.x" gives "6" and not "6.".
        if (*p != '.' || !isdigit((unsigned char)p[1]))
            break;
        p++;
    }
    return newstring(out);
}

char *HXS_getsystemversion()
{
    struct utsname u;
    if (uname(&u) != 0)
        return newstring(std::string());
    return HXS_versiondigits(u.release);
}

int4 HXS_geterrno()
{
    return errno;
}

uint64_t HXS_meminfoavailable(const char *text)
{
    const char *p = text != nullptr ? strstr(text, "MemAvailable:") : nullptr;
    if (p == nullptr)
        return 0;
    p += strlen("MemAvailable:");
    char *end = nullptr;
    unsigned long long kb = strtoull(p, &end, 10);
    // No digits, or a count whose product with 1024 would not fit 64 bits, reads as 0. Otherwise
    // 2048 kB becomes 2097152 bytes.
    if (end == p || kb > UINT64_MAX / 1024)
        return 0;
    return (uint64_t)kb * 1024;
}

uint64_t HXS_freememory()
{
    FILE *f = fopen("/proc/meminfo", "r");
    if (f != nullptr) {
        char buffer[4096];
        // One byte is kept back for the NUL that the text search needs; a line beyond the first
        // 4095 bytes is not found.
        size_t n = fread(buffer, 1, sizeof buffer - 1, f);
        fclose(f);
        buffer[n] = '\0';
        uint64_t available = HXS_meminfoavailable(buffer);
        if (available != 0)
            return available;
    }
    // Reached when the file or its line gives nothing. Free pages leave out the cache the kernel
    // could reclaim, so this figure tends to be lower.
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    // Widened before multiplying, so a 32-bit long cannot overflow.
    return (uint64_t)pages * (uint64_t)size;
}
