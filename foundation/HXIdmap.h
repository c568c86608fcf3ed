// A map from 32-bit ids to pointers, for lookups by id that must not walk a ring.
//
// Open addressing over a power-of-two table of slots, in Robin Hood order: along a probe
// run the entries' distances from their home slots never drop by more than one from one
// slot to the next, so a lookup stops at the first entry nearer its home than the key
// would be, and an erase shifts the following entries back only until one sits at its
// home. A slot whose value is null is empty. The table doubles before it passes seven
// eighths full (the order keeps probe runs short that full, and a field holds an entry
// for each card), so inserts stay amortised constant, and halves when it falls below an
// eighth, so a map emptied by deletions gives its memory back. The map owns neither its
// keys' objects nor their values.
//
// Ids come mostly in runs (a stack hands them out counting up), so a key's home is first
// its low bits with the high ones folded in: neighbouring ids sit in neighbouring slots,
// and walking the cards in order reads the table in order instead of missing the cache at
// every card. Keys that pile up under that (a damaged file's ids, all multiples of the
// table's size) make a long probe run; the map then scatters every key by a
// multiplicative hash from there on.
#ifndef HX_IDMAP_H
#define HX_IDMAP_H

#include <cassert>

#include "system/HXDefs.h"

template <class T> class HXIdmap {
    struct Slot {
        uint4 key;
        T *value;
    };
    Slot *slots = nullptr;
    uint4 bits = 0;     // the table holds 1 << bits slots (none while bits is 0)
    uint4 count = 0;
    bool scatter = false;

    static constexpr uint4 MIN_BITS = 3;
    // An insert that carries an entry further than this from its home scatters the keys.
    static constexpr uint4 LONG_RUN = 48;

    uint4 mask() const { return (1u << bits) - 1; }
    uint4 home(uint4 key) const
    {
        if (scatter)
            return (uint4)(key * 2654435769u) >> (32 - bits);
        uint4 folded = key;
        for (uint4 shift = bits; shift < 32; shift += bits)
            folded ^= key >> shift;
        return folded & mask();
    }
    // How far slot i's entry lies past its home.
    uint4 distance(uint4 i) const { return (i - home(slots[i].key)) & mask(); }

    // The slot of key, or none (the table's size).
    uint4 locate(uint4 key) const
    {
        if (bits == 0)
            return 0;
        uint4 i = home(key);
        for (uint4 d = 0;; d++, i = (i + 1) & mask()) {
            if (slots[i].value == nullptr || distance(i) < d)
                return 1u << bits;
            if (slots[i].key == key)
                return i;
        }
    }

    // Places an entry whose key is not in the table, which has room; false when it had to
    // be carried further than LONG_RUN.
    bool place(Slot entry)
    {
        uint4 i = home(entry.key);
        bool longrun = false;
        for (uint4 d = 0;; d++, i = (i + 1) & mask()) {
            if (d > LONG_RUN)
                longrun = true;
            if (slots[i].value == nullptr) {
                slots[i] = entry;
                return !longrun;
            }
            uint4 theirs = distance(i);
            if (theirs < d) {
                Slot t = slots[i];
                slots[i] = entry;
                entry = t;
                d = theirs;
            }
        }
    }

    void rehash(uint4 newbits)
    {
        Slot *old = slots;
        uint4 oldsize = bits == 0 ? 0 : 1u << bits;
        slots = new Slot[1u << newbits]();
        bits = newbits;
        bool longrun = false;
        for (uint4 i = 0; i < oldsize; i++)
            if (old[i].value != nullptr && !place(old[i]))
                longrun = true;
        delete[] old;
        if (longrun && !scatter) {
            scatter = true;
            rehash(bits);
        }
    }

public:
    HXIdmap() = default;
    HXIdmap(const HXIdmap &) = delete;
    HXIdmap &operator=(const HXIdmap &) = delete;
    ~HXIdmap() { delete[] slots; }

    uint4 size() const { return count; }

    T *find(uint4 key) const
    {
        uint4 i = locate(key);
        return bits == 0 || i == 1u << bits ? nullptr : slots[i].value;
    }

    // Makes value (not null) the entry of key, replacing any.
    void set(uint4 key, T *value)
    {
        T *had = insert(key, value);
        if (had != nullptr)
            slots[locate(key)].value = value;
    }

    // Makes value (not null) the entry of key unless key has one; returns the entry it
    // had, or none. One lookup, where a find before a set takes two.
    T *insert(uint4 key, T *value)
    {
        assert(value != nullptr);
        uint4 i = locate(key);
        if (bits != 0 && i != 1u << bits)
            return slots[i].value;
        if (bits == 0)
            rehash(MIN_BITS);
        else if ((uint64_t)(count + 1) * 8 > (uint64_t)7 << bits)
            rehash(bits + 1);
        count++;
        if (!place({ key, value }) && !scatter) {
            scatter = true;
            rehash(bits);
        }
        return nullptr;
    }

    void erase(uint4 key)
    {
        uint4 i = locate(key);
        if (bits == 0 || i == 1u << bits)
            return;
        // Backward shift: the entries after it that lie past their homes move up one.
        uint4 next = (i + 1) & mask();
        while (slots[next].value != nullptr && distance(next) != 0) {
            slots[i] = slots[next];
            i = next;
            next = (next + 1) & mask();
        }
        slots[i] = { 0, nullptr };
        count--;
        if (bits > MIN_BITS && (uint64_t)count * 8 < (uint64_t)1 << bits)
            rehash(bits - 1);
    }

    void clear()
    {
        delete[] slots;
        slots = nullptr;
        bits = 0;
        count = 0;
        scatter = false;
    }
};

#endif
