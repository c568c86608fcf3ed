// The convert command.
#include "commands/HXConvert.h"

#include "foundation/HXDate.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "script/HXChunk.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

const char INVALID_DATE[] = "invalid date";

bool isand(HXScriptPoint &sp)
{
    const LT *te;
    return sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_BINOP && te->code == O_AND;
}

// Whether the next token is "from" or a word of the "to" class; it is stepped back over.
bool formsfollow(HXScriptPoint &sp)
{
    if (sp.skip_token(SP_FACTOR, TT_FROM, PT_FROM) != PS_NORMAL
        && sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL)
        return false;
    sp.backup();
    return true;
}

} // namespace

HXConvert::HXConvert()
    : container(nullptr), source(nullptr), it(nullptr), fform(CF_UNDEFINED),
      fsform(CF_UNDEFINED), pform(CF_UNDEFINED), sform(CF_UNDEFINED)
{
}

HXConvert::~HXConvert()
{
    delete container;
    delete source;
    delete it;
}

// A modifier (short, abbreviated, long, internet) waits for "date" or "time", which
// completes the form as modifier + base, abbreviated by default; "english" and "system"
// add their offset to every date or time form after them in the list. "seconds" and
// "dateitems" complete the list at once.
Parse_stat HXConvert::parseforms(HXScriptPoint &sp, Convert_form &first, Convert_form &second)
{
    Convert_form *slots[2] = {&first, &second};
    uint2 nforms = 0;
    uint2 modifier = 0;
    uint2 offset = 0;
    bool needform = true;   // at the start, after a modifier, a locale word or "and"
    while (true) {
        Symbol_type type;
        Parse_stat stat = sp.next(type);
        if (stat == PS_ERROR)
            return PS_ERROR;
        if (stat != PS_NORMAL) {
            if (needform) {
                HXperror->add(PE_CONVERT_NOFORM, sp);
                return PS_ERROR;
            }
            return PS_NORMAL;
        }
        const LT *te;
        if (sp.lookup(SP_CONVERT, te) != PS_NORMAL) {
            if (!needform) {
                if (isand(sp) && nforms < 2) {
                    needform = true;
                    continue;
                }
                sp.backup();
                return PS_NORMAL;
            }
            HXperror->add(isand(sp) ? PE_CONVERT_NOTAND : PE_CONVERT_NOTFORM, sp);
            return PS_ERROR;
        }
        if (!needform) {
            sp.backup();
            return PS_NORMAL;
        }
        switch (te->code) {
        case CF_SHORT:
        case CF_ABBREVIATED:
        case CF_LONG:
        case CF_INTERNET:
            if (modifier != 0) {
                HXperror->add(PE_CONVERT_NOTFORM, sp);
                return PS_ERROR;
            }
            modifier = te->code;
            break;
        case CF_ENGLISH:
        case CF_SYSTEM:
            offset = te->code;
            break;
        case CF_DATE:
        case CF_TIME:
            *slots[nforms++] = (Convert_form)((modifier != 0 ? modifier : (uint2)CF_ABBREVIATED)
                                              + te->code + offset);
            modifier = 0;
            needform = false;
            break;
        case CF_SECONDS:
        case CF_DATEITEMS:
            if (modifier != 0) {
                HXperror->add(PE_CONVERT_NOTFORM, sp);
                return PS_ERROR;
            }
            *slots[nforms++] = (Convert_form)te->code;
            return PS_NORMAL;
        default:
            HXperror->add(PE_CONVERT_NOTFORM, sp);
            return PS_ERROR;
        }
    }
}

Parse_stat HXConvert::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // A container is converted in place; anything else is an expression whose value goes
    // into "it". The container's failed attempt leaves no error behind, and a container
    // must be the whole operand: one followed by anything but "from" or a "to" word (the
    // f of f(), the x of x + 1) is read again as the start of an expression.
    if (formsfollow(sp)) {
        HXperror->add(PE_CONVERT_NOCONTAINER, sp);
        return PS_ERROR;
    }
    HXScriptPoint start(sp);
    container = new HXChunk(true);
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    Parse_stat stat = container->parse(sp, false);
    quiet.restore();
    if (stat == PS_NORMAL && !formsfollow(sp))
        stat = PS_ERROR;
    if (stat != PS_NORMAL) {
        delete container;
        container = nullptr;
        sp = start;
        if (sp.parseexp(false, true, &source) != PS_NORMAL || source == nullptr
            || getit(sp, it) != PS_NORMAL) {
            HXperror->add(PE_CONVERT_NOCONTAINER, sp);
            return PS_ERROR;
        }
    }
    if (sp.skip_token(SP_FACTOR, TT_FROM, PT_FROM) == PS_NORMAL
        && parseforms(sp, fform, fsform) != PS_NORMAL)
        return PS_ERROR;
    if (sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL
        || parseforms(sp, pform, sform) != PS_NORMAL) {
        HXperror->add(PE_CONVERT_NOTO, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXConvert::exec(HXExecPoint &ep)
{
    HXresult->clear();
    Exec_stat stat = container != nullptr ? container->eval(ep) : source->eval(ep);
    if (stat != ES_NORMAL) {
        HXeerror->add(EE_CONVERT_CANTGET, line, pos);
        return ES_ERROR;
    }
    if (!HXD_convert(ep, fform, fsform, pform, sform)) {
        HXresult->sets(HXString(INVALID_DATE));
        return ES_NORMAL;
    }
    bool stored = container != nullptr ? container->set(ep, PT_INTO)
                                       : it->set(ep, false) == ES_NORMAL;
    if (!stored) {
        HXeerror->add(EE_CONVERT_CANTSET, line, pos, ep.getsvalue());
        return ES_ERROR;
    }
    return ES_NORMAL;
}
