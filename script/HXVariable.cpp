// Variables and their arrays: values, the element table, extents and the stack-file form.
//
// Growth rules, each in one place: an element table doubles when an addition finds more
// elements than buckets (lookuphash); a value's text buffer is sized to the text rounded
// to 16 for a plain store and doubled, by at most 262140 spare bytes, for an append
// (storetext), so repeated appends stay linear. Text buffers come from HXU_grow, which
// holds the value limit; an append grows with realloc, so a long text is seldom copied.
// A value's text is a view: it points into the value's own buffer, or (after sets) at text
// that outlives it. A store that does not fit in place copies into a new buffer and frees
// the old one only after that, since the text being stored may lie in the old one. A
// store that cannot grow leaves the value as it was.
#include "script/HXVariable.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/HXCipher.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtil.h"
#include "system/HXSystem.h"
#include "script/HXDebug.h"

// Spare bytes an append may add beyond doubling.
static const uint4 MAX_APPEND_SPARE = 262140;
// The gap an edit in place leaves when it must grow the buffer: an eighth of the text,
// within these bounds.
static const uint4 MIN_GAP = 4096;
static const uint4 MAX_GAP = 16777216;

static const HXString emptystring("", 0);

// The text an entry shows: an undefined entry shows none.
static inline HXString entrytext(const _HXHashentry *e)
{
    return e->format == VF_UNDEFINED ? emptystring : e->string;
}

// Whether a "$" name mirrors an environment variable ("$1" ... are the command line).
static bool isenvname(const HXString &n)
{
    return n.getlength() >= 2 && n.getstring()[0] == '$'
        && !(n.getstring()[1] >= '0' && n.getstring()[1] <= '9');
}

static bool ismsgname(const HXString &n)
{
    return n.getlength() == 3 && HXU_strncasecmp(n.getstring(), "msg", 3) == 0;
}

static void initentry(_HXHashentry &e)
{
    e.next = nullptr;
    e.format = VF_UNDEFINED;
    e.string = emptystring;
    e.buffer = nullptr;
    e.size = 0;
    e.number = 0.0;
    e.hash = 0;
    e.keylength = 0;
}

// Construction and identity.

HXVariable::HXVariable(const HXString &n)
    : name(n), ownedname(nullptr), next(nullptr), table(nullptr), tablesize(0), nfilled(0),
      keysize(0), dimensions(2), special(VS_NONE), extents(nullptr)
{
    initentry(value);
    classify();
}

HXVariable::HXVariable(const HXVariable &v)
    : name(v.name), ownedname(nullptr), next(nullptr), table(nullptr), tablesize(0),
      nfilled(0), keysize(0), dimensions(2), special(VS_NONE), extents(nullptr)
{
    initentry(value);
    classify();
    if (v.ownedname != nullptr) {
        ownedname = v.name.clone();
        name.set(ownedname, v.name.getlength());
    }
    v.closegap();
    if (v.value.format == VF_ARRAY) {
        copytable(v);
        value.format = VF_ARRAY;
    } else {
        // A scalar copy keeps its value, so that it never reads as another value.
        if (v.value.format == VF_STRING || v.value.format == VF_BOTH)
            copyentrytext(value, v.value.string.getstring(), v.value.string.getlength());
        value.number = v.value.number;
        value.format = v.value.format;
    }
}

namespace {

struct Spare {
    Spare *next;
};
Spare *spares = nullptr;
uint4 nspares = 0;
// Enough for the variables of a few calls deep; more are given back to the heap.
const uint4 MAX_SPARES = 64;

#if defined(__SANITIZE_ADDRESS__)
const bool REUSE = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool REUSE = false;
#else
const bool REUSE = true;
#endif
#else
const bool REUSE = true;
#endif

} // namespace

void *HXVariable::operator new(size_t size)
{
    if (REUSE && size == sizeof(HXVariable) && spares != nullptr) {
        Spare *s = spares;
        spares = s->next;
        nspares--;
        return s;
    }
    return ::operator new(size);
}

void HXVariable::operator delete(void *p, size_t size)
{
    if (p == nullptr)
        return;
    if (REUSE && size == sizeof(HXVariable) && nspares < MAX_SPARES) {
        Spare *s = static_cast<Spare *>(p);
        s->next = spares;
        spares = s;
        nspares++;
        return;
    }
    ::operator delete(p);
}

HXVariable::~HXVariable()
{
    clear(true);
    delete cache;
    delete[] ownedname;
}

HXChunkCache *HXVariable::getcache()
{
    // Only a speed-up: without the memory for it, chunks are found from the start.
    if (cache == nullptr)
        cache = new (std::nothrow) HXChunkCache;
    return cache;
}

void HXVariable::setname(char *newname)
{
    delete[] ownedname;
    ownedname = newname;
    name = newname;
    classify();
}

void HXVariable::classify()
{
    special = isenvname(name) ? VS_ENVIRONMENT : ismsgname(name) ? VS_MESSAGE : VS_NONE;
}

// Entries.

_HXHashentry *HXVariable::newentry(const char *key, uint4 keylength, uint4 hash)
{
    void *block = ::operator new(sizeof(_HXHashentry) + keylength + 1);
    _HXHashentry *e = new (block) _HXHashentry;
    initentry(*e);
    e->hash = hash;
    e->keylength = keylength;
    HXU_copybytes(e->getkey(), key, keylength);
    e->getkey()[keylength] = '\0';
    return e;
}

void HXVariable::freevalue(_HXHashentry &e)
{
    if (e.buffer != nullptr)
        HXU_freetext(e.buffer);
    e.buffer = nullptr;
    e.size = 0;
    e.string = emptystring;
}

void HXVariable::freeentry(_HXHashentry *e)
{
    freevalue(*e);
    e->~_HXHashentry();
    ::operator delete(e);
}

void HXVariable::freetable()
{
    if (table != nullptr) {
        for (uint4 i = 0; i < tablesize; i++) {
            _HXHashentry *e = table[i];
            while (e != nullptr) {
                _HXHashentry *n = e->next;
                freeentry(e);
                e = n;
            }
        }
        delete[] table;
        table = nullptr;
    }
    tablesize = 0;
    nfilled = 0;
    keysize = 0;
    delete[] extents;
    extents = nullptr;
    dimensions = 2;
    resetcache();
    gapsize = 0;
}

bool HXVariable::copyentrytext(_HXHashentry &e, const char *s, uint4 l)
{
    if (e.buffer == nullptr || e.size < l) {
        char *b = nullptr;
        uint4 newsize = 0;
        if (!HXU_grow(b, newsize, l, HXU_roundsize16(l), 0))
            return false;
        HXU_copybytes(b, s, l);
        HXU_freetext(e.buffer);
        e.buffer = b;
        e.size = newsize;
    } else
        HXU_copybytes(e.buffer, s, l);
    e.string.set(e.buffer, l);
    return true;
}

// Values.

void HXVariable::eval(HXExecPoint &ep, Boolean element)
{
    closegap();
    const _HXHashentry *e = &value;
    if (!element && evalvalue(ep))
        return;
    if (element) {
        e = nullptr;
        if (table != nullptr) {
            HXString key = ep.getsvalue();
            e = lookuphash(key, ep.getcasesensitive(), false);
        }
        if (e == nullptr) {
            ep.setboth(emptystring, 0.0);
            return;
        }
    }
    switch (e->format) {
    case VF_STRING:
        ep.setsvalue(e->string);
        break;
    case VF_NUMBER:
        ep.setnvalue(e->number);
        break;
    case VF_BOTH:
        ep.setboth(e->string, e->number);
        break;
    case VF_ARRAY:
        ep.setarray(this, false);
        break;
    default:
        ep.setboth(emptystring, 0.0);
        break;
    }
}

// Writes s into target's buffer: after its current text when appending to a value it
// held. The old buffer is freed only after s (which may lie in it) was copied. False,
// with target as it was, when the text cannot grow.
static bool storetext(_HXHashentry &target, const HXString &s, bool append)
{
    uint4 oldlength = append ? target.string.getlength() : 0;
    const char *oldtext = target.string.getstring();
    uint64_t newlength = (uint64_t)oldlength + s.getlength();
    if (!HXU_checklength(newlength))
        return false;
    bool inplace = target.buffer != nullptr && target.size >= newlength
                   && (!append || oldtext == target.buffer);
    if (inplace) {
        HXU_copybytes(target.buffer + oldlength, s.getstring(), s.getlength());
    } else {
        uint64_t newsize = HXU_roundsize16(newlength);
        const char *from = s.getstring();
        bool own = target.buffer != nullptr && from >= target.buffer
                   && from < target.buffer + target.size;
        if (append && target.buffer != nullptr) {
            // Doubling keeps repeated appends linear; the cap bounds the spare memory.
            newsize += newsize < MAX_APPEND_SPARE ? newsize : MAX_APPEND_SPARE;
            if (oldtext == target.buffer && !own) {
                // The text stays at the start of the buffer: realloc may extend it where
                // it lies, so a long text is not copied on every growth.
                if (!HXU_grow(target.buffer, target.size, newlength, newsize, oldlength))
                    return false;
                HXU_copybytes(target.buffer + oldlength, from, s.getlength());
                target.string.set(target.buffer, (uint4)newlength);
                return true;
            }
        }
        char *b = nullptr;
        uint4 size = 0;
        if (!HXU_grow(b, size, newlength, newsize, 0))
            return false;
        HXU_copybytes(b, oldtext, oldlength);
        HXU_copybytes(b + oldlength, from, s.getlength());
        HXU_freetext(target.buffer);
        target.buffer = b;
        target.size = size;
    }
    target.string.set(target.buffer, (uint4)newlength);
    return true;
}

bool HXVariable::setentry(_HXHashentry &target, HXExecPoint &ep, Boolean append)
{
    bool held = target.format != VF_UNDEFINED;
    uint1 format = append ? (uint1)VF_STRING : (uint1)ep.getformat();
    if (format == VF_STRING || format == VF_BOTH) {
        if (append && target.format == VF_NUMBER) {
            // The number appended to is text from now on, in ep's number format.
            uint4 l = HXU_r8tos(target.buffer, target.size, target.number, ep.getnffw(),
                                ep.getnftrailing(), ep.getnfforce());
            if (target.buffer == nullptr)
                return false;
            target.string.set(target.buffer, l);
            target.format = VF_BOTH;
        }
        // The not-a-number mark has no text: it appends nothing.
        HXString s = ep.tos() ? ep.getsvalue() : emptystring;
        if (!held)
            target.string = emptystring;
        if (!storetext(target, s, append && held))
            return false;
    }
    target.format = format;
    if (format == VF_NUMBER || format == VF_BOTH)
        target.number = ep.getnvalue();
    return true;
}

bool HXVariable::store(HXExecPoint &ep, const HXString &key, Boolean element, Boolean notify,
                       Boolean append)
{
    // An append goes after the text; any other store replaces it.
    if (append)
        closegap();
    gapsize = 0;
    resetcache();
    if (ep.getformat() == VF_ARRAY) {
        if (element) {
            HXeerror->add(EE_VARIABLE_BADINDEX, 0, 0);
            return false;
        }
        HXVariable *source = ep.getarray();
        if (source != this) {
            clear(true);
            if (source != nullptr)
                copytable(*source);
            if (table == nullptr)
                presethash(8);
            value.format = VF_ARRAY;
        }
        return true;
    }

    bool own = !element || (name.getlength() > 0 && name.getstring()[0] == '$');
    _HXHashentry *target = &value;
    uint1 oldformat = value.format;
    bool newtable = false;
    uint4 oldfilled = nfilled;
    if (!own) {
        if (table == nullptr) {
            presethash(8);
            newtable = true;
        }
        target = lookuphash(key, ep.getcasesensitive(), true);
        value.format = VF_ARRAY;
    }
    if (!setentry(*target, ep, append)) {
        // The text could not be held: the variable stays as it was, without the table or
        // the element that was made for it.
        if (newtable) {
            freetable();
            value.format = oldformat;
        } else if (nfilled != oldfilled) {
            unlink(target, target->hash & (tablesize - 1));
            freeentry(target);
            delete[] extents;
            extents = nullptr;
            dimensions = 1;
        }
        return false;
    }
    if (own && table != nullptr) {
        uint1 f = value.format;
        freetable();
        value.format = f;
    }

    if (special == VS_ENVIRONMENT) {
        if (value.format == VF_NUMBER) {
            uint4 l = HXU_r8tos(value.buffer, value.size, value.number, ep.getnffw(),
                                ep.getnftrailing(), ep.getnfforce());
            value.string.set(value.buffer, l);
            value.format = VF_BOTH;
        }
        char *n = HXString(name.getstring() + 1, name.getlength() - 1).clone();
        char *v = entrytext(&value).clone();
        setenv(n, v, 1);
        delete[] n;
        delete[] v;
    } else if (special == VS_MESSAGE) {
        if (append) {
            HXExecPoint whole(ep);
            whole.setsvalue(entrytext(&value));
            HXB_setmsg(whole);
        } else
            HXB_setmsg(ep);
    }
    if (notify && HXtrace)
        HXB_setvar(ep, name);
    return true;
}

void HXVariable::sets(const HXString &s)
{
    resetcache();
    gapsize = 0;
    if (s.getlength() == 0) {
        clear(true);
        return;
    }
    if (table != nullptr)
        freetable();
    value.string = s;
    value.format = VF_STRING;
}

bool HXVariable::copysvalue(const HXString &s)
{
    resetcache();
    gapsize = 0;
    uint4 l = s.getlength();
    if (value.buffer == nullptr || value.size < l) {
        char *b = nullptr;
        uint4 newsize = 0;
        if (!HXU_grow(b, newsize, l, l, 0))
            return false;
        HXU_copybytes(b, s.getstring(), l);
        HXU_freetext(value.buffer);
        value.buffer = b;
        value.size = newsize;
    } else
        HXU_copybytes(value.buffer, s.getstring(), l);
    if (table != nullptr)
        freetable();
    value.string.set(value.buffer, l);
    value.format = VF_STRING;
    return true;
}

void HXVariable::setnvalue(real8 n)
{
    resetcache();
    gapsize = 0;
    if (table != nullptr)
        freetable();
    freevalue(value);
    value.number = n;
    value.format = VF_NUMBER;
}

void HXVariable::clear(Boolean freebuffer)
{
    resetcache();
    gapsize = 0;
    if (table != nullptr || extents != nullptr || dimensions != 2)
        freetable();
    value.format = VF_UNDEFINED;
    value.string = emptystring;
    if (freebuffer)
        freevalue(value);
}

void HXVariable::recycleall()
{
    if (table != nullptr || extents != nullptr || dimensions != 2)
        freetable();
    gapsize = 0;
    delete cache;
    cache = nullptr;
    if (value.size > KEEP_BUFFER)
        freevalue(value);
    value.format = VF_UNDEFINED;
    value.string = emptystring;
}

void HXVariable::clearview()
{
    // An implicit local starts as a view of its name's text (sets); anything a script
    // stores is copied into the buffer, so a view equal to the name is that first value.
    const char *s = value.string.getstring();
    bool inbuffer = value.buffer != nullptr && s >= value.buffer
                    && s < value.buffer + value.size;
    if (!inbuffer
        && value.string.getlength() == name.getlength()
        && memcmp(s, name.getstring(), name.getlength()) == 0)
        clear(false);
}

// Chunks of the text.

bool HXVariable::caneditinplace(const HXString &s) const
{
    const char *from = s.getstring();
    return (value.format == VF_STRING || value.format == VF_BOTH) && table == nullptr
        && special == VS_NONE && value.buffer != nullptr
        && value.string.getstring() == value.buffer
        && !(from != nullptr && from >= value.buffer && from < value.buffer + value.size);
}

void HXVariable::closegap() const
{
    if (gapsize == 0)
        return;
    char *b = value.buffer;
    memmove(b + gapat, b + gapat + gapsize, value.string.getlength() - gapat);
    gapsize = 0;
}

HXString HXVariable::textafter(uint4 offset) const
{
    const char *b = value.buffer;
    uint4 length = value.string.getlength();
    if (gapsize == 0)
        return HXString(b + offset, length - offset);
    if (offset < gapat)
        return HXString(b + offset, gapat - offset);
    return HXString(b + offset + gapsize, length - offset);
}

bool HXVariable::replacetext(uint4 start, uint4 end, const HXString &s)
{
    assert(caneditinplace(s));
    uint4 length = value.string.getlength();
    assert(start <= end && end <= length);
    uint4 slength = s.getlength();
    uint64_t newlength = (uint64_t)length - (end - start) + slength;
    if (!HXU_checklength(newlength))
        return false;
    char *b = value.buffer;
    if (slength == end - start && gapsize == 0) {
        // As long as what it replaces: in place, no gap.
        HXU_copybytes(b + start, s.getstring(), slength);
        value.format = VF_STRING;
        if (cache != nullptr)
            cache->changedfrom(start, b);
        return true;
    }
    // The gap moves to start, taking in the bytes replaced.
    if (gapsize == 0)
        gapat = start;
    else if (start >= gapat)
        memmove(b + gapat, b + gapat + gapsize, start - gapat);
    else
        memmove(b + start + gapsize, b + start, gapat - start);
    gapat = start;
    gapsize += end - start;
    if (slength > gapsize) {
        // The text after the gap moves up to the end of the buffer; a buffer without room
        // for s grows by s and an eighth of the text, so that a run of edits that lengthen
        // the text stays linear.
        uint64_t gap = newlength / 8;
        if (gap < MIN_GAP)
            gap = MIN_GAP;
        if (gap > MAX_GAP)
            gap = MAX_GAP;
        uint64_t used = (uint64_t)length + gapsize - (end - start);   // bytes in the buffer
        uint64_t after = used - gapat - gapsize;
        uint64_t need = (uint64_t)gapat + slength + after;
        uint64_t want = need + gap;
        if (need > value.size && !HXU_grow(value.buffer, value.size, need, want, (uint4)used)) {
            // The value as it was: the gap stays, widened by the bytes it took in.
            gapsize -= end - start;
            return false;
        }
        b = value.buffer;
        uint4 newgap = value.size - (uint4)(gapat + after);
        memmove(b + gapat + newgap, b + gapat + gapsize, (size_t)after);
        gapsize = newgap;
    }
    HXU_copybytes(b + start, s.getstring(), slength);
    gapat = start + slength;
    gapsize -= slength;
    value.string.set(b, (uint4)newlength);
    value.format = VF_STRING;
    if (cache != nullptr)
        cache->changedfrom(start, b);
    return true;
}

void HXVariable::dofree(HXExecPoint &ep, Boolean element)
{
    resetcache();
    gapsize = 0;
    if (!element) {
        clear(true);
        if (special == VS_ENVIRONMENT) {
            char *n = HXString(name.getstring() + 1, name.getlength() - 1).clone();
            unsetenv(n);
            delete[] n;
        }
        return;
    }
    if (table == nullptr)
        return;
    HXString key = ep.getsvalue();
    uint4 h = computehash(key);
    uint4 bucket = h & (tablesize - 1);
    Boolean cs = ep.getcasesensitive();
    for (_HXHashentry *e = table[bucket]; e != nullptr; e = e->next) {
        if (e->hash != h || e->keylength != key.getlength())
            continue;
        if (cs ? memcmp(e->getkey(), key.getstring(), e->keylength) != 0
               : HXU_strncasecmp(e->getkey(), key.getstring(), e->keylength) != 0)
            continue;
        unlink(e, bucket);
        freeentry(e);
        if (nfilled == 0) {
            clear(true);
        } else {
            delete[] extents;
            extents = nullptr;
            dimensions = 1;
        }
        return;
    }
}

// Takes e out of its chain and out of the counts; the caller frees it.
void HXVariable::unlink(_HXHashentry *e, uint4 bucket)
{
    _HXHashentry **link = &table[bucket];
    while (*link != e)
        link = &(*link)->next;
    *link = e->next;
    e->next = nullptr;
    keysize -= e->keylength + 1;
    nfilled--;
}

bool HXVariable::hashtoreal(_HXHashentry *e)
{
    if (e->format == VF_NUMBER || e->format == VF_BOTH)
        return true;
    real8 n;
    if (!HXU_stor8(entrytext(e), n, false))
        return false;
    if (e->format == VF_UNDEFINED)
        e->string = emptystring;
    e->number = n;
    e->format = VF_BOTH;
    return true;
}

bool HXVariable::isnumeric()
{
    if (extents == nullptr && dimensions == 1)
        computeextents();
    if (extents == nullptr)
        return false;
    uint64_t product = 1;
    for (uint1 d = 0; d < dimensions; d++)
        product *= getextent(d);
    return product == nfilled;
}

// The table.

uint4 HXVariable::computehash(const HXString &key)
{
    uint4 h = 0;
    const char *s = key.getstring();
    for (uint4 i = 0; i < key.getlength(); i++) {
        int1 c = (int1)s[i];
        if (c >= 'A' && c <= 'Z')
            c = (int1)(c + ('a' - 'A'));
        h = h * 9 + (uint4)(int4)c;
    }
    return h;
}

_HXHashentry *HXVariable::lookuphash(const HXString &key, Boolean casesensitive, Boolean add)
{
    if (table == nullptr)
        return nullptr;
    uint4 h = computehash(key);
    uint4 l = key.getlength();
    for (_HXHashentry *e = table[h & (tablesize - 1)]; e != nullptr; e = e->next) {
        if (e->hash != h || e->keylength != l)
            continue;
        if (casesensitive ? memcmp(e->getkey(), key.getstring(), l) == 0
                          : HXU_strncasecmp(e->getkey(), key.getstring(), l) == 0)
            return e;
    }
    if (!add)
        return nullptr;
    // A table grows when the element count before an addition exceeds its buckets.
    if (nfilled > tablesize)
        resizehash();
    nfilled++;
    _HXHashentry *e = newentry(key.getstring(), l, h);
    addextent(key);
    keysize += l + 1;
    uint4 bucket = h & (tablesize - 1);
    e->next = table[bucket];
    table[bucket] = e;
    return e;
}

void HXVariable::presethash(uint4 n)
{
    assert(n != 0 && (n & (n - 1)) == 0);
    freetable();
    table = new _HXHashentry *[n]();
    tablesize = n;
}

void HXVariable::resizehash()
{
    uint4 newsize = tablesize * 2;
    _HXHashentry **newtable = new _HXHashentry *[newsize]();
    for (uint4 i = 0; i < tablesize; i++) {
        _HXHashentry *e = table[i];
        while (e != nullptr) {
            _HXHashentry *n = e->next;
            uint4 bucket = e->hash & (newsize - 1);
            e->next = newtable[bucket];
            newtable[bucket] = e;
            e = n;
        }
    }
    delete[] table;
    table = newtable;
    tablesize = newsize;
}

void HXVariable::taketable(HXVariable *v)
{
    if (v == this)
        return;
    clear(true);
    table = v->table;
    tablesize = v->tablesize;
    nfilled = v->nfilled;
    keysize = v->keysize;
    dimensions = v->dimensions;
    extents = v->extents;
    if (table != nullptr)
        value.format = VF_ARRAY;
    v->table = nullptr;
    v->tablesize = 0;
    v->nfilled = 0;
    v->keysize = 0;
    v->dimensions = 2;
    v->extents = nullptr;
    if (v->value.format == VF_ARRAY)
        v->value.format = VF_UNDEFINED;
}

void HXVariable::copytable(const HXVariable &v)
{
    if (&v == this)
        return;
    freetable();
    if (v.table == nullptr)
        return;
    table = new _HXHashentry *[v.tablesize]();
    tablesize = v.tablesize;
    nfilled = v.nfilled;
    keysize = v.keysize;
    dimensions = v.dimensions;
    if (v.extents != nullptr) {
        extents = new HXExtent[v.dimensions];
        memcpy(extents, v.extents, sizeof(HXExtent) * v.dimensions);
    }
    for (uint4 i = 0; i < tablesize; i++) {
        for (const _HXHashentry *s = v.table[i]; s != nullptr; s = s->next) {
            _HXHashentry *e = newentry(s->getkey(), s->keylength, s->hash);
            e->format = s->format;
            e->number = s->number;
            if (s->format != VF_NUMBER && s->format != VF_UNDEFINED)
                copyentrytext(*e, s->string.getstring(), s->string.getlength());
            e->next = table[i];
            table[i] = e;
        }
    }
}

// Keys and extents.

bool HXVariable::getkeys(HXExecPoint &ep)
{
    if (table == nullptr || nfilled == 0) {
        ep.clear();
        return true;
    }
    char *b = ep.getbuffer(keysize);
    if (b == nullptr)
        return false;
    char *d = b;
    for (uint4 i = 0; i < tablesize; i++) {
        for (const _HXHashentry *e = table[i]; e != nullptr; e = e->next) {
            HXU_copybytes(d, e->getkey(), e->keylength);
            d += e->keylength;
            *d++ = '\n';
        }
    }
    assert((uint4)(d - b) == keysize);
    ep.setlength(keysize - 1);
    return true;
}

uint4 HXVariable::getkeys(char **list, uint4 n)
{
    uint4 count = 0;
    if (table == nullptr)
        return 0;
    for (uint4 i = 0; i < tablesize && count < n; i++)
        for (_HXHashentry *e = table[i]; e != nullptr && count < n; e = e->next)
            list[count++] = e->getkey();
    return count;
}

bool HXVariable::getextents(HXExecPoint &ep)
{
    if (extents == nullptr && dimensions == 1)
        computeextents();
    if (extents == nullptr) {
        ep.clear();
        return true;
    }
    // Two 5-digit numbers, a comma and a line feed per dimension.
    char *b = ep.getbuffer((uint4)dimensions * 13);
    if (b == nullptr)
        return false;
    uint4 l = 0;
    for (uint1 d = 0; d < dimensions; d++) {
        if (d != 0)
            b[l++] = '\n';
        l += sprintf(b + l, "%d,%d", extents[d].minimum, extents[d].maximum);
    }
    ep.setlength(l);
    return true;
}

uint4 HXVariable::getextent(uint1 d) const
{
    if (extents == nullptr)
        return 0;
    assert(d < dimensions);
    return (uint4)extents[d].maximum - extents[d].minimum + 1;
}

// Feeds one new key to the extents: a fresh table starts them, a key that is not a list
// of as many 16-bit numbers as the others drops them.
void HXVariable::addextent(const HXString &key)
{
    bool first = extents == nullptr;
    if (first && dimensions != 2)
        return;
    const char *s = key.getstring();
    uint4 left = key.getlength();
    uint2 numbers[255];
    uint4 nparts = 0;
    bool ok = true;
    do {
        const char *p = s;
        uint4 l = left;
        uint4 partlength = HXU_strchr(p, l, ',') ? (uint4)(p - s) : left;
        uint2 number;
        if (nparts == 255 || !HXU_stoui2(HXString(s, partlength), number)
            || (!first && nparts >= dimensions)) {
            ok = false;
            break;
        }
        numbers[nparts++] = number;
        if (partlength == left)
            left = 0;
        else {
            s += partlength + 1;
            left -= partlength + 1;
        }
    } while (left > 0);
    if (ok && !first && nparts != dimensions)
        ok = false;
    if (!ok) {
        delete[] extents;
        extents = nullptr;
        dimensions = 0;
        return;
    }
    if (first) {
        dimensions = (uint1)nparts;
        extents = new HXExtent[nparts];
        for (uint4 i = 0; i < nparts; i++)
            extents[i].minimum = extents[i].maximum = numbers[i];
        return;
    }
    for (uint4 i = 0; i < nparts; i++) {
        if (numbers[i] < extents[i].minimum)
            extents[i].minimum = numbers[i];
        if (numbers[i] > extents[i].maximum)
            extents[i].maximum = numbers[i];
    }
}

void HXVariable::computeextents()
{
    delete[] extents;
    extents = nullptr;
    dimensions = 2;
    if (table == nullptr)
        return;
    for (uint4 i = 0; i < tablesize; i++) {
        for (const _HXHashentry *e = table[i]; e != nullptr; e = e->next) {
            addextent(HXString(e->getkey(), e->keylength));
            if (extents == nullptr && dimensions == 0)
                return;
        }
    }
}

_HXHashentry *HXVariable::getnextelement(uint4 &index, _HXHashentry *e, Boolean numeric)
{
    if (table == nullptr)
        return nullptr;
    if (numeric) {
        if (extents == nullptr && dimensions == 1)
            computeextents();
        if (extents != nullptr && dimensions == 1) {
            if (index >= getextent(0))
                return nullptr;
            char key[16];
            int l = sprintf(key, "%d", (int)(extents[0].minimum + index));
            index++;
            return lookuphash(HXString(key, (uint4)l), false, false);
        }
    }
    if (e != nullptr && e->next != nullptr)
        return e->next;
    for (; index < tablesize; index++)
        if (table[index] != nullptr)
            return table[index++];
    return nullptr;
}

// The stack-file form.

// The bytes a memory image or a file has left after the current position; false when the
// system cannot tell.
static bool bytesleft(IO_header *stream, uint64_t &left)
{
    if (stream == nullptr)
        return false;
    if (stream->file == nullptr) {
        // A window's bytes to the end of its file, not of the window.
        uint4 inimage;
        if (stream->buffer == nullptr || !HXS_imageleft(stream, inimage))
            return false;
        left = inimage;
        return true;
    }
    int64_t size = HXS_fsize(stream);
    int64_t at = HXS_tell(stream);
    if (size <= 0 || at < 0 || at > size)
        return false;
    left = (uint64_t)(size - at);
    return true;
}

// Reads exactly n bytes; a short read is the stream's status (IO_EOF at the end).
static IO_stat readbytes(char *d, uint4 n, IO_header *stream)
{
    if (n == 0)
        return IO_NORMAL;
    uint4 count = n;
    IO_stat stat = HXS_read(d, 1, count, stream);
    if (stat == IO_NORMAL && count != n)
        stat = IO_EOF;
    return stat;
}

IO_stat HXVariable::loadkeys(IO_header *stream)
{
    uint4 header;
    IO_stat stat = IO_read_uint4(&header, stream);
    if (stat != IO_NORMAL)
        return stat;
    if (header == 0)
        return IO_NORMAL;
    uint4 count = header & 0x3FFFFFFF;
    bool longvalues = (header & 0x40000000) != 0;
    uint4 lengthsize = longvalues ? 4 : 2;
    bool decipher = (header & 0x80000000) != 0 && HXstackkey != nullptr;

    // Each element takes at least its key-length byte and its value-length field, so the
    // count is bounded by the bytes left before the table is sized for it. A stream that
    // cannot tell its size starts at 8 buckets and grows as elements arrive.
    uint64_t left = 0;
    bool known = bytesleft(stream, left);
    uint64_t possible = known ? left / (1 + lengthsize) : 8;
    uint4 wanted = count < possible ? count : (uint4)possible;
    uint4 size = 8;
    while (size < wanted)
        size <<= 1;
    clear(true);
    presethash(size);
    value.format = VF_ARRAY;

    for (uint4 i = 0; i < count; i++) {
        uint1 l;
        if ((stat = IO_read_uint1(&l, stream)) != IO_NORMAL)
            break;
        char keybytes[256];
        if ((stat = readbytes(keybytes, l, stream)) != IO_NORMAL)
            break;
        if (decipher && l != 0)
            HXX_passde(keybytes, HXstackkey, l);
        uint4 keylength = l == 0 ? 0 : (uint4)l - 1;
        if (nfilled > tablesize)
            resizehash();
        _HXHashentry *e = newentry(keybytes, keylength,
                                   computehash(HXString(keybytes, keylength)));
        e->format = VF_STRING;
        // At the end of its chain, so that the elements keep the order of the file and a
        // stack saved again is the same file.
        uint4 bucket = e->hash & (tablesize - 1);
        _HXHashentry **tail = &table[bucket];
        while (*tail != nullptr)
            tail = &(*tail)->next;
        e->next = nullptr;
        *tail = e;
        nfilled++;
        keysize += keylength + 1;

        uint4 v;
        if (longvalues)
            stat = IO_read_uint4(&v, stream);
        else {
            uint2 v2;
            stat = IO_read_uint2(&v2, stream);
            v = v2;
        }
        if (stat != IO_NORMAL)
            break;
        left -= 1 + l + lengthsize;     // all of it was read, so none of it wraps
        if (v == 0)
            continue;
        // A value that runs past the end is a truncated or damaged file: nothing is
        // allocated for it.
        if ((known && v > left) || v == 0xFFFFFFFF) {
            stat = IO_EOF;
            break;
        }
        if (!HXU_grow(e->buffer, e->size, (uint64_t)v + 1, (uint64_t)v + 1, 0)) {
            stat = IO_ERROR;
            break;
        }
        e->buffer[v] = '\0';
        if ((stat = readbytes(e->buffer, v, stream)) != IO_NORMAL) {
            freevalue(*e);
            break;
        }
        left -= v;
        if (decipher)
            HXX_passde(e->buffer, HXstackkey, v + 1);
        e->string.set(e->buffer, v);
    }
    // Loaded arrays carry no extents.
    delete[] extents;
    extents = nullptr;
    dimensions = 0;
    return stat;
}

// Writes the n bytes of s and, with withnul, a NUL after them. With a stack key in force
// the bytes are enciphered (the NUL never is, so that the reader deciphers n bytes).
static IO_stat writebytes(const char *s, uint4 n, bool withnul, IO_header *stream)
{
    uint4 total = n + (withnul ? 1 : 0);
    if (total == 0)
        return IO_NORMAL;
    if (HXstackkey == nullptr) {
        IO_stat stat = HXS_write(s, 1, n, stream);
        if (stat == IO_NORMAL && withnul)
            stat = HXS_write("", 1, 1, stream);
        return stat;
    }
    // The copy is NUL-terminated, so it holds the NUL to write.
    char *c = HXX_passen(HXString(s, n), HXstackkey);
    IO_stat stat = HXS_write(c, 1, total, stream);
    delete[] c;
    return stat;
}

IO_stat HXVariable::savekeys(IO_header *stream)
{
    if (table == nullptr)
        return IO_write_uint4(0, stream);
    uint4 header = nfilled & 0x3FFFFFFF;
    bool longvalues = false;
    for (uint4 i = 0; i < tablesize && !longvalues; i++)
        for (const _HXHashentry *e = table[i]; e != nullptr; e = e->next)
            if (e->format != VF_NUMBER && entrytext(e).getlength() > 65535) {
                longvalues = true;
                break;
            }
    if (longvalues)
        header |= 0x40000000;
    if (HXstackkey != nullptr)
        header |= 0x80000000;
    IO_stat stat = IO_write_uint4(header, stream);
    if (stat != IO_NORMAL)
        return stat;
    for (uint4 i = 0; i < tablesize; i++) {
        for (_HXHashentry *e = table[i]; e != nullptr; e = e->next) {
            // A key is stored with its NUL in at most 255 bytes.
            uint4 keylength = e->keylength < 254 ? e->keylength : 254;
            if ((stat = IO_write_uint1((uint1)(keylength + 1), stream)) != IO_NORMAL)
                return stat;
            if ((stat = writebytes(e->getkey(), keylength, true, stream)) != IO_NORMAL)
                return stat;
            // Stored numbers do not depend on the number format of the script that saves.
            if (e->format == VF_NUMBER) {
                uint4 l = HXU_r8tos(e->buffer, e->size, e->number, 8, 6, 0);
                e->string.set(e->buffer, l);
                e->format = VF_BOTH;
            }
            HXString text = entrytext(e);
            if (longvalues)
                stat = IO_write_uint4(text.getlength(), stream);
            else
                stat = IO_write_uint2((uint2)text.getlength(), stream);
            if (stat != IO_NORMAL)
                return stat;
            if ((stat = writebytes(text.getstring(), text.getlength(), false, stream))
                != IO_NORMAL)
                return stat;
        }
    }
    return IO_NORMAL;
}
