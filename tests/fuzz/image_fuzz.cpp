// libFuzzer target for images. An input whose first byte is even is a run of image
// records (14), each after its tag: what was read is decoded, written, read back and
// written again, and the two writings must be the same bytes. An odd first byte starts a
// program for a new image: a size, then steps of a property, a value length and the
// value's bytes (pixel planes, text, frames, hot spots, angles, colours), after which the
// image is saved, loaded and saved again, and the two writings must be the same bytes.
//
// Each step touches much of the image code, so a run covers thousands of edges: libFuzzer's
// entropic schedule, which weighs every edge of every run against its rare ones, then took
// four fifths of the time (about 100 runs a second against 500 without it), and it is
// turned off here unless the command line asks for it. Reading the planes back after
// every step took half of what was left: only the first steps and the end are read back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/HXExecPoint.h"
#include "images/HXImage.h"
#include "tests/fuzz/entropic.h"
#include "tests/fuzz/recordfuzz.h"

namespace {

// Reads what a script would read of a small image: the pixels decode within its bytes.
void readback(HXImage *o)
{
    const HXRectangle &r = o->getrect();
    if ((uint4)r.width * r.height > 1u << 16)
        return;
    const Properties reads[] = {P_IMAGE_DATA, P_MASK_DATA, P_ALPHA_DATA, P_FRAME_COUNT,
                                P_FORMATTED_WIDTH, P_COLORS, P_SIZE, P_TEXT};
    for (Properties p : reads) {
        HXExecPoint ep;
        (void)o->getprop(0, p, ep, HXString(), false);
    }
}

const Properties settable[] = {
    P_IMAGE_DATA, P_MASK_DATA, P_ALPHA_DATA, P_TEXT, P_CURRENT_FRAME, P_REPEAT_COUNT,
    P_PALINDROME_FRAMES, P_HOT_SPOT, P_X_HOT, P_Y_HOT, P_ANGLE, P_BLEND_LEVEL, P_COLORS,
    P_FORE_COLOR, P_BACK_PIXEL, P_DONT_DITHER, P_CONSTANT_MASK, P_IMAGE_PIXMAP_ID,
    P_MASK_PIXMAP_ID, P_ALWAYS_BUFFER, P_INK, P_RECTANGLE,
};

// The steps after which the planes are read back (and after the last).
constexpr size_t READ_STEPS = 8;

void program(const uint8_t *data, size_t size)
{
    if (size < 3)
        return;
    HXImage *image = new HXImage;
    image->setrect({0, 0, (uint2)(data[1] % 64 + 1), (uint2)(data[2] % 64 + 1)});
    size_t at = 3;
    size_t steps = 0;
    while (at + 2 <= size) {
        Properties which = settable[data[at] % (sizeof settable / sizeof settable[0])];
        size_t n = data[at + 1] * 8;
        at += 2;
        n = std::min(n, size - at);
        HXExecPoint ep;
        ep.setsvalue(HXString((const char *)data + at, (uint4)n));
        at += n;
        // A rectangle stays small, so that the planes read back stay quick.
        if (which == P_RECTANGLE) {
            image->setrect({0, 0, (uint2)(n % 48 + 1), (uint2)(n / 8 % 48 + 1)});
            continue;
        }
        (void)image->setprop(0, which, ep, HXString(), HXString(), false);
        HXeerror->clear();
        if (++steps <= READ_STEPS)
            readback(image);
    }
    readback(image);
    std::vector<HXImage *> one{image};
    std::string once = fuzz::writerecords(one);
    fuzz::freerecords(one);
    std::vector<HXImage *> again = fuzz::readrecords<HXImage>(once, HX_IMAGE_TAG);
    std::string twice = fuzz::writerecords(again);
    fuzz::freerecords(again);
    fuzz::samewritings(once, twice);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz::initengine();
        ready = true;
    }
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        program(data, size);
        return 0;
    }
    fuzz::roundtrip<HXImage>(std::string((const char *)data + 1, size - 1), HX_IMAGE_TAG,
                             [](std::vector<HXImage *> &first) {
                                 for (HXImage *o : first)
                                     readback(o);
                             });
    HXeerror->clear();
    return 0;
}
