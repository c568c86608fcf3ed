// Non-owning text views.
//
// An HXString points at bytes that someone else keeps alive; the bytes need not end in NUL
// and may hold NUL bytes. Equality ignores case through the A to Z mapping only, as every
// name comparison of the engine does.
#ifndef HX_STRING_H
#define HX_STRING_H

#include <cstring>

#include "system/HXDefs.h"

class HXString {
    const char *sptr;
    uint4 length;

    // The bytes equal ignoring case; the lengths are equal.
    bool equalbytes(const HXString &other) const;

public:
    HXString() : sptr(nullptr), length(0) {}
    HXString(const char *s) : sptr(s), length(s ? (uint4)strlen(s) : 0) {}
    HXString(const char *s, uint4 l) : sptr(s), length(l) {}
    // Member by member: a view is mostly copied just after set() stored its two fields,
    // and one wide load across both would wait for those stores.
    HXString(const HXString &o) : sptr(o.sptr), length(o.length) {}
    HXString &operator=(const HXString &o) {
        sptr = o.sptr;
        length = o.length;
        return *this;
    }

    void set(const char *s, uint4 l) { sptr = s; length = l; }
    void setlength(uint4 l) { length = l; }
    const char *getstring() const { return sptr; }
    uint4 getlength() const { return length; }

    HXString &operator=(const char *s) {
        sptr = s;
        length = s ? (uint4)strlen(s) : 0;
        return *this;
    }

    // Inline for the common answers (other lengths, the same bytes): names are compared
    // on every message a handler list is searched for.
    bool operator==(const HXString &other) const {
        if (length != other.length)
            return false;
        return sptr == other.sptr || length == 0 || equalbytes(other);
    }
    bool operator!=(const HXString &other) const { return !(*this == other); }

    // A new NUL-terminated heap copy, owned by the caller (delete[]).
    char *clone() const;
};

#endif
