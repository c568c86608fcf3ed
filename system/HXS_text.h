// Locale-aware text comparison and lower-casing for the international sort.
//
// Comparison uses the process's collation locale (LC_COLLATE); under the C locale it is
// byte order. Lower-casing knows the script of the text, Mac Roman: its accented capitals
// become their small letters too.
#ifndef HXS_TEXT_H
#define HXS_TEXT_H

#include "system/HXDefs.h"

// Compares the counted texts a and b (which need not end in NUL) by the collation
// locale: negative, 0 or positive as a sorts before, with or after b.
int HXS_international_compare(const char *a, uint4 alength, const char *b, uint4 blength);

// Lowers the length bytes of text in place: A to Z and the Mac Roman accented capitals.
void HXS_lowercasetext(char *text, uint4 length);

#endif
