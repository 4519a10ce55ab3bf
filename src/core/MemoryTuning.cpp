#include "MemoryTuning.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepLargeBlocksApart()
{
#if defined(__GLIBC__)
    // A fixed threshold: left to itself the allocator raises it after every large block
    // it frees, and the next doubling table lands on the general heap again.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}
