// The statement base, the grammar helpers commands share, and user command calls.
#include "script/HXStatement.h"

#include <cstdio>

#include "foundation/HXDepth.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "script/HXChunk.h"
#include "script/HXDebug.h"
#include "script/HXExpression.h"
#include "script/HXFactory.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXSendcall.h"
#include "script/HXVarref.h"

// Turns the tokens of a script into a linked list of statement objects and runs the lines that
// call user commands. HXS_readbody reads a block token by token and hands each line's first token
// to its caller, which can pass it to HXS_parsestatement to get a parsed object. The grammar
// helpers share one convention: they stop before an "else", leave the line end for the block
// reader, and put each finished item into the caller's list at once. HXComref uses getparams while
// parsing; at run time it evaluates its parameters, then goes through sendcall, which points
// HXcurrentep at the running execution point for the length of the call.
HXExecPoint *HXcurrentep = nullptr;

namespace {

// Whether the next token is a structure word of that type; it is always stepped back over.
Boolean nextis(HXScriptPoint &sp, Token_type which)
{
    // After a line end or a bad token nothing is stepped back. The callers read again and expect
    // the same status, so next must not consume a line end; only skip_eol moves past it.
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL)
        return false;
    // The lookup comes first because te is set only when the word is found.
    Boolean found = sp.lookup(SP_COMMAND, te) == PS_NORMAL && te->type == which;
    sp.backup();
    return found;
}

} // namespace

// Loops until a callback answers something other than BS_NEXT, the script ends or a token is
// refused. The line callback is expected to consume the rest of its statement, since the next turn
// takes the following token as a new start.
Parse_stat HXS_readbody(HXScriptPoint &sp, const Body_codes &codes,
                        const std::function<Body_step()> &eol,
                        const std::function<Body_step(Body_token, const LT *)> &line)
{
    Symbol_type type;
    while (true) {
        Parse_stat stat = sp.next(type);
        Body_step step;
        if (stat == PS_EOL) {
            step = eol();
            // The line end is passed only when reading goes on. A block that ends at the line end
            // leaves it unread for whoever called.
            if (step == BS_NEXT && sp.skip_eol() != PS_NORMAL) {
                HXperror->add(codes.eolfail, sp);
                return PS_ERROR;
            }
        } else if (stat == PS_EOF && codes.atend == PE_NONE) {
            return PS_NORMAL;
        } else if (stat != PS_NORMAL) {
            HXperror->add(stat == PS_EOF ? codes.atend : codes.badchar, sp);
            return PS_ERROR;
        } else {
            const LT *te = nullptr;
            Body_token kind = BT_OTHER;
            if (type == ST_ID) {
                // A failed lookup may leave te set, so it is cleared again: line gets a row only
                // for BT_STATEMENT and BT_STRUCTURE.
                if (sp.lookup(SP_COMMAND, te) != PS_NORMAL) {
                    te = nullptr;
                    kind = BT_CALL;
                } else
                    kind = te->type == TT_STATEMENT ? BT_STATEMENT : BT_STRUCTURE;
            }
            step = line(kind, te);
        }
        // BS_FAILED adds no error here, because the callback has already added its own.
        if (step != BS_NEXT)
            return step == BS_DONE ? PS_NORMAL : PS_ERROR;
    }
}

HXStatement *HXS_parsestatement(HXScriptPoint &sp, Body_token kind, const LT *te)
{
    // The level is held by a local object for the whole of the parse below, so a block parsed
    // inside this statement counts as one deeper.
    HXDepth level;
    if (!level.enter()) {
        HXperror->add(PE_SCRIPT_TOODEEP, sp);
        return nullptr;
    }
    // te is read only for BT_STATEMENT; for a call it is null. Any other kind would be taken as a
    // call, so callers must sort out structure words and stray tokens first.
    HXStatement *s = kind == BT_STATEMENT ? HXN_new_statement((int2)te->code)
                                          : new HXComref(sp.gettoken());
    // A statement that failed halfway is simply deleted: whatever it had already linked into its
    // own members goes with its destructor.
    if (s->parse(sp) != PS_NORMAL) {
        delete s;
        return nullptr;
    }
    return s;
}

HXStatement::HXStatement() : line(0), pos(0), next(nullptr) {}

HXStatement::~HXStatement() {}

Parse_stat HXStatement::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    return PS_NORMAL;
}

Exec_stat HXStatement::exec(HXExecPoint &)
{
    fprintf(stderr, "ERROR: tried to exec a statement\n");
    return ES_ERROR;
}

void HXStatement::initpoint(HXScriptPoint &sp)
{
    // The command word is the current token: the token before it belongs to the line's
    // start or to the statement before the ";".
    line = sp.getline();
    pos = sp.gettokenpos();
}

void HXStatement::deletestatements(HXStatement *list)
{
    while (list != nullptr) {
        HXStatement *sptr = list;
        // The successor is fetched before the delete, which would take the link with it.
        list = list->next;
        delete sptr;
    }
}

// Reads chunk, "and", chunk until an "else", a "to" or the line end. With two chunks joined by
// "and" before a "to", the first becomes *list, the second its next, and "to" stays unread for the
// command. No target at all succeeds and leaves *list untouched, so the caller must set it to null
// beforehand. After an error the chunks already linked stay in *list and are the caller's to
// delete.
Parse_stat HXStatement::gettargets(HXScriptPoint &sp, HXChunk **list, Boolean destination)
{
    if (nextis(sp, TT_ELSE))
        return PS_NORMAL;
    HXChunk *last = nullptr;
    // Tells an empty list, which is accepted, from an "and" with nothing after it. It needs no
    // reset, since the loop comes round again only after another "and".
    Boolean afterand = false;
    Symbol_type type;
    while (true) {
        Parse_stat stat = sp.next(type);
        if (stat == PS_EOL || stat == PS_EOF) {
            if (afterand) {
                HXperror->add(PE_STATEMENT_BADCHUNK, sp);
                return PS_ERROR;
            }
            return PS_NORMAL;
        }
        if (stat != PS_NORMAL)
            return PS_ERROR;
        sp.backup();
        HXChunk *chunk = new HXChunk(destination);
        if (chunk->parse(sp, false) != PS_NORMAL) {
            delete chunk;
            HXperror->add(PE_STATEMENT_BADCHUNK, sp);
            return PS_ERROR;
        }
        if (last == nullptr)
            *list = chunk;
        else
            last->setnext(chunk);
        last = chunk;

        if (nextis(sp, TT_ELSE))
            return PS_NORMAL;
        if (sp.skip_token(SP_FACTOR, TT_TO, PT_TO) == PS_NORMAL) {
            // The "to" was consumed by the test, so it is given back for the command to read.
            sp.backup();
            return PS_NORMAL;
        }
        stat = sp.next(type);
        if (stat == PS_EOL || stat == PS_EOF)
            return PS_NORMAL;
        const LT *te;
        // The "and" is found as the binary operator of expressions, so both row type and code must
        // match.
        if (stat == PS_NORMAL && sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_BINOP
            && te->code == O_AND) {
            afterand = true;
            continue;
        }
        HXperror->add(PE_STATEMENT_BADTARGET, sp);
        return PS_ERROR;
    }
}

// Moves *list along as it deletes, so it ends as null and a second call does nothing.
void HXStatement::deletetargets(HXChunk **list)
{
    while (*list != nullptr) {
        HXChunk *cptr = *list;
        *list = cptr->getnext();
        delete cptr;
    }
}

// For "1, 2" the first turn links 1 and meets the comma, the second links 2 and meets the line
// end. An empty list succeeds with *list untouched. After an error the parameters already linked
// remain the caller's; HXComref frees them in its destructor.
Parse_stat HXStatement::getparams(HXScriptPoint &sp, HXParameter **list)
{
    HXParameter *last = nullptr;
    uint4 count = 0;
    Boolean aftercomma = false;
    Symbol_type type;
    while (true) {
        if (nextis(sp, TT_ELSE))
            return PS_NORMAL;
        Parse_stat stat = sp.next(type);
        if (stat == PS_EOL || stat == PS_EOF) {
            if (aftercomma) {
                HXperror->add(PE_STATEMENT_BADPARAM, sp);
                return PS_ERROR;
            }
            return PS_NORMAL;
        }
        if (stat != PS_NORMAL) {
            HXperror->add(PE_STATEMENT_BADPARAM, sp);
            return PS_ERROR;
        }
        sp.backup();
        // The test gets the number of parameters already accepted, 0 for the first, and comes
        // before the allocation.
        if (!HXH_roomforone(count++)) {
            HXperror->add(PE_SCRIPT_TOOMANY, sp);
            return PS_ERROR;
        }
        HXParameter *param = new HXParameter();
        if (param->parse(sp) != PS_NORMAL) {
            delete param;
            HXperror->add(PE_STATEMENT_BADPARAM, sp);
            return PS_ERROR;
        }
        if (last == nullptr)
            *list = param;
        else
            last->setnext(param);
        last = param;

        if (nextis(sp, TT_ELSE))
            return PS_NORMAL;
        stat = sp.next(type);
        if (stat == PS_EOL || stat == PS_EOF)
            return PS_NORMAL;
        if (stat != PS_NORMAL) {
            HXperror->add(PE_STATEMENT_BADCHAR, sp);
            return PS_ERROR;
        }
        if (type != ST_SEP) {
            HXperror->add(PE_STATEMENT_BADSEP, sp);
            return PS_ERROR;
        }
        aftercomma = true;
    }
}

// Adds to bits without clearing them, so the caller starts from 0: shiftKey, optionKey gives 1 | 4
// = 5. Naming a key twice changes nothing. At least one word is required, and a comma at the line
// end fails as a missing word.
Parse_stat HXStatement::getmods(HXScriptPoint &sp, uint2 &bits)
{
    Symbol_type type;
    const LT *te;
    while (true) {
        if (sp.next(type) != PS_NORMAL) {
            HXperror->add(PE_STATEMENT_NOMOD, sp);
            return PS_ERROR;
        }
        // Modifier words are functions in the factor table, so they are recognised by their
        // function codes.
        if (sp.lookup(SP_FACTOR, te) != PS_NORMAL || te->type != TT_FUNCTION) {
            HXperror->add(PE_STATEMENT_BADMOD, sp);
            return PS_ERROR;
        }
        switch (te->code) {
        case F_COMMAND_KEY:
            bits |= MS_COMMAND;
            break;
        case F_CONTROL_KEY:
            bits |= MS_CONTROL;
            break;
        case F_OPTION_KEY:
            bits |= MS_OPTION;
            break;
        case F_SHIFT_KEY:
            bits |= MS_SHIFT;
            break;
        default:
            HXperror->add(PE_STATEMENT_BADMOD, sp);
            return PS_ERROR;
        }
        if (nextis(sp, TT_ELSE))
            return PS_NORMAL;
        Parse_stat stat = sp.next(type);
        if (stat == PS_EOL || stat == PS_EOF)
            return PS_NORMAL;
        if (stat != PS_NORMAL || type != ST_SEP) {
            HXperror->add(PE_STATEMENT_BADSEP, sp);
            return PS_ERROR;
        }
    }
}

// Without "in" it succeeds and touches neither delay nor unit, so the caller must give both a
// starting value.
Parse_stat HXStatement::gettime(HXScriptPoint &sp, HXExpression **delay, Functions &unit)
{
    if (sp.skip_token(SP_FACTOR, TT_IN, PT_IN) != PS_NORMAL)
        return PS_NORMAL;
    if (sp.parseexp(false, true, delay) != PS_NORMAL) {
        HXperror->add(PE_STATEMENT_BADDELAY, sp);
        return PS_ERROR;
    }
    // Ticks hold when no unit follows: "in 5" is 5 ticks, "in 5 seconds" sets F_SECONDS. A word
    // that is no unit is stepped back over and left to the command.
    unit = F_TICKS;
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL)
        return PS_NORMAL;
    const LT *te;
    if (sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_FUNCTION
        && (te->code == F_MILLISECS || te->code == F_SECONDS || te->code == F_TICKS))
        unit = (Functions)te->code;
    else if (sp.gettoken() == HXString("second"))
        unit = F_SECONDS;
    else
        sp.backup();
    return PS_NORMAL;
}

Parse_stat HXStatement::getit(HXScriptPoint &sp, HXVarref *&it)
{
    HXHandler *hptr = sp.gethandler();
    if (hptr == nullptr)
        return PS_ERROR;
    HXString itname(HXitstring);
    // Searching first lets several commands of one handler share the same "it"; a new one starts
    // empty.
    if (hptr->findvar(itname, &it) != PS_NORMAL)
        return hptr->newvar(itname, HXString(), &it);
    return PS_NORMAL;
}

HXComref::HXComref(const HXString &n) : name(n), params(nullptr) {}

HXComref::~HXComref()
{
    while (params != nullptr) {
        HXParameter *pptr = params;
        params = params->getnext();
        delete pptr;
    }
}

Parse_stat HXComref::parse(HXScriptPoint &sp)
{
    // The position is taken first, because getparams moves the current token off the command word.
    initpoint(sp);
    if (getparams(sp, &params) != PS_NORMAL) {
        HXperror->add(PE_STATEMENT_BADPARAMS, sp);
        return PS_ERROR;
    }
    // Settled once at parse time, so exec need not walk the list on each run. A call without
    // parameters counts as deferred.
    deferred = calldeferred(params);
    return PS_NORMAL;
}

Exec_stat HXComref::exec(HXExecPoint &ep)
{
    // Checked before anything is evaluated or sent; without a screen there is no key to ask.
    if (HXscreen != nullptr && HXscreen->abortkey()) {
        HXeerror->add(EE_STATEMENT_ABORT, 0, 0);
        return ES_ERROR;
    }
    if (!deferred && !evalcallparams(params, ep, line, pos, EE_STATEMENT_BADPARAM))
        return ES_ERROR;
    bool byfront;
    Exec_stat stat = sendcall(ep.getobj(), HT_MESSAGE, name, params, ep, &byfront);
    // A front script that ended the call decides its outcome, errors and exits included, so its
    // status skips the mapping below.
    if (byfront)
        return stat;
    switch (stat) {
    case ES_ERROR:
    case ES_PASS:
    // Passed on or unhandled to the end of the path means that no handler took the command, which
    // is an error for a command line.
    case ES_NOT_HANDLED:
        HXeerror->add(EE_STATEMENT_BADCOMMAND, line, pos, name);
        return ES_ERROR;
    case ES_EXIT_HANDLER:
        // The exit ended the called handler only; the calling one goes on with its next statement.
        return ES_NORMAL;
    default:
        return stat;
    }
}

bool calldeferred(HXParameter *params)
{
    for (HXParameter *pptr = params; pptr != nullptr; pptr = pptr->getnext())
        if (!pptr->isdeferred())
            return false;
    return true;
}

bool evalcallparams(HXParameter *params, HXExecPoint &ep, uint2 line, uint2 pos, Exec_errors code)
{
    // Variables are read and literals taken when the parameters are bound.
    for (HXParameter *pptr = params; pptr != nullptr; pptr = pptr->getnext()) {
        if (pptr->isdeferred())
            continue;
        // The parameters belong to the parsed statement and are used again on each run, so the
        // value of an earlier run is dropped first.
        pptr->clear();
        while (pptr->eval(ep) != ES_NORMAL) {
            // Tested again after each failure, so switching tracing off in the debugger turns the
            // next failure into an ordinary error.
            if (!HXtrace) {
                HXeerror->add(code, line, pos);
                return false;
            }
            HXB_error(ep, line, pos, code);
        }
        // ep holds one result at a time, so it is stored before the next parameter is evaluated.
        pptr->set(ep);
    }
    return true;
}
