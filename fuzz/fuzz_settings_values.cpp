// The text forms of stored values: numbers, booleans, escaped section, key and value texts.
#include "FuzzInput.h"
#include "core/IniFile.h"
#include "core/SettingsValues.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    ReadBoolean(text);
    if (const std::optional<qint16> v = ReadInt16(text))
        KV_FUZZ_REQUIRE(ReadInt32(text) && *ReadInt32(text) == *v);
    KV_FUZZ_REQUIRE(FixedWidthFileType(text).size() == 10);
    const double rounded = RoundHalfEven(double(size) / 2);
    KV_FUZZ_REQUIRE(std::fabs(rounded - double(size) / 2) <= 0.5);

    // What we write reads back as it was; what a damaged file holds reads without harm.
    KV_FUZZ_REQUIRE(IniFile::unescapedName(IniFile::escapedName(text)) == text);
    const std::optional<QString> back = IniFile::unescapedValue(IniFile::escapedValue(text));
    KV_FUZZ_REQUIRE(back && *back == text);
    IniFile::unescapedName(text);
    IniFile::unescapedValue(text);
    return 0;
}
