// The properties of a stack.
//
// Plain flag and state bits are rows of one table; the rows that do more than flip a bit
// are the cases after it. A failed set adds its code and leaves the property as it was,
// except where a case says otherwise.
#include "stacks/HXStack.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXCipher.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXGroup.h"
#include "stacks/HXDispatch.h"

namespace {

enum Bit_word { BW_FLAGS, BW_STATE };

// A property that is one bit of the flags or the state word, read as a boolean and set
// with "true" or "false" (error 351 otherwise). settable false: read only here.
struct Bitprop {
    Properties which;
    Bit_word word;
    uint4 bit;
    bool settable;
};

const Bitprop bitprops[] = {
    // property               word      bit                           settable
    {P_SAVE_COMPRESSED,       BW_FLAGS, HX_STACK_SAVE_COMPRESSED,     true},
    {P_CANT_ABORT,            BW_FLAGS, HX_STACK_CANT_ABORT,          true},
    {P_CANT_DELETE,           BW_FLAGS, HX_STACK_CANT_DELETE,         true},
    {P_RESIZABLE,             BW_FLAGS, HX_STACK_RESIZABLE,           true},
    {P_STARTUP_ICONIC,        BW_FLAGS, HX_STACK_STARTUP_ICONIC,      true},
    {P_DESTROY_STACK,         BW_FLAGS, HX_STACK_DESTROY_STACK,       true},
    {P_DESTROY_WINDOW,        BW_FLAGS, HX_STACK_DESTROY_WINDOW,      true},
    {P_ALWAYS_BUFFER,         BW_FLAGS, HX_STACK_ALWAYS_BUFFER,       true},
    {P_WINDOW_MANAGER_PLACE,  BW_FLAGS, HX_STACK_WM_PLACE,            true},
    {P_HC_ADDRESSING,         BW_FLAGS, HX_STACK_HC_ADDRESSING,       true},
    {P_HC_STACK,              BW_FLAGS, HX_STACK_HC_STACK,            false},
    {P_DYNAMIC_PATHS,         BW_FLAGS, HX_STACK_DYNAMIC_PATHS,       true},
    {P_FORMAT_FOR_PRINTING,   BW_FLAGS, HX_STACK_FORMAT_FOR_PRINTING, true},
    {P_ICONIC,                BW_STATE, HX_STACK_S_ICONIC,            true},
    {P_EDIT_MENUS,            BW_STATE, HX_STACK_S_EDIT_MENUS,        true},
};

// Properties that do not apply to stacks: error 360 both ways (layer reads 0).
const Properties notforstacks[] = {
    P_SHOW_BORDER, P_LOCK_LOCATION, P_DISABLED, P_ENABLED, P_OPAQUE,
    P_SHADOW, P_THREED, P_BORDER_WIDTH, P_TOOL_TIP,
};

// Words of the "style" property by style number, and the words setting accepts.
const char *const stylewords[] = {"toplevel", "modeless", "palette", "modal"};
struct Styleword {
    const char *word;
    uint1 style;
};
const Styleword styleset[] = {
    {"modal", 3},   {"dialog", 3},   {"movable", 3},   {"modeless", 1},
    {"palette", 2}, {"shadow", 2},   {"roundrect", 2},
};

// The decoration words in the order "decorations" answers them.
struct Decorword {
    const char *word;
    uint2 bit;
};
const Decorword decorwords[] = {
    {"title", HX_DECOR_TITLE},       {"menu", HX_DECOR_MENU},
    {"minimize", HX_DECOR_MINIMIZE}, {"maximize", HX_DECOR_MAXIMIZE},
    {"close", HX_DECOR_CLOSE},
};

// The link colours that a stack without its own uses.
const HXLinkcolor defaultlink = {0, 0, 61374, nullptr};
const HXLinkcolor defaulthilite = {65535, 0, 0, nullptr};
const HXLinkcolor defaultvisited = {20804, 6241, 32824, nullptr};

// What "passkey" answers for a password stack whose password was not given.
const char lockedkey[] = "aaaaaaaa";

// A 16-bit unsigned number; a larger one is refused rather than cut.
bool stoui16(const HXString &s, uint2 &d)
{
    uint4 n;
    if (!HXU_stoui4(s, n) || n > 65535)
        return false;
    d = (uint2)n;
    return true;
}

void putbool(HXExecPoint &ep, bool b)
{
    ep.setsvalue(HXString(b ? "true" : "false"));
}

void putstring(HXExecPoint &ep, const char *s)
{
    if (s == nullptr)
        ep.clear();
    else
        ep.copysvalue(s, (uint4)strlen(s));
}

// Appends the short id or short name of an object as a line of a list.
void listobject(HXExecPoint &ep, HXObject *object, bool names, bool &first)
{
    HXExecPoint one(ep);
    (void)object->names(names ? P_SHORT_NAME : P_SHORT_ID, one);
    one.tos();
    ep.concat(one.getsvalue(), EC_RETURN, first);
    first = false;
}

} // namespace

const HXLinkatts &HXStack::getlinkatts() const
{
    static const HXLinkatts defaults = {defaultlink, defaulthilite, defaultvisited, 1};
    return linkatts != nullptr ? *linkatts : defaults;
}

void HXStack::getlinkcolor(const HXLinkcolor &c, HXExecPoint &ep)
{
    HXColor color{0, c.red, c.green, c.blue, 0, 0};
    HXU_get_color(ep, c.name, color);
}

Exec_stat HXStack::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &key, Boolean effective)
{
    for (const Bitprop &row : bitprops)
        if (row.which == which) {
            putbool(ep, row.word == BW_FLAGS ? getflag(row.bit) : getstate(row.bit));
            return ES_NORMAL;
        }
    for (Properties p : notforstacks)
        if (p == which) {
            HXeerror->add(EE_OBJECT_SETNOPROP, 0, 0);
            return ES_ERROR;
        }

    switch (which) {
    case P_EDIT_BACKGROUND:
        putbool(ep, editing != nullptr);
        return ES_NORMAL;
    case P_STACK_FILES:
        getstackfiles(ep);
        return ES_NORMAL;
    case P_LOCK_SCREEN:
        putbool(ep, HXlockscreen > 0);
        return ES_NORMAL;
    case P_LINK_COLOR:
    case P_LINK_HILITE_COLOR:
    case P_LINK_VISITED_COLOR: {
        if (linkatts == nullptr && !effective) {
            ep.clear();
            return ES_NORMAL;
        }
        const HXLinkcolor *c;
        if (which == P_LINK_COLOR)
            c = linkatts != nullptr ? &linkatts->color : &defaultlink;
        else if (which == P_LINK_HILITE_COLOR)
            c = linkatts != nullptr ? &linkatts->hilitecolor : &defaulthilite;
        else
            c = linkatts != nullptr ? &linkatts->visitedcolor : &defaultvisited;
        getlinkcolor(*c, ep);
        return ES_NORMAL;
    }
    case P_UNDERLINE_LINKS:
        if (linkatts == nullptr && !effective)
            ep.clear();
        else
            putbool(ep, linkatts == nullptr || linkatts->underline != 0);
        return ES_NORMAL;
    case P_LONG_NAME:
    case P_LONG_ID:
        if (!issubstack()) {
            const char *sname = filename != nullptr ? filename : name != nullptr ? name : "";
            uint4 size = (uint4)strlen(sname) + 9;
            char *buffer = ep.getbuffer(size);
            if (buffer == nullptr)
                return ES_ERROR;
            snprintf(buffer, size, "stack \"%s\"", sname);
            ep.setstrlen();
            return ES_NORMAL;
        }
        // A substack is found by its name in its main stack, never by an id.
        if (which == P_LONG_ID && name != nullptr)
            return HXObject::getprop(parid, P_LONG_NAME, ep, key, effective);
        break;
    case P_NUMBER: {
        uint2 number = 0;
        if (issubstack())
            static_cast<HXStack *>(parent)->count(CT_STACK, CT_UNDEFINED, this, number);
        ep.setnvalue(number);
        return ES_NORMAL;
    }
    case P_LAYER:
        ep.setnvalue((uint4)0);
        return ES_NORMAL;
    case P_FILE_NAME:
        if (effective && issubstack())
            return parent->getprop(parid, which, ep, key, effective);
        putstring(ep, filename);
        return ES_NORMAL;
    case P_CLOSE_BOX:
        putbool(ep, getflag(HX_STACK_DECORATIONS) && (decorations & HX_DECOR_CLOSE));
        return ES_NORMAL;
    case P_DRAGGABLE:
        putbool(ep, getflag(HX_STACK_DECORATIONS) && (decorations & HX_DECOR_TITLE));
        return ES_NORMAL;
    case P_ZOOM_BOX:
        putbool(ep, getflag(HX_STACK_DECORATIONS) && (decorations & HX_DECOR_MAXIMIZE));
        return ES_NORMAL;
    case P_MIN_WIDTH:
        ep.setnvalue(minwidth);
        return ES_NORMAL;
    case P_MIN_HEIGHT:
        ep.setnvalue(minheight);
        return ES_NORMAL;
    case P_MAX_WIDTH:
        ep.setnvalue(maxwidth);
        return ES_NORMAL;
    case P_MAX_HEIGHT:
        ep.setnvalue(maxheight);
        return ES_NORMAL;
    case P_RECENT_CARDS:
    case P_RECENT_NAMES:
        ep.clear();
        if (HXrecent != nullptr) {
            if (which == P_RECENT_CARDS)
                HXrecent->getlongids(this, ep);
            else
                HXrecent->getnames(this, ep);
        }
        return ES_NORMAL;
    case P_MAIN_STACK:
        if (issubstack())
            putstring(ep, parent->getname());
        else if (parent != nullptr)
            putstring(ep, name);
        else
            ep.clear();
        return ES_NORMAL;
    case P_SUBSTACKS: {
        ep.clear();
        HXStack *s = substacks;
        bool first = true;
        if (s != nullptr)
            do {
                ep.concat(HXString(s->name != nullptr ? s->name : ""), EC_RETURN, first);
                first = false;
                s = s->next();
            } while (s != substacks);
        return ES_NORMAL;
    }
    case P_BACKGROUND_IDS:
    case P_BACKGROUND_NAMES: {
        // While a group is edited, the stack's own controls are the ones set aside.
        HXControl *list = editing != nullptr ? savecontrols : controls;
        ep.clear();
        bool first = true;
        HXControl *c = list;
        if (c != nullptr)
            do {
                if (c->gettype() == CT_GROUP && static_cast<HXGroup *>(c)->isbackground())
                    listobject(ep, c, which == P_BACKGROUND_NAMES, first);
                c = c->next();
            } while (c != list);
        return ES_NORMAL;
    }
    case P_CARD_IDS:
    case P_CARD_NAMES: {
        HXCard *list = editing != nullptr ? savecards : cards;
        ep.clear();
        bool first = true;
        HXCard *c = list;
        if (c != nullptr)
            do {
                listobject(ep, c, which == P_CARD_NAMES, first);
                c = c->next();
            } while (c != list);
        return ES_NORMAL;
    }
    case P_EXTERNALS:
        putstring(ep, externals);
        return ES_NORMAL;
    case P_EXTERNAL_PACKAGES:
    case P_EXTERNAL_COMMANDS:
    case P_EXTERNAL_FUNCTIONS:
        // No external package is ever loaded on this host.
        ep.clear();
        return ES_NORMAL;
    case P_PASSWORD:
        // The stored key belongs only to whoever gave the password this session.
        putstring(ep, iskeyed() ? password : nullptr);
        return ES_NORMAL;
    case P_PASSKEY:
        putstring(ep, password == nullptr ? nullptr : iskeyed() ? password : lockedkey);
        return ES_NORMAL;
    case P_MODE:
        ep.setnvalue(getmode());
        return ES_NORMAL;
    case P_PIXMAP_ID:
    case P_WINDOW_ID:
        // No stack has a platform window or buffer yet.
        ep.setnvalue((uint4)0);
        return ES_NORMAL;
    case P_DECORATIONS: {
        if (!getflag(HX_STACK_DECORATIONS)) {
            ep.setsvalue(HXString("default"));
            return ES_NORMAL;
        }
        if (decorations & HX_DECOR_NUMERIC) {
            ep.setnvalue((uint4)(decorations & ~HX_DECOR_NUMERIC));
            return ES_NORMAL;
        }
        ep.clear();
        bool first = true;
        for (const Decorword &d : decorwords)
            if (decorations & d.bit) {
                ep.concat(HXString(d.word), EC_COMMA, first);
                first = false;
            }
        return ES_NORMAL;
    }
    case P_SIZE:
        ep.setsvalue(HXString("10000"));
        return ES_NORMAL;
    case P_FREE_SIZE:
        ep.setsvalue(HXString("0"));
        return ES_NORMAL;
    case P_OWNER:
        if (!issubstack())
            ep.clear();
        else
            return parent->getprop(0, P_LONG_ID, ep, key, false);
        return ES_NORMAL;
    case P_MENUBAR:
        putstring(ep, menubar);
        return ES_NORMAL;
    case P_CHARSET:
        ep.setsvalue(HXString(getstate(HX_STACK_S_ISO) ? "ISO" : "MacOS"));
        return ES_NORMAL;
    case P_WINDOW_SHAPE:
        ep.setnvalue(windowshape);
        return ES_NORMAL;
    case P_STYLE:
        ep.setsvalue(HXString(stylewords[userlevel() & 3]));
        return ES_NORMAL;
    case P_ICON:
        ep.setnvalue(iconid);
        return ES_NORMAL;
    case P_LABEL:
        putstring(ep, title);
        return ES_NORMAL;
    case P_VSCROLL:
        ep.setnvalue(getscroll());
        return ES_NORMAL;
    default:
        break;
    }
    return HXObject::getprop(parid, which, ep, key, effective);
}

Exec_stat HXStack::setflagprop(uint4 bit, const HXString &value, bool isstate)
{
    uint4 &word = isstate ? state : flags;
    Boolean changed = false;
    if (!HXU_matchflags(value, word, bit, changed)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXStack::setdecorbit(uint2 bit, const HXString &value)
{
    Boolean on;
    if (!HXU_stob(value, on)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return ES_ERROR;
    }
    setflag(true, HX_STACK_DECORATIONS);
    decorations &= ~HX_DECOR_NUMERIC;
    decorations |= HX_DECOR_TITLE;
    if (on)
        decorations |= bit;
    else if (bit != HX_DECOR_TITLE)
        decorations &= ~bit;
    return ES_NORMAL;
}

Exec_stat HXStack::setdecorations(const HXString &value)
{
    decorations = 0;
    if (value == HXString("default")) {
        setflag(false, HX_STACK_DECORATIONS);
        return ES_NORMAL;
    }
    setflag(true, HX_STACK_DECORATIONS);
    uint2 number;
    if (stoui16(value, number)) {
        decorations = (uint2)(number | HX_DECOR_NUMERIC);
        return ES_NORMAL;
    }
    const char *p = value.getstring();
    const char *end = p + value.getlength();
    while (p < end) {
        const char *comma = (const char *)memchr(p, ',', (size_t)(end - p));
        const char *itemend = comma != nullptr ? comma : end;
        const char *a = p;
        const char *b = itemend;
        while (a < b && *a == ' ')
            a++;
        while (b > a && b[-1] == ' ')
            b--;
        HXString item(a, (uint4)(b - a));
        bool known = false;
        for (const Decorword &d : decorwords)
            if (item == HXString(d.word)) {
                decorations |= (uint2)(d.bit | HX_DECOR_TITLE);
                known = true;
            }
        if (!known) {
            HXeerror->add(EE_STACK_BADDECORATION, 0, 0, item);
            return ES_ERROR;
        }
        p = itemend + 1;
    }
    return ES_NORMAL;
}

Exec_stat HXStack::setmainstack(const HXString &value)
{
    HXStack *target = HXdispatcher->findstackname(value);
    if (target == nullptr) {
        HXeerror->add(EE_STACK_NOMAINSTACK, 0, 0, value);
        return ES_ERROR;
    }
    if (target != this && !HXdispatcher->ismainstack(target)) {
        HXeerror->add(EE_STACK_NOTMAINSTACK, 0, 0, value);
        return ES_ERROR;
    }
    bool own = target == this;
    if (parent == nullptr || this == HXdispatcher->gethome() || (substacks != nullptr && !own)) {
        HXeerror->add(EE_STACK_CANTSETMAINSTACK, 0, 0, value);
        return ES_ERROR;
    }
    if (issubstack()) {
        HXStack *main = static_cast<HXStack *>(parent);
        remove(main->substacks);
    } else
        HXdispatcher->removestack(this);
    if (own) {
        HXdispatcher->appendstack(this);
        parent = HXdispatcher->gethome() != this ? static_cast<HXObject *>(HXdispatcher->gethome())
                                                 : HXdispatcher;
    } else {
        appendto(target->substacks);
        parent = target;
    }
    (void)message(HXmainstackchangedstring);     // a notification
    return ES_NORMAL;
}

Exec_stat HXStack::setlinkprop(Properties which, HXExecPoint &ep, const HXString &value)
{
    if (value.getlength() == 0) {
        freelinkatts();
        return ES_NORMAL;
    }
    if (linkatts == nullptr) {
        linkatts = new HXLinkatts{defaultlink, defaulthilite, defaultvisited, 1};
    }
    if (which == P_UNDERLINE_LINKS) {
        Boolean on;
        if (!ep.getboolean(on, 0, 0, EE_PROPERTY_NAB))
            return ES_ERROR;
        linkatts->underline = on ? 1 : 0;
        return ES_NORMAL;
    }
    HXLinkcolor &c = which == P_LINK_COLOR           ? linkatts->color
                     : which == P_LINK_HILITE_COLOR ? linkatts->hilitecolor
                                                     : linkatts->visitedcolor;
    HXColor color{0, c.red, c.green, c.blue, 0, 0};
    if (!HXU_change_color(color, c.name, ep, 0, 0))
        return ES_ERROR;
    c.red = color.red;
    c.green = color.green;
    c.blue = color.blue;
    return ES_NORMAL;
}

Exec_stat HXStack::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &pname, const HXString &key, Boolean effective)
{
    // The value comes in ep; it is read as text whatever form it has.
    ep.tos();
    const HXString value = ep.getsvalue();
    for (const Bitprop &row : bitprops)
        if (row.which == which) {
            if (!row.settable)
                break;
            return setflagprop(row.bit, value, row.word == BW_STATE);
        }
    for (Properties p : notforstacks)
        if (p == which) {
            HXeerror->add(EE_OBJECT_SETNOPROP, 0, 0);
            return ES_ERROR;
        }

    switch (which) {
    case P_EDIT_BACKGROUND: {
        // Fails quietly on a closed stack or a value that is not a boolean.
        Boolean on;
        if (opened == 0 || !HXU_stob(value, on))
            return ES_ERROR;
        if (!on) {
            stopedit();
            return ES_NORMAL;
        }
        // The current card's first group, else the stack's first.
        HXCard *card = editing != nullptr ? savecurcard : curcard;
        HXControl *group = card == nullptr ? nullptr
                               : card->getchild(CT_FIRST, HXString(), CT_GROUP, CT_UNDEFINED);
        if (group == nullptr)
            group = getbackground(CT_FIRST, HXString(), CT_GROUP);
        if (group != nullptr && group->gettype() == CT_GROUP)
            startedit(static_cast<HXGroup *>(group));
        return ES_NORMAL;
    }
    case P_STACK_FILES:
        setstackfiles(value);
        setflag(nstackfiles != 0, HX_STACK_STACK_FILES);
        return ES_NORMAL;
    case P_LOCK_SCREEN: {
        Boolean on;
        if (!HXU_stob(value, on)) {
            HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
            return ES_ERROR;
        }
        if (on)
            HXlockscreen++;
        else if (HXlockscreen > 0)
            HXlockscreen--;
        return ES_NORMAL;
    }
    case P_LINK_COLOR:
    case P_LINK_HILITE_COLOR:
    case P_LINK_VISITED_COLOR:
    case P_UNDERLINE_LINKS:
        return setlinkprop(which, ep, value);
    case P_NAME: {
        char *n = value.clone();
        for (char *c = n; *c != '\0'; c++)
            if (*c == ',')
                *c = '_';
        if (*n == '\0') {
            delete[] n;
            n = strclone(HXuntitledstring);
        }
        setname(n);
        return ES_NORMAL;
    }
    case P_ID: {
        uint4 newid;
        if (!HXU_stoui4(value, newid) || newid < obj_id) {
            HXeerror->add(EE_STACK_BADID, 0, 0, value);
            return ES_ERROR;
        }
        if (newid > obj_id) {
            uint4 oldid = obj_id;
            obj_id = newid;
            (void)message(HXidchangedstring, (int4)oldid, (int4)newid);   // a notification
        }
        return ES_NORMAL;
    }
    case P_LAYER:
        HXeerror->add(EE_OBJECT_SETNOPROP, 0, 0);
        return ES_ERROR;
    case P_FILE_NAME:
        delete[] filename;
        filename = value.getlength() == 0 ? nullptr : value.clone();
        return ES_NORMAL;
    case P_CANT_MODIFY: {
        uint4 old = flags;
        Exec_stat stat = setflagprop(HX_STACK_CANT_MODIFY, value, false);
        if (stat == ES_NORMAL && old != flags && opened != 0) {
            if (!iskeyed()) {
                flags = old;
                HXeerror->add(EE_STACK_NOKEY, 0, 0);
                return ES_ERROR;
            }
            if (mode == 1 || mode == 2)
                mode = islocked() ? 2 : 1;
        }
        return stat;
    }
    case P_CLOSE_BOX:
        return setdecorbit(HX_DECOR_CLOSE, value);
    case P_DRAGGABLE:
        return setdecorbit(HX_DECOR_TITLE, value);
    case P_ZOOM_BOX:
        return setdecorbit(HX_DECOR_MAXIMIZE, value);
    case P_MIN_WIDTH:
    case P_MIN_HEIGHT:
    case P_MAX_WIDTH:
    case P_MAX_HEIGHT: {
        uint2 size;
        if (!stoui16(value, size)) {
            HXeerror->add(EE_STACK_BADSIZE, 0, 0, value);
            return ES_ERROR;
        }
        if (which == P_MIN_WIDTH) {
            minwidth = size;
            if (maxwidth < size)
                maxwidth = size;
        } else if (which == P_MIN_HEIGHT) {
            minheight = size;
            if (maxheight < size)
                maxheight = size;
        } else if (which == P_MAX_WIDTH) {
            maxwidth = size;
            if (minwidth > size)
                minwidth = size;
        } else {
            maxheight = size;
            if (minheight > size)
                minheight = size;
        }
        return ES_NORMAL;
    }
    case P_MAIN_STACK:
        return setmainstack(value);
    case P_SUBSTACKS:
        if (issubstack()) {
            HXeerror->add(EE_STACK_NOTMAINSTACK, 0, 0);
            return ES_ERROR;
        }
        return resubstack(value);
    case P_EXTERNALS:
        delete[] externals;
        externals = value.getlength() == 0 ? nullptr : value.clone();
        return ES_NORMAL;
    case P_PASSWORD: {
        if (password != nullptr && !iskeyed()) {
            HXeerror->add(EE_STACK_NOKEY, 0, 0);
            return ES_ERROR;
        }
        delete[] password;
        password = nullptr;
        delete[] creator;
        creator = strclone(HXdispatcher->getcreator());
        if (value.getlength() != 0)
            password = HXX_pass(value, creator);
        setstate(true, HX_STACK_S_KEYED);
        return ES_NORMAL;
    }
    case P_PASSKEY: {
        if (password != nullptr) {
            char *k = HXX_pass(value, creator);
            bool match = strcmp(k, password) == 0;
            delete[] k;
            if (!match) {
                HXeerror->add(EE_STACK_BADKEY, 0, 0);
                return ES_ERROR;
            }
        }
        setstate(true, HX_STACK_S_KEYED);
        return ES_NORMAL;
    }
    case P_DECORATIONS:
        return setdecorations(value);
    case P_MENUBAR:
        if (menubar != nullptr && value == HXString(menubar))
            return ES_NORMAL;
        delete[] menubar;
        menubar = value.getlength() == 0 ? nullptr : value.clone();
        setflag(menubar != nullptr, HX_STACK_MENU_BAR);
        return ES_NORMAL;
    case P_WINDOW_SHAPE: {
        uint4 id;
        if (!HXU_stoui4(value, id)) {
            HXeerror->add(EE_STACK_NAN, 0, 0, value);
            return ES_ERROR;
        }
        windowshape = id;
        if (id != 0) {
            decorations = HX_DECOR_SHAPE;
            setflag(true, HX_STACK_DECORATIONS);
        } else {
            decorations &= ~HX_DECOR_SHAPE;
            setflag(false, HX_STACK_DECORATIONS);
        }
        return ES_NORMAL;
    }
    case P_STYLE: {
        uint1 style = 0;
        for (const Styleword &s : styleset)
            if (value == HXString(s.word))
                style = s.style;
        flags = (flags & ~HX_STACK_STYLE) | style;
        if (opened != 0)
            mode = style == 0 ? 1 : (uint1)(style + 2);
        return ES_NORMAL;
    }
    case P_ICON: {
        uint4 id;
        if (!HXU_stoui4(value, id)) {
            HXeerror->add(EE_STACK_NAN, 0, 0, value);
            return ES_ERROR;
        }
        // Stored whether or not the stack is open: a closed stack's icon is saved too.
        iconid = id;
        return ES_NORMAL;
    }
    case P_LABEL:
        delete[] title;
        title = value.getlength() == 0 ? nullptr : value.clone();
        setflag(title != nullptr, HX_STACK_TITLE);
        return ES_NORMAL;
    default:
        break;
    }
    return HXObject::setprop(parid, which, ep, pname, key, effective);
}
