// The menu bar built from a group's buttons: one menu per button before the last, which
// fills the Help menu; at most 31 menus; an invisible button keeps its place without a
// menu; a disabled one disables its menu; a choice goes to its button.
#include <gtest/gtest.h>

#include <string>

#include "controls/HXButton.h"
#include "controls/HXMenubar.h"
#include "screen/HXMenus.h"
#include "tests/unit/objects/modeltest.h"

using namespace modeltest;

namespace {

class Menubar : public Model {
protected:
    HXGroup *bar = nullptr;
    HXMenulist menus;

    void SetUp() override
    {
        Model::SetUp();
        bar = group(card, "Menus", true);
        HXmenubar = bar;
        HXdefaultmenubar = nullptr;
    }
    void TearDown() override
    {
        HXmenubar = HXdefaultmenubar = nullptr;
        Model::TearDown();
    }
    HXButton *menu(const char *name, const char *text)
    {
        HXButton *b = new HXButton;
        b->setname(strclone(name));
        b->setid(stack->newid());
        bar->appendcontrol(b);
        recorder->names[b] = name;
        HXExecPoint ep;
        ep.setsvalue(HXString(text));
        EXPECT_EQ(b->setprop(0, P_TEXT, ep, HXString(), HXString(), false), ES_NORMAL);
        return b;
    }
    // The titles on the bar, joined by commas.
    std::string titles()
    {
        std::string out;
        for (int2 id : menus.getbar()) {
            HXMenu *m = menus.getmenu(id);
            out += (out.empty() ? "" : ",") + (m != nullptr ? m->title : "?");
        }
        return out;
    }
};

TEST_F(Menubar, OneMenuPerButtonAndTheHelpMenuLast)
{
    menu("File", "Open\nClose");
    HXButton *hidden = menu("Hidden", "x");
    hidden->setflag(false, OF_VISIBLE);
    menu("Edit", "Cut\n\tDeeper");
    HXButton *off = menu("Off", "x");
    off->setflag(true, OF_DISABLED);
    menu("Help", "Contents\n-\nAbout");
    HXMenubar::update(menus, false);
    EXPECT_EQ(titles(), "Halvorix,File,Edit,Off,Help");
    // The invisible button keeps its index: Edit's menu has id 4.
    ASSERT_NE(menus.getmenu(4), nullptr);
    EXPECT_EQ(menus.getmenu(4)->title, "Edit");
    EXPECT_TRUE(menus.getmenu(4)->enabled);
    EXPECT_FALSE(menus.getmenu(5)->enabled);
    EXPECT_EQ(menus.getmenu(HX_HELP_MENU_ID)->items.size(), 1u);

    // Choices go to the buttons, a submenu's with its path; the Help menu's to the last.
    recorder->log.clear();
    HXMenubar::pick(menus, 2, 2);
    int2 sub = menus.getmenu(4)->items[0].submenu;
    ASSERT_NE(sub, 0);
    EXPECT_EQ(menus.getmenu(sub)->title, "\x04" "Cut|");
    HXMenubar::pick(menus, sub, 1);
    HXMenubar::pick(menus, HX_HELP_MENU_ID, 1);
    HXMenubar::pick(menus, 2, 9);          // no such item: nothing
    EXPECT_EQ(recorder->only({"menuPick"}),
              (Log{"File:menuPick(Close)", "Edit:menuPick(Cut|Deeper)", "Help:menuPick(Contents)"}));

    // The group installed is built again only when forced and its menus changed.
    menus.getmenu(2)->title = "Changed";
    HXMenubar::update(menus, true);
    EXPECT_EQ(menus.getmenu(2)->title, "Changed");
    bar->setstate(true, HX_GROUP_MENUS_CHANGED);
    HXMenubar::update(menus, true);
    EXPECT_EQ(menus.getmenu(2)->title, "File");
    // No group: no menus stay.
    HXmenubar = HXdefaultmenubar = nullptr;
    HXMenubar::update(menus, true);
    EXPECT_EQ(titles(), "Halvorix,Help");
}

TEST_F(Menubar, AtMostThirtyOneMenus)
{
    for (int i = 0; i < 40; i++)
        menu(("M" + std::to_string(i)).c_str(), "item");
    HXMenubar::update(menus, false);
    // The application menu, 31 menus and the Help menu.
    EXPECT_EQ(menus.getbar().size(), 33u);
    EXPECT_EQ(menus.getmenu(32)->title, "M30");
    EXPECT_EQ(menus.getmenu(33), nullptr);
}

} // namespace
