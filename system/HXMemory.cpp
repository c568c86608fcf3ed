// Bringing fresh pages in ahead.
#include "system/HXMemory.h"

#include <cstdint>
#include <vector>

#include "system/HXBands.h"

// Older headers lack it; an older system refuses it.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

const uintptr_t PAGE = 4096;
// Below this a thread's start costs about what it saves.
const size_t SIDE_BY_SIDE = (size_t)4 << 20;
// Past about six threads the kernel got slower per page: they wait on each other.
const uint4 MOST_THREADS = 6;

struct Pages {
    uintptr_t from, to;
};

// One thread's share: the pages [first, last) counted through the stretches in turn.
struct Share {
    const Pages *stretches;
    size_t n;
    uintptr_t first, last;
};

void bringin(uintptr_t from, uintptr_t to)
{
    if (to > from)
        (void)madvise((void *)from, to - from, MADV_POPULATE_WRITE);
}

void *bringshare(void *p)
{
    const Share *s = static_cast<const Share *>(p);
    uintptr_t counted = 0;
    for (size_t i = 0; i < s->n && counted < s->last; i++) {
        uintptr_t pages = (s->stretches[i].to - s->stretches[i].from) / PAGE;
        uintptr_t a = s->first > counted ? s->first : counted;
        uintptr_t b = s->last < counted + pages ? s->last : counted + pages;
        if (b > a)
            bringin(s->stretches[i].from + (a - counted) * PAGE,
                    s->stretches[i].from + (b - counted) * PAGE);
        counted += pages;
    }
    return nullptr;
}

} // namespace

void HXS_populate(const HXSpan *spans, size_t n, bool sidebyside)
{
    // Every page that holds a byte of a span is mapped, and bringing a page in leaves its
    // bytes as they are: the pages at a span's ends are taken whole, and spans that meet
    // in a page (blocks side by side on the heap) become one stretch.
    std::vector<Pages> stretches;
    uintptr_t pages = 0;
    for (size_t i = 0; i < n; i++) {
        if (spans[i].size == 0)
            continue;
        uintptr_t at = (uintptr_t)spans[i].at;
        uintptr_t from = at & ~(PAGE - 1);
        uintptr_t to = (at + spans[i].size + PAGE - 1) & ~(PAGE - 1);
        if (!stretches.empty() && from <= stretches.back().to && to >= stretches.back().from) {
            Pages &last = stretches.back();
            pages -= (last.to - last.from) / PAGE;
            last.from = from < last.from ? from : last.from;
            last.to = to > last.to ? to : last.to;
            pages += (last.to - last.from) / PAGE;
        } else {
            stretches.push_back({from, to});
            pages += (to - from) / PAGE;
        }
    }
    uint4 k = !sidebyside || pages * PAGE < SIDE_BY_SIDE ? 1 : HXS_processors(MOST_THREADS);
    if (k == 1) {
        for (const Pages &s : stretches)
            bringin(s.from, s.to);
        return;
    }
    std::vector<Share> shares(k);
    std::vector<void *> bands(k);
    for (uint4 j = 0; j < k; j++) {
        shares[j] = {stretches.data(), stretches.size(), pages * j / k, pages * (j + 1) / k};
        bands[j] = &shares[j];
    }
    HXS_runbands(bringshare, bands.data(), k, (size_t)64 << 10);
}
