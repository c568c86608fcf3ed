// Big blocks of memory: one that is asked for whole and filled at once (a picture, a file
// read to its end) asks for huge pages before it is first touched, since in small pages
// the kernel's faults cost more than the filling. Such a block starts on a huge-page
// boundary and spans whole huge pages, so that none of it is left to small pages. Every
// block is freed with free() and may be grown with realloc().
//
// Memory that many small objects will fill (a big text's paragraphs and their texts) stays
// in small pages, which never wait for the kernel to make a huge one, and has its pages
// brought in ahead, side by side (HXS_populate).
#ifndef HX_MEMORY_H
#define HX_MEMORY_H

#include <sys/mman.h>

#include <cstddef>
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

// A stretch of memory: bytes at at.
struct HXSpan {
    void *at;
    size_t size;
};

// Brings the pages of each of n spans into memory, writable, before they are first
// written: one call in place of a fault per page, and past a few megabytes on up to
// six threads, since the kernel supplies fresh pages faster side by side; on this thread
// alone unless sidebyside (for a thread that is itself one of a band's). What a system
// refuses is left to come in as it is touched.
void HXS_populate(const HXSpan *spans, size_t n, bool sidebyside = true);

#endif
