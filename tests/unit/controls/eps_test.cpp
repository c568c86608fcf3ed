// EPS objects: the shared EPS files imported (binary header, previews, boxes at the end,
// pages) and their records read and written again byte for byte; records of every form;
// the properties and their limits; lying headers and offsets; drawing.
#include <fstream>
#include <sstream>

#include "controls/HXEPS.h"
#include "foundation/HXIO.h"
#include "system/HXStream.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/objects/modeltest.h"

using namespace modeltest;

namespace {

std::string sharedeps(const char *name)
{
    return std::string(HX_SHARED_DATA) + "/eps/" + name;
}

std::string filebytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A context that writes down what it is given to draw.
class EPSDC : public RecordingDC {
public:
    std::string page, header;
    int pages = 0;
    void draweps(real8, real8, int2, real8, real8, int2, int2, const char *, const char *ps,
                 uint4 headerlength, const char *text, uint4 length, const char *, uint2, uint2,
                 HXFontStruct *, const HXRectangle &) override
    {
        pages++;
        header.assign(ps, headerlength);
        page.assign(text, length);
    }
};

// A screen of 72 pixels an inch: a point is a pixel.
class PointScreen : public HXUIDC {
public:
    uint2 getwidth() override { return 720; }
    uint2 getheight() override { return 720; }
    uint2 getwidthmm() override { return 254; }
    uint2 getheightmm() override { return 254; }
};

class EPS : public Model {
protected:
    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        HXscreen = new PointScreen;
    }

    HXEPS *make()
    {
        HXEPS *e = new HXEPS;
        e->setid(stack->newid());
        stack->appendcontrol(e);
        card->newcontrol(e, false);
        recorder->names[e] = "E";
        return e;
    }
    HXEPS *import(const char *name)
    {
        std::string path = sharedeps(name);
        IO_header *stream = HXS_open(path.c_str(), "rb", false, false, 0);
        EXPECT_NE(stream, nullptr) << path;
        if (stream == nullptr)
            return nullptr;
        HXEPS *e = make();
        EXPECT_TRUE(e->import(path.c_str(), stream));
        EXPECT_EQ(HXS_close(stream), IO_NORMAL);
        return e;
    }
    Exec_stat set(HXObject *o, Properties which, const char *value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        return o->setprop(0, which, ep, HXString(), HXString(), false);
    }
    std::string save(HXEPS *e)
    {
        IO_stat stat;
        std::string out = written([e](IO_header *io) { return e->save(io); }, &stat);
        EXPECT_EQ(stat, IO_NORMAL);
        return out;
    }
    HXEPS *load(const std::string &record, const char *version = "2.4")
    {
        std::string bytes = record.substr(1) + "\x12";
        HXEPS *e = new HXEPS;
        e->setparent(card);
        Reader r(bytes);
        EXPECT_EQ(e->load(r.stream, version), IO_NORMAL);
        EXPECT_EQ(r.offset(), bytes.size() - 1);
        return e;
    }
};

// Each shared file imports to the PostScript the Part keeps, with its box and pages, and its
// record is read and written back byte for byte.
TEST_F(EPS, SharedFilesImportAndSaveBackByteForByte)
{
    const std::string logo = filebytes(sharedeps("logo.eps"));
    const std::string tiff = filebytes(sharedeps("logo-tiff-preview.eps"));
    // The binary header: the PostScript section's offset and length, little-endian.
    auto le = [&tiff](size_t at) {
        return (uint4)(uint1)tiff[at] | (uint4)(uint1)tiff[at + 1] << 8
            | (uint4)(uint1)tiff[at + 2] << 16 | (uint4)(uint1)tiff[at + 3] << 24;
    };
    const std::string section = tiff.substr(le(4), le(8));
    const std::string pwrd = filebytes(sharedeps("pwrdLogo.eps"));
    const std::string interchange = filebytes(sharedeps("pwrdLogo-interchange-preview.eps"));
    const std::string pages = filebytes(sharedeps("made-pages-atend.eps"));
    ASSERT_FALSE(logo.empty());
    ASSERT_EQ((uint1)tiff[0], 0xC5);

    const struct {
        const char *file;
        const std::string *postscript;     // none: checked below
        const char *box;
        const char *pagecount;
    } cases[] = {
        {"logo.eps", &logo, "251,331,371,512", "1"},
        {"pwrdLogo.eps", &pwrd, "242,302,377,513", "1"},
        {"logo-tiff-preview.eps", &section, "251,331,371,512", "1"},
        {"pwrdLogo-interchange-preview.eps", nullptr, "242,302,377,513", "1"},
        {"made-pages-atend.eps", &pages, "10,20,310,420", "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        HXEPS *e = import(c.file);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(get(e, P_SHORT_NAME), c.file);
        std::string ps = get(e, P_POSTSCRIPT);
        if (c.postscript != nullptr) {
            EXPECT_TRUE(ps == *c.postscript) << ps.size() << " " << c.postscript->size();
        }
        EXPECT_EQ(get(e, P_SIZE), std::to_string(ps.size()));
        EXPECT_EQ(get(e, P_BOUNDING_BOX), c.box);
        EXPECT_EQ(get(e, P_PAGE_COUNT), c.pagecount);
        std::string record = save(e);
        HXEPS *again = load(record);
        EXPECT_TRUE(get(again, P_POSTSCRIPT) == ps);
        EXPECT_EQ(hex(save(again)), hex(record));
        delete again;
    }
    // The interchange preview is cut out whole: the rest of the file is kept as it was.
    HXEPS *e = import("pwrdLogo-interchange-preview.eps");
    std::string ps = get(e, P_POSTSCRIPT);
    EXPECT_EQ(ps.find("%%BeginPreview"), std::string::npos);
    EXPECT_EQ(ps.find("%%EndPreview"), std::string::npos);
    EXPECT_LT(ps.size(), interchange.size());
    size_t begin = interchange.find("\n%%BeginPreview:");
    ASSERT_NE(begin, std::string::npos);
    EXPECT_EQ(ps.substr(0, begin), interchange.substr(0, begin));
    EXPECT_EQ(ps.substr(ps.size() - 200), interchange.substr(interchange.size() - 200));
}

TEST_F(EPS, PagesAndTheirTexts)
{
    HXEPS *e = import("made-pages-atend.eps");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(get(e, P_CURRENT_PAGE), "1");
    const struct {
        const char *set, *reads, *starts;
    } cases[] = {
        {"2", "2", "\n%%Page: 2 2\nbox 0 1 0"},
        {"9", "3", "\n%%Page: 3 3\nbox 0 0 1"},
        {"0", "1", "\n%%Page: 1 1\nbox 1 0 0"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(set(e, P_CURRENT_PAGE, c.set), ES_NORMAL);
        EXPECT_EQ(get(e, P_CURRENT_PAGE), c.reads) << c.set;
        EPSDC dc;
        e->draw(&dc, e->getrect());
        ASSERT_EQ(dc.pages, 1);
        EXPECT_EQ(dc.page.substr(0, strlen(c.starts)), c.starts) << c.set;
        EXPECT_EQ(dc.header.substr(dc.header.size() - 12), "%%EndProlog\n");
    }
    // The last page runs to the end of the document, from the line feed before it.
    EPSDC dc;
    ASSERT_EQ(set(e, P_CURRENT_PAGE, "3"), ES_NORMAL);
    e->draw(&dc, e->getrect());
    std::string ps = get(e, P_POSTSCRIPT);
    size_t third = ps.find("%%Page: 3");
    EXPECT_EQ(dc.page, ps.substr(third - 1, ps.size() - third));
    EXPECT_EQ(dc.header, ps.substr(0, ps.find("%%Page: 1")));
}

// Structure comments that lie: headers and previews out of the document, boxes that are not
// numbers or hold numbers past any size.
TEST_F(EPS, StructureCommentsThatLieAreBounded)
{
    auto header = [](uint4 offset, uint4 length, const std::string &rest) {
        std::string h = "\xC5\xD0\xD3\xC6";
        for (uint4 v : {offset, length})
            for (int i = 0; i < 4; i++)
                h += (char)(v >> (8 * i) & 255);
        return h + std::string(18, '\0') + rest;
    };
    const std::string body = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 1 2 3 4\n";
    const struct {
        const char *what;
        std::string document;
        const char *box;
        size_t size;        // of the PostScript kept
    } cases[] = {
        {"a header within the document", header(30, (uint4)body.size(), body), "1,2,3,4", body.size()},
        {"a section past the end", header(30, 0xFFFFFFF0u, body), "1,2,3,4", 30 + body.size()},
        {"an offset past the end", header(0xFFFFFFF0u, 4, body), "1,2,3,4", 30 + body.size()},
        {"a header cut short", "\xC5\xD0\xD3", "0,0,612,792", 3},
        {"an end before the beginning of a preview",
         "%!PS\n%%EndPreview\n%%BeginPreview: 1 1 1 1\n%%BoundingBox: 0 0 10 10\n", "0,0,10,10", 67},
        {"a box cut short", "%!PS\n%%BoundingBox: 10 20 30", "0,0,612,792", 28},
        {"a box at the end never given", "%!PS\n%%BoundingBox: (atend)\n", "0,0,612,792", 28},
        {"numbers past 16 bits", "%!PS\n%%BoundingBox: -1e9 5 1e12 1e300\n", "-32768,5,32767,65540",
         38},
        {"an upside-down box", "%!PS\n%%BoundingBox: 100 100 50 50\n", "100,100,101,101", 34},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HXEPS *e = make();
        std::string path = std::string(getenv("HXTEST_TMP") != nullptr ? getenv("HXTEST_TMP") : "/tmp")
            + "/eps-" + std::to_string(getpid()) + ".eps";
        {
            std::ofstream out(path, std::ios::binary);
            out << c.document;
        }
        IO_header *stream = HXS_open(path.c_str(), "rb", false, false, 0);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(e->import(path.c_str(), stream));
        EXPECT_EQ(HXS_close(stream), IO_NORMAL);
        unlink(path.c_str());
        EXPECT_EQ(get(e, P_BOUNDING_BOX), c.box);
        EXPECT_EQ(e->getsize(), c.size);
        EPSDC dc;
        e->draw(&dc, e->getrect());
    }
}

TEST_F(EPS, PropertiesAndTheirLimits)
{
    HXEPS *e = make();
    EXPECT_EQ(get(e, P_RETAIN_POSTSCRIPT), "true");
    EXPECT_EQ(get(e, P_PAGE_COUNT), "1");
    EXPECT_EQ(get(e, P_CURRENT_PAGE), "1");
    ASSERT_EQ(set(e, P_POSTSCRIPT, "%!PS\n%%BoundingBox: 10 20 310 420\n"), ES_NORMAL);
    EXPECT_EQ(get(e, P_SIZE), "35");       // the text and its NUL
    EXPECT_EQ(get(e, P_BOUNDING_BOX), "10,20,310,420");
    EXPECT_EQ(get(e, P_X_EXTENT), "300");
    // The scales fit the box into the rectangle, keeping its shape.
    HXRectangle r = {0, 0, 150, 400};
    e->setflag(false, OF_TRAVERSAL_ON);
    e->setflag(false, OF_SHOW_BORDER);
    e->setrect(r);
    EXPECT_EQ(get(e, P_SCALE), get(e, P_Y_SCALE));
    const struct {
        Properties which;
        const char *value;
        Exec_stat stat;
        Properties reads;
        const char *expect;
    } cases[] = {
        {P_BOUNDING_BOX, "0,0,100,50", ES_NORMAL, P_BOUNDING_BOX, "0,0,100,50"},
        {P_BOUNDING_BOX, "0,0,0,0", ES_NORMAL, P_BOUNDING_BOX, "0,0,1,1"},
        {P_BOUNDING_BOX, "1,2,3", ES_ERROR, P_BOUNDING_BOX, "0,0,1,1"},
        {P_X_EXTENT, "0", ES_NORMAL, P_X_EXTENT, "1"},
        {P_X_EXTENT, "wide", ES_ERROR, P_X_EXTENT, "1"},
        {P_ANGLE, "45", ES_NORMAL, P_ANGLE, "45"},
        {P_X_OFFSET, "-7", ES_NORMAL, P_X_OFFSET, "-7"},
        {P_SCALE, "2", ES_NORMAL, P_Y_SCALE, "2"},
        {P_SCALE, "0", ES_ERROR, P_SCALE, "2"},
        {P_X_SCALE, "1e-300", ES_NORMAL, P_X_EXTENT, "65535"},
        {P_X_SCALE, "0.5", ES_NORMAL, P_X_EXTENT, "300"},
        {P_SCALE_INDEPENDENTLY, "true", ES_NORMAL, P_SCALE_INDEPENDENTLY, "true"},
        {P_RETAIN_IMAGE, "maybe", ES_ERROR, P_RETAIN_IMAGE, "false"},
        {P_PROLOG, "/x 1 def", ES_NORMAL, P_PROLOG, "/x 1 def"},
        {P_SIZE, "3", ES_ERROR, P_SIZE, "35"},
        {P_PAGE_COUNT, "3", ES_ERROR, P_PAGE_COUNT, "1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(set(e, c.which, c.value), c.stat) << c.which << " " << c.value;
        EXPECT_EQ(get(e, c.reads), c.expect) << c.which << " " << c.value;
    }
    // Independent scales fit each side alone.
    e->setrect({0, 0, 200, 100});
    ASSERT_EQ(set(e, P_BOUNDING_BOX, "0,0,100,100"), ES_NORMAL);
    EXPECT_NE(get(e, P_X_SCALE), get(e, P_Y_SCALE));
}

// Records of each form: with independent scales, with a retained preview image (kept as its
// record), of version 1.3 without pages, and with page offsets that lie.
TEST_F(EPS, RecordsOfEveryForm)
{
    hxbuild::Object o;
    o.id = 9;
    o.flags = 0x800 | 0x8000;
    auto record = [&o](uint32_t flags, bool pages, const std::vector<uint32_t> &offsets) {
        hxbuild::Object oo = o;
        oo.flags |= flags;
        hxbuild::Bytes r;
        r.u1(19).raw(hxbuild::object(oo)).u4(12).raw("%!PS\n%%Page:").str("/p 1 def");
        r.u4(32767);
        if (flags & 0x10000)
            r.u4(65535);
        r.u2(90).u2((uint16_t)-5).u2(6).u2(100).u2(200);
        if (flags & 0x4000) {
            hxbuild::Object img;
            img.id = 10;
            img.flags = 0x800;
            r.u1(14).raw(hxbuild::object(img)).u2(1).u2(1);     // an empty image
        }
        if (pages) {
            r.u2(1).u2((uint32_t)offsets.size());
            for (uint32_t v : offsets)
                r.u4(v);
        }
        return r.b;
    };
    const struct {
        const char *what;
        std::string bytes;
        const char *version;
    } cases[] = {
        {"plain", record(0, true, {}), "2.4"},
        {"independent scales", record(0x10000, true, {}), "2.4"},
        {"a retained image", record(0x4000, true, {6}), "2.4"},
        {"offsets past the PostScript", record(0, true, {6, 4000000000u}), "2.4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HXEPS *e = load(c.bytes, c.version);
        EXPECT_EQ(hex(save(e)), hex(c.bytes));
        EXPECT_EQ(get(e, P_ANGLE), "90");
        EXPECT_EQ(get(e, P_PROLOG), "/p 1 def");
        // Whatever the offsets say, drawing stays inside the PostScript.
        EPSDC dc;
        e->draw(&dc, e->getrect());
        delete e;
    }
    // A record of version 1.3 has no pages, and saves with page 1 of none.
    std::string old = record(0, false, {});
    HXEPS *e = load(old, "1.3");
    EXPECT_EQ(e->getpagecount(), 0);
    EXPECT_EQ(hex(save(e)), hex(record(0, true, {})));
    delete e;
    // Every cut of a record fails to read, without reading past it.
    std::string full = record(0x4000 | 0x10000, true, {6});
    for (size_t n = 1; n < full.size() - 1; n++) {
        HXEPS cut;
        cut.setparent(card);
        Reader r(full.substr(1, n));
        EXPECT_NE(cut.load(r.stream, "2.4"), IO_NORMAL) << n;
    }
    // A PostScript length past the record is refused without allocating for it.
    hxbuild::Bytes lying;
    lying.raw(hxbuild::object(o)).u4(0xFFFFFFF0u).raw("%!PS");
    HXEPS big;
    big.setparent(card);
    Reader r(lying.b);
    EXPECT_NE(big.load(r.stream, "2.4"), IO_NORMAL);
}

// Drawing shows the background and the border; while moved, the two diagonals.
TEST_F(EPS, DrawsItsBackgroundAndBorder)
{
    HXEPS *e = make();
    e->setflag(true, OF_OPAQUE);
    e->setflag(true, OF_SHOW_BORDER);
    e->setflag(false, OF_TRAVERSAL_ON);
    e->setrect({10, 10, 50, 40});
    ASSERT_EQ(set(e, P_POSTSCRIPT, "%!PS\n"), ES_NORMAL);
    {
        EPSDC dc;
        e->draw(&dc, e->getrect());
        EXPECT_EQ(dc.pages, 1);
        EXPECT_EQ(dc.page, "%!PS\n");
        EXPECT_FALSE(dc.only("fillrect").empty());
    }
    e->setstate(true, CS_MOVING);
    EPSDC dc;
    e->draw(&dc, e->getrect());
    EXPECT_EQ(dc.pages, 0);
    e->setstate(false, CS_MOVING);
}

} // namespace
