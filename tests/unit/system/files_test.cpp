// Whole-file reading and writing, the memory stream, and colour changes from script text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <algorithm>
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtilText.h"
#include "foundation/HXFolderList.h"
#include "images/HXImagedata.h"
#include "system/HXS_resources.h"
#include "system/HXLimits.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"
#include "../testutil.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        char tmpl[] = "/tmp/hxfilesXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("HXresult"));
        HXscreen = new HXUIDC;
    }
    void TearDown() override
    {
        HXnofiles = false;
        delete HXscreen;
        HXscreen = nullptr;
        delete HXresult;
        HXresult = nullptr;
        delete HXeerror;
        HXeerror = nullptr;
        std::string command = "rm -rf " + folder;
        EXPECT_EQ(system(command.c_str()), 0);
    }
    std::string result()
    {
        HXExecPoint ep;
        HXresult->eval(ep, false);
        return text(ep.getsvalue());
    }
    std::string load(const std::string &path, bool binary)
    {
        HXExecPoint ep;
        ep.copysvalue(path.data(), (uint4)path.size());
        HXU_loadfile(ep, binary);
        return text(ep.getsvalue());
    }
};

TEST_F(FilesTest, SavedBytesLoadBackAndErrorsEmptyTheValue)
{
    std::string path = folder + "/f";
    std::string bytes("a\r\nb\0c\rd", 8);
    HXExecPoint data;
    data.copysvalue(bytes.data(), (uint4)bytes.size());
    HXU_savefile(HXString(path.c_str()), data, true);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(load(path, true), bytes);
    EXPECT_EQ(load(path, false), "a\nb c\nd");

    std::string empty = folder + "/empty";
    HXExecPoint none;
    HXU_savefile(HXString(empty.c_str()), none, false);
    EXPECT_EQ(load(empty, true), "");
    EXPECT_EQ(result(), "");

    EXPECT_EQ(load(folder + "/missing", false), "");
    EXPECT_EQ(result(), "can't open file");
    EXPECT_EQ(load(folder, false), "");
    EXPECT_EQ(result(), "can't open file");
}

TEST_F(FilesTest, SecureModeRefusesEveryWholeFileOperation)
{
    std::string path = folder + "/f";
    HXExecPoint data;
    data.copysvalue("x", 1);
    HXU_savefile(HXString(path.c_str()), data, false);
    HXnofiles = true;
    EXPECT_EQ(load(path, false), "");
    EXPECT_EQ(result(), "can't open file");
    HXU_savefile(HXString(path.c_str()), data, false);
    EXPECT_EQ(result(), "can't open file");
    EXPECT_STREQ(HXS_saveresfile(path.c_str(), (uint4)path.size()), "can't open file");
    HXnofiles = false;
    EXPECT_EQ(load(path, false), "x");
}

// A stack is saved into a new file beside its own, written through the descriptor that
// made it, then renamed over the old one; a folder that is not there gives none.
TEST_F(FilesTest, TemporaryFileBesideAStackFile)
{
    std::string path = folder + "/stack.hx";
    char *tmppath = nullptr;
    IO_header *stream = HXS_opentemp(path.c_str(), tmppath);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(tmppath, nullptr);
    EXPECT_EQ(std::string(tmppath).rfind(path + ".hxsave", 0), 0u) << tmppath;
    ASSERT_EQ(HXS_write("abc", 1, 3, stream), IO_NORMAL);
    ASSERT_EQ(HXS_close(stream), IO_NORMAL);
    EXPECT_TRUE(HXS_rename(tmppath, path.c_str()));
    EXPECT_EQ(load(path, true), "abc");
    EXPECT_FALSE(HXS_exists(tmppath));
    delete[] tmppath;

    char before[] = "before";
    tmppath = before;
    EXPECT_EQ(HXS_opentemp((folder + "/none/stack.hx").c_str(), tmppath), nullptr);
    EXPECT_EQ(tmppath, nullptr);
}

// The long listing gives a file's whole size, past 32 bits too (a sparse file here).
TEST_F(FilesTest, LongListingGivesLargeSizes)
{
    std::string path = folder + "/big";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), (off_t)5 << 30), 0);
    fclose(f);
    char *was = HXS_getcurdir();
    ASSERT_TRUE(HXS_setcurdir(folder.c_str()));
    char *list = nullptr;
    HXFL_getentries(&list, true, true);
    EXPECT_TRUE(HXS_setcurdir(was));
    delete[] was;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list).rfind("big,5368709120,0,", 0), 0u) << list;
    delete[] list;
}

// A current folder deeper than a thousand bytes is given whole, and relative paths resolve
// inside it.
TEST_F(FilesTest, LongCurrentFolder)
{
    std::string deep = folder;
    while (deep.size() < 1500) {
        deep += "/" + std::string(60, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
    }
    char *was = HXS_getcurdir();
    ASSERT_TRUE(HXS_setcurdir(deep.c_str()));
    char *now = HXS_getcurdir();
    char *resolved = HXS_resolvepath("f");
    EXPECT_TRUE(HXS_setcurdir(was));
    EXPECT_EQ(std::string(now), deep);
    EXPECT_EQ(std::string(resolved != nullptr ? resolved : ""), deep + "/f");
    delete[] was;
    delete[] now;
    delete[] resolved;
}

TEST(MemoryStream, ReadsTheStringItViewsAndLeavesItOnClose)
{
    std::string s = "hello";
    HXString view(s.data(), (uint4)s.size());
    IO_header *stream = HXS_fakeopen(view);
    char got[8] = {};
    uint4 n = 1;
    EXPECT_EQ(IO_read(got, 5, n, stream), IO_NORMAL);
    EXPECT_STREQ(got, "hello");
    n = 1;
    EXPECT_NE(IO_read(got, 1, n, stream), IO_NORMAL);
    EXPECT_EQ(HXS_close(stream), IO_NORMAL);
    EXPECT_EQ(s, "hello");
}

// A regular file becomes an image of its rest from where the stream stood, read at once;
// a pipe stays a stream and still reads.
TEST_F(FilesTest, ImagesOfRegularFilesOnly)
{
    std::string path = folder + "/f";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("0123456789", f);
    fclose(f);
    const struct {
        uint4 offset;
        const char *rest;
    } cases[] = { { 0, "0123456789" }, { 4, "456789" }, { 10, "" } };
    for (const auto &c : cases) {
        IO_header *stream = HXS_open(path.c_str(), "rb", true, false, c.offset);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(HXS_readimage(stream)) << c.offset;
        EXPECT_EQ(stream->file, nullptr);
        EXPECT_EQ(std::string(stream->buffer, stream->length), c.rest);
        // Relative seeks and a seek to the start move within the image.
        char got[3] = {};
        uint4 n = 2;
        EXPECT_EQ(IO_read(got, 1, n, stream), strlen(c.rest) >= 2 ? IO_NORMAL : IO_EOF);
        EXPECT_EQ(HXS_seek_cur(stream, -(int4)n), IO_NORMAL);
        EXPECT_EQ(HXS_tell(stream), 0);
        EXPECT_EQ(HXS_fsize(stream), (int64_t)strlen(c.rest));
        EXPECT_EQ(HXS_close(stream), IO_NORMAL);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    close(fds[1]);
    IO_header *piped = new IO_header(fdopen(fds[0], "rb"), 0, 0, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(HXS_readimage(piped));
    ASSERT_NE(piped->file, nullptr);
    char got[4] = {};
    uint4 n = 3;
    EXPECT_EQ(IO_read(got, 1, n, piped), IO_NORMAL);
    EXPECT_STREQ(got, "abc");
    EXPECT_EQ(HXS_close(piped), IO_NORMAL);
    EXPECT_FALSE(HXS_readimage(nullptr));
}

// An image is the engine's own copy of its file. Another program that cuts the file after
// the read (as cp over it does) leaves the image whole; one that cuts it after the open,
// or rewrites it shorter while the read begins (the test hook), leaves the bytes still
// there. Small files and ones of huge pages alike.
TEST_F(FilesTest, ImagesOfFilesCutByAnotherProgram)
{
    std::string path = folder + "/f", shorter = folder + "/short";
    auto put = [](const std::string &where, const std::string &bytes) {
        FILE *f = fopen(where.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        ASSERT_EQ(fclose(f), 0);
    };
    for (size_t size : {(size_t)3 * 4096 + 100, (size_t)5 << 20}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; i++)
            bytes[i] = (char)('a' + i % 23);
        put(path, bytes);
        EXPECT_EXIT(
            {
                IO_header *stream = HXS_open(path.c_str(), "rb", true, false, 0);
                if (stream == nullptr || !HXS_readimage(stream))
                    _exit(2);
                if (truncate(path.c_str(), 100) != 0)
                    _exit(3);
                std::string got(size, '\0');
                uint4 n = (uint4)size;
                if (IO_read(&got[0], 1, n, stream) != IO_NORMAL || n != size || got != bytes)
                    _exit(4);
                (void)HXS_close(stream);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << size;

        put(path, bytes);
        IO_header *stream = HXS_open(path.c_str(), "rb", true, false, 0);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(truncate(path.c_str(), 4097), 0);
        ASSERT_TRUE(HXS_readimage(stream));
        EXPECT_EQ(std::string(stream->buffer, stream->length), bytes.substr(0, 4097)) << size;
        EXPECT_EQ(HXS_close(stream), IO_NORMAL);

        put(path, bytes);
        put(shorter, bytes.substr(0, 5000));
        stream = HXS_open(path.c_str(), "rb", true, false, 0);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(setenv("HXTEST_REWRITE", shorter.c_str(), 1), 0);
        EXPECT_EXIT(
            {
                if (!HXS_readimage(stream)
                    || std::string(stream->buffer, stream->length) != bytes.substr(0, 5000))
                    _exit(2);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << size;
        unsetenv("HXTEST_REWRITE");
        EXPECT_EQ(HXS_close(stream), IO_NORMAL);
    }
}

// A window of another size than the engine's own, for as long as it lives.
struct Windowsize {
    explicit Windowsize(uint4 n) { HXS_setwindowsize(n); }
    ~Windowsize() { HXS_setwindowsize(0); }
    Windowsize(const Windowsize &) = delete;
    Windowsize &operator=(const Windowsize &) = delete;
};

// A window reads a file bigger than itself as the reader comes to its bytes: reads that
// cross its end, a read bigger than the window, seeks to anywhere, a step back over the
// window's start and ranges read on the side all give the file's bytes, from where the
// stream stood, and tell, eof, fsize and the bytes left as an image of the whole rest. So
// does a window of a few pages, as the fuzz target of stack files reads through.
TEST_F(FilesTest, WindowsReadFilesAsTheReaderComesToTheirBytes)
{
    std::string path = folder + "/f";
    const size_t size = (size_t)5 << 20 | 4321;
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++)
        bytes[i] = (char)(i * 7 + i / 4099);
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, size, f), size);
    ASSERT_EQ(fclose(f), 0);
    // op: 'r' read n bytes, 's' seek to n, 'c' seek by n, 'e' seek to the end less n,
    // 'b' give back the byte just read, 'g' a range of n bytes at the image offset of the
    // position less 2 MB (behind the window), 'l' slide the window on.
    const struct {
        char op;
        int64_t n;
    } steps[] = {
        {'r', 10},      {'r', 2097000}, {'r', 1000},    {'c', -3000},   {'r', 5000},
        {'r', 3500000}, {'b', 0},       {'r', 1},       {'s', 4096},    {'r', 77},
        {'r', 10000},   {'r', 10000},   {'c', -4000},   {'r', 5000},    {'e', 10},
        {'r', 20},      {'s', 2097152}, {'b', 0},       {'r', 2},       {'s', 1048576},
        {'l', 0},       {'r', 1500000}, {'g', 70000},   {'c', 1 << 30}, {'r', 1},
    };
    // The engine's own window (0) and one of a few pages, each over the file from its start
    // and from an offset off the page boundaries.
    const struct {
        uint4 window, offset;
    } cases[] = {{0, 0}, {0, 12345}, {16384, 0}, {16384, 12345}};
    for (const auto &c : cases) {
        const uint4 window = c.window, offset = c.offset;
        Windowsize small(window);
        IO_header *stream = HXS_open(path.c_str(), "rb", true, false, offset);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(HXS_readwindow(stream));
        EXPECT_EQ(stream->windowsize, window != 0 ? window : 2u << 20);
        const std::string rest = bytes.substr(offset);
        const int64_t whole = (int64_t)rest.size();
        int64_t at = 0;
        char *scratch = nullptr;
        uint4 scratchsize = 0;
        for (const auto &step : steps) {
            std::string where = std::string(1, step.op) + " " + std::to_string(step.n) + " at "
                                + std::to_string(at) + " from " + std::to_string(offset)
                                + " window " + std::to_string(window);
            switch (step.op) {
            case 'r': {
                std::string got((size_t)step.n, '\0');
                uint4 n = (uint4)step.n;
                IO_stat stat = IO_read(&got[0], 1, n, stream);
                int64_t expect = std::min<int64_t>(step.n, whole - at);
                EXPECT_EQ(stat, expect == step.n ? IO_NORMAL : IO_EOF) << where;
                ASSERT_EQ(n, (uint4)expect) << where;
                EXPECT_TRUE(got.compare(0, n, rest, (size_t)at, n) == 0) << where;
                at += n;
                break;
            }
            case 's':
                EXPECT_EQ(HXS_seek_set(stream, step.n), IO_NORMAL) << where;
                at = step.n;
                break;
            case 'c':
                EXPECT_EQ(HXS_seek_cur(stream, step.n), IO_NORMAL) << where;
                at = std::min(std::max<int64_t>(at + step.n, 0), whole);
                break;
            case 'e':
                EXPECT_EQ(HXS_seek_end(stream, -step.n), IO_NORMAL) << where;
                at = whole - step.n;
                break;
            case 'b':
                HXS_putback(stream, rest[(size_t)at - 1]);
                at--;
                break;
            case 'g': {
                int64_t from = at - (2 << 20);
                const char *got = HXS_imagerange(stream, from, (uint4)step.n, scratch, scratchsize);
                ASSERT_NE(got, nullptr) << where;
                EXPECT_EQ(std::string(got, (size_t)step.n),
                          rest.substr((size_t)from, (size_t)step.n))
                    << where;
                EXPECT_EQ(HXS_imagerange(stream, whole - 5, 6, scratch, scratchsize), nullptr);
                break;
            }
            case 'l':
                EXPECT_TRUE(HXS_imageslide(stream, 1 << 20)) << where;
                EXPECT_FALSE(HXS_imageslide(stream, 1 << 20)) << where;
                EXPECT_FALSE(HXS_imageslide(stream, 1000)) << where;
                break;
            }
            EXPECT_EQ(HXS_tell(stream), at) << where;
            EXPECT_EQ(HXS_eof(stream), at == whole) << where;
            EXPECT_EQ(HXS_fsize(stream), whole) << where;
            uint4 left;
            ASSERT_TRUE(HXS_imageleft(stream, left));
            EXPECT_EQ(left, (uint4)(whole - at)) << where;
            // What the inline reader finds is the file's byte there.
            if (at < whole) {
                const char *next = HXS_imagebytes(stream, 1);
                if (next != nullptr) {
                    EXPECT_EQ(*next, rest[(size_t)at]) << where;
                    EXPECT_EQ(HXS_seek_cur(stream, -1), IO_NORMAL);
                }
            }
        }
        free(scratch);
        EXPECT_EQ(HXS_close(stream), IO_NORMAL);
    }
    // A file that fits the window is read whole at the first read, and never again.
    f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, 100000, f), (size_t)100000);
    ASSERT_EQ(fclose(f), 0);
    IO_header *stream = HXS_open(path.c_str(), "rb", true, false, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(HXS_readwindow(stream));
    char one;
    uint4 n = 1;
    ASSERT_EQ(IO_read(&one, 1, n, stream), IO_NORMAL);
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    std::string got(99999, '\0');
    n = 99999;
    EXPECT_EQ(IO_read(&got[0], 1, n, stream), IO_NORMAL);
    EXPECT_EQ(got, bytes.substr(1, 99999));
    EXPECT_EQ(HXS_close(stream), IO_NORMAL);
    // A pipe stays a stream.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    IO_header *piped = new IO_header(fdopen(fds[0], "rb"), 0, 0, nullptr, nullptr, 0, 0);
    close(fds[1]);
    EXPECT_FALSE(HXS_readwindow(piped));
    EXPECT_NE(piped->file, nullptr);
    EXPECT_EQ(HXS_close(piped), IO_NORMAL);
}

// A window over a file that another program cuts while the engine reads it ends where the
// file now does, never with a signal; and the same once the test hook has cut it before
// the first read. A read of the rest then stops at the cut, and so does a range past it.
TEST_F(FilesTest, WindowsOverFilesCutByAnotherProgram)
{
    std::string path = folder + "/f", shorter = folder + "/short";
    const size_t size = (size_t)7 << 20;
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++)
        bytes[i] = (char)('a' + i % 23);
    auto put = [](const std::string &where, const std::string &b) {
        FILE *f = fopen(where.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(b.data(), 1, b.size(), f), b.size());
        ASSERT_EQ(fclose(f), 0);
    };
    const struct {
        bool hook;
        size_t cut;
    } cases[] = {{false, (size_t)3 << 20}, {false, ((size_t)2 << 20) + 4097}, {true, 5000},
                 {true, (size_t)4 << 20}};
    for (const auto &c : cases) {
        put(path, bytes);
        put(shorter, bytes.substr(0, c.cut));
        EXPECT_EXIT(
            {
                IO_header *stream = HXS_open(path.c_str(), "rb", true, false, 0);
                if (c.hook)
                    setenv("HXTEST_REWRITE", shorter.c_str(), 1);
                if (stream == nullptr || !HXS_readwindow(stream))
                    _exit(2);
                std::string got(1000, '\0');
                uint4 n = 1000;
                if (IO_read(&got[0], 1, n, stream) != IO_NORMAL || got != bytes.substr(0, 1000))
                    _exit(3);
                if (!c.hook && truncate(path.c_str(), (off_t)c.cut) != 0)
                    _exit(4);
                char *scratch = nullptr;
                uint4 scratchsize = 0;
                if (HXS_imagerange(stream, (int64_t)c.cut - 10, 20, scratch, scratchsize)
                    != nullptr)
                    _exit(5);
                free(scratch);
                got.assign(size, '\0');
                n = (uint4)size;
                if (IO_read(&got[0], 1, n, stream) != IO_EOF || n != c.cut - 1000
                    || got.compare(0, n, bytes, 1000, n) != 0 || !HXS_eof(stream))
                    _exit(6);
                (void)HXS_close(stream);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << c.cut << (c.hook ? " by the hook" : "");
    }
}

// A file past the largest file read whole is refused before anything of it is read or
// allocated, and the stream is left as it was.
TEST_F(FilesTest, ImagesOfFilesPastTheLimitAreRefusedUnread)
{
    std::string path = folder + "/sparse";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "P6\n", 3), 3);
    ASSERT_EQ(ftruncate(fd, (off_t)HX_MAX_FILE + 1), 0);
    close(fd);
    IO_header *stream = HXS_open(path.c_str(), "rb", true, false, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(HXS_readimage(stream));
    ASSERT_NE(stream->file, nullptr);
    EXPECT_EQ(HXS_tell(stream), 0);
    char head[4] = {};
    uint4 n = 3;
    EXPECT_EQ(IO_read(head, 1, n, stream), IO_NORMAL);
    EXPECT_STREQ(head, "P6\n");
    EXPECT_EQ(HXS_close(stream), IO_NORMAL);
    // A window costs its own size, whatever the file's.
    stream = HXS_open(path.c_str(), "rb", true, false, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(HXS_readwindow(stream));
    EXPECT_LE(stream->windowsize, 2u << 20);
    EXPECT_EQ(HXS_fsize(stream), (int64_t)HX_MAX_FILE + 1);
    EXPECT_EQ(HXS_close(stream), IO_NORMAL);
}

// The bytes this process has read so far (its read calls', page cache or not).
uint64_t bytesread()
{
    FILE *f = fopen("/proc/self/io", "r");
    unsigned long long n = 0;
    if (f != nullptr) {
        if (fscanf(f, "rchar: %llu", &n) != 1)
            n = 0;
        fclose(f);
    }
    return n;
}

// A termination signal that comes during the read of a big file stops it between two
// pieces: the image is not made, a window's read fails, a file read to its end gives an
// error, a picture's import fails without reading the file again another way, and the rest
// of the file is not read. The signal is raised, as the handler does, once the process has
// read a piece more of the file (a sparse file of the largest size read whole, a netpbm
// header first). A read that begins after the signal (shutDown's own) is not stopped.
TEST_F(FilesTest, ReadsOfFilesGiveWayToATerminationSignal)
{
    std::string path = folder + "/sparse";
    const int64_t size = HX_MAX_FILE;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "P6\n1 1\n255\n", 11), 11);
    ASSERT_EQ(ftruncate(fd, (off_t)size), 0);
    close(fd);
    std::string destination;
    const struct {
        const char *what;
        bool window;
        bool (*read)(IO_header *, std::string &);
    } cases[] = {
        {"an image", false, [](IO_header *s, std::string &) {
             bool made = HXS_readimage(s);
             return made || s->file == nullptr;
         }},
        {"a file read to its end", false, [](IO_header *s, std::string &) {
             HXExecPoint ep;
             return IO_read_to_eof(s, ep) != IO_ERROR;
         }},
        {"a window's read", true, [](IO_header *s, std::string &to) {
             uint4 n = (uint4)to.size();
             return IO_read(&to[0], 1, n, s) != IO_ERROR;
         }},
        {"a picture's import", false, [](IO_header *s, std::string &) {
             HXImagedata picture;
             return picture.import("sparse", s, nullptr) == IO_NORMAL;
         }},
    };
    // A loaded machine may keep the signalling thread from running until the read is past
    // its half or over: that round tells nothing of the read, and is taken again.
    const int attempts = 5;
    for (const auto &c : cases) {
        for (int attempt = 1; attempt <= attempts; attempt++) {
            IO_header *stream = HXS_open(path.c_str(), "rb", true, false, 0);
            ASSERT_NE(stream, nullptr) << c.what;
            if (c.window) {
                ASSERT_TRUE(HXS_readwindow(stream)) << c.what;
                destination.assign((size_t)size, '\0');
            }
            uint64_t before = bytesread();
            std::atomic<bool> done(false);
            std::atomic<uint64_t> raisedat(0);
            std::thread signal([before, &done, &raisedat]() {
                while (!done) {
                    uint64_t now = bytesread();
                    if (now >= before + HXS_PIECE) {
                        raisedat = now - before;
                        HXterminating = 1;
                        return;
                    }
                    usleep(100);
                }
            });
            bool read = c.read(stream, destination);
            done = true;
            signal.join();
            uint64_t took = bytesread() - before;
            bool came = HXterminating != 0;
            HXterminating = 0;
            EXPECT_EQ(HXS_close(stream), IO_NORMAL) << c.what;
            destination.clear();
            destination.shrink_to_fit();
            if (attempt < attempts && (!came || raisedat >= (uint64_t)size / 2 - HXS_PIECE))
                continue;
            EXPECT_TRUE(came) << c.what;
            EXPECT_FALSE(read) << c.what << " read whole";
            EXPECT_LT(took, (uint64_t)size / 2) << c.what;
            break;
        }
    }

    // Begun after the signal: read as ever.
    std::string small = folder + "/f";
    std::string bytes((size_t)3 << 20, 'x');
    FILE *f = fopen(small.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(fclose(f), 0);
    auto open = [&small]() { return HXS_open(small.c_str(), "rb", true, false, 0); };
    IO_header *early = open(), *image = open(), *late = open(), *whole = open();
    ASSERT_TRUE(early != nullptr && image != nullptr && late != nullptr && whole != nullptr);
    ASSERT_TRUE(HXS_readwindow(early));
    HXterminating = 1;
    // A window made before the signal stops at it, in its slides and its ranges.
    char buffer[16];
    uint4 n = sizeof buffer;
    EXPECT_EQ(IO_read(buffer, 1, n, early), IO_ERROR);
    char *scratch = nullptr;
    uint4 scratchsize = 0;
    EXPECT_EQ(HXS_imagerange(early, 0, 16, scratch, scratchsize), nullptr);
    EXPECT_TRUE(HXS_readimage(image));
    EXPECT_EQ(image->length, bytes.size());
    ASSERT_TRUE(HXS_readwindow(late));
    std::string got(bytes.size(), '\0');
    n = (uint4)got.size();
    EXPECT_EQ(IO_read(&got[0], 1, n, late), IO_NORMAL);
    EXPECT_EQ(got, bytes);
    const char *range = HXS_imagerange(late, 0, 16, scratch, scratchsize);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(std::string(range, 16), bytes.substr(0, 16));
    HXExecPoint ep;
    EXPECT_EQ(IO_read_to_eof(whole, ep), IO_NORMAL);
    EXPECT_EQ(ep.getsvalue().getlength(), bytes.size());
    HXterminating = 0;
    free(scratch);
    for (IO_header *s : {early, image, late, whole})
        EXPECT_EQ(HXS_close(s), IO_NORMAL);
}

TEST_F(FilesTest, ChangeColorKeepsTheOldColourOnBadText)
{
    HXColor colour;
    colour.red = colour.green = colour.blue = 0;
    char *name = nullptr;
    const struct {
        const char *value;
        int red, green, blue;
        const char *name;
    } cases[] = {
        {"red", 0xFFFF, 0, 0, "red"},
        {"0,128,255", 0, 0x8080, 0xFFFF, nullptr},
        {"#FF0000", 0xFFFF, 0, 0, "#FF0000"},   // a "#" form is kept as written
    };
    for (const auto &c : cases) {
        HXExecPoint ep;
        ep.copysvalue(c.value, (uint4)strlen(c.value));
        EXPECT_TRUE(HXU_change_color(colour, name, ep, 3, 4)) << c.value;
        EXPECT_EQ(colour.red, c.red) << c.value;
        EXPECT_EQ(colour.green, c.green) << c.value;
        EXPECT_EQ(colour.blue, c.blue) << c.value;
        EXPECT_STREQ(name, c.name) << c.value;
    }
    HXExecPoint bad;
    bad.copysvalue("nocolour", 8);
    EXPECT_FALSE(HXU_change_color(colour, name, bad, 3, 4));
    EXPECT_EQ(colour.red, 0xFFFF);
    EXPECT_EQ(codes(HXeerror), std::vector<int>{414});
    delete[] name;
}

} // namespace
