// libFuzzer target for the object records: every input is read as a run of card (4), group
// (5) and per-card content (9, 11) records, each after its tag, into objects of a stack.
// What was read is written again, read back and written once more: the two writes must be
// the same bytes, so a record the engine itself wrote always reads back as it was.
// Records read whole are kept; a failed one is destroyed at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXInit.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXUndolist.h"
#include "objects/HXSellist.h"
#include "objects/HXCliplist.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"
#include "tests/fuzz/recordfuzz.h"

namespace {

HXStack *stack = nullptr;

// Owners that decide the layout of per-card content records.
class Kind : public HXControl {
    Chunk_term kind;

public:
    explicit Kind(Chunk_term k) : kind(k) {}
    Chunk_term gettype() const override { return kind; }
};
Kind *buttonkind = nullptr;
Kind *fieldkind = nullptr;

void init()
{
    fuzz::initengine();
    HXundos = new HXUndolist;
    HXselected = new HXSellist;
    HXclipboard = new HXCliplist;
    stack = new HXStack;
    stack->setname(strclone("fuzz"));
    buttonkind = new Kind(CT_BUTTON);
    fieldkind = new Kind(CT_FIELD);
}

// One object read from a record, with what writes it.
struct Loaded {
    uint1 tag;
    HXObject *object;
    HXCdata *data;
};

IO_stat writeone(const Loaded &l, IO_header *stream)
{
    switch (l.tag) {
    case 4:
        return static_cast<HXCard *>(l.object)->save(stream);
    case 5:
        return static_cast<HXGroup *>(l.object)->save(stream);
    default:
        return l.data->save(stream, l.tag);
    }
}

// Reads records from bytes until one fails or a tag of another record comes.
std::vector<Loaded> readall(const std::string &bytes)
{
    std::vector<Loaded> out;
    fuzz::readtags(bytes, [&](uint1 tag, IO_header *stream) {
        Loaded l = {tag, nullptr, nullptr};
        IO_stat stat;
        if (tag == 4) {
            HXCard *card = new HXCard;
            card->setparent(stack);
            l.object = card;
            stat = card->load(stream, fuzz::recordversion);
        } else if (tag == 5) {
            HXGroup *group = new HXGroup;
            group->setparent(stack);
            l.object = group;
            stat = group->load(stream, fuzz::recordversion);
        } else if (tag == 9 || tag == 11) {
            l.data = new HXCdata;
            stat = l.data->load(stream, tag == 9 ? buttonkind : fieldkind, fuzz::recordversion);
        } else
            return false;
        // A record that fails refuses the file, so only the records read whole are kept;
        // the failed one must still be destroyed cleanly.
        if (stat != IO_NORMAL) {
            delete l.object;
            delete l.data;
            return false;
        }
        out.push_back(l);
        return true;
    });
    return out;
}

std::string writeall(const std::vector<Loaded> &objects)
{
    return fuzz::writeout([&](IO_header *stream) {
        for (const Loaded &l : objects)
            if (writeone(l, stream) != IO_NORMAL)
                break;
    });
}

void freeall(std::vector<Loaded> &objects)
{
    for (Loaded &l : objects) {
        delete l.object;
        delete l.data;
    }
    objects.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (stack == nullptr)
        init();
    std::vector<Loaded> first = readall(std::string((const char *)data, size));
    std::string once = writeall(first);
    // Paragraphs merge and drop runs of a file as they write them, so a field text in
    // paragraphs is compared from its second writing on; everything else from the first.
    bool paragraphs = false;
    for (const Loaded &l : first)
        paragraphs = paragraphs || (l.data != nullptr && l.data->peekparagraphs() != nullptr);
    freeall(first);
    if (paragraphs) {
        std::vector<Loaded> again = readall(once);
        once = writeall(again);
        freeall(again);
    }
    std::vector<Loaded> second = readall(once);
    std::string twice = writeall(second);
    freeall(second);
    fuzz::samewritings(once, twice);
    HXeerror->clear();
    HXperror->clear();
    return 0;
}
