// filter, and the wildcard matcher it shares with no one.
#include "commands/HXFilter.h"

#include <cctype>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"

namespace {

const size_t NOWHERE = (size_t)-1;

// Compares outside a set: by the locale's lower case unless the case counts.
bool sameletter(uint1 a, uint1 b, bool casesensitive)
{
    return a == b || (!casesensitive && tolower(a) == tolower(b));
}

enum Set_outcome { SET_MISS, SET_MATCH, SET_OPEN };

// Matches x against the set that opens at p[at] ("["); next becomes the pattern after its
// "]". A "]" first is a member; a "-" between two members is a range from the one before
// to the next character, whose low end counts as the member before it; a "-" first or
// before "]" is a member. A set the pattern ends in never matches.
Set_outcome matchset(const uint1 *p, size_t pl, size_t at, uint1 x, size_t &next)
{
    size_t i = at + 1;
    bool negated = i < pl && p[i] == '!';
    if (negated)
        i++;
    bool first = true;
    bool found = false;
    bool other = false;
    int previous = -1;
    for (;;) {
        if (i >= pl)
            return SET_OPEN;
        uint1 c = p[i];
        if (c == ']' && !first) {
            i++;
            break;
        }
        if (c == '-' && !first && previous >= 0 && i + 1 < pl && p[i + 1] != ']') {
            uint1 high = p[i + 1];
            if (x > previous && x <= high)
                found = true;
            else
                other = true;
            previous = high;
            i += 2;
            continue;
        }
        if (x == c)
            found = true;
        else
            other = true;
        previous = c;
        first = false;
        i++;
    }
    next = i;
    if (negated)
        return !found && other ? SET_MATCH : SET_MISS;
    return found ? SET_MATCH : SET_MISS;
}

} // namespace

HXFilter::HXFilter() : container(nullptr), pattern(nullptr) {}

HXFilter::~HXFilter()
{
    delete container;
    delete pattern;
}

Parse_stat HXFilter::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    container = new HXChunk(true);
    if (container->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_FILTER_BADCONTAINER, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) != PS_NORMAL) {
        HXperror->add(PE_FILTER_NOWITH, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, true, &pattern) != PS_NORMAL) {
        HXperror->add(PE_FILTER_BADPATTERN, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXFilter::exec(HXExecPoint &ep)
{
    if (container->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos()) {
        HXeerror->add(EE_FILTER_CANTGET, line, pos);
        return ES_ERROR;
    }
    std::string text(ep.getsvalue().getstring(), ep.getsvalue().getlength());
    if (pattern->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.tos()) {
        HXeerror->add(EE_FILTER_CANTGETPATTERN, line, pos);
        return ES_ERROR;
    }
    const HXString &p = ep.getsvalue();
    std::string kept = filterlines(text.data(), (uint4)text.size(), p.getstring(), p.getlength(),
                                   ep.getcasesensitive());
    ep.copysvalue(kept.data(), (uint4)kept.size());
    if (!container->set(ep, PT_INTO)) {
        HXeerror->add(EE_FILTER_CANTSET, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

std::string HXFilter::filterlines(const char *text, uint4 length, const char *p, uint4 pl,
                                  bool casesensitive)
{
    std::string kept;
    uint4 at = 0;
    while (at < length) {
        const char *lf = (const char *)memchr(text + at, '\n', length - at);
        uint4 end = lf != nullptr ? (uint4)(lf - text) : length;
        if (end > at && match(text + at, end - at, p, pl, casesensitive)) {
            if (!kept.empty())
                kept += '\n';
            kept.append(text + at, end - at);
        }
        at = end + 1;
    }
    return kept;
}

bool HXFilter::match(const char *line, uint4 length, const char *pattern, uint4 patternlength,
                     bool casesensitive)
{
    const uint1 *s = (const uint1 *)line;
    const uint1 *p = (const uint1 *)pattern;
    size_t sl = length, pl = patternlength;
    size_t si = 0, pi = 0;
    // Where the pattern goes on after the last "*", and the line position it was tried at.
    size_t starp = NOWHERE, stars = 0;
    while (si < sl) {
        if (pi < pl) {
            uint1 c = p[pi];
            if (c == '*') {
                while (pi < pl && p[pi] == '*')
                    pi++;
                if (pi == pl)
                    return true;
                starp = pi;
                stars = si;
                continue;
            }
            if (c == '?') {
                pi++;
                si++;
                continue;
            }
            if (c == '[') {
                size_t next = 0;
                Set_outcome o = matchset(p, pl, pi, s[si], next);
                // A set left open can match nowhere, however the stars are tried.
                if (o == SET_OPEN)
                    return false;
                if (o == SET_MATCH) {
                    pi = next;
                    si++;
                    continue;
                }
            } else if (sameletter(c, s[si], casesensitive)) {
                pi++;
                si++;
                continue;
            }
        }
        // A mismatch: the last "*" takes one character more, or there is no match.
        if (starp == NOWHERE)
            return false;
        pi = starp;
        si = ++stars;
    }
    while (pi < pl && p[pi] == '*')
        pi++;
    return pi == pl;
}
