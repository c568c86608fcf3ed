// The declarations: parsing global, local and constant.
//
// The names and initial values recorded are views into the script text, which lives as
// long as the parsed script (a do text's handler copies what it is given while it runs).
#include "script/HXDeclarations.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

// Whether the current token can be declared: a word that is neither a factor-table word
// nor a constant. A constant lookup's node is deleted.
bool declarable(HXScriptPoint &sp, Symbol_type type)
{
    const LT *te;
    HXExpression *cexp = nullptr;
    if (type != ST_ID || sp.lookup(SP_FACTOR, te) == PS_NORMAL)
        return false;
    if (sp.lookupconstant(&cexp) == PS_NORMAL) {
        delete cexp;
        return false;
    }
    return true;
}

// After a declared name: a comma goes on with the next name (PS_NORMAL), the end of the
// line or script ends the declaration (PS_EOL), anything else is parse error 398.
Parse_stat afterdeclaration(HXScriptPoint &sp)
{
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat == PS_EOL || stat == PS_EOF)
        return PS_EOL;
    if (stat == PS_NORMAL && type == ST_SEP)
        return PS_NORMAL;
    HXperror->add(PE_STATEMENT_BADCHAR, sp);
    return PS_ERROR;
}

} // namespace

Parse_stat HXGlobal::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    while (true) {
        Parse_stat stat = sp.next(type);
        // "global" alone, or a list ending in a comma at the end of the line
        if (stat == PS_EOL || stat == PS_EOF)
            return PS_NORMAL;
        HXHandler *h = sp.gethandler();
        HXHandlerlist *hl = sp.gethlist();
        if (stat != PS_NORMAL || !declarable(sp, type) || (h == nullptr && hl == nullptr)) {
            HXperror->add(PE_GLOBAL_BADNAME, sp);
            return PS_ERROR;
        }
        Parse_stat made = h != nullptr ? h->newglobal(sp.gettoken())
                                       : hl->newglobal(sp.gettoken());
        if (made != PS_NORMAL) {
            HXperror->add(PE_GLOBAL_BADNAME, sp);
            return PS_ERROR;
        }
        stat = afterdeclaration(sp);
        if (stat != PS_NORMAL)
            return stat == PS_EOL ? PS_NORMAL : PS_ERROR;
    }
}

Exec_stat HXGlobal::exec(HXExecPoint &)
{
    return ES_NORMAL;
}

HXLocaltoken::HXLocaltoken() : constant(0) {}

Parse_stat HXLocaltoken::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    while (true) {
        Parse_stat stat = sp.next(type);
        if (stat == PS_EOL || stat == PS_EOF)
            return PS_NORMAL;
        HXHandler *h = sp.gethandler();
        HXHandlerlist *hl = sp.gethlist();
        if (stat != PS_NORMAL || !declarable(sp, type) || (h == nullptr && hl == nullptr)) {
            HXperror->add(PE_LOCAL_BADNAME, sp);
            return PS_ERROR;
        }
        HXString name = sp.gettoken();

        // A name may be declared once; with explicitVariables it may not hide a global.
        HXExpression *cexp = nullptr;
        HXVarref *ref = nullptr;
        Boolean found = h != nullptr
            ? h->findconstant(name, &cexp) == PS_NORMAL || h->findvar(name, &ref) == PS_NORMAL
            : hl->findconstant(name, &cexp) == PS_NORMAL || hl->findvar(name, &ref) == PS_NORMAL;
        delete cexp;
        delete ref;
        ref = nullptr;
        if (!found && HXexplicitvariables)
            for (HXVariable *v = HXglobals; v != nullptr && !found; v = v->getnext())
                found = v->getname() == name;
        if (found) {
            HXperror->add(PE_LOCAL_SHADOW, sp);
            return PS_ERROR;
        }

        HXString init;
        if (sp.skip_token(SP_FACTOR, TT_BINOP, O_EQUAL) == PS_NORMAL) {
            stat = sp.next(type);
            Boolean valid = stat == PS_NORMAL;
            if (valid && type == ST_MIN) {
                // A negative number: the text from the sign through the digits.
                const char *minus = sp.gettoken().getstring();
                valid = sp.next(type) == PS_NORMAL && type == ST_NUM;
                if (valid) {
                    const HXString &digits = sp.gettoken();
                    init.set(minus, (uint4)(digits.getstring() + digits.getlength() - minus));
                }
            } else if (valid)
                init = sp.gettoken();
            if (!valid) {
                HXperror->add(constant ? PE_CONSTANT_BADINIT : PE_LOCAL_BADINIT, sp);
                return PS_ERROR;
            }
        } else if (constant) {
            HXperror->add(PE_CONSTANT_NOINIT, sp);
            return PS_ERROR;
        }

        if (constant) {
            Parse_stat made = h != nullptr ? h->newconstant(name, init)
                                           : hl->newconstant(name, init);
            if (made != PS_NORMAL) {
                HXperror->add(PE_LOCAL_BADNAME, sp);
                return PS_ERROR;
            }
        } else {
            // The declaration itself needs no reference to the variable.
            Parse_stat made = h != nullptr ? h->newvar(name, init, &ref)
                                           : hl->newvar(name, init, &ref);
            delete ref;
            if (made != PS_NORMAL) {
                HXperror->add(PE_LOCAL_BADNAME, sp);
                return PS_ERROR;
            }
        }
        stat = afterdeclaration(sp);
        if (stat != PS_NORMAL)
            return stat == PS_EOL ? PS_NORMAL : PS_ERROR;
    }
}

Exec_stat HXLocaltoken::exec(HXExecPoint &)
{
    return ES_NORMAL;
}
