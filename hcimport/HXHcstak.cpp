// Reading a HyperCard file into records, and building the engine stack from them.
#include "hcimport/HXHcstak.h"

#include <cstring>

#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcaccess.h"
#include "hcimport/HXHcconvert.h"
#include "hcimport/HXHcimport.h"
#include "hcimport/HXHcresources.h"
#include "hcimport/HXHcwrap.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "controls/HXAudioClip.h"
#include "objects/HXGroup.h"
#include "stacks/HXStack.h"

namespace {

// The STAK block's fields.
const uint4 STAK_VERSION = 108;
// The stored size is used for a second-format stack whose width and height are both nonzero;
// readblocks falls back to 512 by 342 for the rest.
const uint4 STAK_HEIGHT = 440;
const uint4 STAK_WIDTH = 442;
const uint4 STAK_SCRIPT = 1536;
// A block's header: its size, its type and its id.
const uint4 BLOCK_HEADER = 8;
// The first entry of FTBL, STBL and PAGE blocks, and an STBL entry's size.
const uint4 TABLE_START = 24;
// The stride of the table; readblocks uses the words at 2, 12, 14 and 16 of each entry and passes
// over the others.
const uint4 STYLE_ENTRY = 24;
// A page entry: a card id and, four bytes on, its flags.
const uint4 PAGE_ENTRY_MIN = 5;
// The LIST block's count of pages and its table of page ids and card counts.
const uint4 LIST_PAGES = 16;
const uint4 LIST_TABLE = 48;
const uint4 LIST_ENTRY = 6;
const uint1 PAGE_MARKED = 0x10;

const uint4 READ_CHUNK = 65536;

// Packs four characters with the first in the highest byte, so that "STAK" gives 0x5354414B, the
// form in which u32 reads a block's type. The casts through uint1 keep a character above 0x7F from
// spreading its sign bit over the other bytes.
uint4 typecode(const char *code)
{
    return (uint4)(uint1)code[0] << 24 | (uint4)(uint1)code[1] << 16 | (uint4)(uint1)code[2] << 8
           | (uint1)code[3];
}

// The built-in icons that stand for HyperCard's own: each engine icon with the HyperCard
// icons it replaces, searched in this order.
const struct {
    uint2 engine;
    // Sized for the longest row, that of icon 330. Shorter rows are filled up with zeros, so 0
    // must never be looked up here; geticon returns before the search for that id.
    uint2 hypercard[13];
} builtinicons[] = {
    {304, {3071}},
    {319, {24317, 30557, 5472, 21449}},
    {320, {15420, 1014, 9301, 902, 8347, 6043}},
    {321, {16560, 1013, 27009, 26425, 8348, 6044}},
    {322, {29903, 26865, 766, 24830}},
    {324, {3584, 2730, 2335, 6724}},
    {325, {16692, 29019, 32488, 4895}},
    {328, {1015}},
    {330, {24694, 26635, 25002, 32462, 23078, 13149, 29589, 17264, 11714, 17169, 3333, 11216,
           16321}},
    {331, {2}},
    {335, {1007}},
    {336, {1008}},
    {337, {4432, 15972}},
    {338, {21209, 8961, 22855, 4263, 12722}},
    {339, {18814, 24753, 49056}},
    {341, {24081}},
    {342, {1004, 12195}},
    {343, {1005, 31885}},
    {344, {1000, 1001, 32670, 21711}},
    {345, {17481, 3430}},
    {346, {11645}},
    {348, {20186, 10181, 49124}},
    {349, {59457}},
    {350, {20098, 27328, 22978, 15993}},
    {351, {1011}},
    {352, {11045, 20689, 13744, 13745, 8323, 10935}},
    {353, {21700, 21847, 2181}},
    {354, {1009}},
    {356, {27056, 17214}},
    {357, {16735}},
    {358, {7012, 18222, 18223}},
    {359, {1006, 1019}},
    {360, {28023, 28024, 28022}},
    {361, {2002, 21060, 2507, 31685, 1020, 8980, 12411, 19638}},
    {362, {19678}},
    {363, {2478}},
    {364, {14767}},
    {365, {26020}},
    {366, {15279}},
    {367, {17779, 19381, 8964, 28810, 8349, 23718}},
    {368, {8419, 22308, 8979, 28811, 8350, 23717, 27969, 9104}},
    {369, {20965, 17357}},
    {370, {1018, 9761, 27774}},
    {371, {21437}},
    {372, {2101}},
    {373, {2102}},
    {374, {2103}},
    {375, {2104}},
    {376, {2105}},
    {377, {2106}},
    {378, {8538, 29654}},
    {379, {1002, 1003, 26884}},
    {380, {17343}},
    {383, {25309}},
    {384, {6560}},
    {385, {3358}},
    {386, {49012, 49014}},
    {387, {1017, 20696, 17838, 17890, 17937}},
    {388, {10610, 17896, 23613}},
    {389, {18607, 6491}},
    {390, {49049}},
    {391, {49048}},
    {392, {49047}},
    {393, {49046}},
    {394, {26665, 59013, 49044, 49045}},
    {395, {16344, 290, 7142}},
    {396, {6720, 1012, 2162, 29114, 7417, 14953}},
    {601, {6464, 3835, 9120, 1016}},
    {602, {6179, 29484, 19162, 32650}},
    {604, {1}},
    {605, {6544, 65535}},
    {606, {11260}},
    {805, {21573}},
    {806, {21574}},
    {807, {21575}},
    {808, {21576}},
};
// An icon HyperCard had that the engine has no stand-in for.
const uint2 UNKNOWN_ICON = 330;

template <class T> T *findid(T *ring, uint4 id)
{
    // Ids are not checked for duplicates when records are read: the first match in ring order
    // wins.
    for (T *r : HXDL_ring(ring)) {
        if (r->id == id)
            return r;
    }
    return nullptr;
}

// Some stacks carry stray high bits in a block's size word (seen in the master block) and
// open all the same: the size without the bits that no block of the rest of the file could
// need. Another size that does not fit stays as it is and is refused.
uint4 strayless(uint4 size, uint4 room)
{
    uint4 low = 1;
    // Finds the smallest power of two above room. The second condition stops the shift at the top
    // bit, where one more would give 0 and never end the loop.
    while (low <= room && low < 0x80000000u)
        low <<= 1;
    // With 0x5000 bytes left, low is 0x8000, so a size of 0x01000200 becomes 0x200. The result is
    // taken only when it changed, covers a header and fits; otherwise the caller gets the stored
    // size back and its own check refuses it.
    uint4 trimmed = size & (low - 1);
    return trimmed != size && trimmed >= BLOCK_HEADER && trimmed <= room ? trimmed : size;
}

} // namespace

// Takes over n, which must come from new[]: the destructor and read both release it with delete[].
HXHcstak::HXHcstak(char *n) : name(n) {}

// Frees what build has not used up. After a full build that is the name and any cards that no page
// listed; after a failed read it is every record made so far.
HXHcstak::~HXHcstak()
{
    delete[] name;
    delete[] script;
    hc_freering(backgrounds);
    hc_freering(cards);
    hc_freering(bitmaps);
    hc_freering(icons);
    hc_freering(cursors);
    hc_freering(sounds);
}

IO_stat HXHcstak::read(IO_header *stream)
{
    std::vector<uint1> file;
    for (;;) {
        // Tested before each chunk is added, so the buffer never grows more than one chunk past
        // the limit.
        if (file.size() > HX_MAX_FILE) {
            hc_log("Error: the file is larger than any stack");
            return IO_ERROR;
        }
        size_t used = file.size();
        file.resize(used + READ_CHUNK);
        uint4 n = READ_CHUNK;
        IO_stat stat = IO_read(file.data() + used, 1, n, stream);
        // The buffer is cut back to n bytes before the status is looked at, so the short chunk
        // that comes with the end of the file is kept.
        file.resize(used + n);
        if (stat == IO_EOF)
            break;
        if (stat != IO_NORMAL)
            return IO_ERROR;
    }
    return read(std::move(file));
}

IO_stat HXHcstak::read(std::vector<uint1> file)
{
    // Worked out in 64 bits, so a large file's product does not wrap, and before the file is moved
    // away below. The shared figure is only raised here; a smaller stack leaves it as it is.
    uint64_t room = (uint64_t)file.size() * HX_HC_PICTURE_RATIO;
    if (room > HXhcstate.picturebytes)
        HXhcstate.picturebytes = room;
    HXHcforks forks;
    if (!hc_unwrap(std::move(file), forks))
        return IO_ERROR;
    // A name found while unwrapping replaces the one given to the constructor, and build names the
    // stack from it.
    if (!forks.name.empty()) {
        delete[] name;
        name = strclone(forks.name.c_str());
    }
    if (readblocks(forks.data) != IO_NORMAL)
        return IO_ERROR;
    // A plain file brings no resource fork: this host keeps none beside a file.
    if (forks.rsrc.size != 0)
        readresources(forks.rsrc);
    return IO_NORMAL;
}

// Walks the data fork block by block, each starting where the one before it ends, and turns each
// known type into records or tables. Reaching TAIL is the only success; on an error the records
// already on the rings stay there for the destructor.
IO_stat HXHcstak::readblocks(HXHcbytes data)
{
    uint4 pos = 0;
    for (;;) {
        if (!data.has(pos, BLOCK_HEADER)) {
            hc_log("Error: the stack ends at offset %u without its TAIL block", pos);
            return IO_ERROR;
        }
        uint4 size = data.u32(pos);
        uint4 type = data.u32(pos + 4);
        // This type gets a fixed size in place of its stored one. The check below still applies,
        // so fewer than 512 remaining bytes end the read.
        if (type == 0xFFFF5354)
            size = 512;
        else if (!data.has(pos, size))
            size = strayless(size, data.size - pos);
        // A block smaller than its header would never move the walk on.
        if (size < BLOCK_HEADER || !data.has(pos, size)) {
            hc_log("Error: bad section size %u at offset %u", size, pos);
            return IO_ERROR;
        }
        HXHcbytes block = data.sub(pos, size);
        if (type == typecode("STAK")) {
            uint1 version = block.u8(STAK_VERSION);
            if (version == 0)
                version = 1;
            if (version != 1 && version != 2) {
                hc_log("Error: unknown stack format %u", version);
                return IO_ERROR;
            }
            HXhcstate.version = version;
            cardheight = block.u16(STAK_HEIGHT);
            cardwidth = block.u16(STAK_WIDTH);
            // The first format always gets 512 by 342. A second-format stack gets both values as
            // soon as one is missing: 640 by 0 becomes 512 by 342, not 640 by 342.
            if (version == 1 || cardwidth == 0 || cardheight == 0) {
                cardwidth = 512;
                cardheight = 342;
            }
            HXHcbytes s = block.sub(STAK_SCRIPT, block.strlength(STAK_SCRIPT));
            // A second STAK block would replace the script, so the earlier one is released first.
            delete[] script;
            script = convert_string((const char *)s.data, s.size);
        } else if (type == typecode("LIST")) {
            // The offset depends on the version that the STAK block stored in the shared state, so
            // STAK has to come before LIST in the file.
            pageentrysize = block.u16(HXhcstate.version == 1 ? 24 : 28);
            // The page table: an id and a card count for each page. Where the table lies
            // in the first format is not known, so those pages stay in file order.
            pageorder.clear();
            if (HXhcstate.version == 2) {
                // The stored count is held to the entries that fit in the block. Only the page id,
                // the first four bytes of an entry, is kept; the card count after it is stepped
                // over.
                uint4 count = block.u32(LIST_PAGES);
                for (uint4 i = 0, at = LIST_TABLE; i < count && block.has(at, LIST_ENTRY);
                     i++, at += LIST_ENTRY)
                    pageorder.push_back(block.u32(at));
            }
        } else if (type == typecode("PAGE")) {
            // Copied, because the pages are read from build, when the forks local to read are
            // gone.
            pages.emplace_back(block.data, block.data + block.size);
        } else if (type == typecode("FTBL")) {
            uint2 count = block.u16(18);
            uint4 at = TABLE_START;
            for (uint2 i = 0; i < count && block.has(at, 3); i++) {
                uint4 length = block.strlength(at + 2);
                std::string hcname((const char *)block.data + at + 2, length);
                fonts.push_back({block.u16(at), convert_font(hcname.c_str())});
                // Steps over the two-byte id, the name and its end byte, rounded up to an even
                // offset. A name of 6 characters takes 9 bytes and moves on 10; one of 7 takes
                // exactly 10.
                at += 2 * ((length + 4) / 2);
            }
        } else if (type == typecode("STBL")) {
            // A count larger than the table stops at the last whole entry. Just the style word is
            // converted here; getatts hands the font id on to getfont and returns the size as
            // stored.
            uint2 count = block.u16(18);
            for (uint4 i = 0, at = TABLE_START; i < count && block.has(at, STYLE_ENTRY);
                 i++, at += STYLE_ENTRY)
                styles.push_back({block.u16(at + 2), block.u16(at + 12), block.u16(at + 16),
                                  convert_style(block.u16(at + 14))});
        } else if (type == typecode("BKGD")) {
            HXHcbkgd *b = new HXHcbkgd;
            // On the ring before it is parsed, so that a failed parse leaves it to the destructor
            // and not leaked; cards and bitmaps do the same.
            b->appendto(backgrounds);
            if (b->parse(block) != IO_NORMAL)
                return IO_ERROR;
        } else if (type == typecode("CARD")) {
            HXHccard *c = new HXHccard;
            c->appendto(cards);
            if (c->parse(block) != IO_NORMAL)
                return IO_ERROR;
        } else if (type == typecode("BMAP")) {
            HXHcbmap *b = new HXHcbmap;
            b->appendto(bitmaps);
            if (b->parse(block) != IO_NORMAL)
                return IO_ERROR;
        } else if (type == typecode("TAIL")) {
            return IO_NORMAL;
        } else if (type != typecode("FREE") && type != typecode("MAST")
                   && type != typecode("PRNT") && type != typecode("PRFT")
                   && type != typecode("PRST"))
            hc_log("Error: unknown section type -> %x", type);
        // The size was checked to be at least a header and to lie within the data, so pos moves on
        // and cannot pass the end.
        pos += size;
    }
}

void HXHcstak::readresources(HXHcbytes fork)
{
    std::vector<HXHcresource> resources;
    // Without a map the list stays empty, the loop below does nothing and the import goes on with
    // the data fork alone.
    if (!hc_resources(fork, resources))
        hc_log("Error: the resource fork holds no resource map");
    HXhcstate.iconx = HXhcstate.icony = 0;
    HXhcstate.cursorx = HXhcstate.cursory = 0;
    for (const HXHcresource &r : resources) {
        // An owned copy, or null for an unnamed resource. Each branch must pass it on or free it.
        char *rname = r.name.empty() ? nullptr : strclone(r.name.c_str());
        if (strcmp(r.type, "ICON") == 0) {
            HXHcbmap *b = new HXHcbmap;
            b->appendto(icons);
            b->icon(r.id, rname, r.data);
            hc_keepid(r.id);
        } else if (strcmp(r.type, "CURS") == 0) {
            HXHcbmap *b = new HXHcbmap;
            b->appendto(cursors);
            b->cursor(r.id, rname, r.data);
            hc_keepid(r.id);
        } else if (strcmp(r.type, "snd ") == 0) {
            HXHcsnd *s = new HXHcsnd;
            // import takes rname even when it returns false, so deleting the record also frees the
            // name.
            if (s->import(r.id, rname, r.data))
                s->appendto(sounds);
            else
                delete s;
        } else {
            hc_log("Not converting %4.4s id %5d \"%s\"", r.type, r.id, r.name.c_str());
            delete[] rname;
        }
    }
}

// Tries the stack's own icons first, then the table, then the fallback. Id 1015 stays 1015 if the
// stack has such an icon and becomes 328 if not; 12345, which is in no row, becomes 330.
uint2 HXHcstak::geticon(uint2 id) const
{
    // Has to come before the table search: 0 would match the zero filling of the first row and
    // give icon 304.
    if (id == 0)
        return 0;
    if (findid(icons, id) != nullptr)
        return id;
    for (const auto &row : builtinicons)
        for (uint2 hc : row.hypercard)
            if (hc == id)
                return row.engine;
    return UNKNOWN_ICON;
}

HXHcbmap *HXHcstak::getbmap(uint4 id) const
{
    return findid(bitmaps, id);
}

// Unlinks the bitmap and passes it to the caller, who must delete it. Once taken, it is no longer
// among those that build adds to the stack as card pictures. Null when no bitmap has the id.
HXHcbmap *HXHcstak::removebmap(uint4 id)
{
    HXHcbmap *b = findid(bitmaps, id);
    if (b != nullptr)
        b->remove(bitmaps);
    return b;
}

HXHcbkgd *HXHcstak::getbkgd(uint4 id) const
{
    for (HXHcbkgd *b : HXDL_ring(backgrounds)) {
        if (b->bkgdid == id)
            return b;
    }
    return nullptr;
}

// The pointer leads into the fonts table and holds only while that table is unchanged. Null for an
// id that is not in it.
const char *HXHcstak::getfont(uint2 id) const
{
    for (const Font &f : fonts)
        if (f.id == id)
            return f.name.c_str();
    return nullptr;
}

// A null font means that the style names none (0xFFFF) or one that FTBL did not list. An unknown
// style id gives null, size 0xFFFF and the plain style, so all three results are set on every
// path.
void HXHcstak::getatts(uint2 styleid, const char *&font, uint2 &size, uint2 &style) const
{
    for (const Style &s : styles)
        if (s.id == styleid) {
            font = s.fontid == 0xFFFF ? nullptr : getfont(s.fontid);
            size = s.size;
            style = s.style;
            return;
        }
    font = nullptr;
    size = 0xFFFF;
    style = HC_PLAIN_STYLE;
}

// Pages named by the LIST block come first, each once, then the others in file order. With pages
// 7, 3, 9 in the file and a list of 9, 7, 7 the result is 9, 7, 3. The pointers lead into pages,
// which must not change while they are used.
std::vector<const std::vector<uint1> *> HXHcstak::pagesinorder() const
{
    std::vector<const std::vector<uint1> *> order;
    std::vector<bool> taken(pages.size(), false);
    for (uint4 id : pageorder)
        for (size_t i = 0; i < pages.size(); i++)
            if (!taken[i] && HXHcbytes(pages[i].data(), (uint4)pages[i].size()).u32(8) == id) {
                taken[i] = true;
                order.push_back(&pages[i]);
                break;
            }
    for (size_t i = 0; i < pages.size(); i++)
        if (!taken[i])
            order.push_back(&pages[i]);
    return order;
}

void HXHcstak::readpages()
{
    // A smaller entry could not hold the flags byte at offset 4, and a size of 0 would keep the
    // loop below at the same offset for ever.
    if (!pages.empty() && pageentrysize < PAGE_ENTRY_MIN)
        hc_log("Error: bad page entry size %u: cards stay in file order", pageentrysize);
    else
        for (const std::vector<uint1> *page : pagesinorder()) {
            HXHcbytes p(page->data(), (uint4)page->size());
            for (uint4 at = TABLE_START; p.has(at, pageentrysize); at += pageentrysize) {
                uint4 id = p.u32(at);
                // A zero id ends the entries of this page only; the next page is still read.
                if (id == 0)
                    break;
                // orderids and ordermarks grow together: build uses one index for both.
                orderids.push_back(id);
                ordermarks.push_back(p.u8(at + 4) & PAGE_MARKED);
            }
        }
    pages.clear();
}

// Empties the ring into a hidden group of images, deleting each record once its image is made. An
// empty ring makes no group.
void HXHcstak::buildgroup(HXStack *stack, HXHcbmap *&ring, const char *groupname)
{
    if (ring == nullptr)
        return;
    // A group on no card: buttons and cursors find its images by id.
    HXGroup *group = static_cast<HXGroup *>(HXtemplategroup->clone(false, OP_NONE));
    group->setflag(false, GF_NOT_BACKGROUND);
    group->setid(hc_newid());
    group->setname(strclone(groupname));
    group->setparent(stack);
    stack->appendcontrol(group);
    while (ring != nullptr) {
        HXHcbmap *b = ring;
        b->remove(ring);
        HXImage *image = b->build();
        if (image != nullptr) {
            image->setparent(group);
            group->appendcontrol(image);
        }
        // Objects made later number above the icons too.
        hc_raiseid(b->id);
        delete b;
    }
}

// Uses up the records: each ring is emptied into the new stack, so this can be done only once per
// import. The caller gets the stack.
HXStack *HXHcstak::build()
{
    HXStack *stack = HXtemplatestack->clone();
    stack->setflag(true, HX_STACK_HC_STACK | HX_STACK_HC_ADDRESSING | HX_STACK_DYNAMIC_PATHS);
    // Only the last part of a path is used: "stacks/Home" gives "Home". The stack gets its own
    // copy, as the destructor still frees name.
    const char *slash = strrchr(name, '/');
    stack->setname(strclone(slash != nullptr ? slash + 1 : name));
    if (script != nullptr) {
        HXHcaccess::setscript(stack, script);
        // The stack has the script now; clearing the pointer keeps the destructor from freeing it.
        script = nullptr;
    }
    HXHcaccess::setrect(stack, {0, 0, cardwidth, cardheight});
    HXHcaccess::setfont(stack, stack, "helvetica", 12, HC_PLAIN_STYLE, HX_heightfromsize(12));

    // Cards first: building a card hands its contents of background parts to the records
    // of its background, which are built after.
    readpages();
    // With no page entries the cards are built in file order and no marks are set.
    if (orderids.empty())
        while (cards != nullptr) {
            HXHccard *c = cards;
            c->remove(cards);
            HXHcaccess::appendcard(stack, c->build(this, stack));
            delete c;
        }
    else
        for (size_t i = 0; i < orderids.size(); i++) {
            // A card listed twice is built once.
            HXHccard *c = nullptr;
            for (HXHccard *listed : HXDL_ring(cards)) {
                if (listed->cardid == orderids[i]) {
                    c = listed;
                    break;
                }
            }
            // The id has no record, or its card was already built. The index still moves on, so
            // later cards keep their own marks.
            if (c == nullptr)
                continue;
            c->remove(cards);
            HXCard *card = c->build(this, stack);
            card->setmark(ordermarks[i] != 0);
            HXHcaccess::appendcard(stack, card);
            delete c;
        }

    while (backgrounds != nullptr) {
        HXHcbkgd *b = backgrounds;
        b->remove(backgrounds);
        stack->appendcontrol(b->build(this, stack));
        delete b;
    }
    // The card pictures; those of backgrounds went with them.
    while (bitmaps != nullptr) {
        HXHcbmap *b = bitmaps;
        b->remove(bitmaps);
        HXImage *image = b->build();
        // A bitmap that yields no image is dropped, and its record is freed all the same.
        if (image != nullptr) {
            image->setparent(stack);
            stack->appendcontrol(image);
        }
        delete b;
    }
    // Both groups come before the stack takes its id below, because buildgroup passes every icon
    // and cursor id to hc_raiseid.
    buildgroup(stack, icons, "HC Icons");
    buildgroup(stack, cursors, "HC cursors");

    // New objects number above every HyperCard id, the clips first.
    stack->setid(HXhcstate.highest);
    while (sounds != nullptr) {
        HXHcsnd *s = sounds;
        s->remove(sounds);
        stack->appendaclip(s->build());
        delete s;
    }
    return stack;
}
