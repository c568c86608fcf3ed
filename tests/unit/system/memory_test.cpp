// Pages brought in ahead: every page that holds a byte of a span comes in, with its bytes
// as they were, and no page that holds none; on this thread and on several.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "system/HXMemory.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

const size_t PAGE = 4096;

struct Case {
    const char *what;
    size_t pages;                               // of the fresh mapping
    std::vector<std::pair<size_t, size_t>> spans;   // byte offset and size in it
};

// Which pages of the mapping at base are in memory.
std::vector<bool> resident(char *base, size_t pages)
{
    std::vector<unsigned char> in(pages);
    EXPECT_EQ(mincore(base, pages * PAGE, in.data()), 0);
    std::vector<bool> out(pages);
    for (size_t i = 0; i < pages; i++)
        out[i] = (in[i] & 1) != 0;
    return out;
}

} // namespace

TEST(Populate, BringsInThePagesOfTheSpansAndNoOthers)
{
    // A system older than the call brings nothing in ahead: pages come as touched.
    char *probe = static_cast<char *>(mmap(nullptr, PAGE, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(probe, MAP_FAILED);
    bool brings = madvise(probe, PAGE, MADV_POPULATE_WRITE) == 0;
    munmap(probe, PAGE);
    if (!brings)
        GTEST_SKIP() << "this system does not bring pages in ahead";
    std::vector<std::pair<size_t, size_t>> many;    // heap-like blocks a header apart
    for (size_t at = 3 * PAGE + 40; at + 70000 < 2000 * PAGE; at += 70016)
        many.push_back({at, 70000});
    const Case cases[] = {
        { "one span inside a page", 8, { { 5000, 10 } } },
        { "across page ends", 8, { { 4000, 200 } } },
        { "whole pages", 8, { { 2 * PAGE, 3 * PAGE } } },
        { "empty spans", 8, { { 3 * PAGE, 0 }, { 100, 0 } } },
        { "apart by whole pages", 16, { { 100, 50 }, { 6 * PAGE + 8, PAGE }, { 12 * PAGE, 1 } } },
        { "meeting in a page", 16, { { 100, PAGE }, { PAGE + 200, 2 * PAGE } } },
        { "out of order", 16, { { 10 * PAGE, 10 }, { 2 * PAGE, 10 } } },
        { "side by side: many blocks", 2048, many },
        { "side by side: one big span", 3000, { { 7, 2990 * PAGE } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char *base = static_cast<char *>(mmap(nullptr, c.pages * PAGE, PROT_READ | PROT_WRITE,
                                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(base, MAP_FAILED);
        // A byte written before stays as it was.
        base[5 * PAGE + 3] = 'k';
        std::vector<HXSpan> spans;
        std::vector<bool> want(c.pages, false);
        want[5] = true;
        for (const auto &s : c.spans) {
            spans.push_back({base + s.first, s.second});
            if (s.second > 0)
                for (size_t p = s.first / PAGE; p <= (s.first + s.second - 1) / PAGE; p++)
                    want[p] = true;
        }
        HXS_populate(spans.data(), spans.size());
        EXPECT_EQ(base[5 * PAGE + 3], 'k');
        std::vector<bool> got = resident(base, c.pages);
        for (size_t i = 0; i < c.pages; i++)
            EXPECT_EQ(got[i], want[i]) << "page " << i;
        for (size_t i = 0; i < c.pages; i++) {
            if (i != 5 && got[i]) {
                ASSERT_EQ(base[i * PAGE + 1], 0) << "page " << i;    // fresh pages read zero
            }
        }
        munmap(base, c.pages * PAGE);
    }
}
