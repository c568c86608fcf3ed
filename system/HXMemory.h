// Big blocks of memory: one that is asked for whole and filled at once (a picture, a file
// read to its end) asks for huge pages before it is first touched, since in small pages
// the kernel's faults cost more than the filling. Such a block starts on a huge-page
// boundary and spans whole huge pages, so that none of it is left to small pages. Every
// block is freed with free() and may be grown with realloc().
#ifndef HX_MEMORY_H
#define HX_MEMORY_H

#include <sys/mman.h>

#include <cstdlib>

// A block of size bytes (at least one), not cleared; nullptr when memory runs out.
inline char *HXS_newblock(size_t size)
{
    const size_t huge = (size_t)2 << 20;
    if (size == 0)
        size = 1;
    if (size < 2 * huge)
        return static_cast<char *>(malloc(size));
    size_t whole = (size + huge - 1) & ~(huge - 1);
    char *data = static_cast<char *>(aligned_alloc(huge, whole));
    if (data != nullptr)
        (void)madvise(data, whole, MADV_HUGEPAGE);
    return data;
}

#endif
