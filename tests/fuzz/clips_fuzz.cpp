// libFuzzer target for the clip records: every input is a run of audio clip (20) and video
// clip (21) records, each after its tag. What was read is written, read back and written
// again: the two writings must be the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/HXAudioClip.h"
#include "controls/HXVideoClip.h"
#include "tests/fuzz/recordfuzz.h"

namespace {

std::vector<HXObject *> readall(const std::string &bytes)
{
    std::vector<HXObject *> out;
    fuzz::readtags(bytes, [&](uint1 tag, IO_header *stream) {
        IO_stat stat;
        HXObject *o;
        if (tag == 20) {
            HXAudioClip *a = new HXAudioClip;
            o = a;
            stat = a->load(stream, fuzz::recordversion);
        } else if (tag == 21) {
            HXVideoClip *v = new HXVideoClip;
            o = v;
            stat = v->load(stream, fuzz::recordversion);
        } else
            return false;
        if (stat != IO_NORMAL) {
            delete o;
            return false;
        }
        out.push_back(o);
        return true;
    });
    return out;
}

std::string writeall(const std::vector<HXObject *> &objects)
{
    return fuzz::writeout([&](IO_header *stream) {
        for (HXObject *o : objects) {
            IO_stat stat = o->gettype() == CT_AUDIO_CLIP
                               ? static_cast<HXAudioClip *>(o)->save(stream)
                               : static_cast<HXVideoClip *>(o)->save(stream);
            if (stat != IO_NORMAL)
                break;
        }
    });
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
    fuzz::freerecords(first);
    std::vector<HXObject *> again = readall(once);
    std::string twice = writeall(again);
    fuzz::freerecords(again);
    fuzz::samewritings(once, twice);
    return 0;
}
