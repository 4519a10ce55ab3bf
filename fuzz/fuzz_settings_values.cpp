// The text forms of stored values: numbers, booleans, escaped section, key and value texts.
#include "FuzzRequire.h"
#include "core/settings/IniFile.h"
#include "core/settings/SettingsValues.h"
#include "core/text/Text.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = fuzz::textOf(data, size);
    if (const std::optional<bool> b = ReadBoolean(text))
        KV_FUZZ_REQUIRE(ReadBoolean(BooleanText(*b)) == b);
    if (const std::optional<int16_t> v = ReadInt16(text))
        KV_FUZZ_REQUIRE(ReadInt32(text) && *ReadInt32(text) == *v);
    KV_FUZZ_REQUIRE(text::CodePointCount(FixedWidthFileType(text)) == 10); // characters, not bytes
    const double rounded = RoundHalfEven(double(size) / 2);
    KV_FUZZ_REQUIRE(std::fabs(rounded - double(size) / 2) <= 0.5);
    // What we write reads back as it was; what a damaged file holds reads without harm.
    // The file form holds text, as release 1.0.6's did: UTF-8 reads back as it was, and bytes
    // that are no UTF-8 come back as UTF-8 still.
    const auto isUtf8 = [](const std::string &t) { return text::Encode(text::Decode(t)) == t; }; // NUL included
    const bool utf8 = isUtf8(text);
    if (utf8)
        KV_FUZZ_REQUIRE(IniFile::unescapedName(IniFile::escapedName(text)) == text);
    const std::optional<std::string> back = IniFile::unescapedValue(IniFile::escapedValue(text));
    KV_FUZZ_REQUIRE(back && (utf8 ? *back == text : isUtf8(*back)));
    IniFile::unescapedName(text);
    IniFile::unescapedValue(text);
    return 0;
}
