// Handler lists: the parse of a whole script and its script-level names.
//
// Text outside handlers is ignored line by line, except the script-level declarations,
// which record their names here and leave no statement behind.
#include "script/HXHandlerlist.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXFactory.h"
#include "script/HXKeywords.h"
#include "script/HXLiteral.h"
#include "script/HXScriptPoint.h"
#include "script/HXStatement.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

// Turns one object's script into lists that later lookups search. parse walks the text once,
// giving each script-level declaration or handler to its own parser with the same script point.
// The new and find methods add names and resolve them to fresh nodes the caller owns. The
// variables stay here, except globals, which sit on the shared HXglobals list and are only pointed
// to.
HXHandlerlist::HXHandlerlist()
    : handlers{nullptr, nullptr, nullptr, nullptr}, object(nullptr), vars(nullptr),
      globals(nullptr), constants(nullptr), nglobals(0), nconstants(0)
{
}

HXHandlerlist::~HXHandlerlist()
{
    // The head moves on before its handler is deleted, because the link to the next one is inside
    // it.
    for (HXHandler *&head : handlers)
        while (head != nullptr) {
            HXHandler *hptr = head;
            head = head->getnext();
            delete hptr;
        }
    while (vars != nullptr) {
        HXVariable *vptr = vars;
        vars = vars->getnext();
        delete vptr;
    }
    // Only the array of pointers goes; the globals stay on HXglobals for other scripts that
    // declare them.
    delete[] globals;
    delete[] constants;
}

Parse_stat HXHandlerlist::parse(HXObject *objptr, const char *script)
{
    object = objptr;
    HXScriptPoint sp(objptr, this, script);
    Symbol_type type;
    const LT *te;
    while (true) {
        switch (sp.next(type)) {
        case PS_EOL:
            // No further line means the script ended normally, even if it held no handler.
            if (sp.skip_eol() != PS_NORMAL)
                return PS_NORMAL;
            continue;
        case PS_EOF:
            return PS_NORMAL;
        case PS_NORMAL:
            break;
        default:
            HXperror->add(PE_SCRIPT_BADCHAR, sp);
            return PS_ERROR;
        }
        if (type == ST_ID && sp.lookup(SP_HANDLER, te) == PS_NORMAL) {
            if (te->type == TT_VARIABLE) {
                // The declaration records its names in this list; the statement itself
                // is not needed.
                sp.sethandler(nullptr);
                // The table row's code picks which kind of declaration statement is made.
                HXStatement *decl = HXN_new_statement(te->code);
                Parse_stat stat = decl->parse(sp);
                delete decl;
                if (stat != PS_NORMAL) {
                    HXperror->add(PE_SCRIPT_BADDECLARATION, sp);
                    return PS_ERROR;
                }
                continue;
            }
            if (te->type == TT_HANDLER && te->code >= HT_MESSAGE && te->code <= HT_SETPROP) {
                HXHandler *newhandler = new HXHandler();
                Parse_stat stat =
                    newhandler->parse(sp, te->code == HT_GETPROP || te->code == HT_SETPROP);
                // Done before the status is tested, so that sp does not keep a pointer to a
                // handler deleted below.
                sp.sethandler(nullptr);
                if (stat != PS_NORMAL) {
                    delete newhandler;
                    HXperror->add(PE_SCRIPT_BADHANDLER, sp);
                    return PS_ERROR;
                }
                // Slots are numbered from code minus one, as findhandler reads them. Appending at
                // the tail keeps script order, so of two handlers with one name and kind the
                // earlier is found.
                HXHandler *&head = handlers[te->code - 1];
                if (head == nullptr)
                    head = newhandler;
                else {
                    HXHandler *hptr = head;
                    while (hptr->getnext() != nullptr)
                        hptr = hptr->getnext();
                    hptr->setnext(newhandler);
                }
                continue;
            }
        }
        // Anything else at script level is dropped up to the end of its line.
        if (sp.skip_eol() != PS_NORMAL)
            return PS_NORMAL;
    }
}

HXVariable *HXHandlerlist::getglobal(const HXString &gname)
{
    for (HXVariable *vptr = HXglobals; vptr != nullptr; vptr = vptr->getnext())
        if (vptr->getname() == gname)
            return vptr;
    HXVariable *gptr = new HXVariable(HXString());
    // The global outlives the script that first names it, so its name must be a copy and not a
    // view of that text.
    gptr->setname(gname.clone());
    gptr->setnext(HXglobals);
    HXglobals = gptr;
    return gptr;
}

// The order decides which name hides another: script locals, declared globals, then msg and each.
// A script local called msg therefore hides the built-in one.
Parse_stat HXHandlerlist::findvar(const HXString &vname, HXVarref **dptr)
{
    for (HXVariable *vptr = vars; vptr != nullptr; vptr = vptr->getnext())
        if (vptr->getname() == vname) {
            *dptr = new HXVarref(vptr);
            return PS_NORMAL;
        }
    for (uint2 i = 0; i < nglobals; i++)
        if (globals[i]->getname() == vname) {
            *dptr = new HXVarref(globals[i]);
            return PS_NORMAL;
        }
    if (HXmsgvar != nullptr && vname == HXString("msg")) {
        *dptr = new HXVarref(HXmsgvar);
        return PS_NORMAL;
    }
    if (HXeachvar != nullptr && vname == HXString("each")) {
        *dptr = new HXVarref(HXeachvar);
        return PS_NORMAL;
    }
    return PS_NO_MATCH;
}

// Duplicates are not checked here; findvar would return the first. dptr may be null when no
// reference is wanted.
Parse_stat HXHandlerlist::newvar(const HXString &vname, const HXString &init, HXVarref **dptr)
{
    HXVariable *newvar = new HXVariable(vname);
    newvar->sets(init);
    if (vars == nullptr)
        vars = newvar;
    else {
        HXVariable *vptr = vars;
        while (vptr->getnext() != nullptr)
            vptr = vptr->getnext();
        vptr->setnext(newvar);
    }
    if (dptr != nullptr)
        *dptr = new HXVarref(newvar);
    return PS_NORMAL;
}

Parse_stat HXHandlerlist::newglobal(const HXString &gname)
{
    HXVariable *gptr = getglobal(gname);
    // getglobal gives one variable per name, so comparing pointers is enough. Declaring a name
    // again succeeds, even when the array is full.
    for (uint2 i = 0; i < nglobals; i++)
        if (globals[i] == gptr)
            return PS_NORMAL;
    if (!HXH_roomforone(nglobals))
        return PS_ERROR;
    // The array must grow while nglobals is still the old count, which is also the index of the
    // new entry.
    HXU_growarray(globals, nglobals);
    globals[nglobals++] = gptr;
    return PS_NORMAL;
}

Parse_stat HXHandlerlist::findconstant(const HXString &cname, HXExpression **dptr)
{
    for (uint2 i = 0; i < nconstants; i++)
        if (constants[i].name == cname) {
            *dptr = new HXLiteral(constants[i].value);
            return PS_NORMAL;
        }
    return PS_NO_MATCH;
}

Parse_stat HXHandlerlist::newconstant(const HXString &cname, const HXString &value)
{
    if (!HXH_roomforone(nconstants))
        return PS_ERROR;
    HXU_growarray(constants, nconstants);
    constants[nconstants].name = cname;
    constants[nconstants].value = value;
    nconstants++;
    return PS_NORMAL;
}

void HXHandlerlist::appendvarnames(HXExecPoint &ep)
{
    Boolean first = true;
    for (HXVariable *vptr = vars; vptr != nullptr; vptr = vptr->getnext()) {
        // The first name takes no comma before it: locals x, y and z append x,y,z.
        ep.concat(vptr->getname(), EC_COMMA, first);
        first = false;
    }
}
