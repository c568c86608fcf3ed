// Per-card content: the button and field records, and the hilites of a background button
// that differ from card to card through deletion, cutting and pasting of cards.
#include "modeltest.h"

using namespace modeltest;

namespace {

// A field as far as its per-card records go: the kind decides the record's layout.
class FieldKind : public HXControl {
public:
    Chunk_term gettype() const override { return CT_FIELD; }
};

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
    // ... or at the end of the data.
    HXCdata last;
    Reader l(bytes("00 00 03 EA"));
    EXPECT_EQ(last.load(l.stream, &f, "2.4"), IO_NORMAL);
    // Paragraph records need the field's paragraphs.
    HXCdata paragraphs;
    Reader p(bytes("00 00 03 EA 0C 00 02 'x' 00"));
    EXPECT_EQ(paragraphs.load(p.stream, &f, "2.4"), IO_ERROR);
    // Truncated records fail.
    for (size_t n = 0; n < plain.size(); n++) {
        HXCdata t;
        Reader tr(plain.substr(0, n));
        EXPECT_NE(t.load(tr.stream, &f, "2.4"), IO_NORMAL) << n;
    }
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
