// What field text asks of the field that shows it and of the stack that holds its fonts.
//
// Paragraphs and runs are built before, and tested apart from, the field object, so they
// reach their surroundings only through these two interfaces: the field implements
// HXTextHost, and HXFontTable stands for a stack's font table (runs store an index into it,
// never a name). A run's font index is only meaningful against the table it came from, so
// moving text to another stack passes the old table to resetfontindex.
#ifndef HX_TEXTHOST_H
#define HX_TEXTHOST_H

#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"

struct HXFontStruct;
class HXDC;
class HXImage;
class HXBlock;

class HXFontTable {
public:
    virtual ~HXFontTable() {}
    // The index of the entry with that name (exact), size and style, appending one when
    // there is none. Indices never change while the table lives.
    virtual uint2 loadfont(const char *name, uint2 size, uint2 style) = 0;
    // The entry's name, size, style and loaded font (none when no font can be loaded); an
    // index outside the table answers the table's default font.
    virtual void getfontcache(uint2 index, const char *&name, uint2 &size, uint2 &style,
                              HXFontStruct *&font) = 0;
};

class HXTextHost {
public:
    virtual ~HXTextHost() {}
    // The font table of the host's stack.
    virtual HXFontTable *getfonttable() = 0;
    // The host's effective font: what text without font attributes is shown in.
    virtual void getfontatts(const char *&name, uint2 &size, uint2 &style,
                             HXFontStruct *&font) = 0;
    // The image object a run shows for its image source, opened and with the run added to
    // its users; none when no image has that name or number.
    virtual HXImage *openimage(const char *source, HXBlock *user)
    {
        (void)source;
        (void)user;
        return nullptr;
    }
    virtual void closeimage(HXImage *image, HXBlock *user)
    {
        (void)image;
        (void)user;
    }
    virtual bool getimagesize(HXImage *image, uint2 &width, uint2 &height)
    {
        (void)image;
        width = height = 0;
        return false;
    }
    // Asks for a part of the host to be drawn again (an animated image in the text).
    virtual void redrawtext(const HXRectangle &area) { (void)area; }

    // What line layout asks: the wrap width, the margins taken from it, the first-line
    // indent, and the tab stops (increasing x positions; count 0 means one stop every
    // eight spaces of the host's font) with whether tabs are columns.
    virtual uint2 getfwidth() const { return 0; }
    virtual uint2 getmarginwidth() const { return 0; }
    virtual int2 getlayoutindent() const { return 0; }
    virtual void getlayouttabs(const uint2 *&stops, uint2 &count, bool &columns)
    {
        stops = nullptr;
        count = 0;
        columns = false;
    }
    // What drawing asks: the host's colour slot as the foreground (0 fore, 1 back,
    // 2 hilite, 3 border) and its pixel, the three-dimensional hilite of selected lines,
    // the link colours and whether links are underlined, and the left margin that
    // clips a column.
    virtual void settextcolor(HXDC *dc, uint2 slot) { (void)dc; (void)slot; }
    virtual uint4 gettextpixel(uint2 slot) { (void)slot; return 0; }
    virtual void draw3dhilite(HXDC *dc, const HXRectangle &r) { (void)dc; (void)r; }
    virtual void draw3dbox(HXDC *dc, const HXRectangle &r) { (void)dc; (void)r; }
    virtual bool getlinkatts(HXColor &link, HXColor &hilite, HXColor &visited)
    {
        link = { 0, 0, 0, 0xFFFF, 0, 0 };
        hilite = { 0, 0xFFFF, 0, 0, 0, 0 };
        visited = { 0, 0x5140, 0x1A00, 0x8B00, 0, 0 };
        return true;
    }
    virtual int2 getleftmargin() const { return 0; }
    // Whether selected text keeps the fore colour instead of showing inverted.
    virtual bool keepselectedcolor() { return false; }
    // Draws an image run's image with its bottom left at x, y.
    virtual void drawimage(HXDC *dc, HXImage *image, int2 x, int2 y)
    {
        (void)dc;
        (void)image;
        (void)x;
        (void)y;
    }
};

#endif
