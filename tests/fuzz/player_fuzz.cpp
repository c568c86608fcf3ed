// libFuzzer target for the player record: every input is a run of player records (23), each
// after its tag. What was read is written, read back and written again: the two writings
// must be the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/HXPlayer.h"
#include "foundation/HXIO.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

const char *const version = "2.4";

std::vector<HXPlayer *> readall(const std::string &bytes)
{
    std::vector<HXPlayer *> out;
    IO_header stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                     (uint4)bytes.size(), IOF_BORROWED);
    while (true) {
        uint1 tag;
        if (IO_read_uint1(&tag, &stream) != IO_NORMAL)
            break;
        if (tag != HX_PLAYER_TAG)
            break;
        HXPlayer *o = new HXPlayer;
        if (o->load(&stream, version) != IO_NORMAL) {
            delete o;
            break;
        }
        out.push_back(o);
    }
    return out;
}

std::string writeall(const std::vector<HXPlayer *> &objects)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    for (HXPlayer *o : objects)
        if (o->save(&stream) != IO_NORMAL)
            break;
    (void)IO_write_uint1(0, &stream);
    fclose(file);
    std::string out(buffer, size);
    free(buffer);
    return out;
}

void freeall(std::vector<HXPlayer *> &objects)
{
    for (HXPlayer *o : objects)
        delete o;
    objects.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz::initengine();
        ready = true;
    }
    std::vector<HXPlayer *> first = readall(std::string((const char *)data, size));
    std::string once = writeall(first);
    freeall(first);
    std::vector<HXPlayer *> again = readall(once);
    std::string twice = writeall(again);
    freeall(again);
    if (once != twice)
        abort();
    return 0;
}
