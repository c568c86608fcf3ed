// Whole-file reading and writing, the memory stream, and colour changes from script text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtilText.h"
#include "foundation/HXFolderList.h"
#include "system/HXS_resources.h"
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
