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
