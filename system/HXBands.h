// Work split into bands run side by side: the picture codecs' bands, and a big text's
// pages, paragraphs and layout.
#ifndef HX_BANDS_H
#define HX_BANDS_H

#include <cstddef>

#include "system/HXDefs.h"

// The processors this process may run on, at least 1 and no more than most.
uint4 HXS_processors(uint4 most);

// Runs work over each of the n bands and returns when all are done: the first, and any
// band no thread could be made for, on this thread; the others on threads of their own
// with stacks of stacksize bytes.
void HXS_runbands(void *(*work)(void *), void *const *bands, uint4 n, size_t stacksize);

#endif
