// Rings of paragraphs for content records.
#include "fields/HXParagraphList.h"

#include <cstdint>
#include <cstring>

#include "fields/HXParagraph.h"
#include "platform/host/HXSystem.h"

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

IO_stat HXF_loadlines(IO_header *stream, HXTextHost *host, const char *version, char *&buffer,
                      uint4 &capacity, uint4 &size, HXParagraph *&ring)
{
    size = 0;
    ring = nullptr;
    bool big = false;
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
        uint1 tag;
        IO_stat stat = IO_read_uint1(&tag, stream);
        if (stat != IO_NORMAL)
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
    HXTextblock *block = new HXTextblock{ 0, new char[size] };
    memcpy(block->data, lines, size);
    for (uint4 at = 0; at < size;) {
        const char *nul = (const char *)memchr(lines + at, '\0', size - at);
        uint4 n = nul != nullptr ? (uint4)(nul - (lines + at)) : size - at - 1;
        if (n > HX_PARAGRAPH_MAX)
            n = HX_PARAGRAPH_MAX;   // lines are made with their NULs: never so
        block->data[at + n] = '\0';
        HXParagraph *pg = new HXParagraph;
        pg->setparent(host);
        pg->sharetext(block, block->data + at, (uint2)(n + 1));
        pg->appendto(ring);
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
    HXParagraph *pg = ring;
    do {
        if (!pg->isplain())
            return false;
        total += pg->gettextsize();
        pg = pg->next();
    } while (pg != ring);
    if (total > UINT32_MAX)
        return false;
    lines = new char[(size_t)total];
    pg = ring;
    do {
        memcpy(lines + size, pg->gettext(), pg->gettextsize());
        size += pg->gettextsize();
        pg = pg->next();
    } while (pg != ring);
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
    HXParagraph *pg = ring;
    do {
        IO_stat stat = pg->save(stream);
        if (stat != IO_NORMAL)
            return stat;
        pg = pg->next();
    } while (pg != ring);
    return IO_NORMAL;
}

HXParagraph *HXF_copyparagraphs(const HXParagraph *ring)
{
    HXParagraph *copy = nullptr;
    if (ring == nullptr)
        return nullptr;
    const HXParagraph *pg = ring;
    do {
        HXParagraph *n = new HXParagraph(*pg);
        n->appendto(copy);
        pg = pg->next();
    } while (pg != ring);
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

void HXF_setparent(HXParagraph *ring, HXTextHost *host)
{
    if (ring == nullptr)
        return;
    HXParagraph *pg = ring;
    do {
        pg->setparent(host);
        pg = pg->next();
    } while (pg != ring);
}
