// The regular-expression layer.
#include "foundation/HXRegex.h"

#include <pcre2posix.h>

#include <climits>

namespace {

const size_t ERRORSIZE = 100;
char errortext[ERRORSIZE];

// The whole record: what callers see, then the library's compiled expression.
struct Regex : _regexp {
    regex_t re;
};

Regex *record(_regexp *r)
{
    return static_cast<Regex *>(r);
}

} // namespace

_regexp *HXR_compile(const char *pattern, Boolean casesensitive)
{
    Regex *re = new Regex;
    re->casesensitive = casesensitive;
    int err = regcomp(&re->re, pattern, casesensitive ? 0 : REG_ICASE);
    if (err != 0) {
        // The library keeps nothing of a failed compile, so only the record is freed.
        regerror(err, &re->re, errortext, ERRORSIZE);
        delete re;
        return nullptr;
    }
    for (uint4 i = 0; i < HXR_NMATCH; i++)
        re->matchinfo[i].rm_so = re->matchinfo[i].rm_eo = -1;
    return re;
}

HXR_result HXR_exec(_regexp *re, const char *subject, uint4 length, uint4 slots)
{
    if (slots == 0 || slots > HXR_NMATCH)
        slots = HXR_NMATCH;
    // The slots hold the subject's range on the way in, so the match goes into a copy and
    // only a success replaces the last match.
    regex_t *compiled = &record(re)->re;
    regmatch_t m[HXR_NMATCH];
    if (length > (uint4)INT_MAX) {
        regerror(REG_INVARG, compiled, errortext, ERRORSIZE);
        return HXR_FAILED;
    }
    m[0].rm_so = 0;
    m[0].rm_eo = (regoff_t)length;
    int err = regexec(compiled, subject != nullptr ? subject : "", slots, m, REG_STARTEND);
    if (err == 0) {
        for (uint4 i = 0; i < slots; i++) {
            re->matchinfo[i].rm_so = m[i].rm_so;
            re->matchinfo[i].rm_eo = m[i].rm_eo;
        }
        return HXR_MATCH;
    }
    if (err == REG_NOMATCH)
        return HXR_NOMATCH;
    regerror(err, compiled, errortext, ERRORSIZE);
    return HXR_FAILED;
}

const char *HXR_geterror()
{
    return errortext;
}

void HXR_free(_regexp *re)
{
    if (re == nullptr)
        return;
    Regex *r = record(re);
    regfree(&r->re);
    delete r;
}
