// Servicing open sockets from the event waits: the bytes that arrived, the writes that can
// go on, the reads they complete and the messages those send.
//
// Every event wait calls this on each pass while sockets are open, the window-less wait
// as well as the screen's, so a socket never stalls for want of a window. Descriptors are
// read and written without blocking; what a script waits for synchronously is left to its
// own loop, which calls back here.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/host/HXSocket.h"
#include "platform/host/HXSystem.h"

namespace {

// Room added past what a read needs, so that repeated small arrivals do not reallocate.
const uint4 BUFFER_SLACK = 4096;
// The most one pass takes from a socket, so that one busy peer cannot hold the wait.
const uint4 MAX_PASS_BYTES = 1u << 20;

char *copytext(const char *s, uint4 n)
{
    char *c = new char[(size_t)n + 1];
    if (n != 0)
        memcpy(c, s, n);
    c[n] = '\0';
    return c;
}

char *strclone(const char *s)
{
    return copytext(s, (uint4)strlen(s));
}

void post(HXObject *optr, const char *message, char *p1, char *p2)
{
    if (optr == nullptr || message == nullptr || HXsocketpost == nullptr) {
        delete[] p1;
        delete[] p2;
        return;
    }
    HXsocketpost(optr, message, p1, p2);
}

// Ends the socket's use of its endpoint, closing it when it is the socket's own.
void dropendpoint(HXSocket *s)
{
    if (!s->shared)
        close(s->endpoint);
    s->endpoint = -1;
}

// Takes what arrived on a stream socket; false when nothing could be read. The buffer
// doubles, so a large arrival is copied a few times only, and holds no more than a value
// may: past that the bytes wait in the system until a read takes some.
bool readsome(HXSocket *s)
{
    bool any = false;
    uint4 taken = 0;
    uint4 most = HXS_maxvalue();
    while (s->endpoint >= 0 && taken < MAX_PASS_BYTES && s->buffered < most) {
        if (s->buffersize - s->buffered < 512 && s->buffersize < most) {
            uint64_t want = std::max<uint64_t>((uint64_t)s->buffered + BUFFER_SLACK,
                                               (uint64_t)s->buffersize * 2);
            uint4 grown = (uint4)std::min<uint64_t>(want, most);
            char *b = new (std::nothrow) char[grown];
            if (b == nullptr) {
                delete[] s->error;
                s->error = strclone("Out of memory");
                dropendpoint(s);
                break;
            }
            if (s->buffered != 0)
                memcpy(b, s->buffer, s->buffered);
            delete[] s->buffer;
            s->buffer = b;
            s->buffersize = grown;
        }
        ssize_t n = recv(s->endpoint, s->buffer + s->buffered, s->buffersize - s->buffered,
                         MSG_DONTWAIT);
        if (n > 0) {
            s->buffered += (uint4)n;
            taken += (uint4)n;
            any = true;
            if (s->reads != nullptr)
                s->reads->timeout = HXcurtime + HXsockettimeoutinterval;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        // The peer closed, or the connection failed.
        if (n < 0) {
            delete[] s->error;
            s->error = strclone(strerror(errno));
        }
        dropendpoint(s);
        any = true;
        break;
    }
    return any;
}

// How many buffered bytes the oldest read takes now; 0 when it is not complete.
uint4 readdone(HXSocket *s, HXSocketread *r)
{
    bool closed = s->endpoint < 0;
    if (r->until != nullptr) {
        size_t ul = strlen(r->until);
        if (ul == 0)
            return s->buffered != 0 || closed ? s->buffered : 0;
        if (r->until[0] != '\004') {
            for (uint4 i = 0; ul <= s->buffered && i + ul <= s->buffered; i++)
                if (memcmp(s->buffer + i, r->until, ul) == 0)
                    return i + (uint4)ul;
        }
    } else if (r->size != 0) {
        if (s->buffered >= r->size)
            return r->size;
    } else
        return s->buffered;
    return closed && s->error == nullptr ? s->buffered : 0;
}

// Completes the reads that the buffered bytes satisfy; true when a message was queued.
bool completereads(HXSocket *s)
{
    bool queued = false;
    while (s->reads != nullptr && s->reads->message != nullptr) {
        HXSocketread *r = s->reads;
        uint4 n = readdone(s, r);
        if (n == 0 && !(s->endpoint < 0 && s->buffered == 0 && s->error == nullptr))
            break;
        uint4 handed = n;
        // A line read handed over with a carriage return before its line feed drops it.
        if (r->until != nullptr && strcmp(r->until, "\n") == 0 && handed > 1
            && s->buffer[handed - 1] == '\n' && s->buffer[handed - 2] == '\r') {
            memmove(s->buffer + handed - 2, s->buffer + handed - 1, s->buffered - handed + 1);
            s->buffered--;
            handed--;
            n--;
        }
        post(r->optr, r->message, strclone(s->name), copytext(s->buffer, handed));
        memmove(s->buffer, s->buffer + n, s->buffered - n);
        s->buffered -= n;
        delete r->remove(s->reads);
        queued = true;
        if (s->endpoint < 0 && s->buffered == 0)
            break;
    }
    return queued;
}

// Sends what the oldest writes still hold; true when a write with a message completed.
bool writesome(HXSocket *s)
{
    bool queued = false;
    while (s->writes != nullptr && s->endpoint >= 0) {
        HXSocketwrite *w = s->writes;
        if (w->sent < w->length) {
            ssize_t n = send(s->endpoint, w->data + w->sent, w->length - w->sent,
                             MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    break;
                delete[] s->error;
                s->error = strclone(strerror(errno));
                break;
            }
            w->sent += (uint4)n;
            if (w->sent < w->length)
                break;
        }
        w->done = 1;
        // A synchronous write is ended by the script waiting for it.
        if (w->message == nullptr)
            break;
        post(w->optr, w->message, strclone(s->name), nullptr);
        delete w->remove(s->writes);
        s->messagesent = 1;
        queued = true;
    }
    return queued;
}

} // namespace

bool HXS_watchread(const HXSocket *s)
{
    return s->endpoint >= 0 && s->buffered < HXS_maxvalue();
}

bool HXS_watchwrite(const HXSocket *s)
{
    return s->endpoint >= 0 && s->writes != nullptr;
}

bool HXS_handle_sockets()
{
    bool handled = false;
    for (uint2 i = 0; i < HXnsockets; i++) {
        HXSocket *s = HXsockets[i];
        if (s == nullptr)
            continue;
        if (s->messagesent) {
            s->messagesent = 0;
            handled = true;
        }
        // Listeners and datagram sockets are served by the socket layer's own calls.
        if (s->accepting || s->datagram)
            continue;
        bool wasopen = s->endpoint >= 0;
        if (writesome(s))
            handled = true;
        readsome(s);
        // A script waiting synchronously completes its own read.
        if (!s->waiting && completereads(s))
            handled = true;
        if (wasopen && s->endpoint < 0 && s->buffered == 0 && s->reads == nullptr
            && !s->waiting && s->object != nullptr) {
            post(s->object, "socketClosed", strclone(s->name), nullptr);
            handled = true;
        }
    }
    return handled;
}
