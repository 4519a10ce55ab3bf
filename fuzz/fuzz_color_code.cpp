// The colour-coding pass over any text: it ends, with work in proportion to the text's
// length, and every range it colours lies inside the text, in order, without overlaps.
#include "FuzzInput.h"
#include "source/ColorCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    ColorCodeScanner scanner;
    qsizetype steps = 0;
    int previousEnd = 0;
    for (;;) {
        const ColorCodeScanner::Step step = scanner.step(text);
        if (step == ColorCodeScanner::Step::Stop)
            break;
        KV_FUZZ_REQUIRE(++steps <= text.size() + 1);
        if (step == ColorCodeScanner::Step::Tag) {
            const TagRange range = scanner.range();
            KV_FUZZ_REQUIRE(range.start >= previousEnd && range.length > 0);
            KV_FUZZ_REQUIRE(range.start + range.length <= text.size());
            KV_FUZZ_REQUIRE(text.at(range.start) == QLatin1Char('<'));
            previousEnd = range.start + range.length;
        }
    }
    const std::vector<TagRange> ranges = ColorCodeRanges(text);
    KV_FUZZ_REQUIRE(qsizetype(ranges.size()) <= steps);
    return 0;
}
