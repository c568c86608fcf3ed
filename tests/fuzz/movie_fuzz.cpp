// libFuzzer target for the movie reader: every input is a movie file. One that opens must
// answer its size, tracks and times within what it says, and give frames of the asked size
// at its start, middle and end, and at times beyond it. Frames are asked of pictures of up
// to MAXPIXELS only: each one of a mutant that declares a big picture is decoded whole, into
// buffers the decoder clears first, and took a quarter of a second.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "system/HXMoviePlayer.h"

namespace {

char path[] = "/tmp/hxmoviefuzzXXXXXX";
const uint4 MAXPIXELS = 256 * 256;

void removefile()
{
    (void)unlink(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // FFmpeg reads files: each input goes into one file of this run.
    static int fd = -1;
    if (fd < 0) {
        if ((fd = mkstemp(path)) < 0)
            abort();
        atexit(removefile);
    }
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size)
        abort();
    HXMoviePlayer *m = HXMoviePlayer::open(path);
    if (m == nullptr)
        return 0;
    if (HXMoviePlayer::find(m->gethandle()) != m)
        abort();
    for (const HXMoviePlayer::Track &t : m->gettracks())
        if (t.id == 0 || t.id > m->gettracks().size())
            abort();
    const bool small = (uint4)m->getwidth() * m->getheight() <= MAXPIXELS;
    const uint2 w = 17, h = 9;
    std::vector<uint4> pixels((size_t)w * h + 1, 0xDEADBEEF);
    const uint4 d = m->getduration();
    const uint4 times[] = {0, d / 2, d, d + 1000, 0};
    for (uint4 t : times) {
        if (small && m->frame(t, w, h, pixels.data(), w))
            for (size_t i = 0; i < (size_t)w * h; i++)
                if (pixels[i] > 0xFFFFFF)
                    abort();
        if (pixels[(size_t)w * h] != 0xDEADBEEF)
            abort();
    }
    m->settime(d / 3);
    if (m->gettime() > d)
        abort();
    uint4 handle = m->gethandle();
    delete m;
    if (HXMoviePlayer::find(handle) != nullptr)
        abort();
    return 0;
}
