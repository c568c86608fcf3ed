// The menus of the screen's menu bar: what a platform menu manager keeps for the engine,
// here the engine's own. Menus live by id, each a title and items; the bar shows the
// top-level menus in order (the application menu first, the Help menu last); submenus
// hang from items and are found through their ids. The screen draws the bar and the open
// menus and tracks a press in the bar (screen/HXScreenDCMenus.cpp).
//
// Ids: 1 the application menu, 2 to 32 the top-level menus of a menu bar group, 33 to
// 255 submenus handed out by allocatesubmenuid, HX_HELP_MENU_ID the Help menu. Menu text
// is read into items by addmenuitemsandsubmenu, which opens at most HX_MAX_MENU_LEVELS
// levels however deep the text goes.
#ifndef HX_MENUS_H
#define HX_MENUS_H

#include <map>
#include <string>
#include <vector>

#include "system/HXDefs.h"
#include "system/HXLimits.h"
#include "raster/HXRegion.h"

class HXPort;
struct HXFontStruct;

constexpr int2 HX_APPLICATION_MENU_ID = 1;
constexpr int2 HX_HELP_MENU_ID = -16490;
constexpr int2 HX_FIRST_SUBMENU_ID = 33;
// The marks of items: a check and a diamond.
constexpr uint1 HX_MARK_CHECK = 18;
constexpr uint1 HX_MARK_DIAMOND = 19;

struct HXMenuitem {
    std::string text;       // what the user sees
    std::string item;       // the item string: "(" disables, "/" and a character is a command key
    uint1 mark = 0;
    int2 submenu = 0;       // the id of the menu hanging from the item, 0 none
    bool separator() const { return !item.empty() && item[0] == '-'; }
    bool enabled() const;
    // The command key: the character after the first "/" of the item string, else 0.
    char commandkey() const;
};

struct HXMenu {
    int2 id = 0;
    std::string title;      // a submenu's: one byte of its top-level id, then its path
    std::vector<HXMenuitem> items;
    bool enabled = true;    // the whole menu
};

class HXMenulist {
    std::map<int2, HXMenu> menus;
    std::vector<int2> bar;          // the top-level menus shown, in order
    bool used[256];                 // submenu ids handed out

public:
    HXMenulist();

    // The menu manager.
    HXMenu *newmenu(int2 id, const std::string &title);
    HXMenu *getmenu(int2 id);
    void deletemenu(int2 id);
    // Puts a top-level menu on the bar: after the others, but always before the Help menu.
    void appendtobar(int2 id);
    void removefrombar(int2 id);
    const std::vector<int2> &getbar() const { return bar; }
    // Inserts an item at the end of a menu.
    void appenditem(HXMenu *menu, const std::string &item, const std::string &text,
                    uint1 mark, int2 submenu);

    // The first free submenu id (from 33), now used; 0 when none is free.
    int2 allocatesubmenuid();
    // Frees a menu with every submenu of its items, and their ids.
    void freemenuandid(int2 id);

    // Splits one line of menu text in place: line becomes the item string, text the
    // display text; mark and depth as the line's marks and leading tabs give them.
    static void processmenuitemstring(std::string &line, std::string &text, uint1 &mark,
                                      uint2 &depth);
    // Fills a menu from menu text, submenus included; raw takes each line as it is. The
    // last line of the Help menu's text becomes the application menu's first item. False
    // when the text opens with an indented line or no submenu id is free.
    bool addmenuitemsandsubmenu(int2 menuid, HXMenu *menu, const std::string &text,
                                bool ishelp, bool raw);

    // The item a command key chooses among the menus on the bar and their submenus:
    // true with the menu's id and the item's number (from 1).
    bool menukey(char key, int2 &menuid, uint2 &item);
};

// The drawing and tracking of the bar and its open menus on the screen image.
class HXMenubarview {
public:
    static constexpr int4 HEIGHT = 20;

    // The title boxes of the menus on the bar, in bar order.
    static std::vector<HXBox> titleboxes(HXMenulist &menus, HXFontStruct *font, int4 width);
    // The box of an open menu placed at x, y, and of its item n (from 1).
    static HXBox menubox(HXMenu &menu, HXFontStruct *font, int4 x, int4 y);
    // An open menu's box moved to lie on the screen with its shadow: left where it would
    // pass the right edge (a submenu to the left of its parent menu, when it fits there),
    // up where it would pass the bottom; never past the left or top edge.
    static HXBox fit(const HXBox &box, const HXBox &screen, const HXBox *parent);
    static HXBox itembox(HXMenu &menu, HXFontStruct *font, const HXBox &box, uint2 n);

    static void drawbar(HXPort &port, HXMenulist &menus, HXFontStruct *font, int4 width,
                        int2 hilited);
    static void drawmenu(HXPort &port, HXMenu &menu, HXFontStruct *font, const HXBox &box,
                         uint2 hilited);
};

#endif
