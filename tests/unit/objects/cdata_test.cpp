// Per-card content: the button and field records, and the hilites of a background button
// that differ from card to card through deletion, cutting and pasting of cards.
#include "text/HXParagraph.h"
#include "text/HXParagraphList.h"
#include "text/HXTextHost.h"
#include "modeltest.h"

using namespace modeltest;

namespace {

// A field as far as its per-card records go: the kind decides the record's layout.
class FieldKind : public HXControl {
public:
    Chunk_term gettype() const override { return CT_FIELD; }
};

// A field that shows text: the paragraphs read for it take it as their parent.
class TextField : public HXControl, public HXTextHost {
public:
    Chunk_term gettype() const override { return CT_FIELD; }
    HXFontTable *getfonttable() override { return nullptr; }
    void getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&font) override
    {
        name = "helvetica";
        size = 14;
        style = 0x55;
        font = nullptr;
    }
};

// The texts of a ring of paragraphs, in order.
std::vector<std::string> texts(HXParagraph *ring)
{
    std::vector<std::string> out;
    if (ring == nullptr)
        return out;
    HXParagraph *pg = ring;
    do {
        out.push_back(std::string(pg->gettext(), pg->gettextlength()));
        pg = pg->next();
    } while (pg != ring);
    return out;
}

class Cdata : public Model {
protected:
    std::string save(HXCdata &d, uint1 tag)
    {
        return written([&d, tag](IO_header *s) { return d.save(s, tag); });
    }
};

} // namespace

TEST_F(Cdata, ButtonRecords)
{
    Button b;
    const struct {
        const char *stored;
        bool on;
        const char *written;
    } cases[] = {
        {"00 00 03 EA 00", false, "09 00 00 03 EA 00"},
        {"00 00 03 EA 01", true, "09 00 00 03 EA 01"},
        {"00 00 03 EA 07", true, "09 00 00 03 EA 01"},
        // "mixed" survives the round trip.
        {"00 00 03 EA 02", true, "09 00 00 03 EA 02"},
    };
    for (const auto &c : cases) {
        HXCdata d;
        Reader r(bytes(c.stored));
        ASSERT_EQ(d.load(r.stream, &b, "2.4"), IO_NORMAL);
        EXPECT_EQ(d.getid(), 1002u);
        EXPECT_EQ(d.getset(), c.on) << c.stored;
        EXPECT_EQ(hex(save(d, 9)), hex(bytes(c.written))) << c.stored;
    }
}

TEST_F(Cdata, FieldRecords)
{
    FieldKind f;
    // A plain text (bit 31) is written back unchanged.
    std::string plain = bytes("80 00 03 EA 08 'one' 0A 'two' 00");
    HXCdata d;
    Reader r(plain + bytes("0B"));
    ASSERT_EQ(d.load(r.stream, &f, "2.4"), IO_NORMAL);
    EXPECT_EQ(r.next(), 0x0B);
    EXPECT_EQ(d.getid(), 1002u);
    EXPECT_STREQ(d.gettext(), "one\ntwo");
    EXPECT_EQ(save(d, 11), bytes("0B") + plain);
    d.setid(7);
    EXPECT_EQ(d.getid(), 7u);
    EXPECT_EQ(save(d, 11).substr(0, 5), bytes("0B 80 00 00 07"));
    // An empty record: tag and id only; reading stops at the next record's tag.
    HXCdata empty;
    Reader e(bytes("00 00 03 EA 0A"));
    ASSERT_EQ(empty.load(e.stream, &f, "2.4"), IO_NORMAL);
    EXPECT_EQ(e.next(), 0x0A);
    EXPECT_EQ(save(empty, 11), bytes("0B 00 00 03 EA"));
    // Truncated records fail.
    for (size_t n = 0; n < plain.size(); n++) {
        HXCdata t;
        Reader tr(plain.substr(0, n));
        EXPECT_NE(t.load(tr.stream, &f, "2.4"), IO_NORMAL) << n;
    }
}

TEST_F(Cdata, ParagraphRecordsRoundTrip)
{
    TextField f;
    // Two paragraphs without runs, then the next record's tag: kept as lines.
    std::string stored = bytes("00 00 03 EA 0C 00 04 'one' 00 0C 00 04 'two' 00");
    HXCdata d;
    Reader r(stored + bytes("0B"));
    ASSERT_EQ(d.load(r.stream, &f, "2.4"), IO_NORMAL);
    EXPECT_EQ(r.next(), 0x0B);
    uint4 size;
    const char *lines = d.peeklines(size);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(std::string(lines, size), std::string("one\0two\0", 8));
    EXPECT_EQ(d.peekparagraphs(), nullptr);
    EXPECT_EQ(hex(save(d, 11)), hex(bytes("0B") + stored));
    HXExecPoint ep;
    ASSERT_TRUE(d.getlinestext(ep));
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "one\ntwo");

    // A copy is a record of its own: changing and deleting it leaves the first intact.
    {
        HXCdata copy(d);
        HXParagraph *mine = copy.takeparagraphs();
        EXPECT_EQ(texts(mine), (std::vector<std::string>{"one", "two"}));
        HXF_deleteparagraphs(mine);
        HXCdata second(d);
    }
    // Asked for paragraphs, the lines become them; plain paragraphs become lines again.
    HXParagraph *ring = d.getparagraphs();
    EXPECT_EQ(texts(ring), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(d.peeklines(size), nullptr);
    EXPECT_EQ(hex(save(d, 11)), hex(bytes("0B") + stored));
    d.compact();
    ASSERT_NE(d.peeklines(size), nullptr);
    EXPECT_EQ(hex(save(d, 11)), hex(bytes("0B") + stored));

    // A paragraph with runs, or one without text, makes the record paragraphs, the lines
    // before it included, read as the paragraph records they are.
    struct {
        const char *what;
        std::string stored;
        std::vector<std::string> texts;
    } mixed[] = {
        // A run raised by 2 over the whole of "two".
        {"runs on the second",
         bytes("00 00 03 EA 0C 00 04 'one' 00 0C 00 04 'two' 00 0D 00 01 00 00 00 02 00 00 00 03"),
         {"one", "two"}},
        {"no text in the first", bytes("00 00 03 EA 0C 00 00 0C 00 04 'two' 00"), {"", "two"}},
    };
    for (const auto &c : mixed) {
        HXCdata m;
        Reader mr(c.stored + bytes("0B"));
        ASSERT_EQ(m.load(mr.stream, &f, "2.4"), IO_NORMAL) << c.what;
        EXPECT_EQ(mr.next(), 0x0B) << c.what;
        EXPECT_EQ(m.peeklines(size), nullptr) << c.what;
        HXParagraph *pgs = m.peekparagraphs();
        ASSERT_NE(pgs, nullptr) << c.what;
        EXPECT_EQ(texts(pgs), c.texts) << c.what;
        EXPECT_EQ(pgs->getparent(), static_cast<HXTextHost *>(&f)) << c.what;
    }
    // Runs that carry attributes keep the paragraphs from becoming lines.
    {
        HXCdata m;
        Reader mr(mixed[0].stored + bytes("0B"));
        ASSERT_EQ(m.load(mr.stream, &f, "2.4"), IO_NORMAL);
        std::string once = save(m, 11);
        EXPECT_EQ(hex(once), hex(bytes("0B") + mixed[0].stored));
        m.compact();
        EXPECT_EQ(m.peeklines(size), nullptr);
        EXPECT_EQ(save(m, 11), once);
    }

    // A paragraph record cut short fails and leaves the record without content.
    for (size_t n = 5; n < stored.size(); n++) {
        HXCdata t;
        Reader tr(stored.substr(0, n));
        EXPECT_NE(t.load(tr.stream, &f, "2.4"), IO_NORMAL) << n;
        EXPECT_EQ(t.peekparagraphs(), nullptr) << n;
        EXPECT_EQ(t.peeklines(size), nullptr) << n;
    }
}

TEST_F(Cdata, ContentAsParagraphs)
{
    const struct {
        const char *what;
        const char *plain;          // none: an empty record
        std::vector<std::string> lines;
    } cases[] = {
        {"lines at line feeds", "one\ntwo", {"one", "two"}},
        {"an empty line makes no paragraph", "one\n\ntwo", {"one", "two"}},
        {"leading and trailing line feeds", "\none\n", {"one"}},
        {"an empty record gets one empty paragraph", nullptr, {""}},
    };
    for (const auto &c : cases) {
        HXCdata d(9);
        if (c.plain != nullptr)
            d.settext(strclone(c.plain));
        HXParagraph *ring = d.getparagraphs();
        EXPECT_EQ(texts(ring), c.lines) << c.what;
        // Kept as the content, no longer plain: the record now writes paragraph records.
        EXPECT_EQ(d.getparagraphs(), ring) << c.what;
        EXPECT_EQ(d.gettext(), nullptr) << c.what;
        std::string record = save(d, 11);
        EXPECT_EQ(hex(record.substr(0, 6)), hex(bytes("0B 00 00 00 09 0C"))) << c.what;
    }
}

TEST_F(Cdata, RingsChangeHandsWithoutBeingFreed)
{
    // Taking leaves the record empty; a plain text is split before it is handed over.
    HXCdata plain(1);
    plain.settext(strclone("a\nb"));
    HXParagraph *taken = plain.takeparagraphs();
    EXPECT_EQ(texts(taken), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(plain.peekparagraphs(), nullptr);
    EXPECT_EQ(plain.gettext(), nullptr);
    EXPECT_EQ(plain.takeparagraphs(), nullptr);

    // Two records swap their rings as a field does when its text becomes shared: the
    // ring stored over is not freed, so each ends with the other's.
    HXCdata shown(2), meant(3);
    shown.setparagraphs(taken);
    HXParagraph *theirs = meant.getparagraphs();
    shown.setparagraphs(theirs);
    meant.setparagraphs(taken);
    EXPECT_EQ(shown.peekparagraphs(), theirs);
    EXPECT_EQ(texts(meant.peekparagraphs()), (std::vector<std::string>{"a", "b"}));
    // Storing a ring over a plain text drops the text and bit 31.
    HXCdata over(4);
    over.settext(strclone("old"));
    over.setparagraphs(over.takeparagraphs());
    EXPECT_EQ(texts(over.peekparagraphs()), (std::vector<std::string>{"old"}));
    EXPECT_EQ(hex(save(over, 11).substr(0, 5)), hex(bytes("0B 00 00 00 04")));
}

TEST_F(Cdata, CopiesAreIndependent)
{
    HXCdata d(5);
    d.settext(strclone("text"));
    HXCdata copy(d);
    d.settext(strclone("changed"));
    EXPECT_STREQ(copy.gettext(), "text");
    EXPECT_EQ(copy.getid(), 5u);
    HXCdata h(6);
    h.sethilite(CD_HILITE_MIXED);
    HXCdata hcopy(h);
    EXPECT_EQ(hcopy.gethilite(), CD_HILITE_MIXED);
    EXPECT_EQ(hcopy.gettext(), nullptr);
}

TEST_F(Cdata, BackgroundHilitesFollowTheirCards)
{
    HXGroup *bg = group(card, "BG", true);
    Button *b = child(bg, "B", 0, 0);
    HXCard *second = newcard();
    second->newcontrol(bg, false);
    b->resethilite(card->getid(), true);
    b->resethilite(second->getid(), false);
    EXPECT_TRUE(b->gethilite(card->getid()));
    EXPECT_FALSE(b->gethilite(second->getid()));
    // A cut card takes its content with it; pasted back, the button has it again.
    uint4 id = card->getid();
    ASSERT_EQ(stack->setcard(second, false, false), ES_NORMAL);
    ASSERT_TRUE(card->cut(true));
    EXPECT_EQ(b->record(id, false), nullptr);
    ASSERT_NE(card->getsavedata(), nullptr);
    HXObject *pasted = nullptr;
    ASSERT_TRUE(HXclipboard->paste(pasted));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->getid(), id);
    EXPECT_TRUE(b->gethilite(id));
    EXPECT_TRUE(static_cast<HXCard *>(pasted)->checkid(bg->getid()));
}
