// A page's serialised markup as the page tools read it back, and the marked form: any
// text either gives element ranges inside the text or nothing.
#include "FuzzInput.h"
#include "pagetools/MarkupSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int count = data[0];
    const QString text = fuzz::textOf(data + 1, size - 1);
    QStringList names;
    if (const std::optional<MarkupSnapshot> snapshot = MarkupSnapshot::fromSerialization(text, count, names)) {
        KV_FUZZ_REQUIRE(snapshot->size() == count && names.size() == count);
        for (int i = 0; i < count; ++i)
            KV_FUZZ_REQUIRE(text.contains(snapshot->innerHTML(i)));
    }
    const MarkupSnapshot marked = MarkupSnapshot::fromMarked(text, QStringLiteral("kv0_"), count);
    KV_FUZZ_REQUIRE(marked.size() == count);
    for (int i = 0; i < count; ++i)
        KV_FUZZ_REQUIRE(marked.innerHTML(i).size() <= marked.markup().size());
    return 0;
}
