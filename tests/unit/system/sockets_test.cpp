// Sockets are served by the event waits, the window-less wait as well as the screen's:
// arrived bytes complete reads and send their messages, writes go out, a closed peer is
// told, and a wait wakes as soon as a socket is ready.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "screen/HXScreenDC.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"

namespace {

// Records what is queued for later instead of queueing it.
template <class Screen> struct Recording : Screen {
    std::vector<std::string> queued;   // "message,socket,data"
    void delaymessage(HXObject *, char *name, char *p1, char *p2) override
    {
        queued.push_back(std::string(name) + "," + (p1 != nullptr ? p1 : "") + ","
                         + (p2 != nullptr ? p2 : ""));
        delete[] name;
        delete[] p1;
        delete[] p2;
    }
    // Socket messages: "message,p1,p2[,p3]".
    void delayparams(HXObject *, char *name, uint2 n, char **params,
                     const uint4 *lengths) override
    {
        std::string q(name);
        for (uint2 i = 0; i < n || i < 2; i++)
            q += "," + (i < n ? std::string(params[i], lengths[i]) : std::string());
        queued.push_back(q);
        delete[] name;
        for (uint2 i = 0; i < n; i++)
            delete[] params[i];
    }
};

// Lowers the most that the sockets may hold together while it lives.
struct Heldbound {
    explicit Heldbound(uint64_t n) { HXS_setmaxheld(n); }
    ~Heldbound() { HXS_setmaxheld(HXS_MAX_HELD); }
    Heldbound(const Heldbound &) = delete;
    Heldbound &operator=(const Heldbound &) = delete;
};

template <class Screen> class SocketWait : public ::testing::Test {
protected:
    Recording<Screen> *screen = nullptr;
    HXUIDC *oldscreen = nullptr;
    int peer = -1;
    int token = 0;
    HXObject *object = reinterpret_cast<HXObject *>(&token);

    void SetUp() override
    {
        oldscreen = HXscreen;
        screen = new Recording<Screen>;
        HXscreen = screen;
        HXsockets = new HXSocket *[4];
        HXnsockets = 0;
        HXquit = false;
        // Reads and writes time out from now.
        HXsockettimeoutinterval = 10.0;
        HXS_time();
    }
    void TearDown() override
    {
        while (HXnsockets > 0)
            delete HXsockets[--HXnsockets];
        delete[] HXsockets;
        HXsockets = nullptr;
        if (peer >= 0)
            close(peer);
        HXscreen = oldscreen;
        delete screen;
    }
    // A connected socket whose peer the test holds; one made before is dropped first.
    HXSocket *connect()
    {
        while (HXnsockets > 0)
            delete HXsockets[--HXnsockets];
        if (peer >= 0)
            close(peer);
        HXSocket *s = add("host:80", peer);
        screen->queued.clear();
        return s;
    }
    // Another connected socket named name in the list (which SetUp made for four), its
    // peer's end in to, for the test to close.
    HXSocket *add(const std::string &name, int &to)
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        to = fds[1];
        HXSocket *s = new HXSocket(strclone(name.c_str()), object, nullptr, 0, fds[0], 0, 0);
        s->connected = 1;
        HXsockets[HXnsockets++] = s;
        return s;
    }
    void send(const std::string &bytes)
    {
        ASSERT_EQ(write(peer, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }
    // One pass of the sockets over what a poll that does not wait reports.
    static void pass()
    {
        (void)HXS_poll(0.0, -1);
        (void)HXS_handle_sockets();
    }
    // The most that the sockets held together after any of rounds passes.
    static uint64_t mostheld(int rounds)
    {
        uint64_t highest = 0;
        for (int round = 0; round < rounds; round++) {
            pass();
            uint64_t held = 0;
            for (size_t i = 0; i < HXnsockets; i++)
                held += HXsockets[i]->buffersize;
            highest = std::max(highest, held);
        }
        return highest;
    }
    // One short wait, which sees what has arrived and serves it.
    void serve() { HXscreen->wait(0.02, true, false); }
    // The processor time the engine spends over a wait of seconds, which it should sleep.
    double busy(real8 seconds)
    {
        struct rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        HXscreen->wait(seconds, true, false);
        getrusage(RUSAGE_SELF, &after);
        auto at = [](const struct rusage &u) {
            return (double)u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6
                   + (double)u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
        };
        return at(after) - at(before);
    }
};

using Screens = ::testing::Types<HXUIDC, HXScreenDC>;
TYPED_TEST_SUITE(SocketWait, Screens);

TYPED_TEST(SocketWait, ArrivingBytesCompleteReadsDuringAWait)
{
    HXSocket *s = this->connect();
    s->reads = nullptr;
    (new HXSocketread(0, strclone("\n"), this->object, strclone("gotLine")))->appendto(s->reads);
    (new HXSocketread(3, nullptr, this->object, strclone("gotThree")))->appendto(s->reads);
    int peer = this->peer;
    std::thread writer([peer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ssize_t n = write(peer, "hello\r\nabcdef", 13);
        (void)n;
    });
    auto t0 = std::chrono::steady_clock::now();
    // Without sockets served this would sleep the whole time.
    HXscreen->wait(5.0, true, true);
    writer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    for (int i = 0; i < 10 && this->screen->queued.size() < 2; i++)
        HXscreen->wait(0.05, true, true);
    // The line comes with its carriage return: a read takes the bytes as they came.
    EXPECT_EQ(this->screen->queued,
              (std::vector<std::string>{"gotLine,host:80,hello\r\n", "gotThree,host:80,abc"}));
    EXPECT_EQ(std::string(s->buffer, s->buffered), "def");
}

TYPED_TEST(SocketWait, WritesGoOutAndAClosedPeerIsTold)
{
    HXSocket *s = this->connect();
    (new HXSocketwrite("ping", 4, this->object, strclone("sent")))->appendto(s->writes);
    HXscreen->wait(0.1, true, false);
    char got[8] = {};
    ASSERT_EQ(read(this->peer, got, sizeof got), 4);
    EXPECT_STREQ(got, "ping");
    EXPECT_EQ(s->writes, nullptr);
    close(this->peer);
    this->peer = -1;
    HXscreen->wait(0.1, true, false);
    EXPECT_EQ(this->screen->queued,
              (std::vector<std::string>{"sent,host:80,", "socketClosed,host:80,"}));
}

// A line read that the peer's close ends keeps a carriage return that no line feed follows.
TYPED_TEST(SocketWait, ALineEndedByTheCloseKeepsItsCarriageReturns)
{
    HXSocket *s = this->connect();
    (new HXSocketread(0, strclone("\n"), this->object, strclone("gotLine")))->appendto(s->reads);
    ASSERT_EQ(write(this->peer, "ab\rc", 4), 4);
    close(this->peer);
    this->peer = -1;
    for (int i = 0; i < 3 && this->screen->queued.size() < 2; i++)
        this->pass();
    EXPECT_EQ(this->screen->queued, (std::vector<std::string>{"gotLine,host:80,ab\rc",
                                                              "socketClosed,host:80,"}));
}

// A peer that sends more than a value can hold fills the buffer to the value limit; the
// rest waits in the system and comes in as reads take what was buffered.
TYPED_TEST(SocketWait, ArrivalsStopAtTheValueLimitUntilAReadTakesSome)
{
    const uint4 limit = 10000;
    struct Limit {
        explicit Limit(uint4 n) { HXU_setmaxvalue(n); }
        ~Limit() { HXU_setmaxvalue(HX_MAX_VALUE); }
    } lowered(limit);
    HXSocket *s = this->connect();
    std::string sent;
    for (uint4 i = 0; i < 3 * limit; i++)
        sent += (char)('a' + i % 26);
    ASSERT_EQ(write(this->peer, sent.data(), sent.size()), (ssize_t)sent.size());
    for (int i = 0; i < 4; i++)
        this->pass();
    EXPECT_EQ(s->buffered, limit);
    EXPECT_LE(s->buffersize, limit);
    // A full buffer does not wake the waits: a wait sleeps instead of spinning on the bytes
    // it may not take.
    EXPECT_LT(this->busy(0.3), 0.15);
    std::string got;
    for (int round = 0; round < 4; round++) {
        (new HXSocketread(limit, nullptr, this->object, strclone("got")))->appendto(s->reads);
        this->pass();
        this->pass();
        EXPECT_LE(s->buffered, limit);
    }
    for (const std::string &q : this->screen->queued)
        got += q.substr(strlen("got,host:80,"));
    EXPECT_EQ(this->screen->queued.size(), 3u);
    EXPECT_EQ(got, sent);
}

// A terminator of several bytes is found wherever the arrivals cut it, by a read through a
// message and by a read that waits, and the bytes after it stay for the next read.
TYPED_TEST(SocketWait, ATerminatorCutBetweenArrivalsIsFound)
{
    struct Case {
        const char *until;
        const char *sent;
        size_t line;   // the bytes up to and including the terminator
    };
    const Case cases[] = {
        {"\r\n", "abc\r\ndef", 5},
        {"END", "xENxEENDyy", 8},
        {"\r\n\r\n", "GET /\r\nHost: h\r\n\r\nbody", 18},
        {"aab", "aaaabz", 5},
        {"abab", "abaababab", 7},
    };
    for (const Case &c : cases) {
        const std::string sent = c.sent;
        for (size_t cut = 1; cut < sent.size(); cut++)
            for (bool waiting : {false, true}) {
                SCOPED_TRACE(std::string(c.sent) + " cut at " + std::to_string(cut)
                             + (waiting ? ", waiting" : ", by message"));
                HXSocket *s = this->connect();
                this->send(sent.substr(0, cut));
                std::string data, result;
                if (waiting) {
                    this->serve();
                    int peer = this->peer;
                    std::string rest = sent.substr(cut);
                    std::thread writer([peer, rest] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                        ssize_t n = write(peer, rest.data(), rest.size());
                        (void)n;
                    });
                    HXS_read_socket(s, 0, strclone(c.until), this->object, nullptr, data,
                                    result);
                    writer.join();
                    EXPECT_EQ(result, "");
                } else {
                    HXS_read_socket(s, 0, strclone(c.until), this->object, strclone("gotLine"),
                                    data, result);
                    this->serve();
                    this->send(sent.substr(cut));
                    this->serve();
                    ASSERT_EQ(this->screen->queued.size(), 1u);
                    data = this->screen->queued[0].substr(strlen("gotLine,host:80,"));
                }
                EXPECT_EQ(data, sent.substr(0, c.line));
                this->serve();
                EXPECT_EQ(std::string(s->buffer, s->buffered), sent.substr(c.line));
            }
    }
}

// A read that waits ends with "timeout" once the socket time-out interval has passed without
// a byte, however often the event wait's sweep has run meanwhile.
TYPED_TEST(SocketWait, AWaitingReadTimesOutOnTime)
{
    HXsockettimeoutinterval = 0.3;
    HXSocket *s = this->connect();
    int peer = this->peer;
    // The line comes too late; without its deadline the read would end with it.
    std::thread writer([peer] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ssize_t n = write(peer, "late\n", 5);
        (void)n;
    });
    auto t0 = std::chrono::steady_clock::now();
    std::string data, result;
    HXS_read_socket(s, 0, strclone("\n"), this->object, nullptr, data, result);
    auto took = std::chrono::steady_clock::now() - t0;
    writer.join();
    EXPECT_EQ(result, "timeout");
    EXPECT_EQ(data, "");
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}

// When the peer has stopped sending, each read still waiting for a message gets it with
// what was left, then the object hears socketClosed once and the open sockets no longer
// list the socket, though it wrote a moment before. What its handlers answer still reaches
// the peer; the waits sleep meanwhile, and the endpoint closes after a time-out interval.
// A read of whatever arrives, with nothing left, gets no message: only socketClosed comes,
// and as it waits for what will not come, the socket closes at once, its writes gone.
TYPED_TEST(SocketWait, APeerThatClosesAnswersPendingReadsAndTheSocketLeaves)
{
    struct Case {
        const char *name;
        uint4 size;
        const char *until;   // or none
        const char *sent;    // before the close
        std::vector<std::string> queued;
        bool answers;        // the socket stays for what its handlers answer
    };
    const Case cases[] = {
        {"what arrives, nothing", 0, nullptr, "", {"socketClosed,host:80,"}, false},
        {"what arrives, sent before", 0, nullptr, "abc",
         {"got,host:80,abc", "socketClosed,host:80,"}, true},
        {"a line cut short", 0, "\n", "abc", {"got,host:80,abc", "socketClosed,host:80,"},
         true},
        {"a line, nothing", 0, "\n", "", {"got,host:80,", "socketClosed,host:80,"}, true},
        {"a count cut short", 10, nullptr, "abc", {"got,host:80,abc", "socketClosed,host:80,"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HXSocket *s = this->connect();
        std::string data, result;
        HXS_write_socket("hello", 5, s, this->object, nullptr, result);
        ASSERT_EQ(result, "");
        HXS_read_socket(s, c.size, c.until != nullptr ? strclone(c.until) : nullptr,
                        this->object, strclone("got"), data, result);
        this->serve();
        char got[8];
        ASSERT_EQ(read(this->peer, got, sizeof got), 5);
        if (*c.sent != '\0')
            this->send(c.sent);
        HXsockettimeoutinterval = 0.5;
        ASSERT_EQ(shutdown(this->peer, SHUT_WR), 0);
        for (int i = 0; i < 5; i++)
            this->serve();
        EXPECT_EQ(this->screen->queued, c.queued);
        size_t index;
        if (c.answers) {
            EXPECT_FALSE(HXS_listed(s));
            HXS_write_socket("late", 4, s, this->object, nullptr, result);
            EXPECT_EQ(result, "");
            ASSERT_EQ(read(this->peer, got, sizeof got), 4);
            EXPECT_LT(this->busy(0.3), 0.15);
            HXscreen->wait(0.4, true, false);
            EXPECT_EQ(read(this->peer, got, sizeof got), 0);
        } else {
            EXPECT_EQ(recv(this->peer, got, sizeof got, MSG_DONTWAIT), 0);
        }
        EXPECT_FALSE(IO_findsocket("host:80", index));
        HXsockettimeoutinterval = 10.0;
    }
}

// The echo server of the tutorials answers each read's message by writing back and reading
// again. Once the peer has finished and its last bytes are handed over, the read then
// pending gets no message and only socketClosed comes; a read made after that finds
// nothing more to come: it queues no message (its result is "socket closed"). Either way
// the waits sleep, and the socket closes and is freed at once, not after a time-out
// interval.
TYPED_TEST(SocketWait, AnEchoAfterThePeerHasFinishedEnds)
{
    struct Case {
        const char *name;
        bool endfirst;   // the end is seen before the handler reads again
        std::vector<std::string> results;
    };
    const Case cases[] = {
        {"the end comes while a read is pending", false, {""}},
        {"the end comes before the handler reads again", true, {"socket closed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HXSocket *s = this->connect();
        std::string data, result;
        HXS_read_socket(s, 0, nullptr, this->object, strclone("gotEcho"), data, result);
        this->send("hi");
        if (c.endfirst) {
            ASSERT_EQ(shutdown(this->peer, SHUT_WR), 0);
            for (int i = 0; i < 100 && !s->peerclosed; i++)
                this->serve();
        }
        std::vector<std::string> heard, results;
        for (int round = 0; round < 20; round++) {
            this->serve();
            std::vector<std::string> queued;
            queued.swap(this->screen->queued);
            for (const std::string &q : queued) {
                heard.push_back(q);
                if (q.compare(0, 8, "gotEcho,") != 0)
                    continue;
                std::string echo = q.substr(strlen("gotEcho,host:80,"));
                HXS_write_socket(echo.data(), (uint4)echo.size(), s, this->object, nullptr,
                                 result);
                HXS_read_socket(s, 0, nullptr, this->object, strclone("gotEcho"), data, result);
                results.push_back(result);
                // The peer finishes once its bytes came back.
                if (!c.endfirst) {
                    ASSERT_EQ(shutdown(this->peer, SHUT_WR), 0);
                }
            }
            size_t index;
            if (!IO_findsocket("host:80", index))
                break;
        }
        EXPECT_EQ(heard, (std::vector<std::string>{"gotEcho,host:80,hi", "socketClosed,host:80,"}));
        EXPECT_EQ(results, c.results);
        size_t index;
        EXPECT_FALSE(IO_findsocket("host:80", index));
        EXPECT_EQ(HXnsockets, 0u);
        // The echo came back, and the end after it.
        char got[8];
        EXPECT_EQ(recv(this->peer, got, sizeof got, MSG_DONTWAIT), 2);
        EXPECT_EQ(recv(this->peer, got, sizeof got, MSG_DONTWAIT), 0);
        EXPECT_LT(this->busy(0.3), 0.15);
        EXPECT_TRUE(this->screen->queued.empty());
    }
}

// Several peers that send without a line end hold no more together than the sockets may
// hold: once that is reached, the socket holding the most gives way with "socketError" and
// the reason, and the others go on. A read that is about to take its bytes is waited for.
TYPED_TEST(SocketWait, PeersSendingWithoutALineEndHoldABoundedTotal)
{
    const uint64_t most = 40000;
    Heldbound bounded(most);
    // The list SetUp made holds the four.
    int peers[4];
    std::vector<HXSocket *> sockets;
    for (int i = 0; i < 4; i++) {
        HXSocket *s = this->add("peer" + std::to_string(i), peers[i]);
        sockets.push_back(s);
        std::string data, result;
        HXS_read_socket(s, 0, strclone("\n"), this->object, strclone("gotLine"), data, result);
        // Each sends less than the bound alone, more than a quarter of it.
        std::string sent(15000, (char)('a' + i));
        ASSERT_EQ(write(peers[i], sent.data(), sent.size()), (ssize_t)sent.size());
    }
    EXPECT_LE(this->mostheld(20), most);
    // The two that filled first give way to the two after them, which hold what was sent.
    EXPECT_EQ(this->screen->queued,
              (std::vector<std::string>{"socketError,peer0,value too long",
                                        "socketError,peer1,value too long"}));
    size_t full = 0;
    for (HXSocket *s : sockets)
        full += s->buffered == 15000 && s->endpoint >= 0;
    EXPECT_EQ(full, 2u);
    // Their lines end: each is read whole.
    this->screen->queued.clear();
    for (int i = 0; i < 4; i++) {
        (void)!::send(peers[i], "\n", 1, MSG_NOSIGNAL);   // two ends are closed
        close(peers[i]);
    }
    for (int round = 0; round < 4; round++)
        this->pass();
    size_t lines = 0;
    for (const std::string &q : this->screen->queued)
        lines += q.compare(0, 8, "gotLine,") == 0 && q.size() == 8 + 6 + 15001;
    EXPECT_EQ(lines, 2u);
}

// What a socket has received whole is never taken for what others send: of the sockets
// over the bound, one whose read cannot complete gives way, never one that holds a whole
// line its script has not read yet, nor bytes no read has asked for.
TYPED_TEST(SocketWait, ReceivedDataIsNotTakenForOthersExcess)
{
    const uint64_t most = 40000;
    Heldbound bounded(most);
    struct Case {
        const char *name;
        std::string sent;    // to the socket that keeps it, which no read waits on
        uint4 size;          // then read as a count, or up to a line end
    };
    const Case cases[] = {
        {"a whole line", std::string(15001, 'k') + "\n", 0},
        {"bytes without a line end", std::string(15002, 'k'), 15002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        while (HXnsockets > 0)
            delete HXsockets[--HXnsockets];
        this->screen->queued.clear();
        int peers[4];
        HXSocket *sockets[4];
        for (int i = 0; i < 4; i++)
            sockets[i] = this->add(i == 0 ? "keeps" : "peer" + std::to_string(i), peers[i]);
        ASSERT_EQ(write(peers[0], c.sent.data(), c.sent.size()), (ssize_t)c.sent.size());
        for (int round = 0; round < 4; round++)
            this->pass();
        ASSERT_EQ(sockets[0]->buffered, c.sent.size());
        // The others wait for lines that do not end, more together than the bound leaves.
        for (int i = 1; i < 4; i++) {
            std::string data, result;
            HXS_read_socket(sockets[i], 0, strclone("\n"), this->object, strclone("gotLine"),
                            data, result);
            std::string sent(15000, (char)('a' + i));
            ASSERT_EQ(write(peers[i], sent.data(), sent.size()), (ssize_t)sent.size());
        }
        EXPECT_LE(this->mostheld(20), most);
        ASSERT_FALSE(this->screen->queued.empty());
        for (const std::string &q : this->screen->queued)
            EXPECT_EQ(q.compare(0, 16, "socketError,peer"), 0) << q;
        EXPECT_GE(sockets[0]->endpoint, 0);
        EXPECT_EQ(sockets[0]->error, nullptr);
        this->screen->queued.clear();
        std::string data, result;
        HXS_read_socket(sockets[0], c.size, c.size == 0 ? strclone("\n") : nullptr,
                        this->object, strclone("got"), data, result);
        this->pass();
        EXPECT_EQ(this->screen->queued, (std::vector<std::string>{"got,keeps," + c.sent}));
        for (int i = 0; i < 4; i++)
            close(peers[i]);
    }
}

// The bound counts what buffers keep for their next bytes too: before a socket gives way,
// the empty buffers of the others go, and a line that fits once they have is read whole.
TYPED_TEST(SocketWait, EmptyBuffersMakeRoomBeforeASocketGivesWay)
{
    const uint64_t most = 40000;
    Heldbound bounded(most);
    int peers[2];
    HXSocket *sockets[2];
    for (int i = 0; i < 2; i++)
        sockets[i] = this->add(i == 0 ? "idle" : "busy", peers[i]);
    std::string data, result;
    // The first grows its buffer for what it is sent, then keeps it empty.
    HXS_read_socket(sockets[0], 20000, nullptr, this->object, strclone("got"), data, result);
    std::string first(20000, 'i');
    ASSERT_EQ(write(peers[0], first.data(), first.size()), (ssize_t)first.size());
    for (int round = 0; round < 4; round++)
        this->pass();
    ASSERT_EQ(sockets[0]->buffered, 0u);
    ASSERT_GT(sockets[0]->buffersize, most - 30000);
    HXS_read_socket(sockets[1], 0, strclone("\n"), this->object, strclone("gotLine"), data,
                    result);
    std::string line(30000, 'b');
    ASSERT_EQ(write(peers[1], line.data(), line.size()), (ssize_t)line.size());
    for (int round = 0; round < 6; round++)
        this->pass();
    // (Not to a socket that gave way.)
    (void)!::send(peers[1], "\n", 1, MSG_NOSIGNAL);
    for (int round = 0; round < 2; round++)
        this->pass();
    EXPECT_EQ(this->screen->queued,
              (std::vector<std::string>{"got,idle," + first, "gotLine,busy," + line + "\n"}));
    close(peers[0]);
    close(peers[1]);
}

// A long line that arrives in many pieces is searched for its end once: searched again
// from its start on every arrival, each pass going over all that came before, 24 MB took
// 20 seconds here.
TYPED_TEST(SocketWait, ALongLineIsSearchedOnce)
{
    HXSocket *s = this->connect();
    std::string line(24u << 20, 'x');
    line += '\n';
    int peer = this->peer;
    std::thread writer([peer, &line] {
        for (size_t at = 0; at < line.size();) {
            ssize_t n = write(peer, line.data() + at, std::min<size_t>(line.size() - at, 65536));
            if (n <= 0)
                break;
            at += (size_t)n;
        }
    });
    std::string data, result;
    HXS_read_socket(s, 0, strclone("\n"), this->object, strclone("gotLine"), data, result);
    auto t0 = std::chrono::steady_clock::now();
    while (this->screen->queued.empty()
           && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
        this->serve();
    auto took = std::chrono::steady_clock::now() - t0;
    writer.join();
    ASSERT_EQ(this->screen->queued.size(), 1u);
    EXPECT_TRUE(this->screen->queued[0] == "gotLine,host:80," + line);
    EXPECT_LT(took, std::chrono::seconds(5));
}

// Bytes that arrive faster than the reads by message take them come whole and in order,
// in large pieces as well as small ones, and the socket keeps reading after each.
TYPED_TEST(SocketWait, LargeArrivalsComeWholeAndInOrder)
{
    HXSocket *s = this->connect();
    std::string sent;
    for (uint4 i = 0; i < 3000000; i++)
        sent += (char)(i * 7 % 251);
    int peer = this->peer;
    std::thread writer([peer, &sent] {
        for (size_t at = 0; at < sent.size();) {
            ssize_t n = write(peer, sent.data() + at, std::min<size_t>(sent.size() - at, 100000));
            if (n <= 0)
                break;
            at += (size_t)n;
        }
    });
    std::string got;
    for (int round = 0; round < 2000 && got.size() < sent.size(); round++) {
        std::string data, result;
        if (s->reads == nullptr)
            HXS_read_socket(s, 0, nullptr, this->object, strclone("got"), data, result);
        this->serve();
        for (const std::string &q : this->screen->queued)
            got += q.substr(strlen("got,host:80,"));
        this->screen->queued.clear();
    }
    writer.join();
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

// Ports by number or by the name of a service, the first row of a name counting.
TEST(SocketPorts, NumbersAndServiceNames)
{
    struct Case {
        const char *text;
        bool found;
        uint2 port;
    };
    const Case cases[] = {
        {"smtp", true, 25},     {"http", true, 80},     {"echo", true, 7},
        {"www", true, 80},      {"swat", true, 901},    {"linuxconf", true, 98},
        {"fido", true, 60179},  {"8080", true, 8080},   {"0", true, 0},
        {"65535", true, 65535}, {"65536", false, 0},    {"12ab", false, 0},
        {"SMTP", false, 0},     {"nosuchservice", false, 0}, {"", false, 0},
    };
    for (const Case &c : cases) {
        uint2 port = 0;
        EXPECT_EQ(HXS_portof(c.text, port), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

} // namespace
