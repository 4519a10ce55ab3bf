// Starts as the upgrade downloader does, then reports what it was started with and what
// programs it starts would inherit.
#include "upgrader/AllocatorTuning.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

int main(int, char **argv)
{
    RestartWithTunedAllocator(argv);
    std::ifstream environ("/proc/self/environ", std::ios::binary);
    std::stringstream started;
    started << environ.rdbuf();
    std::string text = started.str();
    for (char &c : text)
        if (c == '\0')
            c = '\n';
    std::ifstream commFile("/proc/self/comm");
    std::string comm;
    std::getline(commFile, comm);
    const char *inherited = std::getenv("GLIBC_TUNABLES");
    const char *marker = std::getenv("KV_UPGRADER_TUNED_ALLOCATOR");
    std::printf("comm=%s\n", comm.c_str());
    std::printf("argument=%s\nstarted-with:\n%s\ninherited=%s\nmarker=%s\n", argv[1] ? argv[1] : "", text.c_str(),
                inherited ? inherited : "(none)", marker ? marker : "(none)");
    return 0;
}
