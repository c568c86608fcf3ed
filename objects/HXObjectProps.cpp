// The properties every object has: names and ids, layer and number, geometry, colours and
// patterns, text attributes, flags, ink, border and shadow, the script, and the custom
// properties with their property sets.
//
// One table of rows: a row is a property code with either a flag bit (read and set as
// "true" and "false") or a reader and a setter of its own. A setter reports whether the
// object changed; the common redraw step then applies a new rectangle through the virtual
// setrect, refits an enclosing group and redraws an open object.
#include "objects/HXObjectProps.h"

#include <cstdio>
#include <cstring>

#include "text/HXTextAtts.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "objects/HXObject.h"
#include "objects/HXSellist.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXKeywords.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

namespace {


// The ink names; an ink is its index.
const char *const inknames[] = {
    "clear",     "srcAnd",        "srcAndReverse", "srcCopy",          "notSrcAnd",
    "noop",      "srcXor",        "srcOr",         "notSrcAndReverse", "notSrcXor",
    "reverse",   "srcOrReverse",  "notSrcCopy",    "notSrcOr",         "notSrcOrReverse",
    "set",       "srcBic",        "notSrcBic",     "blend",            "addpin",
    "addOver",   "subPin",        "transparent",   "addMax",           "subOver",
    "adMin"};
// Bounds both the name lookup in setink and the index check in getink.
const uint2 NINKS = sizeof inknames / sizeof inknames[0];

// Layers named by words.
const int4 TOP_LAYER = 32767;

void putbool(HXExecPoint &ep, Boolean b)
{
    ep.setsvalue(HXU_btos(b));
}

// The buffer holds two full 32-bit numbers with signs, a comma and the terminator, 24 bytes at
// most.
void putpoint(HXExecPoint &ep, int4 x, int4 y)
{
    char buffer[32];
    int l = snprintf(buffer, sizeof buffer, "%d,%d", x, y);
    ep.copysvalue(buffer, (uint4)l);
}

// Writes edges, not sizes: x 10, y 20, width 100 and height 50 give "10,20,110,70".
void putrect(HXExecPoint &ep, const HXRectangle &r)
{
    char buffer[64];
    int l = snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", r.x, r.y, r.x + r.width,
                     r.y + r.height);
    ep.copysvalue(buffer, (uint4)l);
}


// A custom name of the form set[key] split into the two; false for a plain name.
bool splitname(const HXString &pname, HXString &setname, HXString &key)
{
    // Splits at the first '[' and needs a closing ']' as the last character: "ab[cd]" gives "ab"
    // and "cd", and "a[]" gives an empty key. A name that starts with '[' has no set part and
    // counts as plain. The work goes by length, not by a terminator.
    const char *s = pname.getstring();
    uint4 l = pname.getlength();
    if (l < 3 || s[l - 1] != ']')
        return false;
    const char *open = static_cast<const char *>(memchr(s, '[', l));
    if (open == nullptr || open == s)
        return false;
    setname.set(s, (uint4)(open - s));
    key.set(open + 1, (uint4)(s + l - 1 - open - 1));
    return true;
}



} // namespace

// Tells built-in property names from custom ones by a binary search, without regard to case. The
// table must stay sorted by strcmp order of its lower-case words, or some names would be missed
// and treated as custom.
Properties HXObjectProps::propertyword(const HXString &word)
{
    char lowered[64];
    uint4 l = word.getlength();
    // An empty word, or one that leaves no room for the terminator, is reported as no built-in
    // property.
    if (l == 0 || l >= sizeof lowered)
        return P_UNDEFINED;
    HXU_lower(lowered, word);
    lowered[l] = '\0';
    const LT *table = HXtables[SP_FACTOR];
    uint4 low = 0, high = HXtablesizes[SP_FACTOR];
    // The range is half open: high is one past the last candidate, and the search ends when low
    // meets it.
    while (low < high) {
        uint4 mid = low + (high - low) / 2;
        int cond = strcmp(lowered, table[mid].word);
        // A word in the table that is not a property, such as a function name, leaves the name
        // free for custom use.
        if (cond == 0)
            return table[mid].type == TT_PROPERTY ? (Properties)table[mid].code : P_UNDEFINED;
        if (cond > 0)
            low = mid + 1;
        else
            high = mid;
    }
    return P_UNDEFINED;
}

// Setters read their value through this. An array has no text, so setting a property to an array
// acts like setting it to empty.
HXString HXObjectProps::valuetext(HXExecPoint &ep)
{
    if (ep.getformat() == VF_ARRAY)
        return HXString();
    return ep.getsvalue();
}

// The table and the code behind its rows.
HXRectangle HXObjectProps::shown(HXObject *o, Boolean effective)
{
    // The plain form leaves out the margin that gettransient reports, and the effective form
    // includes it. setprop adds the same margin back, so a rectangle that is read and then set
    // again stays where it was.
    return effective ? o->rect : HXU_reduce_rect(o->rect, (int2)o->gettransient());
}

Exec_stat HXObjectProps::getnames(HXObject *o, const Row &row, Call &c)
{
    return o->names(row.which, c.ep) ? ES_NORMAL : ES_ERROR;
}

Exec_stat HXObjectProps::getuint(HXObject *o, const Row &row, Call &c)
{
    // Here row.bit is a property code, not a flag. That lets the pen width, pen height and line
    // size rows all read the border width.
    switch (row.bit) {
    case P_ALT_ID:
        c.ep.setnvalue(o->altid);
        break;
    case P_BORDER_WIDTH:
        c.ep.setnvalue(o->borderwidth);
        break;
    default:
        c.ep.setnvalue((int4)o->shadowoffset);
        break;
    }
    return ES_NORMAL;
}

// Serves properties that have no value to give back. They read as empty rather than raising an
// error.
Exec_stat HXObjectProps::getempty(HXObject *, const Row &, Call &c)
{
    c.ep.clear();
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getselected(HXObject *o, const Row &, Call &c)
{
    putbool(c.ep, o->getstate(CS_SELECTED));
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getink(HXObject *o, const Row &, Call &c)
{
    // An index outside the table reads as "srcCopy", entry 3.
    const char *n = o->ink < NINKS ? inknames[o->ink] : inknames[3];
    c.ep.setsvalue(HXString(n));
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getowner(HXObject *o, const Row &row, Call &c)
{
    // An object without an owner gives empty, not an error.
    c.ep.clear();
    if (o->parent == nullptr)
        return ES_NORMAL;
    // The offset carries the form over: the long owner is the owner's long name. This needs the
    // owner codes and the name codes to run in the same order: plain, short, abbreviated, long.
    return o->parent->getprop(0, (Properties)(P_NAME + (row.which - P_OWNER)), c.ep,
                              HXString(), false);
}

Exec_stat HXObjectProps::getproperties(HXObject *o, const Row &, Call &c)
{
    return o->getproparray(c.ep);
}

Exec_stat HXObjectProps::getcustom(HXObject *o, const Row &, Call &c)
{
    return o->getcustom(c.parid, c.ep, c.index, c.effective);
}

Exec_stat HXObjectProps::setcolor(HXObject *o, const Row &row, Call &c)
{
    if (!o->setcolor((uint2)row.bit, HXObjectProps::valuetext(c.ep)))
        return ES_ERROR;
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setcolors(HXObject *o, const Row &, Call &c)
{
    if (!o->setcolors(HXObjectProps::valuetext(c.ep)))
        return ES_ERROR;
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setpattern(HXObject *o, const Row &row, Call &c)
{
    if (!o->setpattern((uint2)row.bit, HXObjectProps::valuetext(c.ep)))
        return ES_ERROR;
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setpatterns(HXObject *o, const Row &, Call &c)
{
    // Slots set before a failing line stay set, and are drawn.
    Boolean ok = o->setpatterns(HXObjectProps::valuetext(c.ep));
    c.dirty = true;
    return ok ? ES_NORMAL : ES_ERROR;
}

Exec_stat HXObjectProps::setnothing(HXObject *, const Row &, Call &)
{
    // Accepts a value and drops it, so a script that sets the pen or fill background goes on. A
    // null setter in the row would make setprop report an error.
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setcustom(HXObject *o, const Row &, Call &c)
{
    return o->setcustom(c.parid, c.ep, c.pname, c.index, c.effective);
}

Exec_stat HXObjectProps::getflagrow(HXObject *o, const Row &row, Call &c)
{
    // The two NOT kinds read the bit reversed, so enabled is true while OF_DISABLED is clear. The
    // default case is PK_NOT_EXTRA.
    Boolean on;
    switch (row.kind) {
    case PK_FLAG:
        on = o->getflag(row.bit);
        break;
    case PK_NOT_FLAG:
        on = !o->getflag(row.bit);
        break;
    case PK_EXTRA:
        on = o->getextraflag((uint1)row.bit);
        break;
    default:
        on = !o->getextraflag((uint1)row.bit);
        break;
    }
    putbool(c.ep, on);
    return ES_NORMAL;
}

// Shared by the flag setters. It parses the value before touching the object, so bad text leaves
// the flag as it was and records an error. The caller may read changed only after a true result.
bool HXObjectProps::setbit(HXObject *o, const Row &row, Call &c, Boolean &changed)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    Boolean b;
    if (!HXU_stob(value, b)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return false;
    }
    // From here b is the state of the bit itself: setting enabled to true clears OF_DISABLED.
    if (row.kind == PK_NOT_FLAG || row.kind == PK_NOT_EXTRA)
        b = !b;
    if (row.kind == PK_FLAG || row.kind == PK_NOT_FLAG) {
        // Compared before the bit is stored; afterwards the difference would be gone.
        changed = o->getflag(row.bit) != b;
        o->setflag(b, row.bit);
    } else {
        changed = o->getextraflag((uint1)row.bit) != b;
        o->setextraflag(b, (uint1)row.bit);
    }
    return true;
}

Exec_stat HXObjectProps::setflagrow(HXObject *o, const Row &row, Call &c)
{
    Boolean changed;
    if (!setbit(o, row, c, changed))
        return ES_ERROR;
    // An object that can no longer be reached by traversal must not stay marked as holding the
    // keyboard focus.
    if (changed && row.which == P_TRAVERSAL_ON && !o->getflag(OF_TRAVERSAL_ON))
        o->setstate(false, CS_KFOCUSED);
    c.dirty = changed;
    return ES_NORMAL;
}


// For flags whose change needs nothing beyond a redraw. Flags with further effects, such as
// disabled, visible and shadow, have their rows written out with a setter of their own.
#define FLAG(p, bit) {p, HXObjectProps::PK_FLAG, bit, HXObjectProps::getflagrow, HXObjectProps::setflagrow}
// The meaning of bit is up to the row's reader and setter: a colour slot, a part of the rectangle
// or a property code. A null setter makes the property read-only.
#define OWN(p, bit, get, set) {p, HXObjectProps::PK_OWN, bit, get, set}

// Several names may share one piece of state: visible and invisible use the same bit with opposite
// kinds, and the brush and pen colours are the back and fore slots. A new property needs a row
// here, or getprop and setprop report that it doesn't exist.
const HXObjectProps::Row HXObjectProps::rows[] = {
    OWN(P_NAME, 0, getnames, setname),
    OWN(P_SHORT_NAME, 0, getnames, nullptr),
    OWN(P_ABBREVIATED_NAME, 0, getnames, nullptr),
    OWN(P_LONG_NAME, 0, getnames, nullptr),
    OWN(P_ID, 0, getnames, nullptr),
    OWN(P_SHORT_ID, 0, getnames, nullptr),
    OWN(P_ABBREVIATED_ID, 0, getnames, nullptr),
    OWN(P_LONG_ID, 0, getnames, nullptr),
    OWN(P_ALT_ID, P_ALT_ID, getuint, setuint),
    OWN(P_NUMBER, 0, getnumber, nullptr),
    OWN(P_LAYER, 0, getlayer, setlayer),
    FLAG(P_SHOW_BORDER, OF_SHOW_BORDER),
    OWN(P_BOTTOM, RP_BOTTOM, getgeometry, setedge),
    OWN(P_BOTTOM_LEFT, RP_BOTTOM_LEFT, getgeometry, setpoint),
    OWN(P_BOTTOM_RIGHT, RP_BOTTOM_RIGHT, getgeometry, setpoint),
    OWN(P_FORE_PIXEL, DI_FORE, getpixel, setpixel),
    OWN(P_BACK_PIXEL, DI_BACK, getpixel, setpixel),
    OWN(P_HILITE_PIXEL, DI_HILITE, getpixel, setpixel),
    OWN(P_FOURTH_PIXEL, DI_BORDER, getpixel, setpixel),
    OWN(P_TOP_PIXEL, DI_TOP, getpixel, setpixel),
    OWN(P_BOTTOM_PIXEL, DI_BOTTOM, getpixel, setpixel),
    OWN(P_SHADOW_PIXEL, DI_SHADOW, getpixel, setpixel),
    OWN(P_FOCUS_PIXEL, DI_FOCUS, getpixel, setpixel),
    OWN(P_FORE_COLOR, DI_FORE, getcolor, setcolor),
    OWN(P_BACK_COLOR, DI_BACK, getcolor, setcolor),
    OWN(P_HILITE_COLOR, DI_HILITE, getcolor, setcolor),
    OWN(P_BORDER_COLOR, DI_BORDER, getcolor, setcolor),
    OWN(P_TOP_COLOR, DI_TOP, getcolor, setcolor),
    OWN(P_BOTTOM_COLOR, DI_BOTTOM, getcolor, setcolor),
    OWN(P_SHADOW_COLOR, DI_SHADOW, getcolor, setcolor),
    OWN(P_FOCUS_COLOR, DI_FOCUS, getcolor, setcolor),
    OWN(P_COLORS, 0, getcolors, setcolors),
    OWN(P_FORE_PATTERN, DI_FORE, getpattern, setpattern),
    OWN(P_BACK_PATTERN, DI_BACK, getpattern, setpattern),
    OWN(P_HILITE_PATTERN, DI_HILITE, getpattern, setpattern),
    OWN(P_BORDER_PATTERN, DI_BORDER, getpattern, setpattern),
    OWN(P_TOP_PATTERN, DI_TOP, getpattern, setpattern),
    OWN(P_BOTTOM_PATTERN, DI_BOTTOM, getpattern, setpattern),
    OWN(P_SHADOW_PATTERN, DI_SHADOW, getpattern, setpattern),
    OWN(P_FOCUS_PATTERN, DI_FOCUS, getpattern, setpattern),
    OWN(P_PATTERNS, 0, getpatterns, setpatterns),
    OWN(P_HEIGHT, RP_HEIGHT, getgeometry, setedge),
    OWN(P_LEFT, RP_LEFT, getgeometry, setedge),
    OWN(P_LOCATION, RP_LOCATION, getgeometry, setpoint),
    FLAG(P_LOCK_LOCATION, OF_LOCK_LOCATION),
    {P_DISABLED, HXObjectProps::PK_FLAG, OF_DISABLED, HXObjectProps::getflagrow,
     HXObjectProps::setdisabled},
    {P_ENABLED, HXObjectProps::PK_NOT_FLAG, OF_DISABLED, HXObjectProps::getflagrow,
     HXObjectProps::setdisabled},
    FLAG(P_OPAQUE, OF_OPAQUE),
    OWN(P_RECTANGLE, RP_RECT, getgeometry, setbounds),
    OWN(P_RIGHT, RP_RIGHT, getgeometry, setedge),
    {P_SHADOW, HXObjectProps::PK_FLAG, OF_SHADOW, HXObjectProps::getflagrow,
     HXObjectProps::setshadow},
    OWN(P_SHADOW_OFFSET, P_SHADOW_OFFSET, getuint, setuint),
    FLAG(P_THREED, OF_3D),
    OWN(P_TOP, RP_TOP, getgeometry, setedge),
    OWN(P_TOP_LEFT, RP_TOP_LEFT, getgeometry, setpoint),
    OWN(P_TOP_RIGHT, RP_TOP_RIGHT, getgeometry, setpoint),
    {P_INVISIBLE, HXObjectProps::PK_NOT_FLAG, OF_VISIBLE, HXObjectProps::getflagrow,
     HXObjectProps::setvisible},
    {P_VISIBLE, HXObjectProps::PK_FLAG, OF_VISIBLE, HXObjectProps::getflagrow,
     HXObjectProps::setvisible},
    OWN(P_WIDTH, RP_WIDTH, getgeometry, setedge),
    OWN(P_BORDER_WIDTH, P_BORDER_WIDTH, getuint, setuint),
    OWN(P_PEN_WIDTH, P_BORDER_WIDTH, getuint, setuint),
    OWN(P_PEN_HEIGHT, P_BORDER_WIDTH, getuint, setuint),
    OWN(P_LINE_SIZE, P_BORDER_WIDTH, getuint, setuint),
    OWN(P_SELECTED, 0, getselected, setselected),
    OWN(P_BRUSH_COLOR, DI_BACK, getcolor, setcolor),
    OWN(P_BRUSH_PATTERN, DI_BACK, getempty, setpattern),
    OWN(P_FILL_BACK, 0, getempty, setnothing),
    FLAG(P_FILLED, OF_OPAQUE),
    OWN(P_PEN_COLOR, DI_FORE, getcolor, setcolor),
    OWN(P_PEN_PATTERN, DI_FORE, getempty, setpattern),
    OWN(P_PEN_BACK, 0, getempty, setnothing),
    OWN(P_INK, 0, getink, setink),
    OWN(P_TEXT_ALIGN, 0, gettextatt, settextatt),
    OWN(P_TEXT_FONT, 0, gettextatt, settextatt),
    OWN(P_TEXT_HEIGHT, 0, gettextatt, settextatt),
    OWN(P_TEXT_SIZE, 0, gettextatt, settextatt),
    OWN(P_TEXT_STYLE, 0, gettextatt, settextatt),
    {P_CANT_SELECT, HXObjectProps::PK_EXTRA, EF_CANT_SELECT, HXObjectProps::getflagrow,
     HXObjectProps::setflagrow},
    OWN(P_SCRIPT, 0, getscript, setscript),
    OWN(P_OWNER, 0, getowner, nullptr),
    OWN(P_SHORT_OWNER, 0, getowner, nullptr),
    OWN(P_ABBREVIATED_OWNER, 0, getowner, nullptr),
    OWN(P_LONG_OWNER, 0, getowner, nullptr),
    OWN(P_CUSTOM, 0, getcustom, setcustom),
    OWN(P_CUSTOM_VAR, 0, getcustom, setcustom),
    OWN(P_CUSTOM_KEYS, 0, getcustomkeys, setcustomkeys),
    OWN(P_CUSTOM_PROPERTIES, 0, getcustomkeys, setcustomproperties),
    OWN(P_CUSTOM_PROPERTY_SET, 0, getpsets, setpset),
    OWN(P_CUSTOM_PROPERTY_SETS, 0, getpsets, setpsets),
    OWN(P_PROPERTIES, 0, getproperties, setproperties),
    FLAG(P_TRAVERSAL_ON, OF_TRAVERSAL_ON),
    {P_SHOW_FOCUS_BORDER, HXObjectProps::PK_NOT_EXTRA, EF_NO_FOCUS_BORDER,
     HXObjectProps::getflagrow, HXObjectProps::setflagrow},
};

#undef FLAG
#undef OWN

// A linear search, so the order of the rows is free. Null means that the base object has no such
// property.
const HXObjectProps::Row *HXObjectProps::find(Properties which)
{
    for (const Row &row : rows)
        if (row.which == which)
            return &row;
    return nullptr;
}

// Layer and number.

Exec_stat HXObjectProps::getlayer(HXObject *o, const Row &, Call &c)
{
    uint4 n = 0;
    HXCard *card = o->parent == nullptr ? nullptr : o->getcard(c.parid);
    // Gives 0 for anything below a group in type, for an object without a card and for one the
    // card can't count. n is reset because count works on it by reference and may have changed it
    // before failing.
    if (card == nullptr || o->gettype() < CT_GROUP
        || !card->count(CT_CONTROL, CT_UNDEFINED, o, n, false))
        n = 0;
    c.ep.setnvalue(n);
    return ES_NORMAL;
}

// Unlike the layer, which counts controls of every kind, the number counts objects of this
// object's own type.
Exec_stat HXObjectProps::getnumber(HXObject *o, const Row &, Call &c)
{
    uint4 n = 0;
    HXCard *card = o->parent == nullptr ? nullptr : o->getcard(c.parid);
    if (card != nullptr && o->gettype() >= CT_GROUP) {
        Chunk_term part = CT_UNDEFINED;
        HXStack *stack = o->getstack();
        // With this stack setting, objects owned by the card and those owned by a background are
        // numbered apart, so the owner's type picks the part to count.
        if (stack != nullptr && stack->hcaddress())
            part = o->parent->gettype() == CT_CARD ? CT_CARD : CT_BACKGROUND;
        if (!card->count(o->gettype(), part, o, n, false))
            n = 0;
    }
    c.ep.setnvalue(n);
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setlayer(HXObject *o, const Row &, Call &c)
{
    // Takes the words for top and bottom as well as a number. Top is simply a very high layer,
    // 32767, and bottom is layer 1.
    HXString value = HXObjectProps::valuetext(c.ep);
    int4 layer;
    if (value == HXString(HXtopstring))
        layer = TOP_LAYER;
    else if (value == HXString(HXbottomstring))
        layer = 1;
    else if (!HXU_stoi4(value, layer)) {
        HXeerror->add(EE_OBJECT_LAYERNAN, 0, 0, value);
        return ES_ERROR;
    }
    // Types below a group have no layer. They get a null card and so the error below, which also
    // keeps the cast to HXControl to objects that are controls.
    HXCard *card = o->parent == nullptr || o->gettype() < CT_GROUP ? nullptr : o->getcard(c.parid);
    // The limits keep the cast to uint2 from wrapping: -3 becomes 0, and 70000 becomes 65535.
    if (layer < 0)
        layer = 0;
    if (layer > 65535)
        layer = 65535;
    if (card == nullptr || !card->relayer(static_cast<HXControl *>(o), (uint2)layer)) {
        HXeerror->add(EE_OBJECT_LAYERNOTCHANGED, 0, 0, value);
        return ES_ERROR;
    }
    c.dirty = true;
    return ES_NORMAL;
}

// Names, numbers and the script.

Exec_stat HXObjectProps::setname(HXObject *o, const Row &, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    // An unchanged name returns before the message, so handlers hear of real changes only.
    if (o->name != nullptr && strlen(o->name) == value.getlength()
        && memcmp(o->name, value.getstring(), value.getlength()) == 0)
        return ES_NORMAL;
    // No name is stored as null, so an empty value on a nameless object changes nothing.
    if (o->name == nullptr && value.getlength() == 0)
        return ES_NORMAL;
    char *oldname = o->name;
    char *newname = nullptr;
    if (value.getlength() != 0) {
        newname = value.clone();
        // A name stays on one line: each line feed or carriage return becomes an underscore, and
        // "a", line feed, "b" is stored as "a_b".
        for (char *p = newname; *p != '\0'; p++)
            if (*p == '\n' || *p == '\r')
                *p = '_';
    }
    // Stored before the message, so a handler that asks for the name gets the new one. The old
    // text is freed only after the message, which still carries it.
    o->name = newname;
    (void)o->message(HXnamechangedstring, HXString(oldname), HXString(newname));
    delete[] oldname;
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setuint(HXObject *o, const Row &row, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    int4 n;
    if (!HXU_stoi4(value, n)) {
        HXeerror->add(EE_OBJECT_NAN, 0, 0, value);
        return ES_ERROR;
    }
    // Like getuint, picks the field by the property code in row.bit. The alternate id is not
    // drawn, so it leaves c.dirty off and no redraw follows.
    switch (row.bit) {
    case P_ALT_ID:
        o->altid = (uint2)n;
        return ES_NORMAL;
    case P_BORDER_WIDTH:
        c.dirty = o->borderwidth != (uint1)n;
        o->borderwidth = (uint1)n;
        return ES_NORMAL;
    default:
        c.dirty = o->shadowoffset != (int1)n;
        o->shadowoffset = (int1)n;
        return ES_NORMAL;
    }
}

Exec_stat HXObjectProps::setshadow(HXObject *o, const Row &row, Call &c)
{
    // Takes either a boolean or a number. A boolean turns the shadow on or off and keeps its
    // offset; a number sets the offset and turns the shadow on.
    HXString value = HXObjectProps::valuetext(c.ep);
    Boolean b;
    if (HXU_stob(value, b)) {
        c.dirty = o->getflag(OF_SHADOW) != b;
        o->setflag(b, OF_SHADOW);
        return ES_NORMAL;
    }
    int4 n;
    if (!HXU_stoi4(value, n)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return ES_ERROR;
    }
    (void)row;
    o->shadowoffset = (int1)n;
    o->setflag(true, OF_SHADOW);
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getscript(HXObject *o, const Row &, Call &c)
{
    // The script of a stack that is not keyed can't be read, and setscript refuses in the same
    // way. An object without a stack is not held back.
    HXStack *stack = o->getstack();
    if (stack != nullptr && !stack->iskeyed()) {
        HXeerror->add(EE_STACK_NOKEY, 0, 0);
        return ES_ERROR;
    }
    if (o->script == nullptr)
        c.ep.clear();
    else
        c.ep.copysvalue(o->script, (uint4)strlen(o->script));
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setscript(HXObject *o, const Row &, Call &c)
{
    HXStack *stack = o->getstack();
    if (stack != nullptr && !stack->iskeyed()) {
        HXeerror->add(EE_STACK_NOKEY, 0, 0);
        return ES_ERROR;
    }
    // replacescript deletes the parsed handlers, so a running handler of this object would lose
    // the code it is executing.
    if (o->scriptdepth != 0) {
        HXeerror->add(EE_OBJECT_SCRIPTEXECUTING, 0, 0);
        return ES_ERROR;
    }
    HXString value = HXObjectProps::valuetext(c.ep);
    char *text = nullptr;
    if (value.getlength() != 0) {
        // The stored script ends in a line feed. If the value lacks one, the buffer gets two extra
        // bytes, for it and for the terminator; otherwise it gets one.
        bool addreturn = value.getstring()[value.getlength() - 1] != '\n';
        text = new char[value.getlength() + (addreturn ? 2 : 1)];
        memcpy(text, value.getstring(), value.getlength());
        if (addreturn)
            text[value.getlength()] = '\n';
        text[value.getlength() + (addreturn ? 1 : 0)] = '\0';
    }
    // The object takes over text here. A null text stands for an empty script.
    o->replacescript(text);
    // Parsed at once so that the script's author learns of mistakes: the error text goes into the
    // result and the script stays stored. A clean parse empties the result. An object whose id is
    // still 0 is not parsed here.
    if (o->obj_id != 0 && text != nullptr) {
        o->parsescript(false);
        if (!HXperror->isempty()) {
            HXresult->copysvalue(HXperror->getsvalue());
            HXperror->clear();
        } else
            HXresult->clear();
    }
    return ES_NORMAL;
}

// Colours and patterns.

Exec_stat HXObjectProps::getpixel(HXObject *o, const Row &row, Call &c)
{
    uint2 slot = (uint2)row.bit, index;
    // The object's own slot is used only while it is open; getcolor has no such condition. The
    // mask keeps the low 24 bits.
    if (o->opened != 0 && o->getcindex(slot, index)) {
        c.ep.setnvalue(o->colors[index].pixel & 0xFFFFFF);
        return ES_NORMAL;
    }
    // Climbs from owner to owner until one has the slot. At the top, or when the effective form is
    // not asked for, the answer is empty.
    if (c.effective && o->parent != nullptr)
        return o->parent->getprop(c.parid, row.which, c.ep, c.index, true);
    c.ep.clear();
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setpixel(HXObject *o, const Row &row, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    uint4 pixel;
    if (!HXU_stoui4(value, pixel)) {
        HXeerror->add(EE_OBJECT_PIXELNAN, 0, 0, value);
        return ES_ERROR;
    }
    uint2 slot = (uint2)row.bit, index;
    // An object stores only the slots it has been given, so the first use of a slot makes its
    // entry.
    if (!o->getcindex(slot, index))
        index = o->createcindex(slot);
    o->colors[index].pixel = pixel;
    if (HXscreen != nullptr)
        HXscreen->querycolor(o->colors[index], false);
    // The old name no longer fits the new pixel, and getcolor hands the name on together with the
    // colour.
    delete[] o->colornames[index];
    o->colornames[index] = nullptr;
    c.dirty = true;
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getcolor(HXObject *o, const Row &row, Call &c)
{
    uint2 index;
    if (o->getcindex((uint2)row.bit, index)) {
        HXU_get_color(c.ep, o->colornames[index], o->colors[index]);
        return ES_NORMAL;
    }
    if (c.effective && o->parent != nullptr)
        return o->parent->getprop(c.parid, row.which, c.ep, c.index, true);
    c.ep.clear();
    return ES_NORMAL;
}

// The slots of one family, a line each, read one by one as the slot's own property.
Exec_stat HXObjectProps::getslots(HXObject *o, Properties first, Reader one, Call &c)
{
    // Each slot is read into its own exec point, because c.ep is gathering the lines.
    HXExecPoint line(c.ep);
    c.ep.clear();
    for (uint2 slot = 0; slot < DI_NSLOTS; slot++) {
        line.clear();
        Call lc = {c.parid, line, c.pname, c.index, c.effective, false, false, {}};
        // A row made up for this slot. first + slot must be the slot's own property, so the codes
        // of a family have to run in slot order; the readers pass that code on to the owner.
        Row row = {(Properties)(first + slot), PK_OWN, slot, nullptr, nullptr};
        // A slot that fails gives an empty line, so the later slots keep their line numbers.
        if (one(o, row, lc) != ES_NORMAL)
            line.clear();
        c.ep.concat(line.getsvalue(), EC_RETURN, slot == 0);
    }
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getcolors(HXObject *o, const Row &, Call &c)
{
    return getslots(o, P_FORE_COLOR, getcolor, c);
}

Exec_stat HXObjectProps::getpattern(HXObject *o, const Row &row, Call &c)
{
    uint2 index;
    if (o->getpindex((uint2)row.bit, index)) {
        // Ids above HX_PATTERN_BASE and below 300 are shown without the base, so base + 7 reads as
        // 7. Others are shown in full.
        uint4 id = o->pixmapids[index];
        if (id > HX_PATTERN_BASE && id < 300)
            id -= HX_PATTERN_BASE;
        c.ep.setnvalue(id);
        return ES_NORMAL;
    }
    if (c.effective && o->parent != nullptr)
        return o->parent->getprop(c.parid, row.which, c.ep, c.index, true);
    c.ep.clear();
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getpatterns(HXObject *o, const Row &, Call &c)
{
    return getslots(o, P_FORE_PATTERN, getpattern, c);
}

// Flags with more to them than a bit.

namespace {

// Whether o holds its card's keyboard focus. A button that shows no focus (the Macintosh
// looks) holds it without the focus bit, and a group holds it for its focused child.
bool holdsfocus(const HXObject *o, HXCard *card)
{
    if (o->getstate(CS_KFOCUSED))
        return true;
    // Climbs from the focused control towards the card: with a focused field inside group o, the
    // first step looks at the field and the second finds o.
    for (const HXObject *f = card->getkfocused(); f != nullptr && f != card; f = f->getparent())
        if (f == o)
            return true;
    return false;
}

} // namespace

Exec_stat HXObjectProps::setvisible(HXObject *o, const Row &row, Call &c)
{
    Boolean changed;
    if (!setbit(o, row, c, changed))
        return ES_ERROR;
    if (!changed)
        return ES_NORMAL;
    // A control that was just hidden must not keep the mouse or the keyboard. The flag is read
    // after setbit, so setting visible to false and invisible to true both end up here.
    if (o->gettype() >= CT_GROUP && !o->getflag(OF_VISIBLE)) {
        o->munfocus();
        HXCard *card = o->getcard();
        if (card != nullptr && holdsfocus(o, card))
            card->kunfocus();
    }
    // The enclosing group refits around what is visible; otherwise the object redraws.
    if (!o->resizeparent())
        c.dirty = true;
    // A menu-bar group that shows or hides moves its stack's scroll.
    HXStack *stack = o->gettype() == CT_GROUP && o->getopened() != 0 ? o->getstack() : nullptr;
    // Needed only for an open group, as the pointer is null for everything else.
    if (stack != nullptr)
        stack->followmenubar();
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setdisabled(HXObject *o, const Row &row, Call &c)
{
    Boolean changed;
    if (!setbit(o, row, c, changed))
        return ES_ERROR;
    // Serves both disabled and enabled by looking at the bit itself. Disabling a control, or a
    // group around the focused one, takes the keyboard focus from the card; enabling doesn't give
    // it back.
    if (changed && o->gettype() >= CT_GROUP && o->getflag(OF_DISABLED)) {
        HXCard *card = o->getcard();
        if (card != nullptr && holdsfocus(o, card))
            card->kunfocus();
    }
    c.dirty = changed;
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setselected(HXObject *o, const Row &, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    Boolean b;
    if (!HXU_stob(value, b)) {
        HXeerror->add(EE_OBJECT_NAB, 0, 0, value);
        return ES_ERROR;
    }
    // Compared with the present state so that an object is not added twice or removed when it
    // isn't selected. c.dirty stays off, so setprop does no redraw for this.
    if (HXselected != nullptr && b != o->getstate(CS_SELECTED)) {
        if (b)
            HXselected->add(o);
        else
            HXselected->remove(o);
    }
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setink(HXObject *o, const Row &, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    // A name that is not in the table leaves the ink as it is and raises no error.
    for (uint2 i = 0; i < NINKS; i++)
        if (value == HXString(inknames[i])) {
            c.dirty = o->ink != i;
            o->ink = (uint1)i;
            break;
        }
    return ES_NORMAL;
}

// Geometry.

Exec_stat HXObjectProps::getrectpart(const HXRectangle &r, const Row &row, Call &c)
{
    // Right and bottom lie one past the last pixel: x 10 with width 5 gives a right of 15.
    int4 left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
    switch (row.bit) {
    case RP_LOCATION:
        // The halves are rounded down, so x 10 with width 5 has its centre at 12. setpoint takes
        // off the same half, and setting a location just read moves nothing.
        putpoint(c.ep, r.x + r.width / 2, r.y + r.height / 2);
        break;
    case RP_LEFT:
        c.ep.setnvalue(left);
        break;
    case RP_TOP:
        c.ep.setnvalue(top);
        break;
    case RP_RIGHT:
        c.ep.setnvalue(right);
        break;
    case RP_BOTTOM:
        c.ep.setnvalue(bottom);
        break;
    case RP_TOP_LEFT:
        putpoint(c.ep, left, top);
        break;
    case RP_TOP_RIGHT:
        putpoint(c.ep, right, top);
        break;
    case RP_BOTTOM_LEFT:
        putpoint(c.ep, left, bottom);
        break;
    case RP_BOTTOM_RIGHT:
        putpoint(c.ep, right, bottom);
        break;
    case RP_WIDTH:
        c.ep.setnvalue(r.width);
        break;
    case RP_HEIGHT:
        c.ep.setnvalue(r.height);
        break;
    default:
        putrect(c.ep, r);
        break;
    }
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getgeometry(HXObject *o, const Row &row, Call &c)
{
    return getrectpart(shown(o, c.effective), row, c);
}

// The geometry setters: each finds the new rectangle, in the coordinates the property
// uses, and leaves it to the kind's setprop to apply.
Exec_stat HXObjectProps::moved(Call &c, const HXRectangle &r)
{
    // The object's own rect is left alone here. setprop needs the old one to repaint the place the
    // object leaves.
    c.newrect = r;
    c.resized = true;
    c.dirty = true;
    return ES_NORMAL;
}

// A corner or the centre.
Exec_stat HXObjectProps::setpoint(HXObject *o, const Row &row, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    HXRectangle r = shown(o, c.effective);
    int2 x, y;
    if (!HXU_stoi2x2(value, x, y)) {
        HXeerror->add(EE_OBJECT_BADPOINT, 0, 0, value);
        return ES_ERROR;
    }
    // The given point is turned into the top-left corner. For an object of 100 by 50, a location
    // of 200,100 gives 150,75, and a bottom right of 200,100 gives 100,50.
    if (row.bit == RP_LOCATION) {
        x = (int2)(x - r.width / 2);
        y = (int2)(y - r.height / 2);
    }
    if (row.bit == RP_TOP_RIGHT || row.bit == RP_BOTTOM_RIGHT)
        x = (int2)(x - r.width);
    if (row.bit == RP_BOTTOM_LEFT || row.bit == RP_BOTTOM_RIGHT)
        y = (int2)(y - r.height);
    // An object already in place returns with c.dirty off, so there is no setrect and no redraw.
    if (x == r.x && y == r.y)
        return ES_NORMAL;
    r.x = x;
    r.y = y;
    return moved(c, r);
}

// An edge, or a size: the centre stays unless the location is locked, so a side grows by
// half the change.
Exec_stat HXObjectProps::setedge(HXObject *o, const Row &row, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    HXRectangle r = shown(o, c.effective);
    int4 n;
    if (!HXU_stoi4(value, n)) {
        HXeerror->add(EE_OBJECT_NAN, 0, 0, value);
        return ES_ERROR;
    }
    // Matters for width and height. The four edges move the whole object and keep its size: a
    // right of 200 with width 100 puts x at 100.
    bool centred = !o->getflag(OF_LOCK_LOCATION);
    // A size is at least 1, so zero and negative values don't reach the unsigned cast.
    uint2 size = n < 1 ? 1 : (uint2)n;
    switch (row.bit) {
    case RP_LEFT:
        r.x = (int2)n;
        break;
    case RP_TOP:
        r.y = (int2)n;
        break;
    case RP_RIGHT:
        r.x = (int2)(n - r.width);
        break;
    case RP_BOTTOM:
        r.y = (int2)(n - r.height);
        break;
    case RP_WIDTH:
        // Going from width 100 to 60 at x 10 adds half the difference, 20, and x becomes 30; going
        // to 140 instead gives -10. The casts to int4 let the difference be negative.
        if (centred)
            r.x = (int2)(r.x + ((int4)r.width - (int4)size) / 2);
        r.width = size;
        break;
    default:
        if (centred)
            r.y = (int2)(r.y + ((int4)r.height - (int4)size) / 2);
        r.height = size;
        break;
    }
    return moved(c, r);
}

// The whole rectangle: left, top, right, bottom.
Exec_stat HXObjectProps::setbounds(HXObject *, const Row &, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    int2 l, t, rt, b;
    if (!HXU_stoi2x4(value, l, t, rt, b)) {
        HXeerror->add(EE_PROPERTY_BADWINDOWRECT, 0, 0, value);
        return ES_ERROR;
    }
    HXRectangle r;
    r.x = l;
    r.y = t;
    // Edges that meet or are given in reverse order yield a size of 1, measured from the left or
    // top.
    r.width = rt - l < 1 ? 1 : (uint2)(rt - l);
    r.height = b - t < 1 ? 1 : (uint2)(b - t);
    return moved(c, r);
}

// Text attributes.

Exec_stat HXObjectProps::gettextatt(HXObject *o, const Row &row, Call &c)
{
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    if (row.which == P_TEXT_ALIGN) {
        // The alignment lives in the flags, so it is answered without looking at a font and isn't
        // inherited.
        HXF_unparsetextatts(row.which, c.ep, o->flags, nullptr, 0, 0, 0);
        return ES_NORMAL;
    }
    if (o->flags & OF_HAS_FONT) {
        o->getfontatts(fname, height, size, style, font);
        HXF_unparsetextatts(row.which, c.ep, o->flags, fname, height, size, style);
        return ES_NORMAL;
    }
    // An object without a font of its own asks its owner. The last one in the chain, having no
    // owner, answers with what getfontatts gives.
    if (c.effective) {
        if (o->parent != nullptr)
            return o->parent->getprop(c.parid, row.which, c.ep, c.index, true);
        o->getfontatts(fname, height, size, style, font);
        HXF_unparsetextatts(row.which, c.ep, o->flags, fname, height, size, style);
        return ES_NORMAL;
    }
    c.ep.clear();
    return ES_NORMAL;
}

Exec_stat HXObjectProps::settextatt(HXObject *o, const Row &row, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    if (row.which == P_TEXT_ALIGN) {
        // Parsed into a copy, so a bad value leaves the flags untouched.
        uint4 newflags = o->flags;
        char *unused = nullptr;
        uint2 h = 0, s = 0, st = 0;
        if (!HXF_parsetextatts(row.which, value, newflags, unused, h, s, st))
            return ES_ERROR;
        c.dirty = newflags != o->flags;
        o->flags = newflags;
        return ES_NORMAL;
    }

    const char *curname;
    uint2 height, size, style;
    HXFontStruct *font;
    // Starts from the font in use, so changing one attribute keeps the others.
    o->getfontatts(curname, height, size, style, font);
    char *fname = strclone(curname);
    uint2 newheight = height, newsize = size, newstyle = style;
    Boolean ownfont = o->getflag(OF_HAS_FONT);

    if (value.getlength() == 0) {
        // Back to the owner's value.
        const char *iname = HXdefaultfontname;
        // These stand only if there is no owner to ask. An object without a parent inherits from
        // the default stack, unless it is that stack itself.
        uint2 iheight = 0, isize = HX_ENGINE_FONT_SIZE, istyle = HX_ENGINE_FONT_STYLE;
        HXObject *owner = o->parent != nullptr ? o->parent
                          : HXdefaultstackptr != o ? HXdefaultstackptr : nullptr;
        if (owner != nullptr)
            owner->getfontatts(iname, iheight, isize, istyle, font);
        switch (row.which) {
        case P_TEXT_FONT:
            // Clearing the font name gives up the object's own font altogether. Clearing the size
            // or style copies the owner's value and leaves the own-font mark as it was.
            ownfont = false;
            newheight = HX_heightfromsize(isize);
            break;
        case P_TEXT_SIZE:
            newsize = isize;
            break;
        case P_TEXT_STYLE:
            newstyle = istyle;
            break;
        default:
            // Clearing the height works it out again from the object's present size, not from the
            // owner.
            newheight = HX_heightfromsize(size);
            break;
        }
    } else {
        uint4 unusedflags = o->flags;
        char *parsedname = nullptr;
        if (!HXF_parsetextatts(row.which, value, unusedflags, parsedname, newheight, newsize,
                               newstyle)) {
            // fname is a copy owned here, so it is freed on this path too.
            delete[] fname;
            return ES_ERROR;
        }
        // The parser hands over a new name only when the font was set; it takes the place of the
        // copy.
        if (parsedname != nullptr) {
            delete[] fname;
            fname = parsedname;
        }
        // Setting any one attribute gives the object a font of its own, with the other values
        // taken from the font in use.
        ownfont = true;
    }
    // A new size, the inherited one too, gives the lines their height again.
    if (row.which == P_TEXT_SIZE && ownfont)
        newheight = HX_heightfromsize(newsize);
    o->setflag(ownfont, OF_HAS_FONT);
    if (ownfont) {
        // The index comes from the stack's loadfont, so an object without a stack keeps its old
        // one.
        HXStack *stack = o->getstack();
        if (stack != nullptr)
            o->fontindex = stack->loadfont(fname, newsize, newstyle);
        o->fontheight = newheight;
    } else
        o->fontheight = newheight;
    delete[] fname;
    c.dirty = true;
    return ES_NORMAL;
}

// HXObject's own part.

HXVariable *HXObject::findpset(const HXString &setname) const
{
    // The set with the empty name is the default one. Null means that no such set has been made.
    for (HXVariable *set = props; set != nullptr; set = set->getnext())
        if (set->getname() == setname)
            return set;
    return nullptr;
}

HXVariable *HXObject::makepset(const HXString &setname)
{
    // The list starts with the unnamed set, even when a named one is asked for.
    if (props == nullptr)
        props = new HXVariable(HXString());
    if (setname.getlength() == 0) {
        HXVariable *set = findpset(setname);
        if (set == nullptr) {
            set = new HXVariable(HXString());
            set->setnext(props);
            props = set;
        }
        return set;
    }
    // Makes a set without looking for one of the same name, so the caller should try findpset
    // first. It is linked in behind the first entry, which keeps its place at the head.
    HXVariable *set = new HXVariable(HXString());
    set->setname(setname.clone());
    set->setnext(props->getnext());
    props->setnext(set);
    return set;
}

// Takes over text, which must come from new char[] or be null. The parsed handlers and the handler
// mark go with the old script, and OF_SCRIPT follows whether there is a text. No handler of the
// object may be running.
void HXObject::replacescript(char *text)
{
    delete hlist;
    hlist = nullptr;
    delete[] script;
    script = text;
    hashandlers = 0;
    setflag(text != nullptr, OF_SCRIPT);
}

Exec_stat HXObject::getcustom(uint4 parid, HXExecPoint &ep, const HXString &index,
                              Boolean effective)
{
    // The name arrives in ep; it is copied, since ep will hold the value.
    char *pname = ep.getsvalue().clone();
    HXString propname(pname);
    HXString key = index;
    Properties builtin = HXObjectProps::propertyword(propname);
    // A built-in name used as a custom one goes to its own row. P_CUSTOM and P_CUSTOM_VAR are left
    // out because their rows call this method, which would then call itself without end.
    if (builtin != P_UNDEFINED && builtin != P_CUSTOM && builtin != P_CUSTOM_VAR) {
        delete[] pname;
        return getprop(parid, builtin, ep, HXString(), effective);
    }
    HXString setname, setkey;
    // A key written in the name, as in set[key], takes the place of the index that was passed.
    if (splitname(propname, setname, setkey)) {
        propname = setname;
        key = setkey;
    }
    // A getProp handler comes first; the stored value is read if none answers or the handler
    // passes.
    Exec_stat stat = HXObjectProps::customhandler(this, HT_GETPROP, propname, key, nullptr);
    if (stat == ES_NOT_HANDLED || stat == ES_PASS)
        HXObjectProps::getstored(this, propname, key, ep);
    else if (stat == ES_ERROR) {
        delete[] pname;
        return ES_ERROR;
    } else {
        // The handler's return value arrives in the result, and is moved from there into ep.
        HXresult->eval(ep, false);
        if (ep.getformat() == VF_STRING || ep.getformat() == VF_BOTH)
            ep.grabsvalue();
    }
    delete[] pname;
    return ES_NORMAL;
}

Exec_stat HXObject::setcustom(uint4 parid, HXExecPoint &ep, const HXString &pname,
                              const HXString &index, Boolean effective)
{
    char *namecopy = pname.clone();
    HXString propname(namecopy);
    HXString key = index;
    Properties builtin = HXObjectProps::propertyword(propname);
    // The same routing as in getcustom, with the same two exceptions to keep setprop from calling
    // back here for ever.
    if (builtin != P_UNDEFINED && builtin != P_CUSTOM && builtin != P_CUSTOM_VAR) {
        delete[] namecopy;
        return setprop(parid, builtin, ep, HXString(), HXString(), effective);
    }
    HXString setname, setkey;
    if (splitname(propname, setname, setkey)) {
        propname = setname;
        key = setkey;
    }
    // A setProp handler gets the value first and may take it over. The value is stored in the
    // property set only if no handler took it or the handler passed.
    Exec_stat stat = HXObjectProps::customhandler(this, HT_SETPROP, propname, key, &ep);
    if (stat == ES_NOT_HANDLED || stat == ES_PASS)
        stat = HXObjectProps::store(this, propname, key, ep) ? ES_NORMAL : ES_ERROR;
    else if (stat != ES_ERROR)
        stat = ES_NORMAL;
    delete[] namecopy;
    return stat;
}

Exec_stat HXObject::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                            const HXString &index, Boolean effective)
{
    const HXObjectProps::Row *row = HXObjectProps::find(which);
    // A row may exist without a reader or, for read-only properties, without a setter; both are
    // reported like an unknown property.
    if (row == nullptr || row->get == nullptr) {
        HXeerror->add(EE_OBJECT_GETNOPROP, 0, 0);
        return ES_ERROR;
    }
    HXString none;
    HXObjectProps::Call c = {parid, ep, none, index, effective, false, false, {}};
    return row->get(this, *row, c);
}

Exec_stat HXObject::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                            const HXString &pname, const HXString &index, Boolean effective)
{
    const HXObjectProps::Row *row = HXObjectProps::find(which);
    if (row == nullptr || row->set == nullptr) {
        HXeerror->add(EE_OBJECT_SETNOPROP, 0, 0);
        return ES_ERROR;
    }
    HXObjectProps::Call c = {parid, ep, pname, index, effective, false, false, {}};
    // Kept before the setter runs, since setrect below replaces rect.
    HXRectangle oldrect = rect;
    Exec_stat stat = row->set(this, *row, c);
    if (stat != ES_NORMAL || !c.dirty)
        return stat;

    // The common redraw step.
    HXRectangle area = rect;
    if (c.resized) {
        // Undoes what shown did: a plain rectangle grows by the transient margin before it becomes
        // rect, while an effective one has it already.
        HXRectangle newrect = effective ? c.newrect
                                        : HXU_reduce_rect(c.newrect, (int2)-gettransient());
        setrect(newrect);
        // Covers the old and the new place, so the object doesn't leave its old image behind.
        area = HXU_union_rect(oldrect, rect);
        // If the refit group has dealt with the display, a redraw of this object would be a second
        // one.
        if (resizeparent())
            return ES_NORMAL;
    }
    // A closed object has nothing on the screen; the new values show when it is next drawn.
    if (opened != 0)
        redrawme(area, true);
    return ES_NORMAL;
}
