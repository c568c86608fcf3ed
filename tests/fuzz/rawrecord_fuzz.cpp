// libFuzzer target for records kept as read: the first byte picks the version of the file
// they come from (0: "2.4", 1: "1.4", else "1.3"), the rest is a run of records of any
// kind, each after its tag. What was read is written in this version's layout, read back
// as this version and written again: the two writings must be the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "stacks/HXRawrecord.h"
#include "tests/fuzz/recordfuzz.h"

namespace {

std::vector<HXRawrecord *> readall(const std::string &bytes, const char *version)
{
    std::vector<HXRawrecord *> out;
    fuzz::readtags(bytes, [&](uint1 tag, IO_header *stream) {
        HXRawrecord *r = nullptr;
        if (HXRawrecord::load(stream, version, tag, r, nullptr) != IO_NORMAL)
            return false;
        out.push_back(r);
        return true;
    });
    return out;
}

std::string writeall(std::vector<HXRawrecord *> &records)
{
    std::string out = fuzz::writeout([&](IO_header *stream) {
        for (HXRawrecord *r : records) {
            HXRawrecord *copy = r->clone();
            IO_stat stat = copy->save(stream);
            delete copy;
            if (stat != IO_NORMAL)
                break;
        }
    });
    for (HXRawrecord *r : records)
        delete r;
    records.clear();
    return out;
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
    const char *version = data[0] == 0 ? "2.4" : data[0] == 1 ? "1.4" : "1.3";
    std::vector<HXRawrecord *> first = readall(std::string((const char *)data + 1, size - 1),
                                               version);
    std::string once = writeall(first);
    std::vector<HXRawrecord *> again = readall(once, "2.4");
    std::string twice = writeall(again);
    fuzz::samewritings(once, twice);
    return 0;
}
