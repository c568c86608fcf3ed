// libFuzzer target for the clip records: every input is a run of audio clip (20) and video
// clip (21) records, each after its tag. What was read is written, read back and written
// again: the two writings must be the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/HXAudioClip.h"
#include "controls/HXVideoClip.h"
#include "foundation/HXIO.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

const char *const version = "2.4";

std::vector<HXObject *> readall(const std::string &bytes)
{
    std::vector<HXObject *> out;
    IO_header stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                     (uint4)bytes.size(), IOF_BORROWED);
    while (true) {
        uint1 tag;
        if (IO_read_uint1(&tag, &stream) != IO_NORMAL)
            break;
        IO_stat stat;
        HXObject *o;
        if (tag == 20) {
            HXAudioClip *a = new HXAudioClip;
            o = a;
            stat = a->load(&stream, version);
        } else if (tag == 21) {
            HXVideoClip *v = new HXVideoClip;
            o = v;
            stat = v->load(&stream, version);
        } else
            break;
        if (stat != IO_NORMAL) {
            delete o;
            break;
        }
        out.push_back(o);
    }
    return out;
}

std::string writeall(const std::vector<HXObject *> &objects)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    for (HXObject *o : objects) {
        IO_stat stat = o->gettype() == CT_AUDIO_CLIP
                           ? static_cast<HXAudioClip *>(o)->save(&stream)
                           : static_cast<HXVideoClip *>(o)->save(&stream);
        if (stat != IO_NORMAL)
            break;
    }
    (void)IO_write_uint1(0, &stream);
    fclose(file);
    std::string out(buffer, size);
    free(buffer);
    return out;
}

void freeall(std::vector<HXObject *> &objects)
{
    for (HXObject *o : objects)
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
    std::vector<HXObject *> first = readall(std::string((const char *)data, size));
    std::string once = writeall(first);
    freeall(first);
    std::vector<HXObject *> again = readall(once);
    std::string twice = writeall(again);
    freeall(again);
    if (once != twice)
        abort();
    return 0;
}
