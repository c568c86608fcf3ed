// A display line of a paragraph: a stretch of whole runs, from the first to the last
// along the paragraph's ring, with its width and its tallest ascent and descent.
//
// Lines are made by flowing a paragraph (HXParagraph::flow) and reused by the next flow,
// which marks dirty only the lines whose breaks changed, so a repaint after an edit
// covers only those. A line never holds part of a run: breaking splits the run.
#ifndef HX_LINE_H
#define HX_LINE_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"

class HXBlock;
class HXDC;
class HXParagraph;
struct HXFontStruct;

class HXLine : public HXDLlist {
    HXParagraph *parent;
    HXBlock *firstblock;
    HXBlock *lastblock;
    // Widths and x positions along a line are 32-bit: a paragraph's one line may be far
    // wider than 16 bits reach.
    int4 width;
    uint2 ascent;
    uint2 descent;
    int4 dirtywidth;
    // The last run of this line that an earlier search for a break point went over in
    // vain, and the line's width at its end: the runs up to it have none, so the next
    // search stops there and a line of many unbreakable runs is built in linear time.
    HXBlock *unbroken;
    int4 unbrokenend;

    void appendrun(HXBlock *b, HXFontStruct *font);

public:
    explicit HXLine(HXParagraph *p);
    HXLine(const HXLine &) = delete;
    HXLine &operator=(const HXLine &) = delete;
    ~HXLine() override;

    // Adds the run or ends the line; run may come back as another run to go on with and
    // broken tells that the run was split (Algorithms of the layout).
    bool appendblock(HXBlock *&run, uint2 maxwidth, HXFontStruct *font, bool &broken);
    // Every run of the ring from first round to the one before it.
    void appendall(HXBlock *first, HXFontStruct *font);
    void takebreaks(HXLine *other);
    void setscents(HXBlock *b, HXFontStruct *font);
    void getindex(uint2 &index, uint2 &size) const;
    int4 getwidth() const { return width; }
    uint2 getheight() const { return ascent + descent; }
    uint2 getascent() const { return ascent; }
    uint2 getdescent() const { return descent; }
    int4 getdirtywidth() const { return dirtywidth; }
    void clean() { dirtywidth = 0; }
    void setdirtywidth(int4 w) { dirtywidth = w; }
    void makedirty() { dirtywidth = width > 1 ? width : 1; }
    // The x of an index from the line's start; an index on a run boundary measures in the
    // earlier run.
    int4 getcursorx(uint2 index, HXFontStruct *font) const;
    // The index under an x from the line's start: chunk mode takes the character the x is
    // in, cursor mode the nearer gap.
    uint2 getcursorindex(int4 x, bool chunk, HXFontStruct *font) const;
    // Draws the runs with their baseline at y; si and ei bound the selection.
    void draw(HXDC *dc, int4 x, int2 y, uint2 si, uint2 ei, const char *text,
              const char *fontname, uint2 size, uint2 style, HXFontStruct *font);

    HXLine *next() const { return static_cast<HXLine *>(HXDLlist::next()); }
    HXLine *prev() const { return static_cast<HXLine *>(HXDLlist::prev()); }
};

// The width of text in a font as the screen measures it; a missing font counts a pixel a
// byte, so that layout still ends.
int4 HXF_textwidth(HXFontStruct *font, const char *text, uint2 length);
// The ascent and descent of unshifted text in a font, as a run measures them.
int4 HXF_fontascent(HXFontStruct *font);
int4 HXF_fontdescent(HXFontStruct *font);
// The default line height of a text size.
inline uint2 HXF_heightfromsize(uint2 size) { return (uint2)(size * 4 / 3); }

#endif
