// The script tokenizer.
//
// The position counter follows the current pointer: every byte that next or skip_eol
// consumes on a line adds to it, a line feed resets it to 1, and getpos measures back from
// it to the token before the current one. The lowered buffer always holds the lower-case
// form of the current token (empty for numbers and quoted strings), or is absent until the
// first token that needs it.
#include "script/HXScriptPoint.h"

#include <cassert>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXConstant.h"
#include "script/HXHandler.h"

static inline Symbol_type charclass(char c)
{
    return (Symbol_type)HXcharclass[(uint1)c];
}

// The lowered buffer starts at this size and grows to the token's length rounded up to a
// multiple of it: tokens are short, so it settles after the first few and stays.
static const uint4 LOWERED_STEP = 64;

// Where an expression or a property reference failed to parse: by its start and the kind
// of parse, the place the parse stopped and the error lines it added.
struct HXParsefailures {
    struct Failure {
        const char *curptr;
        const char *tokenptr;
        const char *backupptr;
        HXString token;
        uint2 line;
        uint2 pos;
        std::string errors;
        bool locked;        // kept under the error lock: its errors are not known
        // The nesting limit refused a level: the parse fails again only as deep or deeper.
        bool refused;
        uint4 depth;
    };
    std::unordered_map<uintptr_t, Failure> at;

    static uintptr_t key(const char *start, uint1 kind)
    {
        return (uintptr_t)start << 3 | kind;
    }
    // Whether a kept failure a replays wherever b would.
    static bool covers(const Failure &a, const Failure &b)
    {
        return (!a.locked || b.locked)
            && (!a.refused || (b.refused && a.depth <= b.depth));
    }
};

void HXScriptPoint::init(const char *text)
{
    if (text == nullptr)
        text = "";
    curobj = nullptr;
    curhlist = nullptr;
    curhandler = nullptr;
    curptr = tokenptr = backupptr = text;
    lowered = nullptr;
    token.set(text, 0);
    loweredsize = 0;
    line = 0;
    pos = 0;
    escapes = 0;
    wordsastext = 0;
}

HXScriptPoint::HXScriptPoint(HXObject *o, HXHandlerlist *hl, const char *text)
{
    script = nullptr;
    init(text);
    failures = std::make_shared<HXParsefailures>();
    curobj = o;
    curhlist = hl;
    line = 1;
    pos = 1;
}

HXScriptPoint::HXScriptPoint(const HXScriptPoint &sp)
{
    script = nullptr;
    init(sp.curptr);
    failures = sp.failures;
    curobj = sp.curobj;
    curhlist = sp.curhlist;
    curhandler = sp.curhandler;
    curptr = sp.curptr;
    tokenptr = sp.tokenptr;
    backupptr = sp.backupptr;
    token = sp.token;
    line = sp.line;
    pos = sp.pos;
    escapes = sp.escapes;
    wordsastext = sp.wordsastext;
    // No buffer yet: the first lookup lowers the token it was given.
}

static char *copytext(const HXString &s)
{
    uint4 l = s.getlength();
    char *text = new char[(size_t)l + 1];
    if (l != 0)
        memcpy(text, s.getstring(), l);
    text[l] = '\0';
    return text;
}

HXScriptPoint::HXScriptPoint(HXExecPoint &ep)
{
    script = copytext(ep.getsvalue());
    init(script);
    failures = std::make_shared<HXParsefailures>();
    curobj = ep.getobj();
    curhlist = ep.gethlist();
    curhandler = ep.gethandler();
}

HXScriptPoint::HXScriptPoint(const HXString &s)
{
    script = copytext(s);
    init(script);
    failures = std::make_shared<HXParsefailures>();
}

HXScriptPoint::~HXScriptPoint()
{
    delete[] script;
    delete[] lowered;
}

HXScriptPoint &HXScriptPoint::operator=(const HXScriptPoint &sp)
{
    if (this == &sp)
        return *this;
    curobj = sp.curobj;
    curhlist = sp.curhlist;
    curhandler = sp.curhandler;
    curptr = sp.curptr;
    tokenptr = sp.tokenptr;
    backupptr = sp.backupptr;
    token = sp.token;
    line = sp.line;
    pos = sp.pos;
    // The buffer still holds this point's old token; lookups must see the new one.
    if (lowered != nullptr)
        relower();
    return *this;
}

bool HXScriptPoint::replayfailure(const char *start, uint1 kind, uint4 depth)
{
    if (failures == nullptr || failures->at.empty())
        return false;
    auto found = failures->at.find(HXParsefailures::key(start, kind));
    if (found == failures->at.end())
        return false;
    const HXParsefailures::Failure &f = found->second;
    if (f.locked && HXerrorlock == 0)
        return false;
    if (f.refused && depth < f.depth)
        return false;
    curptr = f.curptr;
    tokenptr = f.tokenptr;
    backupptr = f.backupptr;
    token = f.token;
    line = f.line;
    pos = f.pos;
    if (lowered != nullptr)
        relower();
    // The lines are "code,line,position[,token]".
    const char *e = f.errors.c_str();
    while (*e != '\0') {
        const char *end = strchr(e, '\n');
        if (end == nullptr)
            end = e + strlen(e);
        char *p = nullptr;
        Parse_errors code{(uint2)strtoul(e, &p, 10)};
        uint2 eline = (uint2)strtoul(p + (*p == ','), &p, 10);
        uint2 epos = (uint2)strtoul(p + (*p == ','), &p, 10);
        if (*p == ',' && p + 1 < end)
            HXperror->add(code, eline, epos, HXString(p + 1, (uint4)(end - p - 1)));
        else
            HXperror->add(code, eline, epos);
        e = *end == '\n' ? end + 1 : end;
    }
    return true;
}

void HXScriptPoint::keepfailure(const char *start, uint1 kind, const HXString &errors,
                                bool locked, bool refused, uint4 depth)
{
    if (failures == nullptr)
        return;
    uintptr_t k = HXParsefailures::key(start, kind);
    HXParsefailures::Failure f{curptr, tokenptr, backupptr, token, line, pos,
                               std::string(errors.getstring(), errors.getlength()), locked,
                               refused, depth};
    auto known = failures->at.find(k);
    if (known != failures->at.end() && HXParsefailures::covers(known->second, f))
        return;
    failures->at.insert_or_assign(k, std::move(f));
}

void HXScriptPoint::setlowered(const char *s, uint4 l, bool fold)
{
    if (lowered == nullptr || (size_t)l + 1 > loweredsize) {
        size_t need = ((size_t)l + LOWERED_STEP) / LOWERED_STEP * LOWERED_STEP;
        delete[] lowered;
        lowered = new char[need];
        loweredsize = (uint4)need;
    }
    if (fold) {
        for (uint4 i = 0; i < l; i++)
            lowered[i] = (char)tolower((uint1)s[i]);
    } else if (l != 0) {
        memcpy(lowered, s, l);
    }
    lowered[l] = '\0';
}

void HXScriptPoint::relower()
{
    uint4 l = token.getlength();
    const char *s = token.getstring();
    // A quoted string's view starts after its quote, every other token at the token pointer.
    if (l == 0 || s != tokenptr || charclass(*s) == ST_NUM)
        setlowered(s, 0, false);
    else
        setlowered(s, l, charclass(*s) == ST_ID);
}

// Steps over a comment to the end of its line, leaving the line feed.
Parse_stat HXScriptPoint::skipcomment()
{
    while (*curptr != '\0' && *curptr != '\n')
        curptr++;
    return *curptr == '\0' ? PS_EOF : PS_EOL;
}

Parse_stat HXScriptPoint::skipblanks(const char *&mark)
{
    for (;;) {
        while (charclass(*curptr) == ST_SPC)
            curptr++;
        char c = *curptr;
        switch (charclass(c)) {
        case ST_EOF:
            return PS_EOF;
        case ST_EOL:
        case ST_SEMI:
            return PS_EOL;
        case ST_COM:
            return skipcomment();
        case ST_OP:
            if (c == '/' && curptr[1] == '/')
                return skipcomment();
            if (c == '/' && curptr[1] == '*') {
                curptr += 2;
                while (curptr[0] != '*' || curptr[1] != '/') {
                    if (*curptr == '\0')
                        return PS_EOF;
                    if (*curptr == '\n')
                        line++;
                    curptr++;
                }
                curptr += 2;
                continue;
            }
            return PS_NORMAL;
        case ST_MIN:
            if (curptr[1] == '-')
                return skipcomment();
            return PS_NORMAL;
        case ST_ESC:
            // Line continuation: the rest of the line is ignored and the next one joins.
            while (*curptr != '\n') {
                if (*curptr == '\0')
                    return PS_EOF;
                curptr++;
            }
            curptr++;
            line++;
            pos = 1;
            mark = curptr;
            continue;
        default:
            return PS_NORMAL;
        }
    }
}

Parse_stat HXScriptPoint::next(Symbol_type &type)
{
    const char *mark = curptr;
    token.set(curptr, 0);
    Parse_stat stat = skipblanks(mark);
    type = charclass(*curptr);
    if (stat != PS_NORMAL) {
        pos += (uint2)(curptr - mark);
        token.set(curptr, 0);
        return stat;
    }
    if (curptr != tokenptr) {
        backupptr = tokenptr;
        tokenptr = curptr;
    }
    const char *start = curptr;
    const char *p = curptr;
    switch (type) {
    case ST_OP:
        while (charclass(*p) == ST_OP)
            p++;
        setlowered(start, (uint4)(p - start), false);
        break;
    case ST_NUM:
        for (;;) {
            char c = *p;
            if (charclass(c) == ST_NUM)
                p++;
            else if ((c == 'e' || c == 'E') && (p[1] == '+' || p[1] == '-'))
                p += 2;
            else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X')
                p++;
            else
                break;
        }
        setlowered(start, 0, false);
        break;
    case ST_ID:
        while (charclass(*p) == ST_ID || charclass(*p) == ST_NUM)
            p++;
        setlowered(start, (uint4)(p - start), true);
        break;
    case ST_LIT:
        start = ++p;
        while (*p != '"') {
            if (*p == '\n' || *p == '\0') {
                curptr = p;
                token.set(start, (uint4)(p - start));
                pos += (uint2)(curptr - mark);
                setlowered(start, 0, false);
                HXperror->add(PE_SCRIPT_BADQUOTE, *this);
                return PS_ERROR;
            }
            if (escapes && charclass(*p) == ST_ESC && p[1] != '\0')
                p += 2;
            else
                p++;
        }
        token.set(start, (uint4)(p - start));
        curptr = p + 1;
        pos += (uint2)(curptr - mark);
        setlowered(start, 0, false);
        return PS_NORMAL;
    default:
        p++;
        setlowered(start, 1, false);
        break;
    }
    token.set(start, (uint4)(p - start));
    curptr = p;
    pos += (uint2)(curptr - mark);
    return PS_NORMAL;
}

Parse_stat HXScriptPoint::nexttoken()
{
    Symbol_type type;
    Parse_stat stat = next(type);
    while (stat == PS_EOL) {
        if (skip_eol() == PS_EOF)
            return PS_EOF;
        stat = next(type);
    }
    return stat;
}

Parse_stat HXScriptPoint::skip_eol()
{
    const char *mark = curptr;
    bool inquotes = false;
    for (;;) {
        char c = *curptr;
        if (c == '\0') {
            pos += (uint2)(curptr - mark);
            return PS_EOF;
        }
        curptr++;
        if (c == '"') {
            inquotes = !inquotes;
        } else if (c == '\n') {
            line++;
            pos = 1;
            tokenptr = curptr;
            return PS_NORMAL;
        } else if (c == ';' && !inquotes) {
            pos += (uint2)(curptr - mark);
            return PS_NORMAL;
        }
    }
}

void HXScriptPoint::backup()
{
    if (curptr == backupptr)
        fprintf(stderr, "HXScriptPoint: ERROR tried to backup thrice\n");
    const char *to = curptr == tokenptr ? backupptr : tokenptr;
    // Stepping back over a line feed can move further than the column counted so far.
    long moved = (long)(curptr - to);
    long newpos = (long)pos - moved;
    pos = newpos < 0 ? 0 : (uint2)newpos;
    curptr = to;
    token.set(curptr, 0);
}

uint2 HXScriptPoint::getpos() const
{
    long p = (long)pos - (long)(curptr - backupptr);
    return p > 0 ? (uint2)p : 1;
}

uint2 HXScriptPoint::gettokenpos() const
{
    long p = (long)pos - (long)(curptr - tokenptr);
    return p > 0 ? (uint2)p : 1;
}

Parse_stat HXScriptPoint::lookup(Script_point t, const LT *&dlt)
{
    assert(t >= 0 && t < SP_COUNT);
    if (token.getlength() == 0)
        return PS_NO_MATCH;
    if (lowered == nullptr)
        relower();
    const LT *table = HXtables[t];
    uint4 low = 0;
    uint4 high = HXtablesizes[t];
    while (low < high) {
        uint4 mid = low + (high - low) / 2;
        int cond = strcmp(lowered, table[mid].word);
        if (cond == 0) {
            dlt = &table[mid];
            return PS_NORMAL;
        }
        if (cond > 0)
            low = mid + 1;
        else
            high = mid;
    }
    return PS_NO_MATCH;
}

Parse_stat HXScriptPoint::skip_token(Script_point t, Token_type tt, uint2 code)
{
    Symbol_type type;
    Parse_stat stat = next(type);
    if (stat != PS_NORMAL)
        return stat;
    const LT *row;
    if ((type == ST_OP || type == ST_MIN || type == ST_LP || type == ST_RP || type == ST_ID)
        && lookup(t, row) == PS_NORMAL && row->type == tt && (code == 0 || row->code == code))
        return PS_NORMAL;
    backup();
    return PS_NO_MATCH;
}

void HXScriptPoint::skip_optional(Script_point t, Token_type tt, uint2 code)
{
    (void)skip_token(t, tt, code);
}

Parse_stat HXScriptPoint::lookupconstant(HXExpression **dest)
{
    // Constants the running handler or its script declared hide the built-in ones.
    if (curhandler != nullptr && curhandler->findconstant(token, dest) == PS_NORMAL)
        return PS_NORMAL;
    if (token.getlength() == 0)
        return PS_NO_MATCH;
    if (lowered == nullptr)
        relower();
    uint4 low = 0;
    uint4 high = HXnconstants;
    while (low < high) {
        uint4 mid = low + (high - low) / 2;
        int cond = strcmp(lowered, HXconstants[mid].name);
        if (cond == 0) {
            const Cvalue &row = HXconstants[mid];
            // "null" is the one constant whose text is a NUL byte; the row's empty C string
            // supplies that byte.
            HXString text = strcmp(row.name, "null") == 0 ? HXString(row.text, 1)
                                                          : HXString(row.text);
            *dest = new HXConstant(text, row.number);
            return PS_NORMAL;
        }
        if (cond > 0)
            low = mid + 1;
        else
            high = mid;
    }
    return PS_NO_MATCH;
}

// The words of one keyword table whose token type is type, one a line, replacing ep's value.
static Parse_stat wordsoftype(HXExecPoint &ep, Script_point table, Token_type type)
{
    ep.clear();
    Boolean first = true;
    const LT *words = HXtables[table];
    for (uint2 i = 0; i < HXtablesizes[table]; i++) {
        if (words[i].type == type) {
            if (!ep.concat(HXString(words[i].word), EC_RETURN, first))
                return PS_ERROR;
            first = false;
        }
    }
    return PS_NORMAL;
}

Parse_stat HXScriptPoint::getcommands(HXExecPoint &ep)
{
    return wordsoftype(ep, SP_COMMAND, TT_STATEMENT);
}

Parse_stat HXScriptPoint::getfactors(HXExecPoint &ep, Token_type which)
{
    return wordsoftype(ep, SP_FACTOR, which);
}

Parse_stat HXScriptPoint::getconstants(HXExecPoint &ep)
{
    ep.clear();
    for (uint2 i = 0; i < HXnconstants; i++)
        if (!ep.concat(HXString(HXconstants[i].name), EC_RETURN, i == 0))
            return PS_ERROR;
    return PS_NORMAL;
}
