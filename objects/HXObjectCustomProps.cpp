// The custom properties of objects, their property sets, and the "properties" array that
// reads and sets many properties at once.
#include "objects/HXObjectProps.h"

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

// Takes the next line (without its line feed) off the text at sptr, l bytes long; false at
// the end.
bool nextline(const char *&sptr, uint4 &l, HXString &line)
{
    // "a\n\nb" yields "a", an empty line and "b", so callers test for empty lines themselves. A
    // line feed at the very end yields no further line.
    if (l == 0)
        return false;
    const char *eol = static_cast<const char *>(memchr(sptr, '\n', l));
    uint4 length = eol == nullptr ? l : (uint4)(eol - sptr);
    line = HXString(sptr, length);
    sptr += length;
    l -= length;
    if (l > 0) {
        sptr++;
        l--;
    }
    return true;
}

// Each element of a property set, in table order.
template <class F> void foreachelement(HXVariable *set, F f)
{
    // The entry after e is looked up only when f has returned, so f must leave e in the table.
    // There is no early exit; a callback that wants to stop has to ignore the remaining calls.
    uint4 index = 0;
    for (_HXHashentry *e = set->getnextelement(index, nullptr, false); e != nullptr;
         e = set->getnextelement(index, e, false))
        f(e);
}

} // namespace

// Property sets.

// The set that customKeys and customProperties name: by the index, else the current one.
static HXString targetname(HXObject *o, const HXString &index)
{
    // An object without any set gives the empty index back, and the setters then make a set of
    // that empty name.
    HXVariable *current = o->getprops();
    return index.getlength() == 0 && current != nullptr ? current->getname() : index;
}

Exec_stat HXObjectProps::getcustomkeys(HXObject *o, const Row &row, Call &c)
{
    // Reading makes no set: an unknown name gives empty and succeeds, whereas the setters below
    // create what they do not find.
    HXVariable *set = c.index.getlength() == 0 ? o->props : o->findpset(c.index);
    if (set == nullptr) {
        c.ep.clear();
        return ES_NORMAL;
    }
    // customProperties hands out the set itself as the array; false leaves its ownership with the
    // object.
    if (row.which == P_CUSTOM_PROPERTIES)
        c.ep.setarray(set, false);
    else if (!set->getkeys(c.ep))
        return ES_ERROR;
    return ES_NORMAL;
}

Exec_stat HXObjectProps::getpsets(HXObject *o, const Row &row, Call &c)
{
    c.ep.clear();
    // The head of the chain is the current set, so its name is the whole answer; it is empty for
    // the default set.
    if (row.which == P_CUSTOM_PROPERTY_SET) {
        if (o->props != nullptr)
            c.ep.copysvalue(o->props->getname().getstring(), o->props->getname().getlength());
        return ES_NORMAL;
    }
    bool first = true;
    // Names come in chain order, so a named current set is listed first. The default set has no
    // name and is left out.
    for (HXVariable *set = o->props; set != nullptr; set = set->getnext())
        if (set->getname().getlength() != 0) {
            c.ep.concat(set->getname(), EC_RETURN, first);
            first = false;
        }
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setpset(HXObject *o, const Row &, Call &c)
{
    // Choosing a set that does not exist creates it.
    HXString setname = HXObjectProps::valuetext(c.ep);
    HXVariable *set = o->findpset(setname);
    if (set == nullptr)
        set = o->makepset(setname);
    // To the front of the chain: the current set.
    if (o->props != set) {
        // The walk has no test for the end of the chain, so it needs set to be somewhere behind
        // the head.
        HXVariable *prev = o->props;
        while (prev->getnext() != set)
            prev = prev->getnext();
        // The set is unlinked before its own link is overwritten, or the sets behind it would be
        // lost. Choosing C in A, B, C gives C, A, B.
        prev->setnext(set->getnext());
        set->setnext(o->props);
        o->props = set;
    }
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setpsets(HXObject *o, const Row &, Call &c)
{
    HXString value = HXObjectProps::valuetext(c.ep);
    // The old chain is taken apart; the listed sets are put back in order after the
    // default set, and what is left over goes.
    HXVariable *old = o->props;
    // Emptied first, so that the search for names listed twice sees only the sets already put
    // back.
    o->props = nullptr;
    HXVariable *defaultset = nullptr;
    // Unlinks the named set from the old chain and returns it with its values, or null when it is
    // not there. Whatever is never taken is deleted at the end.
    auto take = [&old](const HXString &name) -> HXVariable * {
        HXVariable *prev = nullptr;
        for (HXVariable *v = old; v != nullptr; prev = v, v = v->getnext())
            if (v->getname() == name) {
                if (prev == nullptr)
                    old = v->getnext();
                else
                    prev->setnext(v->getnext());
                // Cut loose from its old neighbours, since the set becomes the end of the new
                // chain.
                v->setnext(nullptr);
                return v;
            }
        return nullptr;
    };
    // Taken out before the list is read, so that it survives although no line can name it.
    defaultset = take(HXString());
    HXVariable *last = nullptr;
    const char *sptr = value.getstring();
    uint4 l = value.getlength();
    HXString line;
    while (nextline(sptr, l, line)) {
        if (line.getlength() == 0)
            continue;
        HXVariable *set = take(line);
        // Null means that the name is new or that an earlier line has already taken its set; the
        // search through o->props tells the two apart.
        if (set == nullptr) {
            // A name listed twice gives one set.
            bool listed = false;
            for (HXVariable *v = o->props; v != nullptr; v = v->getnext())
                if (v->getname() == line)
                    listed = true;
            if (listed)
                continue;
            set = new HXVariable(HXString());
            // The set gets its own copy of the name, because value lasts only as long as this
            // call.
            set->setname(line.clone());
        }
        if (last == nullptr)
            o->props = set;
        else
            last->setnext(set);
        last = set;
    }
    // A default set is made as soon as any set is listed. An empty list on an object without one
    // leaves the chain empty.
    if (defaultset == nullptr && o->props != nullptr)
        defaultset = new HXVariable(HXString());
    if (defaultset != nullptr) {
        // In front means current, so this call also makes the default set the current one. From B,
        // default, A the list "A\nC" gives default, A, C; A keeps its values and B is deleted.
        defaultset->setnext(o->props);
        o->props = defaultset;
    }
    while (old != nullptr) {
        HXVariable *v = old;
        old = v->getnext();
        delete v;
    }
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setcustomkeys(HXObject *o, const Row &, Call &c)
{
    HXString setname = targetname(o, c.index);
    HXVariable *set = o->findpset(setname);
    if (set == nullptr)
        set = o->makepset(setname);
    HXString value = HXObjectProps::valuetext(c.ep);
    // No keys at all empties the set but keeps it in the chain.
    if (value.getlength() == 0) {
        set->clear(true);
        return ES_NORMAL;
    }
    // The new set keeps the values of the keys it had.
    HXVariable fresh{HXString()};
    fresh.presethash(8);
    HXExecPoint keyep;
    HXExecPoint valueep;
    const char *sptr = value.getstring();
    uint4 l = value.getlength();
    HXString key;
    while (nextline(sptr, l, key)) {
        if (key.getlength() == 0)
            continue;
        // valueep goes in holding the key and comes back from eval holding that key's value.
        valueep.setsvalue(key);
        set->eval(valueep, true);
        valueep.grabsvalue();
        if (!fresh.set(valueep, key, true, false, false))
            return ES_ERROR;
    }
    // With values for a and b, the list "b\nc" leaves b with its value, adds c and drops a. fresh
    // is a local variable, so keyep must not take ownership of it.
    keyep.setarray(&fresh, false);
    return set->set(keyep, HXString(), false, false, false) ? ES_NORMAL : ES_ERROR;
}

Exec_stat HXObjectProps::setcustomproperties(HXObject *o, const Row &, Call &c)
{
    HXString setname = targetname(o, c.index);
    HXVariable *set = o->findpset(setname);
    if (set == nullptr)
        set = o->makepset(setname);
    if (c.ep.getformat() == VF_ARRAY && c.ep.getarray() != nullptr) {
        // getcustomkeys hands out the set itself, so the array assigned may be this very set. It
        // then has its contents already and the copy is left out.
        if (c.ep.getarray() != set && !set->set(c.ep, HXString(), false, false, false))
            return ES_ERROR;
    } else
        set->clear(true);
    return ES_NORMAL;
}

Exec_stat HXObjectProps::setproperties(HXObject *o, const Row &, Call &c)
{
    // A value that is no array is ignored without an error.
    if (c.ep.getformat() != VF_ARRAY || c.ep.getarray() == nullptr)
        return ES_NORMAL;
    // A copy: setting a property may run a handler that changes the array.
    HXVariable values(*c.ep.getarray());
    Exec_stat stat = ES_NORMAL;
    foreachelement(&values, [&](_HXHashentry *e) {
        // foreachelement cannot be stopped, so after the first failure the remaining elements are
        // passed over here. Properties set before the failure stay set.
        if (stat != ES_NORMAL)
            return;
        Properties which = HXObjectProps::propertyword(HXString(e->getkey(), e->keylength));
        // Unknown names are skipped rather than reported. "properties" is skipped too, since
        // setting it would lead back into this method.
        if (which == P_UNDEFINED || which == P_PROPERTIES)
            return;
        HXExecPoint value(c.ep);
        value.clear();
        HXExecPoint keyep;
        keyep.setsvalue(HXString(e->getkey(), e->keylength));
        // Read from the copy and not from c.ep, so each value is the one the array had at the
        // start, whatever the handlers do.
        values.eval(keyep, true);
        value.setsvalue(keyep.getsvalue());
        stat = o->setprop(c.parid, which, value, HXString(), HXString(), false);
    });
    return stat;
}

// Custom properties.

void HXObjectProps::getstored(HXObject *o, const HXString &propname, const HXString &key,
                              HXExecPoint &ep)
{
    // With a key, propname names the set and key the element; without one, propname is an element
    // of the current set. So prefs[size] reads "size" from the set prefs, and a plain size reads
    // "size" from the current set.
    HXVariable *set = key.getlength() != 0 ? o->findpset(propname) : o->props;
    HXString element = key.getlength() != 0 ? key : propname;
    if (set == nullptr || set->isclear()) {
        ep.clear();
        return;
    }
    HXExecPoint keyep;
    keyep.setsvalue(element);
    set->eval(keyep, true);
    // A number is handed on as a number, not as text; store keeps the same distinction.
    if (keyep.getformat() == VF_NUMBER)
        ep.setnvalue(keyep.getnvalue());
    else {
        const HXString &s = keyep.getsvalue();
        // Copied, because the text belongs to keyep, which ends with this method.
        ep.copysvalue(s.getstring(), s.getlength());
    }
}

bool HXObjectProps::store(HXObject *o, const HXString &propname, const HXString &key,
                          HXExecPoint &ep)
{
    // Splits propname and key as getstored does, so a value is found again where it was put, but
    // creates a missing set instead of answering empty.
    HXVariable *set;
    if (key.getlength() != 0)
        set = o->findpset(propname) != nullptr ? o->findpset(propname) : o->makepset(propname);
    else {
        // The first property of an object without sets starts the unnamed default set, which is
        // then also the current one.
        if (o->props == nullptr)
            o->props = new HXVariable(HXString());
        set = o->props;
    }
    HXString element = key.getlength() != 0 ? key : propname;
    HXExecPoint value;
    if (ep.getformat() == VF_NUMBER)
        value.setnvalue(ep.getnvalue());
    else
        value.setsvalue(HXObjectProps::valuetext(ep));
    return set->set(value, element, true, false, false);
}

Exec_stat HXObjectProps::customhandler(HXObject *o, Handler_type htype,
                                       const HXString &propname, const HXString &key,
                                       HXExecPoint *value)
{
    // The state bit is on while a handler of this object runs, so a handler that uses the object's
    // custom properties does not call itself again. The caller learns that nothing was handled.
    if (o->getstate(CS_CUSTOM_PROPS) || HXlockmessages)
        return ES_NOT_HANDLED;
    HXVariable *current = o->props;
    // While a named set is current, a property without a key goes to the handler named after the
    // set: with prefs current, size calls prefs with "size" as first parameter. Otherwise the
    // handler has the property's own name.
    bool bysetname = current != nullptr && current->getname().getlength() != 0
        && key.getlength() == 0;
    HXString hname = bysetname ? current->getname() : propname;
    // The first actual is the key (or the property's name for a set's handler); a handler
    // without a bracketed formal skips it.
    char *first = (bysetname ? propname : key).clone();
    HXParameter p1{HXString(first)};
    HXParameter p2;
    char *valuecopy = nullptr;
    // The second parameter exists only when a value is passed in; without one the handler gets the
    // key or name alone.
    if (value != nullptr) {
        HXString v = HXObjectProps::valuetext(*value);
        valuecopy = v.clone();
        p2.sets(HXString(valuecopy, v.getlength()));
        p1.setnext(&p2);
    }
    // The handler's name is a view into the chain or the caller's text: kept as a copy,
    // since the handler may change the sets.
    char *hcopy = hname.clone();
    Exec_stat stat;
    {
        // The default stack and the target are switched for the handler only; both are restored at
        // the end of this block.
        HXScoped defaultstack(HXdefaultstackptr, o->getstack());
        HXScoped target(HXtargetptr, o);
        o->setstate(true, CS_CUSTOM_PROPS);
        // True for a card itself and for an object directly on a card that is not a group. Groups,
        // and controls inside groups, get false.
        Boolean direct = o->gettype() == CT_CARD
            || (o->parent != nullptr && o->gettype() != CT_GROUP
                && o->parent->gettype() == CT_CARD);
        stat = o->handle(htype, HXString(hcopy), &p1, true, direct);
        o->setstate(false, CS_CUSTOM_PROPS);
    }
    // Freed only now, since the handler's name and both parameters refer to these copies while it
    // runs.
    delete[] hcopy;
    delete[] first;
    delete[] valuecopy;
    return stat;
}

// The "properties" array.

namespace {

// Ties a kind of object to the keys its array holds. A kind without a row here has no array.
struct Proplist {
    Chunk_term kind;
    const char *const *keys;
    uint2 count;
};

// In these lists each string serves twice: as the key in the resulting array and, through
// keyproperty, as the property to read. A name that stands for no property still appears as a key,
// with an empty value.
const char *const stackkeys[] = {
    "altId", "alwaysBuffer", "cantAbort", "cantDelete", "cantModify", "colors", "decorations",
    "destroyStack", "destroyWindow", "dynamicPaths", "externals", "hcAddressing", "icon",
    "iconic", "mainStack", "maxHeight", "maxWidth", "menubar", "minHeight", "minWidth",
    "name", "passkey", "password", "patterns", "rect", "resizable", "scroll", "size",
    "stackFiles", "startUpIconic", "style", "substacks", "textFont", "textSize", "textStyle",
    "title", "visible", "windowManagerPlace"};
const char *const cardkeys[] = {
    "altId", "borderWidth", "cantDelete", "colors", "defaultButton", "id", "marked", "name",
    "number", "patterns", "showBorder", "textFont", "textSize", "textStyle", "threeD"};
const char *const groupkeys[] = {
    "altId", "borderWidth", "cantDelete", "cantSelect", "colors", "hilitedButton",
    "hScrollbar", "id", "label", "lockLoc", "margins", "name", "number", "opaque",
    "patterns", "radioBehavior", "rect", "showBorder", "showName", "tabGroupBehavior",
    "textFont", "textSize", "textStyle", "threeD", "toolTip", "traversalOn", "visible",
    "vScrollbar"};
const char *const buttonkeys[] = {
    "accelKey", "accelMods", "accelText", "altId", "armed", "armedIcon", "armBorder",
    "armFill", "autoArm", "autoHilite", "borderWidth", "cantSelect", "colors", "default",
    "disabled", "disabledIcon", "family", "hilited", "hiliteBorder", "hiliteFill",
    "hilitedIcon", "icon", "id", "ink", "label", "labelWidth", "layer", "lockLoc",
    "margins", "menuHistory", "menuLines", "menuMouseButton", "menuMode", "menuName",
    "mnemonic", "name", "number", "opaque", "patterns", "rect", "shadow", "shadowOffset",
    "sharedHilite", "showBorder", "showHilite", "showIcon", "showName", "style", "textAlign",
    "textFont", "textSize", "textStyle", "threeD", "toolTip", "traversalOn", "visible",
    "visitedIcon"};
const char *const fieldkeys[] = {
    "altId", "autoHilite", "autoTab", "borderWidth", "cantSelect", "colors", "disabled",
    "dontSearch", "dontWrap", "firstIndent", "fixedLineHeight", "hGrid", "hilitedLines",
    "hScroll", "hScrollbar", "htmlText", "id", "ink", "layer", "listBehavior", "lockLoc",
    "lockText", "margins", "multipleHilites", "name", "noncontiguousHilites", "number",
    "opaque", "patterns", "rect", "scrollbarWidth", "shadow", "shadowOffset", "sharedText",
    "showBorder", "showLines", "style", "tabStops", "textAlign", "textFont", "textHeight",
    "textSize", "textStyle", "threeD", "threeDHilite", "toggleHilites", "toolTip",
    "traversalOn", "vGrid", "visible", "vScroll", "vScrollbar", "wideMargins"};
const char *const imagekeys[] = {
    "altId", "alwaysBuffer", "borderWidth", "cantSelect", "colors", "currentFrame",
    "disabled", "dontDither", "fileName", "frameCount", "hotSpot", "id", "ink", "layer",
    "lockLoc", "name", "number", "opaque", "palindromeFrames", "rect", "repeatCount",
    "showBorder", "size", "threeD", "toolTip", "visible", "xHot", "yHot"};
const char *const graphickeys[] = {
    "altId", "angle", "arcAngle", "arrowSize", "borderWidth", "cantSelect", "colors",
    "dashes", "disabled", "dontResize", "endArrow", "filled", "id", "ink", "label", "layer",
    "lineSize", "lockLoc", "markerDrawn", "markerFilled", "markerPoints", "name", "number",
    "points", "polySides", "opaque", "patterns", "rect", "roundRadius", "showBorder",
    "showName", "startArrow", "style", "textFont", "textSize", "textStyle", "threeD",
    "toolTip", "visible", "markerLineSize", "startAngle"};
const char *const scrollbarkeys[] = {
    "altId", "borderWidth", "cantSelect", "colors", "disabled", "endValue", "id", "layer",
    "lineInc", "lockLoc", "name", "number", "numberFormat", "opaque", "orientation",
    "pageInc", "patterns", "rect", "showBorder", "showValue", "startValue", "style",
    "textFont", "textSize", "textStyle", "threeD", "thumbPosition", "toolTip",
    "traversalOn", "visible", "thumbSize"};
const char *const playerkeys[] = {
    "altId", "borderWidth", "callbacks", "cantSelect", "colors", "disabled", "endTime",
    "fileName", "id", "layer", "lockLoc", "looping", "name", "number", "opaque", "patterns",
    "playRate", "playSelection", "rect", "showBadge", "showBorder", "showController",
    "showSelection", "startTime", "textFont", "textSize", "textStyle", "threeD", "toolTip",
    "traversalOn", "visible"};
const char *const epskeys[] = {
    "borderWidth", "boundingBox", "cantSelect", "colors", "currentPage", "disabled", "id",
    "layer", "lockLoc", "name", "number", "opaque", "pageCount", "patterns", "postScript",
    "prolog", "rect", "retainImage", "retainPostScript", "scale", "scaleIndependently",
    "showBorder", "threeD", "toolTip", "visible", "xExtent", "xOffset", "xScale", "yExtent",
    "yOffset", "yScale"};
const char *const palettekeys[] = {"name", "id", "selectedColor", "rect"};
const char *const audiokeys[] = {"playLoudness", "playDestination", "size"};
const char *const videokeys[] = {"dontRefresh", "frameRate", "scale", "size"};

// The count comes from the list's own size, so a key added to a list needs no other change. This
// works only on the arrays themselves; a pointer would give a wrong count.
#define KEYS(kind, list) {kind, list, (uint2)(sizeof list / sizeof list[0])}
const Proplist proplists[] = {
    KEYS(CT_STACK, stackkeys),         KEYS(CT_CARD, cardkeys),
    KEYS(CT_GROUP, groupkeys),         KEYS(CT_BUTTON, buttonkeys),
    KEYS(CT_FIELD, fieldkeys),         KEYS(CT_IMAGE, imagekeys),
    KEYS(CT_GRAPHIC, graphickeys),     KEYS(CT_SCROLLBAR, scrollbarkeys),
    KEYS(CT_PLAYER, playerkeys),       KEYS(CT_EPS, epskeys),
    KEYS(CT_COLOR_PALETTE, palettekeys), KEYS(CT_AUDIO_CLIP, audiokeys),
    KEYS(CT_VIDEO_CLIP, videokeys)};
#undef KEYS

// The properties a key of the list reads; "name" is the short name.
Properties keyproperty(const char *key)
{
    // Only the lookup changes; the array still carries the value under the key "name".
    if (strcmp(key, "name") == 0)
        return P_SHORT_NAME;
    if (strcmp(key, "marked") == 0)
        return P_MARK;
    return HXObjectProps::propertyword(HXString(key));
}

} // namespace

Exec_stat HXObject::getproparray(HXExecPoint &ep)
{
    const Proplist *list = nullptr;
    for (const Proplist &l : proplists)
        if (l.kind == gettype())
            list = &l;
    // ep is left as it came, and the call still succeeds.
    if (list == nullptr)
        return ES_NORMAL;
    HXVariable *array = new HXVariable(HXString());
    array->presethash(64);
    // Raised while the properties are read, because one that fails here only gives an empty value
    // and should not report an error.
    HXScoped errors(HXerrorlock, HXerrorlock + 1);
    for (uint2 i = 0; i < list->count; i++) {
        HXExecPoint value(ep);
        value.clear();
        Properties which = keyproperty(list->keys[i]);
        // An unknown key never reaches getprop. What a failed read left in value is cleared, so no
        // partial result is stored.
        if (which == P_UNDEFINED || getprop(0, which, value, HXString(), false) != ES_NORMAL)
            value.clear();
        // Arrays are emptied first, since the elements are stored as text.
        if (value.getformat() == VF_ARRAY)
            value.clear();
        value.tos();
        value.grabsvalue();
        // A value that cannot be stored leaves its key out, as a failing property does.
        (void)array->set(value, HXString(list->keys[i]), true, false, false);
    }
    errors.restore();
    // true hands the array over to ep, which is why it is not deleted here.
    ep.setarray(array, true);
    return ES_NORMAL;
}
