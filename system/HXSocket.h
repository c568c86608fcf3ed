// Sockets: the record of an open TCP or UDP socket with its pending reads and writes, the
// list of open sockets, and what the commands, the functions and the event waits do with
// them (system/HXSocket.cpp).
//
// The list (HXsockets, HXnsockets) drops a socket once no script waits on it, its endpoint
// is closed and its buffered bytes are gone (IO_cleansockets). The event waits serve the
// pending reads and writes (HXS_handle_sockets). Endpoints are non-blocking BSD sockets
// over IPv4; names resolve through getaddrinfo. The buffers of all sockets together hold
// no more than HXS_MAX_HELD (HXS_bufferroom).
#ifndef HX_SOCKET_H
#define HX_SOCKET_H

#include <string>

#include "system/HXDefs.h"
#include "system/HXLimits.h"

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
    // Where the search for the terminator goes on: the buffer's bytes before it hold no
    // start of one (as the oldest read, whose bytes begin the buffer).
    uint4 searched;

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
    uint1 quiet;        // its end was told (or needs no telling): no more socketClosed
    uint1 peerclosed;   // the peer sent its last byte; the socket may still write
    uint1 drained;      // a read found nothing more to come: it closes once its writes go
    uint1 toolong;      // a read needed more than the buffer may hold: closed with the error
    real8 closeat;      // once its end was told: when the endpoint closes, unless written to
    real8 acceptat;     // a listener that found no descriptor free: when it tries again
    size_t peers;       // a datagram listener's sockets made for its senders
    HXSocket *listener; // the datagram listener that made this socket for a sender
    HXObject *object;   // receives the socket's messages
    char *message;      // owned: connect, accept or datagram message, or none
    HXSocketread *reads;
    HXSocketwrite *writes;
    char *buffer;       // owned: received bytes not yet handed to a read
    uint4 buffersize;
    uint4 buffered;
    char *error;        // owned, or none
    int endpoint;       // the descriptor, -1 once closed
    uint2 events;       // what the last poll saw on the endpoint (HXS_READY_...), not yet served

    // Takes name and message; connected starts as datagram.
    HXSocket(char *n, HXObject *o, char *m, uint1 isdatagram, int e, uint1 isaccepting,
             uint1 isshared);
    // Frees everything it holds and closes an endpoint of its own.
    ~HXSocket();
    HXSocket(const HXSocket &) = delete;
    HXSocket &operator=(const HXSocket &) = delete;
};

// Open sockets; their count is HXnsockets (system/HXSysState.h).
extern HXSocket **HXsockets;
// IO_cleansockets at the current time, then the first open socket called name.
bool IO_findsocket(const char *name, size_t &index);
// Deletes the sockets that are finished (no script waits, endpoint closed, nothing
// buffered); for a socket whose oldest read or write has timed out, re-arms both and
// queues "socketTimeout" with its name to its object. A socket a script waits on is left
// to that script. Returns the earliest time-out still pending (or a listener's next try for a
// descriptor), at most now + 60 seconds.
real8 IO_cleansockets(real8 now);
// IO_cleansockets, then deletes every socket whose messages go to optr (being deleted).
void IO_freeobject(HXObject *optr);
// Appends s to the open sockets, growing the list by half again, so appends stay linear.
// False (s not taken) when no memory is left for the list.
bool HXS_addsocket(HXSocket *s);

// How a socket's message reaches its object: queued for the engine's next wait with n
// parameters, params[i] (new[], taken) of lengths[i] bytes. Start-up points it at the
// screen's message queue; without it the parameters are dropped.
typedef void (*HXS_Socketpost)(HXObject *optr, const char *message, uint2 n, char **params,
                               const uint4 *lengths);
extern HXS_Socketpost HXsocketpost;

// Opens a client socket to name, "host[:port][|id]" (port 80 by default, a number or a
// service name), with optr receiving message (taken; may be none) once it is connected.
// Takes name. None on failure, with the text for the result in failure: "not a valid
// port", "invalid host address", "can't open endpoint", "can't bind endpoint", "Got error
// %d when connecting".
HXSocket *HXS_open_socket(char *name, bool datagram, HXObject *optr, char *message,
                          std::string &failure);
// Opens a listener on port (0: any free port, which then names it), sending message
// (taken) to optr for each connection or datagram. None on failure: "can't open endpoint",
// "can't bind endpoint".
HXSocket *HXS_accept(uint2 port, HXObject *optr, char *message, bool datagram,
                     std::string &failure);
// The port of a service name, or of a decimal text; false for neither.
bool HXS_portof(const char *text, uint2 &port);
// A read of size bytes (0: what has arrived) or up to and including until (taken). With a
// message (taken) it completes later through it; without, it waits here and puts the bytes
// into data, with "eof", "socket closed", "timeout", "interrupted" or the socket's error in
// result. On a datagram socket the message becomes the datagram message of optr.
// A read by message on a socket whose peer has finished and that holds nothing queues no
// message: result is "socket closed". A read by message of what has arrived (size 0, no
// until) is answered only with bytes: pending when the peer finishes with nothing left, it
// stays, and only "socketClosed" comes. A read that needs more than a socket's buffer may
// hold returns false, with "value too long" in result: a count past it at once, nothing
// taken; a waiting read once its buffer is full without the terminator, which ends the
// socket (a read by message hears it as "socketError" with that text).
bool HXS_read_socket(HXSocket *s, uint4 size, char *until, HXObject *optr, char *message,
                     std::string &data, std::string &result);
// A write of length bytes; with a message (taken) it completes later through it, without
// it waits here, with "socket closed", "timeout", "interrupted" or the socket's error in
// result. Datagrams go at once: "invalid host address", "error sending datagram".
void HXS_write_socket(const char *data, uint4 length, HXSocket *s, HXObject *optr,
                      char *message, std::string &result);
// Drops the pending reads and closes now, or after the pending writes.
void HXS_close_socket(HXSocket *s);
// The local (ha) and the peer (pa) address of a socket as dotted text; false when it has
// none ("socket is not bound").
bool HXS_ha(const HXSocket *s, std::string &address);
bool HXS_pa(const HXSocket *s, std::string &address);
// This machine's host name.
std::string HXS_hn();
// The name of the address in text (cut at "|" or ":"); false with the failure text in
// answer: "invalid host address", "can't find host".
bool HXS_aton(const std::string &text, std::string &answer);
// The addresses of the host name in text, one a line, at most 10; false as above.
bool HXS_ntoa(const std::string &text, std::string &answer);

// Whether the open sockets list s: not while it closes, nor once its end was told (what the
// handlers of its last bytes write still goes out, for a peer that only stopped sending).
bool HXS_listed(const HXSocket *s);

// The most bytes the buffer of s may hold: a value's worth, within what the other sockets'
// buffers leave of HXS_MAX_HELD. Every growth and every test of a full buffer asks it.
uint4 HXS_bufferroom(const HXSocket *s);
#ifdef HX_TEST_HOOKS
// Tests: what all sockets hold together, until the next call (HXS_MAX_HELD restores it).
void HXS_setmaxheld(uint64_t n);
#endif

// What an event wait watches an open socket for: arrivals while its buffer has room
// (HXS_bufferroom: a full buffer would wake every wait at once), a listener's connections
// unless it found no descriptor free for them a moment ago (they would wake every wait the
// same way), and room to write while writes are pending.
bool HXS_watchread(const HXSocket *s);
bool HXS_watchwrite(const HXSocket *s);

// What a poll reported on an endpoint, kept in a socket's events until a pass serves it.
const uint2 HXS_READY_READ = 0x2;    // bytes, a connection, a datagram or the peer's end
const uint2 HXS_READY_WRITE = 0x4;   // connected, or room to send
const uint2 HXS_READY_FAIL = 0x20;   // an error or a hang-up
// Notes what a poll of the socket's endpoint gave back (poll's revents): every event wait
// that watches the sockets calls it once its poll returns.
void HXS_socketpolled(HXSocket *s, short revents);

// Services the open sockets on every pass of an event wait, with or without windows: reads
// and writes the endpoints only as far as the last poll reported them ready, so that a
// pass makes no call that could only fail, and hands buffered bytes to pending reads. True
// when a socket message was queued, a write completed since the last call, or a socket a
// script waits on moved on.
bool HXS_handle_sockets();

#endif
