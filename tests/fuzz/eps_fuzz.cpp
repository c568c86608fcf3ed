// libFuzzer target for EPS data: every input is imported as an EPS document (binary header,
// preview, bounding box and pages parsed) and each of its pages is drawn on a context that
// reads every byte it is given; its record is then written, read back and written again,
// and the two writings must be the same bytes. The input is also read as a run of EPS
// records, each after its tag, and written twice the same way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/HXEPS.h"
#include "foundation/HXDC.h"
#include "foundation/HXIO.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

const char *const version = "2.4";

// Reads all it is handed, so that a page or header past the PostScript shows.
class ReadingDC : public HXDC {
public:
    unsigned sum = 0;
    void draweps(real8, real8, int2, real8, real8, int2, int2, const char *prolog,
                 const char *ps, uint4 headerlength, const char *page, uint4 length,
                 const char *, uint2, uint2, HXFontStruct *, const HXRectangle &) override
    {
        for (uint4 i = 0; i < headerlength; i++)
            sum += (unsigned char)ps[i];
        for (uint4 i = 0; i < length; i++)
            sum += (unsigned char)page[i];
        for (const char *p = prolog; p != nullptr && *p != '\0'; p++)
            sum += (unsigned char)*p;
    }
};

std::string record(HXEPS *e)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    IO_header stream(file, 0, 0, nullptr, nullptr, 0, 0);
    (void)e->save(&stream);
    fclose(file);
    std::string out(buffer, size);
    free(buffer);
    return out;
}

std::vector<HXEPS *> readall(const std::string &bytes)
{
    std::vector<HXEPS *> out;
    IO_header stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                     (uint4)bytes.size(), IOF_BORROWED);
    uint1 tag;
    while (IO_read_uint1(&tag, &stream) == IO_NORMAL && tag == HX_EPS_TAG) {
        HXEPS *e = new HXEPS;
        if (e->load(&stream, version) != IO_NORMAL) {
            delete e;
            break;
        }
        out.push_back(e);
    }
    return out;
}

// The records, ended by a byte that is no tag.
std::string writeall(const std::vector<HXEPS *> &objects)
{
    std::string out;
    for (HXEPS *e : objects)
        out += record(e);
    return out + '\0';
}

void drawpages(HXEPS *e)
{
    ReadingDC dc;
    uint2 pages = std::max<uint2>(e->getpagecount(), 1);
    for (uint2 p = 1; p <= pages && p <= 64; p++) {
        HXExecPoint ep;
        ep.setnvalue((int4)p);
        (void)e->setprop(0, P_CURRENT_PAGE, ep, HXString(), HXString(), false);
        e->draw(&dc, e->getrect());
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
    std::string bytes((const char *)data, size);
    {
        IO_header stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                         (uint4)bytes.size(), IOF_BORROWED);
        HXEPS e;
        if (e.import("fuzz.eps", &stream)) {
            drawpages(&e);
            std::string once = record(&e) + '\0';
            std::vector<HXEPS *> back = readall(once);
            if (back.size() != 1 || writeall(back) != once)
                abort();
            drawpages(back[0]);
            delete back[0];
        }
    }
    std::vector<HXEPS *> first = readall(bytes);
    for (HXEPS *e : first)
        drawpages(e);
    std::string once = writeall(first);
    for (HXEPS *e : first)
        delete e;
    std::vector<HXEPS *> again = readall(once);
    std::string twice = writeall(again);
    for (HXEPS *e : again)
        delete e;
    if (once != twice)
        abort();
    return 0;
}
