// Records kept as read: every kind's walk against the records the stack builder writes (each
// written back byte for byte, ending where the next record starts), the older layouts
// turned into this version's, what the engine rewrites of a kept record, the cipher and the
// character set of its strings, and damaged records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../objects/modeltest.h"
#include "foundation/HXCipher.h"
#include "foundation/HXIO.h"
#include "system/HXStream.h"
#include "stacks/HXRawrecord.h"
#include "tests/stackbuilder/HXStackBuilder.h"

using namespace hxbuild;

namespace {

// A record's bytes (its tag first) read from memory; the stream is left after the record.
struct Reader {
    std::string bytes;
    IO_header stream;
    explicit Reader(const std::string &b)
        : bytes(b), stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                           (uint4)bytes.size(), IOF_BORROWED) {}
    // The record after the next tag byte, or none.
    IO_stat load(HXRawrecord *&record, const char *version = "2.4", HXStack *stack = nullptr)
    {
        record = nullptr;
        uint1 tag = 0;
        if (IO_read_uint1(&tag, &stream) != IO_NORMAL)
            return IO_EOF;
        return HXRawrecord::load(&stream, version, tag, record, stack);
    }
    size_t offset() const { return (size_t)(stream.position - stream.buffer); }
};

std::string saved(const HXRawrecord &record)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(record.save(&stream), IO_NORMAL);
    fclose(file);
    std::string out(buffer, size);
    free(buffer);
    return out;
}

Object plain(uint32_t id, const char *name, uint32_t flags)
{
    Object o;
    o.id = id;
    o.name = name;
    o.flags = flags;
    o.x = -3;
    o.y = 7;
    o.width = 90;
    o.height = 40;
    return o;
}

// An object with every optional part of the common record: script, colour, tooltip,
// alternate id, ink, properties and a named set after it.
Object everything(uint32_t id)
{
    Object o = plain(id, "all", 0x960);
    o.script = "on mouseUp\n  beep\nend mouseUp";
    o.colorname = "teal";
    o.tooltip = "tip";
    o.altid = 12;
    o.ink = 7;
    o.props = {{"one", "1"}, {"two", "second"}};
    return o;
}

struct Kind {
    const char *what;
    std::string bytes;      // with its tag
};

std::vector<Kind> kinds()
{
    std::vector<Kind> k;
    Imagedesc file;
    file.id = 10;
    file.name = "pic";
    file.flags = 0x800 | 0x10000 | 0x4000000;
    file.file = "pictures/cat.gif";
    file.angle = 90;
    file.props = {{"a", "b"}};
    k.push_back({"an image of a file, turned", image(file) + pset("extra", {{"k", "v"}})});
    Imagedesc one;
    one.id = 11;
    one.flags = 0x800 | 0x8000 | 0x100000 | 0x800000;
    one.repeat = 3;
    one.blocks = {std::string("\x01\x02\x03\x04\x05", 5)};
    one.mask = "MM";
    one.pixwidth = 64;
    one.pixheight = 48;
    k.push_back({"a true-colour image with its repeat, mask and size", image(one)});
    Imagedesc planes;
    planes.id = 12;
    planes.colors = {{0, 0, 0}, {0xFFFF, 0, 0}, {0, 0xFFFF, 0}};
    planes.slots = 7;
    planes.blocks = {"aa", "bbb", ""};
    planes.mask = "";
    k.push_back({"an image of one plane a colour", image(planes)});
    Imagedesc empty;
    empty.id = 13;
    k.push_back({"an image of nothing", image(empty)});
    Scrollbardesc bar;
    bar.id = 20;
    bar.flags = 0x2800 | 1 | 0x4000 | 0x10000;
    bar.start = "0";
    bar.end = "100";
    bar.format[0] = 3;
    bar.props = {{"x", "y"}};
    k.push_back({"a scrollbar with its values and range", scrollbar(bar)});
    Scrollbardesc still;
    still.id = 21;
    k.push_back({"a scrollbar at its defaults", scrollbar(still)});
    const std::vector<std::pair<int16_t, int16_t>> points = {{0, 0}, {10, -5}, {30, 20}};
    for (uint32_t style = 0; style <= 6; style++) {
        Graphicdesc g;
        g.id = 30 + style;
        g.flags = 0x800 | 0x4000 | style;
        g.points = points;
        g.markers = {{1, 1}, {4, 4}};
        if (style == 6) {
            g.dashes = {4, 2, 1};
            g.label = "a line";
        }
        static const char *const names[] = {"rectangle", "round rectangle", "polygon",
                                            "curve", "oval", "regular polygon", "line"};
        k.push_back({names[style], graphic(g)});
    }
    Object o = everything(40);
    k.push_back({"a palette with every part of the object record",
                 Bytes().u1(17).raw(object(o)).b + pset("set", {})});
    Object script = plain(41, "long", 0x800);
    std::string longscript(70000, 'x');
    script.script = longscript.c_str();
    k.push_back({"a magnifier with a long script", Bytes().u1(16).raw(object(script)).b});
    // A font in this version's layout: its index in the font table and the text height.
    Bytes font;
    font.u1(16).u4(42).str("f").u4(0x808).u2(2).u2(18).u2(0).u2(0).u2(0);
    font.u2(0).u2(0).u2(10).u2(10);
    k.push_back({"a magnifier with a font", font.b});
    // Properties whose values need four-byte lengths.
    Bytes wide;
    wide.u1(16).u4(43).str(nullptr).u4(0x800).u2(0).u2(0).u2(0x8000).u2(0).u2(0).u2(5).u2(5);
    wide.u4(0x40000001).u1(4).raw(std::string("key\0", 4)).u4(3).raw("abc");
    k.push_back({"properties of long values", wide.b});
    k.push_back({"the other kinds, one after another", others(50)});
    k.push_back({"an audio and a video clip", clips(60)});
    Playerdesc p;
    p.id = 70;
    p.name = "movie";
    p.file = "/films/a.mov";
    p.start = 100;
    p.end = 200;
    p.callbacks = "10,tick";
    p.props = {{"seen", "no"}};
    k.push_back({"a player", player(p)});
    return k;
}

// The records at the start of bytes, each written back, until a tag of no record.
std::string roundtrip(const std::string &bytes, int &count, const char *version = "2.4",
                      HXStack *stack = nullptr)
{
    Reader r(bytes);
    std::string out;
    count = 0;
    HXRawrecord *record = nullptr;
    IO_stat stat;
    while ((stat = r.load(record, version, stack)) == IO_NORMAL) {
        out += saved(*record);
        HXRawrecord *copy = record->clone();
        EXPECT_EQ(saved(*copy), saved(*record));
        delete copy;
        delete record;
        count++;
    }
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(r.offset(), bytes.size()) << "the walk ends at the tag after the records";
    return out;
}

} // namespace

class RawRecord : public modeltest::Model {
protected:
    void TearDown() override
    {
        HXstackkey = nullptr;
        HXisotranslate = false;
        modeltest::Model::TearDown();
    }
};

TEST_F(RawRecord, EveryKindIsWrittenBackAsItWasRead)
{
    for (const Kind &k : kinds()) {
        int count = 0;
        EXPECT_EQ(roundtrip(k.bytes + '\0', count), k.bytes) << k.what;
        EXPECT_GE(count, 1) << k.what;
    }
}

// A record cut anywhere fails with no record, and so does one that announces a kind the
// walk does not know or nests another kind than an image in an EPS object.
TEST_F(RawRecord, DamagedRecordsGiveNoRecord)
{
    for (const Kind &k : kinds()) {
        // The first record of each case (others() holds several: its magnifier).
        Reader whole(k.bytes + '\0');
        HXRawrecord *record = nullptr;
        ASSERT_EQ(whole.load(record), IO_NORMAL) << k.what;
        delete record;
        size_t end = whole.offset();
        // Every cut of a short record; of a long one (the long script) its ends and a stride.
        for (size_t cut = 1; cut < end; cut += cut < 300 || end - cut < 300 ? 1 : 97) {
            Reader r(k.bytes.substr(0, cut));
            EXPECT_NE(r.load(record), IO_NORMAL) << k.what << " cut at " << cut;
            EXPECT_EQ(record, nullptr) << k.what << " cut at " << cut;
            delete record;
        }
    }
    for (uint1 tag : {0, 2, 5, 22, 24, 99}) {
        Reader r(Bytes().u1(tag).raw(object(plain(1, "x", 0x800))).u1(0).b);
        HXRawrecord *record = nullptr;
        EXPECT_EQ(r.load(record), IO_ERROR) << (int)tag;
        EXPECT_EQ(record, nullptr);
    }
    Bytes eps;
    eps.u1(19).raw(object(plain(2, nullptr, 0x800 | 0x4000))).u4(2).raw("%!").str(nullptr);
    eps.u4(65535).u2(0).u2(0).u2(0).u2(10).u2(10).u1(18);
    Reader r(eps.b + std::string(40, '\0'));
    HXRawrecord *record = nullptr;
    EXPECT_EQ(r.load(record), IO_ERROR);
    EXPECT_EQ(record, nullptr);
}

// Older files lay some fields out otherwise; a record is kept in this version's layout.
TEST_F(RawRecord, OlderLayoutsAreKeptInThisVersionsLayout)
{
    struct Case {
        const char *what;
        const char *version;
        std::string in, out;
    };
    auto head = [](uint32_t tag, uint32_t flags) {
        return Bytes().u1(tag).u4(5).str("old").u4(flags);
    };
    auto tail = [](Bytes b) { return b.u2(0).u2(0).u2(0).u2(1).u2(2).u2(30).u2(40); };
    // A graphic line of two points with the marker-less layout of its version.
    auto line = [&](uint32_t arrow, bool dashes, uint32_t flags) {
        Bytes b = tail(head(18, 0x800 | 6 | flags));
        b.u2(0).u2(1).u2(arrow).u2(2).u2(0).u2(0).u2(9).u2(9);
        if (dashes)
            b.u2(2).u1(3).u1(1);
        return b.b;
    };
    Bytes eps = tail(head(19, 0x800));
    eps.u4(2).raw("%!").str("prolog").u4(65535).u2(0).u2(0).u2(0).u2(10).u2(10);
    std::vector<Case> cases = {
        {"arrows of up to 1.4 are 3 long", "1.4", line(9, false, 0),
         line(3, false, 0)},
        {"dashes of 1.3 are always there: none go", "1.3",
         line(9, false, 0).append(std::string("\0\0", 2)), line(3, false, 0)},
        {"dashes of 1.3 set their flag", "1.3", line(9, true, 0),
         line(3, true, 0x100000)},
        {"EPS of 1.3 have page 1 of none", "1.3", eps.b, Bytes(eps).u2(1).u2(0).b},
    };
    for (const Case &c : cases) {
        int count = 0;
        EXPECT_EQ(roundtrip(c.in + '\0', count, c.version), c.out) << c.what;
        EXPECT_EQ(count, 1) << c.what;
    }
    // A font of 1.3 is named in the record: it joins the stack's font table, and the record
    // keeps its index and the text height.
    Bytes named;
    named.u1(16).u4(6).str(nullptr).u4(0x808).str("Geneva").u2(15).u2(12).u2(0x11);
    named.u2(0).u2(0).u2(0).u2(0).u2(0).u2(8).u2(8);
    int count = 0;
    std::string out = roundtrip(named.b + '\0', count, "1.3", stack);
    uint2 index = stack->loadfont("Geneva", 12, 0x11);
    EXPECT_EQ(out, Bytes().u1(16).u4(6).str(nullptr).u4(0x808).u2(index).u2(15).u2(0).u2(0)
                       .u2(0).u2(0).u2(0).u2(8).u2(8).b);
    EXPECT_NE(stack->loadfont("Chicago", 12, 0x11), index);
    // Without a stack the font is the first entry.
    out = roundtrip(named.b + '\0', count, "1.3");
    EXPECT_EQ(out.substr(11, 4), Bytes().u2(0).u2(15).b);
}

// The engine rewrites a kept control's id and rectangle in its common record; its id, name
// and flags read from there.
TEST_F(RawRecord, IdAndRectangleAreRewrittenInPlace)
{
    Playerdesc p;
    p.id = 70;
    p.name = "movie";
    p.file = "a.mov";
    p.x = 5;
    p.y = 6;
    Reader r(player(p) + '\0');
    HXRawrecord *record = nullptr;
    ASSERT_EQ(r.load(record), IO_NORMAL);
    EXPECT_EQ(record->gettag(), 23);
    EXPECT_EQ(record->getid(), 70u);
    EXPECT_STREQ(record->getname(), "movie");
    EXPECT_EQ(record->getflags(), 0x2800u);
    record->setid(0x01020304);
    record->setrect({-20, 300, 640, 2});
    p.id = 0x01020304;
    p.x = -20;
    p.y = 300;
    p.width = 640;
    p.height = 2;
    EXPECT_EQ(saved(*record), player(p));
    delete record;
}

// Strings are deciphered as they are read and enciphered with the key of the save, with
// the stored last byte in the clear; ISO 8859-1 text is kept and written in Mac Roman.
TEST_F(RawRecord, StringsFollowTheKeyAndTheCharacterSet)
{
    const char *key = "8bytekey";
    Playerdesc p;
    p.id = 1;
    p.name = "secret";
    p.file = "hidden.mov";
    std::string clear = player(p);
    Reader r(clear + '\0');
    HXRawrecord *record = nullptr;
    ASSERT_EQ(r.load(record), IO_NORMAL);
    HXstackkey = key;
    std::string locked = saved(*record);
    delete record;
    EXPECT_EQ(locked.size(), clear.size());
    EXPECT_EQ(locked.find("secret"), std::string::npos);
    EXPECT_EQ(locked.find("hidden"), std::string::npos);
    // Read back with the key, written without one: the record as it was.
    Reader back(locked + '\0');
    ASSERT_EQ(back.load(record), IO_NORMAL);
    HXstackkey = nullptr;
    EXPECT_EQ(saved(*record), clear);
    delete record;

    p.name = "caf\xE9";                 // ISO 8859-1 e acute
    HXisotranslate = true;
    Reader iso(player(p) + '\0');
    ASSERT_EQ(iso.load(record), IO_NORMAL);
    HXisotranslate = false;
    p.name = "caf\x8E";                 // the same letter in Mac Roman
    EXPECT_EQ(saved(*record), player(p));
    delete record;
}
