// The engine's loaded fonts: one entry per distinct (name, size, text style) request, kept
// for the life of the engine, so that the pointers handed to stacks and runs stay valid.
//
// A name that names no installed family falls back to a classic one (Helvetica to Geneva
// and the like); the entry keeps the name that was asked for, so the same request finds it
// again.
#ifndef HX_FONTLIST_H
#define HX_FONTLIST_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include "system/HXDefs.h"
#include "foundation/HXString.h"

class HXExecPoint;
struct HXFontStruct;

// The fonts listed by "fontsizes": every size from the smallest to the largest.
constexpr uint2 HX_FONT_LIST_MIN_SIZE = 6;
constexpr uint2 HX_FONT_LIST_MAX_SIZE = 72;
// The text size of a request without one.
constexpr uint2 HX_FONT_REQUEST_DEFAULT_SIZE = 12;

class HXFontlist {
    // The font of each request, the oldest first: by its lowered name, size and style, and
    // by its lowered name alone for requests without a size. A request costs the same
    // however many fonts are loaded.
    std::unordered_map<std::string, HXFontStruct *> byrequest;
    std::unordered_map<std::string, HXFontStruct *> byname;
    // The loaded fonts (owned) by family number, size and face: the requests that come to
    // the same font, such as names that fall back to one family, share it.
    std::unordered_map<uint64_t, HXFontStruct *> loaded;

public:
    HXFontlist() {}
    HXFontlist(const HXFontlist &) = delete;
    HXFontlist &operator=(const HXFontlist &) = delete;
    ~HXFontlist();
    // The loaded font for a request, loading it on first use (the oldest match wins): the
    // same name ignoring case and, unless the size asked is 0, the same size and style. A
    // new request's size receives the size used. The printer flag changes nothing here.
    // None only when no font file at all can be opened.
    HXFontStruct *getfont(const HXString &name, uint2 &size, uint2 style, Boolean printer);
    // The installed family names, one a line.
    void getfontnames(HXExecPoint &ep);
    // The sizes of a font, one a line; empty for a name that is no font.
    void getfontsizes(const char *name, HXExecPoint &ep);
    // The styles of a font: always plain, bold, italic and bold-italic.
    void getfontstyles(const char *name, uint2 size, HXExecPoint &ep);
};

// The face bits for a text-style word: italic for either slant, bold above the medium
// weight, extend above and condense below the normal expand.
uint2 HXF_styletoface(uint2 style);

#endif
