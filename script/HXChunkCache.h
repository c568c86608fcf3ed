// Positions that chunk reads found in one container's text, so that the next read of a
// chunk nearby resumes there instead of scanning from the start: reading line i + 1 after
// line i costs the length of one line, not of all the lines before it.
//
// The owner of the text (a variable; any container that keeps its text between reads can
// hold one) keeps one invariant: every slot describes the text as it is now. A change to
// the text calls reset, or changedfrom(offset) when only bytes from offset on changed (an
// edit in place). A slot says: in a range that starts at start, skipping index elements of
// the slot's level (with the slot's delimiter) stopped at offset, before the range's end.
// That depends only on the bytes in [start, offset), so it holds for every range that
// starts at start and reaches past offset, whatever its end: one slot serves "line i" and
// "item j of line i", which ranges by the line, alike.
#ifndef HX_CHUNKCACHE_H
#define HX_CHUNKCACHE_H

#include "foundation/HXDefs.h"

class HXChunkCache {
public:
    // The levels that scan their text element by element.
    enum Level { CL_LINE, CL_ITEM, CL_WORD, CL_LEVELS };
    struct Slot {
        int4 start;         // where the range starts
        int4 index;         // elements skipped from start
        int4 offset;        // where the skipping stopped: the start of element index
        char delimiter;     // of lines and items; words have none
        bool valid;
    };

    HXChunkCache() : text(nullptr) { reset(); }

    void reset() {
        for (Slot &s : slots)
            s.valid = false;
    }
    // Only bytes at offset and after changed; the text now starts at t.
    void changedfrom(uint4 offset, const char *t) {
        for (Slot &s : slots)
            if (s.valid && (uint4)s.offset > offset)
                s.valid = false;
        text = t;
    }
    // The slots describe the text that starts at t; a text somewhere else is another text.
    void bind(const char *t) {
        if (t != text) {
            reset();
            text = t;
        }
    }
    // The slot of a level for a range [start, end) with that delimiter, or none.
    const Slot *find(Level l, char delimiter, int4 start, int4 end) const {
        const Slot &s = slots[l];
        return s.valid && s.start == start && s.delimiter == delimiter && s.offset < end
            ? &s : nullptr;
    }
    void store(Level l, char delimiter, int4 start, int4 index, int4 offset) {
        slots[l] = {start, index, offset, delimiter, true};
    }

private:
    const char *text;
    Slot slots[CL_LEVELS];
};

#endif
