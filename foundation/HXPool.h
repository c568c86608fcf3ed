// Small blocks for what a stack holds by the thousand: cards, their references and the
// per-card content of fields and buttons.
//
// A stack file's load makes several such blocks for every card; through the general
// allocator its bookkeeping, and above all the page faults of its heap's fresh pages, took
// most of the load. The pool carves blocks from chunks of 2 MB, whose pages (past the first
// chunk) come in steps of FILLSTEP by one call each, or, for the blocks of a big text's
// paragraphs (expect), all at once with the text's, side by side.
// Blocks come in sizes of 16 bytes up to MAXBLOCK; a freed block goes on its size's list
// for the next block of that size, and chunks are never given back (a stack closed leaves
// its blocks to the next one read). Anything larger goes to operator new.
//
// Main thread only. In the sanitizer builds the shared pool hands every block to operator
// new, so that the sanitizers watch each one; a pool made for a test can still carve.
#ifndef HX_POOL_H
#define HX_POOL_H

#include <cstddef>
#include <vector>

#include "system/HXMemory.h"

class HXPool {
public:
    static constexpr size_t MAXBLOCK = 512;
    static constexpr size_t GRAIN = 16;
    static constexpr size_t CHUNK = (size_t)2 << 20;
    static constexpr size_t FILLSTEP = (size_t)256 << 10;

    explicit HXPool(bool carving = true);
    // Unmaps the chunks: every block of the pool must be gone.
    ~HXPool();
    HXPool(const HXPool &) = delete;
    HXPool &operator=(const HXPool &) = delete;

    // A block of size bytes (any size; 0 gives a block of its own), aligned for any object;
    // throws std::bad_alloc when memory runs out, as new does. A block from a list or from
    // pages already filled is taken inline: a stack's load takes several for every card.
    void *allocate(size_t size)
    {
        if (carving && size != 0 && size <= MAXBLOCK) {
            size_t c = (size - 1) / GRAIN;
            Free *f = lists[c];
            if (f != nullptr) {
                lists[c] = f->next;
                return f;
            }
            size_t bytes = (c + 1) * GRAIN;
            if (bump != nullptr && (size_t)(filled - bump) >= bytes) {
                void *block = bump;
                bump += bytes;
                return block;
            }
        }
        return carve(size);
    }
    // The next blocks of size bytes, as many calls of allocate would give them, taken
    // together: at most count of them, lying one after another from at on, each size
    // rounded up to GRAIN apart; how many, at least one. A big text's load takes a block
    // for each of its lines.
    size_t allocaterun(size_t size, size_t count, char *&at)
    {
        if (carving && size != 0 && size <= MAXBLOCK && count > 1) {
            size_t c = (size - 1) / GRAIN;
            size_t bytes = (c + 1) * GRAIN;
            if (lists[c] == nullptr && bump != nullptr && (size_t)(filled - bump) >= bytes) {
                size_t n = (size_t)(filled - bump) / bytes;
                if (n > count)
                    n = count;
                at = bump;
                bump += n * bytes;
                return n;
            }
        }
        at = static_cast<char *>(allocate(size));
        return 1;
    }
    // Gives back a block of this pool, with the size it was asked with.
    void release(void *block, size_t size);
    // Whether it carves blocks, or hands each to operator new (for the sanitizers).
    bool carves() const { return carving; }
    // The chunks mapped so far.
    size_t chunks() const { return nchunks; }
    // Blocks of size bytes for count objects are about to be made: maps the chunks they
    // will be carved from and adds to pages what is to be brought in for them, so that
    // the caller brings it in with other pages (HXS_populate), rather than a step at a
    // time.
    void expect(size_t count, size_t size, std::vector<HXSpan> &pages);
    // The pool of the engine's objects (never destroyed: blocks may outlive static data).
    static HXPool &shared();

private:
    struct Free {
        Free *next;
    };
    static constexpr size_t NCLASSES = MAXBLOCK / GRAIN;
    bool carving;
    Free *lists[NCLASSES] = {};
    char *bump = nullptr;       // the rest of the last chunk
    char *end = nullptr;
    char *filled = nullptr;     // the chunk's pages up to here are in memory
    void **chunklist = nullptr; // every chunk, to unmap them
    size_t nchunks = 0;
    size_t chunkroom = 0;
    // Chunks that expect mapped and filled ahead (up to filled), the next last: newchunk
    // takes them first.
    struct Ready {
        char *at, *filled;
    };
    Ready ready[32] = {};
    size_t nready = 0;

    // allocate where it cannot take a block inline.
    void *carve(size_t size);
    // A fresh chunk, in the chunk list.
    char *mapchunk();
    void newchunk();
    // Brings the pages for bytes more at the bump into memory.
    void fill(size_t bytes);
};

#endif
