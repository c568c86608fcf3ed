// The video clip record: its bytes, frame rate and scale read and written again byte for
// byte, however many times a clip is saved and loaded.
#include <cstdint>

#include "controls/HXVideoClip.h"
#include "foundation/HXIO.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/objects/modeltest.h"

using namespace modeltest;

namespace {

class VideoClipRecord : public Model {
protected:
    // A clip record with the movie bytes "MV" and the stored scale, when one is given.
    static std::string record(bool withscale, uint32_t scale)
    {
        hxbuild::Object o;
        o.id = 7;
        o.name = "film";
        o.flags = 0x800 | 0x4000 | (withscale ? 0x8000 : 0);
        hxbuild::Bytes r;
        r.u1(21).raw(hxbuild::object(o)).u4(2).raw("MV").u2(24);
        if (withscale)
            r.u4(scale);
        return r.b;
    }
    HXVideoClip *load(const std::string &bytes)
    {
        return loadrecord<HXVideoClip>(bytes, '\x15');
    }
};

// Some stored scales read back as a double whose product with 65535 lands just under the
// stored value: the write must not truncate it one unit toward zero.
TEST_F(VideoClipRecord, StoredScalesSurviveSaveAndLoad)
{
    const uint32_t stored[] = {
        32767,        65535,        0,          536867059, 1073728901, 2147465762,
        0x7FFFFFFF,   (uint32_t)-2147474142,    (uint32_t)-65535,      0x80000000,
    };
    for (uint32_t v : stored) {
        std::string want = record(true, v);
        std::string bytes = want;
        for (int round = 1; round <= 3; round++) {
            HXVideoClip *clip = load(bytes);
            bytes = saverecord(clip);
            delete clip;
            EXPECT_EQ(hex(bytes), hex(want)) << v << ", round " << round;
        }
    }
}

// A scale set by a script is stored truncated: 0.5 as 32767, which reads back a little below.
TEST_F(VideoClipRecord, ScriptScalesAreStoredTruncated)
{
    HXVideoClip *clip = load(record(false, 0));
    EXPECT_EQ(get(clip, P_SCALE), "1");
    HXExecPoint ep;
    ep.setsvalue(HXString("0.5"));
    ASSERT_EQ(clip->setprop(0, P_SCALE, ep, HXString(), HXString(), false), ES_NORMAL);
    EXPECT_EQ(hex(saverecord(clip)), hex(record(true, 32767)));
    delete clip;
    clip = load(record(true, 32767));
    EXPECT_EQ(clip->getscale(), 32767 / 65535.0);
    delete clip;
}

} // namespace
