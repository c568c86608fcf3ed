// libFuzzer target for the sound file reader: every input is a sound file, found by its
// header or taken as raw samples. The layout found must lie inside the input, and an audio
// clip importing the same bytes must hold exactly those samples.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "controls/HXAudioClip.h"
#include "codecs/HXSoundFile.h"
#include "foundation/HXIO.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz::initengine();
        ready = true;
    }
    HXSoundLayout l;
    bool ok = HXSF_parse(data, (uint4)size, l);
    if (ok && (l.offset > size || l.length > size - l.offset || l.channels == 0 || l.rate == 0
               || l.samplesize == 0 || l.samplesize > 4))
        abort();
    IO_header stream(nullptr, 0, 0, nullptr, reinterpret_cast<char *>(const_cast<uint8_t *>(data)),
                     (uint4)size, IOF_BORROWED);
    HXAudioClip clip;
    Boolean imported = clip.import("dir/name.snd", &stream);
    if ((bool)imported != ok)
        abort();
    if (ok && (clip.getsize() != l.length
               || (l.length != 0 && memcmp(clip.getsamples(), data + l.offset, l.length) != 0)
               || strcmp(clip.getname(), "name.snd") != 0))
        abort();
    return 0;
}
