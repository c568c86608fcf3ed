// The answer and ask commands: their grammar, the request they write into the dialog data,
// the dialog stack or standard dialog that takes it, and the reply left in "it".
//
// Every value is a counted string: a prompt, a title or a button of any length or bytes
// goes into the request as it is, and the reply comes back as the dialog stack left it.
#include "commands/HXDialogCommands.h"

#include <cstring>
#include <string>

#include "commands/HXStandardDialogs.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "system/HXLimits.h"

namespace {

// The kind names, by code.
const char *const kindnames[] = {
    "plain",  "clear",    "color",       "effect",   "error",   "file",
    "folder", "information", "password", "printer",  "program", "question",
    "record", "titled",   "warning",
};

std::string text(HXExecPoint &ep)
{
    // Converts ep itself to text, then copies by counted length, so zero bytes survive. A null
    // pointer is replaced by "" because std::string must not be built from null.
    ep.tos();
    const HXString &s = ep.getsvalue();
    return std::string(s.getstring() != nullptr ? s.getstring() : "", s.getlength());
}

// A word of the answer and ask table that is a kind (not "titled"); the token stays when
// it is none.
Boolean parsekind(HXScriptPoint &sp, uint1 &kind)
{
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL)
        return false;
    const LT *row;
    // "titled" is refused because it opens the title clause that parsetitle reads. kind is written
    // only on a match, so otherwise the caller's preset value stands.
    if (sp.lookup(SP_ASK, row) == PS_NORMAL && row->code != DK_TITLED) {
        kind = (uint1)row->code;
        return true;
    }
    sp.backup();
    return false;
}

// The word that may stand where "with" stands: a word of the repeat forms, "of" or "on".
Boolean skipwith(HXScriptPoint &sp, Boolean ofalso)
{
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED) == PS_NORMAL)
        return true;
    return ofalso && sp.skip_token(SP_FACTOR, TT_OF) == PS_NORMAL;
}

Boolean skipfilterword(HXScriptPoint &sp)
{
    // Both words are looked up among the command names, where they stand as statements.
    return sp.skip_token(SP_COMMAND, TT_STATEMENT, S_FILTER) == PS_NORMAL
           || sp.skip_token(SP_COMMAND, TT_STATEMENT, S_TYPE) == PS_NORMAL;
}

// "titled" <title>: PS_NORMAL when it was not there or parsed.
Parse_stat parsetitle(HXScriptPoint &sp, HXExpression *&title, Parse_errors code)
{
    if (sp.skip_token(SP_ASK, TT_UNDEFINED, DK_TITLED) != PS_NORMAL)
        return PS_NORMAL;
    if (sp.parseexp(false, true, &title) != PS_NORMAL) {
        HXperror->add(code, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// Evaluates an expression into text; false after an execution error of code.
bool evaltext(HXExpression *e, HXExecPoint &ep, std::string &out, Exec_errors code, uint2 line,
              uint2 pos)
{
    out.clear();
    // An absent optional clause gives empty text and counts as success, so callers need not test
    // for null first.
    if (e == nullptr)
        return true;
    // The evaluation works on a copy, so the caller's ep is not overwritten by the value.
    HXExecPoint value(ep);
    if (e->eval(value) != ES_NORMAL) {
        HXeerror->add(code, line, pos);
        return false;
    }
    out = text(value);
    return true;
}

// Splits a default path at its last "/" into the dialog start folder and the name.
std::string takefolder(const std::string &path)
{
    // "/home/docs/a.txt" sets the folder "/home/docs" and returns "a.txt"; a path ending in "/"
    // returns an empty name. Without a slash the whole text is the name and the start folder is
    // not changed.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    HXA_setfolder(HXString(path.data(), (uint4)slash));
    return path.substr(slash + 1);
}

// A path chosen: the folder it is in opens the next file dialog ("/" kept after ":").
void rememberfolder(HXExecPoint &ep)
{
    std::string reply = text(ep);
    size_t slash = reply.rfind('/');
    // An empty reply, as after a cancelled dialog, keeps the folder remembered before.
    if (reply.empty() || slash == std::string::npos)
        return;
    // For "/tmp/a.txt" the slash is at 4 and the folder is "/tmp". For "C:/a.txt" the slash is at
    // 2 with ":" before it, so end is 3 and the folder stays "C:/".
    size_t end = slash > 0 && reply[slash - 1] == ':' ? slash + 1 : slash;
    HXA_setfolder(HXString(reply.data(), (uint4)end));
}

} // namespace

const char *HXA_kindname(uint1 kind)
{
    // The table has 15 names, so a code of 15 or more yields "plain". The names must stay in the
    // order of the kind codes.
    return kind < sizeof kindnames / sizeof kindnames[0] ? kindnames[kind] : kindnames[0];
}

// answer

HXAnswer::~HXAnswer()
{
    delete prompt;
    delete filter;
    delete title;
    for (uint2 i = 0; i < nbuttons; i++)
        delete buttons[i];
    delete[] buttons;
    delete it;
}

void HXAnswer::addbutton(HXExpression *e)
{
    // Takes ownership of e. The array grows by one: with two buttons it allocates three places,
    // copies 0 and 1 and puts e at 2. Only the old array is freed, as its expressions live on in
    // the new one.
    HXExpression **grown = new HXExpression *[nbuttons + 1];
    for (uint2 i = 0; i < nbuttons; i++)
        grown[i] = buttons[i];
    grown[nbuttons++] = e;
    delete[] buttons;
    buttons = grown;
}

Parse_stat HXAnswer::parsefilter(HXScriptPoint &sp, Boolean &found)
{
    // found tells the caller whether a filter word stood here; if not, nothing was consumed and
    // the same place can be read as a button.
    found = skipfilterword(sp);
    if (found && sp.parseexp(false, true, &filter) != PS_NORMAL) {
        HXperror->add(PE_ANSWER_BADRESPONSE, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Parse_stat HXAnswer::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // Resolved before the kind is read, so the forms that return early also have the variable in
    // which exec stores the reply.
    if (getit(sp, it) != PS_NORMAL)
        return PS_ERROR;
    (void)parsekind(sp, kind);
    // These kinds take no prompt, buttons or title, so the command ends after the kind.
    if (kind == DK_EFFECT || kind == DK_PRINTER || kind == DK_RECORD)
        return PS_NORMAL;
    if (kind == DK_COLOR) {
        if (skipwith(sp, false)) {
            HXExpression *initial = nullptr;
            if (sp.parseexp(false, true, &initial) != PS_NORMAL) {
                delete initial;
                HXperror->add(PE_ANSWER_BADRESPONSE, sp);
                return PS_ERROR;
            }
            // The initial colour is kept as the only button; exec reads it back from buttons[0].
            addbutton(initial);
        }
        return PS_NORMAL;
    }
    if (sp.parseexp(false, true, &prompt) != PS_NORMAL) {
        HXperror->add(PE_ANSWER_BADQUESTION, sp);
        return PS_ERROR;
    }
    if (skipwith(sp, true)) {
        Boolean found;
        if (parsefilter(sp, found) != PS_NORMAL)
            return PS_ERROR;
        if (!found) {
            // Buttons, one factor each, joined by "or" or any other binary operator.
            while (true) {
                HXExpression *b = nullptr;
                // Each button is parsed as one factor, so that "or" is left for the loop and not
                // taken as an operator of the expression. In answer "Save?" with "Yes" or "No"
                // this gives two buttons.
                if (sp.parseexp(true, true, &b) != PS_NORMAL) {
                    // The expression does not belong to the buttons array yet, so the destructor
                    // would not free it.
                    delete b;
                    HXperror->add(PE_ANSWER_BADRESPONSE, sp);
                    return PS_ERROR;
                }
                addbutton(b);
                Symbol_type type;
                if (sp.next(type) != PS_NORMAL)
                    break;
                const LT *row;
                if (sp.lookup(SP_FACTOR, row) != PS_NORMAL
                    || (row->type != TT_BINOP && row->type != TT_MINUS)) {
                    // The token is no separator and belongs to what follows, such as a second
                    // "with" or "titled".
                    sp.backup();
                    break;
                }
            }
            // A filter may also follow the list, as in a file dialog that names a default path
            // first and its types after it.
            if (skipwith(sp, true) && parsefilter(sp, found) != PS_NORMAL)
                return PS_ERROR;
        }
    }
    return parsetitle(sp, title, PE_ANSWER_BADTITLE);
}

Exec_stat HXAnswer::exec(HXExecPoint &ep)
{
    std::string question;
    if (!evaltext(prompt, ep, question, EE_ANSWER_BADQUESTION, line, pos))
        return ES_ERROR;
    HXA_result(nullptr);
    bool filekind = kind == DK_FILE || kind == DK_FOLDER;
    std::string name;
    // For files and folders a single button is really the default path: its folder part sets where
    // the dialog starts and the rest becomes the name. With more than one, the name stays empty.
    if (filekind && nbuttons == 1) {
        if (!evaltext(buttons[0], ep, name, EE_ANSWER_BADRESPONSE, line, pos))
            return ES_ERROR;
        name = takefolder(name);
    }
    HXExecPoint reply(ep);
    // Cleared so that a branch that gives no answer stores an empty value and not what ep held.
    reply.clear();
    bool done = false;
    if (HXsystemFS && filekind) {
        std::string types;
        if (!evaltext(filter, ep, types, EE_ANSWER_BADRESPONSE, line, pos))
            return ES_ERROR;
        // reply carries values both ways: the types go in with it and the chosen path comes back
        // in it.
        reply.copysvalue(types.data(), (uint4)types.size());
        if (kind == DK_FILE)
            HXA_file(question.c_str(), name.c_str(), reply);
        else
            HXA_folder(question.c_str(), reply);
        done = true;
    } else if (HXsystemFS && kind == DK_PRINTER) {
        HXA_printer(reply);
        // What the printer dialog leaves in reply is dropped, so "it" becomes empty.
        reply.clear();
        done = true;
    } else if (kind == DK_EFFECT) {
        // There is no effect list of a movie library to choose from on this host.
        HXA_result("can't get effect list");
        done = true;
    } else if (kind == DK_RECORD) {
        HXA_result("can't open dialog");
        done = true;
    } else if (kind == DK_COLOR && HXsystemCS) {
        std::string start;
        if (nbuttons > 0 && !evaltext(buttons[0], ep, start, EE_ANSWER_BADRESPONSE, line, pos))
            return ES_ERROR;
        reply.copysvalue(start.data(), (uint4)start.size());
        HXA_color(reply);
        done = true;
    }
    // Reached by the kinds without a system dialog, and by file, folder, printer and colour when
    // the matching system setting is off. The request then goes to a dialog stack.
    if (!done) {
        std::string heading;
        if (!evaltext(title, ep, heading, EE_ANSWER_BADTITLE, line, pos))
            return ES_ERROR;
        std::string head = std::string("answer ") + HXA_kindname(kind);
        std::string data, headless;
        if (filekind) {
            std::string types;
            if (!evaltext(filter, ep, types, EE_ANSWER_BADRESPONSE, line, pos))
                return ES_ERROR;
            // File requests have five fields, with the types before the default name; the others
            // have four, ending in the button list. The title comes before the prompt in both, and
            // absent parts are sent as empty fields so the positions hold.
            data = HXA_request({head, heading, question, types, name});
        } else {
            std::string list;
            for (uint2 i = 0; i < nbuttons; i++) {
                std::string b;
                if (!evaltext(buttons[i], ep, b, EE_ANSWER_BADRESPONSE, line, pos))
                    return ES_ERROR;
                // Buttons are joined by newlines: "Yes" and "No" become "Yes", newline, "No", and
                // headless ends as "No".
                list += (i == 0 ? "" : "\n") + b;
                headless = b;   // the last button is the default
            }
            data = HXA_request({head, heading, question, list});
            // With no buttons there is no last one to take, so "OK" stands in, or nothing for a
            // colour.
            if (nbuttons == 0)
                headless = kind == DK_COLOR ? "" : "OK";
        }
        const char *stackname = kind == DK_COLOR ? "Color Chooser"
                                : filekind      ? "File Selector"
                                                : "Answer Dialog";
        (void)HXA_rundialog(ep, stackname, HXString(data.data(), (uint4)data.size()),
                            HXString(headless.data(), (uint4)headless.size()), reply);
        reply.tos();
        // On this path an empty reply counts as a cancelled dialog; ask needs a different mark.
        if (reply.getsvalue().getlength() == 0)
            HXA_result("Cancel");
    }
    // Tested before anything is stored, so an interrupted dialog leaves "it" and the remembered
    // folder unchanged.
    if (HXA_interrupted(line, pos))
        return ES_ERROR;
    if (filekind)
        rememberfolder(reply);
    return it->set(reply, false);
}

// ask

HXAsk::~HXAsk()
{
    delete prompt;
    delete answer;
    delete filter;
    delete title;
    delete it;
}

Parse_stat HXAsk::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (getit(sp, it) != PS_NORMAL)
        return PS_ERROR;
    // "ask password clear" ends as the kind DK_CLEAR. Any other kind word after "password" is
    // given back, to be read as the start of the prompt.
    if (parsekind(sp, kind) && kind == DK_PASSWORD) {
        uint1 also;
        if (parsekind(sp, also)) {
            if (also == DK_CLEAR)
                kind = DK_CLEAR;
            else
                sp.backup();
        }
    }
    if (sp.parseexp(false, true, &prompt) != PS_NORMAL) {
        HXperror->add(PE_ASK_BADQUESTION, sp);
        return PS_ERROR;
    }
    // "of" is not accepted directly after the prompt, but it is after the default answer below.
    if (skipwith(sp, false)) {
        if (skipfilterword(sp)) {
            if (sp.parseexp(false, true, &filter) != PS_NORMAL) {
                HXperror->add(PE_ASK_BADREPLY, sp);
                return PS_ERROR;
            }
        } else {
            if (sp.parseexp(false, true, &answer) != PS_NORMAL) {
                HXperror->add(PE_ASK_BADREPLY, sp);
                return PS_ERROR;
            }
            // The error needs all three: the joining word, a filter word and an expression that
            // fails.
            if (skipwith(sp, true) && skipfilterword(sp)
                && sp.parseexp(false, true, &filter) != PS_NORMAL) {
                HXperror->add(PE_ASK_BADREPLY, sp);
                return PS_ERROR;
            }
        }
    }
    return parsetitle(sp, title, PE_ASK_BADTITLE);
}

Exec_stat HXAsk::exec(HXExecPoint &ep)
{
    std::string question;
    if (!evaltext(prompt, ep, question, EE_ANSWER_BADQUESTION, line, pos))
        return ES_ERROR;
    HXA_result(nullptr);
    std::string reply0;
    if (!evaltext(answer, ep, reply0, EE_ASK_BADREPLY, line, pos))
        return ES_ERROR;
    // The limit is in bytes and applies to the whole default, before a file path is split. A
    // longer one is an execution error and no dialog opens.
    if (reply0.size() > HX_MAX_DEFAULT_ANSWER) {
        HXeerror->add(EE_ASK_BADREPLY, line, pos);
        return ES_ERROR;
    }
    // Only a file default is a path; for the other kinds a "/" in the answer is ordinary text.
    if (kind == DK_FILE)
        reply0 = takefolder(reply0);
    HXExecPoint reply(ep);
    reply.clear();
    if (kind == DK_FILE && HXsystemFS) {
        std::string types;
        if (!evaltext(filter, ep, types, EE_ANSWER_BADRESPONSE, line, pos))
            return ES_ERROR;
        reply.copysvalue(types.data(), (uint4)types.size());
        HXA_ask_file(question.c_str(), reply0.c_str(), reply);
    } else {
        std::string heading, types;
        // The filter is evaluated for every kind here, so its failure stops the command even where
        // the request has no field for the types.
        if (!evaltext(title, ep, heading, EE_ASK_BADTITLE, line, pos)
            || !evaltext(filter, ep, types, EE_ANSWER_BADRESPONSE, line, pos))
            return ES_ERROR;
        std::string head = std::string("ask ") + HXA_kindname(kind);
        std::string data = kind == DK_FILE ? HXA_request({head, heading, question, types, reply0})
                                           : HXA_request({head, heading, question, reply0});
        (void)HXA_rundialog(ep, kind == DK_FILE ? "File Selector" : "Ask Dialog",
                            HXString(data.data(), (uint4)data.size()),
                            HXString(reply0.data(), (uint4)reply0.size()), reply);
        reply.tos();
        const HXString &r = reply.getsvalue();
        // An empty text is a valid answer to ask, so cancelling is marked by a single zero byte.
        // It is cleared after setting the result, so that "it" receives empty text and not that
        // byte.
        if (r.getlength() == 1 && r.getstring()[0] == '\0') {
            HXA_result("Cancel");
            reply.clear();
        }
    }
    if (HXA_interrupted(line, pos))
        return ES_ERROR;
    // After a cancel the reply is empty and rememberfolder returns without a change.
    if (kind == DK_FILE)
        rememberfolder(reply);
    return it->set(reply, false);
}
