// The browser's command line: splitting, the rebuilt argument text, the start address.
#include "FuzzInput.h"
#include "core/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    for (const int maxWords : {0, 1, 10, 20}) {
        const QStringList words = SplitCommandLine(text, maxWords);
        KV_FUZZ_REQUIRE(!words.isEmpty() && words.first().isEmpty());
        KV_FUZZ_REQUIRE(words.size() - 1 <= maxWords);
        for (qsizetype i = 1; i < words.size(); ++i) {
            KV_FUZZ_REQUIRE(!words[i].isEmpty());
            KV_FUZZ_REQUIRE(!words[i].contains(QLatin1Char(' ')) && !words[i].contains(QLatin1Char('\t')));
        }
        // Joining and splitting again gives the same words.
        if (maxWords > 0)
            KV_FUZZ_REQUIRE(SplitCommandLine(JoinCommandLineWords(words), maxWords) == words);
    }
    const QString quoted = QuotedArgumentText(text.split(QLatin1Char('\n')));
    const QString start = StartAddress(quoted, QStringLiteral("http://site.invalid/"));
    KV_FUZZ_REQUIRE(start.size() <= quoted.size());
    StartAddress(text, QString());
    return 0;
}
