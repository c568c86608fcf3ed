// Sockets: the records of open TCP and UDP sockets and the list that holds them, opening
// clients and listeners over non-blocking BSD sockets, their reads and writes, synchronous
// and by message, servicing them from the event waits, and the sweep that drops finished
// sockets and tells of time-outs.
//
// Every event wait calls HXS_handle_sockets on each pass while sockets are open, the
// window-less wait as well as the screen's, so a socket never stalls for want of a window.
// Descriptors are read and written without blocking; what a script waits for synchronously
// is left to its own loop here, which waits through the idle hook. A socket's bytes are its
// own: a read hands over a copy, or the buffer itself when it takes all of it, and a write
// with a message keeps a copy, so nothing a socket reads is freed under it. What all the
// buffers hold is counted here (held): every change of a buffer's size goes through
// setbuffer, and no growth passes HXS_bufferroom.
#include "system/HXSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "system/HXLimits.h"
#include "system/HXSystem.h"

HXSocket **HXsockets = nullptr;
HXS_Socketpost HXsocketpost = nullptr;

// The list's room, for the list this file made; one made elsewhere (a test's) grows at
// the next append.
static size_t capacity = 0;
static HXSocket **made = nullptr;

// The sizes of all sockets' buffers together, and the most they may come to.
static uint64_t held = 0;
static uint64_t maxheld = HXS_MAX_HELD;

// Whether a listener waits for a descriptor to be freed (acceptat).
static bool outofdescriptors = false;

// A descriptor of ours was freed: the listeners that found none try again at once.
static void descriptorfreed()
{
    if (!outofdescriptors)
        return;
    outofdescriptors = false;
    for (size_t i = 0; i < HXnsockets; i++)
        if (HXsockets[i] != nullptr)
            HXsockets[i]->acceptat = 0.0;
}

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
    : size(s), until(u), timeout(HXcurtime + HXsockettimeoutinterval), optr(o), message(m),
      searched(0)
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
      messagesent(0), connected(isdatagram), shared(isshared), quiet(0), peerclosed(0),
      drained(0), toolong(0), closeat(0.0), acceptat(0.0), peers(0),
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
    if (endpoint >= 0 && !shared) {
        close(endpoint);
        descriptorfreed();
    }
    delete[] name;
    delete[] message;
    held -= buffersize;
    delete[] buffer;
    delete[] error;
}

namespace {

// Room added past what a read needs, so that repeated small arrivals do not reallocate.
const uint4 BUFFER_SLACK = 4096;
// From this size a read that takes every buffered byte takes the buffer itself.
const uint4 HANDOVER_BYTES = 65536;
// The largest buffer a socket keeps once it is empty: four passes' worth, more than a bulk
// transfer's pieces need. What a long read grew it to counts against every socket's room.
const uint4 KEEP_BYTES = 4 * HXS_MAX_PASS_BYTES;
// The error of a read that needs more than a socket's buffer may hold.
const char *const TOO_LONG = "value too long";
// How long a synchronous read or write waits between looks.
const real8 SOCKET_WAIT = 0.05;
// How long a listener that found no descriptor free leaves its connections waiting before
// it tries again, unless a socket closes first: the wait sleeps meanwhile (the connections
// keep it readable), and a descriptor freed elsewhere, a file's or a process's, is soon
// taken.
const real8 ACCEPT_PAUSE = 0.25;
// The largest datagram IPv4 carries.
const size_t MAX_DATAGRAM = 65536;

// Service names and their ports, searched in order; the first match counts.
struct Service {
    const char *name;
    uint2 port;
};
const Service services[] = {
    {"tcpmux", 1}, {"echo", 7}, {"discard", 9}, {"sink", 9}, {"null", 9}, {"systat", 11},
    {"users", 11}, {"daytime", 13}, {"netstat", 15}, {"qotd", 17}, {"quote", 17}, {"msp", 18},
    {"chargen", 19}, {"ftp-data", 20}, {"ftp", 21}, {"fsp", 21}, {"fspd", 21}, {"ssh", 22},
    {"telnet", 23}, {"private", 24}, {"smtp", 25}, {"mail", 25}, {"unassigned", 26},
    {"timserver", 37}, {"time", 37}, {"rlp", 39}, {"nameserver", 42}, {"name", 42},
    {"whois", 43}, {"re-mail-ck", 50}, {"domain", 53}, {"mtp", 57}, {"bootps", 67},
    {"bootpc", 68}, {"tftp", 69}, {"gopher", 70}, {"rje", 77}, {"finger", 79}, {"http", 80},
    {"www", 80}, {"link", 87}, {"ttylink", 87}, {"kerberos", 88}, {"kerberos5", 88},
    {"krb5", 88}, {"supdup", 95}, {"reserved", 100}, {"hostnames", 101}, {"hostname", 101},
    {"iso-tsap", 102}, {"tsap", 102}, {"csnet-ns", 105}, {"3com-tsmux", 106},
    {"poppassd", 106}, {"rtelnet", 107}, {"pop-2", 109}, {"postoffice", 109}, {"pop-3", 110},
    {"portmapper", 111}, {"sunrpc", 111}, {"authentication", 113}, {"auth", 113}, {"tap", 113},
    {"sftp", 115}, {"uucp-path", 117}, {"nntp", 119}, {"readnews", 119}, {"ntp", 123},
    {"netbios-ns", 137}, {"netbios-dgm", 138}, {"netbios-ssn", 139}, {"imap", 143},
    {"imap2", 143}, {"snmp", 161}, {"snmp-trap", 162}, {"snmptrap", 162}, {"cmip-man", 163},
    {"cmip-agent", 164}, {"xdmcp", 177}, {"nextstep", 178}, {"bgp", 179}, {"prospero", 191},
    {"irc", 194}, {"smux", 199}, {"at-rtmp", 201}, {"at-nbp", 202}, {"at-echo", 204},
    {"at-zis", 206}, {"qmtp", 209}, {"wais", 210}, {"z3950", 210}, {"ipx", 213},
    {"imap3", 220}, {"rpc2portmap", 369}, {"codaauth2", 370}, {"ulistserv", 372},
    {"https", 443}, {"snpp", 444}, {"saft", 487}, {"npmp-local", 610}, {"npmp-gui", 611},
    {"hmmp-ind", 612}, {"exec", 512}, {"biff", 512}, {"login", 513}, {"who", 513},
    {"shell", 514}, {"syslog", 514}, {"printer", 515}, {"talk", 517}, {"ntalk", 518},
    {"route", 520}, {"router", 520}, {"routerd", 520}, {"timed", 525}, {"timeserver", 525},
    {"tempo", 526}, {"newdate", 526}, {"courier", 530}, {"rpc", 530}, {"conference", 531},
    {"chat", 531}, {"netnews", 532}, {"netwall", 533}, {"uucp", 540}, {"uucpd", 540},
    {"afpovertcp", 548}, {"remotefs", 556}, {"klogin", 543}, {"kshell", 544}, {"krcmd", 544},
    {"kerberos-adm", 749}, {"webster", 765}, {"ingreslock", 1524}, {"prospero-np", 1525},
    {"datametrics", 1645}, {"sa-msg-port", 1646}, {"radius", 1812}, {"radacct", 1813},
    {"cvspserver", 2401}, {"venus", 2430}, {"venus-se", 2431}, {"codasrv", 2432},
    {"codasrv-se", 2433}, {"mysql", 3306}, {"rfe", 5002}, {"cfengine", 5308}, {"bbs", 7000},
    {"kerberos4", 750}, {"kerberos_master", 751}, {"passwd_server", 752}, {"krb_prop", 754},
    {"krbupdate", 760}, {"kpasswd", 761}, {"kpop", 1109}, {"knetd", 2053},
    {"zephyr-srv", 2102}, {"zephyr-clt", 2103}, {"zephyr-hm", 2104}, {"eklogin", 2105},
    {"supfilesrv", 871}, {"supfiledbg", 1127}, {"rtmp", 1}, {"nbp", 2}, {"echo", 4},
    {"zip", 6}, {"mailq", 174}, {"ssmtp", 465}, {"gdomap", 538}, {"snews", 563},
    {"ssl-ldap", 636}, {"omirr", 808}, {"rsync", 873}, {"simap", 993}, {"spop3", 995},
    {"socks", 1080}, {"rmtcfg", 1236}, {"xtel", 1313}, {"support", 1529}, {"cfinger", 2003},
    {"ninstall", 2150}, {"afbackup", 2988}, {"icp", 3130}, {"postgres", 5432}, {"fax", 4557},
    {"hylafax", 4559}, {"noclog", 5354}, {"hostmon", 5355}, {"ircd", 6667}, {"webcache", 8080},
    {"tproxy", 8081}, {"mandelspawn", 9359}, {"amanda", 10080}, {"kamanda", 10081},
    {"amandaidx", 10082}, {"amidxtape", 10083}, {"isdnlog", 20011}, {"vboxd", 20012},
    {"binkp", 24554}, {"asp", 27374}, {"tfido", 60177}, {"fido", 60179}, {"linuxconf", 98},
    {"swat", 901},
};

// Numbers the accepted connections, so that two from one peer have two names.
uint4 connectionnumber = 0;

char *copytext(const char *s, size_t n)
{
    char *c = new char[n + 1];
    if (n != 0)
        memcpy(c, s, n);
    c[n] = '\0';
    return c;
}

char *strclone(const char *s)
{
    return copytext(s, strlen(s));
}

void seterror(HXSocket *s, const char *text)
{
    delete[] s->error;
    s->error = strclone(text);
}

// The error text of a failure with the system's number.
void seterrno(HXSocket *s, int e)
{
    char text[48];
    snprintf(text, sizeof text, "error %d on socket", e);
    seterror(s, text);
}

// Queues message with n parameters (each new[], taken, of the lengths given, or C strings
// when lengths is none).
void post(HXObject *optr, const char *message, uint2 n, char **params,
          const uint4 *lengths = nullptr)
{
    if (optr == nullptr || message == nullptr || HXsocketpost == nullptr) {
        for (uint2 i = 0; i < n; i++)
            delete[] params[i];
        return;
    }
    uint4 sizes[3];
    for (uint2 i = 0; i < n; i++)
        sizes[i] = lengths != nullptr ? lengths[i] : (uint4)strlen(params[i]);
    HXsocketpost(optr, message, n, params, sizes);
}

void post1(HXObject *optr, const char *message, const char *p1)
{
    char *p[1] = {strclone(p1)};
    post(optr, message, 1, p);
}

void post2(HXObject *optr, const char *message, const char *p1, const char *p2, uint4 l2)
{
    char *p[2] = {strclone(p1), copytext(p2, l2)};
    uint4 l[2] = {(uint4)strlen(p1), l2};
    post(optr, message, 2, p, l);
}

// Ends the socket's use of its endpoint, closing it when it is the socket's own.
void dropendpoint(HXSocket *s)
{
    if (s->endpoint >= 0 && !s->shared) {
        close(s->endpoint);
        descriptorfreed();
    }
    s->endpoint = -1;
}

// Whether no more bytes will arrive: the endpoint is closed or the peer has finished.
bool ended(const HXSocket *s)
{
    return s->endpoint < 0 || s->peerclosed;
}

// The address text and port of an IPv4 address.
std::string addresstext(const sockaddr_in &a)
{
    char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &a.sin_addr, text, sizeof text) == nullptr)
        return std::string();
    return text;
}

// Resolves "host" with port into an IPv4 address; false when it names none.
bool resolve(const std::string &host, uint2 port, sockaddr_in &a)
{
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) == 1)
        return true;
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0
        || found == nullptr)
        return false;
    a.sin_addr = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// A socket's name as host and port: up to a "|", the port after the last ":" (80 without).
bool splitname(const char *name, std::string &host, uint2 &port, bool &portok)
{
    std::string n(name);
    size_t bar = n.find('|');
    if (bar != std::string::npos)
        n.erase(bar);
    size_t colon = n.find(':');
    port = 80;
    portok = true;
    if (colon != std::string::npos) {
        portok = HXS_portof(n.c_str() + colon + 1, port);
        n.erase(colon);
    }
    host = n;
    return true;
}

// Gives the socket the buffer b of size bytes in place of its own, which goes, and counts
// the change in what the sockets hold.
void setbuffer(HXSocket *s, char *b, uint4 size)
{
    held = held - s->buffersize + size;
    delete[] s->buffer;
    s->buffer = b;
    s->buffersize = size;
}

// Makes room in the buffer for need more bytes, within HXS_bufferroom; false when that is
// reached or no memory is left ("Out of memory" set then).
bool makeroom(HXSocket *s, size_t need)
{
    uint4 most = HXS_bufferroom(s);
    if (s->buffered >= most)
        return false;
    if ((size_t)(s->buffersize - s->buffered) >= need)
        return true;
    uint64_t want = std::max<uint64_t>((uint64_t)s->buffered + need + BUFFER_SLACK,
                                       (uint64_t)s->buffersize * 2);
    uint4 grown = (uint4)std::min<uint64_t>(want, most);
    char *b = new (std::nothrow) char[grown];
    if (b == nullptr) {
        seterror(s, "Out of memory");
        dropendpoint(s);
        return false;
    }
    if (s->buffered != 0)
        memcpy(b, s->buffer, s->buffered);
    setbuffer(s, b, grown);
    return true;
}

// Lets an empty buffer past KEEP_BYTES go.
void trimbuffer(HXSocket *s)
{
    if (s->buffered == 0 && s->buffersize > KEEP_BYTES)
        setbuffer(s, nullptr, 0);
}

// Takes what arrived on a stream socket; false when nothing could be read. The buffer
// doubles, so a large arrival is copied a few times only, and holds no more than a value
// may: past that the bytes wait in the system until a read takes some.
bool readsome(HXSocket *s)
{
    bool any = false;
    uint4 taken = 0;
    while (s->endpoint >= 0 && !s->peerclosed && taken < HXS_MAX_PASS_BYTES) {
        if (s->buffersize - s->buffered < 512 && !makeroom(s, 512)) {
            if (s->endpoint < 0)
                any = true;
            if (s->buffersize == s->buffered)
                break;
        }
        size_t room = s->buffersize - s->buffered;
        ssize_t n = recv(s->endpoint, s->buffer + s->buffered, room, MSG_DONTWAIT);
        if (n > 0) {
            s->buffered += (uint4)n;
            taken += (uint4)n;
            any = true;
            if (s->reads != nullptr)
                s->reads->timeout = HXcurtime + HXsockettimeoutinterval;
            // Less than there was room for is all that had come: asking again would only
            // fail, and the next poll tells of more.
            if ((size_t)n < room)
                break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        any = true;
        // The peer has said all it will: what the script still writes can go out.
        if (n == 0) {
            s->peerclosed = 1;
            break;
        }
        seterrno(s, errno);
        dropendpoint(s);
        break;
    }
    return any;
}

// Whether the oldest read r is complete: n, the bytes it takes, and eof, whether the
// socket's end completed it.
bool readdone(const HXSocket *s, HXSocketread *r, uint4 &n, bool &eof)
{
    bool closed = ended(s);
    eof = false;
    if (r->until != nullptr) {
        size_t ul = strlen(r->until);
        if (ul == 0) {
            n = s->buffered;
            eof = closed;
            return true;
        }
        // Only what arrived since the last look is searched: a long line is not searched
        // again from its start on every arrival.
        if (r->until[0] != '\004' && ul <= s->buffered) {
            uint4 last = s->buffered - (uint4)ul;
            for (uint4 i = std::min(r->searched, s->buffered); i <= last; i++) {
                const void *at = memchr(s->buffer + i, r->until[0], last - i + 1);
                if (at == nullptr)
                    break;
                i = (uint4)(static_cast<const char *>(at) - s->buffer);
                if (memcmp(s->buffer + i, r->until, ul) == 0) {
                    n = i + (uint4)ul;
                    return true;
                }
            }
            r->searched = last + 1;
        }
    } else if (r->size != 0) {
        if (s->buffered >= r->size) {
            n = r->size;
            return true;
        }
    } else {
        // Whatever has arrived, once something has.
        if (s->buffered == 0)
            return false;
        n = s->buffered;
        eof = closed;
        return true;
    }
    if (closed && s->error == nullptr) {
        n = s->buffered;
        eof = true;
        return true;
    }
    return false;
}

// The first n buffered bytes, taken out of the buffer as they arrived: a line read hands
// over a carriage return before its line feed too.
std::string takebytes(HXSocket *s, uint4 n)
{
    std::string data(s->buffer, n);
    memmove(s->buffer, s->buffer + n, s->buffered - n);
    s->buffered -= n;
    trimbuffer(s);
    return data;
}

// The first n buffered bytes as a message's parameter (new[], of at least n bytes). A read
// that takes the whole of a large buffer takes the buffer itself, and the socket goes on
// with a new one as large, up to KEEP_BYTES: the bytes are not copied again.
char *takeparam(HXSocket *s, uint4 n)
{
    if (n == s->buffered && n >= HANDOVER_BYTES) {
        uint4 size = std::min(s->buffersize, KEEP_BYTES);
        char *fresh = new (std::nothrow) char[size];
        if (fresh != nullptr) {
            // The taken buffer leaves the socket, and what it holds with it.
            char *taken = s->buffer;
            s->buffer = nullptr;
            setbuffer(s, fresh, size);
            s->buffered = 0;
            return taken;
        }
    }
    char *data = copytext(s->buffer, n);
    memmove(s->buffer, s->buffer + n, s->buffered - n);
    s->buffered -= n;
    trimbuffer(s);
    return data;
}

// Whether r reads whatever arrives, with no count or terminator.
bool readsany(const HXSocketread *r)
{
    return r->until == nullptr && r->size == 0;
}

// Completes the reads by message that the buffered bytes satisfy; true when a message was
// queued. Once no more bytes can come, every read still pending is answered with what is
// left (the first takes it, the others get nothing), so that its handler runs before the
// socket's end is told; but a read of whatever arrives is never answered with nothing: it
// stays, and only the end is told.
bool completereads(HXSocket *s)
{
    bool queued = false;
    while (s->reads != nullptr && s->reads->message != nullptr) {
        HXSocketread *r = s->reads;
        uint4 n;
        bool eof;
        if (!readdone(s, r, n, eof)) {
            if (!ended(s) || (readsany(r) && s->buffered == 0))
                break;
            n = s->buffered;
        }
        char *p[2] = {strclone(s->name), takeparam(s, n)};
        uint4 l[2] = {(uint4)strlen(s->name), n};
        post(r->optr, r->message, 2, p, l);
        delete r->remove(s->reads);
        queued = true;
    }
    return queued;
}

// Closes the socket's endpoint: orderly, or after an error (then "socketError"). Unless a
// script waits on it, the object hears "socketError" or, with nothing left to read,
// "socketClosed".
void doclose(HXSocket *s)
{
    if (s->endpoint < 0)
        return;
    while (s->writes != nullptr)
        delete s->writes->remove(s->writes);
    if (!s->shared && !s->datagram)
        (void)shutdown(s->endpoint, SHUT_RDWR);
    if (s->listener != nullptr) {
        s->listener->peers--;
        s->listener = nullptr;
    }
    // A datagram listener's senders lose the endpoint they shared.
    for (size_t i = 0; s->accepting && i < HXnsockets; i++)
        if (HXsockets[i] != nullptr && HXsockets[i]->listener == s) {
            HXsockets[i]->listener = nullptr;
            HXsockets[i]->endpoint = -1;
            HXsockets[i]->quiet = 1;
        }
    s->peers = 0;
    dropendpoint(s);
    if (s->waiting || s->quiet)
        return;
    s->quiet = 1;
    if (s->error != nullptr)
        post2(s->object, "socketError", s->name, s->error, (uint4)strlen(s->error));
    else if (s->buffered == 0)
        post1(s->object, "socketClosed", s->name);
}

// Ends a socket whose oldest read needs more than its buffer may hold: the bytes no read
// could take go, the endpoint closes (the peer stops sending), and the object hears
// "socketError" with TOO_LONG, unless a script waits on it and answers that itself. Reads
// by message go with it: the error is their answer.
void overflow(HXSocket *s)
{
    seterror(s, TOO_LONG);
    s->toolong = 1;
    for (HXSocketread *r = s->reads; r != nullptr;) {
        HXSocketread *next = r->nextqueued;
        if (r->message != nullptr)
            delete r->remove(s->reads);
        r = next;
    }
    s->buffered = 0;
    setbuffer(s, nullptr, 0);
    if (s->endpoint >= 0)
        doclose(s);
    else if (!s->waiting && !s->quiet) {
        // Its peer had finished: the bytes it left are what goes.
        s->quiet = 1;
        post2(s->object, "socketError", s->name, TOO_LONG, (uint4)strlen(TOO_LONG));
    }
}

// Whether the oldest read of s cannot complete with what s holds while more may come: the
// only bytes that may be taken when the sockets together hold too much. Bytes that complete
// a read, and bytes no read has asked for yet, are the script's.
bool waitsformore(const HXSocket *s)
{
    if (s->reads == nullptr || ended(s))
        return false;
    uint4 n;
    bool eof;
    return !readdone(s, s->reads, n, eof);
}

// Whether the oldest read waits for more than the buffer may hold: the buffer is full, the
// peer still sending, and what it holds does not complete the read.
bool stuck(const HXSocket *s)
{
    return s->buffered >= HXS_bufferroom(s) && waitsformore(s);
}

// Frees a stuck socket. Full at the most one buffer may hold, its read can never complete
// and it ends; held back by what the others hold, the empty buffers the others keep go
// first, and when that is not room enough, of the sockets whose reads cannot complete the
// one holding the most bytes gives way (this one, unless another holds more). True when a
// socket ended.
bool unstick(HXSocket *s)
{
    if (s->buffered >= std::min<uint64_t>(HXS_maxvalue(), maxheld)) {
        overflow(s);
        return true;
    }
    for (size_t i = 0; i < HXnsockets; i++)
        if (HXsockets[i] != nullptr && HXsockets[i]->buffered == 0)
            setbuffer(HXsockets[i], nullptr, 0);
    if (!stuck(s))
        return false;
    HXSocket *most = s;
    for (size_t i = 0; i < HXnsockets; i++)
        if (HXsockets[i] != nullptr && HXsockets[i]->buffered > most->buffered
            && waitsformore(HXsockets[i]))
            most = HXsockets[i];
    overflow(most);
    return true;
}

// Sends what the oldest writes still hold; true when a write with a message completed.
bool writesome(HXSocket *s)
{
    bool queued = false;
    while (s->writes != nullptr && s->endpoint >= 0 && s->connected) {
        HXSocketwrite *w = s->writes;
        if (w->sent < w->length) {
            ssize_t n = send(s->endpoint, w->data + w->sent, w->length - w->sent,
                             MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    break;
                seterrno(s, errno);
                break;
            }
            w->sent += (uint4)n;
            w->timeout = HXcurtime + HXsockettimeoutinterval;
            if (w->sent < w->length)
                break;
        }
        w->done = 1;
        // A synchronous write is ended by the script waiting for it.
        if (w->message == nullptr)
            break;
        post1(w->optr, w->message, s->name);
        delete w->remove(s->writes);
        s->messagesent = 1;
        queued = true;
    }
    // A close asked for while writes were pending happens after the last.
    if (s->closing && s->writes == nullptr && s->endpoint >= 0) {
        s->quiet = 1;
        doclose(s);
    }
    return queued;
}

// A client's connection finished: connected, or failed with its error.
bool checkconnect(HXSocket *s)
{
    pollfd p = {s->endpoint, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    int e = 0;
    socklen_t l = sizeof e;
    if (getsockopt(s->endpoint, SOL_SOCKET, SO_ERROR, &e, &l) != 0)
        e = errno;
    if (e != 0) {
        seterrno(s, e);
        doclose(s);
        return true;
    }
    s->connected = 1;
    if (s->message != nullptr) {
        post1(s->object, s->message, s->name);
        delete[] s->message;
        s->message = nullptr;
    }
    return true;
}

// Takes waiting connections on a listener: each becomes a socket named after its peer,
// announced with the listener's message.
bool acceptsome(HXSocket *l)
{
    bool any = false;
    for (int i = 0; i < HXS_MAX_PASS_ACCEPTS; i++) {
        sockaddr_in peer;
        socklen_t pl = sizeof peer;
        int fd = accept4(l->endpoint, reinterpret_cast<sockaddr *>(&peer), &pl,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // The connection waits for a descriptor; the listener is not watched till then.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                l->acceptat = HXcurtime + ACCEPT_PAUSE;
                outofdescriptors = true;
            }
            break;
        }
        char name[INET_ADDRSTRLEN + 16];
        snprintf(name, sizeof name, "%s|%u", addresstext(peer).c_str(), ++connectionnumber);
        HXSocket *s = new HXSocket(strclone(name), l->object, nullptr, 0, fd, 0, 0);
        s->connected = 1;
        if (!HXS_addsocket(s)) {
            delete s;
            break;
        }
        char *p[2] = {strclone(name), strclone(l->name)};
        post(l->object, l->message, 2, p);
        any = true;
    }
    return any;
}

HXSocket *findsocket(const std::string &name)
{
    for (size_t i = 0; i < HXnsockets; i++)
        if (HXsockets[i] != nullptr && name == HXsockets[i]->name)
            return HXsockets[i];
    return nullptr;
}

// Takes the datagrams waiting on a datagram socket, each announced with its sender, its
// bytes and the socket's name.
bool receivesome(HXSocket *s)
{
    bool any = false;
    for (int i = 0; i < HXS_MAX_PASS_ACCEPTS && s->endpoint >= 0; i++) {
        char *data = new char[MAX_DATAGRAM];
        sockaddr_in from;
        socklen_t fl = sizeof from;
        ssize_t n = recvfrom(s->endpoint, data, MAX_DATAGRAM, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr *>(&from), &fl);
        if (n <= 0) {
            delete[] data;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                // A refused datagram to a closed port ends a client, never a listener.
                if (s->accepting)
                    break;
                seterrno(s, errno);
                doclose(s);
                any = true;
            }
            break;
        }
        any = true;
        char sender[INET_ADDRSTRLEN + 8];
        snprintf(sender, sizeof sender, "%s:%u", addresstext(from).c_str(),
                 (unsigned)ntohs(from.sin_port));
        if (s->accepting && s->peers < HXS_MAX_DATAGRAM_PEERS && findsocket(sender) == nullptr) {
            HXSocket *peer = new HXSocket(strclone(sender), s->object, nullptr, 1, s->endpoint,
                                          0, 1);
            peer->listener = s;
            if (HXS_addsocket(peer))
                s->peers++;
            else
                delete peer;
        }
        char *p[3] = {strclone(sender), copytext(data, (size_t)n), strclone(s->name)};
        uint4 lengths[3] = {(uint4)strlen(sender), (uint4)n, (uint4)strlen(s->name)};
        delete[] data;
        post(s->object, s->message, 3, p, lengths);
    }
    return any;
}

// Opens a non-blocking IPv4 endpoint.
int endpointof(bool datagram)
{
    return socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  0);
}

// Waits a little for a socket a script waits on; false after the user aborted.
bool waitalittle()
{
    return !HXS_idle(SOCKET_WAIT);
}

// Deletes entry i of the open sockets; the later entries move down.
void removesocket(size_t i)
{
    delete HXsockets[i];
    for (size_t j = i; j + 1 < HXnsockets; j++)
        HXsockets[j] = HXsockets[j + 1];
    HXnsockets--;
}

} // namespace

bool HXS_portof(const char *text, uint2 &port)
{
    if (*text >= '0' && *text <= '9') {
        char *end;
        unsigned long n = strtoul(text, &end, 10);
        if (*end != '\0' || n > 65535)
            return false;
        port = (uint2)n;
        return true;
    }
    for (const Service &s : services)
        if (strcmp(s.name, text) == 0) {
            port = s.port;
            return true;
        }
    return false;
}

HXSocket *HXS_open_socket(char *name, bool datagram, HXObject *optr, char *message,
                          std::string &failure)
{
    std::string host;
    uint2 port;
    bool portok;
    splitname(name, host, port, portok);
    if (!portok) {
        failure = "not a valid port";
        delete[] name;
        delete[] message;
        return nullptr;
    }
    sockaddr_in to;
    if (!resolve(host, port, to)) {
        failure = "invalid host address";
        delete[] name;
        delete[] message;
        return nullptr;
    }
    int fd = endpointof(datagram);
    if (fd < 0) {
        failure = "can't open endpoint";
        delete[] name;
        delete[] message;
        return nullptr;
    }
    HXSocket *s = new HXSocket(name, optr, message, datagram, fd, 0, 0);
    if (connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0
        && errno != EINPROGRESS) {
        char text[48];
        snprintf(text, sizeof text, "Got error %d when connecting", errno);
        failure = text;
        delete s;
        return nullptr;
    }
    // A datagram socket is ready at once; its message waits for datagrams.
    return s;
}

HXSocket *HXS_accept(uint2 port, HXObject *optr, char *message, bool datagram,
                     std::string &failure)
{
    int fd = endpointof(datagram);
    if (fd < 0) {
        failure = "can't open endpoint";
        delete[] message;
        return nullptr;
    }
    int one = 1;
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t al = sizeof a;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0
        || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || (!datagram && listen(fd, SOMAXCONN) != 0)
        || getsockname(fd, reinterpret_cast<sockaddr *>(&a), &al) != 0) {
        failure = "can't bind endpoint";
        close(fd);
        delete[] message;
        return nullptr;
    }
    // Port 0 asks for any free port: the listener is named after the one it got.
    char name[8];
    snprintf(name, sizeof name, "%u", (unsigned)ntohs(a.sin_port));
    HXSocket *s = new HXSocket(strclone(name), optr, message, datagram, fd, 1, 0);
    return s;
}

bool HXS_read_socket(HXSocket *s, uint4 size, char *until, HXObject *optr, char *message,
                     std::string &data, std::string &result)
{
    data.clear();
    result.clear();
    if (s->datagram) {
        delete[] s->message;
        s->message = message;
        s->object = optr;
        delete[] until;
        return true;
    }
    // A count of bytes no buffer may hold can never complete (with a terminator the size
    // counts lines, items or words).
    if (until == nullptr && size > std::min<uint64_t>(HXS_maxvalue(), maxheld)) {
        result = TOO_LONG;
        delete[] until;
        delete[] message;
        return false;
    }
    // A peer that has finished, with nothing of it left: a message would only say so again,
    // after every read its handler makes. The socket has no more use once its writes go.
    if (message != nullptr && ended(s) && s->buffered == 0) {
        result = s->error != nullptr ? s->error : "socket closed";
        s->drained = 1;
        delete[] until;
        delete[] message;
        return true;
    }
    // The read's time-out counts from now, not from the clock's last reading.
    (void)HXS_time();
    HXSocketread *r = new HXSocketread(size, until, optr, message);
    r->appendto(s->reads);
    // Bytes already buffered complete it on the next pass.
    if (message != nullptr)
        return true;
    uint1 waswaiting = s->waiting;
    s->waiting = 1;
    int4 oldreadfd = HXreadfd;
    bool fits = true;
    for (;;) {
        (void)HXS_time();
        if (!s->connected && s->endpoint >= 0)
            (void)checkconnect(s);
        if (s->connected)
            readsome(s);
        uint4 n;
        bool eof;
        if (s->reads == r && readdone(s, r, n, eof)) {
            data = takebytes(s, n);
            if (eof) {
                result = "eof";
                s->quiet = 1;   // the script knows
                if (n == 0)
                    s->drained = 1;
            }
            break;
        }
        if (stuck(s))
            unstick(s);
        if (s->toolong) {
            result = s->error;
            s->quiet = 1;
            fits = false;
            break;
        }
        if (s->error != nullptr) {
            result = s->error;
            s->quiet = 1;
            break;
        }
        if (ended(s)) {
            result = "socket closed";
            s->quiet = 1;
            if (s->buffered == 0)
                s->drained = 1;
            break;
        }
        if (HXcurtime > r->timeout) {
            result = "timeout";
            break;
        }
        HXreadfd = s->endpoint;
        bool aborted = !waitalittle();
        HXreadfd = oldreadfd;
        if (aborted) {
            result = "interrupted";
            break;
        }
    }
    delete r->remove(s->reads);
    s->waiting = waswaiting;
    return fits;
}

void HXS_write_socket(const char *data, uint4 length, HXSocket *s, HXObject *optr,
                      char *message, std::string &result)
{
    result.clear();
    if (s->datagram) {
        ssize_t n;
        if (s->shared) {
            std::string host;
            uint2 port;
            bool portok;
            sockaddr_in to;
            splitname(s->name, host, port, portok);
            if (!portok || !resolve(host, port, to)) {
                result = "invalid host address";
                delete[] message;
                return;
            }
            n = sendto(s->endpoint, data, length, MSG_DONTWAIT | MSG_NOSIGNAL,
                       reinterpret_cast<sockaddr *>(&to), sizeof to);
        } else
            n = send(s->endpoint, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            result = "error sending datagram";
            delete[] message;
            return;
        }
        if (message != nullptr) {
            post1(optr, message, s->name);
            delete[] message;
        }
        return;
    }
    HXSocketwrite *w = new HXSocketwrite(data, length, optr, message);
    w->appendto(s->writes);
    s->closeat = HXS_time() + HXsockettimeoutinterval;
    (void)writesome(s);
    if (message != nullptr)
        return;
    uint1 waswaiting = s->waiting;
    s->waiting = 1;
    for (;;) {
        bool mine = false;
        for (HXSocketwrite *at = s->writes; at != nullptr; at = at->nextqueued)
            if (at == w)
                mine = true;
        if (!mine || (s->writes == w && w->done))
            break;
        if (s->error != nullptr) {
            result = s->error;
            break;
        }
        if (s->endpoint < 0) {
            result = "socket closed";
            break;
        }
        if (HXS_time() > w->timeout) {
            result = "timeout";
            break;
        }
        if (!waitalittle()) {
            result = "interrupted";
            break;
        }
        if (!s->connected && s->endpoint >= 0)
            (void)checkconnect(s);
        (void)writesome(s);
    }
    for (HXSocketwrite *at = s->writes; at != nullptr; at = at->nextqueued)
        if (at == w) {
            delete w->remove(s->writes);
            break;
        }
    s->waiting = waswaiting;
    if (s->closing)
        (void)writesome(s);
}

void HXS_close_socket(HXSocket *s)
{
    while (s->reads != nullptr)
        delete s->reads->remove(s->reads);
    if (s->writes == nullptr)
        doclose(s);
    else
        s->closing = 1;
}

bool HXS_ha(const HXSocket *s, std::string &address)
{
    sockaddr_in a;
    socklen_t l = sizeof a;
    if (s->endpoint < 0 || getsockname(s->endpoint, reinterpret_cast<sockaddr *>(&a), &l) != 0)
        return false;
    address = addresstext(a);
    return !address.empty();
}

bool HXS_pa(const HXSocket *s, std::string &address)
{
    if (s->shared) {
        // A datagram sender's socket is named after it.
        std::string host;
        uint2 port;
        bool portok;
        splitname(s->name, host, port, portok);
        address = host;
        return true;
    }
    sockaddr_in a;
    socklen_t l = sizeof a;
    if (s->endpoint < 0 || getpeername(s->endpoint, reinterpret_cast<sockaddr *>(&a), &l) != 0)
        return false;
    address = addresstext(a);
    return !address.empty();
}

std::string HXS_hn()
{
    char host[256];
    if (gethostname(host, sizeof host) != 0)
        return std::string();
    host[sizeof host - 1] = '\0';
    return host;
}

// The text up to the first "|" or ":".
static std::string hostpart(const std::string &text)
{
    return text.substr(0, text.find_first_of("|:"));
}

bool HXS_aton(const std::string &text, std::string &answer)
{
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    if (inet_pton(AF_INET, hostpart(text).c_str(), &a.sin_addr) != 1) {
        answer = "invalid host address";
        return false;
    }
    char name[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr *>(&a), sizeof a, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) != 0) {
        answer = "can't find host";
        return false;
    }
    answer = name;
    return true;
}

bool HXS_ntoa(const std::string &text, std::string &answer)
{
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    std::string host = hostpart(text);
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) {
        answer = "invalid host address";
        return false;
    }
    answer.clear();
    int count = 0;
    for (addrinfo *at = found; at != nullptr && count < 10; at = at->ai_next) {
        std::string one = addresstext(*reinterpret_cast<sockaddr_in *>(at->ai_addr));
        if (one.empty() || one == "0.0.0.0")
            continue;
        // The resolver answers an address once for each kind of socket.
        bool seen = false;
        size_t from = 0;
        while (from <= answer.size()) {
            size_t end = answer.find('\n', from);
            if (end == std::string::npos)
                end = answer.size();
            if (answer.compare(from, end - from, one) == 0 && end > from)
                seen = true;
            from = end + 1;
        }
        if (seen)
            continue;
        if (!answer.empty())
            answer += '\n';
        answer += one;
        count++;
    }
    freeaddrinfo(found);
    return true;
}

bool HXS_listed(const HXSocket *s)
{
    return !s->closing && !(s->peerclosed && s->quiet);
}

bool HXS_watchread(const HXSocket *s)
{
    // A finished peer stays readable, at its end, for ever.
    if (s->peerclosed)
        return false;
    // Datagrams that no message takes yet stay with the system.
    if (s->datagram && s->message == nullptr)
        return false;
    // Connections that no descriptor is free for.
    if (s->accepting && HXcurtime < s->acceptat)
        return false;
    return s->endpoint >= 0 && !s->shared && (s->connected || s->accepting)
           && (s->accepting || s->datagram || s->buffered < HXS_bufferroom(s));
}

uint4 HXS_bufferroom(const HXSocket *s)
{
    uint64_t others = held - s->buffersize;
    uint64_t left = maxheld > others ? maxheld - others : 0;
    return (uint4)std::min<uint64_t>(left, HXS_maxvalue());
}

#ifdef HX_TEST_HOOKS
void HXS_setmaxheld(uint64_t n)
{
    maxheld = n;
}
#endif

bool HXS_watchwrite(const HXSocket *s)
{
    return s->endpoint >= 0 && !s->shared
           && (s->writes != nullptr || (!s->connected && !s->accepting));
}

void HXS_socketpolled(HXSocket *s, short revents)
{
    if ((revents & (POLLIN | POLLPRI)) != 0)
        s->events |= HXS_READY_READ;
    if ((revents & POLLOUT) != 0)
        s->events |= HXS_READY_WRITE;
    // Reading and writing find out what went wrong.
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        s->events |= HXS_READY_READ | HXS_READY_WRITE | HXS_READY_FAIL;
}

bool HXS_handle_sockets()
{
    bool handled = false;
    // Sockets added meanwhile (accepted connections, datagram senders) wait for the next
    // pass; the list may grow under this loop, so it is indexed afresh each time.
    size_t n = HXnsockets;
    for (size_t i = 0; i < n && i < HXnsockets; i++) {
        HXSocket *s = HXsockets[i];
        if (s == nullptr)
            continue;
        if (s->messagesent) {
            s->messagesent = 0;
            handled = true;
        }
        if (s->shared)
            continue;
        uint2 ready = s->events;
        s->events = 0;
        bool readable = (ready & HXS_READY_READ) != 0;
        if (s->accepting && !s->datagram) {
            if (s->endpoint >= 0 && readable && HXcurtime >= s->acceptat && acceptsome(s))
                handled = true;
            continue;
        }
        if (s->datagram) {
            if (s->endpoint >= 0 && s->message != nullptr && readable && receivesome(s))
                handled = true;
            continue;
        }
        if (s->endpoint >= 0 && !s->connected && (ready & HXS_READY_WRITE) != 0
            && checkconnect(s)) {
            handled = true;
            if (s->endpoint < 0)
                continue;
        }
        if (!s->connected)
            continue;
        const HXSocketwrite *oldest = s->writes;
        uint4 sent = oldest != nullptr ? oldest->sent : 0;
        if ((ready & HXS_READY_WRITE) != 0 && writesome(s))
            handled = true;
        bool wrote = s->writes != oldest || (oldest != nullptr && oldest->sent != sent);
        uint4 before = s->buffered;
        bool arrived = readable && readsome(s);
        if (stuck(s) && unstick(s))
            handled = true;
        // A script waiting synchronously completes its own read or write, woken here.
        if (s->waiting) {
            if (wrote || arrived || s->buffered != before || ended(s))
                handled = true;
            continue;
        }
        if (completereads(s))
            handled = true;
        // A read still pending once the peer is done and everything is handed over waits
        // for what will not come: as for a read made then, the socket has no more use once
        // its writes go.
        if (ended(s) && s->buffered == 0 && s->reads != nullptr)
            s->drained = 1;
        // Once the peer is done, everything is handed over and what was written has gone
        // (or cannot go), the object hears of it once and the open sockets no longer list
        // it. The handlers of the last bytes may still answer a peer that only stopped
        // sending: the endpoint closes when the script closes the socket, or after a
        // time-out interval without a write.
        if (ended(s) && s->buffered == 0
            && (s->writes == nullptr || s->error != nullptr)) {
            if (!s->quiet) {
                if (s->error != nullptr)
                    post2(s->object, "socketError", s->name, s->error,
                          (uint4)strlen(s->error));
                else
                    post1(s->object, "socketClosed", s->name);
                s->quiet = 1;
                s->closeat = HXcurtime + HXsockettimeoutinterval;
                handled = true;
            } else if (s->endpoint >= 0
                       && (HXcurtime > s->closeat || s->error != nullptr || s->drained)) {
                // The wait moves on: this may have been the engine's last socket.
                doclose(s);
                handled = true;
            }
        }
    }
    return handled;
}

bool IO_findsocket(const char *name, size_t &index)
{
    IO_cleansockets(HXS_time());
    for (size_t i = 0; i < HXnsockets; i++)
        if (strcmp(HXsockets[i]->name, name) == 0) {
            index = i;
            return true;
        }
    return false;
}

real8 IO_cleansockets(real8 now)
{
    real8 earliest = now + 60.0;
    size_t i = 0;
    while (i < HXnsockets) {
        HXSocket *s = HXsockets[i];
        if (!s->waiting && s->endpoint < 0 && s->buffered == 0) {
            removesocket(i);
            continue;
        }
        // A script waiting on the socket ends its read or write with "timeout" itself, in a
        // loop of short waits: re-armed here, that deadline would move on for as long as
        // the sweep runs, and once passed it would leave the waits no time to sleep.
        if (s->waiting) {
            i++;
            continue;
        }
        HXSocketwrite *w = s->writes;
        HXSocketread *r = s->reads;
        if ((w != nullptr && w->timeout < now) || (r != nullptr && r->timeout < now)) {
            if (w != nullptr)
                w->timeout = now + HXsockettimeoutinterval;
            if (r != nullptr)
                r->timeout = now + HXsockettimeoutinterval;
            post1(s->object, "socketTimeout", s->name);
        }
        if (w != nullptr && w->timeout < earliest)
            earliest = w->timeout;
        if (r != nullptr && r->timeout < earliest)
            earliest = r->timeout;
        if (s->accepting && s->acceptat > now && s->acceptat < earliest)
            earliest = s->acceptat;
        // A finished socket whose end was told closes when it has been idle a while.
        if (s->peerclosed && s->quiet && s->endpoint >= 0 && s->closeat < earliest)
            earliest = s->closeat;
        i++;
    }
    return earliest;
}

void IO_freeobject(HXObject *optr)
{
    IO_cleansockets(HXS_time());
    size_t i = 0;
    while (i < HXnsockets)
        if (HXsockets[i]->object == optr)
            removesocket(i);
        else
            i++;
}
