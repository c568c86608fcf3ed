// What field text asks of the field that shows it and of the stack that holds its fonts.
//
// Paragraphs and runs are built before, and tested apart from, the field object, so they
// reach their surroundings only through these two interfaces: the field implements
// HXTextHost, and HXFontTable stands for a stack's font table (runs store an index into it,
// never a name). A run's font index is only meaningful against the table it came from, so
// moving text to another stack passes the old table to resetfontindex.
#ifndef HX_TEXTHOST_H
#define HX_TEXTHOST_H

#include "foundation/HXDefs.h"
#include "foundation/HXGeometry.h"

struct HXFontStruct;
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
};

#endif
