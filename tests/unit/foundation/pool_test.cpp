// The pool of small blocks: blocks of every size apart from each other and aligned, freed
// blocks given again to their size, the sizes it does not carve, many chunks, and chunks
// mapped ahead for blocks to come.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "foundation/HXPool.h"

namespace {

struct Block {
    unsigned char *p;
    size_t size;
};

// Fills each block with a byte of its own and checks that no other block wrote over it.
void expectapart(const std::vector<Block> &blocks)
{
    for (size_t i = 0; i < blocks.size(); i++)
        memset(blocks[i].p, (int)(i * 7 + 1) & 0xFF, blocks[i].size);
    for (size_t i = 0; i < blocks.size(); i++)
        for (size_t k = 0; k < blocks[i].size; k++)
            ASSERT_EQ(blocks[i].p[k], (unsigned char)((i * 7 + 1) & 0xFF))
                << "block " << i << " of " << blocks[i].size << " bytes, byte " << k;
}

} // namespace

TEST(Pool, BlocksOfEverySizeAreApartAndAligned)
{
    for (bool carving : {true, false}) {
        SCOPED_TRACE(carving ? "carving" : "through new");
        HXPool pool(carving);
        std::vector<Block> blocks;
        for (size_t size : {1, 2, 15, 16, 17, 31, 32, 33, 100, 224, 511, 512, 513, 4096, 0})
            for (int i = 0; i < 3; i++) {
                Block b = {static_cast<unsigned char *>(pool.allocate(size)), size};
                ASSERT_NE(b.p, nullptr);
                EXPECT_EQ((uintptr_t)b.p % alignof(std::max_align_t), 0u) << size;
                blocks.push_back(b);
            }
        expectapart(blocks);
        for (const Block &b : blocks)
            pool.release(b.p, b.size);
        EXPECT_EQ(pool.chunks(), carving ? 1u : 0u);
    }
}

TEST(Pool, AFreedBlockServesItsSizeAgain)
{
    HXPool pool;
    void *a = pool.allocate(40);
    void *b = pool.allocate(40);
    pool.release(a, 40);
    EXPECT_EQ(pool.allocate(33), a);        // the same size of 48 bytes
    void *c = pool.allocate(40);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    pool.release(b, 40);
    EXPECT_NE(pool.allocate(64), b);         // another size does not take it
    EXPECT_EQ(pool.allocate(48), b);
    pool.release(nullptr, 40);               // harmless, as delete of none is
}

TEST(Pool, ManyBlocksFillChunkAfterChunk)
{
    HXPool pool;
    const size_t n = 3 * HXPool::CHUNK / 224;
    std::vector<Block> blocks;
    std::set<uintptr_t> chunks;
    for (size_t i = 0; i < n; i++) {
        // Every size in turn, so that the end of a chunk goes to the lists of the sizes
        // it still holds.
        size_t size = i % 5 == 0 ? 224 : 16 + (i * 37) % 497;
        Block b = {static_cast<unsigned char *>(pool.allocate(size)), size};
        blocks.push_back(b);
        chunks.insert((uintptr_t)b.p & ~(uintptr_t)(HXPool::CHUNK - 1));
    }
    EXPECT_GE(pool.chunks(), 3u);
    EXPECT_EQ(chunks.size(), pool.chunks());   // every block inside one aligned chunk
    expectapart(blocks);
    size_t before = pool.chunks();
    for (const Block &b : blocks)
        pool.release(b.p, b.size);
    // Freed, they are given again: as many blocks again take no new chunk.
    for (const Block &b : blocks)
        (void)pool.allocate(b.size);
    EXPECT_EQ(pool.chunks(), before);
}

// Blocks expected are carved from the chunks mapped for them, inside the pages handed back
// to bring in, for a fresh pool and for one whose chunk is begun; a pool that hands its
// blocks to new expects nothing.
TEST(Pool, ExpectedBlocksComeFromTheChunksMappedForThem)
{
    const size_t size = 80, count = 3 * HXPool::CHUNK / size + 5;
    for (size_t before : { (size_t)0, (size_t)1000 }) {
        SCOPED_TRACE(::testing::Message() << before << " blocks before");
        HXPool pool;
        std::vector<Block> blocks;
        for (size_t i = 0; i < before; i++)
            (void)pool.allocate(48);
        std::vector<HXSpan> pages;
        pool.expect(count, size, pages);
        size_t mapped = pool.chunks();
        EXPECT_GE(mapped, 3u);
        HXS_populate(pages.data(), pages.size());
        for (size_t i = 0; i < count; i++) {
            Block b = {static_cast<unsigned char *>(pool.allocate(size)), size};
            bool inside = false;
            for (const HXSpan &s : pages)
                inside = inside || (b.p >= (unsigned char *)s.at
                                    && b.p + size <= (unsigned char *)s.at + s.size);
            ASSERT_TRUE(inside) << "block " << i;
            blocks.push_back(b);
        }
        EXPECT_EQ(pool.chunks(), mapped);
        expectapart(blocks);
        // Past what was expected the pool goes on as before.
        (void)pool.allocate(size);
    }
    HXPool plain(false);
    std::vector<HXSpan> pages;
    plain.expect(100, size, pages);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(plain.chunks(), 0u);
}

// Blocks taken in runs are the blocks that one call of allocate each would give, in their
// order: from the size's list first, through the ends of chunks and the steps of their
// pages, and from chunks expected; a pool that hands its blocks to new gives one at a time.
TEST(Pool, RunsGiveTheBlocksThatAllocateGives)
{
    const size_t size = 80, count = 3 * HXPool::CHUNK / size + 7;
    // Where a block lies: which of the pool's chunks, in the order they came, and where in it.
    struct Place {
        size_t chunk;
        uintptr_t offset;
        bool operator==(const Place &o) const { return chunk == o.chunk && offset == o.offset; }
    };
    auto places = [](const std::vector<char *> &blocks) {
        std::vector<uintptr_t> chunks;
        std::vector<Place> out;
        for (char *b : blocks) {
            uintptr_t c = (uintptr_t)b & ~(uintptr_t)(HXPool::CHUNK - 1);
            size_t i = 0;
            while (i < chunks.size() && chunks[i] != c)
                i++;
            if (i == chunks.size())
                chunks.push_back(c);
            out.push_back({i, (uintptr_t)b - c});
        }
        return out;
    };
    for (bool expected : {false, true}) {
        SCOPED_TRACE(expected ? "expected" : "not expected");
        std::vector<char *> one[2];
        for (int way = 0; way < 2; way++) {
            HXPool pool;
            // A history of other sizes, and three blocks of this size freed.
            std::vector<void *> freed;
            for (int i = 0; i < 100; i++) {
                (void)pool.allocate(48);
                void *b = pool.allocate(size);
                if (i % 30 == 7)
                    freed.push_back(b);
            }
            for (void *b : freed)
                pool.release(b, size);
            if (expected) {
                std::vector<HXSpan> pages;
                pool.expect(count, size, pages);
                HXS_populate(pages.data(), pages.size());
            }
            if (way == 0) {
                for (size_t i = 0; i < count; i++)
                    one[way].push_back(static_cast<char *>(pool.allocate(size)));
            } else {
                size_t runs = 0;
                for (size_t left = count; left > 0; runs++) {
                    char *at;
                    size_t n = pool.allocaterun(size, left, at);
                    ASSERT_GE(n, 1u);
                    ASSERT_LE(n, left);
                    for (size_t i = 0; i < n; i++)
                        one[way].push_back(at + i * size);
                    left -= n;
                }
                // The three freed blocks one by one, then a run for each stretch of pages.
                EXPECT_LT(runs, 3 + 2 * (count * size / HXPool::FILLSTEP + 4)) << runs;
            }
            std::vector<Block> blocks;
            for (char *b : one[way])
                blocks.push_back({reinterpret_cast<unsigned char *>(b), size});
            expectapart(blocks);
        }
        ASSERT_EQ(one[0].size(), one[1].size());
        std::vector<Place> a = places(one[0]), b = places(one[1]);
        for (size_t i = 0; i < a.size(); i++)
            ASSERT_TRUE(a[i] == b[i]) << "block " << i << ": chunk " << a[i].chunk << " at "
                                      << a[i].offset << " against chunk " << b[i].chunk
                                      << " at " << b[i].offset;
    }
    HXPool plain(false);
    char *at = nullptr;
    EXPECT_EQ(plain.allocaterun(size, 50, at), 1u);
    ASSERT_NE(at, nullptr);
    plain.release(at, size);
}
