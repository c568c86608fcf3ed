// Text attributes: the text-style word, the alignment bits and the five text properties.
//
// Objects, runs of field text and the printer describe text by a font name, a size, a line
// height, an alignment and the 16-bit style word: weight in bits 0-3, expand in bits 4-7,
// then italic, oblique, box, threedbox, underline, strikeout and link. Plain is 0x55
// (weight "medium", expand "normal"). A nibble of 10-15 reads as "undefined".
#ifndef HX_FONTATTRIBUTES_H
#define HX_FONTATTRIBUTES_H

#include "foundation/HXDefs.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"

class HXExecPoint;

// Style word bits above the two nibbles.
#define FA_ITALIC 0x100
#define FA_OBLIQUE 0x200
#define FA_BOX 0x400
#define FA_3D_BOX 0x800
#define FA_UNDERLINE 0x1000
#define FA_STRIKEOUT 0x2000
#define FA_LINK 0x4000
#define FA_DEFAULT_STYLE 0x55

// The alignment lives in the owner's flags word.
#define F_ALIGNMENT 0x600
#define F_ALIGN_LEFT 0
#define F_ALIGN_CENTER 0x200
#define F_ALIGN_RIGHT 0x400
#define F_ALIGN_JUSTIFY 0x600

uint2 HXF_getweightint(uint2 style);
const char *HXF_getweightstring(uint2 style);
// A weight name (any case) into bits 0-3; false, style unchanged, for another name.
bool HXF_setweightstring(uint2 &style, const HXString &name);
uint2 HXF_getexpandint(uint2 style);
const char *HXF_getexpandstring(uint2 style);
bool HXF_setexpandstring(uint2 &style, const HXString &name);
// "italic", "oblique" or the empty text.
const char *HXF_getslantlongstring(uint2 style);
bool HXF_setslantlongstring(uint2 &style, const HXString &name);

// Parses the value of textAlign (into the flags' alignment bits), textFont (a new[] copy,
// the caller's), textHeight, textSize or textStyle. Only the output of that property is
// written; false after execution error 341, 345, 361 or 362 with the value as token, and
// the output may then be partly written, so callers pass copies. Other properties: true.
bool HXF_parsetextatts(Properties which, const HXString &value, uint4 &flags, char *&fontname,
                       uint2 &height, uint2 &size, uint2 &style);
// The script text of one of the five properties into ep; other properties leave ep alone.
bool HXF_unparsetextatts(Properties which, HXExecPoint &ep, uint4 flags, const char *fontname,
                         uint2 height, uint2 size, uint2 style);

#endif
