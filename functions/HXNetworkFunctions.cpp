// Socket and network functions over the socket layer.
#include "functions/HXNetworkFunctions.h"

#include <cstring>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtilText.h"
#include "objects/HXObject.h"
#include "system/HXSerial.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"
#include "script/HXExpression.h"
#include "script/HXVariable.h"

namespace {

// An array is refused before tos is tried. The conversion works on ep itself, so callers read
// their text from ep only after this returned true.
bool sourcetext(HXExecPoint &ep)
{
    return ep.getformat() != VF_ARRAY && ep.tos();
}

// The length goes along with the bytes, so the text does not end at a NUL. Callers pass local
// strings that are gone when their eval returns, so ep must not be left pointing into them.
bool answer(HXExecPoint &ep, const std::string &text)
{
    return ep.copysvalue(text.data(), (uint4)text.size());
}

// A socket's address, or "not an open socket".
Exec_stat address(HXExecPoint &ep, bool peer)
{
    // The name is taken out of ep before answer stores the new value there, and it gives
    // IO_findsocket a terminated string.
    std::string name(ep.getsvalue().getstring(), ep.getsvalue().getlength());
    size_t index;
    std::string text;
    // The index means something only when the look-up succeeded, so this test has to come before
    // HXsockets is read.
    if (!IO_findsocket(name.c_str(), index))
        text = "not an open socket";
    else if (!(peer ? HXS_pa(HXsockets[index], text) : HXS_ha(HXsockets[index], text))) {
        // Whatever the failed call left in text is dropped: the value is empty, the reason goes to
        // the result, and the script carries on.
        text.clear();
        HXU_setresult("socket is not bound");
    }
    return answer(ep, text) ? ES_NORMAL : ES_ERROR;
}

// What the result holds after the message went along the running object's path.
Exec_stat askscripts(HXExecPoint &ep, const char *message, HXParameter *params)
{
    // Without a running object no message is sent, and the value comes from what the result
    // already holds. The return value of message is ignored, so a message that nobody handles is
    // not an error by itself.
    HXObject *optr = ep.getobj();
    if (optr != nullptr)
        (void)optr->message(message, params, false, true);
    if (HXresult == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    HXresult->eval(ep, false);
    return ES_NORMAL;
}

} // namespace

Exec_stat HXOpenSockets::eval(HXExecPoint &ep)
{
    (void)IO_cleansockets(HXS_time());
    std::string names;
    for (size_t i = 0; i < HXnsockets; i++) {
        if (!HXS_listed(HXsockets[i]))
            continue;
        // The test is on the text and not on i, since the first sockets may be unlisted: with a
        // unlisted and b and c listed, the value is b and c with one line break between them.
        if (!names.empty())
            names += '\n';
        names += HXsockets[i]->name;
    }
    return answer(ep, names) ? ES_NORMAL : ES_ERROR;
}

HXHostAddress::HXHostAddress() : HXUnaryFunction(PE_HOSTADDRESS_BADPARAM, EE_HOSTADDRESS_BADSOURCE)
{
}

// When evalsource fails this returns without adding an error of its own; only a value that cannot
// become text is reported here.
Exec_stat HXHostAddress::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    if (!sourcetext(ep)) {
        HXeerror->add(EE_HOSTADDRESS_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    return address(ep, false);
}

HXPeerAddress::HXPeerAddress() : HXUnaryFunction(PE_PEERADDRESS_BADPARAM, EE_PEERADDRESS_BADSOURCE)
{
}

// Takes the same steps as HXHostAddress with its own error code, and the true passed to address
// picks the other end of the connection.
Exec_stat HXPeerAddress::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    if (!sourcetext(ep)) {
        HXeerror->add(EE_PEERADDRESS_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    return address(ep, true);
}

Exec_stat HXHostName::eval(HXExecPoint &ep)
{
    return answer(ep, HXS_hn()) ? ES_NORMAL : ES_ERROR;
}

HXHostAtoN::HXHostAtoN() : HXUnaryFunction(PE_HOSTATON_BADPARAM, EE_HOSTATON_BADSOURCE) {}

Exec_stat HXHostAtoN::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    if (!sourcetext(ep)) {
        HXeerror->add(EE_HOSTATON_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    std::string text(ep.getsvalue().getstring(), ep.getsvalue().getlength()), name;
    // One string serves both outcomes: the name on success, the reason on failure. The reason must
    // therefore reach the result before the string is cleared to give the empty value.
    if (!HXS_aton(text, name)) {
        HXU_setresult(name.c_str());
        name.clear();
    }
    return answer(ep, name) ? ES_NORMAL : ES_ERROR;
}

HXHostNtoA::HXHostNtoA() : HXUnaryFunction(PE_HOSTNTOA_BADPARAM, EE_HOSTNTOA_BADSOURCE) {}

Exec_stat HXHostNtoA::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    if (!sourcetext(ep)) {
        HXeerror->add(EE_HOSTNTOA_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    std::string text(ep.getsvalue().getstring(), ep.getsvalue().getlength()), addresses;
    // As in HXHostAtoN, a failure leaves its reason in the output string, which moves to the
    // result before it is cleared.
    if (!HXS_ntoa(text, addresses)) {
        HXU_setresult(addresses.c_str());
        addresses.clear();
    }
    return answer(ep, addresses) ? ES_NORMAL : ES_ERROR;
}

Exec_stat HXDNSServers::eval(HXExecPoint &ep)
{
    // The returned array belongs to this method and is released once ep has its text. A null
    // pointer becomes the empty text, and delete[] accepts null.
    char *servers = HXS_getDNSservers();
    bool copied = ep.copysvalue(servers != nullptr ? servers : "",
                                servers != nullptr ? (uint4)strlen(servers) : 0);
    delete[] servers;
    return copied ? ES_NORMAL : ES_ERROR;
}

Exec_stat HXCachedUrls::eval(HXExecPoint &ep)
{
    return askscripts(ep, HXgetcachedurlsstring, nullptr);
}

HXUrlStatus::HXUrlStatus() : HXUnaryFunction(PE_URLSTATUS_BADPARAM, EE_URLSTATUS_BADSOURCE) {}

Exec_stat HXUrlStatus::eval(HXExecPoint &ep)
{
    if (!evalsource(ep))
        return ES_ERROR;
    if (!sourcetext(ep)) {
        HXeerror->add(EE_URLSTATUS_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    // The parameter lives on the stack, so the pointer to it holds only until askscripts returns.
    HXParameter url(ep.getsvalue());
    return askscripts(ep, HXgeturlstatusstring, &url);
}
