// Socket and network functions: the open sockets, a socket's local and peer addresses, the
// machine's name, name and address look-ups, the DNS servers, and the URL questions a
// script library answers.
//
// A socket that is not open is no error: its addresses read "not an open socket". A
// failed look-up answers empty with its reason in the result.
#ifndef HX_NETWORKFUNCTIONS_H
#define HX_NETWORKFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

// the openSockets: the sockets not closing, one a line, in the order opened.
class HXOpenSockets : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// hostAddress(socket): its local address.
class HXHostAddress : public HXUnaryFunction {
public:
    HXHostAddress();
    Exec_stat eval(HXExecPoint &ep) override;
};

// peerAddress(socket): the address of the other end.
class HXPeerAddress : public HXUnaryFunction {
public:
    HXPeerAddress();
    Exec_stat eval(HXExecPoint &ep) override;
};

// the hostName: this machine's.
class HXHostName : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// hostAddressToName(address)
class HXHostAtoN : public HXUnaryFunction {
public:
    HXHostAtoN();
    Exec_stat eval(HXExecPoint &ep) override;
};

// hostNameToAddress(name): at most ten addresses, one a line.
class HXHostNtoA : public HXUnaryFunction {
public:
    HXHostNtoA();
    Exec_stat eval(HXExecPoint &ep) override;
};

// the DNSServers, one a line.
class HXDNSServers : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// the cachedURLs: what the result holds after "getCachedURLs" went along the message path.
class HXCachedUrls : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// URLStatus(url): the same with "getURLStatus" and the URL.
class HXUrlStatus : public HXUnaryFunction {
public:
    HXUrlStatus();
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
