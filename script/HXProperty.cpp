// Property references: parsing, and reading the object path and the date and time forms.
//
// A reference's code says where its value lives. The always-global codes never read an
// object part; the codes of the second class are the engine's setting unless "of" follows;
// every other code reads an object through the chunk. The date and time forms (the long
// date, the internet date, the long seconds) keep the function word and read no object.
// Readers of a global leave its text or number in the exec point and change nothing.
//
// The global settings are rows of one table (script/HXPropertyGlobals.cpp); the coded
// settings' words are one list each, read both ways.
#include "script/HXProperty.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/HXDate.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXFolderList.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

// A kept C string, or empty while there is none.
void putstring(HXExecPoint &ep, const char *s)
{
    if (s == nullptr)
        ep.clear();
    else
        ep.copysvalue(s, (uint4)strlen(s));
}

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
        HXFL_getentries(&list, function == F_FILES, which == P_LONG);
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
