// The upgrade downloader's own command line and the size word in it, and its rate meter.
#include "FuzzRequire.h"
#include "core/desktop/CommandLine.h"
#include "core/upgrade/UpgradeArguments.h"
#include "core/upgrade/UpgradeLogic.h"

#include <glib.h>

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = fuzz::textOf(data, size);
    const std::vector<std::string> words = SplitCommandLine(text, 5);
    if (const std::optional<UpgradeArguments> arguments = ReadUpgradeArguments({words.begin() + 1, words.end()})) {
        KV_FUZZ_REQUIRE(!arguments->url.empty() && arguments->url.find(' ') == std::string::npos);
        KV_FUZZ_REQUIRE(words.size() == 3 && arguments->url == words[1]);
        // Only an address and a size in range ever pass: never an option for the toolkit.
        const std::string scheme = arguments->url.substr(0, arguments->url.find(':'));
        KV_FUZZ_REQUIRE(g_ascii_strcasecmp(scheme.c_str(), "http") == 0 || g_ascii_strcasecmp(scheme.c_str(), "https") == 0);
        KV_FUZZ_REQUIRE(arguments->sizeKb >= 1 && arguments->sizeKb <= MaxUpgradeSizeKb);
        RateLine(int64_t(size) * 1000, arguments->sizeKb, double(size));
    }
    // Bytes only grow; the clock may stand still or pass midnight between ticks.
    RateMeter meter;
    int64_t bytes = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        bytes += data[i];
        const double rate = meter.tick(bytes, int64_t(data[i + 1]) * 337000);
        KV_FUZZ_REQUIRE(std::isfinite(rate) && rate >= 0);
    }
    return 0;
}
