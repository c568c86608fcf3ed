// The two readers of a script's small languages in the system commands: filter's wildcard
// patterns and the serial control string. Neither may overread, hang or leak; a pattern
// must give the recursive matcher's answers and a control string must keep a port
// receiving.
//
// Input: the first byte's low bit picks the language. Filter: a pattern, a NUL byte, then
// the text (the second byte's low bit is the case flag); serial: the control string.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <termios.h>

#include "commands/HXFilter.h"
#include "system/HXSerial.h"

namespace {

// The matching rules followed literally, recursively; exponential in stars, so it only
// checks short inputs.
bool slowset(const std::string &p, size_t &i, unsigned char x, bool &matched)
{
    bool negated = i < p.size() && p[i] == '!';
    if (negated)
        i++;
    bool first = true, found = false, other = false;
    int previous = -1;
    for (;;) {
        if (i >= p.size())
            return false;
        unsigned char c = (unsigned char)p[i];
        if (c == ']' && !first) {
            i++;
            break;
        }
        if (c == '-' && !first && previous >= 0 && i + 1 < p.size() && p[i + 1] != ']') {
            unsigned char high = (unsigned char)p[i + 1];
            (x > previous && x <= high ? found : other) = true;
            previous = high;
            i += 2;
            continue;
        }
        (x == c ? found : other) = true;
        previous = c;
        first = false;
        i++;
    }
    matched = negated ? !found && other : found;
    return true;
}

bool slow(const std::string &s, size_t si, const std::string &p, size_t pi, bool cs)
{
    while (si < s.size()) {
        if (pi == p.size())
            return false;
        unsigned char c = (unsigned char)p[pi];
        unsigned char x = (unsigned char)s[si];
        if (c == '*') {
            while (pi < p.size() && p[pi] == '*')
                pi++;
            if (pi == p.size())
                return true;
            for (size_t at = si; at < s.size(); at++)
                if (slow(s, at, p, pi, cs))
                    return true;
            return false;
        }
        if (c == '[') {
            size_t next = pi + 1;
            bool matched;
            if (!slowset(p, next, x, matched) || !matched)
                return false;
            pi = next;
        } else if (c != '?' && c != x && (cs || tolower(c) != tolower(x)))
            return false;
        else
            pi++;
        si++;
    }
    while (pi < p.size() && p[pi] == '*')
        pi++;
    return pi == p.size();
}

void filter(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    bool cs = data[1] & 1;
    const char *rest = (const char *)data + 2;
    size_t n = size - 2;
    const char *nul = (const char *)memchr(rest, '\0', n);
    size_t pl = nul != nullptr ? (size_t)(nul - rest) : n;
    std::string pattern(rest, pl);
    std::string text = nul != nullptr ? std::string(nul + 1, n - pl - 1) : std::string();
    std::string kept = HXFilter::filterlines(text.data(), (uint4)text.size(), pattern.data(),
                                             (uint4)pattern.size(), cs);
    if (kept.size() > text.size())
        abort();
    size_t stars = 0;
    for (char c : pattern)
        stars += c == '*';
    if (stars > 4 || text.size() > 64)
        return;
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        bool fast = HXFilter::match(line.data(), (uint4)line.size(), pattern.data(),
                                    (uint4)pattern.size(), cs);
        if (fast != slow(line, 0, pattern, 0, cs))
            abort();
        if (lf == std::string::npos)
            break;
        at = lf + 1;
    }
}

void serial(const uint8_t *data, size_t size)
{
    std::string control((const char *)data + 1, size - 1);
    control = control.substr(0, control.find('\0'));
    struct termios t;
    memset(&t, 0, sizeof t);
    cfmakeraw(&t);
    t.c_cflag = CS8 | CREAD | CLOCAL;
    HXS_serialsettings(control.c_str(), &t);
    // A setting changes speed, parity, size or stop bits, never the receiving flags.
    if ((t.c_cflag & (CREAD | CLOCAL)) != (CREAD | CLOCAL) || cfgetispeed(&t) != cfgetospeed(&t))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        serial(data, size);
    else
        filter(data, size);
    return 0;
}
