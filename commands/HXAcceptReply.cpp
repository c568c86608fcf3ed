// accept, reply and request.
#include "commands/HXAcceptReply.h"

#include <string>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilText.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"
#include "script/HXEnums.h"
#include "script/HXControlStructures.h"
#include "script/HXExpression.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVarref.h"

namespace {

// "datagram" and "datagrams" among the accept words; "dialog" among the lock targets,
// which "error" shares; "program" among the program targets; "appleEvent" among the
// Apple-event words.
const uint2 ACCEPT_DATAGRAM = 1;
const uint2 LOCK_DIALOG = 3;
const uint2 AT_PROGRAM = 10;
const uint2 AE_APPLEEVENT = 1;
// accept takes no more than three of its words before the port.
const int ACCEPT_WORDS = 3;

// Adds no error itself; the callers report their own. The text stays in ep until the next
// evaluation replaces it, so a caller that needs two values must copy the first out before it asks
// for the second.
bool evaltext(HXExpression *e, HXExecPoint &ep)
{
    return e->eval(ep) == ES_NORMAL && ep.getformat() != VF_ARRAY && ep.tos();
}

} // namespace

// accept

HXAccept::HXAccept() : port(nullptr), message(nullptr), datagram(false) {}

HXAccept::~HXAccept()
{
    // The statement owns its expressions. One that parsing never reached is still null from the
    // constructor, and deleting null does nothing.
    delete port;
    delete message;
}

Parse_stat HXAccept::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_token(SP_ACCEPT, TT_UNDEFINED, ACCEPT_DATAGRAM) == PS_NORMAL)
        datagram = true;
    // Passes over the words between accept and the port, which are looked up but not stored. The
    // first token outside the table is put back, since it begins the port expression.
    for (int i = 0; i < ACCEPT_WORDS; i++) {
        Symbol_type type;
        if (sp.next(type) != PS_NORMAL)
            break;
        const LT *te;
        if (sp.lookup(SP_ACCEPT, te) != PS_NORMAL) {
            sp.backup();
            break;
        }
    }
    if (sp.parseexp(false, true, &port) != PS_NORMAL) {
        HXperror->add(PE_ACCEPT_BADEXP, sp);
        return PS_ERROR;
    }
    // Either connecting word may be missing, as these results are ignored, but the message
    // expression itself is required.
    sp.skip_optional(SP_REPEAT, TT_UNDEFINED, RF_WITH);
    sp.skip_optional(SP_OPTION, TT_CHUNK);
    if (sp.parseexp(false, true, &message) != PS_NORMAL) {
        HXperror->add(PE_ACCEPT_BADEXP, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXAccept::exec(HXExecPoint &ep)
{
    // A listener is as much a way out as a socket that connects.
    if (HXnofiles) {
        HXeerror->add(EE_OPEN_NOPERM, line, pos);
        return ES_ERROR;
    }
    if (port->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.ton()) {
        HXeerror->add(EE_ACCEPT_BADEXP, line, pos);
        return ES_ERROR;
    }
    real8 n = ep.getnvalue();
    // The number is taken out of ep before message is evaluated into it. The clamp keeps the
    // conversion to int64_t in range: -5 gives 0 and 80.7 gives 80.
    uint2 number = (uint2)(int64_t)(n < 0.0 ? 0.0 : n > 1e18 ? 1e18 : n);
    if (!evaltext(message, ep)) {
        HXeerror->add(EE_ACCEPT_BADEXP, line, pos);
        return ES_ERROR;
    }
    std::string failure;
    HXSocket *s = HXS_accept(number, ep.getobj(), ep.getsvalue().clone(), datagram, failure);
    // A socket that can't be opened does not stop the script. The reason goes into the result and
    // the statement ends normally, whereas a bad expression is an execution error.
    if (s == nullptr)
        HXU_setresult(failure.c_str());
    else if (!HXS_addsocket(s)) {
        // A socket that HXS_addsocket did not take still belongs to this method, so it is deleted
        // here.
        delete s;
        HXU_setresult("can't open endpoint");
    } else
        HXU_setresult(nullptr);
    return ES_NORMAL;
}

// reply

HXReply::HXReply() : data(nullptr), keyword(nullptr), error(false) {}

HXReply::~HXReply()
{
    delete data;
    delete keyword;
}

Parse_stat HXReply::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_token(SP_LOCK, TT_UNDEFINED, LOCK_DIALOG) == PS_NORMAL)
        error = true;
    if (sp.parseexp(false, true, &data) != PS_NORMAL) {
        HXperror->add(PE_REPLY_BADEXP, sp);
        return PS_ERROR;
    }
    // Once "with" is present the keyword must follow. Without it the pointer stays null, and exec
    // then passes a null key.
    if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL) {
        sp.skip_optional(SP_OPTION, TT_CHUNK);
        if (sp.parseexp(true, true, &keyword) != PS_NORMAL) {
            HXperror->add(PE_REPLY_BADKEYWORD, sp);
            return PS_ERROR;
        }
    }
    return PS_NORMAL;
}

Exec_stat HXReply::exec(HXExecPoint &ep)
{
    // The keyword is evaluated before the data, so that ep ends up holding the data, which is
    // passed on from there without a copy. The key therefore has to be cloned, and it is freed
    // both when the data fails and after the reply.
    char *key = nullptr;
    if (keyword != nullptr) {
        if (!evaltext(keyword, ep)) {
            HXeerror->add(EE_REPLY_BADKEYWORD, line, pos);
            return ES_ERROR;
        }
        key = ep.getsvalue().clone();
    }
    if (!evaltext(data, ep)) {
        delete[] key;
        HXeerror->add(EE_REPLY_BADEXP, line, pos);
        return ES_ERROR;
    }
    HXS_reply(ep.getsvalue().getstring(), ep.getsvalue().getlength(), key, error);
    delete[] key;
    return ES_NORMAL;
}

// request

HXRequest::HXRequest() : what(nullptr), program(nullptr), it(nullptr), attribute(0) {}

HXRequest::~HXRequest()
{
    delete what;
    delete program;
    delete it;
}

Parse_stat HXRequest::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (sp.skip_token(SP_APPLE_EVENT, TT_UNDEFINED, AE_APPLEEVENT) == PS_NORMAL) {
        Symbol_type type;
        if (sp.next(type) != PS_NORMAL) {
            HXperror->add(PE_REQUEST_NOTYPE, sp);
            return PS_ERROR;
        }
        const LT *te;
        if (sp.lookup(SP_APPLE_EVENT, te) != PS_NORMAL) {
            HXperror->add(PE_REQUEST_BADTYPE, sp);
            return PS_ERROR;
        }
        // exec tells the two forms apart by this code, so it must not be 0 for an Apple-event
        // word. In this form program holds the key expression after "with", not the name of a
        // program.
        attribute = te->code;
        if (sp.skip_token(SP_REPEAT, TT_UNDEFINED, RF_WITH) == PS_NORMAL) {
            sp.skip_optional(SP_OPTION, TT_CHUNK);
            if (sp.parseexp(false, true, &program) != PS_NORMAL) {
                HXperror->add(PE_REQUEST_BADEXP, sp);
                return PS_ERROR;
            }
        }
        return getit(sp, it);
    }
    if (sp.parseexp(false, true, &what) != PS_NORMAL) {
        HXperror->add(PE_REQUEST_BADEXP, sp);
        return PS_ERROR;
    }
    sp.skip_optional(SP_FACTOR, TT_FROM);
    sp.skip_optional(SP_FACTOR, TT_OF);
    sp.skip_optional(SP_ASK, TT_UNDEFINED, AT_PROGRAM);
    if (sp.parseexp(false, true, &program) != PS_NORMAL) {
        HXperror->add(PE_REQUEST_BADPROGRAM, sp);
        return PS_ERROR;
    }
    return getit(sp, it);
}

Exec_stat HXRequest::exec(HXExecPoint &ep)
{
    if (HXnofiles) {
        HXeerror->add(EE_REQUEST_NOPERM, line, pos);
        return ES_ERROR;
    }
    char *answer;
    if (attribute != 0) {
        std::string key;
        // With no "with" clause the key stays empty and is passed with size 0.
        if (program != nullptr) {
            if (!evaltext(program, ep)) {
                HXeerror->add(EE_REQUEST_BADKEYWORD, line, pos);
                return ES_ERROR;
            }
            key.assign(ep.getsvalue().getstring(), ep.getsvalue().getlength());
        }
        answer = HXS_request_ae(key.c_str(), (uint4)key.size(), attribute);
    } else {
        if (!evaltext(program, ep)) {
            HXeerror->add(EE_REQUEST_BADPROGRAM, line, pos);
            return ES_ERROR;
        }
        // The name is copied because evaluating what replaces it in ep. Taking what second lets
        // its text be passed straight from ep.
        char *pname = ep.getsvalue().clone();
        if (!evaltext(what, ep)) {
            delete[] pname;
            HXeerror->add(EE_REQUEST_BADEXP, line, pos);
            return ES_ERROR;
        }
        const char *result = nullptr;
        answer = HXS_request_program(ep.getsvalue().getstring(), ep.getsvalue().getlength(),
                                     pname, result);
        delete[] pname;
        // This is the one branch that sets the result here; a null result is passed on as it is.
        HXU_setresult(result);
    }
    // A null answer becomes empty text. The outcome is kept in copied, rather than returned at
    // once, so that answer is freed on failure too. It must not be freed before this call has read
    // it.
    bool copied = ep.copysvalue(answer != nullptr ? answer : "",
                                answer != nullptr ? (uint4)strlen(answer) : 0);
    delete[] answer;
    if (!copied)
        return ES_ERROR;
    return it->set(ep, false);
}
