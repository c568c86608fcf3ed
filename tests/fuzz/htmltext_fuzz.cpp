// The htmlText reader on arbitrary bytes: it must never fail, overread or leak, and what it
// makes must write out, read back with every character's attributes and write the same
// string again. The same bytes then become the htmlText of a wrapping field on an open card
// with a screen, drawn after every step: reading its htmlText, whole or of a chunk, must
// leave its lines and measures as they were, and selecting the chunk and setting the
// htmlText that was read draw the lines that the reading left. Each run covers thousands of
// edges: the entropic schedule is off.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fields/HXField.h"
#include "text/HXHtmlText.h"
#include "text/HXParagraph.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXCliplist.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "tests/fuzz/entropic.h"
#include "tests/fuzz/fieldscreen.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

HXStack *stack = nullptr;
HXCard *card = nullptr;

void init()
{
    fuzz::initengine();
    card = fuzz::opencard(stack);
}

void freeall(HXParagraph *&list)
{
    while (list != nullptr) {
        HXParagraph *pg = list;
        pg->remove(list);
        delete pg;
    }
}

// What reading may not change: the text as the lines break it, the lines of each
// paragraph and the height of them all.
std::string layout(HXField *f)
{
    HXExecPoint ep;
    f->getformattedtext(ep);
    std::string s(ep.getsvalue().getstring(), ep.getsvalue().getlength());
    for (HXParagraph *pg : HXDL_ring(f->getparagraphs()))
        s += "|" + std::to_string(pg->linecount());
    return s + "|" + std::to_string(f->getcontentheight());
}

void samelayout(const std::string &before, HXField *f, const char *what)
{
    if (layout(f) == before)
        return;
    fprintf(stderr, "reading the htmlText %s changed the layout\n", what);
    __builtin_trap();
}

// What each character of paragraphs is drawn with: font, size, style, colours, shift,
// link and image. (The characters themselves may not come back: control codes share their
// ISO codes with characters that have none.)
std::string charatts(fuzz::Host &host, HXParagraph *list)
{
    std::string out;
    for (HXParagraph *pg : HXDL_ring(list)) {
        pg->indextoblock(0, false);
        for (HXBlock *b : HXDL_ring(pg->getblocks())) {
            uint2 i, s;
            b->getindex(i, s);
            const char *name;
            uint2 size, style;
            HXFontStruct *font;
            host.getfontatts(name, size, style, font);
            b->getatts(name, size, style);
            std::string what = std::string(name) + "," + std::to_string(size) + ","
                + std::to_string(style);
            const HXColor *c;
            if (b->getcolor(c))
                what += ",c" + std::to_string(c->red >> 8) + "." + std::to_string(c->green >> 8)
                    + "." + std::to_string(c->blue >> 8);
            if (b->getbackcolor(c))
                what += ",b" + std::to_string(c->red >> 8) + "." + std::to_string(c->green >> 8)
                    + "." + std::to_string(c->blue >> 8);
            int2 shift;
            if (b->getshift(shift))
                what += ",h" + std::to_string(shift);
            if (b->getlinktext() != nullptr)
                what += std::string(",l") + b->getlinktext();
            if (b->getimagesource() != nullptr)
                what += std::string(",i") + b->getimagesource();
            for (uint2 k = 0; k < s; k++)
                out += what + " ";
        }
        out += "\n";
    }
    return out;
}

std::string writing(fuzz::Host &host, HXParagraph *list)
{
    HXExecPoint ep;
    HXF_writehtml(&host, ep, list, list->prev());
    return std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength());
}

// What an input reads as, written, must read back with the same attributes and write the
// same string again.
void roundtrip(const uint8_t *data, size_t size)
{
    fuzz::Host host;
    char *title = nullptr;
    HXParagraph *list = HXF_readhtml(&host, HXString((const char *)data, (uint4)size), title);
    delete[] title;
    if (list != nullptr) {
        std::string once = writing(host, list);
        HXParagraph *again = HXF_readhtml(&host, HXString(once.data(), (uint4)once.size()),
                                          title);
        delete[] title;
        fuzz::samewritings(charatts(host, list), charatts(host, again));
        fuzz::samewritings(once, writing(host, again));
        freeall(again);
    }
    freeall(list);
}

void onafield(const uint8_t *data, size_t size)
{
    HXField *f = new HXField;
    f->setid(stack->newid());
    f->setrect({ 10, 10, (uint2)(40 + size % 200), 120 });
    stack->appendcontrol(f);
    card->newcontrol(f, false);
    f->open();
    f->sethtml(0, HXString((const char *)data, (uint4)size));
    stack->kfocusset(f);
    fuzz::drawfield(f);
    const std::string before = layout(f);
    HXExecPoint whole;
    f->gethtml(0, whole);
    samelayout(before, f, "of the field");
    fuzz::drawfield(f);
    int4 total = f->gettextsize();
    int4 si = size == 0 ? 0 : data[0] * 7 % (total + 1);
    int4 ei = size == 0 ? 0 : si + data[size - 1] % (total - si + 1);
    HXExecPoint chunk;
    (void)f->gettextatts(0, P_HTML_TEXT, chunk, false, si, ei);
    samelayout(before, f, "of a chunk");
    f->seltext(si, ei, true);
    fuzz::drawfield(f);
    f->sethtml(0, whole.getsvalue());
    f->seltext(0, f->gettextsize(), true);
    fuzz::drawfield(f);
    HXundos->freestate();
    HXclipboard->clear();
    card->removecontrol(f, false, false);
    stack->removecontrol(f);
    delete f;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (stack == nullptr)
        init();
    roundtrip(data, size);
    onafield(data, size);
    return 0;
}
