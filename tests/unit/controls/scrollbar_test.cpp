// Scrollbars: records written by the test writer, read and written again byte for byte;
// the thumb geometry and the hit test of a press in each look; the guarded divisions; the
// messages of keys, presses and drags; and every style drawn under each look, compared
// with the reference images.
//
// To make the reference images again on purpose: HX_REGENERATE_SNAPSHOTS=1
// build-test/tests/hx_unit --gtest_filter='ScrollbarDraw*', then look at them.
#include <algorithm>
#include <functional>

#include "controls/HXScrollbar.h"
#include "foundation/HXIO.h"
#include "screen/HXKeys.h"
#include "stacks/HXDispatch.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/objects/modeltest.h"
#include "tests/unit/screen/screentest.h"
#include "tests/unit/snapshot.h"

using namespace modeltest;

namespace {

class Scrollbar : public Model {
protected:
    uint2 oldlook = LF_MAC;
    Boolean oldproportional = true;

    void SetUp() override
    {
        Model::SetUp();
        oldlook = HXlook;
        oldproportional = HXproportionalthumbs;
        HXproportionalthumbs = true;
    }
    void TearDown() override
    {
        HXlook = oldlook;
        HXproportionalthumbs = oldproportional;
        HXScrollbar::setmode(SM_NONE);
        Model::TearDown();
    }
    HXScrollbar *load(const std::string &record, const char *version = "2.4")
    {
        return loadrecord<HXScrollbar>(record, '\x0F', version);
    }
    std::string save(HXScrollbar *s)
    {
        return saverecord(s);
    }
    Exec_stat set(HXObject *o, Properties which, const char *value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        return o->setprop(0, which, ep, HXString(), HXString(), false);
    }
    // A scrollbar placed on the card and opened.
    HXScrollbar *make(const char *name, HXRectangle r)
    {
        HXScrollbar *s = new HXScrollbar;
        s->setname(strclone(name));
        s->setid(stack->newid());
        s->setrect(r);
        stack->appendcontrol(s);
        card->newcontrol(s, false);
        recorder->names[s] = name;
        return s;
    }
    void press(HXScrollbar *s, int2 x, int2 y, uint2 button = 1)
    {
        (void)s->mfocus(x, y);
        HXbuttonstate = (uint2)(1 << (button - 1));
        (void)s->mdown(button);
    }
    void release(HXScrollbar *s, uint2 button = 1)
    {
        HXbuttonstate = 0;
        (void)s->mup(button);
    }
};

using Recordcase = Recordrow<hxbuild::Scrollbardesc>;

const Recordcase recordcases[] = {
    {"no values stored: the defaults", [](hxbuild::Scrollbardesc &) {},
     {{P_THUMB_POSITION, "0"}, {P_THUMB_SIZE, "8192"}, {P_END_VALUE, "65535"},
      {P_STYLE, "scrollbar"}}},
    {"values over the default range",
     [](hxbuild::Scrollbardesc &s) {
         s.flags |= 0x4000;
         s.values[0] = 1000;
         s.values[1] = 200;
         s.values[2] = 10;
         s.values[3] = 190;
     },
     {{P_THUMB_POSITION, "1000"}, {P_THUMB_SIZE, "200"}, {P_LINE_INCREMENT, "10"},
      {P_PAGE_INCREMENT, "190"}}},
    {"a custom range scales the stored values",
     [](hxbuild::Scrollbardesc &s) {
         s.flags |= 0x4000 | 0x10000;
         s.values[0] = 32767;
         s.values[1] = 6553;
         s.start = "0";
         s.end = "100";
         s.format[0] = 4;
         s.format[1] = 2;
     },
     {{P_THUMB_POSITION, "50"}, {P_THUMB_SIZE, "10"}, {P_START_VALUE, "0"},
      {P_END_VALUE, "100"}, {P_NUMBER_FORMAT, "0.##"}}},
    {"a range text is kept as it was written",
     [](hxbuild::Scrollbardesc &s) {
         s.flags |= 0x4000 | 0x10000;
         s.start = "1.50";
         s.end = "3.0";
     },
     {{P_START_VALUE, "1.50"}, {P_END_VALUE, "3.0"}}},
    {"a reversed range",
     [](hxbuild::Scrollbardesc &s) {
         s.flags |= 0x4000 | 0x10000;
         s.values[0] = 0;
         s.values[1] = 6553;
         s.start = "100";
         s.end = "0";
     },
     {{P_THUMB_POSITION, "100"}, {P_THUMB_SIZE, "10"}}},
    {"a scale with showValue",
     [](hxbuild::Scrollbardesc &s) { s.flags |= 0x8000 | 0x20000; },
     {{P_STYLE, "scale"}, {P_SHOW_VALUE, "true"}}},
    {"a progress bar", [](hxbuild::Scrollbardesc &s) { s.flags |= 0x40000; },
     {{P_STYLE, "progress"}}},
    {"a vertical one", [](hxbuild::Scrollbardesc &s) {
         s.flags &= ~7u;
         s.width = 16;
         s.height = 128;
     },
     {{P_ORIENTATION, "vertical"}}},
    {"custom properties", [](hxbuild::Scrollbardesc &s) { s.props = {{"kind", "volume"}}; },
     {{P_CUSTOM_KEYS, "kind"}}},
};

class ScrollbarRecords : public Scrollbar, public ::testing::WithParamInterface<Recordcase> {};

TEST_P(ScrollbarRecords, ReadAndWrittenAgainAsTheyWere)
{
    const Recordcase &c = GetParam();
    hxbuild::Scrollbardesc desc;
    desc.id = 9;
    desc.name = "Bar";
    desc.x = 10;
    desc.y = 20;
    c.make(desc);
    std::string record = hxbuild::scrollbar(desc);
    HXScrollbar *s = load(record);
    for (const auto &r : c.reads)
        EXPECT_EQ(get(s, r.first), r.second) << c.what << " " << r.first;
    EXPECT_EQ(hex(save(s)), hex(record)) << c.what;
    // A copy writes the same record but for its id.
    EXPECT_EQ(hex(savecopy(s).substr(5)), hex(record.substr(5))) << c.what;
    delete s;
}

INSTANTIATE_TEST_SUITE_P(Scrollbar, ScrollbarRecords, ::testing::ValuesIn(recordcases));

TEST_F(Scrollbar, TruncatedRecordsFail)
{
    hxbuild::Scrollbardesc desc;
    desc.flags |= 0x4000 | 0x10000;
    desc.start = "5";
    desc.end = "50";
    std::string record = hxbuild::scrollbar(desc).substr(1);
    for (size_t n = 0; n < record.size(); n++) {
        HXScrollbar *s = new HXScrollbar;
        s->setparent(card);
        Reader r(record.substr(0, n));
        EXPECT_NE(s->load(r.stream, "2.4"), IO_NORMAL) << n;
        delete s;
    }
}

// Files of 2.0 and before stored the focus border in the rectangle of a traversable
// scrollbar, and a horizontal one with showValue 4 more on each side.
TEST_F(Scrollbar, OldRecordsLoseTheirFocusBorder)
{
    const struct {
        const char *version;
        uint32_t flags;
        const char *rect;
    } cases[] = {
        {"2.4", 0x2801, "10,20,138,36"},
        {"2.0", 0x2801, "12,22,136,34"},
        {"1.4", 0x0801, "10,20,138,36"},
        {"1.4", 0x2801 | 0x8000 | 0x20000, "16,26,132,30"},
    };
    for (const auto &c : cases) {
        hxbuild::Scrollbardesc desc;
        desc.x = 10;
        desc.y = 20;
        desc.flags = c.flags;
        HXScrollbar *s = load(hxbuild::scrollbar(desc), c.version);
        EXPECT_EQ(get(s, P_RECTANGLE), c.rect) << c.version << " " << c.flags;
        delete s;
    }
}

// Values set by scripts: a position of 50 over 0 to 100 stores 32767 and reads back a
// little below; the stored range drops again when it returns to 0 to 65535.
TEST_F(Scrollbar, ValuesSetByScriptsAreStoredScaled)
{
    HXScrollbar s;
    ASSERT_EQ(set(&s, P_END_VALUE, "100"), ES_NORMAL);
    ASSERT_EQ(set(&s, P_THUMB_SIZE, "0"), ES_NORMAL);
    ASSERT_EQ(set(&s, P_THUMB_POSITION, "50"), ES_NORMAL);
    std::string saved = save(&s);
    hxbuild::Scrollbardesc desc;
    desc.flags = 0x4000 | 0x10000 | 0x2000 | 0x960 | 1;
    desc.values[0] = 32767;
    desc.values[1] = 0;
    desc.values[2] = 0;
    desc.values[3] = 0;
    desc.end = "100";
    desc.width = 128;
    desc.height = 20;
    desc.x = desc.y = -1;
    EXPECT_EQ(hex(saved), hex(hxbuild::scrollbar(desc)));
    HXScrollbar *back = load(saved);
    real8 pos;
    back->getthumb(pos);
    EXPECT_NEAR(pos, 49.999237, 1e-6);
    delete back;
    ASSERT_EQ(set(&s, P_END_VALUE, "65535"), ES_NORMAL);
    EXPECT_EQ(get(&s, P_END_VALUE), "65535");
    EXPECT_EQ(save(&s).size(), saved.size() - 14) << "no range texts or format";
}

// The thumb along the bar, by look and style.
struct Thumbcase {
    const char *what;
    uint2 look;
    HXRectangle rect;
    std::vector<std::pair<Properties, const char *>> props;
    bool proportional;
    HXRectangle thumb;
};

const Thumbcase thumbcases[] = {
    // Inside the border of 2 the bar is 196 by 16; the track after the first arrow is
    // 196 - 2 * 16 + 1 = 165 long.
    {"a horizontal thumb at the start sits after the left arrow", LF_MOTIF,
     {0, 0, 200, 20}, {{P_END_VALUE, "100"}, {P_THUMB_SIZE, "10"}}, true, {18, 2, 16, 16}},
    {"at 90 of 100 it is 148 along", LF_MOTIF, {0, 0, 200, 20},
     {{P_END_VALUE, "100"}, {P_THUMB_SIZE, "10"}, {P_THUMB_POSITION, "90"}}, true,
     {166, 2, 16, 16}},
    {"a short thumb gets the minimum length", LF_MOTIF, {0, 0, 200, 20},
     {{P_END_VALUE, "1000"}, {P_THUMB_SIZE, "1"}}, true, {18, 2, 8, 16}},
    {"fixed thumbs are 17 long on a track 17 shorter", LF_MOTIF, {0, 0, 200, 20},
     {{P_END_VALUE, "100"}, {P_THUMB_SIZE, "10"}, {P_THUMB_POSITION, "45"}}, false,
     {91, 2, 17, 16}},
    {"a Macintosh thumb is as long as the bar is thick", LF_MAC, {0, 0, 16, 200},
     {{P_END_VALUE, "1000"}, {P_THUMB_SIZE, "1"}}, true, {1, 15, 14, 14}},
    {"a bar no longer than three times its thickness has no thumb", LF_MOTIF,
     {0, 0, 60, 20}, {{P_END_VALUE, "100"}, {P_THUMB_SIZE, "10"}}, true, {2, 2, 0, 16}},
    {"a vertical scale thumb is 30 long", LF_MOTIF, {0, 0, 20, 200},
     {{P_STYLE, "scale"}, {P_END_VALUE, "100"}, {P_THUMB_POSITION, "50"}}, true,
     {2, 85, 16, 30}},
    {"a Macintosh horizontal scale moves over a track 7 in and 11 shorter", LF_MAC,
     {0, 0, 200, 24}, {{P_STYLE, "scale"}, {P_END_VALUE, "100"}, {P_THUMB_POSITION, "100"}},
     true, {181, 0, 15, 16}},
    {"a Windows scale thinner than 26 narrows its thumb", LF_WIN95, {0, 0, 200, 20},
     {{P_STYLE, "scale"}, {P_END_VALUE, "100"}}, true, {0, 0, 8, 14}},
    {"an empty range leaves the scale thumb at the start", LF_MOTIF, {0, 0, 20, 200},
     {{P_STYLE, "scale"}, {P_START_VALUE, "7"}, {P_END_VALUE, "7"}}, true,
     {2, 2, 16, 30}},
};

class Thumbs : public Scrollbar, public ::testing::WithParamInterface<Thumbcase> {};

TEST_P(Thumbs, ThumbLiesWhereTheValueSays)
{
    const Thumbcase &c = GetParam();
    HXlook = c.look;
    HXproportionalthumbs = c.proportional;
    HXScrollbar *s = make("S", c.rect);
    for (const auto &p : c.props)
        ASSERT_EQ(set(s, p.first, p.second), ES_NORMAL) << c.what;
    real8 pos;
    s->getthumb(pos);
    HXRectangle t = s->compute_thumb(pos);
    EXPECT_EQ(RecordingDC::str(t), RecordingDC::str(c.thumb)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Scrollbar, Thumbs, ::testing::ValuesIn(thumbcases));

// Presses along a horizontal bar 0..100, thumb 10, line 1, page 10, under Motif: what each
// does to the position and which message says so.
struct Presscase {
    const char *what;
    int2 x;
    uint2 mods;
    const char *position;
    const char *message;
};

const Presscase presscases[] = {
    {"the left arrow steps back a line", 5, 0, "49", "S:scrollbarLineDec(49)"},
    {"the right arrow steps on a line", 195, 0, "51", "S:scrollbarLineInc(51)"},
    {"Shift on the left arrow goes to the start", 5, 1, "0", "S:scrollbarBeginning(0)"},
    {"Shift on the right arrow goes to the end", 195, 1, "90", "S:scrollbarEnd(90)"},
    {"left of the thumb pages back", 40, 0, "41", "S:scrollbarPageDec(41)"},
    {"right of the thumb pages on", 170, 0, "59", "S:scrollbarPageInc(59)"},
};

class Presses : public Scrollbar, public ::testing::WithParamInterface<Presscase> {};

TEST_P(Presses, HitTestPicksTheAction)
{
    const Presscase &c = GetParam();
    HXlook = LF_MOTIF;
    HXScrollbar *s = make("S", {0, 0, 200, 20});
    for (auto p : {std::make_pair(P_END_VALUE, "100"), std::make_pair(P_THUMB_SIZE, "10"),
                   std::make_pair(P_LINE_INCREMENT, "1"), std::make_pair(P_PAGE_INCREMENT, "10"),
                   std::make_pair(P_THUMB_POSITION, "50")})
        ASSERT_EQ(set(s, p.first, p.second), ES_NORMAL);
    openstack();
    recorder->log.clear();
    HXmodifierstate = c.mods;
    press(s, c.x, 10);
    HXmodifierstate = 0;
    EXPECT_EQ(get(s, P_THUMB_POSITION), c.position) << c.what;
    Log moved = recorder->only({"scrollbarLineDec", "scrollbarLineInc", "scrollbarBeginning",
                                "scrollbarEnd", "scrollbarPageDec", "scrollbarPageInc"});
    ASSERT_EQ(moved.size(), 1u) << c.what;
    EXPECT_EQ(moved[0], c.message) << c.what;
    // Not handled, so the drag message follows with the same value.
    Log drags = recorder->only({"scrollbarDrag"});
    ASSERT_EQ(drags.size(), 1u) << c.what;
    EXPECT_EQ(drags[0], std::string("S:scrollbarDrag(") + c.position + ")") << c.what;
    release(s);
    EXPECT_EQ(recorder->only({"mouseUp"}), Log{"S:mouseUp(1)"}) << c.what;
    EXPECT_EQ(HXScrollbar::getmode(), SM_NONE);
}

INSTANTIATE_TEST_SUITE_P(Scrollbar, Presses, ::testing::ValuesIn(presscases));

// Held arrows repeat on the timer, first after the repeat delay, and keep sending their
// message at the end of the range; a page repeat stops once the thumb passed the mouse.
TEST_F(Scrollbar, RepeatsFollowTheTimer)
{
    HXlook = LF_MOTIF;
    HXScrollbar *s = make("S", {0, 0, 200, 20});
    for (auto p : {std::make_pair(P_END_VALUE, "100"), std::make_pair(P_THUMB_SIZE, "10"),
                   std::make_pair(P_LINE_INCREMENT, "1"), std::make_pair(P_PAGE_INCREMENT, "20"),
                   std::make_pair(P_THUMB_POSITION, "89")})
        ASSERT_EQ(set(s, p.first, p.second), ES_NORMAL);
    openstack();
    recorder->log.clear();
    press(s, 195, 10);
    EXPECT_EQ(get(s, P_THUMB_POSITION), "90");
    s->timer(HXinternalstring, nullptr);
    s->timer(HXinternal2string, nullptr);
    EXPECT_EQ(recorder->only({"scrollbarLineInc"}),
              (Log{"S:scrollbarLineInc(90)", "S:scrollbarLineInc(90)", "S:scrollbarLineInc(90)"}));
    release(s);
    // The press is over: a late timer does nothing.
    recorder->log.clear();
    s->timer(HXinternal2string, nullptr);
    EXPECT_TRUE(recorder->only({"scrollbarLineInc"}).empty());

    // Paging toward x 60 from the end stops once the thumb's far edge is left of it.
    recorder->log.clear();
    press(s, 60, 10);
    for (int i = 0; i < 10 && HXScrollbar::getmode() != SM_NONE; i++)
        s->timer(HXinternal2string, nullptr);
    EXPECT_EQ(HXScrollbar::getmode(), SM_NONE);
    EXPECT_EQ(recorder->only({"scrollbarPageDec"}),
              (Log{"S:scrollbarPageDec(71)", "S:scrollbarPageDec(52)", "S:scrollbarPageDec(33)",
                   "S:scrollbarPageDec(14)"}));
    release(s);

    // A release that never came is made up by the next step.
    press(s, 195, 10);
    HXbuttonstate = 0;
    s->timer(HXinternal2string, nullptr);
    EXPECT_FALSE(s->getstate(SS_PRESSED));
}

// Dragging the thumb: the position moves by the range per pixel of the track.
TEST_F(Scrollbar, DraggingMovesByTheTrack)
{
    HXlook = LF_MOTIF;
    HXScrollbar *s = make("S", {0, 0, 200, 20});
    ASSERT_EQ(set(s, P_END_VALUE, "157"), ES_NORMAL);
    ASSERT_EQ(set(s, P_THUMB_SIZE, "0"), ES_NORMAL);
    ASSERT_EQ(set(s, P_THUMB_POSITION, "0"), ES_NORMAL);
    ASSERT_EQ(set(s, P_THUMB_SIZE, "10"), ES_NORMAL);
    openstack();
    recorder->log.clear();
    press(s, 25, 10);
    EXPECT_TRUE(s->getstate(SS_DRAG));
    (void)s->mfocus(35, 10);
    // The track is 200 - 2 * 16 (the bar inside its border) + 1 = 157 long.
    EXPECT_EQ(get(s, P_THUMB_POSITION), "10");
    (void)s->mfocus(1000, 10);
    EXPECT_EQ(get(s, P_THUMB_POSITION), "147");
    release(s);
    EXPECT_FALSE(s->getstate(SS_DRAG));
    EXPECT_EQ(recorder->only({"scrollbarDrag"}),
              (Log{"S:scrollbarDrag(10)", "S:scrollbarDrag(147)"}));
    // The press point decides between the two.
    EXPECT_EQ(recorder->only({"mouseRelease", "mouseUp"}), Log{"S:mouseUp(1)"});
}

// Keys move the thumb and end with "mouseUp"; a scrollbar from 100 down to 0 goes home
// to 100.
TEST_F(Scrollbar, KeysMoveTheThumb)
{
    HXScrollbar *s = make("S", {0, 0, 200, 20});
    ASSERT_EQ(set(s, P_START_VALUE, "100"), ES_NORMAL);
    ASSERT_EQ(set(s, P_END_VALUE, "0"), ES_NORMAL);
    ASSERT_EQ(set(s, P_THUMB_SIZE, "10"), ES_NORMAL);
    ASSERT_EQ(set(s, P_THUMB_POSITION, "50"), ES_NORMAL);
    ASSERT_EQ(set(s, P_LINE_INCREMENT, "1"), ES_NORMAL);
    ASSERT_EQ(set(s, P_PAGE_INCREMENT, "5"), ES_NORMAL);
    openstack();
    const struct {
        uint4 key;
        const char *message;
    } cases[] = {
        {XK_HOME, "S:scrollbarBeginning(100)"}, {XK_DOWN, "S:scrollbarLineInc(99)"},
        {XK_UP, "S:scrollbarLineDec(100)"},     {XK_END, "S:scrollbarEnd(10)"},
        {XK_PAGE_UP, "S:scrollbarPageDec(15)"},
    };
    // The increments go the way of the range.
    ASSERT_EQ(get(s, P_LINE_INCREMENT) + " " + get(s, P_PAGE_INCREMENT), "-1 -5");
    for (const auto &c : cases) {
        recorder->log.clear();
        EXPECT_TRUE(s->kdown("", c.key));
        ASSERT_GE(recorder->log.size(), 2u) << c.message;
        EXPECT_NE(std::find(recorder->log.begin(), recorder->log.end(), c.message),
                  recorder->log.end())
            << c.message;
        EXPECT_EQ(recorder->log.back(), "S:mouseUp(1)");
    }
    EXPECT_FALSE(s->kdown("a", 'a'));
}

// What would divide by zero or overflow: no movement, no ticks, a capped count.
TEST_F(Scrollbar, DegenerateSizesAndRangesAreSafe)
{
    HXlook = LF_MOTIF;
    // A vertical scale with showValue and no width left for its bar.
    HXScrollbar *s = make("S", {0, 0, 0, 100});
    ASSERT_EQ(set(s, P_STYLE, "scale"), ES_NORMAL);
    ASSERT_EQ(set(s, P_SHOW_VALUE, "true"), ES_NORMAL);
    openstack();
    s->compute_barsize();
    EXPECT_EQ(s->compute_bar().width, 0);
    // A drag on a bar too short to move along moves nothing.
    HXScrollbar *tiny = make("T", {0, 0, 20, 30});
    ASSERT_EQ(set(tiny, P_STYLE, "scale"), ES_NORMAL);
    tiny->open();
    press(tiny, 10, 5);
    (void)tiny->mfocus(10, 25);
    EXPECT_EQ(get(tiny, P_THUMB_POSITION), "0");
    release(tiny);
    (void)tiny->mfocus(10, 5);
    press(tiny, 10, 5, 2);
    EXPECT_EQ(get(tiny, P_THUMB_POSITION), "0");
    release(tiny, 2);
    // Tick counts.
    const struct {
        const char *start, *end, *page, *line;
        uint2 ticks;
    } cases[] = {
        {"0", "100", "20", "10", 10}, {"0", "100", "10", "10", 0},
        {"100", "0", "20", "10", 10}, {"0", "100", "10", "20", 0},
        {"0", "1e300", "2", "1", 4096},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(set(s, P_START_VALUE, c.start), ES_NORMAL);
        ASSERT_EQ(set(s, P_END_VALUE, c.end), ES_NORMAL);
        ASSERT_EQ(set(s, P_PAGE_INCREMENT, c.page), ES_NORMAL);
        ASSERT_EQ(set(s, P_LINE_INCREMENT, c.line), ES_NORMAL);
        EXPECT_EQ(s->tickcount(), c.ticks) << c.start << ".." << c.end;
    }
}

// A vertical scrollbar with showValue shares its width with the value text, however wide a
// record or a range text makes that text: the share, about (w - n)^2 / w of a width w for a
// text n wide, leaves a bar many times narrower than its text whole.
TEST_F(Scrollbar, WideValueTextsShareTheBarWithoutOverflow)
{
    HXlook = LF_MOTIF;
    const std::string digits(60000, '7');
    const struct {
        const char *what;
        uint16_t fieldwidth;
        const char *start;
    } cases[] = {
        {"a field width of 65535", 65535, "0"},
        {"a start text of 60000 digits", 1, digits.c_str()},
    };
    for (const auto &c : cases) {
        hxbuild::Scrollbardesc desc;
        desc.flags = 0x2800 | 0x4000 | 0x10000 | 0x8000 | 0x20000;
        desc.width = 16;
        desc.height = 128;
        desc.start = c.start;
        desc.end = "9";
        desc.format[0] = c.fieldwidth;
        HXScrollbar *s = load(hxbuild::scrollbar(desc));
        s->compute_barsize();
        HXRectangle bar = s->compute_bar();
        EXPECT_EQ(bar.width, 16) << c.what;
        EXPECT_EQ(bar.height, 128) << c.what;
        delete s;
    }
}

// A scrollbar whose thumb fills its range is disabled by itself, except under Motif.
TEST_F(Scrollbar, FullThumbDisables)
{
    HXScrollbar *s = make("S", {0, 0, 200, 20});
    ASSERT_EQ(set(s, P_END_VALUE, "100"), ES_NORMAL);
    ASSERT_EQ(set(s, P_THUMB_SIZE, "50"), ES_NORMAL);
    EXPECT_EQ(get(s, P_DISABLED), "false");
    ASSERT_EQ(set(s, P_THUMB_SIZE, "100"), ES_NORMAL);
    EXPECT_EQ(get(s, P_DISABLED), "true");
    ASSERT_EQ(set(s, P_THUMB_SIZE, "50"), ES_NORMAL);
    EXPECT_EQ(get(s, P_DISABLED), "false");
    HXlook = LF_MOTIF;
    ASSERT_EQ(set(s, P_THUMB_SIZE, "100"), ES_NORMAL);
    EXPECT_EQ(get(s, P_DISABLED), "false");
}

// A handler that handles "scrollbarPageInc" stops "scrollbarDrag".
TEST_F(Scrollbar, HandledMessagesSendNoDrag)
{
    HXlook = LF_MOTIF;
    HXScrollbar *s = make("S", {0, 0, 200, 20});
    ASSERT_EQ(set(s, P_END_VALUE, "100"), ES_NORMAL);
    ASSERT_EQ(set(s, P_THUMB_SIZE, "10"), ES_NORMAL);
    setscript(s, "on scrollbarPageInc v\nend scrollbarPageInc");
    openstack();
    recorder->log.clear();
    press(s, 170, 10);
    release(s);
    EXPECT_EQ(recorder->only({"scrollbarPageInc"}).size(), 1u);
    EXPECT_TRUE(recorder->only({"scrollbarDrag"}).empty());
}

class ScrollbarDraw : public Scrollbar {
protected:
    TestScreen *screen = nullptr;
    drawable *target = nullptr;

    void SetUp() override
    {
        Scrollbar::SetUp();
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
        Scrollbar::TearDown();
        delete HXdispatcher;
        HXdispatcher = nullptr;
    }
    void blank(uint2 width, uint2 height)
    {
        target = screen->createpixmap(width, height, 0, false);
        ASSERT_NE(target, nullptr);
        HXPixmap *p = target->pixmap;
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                p->setrgb(x, y, 0xFFFFFF);
        screen->setdest(target, 0);
    }
};

// Each style, each orientation, disabled and with values, in three rows under each look.
TEST_F(ScrollbarDraw, EveryStyleUnderEachLook)
{
    struct Bar {
        HXRectangle rect;
        std::vector<std::pair<Properties, const char *>> props;
    };
    const std::vector<std::pair<Properties, const char *>> half = {
        {P_END_VALUE, "100"}, {P_THUMB_SIZE, "20"}, {P_THUMB_POSITION, "40"}};
    auto with = [&half](std::vector<std::pair<Properties, const char *>> more) {
        // The range first: setting it enables the scrollbar again.
        std::vector<std::pair<Properties, const char *>> all = half;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Bar bars[] = {
        {{10, 10, 160, 16}, with({})},
        {{10, 36, 160, 16}, with({{P_DISABLED, "true"}})},
        {{10, 62, 160, 24}, with({{P_STYLE, "scale"}, {P_PAGE_INCREMENT, "20"},
                                  {P_LINE_INCREMENT, "10"}})},
        {{10, 96, 160, 40}, with({{P_STYLE, "scale"}, {P_SHOW_VALUE, "true"}})},
        {{10, 146, 160, 16}, with({{P_STYLE, "progress"}})},
        {{190, 10, 16, 150}, with({})},
        {{216, 10, 40, 150}, with({{P_STYLE, "scale"}, {P_SHOW_VALUE, "true"}})},
        {{266, 10, 16, 150}, with({{P_STYLE, "progress"}})},
    };
    const struct {
        uint2 look;
        const char *image;
    } looks[] = {
        {LF_MAC, "scrollbars-mac.png"},
        {LF_MOTIF, "scrollbars-motif.png"},
        {LF_WIN95, "scrollbars-win95.png"},
    };
    for (const auto &l : looks) {
        HXlook = l.look;
        std::vector<HXScrollbar *> made;
        for (const Bar &b : bars) {
            HXScrollbar *s = make("S", b.rect);
            for (const auto &p : b.props)
                ASSERT_EQ(set(s, p.first, p.second), ES_NORMAL);
            made.push_back(s);
        }
        openstack();
        blank(300, 172);
        for (HXScrollbar *s : made) {
            screen->setclip(s->getrect());
            s->draw(screen, s->getrect());
            screen->clearclip();
        }
        comparesnapshot(screen, target, l.image);
        screen->freepixmap(target);
        target = nullptr;
        stack->getcurcard()->close();
        stack->close();
        for (HXScrollbar *s : made) {
            card->removecontrol(s, false, false);
            stack->removecontrol(s);
            delete s;
        }
    }
}

// A progress bar from 100 to 200 at 150 is half full; from 7 to 7 it is empty. The fill is
// blocks of two thirds of the height, 2 apart, the last one not cut at the end.
TEST_F(ScrollbarDraw, ProgressFillsByValue)
{
    HXlook = LF_WIN95;
    const struct {
        const char *start, *end, *pos;
        int last;       // the last filled column, -1 for none
    } cases[] = {{"100", "200", "150", 60}, {"7", "7", "7", -1}, {"0", "10", "10", 107}};
    for (const auto &c : cases) {
        HXScrollbar *s = make("P", {0, 0, 108, 18});
        ASSERT_EQ(set(s, P_STYLE, "progress"), ES_NORMAL);
        ASSERT_EQ(set(s, P_SHOW_BORDER, "false"), ES_NORMAL);
        ASSERT_EQ(set(s, P_START_VALUE, c.start), ES_NORMAL);
        ASSERT_EQ(set(s, P_END_VALUE, c.end), ES_NORMAL);
        ASSERT_EQ(set(s, P_THUMB_POSITION, c.pos), ES_NORMAL);
        ASSERT_EQ(set(s, P_HILITE_COLOR, "255,0,0"), ES_NORMAL);
        s->open();
        blank(108, 18);
        screen->setclip(s->getrect());
        s->draw(screen, s->getrect());
        screen->clearclip();
        // The fill runs from 3 (border 2 and 1 more) over the inner 102 pixels, in blocks
        // 8 wide and 10 apart (the inner height is 12); the last one goes on to the edge.
        HXPixmap *p = target->pixmap;
        int last = -1;
        for (int x = 0; x < 108; x++)
            if ((p->getrgb(x, 8) & 0xFFFFFF) == 0xFF0000)
                last = x;
        EXPECT_EQ(last, c.last) << c.start << ".." << c.end;
        s->close();
        screen->freepixmap(target);
        target = nullptr;
    }
}

} // namespace
