// Positions that chunk reads found in one container's text, so that the next read of a
// chunk nearby resumes there instead of scanning from the start: reading line i + 1 after
// line i costs the length of one line, not of all the lines before it.
//
// The owner of the text (a variable; any container that keeps its text between reads can
// hold one) keeps one invariant: every slot describes the text as it is now. A change to
// the text calls reset, or changedfrom(offset) when only bytes from offset on changed (an
// edit in place). A slot says: in a range that starts at start, skipping index elements of
// the slot's level (with the slot's delimiter) stopped at offset, before the range's end.
// That depends only on the bytes in [start, offset) (for words and tokens, on the byte at
// offset too), so it holds for every range that starts at start and reaches past offset,
// whatever its end: one slot serves "line i" and "item j of line i", which ranges by the
// line, alike.
//
// Words and tokens can only be found from the front (a quote makes the way back
// ambiguous), so for them the cache also keeps marks: the start of every STEP-th element
// of one range, which bring element i within STEP elements of a known place from either
// side. And for negative indexes it keeps the count of one range's elements. Marks and
// counts are made only when those levels are read, in a part of their own.
//
// Resetting is one increment: every slot, mark and count carries the generation it was
// made in, and holds only while the cache is still in that generation.
#ifndef HX_CHUNKCACHE_H
#define HX_CHUNKCACHE_H

#include <vector>

#include "system/HXDefs.h"

class HXChunkCache {
public:
    // The levels that scan their text element by element.
    enum Level { CL_LINE, CL_ITEM, CL_WORD, CL_TOKEN, CL_LEVELS };
    struct Slot {
        int4 start;         // where the range starts
        int4 index;         // elements skipped from start
        int4 offset;        // where the skipping stopped: the start of element index
        char delimiter;     // of lines and items; words and tokens have none
        uint4 generation;
    };
    // A mark every STEP elements: walking to element i from the mark before it costs at
    // most STEP elements.
    static constexpr int4 STEP = 16;
    struct Marks {
        int4 start = 0;
        uint4 generation = 0;
        std::vector<int4> at;       // at[k]: where element k * STEP of the range starts
    };
    struct Count {
        int4 start = 0;
        int4 end = 0;
        char delimiter = '\0';
        int4 n = 0;
        uint4 generation = 0;
    };

    HXChunkCache() : text(nullptr), generation(1), extra(nullptr)
    {
        for (Slot &s : slots)
            s.generation = 0;
    }
    // A copy describes no text yet.
    HXChunkCache(const HXChunkCache &) : HXChunkCache() {}
    HXChunkCache &operator=(const HXChunkCache &)
    {
        reset();
        return *this;
    }
    ~HXChunkCache() { delete extra; }

    void reset()
    {
        // Generation 0 is never current: a wrap-around clears every slot first.
        if (++generation == 0) {
            for (Slot &s : slots)
                s.generation = 0;
            if (extra != nullptr) {
                for (Marks &m : extra->marks)
                    m.generation = 0;
                for (Count &c : extra->counts)
                    c.generation = 0;
            }
            generation = 1;
        }
    }
    // Only bytes at offset and after changed; the text now starts at t.
    void changedfrom(uint4 offset, const char *t)
    {
        for (int l = 0; l < CL_LEVELS; l++) {
            Slot &s = slots[l];
            // A word's or token's start depends on the byte it starts at, a line's or
            // item's only on the delimiter before it.
            bool delimited = l == CL_LINE || l == CL_ITEM;
            if (s.generation == generation
                && (delimited ? (uint4)s.offset > offset : (uint4)s.offset >= offset))
                s.generation = 0;
        }
        if (extra != nullptr) {
            for (Marks &m : extra->marks)
                if (m.generation == generation)
                    while (!m.at.empty() && (uint4)m.at.back() >= offset)
                        m.at.pop_back();
            for (Count &c : extra->counts)
                if (c.generation == generation && (uint4)c.end > offset)
                    c.generation = 0;
        }
        text = t;
    }
    // The slots describe the text that starts at t; a text somewhere else is another text.
    void bind(const char *t)
    {
        if (t != text) {
            reset();
            text = t;
        }
    }
    // The slot of a level for a range [start, end) with that delimiter, or none.
    const Slot *find(Level l, char delimiter, int4 start, int4 end) const
    {
        const Slot &s = slots[l];
        return s.generation == generation && s.start == start && s.delimiter == delimiter
                && s.offset < end ? &s : nullptr;
    }
    void store(Level l, char delimiter, int4 start, int4 index, int4 offset)
    {
        slots[l] = {start, index, offset, delimiter, generation};
    }

    // The marks of words or tokens for a range from start, emptied when they were of
    // another range or another text.
    Marks &marks(Level l, int4 start)
    {
        Marks &m = getextra().marks[l == CL_TOKEN ? 1 : 0];
        if (m.generation != generation || m.start != start) {
            m.at.clear();
            m.start = start;
            m.generation = generation;
        }
        return m;
    }
    // The count of a level's elements in [start, end), or -1 when it is not known.
    int4 count(Level l, char delimiter, int4 start, int4 end) const
    {
        if (extra == nullptr)
            return -1;
        const Count &c = extra->counts[l];
        return c.generation == generation && c.start == start && c.end == end
                && c.delimiter == delimiter ? c.n : -1;
    }
    void storecount(Level l, char delimiter, int4 start, int4 end, int4 n)
    {
        getextra().counts[l] = Count{start, end, delimiter, n, generation};
    }

private:
    struct Extra {
        Marks marks[2];             // words, tokens
        Count counts[CL_LEVELS];
    };
    const char *text;
    uint4 generation;
    Slot slots[CL_LEVELS];
    Extra *extra;

    Extra &getextra()
    {
        if (extra == nullptr)
            extra = new Extra;
        return *extra;
    }
};

#endif
