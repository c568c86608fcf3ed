// The script and engine commands: do, debugdo, domenu, edit, choose, wait, reset, quit.
#include "commands/HXEngineCommands.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXColors.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "objects/HXObject.h"
#include "screen/HXPrinterDC.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

// Repeat-form codes that wait uses.
enum {
    // These values must equal the codes that the SP_REPEAT table gives its words, because
    // HXWait::parse stores a looked-up code in form unchanged and exec switches on it.
    RF_FOR = 2,
    RF_UNTIL = 5,
    RF_WHILE = 6,
    RF_WITH = 7
};

// The message-option code of "messages".
const uint2 MO_MESSAGES = 1;

// Reset-table codes.
enum {
    // HXReset::parse keeps whatever code the SP_RESET table holds for the word, so these must
    // agree with that table; a code not listed here reaches the default case of exec and resets
    // nothing.
    RT_CURSORS = 1,
    RT_PAINT = 2,
    RT_PRINTING = 3
};

// What the main loop waits for at most, and what wait for messages waits.
const real8 MESSAGE_WAIT = 60.0;
// How often wait until and wait while look at their condition again.
const real8 CONDITION_WAIT = 0.25;

// The standard menu items, searched from the last to the first, without regard to case.
struct Menuitem {
    // The whole text of the item, with its trailing dots where it has them; "find" alone does not
    // match "find...".
    const char *item;
    // Statements handed to domess as one text, with line feeds between them where an item needs
    // more than one.
    const char *script;
};
// Because the search runs backwards, the later of two entries with the same text would win.
// NMENUITEMS is worked out from the array, so an entry can be added without touching a count.
const Menuitem menuitems[] = {
    {"new stack...", "create stack\n    set the mainStack of the topStack to \"Home\"\n"
                     "    modal \"Stack Properties\""},
    {"open stack...", "answer file \"Choose a stack to open...\"\n    if it is not empty then\n"
                      "    set the cursor to watch\n    topLevel it\n    end if"},
    {"close stack", "close this stack"},
    {"compact stack", "compact stack"},
    {"print card", "print this card"},
    {"print stack...", "print this stack"},
    {"quit hypercard", "quit"},
    {"quit", "quit"},
    {"undo", "undo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"new card", "create card"},
    {"delete card", "delete this card"},
    {"cut card", "cut this card"},
    {"copy card", "copy this card"},
    {"background", "edit background"},
    {"back", "go back"},
    {"home", "go home"},
    {"help", "help"},
    {"recent", "go recent"},
    {"first", "go to first card"},
    {"prev", "go to prev card"},
    {"next", "go to next card"},
    {"last", "go to last card"},
    {"find...", "modeless \"Find\""},
    {"message", "modeless \"Message Box\""},
    {"bring closer", "set the layer of the selobj to the layer of the selobj+1"},
    {"send farther", "set the layer of the selobj to the layer of the selobj-1"},
    {"new button", "create button"},
    {"new field", "create field"},
    {"new background", "create background"},
};
const int NMENUITEMS = (int)(sizeof menuitems / sizeof menuitems[0]);

// Whether the next token is "messages".
bool skipmessages(HXScriptPoint &sp)
{
    return sp.skip_token(SP_MOVE, TT_UNDEFINED, MO_MESSAGES) == PS_NORMAL;
}

// Asks for an object's script to be edited: "editScript" with its long id goes to the
// current card, which the default stack stands for until stacks have cards.
// Belongs with the object as HXObject::editscript once objects offer it.
void editscript(HXObject *optr)
{
    if (HXdefaultstackptr == nullptr)
        return;
    // A point of its own keeps the long id out of the caller's point, whose value stays as it was.
    HXExecPoint ep(optr, nullptr, nullptr);
    // Failing to get the long id does not stop the request: the point is cleared, so nothing half
    // made goes out as the parameter, and the message is still sent.
    if (optr->getprop(0, P_LONG_ID, ep, HXString(), false) != ES_NORMAL)
        ep.clear();
    // The clone belongs to this function and has to last until message returns, so it is freed
    // only after the call.
    char *id = ep.getsvalue().clone();
    // A notification: its handler's errors are reported by the message path.
    (void)HXdefaultstackptr->message(HXeditscriptstring, HXString(id));
    delete[] id;
}

} // namespace

// do and debugdo

HXDo::HXDo() : handler(nullptr), script(nullptr), language(nullptr) {}

// Either expression may still be null after a failed or shorter parse, which delete accepts. The
// handler is only borrowed and must not be deleted here.
HXDo::~HXDo()
{
    delete script;
    delete language;
}

Parse_stat HXDo::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // Remembered now so that exec can run the text among the variables of the handler the
    // statement was written in, whichever handler the execution point names later.
    handler = sp.gethandler();
    if (sp.parseexp(false, true, &script) != PS_NORMAL) {
        HXperror->add(PE_DO_BADEXP, sp);
        return PS_ERROR;
    }
    // The language is optional, but once "as" has been consumed an expression has to follow;
    // without "as" the second test is not tried and language stays null, which is how exec tells
    // the two forms apart.
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_AS) == PS_NORMAL
        && sp.parseexp(false, true, &language) != PS_NORMAL) {
        HXperror->add(PE_DO_BADLANG, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXDo::exec(HXExecPoint &ep)
{
    if (language != nullptr) {
        if (language->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_DO_BADLANG, line, pos);
            return ES_ERROR;
        }
        // Both expressions are evaluated into the same point, so the language is cloned before the
        // script's value replaces it. Every way out from here on has to free the clone.
        char *lang = ep.getsvalue().clone();
        if (script->eval(ep) != ES_NORMAL) {
            delete[] lang;
            HXeerror->add(EE_DO_BADEXP, line, pos);
            return ES_ERROR;
        }
        // What the bridge answers goes into the result only; the command itself ends normally even
        // if the foreign script reports a failure.
        HXU_setresult(HXS_doalternatelanguage(ep.getsvalue().getstring(),
                                              ep.getsvalue().getlength(), lang));
        delete[] lang;
        return ES_NORMAL;
    }
    if (script->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_DO_BADEXP, line, pos);
        return ES_ERROR;
    }
    // The handler from the parse comes first and the point's handler is the fallback. With neither
    // there is nowhere to run the text, which is reported under the same code as a bad expression.
    HXHandler *hptr = handler != nullptr ? handler : ep.gethandler();
    if (hptr == nullptr) {
        HXeerror->add(EE_DO_BADEXP, line, pos);
        return ES_ERROR;
    }
    // The status of the text that was run is handed on unchanged, so it decides how this statement
    // ends.
    return hptr->doscript(ep, line, pos);
}

// domenu

HXDoMenu::HXDoMenu() : item(nullptr) {}

HXDoMenu::~HXDoMenu()
{
    delete item;
}

Parse_stat HXDoMenu::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &item) != PS_NORMAL) {
        HXperror->add(PE_DOMENU_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXDoMenu::exec(HXExecPoint &ep)
{
    if (item->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_DOMENU_BADEXP, line, pos);
        return ES_ERROR;
    }
    const HXString &text = ep.getsvalue();
    for (int i = NMENUITEMS - 1; i >= 0; i--) {
        size_t length = strlen(menuitems[i].item);
        // Lengths are compared first, so only a whole item matches: "quit" (4) passes over "quit
        // hypercard" (14) instead of matching its beginning.
        if (text.getlength() == length
            && HXU_strncasecmp(text.getstring(), menuitems[i].item, length) == 0) {
            // The item's own errors are its business, as a menu choice's would be.
            if (ep.getobj() != nullptr)
                (void)ep.getobj()->domess(menuitems[i].script);
            return ES_NORMAL;
        }
    }
    static const char format[] = "doMenu \"%.*s\" not implemented";
    // Room enough by construction: sizeof counts the terminator and the four characters of "%.*s",
    // which the text replaces. For "zoom" that is 30 + 4 = 34 bytes, where the finished message
    // needs 30.
    size_t size = sizeof format + text.getlength();
    char *message = new char[size];
    snprintf(message, size, format, (int)text.getlength(), text.getstring());
    HXresult->copysvalue(HXString(message));
    delete[] message;
    // An unknown item is not an execution error; the script goes on and can find out from the
    // result.
    return ES_NORMAL;
}

// edit

HXEdit::HXEdit() : target(nullptr) {}

HXEdit::~HXEdit()
{
    delete target;
}

Parse_stat HXEdit::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    sp.skip_optional(SP_FACTOR, TT_THE);
    Symbol_type type;
    const LT *te;
    // The word must be a property, but which one is not kept: exec asks for the script to be
    // edited in each case.
    if (sp.next(type) != PS_NORMAL || sp.lookup(SP_FACTOR, te) != PS_NORMAL
        || te->type != TT_PROPERTY) {
        HXperror->add(PE_EDIT_NOPROP, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_OF) != PS_NORMAL) {
        HXperror->add(PE_EDIT_NOOF, sp);
        return PS_ERROR;
    }
    // Stored in the member before it is parsed, so the destructor frees the chunk even when the
    // parse fails halfway.
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_EDIT_NOTARGET, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXEdit::exec(HXExecPoint &ep)
{
    HXObject *optr;
    uint4 part;
    if (!target->getobj(ep, optr, part, true) || optr == nullptr) {
        HXeerror->add(EE_EDIT_BADTARGET, line, pos);
        return ES_ERROR;
    }
    editscript(optr);
    return ES_NORMAL;
}

// choose

HXChoose::HXChoose() : tool(T_UNDEFINED), name(nullptr) {}

HXChoose::~HXChoose()
{
    delete name;
}

Parse_stat HXChoose::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    sp.skip_optional(SP_FACTOR, TT_THE);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_CHOOSE_NOTOKEN, sp);
        return PS_ERROR;
    }
    const LT *te;
    // A word whose code is T_UNDEFINED is sent to the expression branch too, since exec reads that
    // value as "the tool is named by the expression".
    if (sp.lookup(SP_TOOL, te) == PS_NORMAL && te->type == TT_TOOL && te->code != T_UNDEFINED) {
        tool = (uint1)te->code;
        // The words after the first name the same tool: regular polygon, spray can.
        while (sp.skip_token(SP_TOOL, TT_TOOL) == PS_NORMAL)
            ;
    } else {
        // The token just looked up may be the first of the expression, so it is given back before
        // parseexp starts.
        sp.backup();
        if (sp.parseexp(false, true, &name) != PS_NORMAL) {
            HXperror->add(PE_CHOOSE_BADEXP, sp);
            return PS_ERROR;
        }
    }
    // Reached from both branches, so the closing word is accepted after tool words and after an
    // expression alike.
    sp.skip_optional(SP_TOOL, TT_END);
    return PS_NORMAL;
}

Exec_stat HXChoose::exec(HXExecPoint &ep)
{
    // The evaluated name stays in ep, where HXU_choose_tool can read it; when tool words were
    // parsed, name is null and tool alone carries the choice.
    if (name != nullptr && name->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_CHOOSE_BADEXP, line, pos);
        return ES_ERROR;
    }
    return HXU_choose_tool(ep, (Tool)tool, line, pos) ? ES_NORMAL : ES_ERROR;
}

// wait

HXWait::HXWait() : form(RF_FOR), duration(nullptr), units(F_TICKS), messages(false) {}

HXWait::~HXWait()
{
    delete duration;
}

Parse_stat HXWait::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_WAIT_NODURATION, sp);
        return PS_ERROR;
    }
    const LT *te;
    // A leading word is optional: in "wait 2 seconds" the lookup of "2" fails, so the token is
    // given back and the form is RF_FOR.
    if (sp.lookup(SP_REPEAT, te) == PS_NORMAL)
        form = (uint1)te->code;
    else {
        form = RF_FOR;
        sp.backup();
    }
    // Returning here leaves duration null, and that null is the mark by which exec recognises a
    // wait for messages alone.
    if (skipmessages(sp)) {
        messages = true;
        return PS_NORMAL;
    }
    if (sp.parseexp(false, true, &duration) != PS_NORMAL) {
        HXperror->add(PE_WAIT_BADEXP, sp);
        return PS_ERROR;
    }
    // Only a timed wait takes a unit. A token that is no unit is given back, so "with messages"
    // can still be read below and units stays at ticks.
    if (form == RF_FOR && sp.next(type) == PS_NORMAL) {
        if (sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_FUNCTION
            && (te->code == F_MILLISECS || te->code == F_SECONDS || te->code == F_TICKS))
            units = (Functions)te->code;
        else if (sp.gettoken() == HXString("second"))
            units = F_SECONDS;
        else
            sp.backup();
    }
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL && skipmessages(sp))
        messages = true;
    return PS_NORMAL;
}

Exec_stat HXWait::exec(HXExecPoint &ep)
{
    // A wait for messages that runs out its time ends normally; only an aborted wait or a pending
    // interrupt is an error.
    if (duration == nullptr) {
        if (HXscreen->wait(MESSAGE_WAIT, true, true) || HXinterrupt) {
            HXeerror->add(EE_WAIT_ABORT, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    switch (form) {
    case RF_FOR: {
        if (duration->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_WAIT_BADEXP, line, pos);
            return ES_ERROR;
        }
        if (!ep.ton()) {
            HXeerror->add(EE_WAIT_NAN, line, pos);
            return ES_ERROR;
        }
        // The screen waits in seconds: 1500 milliseconds become 1.5 and 30 ticks become 0.5, while
        // a value already in seconds passes through unchanged.
        real8 seconds = ep.getnvalue();
        if (units == F_MILLISECS)
            seconds /= 1000.0;
        else if (units == F_TICKS)
            seconds /= 60.0;
        if (HXscreen->wait(seconds, messages, false)) {
            HXeerror->add(EE_WAIT_ABORT, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    case RF_UNTIL:
    case RF_WHILE: {
        // The truth value that ends the wait: true for until, false for while. One loop then
        // serves both, so "wait while" returns as soon as its condition evaluates to false.
        Boolean done = form == RF_UNTIL;
        while (true) {
            // The condition is evaluated before the first pause, so one that is already met costs
            // no delay. It is evaluated afresh on each pass, since what it depends on can change
            // during the pause.
            if (duration->eval(ep) != ES_NORMAL) {
                HXeerror->add(EE_WAIT_BADEXP, line, pos);
                return ES_ERROR;
            }
            Boolean b;
            // A value that does not read as a boolean ends neither form; the loop pauses and looks
            // again.
            if (HXU_stob(ep.getsvalue(), b) && b == done)
                return ES_NORMAL;
            if (HXscreen->wait(CONDITION_WAIT, messages, true)) {
                HXeerror->add(EE_WAIT_ABORT, line, pos);
                return ES_ERROR;
            }
        }
    }
    default:
        // Forms of the repeat table that wait parses but cannot run.
        return ES_ERROR;
    }
}

// reset

HXReset::HXReset() : which(0) {}

Parse_stat HXReset::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    sp.skip_optional(SP_FACTOR, TT_THE);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_CHOOSE_NOTOKEN, sp);
        return PS_ERROR;
    }
    const LT *te;
    if (sp.lookup(SP_RESET, te) != PS_NORMAL) {
        HXperror->add(PE_RESET_BADTYPE, sp);
        return PS_ERROR;
    }
    which = (uint1)te->code;
    return PS_NORMAL;
}

Exec_stat HXReset::exec(HXExecPoint &)
{
    switch (which) {
    case RT_CURSORS:
        HXscreen->resetcursors();
        break;
    case RT_PAINT:
        // The brush, spray and eraser images, the shape and spray settings and the
        // magnification join these with the paint tools; the image being painted
        // rebuilds its colour table with them.
        HXgrid = false;
        HXgridsize = 8;
        // The old colour is given back while HXpencolor still describes it, and the new one is
        // allocated only after the components are set; the brush colour below needs the same
        // order.
        HXscreen->freecolor(HXpencolor);
        HXpencolor.red = HXpencolor.green = HXpencolor.blue = 0;
        HXscreen->alloccolor(HXpencolor, false);
        HXscreen->freecolor(HXbrushcolor);
        HXbrushcolor.red = HXbrushcolor.green = HXbrushcolor.blue = 0xFFFF;
        HXscreen->alloccolor(HXbrushcolor, false);
        break;
    case RT_PRINTING:
        // There may be no printer object yet, in which case there are no settings to reset.
        if (HXprinter != nullptr)
            HXprinter->reset();
        break;
    default:
        // The template objects are remade here once their kinds exist; until then no
        // template holds anything to reset.
        break;
    }
    return ES_NORMAL;
}

// quit

HXQuit::HXQuit() : code(nullptr) {}

HXQuit::~HXQuit()
{
    delete code;
}

Parse_stat HXQuit::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    Symbol_type type;
    // Nothing after the word is the plain form: code stays null and exec leaves the exit code
    // alone.
    if (sp.next(type) != PS_NORMAL)
        return PS_NORMAL;
    sp.backup();
    // The code is optional: what does not read as one is left to the handler's parser.
    HXScriptPoint saved(sp);
    // The expression is only tried, so errors are locked while it is parsed; otherwise a plain
    // quit followed by something else would leave parse errors behind. The lock is restored
    // straight after the attempt.
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    Parse_stat stat = sp.parseexp(false, true, &code);
    quiet.restore();
    if (stat != PS_NORMAL) {
        // A failed attempt may have left part of an expression. It is freed and nulled so that
        // exec sees no code and the destructor does not free it twice, and the script point goes
        // back to just after the word.
        delete code;
        code = nullptr;
        sp = saved;
    }
    return PS_NORMAL;
}

Exec_stat HXQuit::exec(HXExecPoint &ep)
{
    // Without a default stack there is nobody to ask, so the quit goes straight ahead.
    if (HXdefaultstackptr != nullptr) {
        Exec_stat stat = HXdefaultstackptr->message(HXshutdownrequeststring);
        // A handler that keeps the request cancels the quit.
        if (stat != ES_PASS && stat != ES_NOT_HANDLED)
            return ES_NORMAL;
        // The engine stops whatever "shutDown" answers.
        (void)HXdefaultstackptr->message(HXshutdownstring);
    }
    // Evaluated after both messages, so the code reflects what their handlers changed. An
    // expression that fails or is not a number leaves HXexitcode as it was and does not stop the
    // quit.
    if (code != nullptr && code->eval(ep) == ES_NORMAL && ep.ton()) {
        // Beyond 32 bits the code is pinned, not left to an undefined conversion.
        real8 n = ep.getnvalue();
        // Only NaN differs from itself, and it is skipped because it has no integer value.
        // Otherwise 3.9 gives 3 and 3000000000 is pinned to 2147483647.
        if (n == n)
            HXexitcode = n >= 2147483647.0 ? 2147483647
                : n <= -2147483648.0 ? INT32_MIN : (int4)n;
    }
    // Only the flags are set here; the command then returns normally and tears nothing down
    // itself.
    HXquit = true;
    HXexitall = true;
    return ES_NORMAL;
}
