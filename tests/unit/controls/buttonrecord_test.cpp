// The button record: each optional field by its flag, the per-card hilites, the older
// versions' icons and borders, and the accelerator key of a file in ISO 8859-1, as a table
// of records written by the test writer, read and written again.
#include <functional>

#include "controls/HXButton.h"
#include "foundation/HXIO.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/objects/modeltest.h"

using namespace modeltest;

namespace {

class ButtonRecord : public Model {
protected:
    // Reads a record (after its tag) into a new button on the card: the whole record and
    // nothing of the next is taken.
    HXButton *load(const std::string &record, const char *version = "2.4")
    {
        return loadrecord<HXButton>(record, '\x08', version);
    }
    std::string save(HXButton *b)
    {
        return saverecord(b);
    }
    std::string get(HXObject *o, Properties which)
    {
        HXExecPoint ep;
        EXPECT_EQ(o->getprop(0, which, ep, HXString(), false), ES_NORMAL) << which;
        ep.tos();
        return text(ep);
    }
};

using Recordcase = Recordrow<hxbuild::Buttondesc>;

const Recordcase recordcases[] = {
    {"a plain standard button", [](hxbuild::Buttondesc &) {},
     {{P_STYLE, "standard"}, {P_LABEL, ""}, {P_MENU_MODE, ""}, {P_FAMILY, "0"}}},
    {"a label",
     [](hxbuild::Buttondesc &b) { b.label = "Go on"; },
     {{P_LABEL, "Go on"}}},
    {"a label width",
     [](hxbuild::Buttondesc &b) { b.labelwidth = 50; },
     {{P_LABEL_WIDTH, "50"}}},
    {"margins of their own",
     [](hxbuild::Buttondesc &b) { b.margins = {1, 2, 3, 5}; },
     {{P_MARGINS, "1,3,2,5"}}},
    {"menu text and an option menu's history",
     [](hxbuild::Buttondesc &b) {
         b.flags = 0xE005AB65;
         b.menutext = "a\nb\nc";
         b.menumode = 8;
         b.menuhistory = 3;
     },
     {{P_TEXT, "a\nb\nc"}, {P_MENU_MODE, "option"}, {P_MENU_HISTORY, "3"}}},
    {"a tabbed button's history",
     [](hxbuild::Buttondesc &b) {
         b.menutext = "One\nTwo";
         b.menumode = 1;
         b.menuhistory = 2;
     },
     {{P_MENU_MODE, "tabbed"}, {P_MENU_HISTORY, "2"}}},
    {"a pulldown stores no history",
     [](hxbuild::Buttondesc &b) {
         b.menutext = "x";
         b.menumode = 6;
     },
     {{P_MENU_MODE, "pulldown"}, {P_MENU_HISTORY, "1"}}},
    {"a menu name",
     [](hxbuild::Buttondesc &b) {
         b.menuname = "Menus";
         b.menumode = 8;
         b.menuhistory = 2;
     },
     {{P_MENU_NAME, "Menus"}, {P_MENU_HISTORY, "2"}}},
    {"menu lines",
     [](hxbuild::Buttondesc &b) { b.menulines = 9; },
     {{P_MENU_LINES, "9"}}},
    {"five icons",
     [](hxbuild::Buttondesc &b) { b.icons = {1, 2, 3, 4, 5}; },
     {{P_ARMED_ICON, "1"}, {P_DISABLED_ICON, "2"}, {P_HILITED_ICON, "3"}, {P_ICON, "4"},
      {P_VISITED_ICON, "5"}}},
    {"family and mouse button share a byte",
     [](hxbuild::Buttondesc &b) {
         b.family = 9;
         b.menubutton = 3;
     },
     {{P_FAMILY, "9"}, {P_MENU_MOUSE_BUTTON, "3"}}},
    {"the accelerator",
     [](hxbuild::Buttondesc &b) {
         b.acceltext = "Cmd+K";
         b.accelkey = 'k';
         b.accelmods = 2 | 1;
         b.mnemonic = 2;
     },
     {{P_ACCELERATOR_TEXT, "Cmd+K"}, {P_ACCELERATOR_KEY, "k"},
      {P_ACCELERATOR_MODIFIERS, "shift,command"}, {P_MNEMONIC, "2"}}},
    {"a key code accelerator",
     [](hxbuild::Buttondesc &b) { b.accelkey = 0xFFC2; },
     {{P_ACCELERATOR_KEY, "f5"}}},
    {"property sets before the hilites",
     [](hxbuild::Buttondesc &b) {
         b.psets = {"one", "two"};
         b.hilites = {{0, 1}};
     },
     {{P_CUSTOM_PROPERTY_SETS, "one\ntwo"}}},
};

class Records : public ButtonRecord, public ::testing::WithParamInterface<Recordcase> {};

TEST_P(Records, ReadAndWrittenAgainAsTheyWere)
{
    const Recordcase &c = GetParam();
    hxbuild::Buttondesc desc;
    desc.id = 5;
    desc.name = "B";
    desc.width = 80;
    desc.height = 20;
    c.make(desc);
    std::string record = hxbuild::button(desc);
    HXButton *b = load(record);
    for (const auto &r : c.reads)
        EXPECT_EQ(get(b, r.first), r.second) << c.what << " " << r.first;
    EXPECT_EQ(hex(save(b)), hex(record)) << c.what;
    delete b;
}

INSTANTIATE_TEST_SUITE_P(Button, Records, ::testing::ValuesIn(recordcases));

// Per-card hilites: each record is read in order up to the next record's tag, "mixed"
// stays mixed, and the card's own record answers; with sharedHilite the shared one does.
TEST_F(ButtonRecord, HilitesPerCard)
{
    HXCard *two = newcard();
    hxbuild::Buttondesc desc;
    desc.id = 5;
    desc.flags &= ~0x10000u;                // a hilite per card
    desc.hilites = {{card->getid(), 2}, {two->getid(), 1}};
    std::string record = hxbuild::button(desc);
    HXButton *b = load(record);
    EXPECT_EQ(b->gethilite(card->getid()), CD_HILITE_MIXED);
    EXPECT_EQ(b->gethilite(two->getid()), CD_HILITE_ON);
    ASSERT_EQ(stack->getcurcard(), two);      // a new card becomes current
    EXPECT_EQ(get(b, P_HILITE), "true");
    delete b;
    // The same records with sharedHilite: the shared record, made when missing, answers.
    desc.flags |= 0x10000;
    b = load(hxbuild::button(desc));
    EXPECT_EQ(b->gethilite(card->getid()), CD_HILITE_OFF);
    (void)b->sethilite(two->getid(), CD_HILITE_ON);
    EXPECT_EQ(b->gethilite(card->getid()), CD_HILITE_ON);
    delete b;
}

// Margins all at the default are left out once the button has read them, as every save
// after the first leaves them out: that record is 8 bytes shorter.
TEST_F(ButtonRecord, DefaultMarginsAreLeftOutAfterTheFirstRead)
{
    hxbuild::Buttondesc desc;
    desc.margins = {4, 4, 4, 4};
    std::string record = hxbuild::button(desc);
    HXButton *b = load(record);
    std::string again = save(b);
    EXPECT_EQ(again.size(), record.size() - 8);
    desc.margins.clear();
    EXPECT_EQ(hex(again), hex(hxbuild::button(desc)));
    delete b;
}

// A family above 15 keeps its low four bits.
TEST_F(ButtonRecord, FamiliesAboveFifteenLoseTheirHighBits)
{
    HXButton b;
    b.setparent(card);
    HXExecPoint ep;
    ep.setsvalue(HXString("17"));
    ASSERT_EQ(b.setprop(0, P_FAMILY, ep, HXString(), HXString(), false), ES_NORMAL);
    HXButton *again = load(save(&b));
    EXPECT_EQ(get(again, P_FAMILY), "1");
    delete again;
}

// Files of 2.3 and older keep one icon and, by the flag, a hilited one; 2.0 and older
// kept the default ring and the focus border in the rectangle, and their menu-name
// buttons become menus.
TEST_F(ButtonRecord, OlderVersions)
{
    struct {
        const char *version;
        std::vector<uint32_t> icons;
        uint32_t addflags;
        const char *menuname;
        const char *rect, *style, *icon, *hiliteicon;
    } cases[] = {
        {"2.3", {0}, 0, nullptr, "10,10,90,30", "standard", "0", "0"},
        {"2.3", {7}, 0, nullptr, "10,10,90,30", "standard", "7", "0"},
        {"2.3", {0, 8}, 0, nullptr, "10,10,90,30", "standard", "0", "8"},
        {"1.4", {0}, 0x80000, nullptr, "14,14,86,26", "standard", "0", "0"},
        {"1.4", {0}, 0, nullptr, "12,12,88,28", "standard", "0", "0"},
        {"2.0", {0}, 0, "Menus", "12,12,88,28", "menu", "0", "0"},
    };
    for (const auto &c : cases) {
        hxbuild::Buttondesc desc;
        desc.x = desc.y = 10;
        desc.width = 80;
        desc.height = 20;
        desc.icons = c.icons;
        desc.flags |= c.addflags;
        desc.menuname = c.menuname;
        HXButton *b = load(hxbuild::button(desc), c.version);
        EXPECT_EQ(get(b, P_RECTANGLE), c.rect) << c.version;
        EXPECT_EQ(get(b, P_STYLE), c.style) << c.version;
        EXPECT_EQ(get(b, P_ICON), c.icon) << c.version;
        EXPECT_EQ(get(b, P_HILITED_ICON), c.hiliteicon) << c.version;
        delete b;
    }
}

// A character accelerator follows the strings: a file in ISO 8859-1 has it translated,
// one in the engine's own character set keeps it exactly.
TEST_F(ButtonRecord, AcceleratorKeysFollowTheCharacterSet)
{
    hxbuild::Buttondesc desc;
    desc.accelkey = 0xE9;
    std::string record = hxbuild::button(desc);
    HXButton *b = load(record);
    EXPECT_EQ(b->getaccelkey(), 0xE9);
    EXPECT_EQ(hex(save(b)), hex(record));
    delete b;
    HXisotranslate = true;
    b = load(record);
    HXisotranslate = false;
    char mac = (char)0xE9;
    IO_iso_to_mac(&mac, 1);
    EXPECT_EQ(b->getaccelkey(), (uint1)mac);
    EXPECT_NE(b->getaccelkey(), 0xE9);
    delete b;
}

// A record cut short anywhere fails with the stream's status, never reads past its end.
TEST_F(ButtonRecord, ShortRecordsFail)
{
    hxbuild::Buttondesc desc;
    desc.label = "L";
    desc.menutext = "a\nb";
    desc.menumode = 8;
    desc.icons = {1, 2, 3, 4, 5};
    desc.hilites = {{1, 1}};
    std::string record = hxbuild::button(desc).substr(1);
    for (size_t n = 0; n < record.size(); n++) {
        std::string cut = record.substr(0, n);
        HXButton b;
        b.setparent(card);
        Reader r(cut);
        EXPECT_NE(b.load(r.stream, "2.4"), IO_NORMAL) << n;
        EXPECT_LE(r.offset(), cut.size());
    }
}

} // namespace
