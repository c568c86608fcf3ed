// The base events of every object: key messages and their default actions, menus, and the
// border drawing that controls share.
#include "modeltest.h"

#include "script/HXStatement.h"

using namespace modeltest;

namespace {

// Sends keys, menu calls and drawing calls straight to a card or button and compares what was
// recorded with the exact text expected. Key codes and their text are passed to kdown and kup,
// while kdown finds the modifiers in the global HXmodifierstate. Message logs are compared whole,
// so a surplus message fails a test just as a missing one does. The emacs setting is global too
// and is switched off before and after a test, so that one test's choice cannot change the key
// messages of the next.
class Events : public Model {
protected:
    void SetUp() override
    {
        Model::SetUp();
        HXemacskeybindings = false;
        card->open();
    }
    void TearDown() override
    {
        HXemacskeybindings = false;
        Model::TearDown();
    }
};

// One key event and the complete list of messages it must cause, in order. The codes are X11
// keysyms, which the raw messages show in decimal: 0xFF0D becomes 65293.
struct KeyCase {
    uint4 key;
    const char *text;
    uint2 mods;
    Log expected;
};

// Function keys are numbered from this code: XK_F1 itself gives functionKey(1), XK_F1 + 1 gives
// functionKey(2).
const uint4 XK_F1 = 0xFFBE;

} // namespace

TEST_F(Events, KeysBecomeMessages)
{
    // With control held, the text of Q is the control character \x11, yet the message says q, so
    // the name comes from the key code. A key with no character, such as 0xFFBE + 40, is named by
    // its number, 65510.
    const KeyCase cases[] = {
        {'a', "a", 0, {"card:rawKeyDown(97)", "card:keyDown(a)"}},
        {0xFF0D, "\r", 0, {"card:rawKeyDown(65293)", "card:returnKey"}},
        {0xFF8D, "\r", 0, {"card:rawKeyDown(65421)", "card:enterKey"}},
        {0xFF1B, "", 0, {"card:rawKeyDown(65307)", "card:escapeKey"}},
        {0xFFFF, "", 0, {"card:rawKeyDown(65535)", "card:deleteKey"}},
        {0xFFFF, "", MS_SHIFT, {"card:rawKeyDown(65535)", "card:cutKey"}},
        {0xFF08, "", 0, {"card:rawKeyDown(65288)", "card:backspaceKey"}},
        {0xFF08, "", MS_OPTION, {"card:rawKeyDown(65288)", "card:undoKey"}},
        {0xFF63, "", MS_COMMAND, {"card:rawKeyDown(65379)", "card:copyKey"}},
        {0xFF63, "", MS_SHIFT, {"card:rawKeyDown(65379)", "card:pasteKey"}},
        {0xFF63, "", 0, {"card:rawKeyDown(65379)"}},
        {0xFF51, "", 0, {"card:rawKeyDown(65361)", "card:arrowKey(left)"}},
        {0xFF54, "", 0, {"card:rawKeyDown(65364)", "card:arrowKey(down)"}},
        {0xFF6A, "\x05", 0, {"card:rawKeyDown(65386)", "card:help"}},
        // Function keys: F1 unhandled asks for help, the others send nothing more.
        {XK_F1, "", 0, {"card:rawKeyDown(65470)", "card:functionKey(1)", "card:help()"}},
        {XK_F1 + 1, "", 0, {"card:rawKeyDown(65471)", "card:functionKey(2)"}},
        // Modifiers: one message with the character; command-C also asks to copy.
        {'c', "c", MS_COMMAND, {"card:rawKeyDown(99)", "card:commandKeyDown(c)", "card:copyKey"}},
        {'x', "x", MS_OPTION, {"card:rawKeyDown(120)", "card:optionKeyDown(x)"}},
        {'q', "\x11", MS_CONTROL, {"card:rawKeyDown(113)", "card:controlKeyDown(q)"}},
        {0xFFBE + 40, "", MS_COMMAND, {"card:rawKeyDown(65510)", "card:commandKeyDown(65510)"}},
        // A key without text sends only "rawKeyDown".
        {0xFFE5, "", 0, {"card:rawKeyDown(65509)"}},
        // Accented letters are ordinary characters.
        {0x8E, "\x8E", 0, {"card:rawKeyDown(142)", "card:keyDown(\x8E)"}},
    };
    for (const KeyCase &c : cases) {
        recorder->log.clear();
        HXmodifierstate = c.mods;
        card->kdown(c.text, c.key);
        EXPECT_EQ(recorder->log, c.expected) << c.key;
    }
    // The fixture does not reset the modifiers, so a value left here would reach later tests.
    HXmodifierstate = 0;
}

TEST_F(Events, EmacsBindingsKeepCommandKeysPlain)
{
    HXemacskeybindings = true;
    HXmodifierstate = MS_COMMAND;
    card->kdown("c", 'c');
    HXmodifierstate = 0;
    // Without the emacs bindings the same key also sends copyKey, as in the table above. The log
    // was not cleared, so opening the card in SetUp must leave nothing in it.
    EXPECT_EQ(recorder->log, (Log{"card:rawKeyDown(99)", "card:commandKeyDown(c)"}));
}

TEST_F(Events, AHandledRawKeyDownEndsTheKey)
{
    setscript(card, "on rawKeyDown\nend rawKeyDown\n");
    // The return value tells the caller that the key was used. Without the handler, keyDown(a)
    // would follow.
    EXPECT_TRUE(card->kdown("a", 'a'));
    EXPECT_EQ(recorder->log, (Log{"card:rawKeyDown(97)"}));
}

TEST_F(Events, KeyReleases)
{
    // Return and Delete do have text, but only control characters, and those get no keyUp.
    const KeyCase cases[] = {
        {'a', "a", 0, {"card:rawKeyUp(97)", "card:keyUp(a)"}},
        {0xFF0D, "\r", 0, {"card:rawKeyUp(65293)"}},
        {0xFFFF, "\x7F", 0, {"card:rawKeyUp(65535)"}},
        {0xFFE5, "", 0, {"card:rawKeyUp(65509)"}},
        // Accented keys get their "keyUp" too.
        {0x8E, "\x8E", 0, {"card:rawKeyUp(142)", "card:keyUp(\x8E)"}},
    };
    for (const KeyCase &c : cases) {
        recorder->log.clear();
        card->kup(c.text, c.key);
        EXPECT_EQ(recorder->log, c.expected) << c.key;
    }
}

TEST_F(Events, OneMenuAtATime)
{
    Stack menu1, menu2;
    Button *b = button(card, "B", 0, 0);
    Button *c = button(card, "C", 0, 0);
    EXPECT_TRUE(b->attachmenu(&menu1));
    EXPECT_TRUE(b->getstate(CS_MENU_ATTACHED));
    EXPECT_FALSE(c->attachmenu(&menu2));
    EXPECT_FALSE(c->getstate(CS_MENU_ATTACHED));
    // Escape closes the menu without choosing.
    EXPECT_TRUE(b->kdown("", 0xFF1B));
    EXPECT_FALSE(b->getstate(CS_MENU_ATTACHED));
    // The attached menu is one for all objects, which is why B's menu kept C from opening its own.
    EXPECT_EQ(HXObject::getattachedmenu(), nullptr);
    EXPECT_TRUE(c->attachmenu(&menu2));
    // The menus are local stacks, so the last one is detached before it is destroyed.
    c->closemenu(false, true);
}

TEST_F(Events, HelpGoesBackToTheToolBefore)
{
    HXoldtool = T_POINTER;
    HXcurtool = T_HELP;
    card->help();
    EXPECT_EQ(recorder->log, (Log{"card:help"}));
    EXPECT_EQ(HXcurtool, T_POINTER);
}

// Borders and shadows.

TEST_F(Events, ThreeDimensionalBorders)
{
    RecordingDC dc;
    // A 20-pixel-high rectangle with a width of 15 draws a border of 10 rings.
    HXlook = LF_MOTIF;
    // The width is cut to half the smaller side: 20 / 2 = 10 rings, not 15.
    card->draw3d(&dc, {0, 0, 100, 20}, ETCH_RAISED, 15);
    Log segments = dc.only("segments");
    ASSERT_EQ(segments.size(), 2u);
    // Each segment is written with one dash between its ends, and a ring has two dark segments, so
    // 10 rings give 20 dashes.
    EXPECT_EQ(std::count(segments[0].begin(), segments[0].end(), '-'), 20);
    // The first ring of dark segments, then the light ones.
    EXPECT_EQ(segments[0].substr(0, 28), "segments 1,19-99,19 99,19-99");
    EXPECT_EQ(segments[1].substr(0, 24), "segments 0,19-0,0 0,0-99");
    dc.calls.clear();
    // Half of a height of 1 is 0 rings, so nothing at all is drawn.
    card->draw3d(&dc, {0, 0, 100, 1}, ETCH_RAISED, 2);
    EXPECT_TRUE(dc.calls.empty());
    // Two rings under the other looks: four polylines.
    HXlook = LF_MAC;
    card->draw3d(&dc, {10, 10, 20, 10}, ETCH_SUNKEN, 2);
    // The rectangle covers 10 to 29 across and 10 to 19 down. The top-left lines stop one pixel
    // short, at 10,18 and 28,10, leaving the corners 10,19 and 29,10 to the bottom-right lines.
    // Those come inner ring first.
    EXPECT_EQ(dc.only("lines"), (Log{"lines 10,18 10,10 28,10", "lines 11,17 11,11 27,11",
                                     "lines 11,18 28,18 28,11", "lines 10,19 29,19 29,10"}));
}

TEST_F(Events, PlainBordersAndShadows)
{
    RecordingDC dc;
    card->drawborder(&dc, {0, 0, 10, 10}, 2);
    // The second ring moves in by 1 on all sides, so its width and height shrink by 2.
    EXPECT_EQ(dc.only("rect"), (Log{"rect 0,0,10,10", "rect 1,1,8,8"}));
    dc.calls.clear();
    card->drawshadow(&dc, {0, 0, 20, 10}, 4);
    // The shadow stays inside the rectangle: a strip 4 high along the bottom and one 4 wide along
    // the right, both starting 4 in from the opposite corner.
    EXPECT_EQ(dc.only("fillrect"), (Log{"fillrect 4,6,16,4", "fillrect 16,4,4,6"}));
    dc.calls.clear();
    card->drawshadow(&dc, {0, 0, 20, 10}, -2);
    // A negative offset puts the strips at the top and left, ending 2 short of the far edges. The
    // left one starts below the top one, so its height is 10 - 2 - 2 = 6.
    EXPECT_EQ(dc.only("fillrect"), (Log{"fillrect 0,0,18,2", "fillrect 0,2,2,6"}));
}
