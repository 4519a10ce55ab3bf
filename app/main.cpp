/*
 * Prints the version or the usage text when that is the sole argument; otherwise BrowserSession
 * gets the command line unchanged, and its result becomes the exit status.
 */
#include "BuildSettings.h"
#include "browser/BrowserSession.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered without a display and without touching settings or the desktop.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        if (std::strcmp(argv[1], "--version") == 0)
            std::printf("kestrova-vantorell %s\n", KV_VERSION_TEXT);
        else
            std::printf("Usage: kestrova-vantorell [FILE | ADDRESS]\n"
                        "A web browser with page source, download manager and page tools.\n"
                        "With a running Kestrova Vantorell, the file or address opens in a new window of it.\n");
        return 0;
    }
    // Also reached by "--help page.html": argc is then 3.
    return BrowserSession::instance().run(argc, argv);
}
