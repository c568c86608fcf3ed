// libFuzzer target for the graphic record (18): every input is a run of graphic records, each after its
// tag. What was read is drawn, then written, read back and written again: the two
// writings must be the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/HXGraphic.h"
#include "foundation/HXDC.h"
#include "foundation/HXIO.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

const char *const version = "2.4";

std::vector<HXGraphic *> readall(const std::string &bytes)
{
    std::vector<HXGraphic *> out;
    IO_header stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                     (uint4)bytes.size(), IOF_BORROWED);
    while (true) {
        uint1 tag;
        if (IO_read_uint1(&tag, &stream) != IO_NORMAL)
            break;
        if (tag != HX_GRAPHIC_TAG)
            break;
        HXGraphic *o = new HXGraphic;
        if (o->load(&stream, version) != IO_NORMAL) {
            delete o;
            break;
        }
        out.push_back(o);
    }
    return out;
}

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

std::string writeall(const std::vector<HXGraphic *> &objects)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    for (HXGraphic *o : objects)
        if (o->save(&stream) != IO_NORMAL)
            break;
    (void)IO_write_uint1(0, &stream);
    fclose(file);
    std::string out(buffer, size);
    free(buffer);
    return out;
}

void freeall(std::vector<HXGraphic *> &objects)
{
    for (HXGraphic *o : objects)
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
    std::vector<HXGraphic *> first = readall(std::string((const char *)data, size));
    exercise(first);
    std::string once = writeall(first);
    freeall(first);
    std::vector<HXGraphic *> again = readall(once);
    std::string twice = writeall(again);
    freeall(again);
    if (once != twice)
        abort();
    return 0;
}
