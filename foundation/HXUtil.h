// Text and number utilities: the HXU_ family and the small plain helpers.
//
// These decide what scripts see: which texts count as numbers and Booleans, how a number
// prints, how offsets and chunk numbers are found and in which order equal keys sort
// (stably). The readers are the interpreter's inner loop: they allocate nothing for
// ordinary inputs. White space here is the C locale's, whatever the process locale.
#ifndef HX_UTIL_H
#define HX_UTIL_H

#include <cassert>
#include <cstring>

#include "system/HXDefs.h"
#include "foundation/HXString.h"
#include "foundation/HXGlobals.h"

class HXExecPoint;

// Sort words; the sort uses 7-12.
enum Sort_type {
    ST_UNDEFINED,
    ST_OF,
    ST_BY,
    ST_LINES,
    ST_ITEMS,
    ST_MARKED,
    ST_CARDS,
    ST_TEXT,
    ST_NUMERIC,
    ST_INTERNATIONAL,
    ST_DATETIME,
    ST_ASCENDING,
    ST_DESCENDING
};

// One element of a sort: svalue is the key for text and international, nvalue for the
// others; data is the caller's item.
struct HXSortnode {
    char *svalue;
    real8 nvalue;
    void *data;
};
// The numeric key of an element that has no number (numeric and dateTime sorts): the most
// negative double, before every number.
constexpr real8 HX_SORT_NOT_A_NUMBER = -1.7976931348623157e308;

// Numbers from text. Each succeeds only when the whole text, apart from white space, was
// read; 16-bit results keep the low 16 bits of the 32-bit value read.

// The integer reader. Advances sptr and l past what it read; done says whether a number
// was read. delim (when not NUL) ends the number and is consumed; reals lets a fraction be
// skipped (else only zeros after the point); octals reads a leading 0 as base 8.
// Values beyond 32 bits wrap.
int4 HXU_strtol(const char *&sptr, uint4 &l, char delim, Boolean &done,
                Boolean reals = false, Boolean octals = false);
bool HXU_stor8(const HXString &s, real8 &d, Boolean convertoctals = false);
bool HXU_stoi2(const HXString &s, int2 &d);        // 3.7 -> 3
bool HXU_stoui2(const HXString &s, uint2 &d);
bool HXU_stoi4(const HXString &s, int4 &d);        // 3.7 fails, 3.0 -> 3
// 0 to 4294967295 only: a negative number, or one past 32 bits, is not one.
bool HXU_stoui4(const HXString &s, uint4 &d);
bool HXU_stoi2x2(const HXString &s, int2 &d1, int2 &d2);                     // "a,b"
bool HXU_stoi2x4(const HXString &s, int2 &d1, int2 &d2, int2 &d3, int2 &d4); // "a,b,c,d"
bool HXU_stob(const HXString &s, Boolean &b);      // "true" or "false", any case

// Numbers to text.

// Prints n into the caller's text buffer d (HXU_grow's malloc family, s bytes), which is
// replaced by a larger one when missing, smaller than 384 bytes or too small for the text
// (s updated). Returns the text's length; the text is NUL-terminated. When memory runs
// out, d and s stay as they were and the length is 0 (the error is in the list).
uint4 HXU_r8tos(char *&d, uint4 &s, real8 n, uint2 fw, uint2 trailing, uint2 force);
// Removes trailing zeros of a NUL-terminated number text in place, keeping force digits
// after the point; returns the new length.
uint4 HXU_strip(char *sptr, uint2 trailing, uint2 force);
// The number format as a pattern ("0.00##") into ep (false, after adding the execution
// error, when memory cannot hold it), and back.
[[nodiscard]] bool HXU_getnumberformat(HXExecPoint &ep, uint2 fw, uint2 trailing, uint2 force);
void HXU_setnumberformat(const HXString &s, uint2 &fw, uint2 &trailing, uint2 &force);
const HXString &HXU_btos(Boolean b);    // the shared "true" or "false"
const char *HXU_ktos(Boolean b);        // "down" or "up"
// An 80-bit big-endian IEEE extended number (10 bytes) to a double.
real8 HXU_stoIEEE(const char *bytes);
real8 HXU_i4tor8(int4 i);   // i / 65535.0
int4 HXU_r8toi4(real8 d);   // d * 65535.0, truncated (saturating)

// Text.

// Compares exactly n bytes, ignoring case through the A to Z mapping; the difference of
// the first differing lowered bytes as unsigned values, or 0.
int HXU_strncasecmp(const char *a, const char *b, size_t n);
// Byte-wise case mapping of s into d (which may be s's own bytes).
void HXU_lower(char *d, const HXString &s);
void HXU_upper(char *d, const HXString &s);
// The first occurrence of part in whole; false when either is empty or part is longer.
bool HXU_offset(const HXString &part, const HXString &whole, uint4 &offset,
                Boolean casesensitive = false);
// Sets ep's number to the 1-based line (chunktype 57), word (59) or item (any other) of
// whole that holds ep's text, or 0.
void HXU_chunk_offset(HXExecPoint &ep, const HXString &whole, Boolean wholematches,
                      int chunktype);
// Append to an owned heap C string (new[]; none counts as empty): unless first a ","
// or a line feed, then the item (none appends only the separator).
void HXU_additem(char *&d, const char *item, Boolean first);
void HXU_addline(char *&d, const char *line, Boolean first);
// Splits s into views of its lines (a final line feed adds no empty line), freeing the
// previous array of views (delete[]). None gives no array and count 0.
void HXU_break_string(const char *s, HXString *&views, uint4 &count);
// The bytes c among the first n of s.
uint4 HXU_countbytes(const char *s, uint4 n, char c);
// Finds c in the first l bytes: moves sptr to it and sets l to the bytes left from it.
bool HXU_strchr(const char *&sptr, uint4 &l, char c);
// "true" sets bit in flags, "false" clears it; false for any other text.
bool HXU_matchflags(const HXString &s, uint4 &flags, uint4 bit, Boolean &changed);
// Whether test (a name, or a kind word followed by a quoted name) designates an object of
// kind (a Chunk_term) named name.
bool HXU_matchname(const HXString &test, int kind, const char *name);
// C-locale punctuation except the apostrophe.
bool HXU_ispunct(char c);

// Memory.

// The longest value a script can hold is HX_MAX_VALUE (system/HXSysState.h). Every
// growth of text checks against it through HXU_grow, so a sum of lengths never wraps and a
// script that goes past it gets an execution error it can catch, with its variables as
// they were. A buffer's size may pass it by the slack of a growth rule, never a value's
// length.
// The limit in force: HX_MAX_VALUE, or (only in a build with HX_TEST_HOOKS) the smaller
// number in $HXTEST_MAXVALUE, read once, so tests reach the limit in little memory.
uint4 HXU_maxvalue();
#ifdef HX_TEST_HOOKS
void HXU_setmaxvalue(uint4 n);      // unit tests: the limit until the next call
#endif

// Text buffers of values (execution points, variables and their elements, and what
// HXU_r8tos gives them) come from malloc, so that a large one can grow where it lies.
// Makes b (size bytes, of which the first keep stay) hold at least need bytes. want is the
// size the caller's growth rule asks for (at least need; more than a uint4 can hold is cut
// down). With keep 0 a new buffer replaces b and the old bytes go. Returns false, with
// execution error EE_VALUE_TOOLONG added and b, its size and its bytes as they were, when
// need passes the limit or memory runs out.
bool HXU_grow(char *&b, uint4 &size, uint64_t need, uint64_t want, uint4 keep);
// Whether a value of length n may exist; adds EE_VALUE_TOOLONG when not.
bool HXU_checklength(uint64_t n);
void HXU_freetext(char *b);         // free; none is allowed

// Regrows *data (new[]) from ocount to ncount elements of esize bytes, keeping
// min(ocount, ncount) of them. Callers grow arrays one element at a time.
void HXU_realloc(char **data, uint4 ocount, uint4 ncount, uint4 esize);
// memmove that accepts a null pointer with a zero count.
inline void HXU_copybytes(char *d, const char *s, uint4 n)
{
    if (n != 0)
        memmove(d, s, n);
}

// n rounded up to the next multiple of 16 above it: the size of a text buffer with room
// for its NUL.
inline uint64_t HXU_roundsize16(uint64_t n)
{
    return (n + 16) & ~(uint64_t)15;
}

// The value of a hexadecimal digit of either case; -1 for any other byte.
inline int HXU_hexvalue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The room a new[] array of count elements grown by HXU_growarray has: count rounded up
// to a power of two. Such an array is allocated with at least this room and its count may
// drop, never its room, so a count alone tells when the array is full.
inline uint4 HXU_arrayroom(uint4 count)
{
    assert(count <= 0x80000000u);
    uint4 room = 1;
    while (room < count)
        room <<= 1;
    return count == 0 ? 0 : room;
}

// Makes room for one more element after count, keeping them: doubling when the array is
// full, so that adding n elements one by one copies fewer than 2n.
template <class T> void HXU_growarray(T *&array, uint4 count)
{
    if (count < HXU_arrayroom(count))
        return;
    T *grown = new T[count == 0 ? 1 : 2 * count];
    for (uint4 i = 0; i < count; i++)
        grown[i] = array[i];
    delete[] array;
    array = grown;
}
char *strclone(const char *s);   // new[] copy; none for none
char *empty();                   // a new[] empty string

// Sorting: a stable merge sort; direction ST_DESCENDING reverses the order, form
// ST_TEXT and ST_INTERNATIONAL sort by svalue, others by nvalue.
void HXU_sort(HXSortnode *nodes, uint4 count, Sort_type direction, Sort_type form);

// Small plain helpers.

bool strequal(const char *a, const char *b);               // case-sensitive
bool strnequal(const char *a, const char *b, size_t n);    // stops at NUL

// Byte swapping between stack-file (big-endian) order and the host's: only when HXswapped.
inline uint2 swap_uint2(uint2 *dest)
{
    if (HXswapped)
        *dest = (uint2)((*dest >> 8) | (*dest << 8));
    return *dest;
}
inline int2 swap_int2(int2 *dest)
{
    uint2 v = (uint2)*dest;
    swap_uint2(&v);
    *dest = (int2)v;
    return *dest;
}
inline uint4 swap_uint4(uint4 *dest)
{
    if (HXswapped) {
        uint4 v = *dest;
        *dest = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    }
    return *dest;
}
inline int4 swap_int4(int4 *dest)
{
    uint4 v = (uint4)*dest;
    swap_uint4(&v);
    *dest = (int4)v;
    return *dest;
}
// Big-endian values at any byte address.
inline uint2 get_uint2(const char *bytes)
{
    uint2 v;
    memcpy(&v, bytes, sizeof v);
    return swap_uint2(&v);
}
inline uint4 get_uint4(const char *bytes)
{
    uint4 v;
    memcpy(&v, bytes, sizeof v);
    return swap_uint4(&v);
}

inline bool HXU_isspace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline void skip_spaces(const char *&sptr, uint4 &l)
{
    while (l > 0 && HXU_isspace(*sptr)) {
        sptr++;
        l--;
    }
}
inline void skip_char(const char *&sptr, uint4 &l)
{
    if (l > 0) {
        sptr++;
        l--;
    }
}
// Copies a length-prefixed string: the length byte and that many bytes.
unsigned char *pStrcpy(unsigned char *d, const unsigned char *s);

inline int4 HXU_max(int4 a, int4 b) { return a > b ? a : b; }
inline int4 HXU_min(int4 a, int4 b) { return a < b ? a : b; }
inline int4 HXU_abs(int4 a) { return a < 0 ? (int4)(0u - (uint4)a) : a; }

// Base64 digits.
char lav(uint1 v);       // 0-63 to "A".."Z" "a".."z" "0".."9" "+" "/"; larger "?"
uint1 val(char c);       // the inverse; other bytes give 0
bool isvalid(char c);    // one of the 64 digits

#endif
