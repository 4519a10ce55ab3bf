#include "BuildSettings.h"
#include "browser/BrowserSession.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {
const char *const Usage = "Usage: kestrova-vantorell [FILE | ADDRESS]\n"
                          "       kestrova-vantorell --help | --version\n";
}

int main(int argc, char *argv[])
{
    // Answered without a display and without touching settings or the desktop.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        if (std::strcmp(argv[1], "--version") == 0)
            std::printf("kestrova-vantorell %s\n", KV_VERSION_TEXT);
        else
            std::printf("%sA web browser with page source, download manager and page tools.\n"
                        "With a running Kestrova Vantorell, the file or address opens in a new window of it.\n",
                        Usage);
        return 0;
    }
    // An option the program does not know is not taken for an address (a file of that name
    // is still opened).
    for (int i = 1; i < argc; ++i) {
        struct stat st {};
        if (argv[i][0] == '-' && argv[i][1] != '\0' && ::stat(argv[i], &st) != 0) {
            std::fprintf(stderr, "kestrova-vantorell: unknown option %s\n%s", argv[i], Usage);
            return 2;
        }
    }
    return BrowserSession::instance().run(argc, argv);
}
