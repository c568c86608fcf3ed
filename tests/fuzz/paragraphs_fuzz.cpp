// Paragraph and run records of a field's text (tags 12 and 13) read from arbitrary bytes:
// nothing read may point outside the text, and what was read must open, take an edit,
// merge, lay out into lines at any width, draw with a selection and found text, answer
// clicks, cursor keys and deletes, and write again. The first byte picks the file version
// and the wrap width.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/HXLine.h"
#include "text/HXParagraph.h"
#include "text/HXParagraphList.h"
#include "foundation/HXDC.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUIDC.h"
#include "system/HXSystem.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

// Reads every byte it is asked to draw, so that text drawn from outside a paragraph's
// buffer is an overread the sanitizer sees.
class ReadingDC : public HXDC {
public:
    unsigned sum = 0;
    void drawtext(int2, int2, const char *s, uint2 length, HXFontStruct *, Boolean) override
    {
        for (uint2 i = 0; i < length; i++)
            sum += (uint1)s[i];
    }
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (HXscreen == nullptr)
        HXscreen = new HXUIDC;
    static const char *const versions[] = { "1.3", "1.5", "2.0", "2.4" };
    const char *version = versions[data[0] % 4];
    static const uint2 stops[] = { 5, 9 };
    fuzz::Host host;
    host.width = (uint2)(data[0] >> 2);
    host.indent = (int2)((int2)(host.width % 7) - 3);
    host.stops = stops;
    host.stopcount = 2;
    host.columns = (data[0] & 2) != 0;
    IO_header *stream = HXS_fakeopen(HXString((const char *)data + 1, (uint4)(size - 1)));
    HXParagraph *ring = nullptr;
    if (HXF_loadparagraphs(stream, &host, version, ring) == IO_NORMAL && ring != nullptr) {
        HXParagraph *pg = ring;
        do {
            pg->open();
            pg->setfocusindex((uint2)(pg->gettextlength() / 2));
            pg->finsert(HXString("x\ty"));
            pg->deletestring(0, 1);
            // Lay it out and ask what a click, the keys and the drawing code ask.
            pg->flow(nullptr);
            uint2 n = pg->gettextlength();
            for (uint2 i = 0; i <= n; i = (uint2)(i + 1 + n / 8)) {
                int4 x, y;
                pg->indextoloc(i, 0x200, 0, x, y, nullptr);
                (void)pg->getcursorrect(i, 0x400, 0, nullptr);
                uint2 si, ei;
                (void)pg->getclickindex(x, y, 0, 0, si, ei, nullptr, (i & 1) != 0, (i & 2) != 0);
                (void)pg->setfocus(x, y, 0, 0, (i & 4) != 0, (i & 1) != 0, false, 0, true, true,
                                   true, nullptr);
                (void)pg->fmovefocus((uint2)(17 + i % 17));
            }
            // Drawn with a selection and a found range from the input's own numbers.
            pg->setselectionindex((uint2)(n / 3), (uint2)(n - n / 4), (data[0] & 4) != 0,
                                  (data[0] & 8) != 0);
            ReadingDC dc;
            pg->draw(&dc, 0, 20, 0x200, (data[0] & 16) ? 12 : 0, 4, (uint2)(n / 5),
                     (uint2)(n / 2), 0, 200, "Helvetica", 12, 0x55, nullptr);
            int4 si = 0, ei = n;
            int4 minx = 0, maxx = 0;
            (void)pg->getxextents(si, ei, minx, maxx, nullptr, 0);
            char *formatted = pg->getformattedtext();
            delete[] formatted;
            char *deleted = nullptr;
            (void)pg->fdelete((uint2)(1 + n % 4), deleted);
            delete[] deleted;
            pg->noflow(nullptr);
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
