// The message commands.
#include "commands/HXMessageCommands.h"

#include "controls/HXAudioClip.h"
#include "controls/HXPlayer.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "foundation/HXNames.h"
#include "objects/HXGroup.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "system/HXSystem.h"
#include "script/HXChunk.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "stacks/HXStack.h"

namespace {

// The ask-table code of "program", "application" and "process"; the repeat-table code of
// "with"; the message-option code of "waiting".
const uint2 AT_PROGRAM = 10;
const uint2 RF_WITH = 7;
const uint2 MO_WAITING = 2;

// An Apple event type: the event class and the event id, four letters each.
const uint4 EVENT_TYPE_LENGTH = 8;

void freeparams(HXParameter *p)
{
    // The next pointer is read before the delete, since it lives in the parameter being freed. A
    // null list is fine and does nothing.
    while (p != nullptr) {
        HXParameter *next = p->getnext();
        delete p;
        p = next;
    }
}

// Gives p ep's value in storage of its own: a queued message outlives every text the
// value may view.
void keepvalue(HXParameter *p, HXExecPoint &ep)
{
    // Numbers stay numbers, which avoids a round trip through text and the digits it could lose.
    if (ep.getformat() == VF_NUMBER) {
        p->setn(ep.getnvalue());
        return;
    }
    // An array or an undefined value has no text to copy and is passed on as an empty string.
    HXString text = ep.getformat() == VF_ARRAY || ep.getformat() == VF_UNDEFINED
        ? HXString() : ep.getsvalue();
    // The extra byte holds a terminating zero for readers that expect a C string. The length
    // passed on leaves it out, so values with embedded zeros keep their full size.
    char *copy = new char[text.getlength() + 1];
    if (text.getlength() != 0)
        memcpy(copy, text.getstring(), text.getlength());
    copy[text.getlength()] = '\0';
    p->setbuffer(copy, text.getlength());
}

} // namespace

// send and call

HXMessage::HXMessage(Boolean s)
    : handler(nullptr), message(nullptr), eventtype(nullptr), target(nullptr), in(nullptr),
      units(F_TICKS), program(false), reply(true), send(s)
{
}

HXMessage::~HXMessage()
{
    delete message;
    delete eventtype;
    delete target;
    delete in;
}

// After the message there are three forms: no target, a program with an optional event type and
// "without reply", or an object with an optional delay. The member in holds the program's name in
// the second form and the delay in the third; program tells them apart.
Parse_stat HXMessage::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // The handler is kept so that getparams can evaluate parameter texts in its context when the
    // command runs.
    handler = sp.gethandler();
    if (sp.parseexp(false, true, &message) != PS_NORMAL) {
        HXperror->add(PE_SEND_BADEXP, sp);
        return PS_ERROR;
    }
    // Without "to" or "of" the target stays null, and exec delivers to the object whose script is
    // running.
    if (sp.skip_token(SP_FACTOR, TT_TO) != PS_NORMAL
        && sp.skip_token(SP_FACTOR, TT_OF) != PS_NORMAL)
        return PS_NORMAL;

    if (sp.skip_token(SP_ASK, TT_UNDEFINED, AT_PROGRAM) == PS_NORMAL) {
        program = true;
        if (sp.parseexp(false, true, &in) != PS_NORMAL) {
            HXperror->add(PE_SEND_BADTARGET, sp);
            return PS_ERROR;
        }
        // The order of these tests matters. "with reply" is consumed by the second one and leaves
        // eventtype null; only when the word is not reply is an event type parsed.
        if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL
            && sp.skip_token(SP_COMMAND, TT_STATEMENT, S_REPLY) != PS_NORMAL
            && sp.parseexp(false, true, &eventtype) != PS_NORMAL) {
            HXperror->add(PE_SEND_BADEVENTTYPE, sp);
            return PS_ERROR;
        }
        if (sp.skip_token(SP_OPTION, TT_PREP, PT_WITHOUT) == PS_NORMAL) {
            sp.skip_optional(SP_COMMAND, TT_STATEMENT, S_REPLY);
            sp.skip_optional(SP_MOVE, TT_UNDEFINED, MO_WAITING);
            reply = false;
        }
        return PS_NORMAL;
    }

    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_SEND_BADTARGET, sp);
        return PS_ERROR;
    }
    return gettime(sp, &in, units);
}

// Sends the message to another program and puts the answer in the result. Since it reaches outside
// the engine, it is refused under HXnofiles before anything is evaluated.
Exec_stat HXMessage::execprogram(HXExecPoint &ep)
{
    if (HXnofiles) {
        HXeerror->add(EE_SEND_NOPERM, line, pos);
        return ES_ERROR;
    }
    if (in->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_SEND_BADPROGRAMEXP, line, pos);
        return ES_ERROR;
    }
    // The name and the type are cloned because the next evaluation overwrites ep. Every exit after
    // this point has to delete what has been cloned so far.
    char *name = ep.getsvalue().clone();
    char *type = nullptr;
    if (eventtype != nullptr) {
        if (eventtype->eval(ep) != ES_NORMAL
            || ep.getsvalue().getlength() != EVENT_TYPE_LENGTH) {
            delete[] name;
            HXeerror->add(EE_SEND_BADEXP, line, pos);
            return ES_ERROR;
        }
        type = ep.getsvalue().clone();
    }
    // The message is evaluated last so that its value is still in ep for the send, which needs no
    // copy of it.
    if (message->eval(ep) != ES_NORMAL) {
        delete[] name;
        delete[] type;
        HXeerror->add(EE_SEND_BADEXP, line, pos);
        return ES_ERROR;
    }
    HXU_setresult(HXS_send(ep.getsvalue().getstring(), ep.getsvalue().getlength(), name, type,
                           reply));
    delete[] name;
    delete[] type;
    return ES_NORMAL;
}

// Splits the text at commas and evaluates each piece, returning a linked list that the caller must
// free or hand on. Empty text still gives one parameter, so the result is never null.
HXParameter *HXMessage::getparams(HXExecPoint &ep, const char *text)
{
    HXParameter *first = nullptr;
    HXParameter *last = nullptr;
    // Failed readings of a piece are no errors of the command: the piece is its text.
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    const char *piece = text;
    while (true) {
        const char *end = piece;
        Boolean quoted = false;
        // A comma inside double quotes does not split. The text 1,"a,b" gives the two pieces 1 and
        // "a,b".
        while (*end != '\0' && (quoted || *end != ',')) {
            if (*end == '"')
                quoted = !quoted;
            end++;
        }
        HXParameter *param = new HXParameter;
        // Each piece gets its own exec point, so evaluating it does not disturb the caller's ep.
        HXExecPoint pep(ep);
        pep.setsvalue(HXString(piece, (uint4)(end - piece)));
        if (handler != nullptr && handler->eval(pep) == ES_NORMAL)
            keepvalue(param, pep);
        else {
            // The failed evaluation may have changed pep, so the piece is set again before it is
            // kept as plain text.
            pep.setsvalue(HXString(piece, (uint4)(end - piece)));
            keepvalue(param, pep);
        }
        if (last == nullptr)
            first = param;
        else
            last->setnext(param);
        last = param;
        if (*end == '\0')
            break;
        piece = end + 1;
    }
    quiet.restore();
    return first;
}

// Works in a fixed order: receiver, delay, message text, then either the queue or immediate
// delivery. All the evaluations share ep, so each value is taken out before the next one.
Exec_stat HXMessage::exec(HXExecPoint &ep)
{
    if (program)
        return execprogram(ep);

    HXObject *optr = ep.getobj();
    if (target != nullptr) {
        uint4 part;
        if (!target->getobj(ep, optr, part, true))
            optr = nullptr;
    }
    if (optr == nullptr) {
        HXeerror->add(EE_SEND_BADTARGET, line, pos);
        return ES_ERROR;
    }

    real8 delay = 0.0;
    if (in != nullptr) {
        if (in->eval(ep) != ES_NORMAL || !ep.ton()) {
            HXeerror->add(EE_SEND_BADINEXP, line, pos);
            return ES_ERROR;
        }
        // Delays are brought to seconds for the sum with HXS_time() below. 250 milliseconds become
        // 0.25 and 90 ticks become 1.5; any other unit is taken as seconds already.
        delay = ep.getnvalue();
        if (units == F_MILLISECS)
            delay /= 1000.0;
        else if (units == F_TICKS)
            delay /= 60.0;
    }

    if (message->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_SEND_BADEXP, line, pos);
        return ES_ERROR;
    }
    // The clone is writable so that the loop can cut it at the first white space. "setSize 10,20"
    // becomes the name setSize and the parameter text 10,20; without a space params stays null.
    char *name = ep.getsvalue().clone();
    HXParameter *params = nullptr;
    for (char *s = name; *s != '\0'; s++)
        if (HXU_isspace(*s)) {
            *s = '\0';
            params = getparams(ep, s + 1);
            break;
        }

    // This branch must return before the cleanup at the end, because the queued message still uses
    // the name and the parameters.
    if (in != nullptr) {
        // The queue takes the name and the parameters; the id becomes the result.
        HXscreen->addmessage(optr, name, HXS_time() + delay, params, true);
        return ES_NORMAL;
    }

    // A script's send delivers even while messages are locked.
    HXScoped unlocked(HXlockmessages, false);
    Exec_stat stat = optr->message(name, params, send, true);
    if (stat == ES_NOT_HANDLED) {
        // Nobody took it: the name and the first parameter's value run as a command.
        char *command;
        HXExecPoint pep(ep);
        if (params != nullptr && params->eval(pep) == ES_NORMAL) {
            const HXString &value = pep.getsvalue();
            // The two extra bytes are for the space and the terminating zero: "beep" with the
            // value 3 needs 4 + 1 + 2 = 7.
            size_t size = strlen(name) + value.getlength() + 2;
            command = new char[size];
            snprintf(command, size, "%s %.*s", name, (int)value.getlength(),
                     value.getstring());
        } else
            command = strclone(name);
        stat = optr->domess(command);
        delete[] command;
        if (stat != ES_NORMAL)
            HXeerror->add(EE_STATEMENT_BADCOMMAND, line, pos, HXString(name));
    } else if (stat == ES_ERROR)
        HXeerror->add(EE_SEND_BADEXP, line, pos, HXString(name));
    else if (stat == ES_PASS)
        // Passed by the receiver and taken by nobody: delivered all the same. The sender's
        // own handler must not end as if it had passed its message.
        stat = ES_NORMAL;
    // Immediate delivery ends here whatever the outcome, so the list and the name are freed for
    // all of the branches above.
    freeparams(params);
    delete[] name;
    return stat;
}

// cancel

HXCancel::HXCancel() : id(nullptr) {}

HXCancel::~HXCancel()
{
    delete id;
}

Parse_stat HXCancel::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.parseexp(false, true, &id) != PS_NORMAL) {
        HXperror->add(PE_CANCEL_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXCancel::exec(HXExecPoint &ep)
{
    // The id must be numeric; text that does not convert is a script error, not a cancel that
    // finds nothing.
    if (id->eval(ep) != ES_NORMAL || !ep.ton()) {
        HXeerror->add(EE_CANCEL_IDNAN, line, pos);
        return ES_ERROR;
    }
    uint4 n = ep.getuint4();
    // Zero is accepted and ignored, so a script may cancel a variable that never received a
    // message id.
    if (n != 0 && HXscreen != nullptr)
        HXscreen->cancelmessageid(n);
    return ES_NORMAL;
}

// insert

HXInsert::HXInsert() : target(nullptr), where(0) {}

HXInsert::~HXInsert()
{
    delete target;
}

// Accepts "[the] script of <object> into <place>". Each missing part has its own error, raised at
// the point where the reading stopped.
Parse_stat HXInsert::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    sp.skip_optional(SP_FACTOR, TT_THE);
    if (sp.skip_token(SP_FACTOR, TT_PROPERTY, P_SCRIPT) != PS_NORMAL
        || sp.skip_token(SP_FACTOR, TT_OF) != PS_NORMAL) {
        HXperror->add(PE_INSERT_NOSCRIPT, sp);
        return PS_ERROR;
    }
    // Stored before parsing, so a failed parse leaves the chunk for the destructor to free.
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_INSERT_BADOBJECT, sp);
        return PS_ERROR;
    }
    if (sp.skip_token(SP_FACTOR, TT_PREP, PT_INTO) != PS_NORMAL) {
        HXperror->add(PE_INSERT_NOINTO, sp);
        return PS_ERROR;
    }
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL || sp.lookup(SP_INSERT, te) != PS_NORMAL) {
        HXperror->add(PE_INSERT_NOPLACE, sp);
        return PS_ERROR;
    }
    where = (uint1)te->code;
    return PS_NORMAL;
}

Exec_stat HXInsert::exec(HXExecPoint &ep)
{
    HXObject *optr;
    uint4 part;
    // The script has to parse before the object joins a list, so a broken script is refused here
    // and not met later during message handling.
    if (!target->getobj(ep, optr, part, true) || optr == nullptr || !optr->parsescript(true)) {
        HXeerror->add(EE_INSERT_BADOBJECT, line, pos);
        return ES_ERROR;
    }
    // An object inserted again moves to the head: its earlier entry is marked removed.
    HXObjectList::add(where == 1 ? HXfrontscripts : HXbackscripts, optr);
    return ES_NORMAL;
}

// start and stop

namespace {

// The start/stop word after the command: its code, or 0 after parse error notype or
// nottype.
uint1 startword(HXScriptPoint &sp, Parse_errors notype, Parse_errors nottype)
{
    Symbol_type type;
    // The two errors separate a missing word from an unknown one. Callers need only test for
    // SM_UNDEFINED, as the error has been added by then.
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(notype, sp);
        return SM_UNDEFINED;
    }
    const LT *te;
    if (sp.lookup(SP_START, te) != PS_NORMAL) {
        HXperror->add(nottype, sp);
        return SM_UNDEFINED;
    }
    return (uint1)te->code;
}

// The name of a library stack after an optional stack word.
Parse_stat stackname(HXScriptPoint &sp, HXExpression *&exp)
{
    sp.skip_optional(SP_FACTOR, TT_CHUNK, CT_STACK);
    if (sp.parseexp(false, true, &exp) != PS_NORMAL) {
        HXperror->add(PE_START_BADCHUNK, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// The stack a name gives, seen from the default stack, with a script that parses.
HXStack *findlibrary(HXExpression *name, HXExecPoint &ep)
{
    // The name is evaluated in a separate exec point, so the caller's ep keeps its value. A failed
    // evaluation, an unknown stack and a script that does not parse all come back as null, and the
    // callers raise one error for them.
    HXExecPoint value(ep);
    if (name->eval(value) != ES_NORMAL || HXdefaultstackptr == nullptr)
        return nullptr;
    HXStack *sptr = HXdefaultstackptr->findstackname(value.getsvalue());
    return sptr != nullptr && sptr->parsescript(true) ? sptr : nullptr;
}

} // namespace

HXStart::HXStart() : target(nullptr), stackname(nullptr), mode(SM_UNDEFINED) {}

HXStart::~HXStart()
{
    delete target;
    delete stackname;
}

Parse_stat HXStart::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // The word is read only while the mode is still undefined; a mode that is already set goes
    // straight to its target.
    if (mode == SM_UNDEFINED) {
        mode = startword(sp, PE_START_NOTYPE, PE_START_NOTTYPE);
        if (mode == SM_UNDEFINED)
            return PS_ERROR;
    }
    // The leading :: is needed because the member stackname hides the function of the same name
    // inside the class.
    if (mode == SM_USING)
        return ::stackname(sp, stackname);
    // "start player 1": the word names the player.
    if (mode == SM_PLAYER)
        sp.backup();
    // Every mode but SM_USING needs an object, and what that object is gets decided in exec, not
    // from the word used here.
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_START_BADCHUNK, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXStart::exec(HXExecPoint &ep)
{
    if (mode == SM_USING) {
        HXStack *sptr = findlibrary(stackname, ep);
        if (sptr == nullptr) {
            HXeerror->add(EE_START_BADTARGET, line, pos);
            return ES_ERROR;
        }
        // The stack is put in use before it gets its message, so its handler already runs as that
        // of a library in use. HXStop does the reverse: it removes the stack first and then sends
        // the release message.
        HXStack::adduse(sptr);
        (void)sptr->message(HXlibrarystackstring, nullptr, true, false);
        return ES_NORMAL;
    }
    HXObject *optr;
    uint4 part;
    if (!target->getobj(ep, optr, part, true) || optr == nullptr) {
        HXeerror->add(EE_START_BADTARGET, line, pos);
        return ES_ERROR;
    }
    // A player plays from where it is, and playStarted follows as with play player.
    if (HXPlayer *p = dynamic_cast<HXPlayer *>(optr)) {
        (void)p->playstart("");
        return ES_NORMAL;
    }
    // Anything that is neither a player nor a group falls through to the error at the end,
    // whichever word the script used.
    if (optr->gettype() == CT_GROUP) {
        HXStack *sptr = optr->getstack();
        // A locked stack may not be edited, so the check comes before startedit changes anything.
        if (sptr == nullptr || sptr->islocked()) {
            HXeerror->add(EE_START_LOCKED, line, pos);
            return ES_ERROR;
        }
        sptr->startedit(static_cast<HXGroup *>(optr));
        return ES_NORMAL;
    }
    HXeerror->add(EE_START_NOTTYPE, line, pos);
    return ES_ERROR;
}

HXStop::HXStop() : target(nullptr), stackname(nullptr), mode(SM_UNDEFINED) {}

HXStop::~HXStop()
{
    delete target;
    delete stackname;
}

// Recording needs no target and using needs a stack name. The remaining modes try to parse an
// object, and only editing may do without one.
Parse_stat HXStop::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    mode = startword(sp, PE_STOP_NOTYPE, PE_STOP_NOTTYPE);
    if (mode == SM_UNDEFINED)
        return PS_ERROR;
    if (mode == SM_RECORDING)
        return PS_NORMAL;
    if (mode == SM_USING)
        return ::stackname(sp, stackname);
    if (mode == SM_PLAYER)
        sp.backup();
    // The point is saved and errors are locked because a failed parse is not yet an error: for
    // "stop editing" it just means that no group was named.
    HXScriptPoint saved(sp);
    target = new HXChunk(false);
    HXScoped quiet(HXerrorlock, HXerrorlock + 1);
    Parse_stat stat = target->parse(sp, false);
    quiet.restore();
    if (stat == PS_NORMAL)
        return PS_NORMAL;
    // Clearing the pointer matters twice: exec reads null as no target given, and the destructor
    // would otherwise delete the chunk again.
    delete target;
    target = nullptr;
    // "stop editing" may leave the group out: the default stack's is meant.
    if (mode == SM_EDITING) {
        sp = saved;
        return PS_NORMAL;
    }
    HXperror->add(PE_STOP_BADCHUNK, sp);
    return PS_ERROR;
}

Exec_stat HXStop::exec(HXExecPoint &ep)
{
    HXObject *optr = nullptr;
    // A target that was written must resolve. With none, optr stays null and the modes below
    // choose their own default.
    if (target != nullptr) {
        uint4 part;
        if (!target->getobj(ep, optr, part, true) || optr == nullptr) {
            HXeerror->add(EE_STOP_BADTARGET, line, pos);
            return ES_ERROR;
        }
    }
    switch (mode) {
    case SM_EDITING:
        if (optr != nullptr && optr->gettype() != CT_GROUP) {
            HXeerror->add(EE_STOP_NOTGROUP, line, pos);
            return ES_ERROR;
        }
        // A named group is traced to its own stack, which may differ from the default one. If
        // there is no stack at all, the command quietly does nothing.
        if (HXStack *sptr = optr != nullptr ? optr->getstack() : HXdefaultstackptr)
            sptr->stopedit();
        return ES_NORMAL;
    case SM_MOVING:
        if (HXscreen != nullptr)
            HXscreen->stopmove(optr, false);
        return ES_NORMAL;
    case SM_USING: {
        // The same lookup as in start using, so a stack whose script no longer parses gives an
        // error here and stays in use.
        HXStack *sptr = findlibrary(stackname, ep);
        if (sptr == nullptr) {
            HXeerror->add(EE_STOP_BADTARGET, line, pos);
            return ES_ERROR;
        }
        (void)HXStack::removeuse(sptr);
        (void)sptr->message(HXreleasestackstring, nullptr, true, false);
        return ES_NORMAL;
    }
    case SM_PLAYER:
    case SM_PLAYING:
        // A player kept as its record is not an HXPlayer: only a real one is stopped.
        if (HXPlayer *p = dynamic_cast<HXPlayer *>(optr))
            HXPlayer::act(p, false, true, false, false, false);
        else
            HXU_play_stop();
        return ES_NORMAL;
    case SM_RECORDING:
        HXPlayer::stoprecording();
        return ES_NORMAL;
    default:
        // A drag has nothing to stop.
        return ES_NORMAL;
    }
}
