// The global properties: their setters.
//
// Every setter converts its whole value before it stores anything, so a value that does
// not convert (error 451 for a Boolean, 619 and the setting's own code for a number)
// leaves the old setting as it was. Numbers are clamped into the range their readers can
// use; lists and texts from scripts are checked against what their storage holds. A
// setting read as text that has no setter is refused with error 620 (a value that has no
// text, error 619, first).
#include "script/HXPropertyGlobals.h"

#include <cstdint>
#include <cstring>

#include "controls/HXAudioClip.h"
#include "controls/HXPlayer.h"
#include "foundation/HXDate.h"
#include "foundation/HXDepth.h"
#include "foundation/HXInputState.h"
#include "foundation/HXSaveprops.h"
#include "images/HXImage.h"
#include "images/HXPixmaplist.h"
#include "objects/HXSellist.h"
#include "screen/HXPrinterDC.h"
#include "screen/HXScreenDC.h"
#include "system/HXSystem.h"
#include "script/HXProperty.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

typedef HXGlobalProps::Row Row;
typedef HXGlobalProps::Call Call;

namespace {

// The id of the busy cursor; setting it shows the busy frames 16 to 23 in turn.
const uint4 BUSY_CURSOR = 6;
const uint4 NBUILTIN_CURSORS = 26;

// The value as an error's token; an array or nothing has no text.
HXString valuetext(HXExecPoint &ep)
{
    if (ep.getformat() == VF_ARRAY || ep.getformat() == VF_UNDEFINED || !ep.tos())
        return HXString();
    return ep.getsvalue();
}

bool equalword(const HXString &s, const char *word)
{
    return s == HXString(word);
}

// The distance of the current position from the stack base of start-up, in bytes; 0 while
// no base is known.
uint4 stackused()
{
    if (HXstackbase == nullptr)
        return 0;
    uintptr_t here = (uintptr_t)__builtin_frame_address(0);
    uintptr_t base = (uintptr_t)HXstackbase;
    uintptr_t used = base > here ? base - here : here - base;
    return used > UINT32_MAX ? UINT32_MAX : (uint4)used;
}

// A proxy text: "host" or "host:port" (for HTTP after an optional "http://"). The port is
// the decimal number after the colon; one that is no whole number of 0 to 65535 gives 0.
void setproxy(char *&host, uint2 &port, const HXString &value, bool http)
{
    delete[] host;
    host = nullptr;
    const char *s = value.getstring();
    uint4 l = value.getlength();
    if (l == 0)
        return;
    if (http && l >= 7 && strncmp(s, "http://", 7) == 0) {
        s += 7;
        l -= 7;
    }
    const char *colon = static_cast<const char *>(memchr(s, ':', l));
    if (colon == nullptr) {
        host = HXString(s, l).clone();
        port = 80;
        return;
    }
    host = HXString(s, (uint4)(colon - s)).clone();
    uint4 number = 0;
    bool valid = colon + 1 < s + l;
    for (const char *p = colon + 1; valid && p < s + l; p++) {
        if (*p < '0' || *p > '9')
            valid = false;
        else {
            number = number * 10 + (uint4)(*p - '0');
            if (number > 65535)
                valid = false;
        }
    }
    port = valid ? (uint2)number : 0;
}

// The value as dash lengths: pieces between commas, each a number that fits the signed
// 8-bit length it is kept in. False for any other value, with nothing changed.
bool setdashes(const HXString &value)
{
    const char *s = value.getstring();
    uint4 l = value.getlength();
    if (l == 0) {
        delete[] HXdashes;
        HXdashes = nullptr;
        HXndashes = 0;
        return true;
    }
    uint4 npieces = 1;
    for (uint4 i = 0; i < l; i++)
        if (s[i] == ',')
            npieces++;
    // The count is 16-bit.
    if (npieces > UINT16_MAX)
        return false;
    int1 *dashes = new int1[npieces];
    uint4 n = 0;
    const char *start = s;
    const char *end = s + l;
    while (n < npieces) {
        const char *comma = static_cast<const char *>(memchr(start, ',', (size_t)(end - start)));
        const char *stop = comma == nullptr ? end : comma;
        HXString piece(start, (uint4)(stop - start));
        int2 i2;
        real8 r;
        // The piece must read as a 16-bit number, and its whole value must be a length
        // the 8-bit storage holds: 300 is no dash length, nor does 65537 wrap to 1.
        if (!HXU_stoi2(piece, i2) || !HXU_stor8(piece, r) || r < -128.0 || r >= 128.0) {
            delete[] dashes;
            return false;
        }
        dashes[n++] = (int1)i2;
        start = stop + 1;
    }
    delete[] HXdashes;
    HXdashes = dashes;
    HXndashes = (uint2)n;
    return true;
}

// The supported recording rates, each taken by values up to its threshold.
real8 snaprecordrate(real8 rate)
{
    static const struct {
        real8 upto;
        real8 rate;
    } rates[] = {{9.5125, 8.0},    {11.076, 11.025}, {16.5885, 11.127}, {22.1525, 22.05},
                 {27.1275, 22.255}, {38.05, 32.0},   {46.05, 44.1}};
    for (const auto &r : rates)
        if (rate <= r.upto)
            return r.rate;
    return 48.0;
}

// The built-in cursor of an id below 26: the screen's. The window-less screen has no
// cursor table: its cursors, like all its handles, are the placeholder.
Cursor *builtincursor(uint4 id)
{
    Cursor *c = id < HX_NCURSORS ? HXcursors[id] : nullptr;
    return c != nullptr ? c : HX_PLACEHOLDER(Cursor);
}

// The stack whose images name the cursors above 25: the default stack.
HXStack *cursorstack()
{
    return HXdefaultstackptr;
}

// The stack whose window shows a change of the cursor at once: the one under the mouse,
// else the default stack (always so without windows).
HXStack *pointerstack()
{
    return HXmousestackptr != nullptr ? HXmousestackptr : HXdefaultstackptr;
}

// A stack the default stack finds by the name value.
HXStack *namedstack(const HXString &value)
{
    return HXdefaultstackptr == nullptr ? nullptr : HXdefaultstackptr->findstackname(value);
}

Exec_stat status(bool ok)
{
    return ok ? ES_NORMAL : ES_ERROR;
}

// The value of a setting read as text: false after error 619 when it has none.
bool astext(Call &c, HXString &value)
{
    if (!c.ep.tos()) {
        HXeerror->add(EE_PROPERTY_NAN, c.line, c.pos);
        return false;
    }
    value = valuetext(c.ep);
    return true;
}

} // namespace

// Accepted as text and ignored.
Exec_stat HXGlobalProps::ignore(HXObject *, const Row &, Call &c)
{
    HXString value;
    return status(astext(c, value));
}

Exec_stat HXGlobalProps::setcasesensitive(HXObject *, const Row &, Call &c)
{
    return status(c.ep.setcasesensitive(c.line, c.pos));
}

Exec_stat HXGlobalProps::setcenturycutoff(HXObject *, const Row &, Call &c)
{
    return status(c.ep.setcutoff(c.line, c.pos));
}

Exec_stat HXGlobalProps::setconvertoctals(HXObject *, const Row &, Call &c)
{
    return status(c.ep.setconvertoctals(c.line, c.pos));
}

Exec_stat HXGlobalProps::setdelimiter(HXObject *, const Row &row, Call &c)
{
    return status(row.which == P_ITEM_DELIMITER     ? c.ep.setitemdel(c.line, c.pos)
                  : row.which == P_COLUMN_DELIMITER ? c.ep.setcolumndel(c.line, c.pos)
                                                    : c.ep.setlinedel(c.line, c.pos));
}

Exec_stat HXGlobalProps::setnumberformat(HXObject *, const Row &, Call &c)
{
    c.ep.setnumberformat();
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setwholematches(HXObject *, const Row &, Call &c)
{
    return status(c.ep.setwholematches(c.line, c.pos));
}

Exec_stat HXGlobalProps::setusesystemdate(HXObject *, const Row &, Call &c)
{
    if (!c.ep.setusesystemdate(c.line, c.pos))
        return ES_ERROR;
    if (c.ep.getusesystemdate())
        HXD_getlocaleformats();
    return ES_NORMAL;
}

// Flags that do more than keep the value.
Exec_stat HXGlobalProps::setlockcolormap(HXObject *o, const Row &row, Call &c)
{
    if (setflag<&HXlockcolormap>(o, row, c) != ES_NORMAL)
        return ES_ERROR;
    if (HXscreen != nullptr)
        HXscreen->checklock();
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setlockcursor(HXObject *o, const Row &row, Call &c)
{
    if (setflag<&HXlockcursor>(o, row, c) != ES_NORMAL)
        return ES_ERROR;
    HXObject *running = c.ep.getobj();
    if (!HXlockcursor && running != nullptr && running->getstack() != nullptr)
        running->getstack()->resetcursor(true);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setlockerrordialogs(HXObject *o, const Row &row, Call &c)
{
    HXerrordialogptr = c.ep.getobj();
    return setflag<&HXlockerrors>(o, row, c);
}

Exec_stat HXGlobalProps::setlockmenus(HXObject *o, const Row &row, Call &c)
{
    if (setflag<&HXlockmenus>(o, row, c) != ES_NORMAL)
        return ES_ERROR;
    if (HXscreen != nullptr)
        HXscreen->updatemenubar(true);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setproportionalthumbs(HXObject *o, const Row &row, Call &c)
{
    if (HXlook == LF_AM)
        return ES_NORMAL;
    return setflag<&HXproportionalthumbs>(o, row, c);
}

Exec_stat HXGlobalProps::setrecording(HXObject *, const Row &, Call &c)
{
    // Only false changes anything: it stops a recording.
    Boolean b;
    if (!c.ep.getboolean(b, c.line, c.pos, EE_PROPERTY_NAB))
        return ES_ERROR;
    if (!b)
        HXPlayer::stoprecording();
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setusermodify(HXObject *, const Row &, Call &c)
{
    Boolean b;
    return status(c.ep.getboolean(b, c.line, c.pos, EE_PROPERTY_NAB));
}

Exec_stat HXGlobalProps::setlockscreen(HXObject *, const Row &, Call &c)
{
    Boolean b;
    if (!c.ep.getboolean(b, c.line, c.pos, EE_PROPERTY_NAB))
        return ES_ERROR;
    // Without stack windows there is no pending effect to play when the count ends.
    if (b) {
        if (HXlockscreen < UINT16_MAX)
            HXlockscreen++;
    } else if (HXlockscreen > 0)
        HXlockscreen--;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setsecuremode(HXObject *, const Row &, Call &c)
{
    // Once on, secure mode stays on, whatever the value.
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    HXnofiles = true;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setidleticks(HXObject *, const Row &, Call &c)
{
    uint2 ticks;
    if (!c.ep.getuint2(ticks, c.line, c.pos, EE_PROPERTY_BADIDLERATE))
        return ES_ERROR;
    // Ticks of a 16-bit count in milliseconds reach past 16 bits: the rate saturates.
    uint4 rate = (uint4)ticks * 1000 / 60;
    HXidlerate = rate < 1 ? (uint2)1 : rate > UINT16_MAX ? (uint2)UINT16_MAX : (uint2)rate;
    return ES_NORMAL;
}

// A 16-bit number into a setting through a rule of its own.
Exec_stat HXGlobalProps::setnumber2(Call &c, Exec_errors error, uint2 &setting, uint2 (*rule)(uint2))
{
    uint2 n;
    if (!c.ep.getuint2(n, c.line, c.pos, error))
        return ES_ERROR;
    setting = rule(n);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setscripttextsize(HXObject *, const Row &, Call &c)
{
    return setnumber2(c, EE_PROPERTY_NAN, HXscriptsize, [](uint2 n) { return n; });
}

Exec_stat HXGlobalProps::setjpegquality(HXObject *, const Row &, Call &c)
{
    return setnumber2(c, EE_PROPERTY_NAN, HXjpegquality,
                      [](uint2 n) { return n > 100 ? (uint2)100 : n; });
}

Exec_stat HXGlobalProps::setpolysides(HXObject *, const Row &, Call &c)
{
    // The screen's limit first, so that a screen of fewer points still gets a polygon.
    return setnumber2(c, EE_PROPERTY_BADPOLYSIDES, HXpolysides, [](uint2 n) {
        uint2 most = HXscreen != nullptr ? HXscreen->getmaxpoints() : UINT16_MAX;
        if (n > most)
            n = most;
        return n < 3 ? (uint2)3 : n;
    });
}

Exec_stat HXGlobalProps::setstartangle(HXObject *, const Row &, Call &c)
{
    return setnumber2(c, EE_PROPERTY_BADSTARTANGLE, HXstartangle,
                      [](uint2 n) { return (uint2)(n % 360); });
}

Exec_stat HXGlobalProps::setarcangle(HXObject *, const Row &, Call &c)
{
    return setnumber2(c, EE_PROPERTY_BADARCANGLE, HXarcangle,
                      [](uint2 n) { return (uint2)(n % 361); });
}

Exec_stat HXGlobalProps::setlinesize(HXObject *, const Row &, Call &c)
{
    return setnumber2(c, EE_PROPERTY_BADLINESIZE, HXlinesize,
                      [](uint2 n) { return n == 1 ? (uint2)0 : n; });
}

Exec_stat HXGlobalProps::setrecordsamplesize(HXObject *, const Row &, Call &c)
{
    return setnumber2(c, EE_PROPERTY_NAN, HXrecordsamplesize,
                      [](uint2 n) { return n <= 8 ? (uint2)8 : (uint2)16; });
}

Exec_stat HXGlobalProps::setrecordchannels(HXObject *, const Row &, Call &c)
{
    return setnumber2(c, EE_PROPERTY_NAN, HXrecordchannels,
                      [](uint2 n) { return n <= 1 ? (uint2)1 : (uint2)2; });
}

Exec_stat HXGlobalProps::setrecursionlimit(HXObject *, const Row &, Call &c)
{
    uint4 n;
    if (!c.ep.getuint4(n, c.line, c.pos, EE_PROPERTY_NAN))
        return ES_ERROR;
    // Never below what this handler already uses, or the next message would fail; never
    // so high that a message would have no room left for its own code.
    uint4 used = stackused();
    HXrecursionlimit = HXDepth::clamprecursion(n > used ? n : used);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setscreengamma(HXObject *, const Row &, Call &c)
{
    real8 r;
    if (!c.ep.getreal8(r, c.line, c.pos, EE_PROPERTY_NAN))
        return ES_ERROR;
    HXgamma = r;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setrecordrate(HXObject *, const Row &, Call &c)
{
    real8 r;
    if (!c.ep.getreal8(r, c.line, c.pos, EE_PROPERTY_NAN))
        return ES_ERROR;
    HXrecordrate = snaprecordrate(r);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setsockettimeout(HXObject *, const Row &, Call &c)
{
    real8 r;
    if (!c.ep.getreal8(r, c.line, c.pos, EE_PROPERTY_BADTIMEOUT))
        return ES_ERROR;
    HXsockettimeoutinterval = r < 1.0 ? 0.001 : r / 1000.0;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setrandomseed(HXObject *, const Row &, Call &c)
{
    int4 n;
    if (!c.ep.getint4(n, c.line, c.pos, EE_PROPERTY_BADRANDOMSEED))
        return ES_ERROR;
    HXrandomseed = n;
    HXU_srand();
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setumask(HXObject *, const Row &, Call &c)
{
    uint4 n;
    if (!c.ep.getuint4(n, c.line, c.pos, EE_PROPERTY_BADUMASK))
        return ES_ERROR;
    HXS_umask((uint2)(n & 0xFFFF));
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setbeep(HXObject *, const Row &row, Call &c)
{
    int4 n;
    if (!c.ep.getint4(n, c.line, c.pos, EE_PROPERTY_BADBEEP))
        return ES_ERROR;
    if (HXscreen != nullptr)
        HXscreen->setbeep(row.which, n);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setplay(HXObject *, const Row &row, Call &c)
{
    if (HXtemplateaudio == nullptr) {
        HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, c.line, c.pos);
        return ES_ERROR;
    }
    return HXtemplateaudio->setprop(0, row.which, c.ep, HXString(), HXString(), false);
}

Exec_stat HXGlobalProps::setrecordcode(HXObject *, const Row &row, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    bool compression = row.which == P_RECORD_COMPRESSION;
    if (value.getlength() != 4) {
        HXeerror->add(compression ? EE_PROPERTY_BADRECORDCOMPRESSION
                                  : EE_PROPERTY_BADRECORDINPUT,
                      0, 0, value);
        return ES_ERROR;
    }
    memcpy(compression ? HXrecordcompression : HXrecordinput, value.getstring(), 4);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setdialogdata(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (HXdialogdata == nullptr || !HXdialogdata->set(c.ep, HXString(), false, false, false)) {
        HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, c.line, c.pos, value);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setproxies(HXObject *, const Row &row, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (row.which == P_HTTP_PROXY)
        setproxy(HXhttpproxy, HXhttpproxyport, value, true);
    else
        setproxy(HXftpproxy, HXftpproxyport, value, false);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setdefaultfolder(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    // Secure mode keeps the current folder, as a path with a NUL byte names none.
    char *path = HXnofiles ? nullptr : HXS_resolvetext(value);
    if ((path == nullptr || !HXS_setcurdir(path)) && HXresult != nullptr)
        HXresult->sets(HXString("can't open directory"));
    delete[] path;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setlook(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    // No field holds the keyboard focus and no template scrollbar or button holds
    // look-dependent colours and icons yet: only the look itself changes.
    uint2 look = equalword(value, HXwin95string)       ? LF_WIN95
                 : equalword(value, HXmacintoshstring)  ? LF_MAC
                 : equalword(value, HXappearancestring) ? LF_AM
                                                        : LF_MOTIF;
    HXlook = look;
    if (look == LF_AM && HXscreen != nullptr)
        HXscreen->getaccentcolors();
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setcoded(HXObject *, const Row &row, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (row.which == P_RECORD_FORMAT)
        HXrecordformat = HXProperty::wordcode(HXProperty::recordformats, value);
    else
        HXpaintcompression = HXProperty::wordcode(HXProperty::paintcompressions, value);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setselectionmode(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    HXselectintersect = equalword(value, HXintersectstring);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::settool(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    return status(HXU_choose_tool(c.ep, T_UNDEFINED, c.line, c.pos));
}

Exec_stat HXGlobalProps::setshape(HXObject *, const Row &row, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    uint4 id;
    if (!c.ep.getuint4(id, c.line, c.pos, EE_PROPERTY_BADBRUSH))
        return ES_ERROR;
    // The shape is made from the image of that id (ids below 136 count from 100).
    uint4 image = id < 136 ? id + 100 : id;
    HXObject *o = HXdefaultstackptr != nullptr ? HXdefaultstackptr->getobjid(CT_IMAGE, image)
                                                : nullptr;
    if (o == nullptr || !static_cast<HXImage *>(o)->createbrush(row.which)) {
        HXeerror->add(EE_PROPERTY_BRUSHNOIMAGE, c.line, c.pos, value);
        return ES_ERROR;
    }
    (row.which == P_BRUSH ? HXbrush : row.which == P_ERASER ? HXeraser : HXspray) = id;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setpattern(HXObject *, const Row &row, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    bool brush = row.which == P_BRUSH_PATTERN;
    uint4 id;
    if (!c.ep.getuint4(id, c.line, c.pos,
                       brush ? EE_PROPERTY_BADBRUSHPATTERN : EE_PROPERTY_BADPENPATTERN))
        return ES_ERROR;
    // The pattern is made from the image of that id (ids below 300 count from 136);
    // without one the stored id stays.
    if (id < 300)
        id += 136;
    HXObject *from = c.ep.getobj() != nullptr ? c.ep.getobj() : HXdefaultstackptr;
    drawable *pm = HXpatterns != nullptr && from != nullptr ? HXpatterns->allocpat(id, from)
                                                           : nullptr;
    if (pm == nullptr) {
        HXeerror->add(brush ? EE_PROPERTY_BRUSHPATNOIMAGE : EE_PROPERTY_PENPATNOIMAGE, c.line,
                      c.pos, value);
        return ES_ERROR;
    }
    drawable *&pattern = brush ? HXbrushpattern : HXpenpattern;
    if (pattern != nullptr)
        HXpatterns->freepat(pattern);
    else if (brush && HXscreen != nullptr)
        HXscreen->freecolor(HXbrushcolor);
    pattern = pm;
    (brush ? HXbrushpatternid : HXpenpatternid) = id;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setdashlist(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (!setdashes(value)) {
        HXeerror->add(EE_PROPERTY_BADDASHES, c.line, c.pos, value);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setmouseloc(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    int2 x, y;
    if (!HXU_stoi2x2(value, x, y)) {
        HXeerror->add(EE_PROPERTY_BADMOUSELOC, 0, 0, value);
        return ES_ERROR;
    }
    if (HXscreen != nullptr)
        HXscreen->setmouse(x, y);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setcolormap(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (HXscreen == nullptr || !HXscreen->setcolors(value)) {
        HXeerror->add(EE_PROPERTY_BADCOLORMAP, c.line, c.pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setwindowrect(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    int2 l, t, r, bottom;
    if (!HXU_stoi2x4(value, l, t, r, bottom)) {
        HXeerror->add(EE_PROPERTY_BADWINDOWRECT, 0, 0, value);
        return ES_ERROR;
    }
    int4 w = (int4)r - l;
    int4 h = (int4)bottom - t;
    HXwbr.x = l;
    HXwbr.y = t;
    HXwbr.width = (uint2)(w < 1 ? 1 : w);
    HXwbr.height = (uint2)(h < 1 ? 1 : h);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setdefaultstack(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    HXStack *sptr = namedstack(value);
    if (sptr == nullptr) {
        HXeerror->add(EE_PROPERTY_BADDEFAULTSTACK, c.line, c.pos, value);
        return ES_ERROR;
    }
    // The top-level default too, so that the choice outlasts the next wait.
    HXdefaultstackptr = sptr;
    HXtopstackptr = sptr;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::settracestack(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (value.getlength() == 0) {
        HXtracestack = nullptr;
        return ES_NORMAL;
    }
    HXStack *sptr = namedstack(value);
    if (sptr == nullptr) {
        HXeerror->add(EE_PROPERTY_BADTRACESTACK, c.line, c.pos, value);
        return ES_ERROR;
    }
    HXtracestack = sptr;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setdefaultmenubar(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    HXObject *group = HXdefaultstackptr == nullptr
        ? nullptr : HXdefaultstackptr->getobjname(CT_GROUP, value);
    if (group == nullptr) {
        HXeerror->add(EE_PROPERTY_BADDEFAULTMENUBAR, c.line, c.pos, value);
        return ES_ERROR;
    }
    HXdefaultmenubar = group;
    if (HXscreen != nullptr)
        HXscreen->updatemenubar(false);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::seteditbackground(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (HXdefaultstackptr == nullptr) {
        HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, c.line, c.pos, value);
        return ES_ERROR;
    }
    return HXdefaultstackptr->setprop(0, P_EDIT_BACKGROUND, c.ep, HXString(), HXString(),
                                      false);
}

Exec_stat HXGlobalProps::setprint(HXObject *, const Row &row, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (HXprinter == nullptr) {
        HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, c.line, c.pos, value);
        return ES_ERROR;
    }
    return HXprinter->setprop(row.which, value) ? ES_NORMAL : ES_ERROR;
}

Exec_stat HXGlobalProps::setbackdrop(HXObject *, const Row &, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    if (HXbackdrop != nullptr && strlen(HXbackdrop) == value.getlength()
        && HXU_strncasecmp(HXbackdrop, value.getstring(), value.getlength()) == 0)
        return ES_NORMAL;
    delete[] HXbackdrop;
    HXbackdrop = nullptr;
    if (equalword(value, "none") || equalword(value, "0")) {
        if (HXscreen != nullptr)
            HXscreen->destroybackdrop();
        return ES_NORMAL;
    }
    // A number names a backdrop pattern, which comes with the pattern cache; the screen is
    // given the text either way.
    HXbackdrop = value.clone();
    if (HXscreen != nullptr)
        HXscreen->createbackdrop(HXbackdrop);
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setselectioncolour(HXObject *o, const Row &row, Call &c)
{
    Exec_stat stat = setcolour<&HXselectioncolor, &HXselectioncolorname>(o, row, c);
    if (stat == ES_NORMAL && HXselected != nullptr)
        HXselected->redraw();
    return stat;
}

Exec_stat HXGlobalProps::setpaintcolour(HXObject *, const Row &row, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    bool brush = row.which == P_BRUSH_COLOR;
    HXColor &colour = brush ? HXbrushcolor : HXpencolor;
    char *&colourname = brush ? HXbrushcolorname : HXpencolorname;
    HXColor parsed = colour;
    char *name = nullptr;
    if (HXscreen == nullptr || !HXscreen->parsecolor(value, &parsed, &name)) {
        HXeerror->add(EE_PROPERTY_BADCOLOR, c.line, c.pos, value);
        return ES_ERROR;
    }
    parsed.flags = HX_DO_RGB;
    HXscreen->alloccolor(parsed, false);
    // The colour takes the place of a pattern in use; otherwise the old colour is given
    // back to the screen.
    drawable *&pattern = brush ? HXbrushpattern : HXpenpattern;
    if (pattern != nullptr && HXpatterns != nullptr)
        HXpatterns->freepat(pattern);
    else
        HXscreen->freecolor(colour);
    pattern = nullptr;
    colour = parsed;
    delete[] colourname;
    colourname = name;
    return ES_NORMAL;
}

Exec_stat HXGlobalProps::setcursor(HXObject *, const Row &row, Call &c)
{
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    bool script = row.which == P_CURSOR;
    uint4 id;
    if (!c.ep.getuint4(id, c.line, c.pos, EE_PROPERTY_BADCURSOR))
        return ES_ERROR;
    if (id >= NBUILTIN_CURSORS) {
        // Higher ids name images of the stacks.
        HXStack *stack = cursorstack();
        HXObject *o = stack != nullptr ? stack->getobjid(CT_IMAGE, id) : nullptr;
        Cursor *image = o != nullptr ? static_cast<HXImage *>(o)->getcursor(script) : nullptr;
        if (image == nullptr) {
            HXeerror->add(EE_PROPERTY_CURSORNOIMAGE, c.line, c.pos, value);
            return ES_ERROR;
        }
        if (script) {
            HXcursor = image;
            HXcursorid = id;
        } else {
            HXdefaultcursor = image;
            HXdefaultcursorid = id;
        }
        pointerstack()->resetcursor(true);
        return ES_NORMAL;
    }
    if (script && id == BUSY_CURSOR) {
        id = 16 + HXbusycount;
        HXbusycount = (uint1)((HXbusycount + 1) % 8);
    }
    if (script) {
        HXcursor = builtincursor(id);
        HXcursorid = id;
    } else {
        HXdefaultcursor = builtincursor(id);
        HXdefaultcursorid = id;
    }
    if (pointerstack() != nullptr)
        pointerstack()->resetcursor(true);
    return ES_NORMAL;
}

Exec_stat HXProperty::setglobal(HXExecPoint &ep)
{
    const Row *row = HXGlobalProps::find(which);
    HXString none;
    Call c = {0, ep, none, none, effective, false, false, {}, line, pos};
    if (row != nullptr && row->set != nullptr)
        return row->set(nullptr, *row, c);
    // What reads only.
    HXString value;
    if (!astext(c, value))
        return ES_ERROR;
    HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, line, pos, value);
    return ES_ERROR;
}
