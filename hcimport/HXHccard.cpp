// HyperCard CARD and BKGD blocks, and the cards and background groups built from them.
#include "hcimport/HXHccard.h"

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcaccess.h"
#include "hcimport/HXHcbmap.h"
#include "images/HXImage.h"
#include "hcimport/HXHcconvert.h"
#include "hcimport/HXHcimport.h"
#include "hcimport/HXHcstak.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "stacks/HXStack.h"

namespace {

// The offsets of a block's header fields in format versions 1 and 2.
struct Layout {
    // Byte offsets from the start of the block. The tables below fill them by position, so a new
    // field has to be added in the same place in all four rows.
    uint4 bitmap, flags, bkgd, nparts, ncontents, parts;
};
const Layout cardlayout[2] = {{12, 18, 32, 36, 44, 50}, {16, 20, 36, 40, 48, 54}};
// The bkgd offset is 0 because a background names no other background; its parse doesn't read that
// entry.
const Layout bkgdlayout[2] = {{12, 18, 0, 32, 40, 46}, {16, 20, 0, 36, 44, 50}};

const Layout &layout(const Layout (&table)[2])
{
    return table[HXhcstate.version == 1 ? 0 : 1];
}

} // namespace

// build clears name and script once it has handed them on and empties the rings as it goes, so
// this frees what a block that was not built, or only partly used, still holds.
HXHcblock::~HXHcblock()
{
    delete[] name;
    delete[] script;
    hc_freering(buttons);
    hc_freering(fields);
    hc_freering(contents);
}

void HXHcblock::parseparts(HXHcbytes block, uint4 offset, uint2 nparts, uint2 ncontents,
                           uint4 cardid, bool card)
{
    uint4 pos = offset;
    for (uint2 i = 0; i < nparts; i++) {
        // Past the end of the block the size reads as 0, which is below the fixed length, so a
        // part count that is too high ends here too. The return also leaves contents, name and
        // script unread.
        uint4 size = block.u16(pos);
        if (size < HC_PART_FIXED || !block.has(pos, size)) {
            hc_log("Error: bad part record size %u at offset %u", size, pos);
            return;
        }
        HXHcbytes record = block.sub(pos, size);
        uint1 type = record.u8(4);
        // Unknown types are recorded as well; buildparts matches them to neither ring and passes
        // over them.
        partkinds.push_back(type);
        if (type == HC_PART_BUTTON) {
            HXHcbutton *b = new HXHcbutton;
            b->parse(record);
            b->appendto(buttons);
        } else if (type == HC_PART_FIELD) {
            HXHcfield *f = new HXHcfield;
            f->parse(record);
            f->appendto(fields);
        } else
            hc_log(card ? "Error: Unknown object type %x" : "Error: bad object type %x", type);
        pos += size & ~1u;
    }
    bool v2 = HXhcstate.version != 1;
    for (uint2 i = 0; i < ncontents; i++) {
        if (v2)
            pos += pos & 1;
        // Stops a contents count that is too high, and a record whose declared length led past the
        // block.
        if (pos >= block.size)
            break;
        HXHctext *t = new HXHctext;
        pos = t->parse(block, pos, cardid);
        t->appendto(contents);
    }
    uint4 namelength = block.strlength(pos);
    HXHcbytes n = block.sub(pos, namelength);
    if (n.size != 0) {
        name = new char[n.size + 1];
        memcpy(name, n.data, n.size);
        name[n.size] = '\0';
    }
    // Steps over the name's NUL: with pos 200 and a name of 4 bytes, the script starts at 205.
    uint4 scriptstart = pos + namelength + 1;
    HXHcbytes s = block.sub(scriptstart, block.strlength(scriptstart));
    script = convert_string((const char *)s.data, s.size);
}

// On true the part's ring owns the record; on false it still belongs to the caller, who has to
// delete it.
bool HXHcblock::take(HXHctext *text)
{
    HXHcpart *part = findfield(fields, text->partid);
    if (part == nullptr)
        part = findbutton(buttons, text->partid);
    if (part == nullptr)
        return false;
    part->addcontents(text);
    return true;
}

// Replays partkinds against the two rings, whose heads are the next unbuilt part of each kind. For
// button, field, button it takes the first button, the first field, then the second button. The
// rings are used up, so contents must be handed to the parts before this call.
std::vector<HXControl *> HXHcblock::buildparts(HXHcstak *stak, HXStack *stack,
                                               HXObject *owner)
{
    std::vector<HXControl *> built;
    for (uint2 kind : partkinds) {
        if (kind == HC_PART_FIELD && fields != nullptr) {
            HXHcfield *f = fields;
            f->remove(fields);
            HXField *field = f->build(stak, stack);
            // The part's own build made the stack its parent; for a background the group replaces
            // it here.
            field->setparent(owner);
            built.push_back(field);
            delete f;
        } else if (kind == HC_PART_BUTTON && buttons != nullptr) {
            HXHcbutton *b = buttons;
            b->remove(buttons);
            HXButton *button = b->build(stak, stack);
            button->setparent(owner);
            built.push_back(button);
            delete b;
        }
    }
    return built;
}

// Cards.

IO_stat HXHccard::parse(HXHcbytes block)
{
    const Layout &l = layout(cardlayout);
    cardid = block.u32(8);
    // Ids are raised while blocks are parsed, so that hc_newid, which the parts' build calls,
    // numbers above this one.
    hc_raiseid(cardid);
    bitmapid = block.u32(l.bitmap);
    flags = block.u8(l.flags);
    bkgdid = block.u32(l.bkgd);
    parseparts(block, l.parts, block.u16(l.nparts), block.u16(l.ncontents), cardid, true);
    return IO_NORMAL;
}

HXCard *HXHccard::build(HXHcstak *stak, HXStack *stack)
{
    HXCard *card = HXtemplatecard->clone(false, false);
    card->setparent(stack);
    card->setid(cardid);
    card->setname(name);
    // Cleared so that the destructor doesn't free a string that has been handed on; the same goes
    // for script.
    name = nullptr;
    HXHcaccess::setscript(card, script);
    script = nullptr;
    card->setflag(flags & HC_CANT_DELETE, CDF_CANT_DELETE);
    card->setflag(flags & HC_DONT_SEARCH, CDF_DONT_SEARCH);

    HXHcaccess::addref(card, bkgdid);
    if (bitmapid != 0) {
        HXHcaccess::addref(card, bitmapid);
        // The picture record stays with stak, and the card refers to it by id. A background
        // instead removes its record and builds the image itself.
        HXHcbmap *picture = stak->getbmap(bitmapid);
        if (picture != nullptr)
            picture->setvisible(!(flags & HC_PICTURE_HIDDEN));
    }

    HXHcbkgd *bkgd = stak->getbkgd(bkgdid);
    while (contents != nullptr) {
        HXHctext *t = contents;
        t->remove(contents);
        // A card's texts for background fields land on the background's own part records. Cards
        // therefore have to be built before their background: once its parts are built, take finds
        // none and the text is deleted.
        HXHcblock *owner = t->cardpart ? static_cast<HXHcblock *>(this) : bkgd;
        if (owner == nullptr || !owner->take(t))
            delete t;
    }

    for (HXControl *control : buildparts(stak, stack, stack)) {
        stack->appendcontrol(control);
        // The reference uses the new id given by the part's build, not the part number from the
        // file.
        HXHcaccess::addref(card, control->getid());
    }
    return card;
}

// Backgrounds.

IO_stat HXHcbkgd::parse(HXHcbytes block)
{
    const Layout &l = layout(bkgdlayout);
    bkgdid = block.u32(8);
    hc_raiseid(bkgdid);
    bitmapid = block.u32(l.bitmap);
    flags = block.u8(l.flags);
    // Card id 0 marks these contents as belonging to no single card, which HXHcbutton::build tests
    // for.
    parseparts(block, l.parts, block.u16(l.nparts), block.u16(l.ncontents), 0, false);
    return IO_NORMAL;
}

HXGroup *HXHcbkgd::build(HXHcstak *stak, HXStack *stack)
{
    HXGroup *group = static_cast<HXGroup *>(HXtemplategroup->clone(false, OP_NONE));
    group->setparent(stack);
    group->setflag(false, GF_NOT_BACKGROUND);
    group->setid(bkgdid);
    group->setname(name);
    name = nullptr;
    HXHcaccess::setscript(group, script);
    script = nullptr;
    HXRectangle r = stack->getrect();
    // The group covers the whole stack area in card coordinates: a stack at 100,80 sized 512 by
    // 342 gives 0,0,512,342.
    r.x = r.y = 0;
    HXHcaccess::setrect(group, r);
    group->setflag(flags & HC_CANT_DELETE, GF_CANT_DELETE);
    group->setflag(flags & HC_DONT_SEARCH, GF_DONT_SEARCH);

    if (bitmapid != 0) {
        HXHcbmap *picture = stak->removebmap(bitmapid);
        if (picture != nullptr) {
            // Has to come before build, which copies the visibility into the image.
            picture->setvisible(!(flags & HC_PICTURE_HIDDEN));
            // The picture lies below every part of the background.
            HXImage *image = picture->build();
            if (image != nullptr) {
                image->setparent(group);
                group->appendcontrol(image);
            }
            delete picture;
        }
    }

    while (contents != nullptr) {
        HXHctext *t = contents;
        t->remove(contents);
        // The background's own contents go to its own parts whatever the sign of their part id.
        if (!take(t))
            delete t;
    }
    for (HXControl *control : buildparts(stak, stack, group))
        group->appendcontrol(control);
    return group;
}
