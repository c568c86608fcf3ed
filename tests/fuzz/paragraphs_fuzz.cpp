// Paragraph and run records of a field's text (tags 12 and 13) read from arbitrary bytes:
// nothing read may point outside the text, and what was read must open, take an edit,
// merge and write again. The first byte picks the file version.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fields/HXParagraph.h"
#include "fields/HXParagraphList.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUIDC.h"
#include "platform/host/HXS_files.h"
#include "platform/host/HXSystem.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (HXscreen == nullptr)
        HXscreen = new HXUIDC;
    static const char *const versions[] = { "1.3", "1.5", "2.0", "2.4" };
    const char *version = versions[data[0] % 4];
    fuzz::Host host;
    IO_header *stream = HXS_fakeopen(HXString((const char *)data + 1, (uint4)(size - 1)));
    HXParagraph *ring = nullptr;
    if (HXF_loadparagraphs(stream, &host, version, ring) == IO_NORMAL && ring != nullptr) {
        HXParagraph *pg = ring;
        do {
            pg->open();
            pg->setfocusindex((uint2)(pg->gettextlength() / 2));
            pg->finsert(HXString("x\ty"));
            pg->deletestring(0, 1);
            pg->close();
            pg = pg->next();
        } while (pg != ring);
        FILE *out = tmpfile();
        if (out != nullptr) {
            IO_header writer(out, 0, 0, nullptr, nullptr, 0, 0);
            (void)HXF_saveparagraphs(&writer, ring);
            fclose(out);
        }
    }
    HXF_deleteparagraphs(ring);
    (void)HXS_close(stream);
    return 0;
}
