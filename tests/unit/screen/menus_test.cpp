// The menus of the menu bar: one line of menu text taken apart, menus filled from text
// with their submenus and the limits of both, the ids handed out, command keys, and open
// menus placed on the screen.
#include <gtest/gtest.h>

#include <string>

#include "screen/HXMenus.h"

namespace {

struct Linecase {
    const char *line;
    const char *item, *text;
    uint1 mark;
    uint2 depth;
};

const Linecase linecases[] = {
    {"Open/O", "Open/O", "Open", 0, 0},
    {"a\\/b", "ab", "a/b", 0, 0},               // the backslash shows the slash as text only
    {"(Close", "(Close", "Close", 0, 0},        // a disabled item keeps its "("
    {"!cBold", "Bold", "Bold", HX_MARK_CHECK, 0},
    {"(!rPlain", "(Plain", "Plain", HX_MARK_DIAMOND, 0},
    {"!uUnmarked", "Unmarked", "Unmarked", 0, 0},
    {"Fish && Chips", "Fish & Chips", "Fish & Chips", 0, 0},
    {"&File", "File", "File", 0, 0},
    {"\t\tDeep", "Deep", "Deep", 0, 2},
    {"a;b<c^d", "abcd", "a;b<c^d", 0, 0},
    {"ends with!", "ends with", "ends with!", 0, 0},
    {"!", "", "", 0, 0},
    {"-", "-", "-", 0, 0},
};

class Lines : public ::testing::TestWithParam<Linecase> {};

TEST_P(Lines, TakenApart)
{
    const Linecase &c = GetParam();
    std::string line = c.line, text;
    uint1 mark = 99;
    uint2 depth = 99;
    HXMenulist::processmenuitemstring(line, text, mark, depth);
    EXPECT_EQ(line, c.item) << c.line;
    EXPECT_EQ(text, c.text) << c.line;
    EXPECT_EQ(mark, c.mark) << c.line;
    EXPECT_EQ(depth, c.depth) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Menus, Lines, ::testing::ValuesIn(linecases));

// Texts of items of a menu, one a line, a submenu's indented under its item.
std::string dump(HXMenulist &menus, int2 id, int indent = 0)
{
    std::string out;
    HXMenu *m = menus.getmenu(id);
    if (m == nullptr)
        return out;
    for (const HXMenuitem &i : m->items) {
        out += std::string((size_t)indent, ' ') + i.text + (i.enabled() ? "" : " (off)") + "\n";
        if (i.submenu != 0)
            out += dump(menus, i.submenu, indent + 2);
    }
    return out;
}

TEST(Menus, FilledFromText)
{
    HXMenulist menus;
    HXMenu *m = menus.newmenu(2, "File");
    // A line two levels deeper takes the place of the one before it.
    ASSERT_TRUE(menus.addmenuitemsandsubmenu(2, m, "Colour\n\tRed\n\tBlue\n-\nSize\n\t\tLost\n\tSmall",
                                             false, false));
    EXPECT_EQ(dump(menus, 2), "Colour\n  Red\n  Blue\n- (off)\nLost\n  Small\n");
    // A submenu's title holds its top-level id and the path to it.
    int2 sub = menus.getmenu(2)->items[0].submenu;
    ASSERT_NE(sub, 0);
    EXPECT_EQ(menus.getmenu(sub)->title, std::string("\x02") + "Colour|");
    // An indented first line refuses the whole text.
    HXMenu *bad = menus.newmenu(3, "Bad");
    EXPECT_FALSE(menus.addmenuitemsandsubmenu(3, bad, "\tFirst\nSecond", false, false));
    EXPECT_TRUE(bad->items.empty());
    // Freeing a menu frees its submenus and their ids.
    menus.freemenuandid(2);
    EXPECT_EQ(menus.getmenu(sub), nullptr);
    EXPECT_EQ(menus.allocatesubmenuid(), HX_FIRST_SUBMENU_ID);
}

// However deep the text goes, levels stop at the limit: the deeper lines stay at the
// deepest level.
TEST(Menus, LevelsStopAtTheLimit)
{
    HXMenulist menus;
    std::string text;
    for (int depth = 0; depth < 100; depth++)
        text += std::string((size_t)depth, '\t') + "l" + std::to_string(depth) + "\n";
    HXMenu *m = menus.newmenu(2, "Deep");
    ASSERT_TRUE(menus.addmenuitemsandsubmenu(2, m, text, false, false));
    int levels = 0;
    size_t last = 0;
    for (HXMenu *cur = m; cur != nullptr; levels++) {
        last = cur->items.size();
        int2 next = cur->items.empty() ? 0 : cur->items.back().submenu;
        cur = next != 0 ? menus.getmenu(next) : nullptr;
    }
    EXPECT_EQ(levels, (int)HX_MAX_MENU_LEVELS);
    EXPECT_EQ(last, 100u - (HX_MAX_MENU_LEVELS - 1));
}

TEST(Menus, SubmenuIds)
{
    HXMenulist menus;
    int2 last = 0;
    for (int i = 0; i < 222; i++)
        last = menus.allocatesubmenuid();
    EXPECT_EQ(last, 254);
    EXPECT_EQ(menus.allocatesubmenuid(), 255);
    EXPECT_EQ(menus.allocatesubmenuid(), 0);
    // No id left: a text with a submenu is refused.
    HXMenu *m = menus.newmenu(2, "Full");
    EXPECT_FALSE(menus.addmenuitemsandsubmenu(2, m, "a\n\tb", false, false));
}

// The last line of the Help menu's text becomes the application menu's first item, in
// place of the separator before it.
TEST(Menus, TheHelpMenuGivesTheAboutItem)
{
    HXMenulist menus;
    HXMenu *help = menus.getmenu(HX_HELP_MENU_ID);
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(menus.addmenuitemsandsubmenu(HX_HELP_MENU_ID, help, "Contents\n-\nAbout Main", true, false));
    EXPECT_EQ(dump(menus, HX_HELP_MENU_ID), "Contents\n");
    EXPECT_EQ(dump(menus, HX_APPLICATION_MENU_ID), "About Main\n");
}

TEST(Menus, CommandKeysChooseTheirItems)
{
    HXMenulist menus;
    HXMenu *file = menus.newmenu(2, "File");
    ASSERT_TRUE(menus.addmenuitemsandsubmenu(2, file, "Open/O\n(Save/S\nMore\n\tPrint/P", false, false));
    menus.appendtobar(2);
    int2 id = 0;
    uint2 item = 0;
    EXPECT_TRUE(menus.menukey('o', id, item));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(item, 1);
    EXPECT_FALSE(menus.menukey('s', id, item));     // a disabled item takes no key
    EXPECT_TRUE(menus.menukey('P', id, item));
    EXPECT_EQ(id, file->items[2].submenu);
    EXPECT_EQ(item, 1);
    file->enabled = false;                           // nor does a disabled menu
    EXPECT_FALSE(menus.menukey('o', id, item));
    // The bar keeps the Help menu last.
    menus.appendtobar(3);
    EXPECT_EQ(menus.getbar().back(), HX_HELP_MENU_ID);
    EXPECT_EQ(menus.getbar().front(), HX_APPLICATION_MENU_ID);
}

// An open menu keeps its size and lies on the screen below the bar, with its 2-pixel shadow.
TEST(Menus, OpenMenusLieOnTheScreen)
{
    const HXBox screen = {0, 20, 1024, 768};
    const HXBox parent = {800, 20, 1000, 200};
    struct Fitcase {
        const char *what;
        HXBox box;
        const HXBox *parent;
        HXBox out;
    } cases[] = {
        {"fits", {100, 20, 300, 120}, nullptr, {100, 20, 300, 120}},
        {"ends at the edge with its shadow", {822, 20, 1022, 120}, nullptr, {822, 20, 1022, 120}},
        {"past the right edge: moved left", {980, 20, 1180, 120}, nullptr, {822, 20, 1022, 120}},
        {"a submenu past it: left of its menu", {998, 50, 1148, 100}, &parent, {648, 50, 798, 100}},
        {"no room left of its menu either: at the right edge", {998, 50, 1898, 100}, &parent,
         {122, 50, 1022, 100}},
        {"a submenu that fits stays", {100, 50, 250, 100}, &parent, {100, 50, 250, 100}},
        {"past the bottom: moved up", {100, 700, 300, 800}, nullptr, {100, 666, 300, 766}},
        {"taller than the screen: at the top", {100, 20, 300, 900}, nullptr, {100, 20, 300, 900}},
        {"wider than the screen: at the left", {500, 20, 1600, 120}, nullptr, {0, 20, 1100, 120}},
    };
    for (const Fitcase &c : cases) {
        HXBox b = HXMenubarview::fit(c.box, screen, c.parent);
        EXPECT_EQ(b.left, c.out.left) << c.what;
        EXPECT_EQ(b.top, c.out.top) << c.what;
        EXPECT_EQ(b.right, c.out.right) << c.what;
        EXPECT_EQ(b.bottom, c.out.bottom) << c.what;
    }
}

} // namespace
