// Text attributes: the packed text-style word, the alignment bits and the five text
// properties ("textAlign", "textFont", "textHeight", "textSize", "textStyle").
//
// The style word keeps the weight index in bits 0-3 and the expand index in bits 4-7; a
// nibble of 10-15 reads as index 0 ("undefined"). Plain is 0x55 (medium, normal). Box and
// threedbox exclude each other. Objects, runs of field text and the printer all share it.
#ifndef HX_TEXTATTS_H
#define HX_TEXTATTS_H

#include "system/HXDefs.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"

class HXExecPoint;

// Bits of the text-style word.
#define FA_WEIGHT 0x0F
#define FA_EXPAND 0xF0
#define FA_ITALIC 0x100
#define FA_OBLIQUE 0x200
#define FA_BOX 0x400
#define FA_3D_BOX 0x800
#define FA_UNDERLINE 0x1000
#define FA_STRIKEOUT 0x2000
#define FA_LINK 0x4000
#define FA_DEFAULT_STYLE 0x55
#define FA_WEIGHT_MEDIUM 5
#define FA_WEIGHT_BOLD 7
#define FA_EXPAND_NORMAL 5
#define FA_EXPAND_CONDENSED 3
#define FA_EXPAND_EXPANDED 7

// The alignment bits of an object's flags word.
#define F_ALIGNMENT 0x600
#define F_ALIGN_LEFT 0
#define F_ALIGN_CENTER 0x200
#define F_ALIGN_RIGHT 0x400
#define F_ALIGN_JUSTIFY 0x600

uint2 HXF_getweightint(uint2 style);
const char *HXF_getweightstring(uint2 style);
// On a name of the ten weights (any case) replaces bits 0-3 and returns true.
bool HXF_setweightstring(uint2 &style, const HXString &name);
uint2 HXF_getexpandint(uint2 style);
const char *HXF_getexpandstring(uint2 style);
bool HXF_setexpandstring(uint2 &style, const HXString &name);
// "italic", "oblique" or "".
const char *HXF_getslantlongstring(uint2 style);
bool HXF_setslantlongstring(uint2 &style, const HXString &name);

// Parses one property value into the output that belongs to it (fontname becomes a new[]
// copy the caller owns). False after adding an execution error (EE_OBJECT_BADALIGN,
// EE_OBJECT_BADSTYLE, EE_OBJECT_BADHEIGHT or EE_OBJECT_BADSIZE, the value as token); outputs may then be partly
// written, so callers pass copies. A property outside the five returns true.
bool HXF_parsetextatts(Properties which, const HXString &value, uint4 &flags,
                       char *&fontname, uint2 &height, uint2 &size, uint2 &style);
// Puts the script text of one property into ep; leaves ep alone for other properties.
bool HXF_unparsetextatts(Properties which, HXExecPoint &ep, uint4 flags,
                         const char *fontname, uint2 height, uint2 size, uint2 style);

#endif
