// The upgrade downloader holds a whole release in memory until its signature checks out.
// With the allocator's defaults, page faults on fresh memory cost more than the transfer
// itself; transparent huge pages and keeping freed buffers for reuse take most of that away.
#pragma once

// Call first thing in main(). The C library reads its allocator settings only when a
// program starts, so this starts the program once more with them set (arguments kept).
// The settings are then taken out of the environment again, so programs started later
// (the new browser) run with the defaults. A user's own GLIBC_TUNABLES are left alone.
void RestartWithTunedAllocator(char **argv);
