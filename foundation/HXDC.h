// The drawing context: what every object draws through.
//
// Controls, cards and groups are handed an HXDC* in their draw operations and call it for
// clipping, colours, fonts, lines, shapes, text and images. The bodies here draw nothing:
// a bare context, like the window-less screen, accepts every call, and the measuring calls
// answer small fixed values (text width 1, depth 1) so that layout code still ends. The
// platform screen and the printer replace them. The four shared colours and the clip
// rectangle are read and changed in place by the objects.
#ifndef HX_DC_H
#define HX_DC_H

#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"

struct drawable;
struct HXFontStruct;
struct HXSegment;

// "lookandfeel": how controls are drawn.
#define LF_AM 1         // Appearance Manager, the start value
#define LF_MOTIF 2
#define LF_MAC 4
#define LF_WIN95 5
extern uint2 HXlook;

class HXDC {
protected:
    // Given their values by the platform screen when it opens.
    HXColor black = {};
    HXColor white = {};
    HXColor gray = {};
    HXColor background = {};
    HXRectangle cliprect = {};

public:
    HXDC() {}
    virtual ~HXDC() {}
    HXDC(const HXDC &) = delete;
    HXDC &operator=(const HXDC &) = delete;

    // Virtual interface, in slot order.
    virtual Boolean cardborder() { return true; }
    virtual void startcard(const HXRectangle &) {}
    virtual void endcard() {}
    virtual void setclip(const HXRectangle &) {}
    virtual void clearclip() {}
    // Bits per pixel.
    virtual uint2 getdepth() { return 1; }
    // Width in pixels of length bytes of text in the font.
    virtual int4 textwidth(HXFontStruct *, const char *, uint2) { return 1; }
    virtual void setfont(const char *, uint2, uint2, HXFontStruct *) {}
    virtual void setforeground(const HXColor &) {}
    virtual void setbackground(const HXColor &) {}
    virtual void setdashes(uint2, const char *, uint2) {}
    virtual void setfillstyle(uint2, drawable *, int2, int2) {}
    virtual void setlineatts(uint2, uint2, uint2, uint2) {}
    virtual void drawline(int2, int2, int2, int2) {}
    virtual void drawlines(HXPoint *, uint2) {}
    virtual void drawsegments(HXSegment *, uint2) {}
    virtual void drawtext(int2, int2, const char *, uint2, HXFontStruct *, Boolean) {}
    virtual void drawrect(const HXRectangle &) {}
    virtual void fillrect(const HXRectangle &) {}
    virtual void fillrects(HXRectangle *, uint2) {}
    virtual void fillpolygon(HXPoint *, uint2) {}
    virtual void drawroundrect(const HXRectangle &, uint2) {}
    virtual void fillroundrect(const HXRectangle &, uint2) {}
    virtual void drawarc(const HXRectangle &, uint2, uint2) {}
    virtual void fillarc(const HXRectangle &, uint2, uint2) {}
    virtual void drawimage(drawable *, drawable *, int2, int2, uint2, uint2, int2, int2,
                           drawable *, uint4) {}
    virtual void draweps(real8, real8, int2, real8, real8, int2, int2, const char *,
                         const char *, uint4, const char *, uint4, const char *, uint2, uint2,
                         HXFontStruct *, const HXRectangle &) {}
    virtual void drawpict(uint1 *, const HXRectangle &, const HXRectangle &) {}

    // The shared colours; callers may change them in place.
    HXColor &getblack() { return black; }
    HXColor &getwhite() { return white; }
    HXColor &getgray() { return gray; }
    HXColor &getbg() { return background; }
    HXRectangle &getcliprect() { return cliprect; }
    void setcliprect(const HXRectangle &r) { cliprect = r; }
};

#endif
