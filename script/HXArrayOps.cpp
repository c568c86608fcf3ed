// Whole-array operations of HXVariable: split and combine, transpose and matrix product,
// element-wise arithmetic, union and intersection, and the split of old property sets.
//
// Two-dimensional arrays are keyed "row,column", the row being extent 0. An operation that
// builds a new array into this variable works through a scratch variable when this one is
// also a source, so that clearing the result never frees what is still being read.
#include "script/HXVariable.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"

// The operations here work directly on a variable's hash table: they walk its buckets or count
// through its index ranges, find the matching element by key with lookuphash, and write number,
// text and format into the entries. value.format has to say VF_ARRAY once a table has been built,
// and combine sets it back to VF_STRING after the table is cleared. Code that removes elements
// also drops extents, which described the keys that were there. Operations that can fail return
// false, and those given the variable itself as a source either build in a scratch variable or
// return early.
static const HXString emptystring("", 0);

// The smallest power of two at least n, at most 2^31.
static uint4 powerof2(uint64_t n)
{
    uint4 size = 1;
    // The second test stops at 2^31, since one more shift would wrap size to 0 and the loop would
    // never end. 5 gives 8, and 0 gives 1.
    while (size < n && size < 0x80000000u)
        size <<= 1;
    return size;
}

static uint4 formatkey(char *key, int4 a, int4 b)
{
    // The longest key is two eleven-character numbers and a comma, 24 bytes with the NUL, so
    // callers' 32-byte buffers hold it.
    return (uint4)sprintf(key, "%d,%d", (int)a, (int)b);
}

// Copies the value of s (format, number and text) into d; false (d as it was) when the
// text cannot be held.
static bool copyvalue(_HXHashentry *d, const _HXHashentry *s)
{
    if (s->format != VF_NUMBER && s->format != VF_UNDEFINED) {
        uint4 l = s->string.getlength();
        // The buffer is grown before any field of d changes, which is what lets a failure leave d
        // as it was.
        if ((d->buffer == nullptr || d->size < l)
            && !HXU_grow(d->buffer, d->size, l, HXU_roundsize16(l), 0))
            return false;
        HXU_copybytes(d->buffer, s->string.getstring(), l);
        d->string.set(d->buffer, l);
    }
    d->format = s->format;
    d->number = s->number;
    return true;
}

void HXVariable::split(char first, char second)
{
    // An array has no text of its own to split.
    if (value.format == VF_ARRAY)
        return;
    closegap();
    // A number may have no text yet, so it is formatted first and then split like any other text.
    if (value.format == VF_NUMBER) {
        uint4 l = HXU_r8tos(value.buffer, value.size, value.number, 8, 6, 0);
        value.string.set(value.buffer, l);
        value.format = VF_BOTH;
    }
    HXString text = value.format == VF_UNDEFINED ? emptystring : value.string;
    presethash(8);
    value.format = VF_ARRAY;

    const char *s = text.getstring();
    uint4 left = text.getlength();
    uint4 n = 0;
    while (left > 0) {
        const char *p = s;
        uint4 l = left;
        // HXU_strchr moves p to the delimiter it finds; without one the rest of the text is the
        // last piece.
        uint4 piecelength = HXU_strchr(p, l, first) ? (uint4)(p - s) : left;
        HXString k(s, piecelength);
        HXString v(s + piecelength, 0);
        char number[16];
        // With a second delimiter each piece is a key and a value: "x=10" split at "=" leaves q on
        // the "=" with ql 3, so the value is the 2 bytes after it. A piece without that delimiter
        // becomes a key with an empty value.
        if (second != '\0') {
            const char *q = s;
            uint4 ql = piecelength;
            if (HXU_strchr(q, ql, second)) {
                k.set(s, (uint4)(q - s));
                v.set(q + 1, ql - 1);
            }
        } else {
            // Without a second delimiter the keys count from 1: "a,,b" gives 1 = a, 2 = empty, 3 =
            // b.
            k.set(number, (uint4)sprintf(number, "%d", (int)++n));
            v.set(s, piecelength);
        }
        _HXHashentry *e = lookuphash(k, true, true);
        copyentrytext(*e, v.getstring(), v.getlength());
        e->format = VF_STRING;
        if (piecelength == left)
            left = 0;
        else {
            // The delimiter is skipped with the piece. For "a," this leaves nothing, so a trailing
            // delimiter adds no empty last element.
            s += piecelength + 1;
            left -= piecelength + 1;
        }
    }
    // The pieces are read from the old text up to the end of the loop, so its storage is released
    // only now.
    freevalue(value);
}

bool HXVariable::combine(char first, char second, HXExecPoint &ep)
{
    if (table == nullptr)
        return true;
    HXSortnode *nodes = new HXSortnode[nfilled == 0 ? 1 : nfilled];
    uint4 n = 0;
    // The result is sized from the texts themselves, numbers formatted first.
    uint64_t total = 0;
    for (uint4 i = 0; i < tablesize; i++) {
        for (_HXHashentry *e = table[i]; e != nullptr; e = e->next) {
            // The number's text goes into the element's own buffer in the number format of ep, and
            // must exist before its length is added to total.
            if (e->format == VF_NUMBER) {
                uint4 l = HXU_r8tos(e->buffer, e->size, e->number, ep.getnffw(),
                                    ep.getnftrailing(), ep.getnfforce());
                e->string.set(e->buffer, l);
                e->format = VF_BOTH;
            }
            if (e->format != VF_UNDEFINED)
                total += e->string.getlength();
            // One byte for the delimiter after every element, the last included. Elements a = 1
            // and b = 22 with "," and "=" need 4 + 5 = 9 bytes.
            total += 1;
            if (second != '\0')
                total += e->keylength + 1;
            nodes[n].svalue = e->getkey();
            nodes[n].nvalue = 0.0;
            nodes[n].data = e;
            n++;
        }
    }
    assert(n == nfilled);
    char *b = nullptr;
    uint4 size = 0;
    if (!HXU_grow(b, size, total, HXU_roundsize16(total), 0)) {
        // No text can be that long; the array stays as it was.
        delete[] nodes;
        return false;
    }
    // Buckets hold the elements in hash order; sorting by key as text makes the result
    // predictable, with key 10 ahead of key 2.
    HXU_sort(nodes, n, ST_ASCENDING, ST_TEXT);
    uint4 l = 0;
    for (uint4 i = 0; i < n; i++) {
        const _HXHashentry *e = (const _HXHashentry *)nodes[i].data;
        if (second != '\0') {
            HXU_copybytes(b + l, e->getkey(), e->keylength);
            l += e->keylength;
            b[l++] = second;
        }
        if (e->format != VF_UNDEFINED) {
            HXU_copybytes(b + l, e->string.getstring(), e->string.getlength());
            l += e->string.getlength();
        }
        b[l++] = first;
    }
    assert(l <= size);
    // The delimiter after the last element is dropped: "a=1,b=22," becomes 8 bytes. An empty table
    // wrote nothing and has none to drop.
    if (l > 0)
        l--;
    delete[] nodes;
    // The elements and the keys in nodes are freed here, so this waits until b holds the whole
    // text.
    clear(true);
    value.buffer = b;
    value.size = size;
    value.string.set(b, l);
    value.format = VF_STRING;
    return true;
}

bool HXVariable::transpose(HXVariable &source)
{
    // The scratch result is taken over only on success, so a failed transpose in place leaves this
    // array untouched.
    if (&source == this) {
        HXVariable result(name);
        if (!result.transpose(source))
            return false;
        taketable(&result);
        return true;
    }
    if (!source.isnumeric() || source.getdimensions() != 2)
        return false;
    clear(true);
    presethash(powerof2(source.nfilled));
    value.format = VF_ARRAY;
    const HXExtent *x = source.extents;
    char key[32];
    // Each source element "r,c" is stored as "c,r", so "1,3" moves to "3,1". Every position within
    // the extents must exist; a gap ends the operation with an empty result.
    for (int4 c = x[1].minimum; c <= x[1].maximum; c++) {
        for (int4 r = x[0].minimum; r <= x[0].maximum; r++) {
            const _HXHashentry *s =
                source.lookuphash(HXString(key, formatkey(key, r, c)), false, false);
            // Keys like "01,1" count toward the extents but are not found by number.
            if (s == nullptr) {
                clear(true);
                return false;
            }
            _HXHashentry *d = lookuphash(HXString(key, formatkey(key, c, r)), true, true);
            if (!copyvalue(d, s)) {
                clear(true);
                return false;
            }
        }
    }
    return true;
}

bool HXVariable::matrixmultiply(HXVariable &a, HXVariable &b)
{
    if (&a == this || &b == this) {
        HXVariable result(name);
        if (!result.matrixmultiply(a, b))
            return false;
        taketable(&result);
        return true;
    }
    if (!a.isnumeric() || !b.isnumeric() || a.getdimensions() != 2
        || b.getdimensions() != 2 || b.getextent(0) != a.getextent(1))
        return false;
    const HXExtent *ax = a.extents;
    const HXExtent *bx = b.extents;
    clear(true);
    // The product is formed in 64 bits, as two large extents could overflow 32.
    presethash(powerof2((uint64_t)a.getextent(0) * b.getextent(1)));
    value.format = VF_ARRAY;
    char key[32];
    for (int4 i = ax[0].minimum; i <= ax[0].maximum; i++) {
        for (int4 j = bx[1].minimum; j <= bx[1].maximum; j++) {
            _HXHashentry *d = lookuphash(HXString(key, formatkey(key, i, j)), true, true);
            d->format = VF_NUMBER;
            d->number = 0.0;
            // The same k counts a's columns and b's rows. An index that b's rows lack gives a null
            // lookup and so false, even when the extents agree in size.
            for (int4 k = ax[1].minimum; k <= ax[1].maximum; k++) {
                _HXHashentry *ea = a.lookuphash(HXString(key, formatkey(key, i, k)), false,
                                                false);
                _HXHashentry *eb = b.lookuphash(HXString(key, formatkey(key, k, j)), false,
                                                false);
                if (ea == nullptr || eb == nullptr || !hashtoreal(ea) || !hashtoreal(eb))
                    return false;
                // The sum builds up in the element itself: row 1, 2 times column 3, 4 goes 0, 3,
                // 11. fma rounds once per step instead of twice.
                d->number = fma(ea->number, eb->number, d->number);
            }
        }
    }
    return true;
}

// One element's old state, kept until the whole operation has succeeded.
struct Factorundo {
    _HXHashentry *entry;
    // The text needs no copy: the operation sets only number and format, and putting the format
    // back brings the old text into use again.
    real8 number;
    uint1 format;
};

// Combines x with operand y by op; false after adding error 153 or 302.
static bool factor(real8 &x, real8 y, Operators op)
{
    real8 r;
    switch (op) {
    case O_TIMES:
        r = x * y;
        break;
    case O_PLUS:
        r = x + y;
        break;
    case O_MINUS:
        r = x - y;
        break;
    case O_OVER:
    case O_DIV:
    case O_MOD:
        if (y == 0.0) {
            HXeerror->add(EE_DIVIDE_ZERO, 0, 0);
            errno = 0;
            return false;
        }
        r = x / y;
        // O_DIV drops the fraction toward zero, so -7 div 2 is -3, and fmod gives the matching
        // remainder, -1. A quotient that is not finite is kept for the range test below.
        if (op == O_DIV)
            r = r < 0.0 ? ceil(r) : floor(r);
        else if (op == O_MOD && std::isfinite(r))
            r = fmod(x, y);
        break;
    default:
        assert(false);
        return false;
    }
    if (r == HUGE_VAL || errno != 0) {
        HXeerror->add(EE_ARRAYOP_RANGE, 0, 0);
        errno = 0;
        return false;
    }
    // x is written only on success; a failed step leaves the caller's number alone.
    x = r;
    return true;
}

bool HXVariable::factorarray(HXExecPoint &ep, Operators op)
{
    // factor takes any nonzero errno for a range error, so a value left over from earlier work
    // must be cleared first.
    errno = 0;
    HXVariable *other = ep.getformat() == VF_ARRAY ? ep.getarray() : nullptr;
    uint4 steps = other != nullptr ? other->nfilled : nfilled;
    // A failure leaves every element as it was: changes are undone from this log.
    Factorundo *undo = new Factorundo[steps == 0 ? 1 : steps];
    uint4 done = 0;
    bool ok = true;
    if (other != nullptr) {
        // Elements are matched by key from the operand's side. {a: 1, b: 2} plus {a: 10} gives {a:
        // 11, b: 2}, while a key missing from this array fails the whole operation.
        for (uint4 i = 0; ok && other->table != nullptr && i < other->tablesize; i++) {
            for (_HXHashentry *o = other->table[i]; o != nullptr; o = o->next) {
                _HXHashentry *e = lookuphash(HXString(o->getkey(), o->keylength), false,
                                             false);
                if (e == nullptr) {
                    ok = false;
                    break;
                }
                undo[done] = {e, e->number, e->format};
                if (!hashtoreal(e) || !hashtoreal(o) || !factor(e->number, o->number, op)) {
                    // This element is not yet counted in done, so the rollback below would pass it
                    // by; it is restored here.
                    e->format = undo[done].format;
                    e->number = undo[done].number;
                    ok = false;
                    break;
                }
                e->format = VF_NUMBER;
                done++;
            }
        }
    } else {
        real8 operand = ep.getnvalue();
        for (uint4 i = 0; ok && table != nullptr && i < tablesize; i++) {
            for (_HXHashentry *e = table[i]; e != nullptr; e = e->next) {
                undo[done] = {e, e->number, e->format};
                if (!hashtoreal(e) || !factor(e->number, operand, op)) {
                    e->format = undo[done].format;
                    e->number = undo[done].number;
                    ok = false;
                    break;
                }
                e->format = VF_NUMBER;
                done++;
            }
        }
    }
    if (!ok) {
        while (done > 0) {
            done--;
            undo[done].entry->number = undo[done].number;
            undo[done].entry->format = undo[done].format;
        }
    }
    delete[] undo;
    return ok;
}

bool HXVariable::unionarray(HXVariable &other)
{
    if (other.table == nullptr || &other == this)
        return true;
    // With no table here there is nothing to merge with, so the other's table is copied whole.
    if (table == nullptr) {
        copytable(other);
        value.format = VF_ARRAY;
        return true;
    }
    for (uint4 i = 0; i < other.tablesize; i++) {
        for (const _HXHashentry *o = other.table[i]; o != nullptr; o = o->next) {
            HXString k(o->getkey(), o->keylength);
            // An element already here wins: {a: 1} with {a: 9, b: 2} gives {a: 1, b: 2}.
            if (lookuphash(k, false, false) == nullptr
                && !copyvalue(lookuphash(k, false, true), o))
                return false;       // the element stays, empty
        }
    }
    return true;
}

// Only keys are compared; the elements that remain keep this array's values.
void HXVariable::intersectarray(HXVariable &other)
{
    if (table == nullptr || &other == this)
        return;
    if (other.table == nullptr) {
        clear(true);
        return;
    }
    for (uint4 i = 0; i < tablesize; i++) {
        _HXHashentry *e = table[i];
        while (e != nullptr) {
            // The successor is read before e may be freed.
            _HXHashentry *n = e->next;
            if (other.lookuphash(HXString(e->getkey(), e->keylength), false, false)
                == nullptr) {
                unlink(e, i);
                freeentry(e);
            }
            e = n;
        }
    }
    delete[] extents;
    extents = nullptr;
    dimensions = nfilled != 0 ? 1 : 2;
}

void HXVariable::splitsets()
{
    if (table == nullptr)
        return;
    bool removed = false;
    for (uint4 i = 0; i < tablesize; i++) {
        _HXHashentry *e = table[i];
        while (e != nullptr) {
            _HXHashentry *n = e->next;
            const char *k = e->getkey();
            // The searches are bounded by keylength. For "color[red]" the bracket is at 5, leaving
            // 4 bytes to search; the set is "color" and the element "red".
            const char *open = (const char *)memchr(k, '[', e->keylength);
            const char *close = open == nullptr ? nullptr
                : (const char *)memchr(open + 1, ']', e->keylength - (open + 1 - k));
            if (close != nullptr) {
                HXString setname(k, (uint4)(open - k));
                HXString inner(open + 1, (uint4)(close - open - 1));
                // Sets are looked for among the variables linked after this one, and a new one is
                // put directly behind it, so later keys of the same set find it.
                HXVariable *set = next;
                while (set != nullptr && !(set->name == setname))
                    set = set->next;
                if (set == nullptr) {
                    set = new HXVariable(HXString());
                    // setname points into the element's key, which is freed below, so the set
                    // needs its own copy of the name.
                    set->setname(setname.clone());
                    set->next = next;
                    next = set;
                }
                // Straight into the element: a set's name is no environment variable,
                // whatever a file says.
                if (set->table == nullptr) {
                    // A set without a table drops any plain value it had; one that has a table
                    // keeps its elements and gains this one.
                    set->clear(true);
                    set->presethash(8);
                }
                set->value.format = VF_ARRAY;
                _HXHashentry *d = set->lookuphash(inner, false, true);
                copyentrytext(*d, e->format == VF_UNDEFINED ? "" : e->string.getstring(),
                              e->format == VF_UNDEFINED ? 0 : e->string.getlength());
                d->format = VF_STRING;
                // The element goes only after its key and text have been copied into the set.
                unlink(e, i);
                freeentry(e);
                removed = true;
            }
            e = n;
        }
    }
    if (removed) {
        delete[] extents;
        extents = nullptr;
        dimensions = 1;
    }
}
