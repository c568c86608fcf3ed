// The control structures: their parse, line by line, and their exec.
//
// Every statement list of a structure runs by one rule (runstatement and the loops that
// call it): while the debugger traces, each statement is shown to it first, and a failure is
// handed to it and the statement runs again; a failure that stays is reported with the
// structure's own code at the structure's own line and position, after whatever the nested
// statement added, so the error list reads from the innermost failure outwards.
#include "script/HXControlStructures.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXFactory.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXStatement.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

void append(HXStatement *&head, HXStatement *&tail, HXStatement *s)
{
    if (tail == nullptr)
        head = s;
    else
        tail->setnext(s);
    tail = s;
}

// Whether the token after "end" is the command word of statement number which.
bool endof(HXScriptPoint &sp, Statements which)
{
    Symbol_type type;
    const LT *te;
    return sp.next(type) == PS_NORMAL && sp.lookup(SP_COMMAND, te) == PS_NORMAL
        && te->type == TT_STATEMENT && te->code == which;
}

// Reads the loop or catch variable: the current token must be a word that is no constant;
// it names a variable of the handler being parsed, made empty when it is new. A constant
// lookup's node is deleted.
bool getvariable(HXScriptPoint &sp, Symbol_type type, HXVarref **var)
{
    HXExpression *cexp = nullptr;
    if (type != ST_ID || sp.lookupconstant(&cexp) == PS_NORMAL) {
        delete cexp;
        return false;
    }
    HXHandler *h = sp.gethandler();
    if (h == nullptr)
        return false;
    if (h->findvar(sp.gettoken(), var) == PS_NORMAL)
        return true;
    *var = nullptr;
    return h->newvar(sp.gettoken(), HXString(), var) == PS_NORMAL && *var != nullptr;
}

// Parses one expression into *dest; on failure frees what was built and adds code.
bool getexpression(HXScriptPoint &sp, HXExpression **dest, Parse_errors code)
{
    delete *dest;
    *dest = nullptr;
    if (sp.parseexp(false, true, dest) != PS_NORMAL) {
        delete *dest;
        *dest = nullptr;
        HXperror->add(code, sp);
        return false;
    }
    return true;
}

// Runs s once: shown to the debugger first while it traces; while it
// traces, a failure is handed to it and s runs again until s succeeds or tracing stops.
// What the C++ library throws for memory it cannot get ends the statement with the error
// of a value past the limit, inside the structure, so that a try around it catches it.
static Exec_stat guarded(HXStatement *s, HXExecPoint &ep)
{
    try {
        return s->exec(ep);
    } catch (const std::bad_alloc &) {
        HXeerror->add(EE_VALUE_TOOLONG, s->getline(), s->getpos());
        return ES_ERROR;
    }
}

Exec_stat runstatement(HXStatement *s, HXExecPoint &ep, Exec_errors code)
{
    if (HXtrace)
        HXB_trace(ep, s->getline(), s->getpos());
    Exec_stat stat = guarded(s, ep);
    while (stat == ES_ERROR && HXtrace) {
        HXB_error(ep, s->getline(), s->getpos(), code);
        if (!HXtrace)
            break;
        stat = guarded(s, ep);
    }
    return stat;
}

// Evaluates e into ep with the same debugger retry; a failure that stays adds code at the
// structure's line and position.
bool evaluate(HXExpression *e, HXExecPoint &ep, Exec_errors code, uint2 line, uint2 pos)
{
    Exec_stat stat = e->eval(ep);
    while (stat != ES_NORMAL && HXtrace) {
        HXB_error(ep, line, pos, code);
        if (!HXtrace)
            break;
        stat = e->eval(ep);
    }
    if (stat != ES_NORMAL) {
        HXeerror->add(code, line, pos);
        return false;
    }
    return true;
}

// An evaluated value as a number; an array or a text that is not a number gives false.
bool getnumber(HXExecPoint &ep, real8 &n)
{
    if (ep.getformat() == VF_ARRAY || ep.getformat() == VF_UNDEFINED || !ep.ton())
        return false;
    n = ep.getnvalue();
    return true;
}

// Whether a condition's value holds: its text is "true" in any case.
bool istrue(HXExecPoint &ep)
{
    if (ep.getformat() == VF_ARRAY || ep.getformat() == VF_UNDEFINED)
        return false;
    return ep.getsvalue() == HXString("true", 4);
}

// One element's value, taken before a "for each element" loop's first pass.
struct Element {
    HXString text;      // a view into the loop's copy of all the texts
    real8 number;
    uint1 format;       // Value_format
};

// Runs a whole list through runstatement. Returns ES_NORMAL at its end or when exit to top
// stops it, the result of a statement that returned neither normal nor error, or ES_ERROR
// after adding code at (line, pos).
Exec_stat runlist(HXStatement *list, HXExecPoint &ep, Exec_errors code, uint2 line, uint2 pos)
{
    for (HXStatement *s = list; s != nullptr; s = s->getnext()) {
        Exec_stat stat = runstatement(s, ep, code);
        if (stat == ES_ERROR) {
            HXeerror->add(code, line, pos);
            return ES_ERROR;
        }
        if (stat != ES_NORMAL)
            return stat;
        if (HXexitall)
            return ES_NORMAL;
    }
    return ES_NORMAL;
}

} // namespace

// if

HXIf::HXIf() : cond(nullptr), thenstatements(nullptr), elsestatements(nullptr) {}

HXIf::~HXIf()
{
    delete cond;
    deletestatements(thenstatements);
    deletestatements(elsestatements);
}

Parse_stat HXIf::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (!getexpression(sp, &cond, PE_IF_BADCONDITION))
        return PS_ERROR;

    enum { PART_NONE, PART_THEN, PART_ELSE } part = PART_NONE;
    Boolean expecting = false;
    // 0 the "if" line; 1 after a statement on the "then" line; 2 a new line before any part
    // was opened or after a one-line then; 3 a multi-line then; 4 a multi-line else.
    uint1 linestate = 0;
    HXStatement *thenlast = nullptr;
    HXStatement *elselast = nullptr;
    auto eol = [&]() {
        switch (linestate) {
        case 0:
            linestate = part == PART_THEN ? 3 : 2;
            break;
        case 1:
            if (part == PART_ELSE)
                return BS_DONE;
            linestate = 2;
            expecting = false;
            break;
        case 2:
            linestate = part == PART_ELSE ? 4 : 3;
            break;
        case 3:
            if (part == PART_ELSE)
                linestate = 4;
            break;
        default:
            break;
        }
        return BS_NEXT;
    };
    auto line = [&](Body_token kind, const LT *te) {
        switch (kind) {
        case BT_STATEMENT:
        case BT_CALL: {
            if (!expecting) {
                if (part == PART_NONE) {
                    HXperror->add(PE_IF_NOTHEN, sp);
                    return BS_FAILED;
                }
                // The statement belongs to the enclosing list.
                sp.backup();
                return BS_DONE;
            }
            HXStatement *s = HXS_parsestatement(sp, kind, te);
            if (s == nullptr) {
                HXperror->add(PE_IF_BADSTATEMENT, sp);
                return BS_FAILED;
            }
            if (part == PART_THEN) {
                if (linestate == 1 || linestate == 4) {
                    delete s;
                    return BS_FAILED;
                }
                append(thenstatements, thenlast, s);
                if (linestate == 0) {
                    linestate = 1;
                    expecting = false;
                } else if (linestate == 2)
                    expecting = false;
            } else {
                append(elsestatements, elselast, s);
                if (linestate != 4)
                    return BS_DONE;
            }
            return BS_NEXT;
        }
        case BT_STRUCTURE:
            switch (te->type) {
            case TT_THEN:
                part = PART_THEN;
                expecting = true;
                return BS_NEXT;
            case TT_ELSE:
                part = PART_ELSE;
                expecting = true;
                return BS_NEXT;
            case TT_END:
                if (!expecting) {
                    sp.backup();
                    return BS_DONE;
                }
                if (!endof(sp, S_IF)) {
                    HXperror->add(PE_IF_WANTEDENDIF, sp);
                    return BS_FAILED;
                }
                return BS_DONE;
            default:
                if (expecting) {
                    HXperror->add(PE_IF_WANTEDENDIF, sp);
                    return BS_FAILED;
                }
                sp.backup();
                return BS_DONE;
            }
        case BT_OTHER:
            break;
        }
        if (expecting) {
            HXperror->add(PE_IF_NOTCOMMAND, sp);
            return BS_FAILED;
        }
        if (part == PART_NONE) {
            HXperror->add(PE_IF_NOTHEN, sp);
            return BS_FAILED;
        }
        sp.backup();
        return BS_DONE;
    };
    return HXS_readbody(sp, {PE_IF_BADEOL, PE_NONE, PE_IF_BADCHAR}, eol, line);
}

Exec_stat HXIf::exec(HXExecPoint &ep)
{
    if (!evaluate(cond, ep, EE_IF_BADCOND, line, pos))
        return ES_ERROR;
    HXStatement *list = istrue(ep) ? thenstatements : elsestatements;
    return runlist(list, ep, EE_IF_BADSTATEMENT, line, pos);
}

// repeat

HXRepeat::HXRepeat()
    : form(RF_FOREVER), startcond(nullptr), endcond(nullptr), loopvar(nullptr), stepval(0.0),
      step(nullptr), statements(nullptr), each(FU_UNDEFINED)
{
}

HXRepeat::~HXRepeat()
{
    delete startcond;
    delete endcond;
    delete loopvar;
    delete step;
    deletestatements(statements);
}

Parse_stat HXRepeat::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    const LT *te;
    Parse_stat stat = sp.next(type);
    if (stat == PS_EOL) {
        // "repeat" alone: forever, and its line is done.
        if (sp.skip_eol() != PS_NORMAL) {
            HXperror->add(PE_REPEAT_EOFFOREVER, sp);
            return PS_ERROR;
        }
    } else {
        if (stat != PS_NORMAL) {
            HXperror->add(PE_REPEAT_BADCHAR, sp);
            return PS_ERROR;
        }
        if (sp.lookup(SP_REPEAT, te) == PS_NORMAL)
            form = (uint1)te->code;
        else {
            sp.backup();
            form = RF_FOR;
            if (!getexpression(sp, &endcond, PE_REPEAT_BADCOND))
                return PS_ERROR;
        }

        switch (form) {
        case RF_FOR:
            if (endcond != nullptr)
                break;
            if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_EACH) == PS_NORMAL) {
                if (sp.next(type) != PS_NORMAL || sp.lookup(SP_UNIT, te) != PS_NORMAL) {
                    HXperror->add(PE_REPEAT_BADCOND, sp);
                    return PS_ERROR;
                }
                each = (uint1)te->code;
                if (sp.next(type) != PS_NORMAL || type != ST_ID) {
                    HXperror->add(PE_REPEAT_BADCOND, sp);
                    return PS_ERROR;
                }
                if (!getvariable(sp, type, &loopvar)) {
                    HXperror->add(PE_REPEAT_BADWITHVAR, sp);
                    return PS_ERROR;
                }
                if (sp.skip_token(SP_FACTOR, TT_IN) != PS_NORMAL) {
                    HXperror->add(PE_REPEAT_NOIN, sp);
                    return PS_ERROR;
                }
            }
            // Without "each", "for" introduces a count.
            if (!getexpression(sp, &endcond, PE_REPEAT_BADCOND))
                return PS_ERROR;
            break;
        case RF_FOREVER:
            break;
        case RF_UNTIL:
        case RF_WHILE:
            if (!getexpression(sp, &endcond, PE_REPEAT_BADCOND))
                return PS_ERROR;
            break;
        case RF_WITH:
            if (sp.next(type) != PS_NORMAL) {
                HXperror->add(PE_REPEAT_NOWITH, sp);
                return PS_ERROR;
            }
            if (!getvariable(sp, type, &loopvar)) {
                HXperror->add(PE_REPEAT_BADWITHVAR, sp);
                return PS_ERROR;
            }
            if (sp.next(type) != PS_NORMAL) {
                HXperror->add(PE_REPEAT_NOWITHVAR, sp);
                return PS_ERROR;
            }
            if (sp.lookup(SP_FACTOR, te) != PS_NORMAL || te->type != TT_BINOP
                || te->code != O_EQUAL) {
                HXperror->add(PE_REPEAT_NOEQUALS, sp);
                return PS_ERROR;
            }
            if (!getexpression(sp, &startcond, PE_REPEAT_BADWITHSTARTEXP))
                return PS_ERROR;
            if (sp.next(type) != PS_NORMAL) {
                HXperror->add(PE_REPEAT_NOTO, sp);
                return PS_ERROR;
            }
            if (sp.lookup(SP_FACTOR, te) == PS_NORMAL) {
                if (te->type != TT_TO) {
                    HXperror->add(PE_REPEAT_BADTOKEN, sp);
                    return PS_ERROR;
                }
                stepval = 1.0;
            } else if (sp.gettoken() == HXString("down", 4)) {
                if (sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL) {
                    HXperror->add(PE_REPEAT_NODOWNTO, sp);
                    return PS_ERROR;
                }
                stepval = -1.0;
            } else {
                HXperror->add(PE_REPEAT_NOTO, sp);
                return PS_ERROR;
            }
            if (!getexpression(sp, &endcond, PE_REPEAT_BADWITHENDEXP))
                return PS_ERROR;
            if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_STEP) == PS_NORMAL
                && !getexpression(sp, &step, PE_REPEAT_BADWITHSTARTEXP))
                return PS_ERROR;
            break;
        default:
            fprintf(stderr, "Repeat: ERROR bad control form\n");
            return PS_ERROR;
        }
        if (sp.skip_eol() != PS_NORMAL) {
            HXperror->add(PE_REPEAT_BADEOL, sp);
            return PS_ERROR;
        }
    }

    // The body, to "end repeat"; a repeat must be closed.
    HXStatement *last = nullptr;
    return HXS_readbody(
        sp, {PE_REPEAT_WANTEDENDREPEAT, PE_REPEAT_EOF, PE_REPEAT_EOF}, [] { return BS_NEXT; },
        [&](Body_token kind, const LT *row) {
            if (kind == BT_STRUCTURE) {
                if (row->type != TT_END) {
                    HXperror->add(PE_REPEAT_BADWORD, sp);
                    return BS_FAILED;
                }
                if (!endof(sp, S_REPEAT)) {
                    HXperror->add(PE_REPEAT_WANTEDENDREPEAT, sp);
                    return BS_FAILED;
                }
                return BS_DONE;
            }
            if (kind == BT_OTHER) {
                HXperror->add(PE_REPEAT_BADCOMMAND, sp);
                return BS_FAILED;
            }
            HXStatement *s = HXS_parsestatement(sp, kind, row);
            if (s == nullptr) {
                HXperror->add(PE_REPEAT_BADSTATEMENT, sp);
                return BS_FAILED;
            }
            append(statements, last, s);
            return BS_NEXT;
        });
}

// Inline: every pass of every loop runs it.
inline Exec_stat HXRepeat::runbody(HXExecPoint &ep, Boolean &done)
{
    done = false;
    for (HXStatement *s = statements; s != nullptr; s = s->getnext()) {
        Exec_stat stat = runstatement(s, ep, EE_REPEAT_BADSTATEMENT);
        if (stat == ES_ERROR) {
            HXeerror->add(EE_REPEAT_BADSTATEMENT, line, pos);
            return ES_ERROR;
        }
        if (stat == ES_NORMAL) {
            if (HXexitall) {
                done = true;
                return ES_NORMAL;
            }
            continue;
        }
        if (stat == ES_NEXT_REPEAT)
            break;
        if (stat == ES_EXIT_REPEAT) {
            done = true;
            return ES_NORMAL;
        }
        return stat;
    }
    if (HXscreen != nullptr && HXscreen->abortkey()) {
        HXeerror->add(EE_REPEAT_ABORT, line, pos);
        return ES_ERROR;
    }
    if (HXtrace)
        HXB_trace(ep, line, pos);
    return ES_NORMAL;
}

bool HXRepeat::setpiece(HXExecPoint &ep, const HXString &piece)
{
    // While tracing the store goes through the reference, so the debugger sees it.
    if (HXtrace) {
        ep.setsvalue(piece);
        return loopvar->set(ep, false) == ES_NORMAL;
    }
    loopvar->getvar()->copysvalue(piece);
    return true;
}

Exec_stat HXRepeat::exec(HXExecPoint &ep)
{
    switch (form) {
    case RF_FOR:
        return loopvar != nullptr ? execeach(ep) : execcount(ep);
    case RF_WITH:
        return execwith(ep);
    default:
        break;
    }
    // forever, until, while
    while (true) {
        if (form == RF_UNTIL || form == RF_WHILE) {
            Exec_errors code = form == RF_UNTIL ? EE_REPEAT_BADUNTILCOND : EE_REPEAT_BADWHILECOND;
            if (!evaluate(endcond, ep, code, line, pos))
                return ES_ERROR;
            if (istrue(ep) == (form == RF_UNTIL))
                return ES_NORMAL;
        }
        Boolean done;
        Exec_stat stat = runbody(ep, done);
        if (stat != ES_NORMAL)
            return stat;
        if (done)
            return ES_NORMAL;
    }
}

Exec_stat HXRepeat::execcount(HXExecPoint &ep)
{
    real8 n;
    if (!evaluate(endcond, ep, EE_REPEAT_BADFORCOND, line, pos))
        return ES_ERROR;
    if (!getnumber(ep, n)) {
        HXeerror->add(EE_REPEAT_BADFORCOND, line, pos);
        return ES_ERROR;
    }
    // A count of zero or less runs no pass.
    for (int4 count = ep.getint4(); count > 0; count--) {
        Boolean done;
        Exec_stat stat = runbody(ep, done);
        if (stat != ES_NORMAL)
            return stat;
        if (done)
            break;
    }
    return ES_NORMAL;
}

Exec_stat HXRepeat::execeach(HXExecPoint &ep)
{
    // The passes walk the value as it stood when the loop began: the text is copied into
    // the walk's own buffer, so the body may change or free the container.
    HXExecPoint walk(ep);
    if (!evaluate(endcond, walk, EE_REPEAT_BADFORCOND, line, pos))
        return ES_ERROR;
    if (each == FU_ELEMENT) {
        if (walk.getformat() != VF_ARRAY || walk.getarray() == nullptr)
            return ES_NORMAL;
        return execelements(ep, walk.getarray());
    }
    if (walk.getformat() == VF_ARRAY || walk.getformat() == VF_UNDEFINED)
        return ES_NORMAL;
    if (!walk.grabsvalue()) {
        HXeerror->add(EE_REPEAT_BADFORCOND, line, pos);
        return ES_ERROR;
    }
    HXString text = walk.getsvalue();
    if (each == FU_TOKEN)
        return exectokens(ep, text);

    const char *sptr = text.getstring();
    uint4 l = text.getlength();
    if (each == FU_WORD)
        skip_spaces(sptr, l);
    while (l > 0) {
        const char *start = sptr;
        HXString piece;
        switch (each) {
        case FU_ITEM:
        case FU_LINE: {
            char delimiter = each == FU_ITEM ? ep.getitemdel() : ep.getlinedel();
            if (HXU_strchr(sptr, l, delimiter)) {
                piece.set(start, (uint4)(sptr - start));
                skip_char(sptr, l);
            } else {
                piece.set(start, l);
                sptr += l;
                l = 0;
            }
            break;
        }
        case FU_WORD:
            if (*sptr == '"') {
                // A quoted phrase runs to its closing quote or the end of its line, which
                // belongs to it.
                skip_char(sptr, l);
                while (l > 0 && *sptr != '"' && *sptr != '\n')
                    skip_char(sptr, l);
                skip_char(sptr, l);
            } else {
                while (l > 0 && !HXU_isspace(*sptr))
                    skip_char(sptr, l);
            }
            piece.set(start, (uint4)(sptr - start));
            skip_spaces(sptr, l);
            break;
        default:
            // char and the binary units: one character
            piece.set(start, 1);
            skip_char(sptr, l);
            break;
        }
        if (!setpiece(ep, piece))
            return ES_ERROR;
        Boolean done;
        Exec_stat stat = runbody(ep, done);
        if (stat != ES_NORMAL)
            return stat;
        if (done)
            break;
    }
    return ES_NORMAL;
}

Exec_stat HXRepeat::exectokens(HXExecPoint &ep, const HXString &text)
{
    // The tokenizer reads a private copy of the text.
    HXScriptPoint *tokens = new HXScriptPoint(text);
    Exec_stat stat = ES_NORMAL;
    while (tokens->nexttoken() == PS_NORMAL) {
        if (!setpiece(ep, tokens->gettoken())) {
            stat = ES_ERROR;
            break;
        }
        Boolean done;
        stat = runbody(ep, done);
        if (stat != ES_NORMAL || done)
            break;
    }
    delete tokens;
    return stat;
}

Exec_stat HXRepeat::execelements(HXExecPoint &ep, HXVariable *array)
{
    // The elements' values are taken before the first pass, in the array's own order: the
    // body may change the array, and a copy of its table would not keep that order.
    uint4 nelements = array->getfilled();
    if (!array->isarray() || nelements == 0)
        return ES_NORMAL;
    Boolean numeric = array->isnumeric();
    uint4 index = 0;
    uint4 bytes = 0;
    uint4 found = 0;
    for (_HXHashentry *e = array->getnextelement(index, nullptr, numeric);
         e != nullptr && found < nelements; e = array->getnextelement(index, e, numeric)) {
        if (e->format == VF_STRING || e->format == VF_BOTH)
            bytes += e->string.getlength();
        found++;
    }
    Element *pieces = new Element[found]();
    char *texts = new char[bytes == 0 ? 1 : bytes];
    index = 0;
    uint4 used = 0;
    uint4 n = 0;
    for (_HXHashentry *e = array->getnextelement(index, nullptr, numeric);
         e != nullptr && n < found; e = array->getnextelement(index, e, numeric)) {
        pieces[n].format = e->format;
        pieces[n].number = e->number;
        if (e->format == VF_STRING || e->format == VF_BOTH) {
            uint4 len = e->string.getlength();
            if (len != 0)
                memcpy(texts + used, e->string.getstring(), len);
            pieces[n].text.set(texts + used, len);
            used += len;
        }
        n++;
    }

    Exec_stat stat = ES_NORMAL;
    for (uint4 i = 0; i < n; i++) {
        HXExecPoint number(ep);
        HXString piece;
        if (pieces[i].format == VF_NUMBER) {
            // A number-only element reads in the running handler's number format.
            number.setnvalue(pieces[i].number);
            number.tos();
            piece = number.getsvalue();
        } else if (pieces[i].format == VF_STRING || pieces[i].format == VF_BOTH)
            piece = pieces[i].text;
        if (!setpiece(ep, piece)) {
            stat = ES_ERROR;
            break;
        }
        Boolean done;
        stat = runbody(ep, done);
        if (stat != ES_NORMAL || done)
            break;
    }
    delete[] texts;
    delete[] pieces;
    return stat;
}

Exec_stat HXRepeat::execwith(HXExecPoint &ep)
{
    real8 n;
    if (step != nullptr) {
        if (!evaluate(step, ep, EE_REPEAT_BADWITHSTEP, line, pos))
            return ES_ERROR;
        if (!getnumber(ep, n)) {
            HXeerror->add(EE_REPEAT_BADWITHSTEP, line, pos);
            return ES_ERROR;
        }
        stepval = n;
    }
    if (!evaluate(startcond, ep, EE_REPEAT_BADWITHSTART, line, pos))
        return ES_ERROR;
    if (!getnumber(ep, n)) {
        HXeerror->add(EE_REPEAT_BADWITHSTART, line, pos);
        return ES_ERROR;
    }
    ep.setnvalue(n - stepval);
    if (loopvar->set(ep, false) != ES_NORMAL) {
        HXeerror->add(EE_REPEAT_BADWITHVAR, line, pos);
        return ES_ERROR;
    }
    if (!evaluate(endcond, ep, EE_REPEAT_BADWITHEND, line, pos))
        return ES_ERROR;
    real8 endn;
    if (!getnumber(ep, endn)) {
        HXeerror->add(EE_REPEAT_BADWITHEND, line, pos);
        return ES_ERROR;
    }
    while (true) {
        // The variable as the last pass left it decides: the body may steer the loop. A
        // loop variable has no key.
        HXVariable *v = loopvar->getwhole();
        if (!v->readynumber(n) && (loopvar->eval(ep) != ES_NORMAL || !getnumber(ep, n))) {
            HXeerror->add(EE_REPEAT_BADWITHVAR, line, pos);
            return ES_ERROR;
        }
        if (stepval >= 0.0 ? n >= endn : n <= endn)
            return ES_NORMAL;
        if (!v->setnumber(n + stepval)) {
            ep.setnvalue(n + stepval);
            if (loopvar->set(ep, false) != ES_NORMAL) {
                HXeerror->add(EE_REPEAT_BADWITHVAR, line, pos);
                return ES_ERROR;
            }
        }
        Boolean done;
        Exec_stat stat = runbody(ep, done);
        if (stat != ES_NORMAL)
            return stat;
        if (done)
            return ES_NORMAL;
    }
}

// switch

HXSwitch::HXSwitch()
    : cond(nullptr), cases(nullptr), statements(nullptr), caseoffsets(nullptr),
      defaultcase(-1), ncases(0)
{
}

HXSwitch::~HXSwitch()
{
    delete cond;
    for (uint4 i = 0; i < ncases; i++)
        delete cases[i];
    delete[] cases;
    delete[] caseoffsets;
    deletestatements(statements);
}

Parse_stat HXSwitch::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat == PS_NORMAL) {
        sp.backup();
        if (!getexpression(sp, &cond, PE_SWITCH_BADCONDITION))
            return PS_ERROR;
    } else if (stat == PS_EOL) {
        if (sp.skip_eol() != PS_NORMAL) {
            HXperror->add(PE_SWITCH_WANTEDENDSWITCH, sp);
            return PS_ERROR;
        }
    } else if (stat == PS_ERROR) {
        HXperror->add(PE_SWITCH_BADCHAR, sp);
        return PS_ERROR;
    }

    // Lines to "end switch", which may be missing at the end of the script.
    HXStatement *last = nullptr;
    uint4 nstatements = 0;
    return HXS_readbody(
        sp, {PE_SWITCH_WANTEDENDSWITCH, PE_NONE, PE_SWITCH_BADCHAR}, [] { return BS_NEXT; },
        [&](Body_token kind, const LT *row) {
            if (kind == BT_OTHER) {
                HXperror->add(PE_SWITCH_NOTCOMMAND, sp);
                return BS_FAILED;
            }
            if (kind == BT_STRUCTURE) {
                switch (row->type) {
                case TT_CASE: {
                    HXExpression *e = nullptr;
                    if (!getexpression(sp, &e, PE_SWITCH_BADCASE))
                        return BS_FAILED;
                    HXU_growarray(cases, ncases);
                    HXU_growarray(caseoffsets, ncases);
                    cases[ncases] = e;
                    caseoffsets[ncases] = nstatements;
                    ncases++;
                    return BS_NEXT;
                }
                case TT_DEFAULT:
                    defaultcase = (int4)nstatements;
                    return BS_NEXT;
                case TT_END:
                    if (!endof(sp, S_SWITCH)) {
                        HXperror->add(PE_SWITCH_WANTEDENDSWITCH, sp);
                        return BS_FAILED;
                    }
                    return BS_DONE;
                default:
                    HXperror->add(PE_SWITCH_BADCASE, sp);
                    return BS_FAILED;
                }
            }
            HXStatement *s = HXS_parsestatement(sp, kind, row);
            if (s == nullptr) {
                HXperror->add(PE_SWITCH_BADSTATEMENT, sp);
                return BS_FAILED;
            }
            append(statements, last, s);
            nstatements++;
            return BS_NEXT;
        });
}

Exec_stat HXSwitch::exec(HXExecPoint &ep)
{
    // The switch value is kept in a register of its own, in its own buffer: evaluating the
    // cases may change what it was read from.
    HXExecPoint value(ep);
    if (cond != nullptr) {
        if (!evaluate(cond, value, EE_SWITCH_BADCOND, line, pos))
            return ES_ERROR;
        if (value.getformat() == VF_ARRAY || value.getformat() == VF_UNDEFINED)
            value.setsvalue(HXString());
        if (!value.grabsvalue()) {
            HXeerror->add(EE_SWITCH_BADCOND, line, pos);
            return ES_ERROR;
        }
    } else
        value.setsvalue(HXString("true", 4));
    HXString svalue = value.getsvalue();

    int4 start = defaultcase;
    for (uint4 i = 0; i < ncases; i++) {
        if (!evaluate(cases[i], ep, EE_SWITCH_BADCASE, line, pos))
            return ES_ERROR;
        HXString c;
        if (ep.getformat() != VF_ARRAY && ep.getformat() != VF_UNDEFINED) {
            ep.tos();
            c = ep.getsvalue();
        }
        if (c.getlength() != svalue.getlength())
            continue;
        bool same = svalue.getlength() == 0
            || (ep.getcasesensitive()
                    ? memcmp(c.getstring(), svalue.getstring(), c.getlength()) == 0
                    : HXU_strncasecmp(c.getstring(), svalue.getstring(), c.getlength()) == 0);
        if (same) {
            start = caseoffsets[i];
            break;
        }
    }
    if (start < 0)
        return ES_NORMAL;

    HXStatement *s = statements;
    for (int4 i = 0; i < start && s != nullptr; i++)
        s = s->getnext();
    // Later cases' statements run too, until one leaves the switch.
    Exec_stat stat = runlist(s, ep, EE_SWITCH_BADSTATEMENT, line, pos);
    return stat == ES_EXIT_SWITCH ? ES_NORMAL : stat;
}

// try

HXTry::HXTry()
    : trystatements(nullptr), catchstatements(nullptr), finallystatements(nullptr),
      errorvar(nullptr)
{
}

HXTry::~HXTry()
{
    deletestatements(trystatements);
    deletestatements(catchstatements);
    deletestatements(finallystatements);
    delete errorvar;
}

Parse_stat HXTry::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_eol() != PS_NORMAL) {
        HXperror->add(PE_TRY_WANTEDENDTRY, sp);
        return PS_ERROR;
    }
    HXStatement *trylast = nullptr;
    HXStatement *catchlast = nullptr;
    HXStatement *finallylast = nullptr;
    HXStatement **head = &trystatements;
    HXStatement **tail = &trylast;
    return HXS_readbody(
        sp, {PE_TRY_WANTEDENDTRY, PE_NONE, PE_TRY_BADCHAR}, [] { return BS_NEXT; },
        [&](Body_token kind, const LT *row) {
            if (kind == BT_OTHER) {
                HXperror->add(PE_TRY_NOTCOMMAND, sp);
                return BS_FAILED;
            }
            if (kind == BT_STRUCTURE) {
                switch (row->type) {
                case TT_CATCH: {
                    Symbol_type type;
                    const LT *fe;
                    if (errorvar != nullptr || sp.next(type) != PS_NORMAL || type != ST_ID
                        || sp.lookup(SP_FACTOR, fe) == PS_NORMAL
                        || !getvariable(sp, type, &errorvar)) {
                        HXperror->add(PE_LOCAL_BADNAME, sp);
                        return BS_FAILED;
                    }
                    head = &catchstatements;
                    tail = &catchlast;
                    return BS_NEXT;
                }
                case TT_FINALLY:
                    head = &finallystatements;
                    tail = &finallylast;
                    return BS_NEXT;
                case TT_END:
                    if (!endof(sp, S_TRY)) {
                        HXperror->add(PE_TRY_WANTEDENDTRY, sp);
                        return BS_FAILED;
                    }
                    return BS_DONE;
                default:
                    HXperror->add(PE_TRY_BADSTATEMENT, sp);
                    return BS_FAILED;
                }
            }
            HXStatement *s = HXS_parsestatement(sp, kind, row);
            if (s == nullptr) {
                HXperror->add(PE_TRY_BADSTATEMENT, sp);
                return BS_FAILED;
            }
            append(*head, *tail, s);
            return BS_NEXT;
        });
}

Exec_stat HXTry::exec(HXExecPoint &ep)
{
    Exec_stat retcode = ES_NORMAL;

    // The try phase: a failure goes on to the catch phase, any other way out to finally.
    Boolean failed = false;
    for (HXStatement *s = trystatements; s != nullptr; s = s->getnext()) {
        Exec_stat stat = runstatement(s, ep, EE_TRY_BADSTATEMENT);
        if (stat == ES_ERROR) {
            failed = true;
            break;
        }
        if (stat != ES_NORMAL) {
            retcode = stat;
            break;
        }
        if (HXexitall)
            break;
    }

    if (failed) {
        // The catch variable gets the error lines, or the text a throw left there.
        if (errorvar != nullptr)
            errorvar->getvar()->copysvalue(HXeerror->getsvalue());
        HXperror->clear();
        Boolean rethrown = false;
        for (HXStatement *s = catchstatements; s != nullptr; s = s->getnext()) {
            Exec_stat stat = runstatement(s, ep, EE_TRY_BADSTATEMENT);
            if (stat == ES_ERROR) {
                HXeerror->add(EE_TRY_BADSTATEMENT, line, pos);
                return ES_ERROR;
            }
            if (stat == ES_PASS) {
                // pass rethrows the catch variable's current value
                if (errorvar != nullptr) {
                    HXExecPoint value(ep);
                    HXString text;
                    if (errorvar->eval(value) == ES_NORMAL && value.getformat() != VF_ARRAY
                        && value.getformat() != VF_UNDEFINED) {
                        value.tos();
                        text = value.getsvalue();
                    }
                    HXeerror->copysvalue(text, false);
                }
                HXeerror->add(EE_TRY_BADSTATEMENT, line, pos);
                retcode = ES_ERROR;
                rethrown = true;
                break;
            }
            if (stat != ES_NORMAL) {
                retcode = stat;
                break;
            }
            if (HXexitall)
                break;
        }
        // Whatever way the catch phase ends, short of failing or rethrowing, the error was
        // dealt with: left in the list it would be reported with the next, unrelated one.
        if (!rethrown)
            HXeerror->clear();
    }

    for (HXStatement *s = finallystatements; s != nullptr; s = s->getnext()) {
        Exec_stat stat = runstatement(s, ep, EE_TRY_BADSTATEMENT);
        if (stat == ES_ERROR) {
            HXeerror->add(EE_TRY_BADSTATEMENT, line, pos);
            return ES_ERROR;
        }
        if (stat != ES_NORMAL) {
            HXeerror->clear();
            return retcode;
        }
        if (HXexitall)
            return ES_NORMAL;
    }
    return retcode;
}

// throw

HXThrow::HXThrow() : error(nullptr) {}

HXThrow::~HXThrow()
{
    delete error;
}

Parse_stat HXThrow::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    return getexpression(sp, &error, PE_THROW_BADERROR) ? PS_NORMAL : PS_ERROR;
}

Exec_stat HXThrow::exec(HXExecPoint &ep)
{
    if (!evaluate(error, ep, EE_THROW_BADERROR, line, pos))
        return ES_ERROR;
    HXString text;
    if (ep.getformat() != VF_ARRAY && ep.getformat() != VF_UNDEFINED) {
        ep.tos();
        text = ep.getsvalue();
    }
    // The list holds the thrown text alone and takes no codes until it is cleared, so the
    // structures the failure passes through add nothing to it. A report names the throw.
    HXeerror->copysvalue(text, true);
    HXeerror->seterrorloc(line, pos);
    return ES_ERROR;
}

// exit, next, pass, break

HXExit::HXExit() : target(ES_EXIT_HANDLER) {}

Parse_stat HXExit::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_EXIT_BADDEST, sp);
        return PS_ERROR;
    }
    if (sp.lookup(SP_EXIT, te) == PS_NORMAL) {
        switch (te->code) {
        case ET_REPEAT:
            target = ES_EXIT_REPEAT;
            return PS_NORMAL;
        case ET_SWITCH:
            target = ES_EXIT_SWITCH;
            return PS_NORMAL;
        case ET_TO:
            if (sp.next(type) != PS_NORMAL) {
                HXperror->add(PE_EXIT_NODEST, sp);
                return PS_ERROR;
            }
            if (sp.lookup(SP_EXIT, te) != PS_NORMAL || te->code != ET_ALL) {
                HXperror->add(PE_EXIT_BADDEST, sp);
                return PS_ERROR;
            }
            target = ES_EXIT_ALL;
            return PS_NORMAL;
        default:
            target = ES_EXIT_ALL;
            return PS_NORMAL;
        }
    }
    HXHandler *h = sp.gethandler();
    if (h == nullptr || sp.gettoken() != h->getname()) {
        HXperror->add(PE_EXIT_BADDEST, sp);
        return PS_ERROR;
    }
    target = ES_EXIT_HANDLER;
    return PS_NORMAL;
}

Exec_stat HXExit::exec(HXExecPoint &)
{
    if (target == ES_EXIT_ALL) {
        // Carried by the flag: every enclosing list and the message path stop on it.
        HXexitall = true;
        return ES_NORMAL;
    }
    return (Exec_stat)target;
}

Parse_stat HXNext::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_NEXT_NOREPEAT, sp);
        return PS_ERROR;
    }
    if (sp.lookup(SP_EXIT, te) != PS_NORMAL || te->code != ET_REPEAT) {
        HXperror->add(PE_NEXT_BADREPEAT, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXNext::exec(HXExecPoint &)
{
    return ES_NEXT_REPEAT;
}

HXPass::HXPass() : all(0) {}

Parse_stat HXPass::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    HXHandler *h = sp.gethandler();
    if (sp.next(type) != PS_NORMAL || h == nullptr || sp.gettoken() != h->getname()) {
        HXperror->add(PE_PASS_NOMESSAGE, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_TO) == PS_NORMAL) {
        if (sp.next(type) != PS_NORMAL) {
            HXperror->add(PE_PASS_NOMESSAGE, sp);
            return PS_ERROR;
        }
        all = 1;
    }
    return PS_NORMAL;
}

Exec_stat HXPass::exec(HXExecPoint &)
{
    return all ? ES_PASS_ALL : ES_PASS;
}

Exec_stat HXBreak::exec(HXExecPoint &)
{
    return ES_EXIT_SWITCH;
}
