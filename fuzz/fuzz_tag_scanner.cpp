// The colour-coding pass over any text: every span it colours lies inside the
// text, after the one before, from a "<" to a ">".
#include "core/text/TagScanner.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    size_t after = 0;
    for (const TagSpan &span : TagSpans(text)) {
        if (span.length == 0 || span.start < after || span.start + span.length > text.size() || text[span.start] != '<'
            || text[span.start + span.length - 1] != '>')
            std::abort();
        after = span.start + span.length;
    }
    return 0;
}
