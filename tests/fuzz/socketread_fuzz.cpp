// What a peer sends a socket, read by counts and by terminators, synchronously and through
// messages: no overread, no hang, and every piece handed over is the next stretch of what
// was sent, byte for byte.
//
// Input: the first byte gives the number of reads (1 to 16), the next that many bytes are
// the reads, the rest is what the peer sends before it closes. A read byte with the high
// bit set is a count read of its low 7 bits (0: what has arrived), else a terminator read
// of one of eight terminators, through a message when bit 6 is set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "system/HXSocket.h"
#include "system/HXSystem.h"

namespace {

const char *const terminators[] = {"\n", "\r\n", ",", " ", "", "\004", "ab", "\r"};
// Small enough to sit whole in the socket pair's buffer before the first read.
const size_t MAX_SENT = 32768;

std::vector<std::string> posted;

void collect(HXObject *, const char *message, uint2 n, char **params, const uint4 *lengths)
{
    if (strcmp(message, "got") == 0 && n == 2)
        posted.emplace_back(params[1], lengths[1]);
    for (uint2 i = 0; i < n; i++)
        delete[] params[i];
}

char *copy(const char *s)
{
    char *c = new char[strlen(s) + 1];
    strcpy(c, s);
    return c;
}

// The next stretch of sent from at is piece; at moves past it.
void follow(const std::string &sent, size_t &at, const std::string &piece)
{
    if (sent.compare(at, piece.size(), piece) != 0)
        abort();
    at += piece.size();
}

int token;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t nreads = data[0] % 16 + 1;
    if (size < 1 + nreads)
        return 0;
    const uint8_t *reads = data + 1;
    std::string sent((const char *)data + 1 + nreads, size - 1 - nreads);
    if (sent.size() > MAX_SENT)
        sent.resize(MAX_SENT);

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    if (!sent.empty() && write(fds[1], sent.data(), sent.size()) != (ssize_t)sent.size())
        abort();
    close(fds[1]);

    HXsocketpost = collect;
    HXsockettimeoutinterval = 10.0;
    (void)HXS_time();
    HXObject *object = reinterpret_cast<HXObject *>(&token);
    HXSocket *s = new HXSocket(copy("fuzz:1"), object, nullptr, 0, fds[0], 0, 0);
    s->connected = 1;
    if (!HXS_addsocket(s)) {
        delete s;
        return 0;
    }
    size_t at = 0;
    for (size_t i = 0; i < nreads; i++) {
        uint8_t r = reads[i];
        uint4 count = r & 0x80 ? r & 0x7F : 0;
        const char *until = r & 0x80 ? nullptr : terminators[r % 8];
        std::string got, result;
        if (!(r & 0x80) && (r & 0x40)) {
            posted.clear();
            HXS_read_socket(s, 0, copy(until), object, copy("got"), got, result);
            (void)HXS_poll(0.0, -1);
            (void)HXS_handle_sockets();
            for (const std::string &p : posted)
                follow(sent, at, p);
            continue;
        }
        HXS_read_socket(s, count, until != nullptr ? copy(until) : nullptr, object, nullptr,
                        got, result);
        if (count != 0 && got.size() > count)
            abort();
        follow(sent, at, got);
    }
    // What was handed over and what is still buffered are all that was sent.
    if (at + s->buffered > sent.size())
        abort();
    for (size_t i = 0; i < HXnsockets; i++)
        if (HXsockets[i] == s) {
            HXsockets[i] = HXsockets[--HXnsockets];
            break;
        }
    delete s;
    return 0;
}
