// Descriptor streams and child processes: reads that find nothing yet against reads at the
// end, whole items only, a write to a child that answers while it reads, exit codes, and
// the shell's input and output going on together, and the children that every end kills.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/HXIO.h"
#include "system/HXProcess.h"
#include "system/HXSystem.h"

namespace {

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HXinterrupt = 0;
        HXidlehook = nullptr;
        HXshellcmd = nullptr;
    }
    void TearDown() override
    {
        HXS_killall();
        HXidlehook = nullptr;
    }
};

TEST_F(ProcessTest, PendingIsNotTheEnd)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    IO_header *in = HXS_fdopen(fds[0]);
    ASSERT_EQ(write(fds[1], "abcde", 5), 5);
    char b[8];
    uint4 n = 2;
    EXPECT_EQ(HXS_read(b, 1, n, in), IO_NORMAL);
    EXPECT_EQ(std::string(b, 2), "ab");
    n = 2;
    EXPECT_EQ(HXS_read(b, 2, n, in), IO_ERROR);   // "cde": one whole item, then nothing yet
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(std::string(b, 2), "cd");
    EXPECT_TRUE(in->flags & IOF_PENDING);
    EXPECT_FALSE(HXS_eof(in));
    HXS_putback(in, 'X');
    close(fds[1]);
    n = 8;
    EXPECT_EQ(HXS_read(b, 1, n, in), IO_EOF);     // the writer is gone: the end
    EXPECT_EQ(std::string(b, n), "Xe");
    EXPECT_FALSE(in->flags & IOF_PENDING);
    EXPECT_TRUE(HXS_eof(in));
    EXPECT_EQ(HXS_tell(in), -1);
    EXPECT_EQ(HXS_seek_set(in, 0), IO_ERROR);
    EXPECT_EQ(HXS_close(in), IO_NORMAL);
}

// cat answers as it reads: a write far past a pipe's room finishes, because what cat
// writes back is read ahead meanwhile, and all of it is there to read afterwards.
TEST_F(ProcessTest, AWriteDoesNotWaitForAReaderThatWaitsForIt)
{
    ASSERT_EQ(HXS_startprocess("cat", nullptr, 5, HXS_PIPE_FROM | HXS_PIPE_TO, true), nullptr);
    ASSERT_EQ(HXnprocesses, 1);
    Streamnode &p = HXprocesses[0];
    std::string big(1 << 20, 'q');
    ASSERT_EQ(HXS_write(big.data(), 1, (uint4)big.size(), p.ohandle), IO_NORMAL);
    (void)HXS_close(p.ohandle);
    std::string got;
    char b[4096];
    for (int tries = 0; tries < 100000 && got.size() < big.size(); tries++) {
        uint4 n = sizeof b;
        IO_stat stat = HXS_read(b, 1, n, p.ihandle);
        got.append(b, n);
        if (stat == IO_EOF)
            break;
        if (n == 0)
            HXS_poll(0.01, -1);
    }
    EXPECT_EQ(got.size(), big.size());
    EXPECT_EQ(got, big);
}

TEST_F(ProcessTest, StartFailuresAndExitCodes)
{
    EXPECT_STREQ(HXS_startprocess("no-such-program-at-all", nullptr, 1, 0, true), "no such program");
    EXPECT_STREQ(HXS_startprocess("", nullptr, 1, 0, true), "no such program");
    EXPECT_STREQ(HXS_startprocess("/etc", nullptr, 1, 0, false), "error 13");
    EXPECT_EQ(HXnprocesses, 0);

    struct {
        const char *command;
        const char *output;
        int4 code;
    } cases[] = {
        {"echo out; echo err >&2; exit 3", "out\nerr\n", 3},
        {"true", "", 0},
        {"kill -9 $$", "", 128 + SIGKILL},
        {"printf 'no line feed'", "no line feed", 0},
    };
    for (auto &c : cases) {
        std::string output;
        int4 code = -2;
        EXPECT_EQ(HXS_runcmd(c.command, (uint4)strlen(c.command), output, code), HXS_RUN_DONE)
            << c.command;
        EXPECT_EQ(output, c.output) << c.command;
        EXPECT_EQ(code, c.code) << c.command;
    }
    HXshellcmd = const_cast<char *>("/no/such/shell");
    std::string output;
    int4 code;
    EXPECT_EQ(HXS_runcmd("true", 4, output, code), HXS_RUN_CANTSTART);
    HXshellcmd = nullptr;
}

// A command far past a pipe's room: what did not fit before the shell started still
// reaches it, in order, and its last line runs.
TEST_F(ProcessTest, ALongCommandReachesTheShellWhole)
{
    std::string command = "x=" + std::string(150000, 'a') + "b\n";
    command += "echo ${#x} ${x##*a}; echo last";
    std::string output;
    int4 code = -2;
    EXPECT_EQ(HXS_runcmd(command.data(), (uint4)command.size(), output, code), HXS_RUN_DONE);
    EXPECT_EQ(output, "150001 b\nlast\n");
    EXPECT_EQ(code, 0);
}

// A child ends; the next look reaps it, and its entry goes once its output is read.
TEST_F(ProcessTest, EndedChildrenAreReaped)
{
    ASSERT_EQ(HXS_startprocess("sh -c \"printf x\"", nullptr, 3, HXS_PIPE_FROM, true), nullptr);
    for (int i = 0; i < 500 && HXprocesses[0].pid != 0; i++) {
        HXS_poll(0.01, -1);
        HXS_checkprocesses();
    }
    EXPECT_EQ(HXprocesses[0].pid, 0);
    EXPECT_EQ(HXprocesses[0].retcode, 0);
    IO_cleanprocesses();
    EXPECT_EQ(HXnprocesses, 1);   // its output is still to be read
    char b[4];
    uint4 n = 4;
    EXPECT_EQ(HXS_read(b, 1, n, HXprocesses[0].ihandle), IO_EOF);
    EXPECT_EQ(std::string(b, n), "x");
    IO_cleanprocesses();
    EXPECT_EQ(HXnprocesses, 0);
}

// A child that closes its output and runs on has not ended: its pipe's end is no end of
// the stream until the child's own, which a wait on the stream's wait descriptor sees.
TEST_F(ProcessTest, AClosedPipeEndsWithTheChild)
{
    ASSERT_EQ(HXS_startprocess("sh -c \"printf ab; exec >&-; sleep 1\"", nullptr, 3,
                               HXS_PIPE_FROM, true),
              nullptr);
    IO_header *in = HXprocesses[0].ihandle;
    std::string got;
    IO_stat stat = IO_ERROR;
    int ended = -1;   // reads that found the pipe closed while the child ran
    for (int i = 0; i < 500 && stat != IO_EOF; i++) {
        char b[8];
        uint4 n = 8;
        stat = HXS_read(b, 1, n, in);
        got.append(b, n);
        if (stat == IO_ERROR && (in->flags & IOF_ENDED)) {
            EXPECT_TRUE(in->flags & IOF_PENDING);
            EXPECT_FALSE(HXS_eof(in));
            if (ended++ < 0) {
                // The closed pipe is always ready: the wait watches the child instead.
                int fd = HXS_waitfd(in);
                EXPECT_NE(fd, in->fd);
                int4 old = HXreadfd;
                HXreadfd = fd;
                bool woke = false;
                for (int k = 0; k < 100 && fd >= 0 && !woke; k++)
                    woke = HXS_poll(0.1, -1);
                EXPECT_TRUE(woke || fd < 0);
                HXreadfd = old;
            }
        }
        if (stat != IO_EOF)
            HXS_poll(0.01, -1);
    }
    EXPECT_EQ(stat, IO_EOF);
    EXPECT_EQ(got, "ab");
    EXPECT_GE(ended, 0);
    EXPECT_EQ(HXprocesses[0].pid, 0);
    EXPECT_TRUE(HXS_eof(in));
}

// Children that ignore TERM, as the signal's disposition goes on through exec.
void startstubborn(int count)
{
    struct sigaction ignore, old;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &old), 0);
    for (int i = 0; i < count; i++)
        EXPECT_EQ(HXS_startprocess("sleep 30", nullptr, 3, HXS_PIPE_FROM, true), nullptr);
    sigaction(SIGTERM, &old, nullptr);
}

// A child that a kill asks to end stays among those every end kills until it is reaped,
// also when it does not end and the kill's wait is cut short: the kill at exit and the
// forced end's both reach it. One that close process closed goes on.
TEST_F(ProcessTest, AChildAskedToEndIsKilledByEveryEnd)
{
    startstubborn(2);
    ASSERT_EQ(HXnprocesses, 2);
    int4 asked = HXprocesses[0].pid;
    int4 closed = HXprocesses[1].pid;
    HXS_closeprocess(0, true);
    EXPECT_EQ(HXS_kill(asked, SIGTERM), 0);
    HXS_closeprocess(1);
    EXPECT_EQ(HXprocesses[0].ihandle, nullptr);
    EXPECT_TRUE(HXS_processruns(asked));
    HXS_killall();
    // Killed and reaped by the kill at exit.
    EXPECT_EQ(kill(asked, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(kill(closed, 0), 0);
    kill(closed, SIGKILL);
    int status;
    EXPECT_EQ(waitpid(closed, &status, 0), closed);

    startstubborn(1);
    ASSERT_EQ(HXnprocesses, 1);
    asked = HXprocesses[0].pid;
    HXS_closeprocess(0, true);
    EXPECT_EQ(HXS_kill(asked, SIGTERM), 0);
    HXS_killchildren();
    bool runs = true;
    for (int i = 0; i < 500 && runs; i++) {
        runs = HXS_processruns(asked);
        if (runs)
            HXS_poll(0.01, -1);
    }
    EXPECT_FALSE(runs);
    EXPECT_EQ(HXprocesses[0].retcode, 128 + SIGKILL);
}

} // namespace
