// Button properties: one row each, the flag rows through the object's shared flag reader
// and setter, code only for the rows that differ. A row's setter reports through the call
// whether the button is to be drawn again; the setprop at the end draws it once.
#include "controls/HXButton.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/HXMenubar.h"
#include "fields/HXField.h"
#include "text/HXLine.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXGroup.h"
#include "objects/HXObjectProps.h"
#include "raster/HXFont.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {

// Both HXButton::getprop and HXButton::setprop hand the same row table to HXObjectProps, together
// with a base function for HXControl's own handling. A row pairs a property with a reader and a
// setter, and its bit column tells a shared handler which datum to work on. Readers leave their
// result in c.ep. Setters take their value from c.ep, change the button and set c.dirty when it
// must be drawn again, which the closing function in setprop turns into one redraw if the button
// is open.
typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

// An array counts as empty text, so a setter that accepts empty text treats an array as a request
// to clear: setlabel drops the label and setmenulines goes back to 5.
HXString valuetext(Call &c)
{
    if (c.ep.getformat() == VF_ARRAY)
        return HXString();
    return c.ep.getsvalue();
}

// The text of a string field, empty for none.
void puttext(HXExecPoint &ep, const char *s)
{
    if (s == nullptr)
        ep.clear();
    else
        ep.copysvalue(s, (uint4)strlen(s));
}

// A copy of a value, none for an empty one.
char *ownedtext(const HXString &value)
{
    // The caller owns the copy and releases it with delete[], as the label, menu name, menu text
    // and accelerator text setters do. Storing null for empty text lets those setters derive a
    // "has" flag from the pointer alone.
    return value.getlength() == 0 ? nullptr : value.clone();
}

// The names of the keys an accelerator may be besides a character, in table order: each
// row names a key code (X Window System keysyms); several names may share one.
struct Keyname {
    uint4 code;
    const char *name;
};
// Order matters where names share a code, because getaccelkey stops at the first match: setting
// "l1" stores 0xffc8, which reads back as "f11", while 0xffde reads back as "r13" since that row
// comes before "f33". The last row, with code 0 and an empty name, ends both searches and must
// stay last.
const Keyname keynames[] = {
    {0xffbe, "f1"}, {0xffbf, "f2"}, {0xffc0, "f3"}, {0xffc1, "f4"}, {0xffc2, "f5"},
    {0xffc3, "f6"}, {0xffc4, "f7"}, {0xffc5, "f8"}, {0xffc6, "f9"}, {0xffc7, "f10"},
    {0xffc8, "f11"}, {0xffc8, "l1"}, {0xffc9, "f12"}, {0xffc9, "l2"}, {0xffca, "f13"},
    {0xffca, "l3"}, {0xffcb, "f14"}, {0xffcb, "l4"}, {0xffcc, "f15"}, {0xffcc, "l5"},
    {0xffcd, "f16"}, {0xffcd, "l6"}, {0xffce, "f17"}, {0xffce, "l7"}, {0xffcf, "f18"},
    {0xffcf, "l8"}, {0xffd0, "f19"}, {0xffd0, "l9"}, {0xffd1, "f20"}, {0xffd1, "l10"},
    {0xffd2, "f21"}, {0xffd2, "r1"}, {0xffd3, "f22"}, {0xffd3, "r2"}, {0xffd4, "f23"},
    {0xffd4, "r3"}, {0xffd5, "f24"}, {0xffd5, "r4"}, {0xffd6, "f25"}, {0xffd6, "r5"},
    {0xffd7, "f26"}, {0xffd7, "r6"}, {0xffd8, "f27"}, {0xffd8, "r7"}, {0xffd9, "f28"},
    {0xffd9, "r8"}, {0xffda, "f29"}, {0xffda, "r9"}, {0xffdb, "f30"}, {0xffdb, "r10"},
    {0xffdc, "f31"}, {0xffdc, "r11"}, {0xffdd, "f32"}, {0xffdd, "r12"}, {0xffde, "r13"},
    {0xffde, "f33"}, {0xffdf, "f34"}, {0xffdf, "r14"}, {0xffe0, "f35"}, {0xffe0, "r15"},
    {0xff08, "backspace"}, {0xff09, "tab"}, {0xff0a, "linefeed"}, {0xff0b, "clear"},
    {0xff0d, "return"}, {0xff13, "pause"}, {0xff14, "scroll_lock"}, {0xff15, "sys_req"},
    {0xff1b, "escape"}, {0xffff, "delete"}, {0xff50, "home"}, {0xff51, "left"},
    {0xff52, "up"}, {0xff53, "right"}, {0xff54, "down"}, {0xff57, "end"},
    {0xff55, "page_up"}, {0xff56, "page_down"}, {0xff58, "begin"}, {0xff60, "select"},
    {0xff61, "print"}, {0xff62, "execute"}, {0xff63, "insert"}, {0xff65, "undo"},
    {0xff66, "redo"}, {0xff67, "menu"}, {0xff68, "find"}, {0xff69, "cancel"},
    {0xff6b, "break"}, {0xff7e, "mode_switch"}, {0xff7e, "script_switch"},
    {0xff7f, "num_lock"}, {0xff6a, "help"}, {0xff80, "kp_space"}, {0xff89, "kp_tab"},
    {0xff8d, "kp_enter"}, {0xff91, "kp_f1"}, {0xff92, "kp_f2"}, {0xff93, "kp_f3"},
    {0xff94, "kp_f4"}, {0xff95, "kp_begin"}, {0xff96, "kp_home"}, {0xff97, "kp_left"},
    {0xff98, "kp_up"}, {0xff99, "kp_right"}, {0xff9a, "kp_down"}, {0xff9d, "kp_end"},
    {0xff9e, "kp_insert"}, {0xff9f, "kp_delete"}, {0xff9b, "kp_page_up"},
    {0xff9c, "kp_page_down"}, {0xffbd, "kp_equal"}, {0xffaa, "kp_multiply"},
    {0xffab, "kp_add"}, {0xffac, "kp_separator"}, {0xffad, "kp_subtract"},
    {0xffae, "kp_decimal"}, {0xffaf, "kp_divide"}, {0xffb0, "kp_0"}, {0xffb1, "kp_1"},
    {0xffb2, "kp_2"}, {0xffb3, "kp_3"}, {0xffb4, "kp_4"}, {0xffb5, "kp_5"},
    {0xffb6, "kp_6"}, {0xffb7, "kp_7"}, {0xffb8, "kp_8"}, {0xffb9, "kp_9"},
    {0, ""},
};

// The modifier words: the bit and the word, in the order they are read back.
struct Modword {
    uint1 bit;
    const char *word;
};
// The order is not that of the bit values: control (8) comes before alt (4), so a mask of 14 reads
// back as "command,control,alt".
const Modword modwords[] = {{1, "shift"}, {2, "command"}, {8, "control"}, {4, "alt"}};

// The menu mode words.
struct Modeword {
    uint1 mode;
    const char *word;
};
const Modeword modewords[] = {
    {MM_TABBED, "tabbed"}, {MM_PULLDOWN, "pulldown"}, {MM_POPUP, "popup"},
    {MM_OPTION, "option"}, {MM_CASCADE, "cascade"},   {MM_COMBO, "combobox"},
};

// The style words and what they set among the style bits, showBorder, opaque, shadow and
// the alignment (STYLE_MASK); the words not named here set the standard style.
const uint4 STYLE_MASK = 0x6E7;
struct Styleword {
    const char *word;
    uint4 flags;
};
const Styleword stylewords[] = {
    {"popup", 0x20000265},     {"menu", 0x20000265},     {"checkbox", BS_CHECKBOX},
    {"radiobutton", BS_RADIO}, {"roundrect", 0x40000261}, {"oval", 0x40000006},
    {"transparent", 0x200},    {"shadow", 0xE00002E0},    {"opaque", 0x60000240},
    {"rectangle", 0xE0000267},
};
// Starting value in setstyle, kept when no style word matches. An empty or unknown word therefore
// gives a standard button and not an error.
const uint4 STANDARD_STYLE = 0xE0000260;

bool matchword(const HXString &value, const char *word)
{
    // The lengths are compared first, so a prefix such as "pop" does not match "popup", and the
    // comparison that follows stays within both texts. Letter case is ignored.
    return value.getlength() == strlen(word)
           && strncasecmp(value.getstring(), word, value.getlength()) == 0;
}

// A 16-bit integer property; false after error code with the text.
bool getint(Call &c, Exec_errors code, int2 &n)
{
    // Setters call this before they touch the button, so a value that is not a number leaves the
    // property as it was. The offending text goes into the error, and n is to be used only after a
    // true result.
    HXString value = valuetext(c);
    if (!HXU_stoi2(value, n)) {
        HXeerror->add(code, 0, 0, value);
        return false;
    }
    return true;
}

} // namespace

struct HXButtonProps {
    static const Row rows[];

    // The cast is unchecked. It holds because the row table is passed on only by HXButton's own
    // getprop and setprop, with this as the object.
    static HXButton *b(HXObject *o) { return static_cast<HXButton *>(o); }

    // Readers.
    static Exec_stat getstyle(HXObject *o, const Row &, Call &c);
    static Exec_stat getstatebit(HXObject *o, const Row &row, Call &c)
    {
        c.ep.setsvalue(HXU_btos(o->getstate(row.bit)));
        return ES_NORMAL;
    }
    static Exec_stat gethilite(HXObject *o, const Row &, Call &c)
    {
        // The hilite is asked for by c.parid, the card or other parent the call names, because the
        // button can answer differently for each. It has three values, so "mixed" is tested before
        // the rest is reduced to true or false.
        uint1 h = b(o)->gethilitevalue(c.parid);
        if (h == CD_HILITE_MIXED)
            c.ep.setsvalue(HXString("mixed"));
        else
            c.ep.setsvalue(HXU_btos(h != CD_HILITE_OFF));
        return ES_NORMAL;
    }
    static Exec_stat geticon(HXObject *o, const Row &row, Call &c)
    {
        HXButton *btn = b(o);
        // The icon table exists only while at least one id is nonzero (see seticon), so a missing
        // table means 0 for every icon row. row.bit is the index into ids.
        c.ep.setnvalue(btn->icons == nullptr ? 0 : btn->icons->ids[row.bit]);
        return ES_NORMAL;
    }
    static Exec_stat getnumber(HXObject *o, const Row &row, Call &c);
    static Exec_stat getmenumode(HXObject *o, const Row &, Call &c)
    {
        // Cleared first so that a mode without a word, such as the MM_NONE that setmenumode stores
        // for unknown words, reads back as empty.
        c.ep.clear();
        for (const Modeword &m : modewords)
            if (m.mode == b(o)->menumode)
                c.ep.setsvalue(HXString(m.word));
        return ES_NORMAL;
    }
    static Exec_stat getstring(HXObject *o, const Row &row, Call &c);
    static Exec_stat getaccelkey(HXObject *o, const Row &, Call &c);
    static Exec_stat getaccelmods(HXObject *o, const Row &, Call &c);
    static Exec_stat getlabel(HXObject *o, const Row &, Call &c)
    {
        HXButton *btn = b(o);
        // While an entry field is open, or when the effective value is asked for, the text comes
        // from getlabeltext. Otherwise the stored label is given as it is, empty if none was set.
        if (btn->entry != nullptr || c.effective)
            puttext(c.ep, btn->getlabeltext());
        else
            puttext(c.ep, btn->label);
        return ES_NORMAL;
    }
    static Exec_stat getformatted(HXObject *o, const Row &row, Call &c);

    // Setters.
    static Exec_stat setstyle(HXObject *o, const Row &, Call &c);
    static Exec_stat setflag(HXObject *o, const Row &row, Call &c)
    {
        return HXObjectProps::setflagrow(o, row, c);
    }
    static Exec_stat setstatebit(HXObject *o, const Row &row, Call &c);
    static Exec_stat sethilite(HXObject *o, const Row &, Call &c);
    static Exec_stat seticon(HXObject *o, const Row &row, Call &c);
    static Exec_stat setmenubutton(HXObject *o, const Row &, Call &c)
    {
        int2 n;
        if (!getint(c, EE_BUTTON_MENUBUTTONNAN, n))
            return ES_ERROR;
        b(o)->menubutton = (uint1)n;
        return ES_NORMAL;
    }
    static Exec_stat setmenuhistory(HXObject *o, const Row &, Call &c)
    {
        int2 n;
        if (!getint(c, EE_BUTTON_MENUHISTORYNAN, n))
            return ES_ERROR;
        b(o)->setmenuhistory(n);
        return ES_NORMAL;
    }
    static Exec_stat setmenulines(HXObject *o, const Row &, Call &c);
    static Exec_stat setmenumode(HXObject *o, const Row &, Call &c);
    static Exec_stat setmenuname(HXObject *o, const Row &, Call &c);
    static Exec_stat setacceltext(HXObject *o, const Row &, Call &c)
    {
        HXButton *btn = b(o);
        delete[] btn->acceltext;
        btn->acceltext = ownedtext(valuetext(c));
        c.dirty = true;
        return ES_NORMAL;
    }
    static Exec_stat setaccelkey(HXObject *o, const Row &, Call &c);
    static Exec_stat setaccelmods(HXObject *o, const Row &, Call &c);
    static Exec_stat setmnemonic(HXObject *o, const Row &, Call &c)
    {
        int2 n;
        if (!getint(c, EE_BUTTON_MNEMONICNAN, n))
            return ES_ERROR;
        HXButton *btn = b(o);
        // The old mnemonic is cleared while its number is still stored, and the new one is set up
        // only after the number has changed. Swapping these steps would make the clearing work
        // with the new number.
        btn->clearmnemonic();
        btn->mnemonic = (uint1)n;
        btn->setupmnemonic();
        c.dirty = true;
        return ES_NORMAL;
    }
    static Exec_stat setdefault(HXObject *o, const Row &, Call &c);
    static Exec_stat setlabel(HXObject *o, const Row &, Call &c);
    static Exec_stat setlabelwidth(HXObject *o, const Row &, Call &c)
    {
        int2 n;
        if (!getint(c, EE_OBJECT_MARGINNAN, n))
            return ES_ERROR;
        HXButton *btn = b(o);
        btn->labelwidth = n;
        // The flag follows the number: a width of 0 means no label width is set.
        btn->setflag(n != 0, BF_HAS_LABEL_WIDTH);
        c.dirty = true;
        return ES_NORMAL;
    }
    static Exec_stat setfamily(HXObject *o, const Row &, Call &c)
    {
        int2 n;
        if (!getint(c, EE_BUTTON_FAMILYNAN, n))
            return ES_ERROR;
        b(o)->family = (uint2)n;
        return ES_NORMAL;
    }
    static Exec_stat settext(HXObject *o, const Row &, Call &c);
};

// For these rows the bit column is an object flag that the shared reader and setter work on
// directly.
#define FLAG(p, bit) {p, HXObjectProps::PK_FLAG, bit, HXObjectProps::getflagrow, HXButtonProps::setflag}
// What the bit column means depends on the handler: a state bit for getstatebit and setstatebit,
// an index into the icon ids for geticon and seticon, the property itself for getnumber, getstring
// and getformatted, and an unused 0 for handlers that serve one property. A new row must supply
// what its handler expects.
#define OWN(p, bit, get, set) {p, HXObjectProps::PK_OWN, bit, HXButtonProps::get, HXButtonProps::set}
// The formatted sizes are computed on each read from the label, font, margins and icon, so these
// rows have no setter.
#define READ(p, bit, get) {p, HXObjectProps::PK_OWN, bit, HXButtonProps::get, nullptr}

const Row HXButtonProps::rows[] = {
    OWN(P_STYLE, 0, getstyle, setstyle),
    FLAG(P_AUTO_ARM, BF_AUTO_ARM),
    FLAG(P_AUTO_HILITE, BF_AUTO_HILITE),
    FLAG(P_ARM_BORDER, BF_ARM_BORDER),
    FLAG(P_ARM_FILL, BF_ARM_FILL),
    FLAG(P_HILITE_BORDER, BF_HILITE_BORDER),
    FLAG(P_HILITE_FILL, BF_HILITE_FILL),
    OWN(P_ARM, BS_ARMED, getstatebit, setstatebit),
    OWN(P_HILITE, 0, gethilite, sethilite),
    OWN(P_ARMED_ICON, IS_ARMED, geticon, seticon),
    OWN(P_DISABLED_ICON, IS_DISABLED, geticon, seticon),
    OWN(P_HILITED_ICON, IS_HILITED, geticon, seticon),
    OWN(P_ICON, IS_ICON, geticon, seticon),
    OWN(P_VISITED_ICON, IS_VISITED, geticon, seticon),
    FLAG(P_SHARED_HILITE, BF_SHARED_HILITE),
    FLAG(P_SHOW_HILITE, BF_SHOW_HILITE),
    FLAG(P_SHOW_ICON, BF_SHOW_ICON),
    FLAG(P_SHOW_NAME, BF_SHOW_NAME),
    OWN(P_MENU_MOUSE_BUTTON, P_MENU_MOUSE_BUTTON, getnumber, setmenubutton),
    OWN(P_MENU_HISTORY, P_MENU_HISTORY, getnumber, setmenuhistory),
    OWN(P_MENU_LINES, P_MENU_LINES, getnumber, setmenulines),
    OWN(P_MENU_MODE, 0, getmenumode, setmenumode),
    OWN(P_MENU_NAME, P_MENU_NAME, getstring, setmenuname),
    OWN(P_ACCELERATOR_TEXT, P_ACCELERATOR_TEXT, getstring, setacceltext),
    OWN(P_ACCELERATOR_KEY, 0, getaccelkey, setaccelkey),
    OWN(P_ACCELERATOR_MODIFIERS, 0, getaccelmods, setaccelmods),
    OWN(P_MNEMONIC, P_MNEMONIC, getnumber, setmnemonic),
    {P_DEFAULT, HXObjectProps::PK_FLAG, BF_DEFAULT, HXObjectProps::getflagrow,
     HXButtonProps::setdefault},
    OWN(P_LABEL, 0, getlabel, setlabel),
    OWN(P_LABEL_WIDTH, P_LABEL_WIDTH, getnumber, setlabelwidth),
    OWN(P_FAMILY, P_FAMILY, getnumber, setfamily),
    OWN(P_VISITED, BS_VISITED, getstatebit, setstatebit),
    READ(P_FORMATTED_WIDTH, P_FORMATTED_WIDTH, getformatted),
    READ(P_FORMATTED_HEIGHT, P_FORMATTED_HEIGHT, getformatted),
    OWN(P_TEXT, P_TEXT, getstring, settext),
};

#undef FLAG
#undef OWN
#undef READ

// Readers.

Exec_stat HXButtonProps::getstyle(HXObject *o, const Row &, Call &c)
{
    const char *word;
    switch (b(o)->flags & BF_STYLE) {
    case BS_MENU: {
        HXStack *stack = o->getstack();
        // The two menu words share one set of style bits, so the word cannot come from the flags.
        // It depends on the stack: "popup" where hcaddress() is true, "menu" elsewhere or when
        // there is no stack. A style set as "popup" can thus read back as "menu".
        word = stack != nullptr && stack->hcaddress() ? "popup" : "menu";
        break;
    }
    case BS_CHECKBOX:
        word = "checkbox";
        break;
    case BS_RADIO:
        word = "radiobutton";
        break;
    case BS_ROUNDRECT:
        word = "roundrect";
        break;
    case BS_RECTANGLE:
        word = "rectangle";
        break;
    case BS_OVAL:
        word = "oval";
        break;
    default:
        // These four styles have no style bits of their own and are told apart by object flags, in
        // this order: a button that is not opaque is "transparent" even if its shadow or border
        // flag is on, and a shadow hides the question of the border.
        word = !o->getflag(OF_OPAQUE)     ? "transparent"
               : o->getflag(OF_SHADOW)    ? "shadow"
               : o->getflag(OF_SHOW_BORDER) ? "standard"
                                            : "opaque";
        break;
    }
    c.ep.setsvalue(HXString(word));
    return ES_NORMAL;
}

Exec_stat HXButtonProps::getnumber(HXObject *o, const Row &row, Call &c)
{
    HXButton *btn = b(o);
    switch (row.bit) {
    case P_MENU_MOUSE_BUTTON:
        c.ep.setnvalue(btn->menubutton);
        break;
    case P_MENU_HISTORY:
        c.ep.setnvalue(btn->menuhistory);
        break;
    case P_MENU_LINES:
        c.ep.setnvalue(btn->menulines);
        break;
    case P_MNEMONIC:
        c.ep.setnvalue(btn->mnemonic);
        break;
    case P_LABEL_WIDTH:
        c.ep.setnvalue(btn->labelwidth);
        break;
    default:
        // The family row relies on falling through to here. A new row that uses getnumber needs
        // its own case, or it would read back the family number.
        c.ep.setnvalue(btn->family);
        break;
    }
    return ES_NORMAL;
}

Exec_stat HXButtonProps::getstring(HXObject *o, const Row &row, Call &c)
{
    HXButton *btn = b(o);
    // Any row other than the menu name and the accelerator text gets the menu text, which is what
    // P_TEXT reads.
    puttext(c.ep, row.bit == P_MENU_NAME          ? btn->menuname
                  : row.bit == P_ACCELERATOR_TEXT ? btn->acceltext
                                                  : btn->menustring);
    return ES_NORMAL;
}

Exec_stat HXButtonProps::getaccelkey(HXObject *o, const Row &, Call &c)
{
    uint2 key = b(o)->accelkey;
    // A key below 256 is a single character, so 97 reads back as "a". Larger ones are looked up by
    // name, and 0 means no accelerator. A code that is not in the table ends on the last row,
    // whose empty name gives empty text.
    if (key == 0)
        c.ep.clear();
    else if (key < 256) {
        char ch = (char)key;
        c.ep.copysvalue(&ch, 1);
    } else {
        const Keyname *row = keynames;
        while (row->code != 0 && row->code != key)
            row++;
        c.ep.setsvalue(HXString(row->name));
    }
    return ES_NORMAL;
}

Exec_stat HXButtonProps::getaccelmods(HXObject *o, const Row &, Call &c)
{
    std::string words;
    for (const Modword &m : modwords)
        if (b(o)->accelmods & m.bit) {
            if (!words.empty())
                words += ',';
            words += m.word;
        }
    c.ep.copysvalue(words.data(), (uint4)words.size());
    return ES_NORMAL;
}

Exec_stat HXButtonProps::getformatted(HXObject *o, const Row &row, Call &c)
{
    HXButton *btn = b(o);
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    btn->getfontatts(fname, height, size, style, font);
    int4 l, t, r, bm;
    {
        int2 ml, mt, mr, mb;
        btn->getmargins(ml, mt, mr, mb);
        l = ml;
        t = mt;
        r = mr;
        bm = mb;
    }
    // A check mark is counted only for checkbox and radio buttons that do not show an icon. The
    // test is on the show flag, so a button with the flag on but no icon image gets neither the
    // mark nor an icon width.
    Boolean checklike = btn->getstyle() == BS_CHECKBOX || btn->getstyle() == BS_RADIO;
    Boolean iconless = !btn->getflag(BF_SHOW_ICON);
    HXImage *icon = iconless ? nullptr : btn->iconimage();
    int4 value;
    // The width is built up in order: the widest label line plus both side margins, then the check
    // mark, then the icon as a minimum, then the arrow of an option or cascade menu. With a widest
    // line of 40, margins of 4 and an icon 60 wide, 48 grows to 60, and an option arrow is added
    // to that 60. Without a label the count starts at 0, with no margins.
    if (row.bit == P_FORMATTED_WIDTH) {
        const char *text = btn->getlabeltext();
        uint4 length = text != nullptr ? (uint4)strlen(text) : 0;
        value = 0;
        if (length != 0) {
            // The widest line of the label.
            int4 widest = 0;
            const char *s = text;
            while (true) {
                const char *eol = strchr(s, '\n');
                uint4 n = eol != nullptr ? (uint4)(eol - s) : (uint4)strlen(s);
                // The length is limited before the cast to 16 bits; a line of 65536 bytes would
                // otherwise wrap to 0 and measure as empty.
                widest = std::max(widest, HXF_textwidth(font, s, (uint2)std::min<uint4>(n, 65535)));
                if (eol == nullptr)
                    break;
                s = eol + 1;
            }
            value = widest + l + r;
        }
        if (checklike && iconless)
            value += l + HX_CHECK_SIZE;
        if (icon != nullptr)
            value = std::max<int4>(value, icon->getrect().width);
        if (btn->menumode == MM_OPTION)
            value += HX_OPTION_ARROW_WIDTH * 3 / 2;
        else if (btn->menumode == MM_CASCADE)
            value += btn->getrect().height;
    } else {
        // Without a font structure the text height from getfontatts stands in for ascent plus
        // descent. The check mark and the icon then act as minimums and are not added.
        value = (font != nullptr ? font->ascent + font->descent : height) + t + bm;
        if (checklike && iconless && value < HX_CHECK_SIZE)
            value = HX_CHECK_SIZE;
        if (icon != nullptr)
            value = std::max<int4>(value, icon->getrect().height);
    }
    c.ep.setnvalue(value);
    return ES_NORMAL;
}

// Setters.

Exec_stat HXButtonProps::setstyle(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    HXString value = valuetext(c);
    uint4 set = STANDARD_STYLE;
    for (const Styleword &s : stylewords)
        if (matchword(value, s.word))
            set = s.flags;
    // The entry field belongs to the old style and goes before the flags change. It is made again
    // below only if the new style is a menu in combobox mode and the button is open.
    if (btn->entry != nullptr)
        btn->deleteentry();
    btn->setflag(false, STYLE_MASK);
    btn->setflag(true, set);
    // A radio style always turns shared hilite off. A script that wants it on must set it after
    // the style.
    if ((set & BF_STYLE) == BS_RADIO)
        btn->setflag(false, BF_SHARED_HILITE);
    if ((set & BF_STYLE) == BS_MENU) {
        if (btn->menumode == MM_COMBO && btn->opened != 0)
            btn->createentry();
        else if (btn->menumode == MM_TABBED)
            btn->maketabs();
    }
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXButtonProps::setstatebit(HXObject *o, const Row &row, Call &c)
{
    HXString value = valuetext(c);
    Boolean on;
    if (!HXU_stob(value, on)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return ES_ERROR;
    }
    // Setting a state the button already has asks for no redraw. The comparison must come before
    // setstate, which would make both sides equal.
    c.dirty = o->getstate(row.bit) != on;
    o->setstate(on, row.bit);
    // Arm and visited each have an icon of their own, so the icon to show is chosen again when
    // either is set.
    if (row.bit == BS_VISITED || row.bit == BS_ARMED)
        b(o)->reseticon();
    return ES_NORMAL;
}

Exec_stat HXButtonProps::sethilite(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    HXString value = valuetext(c);
    uint1 h;
    Boolean on;
    // "mixed" is tried before the boolean conversion, which would otherwise have to judge a word
    // that is neither true nor false.
    if (matchword(value, "mixed"))
        h = CD_HILITE_MIXED;
    else if (HXU_stob(value, on))
        h = on ? CD_HILITE_ON : CD_HILITE_OFF;
    else {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return ES_ERROR;
    }
    // The rest runs only when the button reports true for the new hilite. radio() is called just
    // when the button ends up hilited, so turning one off does not start the radio handling.
    if (btn->sethilite(c.parid, h)) {
        if (btn->getstate(BS_HILITED))
            btn->radio();
        btn->reseticon();
        c.dirty = true;
    }
    return ES_NORMAL;
}

Exec_stat HXButtonProps::seticon(HXObject *o, const Row &row, Call &c)
{
    HXButton *btn = b(o);
    HXString value = valuetext(c);
    uint4 id;
    // A value that reads as a number is used as an id without looking for the image. Other text is
    // taken as an image name and searched from the button's stack; if there is no stack or no such
    // image, the id is 0, which clears this icon.
    if (!HXU_stoui4(value, id)) {
        HXStack *stack = btn->getstack();
        HXObject *image = stack != nullptr ? stack->getobjname(CT_IMAGE, value) : nullptr;
        id = image != nullptr ? image->getid() : 0;
    }
    if (btn->icons == nullptr)
        btn->icons = new HXButtonIcons;
    btn->icons->ids[row.bit] = id;
    // The table is dropped when its last id becomes 0, keeping the rule that geticon relies on.
    // With only the armed icon set, setting it to 0 deletes the table and turns off both icon
    // flags; setting any icon to a nonzero id turns both on, even if showIcon had been switched
    // off.
    bool any = false;
    for (uint4 i : btn->icons->ids)
        any = any || i != 0;
    if (!any) {
        delete btn->icons;
        btn->icons = nullptr;
        btn->setflag(false, BF_HAS_ICONS | BF_SHOW_ICON);
    } else {
        btn->setflag(true, BF_HAS_ICONS | BF_SHOW_ICON);
        btn->reseticon();
    }
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXButtonProps::setmenulines(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    HXString value = valuetext(c);
    // Empty text restores the default of 5 lines and clears the flag that marks an explicit
    // setting. An explicit 5 sets the flag, so the two cases differ even though both read back as
    // 5.
    if (value.getlength() == 0) {
        btn->menulines = 5;
        btn->setflag(false, BF_HAS_MENU_LINES);
    } else {
        int2 n;
        if (!getint(c, EE_BUTTON_MENULINESNAN, n))
            return ES_ERROR;
        btn->menulines = (uint2)n;
        btn->setflag(true, BF_HAS_MENU_LINES);
    }
    // The menu is let go so that it is not kept at the old number of lines.
    btn->freemenu(false);
    return ES_NORMAL;
}

Exec_stat HXButtonProps::setmenumode(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    HXString value = valuetext(c);
    // What the old mode built is taken down before menumode changes: the entry field if there is
    // one, the menu if not. Tabs are freed after the change and made again only for a tabbed
    // button whose style is menu.
    if (btn->entry != nullptr)
        btn->deleteentry();
    else
        btn->freemenu(false);
    uint1 mode = MM_NONE;
    for (const Modeword &m : modewords)
        if (matchword(value, m.word))
            mode = m.mode;
    btn->menumode = mode;
    btn->freetabs();
    if (mode == MM_COMBO) {
        if (btn->opened != 0)
            btn->createentry();
    } else if (mode == MM_TABBED && btn->getstyle() == BS_MENU)
        btn->maketabs();
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXButtonProps::setmenuname(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    // The menu found under the old name is released before that name is deleted.
    btn->freemenu(false);
    delete[] btn->menuname;
    btn->menuname = ownedtext(valuetext(c));
    // The new menu is looked up at once only for an open button, so that its accelerators work in
    // this stack before the menu is first shown.
    if (btn->menuname != nullptr && btn->opened != 0 && btn->findmenu()
        && btn->menu != nullptr)
        btn->menu->installaccels(btn->getstack());
    return ES_NORMAL;
}

Exec_stat HXButtonProps::setaccelkey(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    HXString value = valuetext(c);
    // The first character is the fallback: "a" gives 97, "f1" is found in the table and gives
    // 0xffbe, and an unlisted word such as "foo" gives 102, the code of "f". The cast to an
    // unsigned byte keeps characters above 127 from turning into large codes that would be taken
    // for named keys.
    uint2 key = value.getlength() == 0 ? 0 : (uint1)value.getstring()[0];
    if (value.getlength() > 1)
        for (const Keyname *row = keynames; row->code != 0; row++)
            if (matchword(value, row->name)) {
                key = (uint2)row->code;
                break;
            }
    btn->accelkey = key;
    // The stack list is told the key and the modifiers together, so a change to either one
    // registers the full pair again.
    if (HXstacks != nullptr)
        HXstacks->changeaccelerator(btn, btn->accelkey, btn->accelmods);
    return ES_NORMAL;
}

Exec_stat HXButtonProps::setaccelmods(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    HXString value = valuetext(c);
    const char *s = value.getstring();
    uint4 l = value.getlength();
    // The bits are gathered here and stored only after the whole list has been read, so a bad word
    // leaves the old modifiers in force. " Shift , control" gives 1 | 8 = 9 and reads back as
    // "shift,control".
    uint1 mods = 0;
    uint4 i = 0;
    while (i < l) {
        while (i < l && isspace((unsigned char)s[i]))
            i++;
        uint4 start = i;
        while (i < l && s[i] != ',')
            i++;
        uint4 end = i;
        while (end > start && isspace((unsigned char)s[end - 1]))
            end--;
        HXString word(s + start, end - start);
        // The comma is stepped over before the empty word is skipped; otherwise "shift,,alt" would
        // stay at the second comma for ever.
        if (i < l)
            i++;    // the comma
        if (word.getlength() == 0)
            continue;
        uint1 bit = 0;
        for (const Modword &m : modwords)
            if (matchword(word, m.word))
                bit = m.bit;
        // "option" is accepted as another word for alt (4) and reads back as "alt".
        if (bit == 0 && matchword(word, "option"))
            bit = 4;
        if (bit == 0) {
            HXeerror->add(EE_BUTTON_BADMODIFIER, 0, 0, word);
            return ES_ERROR;
        }
        mods |= bit;
    }
    btn->accelmods = mods;
    if (HXstacks != nullptr)
        HXstacks->changeaccelerator(btn, btn->accelkey, btn->accelmods);
    return ES_NORMAL;
}

Exec_stat HXButtonProps::setdefault(HXObject *o, const Row &row, Call &c)
{
    HXButton *btn = b(o);
    Boolean changed;
    if (!HXObjectProps::setbit(o, row, c, changed))
        return ES_ERROR;
    // The card and the ring need work only if the flag changed on an open button and the ring
    // state does not already agree with it.
    if (!changed || btn->opened == 0 || btn->getflag(BF_DEFAULT) == btn->getstate(BS_DEFAULT_RING))
        return ES_NORMAL;
    HXCard *card = btn->getcard();
    if (btn->getflag(BF_DEFAULT)) {
        // The card is told first which button is its default, or that this one no longer is, and
        // then the button's own default state is switched to match.
        if (card != nullptr)
            card->setdefbutton(btn);
        btn->setdefault(true);
    } else {
        if (card != nullptr)
            card->freedefbutton(btn);
        btn->setdefault(false);
    }
    return ES_NORMAL;
}

Exec_stat HXButtonProps::setlabel(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    // The entry is consulted before the comparison below, which could otherwise end the call by
    // judging the new value against a label older than the text in the field.
    if (btn->entry != nullptr)
        btn->getentrytext();
    HXString value = valuetext(c);
    if (btn->label != nullptr && strlen(btn->label) == value.getlength()
        && memcmp(btn->label, value.getstring(), value.getlength()) == 0)
        return ES_NORMAL;
    // The mnemonic is cleared while the old label still exists and set up again once the new one
    // is in place, since the label takes part in where the mnemonic is shown.
    btn->clearmnemonic();
    delete[] btn->label;
    btn->label = ownedtext(value);
    btn->setflag(btn->label != nullptr, BF_HAS_LABEL);
    if (btn->entry != nullptr)
        btn->entry->settext(0, HXString(btn->label), false);
    btn->setupmnemonic();
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXButtonProps::settext(HXObject *o, const Row &, Call &c)
{
    HXButton *btn = b(o);
    HXString value = valuetext(c);
    // Setting the same text again stops here, so the menu, the tabs and the chosen menu history
    // all survive. Only a real change goes on to rebuild them and put the history back to 1.
    if (btn->menustring != nullptr && strlen(btn->menustring) == value.getlength()
        && memcmp(btn->menustring, value.getstring(), value.getlength()) == 0)
        return ES_NORMAL;
    if (btn->menustring == nullptr && value.getlength() == 0)
        return ES_NORMAL;
    btn->freemenu(false);
    btn->freetabs();
    char *old = btn->menustring;
    btn->menustring = ownedtext(value);
    btn->setflag(btn->menustring != nullptr, BF_HAS_MENU_TEXT);
    // Tabbed buttons are left out because their text is not looked up as a menu; for them the
    // redraw below is asked for in any case.
    if (btn->opened != 0 && btn->menustring != nullptr && btn->menumode != MM_TABBED)
        (void)btn->findmenu();
    delete[] old;
    btn->menuhistory = 1;
    // Other modes need a redraw only if resetlabel reports true.
    if (btn->resetlabel() || btn->menumode == MM_TABBED)
        c.dirty = true;
    btn->menubarchanged();
    return ES_NORMAL;
}

// The button's own setprop and getprop.

Exec_stat HXButton::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                            const HXString &index, Boolean effective)
{
    auto base = [&] { return HXControl::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXButtonProps::rows, which, parid, ep, index, effective, base);
}

Exec_stat HXButton::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                            const HXString &pname, const HXString &index, Boolean effective)
{
    Call c = {parid, ep, pname, index, effective, false, false, {}};
    auto base = [&] {
        switch (which) {
        case P_NAME: {
            // The name can serve as the button's label, so the mnemonic is cleared under the old
            // name and set up under the new one. The setup also runs when the name is refused,
            // which puts the old mnemonic back.
            clearmnemonic();
            Exec_stat stat = HXControl::setprop(parid, which, ep, pname, index, effective);
            setupmnemonic();
            return stat;
        }
        case P_DISABLED:
        case P_ENABLED:
        case P_TEXT_FONT:
        case P_TEXT_HEIGHT:
        case P_TEXT_SIZE:
        case P_TEXT_STYLE: {
            // The state bit marks the button as being inside this call while HXControl does its
            // work. It is cleared before the result is examined, so an error cannot leave it on.
            setstate(true, BS_IN_SETPROP);
            Exec_stat stat = HXControl::setprop(parid, which, ep, pname, index, effective);
            setstate(false, BS_IN_SETPROP);
            if (stat == ES_NORMAL) {
                // These properties are handled by HXControl and do not set c.dirty, so this branch
                // redraws the button itself, after the icon and menu have been brought up to date.
                reseticon();
                rebuildmenu();
                if (opened != 0)
                    redrawme(rect, false);
            }
            return stat;
        }
        default:
            return HXControl::setprop(parid, which, ep, pname, index, effective);
        }
    };
    return HXObjectProps::set(this, HXButtonProps::rows, which, c, base, [&] {
        if (c.dirty && opened != 0)
            redrawme(rect, false);
    });
}

// A menu shaped by the font or the enabled state is built again; a menu bar shows it.
void HXButton::rebuildmenu()
{
    freemenu(false);
    menubarchanged();
}

void HXButton::menubarchanged()
{
    if (parent == nullptr || parent->gettype() != CT_GROUP)
        return;
    // The group is marked before the checks below, so the change stays recorded on it even when
    // menus are locked or there is no screen and the menu bar is not updated now.
    parent->setstate(true, HX_GROUP_MENUS_CHANGED);
    if ((parent == HXmenubar || parent == HXdefaultmenubar) && !HXlockmenus && HXscreen != nullptr)
        HXscreen->updatemenubar(true);
}
