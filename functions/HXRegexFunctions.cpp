// Regular-expression functions and their pattern cache.
#include "functions/HXRegexFunctions.h"

#include <cstring>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXRegex.h"
#include "foundation/HXUtil.h"
#include "script/HXExpression.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"

namespace {

// Entry 0 is the newest. An entry may hold a text without a compiled pattern: the text
// did not compile, and its next use compiles it again.
char *cachetexts[HX_PATTERN_CACHE];
_regexp *cachepatterns[HX_PATTERN_CACHE];

} // namespace

_regexp *HXMatch::getpattern(HXExecPoint &ep)
{
    const HXString &s = ep.getsvalue();
    // The library reads a NUL-terminated pattern, so the text ends at its first NUL.
    // An empty text may have no bytes at all to look at.
    const char *nul = nullptr;
    if (s.getlength() != 0)
        nul = (const char *)memchr(s.getstring(), '\0', s.getlength());
    uint4 l = nul != nullptr ? (uint4)(nul - s.getstring()) : s.getlength();
    Boolean cs = ep.getcasesensitive();
    for (uint2 i = 0; i < HX_PATTERN_CACHE; i++) {
        const char *t = cachetexts[i];
        if (t != nullptr && strlen(t) == l && (l == 0 || memcmp(t, s.getstring(), l) == 0)
            && (cachepatterns[i] == nullptr || cachepatterns[i]->casesensitive == cs)) {
            if (cachepatterns[i] != nullptr)
                return cachepatterns[i];
            break;
        }
    }
    char *text = HXString(s.getstring(), l).clone();
    delete[] cachetexts[HX_PATTERN_CACHE - 1];
    HXR_free(cachepatterns[HX_PATTERN_CACHE - 1]);
    for (uint2 i = HX_PATTERN_CACHE - 1; i > 0; i--) {
        cachetexts[i] = cachetexts[i - 1];
        cachepatterns[i] = cachepatterns[i - 1];
    }
    cachetexts[0] = text;
    cachepatterns[0] = HXR_compile(text, cs);
    return cachepatterns[0];
}

const char *HXMatch::cachedtext(uint2 i)
{
    return i < HX_PATTERN_CACHE ? cachetexts[i] : nullptr;
}

HXMatch::~HXMatch()
{
    while (params != nullptr) {
        HXParameter *p = params;
        params = params->getnext();
        delete p;
    }
}

Parse_stat HXMatch::parse(HXScriptPoint &sp, Boolean)
{
    // A backslash keeps a double quote inside a pattern literal. Escapes go off again
    // whatever happens: the script point outlives a failed call, which the expression
    // parser may read again as a variable name.
    sp.allowescapes(1);
    Parse_stat stat = getparams(sp, &params);
    sp.allowescapes(0);
    if (stat != PS_NORMAL || params == nullptr || params->getnext() == nullptr) {
        HXperror->add(PE_MATCH_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMatch::eval(HXExecPoint &ep)
{
    HXParameter *textparam = params;
    HXParameter *patternparam = params->getnext();
    // The pattern keeps a buffer of its own: evaluating the text may run handlers whose
    // own patterns evict this one, so it is looked up again afterwards.
    HXExecPoint pep(ep);
    if (patternparam->eval(pep) != ES_NORMAL) {
        HXeerror->add(EE_MATCH_BADPATTERN, line, pos);
        return ES_ERROR;
    }
    if (!pep.grabsvalue()) {
        HXeerror->add(EE_MATCH_BADPATTERN, line, pos);
        return ES_ERROR;
    }
    if (getpattern(pep) == nullptr) {
        HXeerror->add(EE_MATCH_BADPATTERN, line, pos, HXString(HXR_geterror()));
        return ES_ERROR;
    }
    if (textparam->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_MATCH_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    _regexp *re = getpattern(pep);
    if (re == nullptr) {
        HXeerror->add(EE_MATCH_BADPATTERN, line, pos, HXString(HXR_geterror()));
        return ES_ERROR;
    }
    // The text goes into ep's own buffer: a variable that receives a part of it may be
    // the very variable it views.
    if (!ep.grabsvalue()) {
        HXeerror->add(EE_MATCH_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    const char *text = ep.getsvalue().getstring();
    HXR_result found = HXR_exec(re, text, ep.getsvalue().getlength());
    if (found == HXR_FAILED) {
        HXeerror->add(EE_MATCH_BADPATTERN, line, pos, HXString(HXR_geterror()));
        return ES_ERROR;
    }
    Boolean matched = found == HXR_MATCH;
    ep.setsvalue(HXU_btos(matched));

    uint2 n = 1;
    for (HXParameter *p = patternparam->getnext(); p != nullptr; p = p->getnext()) {
        HXVariable *first = p->getvar();
        HXVariable *second = nullptr;
        if (chunk) {
            if (p->getnext() == nullptr)
                break;      // an unpaired last variable is ignored
            p = p->getnext();
            second = p->getvar();
        }
        if (first == nullptr || (chunk && second == nullptr)) {
            HXeerror->add(EE_MATCH_BADDEST, line, pos);
            return ES_ERROR;
        }
        const HXRmatch &m = re->matchinfo[n % HXR_NMATCH];
        n++;
        if (!matched || m.rm_so < 0) {
            first->clear();
            if (chunk)
                second->clear();
        } else if (chunk) {
            first->setnvalue((real8)m.rm_so + 1.0);
            second->setnvalue((real8)m.rm_eo);
        } else
            first->copysvalue(HXString(text + m.rm_so, (uint4)(m.rm_eo - m.rm_so)));
    }
    return ES_NORMAL;
}

HXReplaceText::~HXReplaceText()
{
    delete source;
    delete pattern;
    delete replacement;
}

Parse_stat HXReplaceText::parse(HXScriptPoint &sp, Boolean)
{
    if (get2or3params(sp, &source, &pattern, &replacement) != PS_NORMAL
        || replacement == nullptr) {
        HXperror->add(PE_REPLACETEXT_BADPATTERN, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// The pattern as the bytes it matches when it holds none of the characters that mean
// something to the expression syntax (up to a NUL, where the library stops reading); else
// the empty text.
static HXString literaltext(const HXString &pattern)
{
    const char *p = pattern.getstring();
    uint4 l = 0;
    while (l < pattern.getlength() && p[l] != '\0') {
        if (strchr("\\^$.[|()?*+{", p[l]) != nullptr)
            return HXString();
        l++;
    }
    return HXString(p, l);
}

// The offset of the first occurrence of part in whole. Matches that follow one another
// closely are the common case: the first byte is found with memchr, the rest compared.
static bool findbytes(const HXString &part, const HXString &whole, uint4 &offset)
{
    const char *p = part.getstring();
    uint4 pl = part.getlength();
    const char *w = whole.getstring();
    uint4 wl = whole.getlength();
    if (pl == 0 || pl > wl)
        return false;
    const char *last = w + (wl - pl);
    for (const char *at = w; at <= last; at++) {
        at = (const char *)memchr(at, p[0], (size_t)(last - at) + 1);
        if (at == nullptr)
            return false;
        if (memcmp(at + 1, p + 1, pl - 1) == 0) {
            offset = (uint4)(at - w);
            return true;
        }
    }
    return false;
}

Exec_stat HXReplaceText::eval(HXExecPoint &ep)
{
    // The replacement is held in a copy with a buffer of its own while the pattern and
    // the text are evaluated.
    HXExecPoint rep(ep);
    if (replacement->eval(rep) != ES_NORMAL) {
        HXeerror->add(EE_REPLACETEXT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    if (!rep.grabsvalue()) {
        HXeerror->add(EE_REPLACETEXT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // The pattern too, so that it can be looked up again after the text ran (see HXMatch).
    HXExecPoint pep(ep);
    if (pattern->eval(pep) != ES_NORMAL) {
        HXeerror->add(EE_REPLACETEXT_BADPATTERN, line, pos);
        return ES_ERROR;
    }
    if (!pep.grabsvalue()) {
        HXeerror->add(EE_REPLACETEXT_BADPATTERN, line, pos);
        return ES_ERROR;
    }
    // An empty pattern gives the empty text, without evaluating the text.
    if (pep.getsvalue().getlength() == 0) {
        ep.clear();
        return ES_NORMAL;
    }
    bool anchored = pep.getsvalue().getstring()[0] == '^';
    if (HXMatch::getpattern(pep) == nullptr) {
        HXeerror->add(EE_REPLACETEXT_BADPATTERN, line, pos, HXString(HXR_geterror()));
        return ES_ERROR;
    }
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_REPLACETEXT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    _regexp *re = HXMatch::getpattern(pep);
    if (re == nullptr) {
        HXeerror->add(EE_REPLACETEXT_BADPATTERN, line, pos, HXString(HXR_geterror()));
        return ES_ERROR;
    }

    // Each search starts a new subject at the offset, so "^" would match there again:
    // an anchored pattern replaces once. The search runs to the text's end, NUL bytes
    // included, as the match itself does.
    const HXString &t = ep.getsvalue();
    const char *text = t.getstring();
    uint4 length = t.getlength();
    const HXString &r = rep.getsvalue();
    // The result grows by doubling in a buffer that ep adopts at the end; a growth that
    // fails (past the value limit, or no memory) fails the function.
    char *result = nullptr;
    uint4 size = 0;
    uint4 used = 0;
    bool grown = true;
    auto add = [&](const char *p, uint4 n) {
        uint64_t need = (uint64_t)used + n;
        if (!grown || n == 0)
            return;
        if (need > size && !HXU_grow(result, size, need, need * 2, used)) {
            grown = false;
            return;
        }
        memcpy(result + used, p, n);
        used = (uint4)need;
    };
    uint4 copied = 0;   // bytes of text already in result
    uint4 offset = 0;
    // A caseless search looks for a letter the match requires in both its cases through
    // the whole rest of the text before it starts, so that each of many matches would cost
    // the text's length. After the first match the search goes on with that look-ahead
    // turned off: then each search costs the way to its match.
    _regexp *later = nullptr;
    bool replaced = false;
    // A pattern without special characters matches its own bytes (ASCII letters in either
    // case when caseless, as the library's tables have it): it is searched for directly.
    HXString literal = literaltext(pep.getsvalue());
    bool cs = ep.getcasesensitive();
    while (literal.getlength() != 0 && offset < length) {
        uint4 at;
        HXString rest(text + offset, length - offset);
        if (cs) {
            if (!findbytes(literal, rest, at))
                break;
        } else if (!HXU_offset(literal, rest, at, false))
            break;
        add(text + copied, offset + at - copied);
        add(r.getstring(), r.getlength());
        copied = offset + at + literal.getlength();
        offset = copied;
        replaced = true;
    }
    while (literal.getlength() == 0 && offset < length) {
        HXR_result found = HXR_exec(re, text + offset, length - offset, 1);
        if (found == HXR_FAILED) {
            HXeerror->add(EE_REPLACETEXT_BADPATTERN, line, pos, HXString(HXR_geterror()));
            HXR_free(later);
            HXU_freetext(result);
            return ES_ERROR;
        }
        if (found == HXR_NOMATCH)
            break;
        if (later == nullptr && !cs) {
            const HXString &pattern = pep.getsvalue();
            std::string quick = std::string("(*NO_START_OPT)")
                + std::string(pattern.getstring(), pattern.getlength()).c_str();
            later = HXR_compile(quick.c_str(), false);
            if (later != nullptr) {
                later->matchinfo[0] = re->matchinfo[0];
                re = later;
            }
        }
        uint4 start = offset + (uint4)re->matchinfo[0].rm_so;
        uint4 end = offset + (uint4)re->matchinfo[0].rm_eo;
        if (start == end) {
            // An empty match replaces nothing. The search goes on just after it: from
            // where this search began it would only find the same empty match again.
            offset = start + 1;
            continue;
        }
        add(text + copied, start - copied);
        add(r.getstring(), r.getlength());
        copied = end;
        replaced = true;
        if (anchored)
            break;
        offset = end;
    }
    HXR_free(later);
    if (!replaced) {
        ep.tos();
        return ES_NORMAL;   // nothing replaced: the text as it is
    }
    add(text + copied, length - copied);
    if (!grown || (result == nullptr && !HXU_grow(result, size, 1, 1, 0))) {
        HXU_freetext(result);
        HXeerror->add(EE_REPLACETEXT_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    ep.takebuffer(result, size, used);
    return ES_NORMAL;
}
