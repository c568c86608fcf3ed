// htmlText: the engine's small HTML subset for field text, read and written.
//
// The reader never fails: unknown tags are ignored, unmatched closing tags do nothing,
// unterminated tags drop the rest of the input and unknown entities stay as text. Names
// of tags and entities are looked at through bounded buffers. The writer escapes what it
// puts in attribute values and the reader decodes entities there, so link texts, anchor
// names, image sources and font faces round-trip.
#ifndef HX_HTMLTEXT_H
#define HX_HTMLTEXT_H

#include "system/HXDefs.h"
#include "system/HXLimits.h"
#include "foundation/HXString.h"
#include "foundation/HXUtil.h"

class HXExecPoint;
class HXParagraph;
class HXTextHost;

// A row of the tag and entity tables: a name and its id (for entities, the ISO code).
struct HTML_Tag {
    const char *name;
    uint2 id;
};

// Searches the sorted rows by halving, case-sensitively.
bool lookuptag(const HTML_Tag *table, uint2 count, const char *name, uint2 &id);

// A text that doubles its buffer as it grows, for the writer.
class HXHtmlOut {
    char *buffer;           // HXU_grow's kind, so that an execution point can take it
    uint4 size;
    uint4 length;
    bool failed;            // a growth failed: appends do nothing

public:
    HXHtmlOut() : buffer(nullptr), size(0), length(0), failed(false) {}
    HXHtmlOut(const HXHtmlOut &) = delete;
    HXHtmlOut &operator=(const HXHtmlOut &) = delete;
    ~HXHtmlOut() { HXU_freetext(buffer); }
    void reserve(uint4 n);
    void append(const char *s, uint4 n);
    void append(const char *s);
    // Appends an attribute: a blank, name="value" with &, ", < and > escaped.
    void appendparam(const char *name, const char *value);
    // The character at an index, NUL past the end.
    char charat(uint4 at) const;
    // Replaces the character at an index with a text.
    void replacechar(uint4 at, const char *s);
    uint4 getlength() const { return length; }
    const char *getdata() const { return buffer; }
    // Hands the text to ep, which owns it afterwards.
    void give(HXExecPoint &ep);
};

// The paragraphs that an htmlText makes, each with host as parent. title receives a new[]
// copy of the text of a "title" element, or none.
HXParagraph *HXF_readhtml(HXTextHost *host, const HXString &html, char *&title);

// The htmlText of the paragraphs from first to last along their ring, into ep. The
// paragraphs are only read: a laid out one keeps its runs and lines.
void HXF_writehtml(HXTextHost *host, HXExecPoint &ep, HXParagraph *first,
                   HXParagraph *last);
// The same from index from of first to index to of last.
void HXF_writehtml(HXTextHost *host, HXExecPoint &ep, HXParagraph *first, uint2 from,
                   HXParagraph *last, uint2 to);

#endif
