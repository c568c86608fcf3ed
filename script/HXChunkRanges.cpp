// Chunks: the text ranges of a container's levels, and counts of text elements and of
// objects.
//
// Offsets are int4 throughout: a range's ends never leave [0, length of the text], and
// level numbers from scripts are clamped before they take part in any sum. Skipping past
// the end of a text never loops per missing element: the missing delimiters are counted.
#include "script/HXChunk.h"

#include <cstdint>
#include <cstring>

#include "text/HXParagraph.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "script/HXChunkShared.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

using hxchunk::asfield;
using hxchunk::textual;

namespace {

// A number clamped into int4.
int4 clamp4(int64_t n)
{
    if (n < INT32_MIN)
        return INT32_MIN;
    if (n > INT32_MAX)
        return INT32_MAX;
    return (int4)n;
}

// The library's white space: the engine leaves the character classes of the C locale in
// force (the system layer's start-up), so these are its six bytes, tested inline.
bool isblank(char c)
{
    return HXU_isspace(c);
}
// Lines or items: 1 plus the delimiters that are not the range's last character.
int4 countdelimited(const char *p, const char *q, char d)
{
    return q - p < 2 ? 1 : 1 + (int4)HXU_countbytes(p, (uint4)(q - p - 1), d);
}

int4 countlines(const char *p, const char *q, HXExecPoint &ep)
{
    return countdelimited(p, q, ep.getlinedel());
}

int4 countitems(const char *p, const char *q, HXExecPoint &ep)
{
    return countdelimited(p, q, ep.getitemdel());
}

// A word starts at each non-blank; a quoted word runs to the next quote or line delimiter,
// any other to the next blank; the character ending a word is stepped over.
int4 countwords(const char *p, const char *q, HXExecPoint &ep)
{
    char linedel = ep.getlinedel();
    int4 n = 0;
    while (p < q) {
        if (isblank(*p)) {
            p++;
            continue;
        }
        n++;
        if (*p == '"') {
            p++;
            while (p < q && *p != '"' && *p != linedel)
                p++;
        } else
            while (p < q && !isblank(*p))
                p++;
        if (p < q)
            p++;
    }
    return n;
}

int4 counttokens(const char *p, const char *q, HXExecPoint &)
{
    HXScriptPoint sp(HXString(p, (uint4)(q - p)));
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    int4 n = 0;
    while (sp.nexttoken() == PS_NORMAL && n < INT32_MAX)
        n++;
    quiet.restore();
    return n;
}

int4 countchars(const char *p, const char *q, HXExecPoint &)
{
    return (int4)(q - p);
}

// Evaluates a level expression into a copy of ep as a whole number.
bool evalindex(HXExpression *e, HXExecPoint &ep, int4 &v)
{
    if (e == nullptr)
        return false;
    HXExecPoint c(ep);
    if (e->eval(c) != ES_NORMAL || c.getformat() == VF_ARRAY || !c.ton())
        return false;
    v = c.getint4();
    return true;
}

// The first delimiter d in [pos, e) of text, or e.
int4 finddelimiter(const char *text, int4 pos, int4 e, char d)
{
    if (pos >= e)
        return pos;
    const char *at = (const char *)memchr(text + pos, d, (size_t)(e - pos));
    return at != nullptr ? (int4)(at - text) : e;
}

// One word from pos: a quoted word ends just after its closing quote or at a line feed,
// any other at the next blank.
int4 stepword(const char *text, int4 pos, int4 e)
{
    if (pos < e && text[pos] == '"') {
        pos++;
        while (pos < e && text[pos] != '"' && text[pos] != '\n')
            pos++;
        if (pos < e && text[pos] == '"')
            pos++;
        return pos;
    }
    while (pos < e && !isblank(text[pos]))
        pos++;
    return pos;
}

int4 skipblanks(const char *text, int4 pos, int4 e)
{
    while (pos < e && isblank(text[pos]))
        pos++;
    return pos;
}

// The mark nearest before element first that lies inside a range ending at e, or -1.
int4 nearestmark(const HXChunkCache::Marks &marks, int4 first, int4 e)
{
    int4 k = first / HXChunkCache::STEP;
    if (k >= (int4)marks.at.size())
        k = (int4)marks.at.size() - 1;
    while (k >= 0 && marks.at[(size_t)k] >= e)
        k--;
    return k;
}

// Marks element i at position when it is the next mark to make.
void addmark(HXChunkCache::Marks *marks, int4 i, int4 position)
{
    if (marks != nullptr && i % HXChunkCache::STEP == 0
        && (size_t)(i / HXChunkCache::STEP) == marks->at.size())
        marks->at.push_back(position);
}

// The start of word first, back from where word later (after it) starts, over a stretch
// from mark, the start of a word not after word first, to that place that holds no double
// quote: there every word is a run of non-blanks, as they are found from the front, so
// stepping back over blanks and a run at a time finds the same words. -1 when a quote
// stands in the stretch.
int4 wordback(const char *text, int4 mark, int4 from, int4 later, int4 first)
{
    if (memchr(text + mark, '"', (size_t)(from - mark)) != nullptr)
        return -1;
    int4 p = from;
    for (int4 k = later; k > first; k--) {
        while (p > mark && isblank(text[p - 1]))
            p--;
        while (p > mark && !isblank(text[p - 1]))
            p--;
    }
    return p;
}

// Skips words i .. first - 1 from position, the start of word i (blanks skipped), marking
// the words it passes when marks are given.
int4 skipwords(const char *text, int4 position, int4 e, int4 i, int4 first,
               HXChunkCache::Marks *marks = nullptr)
{
    for (; i < first && position < e; i++) {
        addmark(marks, i, position);
        position = skipblanks(text, stepword(text, position, e), e);
    }
    if (position < e)
        addmark(marks, i, position);
    return position;
}

// Skips elements of [s, e) until first are skipped, from position, the start of element
// skipped. Returns the delimiters missing: each skip that ends at the range's end lacks
// one, except a last one that follows a delimiter (text ending in one already has the
// empty element after it).
uint4 skipdelimited(const char *text, int4 s, int4 e, int4 first, char delimiter,
                    int4 &position, int4 &skipped)
{
    uint4 missing = 0;
    while (skipped < first && position < e) {
        position = finddelimiter(text, position, e, delimiter);
        if (position < e)
            position++;
        skipped++;
        if (position == e
            && (skipped < first || !(position > s && text[position - 1] == delimiter)))
            missing++;
    }
    if (skipped < first) {
        missing += (uint4)(first - skipped);
        if (position > s && text[position - 1] == delimiter)
            missing--;
    }
    return missing;
}

// Takes the position of a cached slot when it helps: element first is reached from it
// forwards, or backwards over the delimiters before it when that is nearer than the range's
// start.
void resumedelimited(const HXChunkCache::Slot *slot, const char *text, int4 s, int4 first,
                     char delimiter, int4 &position, int4 &skipped)
{
    if (slot == nullptr)
        return;
    if (slot->index <= first) {
        position = slot->offset;
        skipped = slot->index;
        return;
    }
    if (slot->index - first >= first)
        return;
    // Element k starts just after the delimiter that ends element k - 1.
    int4 p = slot->offset;
    for (int4 k = slot->index; k > first; k--) {
        p--;        // the delimiter before element k
        while (p > s && text[p - 1] != delimiter)
            p--;
    }
    position = p;
    skipped = first;
}

// Tokens first .. first + count - 1 of a range ending at e as [start, end), tokenizing
// from from, the start of token index (or the range's start for token 0), marking the tokens it passes when
// marks are given. Only a window of the text after from is copied for the tokenizer, grown
// while a token it needs runs to the window's end: tokens are found from the front, and
// each read copies what it reads, not the rest of the text.
void scantokens(const char *text, int4 e, int4 from, int4 index, int4 first, int4 count,
                HXChunkCache::Marks *marks, int4 &start, int4 &end, int4 *resume = nullptr)
{
    // A token is only taken when the tokenizer saw past it: its end and the bytes it looks
    // at beyond (an exponent's sign) lie inside the window.
    const int4 SLACK = 4;
    int4 window = 256;
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    for (;;) {
        int4 wend = e - from <= window ? e : from + window;
        bool whole = wend == e;
        HXScriptPoint sp(HXString(text + from, (uint4)(wend - from)));
        const char *base = sp.getscript();
        // The token's text [ts, te), and where it starts (tokenizing resumes there: a
        // quoted string's text starts after its quote).
        int4 ts = 0, te = 0, at = 0;
        // 1: a token [ts, te); 0: no more; -1: the window is too small.
        auto next = [&]() -> int {
            if (sp.nexttoken() != PS_NORMAL)
                return whole ? 0 : -1;
            ts = from + (int4)(sp.gettoken().getstring() - base);
            te = ts + (int4)sp.gettoken().getlength();
            at = from + (int4)(sp.gettokenstart() - base);
            return whole || te + SLACK <= wend ? 1 : -1;
        };
        int4 i = index;
        int r = next();
        while (r == 1 && i < first) {
            addmark(marks, i, at);
            i++;
            r = next();
        }
        if (r == 1) {
            addmark(marks, i, at);
            if (resume != nullptr)
                *resume = at;
        }
        if (r == 0) {
            start = end = e;
            break;
        }
        if (r == 1) {
            start = end = ts;
            for (int4 c = 0; r == 1 && c < count; c++) {
                end = te;
                if (c + 1 < count)
                    r = next();
            }
            if (r != -1)
                break;
        }
        window = window > (INT32_MAX / 2) ? INT32_MAX : window * 2;
        // Go on from the last mark the pass made rather than from the start again.
        if (marks != nullptr && !marks->at.empty()) {
            int4 k = (int4)marks->at.size() - 1;
            if (k * HXChunkCache::STEP > index && k * HXChunkCache::STEP <= first) {
                from = marks->at[(size_t)k];
                index = k * HXChunkCache::STEP;
            }
        }
    }
}

// Where element fromend (1: the last) counted from the end of the delimited elements of
// [s, e) starts, found by going back over delimiters; false when there are fewer elements.
// A delimiter that is the range's last character ends the last element, as in counting.
bool startfromend(const char *text, int4 s, int4 e, char delimiter, int4 fromend,
                  int4 &start)
{
    int4 p = e;
    if (p > s && text[p - 1] == delimiter)
        p--;
    for (int4 k = 0; k < fromend; k++) {
        while (p > s && text[p - 1] != delimiter)
            p--;
        if (k + 1 == fromend) {
            start = p;
            return true;
        }
        if (p == s)
            return false;
        p--;        // over the delimiter before this element
    }
    return false;
}

} // namespace

// Text ranges.

bool HXChunk::extents(HXCRef *ref, int4 &first, int4 &count, HXExecPoint &ep, const char *p,
                      const char *q, Chunk_counter counter, HXChunkCache *cache,
                      HXChunkCache::Level level, char delimiter, int4 *fromend)
{
    const char *base = ep.getsvalue().getstring();
    // The elements of [p, q), counted once while the text stays.
    auto counted = [&]() -> int4 {
        if (cache == nullptr || base == nullptr)
            return counter(p, q, ep);
        int4 s = (int4)(p - base), e = (int4)(q - base);
        int4 n = cache->count(level, delimiter, s, e);
        if (n < 0) {
            n = counter(p, q, ep);
            cache->storecount(level, delimiter, s, e, n);
        }
        return n;
    };
    if (fromend != nullptr)
        *fromend = 0;
    int64_t f;
    int64_t c = 1;
    int4 v;
    if (fromend != nullptr && ref->reftype == CT_LAST) {
        first = -1;
        count = 1;
        *fromend = 1;
        return true;
    }
    switch (ref->reftype) {
    case CT_FIRST:
    case CT_SECOND:
    case CT_THIRD:
    case CT_FOURTH:
    case CT_FIFTH:
    case CT_SIXTH:
    case CT_SEVENTH:
    case CT_EIGHTH:
    case CT_NINTH:
    case CT_TENTH:
        f = ref->reftype - CT_FIRST;
        break;
    case CT_LAST:
        f = (int64_t)counted() - 1;
        break;
    case CT_MIDDLE:
        f = counted() / 2;
        break;
    case CT_ANY: {
        int4 n = counted();
        f = n > 0 ? HXU_any(n) : 0;
        break;
    }
    case CT_EXPRESSION:
        if (!evalindex(ref->start, ep, v)) {
            HXeerror->add(EE_CHUNK_BADEXPRESSION, line, pos);
            return false;
        }
        if (v < 0 && fromend != nullptr) {
            first = -1;
            count = 1;
            *fromend = v == INT32_MIN ? INT32_MAX : -v;
            return true;
        }
        f = v < 0 ? (int64_t)counted() + v : (int64_t)v - 1;
        break;
    case CT_RANGE: {
        if (!evalindex(ref->start, ep, v)) {
            HXeerror->add(EE_CHUNK_BADRANGESTART, line, pos);
            return false;
        }
        int4 w;
        if (!evalindex(ref->end, ep, w)) {
            HXeerror->add(EE_CHUNK_BADRANGEEND, line, pos);
            return false;
        }
        int64_t n = v < 0 || w < 0 ? counted() : 0;
        f = v < 0 ? n + v : (int64_t)v - 1;
        int64_t last = w < 0 ? n + w + 1 : w;
        c = last - f;
        break;
    }
    default:
        // "this", "next", "previous", "recent" and ids name no element of a text.
        fprintf(stderr, "HXChunk: ERROR bad extents\n");
        return false;
    }
    if (f < 0) {
        c += f;
        f = 0;
    }
    if (c < 0)
        c = 0;
    first = clamp4(f);
    count = clamp4(c);
    return true;
}

bool HXChunk::markdelimited(HXExecPoint &ep, HXCRef *ref, int4 &s, int4 &e, bool force,
                            bool whole, char delimiter, Chunk_counter counter, bool isline,
                            HXChunkCache *cache)
{
    const char *text = ep.getsvalue().getstring();
    int4 first, count, fromend;
    HXChunkCache::Level level = isline ? HXChunkCache::CL_LINE : HXChunkCache::CL_ITEM;
    // The outer level of a text that starts at the one element it names (markaftergap).
    if (outerknown) {
        outerknown = false;
        first = 0;
        count = 1;
        fromend = 0;
    } else if (!extents(ref, first, count, ep, text + s, text + e, counter, cache, level,
                        delimiter, &fromend))
        return false;
    int4 position = s;
    uint4 missing = 0;
    if (fromend > 0) {
        // Counted from the end: back over fromend delimiters, nothing counted.
        if (!startfromend(text, s, e, delimiter, fromend, position)) {
            if (isline) {
                e = s;
                return true;
            }
            s = e = s;      // before the first element: an empty range at the start
            return true;
        }
    } else {
        if (isline && count == 0) {
            e = s;
            return true;
        }
        int4 skipped = 0;
        if (cache != nullptr)
            resumedelimited(cache->find(level, delimiter, s, e), text, s, first, delimiter,
                            position, skipped);
        missing = skipdelimited(text, s, e, first, delimiter, position, skipped);
#ifndef NDEBUG
        if (cache != nullptr) {
            // The cached answer must be the one a scan from the start gives.
            int4 p = s, k = 0;
            uint4 m = skipdelimited(text, s, e, first, delimiter, p, k);
            assert(p == position && k == skipped && m == missing);
        }
#endif
        if (cache != nullptr && position < e)
            cache->store(level, delimiter, s, skipped, position);
    }

    int4 start = position;
    if (!isline && count == 0) {
        s = e = start;
        return true;
    }
    int4 left = count;
    while (position < e && left > 0) {
        position = finddelimiter(text, position, e, delimiter);
        left--;
        if (left > 0 && position < e)
            position++;
    }
    int4 end = position;

    if (whole) {
        if (end < e && text[end] == delimiter)
            end++;
        else if (start > s && missing == 0)
            start--;
        s = start;
        e = end;
        return true;
    }
    if (force && missing != 0) {
        // Offsets stay int4: a text that would outgrow them is refused.
        if ((int64_t)ep.getsvalue().getlength() + missing > INT32_MAX)
            return false;
        if (!ep.fill((uint4)start, delimiter, missing))
            return false;       // past the value limit
        start += (int4)missing;
        end += (int4)missing;
    }
    s = start;
    e = end;
    return true;
}

bool HXChunk::markwords(HXExecPoint &ep, int4 &s, int4 &e, bool whole, HXChunkCache *cache)
{
    const char *text = ep.getsvalue().getstring();
    int4 first, count;
    if (!extents(word, first, count, ep, text + s, text + e, countwords, cache,
                 HXChunkCache::CL_WORD))
        return false;
    int4 position = -1;
    int4 i = 0;
    HXChunkCache::Marks *marks = nullptr;
    if (cache != nullptr) {
        // Words are found from the front (a quote makes the way back ambiguous): from the
        // slot, or from the mark before the word when that is nearer; or back from a slot
        // a few words after it when no quote stands between the mark and the slot, as when
        // a script reads the words from the last to the first.
        const HXChunkCache::Slot *slot = cache->find(HXChunkCache::CL_WORD, '\0', s, e);
        if (slot != nullptr && slot->index <= first) {
            position = slot->offset;
            i = slot->index;
        }
        marks = &cache->marks(HXChunkCache::CL_WORD, s);
        int4 k = nearestmark(*marks, first, e);
        if (k >= 0 && (position < 0 || k * HXChunkCache::STEP > i)) {
            position = marks->at[(size_t)k];
            i = k * HXChunkCache::STEP;
            if (slot != nullptr && slot->index > first && slot->index - first < first - i) {
                int4 back = wordback(text, position, slot->offset, slot->index, first);
                if (back >= 0) {
                    position = back;
                    i = first;
                }
            }
        }
    }
    if (position < 0)
        position = skipblanks(text, s, e);
    position = skipwords(text, position, e, i, first, marks);
#ifndef NDEBUG
    if (cache != nullptr)
        assert(skipwords(text, skipblanks(text, s, e), e, 0, first) == position);
#endif
    if (cache != nullptr && position < e)
        cache->store(HXChunkCache::CL_WORD, '\0', s, first, position);
    int4 start = position;
    if (count == 0) {
        s = e = start;
        return true;
    }
    for (int4 left = count; position < e && left > 0;) {
        position = stepword(text, position, e);
        if (--left > 0)
            position = skipblanks(text, position, e);
    }
    int4 end;
    if (whole) {
        end = skipblanks(text, position, e);
        if (end == e)
            while (start - 1 > s && isblank(text[start - 1]))
                start--;
    } else {
        end = position;
        while (end > start && isblank(text[end - 1]))
            end--;
    }
    s = start;
    e = end;
    return true;
}

bool HXChunk::marktokens(HXExecPoint &ep, int4 &s, int4 &e, HXChunkCache *cache)
{
    const char *text = ep.getsvalue().getstring();
    int4 first, count;
    if (!extents(token, first, count, ep, text + s, text + e, counttokens, cache,
                 HXChunkCache::CL_TOKEN))
        return false;
    int4 start, end;
    if (cache == nullptr)
        scantokens(text, e, s, 0, first, count, nullptr, start, end);
    else {
        // From the token read last when it comes before, else from the mark before.
        HXChunkCache::Marks &marks = cache->marks(HXChunkCache::CL_TOKEN, s);
        int4 k = nearestmark(marks, first, e);
        int4 from = k >= 0 ? marks.at[(size_t)k] : s;
        int4 index = k >= 0 ? k * HXChunkCache::STEP : 0;
        const HXChunkCache::Slot *slot = cache->find(HXChunkCache::CL_TOKEN, '\0', s, e);
        if (slot != nullptr && slot->index <= first && slot->index > index) {
            from = slot->offset;
            index = slot->index;
        }
        int4 at = e;
        scantokens(text, e, from, index, first, count, &marks, start, end, &at);
        if (start < e && at < e)
            cache->store(HXChunkCache::CL_TOKEN, '\0', s, first, at);
#ifndef NDEBUG
        int4 s2, e2;
        scantokens(text, e, s, 0, first, count, nullptr, s2, e2);
        assert(s2 == start && e2 == end);
#endif
    }
    s = start;
    e = end;
    return true;
}

bool HXChunk::markchars(HXExecPoint &ep, int4 &s, int4 &e)
{
    const char *text = ep.getsvalue().getstring();
    int4 first, count;
    if (!extents(character, first, count, ep, text + s, text + e, countchars))
        return false;
    int64_t start = (int64_t)s + first;
    if (start > e)
        start = e;
    int64_t end = start + count;
    if (end > e)
        end = e;
    s = (int4)start;
    e = (int4)end;
    return true;
}

bool HXChunk::mark(HXExecPoint &ep, int4 &start, int4 &end, bool force, bool whole,
                   HXChunkCache *cache)
{
    assert(ep.getformat() == VF_STRING);
    // An empty value may view nothing at all; the offsets below need bytes to point into.
    if (ep.getsvalue().getstring() == nullptr)
        ep.setsvalue(HXString("", 0));
    // Offsets are int4: a longer text has no chunks to mark.
    if (ep.getsvalue().getlength() > (uint4)INT32_MAX) {
        HXeerror->add(EE_VALUE_TOOLONG, line, pos);
        return false;
    }
    const char *bound = ep.getsvalue().getstring();
    if (cache != nullptr)
        cache->bind(bound);
    int4 s = 0;
    int4 e = (int4)ep.getsvalue().getlength();
    if (cline != nullptr) {
        bool inner = item == nullptr && word == nullptr && token == nullptr
            && character == nullptr;
        if (!markdelimited(ep, cline, s, e, force, whole && inner, ep.getlinedel(), countlines,
                           true, cache)) {
            HXeerror->add(EE_CHUNK_BADLINE, line, pos);
            return false;
        }
        if (whole && inner) {
            start = s;
            end = e;
            return true;
        }
        if (cache != nullptr && ep.getsvalue().getstring() != bound) {
            // Delimiters were filled into a copy: the cache no longer describes this text,
            // and the container's text is about to be replaced.
            cache->reset();
            cache = nullptr;
        }
    }
    if (item != nullptr) {
        bool inner = word == nullptr && token == nullptr && character == nullptr;
        if (!markdelimited(ep, item, s, e, force, whole && inner, ep.getitemdel(), countitems,
                           false, cache)) {
            HXeerror->add(EE_CHUNK_BADITEM, line, pos);
            return false;
        }
        if (whole && inner) {
            start = s;
            end = e;
            return true;
        }
    }
    if (word != nullptr
        && !markwords(ep, s, e, whole && token == nullptr && character == nullptr, cache)) {
        HXeerror->add(EE_CHUNK_BADWORD, line, pos);
        return false;
    }
    if (token != nullptr && !marktokens(ep, s, e, cache)) {
        HXeerror->add(EE_CHUNK_BADTOKEN, line, pos);
        return false;
    }
    if (character != nullptr && !markchars(ep, s, e)) {
        HXeerror->add(EE_CHUNK_BADCHAR, line, pos);
        return false;
    }
    start = s;
    end = e;
    return true;
}

bool HXChunk::gets(HXExecPoint &ep, HXChunkCache *cache)
{
    int4 start, end;
    if (!mark(ep, start, end, false, false, cache)) {
        HXeerror->add(EE_CHUNK_BADMARK, line, pos);
        return false;
    }
    ep.substring((uint4)start, (uint4)end);
    return true;
}

bool HXChunk::levelsquiet()
{
    if (quiet == QUIET_UNKNOWN) {
        quiet = QUIET_YES;
        for (const HXCRef *r : {cline, item, word, token, character})
            if (r != nullptr
                && !(HXExpression::isquiet(r->start) && HXExpression::isquiet(r->end)))
                quiet = QUIET_NO;
    }
    return quiet == QUIET_YES;
}

HXChunkCache *HXChunk::textcache(HXExecPoint &ep)
{
    if (!levelsquiet())
        return nullptr;
    HXVariable *v = nullptr;
    if (source != nullptr)
        v = source->getvar();
    else if (destvar != nullptr)
        v = destvar->getvar();
    return v != nullptr ? v->textcache(ep.getsvalue()) : nullptr;
}

bool HXChunk::count(Chunk_term kind, Chunk_term restriction, HXExecPoint &ep)
{
    if (kind >= CT_LINE) {
        if (eval(ep) != ES_NORMAL || !textual(ep))
            return false;
        const HXString &text = ep.getsvalue();
        const char *p = text.getstring();
        const char *q = p + text.getlength();
        int4 n = 0;
        if (p != q)
            switch (kind) {
            case CT_LINE:
                n = countlines(p, q, ep);
                break;
            case CT_ITEM:
                n = countitems(p, q, ep);
                break;
            case CT_WORD:
                n = countwords(p, q, ep);
                break;
            case CT_TOKEN:
                n = counttokens(p, q, ep);
                break;
            case CT_CHARACTER:
                n = countchars(p, q, ep);
                break;
            default:
                break;
            }
        ep.setnvalue(n);
        return true;
    }
    // An empty chunk counts in the default stack; one that names what is not there fails.
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        if (hasobjectpart() || source != nullptr || destvar != nullptr || sourcekind != CS_NONE)
            return false;
        optr = HXdefaultstackptr;
        if (optr == nullptr)
            return false;
    }
    uint4 n = 0;
    if (kind == CT_MARKED) {
        HXStack *stack = optr->getstack();
        if (stack != nullptr) {
            // The marked cards of the stack, or of those that place the group.
            HXCardfilter filter;
            filter.marked = true;
            if (optr->gettype() == CT_GROUP)
                filter.backgroundid = optr->getid();
            n = stack->countcards(filter);
        }
    } else
        switch (optr->gettype()) {
        case CT_STACK:
            (void)static_cast<HXStack *>(optr)->count(kind, restriction, nullptr, n);
            break;
        case CT_CARD:
            (void)static_cast<HXCard *>(optr)->count(kind, restriction, nullptr, n, true);
            break;
        case CT_GROUP:
            (void)static_cast<HXGroup *>(optr)->count(kind, nullptr, n);
            // The group counts itself among its groups and controls.
            if ((kind == CT_GROUP || kind == CT_CONTROL) && n > 0)
                n--;
            break;
        default:
            // A control holds no objects.
            break;
        }
    ep.setnvalue((int4)n);
    return true;
}
