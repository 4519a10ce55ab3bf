// The upgrade downloader's own command line and the size word in it.
#include "FuzzInput.h"
#include "core/CommandLine.h"
#include "upgrader/UpgradeLogic.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    const QStringList words = SplitCommandLine(text, 5);
    if (const std::optional<UpgradeArguments> arguments = ReadUpgradeArguments(words.mid(1))) {
        KV_FUZZ_REQUIRE(!arguments->url.isEmpty());
        KV_FUZZ_REQUIRE(!arguments->url.contains(QLatin1Char(' ')));
        KV_FUZZ_REQUIRE(arguments->url == words.value(1));
        // Only an address and a size in range ever pass: never an option for Qt.
        KV_FUZZ_REQUIRE(arguments->url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                        || arguments->url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)); // schemes ignore case
        KV_FUZZ_REQUIRE(arguments->sizeKb >= 1 && arguments->sizeKb <= MaxUpgradeSizeKb);
        KV_FUZZ_REQUIRE(words.size() == 3);
        RateLine(qint64(size) * 1000, arguments->sizeKb, double(size));
    }
    ReadUpgradeArguments(text.split(QLatin1Char('\n')));
    // Bytes only grow; the clock may stand still or pass midnight between ticks.
    RateMeter meter;
    qint64 bytes = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        bytes += data[i];
        const double rate = meter.tick(bytes, qint64(data[i + 1]) * 337000);
        KV_FUZZ_REQUIRE(std::isfinite(rate) && rate >= 0);
    }
    return 0;
}
