// Per-card content and its records (tag 9 for buttons, tag 11 for fields).
#include "objects/HXCdata.h"

#include <cstring>

#include "text/HXParagraph.h"
#include "text/HXParagraphList.h"
#include "text/HXTextHost.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"

namespace {
// Bit 31 of a record's id: the field text is one plain string.
const uint4 CD_PLAIN_TEXT = 0x80000000;
const uint1 TAG_BUTTON_DATA = 9;

// What every record's lines are read into before they get a block of their own size: it
// grows to the longest record's (bounded: see HXF_loadlines) and is kept.
char *readbuffer = nullptr;
uint4 readcapacity = 0;
}

HXCdata::HXCdata()
    : id(0), content(CD_EMPTY), hilite(CD_HILITE_OFF), pooledlines(false), linessize(0),
      text(nullptr), paragraphs(nullptr)
{
}

HXCdata::HXCdata(uint4 cardid)
    : id(cardid), content(CD_EMPTY), hilite(CD_HILITE_OFF), pooledlines(false), linessize(0),
      text(nullptr), paragraphs(nullptr)
{
}

HXCdata::HXCdata(const HXCdata &cref)
    : HXDLlist(cref), id(cref.id), content(cref.content), hilite(cref.hilite),
      pooledlines(false), linessize(cref.linessize), text(nullptr),
      paragraphs(HXF_copyparagraphs(cref.paragraphs))
{
    if (cref.content == CD_LINES) {
        text = new char[linessize];
        memcpy(text, cref.text, linessize);
    } else
        text = strclone(cref.text);
}

HXCdata::~HXCdata()
{
    freecontent();
}

void HXCdata::freecontent()
{
    if (pooledlines)
        HXPool::shared().release(text, linessize);
    else
        delete[] text;
    pooledlines = false;
    text = nullptr;
    linessize = 0;
    HXF_deleteparagraphs(paragraphs);
    hilite = CD_HILITE_OFF;
    content = CD_EMPTY;
}

void HXCdata::sethilite(uint1 value)
{
    freecontent();
    content = CD_HILITE;
    hilite = value;
}

void HXCdata::settext(char *newtext)
{
    freecontent();
    content = CD_TEXT;
    text = newtext;
    id |= CD_PLAIN_TEXT;
}

HXParagraph *HXCdata::takeparagraphs()
{
    HXParagraph *ring = nullptr;
    if (content == CD_PARAGRAPHS) {
        ring = paragraphs;
        paragraphs = nullptr;
    } else if (content == CD_TEXT)
        ring = HXF_splittext(text, nullptr);
    else if (content == CD_LINES)
        ring = HXF_linestoring(text, linessize, nullptr);
    freecontent();
    id &= ~CD_PLAIN_TEXT;
    return ring;
}

HXParagraph *HXCdata::getparagraphs()
{
    if (content != CD_PARAGRAPHS) {
        HXParagraph *ring = takeparagraphs();
        setparagraphs(ring != nullptr ? ring : new HXParagraph);
    }
    return paragraphs;
}

void HXCdata::setparagraphs(HXParagraph *ring)
{
    if (content == CD_PARAGRAPHS)
        paragraphs = nullptr;   // not freed: see the header
    freecontent();
    id &= ~CD_PLAIN_TEXT;
    if (ring != nullptr) {
        content = CD_PARAGRAPHS;
        paragraphs = ring;
    }
}

IO_stat HXCdata::load(IO_header *stream, HXObject *owner, const char *version,
                      HXTextHost *host)
{
    IO_stat stat = IO_read_uint4(&id, stream);
    if (stat != IO_NORMAL)
        return stat;
    freecontent();
    if (owner != nullptr && owner->gettype() == CT_BUTTON) {
        uint1 byte;
        if ((stat = IO_read_uint1(&byte, stream)) != IO_NORMAL)
            return stat;
        // "mixed" is kept as it was stored; any other nonzero byte is on.
        sethilite(byte == CD_HILITE_OFF ? CD_HILITE_OFF
                  : byte == CD_HILITE_MIXED ? CD_HILITE_MIXED : CD_HILITE_ON);
        return IO_NORMAL;
    }
    if (id & CD_PLAIN_TEXT) {
        char *s = nullptr;
        if ((stat = IO_read_string(s, stream, 1)) != IO_NORMAL)
            return stat;
        if (s != nullptr) {
            content = CD_TEXT;
            text = s;
        }
        return IO_NORMAL;
    }
    // Paragraph records up to the next record's tag, kept as lines while they have no
    // runs; the owner is their field when it is a text host.
    HXParagraph *ring = nullptr;
    uint4 size = 0;
    if (host == nullptr)
        host = dynamic_cast<HXTextHost *>(owner);
    if ((stat = HXF_loadlines(stream, host, version, readbuffer, readcapacity, size, ring))
        != IO_NORMAL)
        return stat;
    if (size != 0) {
        // A card's text is kept for long, beside its record: in the pool, with it, at its
        // exact size; the buffer it was read into serves the next record.
        content = CD_LINES;
        linessize = size;
        pooledlines = size <= HXPool::MAXBLOCK;
        text = pooledlines ? static_cast<char *>(HXPool::shared().allocate(size))
                           : new char[size];
        memcpy(text, readbuffer, size);
    } else
        setparagraphs(ring);
    return IO_NORMAL;
}

IO_stat HXCdata::save(IO_header *stream, uint1 tag)
{
    IO_stat stat;
    if ((stat = IO_write_uint1(tag, stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_uint4(id, stream)) != IO_NORMAL)
        return stat;
    if (tag == TAG_BUTTON_DATA)
        return IO_write_uint1(gethilite(), stream);
    // Bit 31 as read or set: the text is one string (none stores length 0).
    if (id & CD_PLAIN_TEXT)
        return IO_write_string(text, stream, 1);
    if (content == CD_LINES)
        return HXF_savelines(stream, text, linessize);
    return HXF_saveparagraphs(stream, peekparagraphs());
}

bool HXCdata::getlinestext(HXExecPoint &ep) const
{
    if (content != CD_LINES || linessize == 0)
        return false;
    char *buffer = ep.getbuffer(linessize);
    if (buffer == nullptr)
        return false;
    // The NUL after each line but the last becomes a line feed.
    memcpy(buffer, text, linessize - 1);
    for (char *p = buffer, *end = buffer + linessize - 1; p < end; p++)
        if (*p == '\0')
            *p = '\n';
    ep.setlength(linessize - 1);
    return true;
}

void HXCdata::compact()
{
    char *lines;
    uint4 size;
    if (content != CD_PARAGRAPHS || !HXF_ringtolines(paragraphs, lines, size))
        return;
    freecontent();
    content = CD_LINES;
    text = lines;
    linessize = size;
}

void HXCdataindex::link(HXCdata *&ring, HXCdata *c, bool first)
{
    uint4 id = c->getid();
    HXCdata *had = map.insert(id, c);
    if (had != nullptr) {
        duplicates = true;
        if (first)
            map.set(id, c);
    }
    if (first)
        c->insertto(ring);
    else
        c->appendto(ring);
}

void HXCdataindex::unlink(HXCdata *&ring, HXCdata *c)
{
    uint4 id = c->getid();
    c->remove(ring);
    if (map.find(id) != c)
        return;
    map.erase(id);
    if (!duplicates || ring == nullptr)
        return;
    // Another record for the same card becomes the one found: the first in the ring.
    for (HXCdata *other : HXDL_ring(ring)) {
        if (other->getid() == id) {
            map.set(id, other);
            return;
        }
    }
}

bool HXCdataindex::agrees(const HXCdata *ring, uint4 cardid) const
{
    const HXCdata *walked = nullptr;
    uint4 n = 0;
    if (ring != nullptr) {
        for (const HXCdata *c : HXDL_ring(ring)) {
            if (walked == nullptr && c->getid() == cardid)
                walked = c;
            n++;
        }
    }
    return map.find(cardid) == walked && (duplicates || n == map.size());
}
