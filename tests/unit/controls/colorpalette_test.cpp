// The colour palette: its grid at each screen depth drawn with the screen's palette, the
// pick of a cell by the mouse, "selectedColor" and its errors, and its record read and
// written again byte for byte.
#include "controls/HXColorPalette.h"
#include "foundation/HXIO.h"
#include "system/HXSystem.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/objects/modeltest.h"
#include "tests/unit/screen/screentest.h"

using namespace modeltest;

namespace {

class Palette : public Model {
protected:
    TestScreen *screen = nullptr;
    drawable *target = nullptr;

    void SetUp() override
    {
        Model::SetUp();
        use(32);
    }
    void TearDown() override
    {
        if (target != nullptr)
            screen->freepixmap(target);
        Model::TearDown();
    }
    void use(uint2 depth)
    {
        if (target != nullptr)
            screen->freepixmap(target);
        target = nullptr;
        delete HXscreen;
        screen = new TestScreen(depth);
        screen->open();
        HXscreen = screen;
    }
    HXColors *make(const HXRectangle &r)
    {
        HXColors *p = new HXColors;
        p->setname(strclone("P"));
        p->setid(stack->newid());
        p->setrect(r);
        stack->appendcontrol(p);
        card->newcontrol(p, false);
        recorder->names[p] = "P";
        return p;
    }
    Exec_stat set(HXObject *o, Properties which, const char *value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        return o->setprop(0, which, ep, HXString(), HXString(), false);
    }
    static std::string rgb(uint4 v)
    {
        return std::to_string(v >> 16 & 255) + "," + std::to_string(v >> 8 & 255) + ","
            + std::to_string(v & 255);
    }
};

// The cells of the grid each show their palette entry; the grid follows the depth.
TEST_F(Palette, CellsShowThePaletteEntries)
{
    HXColors *p = make({0, 0, 160, 80});
    target = screen->createpixmap(160, 80, 0, false);
    ASSERT_NE(target, nullptr);
    screen->setdest(target, 0);
    p->draw(screen, p->getrect());
    HXPixmap *px = target->pixmap;
    // 16 x 16 cells of 10 by 5 pixels: cell (c, r) shows standard colour c + 16 r.
    const struct {
        int c, r;
    } cells[] = {{0, 0}, {3, 1}, {15, 0}, {7, 9}, {15, 15}};
    for (const auto &cell : cells) {
        uint4 want = HXS_standardcolors()[cell.c + 16 * cell.r] & 0xFFFFFF;
        EXPECT_EQ(rgb(px->getrgb(cell.c * 10 + 5, cell.r * 5 + 2)), rgb(want))
            << cell.c << "," << cell.r;
    }

    const struct {
        uint2 depth, columns, rows;
    } grids[] = {{1, 2, 1}, {2, 2, 2}, {4, 4, 4}, {6, 8, 8}, {8, 16, 16}, {32, 16, 16}};
    for (const auto &g : grids) {
        uint2 c = 0, r = 0;
        HXColors::getcells(g.depth, c, r);
        EXPECT_EQ(c, g.columns) << g.depth;
        EXPECT_EQ(r, g.rows) << g.depth;
    }
    // The cells share the rectangle without gaps however it divides.
    HXRectangle whole = {3, 4, 37, 11};
    HXRectangle last = HXColors::cellrect(whole, 15, 15, 16, 16);
    EXPECT_EQ(last.x + last.width, whole.x + whole.width);
    EXPECT_EQ(last.y + last.height, whole.y + whole.height);
    HXRectangle second = HXColors::cellrect(whole, 1, 0, 16, 16);
    HXRectangle first = HXColors::cellrect(whole, 0, 0, 16, 16);
    EXPECT_EQ(first.x + first.width, second.x);
}

// A click picks the cell under the mouse: column 3 of row 1 is entry 19.
TEST_F(Palette, AClickPicksTheCellUnderTheMouse)
{
    HXColors *p = make({20, 10, 160, 160});
    openstack();
    EXPECT_TRUE(p->mfocus(20 + 35, 10 + 15));
    EXPECT_TRUE(p->mdown(1));
    EXPECT_TRUE(p->mup(1));
    EXPECT_EQ(get(p, P_SELECTED_COLOR), rgb(HXS_standardcolors()[19]));
    EXPECT_EQ(recorder->only({"mouseDown", "mouseUp"}), (Log{"P:mouseDown(1)", "P:mouseUp(1)"}));
    // Outside the palette the mouse is its own only while it is pressed.
    EXPECT_FALSE(p->mfocus(0, 0));
    // A palette of no size picks nothing and divides by nothing.
    HXColors *flat = make({0, 0, 0, 0});
    flat->mfocus(0, 0);
    EXPECT_TRUE(flat->mdown(1));
    EXPECT_EQ(flat->getselectedcolor(), 0u);
    flat->mup(1);
    // A copy starts with nothing picked.
    HXColors *copy = static_cast<HXColors *>(p->clone(false, OP_NONE));
    EXPECT_EQ(copy->getselectedcolor(), 0u);
    delete copy;
}

TEST_F(Palette, SelectedColorIsTheAllocatedColour)
{
    HXColors *p = make({0, 0, 32, 32});
    const struct {
        const char *value, *reads;
    } cases[] = {
        {"255,0,0", "255,0,0"},
        {"#00FF80", "0,255,128"},
        {"blue", "0,0,255"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(set(p, P_SELECTED_COLOR, c.value), ES_NORMAL) << c.value;
        EXPECT_EQ(get(p, P_SELECTED_COLOR), c.reads) << c.value;
    }
    EXPECT_EQ(set(p, P_SELECTED_COLOR, "not a colour"), ES_ERROR);
    const HXString &errors = HXeerror->getsvalue();
    EXPECT_EQ(std::string(errors.getstring(), errors.getlength()).substr(0, 4), "109,");
    EXPECT_EQ(get(p, P_SELECTED_COLOR), "0,0,255");
    // On an 8-bit screen the pick is a palette index, read back as that entry's colour.
    use(8);
    EXPECT_EQ(set(p, P_SELECTED_COLOR, "255,0,0"), ES_NORMAL);
    std::string red = get(p, P_SELECTED_COLOR);
    EXPECT_EQ(red.substr(0, 4), "255,") << red;
}

TEST_F(Palette, RecordsReadAndWrittenAgainAsTheyWere)
{
    hxbuild::Object o;
    o.id = 7;
    o.name = "Colours";
    o.flags = 0x800 | 0x100 | 0x2000;
    o.x = 4;
    o.y = 5;
    o.width = 100;
    o.height = 90;
    o.props = {{"a", "1"}};
    o.psets = true;
    const std::string plain = hxbuild::Bytes().u1(17).raw(hxbuild::object(hxbuild::Object())).b;
    const std::string full
        = hxbuild::Bytes().u1(17).raw(hxbuild::object(o)).raw(hxbuild::pset("extra", {{"b", "2"}})).b;
    for (const std::string &record : {plain, full}) {
        std::string bytes = record.substr(1) + "\x12";
        HXColors *p = new HXColors;
        p->setparent(card);
        {
            Reader r(bytes);
            ASSERT_EQ(p->load(r.stream, "2.4"), IO_NORMAL);
            EXPECT_EQ(r.offset(), bytes.size() - 1);
        }
        IO_stat stat;
        std::string out = written([p](IO_header *io) { return p->save(io); }, &stat);
        EXPECT_EQ(stat, IO_NORMAL);
        EXPECT_EQ(hex(out), hex(record));
        delete p;
    }
    // Every cut of the record fails to read.
    for (size_t n = 1; n < full.size() - 1; n++) {
        if (full[n] == 24)
            continue;
        HXColors p;
        p.setparent(card);
        Reader r(full.substr(1, n));
        EXPECT_NE(p.load(r.stream, "2.4"), IO_NORMAL) << n;
    }
}

} // namespace
