// Button menus as they are built from the menu text: the items and what each line's marks
// make of them, the levels of submenus (never deeper than the limit), list menus, the menu
// history with its "menuPick", accelerators found through cascades, and open menus drawn
// against reference images.
//
// To make the reference images again on purpose: HX_REGENERATE_SNAPSHOTS=1
// build-test/tests/hx_unit --gtest_filter='ButtonMenu*Snapshot*', then look at them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "text/HXLine.h"
#include "raster/HXFont.h"
#include "stacks/HXDispatch.h"
#include "tests/unit/objects/modeltest.h"
#include "tests/unit/screen/screentest.h"
#include "tests/unit/snapshot.h"

using namespace modeltest;

namespace {

class ButtonMenu : public Model {
protected:
    TestScreen *screen = nullptr;
    drawable *target = nullptr;
    uint2 oldlook = LF_MAC;

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        screen = new TestScreen(32);
        screen->open();
        HXscreen = screen;
        HXdispatcher = new HXDispatch;
        HXtemplatefield = new HXField;
        oldlook = HXlook;
        HXlook = LF_MAC;
    }
    void TearDown() override
    {
        HXlook = oldlook;
        if (target != nullptr)
            screen->freepixmap(target);
        Model::TearDown();
        delete HXtemplatefield;
        HXtemplatefield = nullptr;
        delete HXdispatcher;
        HXdispatcher = nullptr;
    }
    void set(HXObject *o, Properties which, const std::string &value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value.c_str(), (uint4)value.size()));
        EXPECT_EQ(o->setprop(0, which, ep, HXString(), HXString(), false), ES_NORMAL)
            << which << " " << value;
    }
    // An open menu button of a mode with a menu text, its menu built.
    HXButton *menubutton(const char *mode, const std::string &text, HXRectangle r = {20, 20, 100, 20})
    {
        HXButton *b = new HXButton;
        b->setname(strclone("M"));
        b->setid(stack->newid());
        b->setrect(r);
        stack->appendcontrol(b);
        card->newcontrol(b, false);
        recorder->names[b] = "M";
        set(b, P_STYLE, "menu");
        set(b, P_MENU_MODE, mode);
        set(b, P_TEXT, text);
        openstack();
        return b;
    }
    // The item buttons of a menu stack, in order.
    static std::vector<HXButton *> items(HXStack *menu)
    {
        std::vector<HXButton *> out;
        HXControl *c = menu != nullptr ? menu->getcontrols() : nullptr;
        if (c != nullptr)
            do {
                out.push_back(static_cast<HXButton *>(c));
                c = c->next();
            } while (c != menu->getcontrols());
        return out;
    }
};

// The five-line pulldown: an accelerator, a separator, a disabled item, a checked item
// and a mnemonic; every item is a check box because a line begins with "!".
TEST_F(ButtonMenu, TheMarksOfEachLine)
{
    HXButton *b = menubutton("pulldown", "Open/O\n-\n(Close\n!cBold\nSave &As");
    ASSERT_TRUE(b->findmenu());
    std::vector<HXButton *> it = items(b->getmenu());
    ASSERT_EQ(it.size(), 5u);
    struct {
        const char *name, *style, *disabled, *hilite, *mnemonic, *accelkey, *acceltext;
    } expected[] = {
        {"Open", "checkbox", "false", "false", "0", "o", "Ctrl+O"},
        {"-", "rectangle", "true", "false", "0", "", ""},
        {"Close", "checkbox", "true", "false", "0", "", ""},
        {"Bold", "checkbox", "false", "true", "0", "", ""},
        {"Save As", "checkbox", "false", "false", "6", "", ""},
    };
    for (size_t i = 0; i < it.size(); i++) {
        const auto &e = expected[i];
        EXPECT_EQ(get(it[i], P_SHORT_NAME), e.name) << i;
        EXPECT_EQ(get(it[i], P_STYLE), e.style) << i;
        EXPECT_EQ(get(it[i], P_DISABLED), e.disabled) << i;
        EXPECT_EQ(get(it[i], P_HILITE), e.hilite) << i;
        EXPECT_EQ(get(it[i], P_MNEMONIC), e.mnemonic) << i;
        EXPECT_EQ(get(it[i], P_ACCELERATOR_KEY), e.accelkey) << i;
        EXPECT_EQ(get(it[i], P_ACCELERATOR_TEXT), e.acceltext) << i;
    }
    // The separator's slot is 6 high, items are the line height plus 4, top to bottom.
    int itemheight = it[0]->getrect().height;
    EXPECT_EQ(it[1]->getrect().height, 2);
    EXPECT_EQ(it[1]->getrect().y, it[0]->getrect().y + itemheight + 2);
    EXPECT_EQ(it[2]->getrect().y, it[1]->getrect().y + 4);
    EXPECT_EQ(it[0]->getrect().y, 1);       // the Macintosh border
    // The key's text names Control, which types it on this host, under every look.
    for (uint2 look : {LF_WIN95, LF_MOTIF, LF_MAC}) {
        HXlook = look;
        set(b, P_TEXT, "Open/O");
        ASSERT_TRUE(b->findmenu());
        EXPECT_EQ(get(items(b->getmenu())[0], P_ACCELERATOR_TEXT), "Ctrl+O") << look;
    }
}

// Doubled marks stand for themselves; radio items count families by the separators above
// them; option menus have no mnemonics and only pulldowns accelerators.
TEST_F(ButtonMenu, DoubledMarksAndFamilies)
{
    struct {
        const char *mode, *text;
        std::vector<std::string> names;
        std::vector<std::string> families, hilites, mnemonics, keys;
    } cases[] = {
        {"pulldown", "a//b\nc&&d\n&&&e", {"a/b", "c&d", "&e"}, {"0", "0", "0"},
         {"false", "false", "false"}, {"0", "0", "2"}, {"", "", ""}},
        {"pulldown", "!rOne\n!uTwo\n-\n!uThree", {"One", "Two", "-", "Three"},
         {"1", "1", "0", "2"}, {"true", "false", "false", "false"}, {"0", "0", "0", "0"},
         {"", "", "", ""}},
        {"option", "&Go/G", {"&Go/G"}, {"0"}, {"false"}, {"0"}, {""}},
        {"popup", "&Go/G", {"Go/G"}, {"0"}, {"false"}, {"1"}, {""}},
        {"pulldown", "Ends with/", {"Ends with/"}, {"0"}, {"false"}, {"0"}, {""}},
    };
    for (const auto &c : cases) {
        HXButton *b = menubutton(c.mode, c.text);
        ASSERT_TRUE(b->findmenu()) << c.text;
        std::vector<HXButton *> it = items(b->getmenu());
        ASSERT_EQ(it.size(), c.names.size()) << c.text;
        for (size_t i = 0; i < it.size(); i++) {
            EXPECT_EQ(get(it[i], P_SHORT_NAME), c.names[i]) << c.text << " " << i;
            EXPECT_EQ(get(it[i], P_FAMILY), c.families[i]) << c.text << " " << i;
            EXPECT_EQ(get(it[i], P_HILITE), c.hilites[i]) << c.text << " " << i;
            EXPECT_EQ(get(it[i], P_MNEMONIC), c.mnemonics[i]) << c.text << " " << i;
            EXPECT_EQ(get(it[i], P_ACCELERATOR_KEY), c.keys[i]) << c.text << " " << i;
        }
        stack->getcurcard()->close();
        stack->close();
    }
}

// Indented lines make submenus hanging from the item above them, one level per line at
// most; a first line that is indented opens none.
TEST_F(ButtonMenu, SubmenusByIndentation)
{
    HXButton *b = menubutton("pulldown", "File\n\tNew\n\t\tBlank\nJump\n\t\t\tDeep\nQuit");
    ASSERT_TRUE(b->findmenu());
    std::vector<HXButton *> top = items(b->getmenu());
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(get(top[0], P_MENU_MODE), "cascade");
    EXPECT_EQ(get(top[0], P_STYLE), "menu");
    std::vector<HXButton *> sub = items(top[0]->getmenu());
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(get(sub[0], P_SHORT_NAME), "New");
    std::vector<HXButton *> subsub = items(sub[0]->getmenu());
    ASSERT_EQ(subsub.size(), 1u);
    EXPECT_EQ(get(subsub[0], P_SHORT_NAME), "Blank");
    // Three tabs under Jump open one level only.
    std::vector<HXButton *> jump = items(top[1]->getmenu());
    ASSERT_EQ(jump.size(), 1u);
    EXPECT_EQ(get(jump[0], P_SHORT_NAME), "Deep");
    EXPECT_EQ(get(top[2], P_MENU_MODE), "");
    // The chain reaches the accelerator of an item in a submenu.
    set(b, P_TEXT, "File\n\tNew\n\t\tBlank/B\nQuit/Q");
    ASSERT_TRUE(b->findmenu());
    char *path = b->getmenu()->findaccel('b');
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "File|New|Blank");
    delete[] path;
    path = b->getmenu()->findaccel('q');
    EXPECT_STREQ(path, "Quit");
    delete[] path;
    EXPECT_EQ(b->getmenu()->findaccel('z'), nullptr);

    HXButton *indented = menubutton("pulldown", "\tFirst\nSecond");
    ASSERT_TRUE(indented->findmenu());
    std::vector<HXButton *> flat = items(indented->getmenu());
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(get(flat[0], P_MENU_MODE), "");
}

// However deep the text goes, the submenus stop at 30 levels: the deeper lines stay there.
TEST_F(ButtonMenu, SubmenusStopAtTheLimit)
{
    std::string text;
    for (int depth = 0; depth < 200; depth++)
        text += std::string((size_t)depth, '\t') + "level" + std::to_string(depth) + "\n";
    HXButton *b = menubutton("pulldown", text);
    ASSERT_TRUE(b->findmenu());
    int levels = 0;
    HXStack *m = b->getmenu();
    size_t last = 0;
    while (m != nullptr) {
        std::vector<HXButton *> it = items(m);
        ASSERT_FALSE(it.empty());
        levels++;
        last = it.size();
        m = it.back()->getmenumode() == MM_CASCADE ? it.back()->getmenu() : nullptr;
    }
    EXPECT_EQ(levels, 31);                  // the top level and 30 below it
    EXPECT_EQ(last, 200u - 30u);            // the lines from depth 30 on
}

// A combo box's list scrolls beyond menuLines; its height is the lines shown.
TEST_F(ButtonMenu, ListMenus)
{
    std::string ten;
    for (int i = 1; i <= 10; i++)
        ten += "line " + std::to_string(i) + "\n";
    HXButton *b = menubutton("combobox", ten);
    set(b, P_MENU_LINES, "5");
    ASSERT_TRUE(b->findmenu());
    HXControl *list = b->getmenu()->getcontrols();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->gettype(), CT_FIELD);
    EXPECT_TRUE(static_cast<HXField *>(list)->hasvscrollbar());
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    b->getfontatts(fname, height, size, style, font);
    EXPECT_EQ(b->getmenu()->getrect().height, 5 * height + 4);
    EXPECT_EQ(list->getrect().height, 5 * height + 4 - 2);
    set(b, P_MENU_LINES, "12");
    ASSERT_TRUE(b->findmenu());
    list = b->getmenu()->getcontrols();
    EXPECT_FALSE(static_cast<HXField *>(list)->hasvscrollbar());
    EXPECT_EQ(b->getmenu()->getrect().height, 10 * height + 4);
}

// menuHistory clamps to the lines and sends "menuPick" with the new and the old item only
// when it changed; an option menu's label follows it.
TEST_F(ButtonMenu, MenuHistory)
{
    HXButton *b = menubutton("option", "A\nB\nC");
    struct {
        const char *value, *history, *label;
        bool picked;
        const char *pick;
    } steps[] = {
        {"2", "2", "B", true, "M:menuPick(B,A)"},
        {"2", "2", "B", false, ""},
        {"0", "1", "A", true, "M:menuPick(A,B)"},
        {"9", "3", "C", true, "M:menuPick(C,A)"},
    };
    for (const auto &s : steps) {
        recorder->log.clear();
        set(b, P_MENU_HISTORY, s.value);
        EXPECT_EQ(get(b, P_MENU_HISTORY), s.history) << s.value;
        EXPECT_EQ(get(b, P_LABEL), s.label) << s.value;
        Log picks = recorder->only({"menuPick"});
        EXPECT_EQ(picks.size(), s.picked ? 1u : 0u) << s.value;
        if (s.picked && !picks.empty()) {
            EXPECT_EQ(picks[0], s.pick);
        }
    }
    HXExecPoint ep;
    b->selectedchunk(ep);
    EXPECT_EQ(text(ep), "char 5 to 5 of button 1");
}

// Open menus as they show: a pulldown with the first item armed, under each look.
TEST_F(ButtonMenu, OpenMenusSnapshot)
{
    struct {
        uint2 look;
        const char *image;
    } cases[] = {
        {LF_MAC, "menu-pulldown-mac.png"},
        {LF_MOTIF, "menu-pulldown-motif.png"},
        {LF_WIN95, "menu-pulldown-win95.png"},
    };
    for (const auto &c : cases) {
        HXlook = c.look;
        HXButton *b = menubutton("pulldown", "Open/O\n-\n(Close\n!cBold\nSave &As\nMore\n\tInner");
        ASSERT_TRUE(b->findmenu());
        HXStack *m = b->getmenu();
        HXCard *mc = m->getcurcard();
        ASSERT_NE(mc, nullptr);
        mc->open();
        // The item under the mouse is armed and has the card's focus.
        mc->kfocusset(items(m)[0]);
        HXRectangle r = mc->getrect();
        if (target != nullptr)
            screen->freepixmap(target);
        target = screen->createpixmap(r.width, r.height, 0, false);
        ASSERT_NE(target, nullptr);
        screen->setdest(target, 0);
        screen->setclip(r);
        mc->draw(screen, r);
        screen->clearclip();
        comparesnapshot(screen, target, c.image);
        mc->close();
        stack->getcurcard()->close();
        stack->close();
    }
}

} // namespace
