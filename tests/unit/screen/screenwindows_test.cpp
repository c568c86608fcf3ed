// The screen's windows: placement on the screen, the parts of a window, titles, window
// backgrounds, checked window ids, compositing and snapshots.
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/HXExecPoint.h"
#include "raster/HXBitmap.h"
#include "screen/HXEventSource.h"
#include "tests/unit/screen/windowtest.h"

using windowtest::WindowScreenTest;

namespace {

class ScreenWindows : public WindowScreenTest {};

TEST_F(ScreenWindows, BoundrectKeepsWindowsOnTheScreen)
{
    struct {
        HXScreenDC *screen;
        HXRectangle in;
        Boolean title;
        Window_mode mode;
        HXRectangle out;
    } cases[] = {
        // A palette placed at -50,-50 opens inside the screen, below its title bar.
        {screen, {-50, -50, 100, 80}, true, WM_PALETTE, {0, 13, 100, 80}},
        {screen, {-50, -50, 100, 80}, true, WM_TOP_LEVEL, {0, 22, 100, 80}},
        {screen, {-50, -50, 100, 80}, false, WM_TOP_LEVEL, {0, 0, 100, 80}},
        // Past the right and bottom edges: moved back in, 10 pixels from the edge.
        {screen, {600, 450, 100, 80}, true, WM_TOP_LEVEL, {530, 390, 100, 80}},
        {screen, {600, 450, 100, 80}, false, WM_POPUP, {540, 400, 100, 80}},
        // Wider than the screen: cut to the width less 20.
        {screen, {0, 0, 900, 900}, true, WM_MODAL, {10, 24, 620, 446}},
    };
    for (const auto &c : cases) {
        HXRectangle r = c.in;
        c.screen->boundrect(r, c.title, c.mode);
        EXPECT_EQ(r.x, c.out.x) << c.in.x << "," << c.in.y << " mode " << c.mode;
        EXPECT_EQ(r.y, c.out.y) << c.in.x << "," << c.in.y << " mode " << c.mode;
        EXPECT_EQ(r.width, c.out.width);
        EXPECT_EQ(r.height, c.out.height);
    }
    // A 300-pixel rectangle on a 200-pixel screen is cut to 180 and put at right - 10 - 180.
    HXScreenDC narrow(32, 200, 200);
    HXRectangle r = {0, 0, 300, 100};
    narrow.boundrect(r, true, WM_TOP_LEVEL);
    EXPECT_EQ(r.width, 180);
    EXPECT_EQ(r.x, 200 - 10 - 180);
}

TEST_F(ScreenWindows, FindWindowAnswersTheParts)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    drawable *pal = addwindow("pal", 400, 50, 100, 100, 4);
    struct {
        int2 x, y;
        uint2 part;
        drawable *window;
    } cases[] = {
        {150, 150, WP_CONTENT, w},  {150, 90, WP_DRAG, w},   {112, 90, WP_GOAWAY, w},
        {285, 90, WP_ZOOMOUT, w},   {295, 245, WP_GROW, w},  {99, 150, WP_DRAG, w},
        {20, 20, WP_DESK, nullptr}, {450, 44, WP_DRAG, pal}, {450, 60, WP_CONTENT, pal},
    };
    for (const auto &c : cases) {
        drawable *found = nullptr;
        EXPECT_EQ(screen->findwindow(c.x, c.y, found), c.part) << c.x << "," << c.y;
        EXPECT_EQ(found, c.window) << c.x << "," << c.y;
    }
    // A collapsed window keeps only its title bar.
    screen->iconifywindow(w);
    drawable *found = nullptr;
    EXPECT_EQ(screen->findwindow(150, 150, found), WP_DESK);
    EXPECT_EQ(screen->findwindow(150, 90, found), WP_DRAG);
    // The backdrop takes the clicks on the desk.
    screen->createbackdrop("red");
    EXPECT_EQ(screen->findwindow(20, 20, found), WP_CONTENT);
    EXPECT_EQ(found, screen->getbackdrop());
}

// Palettes lie in front of documents and modal dialogs in front of both, whatever comes
// forward: a click, a press on a title bar, a raise, an activation, a window opened while
// the dialog is up. Menus lie in front of all; without raisePalettes a palette is a window
// like the others.
TEST_F(ScreenWindows, WindowsKeepToTheirLayers)
{
    auto order = [this]() {
        std::string o;
        for (drawable *w : screen->getwindowlist())
            if (w->window->visible)
                o += (o.empty() ? "" : " ") + rec.nameof(w);
        return o;
    };
    drawable *pal = addwindow("pal", 300, 100, 100, 200, WM_PALETTE);
    drawable *a = addwindow("a", 100, 100, 250, 200);
    drawable *b = addwindow("b", 200, 250, 250, 150);
    EXPECT_EQ(order(), "pal b a");
    click(120, 120);
    run();
    EXPECT_EQ(order(), "pal a b");
    EXPECT_EQ(screen->getactivewindow(), a);
    click(420, 240);            // b's title bar
    run();
    EXPECT_EQ(order(), "pal b a");
    screen->raisewindow(a);
    EXPECT_EQ(order(), "pal a b");
    screen->activatewindow(b);
    EXPECT_EQ(order(), "pal b a");
    drawable *found = nullptr;
    EXPECT_EQ(screen->findwindow(320, 180, found), WP_CONTENT);
    EXPECT_EQ(found, pal);

    drawable *m = addwindow("m", 200, 200, 100, 80, WM_MODAL);
    EXPECT_EQ(order(), "m pal b a");
    screen->raisewindow(a);
    screen->raisewindow(pal);
    screen->activatewindow(a);
    click(120, 120);
    run();
    EXPECT_EQ(order(), "m pal a b");
    EXPECT_EQ(screen->getactivewindow(), m);
    // Opened while the dialog keeps the activation, a window still comes to the front of
    // its layer.
    drawable *c = addwindow("c", 500, 300, 50, 50);
    drawable *pal2 = addwindow("pal2", 500, 100, 50, 50, WM_PALETTE);
    EXPECT_EQ(order(), "m pal2 pal c a b");
    drawable *menu = screen->newwindow({210, 210, 40, 40}, "", WM_PULLDOWN, 0);
    rec.names[menu] = "menu";
    screen->openwindow(menu, true);
    EXPECT_EQ(order(), "menu m pal2 pal c a b");
    screen->raisewindow(m);
    EXPECT_EQ(order(), "menu m pal2 pal c a b");
    screen->destroywindow(menu);
    screen->destroywindow(m);

    HXraisepalettes = false;
    screen->raisewindow(b);
    EXPECT_EQ(order(), "b pal2 pal c a");
    screen->raisewindow(pal);
    EXPECT_EQ(order(), "pal b pal2 c a");
    HXraisepalettes = true;
    (void)c;
    (void)pal2;
}

TEST_F(ScreenWindows, ShapedWindowsShowAndTakeClicksOnlyInTheirShape)
{
    drawable *below = addwindow("below", 100, 100, 200, 150);
    drawable *shaped = addwindow("shaped", 120, 120, 100, 100);
    HXRegion shape(HXBox{0, 0, 50, 50});
    screen->setwindowshape(shaped, &shape);
    drawable *found = nullptr;
    EXPECT_EQ(screen->findwindow(130, 130, found), WP_CONTENT);
    EXPECT_EQ(found, shaped);
    EXPECT_EQ(screen->findwindow(200, 200, found), WP_CONTENT);
    EXPECT_EQ(found, below);
    // Its pixels show in the shape only.
    shaped->pixmap->fill(shaped->pixmap->rgbtopixel(0x0000FF));
    screen->composite();
    EXPECT_EQ(screen->getscreenpixmap()->getrgb(130, 130), 0x0000FFu);
    EXPECT_EQ(screen->getscreenpixmap()->getrgb(200, 200), 0xFFFFFFu);
}

TEST_F(ScreenWindows, ShownAreaIsTheWindowsWhileOneIsShaped)
{
    HXRegion area;
    addwindow("framed", 100, 100, 200, 150);
    // Without a shaped window the whole screen shows, desk and all.
    EXPECT_FALSE(screen->shownarea(area));
    drawable *shaped = addwindow("shaped", 400, 300, 100, 100);
    drawable *hidden = addwindow("hidden", 700, 500, 50, 50);
    screen->closewindow(hidden);
    // Two boxes, the second passing the content's right edge.
    HXRegion shape(HXBox{0, 0, 50, 50});
    shape.unite(HXRegion(HXBox{60, 60, 150, 80}));
    screen->setwindowshape(shaped, &shape);
    ASSERT_TRUE(screen->shownarea(area));
    HXRegion expected(HXBox{99, 77, 301, 251});     // the frame's title bar and border
    expected.unite(HXRegion(HXBox{400, 300, 450, 350}));
    expected.unite(HXRegion(HXBox{460, 360, 500, 380}));
    EXPECT_TRUE(area == expected);
    // A hidden shaped window leaves the screen whole again, and so does a backdrop.
    screen->closewindow(shaped);
    EXPECT_FALSE(screen->shownarea(area));
    screen->openwindow(shaped, false);
    EXPECT_TRUE(screen->shownarea(area));
    screen->createbackdrop("red");
    EXPECT_FALSE(screen->shownarea(area));
}

TEST_F(ScreenWindows, TitlesAndGeometry)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    struct {
        const char *title;
        const char *shown;
    } cases[] = {{"Hello", "Hello"}, {" ", ""}, {"", ""}, {"  two", "  two"}};
    for (const auto &c : cases) {
        screen->setname(w, c.title);
        EXPECT_EQ(screen->getwindowrecord(w)->title, c.shown);
    }
    HXRectangle r;
    EXPECT_FALSE(screen->getwindowgeometry(nullptr, r));
    // The beep's settings, -1 putting the first ones back.
    HXExecPoint ep;
    screen->setbeep(33, 900);
    screen->getbeep(33, ep);
    EXPECT_EQ(ep.getnvalue(), 900);
    screen->setbeep(33, -1);
    screen->getbeep(33, ep);
    EXPECT_EQ(ep.getnvalue(), 1440);
    screen->setbeep(34, -1);
    screen->getbeep(34, ep);
    EXPECT_EQ(ep.getnvalue(), 500);
    screen->sizewindow(w, 200, 0);
    ASSERT_TRUE(screen->getwindowgeometry(w, r));
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.y, -1);
}

TEST_F(ScreenWindows, WindowBackgrounds)
{
    drawable *first = screen->getbackpm(WM_PALETTE, false);
    ASSERT_NE(first, nullptr);
    HXRGB inactive = first->pixmap->getrgb(10, 10);
    // The same kind and state draws nothing new; another state does.
    EXPECT_EQ(screen->getbackpm(WM_PALETTE, false), first);
    EXPECT_EQ(first->pixmap->getrgb(10, 10), inactive);
    screen->getbackpm(WM_PALETTE, true);
    EXPECT_NE(first->pixmap->getrgb(10, 10), inactive);
    // Document windows look the same either way.
    screen->getbackpm(WM_TOP_LEVEL, true);
    HXRGB doc = first->pixmap->getrgb(0, 0);
    screen->getbackpm(WM_TOP_LEVEL, false);
    EXPECT_EQ(first->pixmap->getrgb(0, 0), doc);
}

TEST_F(ScreenWindows, WindowIdsAreCheckedHandles)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    uint4 id = screen->dtouint4(w);
    EXPECT_NE(id, 0u);
    drawable *back = nullptr;
    ASSERT_TRUE(screen->uint4towindow(id, back));
    EXPECT_EQ(back, w);
    drawable *pm = screen->createpixmap(4, 4, 32, false);
    EXPECT_FALSE(screen->uint4towindow(screen->dtouint4(pm), back));
    screen->freepixmap(pm);
    screen->destroywindow(w);
    EXPECT_EQ(w, nullptr);
    // A stale id, and one made up, name no window.
    EXPECT_FALSE(screen->uint4towindow(id, back));
    EXPECT_FALSE(screen->uint4towindow(0x7FFFFFFF, back));
    HXRectangle r = {0, 0, 10, 10};
    EXPECT_EQ(screen->snapshot(r, id, nullptr, nullptr), nullptr);
    // Calls with a stale window do nothing.
    screen->openwindow(back, false);
    screen->setname(back, "x");
    screen->raisewindow(back);
}

TEST_F(ScreenWindows, CompositeAndSnapshot)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    // Draw into the window: a red square at 10,10.
    screen->setdest(w, 0);
    HXColor red = {0, 0xFFFF, 0, 0, 0, 0};
    screen->alloccolor(red, true);
    screen->setforeground(red);
    screen->fillrect({10, 10, 20, 20});
    screen->cleardest();

    screen->composite();
    const HXPixmap *s = screen->getscreenpixmap();
    EXPECT_EQ(s->getrgb(115, 115), 0xFF0000u);
    EXPECT_EQ(s->getrgb(150, 200), 0xFFFFFFu);
    EXPECT_EQ(s->getrgb(99, 150), 0x000000u);      // the border
    EXPECT_NE(s->getrgb(20, 20), 0xFFFFFFu);       // the desk

    // A rectangle of the screen, clipped to it.
    HXRectangle r = {105, 105, 10, 10};
    HXBitmap *b = screen->snapshot(r, 0, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bits_per_pixel, 32);
    EXPECT_EQ(screen->getpixel(b, 9, 9), 0xFF0000u);
    EXPECT_EQ(screen->getpixel(b, 0, 0), 0xFFFFFFu);
    screen->destroyimage(b);
    r = {630, 470, 50, 50};
    b = screen->snapshot(r, 0, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 10);
    screen->destroyimage(b);
    // A window's own contents, in its coordinates.
    r = {10, 10, 5, 5};
    b = screen->snapshot(r, screen->dtouint4(w), nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(screen->getpixel(b, 0, 0), 0xFF0000u);
    screen->destroyimage(b);

    // The backdrop fills the desk, behind the windows.
    screen->createbackdrop("#00FF00");
    screen->composite();
    EXPECT_EQ(s->getrgb(20, 20), 0x00FF00u);
    EXPECT_EQ(s->getrgb(115, 115), 0xFF0000u);
    screen->destroybackdrop();
    screen->composite();
    EXPECT_NE(s->getrgb(20, 20), 0x00FF00u);
}

// A vertical origin shows the pixmap from that row down: the rows above it are drawn but
// hidden and kept, the window keeps its size, and redraws, snapshots and growth go by the
// window's own coordinates.
TEST_F(ScreenWindows, VerticalOriginHidesTheRowsAboveIt)
{
    struct Redraws : windowtest::Recorder {
        void redraw(drawable *, const HXRectangle &r) override
        {
            add(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width)
                + "x" + std::to_string(r.height));
        }
    } redraws;
    drawable *w = addwindow("w", 100, 100, 200, 150);
    screen->setdest(w, 0);
    HXColor red = {0, 0xFFFF, 0, 0, 0, 0}, blue = {0, 0, 0, 0xFFFF, 0, 0};
    screen->alloccolor(red, true);
    screen->alloccolor(blue, true);
    screen->setforeground(red);
    screen->fillrect({10, 10, 20, 20});
    screen->setforeground(blue);
    screen->fillrect({10, 40, 20, 20});
    screen->cleardest();
    screen->setwindoworigin(w, 30);
    screen->composite();
    const HXPixmap *s = screen->getscreenpixmap();
    EXPECT_EQ(s->getrgb(115, 100), 0xFFFFFFu);     // own row 30 at the content's top
    EXPECT_EQ(s->getrgb(115, 110), 0x0000FFu);
    EXPECT_EQ(s->getrgb(115, 129), 0x0000FFu);
    EXPECT_EQ(s->getrgb(115, 130), 0xFFFFFFu);
    EXPECT_EQ(s->getrgb(115, 249), 0xFFFFFFu);     // own row 179, kept for the content
    HXRectangle g;
    ASSERT_TRUE(screen->getwindowgeometry(w, g));
    EXPECT_EQ(g.height, 150);
    // A snapshot of the window takes its own coordinates, the part that shows.
    HXRectangle r = {10, 40, 5, 5};
    HXBitmap *b = screen->snapshot(r, screen->dtouint4(w), nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(screen->getpixel(b, 0, 0), 0x0000FFu);
    screen->destroyimage(b);
    r = {10, 10, 5, 5};
    EXPECT_EQ(screen->snapshot(r, screen->dtouint4(w), nullptr, nullptr), nullptr);
    // Content coordinates to be drawn again reach the stack as its own.
    screen->settarget(&redraws);
    screen->invalwindow(w, {0, 0, 5, 5});
    screen->expose();
    EXPECT_EQ(redraws.log, (std::vector<std::string>{"0,30 5x5"}));
    redraws.log.clear();
    // Growing keeps the origin and asks for the rows that came into view only.
    screen->sizewindow(w, 200, 170);
    screen->expose();
    EXPECT_EQ(redraws.log, (std::vector<std::string>{"0,180 200x20"}));
    screen->settarget(&rec);
    // Back at 0 the hidden rows show as they were drawn.
    screen->setwindoworigin(w, 0);
    screen->composite();
    EXPECT_EQ(s->getrgb(115, 115), 0xFF0000u);
    EXPECT_EQ(s->getrgb(115, 145), 0x0000FFu);
}

// Sizing a window keeps each pixel that still fits where it was, at every depth a screen
// has (1-bit pixels share their bytes), and asks for the rest to be drawn (the bounds
// of what is new reach the stack); so does a
// change of the vertical origin and the content's height together.
TEST_F(ScreenWindows, SizingKeepsThePixelsThatFitAtEveryDepth)
{
    struct Redraws : windowtest::Recorder {
        void redraw(drawable *, const HXRectangle &r) override
        {
            add(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width)
                + "x" + std::to_string(r.height));
        }
    };
    struct {
        uint2 w, h;                 // the new content size
        int2 top;                   // the new origin, or -1 to size with sizewindow
        std::vector<std::string> drawn;
    } steps[] = {
        {37, 21, -1, {"0,0 37x21"}},                    // grown: the bounds of the new part
        {11, 9, -1, {}},                                // shrunk: all of it kept
        {11, 13, 5, {"0,9 11x9"}},                      // 5 rows hidden, 13 shown
        {11, 18, 0, {"0,0 11x5"}},                      // back at 0, as tall
    };
    for (uint2 depth : {1, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        HXScreenDC sc(depth, 200, 200);
        sc.open();
        Redraws redraws;
        sc.settarget(&redraws);
        drawable *w = sc.newwindow({10, 10, 23, 17}, "w", 1, HX_WF_BORDER);
        ASSERT_NE(w, nullptr);
        sc.openwindow(w, false);
        sc.expose();
        // A pattern that differs from its neighbours in every direction, white where the
        // depth has no more values.
        auto value = [&](int x, int y) -> uint4 {
            uint4 v = (uint4)(x * 7 + y * 13 + 1);
            return depth == 1 ? v & 1 : depth == 8 ? v & 0xFF : depth == 16 ? v & 0x7FFF : v;
        };
        for (int y = 0; y < 17; y++)
            for (int x = 0; x < 23; x++)
                w->pixmap->setpixel(x, y, value(x, y));
        int keptw = 23, kepth = 17;
        for (const auto &s : steps) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " at "
                         + std::to_string(s.top));
            redraws.log.clear();
            if (s.top < 0)
                sc.sizewindow(w, s.w, s.h);
            else
                sc.setwindoworigin(w, s.top, s.h);
            keptw = std::min<int>(keptw, s.w);
            kepth = std::min<int>(kepth, (s.top < 0 ? w->window->origin : s.top) + s.h);
            ASSERT_EQ(w->window->rect.width, s.w);
            ASSERT_EQ(w->window->rect.height, s.h);
            ASSERT_GE(w->pixmap->getheight(), w->window->origin + s.h);
            for (int y = 0; y < kepth; y++)
                for (int x = 0; x < keptw; x++)
                    ASSERT_EQ(w->pixmap->getpixel(x, y), value(x, y)) << x << "," << y;
            // New rows are white until they are drawn.
            for (int y = kepth; y < w->pixmap->getheight(); y++)
                for (int x = 0; x < w->pixmap->getwidth(); x++)
                    ASSERT_EQ(w->pixmap->getrgb(x, y), 0xFFFFFFu) << x << "," << y;
            sc.expose();
            EXPECT_EQ(redraws.log, s.drawn);
        }
        sc.settarget(nullptr);
    }
}

TEST_F(ScreenWindows, SnapshotDraggedByTheUser)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    screen->setsource(new HXEventScript("", "none"));
    // A drag of 2 by 2 pixels takes the window under its start.
    post(HXRawEvent::DOWN, 150, 150);
    post(HXRawEvent::UP, 152, 152);
    HXRectangle r = {0, 0, 0, 0};
    HXBitmap *b = screen->snapshot(r, 0, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 200);
    EXPECT_EQ(b->height, 150);
    screen->destroyimage(b);
    // A larger one takes that area of the screen.
    post(HXRawEvent::DOWN, 10, 20);
    post(HXRawEvent::UP, 50, 45);
    r = {0, 0, 0, 0};
    b = screen->snapshot(r, 0, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(b->width, 40);
    EXPECT_EQ(b->height, 25);
    screen->destroyimage(b);
    (void)w;
}

// A source that hands out one input per wait and, before each, notes what the screen
// shows: the front window's extent, the cursor and the colours at a few points.
struct Watching : HXEventSource {
    struct Seen {
        HXBox front;
        const Cursor *cursor;
        std::vector<HXRGB> colors;
    };
    std::vector<HXRawEvent> input;
    std::vector<std::pair<int4, int4>> probes;
    std::vector<Seen> seen;
    size_t next_ = 0;
    bool fresh = false;
    real8 timeuntil(real8) override
    {
        fresh = true;
        return next_ < input.size() ? 0.0 : -1.0;
    }
    bool next(HXScreenDC &s, real8, HXRawEvent &e) override
    {
        if (!fresh || next_ >= input.size())
            return false;
        fresh = false;
        s.composite();
        Seen v = {{0, 0, 0, 0}, s.getshowncursor(), {}};
        if (!s.getwindowlist().empty())
            v.front = s.getwindowlist().front()->window->structure();
        for (auto [x, y] : probes)
            v.colors.push_back(s.getscreenpixmap()->getrgb(x, y));
        seen.push_back(v);
        e = input[next_++];
        return true;
    }
};

HXRawEvent rawat(HXRawEvent::Kind kind, int4 x, int4 y)
{
    HXRawEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

// Black blended half over a colour.
bool halved(HXRGB got, HXRGB under)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        int g = (int)(got >> shift & 0xFF), u = (int)(under >> shift & 0xFF);
        if (std::abs(g - u / 2) > 1)
            return false;
    }
    return true;
}

TEST_F(ScreenWindows, SnapshotDragShowsItsRectangle)
{
    drawable *w = addwindow("w", 100, 100, 200, 150);
    w->pixmap->fill(w->pixmap->rgbtopixel(0x4080C0));
    screen->invalwindow(w, {0, 0, 200, 150});
    screen->expose();
    screen->composite();
    const HXPixmap *s = screen->getscreenpixmap();
    // Points on the first rectangle's top and bottom edges (over the desk and over the
    // window), inside it, on the second one's bottom edge, and outside both.
    const std::vector<std::pair<int4, int4>> probes = {
        {70, 60}, {150, 149}, {199, 120}, {150, 120}, {150, 199}, {260, 120}};
    std::vector<HXRGB> before;
    for (auto [x, y] : probes)
        before.push_back(s->getrgb(x, y));
    Watching *source = new Watching;
    source->probes = probes;
    source->input = {rawat(HXRawEvent::DOWN, 50, 60), rawat(HXRawEvent::MOVE, 200, 150),
                     rawat(HXRawEvent::MOVE, 250, 200), rawat(HXRawEvent::UP, 250, 200)};
    screen->setsource(source);
    screen->setcursor(w, HXcursors[1]);
    const Cursor *old = screen->getshowncursor();
    ASSERT_EQ(old, HXcursors[1]);
    HXRectangle r = {0, 0, 0, 0};
    HXBitmap *b = screen->snapshot(r, 0, nullptr, nullptr);
    ASSERT_NE(b, nullptr);

    // Before each input: a window over the whole screen in front, the cross cursor.
    ASSERT_EQ(source->seen.size(), 4u);
    for (const Watching::Seen &v : source->seen) {
        EXPECT_EQ(v.front.left, 0);
        EXPECT_EQ(v.front.top, 0);
        EXPECT_EQ(v.front.right, 641);
        EXPECT_EQ(v.front.bottom, 481);
        EXPECT_EQ(v.cursor, HXcursors[7]);
    }
    // Nothing drawn before the pointer moves.
    EXPECT_EQ(source->seen[0].colors, before);
    EXPECT_EQ(source->seen[1].colors, before);
    // The rectangle to 200,150, its edges blended black over the desk and the window.
    const std::vector<HXRGB> &first = source->seen[2].colors;
    for (size_t i : {0, 1, 2})
        EXPECT_TRUE(halved(first[i], before[i])) << i << ": " << std::hex << first[i];
    for (size_t i : {3, 4, 5})
        EXPECT_EQ(first[i], before[i]) << i;
    // Replaced by the one to 250,200: the old bottom edge is back as it was.
    const std::vector<HXRGB> &second = source->seen[3].colors;
    for (size_t i : {0, 4})
        EXPECT_TRUE(halved(second[i], before[i])) << i << ": " << std::hex << second[i];
    for (size_t i : {1, 2, 3, 5})
        EXPECT_EQ(second[i], before[i]) << i;

    // Afterwards the window is gone, the cursor is back, and the image is the dragged area
    // as it was, without the rectangle.
    EXPECT_EQ(screen->getshowncursor(), old);
    ASSERT_FALSE(screen->getwindowlist().empty());
    EXPECT_EQ(screen->getwindowlist().front(), w);
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 60);
    ASSERT_EQ(b->width, 200);
    ASSERT_EQ(b->height, 140);
    EXPECT_EQ(screen->getpixel(b, 20, 0), before[0]);
    EXPECT_EQ(screen->getpixel(b, 100, 89), before[1]);
    EXPECT_EQ(screen->getpixel(b, 199, 139), s->getrgb(249, 199));
    EXPECT_EQ(screen->getpixel(b, 100, 139), before[4]);
    screen->destroyimage(b);
}

TEST_F(ScreenWindows, ClosingTheWindowEndsASnapshotsHandler)
{
    // Closed while the snapshot waits for the press, during the drag, and with both a
    // press and its release queued behind the close: no image, the engine quits at once
    // (the close is taken, not left for later), the covering window and the cross go.
    const std::vector<std::vector<HXRawEvent>> inputs = {
        {rawat(HXRawEvent::QUIT, 0, 0)},
        {rawat(HXRawEvent::DOWN, 50, 60), rawat(HXRawEvent::MOVE, 200, 150),
         rawat(HXRawEvent::QUIT, 0, 0)},
        {rawat(HXRawEvent::QUIT, 0, 0), rawat(HXRawEvent::DOWN, 50, 60),
         rawat(HXRawEvent::UP, 250, 200)},
    };
    drawable *w = addwindow("w", 100, 100, 200, 150);
    for (size_t i = 0; i < inputs.size(); i++) {
        HXquit = false;
        rec.log.clear();
        Watching *source = new Watching;
        source->input = inputs[i];
        screen->setsource(source);
        screen->setcursor(w, HXcursors[1]);
        HXRectangle r = {0, 0, 0, 0};
        HXhandlerdepth = 1;
        HXBitmap *b = screen->snapshot(r, 0, nullptr, nullptr);
        HXhandlerdepth = 0;
        EXPECT_EQ(b, nullptr) << i;
        EXPECT_EQ(rec.log, (std::vector<std::string>{"quit"})) << i;
        EXPECT_TRUE(HXquit) << i;
        EXPECT_EQ(screen->getshowncursor(), HXcursors[1]) << i;
        ASSERT_FALSE(screen->getwindowlist().empty());
        EXPECT_EQ(screen->getwindowlist().front(), w) << i;
        EXPECT_EQ(screen->countqueued(), 0u) << i;
        if (b != nullptr)
            screen->destroyimage(b);
    }
    // Between handlers the close waits its turn: the snapshot gives no image and the close
    // stays for the main loop.
    HXquit = false;
    rec.log.clear();
    Watching *source = new Watching;
    source->input = {rawat(HXRawEvent::QUIT, 0, 0)};
    screen->setsource(source);
    HXRectangle r = {0, 0, 0, 0};
    EXPECT_EQ(screen->snapshot(r, 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(rec.log.empty());
    EXPECT_FALSE(HXquit);
}

TEST_F(ScreenWindows, UpdatesAskForRedraw)
{
    struct Redraws : windowtest::Recorder {
        void redraw(drawable *w, const HXRectangle &r) override
        {
            add("redraw " + nameof(w) + " " + std::to_string(r.width) + "x"
                + std::to_string(r.height));
        }
    } redraws;
    screen->settarget(&redraws);
    drawable *w = screen->newwindow({50, 50, 120, 80}, "w", 1, HX_WF_BORDER);
    redraws.names[w] = "w";
    screen->openwindow(w, true);
    screen->expose();
    EXPECT_EQ(redraws.log, (std::vector<std::string>{"redraw w 120x80"}));
    redraws.log.clear();
    screen->expose();
    EXPECT_TRUE(redraws.log.empty());
    screen->invalwindow(w, {10, 10, 5, 5});
    screen->expose();
    EXPECT_EQ(redraws.log, (std::vector<std::string>{"redraw w 5x5"}));
    screen->settarget(&rec);
}

} // namespace

// The menu bar's arrival moves the windows under it down, and each move is told to its
// stack, whose handler may destroy another window (here the last): that one is passed over,
// the rest still move.
TEST_F(ScreenWindows, MenubarMovesWindowsWhoseHandlersDestroyOthers)
{
    struct Destroyer : windowtest::Recorder {
        HXScreenDC *screen = nullptr;
        drawable *victim = nullptr;
        void updatemenubar(HXMenulist &menus, Boolean) override
        {
            if (menus.getmenu(2) == nullptr) {
                menus.newmenu(2, "File");
                menus.appendtobar(2);
            }
        }
        void configure(drawable *w) override
        {
            add("configure " + nameof(w));
            if (victim != nullptr)
                screen->destroywindow(victim);
        }
    } destroyer;
    for (const char *name : {"one", "two", "three"})
        addwindow(name, 40, 22, 100, 80);
    std::vector<drawable *> order = screen->getwindowlist();
    ASSERT_EQ(3u, order.size());
    destroyer.names = rec.names;
    destroyer.stacks = rec.stacks;
    destroyer.screen = screen;
    destroyer.victim = order[2];
    screen->settarget(&destroyer);
    screen->updatemenubar(false);
    EXPECT_EQ((std::vector<std::string>{"configure " + rec.nameof(order[0]),
                                        "configure " + rec.nameof(order[1])}),
              destroyer.log);
    ASSERT_EQ(2u, screen->getwindowlist().size());
    for (drawable *w : screen->getwindowlist())
        EXPECT_EQ(HXMenubarview::HEIGHT, w->window->structure().top) << rec.nameof(w);
    screen->settarget(&rec);
}
