// Graphics: records of every style written by the test writer, read and written again byte
// for byte; the properties and their limits; the points of each style, the rectangle that
// follows them and resizing from the base points; the hit test; the pieces the drawing
// places (arrowheads, radii, the regular outline); and every style drawn, compared with
// the reference images.
//
// To make the reference images again on purpose: HX_REGENERATE_SNAPSHOTS=1
// build-test/tests/hx_unit --gtest_filter='GraphicDraw*', then look at them.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "controls/HXGraphic.h"
#include "foundation/HXIO.h"
#include "stacks/HXDispatch.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/objects/modeltest.h"
#include "tests/unit/screen/screentest.h"
#include "tests/unit/snapshot.h"

using namespace modeltest;

namespace {

class Graphic : public Model {
protected:
    HXGraphic *load(const std::string &record, const char *version = "2.4")
    {
        return loadrecord<HXGraphic>(record, '\x12', version);
    }
    std::string save(HXGraphic *g)
    {
        return saverecord(g);
    }
    Exec_stat set(HXObject *o, Properties which, const char *value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        return o->setprop(0, which, ep, HXString(), HXString(), false);
    }
    HXGraphic *make(const char *name, const std::vector<std::pair<Properties, const char *>> &props)
    {
        HXGraphic *g = new HXGraphic;
        g->setname(strclone(name));
        g->setid(stack->newid());
        g->setrect({10, 10, 100, 60});
        stack->appendcontrol(g);
        card->newcontrol(g, false);
        recorder->names[g] = name;
        for (const auto &p : props)
            EXPECT_EQ(set(g, p.first, p.second), ES_NORMAL) << p.first << " " << p.second;
        return g;
    }
    // The calls of a drawing whose first word is the kind asked for.
    Log drawn(HXGraphic *g, const char *kind)
    {
        ShapeDC dc;
        g->draw(&dc, g->getrect());
        return dc.only(kind);
    }
};

using Recordcase = Recordrow<hxbuild::Graphicdesc>;

const Recordcase recordcases[] = {
    {"a rectangle", [](hxbuild::Graphicdesc &) {},
     {{P_STYLE, "rectangle"}, {P_LINE_SIZE, "1"}}},
    {"a round rectangle",
     [](hxbuild::Graphicdesc &g) {
         g.flags |= 1;
         g.radius = 22;
     },
     {{P_STYLE, "roundrect"}, {P_ROUND_RADIUS, "22"}}},
    {"an arc",
     [](hxbuild::Graphicdesc &g) {
         g.flags |= 4 | 0x40;
         g.start = 30;
         g.arc = 120;
     },
     {{P_STYLE, "oval"}, {P_ANGLE, "30"}, {P_ARC_ANGLE, "120"}, {P_FILLED, "true"}}},
    {"a regular polygon",
     [](hxbuild::Graphicdesc &g) {
         g.flags |= 5;
         g.sides = 6;
         g.angle = 15;
     },
     {{P_STYLE, "regular"}, {P_POLY_SIDES, "6"}, {P_ANGLE, "15"}}},
    {"a polygon with markers and a separator",
     [](hxbuild::Graphicdesc &g) {
         g.flags |= 2 | 0x20000;
         g.markerlinesize = 2;
         g.markers = {{-2, -2}, {2, 2}};
         g.points = {{10, 10}, {50, 10}, {30, 40}, {-32768, 0}, {60, 60}, {70, 70}};
     },
     {{P_STYLE, "polygon"}, {P_MARKER_POINTS, "-2,-2\n2,2"}, {P_MARKER_LINE_SIZE, "2"},
      {P_POINTS, "10,10\n50,10\n30,40\n\n60,60\n70,70"}, {P_MARKER_DRAWN, "true"}}},
    {"a curve", [](hxbuild::Graphicdesc &g) {
         g.flags |= 3;
         g.points = {{0, 0}, {1, 2}, {3, 5}};
     },
     {{P_STYLE, "curve"}, {P_POINTS, "0,0\n1,2\n3,5"}}},
    {"a dashed line with arrows and a label",
     [](hxbuild::Graphicdesc &g) {
         g.flags |= 6 | 0x200000 | 0x400000 | 0x800000;
         g.arrowsize = 5;
         g.points = {{0, 0}, {100, 0}};
         g.dashes = {4, 2};
         g.label = "a line";
     },
     {{P_STYLE, "line"}, {P_ARROW_SIZE, "5"}, {P_DASHES, "4,2"}, {P_LABEL, "a line"},
      {P_START_ARROW, "true"}, {P_END_ARROW, "true"}, {P_SHOW_NAME, "true"}}},
    {"text: a rectangle without an outline showing its name",
     [](hxbuild::Graphicdesc &g) {
         g.flags |= 0x800000;
         g.linesize = 0;
     },
     {{P_STYLE, "text"}}},
    {"custom properties", [](hxbuild::Graphicdesc &g) { g.props = {{"kind", "arrow"}}; },
     {{P_CUSTOM_KEYS, "kind"}}},
};

class GraphicRecords : public Graphic, public ::testing::WithParamInterface<Recordcase> {};

TEST_P(GraphicRecords, ReadAndWrittenAgainAsTheyWere)
{
    const Recordcase &c = GetParam();
    hxbuild::Graphicdesc desc;
    desc.id = 12;
    desc.name = "Shape";
    desc.x = 5;
    desc.y = 6;
    c.make(desc);
    std::string record = hxbuild::graphic(desc);
    HXGraphic *g = load(record);
    for (const auto &r : c.reads)
        EXPECT_EQ(get(g, r.first), r.second) << c.what << " " << r.first;
    EXPECT_EQ(hex(save(g)), hex(record)) << c.what;
    // A copy writes the same record but for its id.
    EXPECT_EQ(hex(savecopy(g).substr(5)), hex(record.substr(5))) << c.what;
    delete g;
}

INSTANTIATE_TEST_SUITE_P(Graphic, GraphicRecords, ::testing::ValuesIn(recordcases));

TEST_F(Graphic, TruncatedRecordsFail)
{
    hxbuild::Graphicdesc desc;
    desc.flags |= 2 | 0x20000;
    desc.markers = {{1, 1}};
    desc.points = {{1, 2}, {3, 4}};
    desc.dashes = {3};
    desc.label = "x";
    std::string record = hxbuild::graphic(desc).substr(1);
    for (size_t n = 0; n < record.size(); n++) {
        HXGraphic *g = new HXGraphic;
        g->setparent(card);
        Reader r(record.substr(0, n));
        EXPECT_NE(g->load(r.stream, "2.4"), IO_NORMAL) << n;
        delete g;
    }
}

// Files before 1.4 always store a dash count after the points; files up to 1.4 read an
// arrow size of 3 whatever they hold.
TEST_F(Graphic, OldRecordsOfPointStyles)
{
    hxbuild::Graphicdesc desc;
    desc.flags |= 6;
    desc.arrowsize = 9;
    desc.points = {{0, 0}, {10, 10}};
    std::string plain = hxbuild::graphic(desc);
    const struct {
        const char *version;
        std::string tail;       // after the points
        const char *dashes;
        const char *arrow;
    } cases[] = {
        {"1.3", std::string("\x00\x02\x05\x01", 4), "5,1", "3"},
        {"1.3", std::string("\x00\x00", 2), "", "3"},
        {"1.4", "", "", "3"},
        {"2.4", "", "", "9"},
    };
    for (const auto &c : cases) {
        HXGraphic *g = load(plain + c.tail, c.version);
        EXPECT_EQ(get(g, P_DASHES), c.dashes) << c.version;
        EXPECT_EQ(get(g, P_ARROW_SIZE), c.arrow) << c.version;
        delete g;
    }
}

// Properties and their limits.
TEST_F(Graphic, PropertiesKeepTheirLimits)
{
    const struct {
        std::vector<std::pair<Properties, const char *>> set;
        Properties read;
        const char *value;
    } cases[] = {
        {{{P_STYLE, "arc"}}, P_STYLE, "oval"},
        {{{P_STYLE, "arc"}}, P_ARC_ANGLE, "90"},
        {{{P_STYLE, "text"}}, P_STYLE, "text"},
        {{{P_STYLE, "nonsense"}}, P_STYLE, "rectangle"},
        {{{P_ANGLE, "-90"}}, P_ANGLE, "270"},
        {{{P_STYLE, "oval"}, {P_ANGLE, "400"}}, P_START_ANGLE, "40"},
        {{{P_ARC_ANGLE, "500"}}, P_ARC_ANGLE, "360"},
        {{{P_ARC_ANGLE, "-5"}}, P_ARC_ANGLE, "0"},
        {{{P_POLY_SIDES, "2"}}, P_POLY_SIDES, "3"},
        {{{P_DASHES, "4,2"}}, P_DASHES, "4,2"},
        {{{P_DASHES, "4,2"}, {P_DASHES, ""}}, P_DASHES, ""},
        {{{P_PEN_WIDTH, "3"}}, P_LINE_SIZE, "3"},
        {{{P_STYLE, "polygon"}, {P_FILLED, "true"}, {P_POINTS, "0,0\n10,0\n10,10"}}, P_POINTS,
         "0,0\n10,0\n10,10\n0,0"},
        {{{P_LABEL, "hello"}}, P_TEXT, "hello"},
        {{{P_LABEL, "hello"}, {P_LABEL, ""}}, P_LABEL, ""},
    };
    for (const auto &c : cases) {
        HXGraphic *g = make("G", c.set);
        EXPECT_EQ(get(g, c.read), c.value) << c.read;
        card->removecontrol(g, false, false);
        stack->removecontrol(g);
        delete g;
    }
    // The effective label is the name when there is none.
    HXGraphic *g = make("Named", {});
    HXExecPoint ep;
    ASSERT_EQ(g->getprop(0, P_LABEL, ep, HXString(), true), ES_NORMAL);
    EXPECT_EQ(text(ep), "Named");
    // Errors leave the old value.
    ASSERT_EQ(set(g, P_DASHES, "3,1"), ES_NORMAL);
    EXPECT_EQ(set(g, P_DASHES, "3,x"), ES_ERROR);
    EXPECT_EQ(get(g, P_DASHES), "3,1");
    EXPECT_EQ(set(g, P_LINE_SIZE, "thick"), ES_ERROR);
    EXPECT_EQ(set(g, P_START_ARROW, "maybe"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{232, 232, 351}));
}

// The points of each point style read back as set, the rectangle (left, top, right,
// bottom) follows them, grown by trunc(1 / 2 * 1.5 + 1) = 1 for line size 1, and the
// relative points are the points less the rectangle's inner origin.
TEST_F(Graphic, PointsRoundTripAndPlaceTheRectangle)
{
    const struct {
        const char *style;
        const char *points;
        const char *rect;
    } cases[] = {
        {"line", "20,30\n120,80", "19,29,121,81"},
        {"curve", "20,30\n25,31\n40,50\n\n60,60", "19,29,61,61"},
        // A polygon's rectangle is at least 8 by 8, about its centre.
        {"polygon", "50,50\n52,50", "47,46,55,54"},
    };
    for (const auto &c : cases) {
        HXGraphic *g = make("G", {{P_STYLE, c.style}, {P_POINTS, c.points}});
        EXPECT_EQ(get(g, P_POINTS), c.points) << c.style;
        EXPECT_EQ(get(g, P_RECTANGLE, false), c.rect) << c.style;
        std::string rel = get(g, P_RELATIVE_POINTS);
        ASSERT_EQ(set(g, P_RELATIVE_POINTS, rel.c_str()), ES_NORMAL);
        EXPECT_EQ(get(g, P_POINTS), c.points) << c.style;
        card->removecontrol(g, false, false);
        stack->removecontrol(g);
        delete g;
    }
}

// Resizing scales from the base points: two resizes give what one gives, and a vertical
// line made wider slants across the new width.
TEST_F(Graphic, ResizesScaleFromTheBasePoints)
{
    HXGraphic *once = make("A", {{P_STYLE, "polygon"}, {P_POINTS, "0,0\n30,10\n7,40"}});
    HXGraphic *twice = make("B", {{P_STYLE, "polygon"}, {P_POINTS, "0,0\n30,10\n7,40"}});
    HXRectangle r = once->getrect();
    once->setrect({r.x, r.y, 97, 41});
    twice->setrect({r.x, r.y, 51, 77});
    twice->setrect({r.x, r.y, 97, 41});
    EXPECT_EQ(get(once, P_POINTS), get(twice, P_POINTS));
    HXGraphic *line = make("L", {{P_STYLE, "line"}, {P_POINTS, "10,10\n10,50"}});
    r = line->getrect();
    // Its inner width 0 became 1 for the base, so the second point goes across all 40.
    line->setrect({r.x, r.y, (uint2)(r.width + 40), r.height});
    EXPECT_EQ(get(line, P_POINTS), "10,10\n50,50");
    // A move only moves the points.
    r = line->getrect();
    line->setrect({(int2)(r.x + 5), (int2)(r.y - 5), r.width, r.height});
    EXPECT_EQ(get(line, P_POINTS), "15,5\n55,45");
    // Setting points discards the base points: the new ones scale from themselves.
    ASSERT_EQ(set(line, P_POINTS, "0,0\n0,20"), ES_NORMAL);
    r = line->getrect();
    line->setrect({r.x, r.y, r.width, (uint2)(r.height * 2)});
    EXPECT_EQ(get(line, P_POINTS), "0,0\n0,42");
}

// The arrowhead of a line from 0,0 to 100,0 with arrow size 3 and line size 1 is
// 3 + 11 / 8 + 2 = 6 long beyond the end.
TEST_F(Graphic, ArrowheadsPointPastTheEnds)
{
    HXGraphic *g = make("G", {{P_STYLE, "line"}, {P_POINTS, "0,0\n100,0"},
                              {P_END_ARROW, "true"}});
    // Its other corners are trunc(6 cos 135) = -4 back and 4 to each side.
    EXPECT_EQ(drawn(g, "polygon"), Log{"polygon 106,0 96,4 96,-4"});
    ASSERT_EQ(set(g, P_START_ARROW, "true"), ES_NORMAL);
    ASSERT_EQ(set(g, P_END_ARROW, "false"), ES_NORMAL);
    EXPECT_EQ(drawn(g, "polygon"), Log{"polygon -6,0 4,-4 4,4"});
}

// A filled arc draws its two radii; a full oval does not; a regular square turned 45
// degrees stands on its side.
TEST_F(Graphic, ArcsAndRegularOutlines)
{
    HXGraphic *arc = make("A", {{P_STYLE, "oval"}, {P_FILLED, "true"}, {P_ARC_ANGLE, "90"}});
    arc->setrect({0, 0, 102, 62});
    // Half the line size 1 is 0: the radii go from 51,31 to the edge at 0 and 90 degrees.
    EXPECT_EQ(drawn(arc, "line"), (Log{"line 51,31 102,31", "line 51,31 51,0"}));
    ASSERT_EQ(set(arc, P_ARC_ANGLE, "360"), ES_NORMAL);
    EXPECT_TRUE(drawn(arc, "line").empty());
    HXGraphic *reg = make("R", {{P_STYLE, "regular"}, {P_POLY_SIDES, "4"}, {P_ANGLE, "45"}});
    reg->setrect({0, 0, 42, 42});
    // Radius 42 / 2 - 1 = 20 about 21,21: corners 21 + trunc(20 cos 45) = 35 and 7.
    EXPECT_EQ(drawn(reg, "lines"), Log{"lines 35,35 7,35 7,7 35,7 35,35"});
}

// What lies past 16 bits is held at the edge, never wrapped: an arrowhead of the largest
// size beyond a line ending at 30000, and the outline of a regular shape reaching past
// 32767.
TEST_F(Graphic, ShapesPastSixteenBitsAreHeldAtTheEdge)
{
    HXGraphic *line = make("L", {{P_STYLE, "line"}, {P_POINTS, "0,0\n30000,0"},
                                 {P_END_ARROW, "true"}, {P_ARROW_SIZE, "32767"},
                                 {P_LINE_SIZE, "100"}});
    // The size is held at 65535; the corners 30000 + trunc(65535 cos 135) = -16340 back
    // and trunc(65535 sin 135) = 46340 to each side.
    EXPECT_EQ(drawn(line, "polygon"), Log{"polygon 32767,0 -16340,32767 -16340,-32767"});
    HXGraphic *reg = make("R", {{P_STYLE, "regular"}});
    reg->setrect({30000, 0, 60000, 100});
    // About 60000,50 with radii 29999 and 49.
    EXPECT_EQ(drawn(reg, "lines"), Log{"lines 32767,50 32767,99 30001,50 32767,1 32767,50"});
}

// Hits by style: a small probe hits a shape's outline, or its inside when filled.
TEST_F(Graphic, HitTestFollowsTheShape)
{
    const struct {
        std::vector<std::pair<Properties, const char *>> props;
        int2 x, y;
        bool hit;
    } cases[] = {
        {{}, 10, 30, true},                                 // on the rectangle's frame
        {{}, 11, 30, false},                                // just inside it
        {{}, 60, 40, false},                                // inside, not filled
        {{{P_FILLED, "true"}}, 60, 40, true},
        {{{P_STYLE, "oval"}}, 60, 40, false},                // the centre of an outline
        {{{P_STYLE, "oval"}}, 11, 11, false},                // outside the ellipse
        {{{P_STYLE, "oval"}}, 11, 40, true},                 // on it
        {{{P_STYLE, "oval"}, {P_FILLED, "true"}}, 60, 40, true},
        {{{P_STYLE, "line"}, {P_POINTS, "10,10\n110,70"}}, 60, 40, true},
        {{{P_STYLE, "line"}, {P_POINTS, "10,10\n110,70"}}, 60, 60, false},
        {{{P_STYLE, "polygon"}, {P_POINTS, "10,10\n110,10\n60,70\n10,10"}}, 60, 30, false},
        {{{P_STYLE, "polygon"}, {P_FILLED, "true"}, {P_POINTS, "10,10\n110,10\n60,70"}}, 60,
         30, true},
    };
    for (const auto &c : cases) {
        HXGraphic *g = make("G", c.props);
        EXPECT_EQ((bool)g->maskrect({c.x, c.y, 1, 1}), c.hit) << c.x << "," << c.y;
        // A probe of 3 pixels or more hits anything in the rectangle.
        EXPECT_TRUE(g->maskrect({c.x, c.y, 3, 3}));
        card->removecontrol(g, false, false);
        stack->removecontrol(g);
        delete g;
    }
}

class GraphicDraw : public Graphic {
protected:
    TestScreen *screen = nullptr;
    drawable *target = nullptr;

    void SetUp() override
    {
        Graphic::SetUp();
        delete HXscreen;
        screen = new TestScreen(32);
        screen->open();
        HXscreen = screen;
        HXdispatcher = new HXDispatch;
    }
    void TearDown() override
    {
        if (target != nullptr)
            screen->freepixmap(target);
        Graphic::TearDown();
        delete HXdispatcher;
        HXdispatcher = nullptr;
    }
    void blank(uint2 width, uint2 height)
    {
        if (target != nullptr)
            screen->freepixmap(target);
        target = screen->createpixmap(width, height, 0, false);
        ASSERT_NE(target, nullptr);
        HXPixmap *p = target->pixmap;
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                p->setrgb(x, y, 0xFFFFFF);
        screen->setdest(target, 0);
    }
    void paint(const std::vector<HXGraphic *> &shapes)
    {
        for (HXGraphic *g : shapes) {
            screen->setclip(g->getrect());
            g->draw(screen, g->getrect());
            screen->clearclip();
        }
    }
    std::string pixels()
    {
        HXPixmap *p = target->pixmap;
        std::string out;
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                out += std::to_string(p->getrgb(x, y)) + " ";
        return out;
    }
};

// Every style, with fills, dashes, arrows, markers, inks and labels, in a table of shapes;
// then each saved and read back draws the same.
TEST_F(GraphicDraw, EveryStyleAndSavedShapesDrawTheSame)
{
    const std::vector<std::vector<std::pair<Properties, const char *>>> table = {
        {{P_RECTANGLE, "10,10,90,60"}, {P_LINE_SIZE, "2"}},
        {{P_RECTANGLE, "100,10,180,60"}, {P_FILLED, "true"}, {P_BACK_COLOR, "255,200,0"}},
        {{P_STYLE, "roundrect"}, {P_RECTANGLE, "190,10,270,60"}, {P_ROUND_RADIUS, "20"}},
        {{P_STYLE, "oval"}, {P_RECTANGLE, "280,10,360,60"}, {P_FILLED, "true"},
         {P_BACK_COLOR, "0,160,255"}},
        {{P_STYLE, "arc"}, {P_RECTANGLE, "10,70,90,120"}, {P_FILLED, "true"},
         {P_BACK_COLOR, "0,200,0"}, {P_START_ANGLE, "45"}},
        {{P_STYLE, "regular"}, {P_RECTANGLE, "100,70,180,130"}, {P_POLY_SIDES, "6"}},
        {{P_STYLE, "polygon"}, {P_POINTS, "200,75\n260,80\n230,120\n200,75"},
         {P_FILLED, "true"}, {P_BACK_COLOR, "255,0,255"}, {P_MARKER_POINTS, "-2,-2\n2,-2\n2,2\n-2,2\n-2,-2"},
         {P_MARKER_FILLED, "true"}, {P_BORDER_COLOR, "255,0,0"}},
        {{P_STYLE, "curve"}, {P_POINTS, "280,80\n290,90\n300,85\n320,110\n340,95\n\n300,120\n350,125"}},
        {{P_STYLE, "line"}, {P_POINTS, "20,150\n160,170"}, {P_END_ARROW, "true"},
         {P_START_ARROW, "true"}, {P_LINE_SIZE, "2"}},
        {{P_STYLE, "line"}, {P_POINTS, "200,150\n350,150"}, {P_DASHES, "6,3"}},
        {{P_STYLE, "rectangle"}, {P_RECTANGLE, "10,180,170,220"}, {P_LINE_SIZE, "0"},
         {P_SHOW_NAME, "true"}, {P_LABEL, "Label"}},
        {{P_RECTANGLE, "200,180,350,220"}, {P_FILLED, "true"}, {P_INK, "reverse"}},
    };
    std::vector<HXGraphic *> shapes;
    int i = 0;
    for (const auto &props : table)
        shapes.push_back(make(("G" + std::to_string(i++)).c_str(), props));
    openstack();
    blank(370, 230);
    paint(shapes);
    comparesnapshot(screen, target, "graphics.png");
    std::string first = pixels();
    // Saved and read back, each shape draws the same.
    std::vector<HXGraphic *> again;
    for (HXGraphic *g : shapes) {
        HXGraphic *copy = load(save(g));
        copy->open();
        again.push_back(copy);
    }
    blank(370, 230);
    paint(again);
    EXPECT_TRUE(first == pixels());
    for (HXGraphic *g : again) {
        g->close();
        delete g;
    }
}

// A graphic's own dashes are its outline's: "8,4" is 8 pixels drawn and 4 left, from the
// first point on, along the line.
TEST_F(GraphicDraw, DashesAreDrawnAsTheListSays)
{
    const struct {
        const char *points;
        int x1, y1, x2, y2;     // the pixels the line passes, in order
    } cases[] = {
        {"10,5\n57,5", 10, 5, 57, 5},
        {"64,40\n64,3", 64, 40, 64, 3},
    };
    int i = 0;
    for (const auto &c : cases) {
        HXGraphic *g = make(("D" + std::to_string(i++)).c_str(),
                            {{P_STYLE, "line"}, {P_POINTS, c.points}, {P_DASHES, "8,4"}});
        openstack();
        blank(80, 50);
        paint({g});
        HXPixmap *p = target->pixmap;
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 80; x++) {
                int step = -1;
                if (c.y1 == c.y2 && y == c.y1 && x >= std::min(c.x1, c.x2)
                    && x <= std::max(c.x1, c.x2))
                    step = std::abs(x - c.x1);
                if (c.x1 == c.x2 && x == c.x1 && y >= std::min(c.y1, c.y2)
                    && y <= std::max(c.y1, c.y2))
                    step = std::abs(y - c.y1);
                uint4 want = step >= 0 && step % 12 < 8 ? 0x000000 : 0xFFFFFF;
                ASSERT_EQ(p->getrgb(x, y), want) << c.points << " at " << x << "," << y;
            }
        card->removecontrol(g, false, false);
        stack->removecontrol(g);
        delete g;
    }
}

// New shapes drawn with the mouse: a polygon takes a vertex at each press and ends when the
// last point comes back to the first; Shift holds a segment to the nearest slice; a curve
// takes every motion; a double click ends a polygon without its last point.
TEST_F(GraphicDraw, NewShapesDrawnWithTheMouse)
{
    HXGraphic *g = make("P", {{P_STYLE, "polygon"}});
    openstack();
    g->setrect({10, 10, 1, 1});
    g->setstate(true, CS_CREATING | CS_MFOCUSED);
    EXPECT_TRUE(g->mfocus(50, 12));
    EXPECT_TRUE(g->getstate(GS_DRAWING_POINTS));
    EXPECT_TRUE(g->mdown(1));
    EXPECT_TRUE(g->mfocus(30, 40));
    EXPECT_TRUE(g->mdown(1));
    EXPECT_TRUE(g->mfocus(10, 10));
    EXPECT_TRUE(g->mdown(1));
    EXPECT_FALSE(g->getstate(GS_DRAWING_POINTS));
    EXPECT_EQ(get(g, P_POINTS), "10,10\n50,12\n30,40\n10,10");
    // The rectangle follows the points (grown to hold the line).
    HXRectangle r = g->getrect();
    EXPECT_TRUE(r.x <= 10 && r.y <= 10 && r.x + r.width >= 50 && r.y + r.height >= 40);

    // Shift: a segment from the anchor keeps to the nearest of the 16 slices.
    HXGraphic *l = make("L", {{P_STYLE, "line"}});
    l->setrect({100, 100, 1, 1});
    l->setstate(true, CS_CREATING | CS_MFOCUSED);
    HXmodifierstate = 1;
    EXPECT_TRUE(l->mfocus(200, 103));
    HXmodifierstate = 0;
    EXPECT_EQ(get(l, P_POINTS), "100,100\n200,100");

    // A curve takes each motion.
    HXGraphic *c = make("C", {{P_STYLE, "curve"}});
    c->setrect({0, 0, 1, 1});
    c->setstate(true, CS_CREATING | CS_MFOCUSED);
    for (int i = 1; i <= 4; i++)
        EXPECT_TRUE(c->mfocus((int2)(i * 3), (int2)(i * i)));
    EXPECT_EQ(get(c, P_POINTS), "3,1\n6,4\n9,9\n12,16");

    // A double click ends a polygon, dropping the point that followed the mouse.
    HXGraphic *d = make("D", {{P_STYLE, "polygon"}});
    d->setrect({5, 5, 1, 1});
    d->setstate(true, CS_CREATING | CS_MFOCUSED);
    d->mfocus(40, 5);
    d->mdown(1);
    d->mfocus(20, 30);
    EXPECT_TRUE(d->doubleup(1));
    EXPECT_FALSE(d->getstate(GS_DRAWING_POINTS));
    EXPECT_EQ(get(d, P_POINTS), "5,5\n40,5");
}

} // namespace
