// The pool of small blocks.
#include "foundation/HXPool.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>

// Older headers lack it; an older system refuses it, and the pages fill as they are used.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// The leak checker does not look into the chunks: what only a pooled block points to
// would be taken for leaked.
#if defined(__SANITIZE_ADDRESS__)
const bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
const bool SANITIZED = true;
#else
const bool SANITIZED = false;
#endif
#else
const bool SANITIZED = false;
#endif

} // namespace

HXPool::HXPool(bool carve) : carving(carve) {}

HXPool::~HXPool()
{
    for (size_t i = 0; i < nchunks; i++)
        (void)munmap(chunklist[i], CHUNK);
    delete[] chunklist;
}

HXPool &HXPool::shared()
{
    static HXPool *pool = new HXPool(!SANITIZED);
    return *pool;
}

char *HXPool::mapchunk()
{
    if (nchunks == chunkroom) {
        size_t room = chunkroom == 0 ? 16 : chunkroom * 2;
        void **grown = new void *[room];
        if (nchunks > 0)
            memcpy(grown, chunklist, nchunks * sizeof(void *));
        delete[] chunklist;
        chunklist = grown;
        chunkroom = room;
    }
    // Twice the size, then cut to a chunk on a 2 MB boundary: a system that gives huge
    // pages unasked can give it one.
    void *m = mmap(nullptr, 2 * CHUNK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    uintptr_t at = (uintptr_t)m;
    uintptr_t aligned = (at + CHUNK - 1) & ~(uintptr_t)(CHUNK - 1);
    if (aligned > at)
        (void)munmap(m, aligned - at);
    if (aligned + CHUNK < at + 2 * CHUNK)
        (void)munmap((void *)(aligned + CHUNK), at + 2 * CHUNK - (aligned + CHUNK));
    chunklist[nchunks++] = (void *)aligned;
    return (char *)aligned;
}

void HXPool::newchunk()
{
    if (nready > 0) {
        nready--;
        bump = ready[nready].at;
        filled = ready[nready].filled;
        end = bump + CHUNK;
        return;
    }
    bump = filled = mapchunk();
    end = bump + CHUNK;
}

void HXPool::expect(size_t count, size_t size, std::vector<HXSpan> &pages)
{
    if (!carving || count == 0 || size == 0 || size > MAXBLOCK || nready > 0)
        return;
    size_t bytes = count * ((size + GRAIN - 1) / GRAIN * GRAIN);
    if (bump != nullptr) {
        // From the bump: the first chunk counts as filled, but its pages come as touched.
        size_t here = bytes < (size_t)(end - bump) ? bytes : (size_t)(end - bump);
        pages.push_back({bump, here});
        // fill goes on from a page boundary.
        char *to = (char *)(((uintptr_t)(bump + here) + 4095) & ~(uintptr_t)4095);
        if (to > filled)
            filled = to;
    }
    size_t room = bump != nullptr ? (size_t)(end - bump) : 0;
    // More than the ready chunks can hold comes a step at a time, as without this.
    size_t more = bytes > room ? bytes - room : 0;
    size_t wanted = (more + CHUNK - 1) / CHUNK;
    if (wanted > sizeof ready / sizeof ready[0])
        wanted = sizeof ready / sizeof ready[0];
    Ready made[sizeof ready / sizeof ready[0]];
    for (size_t i = 0; i < wanted; i++) {
        // The last only as far as it is wanted, in fill's steps: fill goes on from there.
        size_t left = more - i * CHUNK;
        size_t want = left < CHUNK ? (left + FILLSTEP - 1) / FILLSTEP * FILLSTEP : CHUNK;
        made[i] = {mapchunk(), nullptr};
        made[i].filled = made[i].at + want;
        pages.push_back({made[i].at, want});
    }
    for (size_t i = 0; i < wanted; i++)
        ready[nready++] = made[wanted - 1 - i];
}

void HXPool::fill(size_t bytes)
{
    // The first chunk's pages come as they are touched: a few cards cost a few pages.
    if (nchunks < 2) {
        filled = end;
        return;
    }
    // A step of pages in one call rather than a fault for each, which is most of what a
    // big stack's load costs; a step at a time, so that what is filled and not used stays
    // small. Not huge pages: where memory is fragmented the system stops to compact it for
    // them, which took longer than the faults.
    while (filled < bump + bytes) {
        size_t step = (size_t)(end - filled) < FILLSTEP ? (size_t)(end - filled) : FILLSTEP;
        (void)madvise(filled, step, MADV_POPULATE_WRITE);
        filled += step;
    }
}

void *HXPool::carve(size_t size)
{
    if (!carving || size == 0 || size > MAXBLOCK)
        return ::operator new(size);
    // allocate found the size's list empty.
    size_t c = (size - 1) / GRAIN;
    assert(lists[c] == nullptr);
    size_t bytes = (c + 1) * GRAIN;
    if (bump == nullptr || (size_t)(end - bump) < bytes) {
        // The end of the last chunk goes to the lists of the sizes it can still hold.
        while (bump != nullptr && end - bump >= (ptrdiff_t)GRAIN) {
            size_t rest = (size_t)(end - bump);
            size_t k = (rest < MAXBLOCK ? rest : MAXBLOCK) / GRAIN - 1;
            Free *piece = reinterpret_cast<Free *>(bump);
            piece->next = lists[k];
            lists[k] = piece;
            bump += (k + 1) * GRAIN;
        }
        newchunk();
    }
    if (bump + bytes > filled)
        fill(bytes);
    void *block = bump;
    bump += bytes;
    return block;
}

void HXPool::release(void *block, size_t size)
{
    if (block == nullptr)
        return;
    if (!carving || size == 0 || size > MAXBLOCK) {
        ::operator delete(block);
        return;
    }
    size_t c = (size - 1) / GRAIN;
    Free *f = static_cast<Free *>(block);
    f->next = lists[c];
    lists[c] = f;
}
