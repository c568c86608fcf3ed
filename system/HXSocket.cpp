// Socket records: making and freeing them.
#include "system/HXSocket.h"

#include <cstring>
#include <new>

#include <unistd.h>

#include "system/HXSystem.h"

HXSocket **HXsockets = nullptr;
HXS_Socketpost HXsocketpost = nullptr;

// The list's room, for the list this file made; one made elsewhere (a test's) grows at
// the next append.
static size_t capacity = 0;
static HXSocket **made = nullptr;

bool HXS_addsocket(HXSocket *s)
{
    if (HXsockets != made || HXnsockets == capacity) {
        size_t grown = HXnsockets + HXnsockets / 2 + 8;
        HXSocket **list = new (std::nothrow) HXSocket *[grown];
        if (list == nullptr)
            return false;
        for (size_t i = 0; i < HXnsockets; i++)
            list[i] = HXsockets[i];
        delete[] HXsockets;
        HXsockets = list;
        made = list;
        capacity = grown;
    }
    HXsockets[HXnsockets++] = s;
    return true;
}

HXSocketread::HXSocketread(uint4 s, char *u, HXObject *o, char *m)
    : size(s), until(u), timeout(HXcurtime + HXsockettimeoutinterval), optr(o), message(m)
{
}

HXSocketread::~HXSocketread()
{
    delete[] until;
    delete[] message;
}

HXSocketwrite::HXSocketwrite(const char *d, uint4 l, HXObject *o, char *m)
    : timeout(HXcurtime + HXsockettimeoutinterval), optr(o), message(m), data(nullptr),
      length(l), sent(0), done(0)
{
    if (message != nullptr) {
        data = new char[length != 0 ? length : 1];
        if (length != 0)
            memcpy(data, d, length);
    } else
        data = const_cast<char *>(d);
}

HXSocketwrite::~HXSocketwrite()
{
    if (message != nullptr)
        delete[] data;
    delete[] message;
}

HXSocket::HXSocket(char *n, HXObject *o, char *m, uint1 isdatagram, int e, uint1 isaccepting,
                   uint1 isshared)
    : name(n), closing(0), waiting(0), datagram(isdatagram), accepting(isaccepting),
      messagesent(0), connected(isdatagram), shared(isshared), quiet(0), peerclosed(0), closeat(0.0), peers(0),
      listener(nullptr), object(o), message(m),
      reads(nullptr), writes(nullptr), buffer(nullptr), buffersize(0), buffered(0),
      error(nullptr), endpoint(e), events(0)
{
}

HXSocket::~HXSocket()
{
    // The sockets of a datagram listener's senders share its endpoint and go with it.
    for (size_t i = 0; i < HXnsockets; i++)
        if (HXsockets[i] != nullptr && HXsockets[i]->listener == this) {
            HXsockets[i]->listener = nullptr;
            HXsockets[i]->endpoint = -1;
        }
    if (listener != nullptr)
        listener->peers--;
    while (reads != nullptr)
        delete reads->remove(reads);
    while (writes != nullptr)
        delete writes->remove(writes);
    if (endpoint >= 0 && !shared)
        close(endpoint);
    delete[] name;
    delete[] message;
    delete[] buffer;
    delete[] error;
}
