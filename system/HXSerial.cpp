// Serial ports over termios, and the device and name-server lists.
#include "system/HXSerial.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/HXSysState.h"

namespace {

struct Rate {
    long baud;
    speed_t speed;
};

// The rates the control string may name. 3600 has no rate of its own and runs at 4800;
// 7200, 14400 and 28800 are no rates of this system's terminals, so like any other number
// they hang the line up (speed 0).
const Rate rates[] = {
    {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400},
    {3600, B4800},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600},
};

// Whether key, of its own length, begins keyword, in any case (the empty key begins all).
bool iskey(const char *key, size_t length, const char *keyword)
{
    return length <= strlen(keyword) && strncasecmp(key, keyword, length) == 0;
}

char *clonestring(const std::string &s)
{
    char *copy = new char[s.size() + 1];
    memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

} // namespace

void parseSerialControlStr(char *setting, struct termios *t)
{
    char *equals = strchr(setting, '=');
    if (equals == nullptr)
        return;
    *equals = '\0';
    const char *value = equals + 1;
    size_t keylength = strlen(setting);
    if (iskey(setting, keylength, "baud")) {
        long baud = strtol(value, nullptr, 10);
        speed_t speed = B0;
        for (const Rate &r : rates)
            if (r.baud == baud)
                speed = r.speed;
        cfsetispeed(t, speed);
        cfsetospeed(t, speed);
    } else if (iskey(setting, keylength, "parity")) {
        switch (value[0]) {
        case 'N':
        case 'n':
            t->c_cflag &= ~(tcflag_t)(PARENB | PARODD);
            break;
        case 'E':
        case 'e':
            // Even is odd's flag cleared: "parity=O parity=E" ends even.
            t->c_cflag |= PARENB;
            t->c_cflag &= ~(tcflag_t)PARODD;
            break;
        case 'O':
        case 'o':
            t->c_cflag |= PARENB | PARODD;
            break;
        default:
            break;
        }
    } else if (iskey(setting, keylength, "data")) {
        tcflag_t size = 0;
        switch (atoi(value)) {
        case 6:
            size = CS6;
            break;
        case 7:
            size = CS7;
            break;
        case 8:
            size = CS8;
            break;
        default:
            return;
        }
        t->c_cflag = (t->c_cflag & ~(tcflag_t)CSIZE) | size;
    } else if (iskey(setting, keylength, "stop")) {
        long stop = strtol(value, nullptr, 10);
        if (stop == 1)
            t->c_cflag &= ~(tcflag_t)CSTOPB;
        else if (stop == 2)
            t->c_cflag |= CSTOPB;
    }
}

void HXS_serialsettings(const char *control, struct termios *t)
{
    if (control == nullptr)
        return;
    std::string copy(control);
    size_t start = 0;
    for (;;) {
        size_t space = copy.find(' ', start);
        std::string piece = copy.substr(start, space == std::string::npos ? std::string::npos
                                                                          : space - start);
        parseSerialControlStr(&piece[0], t);
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
}

int configureSerialPort(int fd)
{
    struct termios t;
    if (tcgetattr(fd, &t) != 0)
        return -1;
    // Raw, so that bytes pass unchanged and unbuffered by lines; receiving on and the modem
    // lines ignored, so that a port without a carrier still reads.
    cfmakeraw(&t);
    t.c_cflag = CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    HXS_serialsettings(HXserialcontrolsettings, &t);
    return tcsetattr(fd, TCSANOW, &t);
}

IO_header *HXS_opendevice(const char *path, const char *mode)
{
    int access = O_RDONLY;
    if (mode[0] == 'w' || mode[0] == 'a')
        access = O_WRONLY;
    if (strchr(mode, '+') != nullptr)
        access = O_RDWR;
    int fd = open(path, access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (isatty(fd))
        (void)configureSerialPort(fd);
    return HXS_fdopen(fd);
}

char *HXS_getdevices()
{
    DIR *dir = opendir("/sys/class/tty");
    if (dir == nullptr)
        return nullptr;
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // Terminals with a device behind them are ports; the others are consoles and
        // pseudo-terminals.
        std::string device = std::string("/sys/class/tty/") + entry->d_name + "/device";
        struct stat st;
        if (stat(device.c_str(), &st) == 0)
            names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string &n : names) {
        if (!list.empty())
            list += '\n';
        list += n + ",/dev/" + n + ",/dev/" + n;
    }
    return clonestring(list);
}

char *HXS_getDNSservers()
{
    std::string list;
    if (FILE *f = fopen("/etc/resolv.conf", "re")) {
        char line[1024];
        while (fgets(line, sizeof line, f) != nullptr) {
            char first[64];
            char second[256];
            if (sscanf(line, "%63s %255s", first, second) == 2 && strcasecmp(first, "nameserver") == 0) {
                if (!list.empty())
                    list += '\n';
                list += second;
            }
        }
        fclose(f);
    }
    return clonestring(list);
}
