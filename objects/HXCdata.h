// Per-card content: a background button's hilite or a background field's text on one card.
//
// Each button or field keeps a ring of these, keyed by card id (0: the content shared by
// all cards). The content is tagged: a hilite value (0 off, 1 on, 2 mixed), the text as
// one plain string of lines separated by line feeds, or the text as a ring of paragraphs.
// The tag, not the value, says what the content is, so no hilite is ever taken for a
// pointer. In the record, bit 31 of the id says the text is one plain string; without it
// the text follows as paragraph records.
#ifndef HX_CDATA_H
#define HX_CDATA_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "foundation/HXIdmap.h"
#include "foundation/HXPool.h"

class HXExecPoint;
class HXObject;
class HXParagraph;
class HXTextHost;
class IO_header;

// Hilite values of a button's record.
#define CD_HILITE_OFF 0
#define CD_HILITE_ON 1
#define CD_HILITE_MIXED 2

class HXCdata : public HXDLlist {
    enum Content {
        CD_EMPTY,
        CD_HILITE,
        CD_TEXT,            // text: an owned C string
        CD_PARAGRAPHS,      // paragraphs: an owned ring
        CD_LINES            // text: the texts of paragraphs without runs, each ended by a
                            // NUL, linessize bytes; paragraphs are made from them when asked
    };
    uint4 id;               // the card id, with bit 31 as read or to be written
    uint1 content;
    uint1 hilite;
    bool pooledlines;       // the lines' bytes are a block of the pool, as read
    uint4 linessize;
    char *text;
    HXParagraph *paragraphs;

    void freecontent();

public:
    HXCdata();
    explicit HXCdata(uint4 cardid);
    HXCdata(const HXCdata &cref);
    HXCdata &operator=(const HXCdata &) = delete;
    ~HXCdata() override;
    // A stack holds one for every card and field: they come from the pool.
    static void *operator new(size_t size) { return HXPool::shared().allocate(size); }
    static void operator delete(void *block, size_t size) { HXPool::shared().release(block, size); }

    uint4 getid() const { return id & 0x7FFFFFFF; }
    void setid(uint4 newid) { id = (id & 0x80000000) | (newid & 0x7FFFFFFF); }
    // The hilite: nonzero when on; CD_HILITE_MIXED survives a save.
    Boolean getset() const { return content == CD_HILITE && hilite != CD_HILITE_OFF; }
    uint1 gethilite() const { return content == CD_HILITE ? hilite : CD_HILITE_OFF; }
    void setset(Boolean on) { sethilite(on ? CD_HILITE_ON : CD_HILITE_OFF); }
    void sethilite(uint1 value);
    // The plain text, or none.
    const char *gettext() const { return content == CD_TEXT ? text : nullptr; }
    // Replaces the content by a plain text (new[], owned from here), stored with bit 31.
    void settext(char *newtext);

    // The text as paragraphs, owned by the record: a plain text is split into lines first
    // (runs of line feeds make no empty line) and an empty record gets one empty
    // paragraph, so there is always a ring. The paragraphs have no field as parent unless
    // they were read with one; the field that shows them sets it.
    HXParagraph *getparagraphs();
    // The ring when the content is paragraphs, else none; nothing is made.
    HXParagraph *peekparagraphs() const { return content == CD_PARAGRAPHS ? paragraphs : nullptr; }
    // Hands the paragraphs (a plain text split first) to the caller and leaves the record
    // empty; none when there is no text.
    HXParagraph *takeparagraphs();
    // Makes ring the content, owned from here, and clears bit 31. A ring held before is
    // not freed, as the field that shows a ring stores it back and swaps rings between
    // records; whoever replaces a ring by another takes the old one first. A plain text
    // or a hilite held before is dropped.
    void setparagraphs(HXParagraph *ring);

    // The text kept as lines (see CD_LINES), or none: a record read whose paragraphs have
    // no runs, or one whose paragraphs went back to lines (compact). Paragraphs cost
    // several times their text; a card not on show needs only the text.
    const char *peeklines(uint4 &size) const
    {
        size = linessize;
        return content == CD_LINES ? text : nullptr;
    }
    // The text of the lines joined by line feeds into ep, as the paragraphs would give it;
    // false (ep as it was) when the value cannot be held or there are no lines.
    bool getlinestext(HXExecPoint &ep) const;
    // Paragraphs that all could be lines become lines again.
    void compact();

    // The record after its tag; the owner's kind decides the layout. Paragraphs read get
    // host as parent: the owner, when it shows text (none: the owner when it is a host).
    IO_stat load(IO_header *stream, HXObject *owner, const char *version,
                 HXTextHost *host = nullptr);
    IO_stat save(IO_header *stream, uint1 tag);

    HXCdata *next() const { return static_cast<HXCdata *>(HXDLlist::next()); }
};

// An index of a control's ring of per-card records by card id, so that a card change, a
// find or a sort reaches a card's record without walking the ring. Every change of the
// ring goes through link and unlink, which keep the index in step; a record's id changes
// only while it is out of the ring. When a file held two records for one card, the first
// in the ring is the one found, as a walk finds it.
class HXCdataindex {
    HXIdmap<HXCdata> map;
    bool duplicates = false;

public:
    HXCdata *find(uint4 cardid) const { return map.find(cardid); }
    // Links c into ring, first or last, and indexes it.
    void link(HXCdata *&ring, HXCdata *c, bool first);
    // Takes c out of ring.
    void unlink(HXCdata *&ring, HXCdata *c);
    // Forgets every record: the ring is about to be freed.
    void clear()
    {
        map.clear();
        duplicates = false;
    }
    // Whether the index answers for cardid what a walk of ring answers, and holds one
    // entry per record; for assertions.
    bool agrees(const HXCdata *ring, uint4 cardid) const;
};

#endif
