// libFuzzer target for the graphic record (18): every input is a run of graphic records, each after its
// tag. What was read is drawn, then written, read back and written again: the two
// writings must be the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/HXGraphic.h"
#include "foundation/HXDC.h"
#include "tests/fuzz/recordfuzz.h"

namespace {

void exercise(std::vector<HXGraphic *> &objects)
{
    for (HXGraphic *o : objects) {
        // The drawing, hit test and a resize of what was read, on a bare context.
        HXDC dc;
        o->draw(&dc, o->getrect());
        HXRectangle r = o->getrect();
        (void)o->maskrect({r.x, r.y, 1, 1});
        o->setrect({(int2)(r.x + 3), (int2)(r.y + 5), (uint2)(r.width / 2 + 1), (uint2)(r.height * 2 + 1)});
        o->fliph();
        o->setrect(r);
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
    fuzz::roundtrip<HXGraphic>(std::string((const char *)data, size), HX_GRAPHIC_TAG, exercise);
    return 0;
}
