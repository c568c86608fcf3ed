// The system's date formats over nl_langinfo.
//
// The locale's short format is rewritten into single conversions so that the date readers,
// which know only those, can read what the formats write. A format that does not fit the
// caller's buffer is replaced by the C locale's, never cut (a cut could end in a lone "%").
#include "system/HXS_locale.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <langinfo.h>

namespace {

const char *const FALLBACK_SHORT = "%m/%d/%y";

// The locale's D_FMT with "%D" and "%F" spelled out and "E" and "O" modifiers dropped.
std::string shortformat()
{
    const char *f = nl_langinfo(D_FMT);
    if (f == nullptr || *f == '\0')
        return FALLBACK_SHORT;
    std::string result;
    for (const char *p = f; *p != '\0'; p++) {
        if (*p != '%') {
            result += *p;
            continue;
        }
        p++;
        if (*p == 'E' || *p == 'O')
            p++;
        if (*p == '\0')
            return FALLBACK_SHORT;   // a lone "%" at the end
        if (*p == 'D')
            result += "%m/%d/%y";
        else if (*p == 'F')
            result += "%Y-%m-%d";
        else {
            result += '%';
            result += *p;
        }
    }
    if (result.size() >= HXS_DATEFORMAT_SIZE)
        return FALLBACK_SHORT;
    return result;
}

// The long format: the parts of the short one in its order, with full names.
std::string longformat(const std::string &shortf)
{
    size_t day = std::string::npos, month = std::string::npos, year = std::string::npos;
    for (size_t i = 0; i + 1 < shortf.size(); i++) {
        if (shortf[i] != '%')
            continue;
        char c = shortf[++i];
        if ((c == 'd' || c == 'e') && day == std::string::npos)
            day = i;
        else if ((c == 'm' || c == 'b' || c == 'B') && month == std::string::npos)
            month = i;
        else if ((c == 'y' || c == 'Y') && year == std::string::npos)
            year = i;
    }
    if (day == std::string::npos || month == std::string::npos || year == std::string::npos
        || (month < day && day < year))
        return "%A, %B %d, %Y";
    if (day < month && month < year)
        return "%A %d %B %Y";
    if (year < month && month < day)
        return "%A, %Y %B %d";
    // Any other order: the parts as they come, after the weekday.
    struct Part {
        size_t at;
        const char *text;
    } parts[3] = {{day, "%d"}, {month, "%B"}, {year, "%Y"}};
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 3; j++)
            if (parts[j].at < parts[i].at) {
                Part t = parts[i];
                parts[i] = parts[j];
                parts[j] = t;
            }
    std::string result = "%A";
    for (const Part &p : parts) {
        result += ' ';
        result += p.text;
    }
    return result;
}

// The long format with "%A" and "%B" (also after "#") abbreviated.
std::string abbrevformat(std::string f)
{
    for (size_t i = 0; i + 1 < f.size(); i++) {
        if (f[i] != '%')
            continue;
        size_t c = i + 1;
        if (f[c] == '#' && c + 1 < f.size())
            c++;
        if (f[c] == 'A')
            f[c] = 'a';
        else if (f[c] == 'B')
            f[c] = 'b';
        i = c;
    }
    return f;
}

}  // namespace

void HXS_localedateinfo(uint2 kind, char *buffer)
{
    std::string shortf = shortformat();
    std::string result;
    if (kind == 1)
        result = shortf;
    else if (kind == 2)
        result = abbrevformat(longformat(shortf));
    else
        result = longformat(shortf);
    snprintf(buffer, HXS_DATEFORMAT_SIZE, "%s", result.c_str());
}
