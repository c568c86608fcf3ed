// A map from 32-bit ids to pointers, for lookups by id that must not walk a ring.
//
// Open addressing with linear probing over a power-of-two table of slots; a slot whose
// value is null is empty. Erasing shifts the rest of its probe run back, so there are no
// tombstones and every probe ends at the first empty slot. The table doubles before it
// passes three quarters full, so inserts stay amortised constant, and halves when it falls
// below an eighth, so a map emptied by deletions gives its memory back. The map owns
// neither its keys' objects nor their values.
#ifndef HX_IDMAP_H
#define HX_IDMAP_H

#include <cassert>
#include <cstring>

#include "foundation/HXDefs.h"

template <class T> class HXIdmap {
    struct Slot {
        uint4 key;
        T *value;
    };
    Slot *slots = nullptr;
    uint4 bits = 0;     // the table holds 1 << bits slots (none while bits is 0)
    uint4 count = 0;

    static constexpr uint4 MIN_BITS = 3;

    uint4 home(uint4 key) const
    {
        // Fibonacci hashing: card ids are consecutive, the top bits of the product are not.
        return (uint4)(key * 2654435769u) >> (32 - bits);
    }
    uint4 mask() const { return (1u << bits) - 1; }

    void rehash(uint4 newbits)
    {
        Slot *old = slots;
        uint4 oldsize = bits == 0 ? 0 : 1u << bits;
        slots = new Slot[1u << newbits]();
        bits = newbits;
        for (uint4 i = 0; i < oldsize; i++)
            if (old[i].value != nullptr) {
                uint4 j = home(old[i].key);
                while (slots[j].value != nullptr)
                    j = (j + 1) & mask();
                slots[j] = old[i];
            }
        delete[] old;
    }

    // The slot holding key, or the empty slot that ends its probe run.
    uint4 probe(uint4 key) const
    {
        uint4 i = home(key);
        while (slots[i].value != nullptr && slots[i].key != key)
            i = (i + 1) & mask();
        return i;
    }

public:
    HXIdmap() = default;
    HXIdmap(const HXIdmap &) = delete;
    HXIdmap &operator=(const HXIdmap &) = delete;
    ~HXIdmap() { delete[] slots; }

    uint4 size() const { return count; }

    T *find(uint4 key) const
    {
        return bits == 0 ? nullptr : slots[probe(key)].value;
    }

    // Makes value (not null) the entry of key, replacing any.
    void set(uint4 key, T *value)
    {
        assert(value != nullptr);
        if (bits == 0)
            rehash(MIN_BITS);
        uint4 i = probe(key);
        if (slots[i].value == nullptr) {
            if ((uint64_t)(count + 1) * 4 > (uint64_t)3 << bits) {
                rehash(bits + 1);
                i = probe(key);
            }
            count++;
        }
        slots[i] = { key, value };
    }

    void erase(uint4 key)
    {
        if (bits == 0)
            return;
        uint4 i = probe(key);
        if (slots[i].value == nullptr)
            return;
        // Backward shift: each later entry of the run whose home does not lie between the
        // hole and itself moves into the hole.
        uint4 hole = i;
        uint4 j = i;
        while (true) {
            j = (j + 1) & mask();
            if (slots[j].value == nullptr)
                break;
            uint4 h = home(slots[j].key);
            if (((j - h) & mask()) >= ((j - hole) & mask())) {
                slots[hole] = slots[j];
                hole = j;
            }
        }
        slots[hole] = { 0, nullptr };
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
    }
};

#endif
