// The object base: identity, names, the virtual interface's base bodies and the message path.
#include "objects/HXObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObjectList.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "system/HXSocket.h"

HXStack *HXObject::attachedmenu = nullptr;
uint2 HXObject::nmenus = 0;
int2 HXObject::menustartx = 0;
int2 HXObject::menustarty = 0;
Boolean HXObject::timerfromscript = false;

HXObject *HXtargetptr = nullptr;
Boolean HXdynamicpath = false;
HXCard *HXdynamiccard = nullptr;
HXObject *HXerrordialogptr = nullptr;
Boolean HXreleaseonclose = true;
uint2 HXidlerate = 200;
Boolean HXshowinvisibles = false;

// The type word of controls that belong to a background.
static const char bkgndstring[] = "bkgnd";

// A handler that nests this deep in one object stops the freeing of parsed scripts on close.
#define HX_DEEP_SCRIPT 255

HXObject::HXObject()
    : obj_id(0), parent(nullptr), name(nullptr), flags(OF_DEFAULT), rect{0, 0, 0, 0},
      colors(nullptr), colornames(nullptr), pixmapids(nullptr), pixmaps(nullptr),
      script(nullptr), hlist(nullptr), props(nullptr), state(0), fontindex(0), fontheight(0),
      dflags(0), ncolors(0), npixmaps(0), altid(0), hashandlers(0), opened(0), scriptdepth(0),
      borderwidth(2), shadowoffset(4), ink(3), extraflags(0), tooltip(nullptr)
{
}

HXObject::HXObject(const HXObject &oref)
    : HXDLlist(oref), obj_id(0), parent(oref.parent), name(strclone(oref.name)),
      flags(oref.flags), rect(oref.rect), colors(nullptr), colornames(nullptr),
      pixmapids(nullptr), pixmaps(nullptr), script(strclone(oref.script)), hlist(nullptr),
      props(nullptr), state(oref.state & ~CS_SELECTED), fontindex(oref.fontindex),
      fontheight(oref.fontheight), dflags(oref.dflags), ncolors(oref.ncolors),
      npixmaps(oref.npixmaps), altid(oref.altid), hashandlers(0), opened(0), scriptdepth(0),
      borderwidth(oref.borderwidth), shadowoffset(oref.shadowoffset), ink(oref.ink),
      extraflags(oref.extraflags), tooltip(strclone(oref.tooltip))
{
    if (parent == nullptr)
        parent = HXdefaultstackptr;
    if (ncolors != 0) {
        colors = new HXColor[ncolors];
        colornames = new char *[ncolors];
        for (uint2 i = 0; i < ncolors; i++) {
            colors[i] = oref.colors[i];
            colornames[i] = strclone(oref.colornames[i]);
        }
    }
    if (npixmaps != 0) {
        pixmapids = new uint4[npixmaps];
        pixmaps = new drawable *[npixmaps];
        for (uint2 i = 0; i < npixmaps; i++) {
            pixmapids[i] = oref.pixmapids[i];
            pixmaps[i] = nullptr;   // made again when the copy opens
        }
    }
    // The chain keeps its order; each set is a deep copy.
    HXVariable *last = nullptr;
    for (const HXVariable *v = oref.props; v != nullptr; v = v->getnext()) {
        HXVariable *copy = new HXVariable(*v);
        copy->setnext(nullptr);
        if (last == nullptr)
            props = copy;
        else
            last->setnext(copy);
        last = copy;
    }
}

HXObject::~HXObject()
{
    // Derived parts are gone already, so this closes the object part only; every kind
    // closes itself in its own destructor first.
    while (opened != 0)
        close();
    if (HXerrorptr == this)
        HXerrorptr = nullptr;
    if (HXerrordialogptr == this)
        HXerrordialogptr = nullptr;
    if (HXtargetptr == this)
        HXtargetptr = nullptr;
    if (HXmenuobjectptr == this)
        HXmenuobjectptr = nullptr;
    // A dying object leaves the selection without a message: no script runs on it now.
    if (HXselected != nullptr)
        HXselected->forget(this);
    IO_freeobject(this);
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, nullptr);
    removefrom(HXfrontscripts);
    removefrom(HXbackscripts);
    if (HXundos != nullptr)
        HXundos->freeobject(this);
    delete hlist;
    delete[] name;
    for (uint2 i = 0; i < ncolors; i++)
        delete[] colornames[i];
    delete[] colors;
    delete[] colornames;
    delete[] pixmapids;
    delete[] pixmaps;
    delete[] script;
    freeprops();
    delete[] tooltip;
}

void HXObject::freeprops()
{
    while (props != nullptr) {
        HXVariable *v = props;
        props = v->getnext();
        delete v;
    }
}

void HXObject::printerror(const char *what) const
{
    fprintf(stderr, "Object: ERROR tried to %s %s\n", what, name == nullptr ? "" : name);
}

void HXObject::setname(char *newname)
{
    delete[] name;
    name = newname;
}

// Base bodies of the virtual interface.

Chunk_term HXObject::gettype() const
{
    return CT_UNDEFINED;
}

const char *HXObject::gettypestring()
{
    return HXcontrolstring;
}

void HXObject::kfocus() {}

Boolean HXObject::kfocusnext(Boolean)
{
    return getflag(OF_TRAVERSAL_ON) && !getstate(CS_KFOCUSED)
        && (getflag(OF_VISIBLE) || HXshowinvisibles) && !getflag(OF_DISABLED);
}

Boolean HXObject::kfocusprev(Boolean top)
{
    return HXObject::kfocusnext(top);
}

void HXObject::kunfocus() {}

void HXObject::mfocustake(HXControl *target)
{
    if (parent != nullptr)
        parent->mfocustake(target);
}

void HXObject::munfocus() {}

Boolean HXObject::doubledown(uint2)
{
    return false;
}

Boolean HXObject::doubleup(uint2)
{
    return false;
}

Boolean HXObject::clearabove(HXControl *target, const HXRectangle &area)
{
    return parent == nullptr ? true : parent->clearabove(target, area);
}

void HXObject::redrawme(const HXRectangle &, Boolean)
{
    fprintf(stderr, "Object: ERROR tried to redraw object %s\n", name == nullptr ? "" : name);
}

uint2 HXObject::gettransient() const
{
    return 0;
}

void HXObject::setrect(const HXRectangle &nrect)
{
    rect = nrect;
}

void HXObject::select()
{
    setstate(true, CS_SELECTED);
}

void HXObject::deselect()
{
    setstate(false, CS_SELECTED);
}

Boolean HXObject::cut(Boolean)
{
    printerror("cut");
    return false;
}

Boolean HXObject::copy(Boolean)
{
    printerror("copy");
    return false;
}

Boolean HXObject::del()
{
    printerror("delete");
    return false;
}

void HXObject::paste(HXObject *&pasted)
{
    printerror("paste");
    pasted = nullptr;
}

void HXObject::undo(_Ustruct *)
{
    printerror("undo");
}

void HXObject::freeundo(_Ustruct *) {}

HXStack *HXObject::getstack()
{
    return parent == nullptr ? HXdefaultstackptr : parent->getstack();
}

// Identity, names and small utilities.

Boolean HXObject::isvisible() const
{
    const HXObject *optr = this;
    while (optr->parent != nullptr && optr->parent->gettype() == CT_GROUP) {
        if (!optr->getflag(OF_VISIBLE))
            return false;
        optr = optr->parent;
    }
    return optr->getflag(OF_VISIBLE);
}

drawable *HXObject::getw()
{
    HXStack *stackptr = getstack();
    return stackptr == nullptr ? nullptr : stackptr->getwindow();
}

Exec_stat HXObject::setsprop(Properties which, const HXString &value)
{
    HXExecPoint ep(this, nullptr, nullptr);
    ep.setsvalue(value);
    return setprop(0, which, ep, HXString(), HXString(), false);
}

void HXObject::positionrel(const HXRectangle &drect, Object_pos xpos, Object_pos ypos)
{
    // Differences of unsigned sizes are taken as signed, halved arithmetically.
    int4 w = rect.width;
    int4 h = rect.height;
    switch (xpos) {
    case OP_LEFT:
        rect.x = (int2)(drect.x - w);
        break;
    case OP_ALIGN_LEFT:
        rect.x = drect.x;
        break;
    case OP_CENTER:
        rect.x = (int2)(drect.x - ((w - (int4)drect.width) >> 1));
        break;
    case OP_ALIGN_RIGHT:
        rect.x = (int2)(drect.x + drect.width - w);
        break;
    case OP_RIGHT:
        rect.x = (int2)(drect.x + drect.width);
        break;
    default:
        break;
    }
    switch (ypos) {
    case OP_TOP:
        rect.y = (int2)(drect.y - h);
        break;
    case OP_ALIGN_TOP:
        rect.y = drect.y;
        break;
    case OP_MIDDLE:
        rect.y = (int2)(drect.y - ((h - (int4)drect.height) >> 1));
        break;
    case OP_ALIGN_BOTTOM:
        rect.y = (int2)(drect.y + drect.height - h);
        break;
    case OP_BOTTOM:
        rect.y = (int2)(drect.y + drect.height);
        break;
    default:
        break;
    }
}

void HXObject::removefrom(HXObjectList *list)
{
    if (list == nullptr)
        return;
    for (HXObjectList *entry : HXDL_ring(list)) {
        if (entry->getobject() == this && !entry->getremoved()) {
            entry->setremoved(true);
            return;
        }
    }
}

// The type word of the name forms: with HyperCard addressing a control placed in a
// group is a "bkgnd" control and one placed on a card a "card" control.
static void typeword(HXObject *optr, char *buffer, size_t size)
{
    const char *tname = optr->gettypestring();
    HXObject *owner = optr->getparent();
    if (owner != nullptr && optr->gettype() >= CT_BUTTON) {
        HXStack *stackptr = optr->getstack();
        if (stackptr != nullptr && stackptr->hcaddress()) {
            snprintf(buffer, size, "%s %s",
                     owner->gettype() == CT_GROUP ? bkgndstring : HXcardstring, tname);
            return;
        }
    }
    snprintf(buffer, size, "%s", tname);
}

// A group owned by a stack is named as a background in the long forms.
static const char *longtypeword(HXObject *optr, const char *tword)
{
    HXObject *owner = optr->getparent();
    if (optr->gettype() == CT_GROUP && owner != nullptr && owner->gettype() == CT_STACK)
        return bkgndstring;
    return tword;
}

Boolean HXObject::names(Properties which, HXExecPoint &ep)
{
    if (which < P_NAME || which > P_LONG_ID)
        return false;
    char tword[64];
    typeword(this, tword, sizeof tword);
    size_t namelength = name == nullptr ? 0 : strlen(name);
    // Room for the type word, the number, quotes and " of ".
    uint4 size = (uint4)(sizeof tword + namelength + 48);
    char *buffer;

    switch (which) {
    case P_ID:
    case P_SHORT_ID:
        ep.setnvalue(obj_id);
        return true;
    case P_NAME:
    case P_ABBREVIATED_NAME:
        if (name == nullptr)
            return names(P_ABBREVIATED_ID, ep);
        if ((buffer = ep.getbuffer(size)) == nullptr)
            return false;
        snprintf(buffer, size, "%s \"%s\"", tword, name);
        ep.setstrlen();
        return true;
    case P_SHORT_NAME:
        if (name == nullptr)
            return names(P_ABBREVIATED_ID, ep);
        return ep.copysvalue(name, (uint4)namelength);
    case P_ABBREVIATED_ID:
        if ((buffer = ep.getbuffer(size)) == nullptr)
            return false;
        snprintf(buffer, size, "%s id %u", tword, obj_id);
        ep.setstrlen();
        return true;
    case P_LONG_ID:
        if ((buffer = ep.getbuffer(size)) == nullptr)
            return false;
        if (parent == nullptr) {
            snprintf(buffer, size, "the template%s", tword);
            size_t at = strlen("the template");
            if (buffer[at] >= 'a' && buffer[at] <= 'z')
                buffer[at] = (char)(buffer[at] - 'a' + 'A');
            ep.setstrlen();
            return true;
        }
        snprintf(buffer, size, "%s id %u of ", longtypeword(this, tword), obj_id);
        ep.setstrlen();
        break;
    case P_LONG_NAME:
        if (name == nullptr)
            return names(P_LONG_ID, ep);
        if ((buffer = ep.getbuffer(size)) == nullptr)
            return false;
        if (parent == nullptr) {
            snprintf(buffer, size, "%s \"%s\"", tword, name);
            ep.setstrlen();
            return true;
        }
        snprintf(buffer, size, "%s \"%s\" of ", longtypeword(this, tword), name);
        ep.setstrlen();
        break;
    default:
        return false;
    }

    // The owner shapes the rest of a long form itself (stacks and cards have their own).
    HXExecPoint oep(ep);
    oep.clear();
    if (parent->getprop(0, which, oep, HXString(), false) != ES_NORMAL)
        return true;
    return ep.concat(oep.getsvalue(), EC_NONE, true);
}

// The message path.

Exec_stat HXObject::message(const char *mname, HXParameter *params, Boolean changedefault,
                            Boolean send)
{
    if (HXlockmessages || HXexitall || getstate(CS_NO_MESSAGES) || parent == nullptr)
        return ES_NOT_HANDLED;
    HXStack *stackptr = getstack();
    if (isdisabled() && !send && stackptr != nullptr && stackptr->gettool() == T_BROWSE)
        return ES_NOT_HANDLED;

    if (mname == HXmousedownstring && (hashandlers & HH_MOUSE_STILL_DOWN) && HXscreen != nullptr)
        HXscreen->addtimer(this, HXidlestring, HXidlerate);
    if (HXscreen != nullptr)
        HXscreen->flush(getw());

    Exec_stat stat;
    {
        HXScoped defaultstack(HXdefaultstackptr);
        HXScoped target(HXtargetptr);
        // An end that the check finds (a termination signal, the window closed or gone)
        // sends its "shutDown" to the sender's default stack, not to this object's.
        Boolean aborted = HXscreen != nullptr && HXscreen->abortkey();
        if (changedefault) {
            HXdefaultstackptr = stackptr;
            HXtargetptr = this;
        }
        HXScoped dynamic(HXdynamicpath, false);

        HXString mstring(mname);
        if (aborted) {
            HXerrorptr = this;
            stat = ES_ERROR;
        } else {
            stat = HXObjectList::offer(HXfrontscripts, HT_MESSAGE, mstring, params);
            if (stat == ES_NOT_HANDLED || stat == ES_PASS) {
                Boolean direct = gettype() == CT_CARD
                    || (gettype() != CT_GROUP && parent->gettype() == CT_CARD);
                stat = handle(HT_MESSAGE, mstring, params, true, direct);
            }
        }

        // A sent message may move the default stack on purpose: "send" to another stack whose
        // handler sets the defaultStack keeps that choice.
        if (send && changedefault && HXdefaultstackptr != stackptr)
            defaultstack.keep();
    }

    if (stat == ES_ERROR && HXerrorlock == 0) {
        // Errors of a sent message go back to the sender, which reports them once.
        if (!send)
            senderror();
        return ES_ERROR;
    }
    if (!send)
        HXresult->clear();
    return stat;
}

Exec_stat HXObject::message(const char *mname, const HXString &p1)
{
    HXParameter param(p1);
    return message(mname, &param);
}

Exec_stat HXObject::message(const char *mname, const HXString &p1, const HXString &p2)
{
    HXParameter param1(p1);
    HXParameter param2(p2);
    param1.setnext(&param2);
    return message(mname, &param1);
}

Exec_stat HXObject::message(const char *mname, int4 n1)
{
    HXParameter param;
    param.setn(n1);
    return message(mname, &param);
}

Exec_stat HXObject::message(const char *mname, int4 n1, int4 n2)
{
    HXParameter param1;
    HXParameter param2;
    param1.setn(n1);
    param2.setn(n2);
    param1.setnext(&param2);
    return message(mname, &param1);
}

Exec_stat HXObject::message(const char *mname, int4 n1, int4 n2, int4 n3, int4 n4)
{
    HXParameter param[4];
    int4 n[4] = {n1, n2, n3, n4};
    for (int i = 0; i < 4; i++) {
        param[i].setn(n[i]);
        if (i != 0)
            param[i - 1].setnext(&param[i]);
    }
    return message(mname, &param[0]);
}

// The distance from the stack base recorded at start-up, in bytes.
static uintptr_t stackused()
{
    uintptr_t here = (uintptr_t)__builtin_frame_address(0);
    uintptr_t base = (uintptr_t)HXstackbase;
    return base > here ? base - here : here - base;
}

// The long id of an object, as a new[] C string.
static char *longid(HXObject *optr)
{
    HXExecPoint ep(optr, nullptr, nullptr);
    if (optr->getprop(0, P_LONG_ID, ep, HXString(), false) != ES_NORMAL)
        ep.clear();
    return ep.getsvalue().clone();
}

// Runs the handler while the debugger may trace it, apart from the usual way so that the
// usual way stays short.
Exec_stat __attribute__((noinline))
HXObject::exectraced(HXHandler *hptr, HXExecPoint &ep, HXParameter *params)
{
    char *objname = longid(this);
    ep.setobjname(objname);
    // Tracing this handler turned on ends with it; tracing already on goes on as the
    // handlers inside leave it (an abort of the trace stops it).
    HXScoped trace(HXtrace);
    if (getstack() == HXtracestack)
        HXtrace = true;
    Exec_stat stat = hptr->exec(ep, params);
    if (trace.old())
        trace.keep();
    else if (HXtrace)
        HXB_done(ep);
    ep.setobjname(nullptr);
    delete[] objname;
    return stat;
}

Exec_stat HXObject::handle(Handler_type htype, const HXString &mname, HXParameter *params,
                           Boolean passing, Boolean direct)
{
    parsescript(true);
    if (HXcheckstack && HXstackbase != nullptr && stackused() > HXrecursionlimit) {
        HXeerror->add(EE_RECURSION_LIMIT, 0, 0);
        HXerrorptr = this;
        return ES_ERROR;
    }

    Exec_stat stat = ES_NOT_HANDLED;
    HXHandler *hptr;
    if (hlist != nullptr && hlist->findhandler(htype, mname, hptr) == PS_NORMAL) {
        if (++scriptdepth == HX_DEEP_SCRIPT)
            HXreleaseonclose = false;
        HXhandlerdepth++;
        HXExecPoint ep(this, hlist, hptr);
        if (HXtracestack != nullptr && HXtracereturn)
            stat = exectraced(hptr, ep, params);
        else
            stat = hptr->exec(ep, params);
        if (stat == ES_ERROR) {
            char *id = longid(this);
            HXeerror->add(EE_OBJECT_HANDLERFAILED, 0, 0, HXString(id));
            delete[] id;
        }
        HXhandlerdepth--;
        scriptdepth--;
    }

    if (passing && parent != nullptr) {
        if (stat == ES_PASS) {
            stat = parent->handle(htype, mname, params, passing, direct);
            if (stat == ES_NOT_HANDLED)
                stat = ES_PASS;
        } else if (stat == ES_NOT_HANDLED)
            stat = parent->handle(htype, mname, params, passing, direct);
    }
    if (stat == ES_ERROR && HXerrorptr == nullptr)
        HXerrorptr = this;
    return stat;
}

Boolean HXObject::parsescriptnow(Boolean report)
{
    if (hashandlers & HH_BAD_SCRIPT)
        return false;
    if (script == nullptr || parent == nullptr) {
        hashandlers = 0;
        return true;
    }
    if (hlist != nullptr)
        return true;

    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(this, HXidlestring);
    hashandlers = 0;
    hlist = new HXHandlerlist;
    if (hlist->parse(this, script) != PS_NORMAL) {
        delete hlist;
        hlist = nullptr;
        hashandlers |= HH_BAD_SCRIPT;
        if (report && parent != nullptr) {
            char *id = longid(this);
            HXperror->add(PE_OBJECT_BADSCRIPT, 0, 0, HXString(id));
            delete[] id;
            uint2 line, pos;
            HXperror->geterrorloc(line, pos);
            char *perrors = HXperror->getsvalue().clone();
            // The errors are this script's alone: the message may parse other scripts on
            // its way (the stack's, after a background's), each with a list of its own.
            HXperror->clear();
            Exec_stat stat = message(HXscriptparsingerrorstring, HXString(perrors));
            delete[] perrors;
            // No dialog shows the failure: say where it is, as for a plain script, unless
            // a handler took the message.
            if (stat == ES_NOT_HANDLED || stat == ES_PASS || stat == ES_PASS_ALL)
                fprintf(stderr, "%s: Script parsing error at line %d, column %d\n",
                        HXcmd == nullptr ? "" : HXcmd, line, pos);
            HXperror->clear();
        }
        return false;
    }

    HXHandler *hptr;
    if (hlist->findhandler(HT_MESSAGE, HXidlestring, hptr) == PS_NORMAL)
        hashandlers |= HH_IDLE;
    if (hlist->findhandler(HT_MESSAGE, HXmousewithinstring, hptr) == PS_NORMAL)
        hashandlers |= HH_MOUSE_WITHIN;
    if (hlist->findhandler(HT_MESSAGE, HXmousestilldownstring, hptr) == PS_NORMAL)
        hashandlers |= HH_MOUSE_STILL_DOWN;
    if ((hashandlers & HH_IDLE) && opened != 0 && HXscreen != nullptr)
        HXscreen->addtimer(this, HXidlestring, HXidlerate);
    return true;
}

namespace {

// The one line an unreported execution error leaves on standard error.
void printexecerror(uint2 line, uint2 pos)
{
    fprintf(stderr, "%s: Script execution error at line %d, column %d\n",
            HXcmd == nullptr ? "" : HXcmd, line, pos);
}

// Where the errors of each queued "errorDialog" arose, for the line printed when no handler
// takes it (a thrown text holds no position). Keyed by the record's name, which the queue
// hands back to deliver: every record queued in one pass keeps its own place, however many.
// A cancelled record leaves its place behind, and a later record may get the same name
// address, whose place then replaces it. The places of records no longer queued are swept
// out whenever the table has doubled since the last sweep, so it stays within twice the
// records queued and each place costs a constant time on the whole.
struct Errorplace {
    uint2 line;
    uint2 pos;
};
std::unordered_map<const char *, Errorplace> errorplaces;
const size_t HX_ERROR_PLACES_SWEEP = 64;    // the least size a sweep waits for
size_t errorplacessweep = HX_ERROR_PLACES_SWEEP;

void keeperrorplace(const char *name, uint2 line, uint2 pos)
{
    if (errorplaces.size() >= errorplacessweep) {
        std::vector<const char *> queued;
        HXscreen->queuednames(queued);
        std::sort(queued.begin(), queued.end(), std::less<const char *>());
        for (auto i = errorplaces.begin(); i != errorplaces.end();) {
            if (std::binary_search(queued.begin(), queued.end(), i->first,
                                   std::less<const char *>()))
                ++i;
            else
                i = errorplaces.erase(i);
        }
        errorplacessweep = std::max(HX_ERROR_PLACES_SWEEP, 2 * errorplaces.size());
    }
    errorplaces[name] = {line, pos};
}

// The place kept for name, forgotten as it is given; false when none is kept.
bool takeerrorplace(const char *name, uint2 &line, uint2 &pos)
{
    auto i = errorplaces.find(name);
    if (i == errorplaces.end())
        return false;
    line = i->second.line;
    pos = i->second.pos;
    errorplaces.erase(i);
    return true;
}

} // namespace

void HXObject::senderror()
{
    // A handler that a termination signal stopped failed for that alone.
    if (HXUIDC::stoppedbysignal()) {
        HXperror->clear();
        HXeerror->clear();
        HXerrorptr = nullptr;
        return;
    }
    char *perrors = nullptr;
    if (!HXperror->isempty()) {
        char *id = HXerrorptr == nullptr ? empty() : longid(HXerrorptr);
        HXperror->add(PE_OBJECT_BADSCRIPT, 0, 0, HXString(id));
        delete[] id;
        perrors = HXperror->getsvalue().clone();
        HXperror->clear();
    }

    uint2 line, pos;
    HXeerror->geterrorloc(line, pos);
    if (HXnoui || HXscreen == nullptr) {
        // Without an interface the report is one line on standard error.
        printexecerror(line, pos);
        delete[] perrors;
        // The shell that ran the script hears of the failure: the run ends with status 1
        // unless a quit gives a code of its own after this.
        if (!HXquit && HXexitcode == 0)
            HXexitcode = 1;
    } else {
        HXObject *receiver = HXerrordialogptr != nullptr ? HXerrordialogptr : HXerrorptr;
        if (receiver == nullptr)
            receiver = this;
        // Delivered by the next wait, never inside the failing message.
        char *name = strclone(HXerrordialogstring);
        keeperrorplace(name, line, pos);
        HXscreen->delaymessage(receiver, name, HXeerror->getsvalue().clone(), perrors);
    }
    HXeerror->clear();
    HXerrorptr = nullptr;
}

void HXObject::deliver(const char *mname, HXParameter *params, Boolean fromscript)
{
    Boolean oldfromscript = timerfromscript;
    timerfromscript = fromscript;
    timer(mname, params);
    timerfromscript = oldfromscript;
}

void HXObject::timer(const char *mname, HXParameter *params)
{
    if (mname == HXidlestring) {
        HXStack *stackptr = getstack();
        if (opened != 0 && (hashandlers & HH_IDLE) && stackptr != nullptr
            && stackptr->gettool() == T_BROWSE) {
            if (message(mname, params, true, true) == ES_ERROR) {
                senderror();
                return;
            }
            if (HXscreen != nullptr)
                HXscreen->addtimer(this, HXidlestring, HXidlerate);
        }
        return;
    }

    Boolean fromscript = timerfromscript;
    HXHandler::clearpass();
    Exec_stat stat = message(mname, params, true, true);
    // An error dialog that no handler took is shown as the line printed without an
    // interface: there is no dialog, and the failure must not pass unseen. Its record is
    // known by the name kept as it was queued; only then is the name's text compared.
    uint2 line, pos;
    if (!fromscript && takeerrorplace(mname, line, pos)
        && HXString(mname) == HXString(HXerrordialogstring)
        && (stat == ES_NOT_HANDLED || stat == ES_PASS || stat == ES_PASS_ALL))
        printexecerror(line, pos);
    if (stat == ES_NOT_HANDLED && !HXHandler::getpass()) {
        // Nobody took it: it is run as a command. Parameters that came from outside
        // (socket data, engine callbacks) never become script text; such a message is dropped.
        // A timer has no caller to answer: the command's errors are reported as it runs.
        if (params == nullptr)
            (void)domess(mname);
        else if (fromscript) {
            HXExecPoint ep(this, nullptr, nullptr);
            if (params->eval(ep) == ES_NORMAL) {
                const HXString &value = ep.getsvalue();
                size_t size = strlen(mname) + value.getlength() + 2;
                char *command = new char[size];
                snprintf(command, size, "%s %.*s", mname, (int)value.getlength(),
                         value.getstring());
                (void)domess(command);
                delete[] command;
            }
        }
    }
    if (stat == ES_ERROR && HXString(mname) != HXString(HXerrordialogstring))
        senderror();
}

Exec_stat HXObject::domess(const char *text)
{
    static const char prefix[] = "on message\n";
    static const char suffix[] = "\nend message\n";
    size_t length = strlen(text);
    char *buffer = new char[sizeof prefix + length + sizeof suffix];
    memcpy(buffer, prefix, sizeof prefix - 1);
    memcpy(buffer + sizeof prefix - 1, text, length);
    memcpy(buffer + sizeof prefix - 1 + length, suffix, sizeof suffix);

    HXHandlerlist *handlist = new HXHandlerlist;
    HXHandler *hptr;
    if (handlist->parse(this, buffer) != PS_NORMAL
        || handlist->findhandler(HT_MESSAGE, HXString("message"), hptr) != PS_NORMAL) {
        delete handlist;
        delete[] buffer;
        return ES_ERROR;
    }
    Exec_stat stat;
    {
        HXScoped target(HXtargetptr, this);
        HXExecPoint ep(this, handlist, hptr);
        stat = hptr->exec(ep, nullptr);
    }
    delete handlist;
    delete[] buffer;
    if (stat == ES_NORMAL)
        return ES_NORMAL;
    HXeerror->clear();
    return ES_ERROR;
}

Boolean HXObject::eval(const char *text, HXExecPoint &ep)
{
    static const char prefix[] = "on eval\nreturn ";
    static const char suffix[] = "\nend eval\n";
    size_t length = strlen(text);
    char *buffer = new char[sizeof prefix + length + sizeof suffix];
    memcpy(buffer, prefix, sizeof prefix - 1);
    memcpy(buffer + sizeof prefix - 1, text, length);
    memcpy(buffer + sizeof prefix - 1 + length, suffix, sizeof suffix);

    HXHandlerlist *handlist = new HXHandlerlist;
    HXHandler *hptr;
    Boolean ok = handlist->parse(this, buffer) == PS_NORMAL
        && handlist->findhandler(HT_MESSAGE, HXString("eval"), hptr) == PS_NORMAL;
    if (ok) {
        HXExecPoint hep(this, handlist, hptr);
        ok = hptr->exec(hep, nullptr) == ES_NORMAL;
    }
    delete handlist;
    delete[] buffer;
    if (!ok) {
        ep.setsvalue(HXString("Error parsing expression\n"));
        return false;
    }
    // The value is copied: the result variable changes with the next command.
    if (HXresult->isarray())
        ep.setarray(new HXVariable(*HXresult), true);
    else {
        HXresult->eval(ep, false);
        ep.grabsvalue();
    }
    return true;
}
