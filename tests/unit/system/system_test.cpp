// The system layer's streams and paths over POSIX.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "system/HXSystem.h"

namespace {

// A borrowed memory image over a copy of some text.
struct Image {
    std::vector<char> bytes;
    IO_header stream;
    explicit Image(const std::string &s)
        : bytes(s.begin(), s.end()),
          stream(nullptr, 0, 0, nullptr, bytes.data(), (uint4)bytes.size(), IOF_BORROWED) {}
    uint4 at() const { return (uint4)(stream.position - stream.buffer); }
};

std::string takestring(char *s)
{
    std::string r = s != nullptr ? s : "<none>";
    delete[] s;
    return r;
}

// Tests that make files work in a fresh folder, which is also the current folder.
class SystemTest : public ::testing::Test {
protected:
    std::string folder;
    std::string oldcwd;

    void SetUp() override
    {
        HXinterrupt = 0;
        char tmpl[] = "/tmp/hxsystestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        char *real = realpath(tmpl, nullptr);
        folder = real;
        free(real);
        oldcwd = takestring(HXS_getcurdir());
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(oldcwd.c_str()), 0);
        std::string cmd = "rm -rf " + folder;
        EXPECT_EQ(system(cmd.c_str()), 0);
        HXinterrupt = 0;
    }

    std::string path(const char *name) { return folder + "/" + name; }

    void makefile(const char *name, const std::string &text)
    {
        FILE *f = fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    std::string readfile(const char *name)
    {
        FILE *f = fopen(path(name).c_str(), "rb");
        if (f == nullptr)
            return "<missing>";
        std::string s;
        int c;
        while ((c = fgetc(f)) != EOF)
            s += (char)c;
        fclose(f);
        return s;
    }
};

TEST(SystemImage, ReadTakesWholeItemsOnly)
{
    struct Case {
        uint4 left;
        uint4 size;
        uint4 wanted;
        uint4 got;
        IO_stat stat;
    };
    const Case cases[] = {
        {6, 4, 2, 1, IO_EOF},
        {4, 4, 1, 1, IO_NORMAL},
        {8, 4, 2, 2, IO_NORMAL},
        {3, 4, 1, 0, IO_EOF},
        {0, 1, 1, 0, IO_EOF},
        {5, 1, 0, 0, IO_NORMAL},
    };
    for (const Case &c : cases) {
        Image image(std::string(c.left, 'a'));
        char buffer[16];
        uint4 n = c.wanted;
        EXPECT_EQ(HXS_read(buffer, c.size, n, &image.stream), c.stat) << c.left << "/" << c.size;
        EXPECT_EQ(n, c.got) << c.left << "/" << c.size;
        EXPECT_EQ(image.at(), c.got * c.size) << c.left << "/" << c.size;
        EXPECT_EQ(image.stream.flags & IOF_EOF, 0);
    }
}

TEST(SystemImage, RefusesWhatItCannotDo)
{
    Image image(std::string("abc"));
    char buffer[4];
    uint4 n = 1;
    EXPECT_EQ(HXS_read(buffer, 1, n, nullptr), IO_ERROR);
    EXPECT_EQ(HXS_write("x", 1, 1, &image.stream), IO_ERROR);
    EXPECT_EQ(HXS_write("x", 1, 1, nullptr), IO_ERROR);
    EXPECT_EQ(HXS_trunc(&image.stream), IO_ERROR);
    HXinterrupt = 1;
    n = 1;
    EXPECT_EQ(HXS_read(buffer, 1, n, &image.stream), IO_ERROR);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(image.at(), 0u);
    HXinterrupt = 0;
}

TEST(SystemImage, SeeksAreClampedToTheImage)
{
    struct Case {
        const char *what;
        IO_stat (*seek)(IO_header *, int64_t);
        uint4 from;
        int4 offset;
        uint4 at;
    };
    const Case cases[] = {
        {"set", HXS_seek_set, 7, 3, 3},
        {"set before start", HXS_seek_set, 7, -5, 0},
        {"set past end", HXS_seek_set, 0, 50, 10},
        {"cur back", HXS_seek_cur, 7, -1, 6},
        {"cur before start", HXS_seek_cur, 2, -3, 0},
        {"cur past end", HXS_seek_cur, 9, 2, 10},
        {"end", HXS_seek_end, 0, -4, 6},
        {"end past end", HXS_seek_end, 0, 1, 10},
        {"end before start", HXS_seek_end, 0, -11, 0},
    };
    for (const Case &c : cases) {
        Image image(std::string("0123456789"));
        image.stream.position = image.stream.buffer + c.from;
        EXPECT_EQ(c.seek(&image.stream, c.offset), IO_NORMAL) << c.what;
        EXPECT_EQ(image.at(), c.at) << c.what;
        EXPECT_EQ(HXS_tell(&image.stream), (int64_t)c.at) << c.what;
        EXPECT_EQ(HXS_eof(&image.stream), c.at == 10) << c.what;
    }
    EXPECT_EQ(HXS_seek_set(nullptr, 0), IO_ERROR);
    Image image(std::string("0123456789"));
    EXPECT_EQ(HXS_fsize(&image.stream), 10);
}

TEST(SystemImage, CloseFreesOnlyOwnedImages)
{
    // The sanitizer reports a leak or a double free if either goes wrong.
    char *owned = new char[8];
    IO_header *s = new IO_header(nullptr, 0, 0, nullptr, owned, 8, 0);
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
    EXPECT_EQ(s, nullptr);

    std::vector<char> kept(8, 'k');
    s = new IO_header(nullptr, 0, 0, nullptr, kept.data(), 8, IOF_BORROWED);
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(kept[7], 'k');

    IO_header *none = nullptr;
    EXPECT_EQ(HXS_close(none), IO_NORMAL);
}

TEST_F(SystemTest, OpenMakesMissingFilesExceptForReading)
{
    struct Case {
        const char *mode;
        bool opens;
    };
    const Case cases[] = {{"rb", false}, {"wb", true}, {"ab", true}, {"r+b", true}};
    for (const Case &c : cases) {
        std::string p = path((std::string("new-") + c.mode[0] + c.mode[1]).c_str());
        IO_header *s = HXS_open(p.c_str(), c.mode, false, false, 0);
        EXPECT_EQ(s != nullptr, c.opens) << c.mode;
        EXPECT_EQ(access(p.c_str(), F_OK) == 0, c.opens) << c.mode;
        EXPECT_EQ(HXS_close(s), IO_NORMAL);
    }
    EXPECT_EQ(HXS_open(path("no/such/folder").c_str(), "wb", false, false, 0), nullptr);
    EXPECT_EQ(HXS_open(nullptr, "rb", false, false, 0), nullptr);
}

TEST_F(SystemTest, OpenKeepsAnExistingFileAndStartsAtTheOffset)
{
    makefile("data", "0123456789");
    IO_header *s = HXS_open("data", "r+b", false, false, 4);   // relative to the current folder
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(HXS_tell(s), 4);
    EXPECT_EQ(HXS_fsize(s), 10);
    char b[3];
    uint4 n = 3;
    EXPECT_EQ(HXS_read(b, 1, n, s), IO_NORMAL);
    EXPECT_EQ(std::string(b, 3), "456");
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
    EXPECT_EQ(readfile("data"), "0123456789");
}

TEST_F(SystemTest, FileReadsWritesSeeksAndTruncates)
{
    IO_header *s = HXS_open(path("f").c_str(), "wb+", false, false, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(HXS_write("abcdefgh", 2, 4, s), IO_NORMAL);
    EXPECT_EQ(HXS_tell(s), 8);
    EXPECT_EQ(HXS_seek_set(s, 2), IO_NORMAL);
    EXPECT_EQ(HXS_trunc(s), IO_NORMAL);
    EXPECT_EQ(HXS_fsize(s), 2);
    EXPECT_EQ(HXS_seek_end(s, -1), IO_NORMAL);
    EXPECT_EQ(HXS_seek_cur(s, -1), IO_NORMAL);
    EXPECT_EQ(HXS_seek_cur(s, -1), IO_ERROR);   // before the start

    char b[8];
    uint4 n = 2;
    EXPECT_EQ(HXS_read(b, 2, n, s), IO_EOF);    // 2 bytes there: one item of 2
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(std::string(b, 2), "ab");
    EXPECT_TRUE(s->flags & IOF_EOF);
    EXPECT_TRUE(HXS_eof(s));
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
    EXPECT_EQ(readfile("f"), "ab");
}

// Past 2 GB: a position is never cut to 32 bits on its way to the file.
TEST_F(SystemTest, PositionsPastTwoGigabytes)
{
    IO_header *s = HXS_open(path("sparse").c_str(), "w+b", false, false, 0);
    ASSERT_NE(s, nullptr);
    const int64_t far = 3000000000LL;
    ASSERT_EQ(HXS_seek_set(s, far), IO_NORMAL);
    EXPECT_EQ(HXS_write("XYZ", 1, 3, s), IO_NORMAL);
    EXPECT_EQ(HXS_tell(s), far + 3);
    ASSERT_EQ(HXS_flush(s), IO_NORMAL);
    EXPECT_EQ(HXS_fsize(s), far + 3);
    EXPECT_EQ(HXS_seek_end(s, -far - 2), IO_NORMAL);
    EXPECT_EQ(HXS_tell(s), 1);
    EXPECT_EQ(HXS_seek_by(s, far), IO_NORMAL);
    char b[2];
    uint4 n = 2;
    EXPECT_EQ(HXS_read(b, 1, n, s), IO_NORMAL);
    EXPECT_EQ(std::string(b, 2), "YZ");
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
    int fd = open(path("sparse").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char c[3] = {0, 0, 0};
    EXPECT_EQ(pread(fd, c, 3, (off_t)far), 3);
    EXPECT_EQ(std::string(c, 3), "XYZ");
    close(fd);
}

// A pipe opens at once whatever its other end does, and what can wait is read without
// ever blocking; other devices stay plain files. A helper ends an open that blocks
// anyway, which the test then reports.
TEST_F(SystemTest, PipesAndDevicesOpenWithoutWaiting)
{
    std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char *mode;
        bool opens;         // a pipe nobody writes to opens for reading, not for writing
        int rescue;         // what the helper opens should the open wait
    };
    const Case cases[] = {{"rb", true, O_WRONLY}, {"wb", false, O_RDONLY},
                          {"ab", false, O_RDONLY}, {"r+b", true, O_RDONLY}};
    for (const Case &c : cases) {
        std::atomic<bool> done(false), rescued(false);
        std::thread helper([&] {
            for (int i = 0; i < 300 && !done; i++)
                usleep(10000);
            if (!done) {
                rescued = true;
                int fd = open(fifo.c_str(), c.rescue | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
            }
        });
        IO_header *s = HXS_open(fifo.c_str(), c.mode, false, false, 0);
        done = true;
        helper.join();
        EXPECT_FALSE(rescued) << c.mode;
        EXPECT_EQ(s != nullptr, c.opens) << c.mode;
        if (s != nullptr) {
            EXPECT_EQ(s->file, nullptr) << c.mode;
            EXPECT_GE(s->fd, 0) << c.mode;
        }
        (void)HXS_close(s);
    }

    // With a writer: nothing yet is not the end; its close is.
    IO_header *s = HXS_open(fifo.c_str(), "rb", false, false, 0);
    ASSERT_NE(s, nullptr);
    int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    char b[4];
    uint4 n = 4;
    EXPECT_EQ(HXS_read(b, 1, n, s), IO_ERROR);
    EXPECT_TRUE(s->flags & IOF_PENDING);
    EXPECT_EQ(HXS_waitfd(s), s->fd);
    ASSERT_EQ(write(w, "hi", 2), 2);
    close(w);
    n = 4;
    EXPECT_EQ(HXS_read(b, 1, n, s), IO_EOF);
    EXPECT_EQ(std::string(b, n), "hi");
    EXPECT_EQ(HXS_close(s), IO_NORMAL);

    for (const char *device : {"/dev/zero", "/dev/null"}) {
        IO_header *d = HXS_open(device, "r+b", false, false, 0);
        ASSERT_NE(d, nullptr) << device;
        EXPECT_NE(d->file, nullptr) << device;
        EXPECT_EQ(HXS_close(d), IO_NORMAL);
    }
}

TEST_F(SystemTest, ResolvePath)
{
    struct passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::string home = pw->pw_dir;
    const std::string byname = std::string("~") + pw->pw_name + "/x";
    ASSERT_EQ(symlink("target", "l2"), 0);
    ASSERT_EQ(symlink("l2", "l1"), 0);
    ASSERT_EQ(symlink("/abs/where", "abs"), 0);
    ASSERT_EQ(symlink("loop2", "loop1"), 0);
    ASSERT_EQ(symlink("loop1", "loop2"), 0);
    ASSERT_EQ(mkdir("sub", 0777), 0);
    ASSERT_EQ(symlink("../target", "sub/up"), 0);

    struct Case {
        const char *path;
        std::string resolved;
    };
    const Case cases[] = {
        {"~", home},
        {"~/", home},
        {"~/a/b", home + "/a/b"},
        {byname.c_str(), home + "/x"},
        {"~nosuchuserhere/x", "<none>"},
        {"plain", folder + "/plain"},
        {"/etc/hosts", "/etc/hosts"},
        {"l1", folder + "/target"},              // a chain of relative links
        {"abs", "/abs/where"},                   // an absolute target as it stands
        {"sub/up", folder + "/sub/../target"},
        {"loop1", "<none>"},                     // round in a circle
    };
    for (const Case &c : cases)
        EXPECT_EQ(takestring(HXS_resolvepath(c.path)), c.resolved) << c.path;
    EXPECT_EQ(takestring(HXS_resolvepath(nullptr)), folder);
    EXPECT_EQ(takestring(HXS_getcurdir()), folder);
}

// A target longer than any fixed buffer resolves whole; a chain of links is followed up
// to the kernel's own limit of 40 and no further.
TEST_F(SystemTest, ResolveLongTargetsAndLongChains)
{
    std::string longname(1500, 'n');
    ASSERT_EQ(symlink(longname.c_str(), "long"), 0);
    EXPECT_EQ(takestring(HXS_resolvepath("long")), folder + "/" + longname);
    for (int i = 1; i <= 41; i++) {
        std::string from = "c" + std::to_string(i), to = "c" + std::to_string(i - 1);
        ASSERT_EQ(symlink(to.c_str(), from.c_str()), 0);
    }
    EXPECT_EQ(takestring(HXS_resolvepath("c40")), folder + "/c0");
    EXPECT_EQ(takestring(HXS_resolvepath("c41")), "<none>");
}

// Temporary files are made at once, for this user alone, each with a name of its own;
// without making them (secure mode) the name is one that nothing has.
TEST_F(SystemTest, TemporaryNames)
{
    ASSERT_EQ(setenv("TMPDIR", folder.c_str(), 1), 0);
    std::string first = HXS_tmpnam(true);
    std::string second = HXS_tmpnam(true);
    std::string third = HXS_tmpnam(false);
    unsetenv("TMPDIR");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(folder + "/tmp", 0), 0u) << first;
    struct stat st;
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(stat(second.c_str(), &st), 0);
    EXPECT_EQ(third.rfind(folder + "/tmp", 0), 0u) << third;
    EXPECT_NE(stat(third.c_str(), &st), 0);
}

// The names of system folders and their four-letter types stand for the XDG folders and
// the temporary folder; a folder that is not there, or a name with none here, is none.
TEST_F(SystemTest, SpecialFolders)
{
    ASSERT_EQ(mkdir("config", 0700), 0);
    ASSERT_EQ(mkdir("data", 0700), 0);
    ASSERT_EQ(mkdir("data/fonts", 0700), 0);
    ASSERT_EQ(mkdir("MyDesk", 0700), 0);
    makefile("config/user-dirs.dirs", "# made by a test\nXDG_DESKTOP_DIR=\"$HOME/MyDesk\"\n");
    const char *oldhome = getenv("HOME");
    std::string home = oldhome != nullptr ? oldhome : "";
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", path("data").c_str(), 1);
    setenv("TMPDIR", folder.c_str(), 1);
    struct Case {
        const char *name;
        std::string folder;
    };
    const Case cases[] = {
        {"Preferences", path("config")}, {"preferences", path("config")},
        {"pref", path("config")},        {"PREF", "<none>"},   // a type is case-sensitive
        {"Fonts", path("data/fonts")},   {"desktop", path("MyDesk")},
        {"desk", path("MyDesk")},        {"Temporary", folder},
        {"temp", folder},                {"Apple", "<none>"},
        {"System", "<none>"},            {"macs", "<none>"},
        {"nothing", "<none>"},           {"", "<none>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(takestring(HXS_getspecialfolder(c.name, (uint4)strlen(c.name))), c.folder)
            << c.name;
    ASSERT_EQ(rmdir("data/fonts"), 0);
    EXPECT_EQ(takestring(HXS_getspecialfolder("fonts", 5)), "<none>");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("TMPDIR");
    setenv("HOME", home.c_str(), 1);
}

TEST(SystemTime, IsTheWallClockAndRecordsIt)
{
    real8 t = HXS_time();
    EXPECT_EQ(HXcurtime, t);
    EXPECT_NEAR(t, (real8)time(nullptr), 2.0);
    EXPECT_LE(t, HXS_time());
}

TEST(SystemInit, MakesStandardStreamsAndInfinity)
{
    HXS_init();
    ASSERT_NE(IO_stdin, nullptr);
    ASSERT_NE(IO_stdout, nullptr);
    ASSERT_NE(IO_stderr, nullptr);
    EXPECT_EQ(IO_stdin->file, stdin);
    EXPECT_EQ(IO_stdout->file, stdout);
    EXPECT_EQ(IO_stderr->file, stderr);
    EXPECT_TRUE(std::isinf(HXinfinity));
    EXPECT_GT(HXinfinity, 0);
    IO_header *out = IO_stdout;
    HXS_init();   // a second start makes no new streams
    EXPECT_EQ(IO_stdout, out);
}

} // namespace

namespace {

// The interrupt and the termination signal end a system call that waits (a read of a pipe
// nobody writes to): the call fails with EINTR and the signal's flag is up. A helper sends
// the signal until the read has ended, then writes a byte, which only a read that the
// signal did not end can return.
TEST(SystemSignals, InterruptAndTerminationEndAWaitingCall)
{
    HXS_initsignals();
    Boolean oldnoui = HXnoui;
    HXnoui = false;
    struct Case {
        int sig;
        volatile sig_atomic_t *flag;
    };
    const Case cases[] = {{SIGTERM, &HXtermsignal}, {SIGINT, &HXabortsignal}};
    for (const Case &c : cases) {
        *c.flag = 0;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::atomic<bool> done(false);
        std::thread helper([&] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            for (int i = 0; i < 40 && !done; i++) {
                kill(getpid(), c.sig);
                usleep(50000);
            }
            if (!done)
                (void)!write(fds[1], "x", 1);
        });
        char b;
        ssize_t got = read(fds[0], &b, 1);
        int error = errno;
        done = true;
        helper.join();
        EXPECT_EQ(got, -1) << c.sig;
        EXPECT_EQ(error, EINTR) << c.sig;
        EXPECT_EQ(*c.flag, 1) << c.sig;
        *c.flag = 0;
        close(fds[0]);
        close(fds[1]);
    }
    HXinterrupt = 0;
    // The first termination signal marks the engine as ending; the other tests run on.
    HXterminating = 0;
    HXnoui = oldnoui;
}

} // namespace
