// Variables and their arrays.
//
// A variable holds text, a number, both, or an array of elements. The text and the number
// may both be valid only while they agree: storing either one invalidates the other unless
// the store provides both. Elements live in a power-of-two bucket table whose order is the
// order scripts see in "the keys"; insertion is at the head of a bucket, so the hash
// function, the bucket count and the growth rule are all part of what scripts see.
#ifndef HX_VARIABLE_H
#define HX_VARIABLE_H

#include <cassert>
#include <cstring>

#include "system/HXDefs.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXString.h"
#include "script/HXChunkCache.h"
#include "script/HXDebug.h"
#include "script/HXEnums.h"   // Operators

class HXExecPoint;
class IO_header;

// One value with its key. An entry is one allocation: the fixed part followed by the key
// bytes and a NUL (newentry/freeentry); the embedded value of a variable has no key.
struct _HXHashentry {
    _HXHashentry *next;     // same bucket chain
    uint1 format;           // Value_format 0-3 (a variable's own value may be 4)
    HXString string;        // the text, normally a view into buffer
    char *buffer;           // owned (HXU_grow) or none
    uint4 size;             // bytes of buffer
    real8 number;
    uint4 hash;             // of the key
    uint4 keylength;        // key bytes, without the NUL

    char *getkey() { return reinterpret_cast<char *>(this + 1); }
    const char *getkey() const { return reinterpret_cast<const char *>(this + 1); }
};

// The numeric shape of one key position.
struct HXExtent {
    uint2 minimum;
    uint2 maximum;
};

class HXVariable {
    HXString name;
    char *ownedname;        // new[]; none when name views a script's text
    HXVariable *next;
    _HXHashentry value;
    _HXHashentry **table;   // buckets, or none
    uint4 tablesize;        // a power of two
    uint4 nfilled;          // elements
    uint4 keysize;          // sum of key length + 1: the size of the keys one per line
    uint1 dimensions;       // with extents: their count; else 2 fresh, 1 unknown, 0 none
    uint1 special;          // Variable_special of the name, decided when it is named
    HXExtent *extents;      // new[] of dimensions, or none
    // Chunk positions in the value's own text, made when a chunk of it is first read:
    // most variables (a call's parameters, loop counters) never have one. Every change to
    // the value resets it (set, sets, copysvalue, setnvalue, clear, freetable) or, for an
    // edit in place, keeps what lies before the edit (replacetext).
    HXChunkCache *cache = nullptr;
    void resetcache() {
        if (cache != nullptr)
            cache->reset();
    }
    HXChunkCache *getcache();
    // A gap in the text's buffer at gapat, gapsize bytes long, left by the last edit in
    // place (replacetext), so that the next edit further on moves only the text between
    // the two and not the rest of the text. The text is the buffer's [0, gapat) followed
    // by what lies after the gap; value.string keeps its start and length. Every read of
    // the text as a whole closes the gap first (closegap), every other change of the value
    // drops it; only chunk reads and edits that lie after it see past it (textafter).
    mutable uint4 gapat = 0;
    mutable uint4 gapsize = 0;
    void closegap() const;
    // Neither an array, a gap nor chunk positions: a value alone, which clear and recycle
    // change in place.
    bool isplain() const {
        // One test of all of them: a call recycles every variable it bound.
        return ((uintptr_t)table | (uintptr_t)extents | (uintptr_t)cache | gapsize
                | (uint4)(dimensions ^ 2)) == 0;
    }
    // The most text buffer a recycled variable keeps: most texts of a call are short.
    static constexpr uint4 KEEP_BUFFER = 1024;
    void recycleall();
    void clearview();

    // What storing into the variable does besides storing.
    enum Variable_special {
        VS_NONE,
        VS_ENVIRONMENT,     // "$NAME": mirrors the environment variable NAME
        VS_MESSAGE          // "msg": shows the value in the message box
    };
    void classify();

public:
    // The name is a view, not copied: it must outlive the variable (or use setname).
    explicit HXVariable(const HXString &n);
    // Copies the name (into its own buffer when the source owns one) and the value: an
    // array with the whole table. Arithmetic on arrays works on such copies.
    HXVariable(const HXVariable &v);
    HXVariable &operator=(const HXVariable &) = delete;
    ~HXVariable();
    // Every call makes and frees its parameters and locals: a short list of freed
    // variables is reused before the heap is asked (not under the address sanitizer, which
    // must see each use after free).
    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size);

    // Identity.
    const HXString &getname() const { return name; }
    // Hands the variable a NUL-terminated name buffer (new[]) to own.
    void setname(char *newname);
    HXVariable *getnext() const { return next; }
    void setnext(HXVariable *n) { next = n; }
    bool isclear() const { return value.format == 0; }
    bool isarray() const { return value.format == 4; }
    bool isempty() const {
        return value.format == 0 || (value.format == 1 && value.string.getlength() == 0);
    }
    bool isfree() const { return value.buffer == nullptr; }
    uint4 getfilled() const { return nfilled; }
    uint1 getformat() const { return value.format; }

    // Values.

    // Gives ep the value, or with element the element keyed by ep's text (found with ep's
    // caseSensitive). Undefined values and missing elements give "" with number 0.
    // Texts and arrays are handed out as views: they live until the variable changes.
    void eval(HXExecPoint &ep, Boolean element);
    // The common case of eval, inline: a number, or a text with or without its number,
    // as the variable's own value. False for the other formats, which eval handles.
    bool evalvalue(HXExecPoint &ep) const {
        // A number alone needs no text, nor the gap in it closed.
        switch (value.format) {
        case 1:
            if (gapsize != 0)
                closegap();
            ep.setsvalue(value.string);
            return true;
        case 2:
            ep.setnvalue(value.number);
            return true;
        case 3:
            if (gapsize != 0)
                closegap();
            ep.setboth(value.string, value.number);
            return true;
        default:
            return false;
        }
    }
    // The number, when the value has one (a number, or a text with its number).
    bool readynumber(real8 &n) const {
        if (value.format != VF_NUMBER && value.format != VF_BOTH)
            return false;
        n = value.number;
        return true;
    }
    // Stores ep's value into the variable or into the element of key. Returns false with
    // execution error 617 when an array would go into an element, or EE_VALUE_TOOLONG when
    // the text cannot grow; the value is then as it was.
    [[nodiscard]] bool set(HXExecPoint &ep, const HXString &key, Boolean element, Boolean notify,
             Boolean append) {
        // The commonest store, a number into a plain variable, inline: the text buffer is
        // kept for later texts, as store keeps it.
        if (ep.getformat() == VF_NUMBER && !element && !append && table == nullptr
            && special == VS_NONE && !(notify && HXtrace)) {
            resetcache();
            gapsize = 0;
            value.number = ep.getnvalue();
            value.format = VF_NUMBER;
            return true;
        }
        return store(ep, key, element, notify, append);
    }
    // set of ep's value into the whole variable, with notify, for put: a text that fits the
    // buffer is copied where store would copy it.
    [[nodiscard]] bool put(HXExecPoint &ep) {
        Value_format f = ep.getformat();
        if ((f == VF_STRING || f == VF_BOTH) && value.buffer != nullptr && table == nullptr
            && special == VS_NONE && !HXtrace && ep.getsvalue().getlength() <= value.size) {
            const HXString &s = ep.getsvalue();
            if (!HXU_checklength(s.getlength()))
                return false;
            resetcache();
            gapsize = 0;
            HXU_copybytes(value.buffer, s.getstring(), s.getlength());
            value.string.set(value.buffer, s.getlength());
            if (f == VF_BOTH)
                value.number = ep.getnvalue();
            value.format = f;
            return true;
        }
        return set(ep, HXString(), false, true, false);
    }
    // set's way for a copy of s into the whole variable, its buffer reused: false, with the
    // variable untouched, where set takes its general way.
    bool copytext(const HXString &s) {
        uint4 l = s.getlength();
        if (table != nullptr || special != VS_NONE || HXtrace || l == 0)
            return false;
        if (value.buffer == nullptr || l > value.size)
            return copysvalue(s);
        resetcache();
        gapsize = 0;
        memcpy(value.buffer, s.getstring(), l);
        value.string.set(value.buffer, l);
        value.format = VF_STRING;
        return true;
    }
    // set's way for a text in ep's own buffer (a file read whole): the variable takes the
    // buffer instead of a copy, and ep is left empty with the variable's old one. False,
    // with both untouched, where set takes its general way.
    bool takebuffer(HXExecPoint &ep) {
        if (table != nullptr || special != VS_NONE || HXtrace || ep.getformat() != VF_STRING)
            return false;
        uint4 l;
        char *b = ep.ownedtext(l);
        if (b == nullptr || l == 0)
            return false;
        resetcache();
        gapsize = 0;
        uint4 s = ep.getbuffersize();
        ep.setbuffer(value.buffer, value.size);
        ep.setsvalue(HXString("", 0));
        value.buffer = b;
        value.size = s;
        value.string.set(b, l);
        value.format = VF_STRING;
        return true;
    }
    // set's short way for a number into the whole variable, with notify: false where set
    // takes its general way (the variable is then untouched).
    bool setnumber(real8 n) {
        if (table != nullptr || special != VS_NONE || HXtrace)
            return false;
        resetcache();
        gapsize = 0;
        value.number = n;
        value.format = VF_NUMBER;
        return true;
    }
    // A parameter of a call takes the actual's value. The variable is fresh (new or
    // recycled); a text that lasts as long as the call (with lasting: a literal of the
    // calling script, or the bytes a queued message carries) is viewed, not copied: any
    // change of the variable copies it first. False as for set.
    [[nodiscard]] bool bind(HXExecPoint &ep, bool lasting) {
        Value_format f = ep.getformat();
        if (f == VF_NUMBER) {
            if (bindnumber(ep.getnvalue()))
                return true;
        } else if (lasting && (f == VF_STRING || f == VF_BOTH)) {
            if (bindview(ep.getsvalue(), ep.getnvalue(), f))
                return true;
        }
        return set(ep, HXString(), false, false, false);
    }
    // bind's short ways, for a number alone and for a lasting text (with its number when
    // f is VF_BOTH); false, with the variable untouched, where bind takes the general way.
    bool bindnumber(real8 n) {
        assert(table == nullptr && gapsize == 0 && value.format == VF_UNDEFINED);
        if (special != VS_NONE)
            return false;
        value.number = n;
        value.format = VF_NUMBER;
        return true;
    }
    bool bindview(const HXString &s, real8 n, Value_format f) {
        assert(table == nullptr && gapsize == 0 && value.format == VF_UNDEFINED);
        // A view equal to the name would read as an implicit local's first value.
        uint4 l = s.getlength();
        if (special != VS_NONE || l == 0
            || (l == name.getlength() && s.getstring()[0] == name.getstring()[0]
                && memcmp(s.getstring(), name.getstring(), l) == 0))
            return false;
        value.string = s;
        value.number = n;
        value.format = f;
        return true;
    }
    // The number of a value that is a number alone (getformat() VF_NUMBER).
    real8 getnumber() const { return value.number; }
    // Undefined and fresh again, for the next call that reuses the variable: the array,
    // the chunk positions and a large text buffer go, a small buffer stays for the next
    // text.
    void recycle() {
        if (isplain() && value.size <= KEEP_BUFFER) {
            value.format = VF_UNDEFINED;
            value.string.set("", 0);
        } else
            recycleall();
    }
    // The value becomes a view of s, which must outlive it; empty s makes it undefined.
    void sets(const HXString &s);
    // False (the value as it was) when the text cannot be held.
    bool copysvalue(const HXString &s);
    void setnvalue(real8 n);
    // Undefined, without the array; with freebuffer the text buffer goes too.
    void clear(Boolean freebuffer);
    // Inline: every call clears the result.
    void clear() {
        if (isplain()) {
            value.format = VF_UNDEFINED;
            value.string.set("", 0);
        } else
            clear(0);
    }
    // Undefined when the value is still the view of its own name that an implicit local
    // starts with.
    void clearuql() {
        // A text at the start of the buffer is one a script stored.
        if (value.format == VF_STRING
            && !(value.buffer != nullptr && value.size != 0
                 && value.string.getstring() == value.buffer))
            clearview();
    }

    // Chunks of the value's text.

    // The chunk positions of the value's text when text is a view of exactly that text
    // (as eval gives it); else none.
    HXChunkCache *textcache(const HXString &text) {
        if ((value.format != 1 && value.format != 3) || text.getstring() == nullptr
            || text.getstring() != value.string.getstring()
            || text.getlength() != value.string.getlength())
            return nullptr;
        return getcache();
    }
    // Whether replacetext may put s into the text where it lies: the text is plain, at the
    // start of the variable's own buffer, s lies elsewhere and storing has no side effects.
    bool caneditinplace(const HXString &s) const;
    // Replaces bytes [start, end) of the text by s in place. A text of another length
    // leaves the gap just after s: the next edit further on moves only what lies between.
    // The value becomes plain text. False (the value as it was) when the text cannot grow.
    bool replacetext(uint4 start, uint4 end, const HXString &s);
    // For chunks of a text with a gap: whether there is one, where, and the text from
    // offset to the gap (offset before it) or to the end (offset at or after it), as a
    // view that lasts until the value changes; the positions of the text's chunks.
    bool hasgap() const { return gapsize != 0; }
    uint4 gettextlength() const { return value.string.getlength(); }
    uint4 getgapat() const { return gapat; }
    HXString textafter(uint4 offset) const;
    HXChunkCache *gapcache() { return gapsize != 0 ? getcache() : nullptr; }
    // Deletes the value or (with element) the element keyed by ep's text.
    void dofree(HXExecPoint &ep, Boolean element);
    // Makes e numeric when its text reads as a number; false otherwise.
    static bool hashtoreal(_HXHashentry *e);
    // True when the keys fill their extents completely.
    bool isnumeric();

    // The table.
    static uint4 computehash(const HXString &key);
    // The entry of key, or none; with add a missing key is added (not without a table).
    _HXHashentry *lookuphash(const HXString &key, Boolean casesensitive, Boolean add);
    // A new empty table of n buckets (a power of two), replacing any old one.
    void presethash(uint4 n);
    void resizehash();
    // Clears this variable (with its buffer) and takes v's table, counts and extents.
    void taketable(HXVariable *v);
    // A deep copy of v's table, replacing this variable's; sets no format.
    void copytable(const HXVariable &v);
    _HXHashentry **gettable() const { return table; }
    uint4 gettablesize() const { return tablesize; }
    uint4 getkeysize() const { return keysize; }

    // Keys and extents.
    // The keys and the extents into ep; false, after adding the execution error, when
    // memory cannot hold them.
    [[nodiscard]] bool getkeys(HXExecPoint &ep);
    // Fills at most n pointers with the key texts (owned here); returns how many.
    uint4 getkeys(char **list, uint4 n);
    [[nodiscard]] bool getextents(HXExecPoint &ep);
    uint2 getdimensions() const { return extents != nullptr ? dimensions : 0; }
    uint4 getextent(uint1 d) const;
    // The element walk: the next element after e (none to start); index is the walk's state.
    // With numeric and one dimension, elements come in ascending key order.
    _HXHashentry *getnextelement(uint4 &index, _HXHashentry *e, Boolean numeric);

    // The stack-file form of an array: returns the IO status of the first failing read or
    // write. An element count or value length beyond the data left ends the read with
    // IO_EOF (the elements read so far stay) and is never allocated for.
    IO_stat loadkeys(IO_header *stream);
    IO_stat savekeys(IO_header *stream);

    // Whole-array operations (script/HXArrayOps.cpp).

    // The text becomes an array cut at first, and (second not 0) at second within a piece.
    void split(char first, char second);
    // The array, sorted by key, becomes one text; false (the array as it was) when that
    // text cannot be held.
    bool combine(char first, char second, HXExecPoint &ep);
    // False unless source is a complete two-dimensional array.
    bool transpose(HXVariable &source);
    // This becomes a x b; false when the shapes do not fit.
    bool matrixmultiply(HXVariable &a, HXVariable &b);
    // Every element combined by op (times, over, div, mod, plus, minus) with ep's number,
    // or with the element of the same key of ep's array. False when a key is missing or a
    // value is not a number, or after error 153 (zero divisor) or 302 (overflow); a failure
    // leaves every element as it was.
    bool factorarray(HXExecPoint &ep, Operators op);
    // Adds the elements of other whose keys this lacks; false when a text cannot be held.
    bool unionarray(HXVariable &other);
    // Removes the elements whose keys other lacks.
    void intersectarray(HXVariable &other);
    // Moves set[key] elements into property-set variables chained after this one.
    void splitsets();

private:
    static _HXHashentry *newentry(const char *key, uint4 keylength, uint4 hash);
    static void freeentry(_HXHashentry *e);
    static void freevalue(_HXHashentry &e);
    void freetable();
    void addextent(const HXString &key);
    void computeextents();
    // Stores (or appends) ep's value into one value slot: the variable's or an element's.
    static bool setentry(_HXHashentry &target, HXExecPoint &ep, Boolean append);
    // set's general way.
    bool store(HXExecPoint &ep, const HXString &key, Boolean element, Boolean notify,
               Boolean append);
    // Copies l bytes of s into e's own buffer, reusing it when large enough.
    static bool copyentrytext(_HXHashentry &e, const char *s, uint4 l);
    void unlink(_HXHashentry *e, uint4 bucket);
};

#endif
