// Chunk expressions: their parts and the parser.
//
// A chunk names a text range of a container, an object, or both, from the outside in: a URL
// or stacks, a background, a card, groups and an object, then the text levels from line to
// character. The other files of the chunk code resolve the objects (HXChunkObjects), find
// the ranges (HXChunkRanges), read and write the text (HXChunkText), get and set properties
// (HXChunkProps) and delete, select, cut and copy (HXChunkEdit).
#include "script/HXChunk.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "script/HXScriptPoint.h"
#include "script/HXVarref.h"
#include "stacks/HXStack.h"

namespace {

// Functions whose value is a field, or a text range of one.
bool isfieldfunction(uint2 code)
{
    switch (code) {
    case F_CLICK_CHAR_CHUNK:
    case F_CLICK_CHUNK:
    case F_CLICK_FIELD:
    case F_CLICK_LINE:
    case F_CLICK_TEXT:
    case F_FOCUSED_OBJECT:
    case F_FOUND_CHUNK:
    case F_FOUND_FIELD:
    case F_FOUND_LINE:
    case F_FOUND_TEXT:
    case F_MOUSE_CHAR_CHUNK:
    case F_MOUSE_CHUNK:
    case F_MOUSE_CONTROL:
    case F_MOUSE_TEXT:
    case F_SELECTED_CHUNK:
    case F_SELECTED_FIELD:
    case F_SELECTED_IMAGE:
    case F_SELECTED_LINE:
    case F_SELECTED_TEXT:
        return true;
    default:
        return false;
    }
}
void freelist(HXCRef *&list)
{
    while (list != nullptr) {
        HXCRef *r = list;
        list = r->next;
        delete r;
    }
}

void freelevel(HXCRef *&level)
{
    delete level;
    level = nullptr;
}
} // namespace

HXChunk::HXChunk(bool destination)
    : url(nullptr), stacks(nullptr), background(nullptr), card(nullptr), groups(nullptr),
      object(nullptr), cline(nullptr), token(nullptr), item(nullptr), word(nullptr),
      character(nullptr), source(nullptr), destvar(nullptr), destobj(nullptr),
      sourcekind(destination ? CS_DESTINATION : CS_NONE), function(0), marked(0),
      quiet(QUIET_UNKNOWN), taken(0), owntext{}, next(nullptr)
{
}

HXChunk::~HXChunk()
{
    freelevel(url);
    freelist(stacks);
    freelevel(background);
    freelevel(card);
    freelist(groups);
    freelevel(object);
    freelevel(cline);
    freelevel(token);
    freelevel(item);
    freelevel(word);
    freelevel(character);
    for (HXCRef *&r : owntext)
        freelevel(r);
    delete source;
    delete destvar;
}
// Parsing.

Parse_stat HXChunk::parsesource(HXScriptPoint &sp, bool backthe, bool items)
{
    sp.backup();
    if (backthe)
        sp.backup();
    if (sp.parseexp(true, items, &source) != PS_NORMAL) {
        delete source;
        source = nullptr;
        HXperror->add(PE_CHUNK_BADDEST, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Parse_stat HXChunk::parseoperand(HXScriptPoint &sp, bool incomplete, bool backthe, bool items)
{
    if (!incomplete) {
        sp.backup();
        return PS_NORMAL;
    }
    if (hasobjectpart()) {
        HXperror->add(PE_CHUNK_NOCHUNK, sp);
        return PS_ERROR;
    }
    if (sourcekind != CS_NONE) {
        HXperror->add(PE_CHUNK_BADEXP, sp);
        return PS_ERROR;
    }
    return parsesource(sp, backthe, items);
}

Parse_stat HXChunk::parsevariable(HXScriptPoint &sp, Boolean the)
{
    if (hasobjectpart()) {
        HXperror->add(PE_CHUNK_BADDEST, sp);
        return PS_ERROR;
    }
    if (the) {
        HXperror->add(PE_CHUNK_NOTVARIABLE, sp);
        return PS_ERROR;
    }
    HXHandler *h = sp.gethandler();
    if (h == nullptr) {
        HXperror->add(PE_CHUNK_NOTVARIABLE, sp);
        return PS_ERROR;
    }
    HXString name = sp.gettoken();
    if (h->findvar(name, &destvar) != PS_NORMAL) {
        destvar = nullptr;
        HXExpression *constant = nullptr;
        bool isconstant = sp.lookupconstant(&constant) == PS_NORMAL;
        delete constant;
        if (HXexplicitvariables || isconstant
            || h->newvar(name, HXString(), &destvar) != PS_NORMAL || destvar == nullptr) {
            HXperror->add(PE_CHUNK_NOTVARIABLE, sp);
            return PS_ERROR;
        }
    }
    sourcekind = CS_VARIABLE;
    return destvar->parsearray(sp);
}

Parse_stat HXChunk::parselevel(HXScriptPoint &sp, Chunk_term k, Chunk_term &ordinal,
                               Chunk_term &lastkind, HXCRef *&lastlevel)
{
    if (lastkind != CT_UNDEFINED
        && (k > lastkind || (k == lastkind && k != CT_GROUP && k != CT_STACK))) {
        HXperror->add(PE_CHUNK_BADORDER, sp);
        return PS_ERROR;
    }
    // An alias names a file, not a container or an object.
    if (k == CT_ALIAS) {
        HXperror->add(PE_CHUNK_BADCHUNK, sp);
        return PS_ERROR;
    }

    HXCRef *level = new HXCRef;
    level->kind = (uint1)k;
    Symbol_type type;
    const LT *te;
    if (k == CT_CARD || k == CT_BACKGROUND) {
        // "card field 2", "bkgnd button 3": one level of the control's kind, restricted.
        if (sp.next(type) == PS_NORMAL) {
            if (type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_CHUNK
                && te->code >= CT_CONTROL && te->code <= CT_FIELD) {
                level->kind = (uint1)te->code;
                level->restriction = (uint1)k;
            } else
                sp.backup();
        }
    }
    if (ordinal != CT_UNDEFINED) {
        level->reftype = (uint1)ordinal;
        ordinal = CT_UNDEFINED;
    } else {
        level->reftype = CT_EXPRESSION;
        // "card id 3" reads the id word; the level is then given by id.
        if (sp.next(type) == PS_NORMAL) {
            if (type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL
                && te->type == TT_PROPERTY)
                level->reftype = CT_ID;
            else
                sp.backup();
        }
        // Object levels read one factor (field 1 + 1 is the field's text plus one), text
        // levels a whole expression (line x + 1 of v).
        if (sp.parseexp(level->kind <= CT_FIELD, false, &level->start) != PS_NORMAL) {
            delete level;
            HXperror->add(PE_CHUNK_BADEXPRESSION, sp);
            return PS_ERROR;
        }
    }

    HXCRef **slot = nullptr;
    switch (level->kind) {
    case CT_URL:
    case CT_URL_HEADER:
        slot = &url;
        break;
    case CT_STACK:
        // The text names the innermost stack first: each level goes in front.
        level->next = stacks;
        stacks = level;
        break;
    case CT_GROUP:
        level->next = groups;
        groups = level;
        break;
    case CT_BACKGROUND:
        slot = &background;
        break;
    case CT_CARD:
        slot = &card;
        break;
    case CT_LINE:
        slot = &cline;
        break;
    case CT_ITEM:
        slot = &item;
        break;
    case CT_WORD:
        slot = &word;
        break;
    case CT_TOKEN:
        slot = &token;
        break;
    case CT_CHARACTER:
        slot = &character;
        break;
    default:
        // Clips and controls.
        slot = &object;
        break;
    }
    if (slot != nullptr) {
        delete *slot;
        *slot = level;
    }
    lastkind = (Chunk_term)level->kind;
    lastlevel = level;
    return PS_NORMAL;
}

Parse_stat HXChunk::parsefunction(HXScriptPoint &sp, uint2 code, Boolean the, bool incomplete)
{
    function = (uint1)code;
    if (isfieldfunction(code)) {
        // With text levels before it the function's text is the container (word 2 of
        // clickline()); otherwise it names its field, or a range of it.
        if (sourcekind != CS_DESTINATION && hastext())
            return parsesource(sp, false, false);
        sourcekind = CS_FIELD_FUNCTION;
    } else if (code == F_ME) {
        sourcekind = CS_ME;
        destobj = sp.getobj();
    } else if (code == F_MENU_OBJECT)
        sourcekind = CS_MENU_OBJECT;
    else if (code == F_TARGET)
        sourcekind = CS_TARGET;
    else if (code >= F_TEMPLATE_BUTTON && code <= F_TEMPLATE_STACK)
        sourcekind = (uint1)(code - F_TEMPLATE_BUTTON + CS_TEMPLATE_BUTTON);
    else if (code == F_SELECTED_OBJECT)
        sourcekind = CS_SELECTED_OBJECT;
    else if (code == F_TOP_STACK)
        sourcekind = CS_TOP_STACK;
    else if (code == F_CLICK_STACK)
        sourcekind = CS_CLICK_STACK;
    else if (code == F_MOUSE_STACK)
        sourcekind = CS_MOUSE_STACK;
    else {
        // Any other function's value is the container.
        if (incomplete && sourcekind != CS_DESTINATION)
            return parsesource(sp, the, false);
        sp.backup();
        // Nothing to report here: the caller names what it could not read.
        return incomplete ? PS_ERROR : PS_NORMAL;
    }
    // Empty parentheses may follow: me(), target().
    if (sp.skip_token(SP_FACTOR, TT_LPAREN) == PS_NORMAL
        && sp.skip_token(SP_FACTOR, TT_RPAREN) != PS_NORMAL) {
        HXperror->add(PE_CHUNK_BADDEST, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Parse_stat HXChunk::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    Chunk_term lastkind = CT_UNDEFINED;
    Chunk_term ordinal = CT_UNDEFINED;
    HXCRef *lastlevel = nullptr;
    bool incomplete = true;
    Symbol_type type;
    const LT *te;

    while (true) {
        if (sp.next(type) != PS_NORMAL) {
            if (incomplete) {
                HXperror->add(PE_CHUNK_NOCHUNK, sp);
                return PS_ERROR;
            }
            return PS_NORMAL;
        }

        if (type != ST_ID)
            // A number, a literal, a parenthesis or an operator character.
            return parseoperand(sp, incomplete, false, true);

        if (sp.lookup(SP_FACTOR, te) != PS_NORMAL || te->type == TT_PROPERTY) {
            // A name: a variable, or the expression that holds the container.
            if (!incomplete) {
                sp.backup();
                return PS_NORMAL;
            }
            if (sourcekind != CS_DESTINATION) {
                sourcekind = CS_EXPRESSION;
                return parsesource(sp, the, false);
            }
            return parsevariable(sp, the);
        }

        switch (te->type) {
        case TT_THE:
            if (sourcekind != CS_DESTINATION && hastext())
                return parsesource(sp, false, false);
            the = true;
            continue;
        case TT_CHUNK: {
            Chunk_term k = (Chunk_term)te->code;
            switch (ct_class(k)) {
            case CT_ORDINAL_CLASS:
                ordinal = k;
                the = false;
                continue;
            case CT_TYPE_CLASS:
                if (parselevel(sp, k, ordinal, lastkind, lastlevel) != PS_NORMAL)
                    return PS_ERROR;
                if (lastkind <= CT_FIELD)
                    incomplete = false;
                the = false;
                continue;
            default:
                HXperror->add(PE_CHUNK_BADCHUNK, sp);
                return PS_ERROR;
            }
        }
        case TT_FUNCTION:
            return parsefunction(sp, te->code, the, incomplete);
        case TT_PREP:
            if (incomplete) {
                HXperror->add(PE_CHUNK_BADPREP, sp);
                return PS_ERROR;
            }
            sp.backup();
            return PS_NORMAL;
        case TT_OF:
            incomplete = true;
            continue;
        case TT_IN:
            if (incomplete)
                continue;
            sp.backup();
            return PS_NORMAL;
        case TT_TO:
            if (lastlevel == nullptr || lastlevel->kind < CT_LINE) {
                sp.backup();
                return PS_NORMAL;
            }
            if (lastlevel->reftype == CT_RANGE) {
                HXperror->add(PE_CHUNK_BADRANGE, sp);
                return PS_ERROR;
            }
            lastlevel->reftype = CT_RANGE;
            if (sp.parseexp(false, false, &lastlevel->end) != PS_NORMAL) {
                HXperror->add(PE_CHUNK_BADRANGEEND, sp);
                return PS_ERROR;
            }
            continue;
        case TT_CLASS:
            if (te->code == CT_MARKED) {
                marked = true;
                continue;
            }
            HXperror->add(PE_CHUNK_NOCHUNK, sp);
            return PS_ERROR;
        default:
            // Operators and other expression words.
            return parseoperand(sp, incomplete, the, false);
        }
    }
}
