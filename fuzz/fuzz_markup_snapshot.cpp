// A page's serialised markup as the page tools read it back, and the marked form: any text
// either gives element ranges inside the text or nothing.
#include "FuzzRequire.h"
#include "core/text/MarkupSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t count = data[0];
    const std::string text = fuzz::textOf(data + 1, size - 1);
    std::vector<std::string> names;
    if (const std::optional<MarkupSnapshot> snapshot = MarkupSnapshot::FromSerialization(text, count, names)) {
        KV_FUZZ_REQUIRE(snapshot->size() == count && names.size() == count);
        for (size_t i = 0; i < count; ++i)
            KV_FUZZ_REQUIRE(text.find(snapshot->InnerHtml(i)) != std::string::npos);
    }
    const MarkupSnapshot marked = MarkupSnapshot::FromMarked(text, "kv0_", count);
    KV_FUZZ_REQUIRE(marked.size() == count);
    for (size_t i = 0; i < count; ++i)
        KV_FUZZ_REQUIRE(marked.InnerHtml(i).size() <= marked.markup().size());
    return 0;
}
