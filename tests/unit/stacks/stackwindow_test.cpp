// The stack window on the headless screen: visual effects at fixed steps against reference
// pictures, their durations, window styles and placement by mode, the open messages of a
// reopening, adopting a window, deferred redraws, and the open-stacks list with its
// keyboard tables.
//
// To make the effect references again on purpose, run the unit tests with
// HX_REGENERATE_SNAPSHOTS=1 (build-test/tests/hx_unit --gtest_filter='Effects*').
#include <cstdlib>
#include <cstring>
#include <functional>
#include <png.h>
#include <unistd.h>

#include "../objects/modeltest.h"
#include "controls/HXButton.h"
#include "controls/HXVisualEffect.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXSaveprops.h"
#include "raster/HXBitmap.h"
#include "screen/HXEventSource.h"
#include "screen/HXScreenDC.h"
#include "stacks/HXStacklist.h"
#include "tests/unit/snapshot.h"
#include "tests/unit/testutil.h"

using namespace modeltest;

namespace {

// The old and the new picture: patterns in which every pixel differs from its neighbours'
// positions, so a strip copied to the wrong place shows.
uint4 oldpixel(int x, int y)
{
    return (uint4)(200 << 16 | ((x * 3) & 255) << 8 | ((y * 4) & 255));
}
uint4 newpixel(int x, int y)
{
    return (uint4)(((x * 4) & 255) << 16 | 40 << 8 | ((255 - y * 5) & 255));
}

const uint2 W = 64, H = 48;

} // namespace

class StackWindow : public Model {
protected:
    HXScreenDC *sc = nullptr;

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        sc = new HXScreenDC(depth(), 320, 240);
        HXscreen = sc;
        ASSERT_TRUE(sc->open());
        HXstacks = new HXStacklist;
        stack->setrect({40, 40, W, H});
    }
    void TearDown() override
    {
        HXE_freeeffects(HXeffects);
        Model::TearDown();
        delete HXstacks;
        HXstacks = nullptr;
        HXtopstack = nullptr;
        HXfocusstackptr = nullptr;
    }
    virtual uint2 depth() const { return 32; }

    HXPixmap *windowpixels() { return stack->getwindow()->pixmap; }
    // Fills the window with the old picture and a buffer of its own with the new one.
    void pictures()
    {
        ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
        ASSERT_NE(stack->getwindow(), nullptr);
        ASSERT_TRUE(stack->createpixmap(false));
        ASSERT_NE(stack->getpixmap(), stack->getwindow());
        HXPixmap *o = windowpixels(), *n = stack->getpixmap()->pixmap;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                o->setrgb(x, y, oldpixel(x, y));
                n->setrgb(x, y, newpixel(x, y));
            }
    }
    // The pixels of the window that differ from the new picture.
    int unfinished()
    {
        int n = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (windowpixels()->getrgb(x, y) != stack->getpixmap()->pixmap->getrgb(x, y))
                    n++;
        return n;
    }
};

// Each effect's step function at 0, a quarter, a half, three quarters and all of its
// duration, side by side in one picture per effect.
struct EffectCase {
    const char *name;
    uint1 direction;
    std::function<Boolean(HXStack *, const HXRectangle &, uint1, HXBitmap *, uint4, uint4)> step;
};

#define STEP(fn) [](HXStack *s, const HXRectangle &a, uint1 d, HXBitmap *, uint4 e, uint4 du) { \
    return s->fn(a, d, e, du); }
#define OLDSTEP(fn) [](HXStack *s, const HXRectangle &a, uint1 d, HXBitmap *o, uint4 e, uint4 du) { \
    return s->fn(a, d, o, e, du); }

const EffectCase effectcases[] = {
    {"barn-open", VE_OPEN, STEP(ve_barn)},
    {"barn-close", VE_CLOSE, STEP(ve_barn)},
    {"checkerboard", 0, STEP(ve_checkerboard)},
    {"dissolve", 0, OLDSTEP(ve_dissolve)},
    {"iris-open", VE_OPEN, STEP(ve_iris)},
    {"iris-close", VE_CLOSE, STEP(ve_iris)},
    {"push-left", VE_LEFT, STEP(ve_push)},
    {"push-down", VE_DOWN, STEP(ve_push)},
    {"reveal-right", VE_RIGHT, STEP(ve_reveal)},
    {"reveal-up", VE_UP, STEP(ve_reveal)},
    {"scroll-left", VE_LEFT, STEP(ve_scroll)},
    {"scroll-up", VE_UP, STEP(ve_scroll)},
    {"shrink-center", VE_CENTER, OLDSTEP(ve_shrink)},
    {"stretch-bottom", VE_BOTTOM, STEP(ve_stretch)},
    {"venetian", 0, STEP(ve_venetian)},
    {"wipe-right", VE_RIGHT, STEP(ve_wipe)},
    {"wipe-up", VE_UP, STEP(ve_wipe)},
    {"zoom-open", VE_OPEN, STEP(ve_zoom)},
};

class Effects : public StackWindow, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(Effects, StepsMatchTheReferenceAndEndOnTheNewPicture)
{
    const EffectCase &c = GetParam();
    pictures();
    HXclicklocx = W / 2;
    HXclicklocy = H / 2;
    HXRectangle area = {0, 0, W, H};
    HXBitmap *old = sc->getimage(stack->getwindow(), 0, 0, W, H, false);
    ASSERT_NE(old, nullptr);
    const uint4 duration = 1000;
    const uint4 steps[] = {0, 250, 500, 750, duration};
    drawable *strip = sc->createpixmap(W * 5, H, 0, false);
    ASSERT_NE(strip, nullptr);
    for (int i = 0; i < 5; i++) {
        (void)c.step(stack, area, c.direction, old, steps[i], duration);
        sc->copyarea(stack->getwindow(), strip, 0, 0, 0, W, H, (int2)(i * W), 0, 3);
    }
    EXPECT_EQ(unfinished(), 0) << c.name << " does not end on the new picture";
    sc->destroyimage(old);

    std::string name = std::string("effect-") + c.name + ".png";
    comparesnapshot(sc, strip, name);
    sc->freepixmap(strip);
}

INSTANTIATE_TEST_SUITE_P(Steps, Effects, ::testing::ValuesIn(effectcases),
                         [](const ::testing::TestParamInfo<EffectCase> &i) {
                             std::string n = i.param.name;
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

// The dissolve on 16-bit rows moves two bytes a pixel: the work images are never overrun
// (the sanitizer would stop here) and the end is the new picture.
class Effects16 : public StackWindow {
    uint2 depth() const override { return 16; }
};

TEST_F(Effects16, DissolveUsesTheRealPixelSize)
{
    pictures();
    HXRectangle area = {0, 0, W, H};
    HXBitmap *old = sc->getimage(stack->getwindow(), 0, 0, W, H, false);
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->bits_per_pixel, 16);
    for (uint4 e : {0u, 300u, 700u, 1000u})
        (void)stack->ve_dissolve(area, 0, old, e, 1000);
    sc->destroyimage(old);
    EXPECT_EQ(unfinished(), 0);
}

TEST_F(StackWindow, EffectDurationsBySpeed)
{
    HXeffectrate = 2000;
    struct {
        uint1 speed, type;
        uint4 ms;
    } rows[] = {
        {VE_VERY, VE_WIPE, 2000},       // "very" alone: bounded, as very slow
        {VE_VERY_SLOW, VE_WIPE, 2000}, {VE_SLOW, VE_WIPE, 1000}, {VE_NORMAL, VE_WIPE, 666},
        {VE_FAST, VE_WIPE, 500},        {VE_VERY_FAST, VE_WIPE, 400},
        {VE_NORMAL, VE_DISSOLVE, 1332},
    };
    for (auto &r : rows)
        EXPECT_EQ(HXStack::effectduration(r.speed, r.type), r.ms) << (int)r.speed;
    HXeffectrate = 0;
    EXPECT_EQ(HXStack::effectduration(VE_FAST, VE_WIPE), 1u);
    HXeffectrate = 2000;
}

// A whole queue plays on a card change: each effect starts from what the one before left,
// and an effect to black ends with the card drawn over the black.
TEST_F(StackWindow, QueuedEffectsPlayAtTheCardChangeAndEndOnTheCard)
{
    HXCard *second = newcard();
    ASSERT_EQ(set(second, P_BACK_COLOR, "red"), ES_NORMAL);
    ASSERT_EQ(set(card, P_BACK_COLOR, "blue"), ES_NORMAL);
    HXeffectrate = 20;
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    (void)stack->setcard(card, false, false);
    EXPECT_EQ(windowpixels()->getrgb(5, 5), 0x0000FFu);
    HXEffectList *a = new HXEffectList, *b = new HXEffectList;
    a->type = VE_WIPE;
    a->direction = VE_LEFT;
    a->image = VE_BLACK;
    b->type = VE_DISSOLVE;
    a->next = b;
    HXeffects = a;
    recorder->log.clear();
    EXPECT_EQ(stack->setcard(second, false, false), ES_NORMAL);
    EXPECT_EQ(HXeffects, nullptr);
    EXPECT_EQ(windowpixels()->getrgb(5, 5), 0xFF0000u);
    EXPECT_EQ(windowpixels()->getrgb(W - 1, H - 1), 0xFF0000u);
    EXPECT_FALSE(stack->getstate(HX_STACK_S_EFFECTS));
    // Messages were locked only while the effects played.
    EXPECT_EQ(recorder->only({"openCard"}).size(), 1u);
    HXeffectrate = 2000;
}

// A card change draws the card it comes to once: each control of it once, both ways,
// whatever the open and close messages do (none are handled here).
TEST_F(StackWindow, ACardChangeDrawsTheNewCardOnce)
{
    HXCard *second = newcard();
    Button *a = button(card, "a", 2, 2), *b = button(second, "b", 2, 2),
           *c = button(second, "c", 2, 24);
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    (void)stack->setcard(card, false, false);
    int before = a->draws;
    EXPECT_GE(before, 1);
    EXPECT_EQ(b->draws + c->draws, 0);
    EXPECT_EQ(stack->setcard(second, false, false), ES_NORMAL);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(c->draws, 1);
    EXPECT_EQ(a->draws, before);
    EXPECT_EQ(stack->setcard(card, false, false), ES_NORMAL);
    EXPECT_EQ(a->draws, before + 1);
    EXPECT_EQ(b->draws + c->draws, 2);
}

// Window definitions by mode and decorations (every decoration word brings the title bar;
// a number is a definition of its own).
TEST_F(StackWindow, WindowStyleFollowsModeAndDecorations)
{
    struct {
        uint2 mode;
        const char *decorations;   // none: default
        bool resizable;
        uint2 style;
    } rows[] = {
        {WM_TOP_LEVEL, nullptr, true, 8},      {WM_TOP_LEVEL, "title", true, 0},
        {WM_TOP_LEVEL, nullptr, false, 4},     {WM_MODELESS, "title,maximize", true, 8},
        {WM_PALETTE, nullptr, true, 1071},     {WM_PALETTE, nullptr, false, 1057},
        {WM_PALETTE, "close", false, 1057},    {WM_PULLDOWN, nullptr, false, 2065},
        {WM_TOP_LEVEL, "", true, 2065},        {WM_PALETTE, "2", true, 2},
    };
    for (auto &r : rows) {
        stack->setflag(r.resizable, HX_STACK_RESIZABLE);
        ASSERT_EQ(set(stack, P_DECORATIONS, r.decorations != nullptr ? r.decorations : "default"),
                  ES_NORMAL);
        ASSERT_TRUE(stack->openrect({100, 100, 20, 20}, r.mode));
        EXPECT_EQ(stack->getWinStyle(), r.style)
            << "mode " << r.mode << " decorations " << (r.decorations ? r.decorations : "default");
        stack->close();
    }
}

// Where each mode puts the window relative to the rectangle it opens at.
TEST_F(StackWindow, PlacementByMode)
{
    HXRectangle r = {100, 100, 60, 20};
    struct {
        uint2 mode;
        HXRectangle at;
        int2 x, y;
    } rows[] = {
        {WM_PULLDOWN, r, 100, 120},                 // below
        {WM_PULLDOWN, {100, 200, 60, 20}, 100, 152},// no room below: above
        {WM_CENTERED, r, 98, 86},                   // centred on it
        {WM_CASCADE, r, 156, 96},                   // right of it, 4 up
        {WM_CASCADE, {300, 100, 20, 20}, 240, 96},  // off the screen: to its left
        {WM_COMBO, r, 100, 120},
    };
    stack->setrect({0, 0, W, H});
    for (auto &row : rows) {
        ASSERT_TRUE(stack->openrect(row.at, row.mode));
        EXPECT_EQ(stack->getrect().x, row.x) << "mode " << row.mode;
        EXPECT_EQ(stack->getrect().y, row.y) << "mode " << row.mode;
        HXRectangle g;
        ASSERT_TRUE(sc->getwindowgeometry(stack->getwindow(), g));
        EXPECT_EQ(g.x, row.x);
        EXPECT_EQ(g.y, row.y);
        stack->close();
        stack->setrect({0, 0, W, H});
        stack->setstate(false, HX_STACK_S_POSITION_SET);
    }
}

// A menu taller than the screen scrolls a step of its first control's height each
// "syncrate" past its bottom: a timer that comes late, on a loaded machine or after a slow
// draw, takes every step that fell due meanwhile, up to the end of the content.
TEST_F(StackWindow, ClippedMenuScrollsByTheClock)
{
    const int2 ITEM = 24;
    stack->setrect({0, 0, W, 25 * ITEM});
    std::vector<Button *> items;
    for (int i = 0; i < 25; i++) {
        Button *b = new Button;
        b->setid(stack->newid());
        b->setrect({0, (int2)(i * ITEM), W, (uint2)ITEM});
        stack->appendcontrol(b);
        card->newcontrol(b, false);
        items.push_back(b);
    }
    ASSERT_TRUE(stack->openrect({10, 10, W, 20}, WM_POPUP));
    ASSERT_TRUE(stack->isclippedmenu());
    int4 end = stack->getrect().height - 25 * ITEM;
    int2 x = 10, y = (int2)(stack->getrect().height + 5);
    int4 top = items[0]->getrect().y;
    ASSERT_TRUE(stack->menuarrows(x, y));
    EXPECT_EQ(items[0]->getrect().y, top - ITEM) << "the first step comes at once";
    real8 from = HXS_time();
    usleep(100000);
    int4 due = (int4)((HXS_time() - from) * 1000 / HXsyncrate);
    stack->timer(HXinternalstring, nullptr);
    EXPECT_LE(items[0]->getrect().y, std::max<int4>(top - ITEM * (1 + due), end))
        << due << " steps fell due";
    usleep(300000);
    stack->timer(HXinternalstring, nullptr);
    EXPECT_EQ(items[0]->getrect().y, end) << "at the end of the content";
    EXPECT_EQ(items[24]->getrect().y + ITEM, stack->getrect().height);
    stack->close();
}

// Opening in another mode closes without messages and opens with all of them; opening in
// the same mode sends none.
TEST_F(StackWindow, ReopeningInAnotherModeSendsTheOpenMessages)
{
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_MODELESS));
    recorder->log.clear();
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_MODELESS));
    EXPECT_TRUE(recorder->log.empty());
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    EXPECT_EQ(recorder->only({"closeCard", "closeStack", "preOpenStack", "preOpenCard",
                              "openStack", "openCard"}),
              (Log{"card:preOpenStack", "card:preOpenCard", "card:openStack", "card:openCard"}));
    EXPECT_FALSE(HXlockmessages);
    EXPECT_EQ(stack->getmode(), WM_TOP_LEVEL);
    // A stack that cannot be modified opens as such.
    stack->close();
    stack->setflag(true, HX_STACK_CANT_MODIFY);
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    EXPECT_EQ(stack->getmode(), WM_TOP_LEVEL_LOCKED);
}

// The window of the old mode goes: the stack draws into the new one, not into the old.
TEST_F(StackWindow, ReopeningInAnotherModeDrawsIntoTheNewWindow)
{
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_MODELESS));
    stack->close();
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_PALETTE));
    ASSERT_NE(stack->getwindow(), nullptr);
    EXPECT_EQ(stack->getpixmap(), stack->getwindow());
}

TEST_F(StackWindow, TitlesShowTheCardNumber)
{
    stack->setname(strclone("Deck"));
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    EXPECT_STREQ(stack->getwindowtitle(), "Deck *");
    HXCard *second = newcard();
    (void)stack->setcard(second, false, false);
    EXPECT_STREQ(stack->getwindowtitle(), "Deck (2) *");
    stack->close();
    stack->setflag(true, HX_STACK_CANT_MODIFY);
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    EXPECT_STREQ(stack->getwindowtitle(), "Deck (2)");
}

// cantModify set on an open stack makes it what an opening in the new mode shows: the mode
// and the title's star, the cursor of the tool it allows, no group edited, the focus given
// up and the stack in front; a stack whose password was not given keeps its flag.
TEST_F(StackWindow, CantModifyOnAnOpenStackTakesTheNewMode)
{
    stack->setname(strclone("CM"));
    HXCard *second = newcard();      // the current card
    recorder->names[second] = "second";
    (void)group(second, "G");
    Stack *other = new Stack;
    other->setparent(root);
    other->setrect({100, 100, 40, 40});
    HXcurtool = T_POINTER;
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    ASSERT_TRUE(other->openrect(other->getrect(), WM_TOP_LEVEL));
    EXPECT_STREQ(stack->getwindowtitle(), "CM (2) *");
    struct {
        const char *value;
        bool edit;
        Window_mode mode;
        const char *title;
        uint2 cursor;
    } cases[] = {
        {"true", true, WM_TOP_LEVEL_LOCKED, "CM (2)", 8},
        {"false", false, WM_TOP_LEVEL, "CM (2) *", 1},
        {"true", false, WM_TOP_LEVEL_LOCKED, "CM (2)", 8},
        {"false", true, WM_TOP_LEVEL, "CM (2) *", 1},
    };
    for (const auto &c : cases) {
        if (c.edit) {
            ASSERT_EQ(set(stack, P_EDIT_BACKGROUND, "true"), ES_NORMAL);
            ASSERT_TRUE(stack->isediting());
        }
        stack->kfocus();
        HXstacks->top(other);
        recorder->log.clear();
        ASSERT_EQ(set(stack, P_CANT_MODIFY, c.value), ES_NORMAL) << c.value;
        EXPECT_EQ(stack->getmode(), c.mode) << c.value;
        EXPECT_STREQ(stack->getwindowtitle(), c.title) << c.value;
        EXPECT_FALSE(stack->isediting()) << c.value;
        EXPECT_FALSE(stack->getstate(HX_STACK_S_KFOCUSED)) << c.value;
        EXPECT_EQ(recorder->only({"suspendStack"}), Log{"second:suspendStack"}) << c.value;
        EXPECT_EQ(sc->getshowncursor(), HXcursors[c.cursor]) << c.value;
        EXPECT_EQ(HXstacks->gettop(), stack) << c.value;
    }
    // Without the password the flag and the window stay as they were.
    stack->setstate(false, HX_STACK_S_KEYED);
    EXPECT_EQ(set(stack, P_CANT_MODIFY, "true"), ES_ERROR);
    EXPECT_EQ(codes(HXeerror), (std::vector<int>{563}));
    EXPECT_EQ(get(stack, P_CANT_MODIFY), "false");
    EXPECT_EQ(stack->getmode(), WM_TOP_LEVEL);
    EXPECT_STREQ(stack->getwindowtitle(), "CM (2) *");
    HXcurtool = T_BROWSE;
    delete other;
}

// A new name or label retitles the open window at once.
TEST_F(StackWindow, ANewNameOrLabelRetitlesTheWindow)
{
    stack->setname(strclone("Stack 1234"));
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    struct {
        Properties which;
        const char *value;
        const char *title;
    } cases[] = {
        {P_NAME, "Demo", "Demo *"},
        {P_NAME, "a,b", "a_b *"},
        {P_NAME, "", "Untitled *"},
        {P_LABEL, "Shown", "Shown"},
        {P_NAME, "Demo", "Shown"},
        {P_LABEL, "", "Demo *"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(set(stack, c.which, c.value), ES_NORMAL) << c.value;
        EXPECT_STREQ(stack->getwindowtitle(), c.title) << c.value;
    }
}

// An adopted window gives the stack its own geometry, not the old window's.
TEST_F(StackWindow, SetWindowReadsTheAdoptedWindow)
{
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    drawable *other = sc->newwindow({200, 150, 30, 25}, "other", WM_TOP_LEVEL, 0);
    ASSERT_NE(other, nullptr);
    stack->close();
    ASSERT_TRUE(stack->setwindow(other));
    EXPECT_EQ(stack->getrect().x, 200);
    EXPECT_EQ(stack->getrect().y, 150);
    EXPECT_EQ(stack->getrect().width, 30);
    EXPECT_TRUE(stack->getstate(HX_STACK_S_FOREIGN));
    EXPECT_FALSE(stack->setwindow(nullptr));
}

// The pointer over the stack's window shows the busy cursor while it holds, unless the
// cursor is locked, and the tool's cursor again once the run's state is reset.
TEST_F(StackWindow, ThePointerShowsTheBusyCursorWhileItHolds)
{
    struct Source : HXEventSource {
        Cursor last = {};
        real8 timeuntil(real8) override { return -1.0; }
        bool next(HXScreenDC &, real8, HXRawEvent &) override { return false; }
        bool shows() const override { return true; }
        void showcursor(const uint2 *data, const uint2 *mask, int2 hotx, int2 hoty) override
        {
            memcpy(last.data, data, sizeof last.data);
            memcpy(last.mask, mask, sizeof last.mask);
            last.hoth = hotx;
            last.hotv = hoty;
        }
        bool shows(const Cursor *c) const { return memcmp(&last, c, sizeof last) == 0; }
    };
    Source *source = new Source;
    sc->setsource(source);
    HXcurtool = T_BROWSE;
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    HXRawEvent move;
    move.kind = HXRawEvent::MOVE;
    move.x = 60;
    move.y = 60;
    sc->postraw(move);
    stack->resetcursor(true);
    EXPECT_TRUE(source->shows(HXcursors[8]));
    HXU_watchcursor(stack, false);
    EXPECT_TRUE(source->shows(HXcursors[16]));
    HXU_resetprops(true);
    EXPECT_TRUE(source->shows(HXcursors[8]));
    HXlockcursor = true;
    HXU_watchcursor(stack, true);
    EXPECT_TRUE(source->shows(HXcursors[8]));
    HXlockcursor = false;
    sc->setsource(nullptr);
}

// Under a screen lock redraws gather into one rectangle and nothing is drawn until it ends.
TEST_F(StackWindow, LockedRedrawsGatherIntoOneRectangle)
{
    ASSERT_EQ(set(card, P_BACK_COLOR, "blue"), ES_NORMAL);
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    stack->redraw(card->getrect());
    EXPECT_EQ(windowpixels()->getrgb(10, 10), 0x0000FFu);
    HXlockscreen = 1;
    stack->redraw({2, 2, 4, 4});
    stack->redraw({20, 30, 5, 5});
    HXRectangle r;
    EXPECT_TRUE(stack->getredraw(r));
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.width, 23);
    EXPECT_EQ(r.height, 33);
    ASSERT_EQ(set(card, P_BACK_COLOR, "red"), ES_NORMAL);
    EXPECT_EQ(windowpixels()->getrgb(10, 10), 0x0000FFu);
    HXlockscreen = 0;
    HXstacks->redrawall(false);
    EXPECT_FALSE(stack->getstate(HX_STACK_S_REDRAW));
    EXPECT_EQ(windowpixels()->getrgb(10, 10), 0xFF0000u);
    EXPECT_EQ(windowpixels()->getrgb(W - 1, H - 1), 0xFF0000u);
}

// A stack asked to open again when the lock ends, while its open messages are still being
// sent, is not opened again, and the redraw pass ends.
TEST_F(StackWindow, AReopenDuringTheOpenMessagesEndsThePass)
{
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    stack->setstate(true, HX_STACK_S_REOPEN | HX_STACK_S_OPENING);
    // A screen that knows no window geometry leaves the request standing.
    HXUIDC plain;
    HXscreen = &plain;
    HXstacks->redrawall(true);
    HXscreen = sc;
    EXPECT_FALSE(stack->getstate(HX_STACK_S_REOPEN));
    stack->setstate(false, HX_STACK_S_OPENING);
}

// Closing every stack: a close handler that closes a stack the walk has not reached yet
// leaves it closed once, and a stack a handler opens meanwhile closes in a pass after.
TEST_F(StackWindow, ClosingAllWhileHandlersCloseAndOpenStacks)
{
    Stack *a = new Stack, *b = new Stack, *late = new Stack;
    const char *names[] = {"a", "b", "late"};
    int n = 0;
    for (Stack *s : {a, b, late}) {
        s->setparent(root);
        s->setrect({20, 20, 40, 40});
        recorder->names[s] = names[n++];
    }
    // A front script that logs the stack each closeStack comes from and acts on it.
    struct Actor : HXObject {
        std::function<void(HXObject *)> act;
        Exec_stat handle(Handler_type, const HXString &mname, HXParameter *, Boolean,
                         Boolean) override
        {
            if (mname == HXString("closeStack") && HXtargetptr != nullptr)
                act(HXtargetptr);
            return ES_NOT_HANDLED;
        }
    } actor;
    Log closed;
    actor.act = [&](HXObject *target) {
        HXStack *closing = target->getstack();
        closed.push_back(closing == stack ? "S" : recorder->names[closing]);
        if (closing == b)
            stack->close();
        if (closing == a && late->getopened() == 0)
            (void)late->openrect(late->getrect(), WM_TOP_LEVEL);
    };
    HXObjectList::add(HXfrontscripts, &actor);
    for (Stack *s : {stack, a, b})
        ASSERT_TRUE(s->openrect(s->getrect(), WM_TOP_LEVEL));
    HXstacks->closeall();
    EXPECT_EQ(closed, (Log{"b", "S", "a", "late"}));
    EXPECT_TRUE(HXstacks->isempty());
    for (Stack *s : {stack, a, b, late})
        EXPECT_EQ(0, s->getopened()) << recorder->names[s];
    delete a;
    delete b;
    delete late;
}

// The top stack is the front-most of the lowest mode; palettes and dialogs stay in front.
TEST_F(StackWindow, TopStackAndPalettesInFront)
{
    Stack *palette = new Stack, *doc = new Stack;
    palette->setparent(root);
    doc->setparent(root);
    palette->setrect({10, 10, 40, 40});
    doc->setrect({100, 100, 40, 40});
    ASSERT_TRUE(palette->openrect(palette->getrect(), WM_PALETTE));
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_MODELESS));
    ASSERT_TRUE(doc->openrect(doc->getrect(), WM_TOP_LEVEL));
    EXPECT_EQ(HXtopstack, doc);
    HXstacks->top(stack);
    EXPECT_EQ(HXtopstack, doc);         // modeless never wins over top level
    EXPECT_EQ(HXstacks->gettop(), stack);
    EXPECT_EQ(HXstacks->restack(doc), palette->getwindow());
    EXPECT_EQ(HXstacks->gettop(), palette);
    HXraisepalettes = false;
    HXstacks->top(doc);
    EXPECT_EQ(HXstacks->restack(doc), nullptr);
    EXPECT_EQ(HXstacks->gettop(), doc);
    HXraisepalettes = true;
    EXPECT_EQ(HXstacks->getstack(1), doc);
    EXPECT_EQ(HXstacks->getstack(4), nullptr);
    doc->close();
    EXPECT_EQ(HXtopstack, stack);
    delete doc;
    delete palette;
}

// The open stacks keep the order their windows show in: a stack whose window comes forward
// (opened, gone to, activated, expanded) goes behind the palettes and the modal
// dialogs, and a palette brought forward goes behind a dialog.
TEST_F(StackWindow, OpenStacksFollowTheWindowLayers)
{
    Stack *palette = new Stack, *other = new Stack, *dialog = new Stack;
    const char *names[] = {"palette", "other", "dialog"};
    int n = 0;
    for (Stack *s : {palette, other, dialog}) {
        s->setparent(root);
        s->setrect({20, 20, 40, 40});
        recorder->names[s] = names[n++];
    }
    auto order = [&]() {
        std::string o;
        for (HXStacknode *node : HXDL_ring(HXstacks->getnodes()))
            o += (o.empty() ? "" : " ")
                 + (node->getstack() == stack ? std::string("S") : recorder->names[node->getstack()]);
        return o;
    };
    auto windows = [&]() {
        std::string o;
        for (drawable *w : sc->getwindowlist())
            for (Stack *s : {stack, palette, other, dialog})
                if (w->window->visible && s->getwindow() == w)
                    o += (o.empty() ? "" : " ")
                         + (s == stack ? std::string("S") : recorder->names[s]);
        return o;
    };
    ASSERT_TRUE(palette->openrect(palette->getrect(), WM_PALETTE));
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    ASSERT_TRUE(other->openrect(other->getrect(), WM_TOP_LEVEL));
    EXPECT_EQ(order(), "palette other S");
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    EXPECT_EQ(order(), "palette S other");
    other->kfocus();
    EXPECT_EQ(order(), "palette other S");
    stack->iconify();
    stack->uniconify();
    EXPECT_EQ(order(), "palette S other");
    EXPECT_EQ(HXtopstack, stack);

    // While the dialog is up: a go, a palette's raise, an activation.
    struct Actor : HXObject {
        std::function<void(HXObject *)> act;
        Exec_stat handle(Handler_type, const HXString &mname, HXParameter *, Boolean,
                         Boolean) override
        {
            if (mname == HXString("openStack") && HXtargetptr != nullptr)
                act(HXtargetptr);
            return ES_NOT_HANDLED;
        }
    } actor;
    Log seen;
    actor.act = [&](HXObject *target) {
        if (target->getstack() != dialog)
            return;
        seen.push_back(order());
        (void)other->openrect(other->getrect(), WM_TOP_LEVEL);
        seen.push_back(order());
        (void)palette->openrect(palette->getrect(), WM_PALETTE);
        seen.push_back(order());
        stack->kfocus();
        seen.push_back(order());
        seen.push_back(windows());
        dialog->close();
    };
    HXObjectList::add(HXfrontscripts, &actor);
    ASSERT_TRUE(dialog->openrect(dialog->getrect(), WM_MODAL));
    EXPECT_EQ(seen, (Log{"dialog palette S other", "dialog palette other S",
                         "dialog palette other S", "dialog palette S other",
                         "dialog palette other S"}));
    EXPECT_EQ(order(), "palette S other");
    HXraisepalettes = false;
    other->kfocus();
    EXPECT_EQ(order(), "other palette S");
    HXraisepalettes = true;
    for (Stack *s : {palette, other, dialog})
        s->close();
    delete palette;
    delete other;
    delete dialog;
}

TEST_F(StackWindow, AcceleratorsAndMnemonics)
{
    Stack *other = new Stack;
    other->setparent(root);
    HXCard *oc = new HXCard;
    other->appendcard(oc);
    // Accelerators and mnemonics activate buttons: these are real ones.
    auto realbutton = [this](const char *name, int2 y) {
        HXButton *b = new HXButton;
        b->setname(strclone(name));
        b->setid(stack->newid());
        b->setrect({0, y, 40, 20});
        stack->appendcontrol(b);
        card->newcontrol(b, false);
        recorder->names[b] = name;
        return b;
    };
    HXButton *save = realbutton("save", 0), *open = realbutton("open", 30);
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    ASSERT_TRUE(other->openrect({200, 10, 40, 40}, WM_TOP_LEVEL));
    HXStacklist &l = *HXstacks;
    l.addaccelerator(save, stack, 's', 0x02 | 0x01);
    l.addaccelerator(save, other, 's', 0x02);
    l.addaccelerator(open, stack, 'o', 0x02);
    stack->kfocus();
    // Shift and caps lock never matter; an upper-case key is the letter.
    EXPECT_EQ(l.findaccelerator('S', 0x02), (HXControl *)save);
    EXPECT_EQ(l.findaccelerator('s', 0x02 | 0x80), (HXControl *)save);
    EXPECT_EQ(l.findaccelerator('s', 0x04), nullptr);
    EXPECT_EQ(l.findaccelerator('o', 0x02), (HXControl *)open);
    // Naming a stack removes one entry, naming none every entry of the button.
    l.deleteaccelerator(save, stack);
    EXPECT_EQ(l.getaccelerators().size(), 2u);
    EXPECT_EQ(l.findaccelerator('s', 0x02), nullptr);
    l.deleteaccelerator(save, nullptr);
    EXPECT_EQ(l.getaccelerators().size(), 1u);
    l.changeaccelerator(open, 'p', 0x02);
    EXPECT_EQ(l.findaccelerator('p', 0x02), (HXControl *)open);
    recorder->log.clear();
    HXmodifierstate = 0x02;
    EXPECT_TRUE(l.doaccelerator('p'));
    HXmodifierstate = 0;
    EXPECT_EQ(recorder->only({"mouseUp"}), Log{"open:mouseUp(1)"});

    // The same letter in two stacks: the front stack's button.
    Button *theirs = new Button;
    theirs->setid(other->newid());
    other->appendcontrol(theirs);
    oc->newcontrol(theirs, false);
    l.addmenu(theirs, 'F');
    l.addmenu(save, 'f');
    HXstacks->top(stack);
    EXPECT_EQ(l.findmnemonic('f'), (HXControl *)save);
    HXstacks->top(other);
    EXPECT_EQ(l.findmnemonic('F'), theirs);
    l.deletemenu(theirs);
    EXPECT_EQ(l.findmnemonic('f'), (HXControl *)save);
    EXPECT_EQ(l.findmnemonic('x'), nullptr);
    delete other;
}
