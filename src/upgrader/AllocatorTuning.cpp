#include "AllocatorTuning.h"

#include <cstdlib>
#include <unistd.h>

namespace {
const char tunables[] = "GLIBC_TUNABLES";
const char restarted[] = "KV_UPGRADER_TUNED_ALLOCATOR";
}

void RestartWithTunedAllocator(char **argv)
{
    if (std::getenv(restarted)) {
        ::unsetenv(restarted);
        ::unsetenv(tunables);
        return;
    }
    if (std::getenv(tunables))
        return;
    ::setenv(tunables, "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=134217728", 1);
    ::setenv(restarted, "1", 1);
    // Started again through the file's own path, not /proc/self/exe, so the process keeps
    // its name ("exe" otherwise, in ps and top); argv[0] is kept as it was.
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        ::execv(self, argv);
    }
    // Not restarted (no /proc): carry on with the defaults.
    ::unsetenv(restarted);
    ::unsetenv(tunables);
}
