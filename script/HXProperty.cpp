// Property references: parsing, and reading the global properties and the object path.
//
// A reference's code says where its value lives. The always-global codes never read an
// object part; the codes of the second class are the engine's setting unless "of" follows;
// every other code reads an object through the chunk. The date and time forms (the long
// date, the internet date, the long seconds) keep the function word and read no object.
// Readers of a global leave its text or number in the exec point and change nothing.
//
// The plain global settings (flags, 16-bit numbers, kept texts, colours) are rows of one
// table, read by getplain and set by setplain (script/HXPropertySet.cpp); getglobal and
// setglobal keep only the cases that do more, and the coded settings' words are one list
// each, read both ways.
#include "script/HXProperty.h"

#include "controls/HXAudioClip.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/HXDC.h"
#include "foundation/HXColors.h"
#include "foundation/HXDate.h"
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
#include "objects/HXCardlist.h"
#include "objects/HXObject.h"
#include "platform/host/HXS_files.h"
#include "platform/host/HXPrinterDC.h"
#include "platform/host/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXDebug.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXStack.h"

namespace {

bool isform(uint2 which)
{
    switch (which) {
    case P_SHORT:
    case P_ABBREVIATED:
    case P_LONG:
    case P_INTERNET:
    case P_ENGLISH:
    case P_SYSTEM:
        return true;
    default:
        return false;
    }
}

// The built-in functions that a form word may precede.
bool isdatefunction(uint2 code)
{
    switch (code) {
    case F_DATE:
    case F_DATE_FORMAT:
    case F_DIRECTORIES:
    case F_FILES:
    case F_MILLISECS:
    case F_MONTH_NAMES:
    case F_SECONDS:
    case F_TICKS:
    case F_TIME:
    case F_WEEK_DAY_NAMES:
        return true;
    default:
        return false;
    }
}

// The next token when it is a factor-table row of type tt (and code, unless 0); none
// otherwise, with sp where it was.
const LT *peekrow(HXScriptPoint &sp, Token_type tt, uint2 code)
{
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL)
        return nullptr;
    const LT *te;
    if (type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == tt
        && (code == 0 || te->code == code))
        return te;
    sp.backup();
    return nullptr;
}

void putbool(HXExecPoint &ep, Boolean b)
{
    ep.setsvalue(HXU_btos(b));
}

// A kept C string, or empty while there is none.
void putstring(HXExecPoint &ep, const char *s)
{
    if (s == nullptr)
        ep.clear();
    else
        ep.copysvalue(s, (uint4)strlen(s));
}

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
    return optr->getprop(0, which, ep, HXString(), effective);
}

// A proxy "host:port", or empty without a host; false when memory cannot hold it.
bool putproxy(HXExecPoint &ep, const char *host, uint2 port)
{
    if (host == nullptr) {
        ep.clear();
        return true;
    }
    size_t length = strlen(host) + 8;
    char *buffer = ep.getbuffer((uint4)length);
    if (buffer == nullptr)
        return false;
    snprintf(buffer, length, "%s:%u", host, (unsigned)port);
    ep.setstrlen();
    return true;
}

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

// The plain global settings: one row each, read as they are and set once the value
// converts (flags: "true" or "false", else error 451; numbers: a 16-bit number, else the
// row's error, raised to the row's least; texts: any text, kept as a copy, or none for an
// empty one where emptyisnone). The settings that do more are the cases of getglobal and
// setglobal; a row may still serve one way where its case serves the other.
struct Globalrow {
    Properties which;
    Boolean *flag;
    uint2 *number;
    char **text;
    uint2 error;
    uint2 least;
    bool emptyisnone;
};

// A flag, a 16-bit number with its error and least value, or a kept text.
constexpr Globalrow flagrow(Properties which, Boolean *flag)
{
    return {which, flag, nullptr, nullptr, 0, 0, false};
}
constexpr Globalrow numberrow(Properties which, uint2 *number, uint2 error, uint2 least)
{
    return {which, nullptr, number, nullptr, error, least, false};
}
constexpr Globalrow textrow(Properties which, char **text, bool emptyisnone)
{
    return {which, nullptr, nullptr, text, 0, 0, emptyisnone};
}

const Globalrow globalrows[] = {
    flagrow(P_ALLOW_INTERRUPTS, &HXallowinterrupts),
    flagrow(P_BUFFER_HIDDEN_IMAGES, &HXbufferimages),
    flagrow(P_EXPLICIT_VARIABLES, &HXexplicitvariables),
    flagrow(P_SYSTEM_FILE_SELECTOR, &HXsystemFS),
    flagrow(P_SYSTEM_COLOR_SELECTOR, &HXsystemCS),
    flagrow(P_SECURE_MODE, &HXnofiles),                 // setglobal: it only turns on
    flagrow(P_HIDE_CONSOLE_WINDOWS, &HXhideconsole),
    flagrow(P_SHOW_INVISIBLES, &HXshowinvisibles),
    flagrow(P_LOCK_COLORMAP, &HXlockcolormap),          // setglobal: the screen checks it
    flagrow(P_LOCK_CURSOR, &HXlockcursor),              // setglobal: the cursor resets
    flagrow(P_LOCK_ERROR_DIALOGS, &HXlockerrors),       // setglobal: the object is kept
    flagrow(P_LOCK_MENUS, &HXlockmenus),                // setglobal: the menu bar updates
    flagrow(P_LOCK_MESSAGES, &HXlockmessages),
    flagrow(P_LOCK_MOVES, &HXlockmoves),
    flagrow(P_LOCK_RECENT, &HXlockrecent),
    flagrow(P_TRACE_ABORT, &HXtraceabort),
    flagrow(P_TRACE_RETURN, &HXtracereturn),
    flagrow(P_PRIVATE_COLORS, &HXprivatecolors),
    flagrow(P_TWELVE_HOUR_TIME, &HXtwelvetime),
    flagrow(P_LONG_WINDOW_TITLES, &HXlongwindowtitles),
    flagrow(P_LOW_RESOLUTION_TIMERS, &HXlowrestimers),
    flagrow(P_SCREEN_SHARED_MEMORY, &HXshm),
    flagrow(P_SCREEN_VC_SHARED_MEMORY, &HXvcshm),
    flagrow(P_BLIND_TYPING, &HXblindtyping),
    flagrow(P_POWER_KEYS, &HXpowerkeys),
    flagrow(P_NAVIGATION_ARROWS, &HXnavigationarrows),
    flagrow(P_TEXT_ARROWS, &HXtextarrows),
    flagrow(P_SCREEN_NO_PIXMAPS, &HXnopixmaps),
    flagrow(P_POINTER_FOCUS, &HXpointerfocus),
    flagrow(P_EMACS_KEY_BINDINGS, &HXemacskeybindings),
    flagrow(P_RAISE_MENUS, &HXraisemenus),
    flagrow(P_ACTIVATE_PALETTES, &HXactivatepalettes),
    flagrow(P_HIDE_PALETTES, &HXhidepalettes),
    flagrow(P_RAISE_PALETTES, &HXraisepalettes),
    flagrow(P_PROPORTIONAL_THUMBS, &HXproportionalthumbs),  // setglobal: kept with the look
    flagrow(P_DONT_USE_NS, &HXdontusens),
    flagrow(P_DONT_USE_QT, &HXdontuseqt),
    flagrow(P_DONT_USE_QT_EFFECTS, &HXdontuseqteffects),
    flagrow(P_RELAYER_GROUPED_CONTROLS, &HXrelayergrouped),
    flagrow(P_SELECT_GROUPED_CONTROLS, &HXselectgrouped),
    flagrow(P_RECORDING, &HXrecording),                 // setglobal: only false changes it
    flagrow(P_CENTERED, &HXcentered),
    flagrow(P_MULTIPLE, &HXmultiple),
    flagrow(P_GRID, &HXgrid),
    flagrow(P_FILLED, &HXfilled),
    flagrow(P_ROUND_ENDS, &HXroundends),
    flagrow(P_UNDERLINE_LINKS, &HXunderlinelinks),

    numberrow(P_DRAG_SPEED, &HXdragspeed, EE_PROPERTY_BADDRAGSPEED, 0),
    numberrow(P_MOVE_SPEED, &HXmovespeed, EE_PROPERTY_BADMOVESPEED, 0),
    numberrow(P_IDLE_RATE, &HXidlerate, EE_PROPERTY_BADIDLERATE, 1),
    numberrow(P_BLINK_RATE, &HXblinkrate, EE_PROPERTY_BADBLINKRATE, 1),
    numberrow(P_REPEAT_RATE, &HXrepeatrate, EE_PROPERTY_BADREPEATRATE, 1),
    numberrow(P_REPEAT_DELAY, &HXrepeatdelay, EE_PROPERTY_BADREPEATDELAY, 0),
    numberrow(P_TYPING_RATE, &HXtyperate, EE_PROPERTY_BADTYPERATE, 0),
    numberrow(P_SYNC_RATE, &HXsyncrate, EE_PROPERTY_BADSYNCRATE, 1),
    numberrow(P_EFFECT_RATE, &HXeffectrate, EE_PROPERTY_BADEFFECTRATE, 0),
    numberrow(P_DOUBLE_CLICK_INTERVAL, &HXdoubletime, EE_PROPERTY_BADDOUBLETIME, 0),
    numberrow(P_DOUBLE_CLICK_DELTA, &HXdoubledelta, EE_PROPERTY_BADDOUBLEDELTA, 0),
    numberrow(P_TOOL_TIP_DELAY, &HXtooltipdelay, EE_PROPERTY_BADTOOLTIPDELAY, 0),
    numberrow(P_EXTEND_KEY, &HXextendkey, EE_PROPERTY_BADEXTENDKEY, 0),
    numberrow(P_TRACE_DELAY, &HXtracedelay, EE_PROPERTY_BADTRACEDELAY, 0),
    numberrow(P_USER_LEVEL, &HXuserlevel, EE_PROPERTY_BADUSERLEVEL, 0),
    numberrow(P_SOUND_CHANNEL, &HXsoundchannel, EE_PROPERTY_NAN, 0),
    numberrow(P_GRID_SIZE, &HXgridsize, EE_PROPERTY_BADGRIDSIZE, 0),
    numberrow(P_MULTI_SPACE, &HXmultispace, EE_PROPERTY_BADMULTISPACE, 0),
    numberrow(P_SLICES, &HXslices, EE_PROPERTY_BADSLICES, 2),
    numberrow(P_ROUND_RADIUS, &HXroundradius, EE_PROPERTY_BADROUNDRADIUS, 0),
    numberrow(P_POLY_SIDES, &HXpolysides, EE_PROPERTY_BADPOLYSIDES, 3),  // setglobal: the screen's most
    numberrow(P_START_ANGLE, &HXstartangle, EE_PROPERTY_BADSTARTANGLE, 0),  // setglobal: mod 360
    numberrow(P_ARC_ANGLE, &HXarcangle, EE_PROPERTY_BADARCANGLE, 0),  // setglobal: mod 361
    numberrow(P_JPEG_QUALITY, &HXjpegquality, EE_PROPERTY_NAN, 0),  // setglobal: at most 100

    textrow(P_FILE_TYPE, &HXfiletype, false),
    textrow(P_STACK_FILE_TYPE, &HXstackfiletype, false),
    textrow(P_SERIAL_CONTROL_STRING, &HXserialcontrolsettings, false),
    textrow(P_VIDEO_CLIP_PLAYER, &HXvcplayer, false),
    textrow(P_SHELL_COMMAND, &HXshellcmd, false),
    textrow(P_SCRIPT_TEXT_FONT, &HXscriptfont, false),
    textrow(P_HC_IMPORT_STAT, &HXhcstat, false),
    textrow(P_HTTP_HEADERS, &HXhttpheaders, true),
};

// The colours: read as their name or their numbers, set from either.
struct Colourrow {
    Properties which;
    HXColor *colour;
    char **name;
};

const Colourrow colourrows[] = {
    {P_SELECTION_HANDLE_COLOR, &HXselectioncolor, &HXselectioncolorname},
    {P_ACCENT_COLOR, &HXaccentcolor, &HXaccentcolorname},
    {P_HILITE_COLOR, &HXhilitecolor, &HXhilitecolorname},
    {P_BRUSH_COLOR, &HXbrushcolor, &HXbrushcolorname},     // setglobal: the screen parses it
    {P_PEN_COLOR, &HXpencolor, &HXpencolorname},           // setglobal: the screen parses it
    {P_LINK_COLOR, &HXlinkcolor, &HXlinkcolorname},
    {P_LINK_HILITE_COLOR, &HXlinkhilitecolor, &HXlinkhilitecolorname},
    {P_LINK_VISITED_COLOR, &HXlinkvisitedcolor, &HXlinkvisitedcolorname},
};

template <class Row, size_t N> const Row *findrow(const Row (&rows)[N], uint2 which)
{
    for (const Row &row : rows)
        if (row.which == which)
            return &row;
    return nullptr;
}

} // namespace

// Coded settings: each word with the code it is kept as; the last row is what any other
// word sets.
const HXProperty::Codeword HXProperty::recordformats[] = {
    {"aiff", 13}, {"wave", 14}, {"ulaw", 15}, {"movie", 16}, {nullptr, 0}};
const HXProperty::Codeword HXProperty::paintcompressions[] = {
    {"gif", 4}, {"jpeg", 5}, {"png", 7}, {"rle", 6}, {nullptr, 0}};

const char *HXProperty::codeword(const Codeword *words, uint4 code)
{
    const Codeword *w = words;
    for (; w[1].word != nullptr; w++)
        if (w->code == code)
            return w->word;
    return w->word;
}

uint1 HXProperty::wordcode(const Codeword *words, const HXString &word)
{
    const Codeword *w = words;
    for (; w[1].word != nullptr; w++)
        if (word == HXString(w->word))
            return w->code;
    return w->code;
}

uint4 HXProperty::shapeid(uint4 id)
{
    return id < 136 && id >= 100 ? id - 100 : id;
}

uint4 HXProperty::patternid(uint4 id)
{
    return id > 136 && id < 300 ? id - 136 : id;
}

bool HXProperty::getplain(uint2 which, HXExecPoint &ep)
{
    if (const Globalrow *row = findrow(globalrows, which)) {
        if (row->flag != nullptr)
            putbool(ep, *row->flag);
        else if (row->number != nullptr)
            ep.setnvalue(*row->number);
        else
            putstring(ep, *row->text);
        return true;
    }
    if (const Colourrow *row = findrow(colourrows, which)) {
        HXU_get_color(ep, *row->name, *row->colour);
        return true;
    }
    return false;
}

bool HXProperty::setplain(HXExecPoint &ep, Exec_stat &stat)
{
    stat = ES_ERROR;
    if (const Globalrow *row = findrow(globalrows, which)) {
        if (row->flag != nullptr) {
            Boolean b;
            if (ep.getboolean(b, line, pos, EE_PROPERTY_NAB)) {
                *row->flag = b;
                stat = ES_NORMAL;
            }
        } else if (row->number != nullptr) {
            uint2 n;
            if (ep.getuint2(n, line, pos, row->error)) {
                *row->number = n < row->least ? row->least : n;
                stat = ES_NORMAL;
            }
        } else if (!ep.tos())
            HXeerror->add(EE_PROPERTY_NAN, line, pos);
        else {
            const HXString &value = ep.getformat() == VF_ARRAY ? HXString() : ep.getsvalue();
            delete[] *row->text;
            *row->text = row->emptyisnone && value.getlength() == 0 ? nullptr : value.clone();
            stat = ES_NORMAL;
        }
        return true;
    }
    if (const Colourrow *row = findrow(colourrows, which)) {
        // Nothing is selected or drawn to show the new colour yet.
        if (HXU_change_color(*row->colour, *row->name, ep, line, pos))
            stat = ES_NORMAL;
        return true;
    }
    return false;
}

HXProperty::HXProperty()
    : counted(CT_UNDEFINED), restriction(CT_UNDEFINED), which(P_UNDEFINED), target(nullptr),
      function(0), parseobj(nullptr), var(nullptr), effective(false), key(nullptr)
{
}

HXProperty::~HXProperty()
{
    delete target;
    delete var;
    delete key;
}

bool HXProperty::isglobal(uint2 which)
{
    if ((which >= 8 && which <= 13) || (which >= 15 && which <= 20) || which == 22
        || (which >= 24 && which <= 30) || (which >= 32 && which <= 34)
        || (which >= 37 && which <= 111) || (which >= 118 && which <= 127)
        || (which >= 132 && which <= 138) || (which >= 143 && which <= 151))
        return true;
    switch (which) {
    case P_EDIT_SCRIPTS:
    case P_COLOR_WORLD:
    case P_JPEG_QUALITY:
    case P_BRUSH:
    case P_CENTERED:
    case P_ERASER:
    case P_GRID:
    case P_GRID_SIZE:
    case P_MULTIPLE:
    case P_MULTI_SPACE:
    case P_SLICES:
    case P_SPRAY:
    case P_USER_LEVEL:
    case P_USER_MODIFY:
    case P_TOOL_TIP_DELAY:
    case P_ALLOW_FIELD_REDRAW:
        return true;
    default:
        return false;
    }
}

bool HXProperty::isglobalunlessof(uint2 which)
{
    if ((which >= P_LINK_COLOR && which <= P_UNDERLINE_LINKS)
        || (which >= P_TEXT_ALIGN && which <= P_TEXT_STYLE))
        return true;
    switch (which) {
    case P_NUMBER_FORMAT:
    case P_EDIT_BACKGROUND:
    case P_STACK_FILES:
    case P_LOCK_SCREEN:
    case P_PLAY_LOUDNESS:
    case P_PLAY_DESTINATION:
    case P_TOOL:
    case P_EDIT_MENUS:
    case P_PEN_WIDTH:
    case P_PEN_HEIGHT:
    case P_ACCENT_COLOR:
    case P_PAINT_COMPRESSION:
    case P_HILITE_COLOR:
    case P_BRUSH_COLOR:
    case P_BRUSH_PATTERN:
    case P_FILL_BACK:
    case P_FILLED:
    case P_LINE_SIZE:
    case P_PEN_COLOR:
    case P_PEN_PATTERN:
    case P_PEN_BACK:
    case P_POLY_SIDES:
    case P_ROUND_ENDS:
    case P_RECENT_CARDS:
    case P_RECENT_NAMES:
    case P_MENUBAR:
    case P_START_ANGLE:
    case P_ARC_ANGLE:
    case P_ROUND_RADIUS:
    case P_DASHES:
        return true;
    default:
        return false;
    }
}

// Parsing.

Parse_stat HXProperty::parsekey(HXScriptPoint &sp)
{
    return sp.parsekey(key, PE_PROPERTY_BADKEY, PE_PROPERTY_BADKEY);
}

Parse_stat HXProperty::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    parseobj = sp.getobj();
    if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_EFFECTIVE) == PS_NORMAL)
        effective = true;

    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_PROPERTY_NOPROP, sp);
        return PS_ERROR;
    }
    HXString word = sp.gettoken();
    const LT *te;
    if (type == ST_LIT || sp.lookup(SP_FACTOR, te) != PS_NORMAL) {
        // A custom property, named by a variable's value or by the word itself.
        HXHandler *h = sp.gethandler();
        if (type == ST_ID && h != nullptr && h->findvar(word, &var) == PS_NORMAL) {
            var->initpoint(sp);
            if (var->parsearray(sp) != PS_NORMAL)
                return PS_ERROR;
            which = P_CUSTOM_VAR;
        } else {
            var = nullptr;
            which = P_CUSTOM;
            customname = word;
            if (parsekey(sp) != PS_NORMAL)
                return PS_ERROR;
        }
        // Without "the" and "of" the word is no property: the caller reads it otherwise.
        if (!the || sp.skip_token(SP_FACTOR, TT_OF) != PS_NORMAL)
            return PS_ERROR;
        return parsetarget(sp, the, word, true);
    }

    if (te->type == TT_PROPERTY)
        which = te->code;
    else if (te->type == TT_CLASS && te->code == CT_MARKED)
        which = P_MARK;
    else {
        HXperror->add(PE_PROPERTY_NOTPROP, sp);
        return PS_ERROR;
    }

    if (isform(which)) {
        if (which == P_SYSTEM)
            which += P_SYSTEM_FORM;
        else if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_SYSTEM) == PS_NORMAL)
            which += P_SYSTEM_FORM;
        else if (which == P_ENGLISH)
            which += P_ENGLISH_FORM;
        else if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_ENGLISH) == PS_NORMAL)
            which += P_ENGLISH_FORM;
        else if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_INTERNET) == PS_NORMAL)
            which = P_INTERNET;

        if (sp.next(type) != PS_NORMAL) {
            HXperror->add(PE_PROPERTY_NOFORMWORD, sp);
            return PS_ERROR;
        }
        if (type != ST_ID || sp.lookup(SP_FACTOR, te) != PS_NORMAL) {
            HXperror->add(PE_PROPERTY_BADFORMWORD, sp);
            return PS_ERROR;
        }
        if (te->type == TT_PROPERTY) {
            if (te->code != P_NAME && te->code != P_ID && te->code != P_OWNER) {
                HXperror->add(PE_PROPERTY_BADFORM, sp);
                return PS_ERROR;
            }
            // "the long name": the form's code is added; with the other forms the code
            // stays the form's.
            if (which >= P_SHORT && which <= P_LONG)
                which = (uint2)(te->code + which);
            word = sp.gettoken();
        } else if (te->type == TT_FUNCTION) {
            if (!isdatefunction(te->code)) {
                HXperror->add(PE_PROPERTY_BADDATEFUNCTION, sp);
                return PS_ERROR;
            }
            if (which == P_INTERNET && te->code != F_DATE) {
                HXperror->add(PE_FUNCTION_BADEXPRESSION, sp);
                return PS_ERROR;
            }
            function = (uint1)te->code;
            return PS_NORMAL;
        } else {
            HXperror->add(PE_PROPERTY_BADFORMWORD, sp);
            return PS_ERROR;
        }
    }

    if (isglobal(which))
        return PS_NORMAL;
    if (which == P_TOOL && sp.skip_token(SP_FACTOR, TT_LPAREN) == PS_NORMAL) {
        if (sp.skip_token(SP_FACTOR, TT_RPAREN) != PS_NORMAL) {
            HXperror->add(PE_FUNCTION_NORPAREN, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    if (isglobalunlessof(which)) {
        // Only "of" turns the setting into the object's property.
        if (peekrow(sp, TT_OF, PT_OF) == nullptr)
            return PS_NORMAL;
        sp.backup();
    }
    return parsetarget(sp, the, word, false);
}

Parse_stat HXProperty::parsetarget(HXScriptPoint &sp, Boolean the, const HXString &word,
                                   bool ofread)
{
    if ((which == P_CUSTOM_KEYS || which == P_CUSTOM_PROPERTIES) && parsekey(sp) != PS_NORMAL)
        return PS_ERROR;

    bool paren = false;
    if (!ofread) {
        if (sp.skip_token(SP_FACTOR, TT_LPAREN) == PS_NORMAL)
            paren = true;
        else if (sp.skip_token(SP_FACTOR, TT_OF) == PS_NORMAL)
            ;
        else if (!the) {
            // A property word alone, without "the" or "of", is a variable after all; an
            // undeclared one starts out holding its own name.
            HXHandler *h = sp.gethandler();
            delete var;
            var = nullptr;
            if (h == nullptr
                || (h->findvar(word, &var) != PS_NORMAL
                    && h->newvar(word, word, &var) != PS_NORMAL)
                || var == nullptr) {
                HXperror->add(PE_PROPERTY_BADVARIABLE, sp);
                return PS_ERROR;
            }
            var->initpoint(sp);
            return PS_NORMAL;
        }
    }

    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_PROPERTY_NOOBJECT, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (which == P_NUMBER && type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL
        && (te->type == TT_CLASS || te->type == TT_CHUNK)) {
        if (te->type == TT_CLASS)
            counted = (uint1)te->code;
        else if (te->code == CT_CARD || te->code == CT_BACKGROUND) {
            // "the number of card buttons": the kind after the restriction is counted.
            uint1 r = (uint1)te->code;
            if (sp.next(type) != PS_NORMAL) {
                HXperror->add(PE_PROPERTY_NOOBJECT, sp);
                return PS_ERROR;
            }
            if (type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL
                && te->type == TT_CLASS && te->code > CT_GROUP) {
                counted = (uint1)te->code;
                restriction = r;
            } else {
                sp.backup();
                sp.backup();
            }
        } else
            sp.backup();
    } else
        sp.backup();

    Boolean chunkthe = false;
    if (counted != CT_UNDEFINED) {
        if (counted == CT_MARKED)
            sp.skip_optional(SP_FACTOR, TT_CLASS, CT_CARD);
        bool text = counted >= CT_LINE;
        Parse_stat stat = sp.next(type);
        if (stat == PS_ERROR)
            return PS_ERROR;
        bool prep = false;
        if (stat == PS_NORMAL) {
            prep = type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL
                && (te->type == TT_OF || te->type == TT_IN);
            if (!prep)
                sp.backup();
        }
        if (!prep) {
            // Nothing to count in: the default stack's objects, but text needs a container.
            if (text) {
                HXperror->add(stat == PS_NORMAL ? PE_PROPERTY_BADCOUNTPREP
                                                : PE_PROPERTY_TEXTCOUNT, sp);
                return PS_ERROR;
            }
            target = new HXChunk(false);
            if (paren)
                sp.skip_optional(SP_FACTOR, TT_RPAREN);
            return PS_NORMAL;
        }
        if (sp.skip_token(SP_FACTOR, TT_THE) == PS_NORMAL)
            chunkthe = true;
    }

    target = new HXChunk(false);
    if (target->parse(sp, chunkthe) != PS_NORMAL) {
        HXperror->add(PE_PROPERTY_BADCHUNK, sp);
        return PS_ERROR;
    }
    if (paren)
        sp.skip_optional(SP_FACTOR, TT_RPAREN);
    return PS_NORMAL;
}

// Reading.

Exec_stat HXProperty::eval(HXExecPoint &ep)
{
    if (var != nullptr && which != P_CUSTOM_VAR)
        return var->eval(ep);
    if (function != 0)
        return evaldatetime(ep);
    if (target == nullptr && (isglobal(which) || isglobalunlessof(which)))
        return getglobal(ep);
    return evalobject(ep);
}

Exec_stat HXProperty::evaldatetime(HXExecPoint &ep)
{
    real8 scale = 1.0;
    switch (function) {
    case F_DATE:
        // A clock the system cannot break down has no date: the value is empty.
        if (!HXD_date((Properties)which, ep))
            ep.clear();
        return ES_NORMAL;
    case F_TIME:
        if (!HXD_time((Properties)which, ep))
            ep.clear();
        return ES_NORMAL;
    case F_DATE_FORMAT:
        HXD_dateformat((Properties)which, ep);
        return ES_NORMAL;
    case F_MONTH_NAMES:
        HXD_monthnames((Properties)which, ep);
        return ES_NORMAL;
    case F_WEEK_DAY_NAMES:
        HXD_weekdaynames((Properties)which, ep);
        return ES_NORMAL;
    case F_MILLISECS:
        scale = 1000.0;
        break;
    case F_TICKS:
        scale = 60.0;
        break;
    case F_SECONDS:
        break;
    case F_FILES:
    case F_DIRECTORIES: {
        if (HXnofiles) {
            HXeerror->add(EE_PROPERTY_NOFILES, line, pos);
            return ES_ERROR;
        }
        char *list = nullptr;
        HXS_getentries(&list, function == F_FILES, which == P_LONG);
        putstring(ep, list);
        delete[] list;
        return ES_NORMAL;
    }
    default:
        fprintf(stderr, "HXProperty: ERROR bad function in eval\n");
        return ES_ERROR;
    }
    real8 t = HXS_time() * scale;
    ep.setnvalue(which == P_LONG ? t : floor(t));
    return ES_NORMAL;
}

bool HXProperty::evalkey(HXExecPoint &keyep, HXString &keytext)
{
    if (key == nullptr)
        return true;
    if (key->eval(keyep) != ES_NORMAL || !keyep.tos()) {
        HXeerror->add(EE_PROPERTY_BADKEY, line, pos);
        return false;
    }
    if (keyep.getformat() != VF_ARRAY)
        keytext = keyep.getsvalue();
    return true;
}

Exec_stat HXProperty::evalobject(HXExecPoint &ep)
{
    if (target == nullptr) {
        HXeerror->add(EE_PROPERTY_CANTGET, line, pos);
        return ES_ERROR;
    }
    if (counted != CT_UNDEFINED) {
        if (!target->count((Chunk_term)counted, (Chunk_term)restriction, ep)) {
            HXeerror->add(EE_PROPERTY_BADCOUNT, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    // The key is read first, into a value of its own; ep then carries the custom name.
    HXExecPoint keyep(ep);
    HXString keytext;
    if (which >= P_CUSTOM && which <= P_CUSTOM_PROPERTIES) {
        if (!evalkey(keyep, keytext))
            return ES_ERROR;
        if (which == P_CUSTOM)
            ep.setsvalue(customname);
        else if (which == P_CUSTOM_VAR) {
            if (var->eval(ep) != ES_NORMAL) {
                HXeerror->add(EE_PROPERTY_CANTGET, line, pos);
                return ES_ERROR;
            }
        } else
            ep.clear();
    }
    if (!target->getprop((Properties)which, ep, keytext, effective)) {
        HXeerror->add(EE_PROPERTY_CANTGET, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXProperty::getglobal(HXExecPoint &ep)
{
    if (getplain(which, ep))
        return ES_NORMAL;
    switch (which) {
    // The running handler's settings.
    case P_CASE_SENSITIVE:
        putbool(ep, ep.getcasesensitive());
        break;
    case P_CENTURY_CUTOFF:
        ep.setnvalue(ep.getcutoff());
        break;
    case P_CONVERT_OCTALS:
        putbool(ep, ep.getconvertoctals());
        break;
    case P_ITEM_DELIMITER:
        putchar1(ep, ep.getitemdel());
        break;
    case P_COLUMN_DELIMITER:
        putchar1(ep, ep.getcolumndel());
        break;
    case P_LINE_DELIMITER:
        putchar1(ep, ep.getlinedel());
        break;
    case P_NUMBER_FORMAT:
        if (!HXU_getnumberformat(ep, ep.getnffw(), ep.getnftrailing(), ep.getnfforce()))
            return ES_ERROR;
        break;
    case P_WHOLE_MATCHES:
        putbool(ep, ep.getwholematches());
        break;
    case P_USE_SYSTEM_DATE:
        putbool(ep, ep.getusesystemdate());
        break;

    // Flags.
    case P_LOCK_SCREEN:
        putbool(ep, HXlockscreen > 0);
        break;

    // Numbers.
    case P_IDLE_TICKS:
        ep.setnvalue((uint4)HXidlerate * 60 / 1000);
        break;
    case P_RECURSION_LIMIT:
        ep.setnvalue(HXrecursionlimit);
        break;
    case P_RANDOM_SEED:
        ep.setnvalue(HXrandomseed);
        break;
    case P_LINE_SIZE:
    case P_PEN_WIDTH:
    case P_PEN_HEIGHT:
        ep.setnvalue(HXlinesize == 0 ? (uint2)1 : HXlinesize);
        break;
    case P_SCRIPT_TEXT_SIZE:
        if (HXscriptsize == 0)
            ep.clear();
        else
            ep.setnvalue(HXscriptsize);
        break;
    case P_SOCKET_TIMEOUT_INTERVAL:
        ep.setnvalue(HXsockettimeoutinterval * 1000.0);
        break;
    case P_SCREEN_GAMMA:
        ep.setnvalue(HXgamma);
        break;
    case P_RECORD_RATE:
        ep.setnvalue(HXrecordrate);
        break;
    case P_RECORD_CHANNELS:
        ep.setnvalue(HXrecordchannels);
        break;
    case P_RECORD_SAMPLE_SIZE:
        ep.setnvalue(HXrecordsamplesize);
        break;
    case P_UMASK:
        ep.setnvalue(HXS_getumask());
        break;

    // Texts.
    case P_RECORD_COMPRESSION:
        putstring(ep, HXrecordcompression);
        break;
    case P_RECORD_INPUT:
        putstring(ep, HXrecordinput);
        break;
    case P_DIALOG_DATA:
        if (HXdialogdata == nullptr)
            ep.clear();
        else
            HXdialogdata->eval(ep, false);
        break;
    case P_HTTP_PROXY:
        if (!putproxy(ep, HXhttpproxy, HXhttpproxyport))
            return ES_ERROR;
        break;
    case P_FTP_PROXY:
        if (!putproxy(ep, HXftpproxy, HXftpproxyport))
            return ES_ERROR;
        break;
    case P_ADDRESS:
        putstring(ep, HXS_getaddress());
        break;
    case P_DEFAULT_FOLDER: {
        char *dir = HXS_getcurdir();
        putstring(ep, dir);
        delete[] dir;
        break;
    }
    case P_BACKDROP:
        putstring(ep, HXbackdrop == nullptr ? "none" : HXbackdrop);
        break;

    // Coded values.
    case P_LOOK_AND_FEEL:
        putstring(ep, lookname(HXlook));
        break;
    case P_BUFFER_MODE:
        putstring(ep, buffermode(HXscreen == nullptr ? 1 : HXscreen->getdepth()));
        break;
    case P_COLOR_WORLD:
        putbool(ep, HXscreen != nullptr && HXscreen->getdepth() > 1);
        break;
    case P_RECORD_FORMAT:
        putstring(ep, codeword(recordformats, HXrecordformat));
        break;
    case P_PAINT_COMPRESSION:
        putstring(ep, codeword(paintcompressions, HXpaintcompression));
        break;
    case P_SELECTION_MODE:
        putstring(ep, HXselectintersect ? HXintersectstring : HXsurroundstring);
        break;
    case P_TOOL: {
        const char *name = HXcurtool < HX_NTOOLS ? HXtoolnames[HXcurtool] : HXtoolnames[0];
        ep.copysvalue(name, (uint4)strlen(name));
        ep.concat(HXString("tool"), EC_SPACE, false);
        break;
    }
    case P_BRUSH:
    case P_ERASER:
    case P_SPRAY: {
        uint4 id = which == P_BRUSH ? HXbrush : which == P_ERASER ? HXeraser : HXspray;
        ep.setnvalue(shapeid(id));
        break;
    }
    case P_BRUSH_PATTERN:
    case P_PEN_PATTERN: {
        uint4 id = which == P_BRUSH_PATTERN ? HXbrushpatternid : HXpenpatternid;
        ep.setnvalue(patternid(id));
        break;
    }
    case P_CURSOR:
        if (HXcursor == nullptr)
            ep.clear();
        else
            ep.setnvalue(HXcursorid);
        break;
    case P_DEFAULT_CURSOR:
        if (HXdefaultcursor == nullptr)
            ep.clear();
        else
            ep.setnvalue(HXdefaultcursorid);
        break;
    case P_DASHES:
        ep.clear();
        for (uint2 i = 0; i < HXndashes; i++) {
            char number[8];
            snprintf(number, sizeof number, "%d", (int)HXdashes[i]);
            ep.concat(HXString(number), EC_COMMA, i == 0);
        }
        break;

    // The screen.
    case P_SCREEN_MOUSE_LOC: {
        int2 x = 0, y = 0;
        if (HXscreen != nullptr)
            HXscreen->querymouse(x, y);
        char text[16];
        snprintf(text, sizeof text, "%d,%d", (int)x, (int)y);
        ep.copysvalue(text, (uint4)strlen(text));
        break;
    }
    case P_COLORMAP:
        if (HXscreen == nullptr || !HXscreen->getcolors(ep))
            ep.clear();
        break;
    case P_BEEP_LOUDNESS:
    case P_BEEP_PITCH:
    case P_BEEP_DURATION:
        ep.clear();
        if (HXscreen != nullptr)
            HXscreen->getbeep(which, ep);
        break;
    case P_WINDOW_BOUNDING_RECT: {
        char text[48];
        snprintf(text, sizeof text, "%d,%d,%d,%d", (int)HXwbr.x, (int)HXwbr.y,
                 (int)HXwbr.x + (int)HXwbr.width, (int)HXwbr.y + (int)HXwbr.height);
        ep.copysvalue(text, (uint4)strlen(text));
        break;
    }

    // Colours.

    // Other parts of the engine.
    case P_DEFAULT_STACK:
        return putobjectprop(ep, HXdefaultstackptr, P_NAME, effective);
    case P_TRACE_STACK:
        return putobjectprop(ep, HXtracestack, P_NAME, effective);
    case P_DEFAULT_MENUBAR:
        return putobjectprop(ep, HXdefaultmenubar, P_LONG_NAME, false);
    case P_MENUBAR:
        return putobjectprop(ep, HXmenubar, P_LONG_NAME, false);
    case P_EDIT_BACKGROUND:
        if (HXdefaultstackptr == nullptr) {
            ep.clear();
            return ES_NORMAL;
        }
        return HXdefaultstackptr->getprop(0, P_EDIT_BACKGROUND, ep, HXString(), false);
    case P_RECENT_CARDS:
    case P_RECENT_NAMES:
        // Every card of the list, of whatever stack.
        if (HXrecent == nullptr)
            ep.clear();
        else if (which == P_RECENT_CARDS)
            HXrecent->getlongids(nullptr, ep);
        else
            HXrecent->getnames(nullptr, ep);
        break;
    case P_STACKS_IN_USE:
        // The short names, the one put in use last first.
        ep.clear();
        for (uint2 i = HXStack::getnuse(); i > 0; i--) {
            HXStack *sptr = HXStack::getuse((uint2)(i - 1));
            HXExecPoint name(ep);
            if (sptr != nullptr
                && sptr->getprop(0, P_SHORT_NAME, name, HXString(), false) == ES_NORMAL)
                ep.concat(name.getsvalue(), EC_RETURN, i == HXStack::getnuse());
        }
        break;
    case P_PLAY_LOUDNESS:
    case P_PLAY_DESTINATION:
        if (HXtemplateaudio == nullptr) {
            ep.clear();
            break;
        }
        return HXtemplateaudio->getprop(0, (Properties)which, ep, HXString(), false);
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
        if (HXprinter == nullptr || HXprinter->getprop(which, ep) != ES_NORMAL)
            ep.clear();
        break;

    // Fixed readings.
    case P_MULTI_EFFECT:
    case P_ALLOW_FIELD_REDRAW:
        putbool(ep, false);
        break;
    case P_EDIT_SCRIPTS:
    case P_ALLOW_KEY_IN_FIELD:
    case P_REMAP_COLOR:
    case P_USER_MODIFY:
    case P_EDIT_MENUS:
        putbool(ep, true);
        break;
    case P_STACK_FILES:
    case P_FILL_BACK:
    case P_PEN_BACK:
    case P_TEXT_ALIGN:
    case P_TEXT_FONT:
    case P_TEXT_HEIGHT:
    case P_TEXT_SIZE:
    case P_TEXT_STYLE:
        ep.clear();
        break;

    default:
        HXeerror->add(EE_PROPERTY_CANTGET, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}
