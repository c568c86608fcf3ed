// The regular-expression layer (HXR_): compiled patterns over the PCRE2 POSIX interface.
//
// Subjects are counted byte strings that may hold NUL bytes, so every match passes its
// length to the library (REG_STARTEND) and never lets it measure the subject. Letter case
// is folded by the library (REG_ICASE), not by lowering the pattern: lowering would turn
// escapes such as "\D" into other escapes ("\d"). The library's header stays inside the
// layer: its names clash with the C library's <regex.h>, which other code may include.
#ifndef HX_REGEX_H
#define HX_REGEX_H

#include "system/HXDefs.h"

// Match slots: 0 the whole match, 1 to 49 the parenthesised groups.
#define HXR_NMATCH 50

// One slot: the byte offsets [rm_so, rm_eo) in the subject; both -1 when the group did
// not take part.
struct HXRmatch {
    int4 rm_so;
    int4 rm_eo;
};

// A compiled pattern with the positions of its last successful match. The compiled
// expression itself lives behind it, inside the layer.
struct _regexp {
    HXRmatch matchinfo[HXR_NMATCH];
    Boolean casesensitive;      // what it was compiled for: a cache keys on it too
};

// Compiles pattern (NUL-terminated; letter case ignored unless casesensitive). None on
// failure, with the library's message in the error text.
_regexp *HXR_compile(const char *pattern, Boolean casesensitive);
// What a match found. HXR_FAILED is a match the library gave up on (its backtracking or
// memory limit, a subject too long): it is no answer at all, not "no match".
enum HXR_result {
    HXR_NOMATCH,
    HXR_MATCH,
    HXR_FAILED
};

// Matches over exactly length bytes of subject. HXR_MATCH fills the slots; HXR_NOMATCH
// leaves the error text alone; HXR_FAILED puts the library's message in the error text.
// The slots keep the last match unless there is a new one. With slots below HXR_NMATCH
// only that many are filled: a caller that needs the whole match only asks for 1, which
// saves the library filling the rest on every call.
[[nodiscard]] HXR_result HXR_exec(_regexp *re, const char *subject, uint4 length,
                                  uint4 slots = HXR_NMATCH);
// The text of the last failure: one static buffer of 100 bytes.
const char *HXR_geterror();
// Frees a compiled pattern; none is allowed.
void HXR_free(_regexp *re);

#endif
