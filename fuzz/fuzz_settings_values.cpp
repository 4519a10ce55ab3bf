// The text forms of stored values: numbers, booleans, escaped section, key and value texts.
#include "FuzzRequire.h"
#include "IniFile.h"
#include "SettingsValues.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = fuzz::textOf(data, size);
    if (const std::optional<bool> b = ReadBoolean(text))
        KV_FUZZ_REQUIRE(ReadBoolean(BooleanText(*b)) == b);
    if (const std::optional<int16_t> v = ReadInt16(text))
        KV_FUZZ_REQUIRE(ReadInt32(text) && *ReadInt32(text) == *v);
    KV_FUZZ_REQUIRE(FixedWidthFileType(text).size() == 10);
    const double rounded = RoundHalfEven(double(size) / 2);
    KV_FUZZ_REQUIRE(std::fabs(rounded - double(size) / 2) <= 0.5);
    // What we write reads back as it was; what a damaged file holds reads without harm.
    KV_FUZZ_REQUIRE(IniFile::unescapedName(IniFile::escapedName(text)) == text);
    const std::optional<std::string> back = IniFile::unescapedValue(IniFile::escapedValue(text));
    KV_FUZZ_REQUIRE(back && *back == text);
    IniFile::unescapedName(text);
    IniFile::unescapedValue(text);
    return 0;
}
