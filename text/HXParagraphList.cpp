// Rings of paragraphs for content records.
#include "text/HXParagraphList.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "text/HXParagraph.h"
#include "foundation/HXIO.h"
#include "system/HXBands.h"
#include "system/HXSystem.h"

IO_stat HXF_loadparagraphs(IO_header *stream, HXTextHost *host, const char *version,
                           HXParagraph *&ring)
{
    ring = nullptr;
    while (true) {
        uint1 tag;
        IO_stat stat = IO_read_uint1(&tag, stream);
        if (stat != IO_NORMAL) {
            HXF_deleteparagraphs(ring);
            return stat;
        }
        if (tag != HX_PARAGRAPH_TAG)
            return HXS_seek_cur(stream, -1);
        HXParagraph *pg = new HXParagraph;
        pg->setparent(host);
        if ((stat = pg->load(stream, version)) != IO_NORMAL) {
            delete pg;
            HXF_deleteparagraphs(ring);
            return stat;
        }
        pg->appendto(ring);
    }
}

// The most bytes a record's text keeps as lines: a longer text is a field's big text, whose
// lines become paragraphs a chunk of about this size at a time, each chunk's texts in one
// shared block, so that no block as large as the whole text is needed at once. The buffer
// the lines are read into so never grows much past twice this.
static const uint4 MAX_LINES = 65536;

namespace {

uint2 getuint2(const char *p)
{
    return (uint2)((uint1)p[0] << 8 | (uint1)p[1]);
}

// The characters of a record's text of length bytes at t, as a read keeps them: up to the
// first NUL, and no more than a paragraph holds.
uint4 plainlength(const char *t, uint2 length)
{
    const char *nul = (const char *)memchr(t, '\0', length);
    uint4 n = nul != nullptr ? (uint4)(nul - t) : length;
    return n < HX_PARAGRAPH_MAX ? n : HX_PARAGRAPH_MAX;
}

// Over a memory image, moves past the records of text without runs that come next, until
// they make limit bytes of lines or more, or until a record that is not one: another tag,
// a record without text or with runs, or one that the image (a window: the window) ends
// in. That record is left in the stream for the reader of single records, which reads it,
// or fails on it, as it does outside an image. start is the first record taken; records
// and bytes count them and the bytes of their lines, NULs included; not exact, bytes may
// count more: a line ends at a NUL inside its record, which is not looked for. Nothing is
// taken from a stream of another kind.
IO_stat scanplain(IO_header *stream, uint4 limit, const char *&start, uint4 &records,
                  uint4 &bytes, bool exact = true)
{
    records = bytes = 0;
    uint4 held;
    start = HXS_imageheld(stream, held);
    if (start == nullptr)
        return IO_NORMAL;
    // A record is taken with the next record's tag, all in what the image holds.
    const char *p = start, *end = start + held;
    while (end - p >= 4 && (uint1)*p == HX_PARAGRAPH_TAG && bytes < limit) {
        uint2 length = getuint2(p + 1);
        const char *t = p + 3;
        if (length == 0 || end - t <= length || (uint1)t[length] == HX_BLOCK_TAG)
            break;
        records++;
        if (exact)
            bytes += plainlength(t, length) + 1;
        else if (length <= HX_PARAGRAPH_MAX)
            bytes += t[length - 1] == '\0' ? length : length + 1u;    // its own NUL, or one
        else
            bytes += HX_PARAGRAPH_MAX + 1;
        p = t + length;
    }
    (void)HXS_imagebytes(stream, (uint4)(p - start));
    return IO_NORMAL;
}

// Copies the texts of the records that scanplain took from start to to, each ended by a
// NUL.
void copyplain(const char *start, uint4 records, char *to)
{
    const char *p = start;
    for (uint4 i = 0; i < records; i++) {
        uint2 length = getuint2(p + 1);
        const char *t = p + 3;
        uint4 n = plainlength(t, length);
        memcpy(to, t, n);
        to[n] = '\0';
        to += n + 1;
        p = t + length;
    }
}

// A big text's paragraphs are made in up to this many bands side by side.
const uint4 PLAIN_MOST_BANDS = 8;

// Records that scanplain took: size bytes of the image from offset at.
struct Plainrecords {
    int64_t at;
    uint4 size;
    uint4 records, bytes;
};

// Blocks of the pool for paragraphs, taken one after another: count of them from at, each
// sizeof(HXParagraph) apart.
struct Slots {
    char *at;
    size_t count;
};

// A walk over runs of slots, from slot next of the run at on.
struct Slotwalk {
    const Slots *run;
    size_t next;

    // The next paragraph's block.
    char *take()
    {
        while (next == run->count) {
            run++;
            next = 0;
        }
        return run->at + sizeof(HXParagraph) * next++;
    }
};

// A band of a big text's records made into paragraphs on a thread of its own: the
// records taken[0..n), each lot's texts into its block, the paragraphs into the pool's
// blocks from slots on, joined in ring. A lot the stream's window has left
// behind is read again, and its records must be as they were taken: a file that another
// program changed meanwhile fails the band (failed), with made paragraphs made.
struct Plainband {
    const Plainrecords *taken;
    HXTextblock *const *blocks;
    size_t n;
    Slotwalk slots;
    HXTextHost *host;
    const IO_header *stream;
    HXParagraph *ring;
    uint64_t made;
    bool failed;
};

void *makeband(void *p)
{
    Plainband *b = static_cast<Plainband *>(p);
    b->ring = nullptr;
    b->made = 0;
    b->failed = false;
    Slotwalk slots = b->slots;
    char *scratch = nullptr;
    uint4 scratchsize = 0;
    for (size_t k = 0; k < b->n && !b->failed; k++) {
        const Plainrecords &lot = b->taken[k];
        const char *r = HXS_imagerange(b->stream, lot.at, lot.size, scratch, scratchsize);
        if (r == nullptr) {
            b->failed = true;
            break;
        }
        const char *end = r + lot.size;
        uint4 room = b->blocks[k]->bytes().size;
        uint4 at = 0;
        for (uint4 i = 0; i < lot.records; i++) {
            uint2 length;
            uint4 n;
            if (end - r < 3 || (uint1)*r != HX_PARAGRAPH_TAG
                || (length = getuint2(r + 1)) == 0 || end - (r + 3) < length
                || at + HXTextblock::PREFIX + (n = plainlength(r + 3, length)) + 1 > room) {
                b->failed = true;
                break;
            }
            const char *t = r + 3;
            char *text = b->blocks[k]->put(at, t, n + 1);
            text[n] = '\0';
            (::new (slots.take()) HXParagraph(b->host, text, (uint2)(n + 1), false))
                ->appendto(b->ring);
            b->made++;
            r = t + length;
        }
        if (!b->failed && r != end)
            b->failed = true;
    }
    free(scratch);
    return nullptr;
}

// The paragraphs of a big text's plain records, taken first as far as they go from the
// records already taken (a window slid on as they reach its end), so that the pages of all
// their blocks and paragraphs come in together, and made in bands side by side; the stream
// is left where scanplain leaves it after the last of them. IO_ERROR, with nothing made,
// when a band found its records changed.
IO_stat plainrings(IO_header *stream, Plainrecords first, HXTextHost *host, HXParagraph *&ring)
{
    std::vector<Plainrecords> taken = {first};
    uint64_t records = first.records;
    while (true) {
        Plainrecords more;
        const char *start;
        more.at = HXS_tell(stream);
        IO_stat stat = scanplain(stream, MAX_LINES, start, more.records, more.bytes, false);
        if (stat != IO_NORMAL)
            return stat;
        if (more.records == 0) {
            // The window may end within the next record (its tag, length, text and the
            // next tag): only then is it slid on.
            if (HXS_imageslide(stream, 3 + 0xFFFFu + 1))
                continue;
            break;
        }
        more.size = (uint4)(HXS_imagebytes(stream, 0) - start);
        taken.push_back(more);
        records += more.records;
    }
    std::vector<uint4> sizes;
    sizes.reserve(taken.size());
    for (const Plainrecords &t : taken)
        sizes.push_back(t.bytes + t.records * HXTextblock::PREFIX);
    // The pool is this thread's: the blocks for the paragraphs are taken here, in the
    // order they are carved, for the bands to make them in.
    HXPool &pool = HXPool::shared();
    HXTextblock::Room room(sizes, pool.carves());
    std::vector<HXSpan> spans = {room.pages()};
    pool.expect((size_t)records, sizeof(HXParagraph), spans);
    HXS_populate(spans.data(), spans.size());
    std::vector<HXTextblock *> blocks;
    blocks.reserve(taken.size());
    for (size_t i = 0; i < taken.size(); i++)
        blocks.push_back(room.make());
    std::vector<Slots> slots;
    static_assert(sizeof(HXParagraph) % HXPool::GRAIN == 0, "paragraphs carved side by side");
    for (uint64_t left = records; left > 0;) {
        char *at;
        size_t n = pool.allocaterun(sizeof(HXParagraph), (size_t)left, at);
        left -= n;
        if (!slots.empty() && slots.back().at + slots.back().count * sizeof(HXParagraph) == at)
            slots.back().count += n;
        else
            slots.push_back({at, n});
    }
    // Bands of about as many records, each a run of whole lots.
    uint4 k = HXS_processors(PLAIN_MOST_BANDS);
    if (k > taken.size())
        k = (uint4)taken.size();
    std::vector<Plainband> bands;
    std::vector<void *> run;
    bands.reserve(k);
    size_t from = 0, slot = 0, inslot = 0;
    uint64_t made = 0;
    for (uint4 j = 0; j < k && from < taken.size(); j++) {
        size_t to = from;
        uint64_t here = 0;
        while (to < taken.size() && (j == k - 1 || made + here < records * (j + 1) / k))
            here += taken[to++].records;
        if (to == from)
            continue;
        bands.push_back({&taken[from], &blocks[from], to - from, {&slots[slot], inslot}, host,
                         stream, nullptr, 0, false});
        // The next band's first slot.
        for (uint64_t left = here; left > 0;) {
            size_t there = slots[slot].count - inslot;
            if (left < there) {
                inslot += (size_t)left;
                break;
            }
            left -= there;
            slot++;
            inslot = 0;
        }
        made += here;
        from = to;
    }
    for (Plainband &b : bands)
        run.push_back(&b);
    HXS_runbands(makeband, run.data(), (uint4)run.size(), (size_t)256 << 10);
    HXParagraph::moved();
    bool failed = false;
    for (Plainband &b : bands)
        failed = failed || b.failed;
    if (failed) {
        // Every paragraph made goes, and with the last of a block's the block; the slots no
        // paragraph took go back to the pool, the blocks no paragraph took are freed.
        for (Plainband &b : bands) {
            HXF_deleteparagraphs(b.ring);
            Slotwalk slots = b.slots;
            uint64_t count = 0;
            for (size_t l = 0; l < b.n; l++) {
                bool unused = count >= b.made;
                for (uint4 i = 0; i < b.taken[l].records; i++, count++) {
                    char *at = slots.take();
                    if (count >= b.made)
                        pool.release(at, sizeof(HXParagraph));
                }
                if (unused) {
                    b.blocks[l]->take();
                    b.blocks[l]->release();
                }
            }
        }
        return IO_ERROR;
    }
    for (Plainband &b : bands)
        if (b.ring != nullptr)
            b.ring->appendto(ring);
    return IO_NORMAL;
}

} // namespace

IO_stat HXF_loadlines(IO_header *stream, HXTextHost *host, const char *version, char *&buffer,
                      uint4 &capacity, uint4 &size, HXParagraph *&ring)
{
    size = 0;
    ring = nullptr;
    bool big = false;
    // A memory image's records are read in place, unless their bytes must be deciphered
    // or translated on the way.
    bool inplace = HXstackkey == nullptr && !HXisotranslate;
    // The lines so far (up to end) become paragraphs at the end of ring.
    auto flush = [&buffer, &ring, host](uint4 end) {
        HXParagraph *more = HXF_linestoring(buffer, end, host);
        if (more != nullptr)
            more->appendto(ring);
    };
    auto fail = [&size, &ring](IO_stat stat) {
        size = 0;
        HXF_deleteparagraphs(ring);
        return stat;
    };
    while (true) {
        IO_stat stat;
        if (inplace) {
            const char *start;
            uint4 records, bytes;
            if ((stat = scanplain(stream, MAX_LINES, start, records, bytes)) != IO_NORMAL)
                return fail(stat);
            if (records > 0) {
                if (!big && (uint64_t)size + bytes <= MAX_LINES) {
                    if (size + bytes > capacity) {
                        // Doubling, as a record appended does.
                        uint4 grown = capacity * 2 > size + bytes ? capacity * 2 : size + bytes;
                        char *more = new char[grown];
                        if (size > 0)
                            memcpy(more, buffer, size);
                        delete[] buffer;
                        buffer = more;
                        capacity = grown;
                    }
                    copyplain(start, records, buffer + size);
                    size += bytes;
                } else {
                    flush(size);
                    size = 0;
                    big = true;
                    uint4 taken = (uint4)(HXS_imagebytes(stream, 0) - start);
                    Plainrecords first = {HXS_tell(stream) - taken, taken, records, bytes};
                    if ((stat = plainrings(stream, first, host, ring)) != IO_NORMAL)
                        return fail(stat);
                }
                continue;
            }
        }
        uint1 tag;
        if ((stat = IO_read_uint1(&tag, stream)) != IO_NORMAL)
            return fail(stat);
        if (tag != HX_PARAGRAPH_TAG) {
            if (big) {
                flush(size);
                size = 0;
            }
            return HXS_seek_cur(stream, -1);
        }
        uint4 before = size;
        bool none;
        if ((stat = IO_append_string(buffer, size, capacity, stream, 2, none)) != IO_NORMAL)
            return fail(stat);
        if (!none && size - before - 1 > HX_PARAGRAPH_MAX) {
            size = before + HX_PARAGRAPH_MAX;   // as a paragraph read cuts it
            buffer[size++] = '\0';
        }
        uint1 next;
        if ((stat = IO_read_uint1(&next, stream)) != IO_NORMAL)
            return fail(stat);          // a record ends at the next record's tag
        if ((stat = HXS_seek_cur(stream, -1)) != IO_NORMAL)
            return fail(stat);
        if (!none && next != HX_BLOCK_TAG) {
            if (size > MAX_LINES) {
                flush(size);
                size = 0;       // the buffer serves the next chunk
                big = true;
            }
            continue;
        }
        // No text, or runs: the lines so far become paragraphs, this one is read on as a
        // paragraph, and so are the rest.
        flush(before);
        HXParagraph *pg = new HXParagraph;
        pg->setparent(host);
        if (!none) {
            uint4 n = size - before;
            char *text = new char[n];
            memcpy(text, buffer + before, n);
            pg->adopttext(text, (uint2)n);
        }
        size = 0;
        if ((stat = pg->loadruns(stream, version)) != IO_NORMAL) {
            delete pg;
            return fail(stat);
        }
        pg->appendto(ring);
        HXParagraph *rest = nullptr;
        if ((stat = HXF_loadparagraphs(stream, host, version, rest)) != IO_NORMAL)
            return fail(stat);
        if (rest != nullptr)
            rest->appendto(ring);
        return IO_NORMAL;
    }
}

HXParagraph *HXF_linestoring(const char *lines, uint4 size, HXTextHost *host)
{
    HXParagraph *ring = nullptr;
    if (size == 0)
        return nullptr;
    // One copy of the lines that every paragraph's text points into, in place of a
    // buffer each.
    uint4 count = 0;
    for (uint4 at = 0; at < size; count++) {
        const char *nul = (const char *)memchr(lines + at, '\0', size - at);
        uint4 n = nul != nullptr ? (uint4)(nul - (lines + at)) : size - at - 1;
        at += (n > HX_PARAGRAPH_MAX ? HX_PARAGRAPH_MAX : n) + 1;
    }
    HXTextblock *block = HXTextblock::make(size + count * HXTextblock::PREFIX);
    uint4 put = 0;
    for (uint4 at = 0; at < size;) {
        const char *nul = (const char *)memchr(lines + at, '\0', size - at);
        uint4 n = nul != nullptr ? (uint4)(nul - (lines + at)) : size - at - 1;
        if (n > HX_PARAGRAPH_MAX)
            n = HX_PARAGRAPH_MAX;   // lines are made with their NULs: never so
        char *text = block->put(put, lines + at, n + 1);
        text[n] = '\0';
        (new HXParagraph(host, text, (uint2)(n + 1)))->appendto(ring);
        at += n + 1;
    }
    return ring;
}

bool HXF_ringtolines(HXParagraph *ring, char *&lines, uint4 &size)
{
    lines = nullptr;
    size = 0;
    if (ring == nullptr)
        return false;
    uint64_t total = 0;
    for (HXParagraph *pg : HXDL_ring(ring)) {
        if (!pg->isplain())
            return false;
        total += pg->gettextsize();
    }
    if (total > UINT32_MAX)
        return false;
    lines = new char[(size_t)total];
    for (HXParagraph *pg : HXDL_ring(ring)) {
        memcpy(lines + size, pg->gettext(), pg->gettextsize());
        size += pg->gettextsize();
    }
    return true;
}

IO_stat HXF_savelines(IO_header *stream, const char *lines, uint4 size)
{
    for (uint4 at = 0; at < size;) {
        IO_stat stat;
        if ((stat = IO_write_uint1(HX_PARAGRAPH_TAG, stream)) != IO_NORMAL
            || (stat = IO_write_string(lines + at, stream, 2)) != IO_NORMAL)
            return stat;
        at += (uint4)strlen(lines + at) + 1;
    }
    return IO_NORMAL;
}

IO_stat HXF_saveparagraphs(IO_header *stream, HXParagraph *ring)
{
    if (ring == nullptr)
        return IO_NORMAL;
    for (HXParagraph *pg : HXDL_ring(ring)) {
        IO_stat stat = pg->save(stream);
        if (stat != IO_NORMAL)
            return stat;
    }
    return IO_NORMAL;
}

HXParagraph *HXF_copyparagraphs(const HXParagraph *ring)
{
    HXParagraph *copy = nullptr;
    if (ring == nullptr)
        return nullptr;
    for (const HXParagraph *pg : HXDL_ring(ring)) {
        HXParagraph *n = new HXParagraph(*pg);
        n->appendto(copy);
    }
    return copy;
}

void HXF_deleteparagraphs(HXParagraph *&ring)
{
    while (ring != nullptr) {
        HXParagraph *pg = ring;
        pg->remove(ring);
        delete pg;
    }
}

HXParagraph *HXF_splittext(const char *text, HXTextHost *host)
{
    HXParagraph *ring = nullptr;
    if (text == nullptr)
        return nullptr;
    const char *p = text;
    while (*p != '\0') {
        while (*p == '\n')
            p++;
        const char *start = p;
        while (*p != '\0' && *p != '\n')
            p++;
        size_t n = (size_t)(p - start);
        if (n == 0)
            break;
        // An old record's line longer than a paragraph holds goes on in the next one.
        while (n > 0) {
            size_t piece = n < HX_PARAGRAPH_MAX ? n : HX_PARAGRAPH_MAX;
            char *buffer = new char[piece + 1];
            memcpy(buffer, start, piece);
            buffer[piece] = '\0';
            HXParagraph *pg = new HXParagraph;
            pg->setparent(host);
            pg->settext(buffer, (uint2)(piece + 1));
            pg->appendto(ring);
            start += piece;
            n -= piece;
        }
    }
    return ring;
}
