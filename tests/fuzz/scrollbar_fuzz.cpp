// libFuzzer target for the scrollbar record (15): every input is a run of scrollbar records, each after its
// tag. What was read is drawn, then written, read back and written again: the two
// writings must be the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/HXScrollbar.h"
#include "foundation/HXDC.h"
#include "tests/fuzz/recordfuzz.h"

namespace {

void exercise(std::vector<HXScrollbar *> &objects)
{
    for (HXScrollbar *o : objects) {
        // The geometry and drawing of what was read, in every look, on a bare context.
        HXDC dc;
        for (uint2 look : {LF_MOTIF, LF_MAC, LF_WIN95}) {
            HXlook = look;
            o->compute_barsize();
            o->draw(&dc, o->getrect());
            (void)o->tickcount();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz::initengine();
        ready = true;
    }
    fuzz::roundtrip<HXScrollbar>(std::string((const char *)data, size), HX_SCROLLBAR_TAG, exercise);
    return 0;
}
