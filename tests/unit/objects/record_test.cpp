// The common object record and the custom property sets, as byte tables and round trips.
#include <functional>

#include "modeltest.h"

using namespace modeltest;

namespace {

const char *const VERSION = "2.4";

// An object of a control kind with nothing else to it, for the common record alone.
class Plain : public HXControl {
public:
    Chunk_term gettype() const override { return CT_BUTTON; }
    void setbits(uint1 bw, int1 so, uint1 in, uint2 alt)
    {
        borderwidth = bw;
        shadowoffset = so;
        ink = in;
        altid = alt;
    }
    void setfont(uint2 index, uint2 height)
    {
        flags |= OF_HAS_FONT;
        fontindex = index;
        fontheight = height;
    }
    void setrawscript(const std::string &s)
    {
        replacescript(strclone(s.c_str()));
    }
    void settooltip(const char *t) { tooltip = strclone(t); }
    void setopen(uint1 n) { opened = n; }
};

class Record : public Model {
protected:
    std::string save(HXObject *o)
    {
        IO_stat stat;
        std::string out = written([o](IO_header *s) { return o->save(s); }, &stat);
        EXPECT_EQ(stat, IO_NORMAL);
        return out;
    }
    // Loads bytes into a fresh object under the card; the whole record must be read.
    void load(Plain &o, const std::string &b, const char *version = VERSION)
    {
        o.setparent(card);
        Reader r(b);
        EXPECT_EQ(o.load(r.stream, version), IO_NORMAL);
        EXPECT_EQ(r.offset(), b.size());
    }
};

struct RecordCase {
    const char *what;
    std::function<void(Plain &, Record &)> make;
    const char *expected;   // after the common prefix: id 5, name "B"
};

const char prefix[] = "00 00 00 05 00 02 'B' 00";

const RecordCase recordcases[] = {
    {"defaults store no optional field",
     [](Plain &, Record &) {},
     "00 00 09 60 00 00 00 00 00 00 00 0A 00 14 00 1E 00 28"},
    {"every optional field in its order",
     [](Plain &o, Record &) {
         o.setbits(3, -2, 6, 7);
         o.settooltip("t");
         o.setextraflag(true, EF_CANT_SELECT | EF_NO_FOCUS_BORDER);
     },
     "00 00 09 60 00 00 00 00 7E 40 00 0A 00 14 00 1E 00 28 03 FE 00 02 't' 00 00 07 06"},
    {"colours in slot order, a name kept",
     [](Plain &o, Record &) {
         ASSERT_TRUE(o.setcolor(DI_TOP, HXString("10,20,30")));
         ASSERT_TRUE(o.setcolor(DI_BACK, HXString("red")));
     },
     "00 00 09 60 00 12 00 02 FF FF 00 00 00 00 00 04 'red' 00 0A 0A 14 14 1E 1E 00 00"
     " 00 00 00 0A 00 14 00 1E 00 28"},
    {"a built-in pattern is stored plus 136",
     [](Plain &o, Record &) { ASSERT_TRUE(o.setpattern(DI_FORE, HXString("5"))); },
     "00 00 09 60 01 00 00 00 00 01 00 00 00 8D 00 0A 00 14 00 1E 00 28"},
    {"own font as an index into the stack's table",
     [](Plain &o, Record &) { o.setfont(2, 18); },
     "00 00 09 68 00 02 00 12 00 00 00 00 00 00 00 0A 00 14 00 1E 00 28"},
    {"a short script in place",
     [](Plain &o, Record &) { o.setrawscript("on a\nend a\n"); },
     "00 00 09 70 00 0C 'on a' 0A 'end a' 0A 00 00 00 00 00 00 00 00 0A 00 14 00 1E 00 28"},
};

} // namespace

TEST_F(Record, TableOfCommonRecords)
{
    for (const RecordCase &c : recordcases) {
        Plain o;
        o.setparent(card);
        o.setid(5);
        o.setname(strclone("B"));
        o.setrect({10, 20, 30, 40});
        c.make(o, *this);
        std::string expected = bytes(prefix) + bytes(c.expected);
        std::string got = save(&o);
        EXPECT_EQ(hex(got), hex(expected)) << c.what;

        // Read back and written again: the same bytes.
        Plain back;
        load(back, got);
        EXPECT_EQ(hex(save(&back)), hex(got)) << c.what;
    }
}

TEST_F(Record, LongScriptGoesLastWithFourByteLength)
{
    for (size_t length : {65534u, 65535u}) {
        Plain o;
        o.setparent(card);
        o.setrect({0, 0, 1, 1});
        o.setrawscript(std::string(length, 'x'));
        std::string got = save(&o);
        bool longform = length >= 65535;
        // The stored flags: the script bit only for the short form.
        uint4 storedflags = get_uint4(got.data() + 4 + 2);
        EXPECT_EQ((storedflags & OF_SCRIPT) != 0, !longform) << length;
        EXPECT_TRUE(o.getflag(OF_SCRIPT));
        if (longform) {
            // ... additional flags 0x100 and the 4-byte length (which counts the NUL) last.
            EXPECT_EQ(get_uint4(got.data() + got.size() - length - 1 - 4), length + 1);
        } else
            EXPECT_EQ(get_uint2(got.data() + 10), length + 1);
        Plain back;
        load(back, got);
        EXPECT_TRUE(back.getflag(OF_SCRIPT));
        EXPECT_EQ(strlen(back.getscript()), length);
        EXPECT_EQ(save(&back), got);
    }
}

TEST_F(Record, ReservedAdditionalFlagIsIgnored)
{
    std::string stored = bytes(prefix)
        + bytes("00 00 09 60 00 00 00 00 00 80 00 0A 00 14 00 1E 00 28");
    Plain o;
    load(o, stored);
    EXPECT_EQ(hex(save(&o)), hex(bytes(prefix)
        + bytes("00 00 09 60 00 00 00 00 00 00 00 0A 00 14 00 1E 00 28")));
}

TEST_F(Record, OlderFilesNameTheirFontsAndShareEntries)
{
    // Version 1.3: the font is a name, height, size and style in every record.
    std::string font = bytes("00 0A 'helvetica' 00 00 10 00 0C 00 57");
    std::string stored = bytes(prefix) + bytes("00 00 09 68") + font
        + bytes("00 00 00 00 00 00 00 0A 00 14 00 1E 00 28");
    Plain a, b;
    load(a, stored, "1.3");
    load(b, stored, "1.3");
    EXPECT_EQ(stack->getnfonts(), 1u);
    EXPECT_EQ(a.getfontindex(), b.getfontindex());
    EXPECT_EQ(a.gettextheight(), 16u);
    EXPECT_EQ(get(&a, P_TEXT_SIZE), "12");
    EXPECT_EQ(get(&a, P_TEXT_STYLE), "bold");
    // Written in today's form: the index and the height.
    std::string now = save(&a);
    EXPECT_EQ(hex(now.substr(8, 8)), hex(bytes("00 00 09 68 00 00 00 10")));
}

TEST_F(Record, OpenControlSavesItsRectangleWithoutTheFocusBorder)
{
    Plain o;
    o.setparent(card);
    o.setid(5);
    o.setname(strclone("B"));
    o.setrect({10, 20, 30, 40});
    o.setflag(true, OF_TRAVERSAL_ON);
    HXlook = LF_MOTIF;
    o.setopen(1);
    o.kfocus();
    EXPECT_EQ(o.getrect().x, 8);
    std::string got = save(&o);
    EXPECT_EQ(hex(got.substr(got.size() - 8)), hex(bytes("00 0A 00 14 00 1E 00 28")));
    EXPECT_EQ(o.getrect().width, 34);
    o.kunfocus();
    o.setopen(0);
}

TEST_F(Record, TruncatedRecordsFailAtEveryOffset)
{
    Plain o;
    o.setparent(card);
    o.setid(5);
    o.setname(strclone("B"));
    o.setrect({10, 20, 30, 40});
    o.setbits(3, -2, 6, 7);
    o.settooltip("tip");
    ASSERT_TRUE(o.setcolor(DI_BACK, HXString("red")));
    ASSERT_TRUE(o.setpattern(DI_FORE, HXString("5")));
    ASSERT_EQ(setcustom(&o, "k", "v"), ES_NORMAL);
    o.setrawscript("on a\nend a\n");
    std::string full = save(&o);
    for (size_t n = 0; n < full.size(); n++) {
        Plain back;
        back.setparent(card);
        Reader r(full.substr(0, n));
        EXPECT_NE(back.load(r.stream, VERSION), IO_NORMAL) << n;
    }
}

TEST_F(Record, SlotMaskNamingMoreThanIsStoredIsRefused)
{
    // The slots are found by their place in the mask: a mask naming a slot with no colour
    // or pattern behind it is a damaged record, not one to read past the arrays.
    const char *const damaged[] = {
        "00 00 09 60 00 03 00 01 00 00 00 00 00 00 00 00 00 00 00 0A 00 14 00 1E 00 28",
        "00 00 09 60 01 00 00 00 00 00 00 0A 00 14 00 1E 00 28",
    };
    for (const char *d : damaged) {
        Plain o;
        o.setparent(card);
        Reader r(bytes(prefix) + bytes(d));
        EXPECT_EQ(o.load(r.stream, VERSION), IO_ERROR) << d;
    }
}

// Property sets.

TEST_F(Record, PropertySetsRoundTripByteForByte)
{
    Plain o;
    o.setparent(card);
    o.setrect({0, 0, 1, 1});
    for (const char *k : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"})
        ASSERT_EQ(setcustom(&o, k, k), ES_NORMAL);
    ASSERT_EQ(set(&o, P_CUSTOM_PROPERTY_SETS, "S1\nS2"), ES_NORMAL);
    ASSERT_EQ(set(&o, P_CUSTOM_PROPERTY_SET, "S1"), ES_NORMAL);
    for (const char *k : {"x", "y", "z", "w"})
        ASSERT_EQ(setcustom(&o, k, "1"), ES_NORMAL);

    auto whole = [&](HXObject *obj) {
        return written([obj](IO_header *s) {
            IO_stat stat = obj->save(s);
            return stat == IO_NORMAL ? obj->savepsets(s) : stat;
        });
    };
    std::string first = whole(&o);
    // The default set is in the record (0x8000), the named ones follow as tag-24 records.
    EXPECT_EQ(get_uint2(first.data() + 14) & 0x8000, 0x8000);
    EXPECT_NE(first.find(bytes("18 00 03 'S1' 00")), std::string::npos);
    EXPECT_NE(first.find(bytes("18 00 03 'S2' 00")), std::string::npos);

    std::string again = first;
    for (int round = 0; round < 2; round++) {
        Plain back;
        back.setparent(card);
        Reader r(again + bytes("07"));
        ASSERT_EQ(back.load(r.stream, VERSION), IO_NORMAL);
        ASSERT_EQ(back.loadpsets(r.stream), IO_NORMAL);
        // Stopped at the tag that is not 24, left on it.
        EXPECT_EQ(r.next(), 7);
        std::string next = whole(&back);
        EXPECT_EQ(hex(next), hex(first)) << "round " << round;
        EXPECT_EQ(get(&back, P_CUSTOM_PROPERTY_SETS), "S1\nS2");
        EXPECT_EQ(get(&back, P_CUSTOM_KEYS, false, "S1"), get(&o, P_CUSTOM_KEYS, false, "S1"));
        again = next;
    }
}

TEST_F(Record, OnlyTheDefaultSetWritesNoPropertySetRecord)
{
    Plain o;
    o.setparent(card);
    ASSERT_EQ(setcustom(&o, "k", "v"), ES_NORMAL);
    EXPECT_EQ(written([&o](IO_header *s) { return o.savepsets(s); }), "");
}

TEST_F(Record, OlderFilesKeepAllSetsInOneArray)
{
    // Before version 2.3 the named sets are set[key] elements of the one array.
    Plain o;
    o.setparent(card);
    o.setrect({0, 0, 1, 1});
    ASSERT_EQ(setcustom(&o, "plain", "1"), ES_NORMAL);
    // Stored the old way, the set S is an element "S[k]" of the one array.
    HXVariable *defaultset = o.getprops();
    HXExecPoint value;
    value.setsvalue(HXString("2"));
    ASSERT_TRUE(defaultset->set(value, HXString("S[k]"), true, false, false));
    std::string b = save(&o);
    Plain back;
    load(back, b, "2.2");
    EXPECT_EQ(get(&back, P_CUSTOM_PROPERTY_SETS), "S");
    EXPECT_EQ(custom(&back, "S[k]"), "2");
    EXPECT_EQ(custom(&back, "plain"), "1");
}
