// The properties of a stack: one row each, of the object-property row type, with a
// reader and a setter; what a stack does not answer is the object's. A failed set adds
// its code and leaves the property as it was, except where a setter says otherwise. A
// value to set is read as text whatever form it has.
#include "stacks/HXStack.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXCipher.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXGroup.h"
#include "objects/HXObjectProps.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStacklist.h"

namespace {

// Words of the "style" property by style number, and the words setting accepts.
const char *const stylewords[] = {"toplevel", "modeless", "palette", "modal"};
// Several words may share one number: "dialog" and "movable" both give 3, which the style property
// then answers as "modal". No word here gives 0, the number setstyle falls back on.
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
    // The word is what scripts read and write, the bit is its place in a stack's decorations. The
    // table serves both ways: getdecorations walks it to build its answer, setdecorations to find
    // each item.
    const char *word;
    uint2 bit;
};
// The numeric marker and the shape bit have no word here, so they never show up in the list of
// words.
const Decorword decorwords[] = {
    {"title", HX_DECOR_TITLE},       {"menu", HX_DECOR_MENU},
    {"minimize", HX_DECOR_MINIMIZE}, {"maximize", HX_DECOR_MAXIMIZE},
    {"close", HX_DECOR_CLOSE},
};

// The link colours that a stack without its own uses.
const HXLinkcolor defaultlink = {0, 0, 61374, nullptr};
// Each colour is red, green and blue on a scale of 0 to 65535, then a colour name, here none. This
// one is full red.
const HXLinkcolor defaulthilite = {65535, 0, 0, nullptr};
const HXLinkcolor defaultvisited = {20804, 6241, 32824, nullptr};

// What a list row answers of each object, in its bit.
enum : uint4 { LIST_IDS = 0, LIST_NAMES = 1 };

// What "passkey" answers for a password stack whose password was not given.
const char lockedkey[] = "aaaaaaaa";

// A 16-bit unsigned number; a larger one is refused rather than cut.
bool stoui16(const HXString &s, uint2 &d)
{
    // The number is parsed at 32 bits first so that the range can be tested: 65536 is refused
    // here, where a direct cast to 16 bits would turn it into 0. On refusal d is left unset, so a
    // caller must not use it after false.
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
    // A null text answers empty, which lets the readers pass an unset field straight in; strlen
    // must not see the null.
    if (s == nullptr)
        ep.clear();
    else
        ep.copysvalue(s, (uint4)strlen(s));
}

// Appends the short id or short name of an object as a line of a list.
void listobject(HXExecPoint &ep, HXObject *object, bool names, bool &first)
{
    // The name is fetched into a second exec point because ep already holds the list built so far,
    // and an answer written there would replace it. The caller sets first to true before its walk
    // and passes the same variable each time, so the separator goes between lines and not before
    // the first.
    HXExecPoint one(ep);
    (void)object->names(names ? P_SHORT_NAME : P_SHORT_ID, one);
    one.tos();
    ep.concat(one.getsvalue(), EC_RETURN, first);
    first = false;
}

} // namespace

const HXLinkatts &HXStack::getlinkatts() const
{
    // One shared set of defaults stands in for a stack that has no attributes of its own, so a
    // reader never has to test for null. The reference must not be kept across a change: ownlinks
    // may free the stack's own set or make a new one.
    static const HXLinkatts defaults = {defaultlink, defaulthilite, defaultvisited, 1};
    return linkatts != nullptr ? *linkatts : defaults;
}

void HXStack::getlinkcolor(const HXLinkcolor &c, HXExecPoint &ep)
{
    // The stored name goes along with the three channels, so the helper has both forms of the
    // colour to answer from.
    HXColor color{0, c.red, c.green, c.blue, 0, 0};
    HXU_get_color(ep, c.name, color);
}


typedef HXObjectProps::Row Row;
typedef HXObjectProps::Call Call;

// Readers and setters are static functions of one shape so that the table can hold plain pointers
// to them. They take what they need from three places: the object, the row, whose bit means
// whatever that reader or setter makes of it, and the call, whose exec point carries the value in
// and the answer out.
struct HXStackProps {
    static const Row rows[];

    // The cast is unchecked. It holds because HXStack::getprop and HXStack::setprop hand this
    // table over together with their own this.
    static HXStack *st(HXObject *o) { return static_cast<HXStack *>(o); }
    // Turns the call's value into text in place and hands back a reference to it, so a setter may
    // call this as often as it likes. The reference belongs to the exec point: writing an answer
    // or another value into ep changes what it shows.
    static const HXString &text(Call &c)
    {
        c.ep.tos();
        return c.ep.getsvalue();
    }
    // The properties a stack does not have: error 360 both ways.
    static Exec_stat refuse(HXObject *, const Row &, Call &)
    {
        // These properties have rows of their own so that the question stops here; without a row
        // the object would answer it.
        HXeerror->add(EE_OBJECT_SETNOPROP, 0, 0);
        return ES_ERROR;
    }
    // What the object answers, for the cases a stack leaves to it.
    static Exec_stat base(HXObject *o, Properties which, Call &c)
    {
        // The call names HXObject explicitly. A plain getprop would come back to the stack's own
        // version, find the same row again and never end.
        return st(o)->HXObject::getprop(c.parid, which, c.ep, c.index, c.effective);
    }

    // A bit of the flags (row.bit) or, with PK_OWN, of the state.
    static Exec_stat getbit(HXObject *o, const Row &row, Call &c)
    {
        // The kind chooses the word and the bit the place in it, so one reader serves both the
        // FLAG and the STATE rows. The same bit value may mean different things in flags and in
        // state.
        putbool(c.ep, row.kind == HXObjectProps::PK_FLAG ? o->getflag(row.bit)
                                                         : o->getstate(row.bit));
        return ES_NORMAL;
    }
    static Exec_stat setbit(HXObject *o, const Row &row, Call &c)
    {
        // The last argument is true for a bit of the state. The work goes through setflagprop and
        // not straight to the word, because an open window may have to follow the change.
        return st(o)->setflagprop(row.bit, text(c), row.kind != HXObjectProps::PK_FLAG);
    }
    // A number that answers 0 whatever the stack.
    static Exec_stat getzero(HXObject *, const Row &, Call &c)
    {
        c.ep.setnvalue((uint4)0);
        return ES_NORMAL;
    }
    // The screen's handle of the stack's window, or of the buffer its cards draw into.
    static Exec_stat getwindowid(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(HXscreen != nullptr ? HXscreen->dtouint4(st(o)->window) : (uint4)0);
        return ES_NORMAL;
    }
    static Exec_stat getpixmapid(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(HXscreen != nullptr ? HXscreen->dtouint4(st(o)->buffer) : (uint4)0);
        return ES_NORMAL;
    }
    // A text of the stack's own, none when empty; row.bit, when set, is the flag that says
    // whether there is one.
    typedef char *HXStack::*Text;
    // The field is a template argument, which gives each text its own function without a separate
    // body and leaves row.bit free for the flag.
    template <Text slot> static Exec_stat gettext(HXObject *o, const Row &, Call &c)
    {
        putstring(c.ep, st(o)->*slot);
        return ES_NORMAL;
    }
    template <Text slot> static Exec_stat settext(HXObject *o, const Row &row, Call &c)
    {
        // Taken by reference, so that the delete and the new pointer both reach the stack's field.
        // The new value lives in the exec point and not in the old text, which is why the old text
        // can go first. An empty value is stored as null, and a flag named by the row is then
        // cleared with it: an empty label drops HX_STACK_TITLE, a label with text sets it. Rows
        // with bit 0, such as the externals, leave the flags alone.
        char *&own = st(o)->*slot;
        const HXString &value = text(c);
        delete[] own;
        own = value.getlength() == 0 ? nullptr : value.clone();
        if (row.bit != 0)
            o->setflag(own != nullptr, row.bit);
        return ES_NORMAL;
    }
    // The old externals go at once; the new ones load when the window is made again.
    static Exec_stat setexternals(HXObject *o, const Row &row, Call &c)
    {
        st(o)->stop_externals();
        return settext<&HXStack::externals>(o, row, c);
    }
    // The packages (row.bit 0), or the entries of the type row.bit names.
    static Exec_stat getexternallist(HXObject *o, const Row &row, Call &c)
    {
        st(o)->getexternallist((char)row.bit, c.ep);
        return ES_NORMAL;
    }
    // The label shows in the title bar at once.
    static Exec_stat setlabel(HXObject *o, const Row &row, Call &c)
    {
        // The text has to be stored before the window name is set, or the title bar would be made
        // from the old label.
        Exec_stat stat = settext<&HXStack::title>(o, row, c);
        st(o)->setwindowname();
        return stat;
    }
    // A whole number of the stack's own.
    template <uint4 HXStack::*slot>
    static Exec_stat getnumberslot(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(st(o)->*slot);
        return ES_NORMAL;
    }
    // The size limits: each names its own and the other end of its range, which a minimum
    // above the maximum raises, and a maximum below the minimum lowers.
    typedef uint2 HXStack::*Size;
    template <Size slot> static Exec_stat getlimit(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(st(o)->*slot);
        return ES_NORMAL;
    }
    // The two sizes are one pair, such as minwidth and maxwidth, and minimum says which end slot
    // is. The table must give the pair in both directions, or one of the two setters would leave
    // the range upside down.
    template <Size slot, Size other, bool minimum>
    static Exec_stat setlimit(HXObject *o, const Row &row, Call &c);
    // The decoration bit row.bit, while the stack has decorations of its own.
    static Exec_stat getdecorbit(HXObject *o, const Row &row, Call &c)
    {
        HXStack *s = st(o);
        // The flag is tested first because bits in decorations count only while it is set; a stack
        // with default decorations answers false whatever the word holds.
        putbool(c.ep, s->getflag(HX_STACK_DECORATIONS) && (s->decorations & row.bit));
        return ES_NORMAL;
    }
    static Exec_stat setdecorbit(HXObject *o, const Row &row, Call &c)
    {
        return st(o)->setdecorbit((uint2)row.bit, text(c));
    }

    static Exec_stat geteditbackground(HXObject *o, const Row &, Call &c)
    {
        putbool(c.ep, st(o)->editing != nullptr);
        return ES_NORMAL;
    }
    static Exec_stat seteditbackground(HXObject *o, const Row &, Call &c);
    static Exec_stat getstackfiles(HXObject *o, const Row &, Call &c)
    {
        st(o)->getstackfiles(c.ep);
        return ES_NORMAL;
    }
    static Exec_stat setstackfiles(HXObject *o, const Row &, Call &c)
    {
        HXStack *s = st(o);
        s->setstackfiles(text(c));
        // The flag is worked out from the count after the list has been read, so a value that
        // yields no entries clears it.
        s->setflag(s->nstackfiles != 0, HX_STACK_STACK_FILES);
        return ES_NORMAL;
    }
    static Exec_stat getlockscreen(HXObject *, const Row &, Call &c)
    {
        // The lock is a global count and not a property of this stack, so every stack gives the
        // same answer.
        putbool(c.ep, HXlockscreen > 0);
        return ES_NORMAL;
    }
    static Exec_stat setlockscreen(HXObject *, const Row &, Call &c);
    // A link colour; the stack's own, or without them the defaults when effective.
    typedef HXLinkcolor HXLinkatts::*Link;
    template <Link which> static Exec_stat getlinkcolor(HXObject *o, const Row &, Call &c)
    {
        HXStack *s = st(o);
        // Without effective, a stack that has no link attributes answers empty, which tells a
        // script that the colours are inherited. With effective, getlinkatts supplies the default.
        if (s->linkatts == nullptr && !c.effective)
            c.ep.clear();
        else
            s->getlinkcolor(s->getlinkatts().*which, c.ep);
        return ES_NORMAL;
    }
    static Exec_stat getunderlinelinks(HXObject *o, const Row &, Call &c)
    {
        HXStack *s = st(o);
        if (s->linkatts == nullptr && !c.effective)
            c.ep.clear();
        else
            putbool(c.ep, s->linkatts == nullptr || s->linkatts->underline != 0);
        // With no attributes of its own the stack answers true, in step with the underline of 1 in
        // the defaults. That test also comes first so that the null pointer is not followed.
        return ES_NORMAL;
    }
    // The stack's own link attributes, made from the defaults at the first change; an empty
    // value gives them all up and answers none.
    static HXLinkatts *ownlinks(HXStack *s, Call &c)
    {
        // The emptiness test comes before anything is made, so clearing a stack that has no
        // attributes does not create a set just to free it. The callers take the null answer as a
        // finished set and return success.
        if (text(c).getlength() == 0) {
            s->freelinkatts();
            return nullptr;
        }
        if (s->linkatts == nullptr)
            s->linkatts = new HXLinkatts{defaultlink, defaulthilite, defaultvisited, 1};
        return s->linkatts;
    }
    static Exec_stat setunderlinelinks(HXObject *o, const Row &, Call &c)
    {
        HXLinkatts *links = ownlinks(st(o), c);
        if (links == nullptr)
            return ES_NORMAL;
        Boolean on;
        if (!c.ep.getboolean(on, 0, 0, EE_PROPERTY_NAB))
            return ES_ERROR;
        links->underline = on ? 1 : 0;
        return ES_NORMAL;
    }
    template <Link which> static Exec_stat setlinkcolor(HXObject *o, const Row &, Call &c)
    {
        HXLinkatts *links = ownlinks(st(o), c);
        if (links == nullptr)
            return ES_NORMAL;
        HXLinkcolor &link = links->*which;
        // The work is done on a copy that starts from the present channels, and the three channels
        // are written back only after the value has been understood. The name is handed over
        // directly, as it belongs to the link and not to the copy.
        HXColor color{0, link.red, link.green, link.blue, 0, 0};
        if (!HXU_change_color(color, link.name, c.ep, 0, 0))
            return ES_ERROR;
        link.red = color.red;
        link.green = color.green;
        link.blue = color.blue;
        return ES_NORMAL;
    }
    static Exec_stat setname(HXObject *o, const Row &, Call &c);
    static Exec_stat setid(HXObject *o, const Row &, Call &c);
    static Exec_stat getlongname(HXObject *o, const Row &row, Call &c);
    static Exec_stat getnumber(HXObject *o, const Row &, Call &c)
    {
        // A main stack keeps the 0. For a substack the main stack does the counting, since the
        // position is one among its substacks.
        uint4 number = 0;
        if (st(o)->issubstack())
            static_cast<HXStack *>(o->getparent())->count(CT_STACK, CT_UNDEFINED, o, number);
        c.ep.setnvalue(number);
        return ES_NORMAL;
    }
    static Exec_stat getfilename(HXObject *o, const Row &row, Call &c)
    {
        // A substack lives in its main stack's file, so the effective name is asked of the parent.
        // The parent is a main stack, fails the issubstack test and answers its own field, so the
        // question goes up one step at most.
        if (c.effective && st(o)->issubstack())
            return o->getparent()->getprop(c.parid, row.which, c.ep, c.index, c.effective);
        return gettext<&HXStack::filename>(o, row, c);
    }
    static Exec_stat setcantmodify(HXObject *o, const Row &, Call &c);
    static Exec_stat getrecent(HXObject *o, const Row &row, Call &c)
    {
        c.ep.clear();
        if (HXrecent != nullptr) {
            if (row.bit == LIST_NAMES)
                HXrecent->getnames(st(o), c.ep);
            else
                HXrecent->getlongids(st(o), c.ep);
        }
        return ES_NORMAL;
    }
    static Exec_stat getmainstack(HXObject *o, const Row &, Call &c)
    {
        HXStack *s = st(o);
        // Three cases: a substack names its parent, a stack with another kind of parent is its own
        // main stack and names itself, and a stack with no parent answers empty.
        if (s->issubstack())
            putstring(c.ep, o->getparent()->getname());
        else if (o->getparent() != nullptr)
            putstring(c.ep, s->name);
        else
            c.ep.clear();
        return ES_NORMAL;
    }
    static Exec_stat setmainstack(HXObject *o, const Row &, Call &c)
    {
        return st(o)->setmainstack(text(c));
    }
    static Exec_stat getsubstacks(HXObject *o, const Row &, Call &c);
    static Exec_stat setsubstacks(HXObject *o, const Row &, Call &c)
    {
        HXStack *s = st(o);
        const HXString value = text(c);
        if (s->issubstack()) {
            HXeerror->add(EE_STACK_NOTMAINSTACK, 0, 0);
            return ES_ERROR;
        }
        return s->resubstack(value);
    }
    static Exec_stat getbackgroundlist(HXObject *o, const Row &row, Call &c);
    static Exec_stat getcardlist(HXObject *o, const Row &row, Call &c);
    static Exec_stat getpassword(HXObject *o, const Row &, Call &c)
    {
        // The stored key belongs only to whoever gave the password this session.
        HXStack *s = st(o);
        putstring(c.ep, s->iskeyed() ? s->password : nullptr);
        return ES_NORMAL;
    }
    static Exec_stat setpassword(HXObject *o, const Row &, Call &c);
    static Exec_stat getpasskey(HXObject *o, const Row &, Call &c)
    {
        HXStack *s = st(o);
        // No password answers empty, a keyed stack answers the stored key, and otherwise the fixed
        // text shows that there is a password without giving the key. The password property
        // answers empty in that last case, so it does not tell it from having none.
        putstring(c.ep, s->password == nullptr ? nullptr : s->iskeyed() ? s->password : lockedkey);
        return ES_NORMAL;
    }
    static Exec_stat setpasskey(HXObject *o, const Row &, Call &c);
    static Exec_stat getmode(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(st(o)->getmode());
        return ES_NORMAL;
    }
    static Exec_stat getdecorations(HXObject *o, const Row &, Call &c);
    static Exec_stat setdecorations(HXObject *o, const Row &, Call &c)
    {
        return st(o)->setdecorations(text(c));
    }
    static Exec_stat getsize(HXObject *, const Row &, Call &c, const char *answer)
    {
        c.ep.setsvalue(HXString(answer));
        return ES_NORMAL;
    }
    static Exec_stat getstacksize(HXObject *o, const Row &row, Call &c)
    {
        return getsize(o, row, c, "10000");
    }
    static Exec_stat getfreesize(HXObject *o, const Row &row, Call &c)
    {
        return getsize(o, row, c, "0");
    }
    static Exec_stat getowner(HXObject *o, const Row &, Call &c)
    {
        if (!st(o)->issubstack()) {
            c.ep.clear();
            return ES_NORMAL;
        }
        return o->getparent()->getprop(0, P_LONG_ID, c.ep, c.index, false);
    }
    static Exec_stat setmenubar(HXObject *o, const Row &row, Call &c)
    {
        HXStack *s = st(o);
        // Setting the name already in force stops here, so the menu bar's scroll is not worked out
        // again for nothing. A stack without a menu bar has no text to compare and goes on to the
        // full set.
        if (s->menubar != nullptr && text(c) == HXString(s->menubar))
            return ES_NORMAL;
        Exec_stat stat = settext<&HXStack::menubar>(o, row, c);
        // Another group, or none, gives another scroll.
        if (stat == ES_NORMAL)
            s->followmenubar();
        return stat;
    }
    static Exec_stat getcharset(HXObject *o, const Row &, Call &c)
    {
        c.ep.setsvalue(HXString(o->getstate(HX_STACK_S_ISO) ? "ISO" : "MacOS"));
        return ES_NORMAL;
    }
    static Exec_stat setwindowshape(HXObject *o, const Row &, Call &c);
    static Exec_stat getstyle(HXObject *o, const Row &, Call &c)
    {
        // The mask keeps the index inside the four words. Their order must match the numbers in
        // styleset: "palette" sets 2, and entry 2 of stylewords is "palette".
        c.ep.setsvalue(HXString(stylewords[st(o)->userlevel() & 3]));
        return ES_NORMAL;
    }
    static Exec_stat setstyle(HXObject *o, const Row &, Call &c);
    static Exec_stat seticon(HXObject *o, const Row &, Call &c);
    static Exec_stat getvscroll(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(st(o)->getscroll());
        return ES_NORMAL;
    }
};

// The kind in the row is what tells getbit and setbit which word to use: PK_FLAG means the flags,
// PK_OWN the state. A state bit put in a FLAG row would change an unrelated flag.
#define FLAG(p, bit) {p, HXObjectProps::PK_FLAG, bit, HXStackProps::getbit, HXStackProps::setbit}
#define STATE(p, bit) {p, HXObjectProps::PK_OWN, bit, HXStackProps::getbit, HXStackProps::setbit}
// The meaning of bit depends on the functions beside it: a flag for settext, a decoration for
// getdecorbit, ids or names for the lists, a type letter for the externals, and a property number
// for getlongname.
#define OWN(p, bit, get, set) {p, HXObjectProps::PK_OWN, bit, get, set}
#define NONE(p) {p, HXObjectProps::PK_OWN, 0, HXStackProps::refuse, HXStackProps::refuse}
#define S(f) HXStackProps::f

// A null reader or setter marks a side that the stack does not handle itself. The setlimit entries
// are written out in full inside parentheses because the commas between their template arguments
// would otherwise split the macro's arguments; the S macro takes a single argument and would fail
// in the same way.
const Row HXStackProps::rows[] = {
    FLAG(P_SAVE_COMPRESSED, HX_STACK_SAVE_COMPRESSED),
    FLAG(P_CANT_ABORT, HX_STACK_CANT_ABORT),
    FLAG(P_CANT_DELETE, HX_STACK_CANT_DELETE),
    FLAG(P_RESIZABLE, HX_STACK_RESIZABLE),
    FLAG(P_STARTUP_ICONIC, HX_STACK_STARTUP_ICONIC),
    FLAG(P_DESTROY_STACK, HX_STACK_DESTROY_STACK),
    FLAG(P_DESTROY_WINDOW, HX_STACK_DESTROY_WINDOW),
    FLAG(P_ALWAYS_BUFFER, HX_STACK_ALWAYS_BUFFER),
    FLAG(P_WINDOW_MANAGER_PLACE, HX_STACK_WM_PLACE),
    FLAG(P_HC_ADDRESSING, HX_STACK_HC_ADDRESSING),
    {P_HC_STACK, HXObjectProps::PK_FLAG, HX_STACK_HC_STACK, S(getbit), nullptr},
    FLAG(P_DYNAMIC_PATHS, HX_STACK_DYNAMIC_PATHS),
    FLAG(P_FORMAT_FOR_PRINTING, HX_STACK_FORMAT_FOR_PRINTING),
    STATE(P_ICONIC, HX_STACK_S_ICONIC),
    STATE(P_EDIT_MENUS, HX_STACK_S_EDIT_MENUS),
    NONE(P_SHOW_BORDER),
    NONE(P_LOCK_LOCATION),
    NONE(P_DISABLED),
    NONE(P_ENABLED),
    NONE(P_OPAQUE),
    NONE(P_SHADOW),
    NONE(P_THREED),
    NONE(P_BORDER_WIDTH),
    NONE(P_TOOL_TIP),
    OWN(P_LAYER, 0, S(getzero), S(refuse)),
    OWN(P_EDIT_BACKGROUND, 0, S(geteditbackground), S(seteditbackground)),
    OWN(P_STACK_FILES, 0, S(getstackfiles), S(setstackfiles)),
    OWN(P_LOCK_SCREEN, 0, S(getlockscreen), S(setlockscreen)),
    OWN(P_LINK_COLOR, 0, S(getlinkcolor<&HXLinkatts::color>),
        S(setlinkcolor<&HXLinkatts::color>)),
    OWN(P_LINK_HILITE_COLOR, 0, S(getlinkcolor<&HXLinkatts::hilitecolor>),
        S(setlinkcolor<&HXLinkatts::hilitecolor>)),
    OWN(P_LINK_VISITED_COLOR, 0, S(getlinkcolor<&HXLinkatts::visitedcolor>),
        S(setlinkcolor<&HXLinkatts::visitedcolor>)),
    OWN(P_UNDERLINE_LINKS, 0, S(getunderlinelinks), S(setunderlinelinks)),
    OWN(P_NAME, 0, nullptr, S(setname)),
    OWN(P_ID, 0, nullptr, S(setid)),
    OWN(P_LONG_NAME, P_LONG_NAME, S(getlongname), nullptr),
    OWN(P_LONG_ID, P_LONG_NAME, S(getlongname), nullptr),
    OWN(P_NUMBER, 0, S(getnumber), nullptr),
    OWN(P_FILE_NAME, 0, S(getfilename), S(settext<&HXStack::filename>)),
    {P_CANT_MODIFY, HXObjectProps::PK_FLAG, HX_STACK_CANT_MODIFY, S(getbit), S(setcantmodify)},
    OWN(P_CLOSE_BOX, HX_DECOR_CLOSE, S(getdecorbit), S(setdecorbit)),
    OWN(P_DRAGGABLE, HX_DECOR_TITLE, S(getdecorbit), S(setdecorbit)),
    OWN(P_ZOOM_BOX, HX_DECOR_MAXIMIZE, S(getdecorbit), S(setdecorbit)),
    OWN(P_MIN_WIDTH, 0, S(getlimit<&HXStack::minwidth>),
        (HXStackProps::setlimit<&HXStack::minwidth, &HXStack::maxwidth, true>)),
    OWN(P_MIN_HEIGHT, 0, S(getlimit<&HXStack::minheight>),
        (HXStackProps::setlimit<&HXStack::minheight, &HXStack::maxheight, true>)),
    OWN(P_MAX_WIDTH, 0, S(getlimit<&HXStack::maxwidth>),
        (HXStackProps::setlimit<&HXStack::maxwidth, &HXStack::minwidth, false>)),
    OWN(P_MAX_HEIGHT, 0, S(getlimit<&HXStack::maxheight>),
        (HXStackProps::setlimit<&HXStack::maxheight, &HXStack::minheight, false>)),
    OWN(P_RECENT_CARDS, LIST_IDS, S(getrecent), nullptr),
    OWN(P_RECENT_NAMES, LIST_NAMES, S(getrecent), nullptr),
    OWN(P_MAIN_STACK, 0, S(getmainstack), S(setmainstack)),
    OWN(P_SUBSTACKS, 0, S(getsubstacks), S(setsubstacks)),
    OWN(P_BACKGROUND_IDS, LIST_IDS, S(getbackgroundlist), nullptr),
    OWN(P_BACKGROUND_NAMES, LIST_NAMES, S(getbackgroundlist), nullptr),
    OWN(P_CARD_IDS, LIST_IDS, S(getcardlist), nullptr),
    OWN(P_CARD_NAMES, LIST_NAMES, S(getcardlist), nullptr),
    OWN(P_EXTERNALS, 0, S(gettext<&HXStack::externals>), S(setexternals)),
    OWN(P_EXTERNAL_PACKAGES, 0, S(getexternallist), nullptr),
    OWN(P_EXTERNAL_COMMANDS, 'C', S(getexternallist), nullptr),
    OWN(P_EXTERNAL_FUNCTIONS, 'F', S(getexternallist), nullptr),
    OWN(P_PASSWORD, 0, S(getpassword), S(setpassword)),
    OWN(P_PASSKEY, 0, S(getpasskey), S(setpasskey)),
    OWN(P_MODE, 0, S(getmode), nullptr),
    // No stack has a platform window or buffer yet.
    OWN(P_PIXMAP_ID, 0, S(getpixmapid), nullptr),
    OWN(P_WINDOW_ID, 0, S(getwindowid), nullptr),
    OWN(P_DECORATIONS, 0, S(getdecorations), S(setdecorations)),
    OWN(P_SIZE, 0, S(getstacksize), nullptr),
    OWN(P_FREE_SIZE, 0, S(getfreesize), nullptr),
    OWN(P_OWNER, 0, S(getowner), nullptr),
    OWN(P_MENUBAR, HX_STACK_MENU_BAR, S(gettext<&HXStack::menubar>), S(setmenubar)),
    OWN(P_CHARSET, 0, S(getcharset), nullptr),
    OWN(P_WINDOW_SHAPE, 0, S(getnumberslot<&HXStack::windowshape>), S(setwindowshape)),
    OWN(P_STYLE, 0, S(getstyle), S(setstyle)),
    OWN(P_ICON, 0, S(getnumberslot<&HXStack::iconid>), S(seticon)),
    OWN(P_LABEL, HX_STACK_TITLE, S(gettext<&HXStack::title>), S(setlabel)),
    OWN(P_VSCROLL, 0, S(getvscroll), nullptr),
};

#undef FLAG
#undef STATE
#undef OWN
#undef NONE
#undef S

// Readers.

Exec_stat HXStackProps::getlongname(HXObject *o, const Row &row, Call &c)
{
    HXStack *s = st(o);
    if (!s->issubstack()) {
        // The file name comes before the stack's name, as a main stack is found by its file; with
        // neither, the answer has an empty pair of quotes.
        const char *sname = s->filename != nullptr ? s->filename
                            : s->name != nullptr   ? s->name
                                                   : "";
        // The 9 is seven characters for the word, the space and the opening quote, one for the
        // closing quote and one for the terminator. For the name "abc" that is 3 + 9 = 12 bytes,
        // which the 11 characters of the answer and their zero fill exactly. Any change to the
        // format must change this number too.
        uint4 size = (uint4)strlen(sname) + 9;
        char *buffer = c.ep.getbuffer(size);
        if (buffer == nullptr)
            return ES_ERROR;
        snprintf(buffer, size, "stack \"%s\"", sname);
        // The text was written straight into the exec point's buffer, so the exec point has to be
        // told its real length before anyone reads it.
        c.ep.setstrlen();
        return ES_NORMAL;
    }
    // A substack is found by its name in its main stack, never by an id: a named one
    // answers the form row.bit names.
    return base(o, s->name != nullptr ? (Properties)row.bit : row.which, c);
}

Exec_stat HXStackProps::getsubstacks(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    c.ep.clear();
    bool first = true;
    for (HXStack *sub : HXDL_ring(s->substacks)) {
        // A substack without a name still gives a line, an empty one, so the lines keep matching
        // the substacks in number and order.
        c.ep.concat(HXString(sub->name != nullptr ? sub->name : ""), EC_RETURN, first);
        first = false;
    }
    return ES_NORMAL;
}

Exec_stat HXStackProps::getbackgroundlist(HXObject *o, const Row &row, Call &c)
{
    HXStack *s = st(o);
    // While a group is edited, the stack's own controls are the ones set aside.
    HXControl *list = s->editing != nullptr ? s->savecontrols : s->controls;
    c.ep.clear();
    bool first = true;
    for (HXControl *control : HXDL_ring(list)) {
        // The type is tested before the cast, since the list mixes groups with other controls.
        // Groups that are not backgrounds are passed over.
        if (control->gettype() == CT_GROUP && static_cast<HXGroup *>(control)->isbackground())
            listobject(c.ep, control, row.bit == LIST_NAMES, first);
    }
    return ES_NORMAL;
}

Exec_stat HXStackProps::getcardlist(HXObject *o, const Row &row, Call &c)
{
    HXStack *s = st(o);
    // The cards are set aside in the same way while a group is edited, so the list is taken from
    // savecards then and does not change because of the editing.
    HXCard *list = s->editing != nullptr ? s->savecards : s->cards;
    c.ep.clear();
    bool first = true;
    for (HXCard *card : HXDL_ring(list))
        listobject(c.ep, card, row.bit == LIST_NAMES, first);
    return ES_NORMAL;
}

Exec_stat HXStackProps::getdecorations(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    if (!s->getflag(HX_STACK_DECORATIONS)) {
        c.ep.setsvalue(HXString("default"));
        return ES_NORMAL;
    }
    // Decorations set as a number are answered as a number. The marker that records this is masked
    // off, as it is the stack's own bookkeeping and not part of what was asked for.
    if (s->decorations & HX_DECOR_NUMERIC) {
        c.ep.setnvalue((uint4)(s->decorations & ~HX_DECOR_NUMERIC));
        return ES_NORMAL;
    }
    c.ep.clear();
    bool first = true;
    // The answer follows the table and not the order in which the words were set: after
    // "close,title" it is "title,close".
    for (const Decorword &d : decorwords)
        if (s->decorations & d.bit) {
            c.ep.concat(HXString(d.word), EC_COMMA, first);
            first = false;
        }
    return ES_NORMAL;
}

// Setters.

template <HXStackProps::Size slot, HXStackProps::Size other, bool minimum>
Exec_stat HXStackProps::setlimit(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    uint2 size;
    // The value is checked before either limit is touched, so a refused size leaves the pair as it
    // was.
    if (!stoui16(text(c), size)) {
        HXeerror->add(EE_STACK_BADSIZE, 0, 0, text(c));
        return ES_ERROR;
    }
    // The new size always wins and the other end gives way. With a range of 100 to 200, a minimum
    // of 300 makes it 300 to 300, and a maximum of 50 makes it 50 to 50. The minimum therefore
    // never ends above the maximum.
    s->*slot = size;
    if (minimum ? s->*other < size : s->*other > size)
        s->*other = size;
    // A closed stack has no window to adjust and just keeps the numbers. For an open one the hints
    // are renewed before the geometry is set.
    if (s->opened != 0) {
        s->sethints();
        s->setgeom();
    }
    return ES_NORMAL;
}

Exec_stat HXStackProps::seteditbackground(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    // Fails quietly on a closed stack or a value that is not a boolean.
    Boolean on;
    if (s->opened == 0 || !HXU_stob(text(c), on))
        return ES_ERROR;
    if (!on) {
        s->stopedit();
        return ES_NORMAL;
    }
    // The current card's first group, else the stack's first.
    HXCard *card = s->editing != nullptr ? s->savecurcard : s->curcard;
    HXControl *group = card == nullptr ? nullptr
                           : card->getchild(CT_FIRST, HXString(), CT_GROUP, CT_UNDEFINED);
    // CT_FIRST is asked of the card first, and the stack's backgrounds are tried only when the
    // card has no group or there is no current card.
    if (group == nullptr)
        group = s->getbackground(CT_FIRST, HXString(), CT_GROUP);
    // With no group anywhere, the set still succeeds and no editing starts, so the property goes
    // on answering false.
    if (group != nullptr && group->gettype() == CT_GROUP)
        s->startedit(static_cast<HXGroup *>(group));
    return ES_NORMAL;
}

Exec_stat HXStackProps::setlockscreen(HXObject *, const Row &, Call &c)
{
    Boolean on;
    if (!HXU_stob(text(c), on)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, text(c));
        return ES_ERROR;
    }
    // Locks are counted: after two sets to true the count is 2, the first false leaves 1 and the
    // screen stays locked, and the second frees it. An extra false at 0 is ignored, so it cannot
    // eat into a later lock.
    if (on)
        HXlockscreen++;
    else if (HXlockscreen > 0)
        HXlockscreen--;
    return ES_NORMAL;
}

Exec_stat HXStackProps::setname(HXObject *o, const Row &, Call &c)
{
    // The name is changed on a private copy, so the caller's value stays whole. Commas become
    // underscores: "a,b" is stored as "a_b".
    char *n = text(c).clone();
    for (char *p = n; *p != '\0'; p++)
        if (*p == ',')
            *p = '_';
    // An empty name is replaced by a fresh copy of the untitled name and not by the shared string
    // itself, so n is heap storage on both paths.
    if (*n == '\0') {
        delete[] n;
        n = strclone(HXuntitledstring);
    }
    o->setname(n);
    st(o)->setwindowname();
    return ES_NORMAL;
}

Exec_stat HXStackProps::setid(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    uint4 newid;
    // An id can only stay or grow. With a present id of 1005, 1004 is refused, 1005 succeeds and
    // does nothing, and 1200 is stored.
    if (!HXU_stoui4(text(c), newid) || newid < s->obj_id) {
        HXeerror->add(EE_STACK_BADID, 0, 0, text(c));
        return ES_ERROR;
    }
    if (newid > s->obj_id) {
        // The old id is kept because the message carries both, and it is sent after the change, so
        // a handler that asks for the id gets the new one.
        uint4 oldid = s->obj_id;
        s->obj_id = newid;
        (void)o->message(HXidchangedstring, (int4)oldid, (int4)newid);   // a notification
    }
    return ES_NORMAL;
}

Exec_stat HXStackProps::setcantmodify(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    // The whole word is remembered for two uses: to see whether the set changed anything, and to
    // put the flag back if the stack turns out not to be keyed.
    uint4 old = s->flags;
    Exec_stat stat = s->setflagprop(HX_STACK_CANT_MODIFY, text(c), false);
    // The rest is for an open stack whose flag really changed. A bad value has already had its
    // error added by setflagprop.
    if (stat != ES_NORMAL || old == s->flags || s->opened == 0)
        return stat;
    if (!s->iskeyed()) {
        s->flags = old;
        HXeerror->add(EE_STACK_NOKEY, 0, 0);
        return ES_ERROR;
    }
    // Only the two top-level modes turn into each other; a palette or a dialog keeps its mode.
    // islocked is asked after the flag has changed, so it sees the new state.
    if (s->mode == WM_TOP_LEVEL || s->mode == WM_TOP_LEVEL_LOCKED)
        s->mode = s->islocked() ? WM_TOP_LEVEL_LOCKED : WM_TOP_LEVEL;
    // The title, the tool and so the cursor follow the mode: the open window shows the
    // new one at once, as a stack opened in it would, with no group left in editing.
    s->stopedit();
    s->setwindowname();
    s->kunfocus();
    s->resetcursor(true);
    if (HXstacks != nullptr)
        HXstacks->top(s);
    return ES_NORMAL;
}

Exec_stat HXStackProps::setpassword(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    if (s->password != nullptr && !s->iskeyed()) {
        HXeerror->add(EE_STACK_NOKEY, 0, 0);
        return ES_ERROR;
    }
    delete[] s->password;
    s->password = nullptr;
    // The creator is replaced together with the password and before the new key is made, because
    // the key depends on it. setpasskey works out its key from the stored creator, so a creator
    // changed on its own would make the right password fail.
    delete[] s->creator;
    s->creator = strclone(HXdispatcher->getcreator());
    if (text(c).getlength() != 0)
        s->password = HXX_pass(text(c), s->creator);
    // An empty value leaves no password at all. In both cases the stack counts as keyed from here
    // on, so whoever set the password need not give it again.
    s->setstate(true, HX_STACK_S_KEYED);
    return ES_NORMAL;
}

Exec_stat HXStackProps::setpasskey(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    if (s->password != nullptr) {
        // What was typed is turned into a key with the stack's creator and compared with the
        // stored key. The result is an array of our own, freed before the test so that the error
        // path does not leak it. A stack without a password skips the comparison and becomes
        // keyed.
        char *k = HXX_pass(text(c), s->creator);
        bool match = strcmp(k, s->password) == 0;
        delete[] k;
        if (!match) {
            HXeerror->add(EE_STACK_BADKEY, 0, 0);
            return ES_ERROR;
        }
    }
    s->setstate(true, HX_STACK_S_KEYED);
    return ES_NORMAL;
}

Exec_stat HXStackProps::setwindowshape(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    uint4 id;
    if (!HXU_stoui4(text(c), id)) {
        HXeerror->add(EE_STACK_NAN, 0, 0, text(c));
        return ES_ERROR;
    }
    // A shape takes the place of the other decorations, whose bits are dropped. Shape 0 clears the
    // shape bit and the flag, so the stack answers "default" afterwards; the earlier decorations
    // do not come back.
    s->windowshape = id;
    if (id != 0) {
        s->decorations = HX_DECOR_SHAPE;
        s->setflag(true, HX_STACK_DECORATIONS);
    } else {
        s->decorations &= ~HX_DECOR_SHAPE;
        s->setflag(false, HX_STACK_DECORATIONS);
    }
    if (s->opened != 0)
        s->reopenwindow();
    else if (s->window != nullptr && !s->getstate(HX_STACK_S_FOREIGN) && HXscreen != nullptr) {
        // A closed stack keeps its window: the next open makes it again, with the shape
        // or without.
        s->dropwindow();
    }
    return ES_NORMAL;
}

Exec_stat HXStackProps::setstyle(HXObject *o, const Row &, Call &c)
{
    HXStack *s = st(o);
    // A word that is not in the table leaves the style at 0 and adds no error, which is how
    // "toplevel" works too: it has no entry of its own.
    uint1 style = 0;
    for (const Styleword &w : styleset)
        if (text(c) == HXString(w.word))
            style = w.style;
    // The style number is put in as it is, without a shift, so HX_STACK_STYLE must cover the
    // lowest bits of the flags. The old number is cleared first, or 1 over 2 would read as 3.
    s->flags = (s->flags & ~HX_STACK_STYLE) | style;
    // An open stack changes mode at once. Style 0 gives mode 1, and styles 1, 2 and 3 give 3, 4
    // and 5; mode 2 is passed over.
    if (s->opened != 0)
        s->mode = style == 0 ? 1 : (uint1)(style + 2);
    return ES_NORMAL;
}

Exec_stat HXStackProps::seticon(HXObject *o, const Row &, Call &c)
{
    uint4 id;
    if (!HXU_stoui4(text(c), id)) {
        HXeerror->add(EE_STACK_NAN, 0, 0, text(c));
        return ES_ERROR;
    }
    // Stored whether or not the stack is open: a closed stack's icon is saved too.
    st(o)->iconid = id;
    return ES_NORMAL;
}

// The stack's own getprop and setprop.

Exec_stat HXStack::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &key, Boolean effective)
{
    // The fallback names HXObject explicitly so that it does not come back here. It captures by
    // reference, so it must not be kept beyond this call.
    auto base = [&] { return HXObject::getprop(parid, which, ep, key, effective); };
    return HXObjectProps::get(this, HXStackProps::rows, which, parid, ep, key, effective, base);
}

Exec_stat HXStack::setflagprop(uint4 bit, const HXString &value, bool isstate)
{
    // A reference, so that the match below changes the stack's own word. From here on one path
    // serves both, and only the bits that matter to a window are told apart again.
    uint4 &word = isstate ? state : flags;
    Boolean changed = false;
    if (!HXU_matchflags(value, word, bit, changed)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return ES_ERROR;
    }
    // Setting a bit to the value it already has leaves the window alone, and a closed stack just
    // stores the bit.
    if (!changed || opened == 0)
        return ES_NORMAL;
    // The window of an open stack follows the bits that shape it.
    if (isstate && bit == HX_STACK_S_ICONIC) {
        sethints();
        // The state already holds the new bit, so this asks what the window should become: leaving
        // the icon makes the window again, becoming one needs both a screen and a window.
        if (!isiconic())
            reopenwindow();
        else if (HXscreen != nullptr && window != nullptr)
            HXscreen->iconifywindow(window);
    } else if (!isstate && bit == HX_STACK_STARTUP_ICONIC)
        sethints();
    else if (isstate && bit == HX_STACK_S_EDIT_MENUS) {
        // The menu-bar group comes into the window or goes above it again.
        setgeom();
        updatemenubar();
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
    // Setting one decoration gives the stack decorations of its own, always with a title and no
    // longer in numeric form. On a stack whose word is empty, turning the close box on gives title
    // and close. The title bit itself cannot be turned off this way, which is why it is left out
    // of the clearing below.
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
    // The word starts empty because the items below are added to it one by one. For "default" it
    // stays empty and the flag goes off, which is what getdecorations looks at first.
    decorations = 0;
    if (value == HXString("default")) {
        setflag(false, HX_STACK_DECORATIONS);
        return ES_NORMAL;
    }
    setflag(true, HX_STACK_DECORATIONS);
    uint2 number;
    // A number is tried before the words and is kept whole, with the marker beside it so that it
    // is answered as a number again.
    if (stoui16(value, number)) {
        decorations = (uint2)(number | HX_DECOR_NUMERIC);
        return ES_NORMAL;
    }
    const char *p = value.getstring();
    const char *end = p + value.getlength();
    while (p < end) {
        // The search is bounded by the length, so the value need not end in a zero.
        const char *comma = (const char *)memchr(p, ',', (size_t)(end - p));
        const char *itemend = comma != nullptr ? comma : end;
        const char *a = p;
        const char *b = itemend;
        // Spaces round an item are dropped: in "title, close" the second item starts as " close"
        // and is compared as "close".
        while (a < b && *a == ' ')
            a++;
        while (b > a && b[-1] == ' ')
            b--;
        HXString item(a, (uint4)(b - a));
        bool known = false;
        for (const Decorword &d : decorwords)
            if (item == HXString(d.word)) {
                // Any known word brings the title with it, so "close" alone is answered as
                // "title,close".
                decorations |= (uint2)(d.bit | HX_DECOR_TITLE);
                known = true;
            }
        if (!known) {
            HXeerror->add(EE_STACK_BADDECORATION, 0, 0, item);
            return ES_ERROR;
        }
        // Steps over the comma. A comma at the very end leaves nothing to read, so "title," is
        // accepted, while "title,,close" has an empty item in the middle, which is not a known
        // word and is refused.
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
    // Substacks go one level deep: the target has to be a main stack, or this stack itself, which
    // is the way to turn a substack into a main stack.
    if (target != this && !HXdispatcher->ismainstack(target)) {
        HXeerror->add(EE_STACK_NOTMAINSTACK, 0, 0, value);
        return ES_ERROR;
    }
    bool own = target == this;
    // Refused for a stack with no parent, for the home stack, and for a stack that has substacks
    // and would become a substack itself. All the checks come before the first change, so a
    // refusal leaves the lists as they were.
    if (parent == nullptr || this == HXdispatcher->gethome() || (substacks != nullptr && !own)) {
        HXeerror->add(EE_STACK_CANTSETMAINSTACK, 0, 0, value);
        return ES_ERROR;
    }
    // The stack leaves its old list before it joins the new one, because its ring links can belong
    // to just one list at a time. Which list that is depends on the old parent, so parent must not
    // change before this.
    if (issubstack()) {
        HXStack *main = static_cast<HXStack *>(parent);
        remove(main->substacks);
    } else
        HXdispatcher->removestack(this);
    if (own) {
        // A main stack is listed by the dispatcher although its parent is the home stack. It is
        // not among the home stack's substacks, so having a stack as parent does not by itself
        // make it a substack.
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

Exec_stat HXStack::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                           const HXString &pname, const HXString &key, Boolean effective)
{
    // The value comes in ep; it is read as text whatever form it has.
    ep.tos();
    // The fields are filled by position, so the order must follow the declaration of Call. The key
    // goes in as the index that the readers pass on.
    Call c = {parid, ep, pname, key, effective, false, false, {}};
    auto base = [&] { return HXObject::setprop(parid, which, ep, pname, key, effective); };
    return HXObjectProps::set(this, HXStackProps::rows, which, c, base);
}
