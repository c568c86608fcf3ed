// Property references: setting.
//
// Every global setting converts its whole value before it stores anything, so a value that
// does not convert (error 451 for a Boolean, 619 and the setting's own code for a number)
// leaves the old setting as it was. Numbers are clamped into the range their readers can
// use; lists and texts from scripts are checked against what their storage holds.
#include "script/HXProperty.h"

#include <climits>
#include <cstring>

#include "controls/HXAudioClip.h"
#include "controls/HXPlayer.h"
#include "foundation/HXDC.h"
#include "foundation/HXColors.h"
#include "foundation/HXDate.h"
#include "foundation/HXDepth.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXMovingList.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "objects/HXObject.h"
#include "platform/host/HXPrinterDC.h"
#include "platform/host/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXDebug.h"
#include "script/HXHandler.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXStack.h"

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

// The built-in cursor of an id below 26. The window-less screen has no cursor table: its
// cursors, like all its handles, are the placeholder.
Cursor *builtincursor(uint4)
{
    return HX_PLACEHOLDER(Cursor);
}

// The stack whose cursor follows a change of the script's cursor: the default stack, as
// no stack lies under the mouse without windows.
HXStack *cursorstack()
{
    return HXdefaultstackptr;
}

} // namespace

Exec_stat HXProperty::set(HXExecPoint &ep)
{
    if (var != nullptr && which != P_CUSTOM_VAR)
        return var->set(ep, false);
    if (function == 0 && target == nullptr && which >= P_CASE_SENSITIVE
        && which <= P_ALLOW_FIELD_REDRAW && (isglobal(which) || isglobalunlessof(which)))
        return setglobal(ep);
    return setobject(ep);
}

Exec_stat HXProperty::setobject(HXExecPoint &ep)
{
    if (target == nullptr) {
        HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, line, pos, valuetext(ep));
        return ES_ERROR;
    }
    HXExecPoint keyep(ep);
    HXString name;
    HXString keytext;
    if (which == P_CUSTOM_VAR) {
        if (var->eval(keyep) != ES_NORMAL || !keyep.tos()) {
            HXeerror->add(EE_PROPERTY_BADKEY, line, pos);
            return ES_ERROR;
        }
        if (keyep.getformat() != VF_ARRAY)
            name = keyep.getsvalue();
    } else if (which >= P_CUSTOM && which <= P_CUSTOM_PROPERTIES) {
        if (!evalkey(keyep, keytext))
            return ES_ERROR;
        if (which == P_CUSTOM)
            name = customname;
    }
    if (!target->setprop((Properties)which, ep, name, keytext, effective)) {
        HXeerror->add(EE_PROPERTY_CANTSETOBJECT, line, pos, valuetext(ep));
        return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXProperty::setglobal(HXExecPoint &ep)
{
    // Each reader stores into the setting only when the whole value converted.
    Boolean b;
    uint2 u2;
    uint4 u4;
    int4 i4;
    real8 r8;
    auto boolean = [&](Boolean &flag) {
        if (!ep.getboolean(b, line, pos, EE_PROPERTY_NAB))
            return false;
        flag = b;
        return true;
    };
    auto number2 = [&](uint2 code) { return ep.getuint2(u2, line, pos, code); };
    auto status = [](bool ok) { return ok ? ES_NORMAL : ES_ERROR; };

    switch (which) {
    // The running handler's settings.
    case P_CASE_SENSITIVE:
        return status(ep.setcasesensitive(line, pos));
    case P_CENTURY_CUTOFF:
        return status(ep.setcutoff(line, pos));
    case P_CONVERT_OCTALS:
        return status(ep.setconvertoctals(line, pos));
    case P_ITEM_DELIMITER:
        return status(ep.setitemdel(line, pos));
    case P_COLUMN_DELIMITER:
        return status(ep.setcolumndel(line, pos));
    case P_LINE_DELIMITER:
        return status(ep.setlinedel(line, pos));
    case P_WHOLE_MATCHES:
        return status(ep.setwholematches(line, pos));
    case P_USE_SYSTEM_DATE:
        if (!ep.setusesystemdate(line, pos))
            return ES_ERROR;
        if (ep.getusesystemdate())
            HXD_getlocaleformats();
        return ES_NORMAL;
    case P_NUMBER_FORMAT:
        ep.setnumberformat();
        return ES_NORMAL;

    // Flags.
    // No stack window is open to be redrawn with invisible controls or link underlines.
    case P_LOCK_COLORMAP:
        if (!boolean(HXlockcolormap))
            return ES_ERROR;
        if (HXscreen != nullptr)
            HXscreen->checklock();
        return ES_NORMAL;
    case P_LOCK_CURSOR:
        if (!boolean(HXlockcursor))
            return ES_ERROR;
        if (!HXlockcursor && ep.getobj() != nullptr && ep.getobj()->getstack() != nullptr)
            ep.getobj()->getstack()->resetcursor(true);
        return ES_NORMAL;
    case P_LOCK_ERROR_DIALOGS:
        HXerrordialogptr = ep.getobj();
        return status(boolean(HXlockerrors));
    case P_LOCK_MENUS:
        if (!boolean(HXlockmenus))
            return ES_ERROR;
        if (HXscreen != nullptr)
            HXscreen->updatemenubar(true);
        return ES_NORMAL;
    case P_PROPORTIONAL_THUMBS:
        if (HXlook == LF_AM)
            return ES_NORMAL;
        return status(boolean(HXproportionalthumbs));
    case P_RECORDING:
        // Only false changes anything: it stops a recording.
        if (!ep.getboolean(b, line, pos, EE_PROPERTY_NAB))
            return ES_ERROR;
        if (!b)
            HXPlayer::stoprecording();
        return ES_NORMAL;
    case P_USER_MODIFY:
        return status(ep.getboolean(b, line, pos, EE_PROPERTY_NAB));
    case P_LOCK_SCREEN:
        if (!ep.getboolean(b, line, pos, EE_PROPERTY_NAB))
            return ES_ERROR;
        // Without stack windows there is no pending effect to play when the count ends.
        if (b) {
            if (HXlockscreen < UINT16_MAX)
                HXlockscreen++;
        } else if (HXlockscreen > 0)
            HXlockscreen--;
        return ES_NORMAL;

    // 16-bit numbers.
    case P_IDLE_TICKS: {
        if (!number2(EE_PROPERTY_BADIDLERATE))
            return ES_ERROR;
        // Ticks of a 16-bit count in milliseconds reach past 16 bits: the rate saturates.
        uint4 rate = (uint4)u2 * 1000 / 60;
        HXidlerate = rate < 1 ? 1 : rate > UINT16_MAX ? UINT16_MAX : (uint2)rate;
        return ES_NORMAL;
    }
    case P_SCRIPT_TEXT_SIZE:
        if (!number2(EE_PROPERTY_NAN))
            return ES_ERROR;
        HXscriptsize = u2;
        return ES_NORMAL;
    case P_JPEG_QUALITY:
        if (!number2(EE_PROPERTY_NAN))
            return ES_ERROR;
        HXjpegquality = u2 > 100 ? 100 : u2;
        return ES_NORMAL;
    case P_POLY_SIDES: {
        if (!number2(EE_PROPERTY_BADPOLYSIDES))
            return ES_ERROR;
        // The screen's limit first, so that a screen of fewer points still gets a polygon.
        uint2 most = HXscreen != nullptr ? HXscreen->getmaxpoints() : UINT16_MAX;
        if (u2 > most)
            u2 = most;
        HXpolysides = u2 < 3 ? 3 : u2;
        return ES_NORMAL;
    }
    case P_START_ANGLE:
        if (!number2(EE_PROPERTY_BADSTARTANGLE))
            return ES_ERROR;
        HXstartangle = u2 % 360;
        return ES_NORMAL;
    case P_ARC_ANGLE:
        if (!number2(EE_PROPERTY_BADARCANGLE))
            return ES_ERROR;
        HXarcangle = u2 % 361;
        return ES_NORMAL;
    case P_LINE_SIZE:
    case P_PEN_WIDTH:
    case P_PEN_HEIGHT:
        if (!number2(EE_PROPERTY_BADLINESIZE))
            return ES_ERROR;
        HXlinesize = u2 == 1 ? 0 : u2;
        return ES_NORMAL;
    case P_RECORD_SAMPLE_SIZE:
        if (!number2(EE_PROPERTY_NAN))
            return ES_ERROR;
        HXrecordsamplesize = u2 <= 8 ? 8 : 16;
        return ES_NORMAL;
    case P_RECORD_CHANNELS:
        if (!number2(EE_PROPERTY_NAN))
            return ES_ERROR;
        HXrecordchannels = u2 <= 1 ? 1 : 2;
        return ES_NORMAL;

    // Other numbers.
    case P_RECURSION_LIMIT: {
        if (!ep.getuint4(u4, line, pos, EE_PROPERTY_NAN))
            return ES_ERROR;
        // Never below what this handler already uses, or the next message would fail; never
        // so high that a message would have no room left for its own code.
        uint4 used = stackused();
        HXrecursionlimit = HXDepth::clamprecursion(u4 > used ? u4 : used);
        return ES_NORMAL;
    }
    case P_SCREEN_GAMMA:
        if (!ep.getreal8(r8, line, pos, EE_PROPERTY_NAN))
            return ES_ERROR;
        HXgamma = r8;
        return ES_NORMAL;
    case P_RECORD_RATE:
        if (!ep.getreal8(r8, line, pos, EE_PROPERTY_NAN))
            return ES_ERROR;
        HXrecordrate = snaprecordrate(r8);
        return ES_NORMAL;
    case P_SOCKET_TIMEOUT_INTERVAL:
        if (!ep.getreal8(r8, line, pos, EE_PROPERTY_BADTIMEOUT))
            return ES_ERROR;
        HXsockettimeoutinterval = r8 < 1.0 ? 0.001 : r8 / 1000.0;
        return ES_NORMAL;
    case P_RANDOM_SEED:
        if (!ep.getint4(i4, line, pos, EE_PROPERTY_BADRANDOMSEED))
            return ES_ERROR;
        HXrandomseed = i4;
        HXU_srand();
        return ES_NORMAL;
    case P_UMASK:
        if (!ep.getuint4(u4, line, pos, EE_PROPERTY_BADUMASK))
            return ES_ERROR;
        HXS_umask((uint2)(u4 & 0xFFFF));
        return ES_NORMAL;
    case P_BEEP_LOUDNESS:
    case P_BEEP_PITCH:
    case P_BEEP_DURATION:
        if (!ep.getint4(i4, line, pos, EE_PROPERTY_BADBEEP))
            return ES_ERROR;
        if (HXscreen != nullptr)
            HXscreen->setbeep(which, i4);
        return ES_NORMAL;

    case P_PLAY_LOUDNESS:
    case P_PLAY_DESTINATION:
        // Set on the template audio clip, which stands for the system's output.
        if (HXtemplateaudio == nullptr) {
            HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, line, pos);
            return ES_ERROR;
        }
        return HXtemplateaudio->setprop(0, (Properties)which, ep, HXString(), HXString(), false);
    case P_SECURE_MODE:
    case P_BRUSH_COLOR:
    case P_PEN_COLOR:
        break;      // read as text below
    default: {
        Exec_stat stat;
        if (setplain(ep, stat))
            return stat;
        break;
    }
    }

    // The settings read as text.
    if (!ep.tos()) {
        HXeerror->add(EE_PROPERTY_NAN, line, pos);
        return ES_ERROR;
    }
    HXString value = valuetext(ep);
    switch (which) {
    case P_DIALOG_DATA:
        if (HXdialogdata == nullptr
            || !HXdialogdata->set(ep, HXString(), false, false, false)) {
            HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, line, pos, value);
            return ES_ERROR;
        }
        return ES_NORMAL;
    case P_RECORD_COMPRESSION:
    case P_RECORD_INPUT: {
        bool compression = which == P_RECORD_COMPRESSION;
        if (value.getlength() != 4) {
            HXeerror->add(compression ? EE_PROPERTY_BADRECORDCOMPRESSION
                                      : EE_PROPERTY_BADRECORDINPUT,
                          0, 0, value);
            return ES_ERROR;
        }
        memcpy(compression ? HXrecordcompression : HXrecordinput, value.getstring(), 4);
        return ES_NORMAL;
    }
    case P_HTTP_PROXY:
        setproxy(HXhttpproxy, HXhttpproxyport, value, true);
        return ES_NORMAL;
    case P_FTP_PROXY:
        setproxy(HXftpproxy, HXftpproxyport, value, false);
        return ES_NORMAL;

    case P_LOOK_AND_FEEL: {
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
    case P_SCREEN_MOUSE_LOC: {
        int2 x, y;
        if (!HXU_stoi2x2(value, x, y)) {
            HXeerror->add(EE_PROPERTY_BADMOUSELOC, 0, 0, value);
            return ES_ERROR;
        }
        if (HXscreen != nullptr)
            HXscreen->setmouse(x, y);
        return ES_NORMAL;
    }
    case P_WINDOW_BOUNDING_RECT: {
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
    case P_COLORMAP:
        if (HXscreen == nullptr || !HXscreen->setcolors(value)) {
            HXeerror->add(EE_PROPERTY_BADCOLORMAP, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    case P_BACKDROP: {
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
        // A number names a backdrop pattern, which comes with the pattern cache; the
        // screen is given the text either way.
        HXbackdrop = value.clone();
        if (HXscreen != nullptr)
            HXscreen->createbackdrop(HXbackdrop);
        return ES_NORMAL;
    }
    case P_SECURE_MODE:
        // Once on, secure mode stays on, whatever the value.
        HXnofiles = true;
        return ES_NORMAL;
    case P_SELECTION_MODE:
        HXselectintersect = equalword(value, HXintersectstring);
        return ES_NORMAL;
    case P_BRUSH_COLOR:
    case P_PEN_COLOR: {
        bool brush = which == P_BRUSH_COLOR;
        HXColor &colour = brush ? HXbrushcolor : HXpencolor;
        char *&colourname = brush ? HXbrushcolorname : HXpencolorname;
        HXColor c = colour;
        char *name = nullptr;
        if (HXscreen == nullptr || !HXscreen->parsecolor(value, &c, &name)) {
            HXeerror->add(EE_PROPERTY_BADCOLOR, line, pos, value);
            return ES_ERROR;
        }
        c.flags = HX_DO_RGB;
        HXscreen->alloccolor(c, false);
        // No image holds the paint colours and no paint pattern is in use, so the old
        // colour is given back to the screen.
        HXscreen->freecolor(colour);
        colour = c;
        delete[] colourname;
        colourname = name;
        return ES_NORMAL;
    }
    case P_PAINT_COMPRESSION:
        HXpaintcompression = wordcode(paintcompressions, value);
        return ES_NORMAL;
    case P_RECORD_FORMAT:
        HXrecordformat = wordcode(recordformats, value);
        return ES_NORMAL;
    case P_DASHES:
        if (!setdashes(value)) {
            HXeerror->add(EE_PROPERTY_BADDASHES, line, pos, value);
            return ES_ERROR;
        }
        return ES_NORMAL;

    case P_CURSOR:
    case P_DEFAULT_CURSOR: {
        bool script = which == P_CURSOR;
        if (!ep.getuint4(u4, line, pos, EE_PROPERTY_BADCURSOR))
            return ES_ERROR;
        if (u4 >= NBUILTIN_CURSORS) {
            // Higher ids name images of the stack, and no stack holds images yet.
            HXeerror->add(EE_PROPERTY_CURSORNOIMAGE, line, pos, value);
            return ES_ERROR;
        }
        if (script && u4 == BUSY_CURSOR) {
            u4 = 16 + HXbusycount;
            HXbusycount = (uint1)((HXbusycount + 1) % 8);
        }
        if (script) {
            HXcursor = builtincursor(u4);
            HXcursorid = u4;
        } else {
            HXdefaultcursor = builtincursor(u4);
            HXdefaultcursorid = u4;
        }
        if (cursorstack() != nullptr)
            cursorstack()->resetcursor(true);
        return ES_NORMAL;
    }
    case P_BRUSH:
    case P_ERASER:
    case P_SPRAY:
        if (!ep.getuint4(u4, line, pos, EE_PROPERTY_BADBRUSH))
            return ES_ERROR;
        // The shape is made from the image of that id (ids below 136 count from 100), and
        // no stack holds images yet.
        HXeerror->add(EE_PROPERTY_BRUSHNOIMAGE, line, pos, value);
        return ES_ERROR;
    case P_BRUSH_PATTERN:
    case P_PEN_PATTERN: {
        bool brush = which == P_BRUSH_PATTERN;
        if (!ep.getuint4(u4, line, pos,
                         brush ? EE_PROPERTY_BADBRUSHPATTERN : EE_PROPERTY_BADPENPATTERN))
            return ES_ERROR;
        // The pattern is made from the image of that id (ids below 300 count from 136),
        // and no stack holds images yet: the stored id stays.
        HXeerror->add(brush ? EE_PROPERTY_BRUSHPATNOIMAGE : EE_PROPERTY_PENPATNOIMAGE, line,
                      pos, value);
        return ES_ERROR;
    }

    case P_DEFAULT_STACK: {
        HXStack *sptr = HXdefaultstackptr == nullptr ? nullptr
                                                     : HXdefaultstackptr->findstackname(value);
        if (sptr == nullptr) {
            HXeerror->add(EE_PROPERTY_BADDEFAULTSTACK, line, pos, value);
            return ES_ERROR;
        }
        // The top-level default too, so that the choice outlasts the next wait.
        HXdefaultstackptr = sptr;
        HXtopstackptr = sptr;
        return ES_NORMAL;
    }
    case P_TRACE_STACK: {
        if (value.getlength() == 0) {
            HXtracestack = nullptr;
            return ES_NORMAL;
        }
        HXStack *sptr = HXdefaultstackptr == nullptr ? nullptr
                                                     : HXdefaultstackptr->findstackname(value);
        if (sptr == nullptr) {
            HXeerror->add(EE_PROPERTY_BADTRACESTACK, line, pos, value);
            return ES_ERROR;
        }
        HXtracestack = sptr;
        return ES_NORMAL;
    }
    case P_DEFAULT_MENUBAR: {
        HXObject *group = HXdefaultstackptr == nullptr
            ? nullptr : HXdefaultstackptr->getobjname(CT_GROUP, value);
        if (group == nullptr) {
            HXeerror->add(EE_PROPERTY_BADDEFAULTMENUBAR, line, pos, value);
            return ES_ERROR;
        }
        HXdefaultmenubar = group;
        if (HXscreen != nullptr)
            HXscreen->updatemenubar(false);
        return ES_NORMAL;
    }
    case P_DEFAULT_FOLDER: {
        // Secure mode keeps the current folder, as a path with a NUL byte names none.
        char *path = HXnofiles ? nullptr : HXS_resolvetext(value);
        if ((path == nullptr || !HXS_setcurdir(path)) && HXresult != nullptr)
            HXresult->sets(HXString("can't open directory"));
        delete[] path;
        return ES_NORMAL;
    }
    case P_TOOL:
        return status(HXU_choose_tool(ep, T_UNDEFINED, line, pos));
    case P_EDIT_BACKGROUND:
        if (HXdefaultstackptr == nullptr) {
            HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, line, pos, value);
            return ES_ERROR;
        }
        return HXdefaultstackptr->setprop(0, P_EDIT_BACKGROUND, ep, HXString(), HXString(),
                                          false);

    // Accepted and ignored.
    case P_BUFFER_MODE:
    case P_MULTI_EFFECT:
    case P_EDIT_SCRIPTS:
    case P_COLOR_WORLD:
    case P_ALLOW_KEY_IN_FIELD:
    case P_REMAP_COLOR:
    case P_ALLOW_FIELD_REDRAW:
    case P_STACK_FILES:
    case P_EDIT_MENUS:
    case P_FILL_BACK:
    case P_PEN_BACK:
    case P_TEXT_ALIGN:
    case P_TEXT_FONT:
    case P_TEXT_HEIGHT:
    case P_TEXT_SIZE:
    case P_TEXT_STYLE:
    case P_MENUBAR:
        return ES_NORMAL;

    case P_PRINT_CARD_BORDERS:
    case P_PRINT_COLORS:
    case P_PRINT_COMMAND:
    case P_PRINT_FONT_TABLE:
    case P_PRINT_GUTTERS:
    case P_PRINT_MARGINS:
    case P_PRINT_PAPER_SIZE:
    case P_PRINT_ROTATED:
    case P_PRINT_ROWS_FIRST:
    case P_PRINT_SCALE:
    case P_PRINT_TEXT_ALIGN:
    case P_PRINT_TEXT_FONT:
    case P_PRINT_TEXT_HEIGHT:
    case P_PRINT_TEXT_SIZE:
    case P_PRINT_TEXT_STYLE:
        if (HXprinter == nullptr)
            break;
        return HXprinter->setprop(which, value) ? ES_NORMAL : ES_ERROR;

    // What reads only, and the settings kept by objects that do not exist yet: the
    // What reads only.
    default:
        break;
    }
    HXeerror->add(EE_PROPERTY_CANTSETNOOBJECT, line, pos, value);
    return ES_ERROR;
}
