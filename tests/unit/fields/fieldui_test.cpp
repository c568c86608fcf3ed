// Fields on a card with real fonts: layout measures, scrolling, drawing (compared with
// reference images), the focus and its messages, the mouse, editing keys, undo and the
// clipboard. Expected numbers are computed from the metrics of the font the field uses.
//
// To make the reference images again on purpose: HX_REGENERATE_SNAPSHOTS=1
// build-test/tests/hx_unit --gtest_filter='FieldUi*Snapshot*', then look at them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <png.h>

#include <gtest/gtest.h>

#include "../objects/modeltest.h"
#include "../screen/screentest.h"
#include "tests/unit/snapshot.h"
#include "controls/HXScrollbar.h"
#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXLine.h"
#include "text/HXParagraph.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXInputState.h"
#include "raster/HXFont.h"
#include "screen/HXEventSource.h"
#include "screen/HXSysClipboard.h"
#include "stacks/HXDispatch.h"

using namespace modeltest;

namespace {

constexpr uint4 KEY_BACKSPACE = 0xFF08;
constexpr uint4 KEY_RETURN = 0xFF0D;
constexpr uint4 KEY_LEFT = 0xFF51;
constexpr uint4 KEY_UP = 0xFF52;
constexpr uint4 KEY_RIGHT = 0xFF53;
constexpr uint4 KEY_DOWN = 0xFF54;
constexpr uint4 KEY_TAB = 0xFF09;

} // namespace

class FieldUiTest : public Model {
protected:
    TestScreen *screen = nullptr;
    drawable *target = nullptr;
    HXFontStruct *font = nullptr;    // the field's font: the engine default

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        screen = new TestScreen(32);
        screen->open();
        HXscreen = screen;
        HXdispatcher = new HXDispatch;
        HXtextarrows = true;
        HXclickfield = HXactivefield = nullptr;
        HXtemplatescrollbar = new HXScrollbar;
        uint2 size = 14;
        font = HXdispatcher->loadfont(HXString("helvetica"), size, 0x55, false);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        if (target != nullptr)
            screen->freepixmap(target);
        HXactivefield = HXclickfield = nullptr;
        HXcaret = HXFieldCaret();
        Model::TearDown();
        delete HXtemplatescrollbar;
        HXtemplatescrollbar = nullptr;
        delete HXdispatcher;
        HXdispatcher = nullptr;
    }
    HXField *field(const char *name, HXRectangle r = { 10, 10, 200, 100 })
    {
        HXField *f = new HXField;
        f->setname(strclone(name));
        f->setid(stack->newid());
        f->setrect(r);
        stack->appendcontrol(f);
        card->newcontrol(f, false);
        recorder->names[f] = name;
        return f;
    }
    HXField *openfield(const char *text, HXRectangle r = { 10, 10, 200, 100 })
    {
        HXField *f = field("f", r);
        openstack();
        f->settext(0, HXString(text), false);
        return f;
    }
    std::string textof(HXField *f)
    {
        HXExecPoint ep;
        EXPECT_TRUE(f->gettext(0, ep));
        return text(ep);
    }
    int w(const char *s) { return HXF_textwidth(font, s, (uint2)strlen(s)); }
    // The line height of the default font without a fixed line height.
    int lineheight() { return HXF_heightfromsize((uint2)font->ascent); }
    // Where character i of the first line starts in the window, and the middle of line n.
    int xof(HXField *f, const char *prefix)
    {
        int2 l, t, r, b;
        f->getmargins(l, t, r, b);
        return f->getfrect().x + l - 2 + w(prefix);
    }
    int yof(HXField *f, int line)
    {
        int2 l, t, r, b;
        f->getmargins(l, t, r, b);
        uint2 h = f->getfixedheight() != 0 ? f->getfixedheight() : (uint2)lineheight();
        return f->getfrect().y + t - 6 + line * h + h / 2;
    }
    void moveto(HXField *f, int x, int y)
    {
        HXmousex = (int2)x;
        HXmousey = (int2)y;
        f->mfocus((int2)x, (int2)y);
    }
    void press(HXField *f, int x, int y, uint2 mods = 0)
    {
        HXmodifierstate = mods;
        moveto(f, x, y);
        HXclicklocx = (int2)x;
        HXclicklocy = (int2)y;
        f->mdown(1);
    }
    void click(HXField *f, int x, int y, uint2 mods = 0)
    {
        press(f, x, y, mods);
        f->mup(1);
        HXmodifierstate = 0;
    }
    void key(HXField *f, const char *s, uint4 k, uint2 mods = 0)
    {
        HXmodifierstate = mods;
        f->kdown(s, k);
        HXmodifierstate = 0;
    }
    void type(HXField *f, const char *s)
    {
        for (const char *p = s; *p != '\0'; p++) {
            char one[2] = { *p, '\0' };
            key(f, one, (uint1)*p);
        }
    }
    // The height the edits kept up to date is the one a full layout finds.
    void checkheight(HXField *f)
    {
        int4 kept = f->getcontentheight();
        f->recompute();
        EXPECT_EQ(kept, f->getcontentheight());
    }
    std::string selected(HXField *f)
    {
        HXExecPoint ep;
        f->selectedchunk(ep);
        return text(ep);
    }
    void focus(HXField *f)
    {
        stack->kfocusset(f);
        ASSERT_TRUE(f->getstate(CS_KFOCUSED));
    }
    // Draws the card into a fresh white pixmap of the card's size and compares it.
    void snapshot(HXField *f, const char *name)
    {
        HXRectangle r = f->getrect();
        uint2 width = (uint2)(r.x + r.width + 10), height = (uint2)(r.y + r.height + 10);
        if (target != nullptr)
            screen->freepixmap(target);
        target = screen->createpixmap(width, height, 0, false);
        ASSERT_NE(target, nullptr);
        HXPixmap *p = target->pixmap;
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                p->setrgb(x, y, 0xFFFFFF);
        screen->setdest(target, 0);
        f->draw(screen, { 0, 0, width, height });
        comparesnapshot(screen, target, name);
    }
};

// Layout.

TEST_F(FieldUiTest, MeasuresOfTheTextArea)
{
    HXField *f = field("f", { 10, 10, 200, 100 });
    // The measures by hand, one setting at a time.
    EXPECT_EQ(f->getfwidth(), 200);
    EXPECT_EQ(f->getfheight(), 96);
    f->setflag(true, F_VSCROLLBAR);
    EXPECT_EQ(f->getfwidth(), 180);
    f->setflag(true, F_HSCROLLBAR);
    EXPECT_EQ(f->getfheight(), 76);
    f->setflag(false, F_VSCROLLBAR | F_HSCROLLBAR);
    f->setflag(true, OF_SHADOW);
    EXPECT_EQ(f->getfwidth(), 200 - 4);
    EXPECT_EQ(f->getmarginwidth(), 16);
    f->setflag(true, F_DONT_WRAP);
    EXPECT_EQ(f->getlayoutindent(), 0);
}

TEST_F(FieldUiTest, FormattedSizesFollowTheFont)
{
    HXField *f = openfield("one two three four five six seven eight nine ten\nsecond");
    // Without a fixed line height each line is as high as the font makes it.
    f->setflag(false, F_FIXED_HEIGHT);
    f->recompute();
    HXParagraph *first = f->getparagraphs();
    int lines = first->linecount() + first->next()->linecount();
    EXPECT_GT(first->linecount(), 1);
    EXPECT_EQ(f->getcontentheight(), lines * lineheight());
    HXRectangle area = f->getfrect();
    int2 l, t, r, b;
    f->getmargins(l, t, r, b);
    EXPECT_EQ(get(f, P_FORMATTED_HEIGHT),
              std::to_string(t + lines * lineheight() + f->getrect().height - area.height + b - 6));
    // The widest line, whatever wrapped.
    f->setflag(true, F_DONT_WRAP);
    f->recompute();
    EXPECT_EQ(f->getcontentwidth(), w("one two three four five six seven eight nine ten"));
    EXPECT_EQ(get(f, P_FORMATTED_WIDTH),
              std::to_string(l + f->getcontentwidth() + f->getrect().width - area.width + r));
    // With a fixed line height every line takes the text height.
    f->setflag(false, F_DONT_WRAP);
    f->setflag(true, F_FIXED_HEIGHT);
    f->recompute();
    uint2 height = HX_heightfromsize(14);
    EXPECT_EQ(f->getfixedheight(), height);
    EXPECT_EQ(f->getcontentheight(), lines * height);
}

TEST_F(FieldUiTest, PageHeightsAndRangeMeasures)
{
    HXField *f = openfield("a\nb\nc\nd\ne\nf\ng\nh", { 10, 10, 200, 60 });
    uint2 h = f->getfixedheight();
    uint2 page = f->getfrect().height;
    int perpage = page / h;
    HXExecPoint ep;
    f->getpageheights(ep);
    std::string expected;
    int left = 8;
    while (left > 0) {
        int n = left < perpage ? left : perpage;
        expected += (expected.empty() ? "" : "\n") + std::to_string(n * h);
        left -= n;
    }
    EXPECT_EQ(text(ep), expected);
    // The formatted top and height of line 3: two lines down, one line high.
    HXExecPoint top, height, rect;
    ASSERT_EQ(f->gettextatts(0, P_FORMATTED_TOP, top, false, 4, 5), ES_NORMAL);
    ASSERT_EQ(f->gettextatts(0, P_FORMATTED_HEIGHT, height, false, 4, 5), ES_NORMAL);
    int2 l, t, r, b;
    f->getmargins(l, t, r, b);
    EXPECT_EQ(text(top), std::to_string(f->getrect().y + t + 2 * h + 1 - 6));
    EXPECT_EQ(text(height), std::to_string(h));
    ASSERT_EQ(f->gettextatts(0, P_FORMATTED_WIDTH, ep, false, 4, 5), ES_NORMAL);
    EXPECT_EQ(text(ep), std::to_string(w("c")));
}

TEST_F(FieldUiTest, TabsInTheFieldFont)
{
    HXField *f = openfield("a\tb");
    f->setflag(true, F_DONT_WRAP);
    f->recompute();
    // No stops of its own: one every eight spaces of the field's font.
    EXPECT_EQ(f->getcontentwidth(), 8 * w(" ") + w("b"));
    HXExecPoint ep;
    ep.setsvalue(HXString("30,70"));
    ASSERT_EQ(f->setprop(0, P_TAB_STOPS, ep, HXString("tabStops"), HXString(), false),
              ES_NORMAL);
    EXPECT_EQ(f->getcontentwidth(), 30 + w("b"));
}

// Scrolling.

TEST_F(FieldUiTest, ScrollOffsetsAreClampedAndReported)
{
    std::string many;
    for (int i = 1; i <= 30; i++)
        many += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    HXField *f = openfield(many.c_str(), { 10, 10, 200, 100 });
    f->setflag(true, F_VSCROLLBAR);
    f->recompute();
    int2 l, t, r, b;
    f->getmargins(l, t, r, b);
    int limit = f->getcontentheight() + t + b - 12 - f->getview().height;
    recorder->log.clear();
    f->vscroll(10000, true);
    EXPECT_EQ(f->getscrolly(), limit);
    EXPECT_EQ(recorder->only({ "scrollbarDrag" }),
              (Log{ "f:scrollbarDrag(" + std::to_string(limit) + ")" }));
    // The same offset again sends nothing.
    f->vscroll(0, true);
    EXPECT_EQ(recorder->only({ "scrollbarDrag" }).size(), 1u);
    f->vscroll(-20000, true);
    EXPECT_EQ(f->getscrolly(), 0);
    // A text that fits never scrolls.
    f->settext(0, HXString("short"), false);
    f->vscroll(50, true);
    EXPECT_EQ(f->getscrolly(), 0);
    f->hscroll(50);
    EXPECT_EQ(f->getscrollx(), 0);
}

TEST_F(FieldUiTest, ScrollbarArrowsAndTrack)
{
    std::string many;
    for (int i = 1; i <= 30; i++)
        many += (i > 1 ? "\n" : "") + std::to_string(i);
    HXField *f = openfield(many.c_str(), { 10, 10, 200, 100 });
    ASSERT_EQ(set(f, P_VSCROLLBAR, "true"), ES_NORMAL);
    f->recompute();
    HXScrollbar *bar = dynamic_cast<HXScrollbar *>(f->getvscrollbar());
    ASSERT_NE(bar, nullptr);
    HXRectangle sb = bar->getrect();
    EXPECT_EQ(RecordingDC::str(sb), RecordingDC::str(f->getsbrect(true)));
    int box = sb.width;
    auto thumb = [bar]() {
        real8 pos;
        bar->getthumb(pos);
        return bar->compute_thumb(pos);
    };
    recorder->names[bar] = "bar";
    recorder->log.clear();
    // The down arrow scrolls one line, the track below the thumb a page less a line.
    click(f, sb.x + box / 2, sb.y + sb.height - box / 2);
    EXPECT_EQ(f->getscrolly(), HX_heightfromsize(14));
    HXRectangle t = thumb();
    click(f, sb.x + box / 2, t.y + t.height + 2);
    EXPECT_EQ(f->getscrolly(), HX_heightfromsize(14) + f->getview().height - HX_heightfromsize(14));
    click(f, sb.x + box / 2, sb.y + box / 2);
    EXPECT_EQ(f->getscrolly(), f->getview().height - HX_heightfromsize(14));
    // The thumb follows the offset.
    real8 pos;
    bar->getthumb(pos);
    EXPECT_EQ(pos, f->getscrolly());
    // The thumb dragged past the track's end scrolls to the end, and back to its start.
    t = thumb();
    int2 l, tm, r, b;
    f->getmargins(l, tm, r, b);
    int limit = f->getcontentheight() + tm + b - 12 - f->getview().height;
    press(f, sb.x + box / 2, t.y + 1);
    EXPECT_TRUE(f->getstate(CS_VSCROLL));
    moveto(f, sb.x + box / 2, sb.y + sb.height + 500);
    EXPECT_EQ(f->getscrolly(), limit);
    moveto(f, sb.x + box / 2, sb.y - 500);
    EXPECT_EQ(f->getscrolly(), 0);
    f->mup(1);
    EXPECT_FALSE(f->getstate(CS_VSCROLL));
    // The field's scrollbar sends nothing itself: the field tells of its scrolling.
    for (const std::string &e : recorder->log)
        EXPECT_NE(e.compare(0, 4, "bar:"), 0) << e;
    EXPECT_FALSE(recorder->only({"scrollbarDrag"}).empty());
}

// A shadow deeper than the field is tall or wide leaves its scrollbars no length, never
// one that wraps past the field.
TEST_F(FieldUiTest, ScrollbarsOfAFieldSmallerThanItsShadow)
{
    HXField *f = openfield("a", { 10, 10, 30, 24 });
    f->setflag(true, F_VSCROLLBAR | F_HSCROLLBAR);
    f->setflag(true, OF_SHADOW);
    for (const char *offset : { "40", "-40" }) {
        ASSERT_EQ(set(f, P_SHADOW_OFFSET, offset), ES_NORMAL);
        for (bool vertical : { true, false }) {
            HXRectangle sb = f->getsbrect(vertical);
            EXPECT_LE(sb.height, f->getrect().height) << offset << vertical;
            EXPECT_LE(sb.width, f->getrect().width) << offset << vertical;
        }
    }
}

// The focus and the mouse.

TEST_F(FieldUiTest, FocusMessages)
{
    HXField *f = openfield("abc");
    HXField *g = field("g", { 10, 150, 200, 100 });
    g->open();
    g->setflag(true, F_LOCK_TEXT);
    recorder->log.clear();
    focus(f);
    EXPECT_EQ(recorder->only({ "openField", "focusIn" }), (Log{ "f:openField" }));
    // Leaving unchanged text sends exitField; changed text closeField.
    stack->kfocusset(g);
    EXPECT_EQ(recorder->only({ "exitField", "closeField", "focusIn" }),
              (Log{ "f:exitField", "g:focusIn" }));
    recorder->log.clear();
    focus(f);
    type(f, "x");
    stack->kfocusset(g);
    EXPECT_EQ(recorder->only({ "exitField", "closeField" }), (Log{ "f:closeField" }));
    recorder->log.clear();
    focus(f);
    stack->kfocusset(g);
    EXPECT_EQ(recorder->only({ "exitField", "closeField" }), (Log{ "f:exitField" }));
    // A locked field says focusOut.
    recorder->log.clear();
    focus(f);
    EXPECT_EQ(recorder->only({ "focusOut" }), (Log{ "g:focusOut" }));
}

TEST_F(FieldUiTest, AutoTabFieldSelectsAllWhenTabbedInto)
{
    HXField *f = openfield("hello");
    f->setflag(true, F_AUTO_TAB);
    focus(f);
    EXPECT_EQ(selected(f), "char 1 to 5 of field 1");
    HXField *g = field("g", { 10, 150, 200, 100 });
    g->open();
    stack->kfocusset(g);
    // Clicking into it puts the insertion point where the click is.
    click(f, xof(f, "he"), yof(f, 0));
    EXPECT_EQ(selected(f), "char 3 to 2 of field 1");
}

TEST_F(FieldUiTest, ClicksSetTheInsertionPointAndSelect)
{
    HXField *f = openfield("hello world\nsecond line");
    recorder->log.clear();
    click(f, xof(f, "hel"), yof(f, 0));
    EXPECT_TRUE(f->getstate(CS_KFOCUSED));
    EXPECT_EQ(selected(f), "char 4 to 3 of field 1");
    // No mouseDown or mouseUp for an unlocked field, selectionChanged on release.
    EXPECT_EQ(recorder->only({ "mouseDown", "mouseUp", "selectionChanged" }),
              (Log{ "f:selectionChanged" }));
    // A drag selects from the press to the release, across lines.
    press(f, xof(f, "hello "), yof(f, 0));
    moveto(f, xof(f, "sec"), yof(f, 1));
    f->mup(1);
    HXExecPoint ep;
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "world\nsec");
    // Shift-click extends the selection.
    click(f, xof(f, "second li"), yof(f, 1), 0x1);
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "world\nsecond li");
    // A double click selects a word.
    press(f, xof(f, "hello wo"), yof(f, 0));
    f->mup(1);
    f->doubledown(1);
    f->doubleup(1);
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "world");
    // The click functions report the clicked place.
    click(f, xof(f, "hello wo"), yof(f, 0));
    f->locchunk(ep, true);
    EXPECT_EQ(text(ep), "char 7 to 11 of field 1");
    f->locline(ep, true);
    EXPECT_EQ(text(ep), "line 1 of field 1");
    f->locchar(ep, true);
    EXPECT_EQ(text(ep), "r");
    // Below the text there is no line.
    HXmousex = (int2)xof(f, "h");
    HXmousey = (int2)yof(f, 4);
    f->locline(ep, false);
    EXPECT_EQ(text(ep), "");
}

TEST_F(FieldUiTest, LockedFieldsSendMouseMessagesAndLinks)
{
    HXField *f = openfield("press here");
    f->setflag(true, F_LOCK_TEXT);
    f->setflag(false, OF_TRAVERSAL_ON);
    recorder->log.clear();
    click(f, xof(f, "pr"), yof(f, 0));
    EXPECT_EQ(recorder->only({ "mouseDown", "mouseUp", "mouseRelease" }),
              (Log{ "f:mouseDown(1)", "f:mouseUp(1)" }));
    recorder->log.clear();
    press(f, xof(f, "pr"), yof(f, 0));
    moveto(f, 500, 500);
    f->mup(1);
    EXPECT_EQ(recorder->only({ "mouseUp", "mouseRelease" }), (Log{ "f:mouseRelease(1)" }));
    // A link in locked text: linkClicked with its link text, then it is visited.
    ASSERT_EQ(f->settextatts(0, P_TEXT_STYLE, HXString("link"), 6, 10), ES_NORMAL);
    ASSERT_EQ(f->settextatts(0, P_LINK_TEXT, HXString("dest"), 6, 10), ES_NORMAL);
    recorder->log.clear();
    click(f, xof(f, "press h"), yof(f, 0));
    EXPECT_EQ(recorder->only({ "mouseDown", "linkClicked" }),
              (Log{ "f:mouseDown(1)", "f:linkClicked(dest)" }));
    HXExecPoint ep;
    ASSERT_EQ(f->gettextatts(0, P_VISITED, ep, false, 6, 10), ES_NORMAL);
    EXPECT_EQ(text(ep), "true");
}

TEST_F(FieldUiTest, ListFieldHilitesLines)
{
    HXField *f = openfield("one\ntwo\nthree\nfour");
    f->setflag(true, F_LIST_BEHAVIOR | F_LOCK_TEXT | F_MULTIPLE_HILITES);
    f->recompute();
    click(f, xof(f, "t"), yof(f, 1));
    EXPECT_EQ(get(f, P_HILITED_LINES), "2");
    // Another click moves the hilite.
    click(f, xof(f, "t"), yof(f, 3));
    EXPECT_EQ(get(f, P_HILITED_LINES), "4");
    // Shift extends it with multipleHilites.
    click(f, xof(f, "t"), yof(f, 1), 0x1);
    EXPECT_EQ(get(f, P_HILITED_LINES), "2,3,4");
    // Command with noncontiguousHilites toggles one line.
    f->setflag(true, F_NONCONTIGUOUS_HILITES);
    click(f, xof(f, "t"), yof(f, 2), 0x2);
    EXPECT_EQ(get(f, P_HILITED_LINES), "2,4");
    // toggleHilites: a click on a hilited line unhilites it.
    f->setflag(false, F_NONCONTIGUOUS_HILITES | F_MULTIPLE_HILITES);
    f->setflag(true, F_TOGGLE_HILITE);
    click(f, xof(f, "t"), yof(f, 1));
    EXPECT_EQ(get(f, P_HILITED_LINES), "4");
    // Arrow keys move the hilite of a locked list.
    f->setflag(false, F_TOGGLE_HILITE);
    click(f, xof(f, "t"), yof(f, 1));
    key(f, "", KEY_DOWN);
    EXPECT_EQ(get(f, P_HILITED_LINES), "3");
    key(f, "", KEY_UP);
    key(f, "", KEY_UP);
    EXPECT_EQ(get(f, P_HILITED_LINES), "1");
    // Typed characters do nothing.
    key(f, "z", 'z');
    EXPECT_EQ(textof(f), "one\ntwo\nthree\nfour");
}

// A locked autoArm list is a menu: the line under the mouse is the one hilited, the last
// one below the text, and nothing changes outside the text area.
TEST_F(FieldUiTest, MenuListHilitesTheLineUnderTheMouse)
{
    HXField *f = openfield("one\ntwo\nthree");
    f->setflag(true, F_LIST_BEHAVIOR | F_LOCK_TEXT | F_AUTO_ARM);
    f->recompute();
    int x = xof(f, "t");
    const struct {
        int y;
        const char *hilited;
    } moves[] = {
        { yof(f, 2), "3" },
        { yof(f, 0), "1" },
        { yof(f, 1), "2" },
        { f->getfrect().y + f->getfrect().height - 2, "3" },
        { f->getfrect().y + f->getfrect().height + 20, "3" },
    };
    for (const auto &m : moves) {
        moveto(f, x, m.y);
        EXPECT_EQ(get(f, P_HILITED_LINES), m.hilited) << "at y " << m.y;
    }
}

// Editing.

TEST_F(FieldUiTest, TypingDeletingAndMoving)
{
    HXField *f = openfield("hello");
    click(f, xof(f, "hello") + 5, yof(f, 0));
    type(f, " you");
    EXPECT_EQ(textof(f), "hello you");
    key(f, "", KEY_BACKSPACE);
    EXPECT_EQ(textof(f), "hello yo");
    key(f, "", KEY_LEFT);
    key(f, "", KEY_LEFT);
    type(f, "X");
    EXPECT_EQ(textof(f), "hello Xyo");
    // Word left and word delete.
    key(f, "", KEY_LEFT, 0x2);
    EXPECT_EQ(selected(f), "char 7 to 6 of field 1");
    key(f, "", KEY_BACKSPACE, 0x2);
    EXPECT_EQ(textof(f), "Xyo");
    // Return splits the line; backspace at a line start joins it again.
    key(f, "", KEY_RIGHT);
    key(f, "\r", KEY_RETURN);
    EXPECT_EQ(textof(f), "X\nyo");
    EXPECT_EQ(selected(f), "char 3 to 2 of field 1");
    // Up from the start of the second line goes to the start of the first, and back.
    key(f, "", KEY_UP);
    EXPECT_EQ(selected(f), "char 1 to 0 of field 1");
    key(f, "", KEY_DOWN);
    EXPECT_EQ(selected(f), "char 3 to 2 of field 1");
    key(f, "", KEY_BACKSPACE);
    EXPECT_EQ(textof(f), "Xyo");
    EXPECT_EQ(selected(f), "char 2 to 1 of field 1");
    // BackSpace at the start of the text does nothing.
    key(f, "", KEY_LEFT);
    key(f, "", KEY_BACKSPACE);
    EXPECT_EQ(textof(f), "Xyo");
    // Shift-arrows select.
    key(f, "", KEY_RIGHT, 0x1);
    key(f, "", KEY_RIGHT, 0x1);
    HXExecPoint ep;
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "Xy");
    type(f, "Z");
    EXPECT_EQ(textof(f), "Zo");
    checkheight(f);
}

// The width of the widest line follows typing and deleting without a layout of the whole
// text at each key: after each step it is what a full layout finds. Line i of the text
// holds i % 40 + 1 letters, so that a thousand lines share the widest width; one line made
// the only widest, then narrowed past the others, passes each way the width is kept.
TEST_F(FieldUiTest, WidestLineFollowsTypingAndDeleting)
{
    std::string many;
    for (int i = 0; i < 40000; i++)
        many += std::string((size_t)(i % 40 + 1), 'm') + "\n";
    many.pop_back();
    HXField *f = openfield(many.c_str());
    f->setflag(true, F_DONT_WRAP);
    f->recompute();
    focus(f);
    auto letters = [this](int n) { return w(std::string((size_t)n, 'm').c_str()); };
    ASSERT_EQ(f->getcontentwidth(), letters(40));
    // The offset of the end of a line, from the text as it now is.
    auto lineend = [this, f](int line) {
        std::string t = textof(f);
        size_t at = 0;
        for (int i = 0; i < line; i++)
            at = t.find('\n', at) + 1;
        return (int4)t.find('\n', at);
    };
    const struct {
        const char *what;
        int line;       // the caret goes to its end first
        int typed;
        int deleted;    // after the typing
        int widest;     // in letters, after
    } steps[] = {
        { "one of many widest narrows", 39, 0, 5, 40 },
        { "a short line becomes the only widest", 20001, 60, 0, 62 },
        { "the only widest narrows", 20001, 0, 10, 52 },
        { "it narrows past the others", 20001, 0, 30, 40 },
        { "as wide as the others, then one wider", 20001, 19, 0, 41 },
        { "as wide again, then narrower", 20001, 0, 2, 40 },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        int4 end = lineend(step.line);
        f->seltext(end, end, true);
        for (int i = 0; i < step.typed; i++)
            type(f, "m");
        for (int i = 0; i < step.deleted; i++)
            key(f, "", KEY_BACKSPACE);
        int4 kept = f->getcontentwidth();
        EXPECT_EQ(kept, letters(step.widest));
        f->recompute();
        EXPECT_EQ(kept, f->getcontentwidth());
    }
    checkheight(f);
}

// A backspace that narrows the only widest line draws the edited lines again, and the
// whole text only where its width shows: text wider than the field, or lines under it.
TEST_F(FieldUiTest, NarrowingTheWidestLineDrawsWhereItShows)
{
    const struct {
        const char *what;
        int letters;        // of the widest line, before a letter is typed at its end
        uint4 flags;
        bool whole;
    } cases[] = {
        { "narrower than the field", 10, F_DONT_WRAP, false },
        { "wider than the field", 40, F_DONT_WRAP, true },
        { "with lines under the text", 10, F_DONT_WRAP | F_SHOW_LINES, true },
        { "wrapped", 10, 0, false },
    };
    HXField *f = openfield("");
    focus(f);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "mm\n" + std::string((size_t)c.letters, 'm') + "\nmmm";
        f->setflag(false, F_DONT_WRAP | F_SHOW_LINES);
        f->setflag(true, c.flags);
        f->settext(0, HXString(text.c_str()), false);
        f->recompute();
        int4 end = 3 + c.letters;
        f->seltext(end, end, true);
        type(f, "m");
        ASSERT_EQ(f->getcontentwidth(), w(std::string((size_t)c.letters + 1, 'm').c_str()));
        HXlockscreen++;
        stack->clearredraw();
        key(f, "", KEY_BACKSPACE);
        HXRectangle drawn = {};
        EXPECT_TRUE(stack->getredraw(drawn));
        stack->clearredraw();
        HXlockscreen--;
        EXPECT_EQ(f->getcontentwidth(), w(std::string((size_t)c.letters, 'm').c_str()));
        HXRectangle r = f->getrect();
        EXPECT_EQ(drawn.height >= r.height, c.whole) << drawn.y << " " << drawn.height;
        EXPECT_EQ(textof(f), text);
    }
}

// A scroll after an edit in the view finds the new top paragraph from the old one; after
// any other change it walks from the first. Either way the caret is drawn where a full
// layout puts it (and the test build checks every top found against a walk).
TEST_F(FieldUiTest, ScrollsAfterEditsFindTheTopParagraph)
{
    std::string many;
    for (int i = 1; i <= 60; i++)
        many += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    HXField *f = openfield(many.c_str(), { 10, 10, 200, 100 });
    ASSERT_EQ(set(f, P_VSCROLLBAR, "true"), ES_NORMAL);
    f->recompute();
    focus(f);
    uint2 h = f->getfixedheight();
    ASSERT_NE(h, 0);
    auto caretat = [f]() {
        HXRectangle r = f->positioncursor(false, false, 0);
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " +
               std::to_string(f->getscrolly());
    };
    auto lineend = [this, f](int line) {
        std::string t = textof(f);
        size_t at = 0;
        for (int i = 1; i < line; i++)
            at = t.find('\n', at) + 1;
        size_t end = t.find('\n', at);
        return (int4)(end == std::string::npos ? t.size() : end);
    };
    const struct {
        const char *what;
        int scrollto;       // lines scrolled from the top first, or -1
        int line;           // the caret goes to its end (its start, negative), or 0
        const char *keys;   // r a Return, b a backspace, other letters typed
    } steps[] = {
        { "returns at the bottom of the view", -1, 6, "xrxrxrxrxrxr" },
        { "backspaces joining the lines again", -1, 0, "bbbbbbbbbbbb" },
        { "typing with the caret above the view", 30, 2, "abr" },
        { "backspaces after a scroll by the bar", 40, 20, "bbbb" },
        { "backspaces joining the top line with those above", 20, -21, "bbbb" },
        { "returns at the end of the text", -1, 60, "rrrrrrrr" },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.line != 0) {
            int4 at = step.line > 0 ? lineend(step.line) : lineend(-step.line - 1) + 1;
            f->seltext(at, at, true);
        }
        if (step.scrollto >= 0)
            f->vscroll(step.scrollto * h - f->getscrolly(), true);
        for (const char *k = step.keys; *k != '\0'; k++) {
            if (*k == 'r')
                key(f, "\r", KEY_RETURN);
            else if (*k == 'b')
                key(f, "", KEY_BACKSPACE);
            else
                type(f, std::string(1, *k).c_str());
        }
        std::string kept = caretat();
        int4 scrolled = f->getscrolly();
        f->recompute();
        EXPECT_EQ(f->getscrolly(), scrolled);
        EXPECT_EQ(caretat(), kept);
    }
    checkheight(f);
}

TEST_F(FieldUiTest, KeyRoutingAndHandlers)
{
    HXField *f = openfield("ab");
    click(f, xof(f, "ab") + 3, yof(f, 0));
    recorder->log.clear();
    key(f, "\r", KEY_RETURN);
    EXPECT_EQ(recorder->only({ "rawKeyDown", "returnInField" }),
              (Log{ "f:rawKeyDown(65293)", "f:returnInField" }));
    // Command with a letter that is no editing key is left to the menus.
    HXmodifierstate = 0x2;
    EXPECT_FALSE(f->kdown("q", 'q'));
    HXmodifierstate = 0;
    // Without textArrows the arrows are not the field's.
    HXtextarrows = false;
    EXPECT_EQ(selected(f), "char 4 to 3 of field 1");
    key(f, "", KEY_LEFT);
    EXPECT_EQ(selected(f), "char 4 to 3 of field 1");
    HXtextarrows = true;
    // With tab stops a tab is typed.
    HXExecPoint ep;
    ep.setsvalue(HXString("40"));
    ASSERT_EQ(f->setprop(0, P_TAB_STOPS, ep, HXString("tabStops"), HXString(), false),
              ES_NORMAL);
    click(f, xof(f, "a"), yof(f, 0));
    key(f, "\t", KEY_TAB);
    EXPECT_EQ(textof(f), "a\tb\n");
}

TEST_F(FieldUiTest, UndoOfTypingAndDeleting)
{
    HXField *f = openfield("abcdef");
    click(f, xof(f, "abc") , yof(f, 0));
    type(f, "XYZ");
    EXPECT_EQ(textof(f), "abcXYZdef");
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "abcdef");
    // A second undo changes no text.
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "abcdef");
    // Typing over a selection: undo takes the typing out and puts the two back,
    // selected; undo again deletes them.
    f->seltext(1, 3, true);
    type(f, "Q");
    EXPECT_EQ(textof(f), "aQdef");
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "abcdef");
    HXExecPoint ep;
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "bc");
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "adef");
    // Deleting a line break: undo inserts it again.
    f->settext(0, HXString("ab\ncd"), false);
    click(f, xof(f, "") + 1, yof(f, 1));
    key(f, "", KEY_BACKSPACE);
    EXPECT_EQ(textof(f), "abcd");
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "ab\ncd");
    checkheight(f);
}

// Undo of typing takes out the typed characters even after the insertion point moved:
// the record keeps where the typing began, not how far back from the caret it went.
TEST_F(FieldUiTest, UndoOfTypingAfterTheCaretMoved)
{
    HXField *f = openfield("0123456789");
    click(f, xof(f, "01234"), yof(f, 0));
    type(f, "ab");
    for (int i = 0; i < 5; i++)
        key(f, "", KEY_LEFT);
    EXPECT_EQ(textof(f), "01234ab56789");
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "0123456789");
    // At the very start of the text, the typed characters still come out and nothing
    // runs below the start.
    f->settext(0, HXString("xyz"), false);
    click(f, xof(f, "xyz") + 3, yof(f, 0));
    type(f, "12");
    key(f, "", KEY_UP, 0x2);
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "xyz");
    // Typing somewhere else after a move starts a new record.
    click(f, xof(f, "x"), yof(f, 0));
    type(f, "A");
    key(f, "", KEY_RIGHT);
    type(f, "B");
    EXPECT_EQ(textof(f), "xAyBz");
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "xAyz");
}

TEST_F(FieldUiTest, AutoTabReturnOnTheLastLineMovesOn)
{
    HXField *f = openfield("one", { 10, 10, 200, 30 });
    HXField *g = field("g", { 10, 150, 200, 100 });
    g->open();
    f->setflag(true, F_AUTO_TAB);
    click(f, xof(f, "one") + 2, yof(f, 0));
    key(f, "\r", KEY_RETURN);
    EXPECT_EQ(textof(f), "one");
    EXPECT_TRUE(g->getstate(CS_KFOCUSED));
}

TEST_F(FieldUiTest, TypeTextSendsKeysForShortStrings)
{
    HXField *f = openfield("");
    focus(f);
    recorder->log.clear();
    f->typetext(strclone("hi"), false);
    EXPECT_EQ(recorder->only({ "keyDown" }), (Log{ "f:keyDown(h)", "f:keyDown(i)" }));
    EXPECT_EQ(textof(f), "hi");
    recorder->log.clear();
    std::string longer(40, 'x');
    f->typetext(strclone(longer.c_str()), false);
    EXPECT_TRUE(recorder->only({ "keyDown" }).empty());
    EXPECT_EQ(textof(f), "hi" + longer);
    // Line feeds make new lines.
    f->typetext(strclone("\nnext"), false);
    EXPECT_EQ(textof(f), "hi" + longer + "\nnext");
}

// Text typed in at a line as long as a line can be goes on in a new line, in the order it
// came: the insertion point stays after it, so that the next text follows, and undo takes
// back the last text, line breaks made for it included. The insertion point once stayed
// before the new line's text, so each text went in before the one typed before it.
TEST_F(FieldUiTest, TypingPastTheLongestLineKeepsItsOrder)
{
    const std::string m(HX_PARAGRAPH_MAX, 'm');
    const std::string full = m, less = m.substr(1), head = m.substr(0, 100);
    const std::string rest = m.substr(100);
    struct Case {
        const char *name;
        std::string text;
        int4 at;                    // the insertion point
        const char *first, *second; // typed in one after the other
        std::string typed;          // the text then
        std::string undone;         // after undo
    };
    const Case cases[] = {
        { "at the end", full, HX_PARAGRAPH_MAX, "XY", "ab", full + "\nXYab", full + "\nXY" },
        { "one short", less, HX_PARAGRAPH_MAX - 1, "XYZ", "ab", less + "X\nYZab",
          less + "X\nYZ" },
        { "inside", full, 100, "XY", "ab", head + "\nXYab" + rest, head + "\nXY" + rest },
        { "lines", full, HX_PARAGRAPH_MAX, "one\ntwo", "!", full + "\none\ntwo!",
          full + "\none\ntwo" },
    };
    HXField *f = openfield("");
    f->setflag(true, F_DONT_WRAP);
    focus(f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f->settext(0, HXString(c.text.c_str()), false);
        f->seltext(c.at, c.at, true);
        f->typetext(strclone(c.first), false);
        f->typetext(strclone(c.second), false);
        EXPECT_TRUE(textof(f) == c.typed);
        int4 si, ei;
        ASSERT_TRUE(f->selectedmark(false, si, ei, false));
        EXPECT_EQ(si, (int4)c.typed.size() - (int4)(c.text.size() - c.at));
        EXPECT_EQ(ei, si);
        checkheight(f);
        HXundos->undo();
        EXPECT_TRUE(textof(f) == c.undone);
        checkheight(f);
    }
}

// A keyDown handler that takes the field off the card closes it and drops its paragraphs:
// the rest of the typing has nowhere to go and is dropped.
TEST_F(FieldUiTest, TypeTextIntoAFieldAHandlerDeleted)
{
    HXField *f = openfield("old");
    card->close();      // opened once, as a window shows it
    ASSERT_EQ(f->getopened(), 1);
    focus(f);
    setscript(card, "on keyDown k\n delete field 1\n pass keyDown\nend keyDown");
    f->typetext(strclone("xy"), false);
    EXPECT_EQ(f->getopened(), 0);
    EXPECT_EQ(textof(f), "old");
    while (HXtodelete != nullptr) {
        HXObject *o = HXtodelete;
        o->remove(HXtodelete);
        delete o;
    }
}

// Selecting text gives the field the focus first; an openField handler that deletes the
// field leaves nothing to select.
TEST_F(FieldUiTest, SelectingTextOfAFieldItsOpenFieldHandlerDeleted)
{
    HXField *f = openfield("some text");
    card->close();      // opened once, as a window shows it
    setscript(card, "on openField\n delete field 1\nend openField");
    f->seltext(0, 4, true);
    EXPECT_EQ(f->getopened(), 0);
    EXPECT_EQ(textof(f), "some text");
    while (HXtodelete != nullptr) {
        HXObject *o = HXtodelete;
        o->remove(HXtodelete);
        delete o;
    }
}

// The clipboard.

TEST_F(FieldUiTest, CopyCutAndPaste)
{
    HXField *f = openfield("ab\ncd\nef");
    focus(f);
    // Copy with nothing selected leaves the clipboard as it was.
    f->copytext();
    EXPECT_TRUE(HXclipboard->isempty());
    // A whole line with its line break, pasted at the start of another line, goes
    // before it.
    f->seltext(0, 3, true);
    key(f, "c", 'c', 0x2);
    EXPECT_FALSE(HXclipboard->isempty());
    f->seltext(6, 6, true);
    key(f, "v", 'v', 0x2);
    EXPECT_EQ(textof(f), "ab\ncd\nab\nef");
    // Cut takes the selection out.
    f->seltext(3, 5, true);
    key(f, "x", 'x', 0x2);
    EXPECT_EQ(textof(f), "ab\n\nab\nef");
    f->seltext(0, 0, true);
    key(f, "v", 'v', 0x2);
    EXPECT_EQ(textof(f), "cdab\n\nab\nef");
    // Styles come along.
    f->settext(0, HXString("plain bold"), false);
    ASSERT_EQ(f->settextatts(0, P_TEXT_STYLE, HXString("bold"), 6, 10), ES_NORMAL);
    f->seltext(6, 10, true);
    f->copytext();
    f->seltext(0, 0, true);
    f->fpaste();
    EXPECT_EQ(textof(f), "boldplain bold");
    HXExecPoint ep;
    ASSERT_EQ(f->gettextatts(0, P_TEXT_STYLE, ep, false, 0, 4), ES_NORMAL);
    EXPECT_EQ(text(ep), "bold");
    // A locked field takes no paste.
    f->setflag(true, F_LOCK_TEXT);
    f->pastetext(static_cast<HXParagraph *>(HXclipboard->getentries()->getring()), nullptr);
    EXPECT_EQ(textof(f), "boldplain bold");
}

// Tabbing into an empty autoTab field selects all of its text, which holds no character:
// copy and cut, by their keys and by shift-delete, leave the text another program put on
// the clipboard, the typing before them to undo, and the field unchanged, so that leaving
// it says exitField.
TEST_F(FieldUiTest, CopyAndCutOfASelectionWithoutText)
{
    HXField *g = field("g", { 10, 150, 200, 100 });
    HXField *f = openfield("");
    f->setflag(true, F_AUTO_TAB);
    HXclipboard->clear();
    ASSERT_TRUE(screen->sysclipboard()->put(HXtextflavour, "KEEPME"));
    focus(g);
    type(g, "ab");
    key(g, "\t", KEY_TAB);
    ASSERT_TRUE(f->getstate(CS_KFOCUSED));
    EXPECT_TRUE(f->hasselection());
    EXPECT_EQ(selected(f), "char 1 to 0 of field 2");
    recorder->log.clear();
    key(f, "c", 'c', 0x2);
    key(f, "x", 'x', 0x2);
    key(f, "", KEY_BACKSPACE, 0x1);
    EXPECT_TRUE(HXclipboard->isempty());
    std::string held;
    EXPECT_TRUE(screen->sysclipboard()->get(HXtextflavour, held));
    EXPECT_EQ(held, "KEEPME");
    EXPECT_EQ(selected(f), "char 1 to 0 of field 2");
    key(f, "\t", KEY_TAB);
    EXPECT_EQ(recorder->only({ "exitField", "closeField" }), (Log{ "f:exitField" }));
    key(g, "z", 'z', 0x2);
    EXPECT_EQ(textof(g), "");
}

// A paste is one step to undo, whether its text comes from the engine's clipboard or
// from another program's, by the paste key or by the clipboard's paste (as the paste
// command and a menu item run it): undo takes the pasted text out and puts back the
// selection it replaced, and leaves the typing before it and a deletion before it as they
// were.
TEST_F(FieldUiTest, UndoOfAPaste)
{
    struct Case {
        const char *name;
        const char *text;
        int4 si, ei;            // the selection the edits start from, or the caret
        int backspaces;         // pressed there first
        const char *typed;      // then typed
        const char *pasted;
        const char *after;      // the text after the paste
        const char *undone;     // and after undo
        const char *selected;   // what undo leaves selected
    };
    const Case cases[] = {
        { "after typing", "hello", 5, 5, 0, " abc", "XYZ", "hello abcXYZ", "hello abc", "" },
        { "after emptying with backspace", "P", 1, 1, 1, "", "ZZZ", "ZZZ", "", "" },
        { "after deleting and typing", "abcd", 4, 4, 1, "x", "Q", "abcxQ", "abcx", "" },
        { "over a selection", "hello", 1, 4, 0, "", "XYZ", "hXYZo", "hello", "ell" },
        { "of lines over a selection", "ab\ncd", 1, 4, 0, "", "1\n2\n3", "a1\n2\n3d",
          "ab\ncd", "b\nc" },
    };
    const struct {
        const char *name;
        bool outside;           // the text on the system's clipboard only
        bool key;               // Command-V, else the clipboard's paste
    } ways[] = {
        { "from the engine by the key", false, true },
        { "from outside by the key", true, true },
        { "from the engine by the paste command", false, false },
        { "from outside by the paste command", true, false },
    };
    HXField *src = field("src", { 10, 150, 200, 100 });
    HXField *f = openfield("");
    for (const auto &way : ways)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            // The clipboard is filled first: filling it drops the undo record.
            src->settext(0, HXString(c.pasted), false);
            src->copytextindex(0, 0, (int4)strlen(c.pasted));
            ASSERT_FALSE(HXclipboard->isempty());
            if (way.outside) {
                HXclipboard->clear();
                ASSERT_TRUE(screen->sysclipboard()->put(HXtextflavour, c.pasted));
            }
            f->settext(0, HXString(c.text), false);
            f->seltext(c.si, c.ei, true);
            for (int i = 0; i < c.backspaces; i++)
                key(f, "", KEY_BACKSPACE);
            type(f, c.typed);
            if (way.key)
                key(f, "v", 'v', 0x2);
            else {
                HXObject *last = nullptr;
                EXPECT_TRUE(HXclipboard->paste(last));
            }
            EXPECT_EQ(textof(f), c.after);
            key(f, "z", 'z', 0x2);
            EXPECT_EQ(textof(f), c.undone);
            HXExecPoint ep;
            f->selectedtext(ep);
            EXPECT_EQ(text(ep), c.selected);
            checkheight(f);
        }
    // Typing after a paste is a step of its own: undo takes out the typing only.
    src->settext(0, HXString("XYZ"), false);
    src->copytextindex(0, 0, 3);
    f->settext(0, HXString("ab"), false);
    f->seltext(2, 2, true);
    key(f, "v", 'v', 0x2);
    type(f, "q");
    EXPECT_EQ(textof(f), "abXYZq");
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "abXYZ");
}

// The clipboard of a display, whose holder is waited for while it is read: what the
// engine does meanwhile is the hook's.
class WaitedClipboard : public HXMemoryClipboard {
public:
    std::function<void()> during;
    bool get(const char *flavour, std::string &data) override
    {
        if (during)
            during();
        return HXMemoryClipboard::get(flavour, data);
    }
};

class WaitedSource : public HXEventSource {
    HXSysClipboard *held;

public:
    explicit WaitedSource(HXSysClipboard *c) : held(c) {}
    real8 timeuntil(real8) override { return -1.0; }
    bool next(HXScreenDC &, real8, HXRawEvent &) override { return false; }
    HXSysClipboard *clipboard() override { return held; }
};

// A selection over lines that a field keeps once the focus has left it (a click on the
// card) is where the clipboard's paste goes, the engine's text or another program's; the
// field that is active once another program's text has been read takes it, and with none
// the text goes nowhere.
TEST_F(FieldUiTest, APasteGoesToTheFieldActiveAfterTheRead)
{
    WaitedClipboard outside;
    screen->setsource(new WaitedSource(&outside));
    HXField *src = field("src", { 10, 250, 200, 40 });
    HXField *g = field("g", { 10, 150, 200, 40 });
    HXField *f = openfield("");
    const struct {
        const char *name;
        bool engine;            // the engine's own copy, else another program's text
        int during;             // while it is read: 0 nothing, 1 no field active, 2 g
        const char *f, *g;      // the texts then
    } cases[] = {
        { "the engine's copy", true, 0, "alOUTtwo", "gee" },
        { "another program's text", false, 0, "alOUTtwo", "gee" },
        { "no field active after the read", false, 1, "alpha one\nbeta two", "gee" },
        { "another field active after the read", false, 2, "alpha one\nbeta two", "gOUTee" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        src->settext(0, HXString("OUT"), false);
        src->copytextindex(0, 0, 3);
        if (!c.engine) {
            HXclipboard->clear();
            ASSERT_TRUE(outside.clear());
            ASSERT_TRUE(outside.put(HXtextflavour, "OUT"));
        }
        g->settext(0, HXString("gee"), false);
        f->settext(0, HXString("alpha one\nbeta two"), false);
        f->seltext(2, 15, true);
        card->kunfocus();
        ASSERT_EQ(HXactivefield, f);
        outside.during = [&c, g]() {
            if (c.during == 1)
                HXactivefield->unselect(true, true);
            else if (c.during == 2)
                g->seltext(1, 1, true);
        };
        HXObject *last = nullptr;
        EXPECT_EQ(HXclipboard->paste(last), c.during != 1);
        outside.during = nullptr;
        EXPECT_EQ(textof(f), c.f);
        EXPECT_EQ(textof(g), c.g);
        card->kunfocus();
        if (HXactivefield != nullptr)
            HXactivefield->unselect(true, true);
    }
    screen->setsource(nullptr);
}

// Where the caret's moving scrolls the text, the scrollbar's thumb moves with it.
TEST_F(FieldUiTest, EditsThatScrollMoveTheThumb)
{
    std::string lines;
    for (int i = 1; i <= 80; i++)
        lines += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    HXField *src = field("src", { 10, 150, 200, 100 });
    HXField *f = openfield("top");
    ASSERT_EQ(set(f, P_VSCROLLBAR, "true"), ES_NORMAL);
    f->recompute();
    HXScrollbar *bar = dynamic_cast<HXScrollbar *>(f->getvscrollbar());
    ASSERT_NE(bar, nullptr);
    auto thumb = [bar]() {
        real8 pos;
        bar->getthumb(pos);
        return pos;
    };
    // A paste of 80 lines at the end: the view goes to the last line.
    src->settext(0, HXString(lines.c_str()), false);
    src->copytextindex(0, 0, (int4)lines.size());
    f->seltext(3, 3, true);
    key(f, "v", 'v', 0x2);
    EXPECT_GT(f->getscrolly(), 70 * lineheight());
    EXPECT_EQ(thumb(), f->getscrolly());
    // Back at the top, new lines typed past the view's bottom.
    f->settext(0, HXString("a\nb\nc"), false);
    f->seltext(5, 5, true);
    ASSERT_EQ(f->getscrolly(), 0);
    for (int i = 0; i < 8; i++)
        key(f, "\r", KEY_RETURN);
    EXPECT_GT(f->getscrolly(), 0);
    EXPECT_EQ(thumb(), f->getscrolly());
    // Undo takes the lines out: the thumb follows the view back up.
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "a\nb\nc");
    EXPECT_EQ(thumb(), f->getscrolly());
}

TEST_F(FieldUiTest, CutToTheEndOfTheLineCollects)
{
    HXField *f = openfield("ab\ncd\nef");
    click(f, xof(f, "") + 1, yof(f, 0));
    for (int i = 0; i < 3; i++)
        key(f, "k", 'k', 0x8);
    EXPECT_EQ(textof(f), "\nef");
    checkheight(f);
    // The clipboard holds the two lines ab and cd.
    HXDLlist *ring = HXclipboard->getentries()->getring();
    std::vector<std::string> lines;
    HXDLlist *p = ring;
    do {
        lines.push_back(static_cast<HXParagraph *>(p)->gettext());
        p = p->next();
    } while (p != ring);
    EXPECT_EQ(lines, (std::vector<std::string>{ "ab", "cd" }));
}

TEST_F(FieldUiTest, CopyAndCutByChunk)
{
    HXField *f = openfield("one two");
    f->copytextindex(card->getid() + 1000, 0, 3);
    EXPECT_TRUE(HXclipboard->isempty());
    f->cuttextindex(0, 0, 4);
    EXPECT_EQ(textof(f), "two");
    EXPECT_FALSE(HXclipboard->isempty());
}

// A cut in a list field takes its first run of hilited lines: their text goes onto the
// clipboard and out of the field, the line breaks between them with it, and undo puts it
// back. Hiliting clears the lines' own selections, so the cut once removed only the line
// breaks between the hilited lines and kept their text.
TEST_F(FieldUiTest, ACutInAListTakesItsHilitedLines)
{
    struct Case {
        const char *hilited;
        const char *left;
        std::vector<std::string> clipboard;
    };
    const Case cases[] = {
        { "2", "aa\n\ncc", { "bb" } },
        { "1,2", "\ncc", { "aa", "bb" } },
        { "3", "aa\nbb\n", { "cc" } },
        { "2,3", "aa\n", { "bb", "cc" } },
        { "1,2,3", "", { "aa", "bb", "cc" } },
    };
    HXField *f = openfield("");
    ASSERT_EQ(set(f, P_LIST_BEHAVIOR, "true"), ES_NORMAL);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hilited);
        f->settext(0, HXString("aa\nbb\ncc"), false);
        ASSERT_EQ(set(f, P_HILITED_LINES, c.hilited), ES_NORMAL);
        f->cuttext();
        EXPECT_EQ(textof(f), c.left);
        checkheight(f);
        std::vector<std::string> lines;
        HXDLlist *ring = HXclipboard->getentries()->getring();
        for (HXDLlist *p = ring;;) {
            lines.push_back(static_cast<HXParagraph *>(p)->gettext());
            p = p->next();
            if (p == ring)
                break;
        }
        EXPECT_EQ(lines, c.clipboard);
        HXundos->undo();
        EXPECT_EQ(textof(f), "aa\nbb\ncc");
        EXPECT_EQ(get(f, P_HILITED_LINES), c.hilited);
    }
}

// A drag across the empty part of a field past its text, below the last line or above the
// first, from a press there or at that end of the text, selects nothing: the field draws
// as after a click where the drag started, with the caret and no hilite, and copy and cut
// leave the text another program put on the clipboard and the field's text as they were.
// A drag from inside the line out past it selects up to the text's end, filled to the
// edge of the text area, and copies that. A drag that first goes the other way, across
// other lines and back, draws and copies as the straight drag to where it ends: the lines
// it went back over keep nothing, nor does the line it started on keep the side it left.
TEST_F(FieldUiTest, DragsPastTheTextSelectOnlyWhatTheyCross)
{
    struct Case {
        const char *name;
        const char *from;       // the press, after this much of its line
        int fromline;
        const char *to;         // the release
        int toline;
        const char *chunk;      // the selection then
        const char *text;
        const char *via = nullptr;  // the drag passes here first
        int vialine = 0;
        const char *content = "hello world\nsecond line";
    };
    const Case cases[] = {
        { "below the last line", "hel", 3, "hello wor", 4, "char 24 to 23 of field 1", "" },
        { "from the last line's end to below it", "second line", 1, "h", 4,
          "char 24 to 23 of field 1", "" },
        { "from the first line's start to above it", "", 0, "hello wor", -2,
          "char 1 to 0 of field 1", "" },
        { "from inside the last line to below it", "second ", 1, "h", 4,
          "char 20 to 23 of field 1", "line" },
        { "from inside the first line to above it", "hello", 0, "sec", -2,
          "char 1 to 5 of field 1", "hello" },
        { "from the last line's end up into the first and back below it", "second line", 1,
          "hel", 4, "char 24 to 23 of field 1", "", "hel", 0 },
        { "from an empty first line down into the last and back above it", "", 0, "sec", -2,
          "char 1 to 0 of field 1", "", "sec", 1, "\nsecond line" },
        { "from an empty last line up into the first and back below it", "", 1, "hel", 4,
          "char 13 to 12 of field 1", "", "hel", 0, "hello world\n" },
        { "from inside the last line up into the first and back below it", "second", 1, "h",
          4, "char 19 to 23 of field 1", " line", "hel", 0 },
        { "from the first line's end down into the last and back above it", "hello world", 0,
          "sec", -2, "char 1 to 11 of field 1", "hello world", "sec", 1 },
    };
    HXField *f = openfield("");
    int width = 0;      // of the last drawing: the focus border widens the field
    auto pixels = [&]() {
        HXRectangle r = f->getrect();
        width = r.x + r.width + 10;
        uint2 height = (uint2)(r.y + r.height + 10);
        if (target != nullptr)
            screen->freepixmap(target);
        target = screen->createpixmap((uint2)width, height, 0, false);
        HXPixmap *p = target->pixmap;
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                p->setrgb(x, y, 0xFFFFFF);
        screen->setdest(target, 0);
        f->draw(screen, { 0, 0, (uint2)width, height });
        std::vector<uint4> all;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                all.push_back(p->getrgb(x, y));
        return all;
    };
    HXColor c = {};
    drawable *pattern = nullptr;
    int2 px = 0, py = 0;
    f->getforecolor(DI_HILITE, false, false, c, pattern, px, py, HXscreen, f);
    const uint4 hilite = (uint4)((c.red >> 8) << 16 | (c.green >> 8) << 8 | c.blue >> 8);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        f->settext(0, HXString(k.content), false);
        std::vector<uint4> straight;    // the straight drag's drawing
        if (k.via != nullptr) {
            click(f, xof(f, k.from), yof(f, k.fromline));
            press(f, xof(f, k.from), yof(f, k.fromline));
            moveto(f, xof(f, k.to), yof(f, k.toline));
            f->mup(1);
            straight = pixels();
        }
        click(f, xof(f, k.from), yof(f, k.fromline));
        ASSERT_TRUE(HXcaret.shown);
        const std::vector<uint4> clicked = pixels();
        press(f, xof(f, k.from), yof(f, k.fromline));
        if (k.via != nullptr)
            moveto(f, xof(f, k.via), yof(f, k.vialine));
        moveto(f, xof(f, k.to), yof(f, k.toline));
        f->mup(1);
        EXPECT_EQ(selected(f), k.chunk);
        HXExecPoint ep;
        f->selectedtext(ep);
        EXPECT_EQ(text(ep), k.text);
        const std::vector<uint4> drawn = pixels();
        HXclipboard->clear();
        ASSERT_TRUE(screen->sysclipboard()->put(HXtextflavour, "KEEPME"));
        std::string held;
        if (*k.text == '\0') {
            EXPECT_FALSE(f->hasselection());
            EXPECT_TRUE(drawn == clicked);
            key(f, "c", 'c', 0x2);
            key(f, "x", 'x', 0x2);
            EXPECT_TRUE(HXclipboard->isempty());
            EXPECT_TRUE(screen->sysclipboard()->get(HXtextflavour, held));
            EXPECT_EQ(held, "KEEPME");
            EXPECT_EQ(textof(f), k.content);
        } else {
            // Filled from the selection out to the edge it was dragged past.
            bool down = k.toline > k.fromline;
            HXRectangle area = f->getfrect();
            int x = down ? area.x + area.width - 1 : area.x;
            EXPECT_EQ(drawn[(size_t)(yof(f, k.fromline) * width + x)], hilite);
            if (k.via != nullptr) {
                EXPECT_TRUE(drawn == straight);
            }
            key(f, "c", 'c', 0x2);
            EXPECT_TRUE(screen->sysclipboard()->get(HXtextflavour, held));
            EXPECT_EQ(held, k.text);
        }
    }
}

// Drawing.

TEST_F(FieldUiTest, SnapshotWrappedStyledText)
{
    HXField *f = openfield("Plain text that wraps onto a second line, then bold and "
                           "italic words\nand a\ttab", { 10, 10, 180, 90 });
    ASSERT_EQ(f->settextatts(0, P_TEXT_STYLE, HXString("bold"), 47, 51), ES_NORMAL);
    ASSERT_EQ(f->settextatts(0, P_TEXT_STYLE, HXString("italic,underline"), 56, 62),
              ES_NORMAL);
    ASSERT_EQ(f->settextatts(0, P_FORE_COLOR, HXString("red"), 0, 5), ES_NORMAL);
    snapshot(f, "field-wrapped.png");
}

TEST_F(FieldUiTest, SnapshotListWithHilites)
{
    HXField *f = openfield("alpha\nbeta\ngamma\ndelta", { 10, 10, 120, 80 });
    f->setflag(true, F_LIST_BEHAVIOR | F_LOCK_TEXT | F_DONT_WRAP);
    f->recompute();
    HXExecPoint ep;
    ep.setsvalue(HXString("2,4"));
    ASSERT_EQ(f->setprop(0, P_HILITED_LINES, ep, HXString("hilitedLines"), HXString(), false),
              ES_NORMAL);
    snapshot(f, "field-list.png");
}

TEST_F(FieldUiTest, SnapshotScrolledFieldWithSelection)
{
    std::string many;
    for (int i = 1; i <= 12; i++)
        many += (i > 1 ? "\n" : "") + std::string("Line number ") + std::to_string(i);
    HXField *f = openfield(many.c_str(), { 10, 10, 160, 80 });
    ASSERT_EQ(set(f, P_VSCROLLBAR, "true"), ES_NORMAL);
    f->recompute();
    f->vscroll(3 * f->getfixedheight(), true);
    f->resetscrollbars(true);
    f->seltext(56, 70, false);
    snapshot(f, "field-scrolled.png");
}

TEST_F(FieldUiTest, CaretShowsOnlyWithTheFocusInEditableText)
{
    HXField *f = openfield("abc");
    click(f, xof(f, "ab"), yof(f, 0));
    EXPECT_TRUE(f->showscaret());
    EXPECT_EQ(HXcaret.field, f);
    HXRectangle r = f->positioncursor(false, false, f->getfocusy());
    EXPECT_EQ(r.x, xof(f, "ab"));
    f->setflag(true, F_LOCK_TEXT);
    EXPECT_FALSE(f->showscaret());
    f->setflag(false, F_LOCK_TEXT);
    f->kunfocus();
    EXPECT_FALSE(f->showscaret());
}

// What the text of a field is drawn in: each string with the foreground it went out in.
namespace {
class TextDC : public RecordingDC {
public:
    std::string fore;
    Log texts;
    Log clips;
    // The screen's standard colours, which the default colour slots come from.
    TextDC()
    {
        getblack() = HXscreen->getblack();
        getwhite() = HXscreen->getwhite();
        getgray() = HXscreen->getgray();
        getbg() = HXscreen->getbg();
    }
    void setforeground(const HXColor &c) override
    {
        fore = std::to_string(c.red >> 8) + "," + std::to_string(c.green >> 8) + ","
               + std::to_string(c.blue >> 8);
    }
    void drawtext(int2, int2, const char *s, uint2 n, HXFontStruct *, Boolean) override
    {
        texts.push_back(std::string(s, n) + " " + fore);
    }
    void setclip(const HXRectangle &r) override
    {
        cliprect = r;
        clips.push_back(str(r));
    }
};
} // namespace

TEST_F(FieldUiTest, TextColoursOfLinksAndSelections)
{
    HXField *f = openfield("link red plain");
    ASSERT_EQ(f->settextatts(0, P_TEXT_STYLE, HXString("link"), 0, 4), ES_NORMAL);
    ASSERT_EQ(f->settextatts(0, P_FORE_COLOR, HXString("255,0,0"), 5, 8), ES_NORMAL);
    const HXLinkatts &links = stack->getlinkatts();
    auto rgb8 = [](const HXLinkcolor &c) {
        return std::to_string(c.red >> 8) + "," + std::to_string(c.green >> 8) + ","
               + std::to_string(c.blue >> 8);
    };
    TextDC plain;
    f->draw(&plain, f->getrect());
    EXPECT_EQ(plain.texts,
              (Log{ "link " + rgb8(links.color), "  0,0,0", "red 255,0,0", " plain 0,0,0" }));
    // A pressed link shows in the hilite colour even when visited.
    f->markvisited(0, 4);
    TextDC visited;
    f->draw(&visited, f->getrect());
    EXPECT_EQ(visited.texts.front(), "link " + rgb8(links.visitedcolor));
    HXhoveredlink.field = f;
    HXhoveredlink.si = 0;
    HXhoveredlink.ei = 4;
    f->sethoveredlink(true);
    TextDC pressed;
    f->draw(&pressed, f->getrect());
    EXPECT_EQ(pressed.texts.front(), "link " + rgb8(links.hilitecolor));
    f->sethoveredlink(false);
    HXhoveredlink = HXFieldLink();
    // The selected part of a coloured run keeps its colour; of a plain run it is drawn in
    // the back colour when the field's fore and hilite colours are the same.
    HXlook = LF_MOTIF;
    f->seltext(6, 12, false);
    TextDC selected;
    f->draw(&selected, f->getrect());
    HXColor back = {};
    drawable *pixmap = nullptr;
    int2 x = 0, y = 0;
    f->getforecolor(DI_BACK, false, false, back, pixmap, x, y, HXscreen, f);
    std::string backrgb = std::to_string(back.red >> 8) + "," + std::to_string(back.green >> 8)
                          + "," + std::to_string(back.blue >> 8);
    EXPECT_EQ(selected.texts, (Log{ "link " + rgb8(links.visitedcolor), "  0,0,0", "r 255,0,0",
                                    "ed 255,0,0", " pla " + backrgb, "in 0,0,0" }));
}

TEST_F(FieldUiTest, ColumnTabsClipEachColumn)
{
    HXField *f = openfield("longer than a column\tnext");
    HXExecPoint ep;
    ep.setsvalue(HXString("40,120"));
    ASSERT_EQ(f->setprop(0, P_TAB_STOPS, ep, HXString("tabStops"), HXString(), false),
              ES_NORMAL);
    f->setflag(true, F_VGRID | F_DONT_WRAP);
    f->recompute();
    TextDC dc;
    f->draw(&dc, f->getrect());
    // The first column is drawn clipped to the width up to its stop.
    int2 l, t, r, b;
    f->getmargins(l, t, r, b);
    int x = f->getfrect().x + l - 2;
    bool clipped = false;
    for (const std::string &c : dc.clips)
        if (c.compare(0, std::to_string(x).size() + 1, std::to_string(x) + ",") == 0
            && std::stoi(c.substr(c.find(',', c.find(',', c.find(',') + 1) + 1) + 1)) > 0)
            clipped = true;
    EXPECT_TRUE(clipped);
    EXPECT_EQ(dc.texts.size(), 2u);
}

TEST_F(FieldUiTest, FoundTextGetsABoxOnOneLineOnly)
{
    HXField *f = openfield("find me here and there", { 10, 10, 120, 100 });
    ASSERT_GT(f->getparagraphs()->linecount(), 1);
    HXLine *first = f->getparagraphs()->getfirstline();
    uint2 li, ll;
    first->getindex(li, ll);
    auto boxes = [&](int4 offset, int2 length) {
        f->setfound(offset, length);
        RecordingDC dc;
        f->draw(&dc, f->getrect());
        f->clearfound();
        return dc.only("rect");
    };
    size_t none = boxes(0, 0).size();
    // "me" on the first line: one more outline, as wide as the text and a line high.
    Log found = boxes(5, 2);
    ASSERT_EQ(found.size(), none + 1);
    int2 l, t, r, b;
    f->getmargins(l, t, r, b);
    int x = f->getfrect().x + l - 2 + w("find ");
    int y = f->getfrect().y + t - 6;
    std::string box = "rect " + std::to_string(x) + "," + std::to_string(y) + ","
                       + std::to_string(w("me")) + "," + std::to_string(f->getfixedheight());
    EXPECT_NE(std::find(found.begin(), found.end(), box), found.end()) << box;
    // A found string that wraps onto the next line gets no box.
    EXPECT_EQ(boxes(ll - 2, 4).size(), none);
}

TEST_F(FieldUiTest, CaretBlinksWhileFocused)
{
    HXField *f = openfield("abc");
    click(f, xof(f, "a"), yof(f, 0));
    ASSERT_TRUE(HXcaret.shown);
    f->timer(HXinternalstring, nullptr);
    EXPECT_FALSE(HXcaret.shown);
    f->timer(HXinternalstring, nullptr);
    EXPECT_TRUE(HXcaret.shown);
    // Without the focus the timer lapses and shows nothing.
    HXField *g = field("g", { 10, 150, 200, 100 });
    g->open();
    stack->kfocusset(g);
    HXcaret.shown = false;
    HXcaret.field = f;
    f->timer(HXinternalstring, nullptr);
    EXPECT_FALSE(HXcaret.shown);
}

TEST_F(FieldUiTest, DraggingSelectedTextMovesIt)
{
    HXField *f = openfield("one two three");
    press(f, xof(f, "one t"), yof(f, 0));
    f->mup(1);
    f->doubledown(1);
    f->doubleup(1);
    HXExecPoint ep;
    f->selectedtext(ep);
    ASSERT_EQ(text(ep), "two");
    // A press inside the selection drags it; the release drops it where the mouse is.
    press(f, xof(f, "one t") + 1, yof(f, 0));
    EXPECT_TRUE(f->getstate(FS_DRAGGING_TEXT));
    moveto(f, xof(f, "one two three") + 1, yof(f, 0));
    f->mup(1);
    EXPECT_EQ(textof(f), "one  threetwo");
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "two");
    // Dropped inside itself it only places the insertion point.
    press(f, xof(f, "one  threet") + 1, yof(f, 0));
    moveto(f, xof(f, "one  threetw") + 1, yof(f, 0));
    f->mup(1);
    EXPECT_EQ(textof(f), "one  threetwo");
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "");
}

// A moved selection takes exactly its own characters away: one that ends with a line break
// ends there, one that holds a whole last line takes that line's break with it.
TEST_F(FieldUiTest, DraggingLinesMovesOnlyTheSelectedText)
{
    struct Case {
        int si, ei;
        const char *selected, *after;
    } cases[] = {
        { 0, 4, "abc\n", "defabc\n\nxy" },
        { 0, 7, "abc\ndef", "xyabc\ndef\n" },
    };
    HXField *f = openfield("");
    for (const Case &c : cases) {
        f->settext(0, HXString("abc\ndef\nxy"), false);
        f->seltext(c.si, c.ei, true);
        HXExecPoint ep;
        f->selectedtext(ep);
        ASSERT_EQ(text(ep), c.selected);
        press(f, xof(f, "a"), yof(f, 0));
        ASSERT_TRUE(f->getstate(FS_DRAGGING_TEXT));
        moveto(f, xof(f, c.si == 0 && c.ei == 4 ? "def" : "xy") + 1, yof(f, c.ei == 4 ? 1 : 2));
        f->mup(1);
        EXPECT_EQ(textof(f), c.after) << c.selected;
        checkheight(f);
    }
}

TEST_F(FieldUiTest, ScrollAndCentreKeys)
{
    std::string many;
    for (int i = 1; i <= 40; i++)
        many += (i > 1 ? "\n" : "") + std::to_string(i);
    HXField *f = openfield(many.c_str(), { 10, 10, 200, 100 });
    focus(f);
    HXRectangle area = f->getfrect();
    key(f, "", 0xFF1C);
    EXPECT_EQ(f->getscrolly(), area.height * 15 / 100);
    key(f, "", 0xFF1D);
    EXPECT_EQ(f->getscrolly(), 0);
    // Down to line 20 and centre it: its top is half the area's height below the view's.
    for (int i = 0; i < 19; i++)
        key(f, "", KEY_DOWN);
    HXExecPoint ep;
    f->selectedline(ep);
    EXPECT_EQ(text(ep), "line 20 of field 1");
    key(f, "l", 'l', 0x8);
    HXRectangle caret = f->positioncursor(false, false, f->getfocusy());
    EXPECT_NEAR(caret.y - f->getrect().y, area.height / 2, 2);
}

TEST_F(FieldUiTest, DeletingASelectionOverSeveralLines)
{
    HXField *f = openfield("ab\ncd\nef\ngh");
    focus(f);
    f->seltext(1, 7, true);
    HXExecPoint ep;
    f->selectedtext(ep);
    ASSERT_EQ(text(ep), "b\ncd\ne");
    type(f, "X");
    EXPECT_EQ(textof(f), "aXf\ngh");
    EXPECT_EQ(selected(f), "char 3 to 2 of field 1");
    key(f, "z", 'z', 0x2);
    EXPECT_EQ(textof(f), "ab\ncd\nef\ngh");
    f->selectedtext(ep);
    EXPECT_EQ(text(ep), "b\ncd\ne");
    // BackSpace over a selection that ends with a line break.
    f->seltext(3, 6, true);
    key(f, "", KEY_BACKSPACE);
    EXPECT_EQ(textof(f), "ab\nef\ngh");
    EXPECT_EQ(f->getcontentheight(), 3 * f->getfixedheight());
    checkheight(f);
}

// Joining two lines whose text together passes the longest a paragraph holds keeps the
// rest as a line of its own: the text's height counts it and no character is lost.
TEST_F(FieldUiTest, JoiningPastTheLongestParagraphKeepsTheRest)
{
    std::string head(HX_PARAGRAPH_MAX - 10, 'a'), middle(20, 'x'), tail(30, 'b');
    std::string all = head + "\n" + middle + "\n" + tail;
    int4 second = (int4)head.size() + 1;
    const struct {
        const char *name;
        int4 si, ei;       // the selection BackSpace deletes
        size_t xs, bs;     // the x's and b's left
    } joins[] = {
        { "line break", second, second, middle.size(), tail.size() },
        { "selection over three lines", second - 1, second + (int4)middle.size() + 3, 0,
          tail.size() - 2 },
    };
    for (const auto &j : joins) {
        SCOPED_TRACE(j.name);
        HXField *f = openfield(all.c_str());
        f->setflag(true, F_DONT_WRAP);
        f->recompute();
        focus(f);
        f->seltext(j.si, j.ei, true);
        key(f, "", KEY_BACKSPACE);
        std::string joined = textof(f);
        EXPECT_EQ((size_t)std::count(joined.begin(), joined.end(), 'x'), j.xs);
        EXPECT_EQ((size_t)std::count(joined.begin(), joined.end(), 'b'), j.bs);
        checkheight(f);
    }
}

TEST_F(FieldUiTest, TypingThatWrapsGrowsTheText)
{
    HXField *f = openfield("", { 10, 10, 100, 100 });
    focus(f);
    int before = f->getcontentheight();
    type(f, "words that wrap onto more lines");
    EXPECT_GT(f->getparagraphs()->linecount(), 1);
    EXPECT_EQ(f->getcontentheight(), before * f->getparagraphs()->linecount());
    checkheight(f);
    for (int i = 0; i < 20; i++)
        key(f, "", KEY_BACKSPACE);
    checkheight(f);
    EXPECT_EQ(f->getcontentheight(), before);
}

TEST_F(FieldUiTest, FormattedTextLocationsAndTab)
{
    HXField *f = openfield("aaa bbb ccc ddd eee fff ggg hhh iii jjj", { 10, 10, 100, 100 });
    HXParagraph *pg = f->getparagraphs();
    ASSERT_GT(pg->linecount(), 1);
    // Formatted text breaks where the display lines break.
    HXExecPoint ep;
    f->getformattedtext(ep);
    char *expected = pg->getformattedtext();
    EXPECT_EQ(text(ep), expected);
    EXPECT_NE(text(ep).find('\n'), std::string::npos);
    delete[] expected;
    // selectedLoc: where the insertion point is, in the card's coordinates.
    focus(f);
    f->seltext(4, 4, true);
    f->selectedloc(ep);
    int2 l, t, r, b;
    f->getmargins(l, t, r, b);
    EXPECT_EQ(text(ep), std::to_string(f->getrect().x + w("aaa ") + l) + ","
                            + std::to_string(f->getrect().y + t + 1 - 4));
    // foundLoc: of the found text, empty without.
    f->foundloc(ep);
    EXPECT_EQ(text(ep), "");
    f->setfound(0, 3);
    f->foundloc(ep);
    EXPECT_EQ(text(ep), std::to_string(f->getrect().x + l) + ","
                            + std::to_string(f->getrect().y + t + 1 - 4));
    // Tab in a field without tab stops moves the focus to the next field.
    HXField *g = field("g", { 10, 150, 200, 100 });
    g->open();
    key(f, "\t", KEY_TAB);
    EXPECT_TRUE(g->getstate(CS_KFOCUSED));
    EXPECT_FALSE(f->getstate(CS_KFOCUSED));
}

TEST_F(FieldUiTest, FormattedMeasuresOfRangesOverLines)
{
    HXField *f = openfield("short\na much longer line\nmid");
    auto measure = [&](Properties which, int4 si, int4 ei) {
        HXExecPoint ep;
        EXPECT_EQ(f->gettextatts(0, which, ep, false, si, ei), ES_NORMAL);
        return text(ep);
    };
    int2 l, t, r, b;
    f->getmargins(l, t, r, b);
    uint2 h = f->getfixedheight();
    // From inside the first line to inside the third: as wide as the widest line crossed,
    // from the left of the text; three lines high.
    EXPECT_EQ(measure(P_FORMATTED_WIDTH, 2, 27), std::to_string(w("a much longer line")));
    EXPECT_EQ(measure(P_FORMATTED_LEFT, 2, 27), std::to_string(f->getrect().x + l));
    EXPECT_EQ(measure(P_FORMATTED_HEIGHT, 2, 27), std::to_string(3 * h));
    // Within one line: from the start of the range to its end.
    EXPECT_EQ(measure(P_FORMATTED_LEFT, 8, 12), std::to_string(f->getrect().x + l + w("a ")));
    EXPECT_EQ(measure(P_FORMATTED_WIDTH, 8, 12), std::to_string(w("much")));
    int top = f->getrect().y + t + h + 1 - 6;
    EXPECT_EQ(measure(P_FORMATTED_RECT, 8, 12),
              std::to_string(f->getrect().x + l + w("a ")) + "," + std::to_string(top) + ","
                  + std::to_string(f->getrect().x + l + w("a much")) + ","
                  + std::to_string(top + h));
}

TEST_F(FieldUiTest, CentringAnOffsetScrollsItsLineToTheMiddle)
{
    std::string many;
    for (int i = 1; i <= 40; i++)
        many += (i > 1 ? "\n" : "") + std::to_string(100 + i);
    HXField *f = openfield(many.c_str(), { 10, 10, 200, 100 });
    uint2 h = f->getfixedheight();
    int2 l, t, r, b;
    f->getmargins(l, t, r, b);
    // Line 21 starts at offset 80; its top lands half the field's height down.
    for (int from : { 0, 1 }) {
        if (from == 1)
            f->vscroll(15 * h, true);
        f->centercursor(80);
        EXPECT_EQ(f->getscrolly(), 20 * h - 50) << from;
        EXPECT_EQ(f->getfocusy(), t + 50) << from;
        EXPECT_EQ(f->getfocusparagraph()->getfocusindex(), 0);
    }
}

// Reading htmlText, of the whole text or of a chunk, only reads: the display lines, the
// measures and the pixels stay as they were, and selecting and drawing the wrapped lines
// afterwards reads no run that the reading merged away.
TEST_F(FieldUiTest, ReadingHtmlTextLeavesTheLayout)
{
    std::string words;
    for (int i = 0; i < 12; i++)
        words += "wrapping words in a narrow field ";
    words += "\nsecond paragraph that wraps as well, once or twice over";
    HXField *f = openfield(words.c_str(), { 10, 10, 200, 290 });
    ASSERT_EQ(f->settextatts(0, P_TEXT_STYLE, HXString("bold"), 9, 14), ES_NORMAL);
    ASSERT_EQ(f->settextatts(0, P_TEXT_STYLE, HXString("underline"), 100, 140), ES_NORMAL);
    f->recompute();
    int4 length = (int4)words.find('\n');
    auto measure = [&](Properties which, int4 si, int4 ei) {
        HXExecPoint ep;
        EXPECT_EQ(f->gettextatts(0, which, ep, false, si, ei), ES_NORMAL);
        return text(ep);
    };
    auto pixels = [&]() {
        HXRectangle r = f->getrect();
        uint2 width = (uint2)(r.x + r.width + 10), height = (uint2)(r.y + r.height + 10);
        if (target != nullptr)
            screen->freepixmap(target);
        target = screen->createpixmap(width, height, 0, false);
        HXPixmap *p = target->pixmap;
        std::vector<uint4> all;
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                p->setrgb(x, y, 0xFFFFFF);
        screen->setdest(target, 0);
        f->draw(screen, { 0, 0, width, height });
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                all.push_back(p->getrgb(x, y));
        return all;
    };
    auto layout = [&]() {
        HXExecPoint ep;
        f->getformattedtext(ep);
        std::string s = text(ep) + "|" + measure(P_FORMATTED_HEIGHT, 0, length) + "|"
            + measure(P_FORMATTED_WIDTH, 0, length) + "|" + std::to_string(f->getcontentheight());
        for (HXParagraph *pg : HXDL_ring(f->getparagraphs()))
            s += "|" + std::to_string(pg->linecount());
        return s;
    };
    HXParagraph *first = f->getparagraphs();
    ASSERT_GT(first->linecount(), 8);
    focus(f);
    f->seltext(0, 0, true);
    const std::string kept = layout();
    const std::vector<uint4> drawn = pixels();
    // The whole text, then chunks that start and end inside runs and lines.
    const struct { int4 si, ei; } reads[] = { { -1, -1 }, { 5, 60 }, { 120, length + 20 },
                                              { length + 3, length + 9 } };
    for (const auto &r : reads) {
        HXExecPoint ep;
        if (r.si < 0)
            EXPECT_TRUE(f->gethtml(0, ep));
        else
            EXPECT_EQ(f->gettextatts(0, P_HTML_TEXT, ep, false, r.si, r.ei), ES_NORMAL);
        EXPECT_NE(text(ep), "");
        EXPECT_EQ(f->getparagraphs(), first) << r.si;
        EXPECT_EQ(layout(), kept) << r.si;
        EXPECT_EQ(pixels(), drawn) << r.si;
        // Selecting the wrapped line draws its lines again.
        f->seltext(0, length, true);
        (void)pixels();
        f->seltext(0, 0, true);
        EXPECT_EQ(layout(), kept) << r.si;
    }
}


// Past the paragraphs that an open lays out as it walks: the reading leaves the lines of the
// later ones as well, and the selection drawn afterwards finds them whole.
TEST_F(FieldUiTest, ReadingHtmlTextOfABigFieldLeavesItsLines)
{
    const int count = 20000;
    const std::string one = "words in a narrow field that wrap once and twice over";
    std::string all;
    for (int i = 0; i < count; i++)
        all += one + (i + 1 < count ? "\n" : "");
    HXField *f = openfield(all.c_str(), { 10, 10, 200, 290 });
    HXParagraph *last = f->getparagraphs()->prev();
    ASSERT_GT(last->linecount(), 1);
    auto lines = [&]() {
        std::vector<int> n;
        for (HXParagraph *pg : { f->getparagraphs(), f->getparagraphs()->next(), last })
            n.push_back(pg->linecount());
        n.push_back(f->getcontentheight());
        return n;
    };
    const std::vector<int> kept = lines();
    HXExecPoint ep;
    EXPECT_TRUE(f->gethtml(0, ep));
    EXPECT_EQ(lines(), kept);
    focus(f);
    int4 lastline = (int4)((one.size() + 1) * (count - 1));
    for (int4 at : { 0, lastline }) {
        f->seltext(at, at + (int4)one.size(), true);
        HXRectangle r = f->getrect();
        if (target == nullptr)
            target = screen->createpixmap((uint2)(r.x + r.width + 10),
                                          (uint2)(r.y + r.height + 10), 0, false);
        screen->setdest(target, 0);
        f->draw(screen, { 0, 0, (uint2)(r.x + r.width + 10), (uint2)(r.y + r.height + 10) });
    }
    EXPECT_EQ(lines(), kept);
}

