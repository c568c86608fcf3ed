// The value commands: put, get, set and return.
#include "commands/HXValueCommands.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXChunk.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXProperty.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

// The show table's code of "message", "msg" and "box": the words that name the message box.
const uint2 SO_MESSAGE = 9;

// The value as the token of an error line; an array or nothing has no text.
HXString valuetext(HXExecPoint &ep)
{
    if (ep.getformat() == VF_ARRAY || ep.getformat() == VF_UNDEFINED || !ep.tos())
        return HXString();
    return ep.getsvalue();
}

// Stores a plain value (not an element) into an engine variable.
inline bool setvariable(HXVariable *v, HXExecPoint &ep)
{
    return v != nullptr && v->set(ep, HXString(), false, false, false);
}

} // namespace

// put

HXPut::HXPut() : source(nullptr), dest(nullptr), prep(PT_INTO) {}

HXPut::~HXPut()
{
    delete source;
    delete dest;
}

Parse_stat HXPut::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &source) != PS_NORMAL) {
        HXperror->add(PE_PUT_BADEXP, sp);
        return PS_ERROR;
    }
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat == PS_EOL || stat == PS_EOF)
        return PS_NORMAL;
    if (stat != PS_NORMAL)
        return PS_ERROR;
    const LT *te;
    if (sp.lookup(SP_FACTOR, te) != PS_NORMAL || te->type != TT_PREP) {
        // Not ours: the handler's parser reads it as the next statement.
        sp.backup();
        return PS_NORMAL;
    }
    switch (te->code) {
    case PT_AFTER:
    case PT_BEFORE:
    case PT_INTO:
        prep = (uint1)te->code;
        break;
    default:
        HXperror->add(PE_PUT_BADPREP, sp);
        return PS_ERROR;
    }
    // "message", "msg" or "box", once or twice, name the message box even where a
    // variable of that name exists.
    if (sp.skip_token(SP_SHOW, TT_UNDEFINED, SO_MESSAGE) == PS_NORMAL) {
        sp.skip_optional(SP_SHOW, TT_UNDEFINED, SO_MESSAGE);
        return PS_NORMAL;
    }
    dest = new HXChunk(true);
    if (dest->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_PUT_BADDEST, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXPut::exec(HXExecPoint &ep)
{
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_PUT_BADEXP, line, pos);
        return ES_ERROR;
    }
    if (dest != nullptr) {
        // Into a whole variable, the commonest store, as the chunk would store it.
        HXVarref *whole = prep == PT_INTO ? dest->getwholevar() : nullptr;
        if (whole != nullptr) {
            if (whole->putinto(ep) == ES_NORMAL)
                return ES_NORMAL;
            HXeerror->add(EE_CHUNK_CANTSET, dest->getline(), dest->getpos());
            HXeerror->add(EE_PUT_CANTSET, line, pos);
            return ES_ERROR;
        }
        if (!dest->set(ep, (Preposition_type)prep)) {
            HXeerror->add(EE_PUT_CANTSET, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    // Only "after" appends to the message box; "before" replaces it like "into".
    if (HXmsgvar == nullptr || !HXmsgvar->set(ep, HXString(), false, true, prep == PT_AFTER)) {
        HXeerror->add(EE_PUT_CANTSETMSG, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// get

HXGet::HXGet() : source(nullptr), it(nullptr) {}

HXGet::~HXGet()
{
    delete source;
    delete it;
}

Parse_stat HXGet::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &source) != PS_NORMAL) {
        HXperror->add(PE_GET_BADEXP, sp);
        return PS_ERROR;
    }
    return getit(sp, it);
}

Exec_stat HXGet::exec(HXExecPoint &ep)
{
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_GET_BADEXP, line, pos);
        return ES_ERROR;
    }
    if (it->set(ep, false) != ES_NORMAL) {
        HXeerror->add(EE_GET_CANTSET, line, pos, valuetext(ep));
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// set

HXSet::HXSet() : target(nullptr), value(nullptr) {}

HXSet::~HXSet()
{
    delete target;
    delete value;
}

Parse_stat HXSet::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_SET_NOTHING, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_FACTOR, te) != PS_NORMAL || te->type != TT_THE)
        sp.backup();
    target = new HXProperty;
    if (target->parse(sp, true) != PS_NORMAL) {
        HXperror->add(PE_SET_NOPROP, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL) {
        HXperror->add(PE_SET_NOTO, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, true, &value) != PS_NORMAL) {
        HXperror->add(PE_SET_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXSet::exec(HXExecPoint &ep)
{
    // A setter that reports through the result leaves only its own text there.
    HXresult->clear();
    if (value->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_SET_BADEXP, line, pos);
        return ES_ERROR;
    }
    if (target->set(ep) != ES_NORMAL) {
        HXeerror->add(EE_SET_BADSET, line, pos, valuetext(ep));
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// return

HXReturn::HXReturn() : source(nullptr), url(nullptr), var(nullptr) {}

HXReturn::~HXReturn()
{
    delete source;
    delete url;
    delete var;
}

Parse_stat HXReturn::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &source) != PS_NORMAL) {
        HXperror->add(PE_RETURN_BADEXP, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) != PS_NORMAL)
        return PS_NORMAL;
    sp.skip_optional(SP_FACTOR, TT_CHUNK, CT_URL);
    Symbol_type type;
    if (sp.next(type) == PS_NORMAL) {
        HXHandler *h = sp.gethandler();
        if (type == ST_ID && h != nullptr && h->findvar(sp.gettoken(), &var) == PS_NORMAL)
            return var->parsearray(sp);
        var = nullptr;
        sp.backup();
    }
    sp.skip_optional(SP_FACTOR, TT_FUNCTION, F_CACHED_URLS);
    if (sp.parseexp(false, true, &url) != PS_NORMAL) {
        HXperror->add(PE_RETURN_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXReturn::exec(HXExecPoint &ep)
{
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_RETURN_BADEXP, line, pos);
        return ES_ERROR;
    }
    setvariable(HXresult, ep);
    if (url != nullptr) {
        if (url->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_RETURN_BADEXP, line, pos);
            return ES_ERROR;
        }
        setvariable(HXurlresult, ep);
    } else if (var != nullptr) {
        if (var->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_RETURN_BADEXP, line, pos);
            return ES_ERROR;
        }
        setvariable(HXurlresult, ep);
        if (var->dofree(ep) != ES_NORMAL) {
            HXeerror->add(EE_RETURN_BADEXP, line, pos);
            return ES_ERROR;
        }
    }
    return ES_EXIT_HANDLER;
}
