// The browser's command line: splitting, the rebuilt argument text, the start address.
#include "FuzzRequire.h"
#include "core/desktop/CommandLine.h"
#include "core/text/Text.h"

#include <algorithm>
#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = fuzz::textOf(data, size);
    for (const int maxWords : {0, 1, 10, 20}) {
        const std::vector<std::string> words = SplitCommandLine(text, maxWords);
        KV_FUZZ_REQUIRE(!words.empty() && words.front().empty());
        KV_FUZZ_REQUIRE(int(words.size()) - 1 <= maxWords);
        for (size_t i = 1; i < words.size(); ++i) {
            KV_FUZZ_REQUIRE(!words[i].empty());
            KV_FUZZ_REQUIRE(words[i].find(' ') == std::string::npos && words[i].find('\t') == std::string::npos);
        }
        // Joining and splitting again gives the same words.
        if (maxWords > 0)
            KV_FUZZ_REQUIRE(SplitCommandLine(JoinCommandLineWords(words), maxWords) == words);
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::string quoted = QuotedArgumentText(lines);
    // The start address is the quoted text less its quotes, in characters (a byte that is no
    // character reads as one).
    KV_FUZZ_REQUIRE(text::CodePointCount(StartAddress(quoted, "http://site.invalid/")) <= std::max(text::CodePointCount(quoted), size_t(20)));
    StartAddress(text, std::string());
    return 0;
}
