// HyperCard cards and backgrounds: CARD and BKGD blocks and the cards and background
// groups built from them.
//
// A block lists its part records, then its contents records, then its name and script.
// The walk over the records stays inside the block: a record too short for its fixed
// fields, or one running past the block, ends the parts with a log line, since nothing
// after it can be found again; what was read before stays.
#ifndef HX_HCCARD_H
#define HX_HCCARD_H

#include <vector>

#include "hcimport/HXHcparts.h"

class HXCard;
class HXControl;
class HXGroup;
class HXObject;

// Card and background flags: the high byte of the block's flags word.
#define HC_CANT_DELETE 0x40
#define HC_PICTURE_HIDDEN 0x20
#define HC_DONT_SEARCH 0x08

// What cards and backgrounds share.
class HXHcblock : public HXDLlist {
public:
    char *name = nullptr;           // owned; none when empty
    char *script = nullptr;         // converted; none when empty
    std::vector<uint2> partkinds;   // the type of each part record, in file order
    HXHcbutton *buttons = nullptr;
    HXHcfield *fields = nullptr;
    HXHctext *contents = nullptr;
    uint4 bkgdid = 0;
    uint4 bitmapid = 0;             // 0 for none
    uint1 flags = 0;

    HXHcblock() = default;
    HXHcblock(const HXHcblock &) = delete;
    HXHcblock &operator=(const HXHcblock &) = delete;
    ~HXHcblock() override;

    // Takes a contents record onto the ring of this block's part with its id: a field,
    // else a button. False when the block has no such part.
    bool take(HXHctext *text);

protected:
    // Reads the part records from offset on, then the contents records (for the card
    // id), the name and the script.
    void parseparts(HXHcbytes block, uint4 offset, uint2 nparts, uint2 ncontents,
                    uint4 cardid, bool card);
    // Builds the parts in file order, each owned by owner.
    std::vector<HXControl *> buildparts(HXHcstak *stak, HXStack *stack, HXObject *owner);
};

class HXHccard : public HXHcblock {
public:
    uint4 cardid = 0;

    IO_stat parse(HXHcbytes block);
    // A new card for the stack: its references are its background, its picture and its
    // parts in file order; the parts join the stack's controls. Contents of background
    // parts go to the records of the card's background, to be built with it.
    HXCard *build(HXHcstak *stak, HXStack *stack);

    HXHccard *next() const { return static_cast<HXHccard *>(HXDLlist::next()); }
};

class HXHcbkgd : public HXHcblock {
public:
    IO_stat parse(HXHcbytes block);
    // A new background group for the stack, holding its picture and its parts.
    HXGroup *build(HXHcstak *stak, HXStack *stack);

    HXHcbkgd *next() const { return static_cast<HXHcbkgd *>(HXDLlist::next()); }
};

#endif
