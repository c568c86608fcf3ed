// The global properties: their rows and readers. A reader leaves a text or a number in
// the exec point and changes nothing.
#include "script/HXPropertyGlobals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controls/HXAudioClip.h"
#include "foundation/HXColors.h"
#include "foundation/HXDate.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXSaveprops.h"
#include "objects/HXCardlist.h"
#include "screen/HXPrinterDC.h"
#include "system/HXSystem.h"
#include "script/HXHandler.h"
#include "script/HXProperty.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

// Answers a script's question for an engine-wide setting. HXProperty::getglobal finds the
// setting's row by code through HXGlobalProps::find, packs the exec point and the reference's
// position into a Call and runs the row's reader, which leaves the value in the exec point and
// returns a status. One reader can serve several rows, telling them apart by row.which. The state
// read lies in the exec point for the running handler's settings, in engine variables, or in
// objects such as the screen, the printer and the stacks; pointers to those are tested first,
// since they may be null.
typedef HXGlobalProps::Row Row;
typedef HXGlobalProps::Call Call;

namespace {

void putbool(HXExecPoint &ep, Boolean b)
{
    ep.setsvalue(HXU_btos(b));
}

// A kept C string, or empty while there is none.
void putstring(HXExecPoint &ep, const char *s)
{
    // The test has to come before strlen, which must not be given null; readers such as
    // getrecordcode hand over their pointers untested and rely on it.
    if (s == nullptr)
        ep.clear();
    else
        ep.copysvalue(s, (uint4)strlen(s));
}

// The length is given because c has no terminator after it, and the byte must be copied, as c is
// gone when this returns.
void putchar1(HXExecPoint &ep, char c)
{
    ep.copysvalue(&c, 1);
}

// An object's property, or empty when there is no object.
Exec_stat putobjectprop(HXExecPoint &ep, HXObject *optr, Properties which, Boolean effective)
{
    if (optr == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    // The object's own status is passed on, so a failure there fails the whole reading, while a
    // missing object counts as success.
    return optr->getprop(0, which, ep, HXString(), effective);
}

// A proxy "host:port", or empty without a host; false when memory cannot hold it.
bool putproxy(HXExecPoint &ep, const char *host, uint2 port)
{
    if (host == nullptr) {
        ep.clear();
        return true;
    }
    // Eight bytes more than the host: one for the colon, up to five for the port (a uint2 is at
    // most 65535), one for the terminator and one spare. Host "proxy" with port 8080 asks for 13
    // bytes and uses 11.
    size_t length = strlen(host) + 8;
    char *buffer = ep.getbuffer((uint4)length);
    if (buffer == nullptr)
        return false;
    snprintf(buffer, length, "%s:%u", host, (unsigned)port);
    // Must follow the write: setstrlen is given no length, so the finished text has to be in the
    // buffer already.
    ep.setstrlen();
    return true;
}

// A code without a case of its own reads as the Motif name, so a new look needs its case here.
const char *lookname(uint2 look)
{
    switch (look) {
    case LF_AM:
        return HXappearancestring;
    case LF_MAC:
        return HXmacintoshstring;
    case LF_WIN95:
        return HXwin95string;
    default:
        return HXmotifstring;
    }
}

// The small depths read as the number of colours they allow, 2 to the power of depth: 4 gives "16"
// and 8 gives "256". Depth 1 reads "bw", and a depth without a case, such as 24, reads "millions".
const char *buffermode(uint2 depth)
{
    switch (depth) {
    case 1:
        return "bw";
    case 2:
        return "4";
    case 4:
        return "16";
    case 8:
        return "256";
    case 16:
        return "thousands";
    default:
        return "millions";
    }
}

// Bridges helpers that return a bool to the Exec_stat a reader must return. It records no error
// itself.
Exec_stat status(bool ok)
{
    return ok ? ES_NORMAL : ES_ERROR;
}

} // namespace

// Readings that stay as they are.
Exec_stat HXGlobalProps::getfalse(HXObject *, const Row &, Call &c)
{
    putbool(c.ep, false);
    return ES_NORMAL;
}

// P_USER_MODIFY reads through here too, so its reading stays true whatever setusermodify does; the
// other rows with this reader have ignore as their setter.
Exec_stat HXGlobalProps::gettrue(HXObject *, const Row &, Call &c)
{
    putbool(c.ep, true);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getempty(HXObject *, const Row &, Call &c)
{
    c.ep.clear();
    return ES_NORMAL;
}

// The running handler's settings.
Exec_stat HXGlobalProps::getcasesensitive(HXObject *, const Row &, Call &c)
{
    // The exec point is both source and destination: the setting is taken from it before the value
    // is put in. The same holds for the other handler settings below.
    putbool(c.ep, c.ep.getcasesensitive());
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getcenturycutoff(HXObject *, const Row &, Call &c)
{
    c.ep.setnvalue(c.ep.getcutoff());
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getconvertoctals(HXObject *, const Row &, Call &c)
{
    putbool(c.ep, c.ep.getconvertoctals());
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getdelimiter(HXObject *, const Row &row, Call &c)
{
    // One reader for three rows: a code other than the item or column delimiter gets the line
    // delimiter, so a further row would need a test of its own here.
    putchar1(c.ep, row.which == P_ITEM_DELIMITER     ? c.ep.getitemdel()
                   : row.which == P_COLUMN_DELIMITER ? c.ep.getcolumndel()
                                                     : c.ep.getlinedel());
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getnumberformat(HXObject *, const Row &, Call &c)
{
    // The format's text is built from three settings of the exec point on each reading, and a
    // false from the builder becomes an error status.
    return status(HXU_getnumberformat(c.ep, c.ep.getnffw(), c.ep.getnftrailing(),
                                      c.ep.getnfforce()));
}

Exec_stat HXGlobalProps::getwholematches(HXObject *, const Row &, Call &c)
{
    putbool(c.ep, c.ep.getwholematches());
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getusesystemdate(HXObject *, const Row &, Call &c)
{
    putbool(c.ep, c.ep.getusesystemdate());
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getlockscreen(HXObject *, const Row &, Call &c)
{
    // Compared with 0 instead of used as a flag, so that a count works: 1 and 3 both read true.
    putbool(c.ep, HXlockscreen > 0);
    return ES_NORMAL;
}

// Numbers that do more than keep the value.
Exec_stat HXGlobalProps::getidleticks(HXObject *, const Row &, Call &c)
{
    // Scales HXidlerate, which P_IDLE_RATE's row also uses, by 60/1000: 200 gives 12. Multiplying
    // first keeps the precision that dividing first would lose. The division drops the remainder,
    // so 60 gives 3 and anything under 17 gives 0.
    c.ep.setnvalue((uint4)HXidlerate * 60 / 1000);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getscripttextsize(HXObject *, const Row &, Call &c)
{
    // Zero is the mark for no size and reads as empty, so a script can tell it from a real size.
    if (HXscriptsize == 0)
        c.ep.clear();
    else
        c.ep.setnvalue(HXscriptsize);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getlinesize(HXObject *, const Row &, Call &c)
{
    // A stored 0 reads as 1. The line size, pen width and pen height rows share this reader and so
    // give the same number.
    c.ep.setnvalue(HXlinesize == 0 ? (uint2)1 : HXlinesize);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getsockettimeout(HXObject *, const Row &, Call &c)
{
    // The script sees a thousand times the stored value: 10 reads as 10000. The factor is a
    // double, so the product is not formed in integers and cannot wrap for a large interval.
    c.ep.setnvalue(HXsockettimeoutinterval * 1000.0);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getumask(HXObject *, const Row &, Call &c)
{
    c.ep.setnvalue(HXS_getumask());
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getbeep(HXObject *, const Row &row, Call &c)
{
    // Emptied first, so that without a screen the answer is empty rather than whatever the exec
    // point held before.
    c.ep.clear();
    if (HXscreen != nullptr)
        HXscreen->getbeep(row.which, c.ep);
    return ES_NORMAL;
}

// Set on the template audio clip, which stands for the system's output.
Exec_stat HXGlobalProps::getplay(HXObject *, const Row &row, Call &c)
{
    if (HXtemplateaudio == nullptr) {
        c.ep.clear();
        return ES_NORMAL;
    }
    // The row's code is handed on unchanged, which lets loudness and destination share this
    // reader. A failure of the clip becomes the failure of the reading.
    return HXtemplateaudio->getprop(0, row.which, c.ep, HXString(), false);
}

// Texts.
Exec_stat HXGlobalProps::getrecordcode(HXObject *, const Row &row, Call &c)
{
    putstring(c.ep, row.which == P_RECORD_COMPRESSION ? HXrecordcompression : HXrecordinput);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getdialogdata(HXObject *, const Row &, Call &c)
{
    if (HXdialogdata == nullptr)
        c.ep.clear();
    else
        HXdialogdata->eval(c.ep, false);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getproxy(HXObject *, const Row &row, Call &c)
{
    // Picks both the host and the port, which must come from the same proxy. The one failure here
    // is a buffer that could not be had, as a missing host reads as empty.
    bool http = row.which == P_HTTP_PROXY;
    return status(putproxy(c.ep, http ? HXhttpproxy : HXftpproxy,
                           http ? HXhttpproxyport : HXftpproxyport));
}

Exec_stat HXGlobalProps::getaddress(HXObject *, const Row &, Call &c)
{
    putstring(c.ep, HXS_getaddress());
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getdefaultfolder(HXObject *, const Row &, Call &c)
{
    char *dir = HXS_getcurdir();
    // Copied before the delete below, since dir is this function's to free and the exec point must
    // not keep a pointer into it. A null dir reads as empty, and delete[] accepts null.
    putstring(c.ep, dir);
    delete[] dir;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getbackdrop(HXObject *, const Row &, Call &c)
{
    // Null becomes a word here, before putstring could turn it into empty.
    putstring(c.ep, HXbackdrop == nullptr ? "none" : HXbackdrop);
    return ES_NORMAL;
}

// Coded values.
Exec_stat HXGlobalProps::getlook(HXObject *, const Row &, Call &c)
{
    putstring(c.ep, lookname(HXlook));
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getbuffermode(HXObject *, const Row &, Call &c)
{
    // With no screen the depth counts as 1 and reads "bw", which agrees with getcolorworld reading
    // false in that case.
    putstring(c.ep, buffermode(HXscreen == nullptr ? 1 : HXscreen->getdepth()));
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getcolorworld(HXObject *, const Row &, Call &c)
{
    // The null test guards getdepth and must come first. Depth 1 is black and white, so colour
    // starts above it.
    putbool(c.ep, HXscreen != nullptr && HXscreen->getdepth() > 1);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getcoded(HXObject *, const Row &row, Call &c)
{
    // The row picks both the table and the variable, and the two must match: a code looked up in
    // the other table would give an unrelated word.
    putstring(c.ep, row.which == P_RECORD_FORMAT
                        ? HXProperty::codeword(HXProperty::recordformats, HXrecordformat)
                        : HXProperty::codeword(HXProperty::paintcompressions,
                                               HXpaintcompression));
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getselectionmode(HXObject *, const Row &, Call &c)
{
    putstring(c.ep, HXselectintersect ? HXintersectstring : HXsurroundstring);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::gettool(HXObject *, const Row &, Call &c)
{
    // HXcurtool is checked against HX_NTOOLS before it indexes the names; a value beyond them
    // falls back to the first name.
    const char *name = HXcurtool < HX_NTOOLS ? HXtoolnames[HXcurtool] : HXtoolnames[0];
    c.ep.copysvalue(name, (uint4)strlen(name));
    // The false says that this is not the first item, so a space goes before it: a name "pencil"
    // would give "pencil tool".
    c.ep.concat(HXString("tool"), EC_SPACE, false);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getshape(HXObject *, const Row &row, Call &c)
{
    // A row other than brush and eraser gets the spray's id. The stored id then goes through
    // shapeid, because scripts see another numbering.
    uint4 id = row.which == P_BRUSH ? HXbrush : row.which == P_ERASER ? HXeraser : HXspray;
    c.ep.setnvalue(HXProperty::shapeid(id));
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getpattern(HXObject *, const Row &row, Call &c)
{
    uint4 id = row.which == P_BRUSH_PATTERN ? HXbrushpatternid : HXpenpatternid;
    // Needs patternid and not shapeid, as patterns and shapes are numbered separately for scripts.
    c.ep.setnvalue(HXProperty::patternid(id));
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getcursor(HXObject *, const Row &row, Call &c)
{
    bool script = row.which == P_CURSOR;
    // The cursor pointer decides, not the id: with no cursor in place the id variable may still
    // hold a number, which must not be shown.
    if ((script ? HXcursor : HXdefaultcursor) == nullptr)
        c.ep.clear();
    else
        c.ep.setnvalue(script ? HXcursorid : HXdefaultcursorid);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getdashes(HXObject *, const Row &, Call &c)
{
    // Clearing gives an empty reading when there are no dashes, and an empty start for the list
    // otherwise. With dashes 4 and 2, i == 0 marks the 4 as first, and the 2 gets a comma before
    // it: "4,2".
    c.ep.clear();
    for (uint2 i = 0; i < HXndashes; i++) {
        // Room for seven characters and the terminator; snprintf cuts a longer number rather than
        // overrunning.
        char number[8];
        snprintf(number, sizeof number, "%d", (int)HXdashes[i]);
        c.ep.concat(HXString(number), EC_COMMA, i == 0);
    }
    return ES_NORMAL;
}

// The screen.
Exec_stat HXGlobalProps::getmouseloc(HXObject *, const Row &, Call &c)
{
    // The zeros stand when there is no screen, so the reading is then "0,0" and not empty.
    int2 x = 0, y = 0;
    if (HXscreen != nullptr)
        HXscreen->querymouse(x, y);
    // Two int2 numbers need at most 13 characters, as in "-32768,-32768", and the terminator makes
    // 14.
    char text[16];
    snprintf(text, sizeof text, "%d,%d", (int)x, (int)y);
    c.ep.copysvalue(text, (uint4)strlen(text));
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getcolormap(HXObject *, const Row &, Call &c)
{
    // A missing screen ends the test before getcolors is called. A failed getcolors also leads to
    // the clear, which drops anything it may have left in the exec point.
    if (HXscreen == nullptr || !HXscreen->getcolors(c.ep))
        c.ep.clear();
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getwindowrect(HXObject *, const Row &, Call &c)
{
    // Four ints of up to 11 characters, three commas and the terminator come to exactly 48.
    char text[48];
    // Origin and size become left, top, right and bottom: x 10, y 20, width 300 and height 200
    // give "10,20,310,220". The casts make the additions in int.
    snprintf(text, sizeof text, "%d,%d,%d,%d", (int)HXwbr.x, (int)HXwbr.y,
             (int)HXwbr.x + (int)HXwbr.width, (int)HXwbr.y + (int)HXwbr.height);
    c.ep.copysvalue(text, (uint4)strlen(text));
    return ES_NORMAL;
}

// Other parts of the engine.
Exec_stat HXGlobalProps::getdefaultstack(HXObject *, const Row &, Call &c)
{
    // The reference's effective goes through to the stack here and in gettracestack; getmenubars
    // and geteditbackground pass false whatever the reference said.
    return putobjectprop(c.ep, HXdefaultstackptr, P_NAME, c.effective);
}

Exec_stat HXGlobalProps::gettracestack(HXObject *, const Row &, Call &c)
{
    return putobjectprop(c.ep, HXtracestack, P_NAME, c.effective);
}

Exec_stat HXGlobalProps::getmenubars(HXObject *, const Row &row, Call &c)
{
    return putobjectprop(c.ep, row.which == P_MENUBAR ? HXmenubar : HXdefaultmenubar,
                         P_LONG_NAME, false);
}

Exec_stat HXGlobalProps::geteditbackground(HXObject *, const Row &, Call &c)
{
    // The same rule as in putobjectprop: without a default stack the answer is empty and not an
    // error.
    if (HXdefaultstackptr == nullptr) {
        c.ep.clear();
        return ES_NORMAL;
    }
    return HXdefaultstackptr->getprop(0, P_EDIT_BACKGROUND, c.ep, HXString(), false);
}

// Both rows read the same list, P_RECENT_CARDS as long ids and P_RECENT_NAMES as names. A missing
// list reads as empty. Neither row has a setter, so the list cannot be written through them.
Exec_stat HXGlobalProps::getrecent(HXObject *, const Row &row, Call &c)
{
    // Every card of the list, of whatever stack.
    if (HXrecent == nullptr)
        c.ep.clear();
    else if (row.which == P_RECENT_CARDS)
        HXrecent->getlongids(nullptr, c.ep);
    else
        HXrecent->getnames(nullptr, c.ep);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getstacksinuse(HXObject *, const Row &, Call &c)
{
    // The short names, the one put in use last first.
    c.ep.clear();
    // i runs from the count down to 1 and i - 1 is the index, because an unsigned index could not
    // fall below 0 to end the loop. Three stacks in use are visited as 2, 1, 0, and none leaves
    // the value empty.
    for (uint2 i = HXStack::getnuse(); i > 0; i--) {
        HXStack *sptr = HXStack::getuse((uint2)(i - 1));
        // The name is read into a copy of the exec point, as reading it into c.ep would overwrite
        // the names gathered so far. A null stack or a name that fails is left out without failing
        // the reading.
        HXExecPoint name(c.ep);
        if (sptr != nullptr
            && sptr->getprop(0, P_SHORT_NAME, name, HXString(), false) == ES_NORMAL)
            c.ep.concat(name.getsvalue(), EC_RETURN, i == HXStack::getnuse());
    }
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::getprint(HXObject *, const Row &row, Call &c)
{
    // A missing printer or a failed getprop gives an empty value and ES_NORMAL, so the script gets
    // no error from reading a print property.
    if (HXprinter == nullptr || HXprinter->getprop(row.which, c.ep) != ES_NORMAL)
        c.ep.clear();
    return ES_NORMAL;
}

// Variadic because a template argument list holds commas, which the preprocessor takes as
// separators: setnumber<&v, error, least> reaches G as three arguments, and __VA_ARGS__ joins them
// again.
#define G(...) HXGlobalProps::__VA_ARGS__
// The values go to Row's members by position, so a change in the order of those members must be
// followed here.
#define OWN(p, get, set) {p, HXObjectProps::PK_OWN, 0, get, set}
// The variable's address is a template argument, so the reader and the setter are made for the
// same v, which must have static storage.
#define FLAG(p, v) OWN(p, G(getflag<&v>), G(setflag<&v>))
// error and least are fixed at compile time for each row's setter: P_IDLE_RATE passes 1 as least
// where P_DRAG_SPEED passes 0.
#define NUMBER(p, v, error, least) OWN(p, G(getnumber<&v>), (G(setnumber<&v, error, least>)))
// In the table only P_HTTP_HEADERS passes true for emptyisnone.
#define TEXT(p, v, emptyisnone) OWN(p, G(gettext<&v>), (G(settext<&v, emptyisnone>)))
// Both functions get the colour and its name, so reading and setting work on the same pair. Rows
// that need another setter, such as P_PEN_COLOR, use OWN with the same reader.
#define COLOUR(p, v, name) OWN(p, (G(getcolour<&v, &name>)), (G(setcolour<&v, &name>)))

// The order is free for find, which goes by code, but a code must not appear twice: the later row
// would replace the earlier one in the index. A null setter, as for P_ADDRESS, means there is no
// function to set the property; ignore is a real setter, so the two are not interchangeable.
const Row HXGlobalProps::rows[] = {
    // The running handler's settings.
    OWN(P_CASE_SENSITIVE, G(getcasesensitive), G(setcasesensitive)),
    OWN(P_CENTURY_CUTOFF, G(getcenturycutoff), G(setcenturycutoff)),
    OWN(P_CONVERT_OCTALS, G(getconvertoctals), G(setconvertoctals)),
    OWN(P_ITEM_DELIMITER, G(getdelimiter), G(setdelimiter)),
    OWN(P_COLUMN_DELIMITER, G(getdelimiter), G(setdelimiter)),
    OWN(P_LINE_DELIMITER, G(getdelimiter), G(setdelimiter)),
    OWN(P_NUMBER_FORMAT, G(getnumberformat), G(setnumberformat)),
    OWN(P_WHOLE_MATCHES, G(getwholematches), G(setwholematches)),
    OWN(P_USE_SYSTEM_DATE, G(getusesystemdate), G(setusesystemdate)),

    // Flags.
    FLAG(P_ALLOW_INTERRUPTS, HXallowinterrupts),
    FLAG(P_BUFFER_HIDDEN_IMAGES, HXbufferimages),
    FLAG(P_EXPLICIT_VARIABLES, HXexplicitvariables),
    FLAG(P_SYSTEM_FILE_SELECTOR, HXsystemFS),
    FLAG(P_SYSTEM_COLOR_SELECTOR, HXsystemCS),
    OWN(P_SECURE_MODE, G(getflag<&HXnofiles>), G(setsecuremode)),
    FLAG(P_HIDE_CONSOLE_WINDOWS, HXhideconsole),
    FLAG(P_SHOW_INVISIBLES, HXshowinvisibles),
    OWN(P_LOCK_COLORMAP, G(getflag<&HXlockcolormap>), G(setlockcolormap)),
    OWN(P_LOCK_CURSOR, G(getflag<&HXlockcursor>), G(setlockcursor)),
    OWN(P_LOCK_ERROR_DIALOGS, G(getflag<&HXlockerrors>), G(setlockerrordialogs)),
    OWN(P_LOCK_MENUS, G(getflag<&HXlockmenus>), G(setlockmenus)),
    FLAG(P_LOCK_MESSAGES, HXlockmessages),
    FLAG(P_LOCK_MOVES, HXlockmoves),
    FLAG(P_LOCK_RECENT, HXlockrecent),
    OWN(P_LOCK_SCREEN, G(getlockscreen), G(setlockscreen)),
    FLAG(P_TRACE_ABORT, HXtraceabort),
    FLAG(P_TRACE_RETURN, HXtracereturn),
    FLAG(P_PRIVATE_COLORS, HXprivatecolors),
    FLAG(P_TWELVE_HOUR_TIME, HXtwelvetime),
    FLAG(P_LONG_WINDOW_TITLES, HXlongwindowtitles),
    FLAG(P_LOW_RESOLUTION_TIMERS, HXlowrestimers),
    FLAG(P_SCREEN_SHARED_MEMORY, HXshm),
    FLAG(P_SCREEN_VC_SHARED_MEMORY, HXvcshm),
    FLAG(P_BLIND_TYPING, HXblindtyping),
    FLAG(P_POWER_KEYS, HXpowerkeys),
    FLAG(P_NAVIGATION_ARROWS, HXnavigationarrows),
    FLAG(P_TEXT_ARROWS, HXtextarrows),
    FLAG(P_SCREEN_NO_PIXMAPS, HXnopixmaps),
    FLAG(P_POINTER_FOCUS, HXpointerfocus),
    FLAG(P_EMACS_KEY_BINDINGS, HXemacskeybindings),
    FLAG(P_RAISE_MENUS, HXraisemenus),
    FLAG(P_ACTIVATE_PALETTES, HXactivatepalettes),
    FLAG(P_HIDE_PALETTES, HXhidepalettes),
    FLAG(P_RAISE_PALETTES, HXraisepalettes),
    OWN(P_PROPORTIONAL_THUMBS, G(getflag<&HXproportionalthumbs>), G(setproportionalthumbs)),
    FLAG(P_DONT_USE_NS, HXdontusens),
    FLAG(P_DONT_USE_QT, HXdontuseqt),
    FLAG(P_DONT_USE_QT_EFFECTS, HXdontuseqteffects),
    FLAG(P_RELAYER_GROUPED_CONTROLS, HXrelayergrouped),
    FLAG(P_SELECT_GROUPED_CONTROLS, HXselectgrouped),
    OWN(P_RECORDING, G(getflag<&HXrecording>), G(setrecording)),
    FLAG(P_CENTERED, HXcentered),
    FLAG(P_MULTIPLE, HXmultiple),
    FLAG(P_GRID, HXgrid),
    FLAG(P_FILLED, HXfilled),
    FLAG(P_ROUND_ENDS, HXroundends),
    FLAG(P_UNDERLINE_LINKS, HXunderlinelinks),

    // Numbers.
    NUMBER(P_DRAG_SPEED, HXdragspeed, EE_PROPERTY_BADDRAGSPEED, 0),
    NUMBER(P_MOVE_SPEED, HXmovespeed, EE_PROPERTY_BADMOVESPEED, 0),
    NUMBER(P_IDLE_RATE, HXidlerate, EE_PROPERTY_BADIDLERATE, 1),
    OWN(P_IDLE_TICKS, G(getidleticks), G(setidleticks)),
    NUMBER(P_BLINK_RATE, HXblinkrate, EE_PROPERTY_BADBLINKRATE, 1),
    NUMBER(P_REPEAT_RATE, HXrepeatrate, EE_PROPERTY_BADREPEATRATE, 1),
    NUMBER(P_REPEAT_DELAY, HXrepeatdelay, EE_PROPERTY_BADREPEATDELAY, 0),
    NUMBER(P_TYPING_RATE, HXtyperate, EE_PROPERTY_BADTYPERATE, 0),
    NUMBER(P_SYNC_RATE, HXsyncrate, EE_PROPERTY_BADSYNCRATE, 1),
    NUMBER(P_EFFECT_RATE, HXeffectrate, EE_PROPERTY_BADEFFECTRATE, 0),
    NUMBER(P_DOUBLE_CLICK_INTERVAL, HXdoubletime, EE_PROPERTY_BADDOUBLETIME, 0),
    NUMBER(P_DOUBLE_CLICK_DELTA, HXdoubledelta, EE_PROPERTY_BADDOUBLEDELTA, 0),
    NUMBER(P_TOOL_TIP_DELAY, HXtooltipdelay, EE_PROPERTY_BADTOOLTIPDELAY, 0),
    NUMBER(P_EXTEND_KEY, HXextendkey, EE_PROPERTY_BADEXTENDKEY, 0),
    NUMBER(P_TRACE_DELAY, HXtracedelay, EE_PROPERTY_BADTRACEDELAY, 0),
    NUMBER(P_USER_LEVEL, HXuserlevel, EE_PROPERTY_BADUSERLEVEL, 0),
    NUMBER(P_SOUND_CHANNEL, HXsoundchannel, EE_PROPERTY_NAN, 0),
    NUMBER(P_GRID_SIZE, HXgridsize, EE_PROPERTY_BADGRIDSIZE, 0),
    NUMBER(P_MULTI_SPACE, HXmultispace, EE_PROPERTY_BADMULTISPACE, 0),
    NUMBER(P_SLICES, HXslices, EE_PROPERTY_BADSLICES, 2),
    NUMBER(P_ROUND_RADIUS, HXroundradius, EE_PROPERTY_BADROUNDRADIUS, 0),
    OWN(P_POLY_SIDES, G(getnumber<&HXpolysides>), G(setpolysides)),
    OWN(P_START_ANGLE, G(getnumber<&HXstartangle>), G(setstartangle)),
    OWN(P_ARC_ANGLE, G(getnumber<&HXarcangle>), G(setarcangle)),
    OWN(P_JPEG_QUALITY, G(getnumber<&HXjpegquality>), G(setjpegquality)),
    OWN(P_SCRIPT_TEXT_SIZE, G(getscripttextsize), G(setscripttextsize)),
    OWN(P_LINE_SIZE, G(getlinesize), G(setlinesize)),
    OWN(P_PEN_WIDTH, G(getlinesize), G(setlinesize)),
    OWN(P_PEN_HEIGHT, G(getlinesize), G(setlinesize)),
    OWN(P_RECORD_SAMPLE_SIZE, G(getnumber<&HXrecordsamplesize>), G(setrecordsamplesize)),
    OWN(P_RECORD_CHANNELS, G(getnumber<&HXrecordchannels>), G(setrecordchannels)),
    OWN(P_RECURSION_LIMIT, G(getnumber<&HXrecursionlimit>), G(setrecursionlimit)),
    OWN(P_SCREEN_GAMMA, G(getnumber<&HXgamma>), G(setscreengamma)),
    OWN(P_RECORD_RATE, G(getnumber<&HXrecordrate>), G(setrecordrate)),
    OWN(P_SOCKET_TIMEOUT_INTERVAL, G(getsockettimeout), G(setsockettimeout)),
    OWN(P_RANDOM_SEED, G(getnumber<&HXrandomseed>), G(setrandomseed)),
    OWN(P_UMASK, G(getumask), G(setumask)),
    OWN(P_BEEP_LOUDNESS, G(getbeep), G(setbeep)),
    OWN(P_BEEP_PITCH, G(getbeep), G(setbeep)),
    OWN(P_BEEP_DURATION, G(getbeep), G(setbeep)),
    OWN(P_PLAY_LOUDNESS, G(getplay), G(setplay)),
    OWN(P_PLAY_DESTINATION, G(getplay), G(setplay)),

    // Texts.
    TEXT(P_FILE_TYPE, HXfiletype, false),
    TEXT(P_STACK_FILE_TYPE, HXstackfiletype, false),
    TEXT(P_SERIAL_CONTROL_STRING, HXserialcontrolsettings, false),
    TEXT(P_VIDEO_CLIP_PLAYER, HXvcplayer, false),
    TEXT(P_SHELL_COMMAND, HXshellcmd, false),
    TEXT(P_SCRIPT_TEXT_FONT, HXscriptfont, false),
    TEXT(P_HC_IMPORT_STAT, HXhcstat, false),
    TEXT(P_HTTP_HEADERS, HXhttpheaders, true),
    OWN(P_RECORD_COMPRESSION, G(getrecordcode), G(setrecordcode)),
    OWN(P_RECORD_INPUT, G(getrecordcode), G(setrecordcode)),
    OWN(P_DIALOG_DATA, G(getdialogdata), G(setdialogdata)),
    OWN(P_HTTP_PROXY, G(getproxy), G(setproxies)),
    OWN(P_FTP_PROXY, G(getproxy), G(setproxies)),
    OWN(P_ADDRESS, G(getaddress), nullptr),
    OWN(P_DEFAULT_FOLDER, G(getdefaultfolder), G(setdefaultfolder)),
    OWN(P_BACKDROP, G(getbackdrop), G(setbackdrop)),

    // Colours.
    OWN(P_SELECTION_HANDLE_COLOR, (G(getcolour<&HXselectioncolor, &HXselectioncolorname>)),
        G(setselectioncolour)),
    COLOUR(P_ACCENT_COLOR, HXaccentcolor, HXaccentcolorname),
    COLOUR(P_HILITE_COLOR, HXhilitecolor, HXhilitecolorname),
    OWN(P_BRUSH_COLOR, (G(getcolour<&HXbrushcolor, &HXbrushcolorname>)), G(setpaintcolour)),
    OWN(P_PEN_COLOR, (G(getcolour<&HXpencolor, &HXpencolorname>)), G(setpaintcolour)),
    COLOUR(P_LINK_COLOR, HXlinkcolor, HXlinkcolorname),
    COLOUR(P_LINK_HILITE_COLOR, HXlinkhilitecolor, HXlinkhilitecolorname),
    COLOUR(P_LINK_VISITED_COLOR, HXlinkvisitedcolor, HXlinkvisitedcolorname),

    // Coded values.
    OWN(P_LOOK_AND_FEEL, G(getlook), G(setlook)),
    OWN(P_BUFFER_MODE, G(getbuffermode), G(ignore)),
    OWN(P_COLOR_WORLD, G(getcolorworld), G(ignore)),
    OWN(P_RECORD_FORMAT, G(getcoded), G(setcoded)),
    OWN(P_PAINT_COMPRESSION, G(getcoded), G(setcoded)),
    OWN(P_SELECTION_MODE, G(getselectionmode), G(setselectionmode)),
    OWN(P_TOOL, G(gettool), G(settool)),
    OWN(P_BRUSH, G(getshape), G(setshape)),
    OWN(P_ERASER, G(getshape), G(setshape)),
    OWN(P_SPRAY, G(getshape), G(setshape)),
    OWN(P_BRUSH_PATTERN, G(getpattern), G(setpattern)),
    OWN(P_PEN_PATTERN, G(getpattern), G(setpattern)),
    OWN(P_CURSOR, G(getcursor), G(setcursor)),
    OWN(P_DEFAULT_CURSOR, G(getcursor), G(setcursor)),
    OWN(P_DASHES, G(getdashes), G(setdashlist)),

    // The screen.
    OWN(P_SCREEN_MOUSE_LOC, G(getmouseloc), G(setmouseloc)),
    OWN(P_COLORMAP, G(getcolormap), G(setcolormap)),
    OWN(P_WINDOW_BOUNDING_RECT, G(getwindowrect), G(setwindowrect)),

    // Other parts of the engine.
    OWN(P_DEFAULT_STACK, G(getdefaultstack), G(setdefaultstack)),
    OWN(P_TRACE_STACK, G(gettracestack), G(settracestack)),
    OWN(P_DEFAULT_MENUBAR, G(getmenubars), G(setdefaultmenubar)),
    OWN(P_MENUBAR, G(getmenubars), G(ignore)),
    OWN(P_EDIT_BACKGROUND, G(geteditbackground), G(seteditbackground)),
    OWN(P_RECENT_CARDS, G(getrecent), nullptr),
    OWN(P_RECENT_NAMES, G(getrecent), nullptr),
    OWN(P_STACKS_IN_USE, G(getstacksinuse), nullptr),
    OWN(P_PRINT_CARD_BORDERS, G(getprint), G(setprint)),
    OWN(P_PRINT_COLORS, G(getprint), G(setprint)),
    OWN(P_PRINT_COMMAND, G(getprint), G(setprint)),
    OWN(P_PRINT_FONT_TABLE, G(getprint), G(setprint)),
    OWN(P_PRINT_GUTTERS, G(getprint), G(setprint)),
    OWN(P_PRINT_MARGINS, G(getprint), G(setprint)),
    OWN(P_PRINT_PAPER_SIZE, G(getprint), G(setprint)),
    OWN(P_PRINT_ROTATED, G(getprint), G(setprint)),
    OWN(P_PRINT_ROWS_FIRST, G(getprint), G(setprint)),
    OWN(P_PRINT_SCALE, G(getprint), G(setprint)),
    OWN(P_PRINT_TEXT_ALIGN, G(getprint), G(setprint)),
    OWN(P_PRINT_TEXT_FONT, G(getprint), G(setprint)),
    OWN(P_PRINT_TEXT_HEIGHT, G(getprint), G(setprint)),
    OWN(P_PRINT_TEXT_SIZE, G(getprint), G(setprint)),
    OWN(P_PRINT_TEXT_STYLE, G(getprint), G(setprint)),

    // Fixed readings, and settings accepted and ignored.
    OWN(P_MULTI_EFFECT, G(getfalse), G(ignore)),
    OWN(P_ALLOW_FIELD_REDRAW, G(getfalse), G(ignore)),
    OWN(P_EDIT_SCRIPTS, G(gettrue), G(ignore)),
    OWN(P_ALLOW_KEY_IN_FIELD, G(gettrue), G(ignore)),
    OWN(P_REMAP_COLOR, G(gettrue), G(ignore)),
    OWN(P_USER_MODIFY, G(gettrue), G(setusermodify)),
    OWN(P_EDIT_MENUS, G(gettrue), G(ignore)),
    OWN(P_STACK_FILES, G(getempty), G(ignore)),
    OWN(P_FILL_BACK, G(getempty), G(ignore)),
    OWN(P_PEN_BACK, G(getempty), G(ignore)),
    OWN(P_TEXT_ALIGN, G(getempty), G(ignore)),
    OWN(P_TEXT_FONT, G(getempty), G(ignore)),
    OWN(P_TEXT_HEIGHT, G(getempty), G(ignore)),
    OWN(P_TEXT_SIZE, G(getempty), G(ignore)),
    OWN(P_TEXT_STYLE, G(getempty), G(ignore)),
};

#undef G
#undef OWN
#undef FLAG
#undef NUMBER
#undef TEXT
#undef COLOUR

// The row of a global property by its code, through an index made on first use: the
// global properties are read in loops.
const HXObjectProps::Row *HXGlobalProps::find(uint2 which)
{
    // The lambda runs once, on the first call, and other threads arriving meanwhile wait for it.
    // The pointers kept stay valid because the table is a static array.
    static const std::vector<const Row *> index = [] {
        // The largest code sets the size, not the number of rows. Codes 3 and 7 alone would give 8
        // slots with 3 and 7 filled: looking up 5 then gives null, and 8 is out of range.
        size_t most = 0;
        for (const Row &row : HXGlobalProps::rows)
            most = std::max(most, (size_t)row.which);
        std::vector<const Row *> rows(most + 1, nullptr);
        // The qualified name is needed, as the local vector is also called rows and would hide the
        // table.
        for (const Row &row : HXGlobalProps::rows)
            rows[row.which] = &row;
        return rows;
    }();
    // The range test must come before the indexing. A code beyond the table and an unused code
    // within it both give null, so the caller has to test the result.
    return which < index.size() ? index[which] : nullptr;
}

Exec_stat HXProperty::getglobal(HXExecPoint &ep)
{
    const Row *row = HXGlobalProps::find(which);
    // A code without a row and a row without a reader share one error, recorded with the line and
    // position of this reference.
    if (row == nullptr || row->get == nullptr) {
        HXeerror->add(EE_PROPERTY_CANTGET, line, pos);
        return ES_ERROR;
    }
    HXString none;
    // The values must keep the order of Call's members. The readers written out above use just ep
    // and effective; ep is the caller's exec point, where the value is expected. The reader gets
    // null for the object, since a global property has none.
    Call c = {0, ep, none, none, effective, false, false, {}, line, pos};
    return row->get(nullptr, *row, c);
}
