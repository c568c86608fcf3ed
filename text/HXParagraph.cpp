// Paragraphs of field text: the text buffer, its runs, editing and range attributes.
#include "text/HXParagraph.h"

#include <cassert>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "text/HXTextHost.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "system/HXSystem.h"

// The buffer's growth rule: the needed size plus 32, rounded down to a multiple of 32.
// With at most HX_PARAGRAPH_MAX characters (+ NUL) the result still fits 16 bits.
static uint4 growsize(uint4 needed)
{
    return (needed + 32) & ~(uint4)31;
}
static_assert(((HX_PARAGRAPH_MAX + 1 + 32) & ~31) <= 0xFFFF, "paragraph buffer fits 16 bits");

uint4 HXParagraph::changes = 0;
uint4 HXParagraph::moves = 0;
const HXParagraph *HXParagraph::steady = nullptr;

// A field holds one for every line of its text: five of the pool's grains, no more.
static_assert(sizeof(HXParagraph) <= 80, "a paragraph stays small");

HXTextblock *HXTextblock::make(uint4 n, bool populate)
{
    void *m = ::operator new(sizeof(HXTextblock) + (size_t)n);
    HXTextblock *block = new (m) HXTextblock(n);
    // The block is written at once: its pages come in one call.
    if (populate) {
        HXSpan pages = {block + 1, n};
        HXS_populate(&pages, 1);
    }
    return block;
}

// The start of a mapping that blocks were made in together.
struct HXTextblock::Shared {
    size_t bytes;       // the mapping's
    size_t live;        // its blocks, and one for the room while it makes them
};

namespace {

const uintptr_t PAGE = 4096;

size_t roundup(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

// A block's room in a mapping, aligned for the next block's header.
size_t blockroom(uint4 n)
{
    return roundup(sizeof(HXTextblock) + (size_t)n, alignof(HXTextblock));
}

} // namespace

HXTextblock::Room::Room(const std::vector<uint4> &s, bool together) : sizes(s)
{
    if (!together)
        return;
    size_t bytes = roundup(sizeof(Shared), alignof(HXTextblock));
    for (uint4 n : sizes)
        bytes += blockroom(n);
    bytes = roundup(bytes, PAGE);
    void *m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    shared = new (m) Shared{bytes, 1};
    next = static_cast<char *>(m) + roundup(sizeof(Shared), alignof(HXTextblock));
}

HXTextblock::Room::~Room()
{
    if (shared != nullptr && --shared->live == 0)
        (void)munmap(shared, shared->bytes);
}

HXSpan HXTextblock::Room::pages() const
{
    if (shared == nullptr)
        return {nullptr, 0};
    return {shared, shared->bytes};
}

HXTextblock *HXTextblock::Room::make()
{
    assert(made < sizes.size());
    uint4 n = sizes[made++];
    if (shared == nullptr)
        return HXTextblock::make(n, false);
    HXTextblock *block = new (next) HXTextblock(n);
    block->shared = shared;
    shared->live++;
    next += blockroom(n);
    return block;
}

char *HXTextblock::put(uint4 &at, const char *s, uint4 n)
{
    assert(at + PREFIX + n <= size);
    char *base = reinterpret_cast<char *>(this + 1);
    uint4 from = (uint4)sizeof(HXTextblock) + at + PREFIX;
    memcpy(base + at, &from, PREFIX);
    char *t = base + at + PREFIX;
    memcpy(t, s, n);
    at += PREFIX + n;
    return t;
}

HXTextblock *HXTextblock::of(char *text)
{
    uint4 from;
    memcpy(&from, text - PREFIX, PREFIX);
    return reinterpret_cast<HXTextblock *>(text - from);
}

void HXTextblock::release()
{
    if (--refs != 0)
        return;
    Shared *in = shared;
    if (in == nullptr) {
        this->~HXTextblock();
        ::operator delete(this);
        return;
    }
    // The pages that lie wholly inside the block go back now; those it shares with the
    // blocks beside it go with the mapping.
    uintptr_t from = roundup((uintptr_t)this, PAGE);
    uintptr_t to = ((uintptr_t)(this + 1) + size) & ~(PAGE - 1);
    this->~HXTextblock();
    if (to > from)
        (void)madvise((void *)from, to - from, MADV_DONTNEED);
    if (--in->live == 0)
        (void)munmap(in, in->bytes);
}

HXParagraph::HXParagraph()
    : parent(nullptr), text(nullptr), blocks(nullptr), lines(nullptr),
      buffersize(0), textsize(0), focusedindex(0), startindex(HX_PG_NONE),
      endindex(HX_PG_NONE), originalindex(HX_PG_NONE), opened(0), state(0)
{
    moved();
}

HXParagraph::HXParagraph(HXTextHost *host, char *t, uint2 size) : HXParagraph(host, t, size, true)
{
}

HXParagraph::HXParagraph(HXTextHost *host, char *t, uint2 size, bool counted)
    : parent(host), text(t), blocks(nullptr), lines(nullptr),
      buffersize(size), textsize(size), focusedindex(0), startindex(HX_PG_NONE),
      endindex(HX_PG_NONE), originalindex(HX_PG_NONE), opened(0), state(0), shared(1)
{
    if (counted)
        moved();
    HXTextblock::of(t)->take();
}

HXParagraph::HXParagraph(const HXParagraph &pref)
    : HXDLlist(pref), parent(pref.parent), text(nullptr), blocks(nullptr),
      lines(nullptr), buffersize(0), textsize(0), focusedindex(0), startindex(HX_PG_NONE),
      endindex(HX_PG_NONE), originalindex(HX_PG_NONE), opened(0), state(0)
{
    moved();
    if (pref.text != nullptr) {
        text = new char[pref.textsize];
        memcpy(text, pref.text, pref.textsize);
        buffersize = textsize = pref.textsize;
    }
    if (pref.blocks != nullptr) {
        for (const HXBlock *b : HXDL_ring(pref.blocks)) {
            HXBlock *nb = new HXBlock(*b);
            nb->setparent(this);
            nb->appendto(blocks);
        }
    }
}

HXParagraph::~HXParagraph()
{
    moved();
    if (steady == this)
        steady = nullptr;
    while (opened)
        close();
    deletelines();
    while (blocks != nullptr) {
        HXBlock *b = blocks;
        b->remove(blocks);
        delete b;
    }
    releasetext();
}

void HXParagraph::releasetext()
{
    if (shared) {
        HXTextblock::of(text)->release();
        shared = 0;
    } else
        delete[] text;
    text = nullptr;
}

static char *makebuffer(const char *s, uint4 n, bool linefeedspace)
{
    char *buffer = new char[n + 1];
    for (uint4 i = 0; i < n; i++) {
        char c = s[i];
        buffer[i] = (c == '\0' || (linefeedspace && c == '\n')) ? ' ' : c;
    }
    buffer[n] = '\0';
    return buffer;
}

// Appends paragraphs holding s[0, n), as many as it takes to keep each within the limit.
static void addparagraphs(HXParagraph *&list, HXTextHost *host, const char *s, uint4 n,
                          bool linefeedspace)
{
    do {
        uint4 piece = n < HX_PARAGRAPH_MAX ? n : HX_PARAGRAPH_MAX;
        HXParagraph *pg = new HXParagraph;
        pg->setparent(host);
        pg->settext(makebuffer(s, piece, linefeedspace), (uint2)(piece + 1));
        pg->appendto(list);
        s += piece;
        n -= piece;
    } while (n > 0);
}

HXParagraph *HXParagraph::fromtext(HXTextHost *host, const HXString &s, Boolean formatted)
{
    HXParagraph *list = nullptr;
    const char *sptr = s.getstring();
    uint4 left = s.getlength();
    if (left == 0 || sptr == nullptr) {
        addparagraphs(list, host, "", 0, false);
        return list;
    }
    const char *start = sptr;
    const char *end = sptr + left;
    const char *p = sptr;
    while (p < end) {
        if (*p == '\n') {
            if (!formatted) {
                addparagraphs(list, host, start, (uint4)(p - start), false);
                start = ++p;
                continue;
            }
            if (p + 1 < end && p[1] == '\n') {
                addparagraphs(list, host, start, (uint4)(p - start), true);
                p += 2;
                start = p;
                continue;
            }
        }
        p++;
    }
    addparagraphs(list, host, start, (uint4)(end - start), formatted);
    return list;
}

IO_stat HXParagraph::load(IO_header *stream, const char *version)
{
    IO_stat stat;
    touched();
    releasetext();
    if ((stat = IO_read_string(text, stream, 2)) != IO_NORMAL)
        return stat;
    if (text != nullptr) {
        size_t length = strlen(text);
        if (length > HX_PARAGRAPH_MAX) {   // only a foreign writer stores more
            length = HX_PARAGRAPH_MAX;
            text[length] = '\0';
        }
        textsize = buffersize = (uint2)(length + 1);
    }
    return loadruns(stream, version);
}

IO_stat HXParagraph::loadruns(IO_header *stream, const char *version)
{
    IO_stat stat;
    while (true) {
        uint1 type;
        if ((stat = IO_read_uint1(&type, stream)) != IO_NORMAL) {
            fixruns();
            return stat;   // a record ends at the next record's tag
        }
        if (type != HX_BLOCK_TAG) {
            // The next record's tag, for the caller.
            if ((stat = HXS_seek_cur(stream, -1)) != IO_NORMAL) {
                fixruns();
                return stat;
            }
            break;
        }
        HXBlock *b = new HXBlock;
        b->setparent(this);
        if ((stat = b->load(stream, version)) != IO_NORMAL) {
            delete b;
            fixruns();
            return stat;
        }
        b->appendto(blocks);
    }
    fixruns();
    return IO_NORMAL;
}

void HXParagraph::fixruns()
{
    if (blocks == nullptr)
        return;
    if (text == nullptr) {
        text = new char[1];
        text[0] = '\0';
        textsize = buffersize = 1;
    }
    uint2 length = gettextlength();
    uint2 at = 0;
    for (HXBlock *b : HXDL_ring(blocks)) {
        uint2 i, s;
        b->getindex(i, s);
        if (s > length - at)
            s = length - at;
        if (b->next() == blocks)    // the last run reaches the end
            s = length - at;
        uint2 oi, os;
        b->getindex(oi, os);
        // A run that fits keeps its flags as stored, so that it is written back the same.
        if (oi != at || os != s)
            b->setindex(text, at, s);
        at += s;
    }
}

IO_stat HXParagraph::save(IO_header *stream)
{
    IO_stat stat;
    defrag();
    if ((stat = IO_write_uint1(HX_PARAGRAPH_TAG, stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_string(text, stream, 2)) != IO_NORMAL)
        return stat;
    if (blocks == nullptr || (blocks->next() == blocks && !blocks->haveatts()))
        return IO_NORMAL;
    for (HXBlock *b : HXDL_ring(blocks)) {
        if ((stat = b->save(stream)) != IO_NORMAL)
            return stat;
    }
    return IO_NORMAL;
}

void HXParagraph::open()
{
    if (opened++ != 0)
        return;
    state = 0;
    // A text without runs gets its run when one is first needed (inittext), so that a
    // big plain text opens without a run for each paragraph.
    if (text == nullptr)
        inittext();
    else {
        for (HXBlock *b : HXDL_ring(blocks))
            b->open();
    }
}

void HXParagraph::close()
{
    if (opened == 0 || --opened != 0)
        return;
    defrag();
    deletelines();
    startindex = endindex = originalindex = HX_PG_NONE;
    for (HXBlock *b : HXDL_ring(blocks))
        b->close();
}

void HXParagraph::inittext()
{
    if (text == nullptr) {
        text = new char[1];
        text[0] = '\0';
        textsize = buffersize = 1;
    }
    if (blocks == nullptr) {
        HXBlock *b = new HXBlock;
        b->setparent(this);
        b->setindex(text, 0, gettextlength());
        b->appendto(blocks);
        if (opened)
            b->open();
    }
}

const char *HXParagraph::gettext()
{
    if (text == nullptr)
        inittext();
    return text;
}

uint2 HXParagraph::gettextsize()
{
    if (text == nullptr)
        inittext();
    return textsize;
}

void HXParagraph::settext(char *buffer, uint2 size)
{
    deletelines();
    while (blocks != nullptr) {
        HXBlock *b = blocks;
        b->remove(blocks);
        delete b;
    }
    if (buffer != text)
        releasetext();
    text = buffer;
    textsize = buffersize = size;
    HXBlock *b = new HXBlock;
    b->setparent(this);
    b->setindex(text, 0, gettextlength());
    b->appendto(blocks);
    if (opened)
        b->open();
}

void HXParagraph::adopttext(char *buffer, uint2 size)
{
    touched();
    deletelines();
    while (blocks != nullptr) {
        HXBlock *b = blocks;
        b->remove(blocks);
        delete b;
    }
    releasetext();
    text = buffer;
    textsize = buffersize = size;
}

bool HXParagraph::isplain()
{
    return text != nullptr && !hasatts();
}

void HXParagraph::resettext(char *buffer, uint2 size)
{
    touched();
    if (shared)
        releasetext();
    text = buffer;
    textsize = buffersize = size;
    if (blocks == nullptr)
        inittext();
    HXBlock *last = blocks->prev();
    uint2 i = last->getindex();
    last->setindex(text, i, size - 1 > i ? size - 1 - i : 0);
}

void HXParagraph::resetfontindex(HXFontTable *oldtable)
{
    if (blocks == nullptr)
        return;
    for (HXBlock *b : HXDL_ring(blocks))
        b->resetfontindex(oldtable);
}

Boolean HXParagraph::hasatts()
{
    if (blocks == nullptr)
        return false;
    return blocks->next() != blocks || blocks->haveatts();
}

void HXParagraph::deletelines()
{
    // Every change of the text, and the destructor, lay the lines out again from here.
    touched();
    measured = 0;
    while (lines != nullptr) {
        HXDLlist *l = lines;
        l->remove(lines);
        delete l;
    }
}

void HXParagraph::setselectionindex(uint2 si, uint2 ei)
{
    startindex = originalindex = si;
    endindex = focusedindex = ei;
}

void HXParagraph::clearselection()
{
    startindex = endindex = originalindex = HX_PG_NONE;
    state = 0;
}

void HXParagraph::grow(uint4 needed)
{
    if (needed <= buffersize && text != nullptr)
        return;
    uint4 newsize = growsize(needed);
    char *nt = new char[newsize];
    if (text != nullptr)
        memcpy(nt, text, textsize);
    releasetext();
    text = nt;
    buffersize = (uint2)newsize;
}

void HXParagraph::retab()
{
    for (HXBlock *b : HXDL_ring(blocks)) {
        uint2 i, s;
        b->getindex(i, s);
        b->setindex(text, i, s);
    }
}

void HXParagraph::insertbytes(const char *s, uint2 length)
{
    gettext();
    if (focusedindex > gettextlength())
        focusedindex = gettextlength();
    HXBlock *receiver = indextoblock(focusedindex == 0 ? HX_PG_NONE : focusedindex - 1, true);
    grow((uint4)textsize + length);
    memmove(text + focusedindex + length, text + focusedindex, textsize - focusedindex);
    for (uint2 i = 0; i < length; i++)
        text[focusedindex + i] = s[i] == '\0' ? ' ' : s[i];
    textsize += length;
    bool after = false;
    for (HXBlock *b : HXDL_ring(blocks)) {
        uint2 i, sz;
        b->getindex(i, sz);
        if (b == receiver) {
            b->setindex(text, i, sz + length);
            after = true;
        } else if (after)
            b->setindex(text, i + length, sz);
    }
    retab();
    // Layout keeps no stale line over changed text.
    deletelines();
}

Boolean HXParagraph::finsert(const HXString &s)
{
    uint4 length = s.getlength();
    const char *sptr = s.getstring();
    state = 0;
    gettext();
    if (blocks == nullptr)
        inittext();
    if (length == 0)
        return false;
    if (focusedindex > gettextlength())
        focusedindex = gettextlength();
    if ((uint4)gettextlength() + length <= HX_PARAGRAPH_MAX) {
        uint2 start = focusedindex;
        insertbytes(sptr, (uint2)length);
        HXParagraph *pg = this;
        uint2 pos = start;
        uint2 end = (uint2)(start + length);
        Boolean split = false;
        while (pos < end) {
            if (pg->text[pos] == '\n') {
                pg->focusedindex = pos;
                pg->split();
                pg = pg->next();
                end -= pos + 1;
                pos = 0;
                split = true;
            } else
                pos++;
        }
        if (split) {
            pg->setselectionindex(end, end);
            pg->state = 0;
            clearselection();
            focusedindex = 0;
        } else
            setselectionindex(end, end);
        return split;
    }
    // Too long for one paragraph: the text after the focus waits in a paragraph of its own
    // while the string fills paragraphs line by line, each line split where it overflows.
    HXParagraph *suffix = nullptr;
    if (focusedindex < gettextlength()) {
        split();
        suffix = next();
    }
    HXParagraph *pg = this;
    uint2 from = focusedindex;      // where the string's text in pg starts
    const char *p = sptr;
    uint4 left = length;
    while (left > 0) {
        const char *lf = (const char *)memchr(p, '\n', left);
        uint4 linelength = lf != nullptr ? (uint4)(lf - p) : left;
        while (linelength > 0) {
            uint2 room = HX_PARAGRAPH_MAX - pg->gettextlength();
            if (room == 0) {
                pg->focusedindex = pg->gettextlength();
                pg->split();
                pg = pg->next();
                from = 0;
                continue;
            }
            uint2 n = linelength < room ? (uint2)linelength : room;
            pg->focusedindex = pg->gettextlength();
            pg->insertbytes(p, n);
            p += n;
            left -= n;
            linelength -= n;
        }
        if (lf != nullptr) {
            pg->focusedindex = pg->gettextlength();
            pg->split();
            pg = pg->next();
            from = 0;
            p++;
            left--;
        }
    }
    uint2 focus = pg->gettextlength();
    if (suffix != nullptr) {
        pg = pg->jointail(from);
        focus = pg->getfocusindex();
    }
    pg->setselectionindex(focus, focus);
    pg->state = 0;
    if (pg != this) {
        clearselection();
        focusedindex = 0;
    }
    return true;
}

void HXParagraph::deletestring(uint2 si, uint2 ei)
{
    gettext();
    if (blocks == nullptr)
        inittext();
    uint2 length = gettextlength();
    if (ei > length)
        ei = length;
    if (si >= ei)
        return;
    uint2 count = ei - si;
    if (focusedindex >= ei)
        focusedindex -= count;
    else if (focusedindex > si)
        focusedindex = si;
    startindex = endindex = originalindex = focusedindex;
    // Each run's ends move as the characters they bound do.
    auto map = [si, ei, count](uint2 x) -> uint2 {
        if (x <= si)
            return x;
        if (x < ei)
            return si;
        return x - count;
    };
    memmove(text + si, text + ei, textsize - ei);
    textsize -= count;
    for (HXBlock *b : HXDL_ring(blocks)) {
        uint2 i, s;
        b->getindex(i, s);
        uint2 ni = map(i);
        uint2 ne = map(i + s);
        b->setindex(text, ni, ne - ni);
    }
    clearzeros();
    retab();
    deletelines();
}

void HXParagraph::deleteselection()
{
    if (startindex != HX_PG_NONE && startindex != endindex) {
        focusedindex = startindex;
        deletestring(startindex, endindex);
    }
    startindex = endindex = originalindex = HX_PG_NONE;
    state = 0;
}

char *HXParagraph::getselectiontext()
{
    if (startindex == HX_PG_NONE || startindex >= endindex || text == nullptr)
        return empty();
    uint2 e = endindex < gettextlength() ? endindex : gettextlength();
    uint2 n = e > startindex ? e - startindex : 0;
    char *s = new char[n + 1];
    memcpy(s, text + startindex, n);
    s[n] = '\0';
    return s;
}

HXParagraph *HXParagraph::copyselection()
{
    HXParagraph *pg = new HXParagraph(*this);
    pg->gettext();
    if (pg->blocks == nullptr)
        pg->inittext();
    uint2 si = startindex == HX_PG_NONE ? 0 : startindex;
    uint2 ei = endindex == HX_PG_NONE ? si : endindex;
    if (ei < pg->gettextlength()) {
        pg->focusedindex = ei;
        pg->split();
        HXParagraph *tail = pg->next();
        tail->remove(pg);
        delete tail;
    }
    if (si > 0) {
        pg->focusedindex = si;
        pg->split();
        HXParagraph *rest = pg->next();
        rest->remove(pg);
        delete pg;
        pg = rest;
    }
    pg->focusedindex = 0;
    return pg;
}

HXParagraph *HXParagraph::cutline()
{
    if (focusedindex >= gettextlength())
        return nullptr;
    split();
    HXParagraph *n = next();
    HXParagraph *head = this;
    n->remove(head);
    return n;
}

void HXParagraph::split()
{
    gettext();
    if (blocks == nullptr)
        inittext();
    uint2 f = focusedindex < gettextlength() ? focusedindex : gettextlength();
    uint2 d = (f < gettextlength() && text[f] == '\n') ? 1 : 0;
    uint4 kept = moves;
    HXParagraph *np = new HXParagraph;
    np->parent = parent;
    uint2 tailsize = textsize - f - d;
    char *head = new char[f + 1];
    memcpy(head, text, f);
    head[f] = '\0';
    memmove(text, text + f + d, tailsize);
    np->text = text;
    np->shared = shared;
    np->buffersize = buffersize;
    np->textsize = tailsize;
    shared = 0;
    text = head;
    buffersize = textsize = f + 1;

    HXBlock *b = indextoblock(f, false);
    uint2 bi, bs;
    b->getindex(bi, bs);
    HXBlock *first;
    if (bi == f && b != blocks)
        first = b;          // the run starts at the cut: it moves whole
    else {
        first = new HXBlock(*b);
        b->append(first);
        b->setindex(text, bi, f - bi);
        first->setindex(nullptr, f, bi + bs - f);
        if (opened)
            first->open();
    }
    blocks->splitat(first);
    np->blocks = first;
    for (HXBlock *nb : HXDL_ring(first)) {
        uint2 i, s;
        nb->getindex(i, s);
        nb->setparent(np);
        if (nb == first)
            nb->setindex(np->text, 0, s - d);
        else
            nb->setindex(np->text, i - f - d, s);
    }
    np->opened = opened;
    retab();
    np->retab();
    append(np);
    deletelines();
    // The new paragraph goes after this one: where steady starts stays, so that a Return
    // typed into a long text keeps the caret's offset known.
    if (this == steady)
        moves = kept;
}

HXParagraph *HXParagraph::jointail(uint2 from)
{
    HXParagraph *n = next();
    uint2 length = gettextlength();
    if ((uint4)length + n->gettextlength() <= HX_PARAGRAPH_MAX) {
        join();
        return this;
    }
    // The text after the junction goes on from the end of what was put in, which takes as
    // much of its end with it as fits: the break the limit makes lies before the junction,
    // and typing on there goes on the same run of text.
    uint2 room = HX_PARAGRAPH_MAX - n->gettextlength();
    uint2 moved = length - from < room ? length - from : room;
    if (moved == 0) {
        focusedindex = length;
        return this;
    }
    focusedindex = length - moved;
    split();
    HXParagraph *p = next();
    p->join();
    return p;
}

void HXParagraph::join()
{
    HXParagraph *n = next();
    if (n == this)
        return;
    uint4 kept = moves;
    gettext();
    if (blocks == nullptr)
        inittext();
    n->gettext();
    if (n->blocks == nullptr)
        n->inittext();
    uint2 oldlength = gettextlength();
    if ((uint4)oldlength + n->gettextlength() > HX_PARAGRAPH_MAX) {
        // Only what fits comes up; the rest stays a paragraph of its own, so that no
        // character is lost.
        n->focusedindex = HX_PARAGRAPH_MAX - oldlength;
        n->split();
    }
    grow((uint4)textsize + n->textsize - 1);
    memcpy(text + oldlength, n->text, n->textsize);
    textsize += n->textsize - 1;
    focusedindex = oldlength;
    for (HXBlock *nb : HXDL_ring(n->blocks)) {
        uint2 i, s;
        nb->getindex(i, s);
        nb->setparent(this);
        nb->setindex(text, i + oldlength, s);
        if (opened && !n->opened)
            nb->open();
        else if (!opened && n->opened)
            nb->close();
    }
    n->blocks->appendto(blocks);
    n->blocks = nullptr;
    n->opened = 0;
    delete n;
    clearzeros();
    retab();
    deletelines();
    // What went, and what was split off it, lay after this one: where steady starts
    // stays, so that a backspace joining two lines of a long text keeps it known.
    if (this == steady)
        moves = kept;
}

HXBlock *HXParagraph::indextoblock(uint2 index, Boolean insertion)
{
    if (blocks == nullptr)
        inittext();
    bool atstart = index == HX_PG_NONE;
    if (atstart)
        index = 0;
    HXBlock *found = blocks->prev();
    for (HXBlock *b : HXDL_ring(blocks)) {
        uint2 i, s;
        b->getindex(i, s);
        if (index >= i && index <= i + s) {
            found = index == i + s && b->next() != blocks ? b->next() : b;
            break;
        }
    }
    if (insertion && found->getimagesource() != nullptr) {
        // Text typed next to an image starts a plain run of its own.
        HXBlock *nb = new HXBlock(*found);
        uint2 i = found->getindex();
        if (atstart) {
            nb->insertto(blocks);
            nb->setindex(text, 0, 0);
        } else {
            found->append(nb);
            nb->setindex(text, i + found->getsize(), 0);
        }
        if (opened)
            nb->open();
        found = nb;
    }
    return found;
}

Boolean HXParagraph::getatts(uint2 si, uint2 ei, const char *&fname, uint2 &fsize,
                             uint2 &fstyle, const HXColor *&color,
                             const HXColor *&backcolor, int2 &shift, uint2 &mixed)
{
    const char *hname = fname;
    uint2 hsize = fsize, hstyle = fstyle;
    HXBlock *start = indextoblock(si, false);
    uint2 limit = ei < gettextlength() ? ei : gettextlength();
    bool first = true, seenfont = false, any = false;
    bool seencolor = false, lackcolor = false;
    bool seenback = false, lackback = false;
    bool seenshift = false, lackshift = false;
    // A colour of one run: the first one seen is the answer, any other or a run without
    // one makes the range mixed.
    auto mergecolor = [&any, &mixed](bool has, const HXColor *c, const HXColor *&out,
                                     bool &seen, bool &lack) {
        if (has) {
            any = true;
            if (!seen) {
                if (lack)
                    mixed |= PM_COLOR;
                out = c;
                seen = true;
            } else if (colordiff(c, out))
                mixed |= PM_COLOR;
        } else {
            lack = true;
            if (seen)
                mixed |= PM_COLOR;
        }
    };
    for (HXBlock *b : HXDL_ring(start, blocks)) {
        const char *n = hname;
        uint2 sz = hsize, st = hstyle;
        if (b->getatts(n, sz, st)) {
            seenfont = true;
            any = true;
        }
        if (first) {
            fname = n;
            fsize = sz;
            fstyle = st;
        } else if (seenfont) {
            if (!strequal(n, fname))
                mixed |= PM_FONT;
            if (sz != fsize)
                mixed |= PM_SIZE;
            if (st != fstyle)
                mixed |= PM_STYLE;
        }
        const HXColor *c = nullptr;
        bool has = b->getcolor(c);
        mergecolor(has, c, color, seencolor, lackcolor);
        has = b->getbackcolor(c);
        mergecolor(has, c, backcolor, seenback, lackback);
        int2 sh;
        if (b->getshift(sh)) {
            any = true;
            if (!seenshift) {
                if (lackshift)
                    mixed |= PM_SHIFT;
                shift = sh;
                seenshift = true;
            } else if (sh != shift)
                mixed |= PM_SHIFT;
        } else {
            lackshift = true;
            if (seenshift)
                mixed |= PM_SHIFT;
        }
        first = false;
        uint2 end = b->getindex() + b->getsize();
        if (end >= limit)
            break;
    }
    return any;
}

void HXParagraph::setatts(uint2 si, uint2 ei, Properties which, const char *value,
                          uint2 fsize, uint2 fstyle, const HXColor *color,
                          const char *colorname, int2 shift, bool merge)
{
    gettext();
    if (merge)
        defrag();
    if (ei > gettextlength())
        ei = gettextlength();
    // A range starting past its end (or the text's) holds nothing: splitting runs at it
    // would give them lengths below zero.
    if (si > ei)
        return;
    HXBlock *b = nullptr;
    if (blocks != nullptr) {
        // Strictly inside the last run, no earlier run (not even an empty one) can hold si.
        HXBlock *last = blocks->prev();
        uint2 i, s;
        last->getindex(i, s);
        if (si > i && si < i + s)
            b = last;
    }
    if (b == nullptr)
        b = indextoblock(si, false);
    uint2 end;
    do {
        uint2 i, s;
        b->getindex(i, s);
        if (i < si) {
            // The part from si on becomes a run of its own; an image stays with its place.
            HXBlock *tail = new HXBlock(*b);
            tail->freeimage();
            b->append(tail);
            b->setindex(text, i, si - i);
            tail->setindex(text, si, i + s - si);
            b = tail;
            b->getindex(i, s);
        } else if (opened)
            b->close();
        if (i + s > ei) {
            HXBlock *tail = new HXBlock(*b);
            tail->freeimage();
            b->append(tail);
            b->setindex(text, i, ei - i);
            tail->setindex(text, ei, i + s - ei);
            if (opened)
                tail->open();
        }
        switch (which) {
        case P_FORE_COLOR:
            b->setcolor(color, colorname);
            break;
        case P_BACK_COLOR:
            b->setbackcolor(color, colorname);
            break;
        case P_TEXT_SHIFT:
            b->setshift(shift);
            break;
        case P_IMAGE_SOURCE: {
            b->setatts(which, value, fsize, fstyle);
            HXBlock *after = new HXBlock(*b);
            after->freerefs();
            b->append(after);
            after->setindex(text, ei, 0);
            if (opened)
                after->open();
            break;
        }
        default:
            b->setatts(which, value, fsize, fstyle);
            break;
        }
        if (opened)
            b->open();
        end = b->getindex() + b->getsize();
        b = b->next();
    } while (end < ei && b != blocks);
    deletelines();
}

void HXParagraph::defrag()
{
    if (blocks == nullptr)
        return;
    HXBlock *b = blocks;
    while (b->next() != blocks) {
        HXBlock *n = b->next();
        if (b->sameatts(n)) {
            uint2 i, s;
            b->getindex(i, s);
            // The runs a layout split, joined again, keep the tab bit they know.
            if (b->gettabsknown())
                b->setindex(i, s + n->getsize(), b->getflag(BF_HAS_TAB));
            else
                b->setindex(text, i, s + n->getsize());
            n->remove(blocks);
            delete n;
        } else
            b = n;
    }
}

Boolean HXParagraph::clearzeros()
{
    if (blocks == nullptr || blocks->next() == blocks)
        return false;
    uint4 count = 0;
    for ([[maybe_unused]] HXBlock *b : HXDL_ring(blocks))
        count++;
    // One run always stays, so that an emptied paragraph keeps its attributes.
    Boolean any = false;
    HXBlock *b = blocks;
    for (uint4 k = 0; k < count; k++) {
        HXBlock *n = b->next();
        if (b->getsize() == 0 && blocks->next() != blocks) {
            b->remove(blocks);
            delete b;
            any = true;
        }
        b = n;
    }
    return any;
}

const char *HXParagraph::getlinktext(uint2 index)
{
    return indextoblock(index, false)->getlinktext();
}

const char *HXParagraph::getimagesource(uint2 index)
{
    return indextoblock(index, false)->getimagesource();
}

Boolean HXParagraph::getvisited(uint2 index)
{
    return indextoblock(index, false)->getvisited();
}

void HXParagraph::setvisited(uint2 si, uint2 ei, Boolean visited)
{
    // indextoblock makes the first run of a paragraph that has none.
    HXBlock *start = indextoblock(si, false);
    for (HXBlock *b : HXDL_ring(start, blocks)) {
        if (visited)
            b->setvisited();
        else
            b->clearvisited();
        uint2 end = b->getindex() + b->getsize();
        if (end >= ei)
            break;
    }
}
