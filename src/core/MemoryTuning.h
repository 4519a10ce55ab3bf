#pragma once

// Large blocks (4 MB and up) each get pages of their own from the system, for the whole
// run. A document of several megabytes grows its tables by doubling; from the general heap
// each doubling copies the whole table at once, which holds the window up for tens of
// milliseconds, where pages of their own are moved without a copy. Call before anything
// is allocated in earnest.
void KeepLargeBlocksApart();
