// libFuzzer target for the player record: every input is a run of player records (23), each
// after its tag. What was read is written, read back and written again: the two writings
// must be the same bytes.
#include <cstdint>
#include <string>

#include "controls/HXPlayer.h"
#include "tests/fuzz/recordfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz::initengine();
        ready = true;
    }
    fuzz::roundtrip<HXPlayer>(std::string((const char *)data, size), HX_PLAYER_TAG);
    return 0;
}
