// libFuzzer target for the scrollbar record (15): every input is a run of scrollbar records, each after its
// tag. What was read is drawn, then written, read back and written again: the two
// writings must be the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/HXScrollbar.h"
#include "foundation/HXDC.h"
#include "foundation/HXIO.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

const char *const version = "2.4";

std::vector<HXScrollbar *> readall(const std::string &bytes)
{
    std::vector<HXScrollbar *> out;
    IO_header stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                     (uint4)bytes.size(), IOF_BORROWED);
    while (true) {
        uint1 tag;
        if (IO_read_uint1(&tag, &stream) != IO_NORMAL)
            break;
        if (tag != HX_SCROLLBAR_TAG)
            break;
        HXScrollbar *o = new HXScrollbar;
        if (o->load(&stream, version) != IO_NORMAL) {
            delete o;
            break;
        }
        out.push_back(o);
    }
    return out;
}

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

std::string writeall(const std::vector<HXScrollbar *> &objects)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    for (HXScrollbar *o : objects)
        if (o->save(&stream) != IO_NORMAL)
            break;
    (void)IO_write_uint1(0, &stream);
    fclose(file);
    std::string out(buffer, size);
    free(buffer);
    return out;
}

void freeall(std::vector<HXScrollbar *> &objects)
{
    for (HXScrollbar *o : objects)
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
    std::vector<HXScrollbar *> first = readall(std::string((const char *)data, size));
    exercise(first);
    std::string once = writeall(first);
    freeall(first);
    std::vector<HXScrollbar *> again = readall(once);
    std::string twice = writeall(again);
    freeall(again);
    if (once != twice)
        abort();
    return 0;
}
