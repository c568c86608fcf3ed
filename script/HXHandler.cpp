// Handlers: parsing a handler's body, binding its parameters and running it, and resolving
// the names its statements use.
//
// The per-call arrays (parameter variables, locals, their counts and the constant count)
// are saved at the start of exec and restored at its end, so a recursive call sees fresh
// locals made from the declarations while the parsed references (handler and index) stay
// the same. A parameter slot whose formal is written "@x" aliases the caller's variable and
// is never recycled here.
#include "script/HXHandler.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "script/HXConstant.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXFactory.h"
#include "script/HXHandlerlist.h"
#include "script/HXKeywords.h"
#include "script/HXLiteral.h"
#include "script/HXScriptPoint.h"
#include "script/HXStatement.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

Boolean HXexitall = false;
Boolean HXexplicitvariables = false;
Boolean HXHandler::passed = false;

namespace {

// A formal without its "@".
HXString formalname(const HXString &formal)
{
    if (formal.getlength() > 0 && formal.getstring()[0] == '@')
        return HXString(formal.getstring() + 1, formal.getlength() - 1);
    return formal;
}

Boolean isreference(const HXString &formal)
{
    return formal.getlength() > 0 && formal.getstring()[0] == '@';
}

// A copy whose bytes the caller owns (delete[] of getstring()).
HXString copystring(const HXString &s)
{
    char *bytes = new char[s.getlength() + 1];
    if (s.getlength() > 0)
        memcpy(bytes, s.getstring(), s.getlength());
    bytes[s.getlength()] = '\0';
    return HXString(bytes, s.getlength());
}

void freestring(HXString &s)
{
    delete[] s.getstring();
    s.set(nullptr, 0);
}

} // namespace

// The variables of one call, reused by later calls.
struct HXHandler::Frame {
    Frame *next = nullptr;
    HXVariable **params = nullptr;  // as bound: own ones, or the caller's for "@" formals
    HXVariable **own = nullptr;     // the frame's parameter variables, made when first bound
    HXVariable **vars = nullptr;    // locals, nvars of them made; HXU_growarray's room
    uint4 varroom = 0;
    uint2 paramroom = 0;
    uint2 nvars = 0;

    Frame() = default;
    // Room for at least n parameters (n within HX_MAX_PARAMS); the variables made so far
    // and the first bound ones stay. Doubles the room, so that a run of actuals past the
    // formals grows it a few times only.
    void growparams(uint2 n, uint2 bound)
    {
        uint4 room = (uint4)paramroom * 2;
        if (room < n)
            room = n;
        if (room > HX_MAX_PARAMS)
            room = HX_MAX_PARAMS;
        HXVariable **grownown = new HXVariable *[room];
        HXVariable **grownparams = new HXVariable *[room];
        for (uint4 i = 0; i < room; i++)
            grownown[i] = i < paramroom ? own[i] : nullptr;
        for (uint2 i = 0; i < bound; i++)
            grownparams[i] = params[i];
        delete[] own;
        delete[] params;
        own = grownown;
        params = grownparams;
        paramroom = (uint2)room;
    }
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;
    ~Frame()
    {
        for (uint2 i = 0; i < paramroom; i++)
            delete own[i];
        for (uint2 i = 0; i < nvars; i++)
            delete vars[i];
        delete[] params;
        delete[] own;
        delete[] vars;
    }
};

// Spare frames a handler keeps: enough for a few calls of it deep; deeper recursion makes
// frames that go when their calls end.
static const uint2 SPARE_FRAMES = 4;

HXHandler::HXHandler()
    : hlist(nullptr), statements(nullptr), vars(nullptr), globals(nullptr), params(nullptr),
      varnames(nullptr), varinits(nullptr), pnames(nullptr), constants(nullptr), nglobals(0),
      npassedparams(0), nparams(0), nvnames(0), npnames(0), nconstants(0), executing(0),
      nfixedvars(0), nspareframes(0), spareframes(nullptr), firstline(0), lastline(0),
      next(nullptr), prop(0), array(0), references(0)
{
}

HXHandler::~HXHandler()
{
    // No call can be in progress: the object's script depth keeps a running list alive.
    while (spareframes != nullptr) {
        Frame *f = spareframes;
        spareframes = f->next;
        delete f;
    }
    deletestatements(statements);
    delete[] globals;
    delete[] varnames;
    delete[] varinits;
    delete[] pnames;
    delete[] constants;
}

void HXHandler::deletestatements(HXStatement *list)
{
    HXStatement::deletestatements(list);
}

Parse_stat HXHandler::parse(HXScriptPoint &sp, uint1 property)
{
    firstline = sp.getline();
    hlist = sp.gethlist();
    prop = property;

    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_HANDLER_NONAME, sp);
        return PS_ERROR;
    }
    if (type != ST_ID || sp.lookup(SP_COMMAND, te) == PS_NORMAL) {
        HXperror->add(PE_HANDLER_BADNAME, sp);
        return PS_ERROR;
    }
    name = sp.gettoken();

    if (prop) {
        Parse_stat stat = sp.next(type);
        if (stat == PS_NORMAL && type == ST_LB) {
            if (sp.next(type) != PS_NORMAL || type != ST_ID) {
                HXperror->add(PE_HANDLER_BADPARAM, sp);
                return PS_ERROR;
            }
            HXU_growarray(pnames, npnames);
            pnames[npnames++] = sp.gettoken();
            if (sp.next(type) != PS_NORMAL || type != ST_RB) {
                HXperror->add(PE_HANDLER_BADPARAM, sp);
                return PS_ERROR;
            }
            array = 1;
        } else if (stat == PS_NORMAL)
            sp.backup();
    }

    // Formal parameters up to the end of the line.
    while (true) {
        Parse_stat stat = sp.next(type);
        if (stat == PS_EOL)
            break;
        if (stat == PS_EOF) {
            HXperror->add(PE_HANDLER_BADPARAMEOF, sp);
            return PS_ERROR;
        }
        if (stat != PS_NORMAL) {
            HXperror->add(PE_HANDLER_BADPARAM, sp);
            return PS_ERROR;
        }
        if (type == ST_SEP)
            continue;
        HXExpression *cexp = nullptr;
        if (type != ST_ID || sp.lookup(SP_FACTOR, te) == PS_NORMAL
            || sp.lookupconstant(&cexp) == PS_NORMAL) {
            delete cexp;
            HXperror->add(PE_HANDLER_BADPARAM, sp);
            return PS_ERROR;
        }
        if (!HXH_roomforone(npnames)) {
            HXperror->add(PE_SCRIPT_TOOMANY, sp);
            return PS_ERROR;
        }
        HXU_growarray(pnames, npnames);
        pnames[npnames++] = sp.gettoken();
    }
    for (uint2 i = 0; i < npnames; i++)
        if (isreference(pnames[i]))
            references = 1;
    if (sp.skip_eol() != PS_NORMAL) {
        HXperror->add(PE_HANDLER_BADPARAMEOF, sp);
        return PS_ERROR;
    }
    sp.sethandler(this);

    // The statements, to the "end" line.
    HXStatement *last = nullptr;
    return HXS_readbody(
        sp, {PE_HANDLER_EOF, PE_HANDLER_NOTCOMMAND, PE_HANDLER_NOTCOMMAND}, [] { return BS_NEXT; },
        [&](Body_token kind, const LT *row) {
            if (kind == BT_OTHER) {
                HXperror->add(PE_HANDLER_NOTCOMMAND, sp);
                return BS_FAILED;
            }
            if (kind == BT_STRUCTURE) {
                if (row->type != TT_END) {
                    HXperror->add(PE_HANDLER_BADLINE, sp);
                    return BS_FAILED;
                }
                if (sp.next(type) != PS_NORMAL) {
                    HXperror->add(PE_HANDLER_NOEND, sp);
                    return BS_FAILED;
                }
                if (sp.gettoken() != name) {
                    HXperror->add(PE_HANDLER_BADEND, sp);
                    return BS_FAILED;
                }
                lastline = sp.getline();
                (void)sp.skip_eol();   // the end of the script ends the line as well
                return BS_DONE;
            }
            HXStatement *s = HXS_parsestatement(sp, kind, row);
            if (s == nullptr) {
                HXperror->add(PE_HANDLER_BADSTATEMENT, sp);
                return BS_FAILED;
            }
            if (last == nullptr)
                statements = s;
            else
                last->setnext(s);
            last = s;
            return BS_NEXT;
        });
}

// Runs one statement of a handler. Sizes that scripts choose are allocated without
// throwing; what the C++ library still throws for (a table or string that cannot grow)
// ends the statement with the error of a value past the limit, never the process.
static Exec_stat runguarded(HXStatement *s, HXExecPoint &ep)
{
    try {
        return s->exec(ep);
    } catch (const std::bad_alloc &) {
        HXeerror->add(EE_VALUE_TOOLONG, s->getline(), s->getpos());
        return ES_ERROR;
    }
}

// Binds v to an actual left to be read when bound that is a whole variable holding a number
// alone or a numeric constant, without evaluating it; false for the others, which are
// evaluated and bound.
static inline bool bindready(HXVariable *v, HXParameter *p)
{
    if (!p->isdeferred())
        return false;
    HXExpression *e = p->getexp();
    HXVariable *source;
    switch (e->getready()) {
    case RK_VARIABLE:
        source = static_cast<HXVarref *>(e)->getwhole<RK_VARIABLE>();
        return source->getformat() == VF_NUMBER && v->bindnumber(source->getnumber());
    case RK_PARAMETER:
        source = static_cast<HXVarref *>(e)->getwhole<RK_PARAMETER>();
        return source->getformat() == VF_NUMBER && v->bindnumber(source->getnumber());
    case RK_LOCAL:
        source = static_cast<HXVarref *>(e)->getwhole<RK_LOCAL>();
        return source->getformat() == VF_NUMBER && v->bindnumber(source->getnumber());
    case RK_CONSTANT: {
        HXConstant *c = static_cast<HXConstant *>(e);
        return c->getnvalue() != HX_MAXREAL8
            && v->bindview(c->getsvalue(), c->getnvalue(), VF_BOTH);
    }
    default:
        return false;
    }
}

inline HXHandler::Frame *HXHandler::takeframe(uint2 n)
{
    Frame *f = spareframes;
    if (f != nullptr) {
        spareframes = f->next;
        nspareframes--;
    } else
        f = new Frame;
    if (f->paramroom < n)
        f->growparams(n, 0);
    // do and value may add locals while the call runs: the room HXU_growarray expects, a
    // power of two, which a room that is one already holds when it holds nvnames.
    if (f->varroom < nvnames) {
        uint4 room = HXU_arrayroom(nvnames);
        HXVariable **grown = new HXVariable *[room];
        for (uint2 i = 0; i < f->nvars; i++)
            grown[i] = f->vars[i];
        delete[] f->vars;
        f->vars = grown;
        f->varroom = room;
    }
    for (; f->nvars < nvnames; f->nvars++)
        f->vars[f->nvars] = new HXVariable(varnames[f->nvars]);
    for (uint2 i = 0; i < nvnames; i++)
        if (varinits[i].getlength() != 0)
            f->vars[i]->sets(varinits[i]);
    return f;
}

inline void HXHandler::releaseframe(Frame *f, uint2 nbound)
{
    HXVariable **bound = f->params;
    HXVariable **own = f->own;
    const bool anyreference = references != 0;
    for (uint2 i = 0; i < nbound; i++)
        if (!anyreference || bound[i] == own[i])
            bound[i]->recycle();
    // The locals that do or value added are named by copies that go with the call that
    // made them: a spare frame keeps only the others.
    for (uint2 i = 0; i < f->nvars; i++) {
        if (i < nfixedvars)
            f->vars[i]->recycle();
        else
            delete f->vars[i];
    }
    if (f->nvars > nfixedvars)
        f->nvars = nfixedvars;
    if (nspareframes < SPARE_FRAMES) {
        f->next = spareframes;
        spareframes = f;
        nspareframes++;
    } else
        delete f;
}

Exec_stat HXHandler::exec(HXExecPoint &ep, HXParameter *plist)
{
    // A property handler's first actual is the property's key unless a formal takes it.
    if (prop && !array && plist != nullptr)
        plist = plist->getnext();

    // Bind the actuals before the running call's arrays change: a recursive call's actuals
    // name the caller's variables. The frame has room for the formals; actuals past them
    // make their room as they come.
    Frame *f = takeframe(npnames);
    // Locals, which a store into a variable cannot be taken to change.
    HXVariable **newparams = f->params;
    HXVariable **own = f->own;
    const bool anyreference = references != 0;
    HXParameter *p = plist;
    Boolean failed = false;
    uint2 made = 0;
    uint2 newnpassed = 0;
    for (; made < npnames || p != nullptr; made++) {
        if (made == f->paramroom) {
            // Parameter lists come from the parser, which keeps them within a 16-bit count.
            assert(made < HX_MAX_PARAMS);
            f->growparams(made + 1, made);
            newparams = f->params;
            own = f->own;
        }
        if (anyreference && made < npnames && isreference(pnames[made])) {
            newparams[made] = p != nullptr ? p->getvar() : nullptr;
            if (newparams[made] == nullptr) {
                failed = true;
                break;
            }
        } else {
            HXVariable *v = own[made];
            if (v == nullptr)
                v = own[made] = new HXVariable(made < npnames ? pnames[made] : HXString());
            newparams[made] = v;
            if (p != nullptr && !bindready(v, p)) {
                if (p->eval(ep) != ES_NORMAL) {
                    failed = true;
                    break;
                }
                // A whole variable takes any value, an array too.
                (void)v->bind(ep, p->outlives());
            }
        }
        if (p != nullptr) {
            newnpassed++;
            p = p->getnext();
        }
    }
    if (failed) {
        releaseframe(f, made);
        HXeerror->add(EE_HANDLER_BADPARAM, firstline - 1, 1, name);
        return ES_ERROR;
    }
    uint2 newnparams = made;

    uint2 oldnpassed = npassedparams;
    uint2 oldnparams = nparams;
    HXVariable **oldparams = params;
    HXVariable **oldvars = vars;
    uint2 oldnvnames = nvnames;
    uint2 oldnconstants = nconstants;
    npassedparams = newnpassed;
    nparams = newnparams;
    params = newparams;
    vars = f->vars;
    executing++;

    HXresult->clear();
    if (HXtrace)
        HXB_trace(ep, (statements != nullptr ? statements->getline() : firstline) - 1, 0);

    Exec_stat stat = ES_NORMAL;
    HXStatement *sptr = statements;
    while (sptr != nullptr) {
        if (HXtrace)
            HXB_trace(ep, sptr->getline(), sptr->getpos());
        stat = runguarded(sptr, ep);
        if (stat == ES_ERROR || stat == ES_NEXT_REPEAT || stat == ES_EXIT_REPEAT) {
            // While the debugger traces, it sees the failure and the statement runs again.
            while (HXtrace && stat != ES_NORMAL) {
                HXB_error(ep, sptr->getline(), sptr->getpos(), EE_HANDLER_BADSTATEMENT);
                if (!HXtrace)
                    break;
                stat = runguarded(sptr, ep);
            }
            if (stat == ES_ERROR) {
                HXeerror->add(EE_HANDLER_BADSTATEMENT, sptr->getline(), sptr->getpos(), name);
                break;
            }
            if (stat != ES_NORMAL) {
                // next repeat or exit repeat outside a loop: skipped over
                stat = ES_NORMAL;
                sptr = sptr->getnext();
                continue;
            }
        }
        if (stat == ES_NORMAL) {
            sptr = HXexitall ? nullptr : sptr->getnext();
            continue;
        }
        if (stat == ES_EXIT_HANDLER || stat == ES_EXIT_SWITCH)
            stat = ES_NORMAL;
        break;
    }

    if (HXtrace)
        HXB_trace(ep, lastline, 0);
    executing--;
    // Locals that do or value made while the call ran may have moved the array.
    if (vars != f->vars) {
        f->vars = vars;
        f->varroom = HXU_arrayroom(nvnames);
    }
    f->nvars = nvnames;
    releaseframe(f, nparams);
    // Locals and constants that do or value made while the call ran go with it.
    if (nvnames > oldnvnames || nconstants > oldnconstants)
        freecopies(oldnvnames, oldnconstants);
    npassedparams = oldnpassed;
    nparams = oldnparams;
    params = oldparams;
    vars = oldvars;
    nvnames = oldnvnames;
    nconstants = oldnconstants;

    if (stat == ES_PASS)
        passed = true;
    return stat;
}

void HXHandler::freecopies(uint2 fromvar, uint2 fromconstant)
{
    for (uint2 i = fromvar; i < nvnames; i++) {
        freestring(varnames[i]);
        freestring(varinits[i]);
    }
    for (uint2 i = fromconstant; i < nconstants; i++) {
        freestring(constants[i].name);
        freestring(constants[i].value);
    }
}

Parse_stat HXHandler::findvar(const HXString &vname, HXVarref **dptr)
{
    for (uint2 i = 0; i < nvnames; i++)
        if (varnames[i] == vname) {
            *dptr = new HXVarref(this, i, false);
            return PS_NORMAL;
        }
    for (uint2 i = 0; i < npnames; i++)
        if (formalname(pnames[i]) == vname) {
            *dptr = new HXVarref(this, i, true);
            return PS_NORMAL;
        }
    for (uint2 i = 0; i < nglobals; i++)
        if (globals[i]->getname() == vname) {
            *dptr = new HXVarref(globals[i]);
            return PS_NORMAL;
        }
    if (vname.getlength() > 0 && vname.getstring()[0] == '$') {
        *dptr = new HXVarref(HXHandlerlist::getglobal(vname));
        return PS_NORMAL;
    }
    if (hlist == nullptr)
        return PS_NO_MATCH;
    return hlist->findvar(vname, dptr);
}

Parse_stat HXHandler::newvar(const HXString &vname, const HXString &init, HXVarref **dptr)
{
    if (vname.getlength() > 0 && vname.getstring()[0] == '$') {
        HXVariable *gptr = HXHandlerlist::getglobal(vname);
        if (dptr != nullptr)
            *dptr = new HXVarref(gptr);
        return PS_NORMAL;
    }
    if (!HXH_roomforone(nvnames))
        return PS_ERROR;
    HXU_growarray(varnames, nvnames);
    HXU_growarray(varinits, nvnames);
    if (executing) {
        // Made by do or value while a call runs: the local exists at once in this call.
        varnames[nvnames] = copystring(vname);
        varinits[nvnames] = copystring(init);
        HXU_growarray(vars, nvnames);
        vars[nvnames] = new HXVariable(varnames[nvnames]);
        vars[nvnames]->sets(varinits[nvnames]);
    } else {
        varnames[nvnames] = vname;
        varinits[nvnames] = init;
        nfixedvars = nvnames + 1;
    }
    if (dptr != nullptr)
        *dptr = new HXVarref(this, nvnames, false);
    nvnames++;
    return PS_NORMAL;
}

Parse_stat HXHandler::findconstant(const HXString &cname, HXExpression **dptr)
{
    for (uint2 i = 0; i < nconstants; i++)
        if (constants[i].name == cname) {
            *dptr = new HXLiteral(constants[i].value);
            return PS_NORMAL;
        }
    if (hlist == nullptr)
        return PS_NO_MATCH;
    return hlist->findconstant(cname, dptr);
}

Parse_stat HXHandler::newconstant(const HXString &cname, const HXString &value)
{
    if (!HXH_roomforone(nconstants))
        return PS_ERROR;
    HXU_growarray(constants, nconstants);
    if (executing) {
        constants[nconstants].name = copystring(cname);
        constants[nconstants].value = copystring(value);
    } else {
        constants[nconstants].name = cname;
        constants[nconstants].value = value;
    }
    nconstants++;
    return PS_NORMAL;
}

Parse_stat HXHandler::newglobal(const HXString &gname)
{
    for (uint2 i = 0; i < nglobals; i++)
        if (globals[i]->getname() == gname)
            return PS_NORMAL;
    if (!HXH_roomforone(nglobals))
        return PS_ERROR;
    HXVariable *gptr = HXHandlerlist::getglobal(gname);
    HXU_growarray(globals, nglobals);
    globals[nglobals++] = gptr;
    return PS_NORMAL;
}

Exec_stat HXHandler::getnparams(uint2 &n)
{
    n = npassedparams;
    return ES_NORMAL;
}

Exec_stat HXHandler::getparam(uint2 n, HXExecPoint &ep)
{
    if (n == 0) {
        ep.setsvalue(name);
        return ES_NORMAL;
    }
    if (n > nparams) {
        HXeerror->add(EE_HANDLER_BADPARAMINDEX, 0, 0);
        return ES_ERROR;
    }
    params[n - 1]->eval(ep, false);
    return ES_NORMAL;
}

void HXHandler::getvarnames(HXExecPoint &ep, Boolean withglobals)
{
    ep.clear();
    for (uint2 i = 0; i < npnames; i++)
        ep.concat(pnames[i], EC_COMMA, i == 0);
    ep.concat(HXString(), EC_RETURN, false);
    for (uint2 i = 0; i < nvnames; i++)
        ep.concat(varnames[i], EC_COMMA, i == 0);
    ep.concat(HXString(), EC_RETURN, false);
    if (hlist != nullptr)
        hlist->appendvarnames(ep);
    if (withglobals) {
        ep.concat(HXString(), EC_RETURN, false);
        for (uint2 i = 0; i < nglobals; i++)
            ep.concat(globals[i]->getname(), EC_COMMA, i == 0);
    }
}

Exec_stat HXHandler::eval(HXExecPoint &ep)
{
    HXScriptPoint sp(ep);
    sp.sethandler(this);
    HXExpression *exp = nullptr;
    Exec_stat stat = ES_ERROR;
    if (sp.parseexp(false, true, &exp) == PS_NORMAL && sp.nexttoken() == PS_EOF
        && exp->eval(ep) == ES_NORMAL) {
        // The value may view the text of the script point, which dies here.
        if ((ep.getformat() != VF_STRING && ep.getformat() != VF_BOTH) || ep.grabsvalue())
            stat = ES_NORMAL;
    }
    delete exp;
    return stat;
}

Exec_stat HXHandler::getvar(HXExecPoint &ep)
{
    HXVarref *ref = nullptr;
    if (findvar(ep.getsvalue(), &ref) != PS_NORMAL)
        return ES_ERROR;
    Exec_stat stat = ref->eval(ep);
    delete ref;
    if (stat != ES_NORMAL)
        return ES_ERROR;
    ep.tos();
    return ES_NORMAL;
}

Exec_stat HXHandler::setvar(const HXString &vname, HXExecPoint &ep)
{
    HXVarref *ref = nullptr;
    if (findvar(vname, &ref) != PS_NORMAL)
        return ES_ERROR;
    Exec_stat stat = ref->set(ep, false);
    delete ref;
    return stat;
}

Exec_stat HXHandler::doscript(HXExecPoint &ep, uint2 line, uint2 pos)
{
    HXScriptPoint sp(ep);
    // The whole text for error reports: the script point's own copy outlives the run,
    // while ep's text may view a variable that the statements change.
    HXString text(sp.getscript());

    HXScoped implicit(HXexplicitvariables, false);
    HXStatement *first = nullptr;
    HXStatement *last = nullptr;
    Boolean failed = false;
    Symbol_type type;
    const LT *te;
    while (!failed) {
        Parse_stat stat = sp.next(type);
        if (stat == PS_EOL) {
            if (sp.skip_eol() != PS_NORMAL)
                break;
            continue;
        }
        if (stat == PS_EOF)
            break;
        HXStatement *newstatement = nullptr;
        if (stat == PS_NORMAL && type == ST_ID) {
            if (sp.lookup(SP_COMMAND, te) != PS_NORMAL)
                newstatement = new HXComref(sp.gettoken());
            else if (te->type == TT_STATEMENT)
                newstatement = HXN_new_statement(te->code);
            else {
                HXeerror->add(EE_DO_NOTCOMMAND, line, pos, sp.gettoken());
                failed = true;
                break;
            }
        } else {
            HXeerror->add(EE_DO_BADLINE, line, pos, sp.gettoken());
            failed = true;
            break;
        }
        if (last == nullptr)
            first = newstatement;
        else
            last->setnext(newstatement);
        last = newstatement;
        if (newstatement->parse(sp) != PS_NORMAL) {
            HXeerror->add(EE_DO_BADPARSE, line, pos, text);
            failed = true;
        }
    }
    implicit.restore();
    if (failed) {
        deletestatements(first);
        return ES_ERROR;
    }

    HXExecPoint ep2(ep);
    while (first != nullptr) {
        HXStatement *sptr = first;
        first = first->getnext();
        Exec_stat stat = sptr->exec(ep2);
        delete sptr;
        if (stat == ES_ERROR) {
            deletestatements(first);
            HXeerror->add(EE_DO_BADEXEC, line, pos, text);
            return ES_ERROR;
        }
        if (HXexitall || stat != ES_NORMAL) {
            deletestatements(first);
            return ES_NORMAL;
        }
    }
    if (HXscreen != nullptr && HXscreen->abortkey()) {
        HXeerror->add(EE_DO_ABORT, line, pos);
        return ES_ERROR;
    }
    return ES_NORMAL;
}
