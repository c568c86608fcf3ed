// The engine's text, Mac Roman: its characters as Unicode, locale-aware comparison and
// lower-casing for the international sort.
//
// One table gives the Unicode character of every byte, for the fonts that draw it and for
// the window system's text that is typed and copied, so what a key types is what shows.
// Byte 0xDB is the euro sign, as the table has had it since the currency sign made way for
// it. Comparison uses the process's collation locale (LC_COLLATE); under the C locale it is
// byte order. Lower-casing knows Mac Roman's accented capitals too.
#ifndef HXS_TEXT_H
#define HXS_TEXT_H

#include <string>

#include "system/HXDefs.h"

// The Unicode character of a Mac Roman byte.
uint4 HXS_macromanunicode(uint1 byte);

// Mac Roman text as UTF-8, and UTF-8 as Mac Roman (a character it has not becomes missing,
// "?" for the clipboard; bytes that are no UTF-8 are taken as Latin-1).
std::string HXS_macromantoutf8(const std::string &text);
std::string HXS_utf8tomacroman(const std::string &text, const char *missing = "?");

// Compares the counted texts a and b (which need not end in NUL) by the collation
// locale: negative, 0 or positive as a sorts before, with or after b.
int HXS_international_compare(const char *a, uint4 alength, const char *b, uint4 blength);

// Lowers the length bytes of text in place: A to Z and the Mac Roman accented capitals.
void HXS_lowercasetext(char *text, uint4 length);

#endif
