// Rings of paragraphs for content records.
#include "fields/HXParagraphList.h"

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
