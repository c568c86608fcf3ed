// Chunk expressions: the parser, the objects they name, the text ranges of a container and
// the operations on them.
//
// Offsets are int4 throughout: a range's ends never leave [0, length of the text], and
// level numbers from scripts are clamped before they take part in any sum. Skipping past
// the end of a text never loops per missing element: the missing delimiters are counted.
// A field's text is the one text of the whole engine that chunks copy out of its owner;
// the copy is kept while no paragraph changes (HXParagraph::changes).
#include "script/HXChunk.h"

#include <cassert>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "fields/HXParagraph.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXObject.h"
#include "objects/HXSellist.h"
#include "script/HXChunkCache.h"
#include "script/HXDebug.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {

// A number clamped into int4.
int4 clamp4(int64_t n)
{
    if (n < INT32_MIN)
        return INT32_MIN;
    if (n > INT32_MAX)
        return INT32_MAX;
    return (int4)n;
}

bool isblank(char c)
{
    return isspace((unsigned char)c) != 0;
}

// Gives ep its text: an undefined value is empty, a number is formatted; an array has no
// text. With the text the value is plain text, so that changing it cannot leave a stale
// number behind.
bool textual(HXExecPoint &ep)
{
    switch (ep.getformat()) {
    case VF_ARRAY:
        return false;
    case VF_UNDEFINED:
        ep.clear();
        return true;
    case VF_STRING:
        return true;
    default:
        if (!ep.tos())
            return false;
        ep.setsvalue(ep.getsvalue());
        return true;
    }
}

// Lines or items: 1 plus the delimiters that are not the range's last character.
int4 countdelimited(const char *p, const char *q, char d)
{
    int4 n = 1;
    for (const char *s = p; s + 1 < q; s++)
        if (*s == d)
            n++;
    return n;
}

int4 countlines(const char *p, const char *q, HXExecPoint &ep)
{
    return countdelimited(p, q, ep.getlinedel());
}

int4 countitems(const char *p, const char *q, HXExecPoint &ep)
{
    return countdelimited(p, q, ep.getitemdel());
}

// A word starts at each non-blank; a quoted word runs to the next quote or line delimiter,
// any other to the next blank; the character ending a word is stepped over.
int4 countwords(const char *p, const char *q, HXExecPoint &ep)
{
    char linedel = ep.getlinedel();
    int4 n = 0;
    while (p < q) {
        if (isblank(*p)) {
            p++;
            continue;
        }
        n++;
        if (*p == '"') {
            p++;
            while (p < q && *p != '"' && *p != linedel)
                p++;
        } else
            while (p < q && !isblank(*p))
                p++;
        if (p < q)
            p++;
    }
    return n;
}

int4 counttokens(const char *p, const char *q, HXExecPoint &)
{
    HXScriptPoint sp(HXString(p, (uint4)(q - p)));
    HXerrorlock++;
    int4 n = 0;
    while (sp.nexttoken() == PS_NORMAL && n < INT32_MAX)
        n++;
    HXerrorlock--;
    return n;
}

int4 countchars(const char *p, const char *q, HXExecPoint &)
{
    return (int4)(q - p);
}

// Evaluates a level expression into a copy of ep as a whole number.
bool evalindex(HXExpression *e, HXExecPoint &ep, int4 &v)
{
    if (e == nullptr)
        return false;
    HXExecPoint c(ep);
    if (e->eval(c) != ES_NORMAL || c.getformat() == VF_ARRAY || !c.ton())
        return false;
    v = c.getint4();
    return true;
}

// The first delimiter d in [pos, e) of text, or e.
int4 finddelimiter(const char *text, int4 pos, int4 e, char d)
{
    while (pos < e && text[pos] != d)
        pos++;
    return pos;
}

// One word from pos: a quoted word ends just after its closing quote or at a line feed,
// any other at the next blank.
int4 stepword(const char *text, int4 pos, int4 e)
{
    if (pos < e && text[pos] == '"') {
        pos++;
        while (pos < e && text[pos] != '"' && text[pos] != '\n')
            pos++;
        if (pos < e && text[pos] == '"')
            pos++;
        return pos;
    }
    while (pos < e && !isblank(text[pos]))
        pos++;
    return pos;
}

int4 skipblanks(const char *text, int4 pos, int4 e)
{
    while (pos < e && isblank(text[pos]))
        pos++;
    return pos;
}

// Skips words i .. first - 1 from position, the start of word i (blanks skipped).
int4 skipwords(const char *text, int4 position, int4 e, int4 i, int4 first)
{
    for (; i < first && position < e; i++)
        position = skipblanks(text, stepword(text, position, e), e);
    return position;
}

// Skips elements of [s, e) until first are skipped, from position, the start of element
// skipped. Returns the delimiters missing: each skip that ends at the range's end lacks
// one, except a last one that follows a delimiter (text ending in one already has the
// empty element after it).
uint4 skipdelimited(const char *text, int4 s, int4 e, int4 first, char delimiter,
                    int4 &position, int4 &skipped)
{
    uint4 missing = 0;
    while (skipped < first && position < e) {
        position = finddelimiter(text, position, e, delimiter);
        if (position < e)
            position++;
        skipped++;
        if (position == e
            && (skipped < first || !(position > s && text[position - 1] == delimiter)))
            missing++;
    }
    if (skipped < first) {
        missing += (uint4)(first - skipped);
        if (position > s && text[position - 1] == delimiter)
            missing--;
    }
    return missing;
}

// Takes the position of a cached slot when it helps: element first is reached from it
// forwards, or backwards over the delimiters before it when that is nearer than the range's
// start.
void resumedelimited(const HXChunkCache::Slot *slot, const char *text, int4 s, int4 first,
                     char delimiter, int4 &position, int4 &skipped)
{
    if (slot == nullptr)
        return;
    if (slot->index <= first) {
        position = slot->offset;
        skipped = slot->index;
        return;
    }
    if (slot->index - first >= first)
        return;
    // Element k starts just after the delimiter that ends element k - 1.
    int4 p = slot->offset;
    for (int4 k = slot->index; k > first; k--) {
        p--;        // the delimiter before element k
        while (p > s && text[p - 1] != delimiter)
            p--;
    }
    position = p;
    skipped = first;
}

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
// Objects.

namespace {

// The child a level names: in the innermost group found so far, else on the card, else in
// the background.
HXControl *childof(HXGroup *groupptr, HXCard *cardptr, HXGroup *bgptr, Chunk_term how,
                   const HXString &what, Chunk_term kind, Chunk_term restriction)
{
    if (groupptr != nullptr)
        return groupptr->getchild(how, what, kind, restriction);
    if (cardptr != nullptr)
        return cardptr->getchild(how, what, kind, restriction);
    return bgptr->getchild(how, what, kind, restriction);
}

// The template object of a source kind; the kinds whose objects do not exist yet have none.
HXObject *templateobject(uint1 kind)
{
    switch (kind) {
    case CS_TEMPLATE_BUTTON:
        return HXtemplatebutton;
    case CS_TEMPLATE_BUTTON + 1:
        return HXtemplatecard;
    case CS_TEMPLATE_BUTTON + 2:
        return HXtemplatefield;
    case CS_TEMPLATE_BUTTON + 3:
        return HXtemplategroup;
    case CS_TEMPLATE_STACK:
        return HXtemplatestack;
    default:
        return nullptr;
    }
}

// The current card of a stack, or none.
HXCard *currentcard(HXStack *stack)
{
    if (stack == nullptr)
        return nullptr;
    HXObject *c = stack->getchild(CT_THIS, HXString(), CT_CARD);
    return c != nullptr && c->gettype() == CT_CARD ? static_cast<HXCard *>(c) : nullptr;
}

// The object a field-valued function names: the field of the last click, of the last
// find or with the text selection, the focused control (or its card) of the default
// stack, the control under the mouse.
HXObject *fieldfunctionobject(uint1 function)
{
    switch (function) {
    case F_CLICK_CHAR_CHUNK:
    case F_CLICK_CHUNK:
    case F_CLICK_FIELD:
    case F_CLICK_LINE:
    case F_CLICK_TEXT:
        return HXclickfield;
    case F_FOUND_CHUNK:
    case F_FOUND_FIELD:
    case F_FOUND_LINE:
    case F_FOUND_TEXT:
        return HXfoundfield;
    case F_SELECTED_CHUNK:
    case F_SELECTED_FIELD:
    case F_SELECTED_LINE:
    case F_SELECTED_TEXT:
        return HXactivefield;
    case F_FOCUSED_OBJECT: {
        HXCard *card = currentcard(HXdefaultstackptr);
        if (card == nullptr)
            return nullptr;
        HXControl *focused = card->getkfocused();
        return focused != nullptr ? static_cast<HXObject *>(focused) : card;
    }
    case F_MOUSE_CONTROL:
    case F_MOUSE_CHAR_CHUNK:
    case F_MOUSE_CHUNK:
    case F_MOUSE_TEXT: {
        HXCard *card = currentcard(HXmousestackptr);
        return card == nullptr ? nullptr : card->getmfocused();
    }
    default:
        return nullptr;
    }
}

// The id of the card an object is seen on: the current card of its stack.
uint4 cardidof(HXObject *o)
{
    HXCard *card = o->getcard();
    return card == nullptr ? 0 : card->getid();
}

// Whether an expression of a reference text may be evaluated: literals, constants, names
// and the arithmetic of them, so that a text from outside cannot call a function through
// its object reference.
bool isplain(HXExpression *e)
{
    return HXExpression::isquiet(e);
}

bool plainlevel(const HXCRef *r)
{
    return r == nullptr || (isplain(r->start) && isplain(r->end));
}

bool plainlist(const HXCRef *r)
{
    for (; r != nullptr; r = r->next)
        if (!plainlevel(r))
            return false;
    return true;
}

} // namespace

bool HXChunk::isplainreference() const
{
    if (source != nullptr || destvar != nullptr || url != nullptr)
        return false;
    for (const HXCRef *r : {background, card, object, cline, token, item, word, character})
        if (!plainlevel(r))
            return false;
    return plainlist(stacks) && plainlist(groups);
}

bool HXChunk::levelvalue(HXCRef *ref, HXExecPoint &value, uint2 code)
{
    if (ct_class((Chunk_term)ref->reftype) == CT_ORDINAL_CLASS) {
        value.clear();
        return true;
    }
    if ((ref->reftype != CT_ID && ref->reftype != CT_EXPRESSION) || ref->start == nullptr
        || ref->start->eval(value) != ES_NORMAL || !textual(value)) {
        HXeerror->add(code, line, pos);
        return false;
    }
    return true;
}

HXObject *HXChunk::sourceobject()
{
    switch (sourcekind) {
    case CS_ME:
        return destobj;
    case CS_MENU_OBJECT:
        return HXmenuobjectptr;
    case CS_TARGET:
        return HXtargetptr;
    case CS_SELECTED_OBJECT:
        return HXselected == nullptr ? nullptr : HXselected->getfirst();
    case CS_TOP_STACK:
        return HXtopstackptr;
    case CS_CLICK_STACK:
        return HXclickstackptr;
    case CS_MOUSE_STACK:
        return HXmousestackptr;
    case CS_FIELD_FUNCTION:
        return fieldfunctionobject(function);
    default:
        return nullptr;
    }
}

bool HXChunk::reparseobject(HXExecPoint &ep, HXObject *&optr, uint4 &part)
{
    // The levels a previous reference text gave this chunk are that text's, not this one's.
    restorecomponents();
    HXExecPoint value(ep);
    Exec_stat stat = sourcekind == CS_VARIABLE ? destvar->eval(value) : source->eval(value);
    if (stat != ES_NORMAL || !textual(value)) {
        HXeerror->add(EE_CHUNK_BADOBJECTEXP, line, pos);
        return false;
    }
    // The value must spell an object reference and nothing more, and may name its objects
    // only by words, numbers and ordinals: text from outside must not run code here.
    HXScriptPoint sp(value);
    HXChunk *spelled = new HXChunk(false);
    HXerrorlock++;
    bool parsed = spelled->parse(sp, false) == PS_NORMAL && sp.nexttoken() == PS_EOF
        && spelled->isplainreference();
    HXerrorlock--;
    bool found = parsed && spelled->getobj(value, optr, part, false);
    if (found)
        take_components(spelled);
    delete spelled;
    if (!found) {
        optr = nullptr;
        part = 0;
        HXeerror->add(EE_CHUNK_BADOBJECTEXP, line, pos, value.getsvalue());
    }
    return found;
}

bool HXChunk::spellsobject(HXExecPoint &ep, const HXString &text, HXObject *&optr,
                           uint4 &part)
{
    optr = nullptr;
    part = 0;
    HXExecPoint value(ep);
    value.setsvalue(text);
    HXScriptPoint sp(value);
    HXChunk spelled(false);
    HXerrorlock++;
    bool found = spelled.parse(sp, false) == PS_NORMAL && sp.nexttoken() == PS_EOF
                 && spelled.isplainreference() && spelled.getobj(value, optr, part, false)
                 && optr != nullptr;
    HXerrorlock--;
    if (!found) {
        optr = nullptr;
        part = 0;
    }
    return found;
}

bool HXChunk::getobj(HXExecPoint &ep, HXObject *&optr, uint4 &part, bool reparse)
{
    optr = nullptr;
    part = 0;
    HXStack *stack = nullptr;
    HXCard *cardptr = nullptr;
    HXGroup *bgptr = nullptr;
    HXGroup *groupptr = nullptr;
    HXObject *start = nullptr;
    uint4 startpart = 0;

    // 1. Where resolution starts.
    switch (sourcekind) {
    case CS_NONE:
    case CS_DESTINATION:
        // A URL, or a chunk of text only, names no object.
        if (url != nullptr || !hasobjectpart())
            return false;
        stack = HXdefaultstackptr;
        break;
    case CS_VARIABLE:
    case CS_EXPRESSION:
        if (!reparse) {
            bool text = ep.getformat() == VF_STRING || ep.getformat() == VF_BOTH;
            HXeerror->add(EE_CHUNK_BADOBJECTEXP, line, pos, text ? ep.getsvalue() : HXString());
            return false;
        }
        if (!reparseobject(ep, start, startpart))
            return false;
        break;
    default:
        if (sourcekind >= CS_TEMPLATE_BUTTON && sourcekind <= CS_TEMPLATE_STACK) {
            optr = templateobject(sourcekind);
            if (optr == nullptr) {
                HXeerror->add(EE_CHUNK_NOFUNCTIONOBJECT, line, pos);
                return false;
            }
            return true;
        }
        start = sourceobject();
        if (start == nullptr) {
            HXeerror->add(EE_CHUNK_NOFUNCTIONOBJECT, line, pos);
            return false;
        }
        break;
    }
    if (start != nullptr) {
        switch (start->gettype()) {
        case CT_STACK:
            stack = static_cast<HXStack *>(start);
            break;
        case CT_CARD:
            cardptr = static_cast<HXCard *>(start);
            stack = cardptr->getstack();
            break;
        case CT_GROUP:
            groupptr = static_cast<HXGroup *>(start);
            cardptr = groupptr->getcard(startpart);
            stack = groupptr->getstack();
            break;
        default:
            // A clip or a control is the object itself, seen on its card.
            optr = start;
            part = startpart != 0 ? startpart : cardidof(start);
            return true;
        }
    }

    // 2. The stack, then its substack.
    if (stacks != nullptr) {
        bool mainlevel = true;
        for (HXCRef *s = stacks; s != nullptr; s = s->next) {
            HXStack *found = nullptr;
            HXExecPoint value(ep);
            if (s->reftype == CT_THIS)
                found = stack;
            else if (s->reftype != CT_ID && s->reftype != CT_EXPRESSION) {
                HXeerror->add(EE_CHUNK_BADSTACKEXP, line, pos);
                return false;
            } else {
                if (!levelvalue(s, value, EE_CHUNK_BADSTACKEXP))
                    return false;
                HXStack *within = mainlevel ? HXdefaultstackptr : stack;
                if (within != nullptr) {
                    if (s->reftype == CT_ID) {
                        uint4 id;
                        if (HXU_stoui4(value.getsvalue(), id))
                            found = mainlevel ? within->findstackid(id)
                                              : within->findsubstackid(id);
                    } else
                        found = mainlevel ? within->findstackname(value.getsvalue())
                                          : within->findsubstackname(value.getsvalue());
                }
            }
            if (found == nullptr) {
                HXeerror->add(EE_CHUNK_NOSTACK, line, pos);
                return false;
            }
            stack = found;
            mainlevel = false;
        }
        // The stack named replaces whatever the start object was on.
        start = nullptr;
        cardptr = nullptr;
        groupptr = nullptr;
    }
    if (stack == nullptr) {
        HXeerror->add(EE_CHUNK_NOSTACK, line, pos);
        return false;
    }

    // 3. Audio and video clips are records of their stack, not objects: none is found.
    if (object != nullptr && (object->kind == CT_AUDIO_CLIP || object->kind == CT_VIDEO_CLIP)) {
        HXExecPoint value(ep);
        if (!levelvalue(object, value, EE_CHUNK_BADOBJECTEXP))
            return false;
        HXeerror->add(EE_CHUNK_NOOBJECT_FOUND, line, pos, value.getsvalue());
        return false;
    }

    // 4. Nothing below the stack: the stack, or the object resolution started from.
    if (background == nullptr && card == nullptr && groups == nullptr && object == nullptr
        && groupptr == nullptr && cardptr == nullptr) {
        optr = stack;
        return true;
    }
    if (background == nullptr && card == nullptr && groups == nullptr && object == nullptr) {
        optr = start;
        part = startpart;
        return true;
    }

    // 5. The background; card references then count only the cards that place it.
    if (background != nullptr) {
        HXExecPoint value(ep);
        if (!levelvalue(background, value, EE_CHUNK_BADBACKGROUNDEXP))
            return false;
        bgptr = stack->getbackground((Chunk_term)background->reftype, value.getsvalue(),
                                     CT_GROUP);
        if (bgptr == nullptr) {
            HXeerror->add(EE_CHUNK_NOBACKGROUND, line, pos);
            return false;
        }
        if (card == nullptr && groups == nullptr && object == nullptr) {
            optr = bgptr;
            return true;
        }
        stack->setbackground(bgptr);
    }

    // 6. The card: the restriction of step 5 and the marked state hold for it only.
    bool implied = false;
    bool ok = true;
    if (card != nullptr) {
        if (card->reftype == CT_RECENT) {
            cardptr = HXrecent == nullptr ? nullptr : HXrecent->getrel(-1);
        } else {
            HXExecPoint value(ep);
            if (!levelvalue(card, value, EE_CHUNK_BADCARDEXP))
                ok = false;
            else {
                if (marked)
                    stack->setmark();
                HXObject *c = stack->getchild((Chunk_term)card->reftype, value.getsvalue(),
                                              CT_CARD);
                cardptr = c != nullptr && c->gettype() == CT_CARD ? static_cast<HXCard *>(c)
                                                                  : nullptr;
            }
        }
    } else if (cardptr == nullptr && bgptr == nullptr && groupptr == nullptr) {
        cardptr = currentcard(stack);
        implied = true;
    }
    stack->clearbackground();
    stack->clearmark();
    if (!ok)
        return false;
    if (cardptr == nullptr && (bgptr == nullptr || (groups == nullptr && object == nullptr))
        && groupptr == nullptr) {
        HXeerror->add(EE_CHUNK_NOCARD, line, pos);
        return false;
    }
    if (cardptr != nullptr)
        part = cardptr->getid();
    if (groups == nullptr && object == nullptr) {
        optr = groupptr != nullptr ? static_cast<HXObject *>(groupptr) : cardptr;
        return true;
    }

    // 7. Groups, outermost first; inside a group the card takes no part.
    for (HXCRef *g = groups; g != nullptr; g = g->next) {
        HXExecPoint value(ep);
        if (!levelvalue(g, value, EE_CHUNK_BADBACKGROUNDEXP))
            return false;
        HXControl *found = childof(groupptr, cardptr, bgptr, (Chunk_term)g->reftype,
                                   value.getsvalue(), CT_GROUP, (Chunk_term)g->restriction);
        if (found == nullptr || found->gettype() != CT_GROUP) {
            HXeerror->add(EE_CHUNK_NOBACKGROUND, line, pos);
            return false;
        }
        groupptr = static_cast<HXGroup *>(found);
    }
    if (object == nullptr) {
        optr = groupptr;
        return true;
    }

    // 8. The object, in the innermost group, else on the card, else in the background.
    Chunk_term kind = (Chunk_term)object->kind;
    Chunk_term how = (Chunk_term)object->reftype;
    Chunk_term restriction = (Chunk_term)object->restriction;
    if (kind == CT_MENU) {
        // A menu is a button of the menu bar: the stack's own, else the default one.
        HXObject *menubar = nullptr;
        HXExecPoint name(ep);
        if (stack->getprop(0, P_MENUBAR, name, HXString(), false) == ES_NORMAL && textual(name)
            && name.getsvalue().getlength() != 0)
            menubar = stack->getobjname(CT_GROUP, name.getsvalue());
        if (menubar == nullptr)
            menubar = HXdefaultmenubar;
        if (menubar == nullptr || menubar->gettype() != CT_GROUP) {
            HXeerror->add(EE_CHUNK_NOOBJECT_FOUND, line, pos);
            return false;
        }
        groupptr = static_cast<HXGroup *>(menubar);
        kind = CT_BUTTON;
    }
    HXExecPoint value(ep);
    if (!levelvalue(object, value, EE_CHUNK_BADOBJECTEXP))
        return false;
    HXControl *found =
        childof(groupptr, cardptr, bgptr, how, value.getsvalue(), kind, restriction);
    uint4 id;
    if (found == nullptr && implied && how == CT_ID && HXU_stoui4(value.getsvalue(), id))
        found = stack->getcontrolid(kind, id);
    if (found == nullptr) {
        HXeerror->add(EE_CHUNK_NOOBJECT_FOUND, line, pos, value.getsvalue());
        return false;
    }
    optr = found;
    return true;
}

void HXChunk::take_components(HXChunk *other)
{
    quiet = QUIET_UNKNOWN;
    HXCRef **mine[] = {&cline, &token, &item, &word, &character};
    HXCRef **theirs[] = {&other->cline, &other->token, &other->item, &other->word,
                         &other->character};
    for (size_t i = 0; i < sizeof mine / sizeof mine[0]; i++)
        if (*theirs[i] != nullptr) {
            // The chunk's own level waits aside until the next reference text is read.
            if (taken & (1u << i))
                delete *mine[i];
            else
                owntext[i] = *mine[i];
            *mine[i] = *theirs[i];
            *theirs[i] = nullptr;
            taken = (uint1)(taken | (1u << i));
        }
}

void HXChunk::restorecomponents()
{
    if (taken == 0)
        return;
    quiet = QUIET_UNKNOWN;
    HXCRef **mine[] = {&cline, &token, &item, &word, &character};
    for (size_t i = 0; i < sizeof mine / sizeof mine[0]; i++)
        if (taken & (1u << i)) {
            delete *mine[i];
            *mine[i] = owntext[i];
            owntext[i] = nullptr;
        }
    taken = 0;
}

// Text ranges.

bool HXChunk::extents(HXCRef *ref, int4 &first, int4 &count, HXExecPoint &ep, const char *p,
                      const char *q, Chunk_counter counter)
{
    int64_t f;
    int64_t c = 1;
    int4 v;
    switch (ref->reftype) {
    case CT_FIRST:
    case CT_SECOND:
    case CT_THIRD:
    case CT_FOURTH:
    case CT_FIFTH:
    case CT_SIXTH:
    case CT_SEVENTH:
    case CT_EIGHTH:
    case CT_NINTH:
    case CT_TENTH:
        f = ref->reftype - CT_FIRST;
        break;
    case CT_LAST:
        f = (int64_t)counter(p, q, ep) - 1;
        break;
    case CT_MIDDLE:
        f = counter(p, q, ep) / 2;
        break;
    case CT_ANY: {
        int4 n = counter(p, q, ep);
        f = n > 0 ? HXU_any(n) : 0;
        break;
    }
    case CT_EXPRESSION:
        if (!evalindex(ref->start, ep, v)) {
            HXeerror->add(EE_CHUNK_BADEXPRESSION, line, pos);
            return false;
        }
        f = v < 0 ? (int64_t)counter(p, q, ep) + v : (int64_t)v - 1;
        break;
    case CT_RANGE: {
        if (!evalindex(ref->start, ep, v)) {
            HXeerror->add(EE_CHUNK_BADRANGESTART, line, pos);
            return false;
        }
        int4 w;
        if (!evalindex(ref->end, ep, w)) {
            HXeerror->add(EE_CHUNK_BADRANGEEND, line, pos);
            return false;
        }
        int64_t n = v < 0 || w < 0 ? counter(p, q, ep) : 0;
        f = v < 0 ? n + v : (int64_t)v - 1;
        int64_t last = w < 0 ? n + w + 1 : w;
        c = last - f;
        break;
    }
    default:
        // "this", "next", "previous", "recent" and ids name no element of a text.
        fprintf(stderr, "HXChunk: ERROR bad extents\n");
        return false;
    }
    if (f < 0) {
        c += f;
        f = 0;
    }
    if (c < 0)
        c = 0;
    first = clamp4(f);
    count = clamp4(c);
    return true;
}

bool HXChunk::markdelimited(HXExecPoint &ep, HXCRef *ref, int4 &s, int4 &e, bool force,
                            bool whole, char delimiter, Chunk_counter counter, bool isline,
                            HXChunkCache *cache)
{
    const char *text = ep.getsvalue().getstring();
    int4 first, count;
    if (!extents(ref, first, count, ep, text + s, text + e, counter))
        return false;
    if (isline && count == 0) {
        e = s;
        return true;
    }

    int4 position = s;
    int4 skipped = 0;
    HXChunkCache::Level level = isline ? HXChunkCache::CL_LINE : HXChunkCache::CL_ITEM;
    if (cache != nullptr)
        resumedelimited(cache->find(level, delimiter, s, e), text, s, first, delimiter,
                        position, skipped);
    uint4 missing = skipdelimited(text, s, e, first, delimiter, position, skipped);
#ifndef NDEBUG
    if (cache != nullptr) {
        // The cached answer must be the one a scan from the start gives.
        int4 p = s, k = 0;
        uint4 m = skipdelimited(text, s, e, first, delimiter, p, k);
        assert(p == position && k == skipped && m == missing);
    }
#endif
    if (cache != nullptr && position < e)
        cache->store(level, delimiter, s, skipped, position);

    int4 start = position;
    if (!isline && count == 0) {
        s = e = start;
        return true;
    }
    int4 left = count;
    while (position < e && left > 0) {
        position = finddelimiter(text, position, e, delimiter);
        left--;
        if (left > 0 && position < e)
            position++;
    }
    int4 end = position;

    if (whole) {
        if (end < e && text[end] == delimiter)
            end++;
        else if (start > s && missing == 0)
            start--;
        s = start;
        e = end;
        return true;
    }
    if (force && missing != 0) {
        // Offsets stay int4: a text that would outgrow them is refused.
        if ((int64_t)ep.getsvalue().getlength() + missing > INT32_MAX)
            return false;
        if (!ep.fill((uint4)start, delimiter, missing))
            return false;       // past the value limit
        start += (int4)missing;
        end += (int4)missing;
    }
    s = start;
    e = end;
    return true;
}

bool HXChunk::markwords(HXExecPoint &ep, int4 &s, int4 &e, bool whole, HXChunkCache *cache)
{
    const char *text = ep.getsvalue().getstring();
    int4 first, count;
    if (!extents(word, first, count, ep, text + s, text + e, countwords))
        return false;
    int4 position = -1;
    int4 i = 0;
    if (cache != nullptr) {
        // Words are found from the front only: a quote makes the way back ambiguous.
        const HXChunkCache::Slot *slot = cache->find(HXChunkCache::CL_WORD, '\0', s, e);
        if (slot != nullptr && slot->index <= first) {
            position = slot->offset;
            i = slot->index;
        }
    }
    if (position < 0)
        position = skipblanks(text, s, e);
    position = skipwords(text, position, e, i, first);
#ifndef NDEBUG
    if (cache != nullptr)
        assert(skipwords(text, skipblanks(text, s, e), e, 0, first) == position);
#endif
    if (cache != nullptr && position < e)
        cache->store(HXChunkCache::CL_WORD, '\0', s, first, position);
    int4 start = position;
    if (count == 0) {
        s = e = start;
        return true;
    }
    for (int4 left = count; position < e && left > 0;) {
        position = stepword(text, position, e);
        if (--left > 0)
            position = skipblanks(text, position, e);
    }
    int4 end;
    if (whole) {
        end = skipblanks(text, position, e);
        if (end == e)
            while (start - 1 > s && isblank(text[start - 1]))
                start--;
    } else {
        end = position;
        while (end > start && isblank(text[end - 1]))
            end--;
    }
    s = start;
    e = end;
    return true;
}

bool HXChunk::marktokens(HXExecPoint &ep, int4 &s, int4 &e)
{
    const char *text = ep.getsvalue().getstring();
    int4 first, count;
    if (!extents(token, first, count, ep, text + s, text + e, counttokens))
        return false;
    // Offsets of the tokens within the copy the tokenizer reads.
    HXScriptPoint sp(HXString(text + s, (uint4)(e - s)));
    const char *base = sp.getscript();
    int4 start = e - s;
    int4 end = start;
    HXerrorlock++;
    Parse_stat stat = sp.nexttoken();
    for (int4 i = 0; stat == PS_NORMAL && i < first; i++)
        stat = sp.nexttoken();
    if (stat == PS_NORMAL) {
        start = (int4)(sp.gettoken().getstring() - base);
        end = start;
        for (int4 i = 0; stat == PS_NORMAL && i < count; i++) {
            end = (int4)(sp.gettoken().getstring() + sp.gettoken().getlength() - base);
            if (i + 1 < count)
                stat = sp.nexttoken();
        }
    }
    HXerrorlock--;
    e = s + end;
    s = s + start;
    return true;
}

bool HXChunk::markchars(HXExecPoint &ep, int4 &s, int4 &e)
{
    const char *text = ep.getsvalue().getstring();
    int4 first, count;
    if (!extents(character, first, count, ep, text + s, text + e, countchars))
        return false;
    int64_t start = (int64_t)s + first;
    if (start > e)
        start = e;
    int64_t end = start + count;
    if (end > e)
        end = e;
    s = (int4)start;
    e = (int4)end;
    return true;
}

bool HXChunk::mark(HXExecPoint &ep, int4 &start, int4 &end, bool force, bool whole,
                   HXChunkCache *cache)
{
    assert(ep.getformat() == VF_STRING);
    // An empty value may view nothing at all; the offsets below need bytes to point into.
    if (ep.getsvalue().getstring() == nullptr)
        ep.setsvalue(HXString("", 0));
    // Offsets are int4: a longer text has no chunks to mark.
    if (ep.getsvalue().getlength() > (uint4)INT32_MAX) {
        HXeerror->add(EE_VALUE_TOOLONG, line, pos);
        return false;
    }
    const char *bound = ep.getsvalue().getstring();
    if (cache != nullptr)
        cache->bind(bound);
    int4 s = 0;
    int4 e = (int4)ep.getsvalue().getlength();
    if (cline != nullptr) {
        bool inner = item == nullptr && word == nullptr && token == nullptr
            && character == nullptr;
        if (!markdelimited(ep, cline, s, e, force, whole && inner, ep.getlinedel(), countlines,
                           true, cache)) {
            HXeerror->add(EE_CHUNK_BADLINE, line, pos);
            return false;
        }
        if (whole && inner) {
            start = s;
            end = e;
            return true;
        }
        if (cache != nullptr && ep.getsvalue().getstring() != bound) {
            // Delimiters were filled into a copy: the cache no longer describes this text,
            // and the container's text is about to be replaced.
            cache->reset();
            cache = nullptr;
        }
    }
    if (item != nullptr) {
        bool inner = word == nullptr && token == nullptr && character == nullptr;
        if (!markdelimited(ep, item, s, e, force, whole && inner, ep.getitemdel(), countitems,
                           false, cache)) {
            HXeerror->add(EE_CHUNK_BADITEM, line, pos);
            return false;
        }
        if (whole && inner) {
            start = s;
            end = e;
            return true;
        }
    }
    if (word != nullptr
        && !markwords(ep, s, e, whole && token == nullptr && character == nullptr, cache)) {
        HXeerror->add(EE_CHUNK_BADWORD, line, pos);
        return false;
    }
    if (token != nullptr && !marktokens(ep, s, e)) {
        HXeerror->add(EE_CHUNK_BADTOKEN, line, pos);
        return false;
    }
    if (character != nullptr && !markchars(ep, s, e)) {
        HXeerror->add(EE_CHUNK_BADCHAR, line, pos);
        return false;
    }
    start = s;
    end = e;
    return true;
}

bool HXChunk::gets(HXExecPoint &ep, HXChunkCache *cache)
{
    int4 start, end;
    if (!mark(ep, start, end, false, false, cache)) {
        HXeerror->add(EE_CHUNK_BADMARK, line, pos);
        return false;
    }
    ep.substring((uint4)start, (uint4)end);
    return true;
}

bool HXChunk::levelsquiet()
{
    if (quiet == QUIET_UNKNOWN) {
        quiet = QUIET_YES;
        for (const HXCRef *r : {cline, item, word, token, character})
            if (r != nullptr
                && !(HXExpression::isquiet(r->start) && HXExpression::isquiet(r->end)))
                quiet = QUIET_NO;
    }
    return quiet == QUIET_YES;
}

HXChunkCache *HXChunk::textcache(HXExecPoint &ep)
{
    if (!levelsquiet())
        return nullptr;
    HXVariable *v = nullptr;
    if (source != nullptr)
        v = source->getvar();
    else if (destvar != nullptr)
        v = destvar->getvar();
    return v != nullptr ? v->textcache(ep.getsvalue()) : nullptr;
}

// Reading and writing.

namespace {

// The text of the field read last, kept while no paragraph changes, with the positions
// its reads found: reading line i + 1 of a field after line i costs the length of a line,
// not a copy of the whole text. Only chunks whose levels are quiet use it, so no level's
// expression can read another field and replace the text under a read.
struct Fieldtext {
    HXField *field = nullptr;
    uint4 part = 0;
    uint4 cardid = 0;           // the current card, for part 0
    Boolean shared = false;
    uint4 changes = 0;
    HXExecPoint text;           // owns its buffer
    HXChunkCache positions;

    // The field's text on the card, copied again unless the copy still holds.
    const HXString &get(HXField *f, uint4 p)
    {
        HXCard *card = p == 0 ? f->getcard() : nullptr;
        uint4 c = card == nullptr ? 0 : card->getid();
        Boolean s = f->getflag(F_SHARED_TEXT);
        if (f != field || p != part || c != cardid || s != shared
            || changes != HXParagraph::changes) {
            f->gettext(p, text);
            if (!textual(text) || !text.grabsvalue())
                text.clear();
            positions.reset();
            field = f;
            part = p;
            cardid = c;
            shared = s;
            changes = HXParagraph::changes;
        }
        return text.getsvalue();
    }
};

Fieldtext fieldtext;

// Objects whose "text" property is their content; fields keep per-card text of their own.
bool istextobject(HXObject *optr)
{
    switch (optr->gettype()) {
    case CT_AUDIO_CLIP:
    case CT_VIDEO_CLIP:
    case CT_BUTTON:
    case CT_IMAGE:
        return true;
    default:
        return false;
    }
}

// The field an object is, or none.
HXField *asfield(HXObject *optr)
{
    return optr == nullptr ? nullptr : dynamic_cast<HXField *>(optr);
}

} // namespace

Exec_stat HXChunk::eval(HXExecPoint &ep)
{
    if (source != nullptr) {
        if (source->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_BADSOURCE, line, pos);
            return ES_ERROR;
        }
    } else if (destvar != nullptr) {
        if (destvar->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_BADVARIABLE, line, pos);
            return ES_ERROR;
        }
    } else if (url != nullptr) {
        if (url->start == nullptr || url->start->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_BADVARIABLE, line, pos);
            return ES_ERROR;
        }
        HXU_geturl(ep);
    } else {
        HXObject *optr;
        uint4 part;
        if (!getobj(ep, optr, part, true)) {
            HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
            return ES_ERROR;
        }
        if (HXField *fptr = asfield(optr)) {
            if (sourcekind == CS_FIELD_FUNCTION && namesrange()) {
                int4 start, end;
                fmark(fptr, start, end);
                fptr->returntext(ep, start, end);
            } else if (hastext() && levelsquiet()) {
                // The range is cut from the kept copy, and only the range is copied.
                ep.setsvalue(fieldtext.get(fptr, part));
                if (gets(ep, &fieldtext.positions) && ep.grabsvalue())
                    return ES_NORMAL;
                HXeerror->add(EE_CHUNK_BADTEXT, line, pos);
                return ES_ERROR;
            } else
                fptr->gettext(part, ep);
        } else if (!istextobject(optr)) {
            HXeerror->add(EE_CHUNK_NOTEXT, line, pos);
            return ES_ERROR;
        } else if (optr->getprop(part, P_TEXT, ep, HXString(), false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_NOTEXT, line, pos);
            return ES_ERROR;
        }
    }
    if (!hastext())
        return ES_NORMAL;
    if (textual(ep)) {
        // The value may view a variable that a level's expression could change; a value
        // that stays put may use its variable's positions.
        HXChunkCache *cache = textcache(ep);
        if ((cache != nullptr || levelsquiet() || ep.grabsvalue()) && gets(ep, cache))
            return ES_NORMAL;
    }
    HXeerror->add(EE_CHUNK_BADTEXT, line, pos, ep.getsvalue());
    return ES_ERROR;
}

bool HXChunk::setinplace(HXExecPoint &ep, Preposition_type prep, bool &failed)
{
    failed = false;
    HXVariable *v = destvar->getvar();
    if (v == nullptr || HXtrace || !levelsquiet())
        return false;
    HXExecPoint old(ep);
    v->eval(old, false);
    if ((old.getformat() != VF_STRING && old.getformat() != VF_BOTH)
        || !v->caneditinplace(ep.getsvalue()))
        return false;
    old.setsvalue(old.getsvalue());
    const char *text = old.getsvalue().getstring();
    int4 start, end;
    if (!mark(old, start, end, true, false, v->textcache(old.getsvalue()))) {
        HXeerror->add(EE_CHUNK_BADMARK, line, pos);
        failed = true;
        return false;
    }
    if (old.getsvalue().getstring() != text) {
        // Missing delimiters went into a copy: that copy becomes the text.
        if (!old.insert(ep.getsvalue(), prep == PT_AFTER ? (uint4)end : (uint4)start,
                        prep == PT_BEFORE ? (uint4)start : (uint4)end)
            || destvar->set(old, false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            failed = true;
        }
        return !failed;
    }
    if (prep == PT_AFTER)
        start = end;
    else if (prep == PT_BEFORE)
        end = start;
    if (!v->replacetext((uint4)start, (uint4)end, ep.getsvalue())) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        failed = true;
        return false;
    }
    return true;
}

bool HXChunk::set(HXExecPoint &ep, Preposition_type prep)
{
    if (destvar != nullptr) {
        destvar->clearuql();
        // The common stores need no copy of ep: a variable takes or appends the value, or
        // has a chunk of its text replaced where it lies.
        if (!hastext() && (prep == PT_INTO || prep == PT_AFTER)) {
            if ((prep == PT_AFTER && !textual(ep)) || destvar->set(ep, prep == PT_AFTER)
                != ES_NORMAL) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            return true;
        }
        if (hastext() && (prep == PT_INTO || prep == PT_AFTER || prep == PT_BEFORE)) {
            if (!textual(ep)) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            bool failed;
            if (setinplace(ep, prep, failed))
                return true;
            if (failed)
                return false;
        }
    }
    HXExecPoint old(ep);
    HXExecPoint where(ep);      // a URL, kept for the write-back
    HXObject *optr = nullptr;
    uint4 part = 0;
    if (destvar == nullptr && url == nullptr) {
        if (!getobj(ep, optr, part, true)) {
            HXeerror->add(EE_CHUNK_NOTCONTAINER, line, pos);
            return false;
        }
        if (!istextobject(optr) && asfield(optr) == nullptr) {
            HXeerror->add(EE_CHUNK_NOTTEXTOBJECT, line, pos);
            return false;
        }
    }
    if (url != nullptr && (url->start == nullptr || url->start->eval(where) != ES_NORMAL)) {
        HXeerror->add(EE_CHUNK_BADEXPRESSION, line, pos);
        return false;
    }

    // A variable's plain into and after were stored at the top.
    if (!hastext() && sourcekind != CS_FIELD_FUNCTION && prep == PT_INTO) {
        if (url != nullptr)
            HXU_puturl(where, ep);
        else if (!textual(ep)
                 || optr->setprop(part, P_TEXT, ep, HXString(), HXString(), false)
                        != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    if (!textual(ep)) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    if (HXField *fptr = asfield(optr)) {
        // A field takes the new text into its range where the text lies.
        int4 start, end;
        if (!fieldmark(ep, fptr, part, start, end, false))
            return false;
        if (prep == PT_AFTER)
            start = end;
        else if (prep == PT_BEFORE)
            end = start;
        else if (prep != PT_INTO) {
            fprintf(stderr, "HXChunk: ERROR bad prep in gets\n");
            return true;
        }
        if (!fptr->settextindex(part, start, end, ep.getsvalue(), false)) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    if (destvar != nullptr) {
        if (destvar->eval(old) != ES_NORMAL || !textual(old)) {
            HXeerror->add(EE_CHUNK_BADCONTAINER, line, pos);
            return false;
        }
    } else if (url != nullptr) {
        if (!textual(where)) {
            HXeerror->add(EE_CHUNK_BADEXPRESSION, line, pos);
            return false;
        }
        old.copysvalue(where.getsvalue().getstring(), where.getsvalue().getlength());
        HXU_geturl(old);
        if (!textual(old))
            old.clear();
    } else if (optr->getprop(part, P_TEXT, old, HXString(), false) != ES_NORMAL
               || !textual(old)) {
        HXeerror->add(EE_CHUNK_BADCONTAINER, line, pos);
        return false;
    }
    if (!levelsquiet() && !old.grabsvalue()) {
        HXeerror->add(EE_CHUNK_BADCONTAINER, line, pos);
        return false;
    }
    int4 start, end;
    if (!mark(old, start, end, true, false)) {
        HXeerror->add(EE_CHUNK_BADMARK, line, pos);
        return false;
    }
    const HXString &value = ep.getsvalue();
    bool inserted;
    switch (prep) {
    case PT_BEFORE:
        inserted = old.insert(value, (uint4)start, (uint4)start);
        break;
    case PT_AFTER:
        inserted = old.insert(value, (uint4)end, (uint4)end);
        break;
    case PT_INTO:
        inserted = old.insert(value, (uint4)start, (uint4)end);
        break;
    default:
        fprintf(stderr, "HXChunk: ERROR bad prep in gets\n");
        return true;
    }
    if (!inserted) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    if (destvar != nullptr) {
        if (destvar->set(old, false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
    } else if (url != nullptr)
        HXU_puturl(where, old);
    else if (optr->setprop(part, P_TEXT, old, HXString(), HXString(), false) != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    return true;
}

// Ranges of fields.

void HXChunk::fmark(HXField *fptr, int4 &start, int4 &end)
{
    Boolean found;
    switch (function) {
    case F_FOUND_CHUNK:
    case F_FOUND_TEXT:
        found = fptr->foundmark(false, start, end);
        break;
    case F_FOUND_LINE:
        found = fptr->foundmark(true, start, end);
        break;
    case F_SELECTED_CHUNK:
    case F_SELECTED_TEXT:
        found = fptr->selectedmark(false, start, end, false);
        break;
    case F_SELECTED_LINE:
        found = fptr->selectedmark(true, start, end, false);
        break;
    case F_CLICK_CHAR_CHUNK:
    case F_CLICK_CHUNK:
    case F_CLICK_LINE:
    case F_CLICK_TEXT:
    case F_MOUSE_CHAR_CHUNK:
    case F_MOUSE_CHUNK:
    case F_MOUSE_TEXT:
        // Where a click or the mouse lies in laid-out text comes with the field's editing.
        found = false;
        break;
    default:
        // The whole text (the size counts one more than the characters).
        start = 0;
        end = fptr->gettextsize() > 0 ? fptr->gettextsize() - 1 : 0;
        return;
    }
    if (!found)
        start = end = 0;
}

bool HXChunk::fieldmark(HXExecPoint &ep, HXField *fptr, uint4 part, int4 &start, int4 &end,
                        bool whole)
{
    HXExecPoint text(ep);
    if (sourcekind == CS_FIELD_FUNCTION) {
        fmark(fptr, start, end);
        if (!hastext())
            return true;
        fptr->returntext(text, start, end);
        int4 s, e;
        if (!textual(text) || !text.grabsvalue() || !mark(text, s, e, false, whole)) {
            HXeerror->add(EE_CHUNK_BADFIELDRANGE, line, pos);
            return false;
        }
        end = start + e;
        start += s;
        return true;
    }
    fptr->gettext(part, text);
    if (!textual(text) || !text.grabsvalue()) {
        HXeerror->add(EE_CHUNK_BADFIELDRANGE, line, pos);
        return false;
    }
    HXExecPoint before(text);
    if (!before.grabsvalue() || !mark(text, start, end, true, whole)) {
        HXeerror->add(EE_CHUNK_BADFIELDRANGE, line, pos);
        return false;
    }
    const HXString &was = before.getsvalue();
    const HXString &now = text.getsvalue();
    if (now.getlength() != was.getlength()) {
        // The missing lines and items went in as one run of delimiters: it lies where the
        // two texts first differ, and goes into the field there.
        uint4 n = now.getlength() - was.getlength();
        uint4 at = 0;
        while (at < was.getlength() && now.getstring()[at] == was.getstring()[at])
            at++;
        if (!fptr->settextindex(part, (int4)at, (int4)at,
                                HXString(now.getstring() + at, n), false)) {
            HXeerror->add(EE_CHUNK_BADFIELDRANGE, line, pos);
            return false;
        }
    }
    return true;
}

// Properties and counts.

bool HXChunk::namesrange() const
{
    if (hastext())
        return true;
    if (sourcekind != CS_FIELD_FUNCTION)
        return false;
    switch (function) {
    case F_CLICK_FIELD:
    case F_FOCUSED_OBJECT:
    case F_FOUND_FIELD:
    case F_MOUSE_CONTROL:
    case F_SELECTED_FIELD:
    case F_SELECTED_IMAGE:
        return false;
    default:
        return true;
    }
}

bool HXChunk::propobject(HXExecPoint &ep, HXObject *&optr, uint4 &part)
{
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
        return false;
    }
    if (namesrange() && asfield(optr) == nullptr) {
        // Text attributes belong to a range of a field.
        HXeerror->add(EE_CHUNK_NOTFIELD, line, pos);
        return false;
    }
    return true;
}

bool HXChunk::getprop(Properties which, HXExecPoint &ep, const HXString &key,
                      Boolean effective)
{
    HXObject *optr;
    uint4 part;
    if (!propobject(ep, optr, part))
        return false;
    if (namesrange()) {
        HXField *fptr = asfield(optr);
        int4 start, end;
        if (!fieldmark(ep, fptr, part, start, end, false))
            return false;
        if (fptr->gettextatts(part, which, ep, effective, start, end) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTGETATTS, line, pos);
            return false;
        }
        return true;
    }
    if (optr->getprop(part, which, ep, key, effective) != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTGETPROP, line, pos);
        return false;
    }
    return true;
}

bool HXChunk::setprop(Properties which, HXExecPoint &ep, const HXString &name,
                      const HXString &key, Boolean effective)
{
    HXObject *optr;
    uint4 part;
    if (!propobject(ep, optr, part))
        return false;
    if (namesrange()) {
        // The range is found on a copy: ep holds the value.
        HXField *fptr = asfield(optr);
        int4 start, end;
        HXExecPoint range(ep);
        if (!fieldmark(range, fptr, part, start, end, false))
            return false;
        if (!textual(ep)
            || fptr->settextatts(part, which, ep.getsvalue(), start, end) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSETATTS, line, pos);
            return false;
        }
        return true;
    }
    if (optr->setprop(part, which, ep, name, key, effective) != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTGETPROP, line, pos);
        return false;
    }
    return true;
}

bool HXChunk::count(Chunk_term kind, Chunk_term restriction, HXExecPoint &ep)
{
    if (kind >= CT_LINE) {
        if (eval(ep) != ES_NORMAL || !textual(ep))
            return false;
        const HXString &text = ep.getsvalue();
        const char *p = text.getstring();
        const char *q = p + text.getlength();
        int4 n = 0;
        if (p != q)
            switch (kind) {
            case CT_LINE:
                n = countlines(p, q, ep);
                break;
            case CT_ITEM:
                n = countitems(p, q, ep);
                break;
            case CT_WORD:
                n = countwords(p, q, ep);
                break;
            case CT_TOKEN:
                n = counttokens(p, q, ep);
                break;
            case CT_CHARACTER:
                n = countchars(p, q, ep);
                break;
            default:
                break;
            }
        ep.setnvalue(n);
        return true;
    }
    // An empty chunk counts in the default stack; one that names what is not there fails.
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        if (hasobjectpart() || source != nullptr || destvar != nullptr || sourcekind != CS_NONE)
            return false;
        optr = HXdefaultstackptr;
        if (optr == nullptr)
            return false;
    }
    uint2 n = 0;
    if (kind == CT_MARKED) {
        HXStack *stack = optr->getstack();
        if (stack != nullptr) {
            stack->setmark();
            if (optr->gettype() == CT_GROUP)
                (void)static_cast<HXGroup *>(optr)->count(CT_CARD, nullptr, n);
            else
                (void)stack->count(CT_CARD, CT_UNDEFINED, nullptr, n);
            stack->clearmark();
        }
    } else
        switch (optr->gettype()) {
        case CT_STACK:
            (void)static_cast<HXStack *>(optr)->count(kind, restriction, nullptr, n);
            break;
        case CT_CARD:
            (void)static_cast<HXCard *>(optr)->count(kind, restriction, nullptr, n, true);
            break;
        case CT_GROUP:
            (void)static_cast<HXGroup *>(optr)->count(kind, nullptr, n);
            // The group counts itself among its groups and controls.
            if ((kind == CT_GROUP || kind == CT_CONTROL) && n > 0)
                n--;
            break;
        default:
            // A control holds no objects.
            break;
        }
    ep.setnvalue((int4)n);
    return true;
}
// Deleting, selecting, cutting, copying and the menu-item flags.

bool HXChunk::buttonrange(HXObject *optr, uint4 part, HXExecPoint &text, int4 &start,
                          int4 &end, bool whole)
{
    if (optr->getprop(part, P_TEXT, text, HXString(), false) != ES_NORMAL || !textual(text)
        || !text.grabsvalue() || !mark(text, start, end, true, whole)) {
        HXeerror->add(EE_CHUNK_BADMARK, line, pos);
        return false;
    }
    return true;
}

bool HXChunk::del(HXExecPoint &ep)
{
    if (destvar != nullptr && hastext()) {
        HXExecPoint old(ep);
        if (destvar->eval(old) != ES_NORMAL || !textual(old) || !old.grabsvalue()) {
            HXeerror->add(EE_CHUNK_BADCONTAINER, line, pos);
            return false;
        }
        int4 start, end;
        if (!mark(old, start, end, true, true)) {
            HXeerror->add(EE_CHUNK_BADMARK, line, pos);
            return false;
        }
        if (!old.insert(HXString(), (uint4)start, (uint4)end)
            || destvar->set(old, false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
        return false;
    }
    if (namesrange()) {
        if (HXField *fptr = asfield(optr)) {
            int4 start, end;
            if (!fieldmark(ep, fptr, part, start, end, true))
                return false;
            if (!fptr->settextindex(part, start, end, HXString(), false)) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            return true;
        }
        // Otherwise the menu text of a button.
        if (optr->gettype() != CT_BUTTON) {
            HXeerror->add(EE_CHUNK_NOTFIELD, line, pos);
            return false;
        }
        HXExecPoint text(ep);
        int4 start, end;
        if (!buttonrange(optr, part, text, start, end, true))
            return false;
        if (!text.insert(HXString(), (uint4)start, (uint4)end)
            || optr->setprop(part, P_TEXT, text, HXString(), HXString(), false) != ES_NORMAL) {
            HXeerror->add(EE_CHUNK_CANTSET, line, pos);
            return false;
        }
        return true;
    }
    if (!optr->del()) {
        HXeerror->add(EE_CHUNK_CANTDELETE, line, pos);
        return false;
    }
    // Freed after the script, by the main loop: a handler may still be on its way out.
    if (optr->gettype() == CT_STACK && HXstacks != nullptr)
        HXstacks->remove(static_cast<HXStack *>(optr));
    optr->appendto(HXtodelete);
    return true;
}

bool HXChunk::select(HXExecPoint &ep, Preposition_type where, bool wholetext, bool clear)
{
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
        return false;
    }
    if (optr->getopened() == 0 && optr->getid() != 0) {
        HXeerror->add(EE_CHUNK_NOTOPEN, line, pos);
        return false;
    }
    if (!wholetext && !namesrange() && where == PT_AT) {
        if (HXselected != nullptr) {
            if (clear)
                HXselected->clear(false);
            HXselected->add(optr);
        }
        return true;
    }
    if (HXField *fptr = asfield(optr)) {
        // A range of the text on the current card, or its insertion point before or after.
        int4 start = 0, end;
        if (wholetext)
            end = fptr->gettextsize() > 0 ? fptr->gettextsize() - 1 : 0;
        else if (!fieldmark(ep, fptr, 0, start, end, false))
            return false;
        if (where == PT_AFTER)
            start = end;
        else if (where == PT_BEFORE)
            end = start;
        fptr->seltext(start, end, true);
        return true;
    }
    // A range of a button: a line of its menu becomes its choice.
    if (optr->gettype() != CT_BUTTON) {
        HXeerror->add(EE_CHUNK_NOTFIELD, line, pos);
        return false;
    }
    HXExecPoint text(ep);
    int4 start, end;
    if (!buttonrange(optr, part, text, start, end, true))
        return false;
    const char *t = text.getsvalue().getstring();
    int4 lines = 1;
    for (int4 i = 0; i <= start && i < (int4)text.getsvalue().getlength(); i++)
        if (t[i] == '\n')
            lines++;
    HXExecPoint history(ep);
    history.setnvalue(lines);
    if (optr->setprop(part, P_MENU_HISTORY, history, HXString(), HXString(), false)
        != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    return true;
}

bool HXChunk::cutorcopy(HXExecPoint &ep, bool cut, bool first)
{
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_NOOBJECT, line, pos);
        return false;
    }
    if (namesrange()) {
        // Cutting and copying a field's text come with the field's editing.
        HXeerror->add(EE_CHUNK_NOTFIELD, line, pos);
        return false;
    }
    HXStack *stack = optr->getstack();
    if (stack != nullptr && !stack->iskeyed()) {
        if (HXresult != nullptr)
            HXresult->sets(HXString("can't cut object (stack is password protected)"));
        return true;
    }
    if (cut)
        return optr->cut(first);
    // A copy that cannot be made has said why in the error list.
    return optr->copy(first);
}

bool HXChunk::cut(HXExecPoint &ep, bool first)
{
    return cutorcopy(ep, true, first);
}

bool HXChunk::copy(HXExecPoint &ep, bool first)
{
    return cutorcopy(ep, false, first);
}

bool HXChunk::changeprop(HXExecPoint &ep, Properties which, bool value)
{
    HXObject *optr;
    uint4 part;
    if (!getobj(ep, optr, part, true)) {
        HXeerror->add(EE_CHUNK_BADCHANGEPROP, line, pos);
        return false;
    }
    if (!hastext()) {
        HXExecPoint v(optr, nullptr, nullptr);
        v.setsvalue(HXU_btos(value));
        return optr->setprop(part, which, v, HXString(), HXString(), false) == ES_NORMAL;
    }
    if (optr->gettype() != CT_BUTTON) {
        HXeerror->add(EE_CHUNK_BADCHANGEPROP, line, pos);
        return false;
    }
    // The menu text: one item a line, "(" before a disabled one, the second character
    // of a marked one "c" or "r" (checked or radio), "n" or "u" when unmarked.
    HXExecPoint text(ep);
    int4 start, end;
    if (!buttonrange(optr, part, text, start, end, false))
        return false;
    const char *t = text.getsvalue().getstring();
    int4 length = (int4)text.getsvalue().getlength();
    bool changed = false;
    if (which == P_DISABLED) {
        bool isdisabled = start < length && t[start] == '(';
        if (value && !isdisabled) {
            if (!text.insert(HXString("(", 1), (uint4)start, (uint4)start)) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            changed = true;
        } else if (!value && isdisabled) {
            if (!text.insert(HXString(), (uint4)start, (uint4)start + 1)) {
                HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                return false;
            }
            changed = true;
        }
    } else {
        int4 at = start < length && t[start] == '(' ? start + 1 : start;
        at++;
        if (at < end) {
            static const char marks[][2] = {{'n', 'c'}, {'u', 'r'}};
            for (const auto &m : marks) {
                char from = value ? m[0] : m[1];
                char to = value ? m[1] : m[0];
                if (t[at] == from) {
                    if (!text.insert(HXString(&to, 1), (uint4)at, (uint4)at + 1)) {
                        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
                        return false;
                    }
                    changed = true;
                    break;
                }
            }
        }
    }
    if (changed
        && optr->setprop(part, P_TEXT, text, HXString(), HXString(), false) != ES_NORMAL) {
        HXeerror->add(EE_CHUNK_CANTSET, line, pos);
        return false;
    }
    return true;
}
