// The menus of the menu bar, the reading of menu text into their items, and their
// drawing on the screen image.
#include "screen/HXMenus.h"

#include <algorithm>
#include <cstring>

#include "raster/HXFont.h"
#include "raster/HXRaster.h"

namespace {

// The looks of the bar and the menus.
const HXRGB MENUBACK = 0xFFFFFF;
const HXRGB MENUTEXT = 0x000000;
const HXRGB MENUGREY = 0x808080;
const HXRGB MENUHILITE = 0x000080;
const HXRGB MENUHILITETEXT = 0xFFFFFF;
// The padding goes on both sides of a title, so a title 28 pixels wide gets a box of 48.
const int4 TITLEPAD = 10;
const int4 ITEMHEIGHT = 18;
const int4 SEPARATORHEIGHT = 8;
const int4 MARKWIDTH = 16;
const int4 ARROWWIDTH = 14;

// Sets the pen fields it relies on at each call and does not put the old ones back, so callers
// must not count on the port's colour afterwards. An empty box leaves the port untouched.
void fill(HXPort &port, const HXBox &box, HXRGB color)
{
    if (box.isempty())
        return;
    port.fore = color;
    port.penmode = HXM_PATCOPY;
    port.penpattern = HXS_blackpattern;
    port.penpixpat = nullptr;
    port.paint(box);
}

// The right and bottom edges of a box are exclusive, so the four one-pixel strips lie inside it,
// the lowest at box.bottom - 1.
void frame(HXPort &port, const HXBox &box, HXRGB color)
{
    fill(port, {box.left, box.top, box.right, box.top + 1}, color);
    fill(port, {box.left, box.bottom - 1, box.right, box.bottom}, color);
    fill(port, {box.left, box.top, box.left + 1, box.bottom}, color);
    fill(port, {box.right - 1, box.top, box.right, box.bottom}, color);
}

// Without a font a character counts as 7 pixels, so the boxes still get a usable size: "Help"
// measures 28.
int4 width(HXFontStruct *font, const std::string &s)
{
    if (font == nullptr)
        return (int4)s.size() * 7;
    return HXS_textwidth(font, s.data(), (uint2)std::min<size_t>(s.size(), 65535));
}

// Here y is the baseline, which the callers work out from the font's ascent and descent. At most
// 255 bytes are drawn, and nothing without a font.
void text(HXPort &port, HXFontStruct *font, int4 x, int4 y, const std::string &s, HXRGB color)
{
    if (font == nullptr || s.empty())
        return;
    port.fore = color;
    HXS_drawtext(port, font, x, y, s.data(), (uint2)std::min<size_t>(s.size(), 255), HXM_SRCOR,
                 false);
}

// Control types the command key on this host, so a command key's text names it.
const char KEYPREFIX[] = "Ctrl+";
// The shadow below and right of an open menu.
const int4 SHADOW = 2;

// The room of a command key's text at the right of its item.
int4 keywidth(HXFontStruct *font)
{
    // Measured with one fixed letter instead of the item's own, so the key texts of a menu start
    // in one column and menubox and drawmenu agree on the room.
    return width(font, std::string(KEYPREFIX) + "W") + TITLEPAD;
}

} // namespace

// A "(" anywhere in the item string disables the item, not just a leading one. Text escaped with a
// backslash never gets into the item string, so a displayed "(" does no harm.
bool HXMenuitem::enabled() const
{
    return item.find('(') == std::string::npos && !separator();
}

// "Copy/C" gives 'C'; a string that ends in its first "/" gives 0.
char HXMenuitem::commandkey() const
{
    size_t slash = item.find('/');
    return slash != std::string::npos && slash + 1 < item.size() ? item[slash + 1] : 0;
}

HXMenulist::HXMenulist()
{
    memset(used, 0, sizeof used);
    // Id 0 stays taken because 0 means no submenu. freemenuandid keeps the two mark values
    // reserved as well.
    used[0] = used[HX_MARK_CHECK] = used[HX_MARK_DIAMOND] = true;
    HXMenu *app = newmenu(HX_APPLICATION_MENU_ID, "Halvorix");
    appenditem(app, "About...", "About...", 0, 0);
    bar.push_back(HX_APPLICATION_MENU_ID);
    newmenu(HX_HELP_MENU_ID, "Help");
    // The Help menu must be on the bar from the start, since appendtobar places other menus by
    // finding it.
    bar.push_back(HX_HELP_MENU_ID);
}

// An id already in use has its menu emptied in place, and its submenus are not freed. Map entries
// do not move, so pointers to other menus stay valid while menus are added; addmenuitemsandsubmenu
// depends on that.
HXMenu *HXMenulist::newmenu(int2 id, const std::string &title)
{
    HXMenu &m = menus[id];
    m = HXMenu();
    m.id = id;
    m.title = title;
    return &m;
}

// Null for an unknown id. The pointer holds until that menu is deleted.
HXMenu *HXMenulist::getmenu(int2 id)
{
    auto it = menus.find(id);
    return it == menus.end() ? nullptr : &it->second;
}

// The application and Help ids stay on the bar even when their menus are deleted, which is why the
// readers of the bar check getmenu for null. Submenus are left alone; freemenuandid handles those.
void HXMenulist::deletemenu(int2 id)
{
    removefrombar(id);
    menus.erase(id);
}

void HXMenulist::appendtobar(int2 id)
{
    // Removal comes first, so adding a menu that is already shown moves it to the last place
    // before Help instead of listing it twice. The search must follow it, as erasing invalidates
    // iterators.
    removefrombar(id);
    auto help = std::find(bar.begin(), bar.end(), HX_HELP_MENU_ID);
    bar.insert(help, id);
}

void HXMenulist::removefrombar(int2 id)
{
    if (id == HX_APPLICATION_MENU_ID || id == HX_HELP_MENU_ID)
        return;
    bar.erase(std::remove(bar.begin(), bar.end(), id), bar.end());
}

void HXMenulist::appenditem(HXMenu *menu, const std::string &item, const std::string &text,
                            uint1 mark, int2 submenu)
{
    HXMenuitem i;
    // A blank stands in for an empty item string, which makes the item an ordinary enabled one.
    i.item = item.empty() ? " " : item;
    i.text = text;
    i.mark = mark;
    i.submenu = submenu;
    menu->items.push_back(i);
}

int2 HXMenulist::allocatesubmenuid()
{
    // Ids 33 to 255 give room for 223 submenus at a time.
    for (int2 id = HX_FIRST_SUBMENU_ID; id < 256; id++)
        if (!used[id]) {
            used[id] = true;
            return id;
        }
    return 0;
}

// The id is released even when no menu exists under it. The menu is erased before its submenus are
// visited, so menus that refer to each other in a ring still end the recursion: the second visit
// finds no menu.
void HXMenulist::freemenuandid(int2 id)
{
    if (id > 0 && id < 256 && id != HX_MARK_CHECK && id != HX_MARK_DIAMOND)
        used[id] = false;
    HXMenu *m = getmenu(id);
    if (m == nullptr)
        return;
    // The submenu ids are copied out because deletemenu destroys the items they are read from.
    std::vector<int2> subs;
    for (const HXMenuitem &i : m->items)
        if (i.submenu != 0 && i.submenu != id)
            subs.push_back(i.submenu);
    deletemenu(id);
    for (int2 s : subs)
        freemenuandid(s);
}

// The steps run in a fixed order: mark, ampersands, tabs, then the split into two strings.
// "!c&Copy/C" gives the check mark, the text "Copy" and the item string "Copy/C". Since the mark
// is read before the tabs are counted, it has to stand ahead of them.
void HXMenulist::processmenuitemstring(std::string &line, std::string &text, uint1 &mark,
                                       uint2 &depth)
{
    mark = 0;
    // The mark: "!" and the character after it, at the start or after a leading "(".
    size_t at = line.size() >= 2 && line[0] == '(' && line[1] == '!' ? 1 : 0;
    if (at < line.size() && line[at] == '!') {
        char c = at + 1 < line.size() ? line[at + 1] : 0;
        // A "!" that ends the line has no character to take with it, so just one byte goes. A
        // letter other than "c" or "r" is removed too and leaves no mark.
        line.erase(at, at + 1 < line.size() ? 2 : 1);
        mark = c == 'c' ? HX_MARK_CHECK : c == 'r' ? HX_MARK_DIAMOND : 0;
    }
    // Ampersands: a single one goes, a doubled one stands for itself.
    for (size_t i = 0; i < line.size();) {
        if (line[i] != '&') {
            i++;
            continue;
        }
        line.erase(i, 1);
        if (i < line.size() && line[i] == '&')
            i += 1;     // the kept "&"; the scan goes on after it
        else
            i += 1;     // past the character that followed
    }
    depth = 0;
    while (depth < line.size() && line[depth] == '\t')
        depth++;
    line.erase(0, depth);
    std::string item;
    text.clear();
    // Each character goes to the display text, the item string or both. After a backslash the next
    // one is only shown; "/" with its key and "(" go only to the item string; the characters ; < ^
    // ! and a final "/" are only shown. A "-" reaches both, which keeps separators recognisable.
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            text += line[++i];
        } else if (c == '/' && i + 1 < line.size()) {
            item += c;
            item += line[++i];
        } else {
            if (c != '(')
                text += c;
            if (c != ';' && c != '<' && c != '^' && c != '!' && c != '/')
                item += c;
        }
    }
    line = item;
}

// Works one line behind: a line waits as pending until the depth of the next one tells whether it
// is a plain item or opens a submenu. For "A", tab "B", "C", line B makes A an item with a new
// submenu and waits there; C then places B in the submenu and waits at level 0.
bool HXMenulist::addmenuitemsandsubmenu(int2 menuid, HXMenu *menu, const std::string &text,
                                        bool ishelp, bool raw)
{
    struct Level {
        HXMenu *menu;
        std::string pendingitem, pendingtext;
        uint1 pendingmark = 0;
        bool pending = false;
    };
    std::vector<Level> levels;
    levels.push_back({menu, "", "", 0, false});
    // Lets the Help case at the end tell items added by this call from those the menu had before.
    size_t startcount = menu->items.size();
    uint2 level = 0;
    bool first = true;
    auto place = [this](Level &l) {
        if (l.pending)
            appenditem(l.menu, l.pendingitem, l.pendingtext, l.pendingmark, 0);
        l.pending = false;
    };
    size_t start = 0;
    // Empty text leaves the loop at once with nothing pending, and the call succeeds without
    // adding an item.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end == text.size() && start == end)
            break;      // no empty line after a final line feed
        std::string line = text.substr(start, end - start), shown;
        start = end + 1;
        uint1 mark = 0;
        uint2 depth = 0;
        // A raw line keeps depth 0 and so opens no submenu, but it is also the item string, so "("
        // and "/" in it still disable the item or give it a command key.
        if (raw)
            shown = line;
        else
            processmenuitemstring(line, shown, mark, depth);
        // The levels end at the limit: a deeper line stays at the deepest level.
        depth = std::min<uint2>(depth, HX_MAX_MENU_LEVELS - 1);
        if (first) {
            first = false;
            if (depth > 0)
                return false;
        } else if (depth == level + 1) {
            // The pending line opens a submenu of the current level.
            int2 id = allocatesubmenuid();
            // Items placed before the ids ran out stay in the menu; the pending line is not added.
            if (id == 0)
                return false;
            // The title is the low byte of the menu id and then the path, as in "Find|Next|" for a
            // submenu of Next under Find. The outer levels' pendingtext is read here, so it must
            // survive after their items are placed.
            std::string title(1, (char)(uint1)menuid);
            for (uint2 l = 0; l <= level; l++)
                title += levels[l].pendingtext + "|";
            if (title.size() > 254)
                title.resize(254);
            HXMenu *sub = newmenu(id, title);
            // This reference is good only until the push_back below, which may move the levels.
            Level &cur = levels[level];
            // An item that opens a submenu gets no mark, whatever its line asked for.
            appenditem(cur.menu, cur.pendingitem, cur.pendingtext, 0, id);
            cur.pending = false;
            level++;
            if (levels.size() <= level)
                levels.push_back({sub, "", "", 0, false});
            else
                levels[level] = {sub, "", "", 0, false};
        } else if (depth > level + 1) {
            // Two or more levels deeper: the line takes the pending one's place.
            levels[level].pending = false;
        } else {
            // Placing the deepest level is enough when the depth drops by several: the pending
            // lines of the outer levels were used up when they opened their submenus.
            place(levels[level]);
            if (depth < level)
                level = depth;
        }
        // Taken afresh, since the level or the vector may have changed above.
        Level &cur = levels[level];
        cur.pendingitem = line;
        cur.pendingtext = shown;
        cur.pendingmark = mark;
        cur.pending = true;
    }
    // No line follows the last one to settle it, so it is placed here; it is dropped when its item
    // string is empty.
    Level &last = levels[level];
    if (!last.pending || last.pendingitem.empty())
        return true;
    if (!ishelp) {
        place(last);
        return true;
    }
    // The Help menu's last line is the application menu's first item, in place of the
    // separator line before it.
    if (level == 0 && menu->items.size() > startcount) {
        // With "Topics", "-" and "About X", the separator is removed from Help and "About X"
        // replaces the first item of the application menu, whose item count stays the same.
        menu->items.pop_back();
        HXMenu *app = getmenu(HX_APPLICATION_MENU_ID);
        if (app != nullptr) {
            if (!app->items.empty())
                app->items.erase(app->items.begin());
            HXMenuitem i;
            i.item = last.pendingitem;
            i.text = last.pendingtext;
            i.mark = last.pendingmark;
            app->items.insert(app->items.begin(), i);
        }
    }
    return true;
}

// Searches breadth first, so a key in a top-level menu wins over the same key in a submenu. A
// disabled menu is skipped along with what hangs from it, and an item with a submenu is never
// chosen itself. The limit of 1024 ends the search if submenus refer to each other in a ring.
bool HXMenulist::menukey(char key, int2 &menuid, uint2 &item)
{
    char k = (char)tolower((unsigned char)key);
    std::vector<int2> todo(bar.begin(), bar.end());
    for (size_t n = 0; n < todo.size() && n < 1024; n++) {
        HXMenu *m = getmenu(todo[n]);
        if (m == nullptr || !m->enabled)
            continue;
        for (size_t i = 0; i < m->items.size(); i++) {
            const HXMenuitem &it = m->items[i];
            if (it.submenu != 0) {
                todo.push_back(it.submenu);
                continue;
            }
            if (it.enabled() && it.commandkey() != 0
                && tolower((unsigned char)it.commandkey()) == k) {
                menuid = m->id;
                item = (uint2)(i + 1);
                return true;
            }
        }
    }
    return false;
}

// Drawing.

std::vector<HXBox> HXMenubarview::titleboxes(HXMenulist &menus, HXFontStruct *font, int4 w)
{
    // Box i must belong to entry i of the bar, as drawbar pairs them by index; a missing menu
    // therefore still gets a box, of no width.
    std::vector<HXBox> boxes;
    int4 x = 4;
    for (int2 id : menus.getbar()) {
        HXMenu *m = menus.getmenu(id);
        int4 tw = m != nullptr ? width(font, m->title) + 2 * TITLEPAD : 0;
        if (id == HX_HELP_MENU_ID) {
            // The Help menu sits at the right end.
            boxes.push_back({w - 4 - tw, 0, w - 4, HEIGHT - 1});
            continue;
        }
        boxes.push_back({x, 0, x + tw, HEIGHT - 1});
        x += tw;
    }
    return boxes;
}

HXBox HXMenubarview::menubox(HXMenu &menu, HXFontStruct *font, int4 x, int4 y)
{
    // The 2 pixels of height are the frame's top and bottom lines. Two items around a separator
    // give 2 + 18 + 8 + 18 = 46.
    int4 widest = 40, height = 2;
    for (const HXMenuitem &i : menu.items) {
        int4 w = MARKWIDTH + width(font, i.text) + TITLEPAD;
        if (i.commandkey() != 0)
            w += keywidth(font);
        if (i.submenu != 0)
            w += ARROWWIDTH;
        widest = std::max(widest, w);
        height += i.separator() ? SEPARATORHEIGHT : ITEMHEIGHT;
    }
    return {x, y, x + widest + 2, y + height};
}

// On a screen 640 wide, a menu 100 wide at x 600 moves to 640 - 2 - 100 = 538; as a submenu of a
// menu at 300 it goes to 198.
HXBox HXMenubarview::fit(const HXBox &box, const HXBox &screen, const HXBox *parent)
{
    int4 w = box.right - box.left, h = box.bottom - box.top;
    int4 x = box.left, y = box.top;
    if (x + w + SHADOW > screen.right) {
        // A submenu goes to the left of its menu, where it hides none of its items.
        x = parent != nullptr ? parent->left - SHADOW - w : screen.right - SHADOW - w;
        if (x < screen.left)
            x = screen.right - SHADOW - w;
    }
    if (y + h + SHADOW > screen.bottom)
        y = screen.bottom - SHADOW - h;
    // Clamped last, so a menu larger than the screen shows its top left part.
    x = std::max(x, screen.left);
    y = std::max(y, screen.top);
    return {x, y, x + w, y + h};
}

// Must add up the same heights as menubox, starting below the frame line. Separators count in the
// numbering, and a number outside the menu gives an empty box.
HXBox HXMenubarview::itembox(HXMenu &menu, HXFontStruct *, const HXBox &box, uint2 n)
{
    int4 y = box.top + 1;
    for (uint2 i = 0; i < menu.items.size(); i++) {
        int4 h = menu.items[i].separator() ? SEPARATORHEIGHT : ITEMHEIGHT;
        if (i + 1 == n)
            return {box.left + 1, y, box.right - 1, y + h};
        y += h;
    }
    return {0, 0, 0, 0};
}

void HXMenubarview::drawbar(HXPort &port, HXMenulist &menus, HXFontStruct *font, int4 w,
                            int2 hilited)
{
    fill(port, {0, 0, w, HEIGHT - 1}, MENUBACK);
    fill(port, {0, HEIGHT - 1, w, HEIGHT}, MENUTEXT);
    std::vector<HXBox> boxes = titleboxes(menus, font, w);
    int4 ascent = font != nullptr ? font->ascent : 12, descent = font != nullptr ? font->descent : 3;
    for (size_t i = 0; i < boxes.size(); i++) {
        HXMenu *m = menus.getmenu(menus.getbar()[i]);
        if (m == nullptr)
            continue;
        bool lit = m->id == hilited;
        if (lit)
            fill(port, boxes[i], MENUHILITE);
        // The baseline centres the text in the bar: ascent 12 and descent 3 give (19 + 9) / 2 =
        // 14.
        text(port, font, boxes[i].left + TITLEPAD, (HEIGHT - 1 + ascent - descent) / 2, m->title,
             lit ? MENUHILITETEXT : m->enabled ? MENUTEXT : MENUGREY);
    }
}

// Items count from 1, so a hilited value of 0 lights none. Separators and disabled items are never
// lit.
void HXMenubarview::drawmenu(HXPort &port, HXMenu &menu, HXFontStruct *font, const HXBox &box,
                             uint2 hilited)
{
    fill(port, box, MENUBACK);
    frame(port, box, MENUTEXT);
    // A shadow on the right and the bottom.
    fill(port, {box.right, box.top + 3, box.right + 2, box.bottom + 2}, MENUGREY);
    // The shadow's 2 pixels must match SHADOW, the room that fit keeps free at the edges.
    fill(port, {box.left + 3, box.bottom, box.right, box.bottom + 2}, MENUGREY);
    int4 ascent = font != nullptr ? font->ascent : 12, descent = font != nullptr ? font->descent : 3;
    for (uint2 n = 1; n <= menu.items.size(); n++) {
        const HXMenuitem &i = menu.items[n - 1];
        HXBox b = itembox(menu, font, box, n);
        if (i.separator()) {
            int4 mid = (b.top + b.bottom) / 2;
            fill(port, {b.left, mid, b.right, mid + 1}, MENUGREY);
            continue;
        }
        bool enabled = i.enabled() && menu.enabled;
        bool lit = n == hilited && enabled;
        if (lit)
            fill(port, b, MENUHILITE);
        HXRGB color = lit ? MENUHILITETEXT : enabled ? MENUTEXT : MENUGREY;
        int4 base = (b.top + b.bottom + ascent - descent) / 2;
        if (i.mark == HX_MARK_CHECK) {
            int4 x = b.left + 4, y = base - 4;
            // The check is a short stroke down three columns and a longer one up five.
            for (int4 k = 0; k < 3; k++)
                fill(port, {x + k, y + k, x + k + 1, y + k + 2}, color);
            for (int4 k = 0; k < 5; k++)
                fill(port, {x + 3 + k, y + 1 - k, x + 4 + k, y + 3 - k}, color);
        } else if (i.mark == HX_MARK_DIAMOND) {
            int4 cx = b.left + 7, cy = base - 4;
            for (int4 k = -3; k <= 3; k++) {
                // The rows of the diamond are 1, 3, 5, 7, 5, 3 and 1 pixels wide.
                int4 half = 3 - std::abs(k);
                fill(port, {cx - half, cy + k, cx + half + 1, cy + k + 1}, color);
            }
        }
        text(port, font, b.left + MARKWIDTH, base, i.text, color);
        if (i.commandkey() != 0) {
            std::string key = KEYPREFIX;
            key += (char)toupper((unsigned char)i.commandkey());
            text(port, font, b.right - keywidth(font) + 4, base, key, color);
        }
        if (i.submenu != 0) {
            int4 x = b.right - 10, y = (b.top + b.bottom) / 2;
            // Columns 7, 5, 3 and 1 pixels high make an arrow that points right.
            for (int4 k = 0; k < 4; k++)
                fill(port, {x + k, y - 3 + k, x + k + 1, y + 4 - k}, color);
        }
    }
}
