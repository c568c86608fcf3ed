// The largest allocation made while a test watches, for readers that must not allocate
// what a damaged length claims. Only the address sanitizer can tell: without it nothing is
// watched and largest stays 0.
#ifndef HX_ALLOCATIONS_H
#define HX_ALLOCATIONS_H

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onmalloc)(const volatile void *, size_t), void (*onfree)(const volatile void *));
#endif

struct Allocations {
    static inline bool watching = false;
    static inline size_t largest = 0;
    static void onmalloc(const volatile void *, size_t size)
    {
        if (watching && size > largest)
            largest = size;
    }
    static void onfree(const volatile void *) {}
    static bool available()
    {
#if defined(__SANITIZE_ADDRESS__)
        static bool installed = __sanitizer_install_malloc_and_free_hooks(onmalloc, onfree) != 0;
        return installed;
#else
        return false;
#endif
    }
    void start()
    {
        largest = 0;
        watching = available();
    }
    void stop() { watching = false; }
};

#endif
