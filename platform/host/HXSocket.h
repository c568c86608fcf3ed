// Socket records: one open TCP or UDP socket with its pending reads and writes.
//
// The stream layer's socket list (HXsockets, HXnsockets) holds these; it drops a socket
// once no script waits on it, its endpoint is closed and its buffered bytes are gone.
// The event waits serve their pending reads and writes (HXS_handle_sockets); the commands
// that open, accept, read and write sockets come with the socket layer.
#ifndef HX_SOCKET_H
#define HX_SOCKET_H

#include "foundation/HXDefs.h"

class HXObject;

// The pending reads and writes of a socket queue up oldest first: the head is the oldest.
template <class T> class HXSocketqueued {
public:
    T *nextqueued = nullptr;

    // Joins the end of the queue whose head is head.
    void appendto(T *&head) {
        T **at = &head;
        while (*at != nullptr)
            at = &(*at)->nextqueued;
        *at = static_cast<T *>(this);
        nextqueued = nullptr;
    }
    // Leaves the queue (the head moves on when this was it); returns itself.
    T *remove(T *&head) {
        for (T **at = &head; *at != nullptr; at = &(*at)->nextqueued)
            if (*at == this) {
                *at = nextqueued;
                break;
            }
        nextqueued = nullptr;
        return static_cast<T *>(this);
    }
};

// A pending read.
class HXSocketread : public HXSocketqueued<HXSocketread> {
public:
    uint4 size;         // bytes wanted; 0: whatever has arrived
    char *until;        // owned terminator, or none
    real8 timeout;      // when it times out, on the HXS_time clock
    HXObject *optr;
    char *message;      // owned, or none: synchronous

    // Takes until and message; times out one socket time-out interval from now.
    HXSocketread(uint4 s, char *u, HXObject *o, char *m);
    ~HXSocketread();
    HXSocketread(const HXSocketread &) = delete;
    HXSocketread &operator=(const HXSocketread &) = delete;
};

// A pending write.
class HXSocketwrite : public HXSocketqueued<HXSocketwrite> {
public:
    real8 timeout;
    HXObject *optr;
    char *message;      // owned, or none: synchronous
    char *data;         // an owned copy with a message, else the waiting caller's bytes
    uint4 length;
    uint4 sent;
    uint1 done;         // all bytes sent and their memory released

    // Takes message; copies the length bytes of d only when there is a message.
    HXSocketwrite(const char *d, uint4 l, HXObject *o, char *m);
    ~HXSocketwrite();
    HXSocketwrite(const HXSocketwrite &) = delete;
    HXSocketwrite &operator=(const HXSocketwrite &) = delete;
};

class HXSocket {
public:
    char *name;         // owned: host:port (client), the port (listener) or the peer
    uint1 closing;      // close requested while writes are pending
    uint1 waiting;      // a script waits on it, or it closed after its last write
    uint1 datagram;
    uint1 accepting;    // a listener
    uint1 messagesent;  // a write completion message was queued
    uint1 connected;
    uint1 shared;       // the endpoint belongs to another socket
    HXObject *object;   // receives the socket's messages
    char *message;      // owned: connect, accept or datagram message, or none
    HXSocketread *reads;
    HXSocketwrite *writes;
    char *buffer;       // owned: received bytes not yet handed to a read
    uint4 buffersize;
    uint4 buffered;
    char *error;        // owned, or none
    int endpoint;       // the descriptor, -1 once closed
    uint2 events;

    // Takes name and message; connected starts as datagram.
    HXSocket(char *n, HXObject *o, char *m, uint1 isdatagram, int e, uint1 isaccepting,
             uint1 isshared);
    // Frees everything it holds and closes an endpoint of its own.
    ~HXSocket();
    HXSocket(const HXSocket &) = delete;
    HXSocket &operator=(const HXSocket &) = delete;
};

// Open sockets; their count is HXnsockets (platform/host/HXSysState.h).
extern HXSocket **HXsockets;

// How a socket's message reaches its object: queued for the engine's next wait with the
// socket's name and data as parameters (each new[], taken). Start-up points it at the
// screen's message queue; without it the parameters are dropped.
typedef void (*HXS_Socketpost)(HXObject *optr, const char *message, char *p1, char *p2);
extern HXS_Socketpost HXsocketpost;

// What an event wait watches an open socket for: arrivals while its buffer has room below
// the value limit (a full buffer would wake every wait at once), and room to write while
// writes are pending.
bool HXS_watchread(const HXSocket *s);
bool HXS_watchwrite(const HXSocket *s);

// Services the open sockets' pending events on every pass of an event wait, with or
// without windows. True when a socket message was queued or a write completed since the
// last call.
bool HXS_handle_sockets();

#endif
