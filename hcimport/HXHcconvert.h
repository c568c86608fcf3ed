// The text, font and style conversions the whole importer shares.
//
// HyperCard text is Mac Roman with CR line ends; scripts use a few Mac Roman characters as
// operators. The engine's text keeps LF line ends and spells those operators in ASCII, so
// the converted text can be longer than the original: positions into the original (the
// style runs of field text) go through convert_position.
#ifndef HX_HCCONVERT_H
#define HX_HCCONVERT_H

#include "system/HXDefs.h"

// HyperCard text of length bytes as engine text: a new[] string, or none for empty text.
// CR becomes LF, 0xC2 "\", 0xAD "<>", 0xB2 "<=", 0xB3 ">="; every other byte stays.
char *convert_string(const char *text, uint4 length);
// Where position (a count of bytes of text) lies in the converted text.
uint4 convert_position(const char *text, uint4 length, uint4 position);
// One of the engine's three font names for a HyperCard font name (a static string).
const char *convert_font(const char *name);
// The engine's text-style word for a HyperCard text style (0xFFFF: none, plain).
uint2 convert_style(uint2 style);

// HyperCard text-style bits.
#define HC_STYLE_BOLD 0x100
#define HC_STYLE_ITALIC 0x200
#define HC_STYLE_UNDERLINE 0x400
#define HC_STYLE_OUTLINE 0x800
#define HC_STYLE_GROUP 0x8000
// The engine's plain text-style word.
#define HC_PLAIN_STYLE 0x55

#endif
