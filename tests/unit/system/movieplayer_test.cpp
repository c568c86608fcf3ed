// The movie reader against files that lie about their sizes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "system/HXAVLibrary.h"
#include "system/HXMoviePlayer.h"

namespace {

long peakkb()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

// A WAV of 86 bytes whose information list names a tag of almost 2 GB: the library would
// allocate the whole tag before finding the file's end. Opening it fails or succeeds
// without taking more memory than the largest picture.
TEST(MoviePlayerTest, StatedSizesDoNotDecideTheMemory)
{
    if (HXS_avlibrary() == nullptr)
        GTEST_SKIP() << "no movie library";
    const std::string wav("RIFF\xa6\x09\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0"
                          "\x01\0\x08\0LIST\x1a\x6d\x34\x76INFOISFT\x0e\0\0\0Lavf59.27.100\0"
                          "data\x7a\x8f\x73\x76\x7b\x86\x7a\x75\x71\x70\x70\x7a",
                          86);
    char path[] = "/tmp/hxmovietestXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, wav.data(), wav.size()), (ssize_t)wav.size());
    close(fd);
    long before = peakkb();
    HXMoviePlayer *m = HXMoviePlayer::open(path);
    delete m;
    unlink(path);
    EXPECT_LT(peakkb() - before, 300L * 1024);
}
