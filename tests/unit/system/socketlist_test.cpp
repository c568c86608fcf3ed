// The list of open sockets: finished sockets go, timed-out ones are told once and re-armed,
// and a socket is found by its name.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "system/HXSocket.h"
#include "system/HXSystem.h"

namespace {

class IOSocketTest : public ::testing::Test {
protected:
    // Records what is queued for later instead of queueing it.
    struct Recorder : HXUIDC {
        std::vector<std::string> queued;   // "message,parameter"
        std::vector<HXObject *> targets;
        void delayparams(HXObject *optr, char *name, uint2 n, char **params,
                         const uint4 *lengths) override
        {
            queued.push_back(std::string(name) + ","
                             + (n > 0 ? std::string(params[0], lengths[0]) : std::string()));
            targets.push_back(optr);
            delete[] name;
            for (uint2 i = 0; i < n; i++)
                delete[] params[i];
        }
    };

    Recorder *recorder = nullptr;
    HXUIDC *oldscreen = nullptr;
    int one = 1, two = 2;
    HXObject *first = reinterpret_cast<HXObject *>(&one);
    HXObject *second = reinterpret_cast<HXObject *>(&two);

    void SetUp() override
    {
        oldscreen = HXscreen;
        recorder = new Recorder;
        HXscreen = recorder;
        HXsockets = new HXSocket *[8];
        HXnsockets = 0;
    }
    void TearDown() override
    {
        while (HXnsockets > 0)
            delete HXsockets[--HXnsockets];
        delete[] HXsockets;
        HXsockets = nullptr;
        HXscreen = oldscreen;
        delete recorder;
    }

    static char *copy(const char *s)
    {
        char *c = new char[strlen(s) + 1];
        strcpy(c, s);
        return c;
    }

    // A socket whose endpoint is an open descriptor unless closed is set.
    HXSocket *add(const char *name, HXObject *object, bool closed)
    {
        int endpoint = closed ? -1 : dup(0);
        HXSocket *s = new HXSocket(copy(name), object, nullptr, 0, endpoint, 0, 0);
        HXsockets[HXnsockets++] = s;
        return s;
    }

    std::vector<std::string> names()
    {
        std::vector<std::string> n;
        for (size_t i = 0; i < HXnsockets; i++)
            n.push_back(HXsockets[i]->name);
        return n;
    }
};

TEST_F(IOSocketTest, CleanDropsFinishedSockets)
{
    add("done", first, true);
    add("open", first, false);
    add("waiting", first, true)->waiting = 1;
    add("unread", first, true)->buffered = 5;
    add("done too", second, true);
    EXPECT_EQ(IO_cleansockets(1000.0), 1060.0);
    EXPECT_EQ(names(), (std::vector<std::string>{"open", "waiting", "unread"}));
    EXPECT_TRUE(recorder->queued.empty());
}

TEST_F(IOSocketTest, TimedOutSocketIsToldAndRearmed)
{
    HXsockettimeoutinterval = 10.0;
    const real8 now = 1000.0;
    HXSocket *late = add("late:80", first, false);
    late->reads = new HXSocketread(0, nullptr, first, nullptr);
    late->reads->timeout = now - 1;
    late->writes = new HXSocketwrite("data", 4, first, copy("written"));
    late->writes->timeout = now + 30;
    HXSocket *soon = add("soon:80", second, false);
    soon->writes = new HXSocketwrite("more", 4, second, nullptr);
    soon->writes->timeout = now + 5;

    // Both of the late socket's time-outs move to now + 10; the earliest left is soon's.
    EXPECT_EQ(IO_cleansockets(now), now + 5);
    EXPECT_EQ(late->reads->timeout, now + 10);
    EXPECT_EQ(late->writes->timeout, now + 10);
    EXPECT_EQ(recorder->queued, (std::vector<std::string>{"socketTimeout,late:80"}));
    EXPECT_EQ(recorder->targets, (std::vector<HXObject *>{first}));

    // Told once: nothing more until the new time-out passes.
    EXPECT_EQ(IO_cleansockets(now + 1), now + 5);
    EXPECT_EQ(recorder->queued.size(), 1u);
    EXPECT_EQ(IO_cleansockets(now + 11), now + 21);
    EXPECT_EQ(recorder->queued.size(), 3u);
}

// A read or write that a script waits on is left to that script, which ends it with
// "timeout": the sweep neither tells of it nor moves its deadline.
TEST_F(IOSocketTest, WaitingReadsAndWritesKeepTheirDeadlines)
{
    HXsockettimeoutinterval = 10.0;
    const real8 now = 1000.0;
    HXSocket *reading = add("reading:80", first, false);
    reading->waiting = 1;
    reading->reads = new HXSocketread(0, nullptr, first, nullptr);
    reading->reads->timeout = now - 1;
    HXSocket *writing = add("writing:80", first, false);
    writing->waiting = 1;
    writing->writes = new HXSocketwrite("data", 4, first, nullptr);
    writing->writes->timeout = now - 2;
    (void)IO_cleansockets(now);
    EXPECT_EQ(reading->reads->timeout, now - 1);
    EXPECT_EQ(writing->writes->timeout, now - 2);
    EXPECT_TRUE(recorder->queued.empty());
}

TEST_F(IOSocketTest, FindAndFreeObject)
{
    add("host:1", first, false);
    add("host:2", second, false);
    add("host:1", second, false);
    size_t index = 99;
    EXPECT_TRUE(IO_findsocket("host:1", index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(IO_findsocket("HOST:1", index));

    IO_freeobject(second);
    EXPECT_EQ(names(), (std::vector<std::string>{"host:1"}));
    IO_freeobject(first);
    EXPECT_EQ(HXnsockets, 0u);
}

} // namespace
