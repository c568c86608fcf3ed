// Locale-aware text comparison for the international sort.
//
// Uses the process's collation locale (LC_COLLATE); under the C locale it is byte order.
#ifndef HXS_TEXT_H
#define HXS_TEXT_H

#include "foundation/HXDefs.h"

// Compares the counted texts a and b (which need not end in NUL) by the collation
// locale: negative, 0 or positive as a sorts before, with or after b.
int HXS_international_compare(const char *a, uint4 alength, const char *b, uint4 blength);

#endif
