// HyperCard parts (buttons and fields) and their contents, as read from CARD and BKGD
// blocks.
//
// A part record and a contents record are read within the bytes that their block gives
// them: every string, style table and text is held to its record, so a lying size or
// length shortens what is read and never reads past it. Contents go to their parts when
// cards are built: a card's own part, or a part of its background, by part id.
#ifndef HX_HCPARTS_H
#define HX_HCPARTS_H

#include <vector>

#include "foundation/HXDLlist.h"
#include "foundation/HXGeometry.h"
#include "hcimport/HXHcbytes.h"

class HXButton;
class HXCdata;
class HXField;
class HXHcstak;
class HXStack;

// HyperCard part types.
#define HC_PART_BUTTON 1
#define HC_PART_FIELD 2
// The fixed fields of a part record, before its name.
#define HC_PART_FIXED 30

// One contents record: a part's text (or a button's hilite) on a card.
class HXHctext : public HXDLlist {
public:
    // Style runs: text position and style id, positions in the converted text.
    struct Run {
        uint4 position;
        uint2 style;
    };
    std::vector<Run> runs;
    char *text = nullptr;       // converted; none when empty
    uint1 cardpart = 0;         // the record belongs to a part of the card, not its background
    uint2 partid = 0;
    uint4 cardid = 0;           // the card whose block held it; 0 in a background block

    HXHctext() = default;
    HXHctext(const HXHctext &) = delete;
    HXHctext &operator=(const HXHctext &) = delete;
    ~HXHctext() override;

    // Reads the record at offset of block; returns where the next one starts (the end of
    // the block when this one runs past it).
    uint4 parse(HXHcbytes block, uint4 offset, uint4 card);
    // The text as a field's content for the record's card: paragraphs with the runs'
    // attributes.
    HXCdata *buildf(HXHcstak *stak, HXField *field);
    // Whether the text gives a button's hilite on the record's card: it begins with "1".
    bool buildb() const { return text != nullptr && text[0] == '1'; }

    HXHctext *next() const { return static_cast<HXHctext *>(HXDLlist::next()); }
};

// What buttons and fields share: a part record.
class HXHcpart : public HXDLlist {
public:
    char *name = nullptr;       // owned; none when empty
    char *script = nullptr;     // converted; none when empty
    HXRectangle rect = {0, 0, 0, 0};
    uint2 partid = 0;
    uint2 flags = 0;            // byte 5 in the high byte, byte 14 in the low one
    int2 style = 0;
    uint2 titlewidth = 0;       // buttons
    uint2 iconid = 0;           // buttons; a popup's selected item
    uint2 fontid = 0;
    uint2 textsize = 0;
    uint2 textstyle = 0;        // the engine's text-style word
    uint2 align = 0;            // 0 left, 1 center, 0xFF right
    uint2 textheight = 0;       // fields
    uint2 hcstyle = 0;          // the HyperCard text style as stored
    HXHctext *contents = nullptr;

    HXHcpart() = default;
    HXHcpart(const HXHcpart &) = delete;
    HXHcpart &operator=(const HXHcpart &) = delete;
    ~HXHcpart() override;

    // Reads a part record (the bytes of the record alone).
    void parse(HXHcbytes record);
    // Takes a contents record onto the end of the part's ring.
    void addcontents(HXHctext *text) { text->appendto(contents); }

    HXHcpart *next() const { return static_cast<HXHcpart *>(HXDLlist::next()); }
};

class HXHcfield : public HXHcpart {
public:
    // A new field for the stack, taking the record's name, script and contents.
    HXField *build(HXHcstak *stak, HXStack *stack);
    HXHcfield *next() const { return static_cast<HXHcfield *>(HXDLlist::next()); }
};

class HXHcbutton : public HXHcpart {
public:
    // A new button for the stack, taking the record's name, script and contents.
    HXButton *build(HXHcstak *stak, HXStack *stack);
    HXHcbutton *next() const { return static_cast<HXHcbutton *>(HXDLlist::next()); }
};

// The record of a ring with that part id, or none.
HXHcfield *findfield(HXHcfield *ring, uint2 id);
HXHcbutton *findbutton(HXHcbutton *ring, uint2 id);

// Frees every node of a ring of records.
template <class T> void hc_freering(T *&ring)
{
    while (ring != nullptr) {
        T *node = ring;
        node->remove(ring);
        delete node;
    }
}

#endif
