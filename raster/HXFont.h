// Fonts: the loaded font with its metrics (HXFontStruct) over FreeType and fontconfig, and
// text measured and drawn through the rasteriser.
//
// Font numbers name families: 0 is the system font (DejaVu Sans), and every other number is
// handed out once per installed family, so a number names the same family for the whole
// run. The engine's classic names are drawn with installed look-alikes: Helvetica with
// Liberation Sans, Times with Liberation Serif, Courier with Liberation Mono, the others
// with DejaVu. Text is Mac Roman bytes; a byte's width is measured once when the font is
// loaded, and its glyph rendered on first use.
#ifndef HX_FONT_H
#define HX_FONT_H

#include <string>

#include "system/HXDefs.h"
#include "system/HXLimits.h"

class HXPort;
struct HXFontFace;

// Face bits.
#define HX_FACE_BOLD 0x01
#define HX_FACE_ITALIC 0x02
#define HX_FACE_UNDERLINE 0x04
#define HX_FACE_OUTLINE 0x08
#define HX_FACE_SHADOW 0x10
#define HX_FACE_CONDENSE 0x20
#define HX_FACE_EXTEND 0x40

struct HXFontStruct {
    int2 fontnumber;
    int2 size;
    int2 face;
    uint4 twobyte;          // always 0: text is single-byte Mac Roman
    int4 ascent;            // layout ascent: size - 1, or size when the font's own
                            // ascent and descent exceed the size
    int4 descent;           // layout descent: size / 7 + 1
    uint1 wide;             // some byte is wider than 255 pixels
    uint1 widths[256];      // each byte's width, face included
    // The font file's own metrics at this size, in pixels.
    int4 fontascent;
    int4 fontdescent;
    int4 leading;
    HXFontFace *glyphs;     // owned: the FreeType face and the rendered glyphs
};

// The number of a family name (without regard to case): one of the classic names, or an
// installed family; 0 when the name is neither.
int2 HXS_getfnum(const char *name);
// The installed family drawn for a number ("" for none).
std::string HXS_fontfamily(int2 fnum);
// A new loaded font, or none when no font file can be opened. A size of 0 is 12.
HXFontStruct *HXS_newfont(int2 fnum, uint2 size, uint2 face);
void HXS_freefont(HXFontStruct *font);
// The installed family names, one a line, without those beginning "." or "%".
std::string HXS_fontnames();
// The width of text: the sum of the width table, or each glyph's own advance when the
// font is wide.
int4 HXS_textwidth(HXFontStruct *font, const char *text, uint2 length);
// Draws text with its base line at y from x, in the port's foreground colour and the mode
// (srcCopy and srcOr are smoothed; other modes act where the glyphs are). opaque first
// fills the text's box, from the ascent to the descent, in the background colour.
void HXS_drawtext(HXPort &port, HXFontStruct *font, int4 x, int4 y, const char *text,
                  uint2 length, uint2 mode, bool opaque);

#endif
