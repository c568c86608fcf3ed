// A HyperCard stack as read from its file, before and while it becomes a stack of the
// engine.
//
// read takes the whole file, unwraps it, walks its blocks in the data fork and then the
// resources of its resource fork; build makes the engine stack and consumes the records
// it builds, leaving the rest to the destructor. Every block lies inside the data fork
// and is at least its own header long, or the import fails: nothing is allocated from a
// size the file gives without the bytes being there.
#ifndef HX_HCSTAK_H
#define HX_HCSTAK_H

#include <string>
#include <vector>

#include "hcimport/HXHcbmap.h"
#include "hcimport/HXHccard.h"
#include "hcimport/HXHcsnd.h"

class HXStack;
class IO_header;
struct HXHcforks;

class HXHcstak {
public:
    struct Font {
        uint2 id;
        std::string name;       // the engine's font name
    };
    struct Style {
        uint2 id;
        uint2 fontid;           // 0xFFFF: none
        uint2 size;             // 0xFFFF: none
        uint2 style;            // the engine's text-style word
    };

    uint2 cardwidth = 512;
    uint2 cardheight = 342;
    char *name;                 // the path asked for, or the name a container gives
    char *script = nullptr;     // converted
    std::vector<uint4> orderids;        // card ids in stack order, from the PAGE blocks
    std::vector<uint1> ordermarks;      // non-zero for a marked card
    std::vector<Font> fonts;
    std::vector<Style> styles;
    uint2 pageentrysize = 0;
    std::vector<std::vector<uint1>> pages;      // the PAGE blocks, whole
    std::vector<uint4> pageorder;               // the page ids in the LIST block's order
    HXHcbkgd *backgrounds = nullptr;
    HXHccard *cards = nullptr;
    HXHcbmap *bitmaps = nullptr;
    HXHcbmap *icons = nullptr;
    HXHcbmap *cursors = nullptr;
    HXHcsnd *sounds = nullptr;

    // Takes n (new[]) as the name.
    explicit HXHcstak(char *n);
    HXHcstak(const HXHcstak &) = delete;
    HXHcstak &operator=(const HXHcstak &) = delete;
    ~HXHcstak();

    // Reads the stream to its end, or the bytes of a file, as a HyperCard file: IO_NORMAL,
    // or IO_ERROR when they are not one or are damaged past reading (the log says how).
    IO_stat read(IO_header *stream);
    IO_stat read(std::vector<uint1> file);
    // The stack built from what was read: a new main stack.
    HXStack *build();

    // The engine icon id for a HyperCard icon id: its own icon when the stack has one,
    // else the built-in icon that stands for it, else 330; 0 for none.
    uint2 geticon(uint2 id) const;
    HXHcbmap *getbmap(uint4 id) const;
    // Takes the picture of that id out of the ring; none when there is none.
    HXHcbmap *removebmap(uint4 id);
    HXHcbkgd *getbkgd(uint4 id) const;
    // The engine font name of a HyperCard font id, or none.
    const char *getfont(uint2 id) const;
    // The font (none), size (0xFFFF: none) and style word of a style id; a style the
    // table lacks is plain with neither.
    void getatts(uint2 styleid, const char *&font, uint2 &size, uint2 &style) const;
    // The card order from the PAGE blocks, taken in the order the LIST block names them
    // (those it does not name after, in file order); the pages go.
    void readpages();
    std::vector<const std::vector<uint1> *> pagesinorder() const;

private:
    IO_stat readblocks(HXHcbytes data);
    void readresources(HXHcbytes fork);
    // The icons or cursors as images of a group of their own, named, on no card.
    void buildgroup(HXStack *stack, HXHcbmap *&ring, const char *groupname);
};

#endif
