// The EPS object: an Encapsulated PostScript document kept whole, with its prolog, its
// bounding box, its pages and how it is scaled, rotated and offset in the rectangle. The
// PostScript goes to the drawing context page by page; the contexts here do not render it,
// so on screen the object shows its background, border, focus border and handles.
#ifndef HX_EPS_H
#define HX_EPS_H

#include "objects/HXControl.h"

constexpr uint1 HX_EPS_TAG = 19;

#define EPS_RETAIN_IMAGE 0x4000
#define EPS_RETAIN_POSTSCRIPT 0x8000
#define EPS_SCALE_INDEPENDENTLY 0x10000

class HXEPS : public HXControl {
    friend struct HXEPSProps;

    uint4 size = 0;
    char *postscript = nullptr;     // NUL-terminated past size
    char *prolog = nullptr;
    real8 xscale = 0.5, yscale = 0.5;
    int2 angle = 0;
    int2 xoffset = 0, yoffset = 0;
    uint2 xextent = 612, yextent = 792;
    uint2 curpage = 1;
    uint2 pagecount = 0;
    uint4 *pageoffsets = nullptr;
    HXControl *image = nullptr;     // the retained preview, as its record holds it

    // Points per pixel of the screen.
    static real8 xf, yf;
    static void screenfactors();

public:
    HXEPS();
    HXEPS(const HXEPS &source);
    ~HXEPS() override;
    HXEPS &operator=(const HXEPS &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    void setrect(const HXRectangle &nrect) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    IO_stat save(IO_header *stream) override;
    IO_stat load(IO_header *stream, const char *version) override;
    HXControl *clone(Boolean attach, Object_pos where) override;

    // Reads the whole open file; the name becomes the file's. False on a read error.
    Boolean import(const char *path, IO_header *stream);
    // Parses the document's structure comments: the binary header, the preview, the
    // bounding box and the pages.
    void setextents();
    // Fits the scales to the rectangle.
    void resetscale();

    const char *getpostscript() const { return postscript != nullptr ? postscript : ""; }
    uint4 getsize() const { return size; }
    uint2 getpagecount() const { return pagecount; }
    // The text of the current page and the header before the first page, for drawing.
    // False when the stored offsets do not lie in the PostScript in order.
    bool pagetext(uint4 &start, uint4 &length, uint4 &header) const;

private:
    HXRectangle inner() const;
    // The width and height the bounding box takes at the scales.
    void fitrect();
    Tool tool() const;
    void setpostscript(char *text, uint4 length);
};

#endif
