// Text access over a field's ring of paragraphs: reading and replacing ranges, reading and
// setting text attributes of ranges, and htmlText of ranges.
//
// A field's text is addressed by 0-based character offsets over its paragraphs in order,
// each paragraph counting its characters plus one for the line break after it. Offsets
// past the end address the end of the last paragraph. These operations know nothing of
// layout, focus or drawing: the field (HXField) wraps them with those.
#ifndef HX_FIELDTEXT_H
#define HX_FIELDTEXT_H

#include "system/HXDefs.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"

class HXExecPoint;
class HXParagraph;
class HXTextHost;

// The text joined by line feeds (none after the last paragraph). False, after adding the
// execution error, when memory cannot hold it.
[[nodiscard]] bool HXF_gettext(HXParagraph *list, HXExecPoint &ep);
// Characters plus one per paragraph.
uint4 HXF_textsize(HXParagraph *list);
// The paragraph holding offset si; si and ei become relative to it (si clamped to its end).
HXParagraph *HXF_indextoparagraph(HXParagraph *list, int4 &si, int4 &ei);
// The offset of a paragraph's first character.
uint4 HXF_paragraphstart(HXParagraph *list, HXParagraph *pg);
// The 1-based number of a paragraph.
uint4 HXF_paragraphnumber(HXParagraph *list, HXParagraph *pg);

// Replaces [si, ei) by s (which may hold line feeds); a paragraph removed from the ring is
// reported to gone before it is deleted, so the caller can drop references to it. Answers
// the offset where s ends, after the line breaks that the length limit made in it.
int4 HXF_replacetext(HXParagraph *&list, int4 si, int4 ei, const HXString &s,
                     void (*gone)(HXParagraph *, void *) = nullptr, void *context = nullptr);

// The attribute of a range. True when some paragraph of the range has attributes: ep then
// holds the value or "mixed"; false leaves ep empty. A property that is no text attribute
// adds EE_FIELD_BADTEXTATTS and gives ES_ERROR through status.
bool HXF_gettextatts(HXTextHost *host, HXParagraph *list, Properties which, int4 si,
                     int4 ei, HXExecPoint &ep, Exec_stat &status);
// Sets an attribute on a range after checking the value (the parsers' errors; 200 for a
// property that is no text attribute, 203 a bad shift, 351 a bad visited flag). reflow
// tells whether line breaks may have moved.
Exec_stat HXF_settextatts(HXTextHost *host, HXParagraph *list, Properties which,
                          const HXString &value, int4 si, int4 ei, bool &reflow);
// The htmlText of a range: the paragraphs holding si and ei are split there for the
// writer and joined again afterwards.
void HXF_gethtmlrange(HXTextHost *host, HXParagraph *list, int4 si, int4 ei, HXExecPoint &ep);
// Puts the paragraphs of an htmlText in at offset si, joined with the text on both sides.
// title receives the text of a "title" element (new[]) or none.
void HXF_inserthtml(HXTextHost *host, HXParagraph *&list, int4 si, const HXString &html,
                    char *&title);

#endif
