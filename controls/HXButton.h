// The button: push buttons, check boxes, radio buttons, menu buttons (tabbed, pulldown,
// popup, option, cascade and combo box) and the buttons of a menu bar.
//
// A button keeps its hilite per card in a ring of content records (HXCdata), card id 0 for
// the shared one; while open, the bits of its state word mirror the record of the current
// card, and every change goes through sethilite so the two never disagree. Its menu is
// built on demand as a menu stack (controls/HXButtonMenus.cpp) and lives until a property
// that shapes it changes; a stack named by menuName is only borrowed. While open the
// rectangle holds the transient border (a default ring, the Motif focus border), which
// the record leaves out. The files beside this one hold the properties, the record, the
// mouse and keyboard, the menus and the drawing.
#ifndef HX_BUTTON_H
#define HX_BUTTON_H

#include "objects/HXCdata.h"
#include "objects/HXControl.h"

class HXCdata;
class HXField;
class HXImage;
struct HXButtonPaint;
class HXStack;

// Styles: the low three bits of the flags.
#define BS_STANDARD 0
#define BS_ROUNDRECT 1
#define BS_CHECKBOX 3
#define BS_RADIO 4
#define BS_MENU 5
#define BS_OVAL 6
#define BS_RECTANGLE 7

// Button flags, with the common ones of HXObject.
#define BF_STYLE 0x7
#define BF_ALIGN 0x600
#define BF_ALIGN_CENTER 0x200
#define BF_ALIGN_RIGHT 0x400
#define BF_AUTO_ARM 0x4000
#define BF_AUTO_HILITE 0x8000
#define BF_SHARED_HILITE 0x10000
#define BF_SHOW_ICON 0x20000
#define BF_SHOW_NAME 0x40000
#define BF_DEFAULT 0x80000
#define BF_SHOW_HILITE 0x100000
#define BF_HAS_LABEL 0x200000
#define BF_DEFAULT_MARGINS 0x400000
#define BF_HAS_MENU_TEXT 0x800000
#define BF_HAS_LABEL_WIDTH 0x1000000
#define BF_HAS_ICONS 0x2000000
#define BF_HAS_MENU_LINES 0x4000000
#define BF_ARM_FILL 0x10000000
#define BF_ARM_BORDER 0x20000000
#define BF_HILITE_FILL 0x40000000
#define BF_HILITE_BORDER 0x80000000
// What a new button adds to the control defaults: hiliteBorder, hiliteFill, armBorder,
// showName, sharedHilite, autoHilite, traversalOn and centred text.
#define BF_DEFAULTS 0xE005A200

// Run-time state of a button, with the control's.
#define BS_PRESSED CS_MFOCUSED          // a mouse button went down here
#define BS_HILITED 0x40
#define BS_ARMED 0x2000
#define BS_MENU_OPEN 0x4000
#define BS_DEFAULT_RING 0x10000         // the rectangle is grown for the default ring
#define BS_TO_ENTRY 0x20000             // the press went to the entry field or the menu
#define BS_LIST_SCROLLS 0x40000         // the list menu has a scrollbar
#define BS_IGNORE_PICK 0x80000          // the next pick was reported by a cascade item
#define BS_MIXED 0x100000
#define BS_PULLDOWN_ONCE 0x200000       // a pulldown was released once on itself
#define BS_VISITED 0x400000
#define BS_IN_SETPROP 0x20000000
#define BS_GRABBED 0x40000000
#define BS_GENERIC CS_MENU_ATTACHED     // a stack is attached as its menu: HXObject handles the mouse

// Menu modes (6 to 10 are also the window modes of the menu stacks).
enum Menu_mode : uint1 {
    MM_NONE = 0,
    MM_TABBED = 1,
    MM_PULLDOWN = 6,
    MM_POPUP = 7,
    MM_OPTION = 8,
    MM_CASCADE = 9,
    MM_COMBO = 10
};

// The stack-file tags of a button and of its per-card hilites.
#define HX_BUTTON_TAG 8
#define HX_BUTTON_DATA_TAG 9

// The built-in widths the drawing and the menus share.
constexpr uint2 HX_OPTION_ARROW_WIDTH = 12;
constexpr uint2 HX_CHECK_SIZE = 13;

// The icons of a button: the image shown now (not owned) and the ids of each state.
struct HXButtonIcons {
    HXImage *current = nullptr;
    uint4 shown = 0;                    // the id of the state now
    uint4 ids[5] = {0, 0, 0, 0, 0};     // armed, disabled, hilited, icon, visited
};
enum Icon_slot { IS_ARMED, IS_DISABLED, IS_HILITED, IS_ICON, IS_VISITED };

class HXButton : public HXControl {
    friend struct HXButtonProps;

    HXCdata *hilitedata;
    HXCdataindex hiliteindex;       // hilitedata by card id: every change goes through it
    HXButtonIcons *icons;
    char *label;
    char *menuname;
    char *menustring;
    HXField *entry;
    HXStack *menu;
    char *acceltext;
    HXString *tabs;         // views into menustring (or the label), owned array
    uint2 ntabs;
    int2 menuhistory;
    uint2 menulines;
    uint2 accelkey;
    int2 labelwidth;
    uint2 family;
    int2 menuid;
    uint1 menudepth;
    uint1 menubutton;
    uint1 menumode;
    uint1 accelmods;
    uint1 mnemonic;

    // Shared by all buttons: the hilite a press gave (or, for a platform-drawn check box
    // or radio button, whether the mouse is inside); when the last menu opened by a press
    // did (milliseconds); the mouse at its opening; how many menus are open.
    static uint1 pressed;
    static uint4 clicktime;
    static int2 starx;
    static int2 stary;
    static uint1 nmenus;

public:
    HXButton();
    HXButton(const HXButton &bref);
    HXButton &operator=(const HXButton &) = delete;
    ~HXButton() override;

    void removelink(HXObject *object) override;
    // The icon's image shows another frame.
    void drawframe() override;
    Chunk_term gettype() const override { return CT_BUTTON; }
    const char *gettypestring() override;
    void open() override;
    void close() override;
    void kfocus() override;
    Boolean kfocusnext(Boolean top) override;
    Boolean kfocusprev(Boolean bottom) override;
    void kunfocus() override;
    Boolean kdown(const char *string, uint4 key) override;
    Boolean kup(const char *string, uint4 key) override;
    Boolean mfocus(int2 x, int2 y) override;
    void munfocus() override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    Boolean clearabove(HXControl *target, const HXRectangle &area) override;
    uint2 gettransient() const override;
    void setrect(const HXRectangle &nrect) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    void closemenu(Boolean kfocus, Boolean disarm) override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    IO_stat save(IO_header *stream) override;
    IO_stat load(IO_header *stream, const char *version) override;
    HXControl *clone(Boolean attach, Object_pos where) override;
    HXControl *findnum(Chunk_term kind, uint2 &n) override;
    HXControl *findname(Chunk_term kind, const HXString &cname) override;
    Boolean count(Chunk_term kind, HXObject *stop, uint4 &n) override;
    Boolean maskrect(const HXRectangle &srect) override;
    void installaccels(HXStack *stack) override;
    void removeaccels(HXStack *stack) override;
    HXCdata *getdata(uint4 cardid, Boolean clone) override;
    void replacedata(HXCdata *&data, uint4 cardid) override;
    void compactdata() override;
    void resetfontindex(HXStack *oldstack) override;

    // Hilite and family (controls/HXButton.cpp). gethilite answers 0, 1 or 2 (mixed) for
    // the card (0: the current one; with sharedHilite the shared record), making the
    // record when missing. sethilite stores a value and mirrors it into the state of an
    // open button showing that card: true when the state changed.
    Boolean gethilite(uint4 cardid) override;
    Boolean sethilite(uint4 cardid, uint1 value);
    void resethilite(uint4 cardid, Boolean on) override;
    uint2 getfamily() const override { return family; }
    // Turns off every other button of the family on the current card.
    void radio();
    // The record of a card, appended (hilite 0) when missing.
    HXCdata *getbptr(uint4 cardid);
    void setdefault(Boolean on) override;
    Boolean iscascade() const override { return menumode == MM_CASCADE; }
    // A press that a menu took over ends without a release: the hilite goes back to what
    // it was before it.
    void endpress();

    // Icons, mnemonics and keyboard activation.
    void reseticon();
    // The image of the icon shown, or of the icon property while closed; none without one.
    HXImage *iconimage();
    // A release inside: visited, showing the visited icon at once.
    void becomevisited();
    void setupmnemonic();
    void clearmnemonic();
    // Triggers the button from the keyboard (accelerator, mnemonic, space or return).
    void activate(Boolean groupradio, uint2 key);

    // The label shown: a combo box takes its entry's text first; the name when none.
    const char *getlabeltext();

    // Menus (controls/HXButtonMenus.cpp).
    // Builds the menu when it does not exist yet: true when there is a menu stack now.
    Boolean findmenu();
    void openmenu(Boolean grab);
    // Deletes a built menu stack (a named one is only let go); force for a menu built of
    // something other than the menu text.
    void freemenu(Boolean force);
    // Reports a pick (new[], taken) up a cascade chain.
    void docascade(char *pick);
    void setmenuhistory(int2 n);
    void setmenuhistorydirect(int2 n) { menuhistory = n; }
    int2 getmenuhistory() const { return menuhistory; }
    // The label follows the menu history (option menus and combo boxes): true when it
    // changed.
    Boolean resetlabel();
    void getmenuptrs(const char *&start, const char *&end);
    void selectedchunk(HXExecPoint &ep);
    void selectedline(HXExecPoint &ep);
    void selectedtext(HXExecPoint &ep);
    const char *getmenustring() const { return menustring; }
    uint1 getmenumode() const { return menumode; }
    void setmenumode(uint1 mode) { menumode = mode; }
    HXStack *getmenu() const { return menu; }
    uint2 getaccelkey() const { return accelkey; }
    void createentry();
    void deleteentry();
    void getentrytext();
    // The flags of a button the create command makes as a menu.
    void setupmenu();

    HXButton *next() const { return static_cast<HXButton *>(HXDLlist::next()); }
    HXButton *prev() const { return static_cast<HXButton *>(HXDLlist::prev()); }

private:
    // Menus.
    // Splits the menu text into the tabs of a tabbed button.
    void maketabs();
    void freetabs();
    // Makes the menu stack of one level of a menu being built (see HXButtonMenus.cpp).
    struct Menulevel;
    void makemenu(Menulevel *levels, uint2 &level, HXFontStruct *font);
    Boolean buildmenu();
    Boolean buildlist();
    // The press or the key that opens the menu or selects a tab.
    void tabpress();
    Boolean menumfocus(int2 x, int2 y);
    Boolean menumdown(uint2 which);
    Boolean menumup(uint2 which);
    Boolean menukdown(const char *string, uint4 key);
    // The neighbouring pulldown button of the card, for moving an open menu.
    HXButton *nextpulldown(Boolean forward);
    void movemenu(HXButton *other, Boolean grab);

    // Drawing (controls/HXButtonDraw.cpp, controls/HXButtonLooks.cpp).
    // The steps of draw, in order; each reads and narrows the shared state.
    void paintstate(HXButtonPaint &p);
    void paintrect(HXButtonPaint &p);
    void paintfocus(HXDC *dc, HXButtonPaint &p);
    void paintcentre(HXButtonPaint &p);
    void paintbackground(HXDC *dc, const HXButtonPaint &p);
    void paintring(HXDC *dc, HXButtonPaint &p);
    void paintborder(HXDC *dc, HXButtonPaint &p);
    void paintlabelcolour(HXDC *dc, HXButtonPaint &p);
    void paintlabel(HXDC *dc, HXButtonPaint &p, const char *text);
    void drawlabel(HXDC *dc, int2 x, int2 y, int2 width, const HXRectangle &r,
                   const HXString &line, HXFontStruct *font, uint2 style, uint4 lineoffset);
    void drawcheck(HXDC *dc, const HXRectangle &r, Boolean menuitem);
    void drawradio(HXDC *dc, const HXRectangle &r, Boolean menuitem);
    void drawoption(HXDC *dc, const HXRectangle &r);
    void drawcascade(HXDC *dc, const HXRectangle &r);
    void drawcombo(HXDC *dc, const HXRectangle &r);
    void drawtabs(HXDC *dc, HXRectangle &r);
    void drawmactabs(HXDC *dc, const HXRectangle &r, HXFontStruct *font);
    void drawplaintabs(HXDC *dc, HXRectangle &r, HXFontStruct *font);
    void drawtablabel(HXDC *dc, HXFontStruct *font, uint2 i, int4 tx, int4 ty);
    int4 tabwidth(HXFontStruct *font, uint2 i) const;
    void drawmacdefault(HXDC *dc, const HXRectangle &r);
    void drawmacbutton(HXDC *dc, const HXRectangle &r);
    void drawmacborder(HXDC *dc, const HXRectangle &r);
    void drawmacpopup(HXDC *dc, const HXRectangle &r);
    // Whether the mouse is inside a pressed button that is not selected.
    Boolean pressedinside() const;

    // The mouse helpers of the events.
    Boolean platformcheck() const;
    Boolean inentry() const;
    void togglehilite();

    // Properties.
    uint1 gethilitevalue(uint4 cardid);
    void setstyle(const HXString &word);
    void rebuildmenu();
    void menubarchanged();
};

#endif
