// The scrollbar: the control behind the three styles scrollbar (arrows and a thumb),
// scale (a slider with a fixed thumb that can show its value) and progress (a bar filled
// in proportion to the value). Fields and groups own up to two of these, with their
// messages locked, and scroll their content to the thumb.
//
// Positions are in user units between the start and end values; the end may be below the
// start (a reversed scrollbar). The orientation follows the rectangle at every draw.
//
// This host has no platform theme: the Appearance Manager look uses the geometry and the
// pieces of the Macintosh look, and nothing runs "on Mac OS X".
#ifndef HX_SCROLLBAR_H
#define HX_SCROLLBAR_H

#include <string>

#include "objects/HXControl.h"

// Scrollbar flags, in the object flag word.
#define SBF_HAS_VALUES 0x4000       // the four values are in the record
#define SBF_SCALE 0x8000
#define SBF_CUSTOM_RANGE 0x10000    // the range texts and number format are in the record
#define SBF_SHOW_VALUE 0x20000      // kept only for scales
#define SBF_PROGRESS 0x40000
#define SB_VERTICAL 0
#define SB_HORIZONTAL 1

// Its run-time state bits.
#define SS_PRESSED CS_MFOCUSED
#define SS_DRAG 0x2000
#define SS_GENERIC CS_MENU_ATTACHED     // press and release go to the object

constexpr uint1 HX_SCROLLBAR_TAG = 15;
constexpr real8 HX_SB_DEFAULT_END = 65535.0;

// What a press on the bar does, shared by every scrollbar (one press at a time).
enum Scrollbar_mode : uint2 {
    SM_NONE,            // or the thumb
    SM_BEGINNING,
    SM_END,
    SM_LINE_DEC,
    SM_LINE_INC,
    SM_PAGE_DEC,
    SM_PAGE_INC
};

class HXScrollbar : public HXControl {
    friend struct HXScrollbarProps;

    real8 thumbpos = 0.0;
    real8 thumbsize = 8192.0;
    real8 lineinc = 512.0;
    real8 pageinc = 8192.0;
    uint2 barsize = 0;
    uint2 nffw = 0;
    uint2 nftrailing = 0;
    uint2 nfforce = 0;
    char *startstring = nullptr;
    char *endstring = nullptr;
    real8 startvalue = 0.0;
    real8 endvalue = HX_SB_DEFAULT_END;

    static Scrollbar_mode mode;
    static real8 markpos;

public:
    HXScrollbar();
    HXScrollbar(const HXScrollbar &source);
    ~HXScrollbar() override;
    HXScrollbar &operator=(const HXScrollbar &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    void open() override;
    Boolean kdown(const char *string, uint4 key) override;
    Boolean mfocus(int2 x, int2 y) override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    void timer(const char *mname, HXParameter *params) override;
    void setrect(const HXRectangle &nrect) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    IO_stat save(IO_header *stream) override;
    IO_stat load(IO_header *stream, const char *version) override;
    HXControl *clone(Boolean attach, Object_pos where) override;

    // What fields and groups call.
    void getthumb(real8 &pos) const { pos = thumbpos; }
    void setthumb(real8 pos, real8 size, real8 line, real8 end);
    void movethumb(real8 pos);
    void reset();
    void checkenable();
    void update(real8 value, const char *message);

    // The geometry.
    void compute_barsize();
    HXRectangle compute_bar() const;
    HXRectangle compute_thumb(real8 pos) const;
    void setorientation()
    {
        flags = (flags & ~7u) | (rect.width > rect.height ? SB_HORIZONTAL : SB_VERTICAL);
    }
    Boolean isvertical() const { return getstyle() == SB_VERTICAL; }
    Boolean isscale() const { return getflag(SBF_SCALE); }
    Boolean isprogress() const { return getflag(SBF_PROGRESS); }
    // The tick marks between the ends of a scale, none when the range gives none; capped.
    uint2 tickcount() const;
    // The position in the number format.
    std::string formatvalue(real8 value) const;

    static Scrollbar_mode getmode() { return mode; }
    static void setmode(Scrollbar_mode m) { mode = m; }

private:
    // Drawing (HXScrollbarDraw.cpp).
    // The steps of draw: the trough, the arrows, the progress fill or the thumb, and the
    // border, inside the bar's rectangle.
    void drawtrough(HXDC *dc, const HXRectangle &inner, uint2 look);
    void drawarrows(HXDC *dc, const HXRectangle &inner, uint2 look);
    void drawprogress(HXDC *dc, const HXRectangle &inner, uint2 look);
    void drawthumb(HXDC *dc, const HXRectangle &inner, uint2 look);
    void drawedge(HXDC *dc, const HXRectangle &bar, uint2 look);
    void drawvalue(HXDC *dc, const HXRectangle &thumb);
    void drawticks(HXDC *dc, const HXRectangle &thumb);
    void drawmacthumb(HXDC *dc, const HXRectangle &thumb);
    void drawwinprogress(HXDC *dc, const HXRectangle &r, int4 end);
    void drawmacprogress(HXDC *dc, const HXRectangle &r, int4 end);
    void drawmacscale(HXDC *dc, const HXRectangle &track, const HXRectangle &thumb);
    void drawwinscale(HXDC *dc, const HXRectangle &track, const HXRectangle &thumb);
    void redrawarrow(uint2 m);
    // One step of a held arrow or page area, the next one queued.
    void repeat(const char *mname);
    // The thumb moved from old: the area to repaint.
    void redrawmoved(const HXRectangle &oldthumb);
    // The press point along the bar, and the divisor of a drag, 0 when there is none.
    real8 dragfactor() const;
    Tool tool() const;
};

#endif
