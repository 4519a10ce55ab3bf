/*
 * Converts stored text to numbers, booleans and fixed-width file types, and booleans back to text.
 * The integer readers share one path: readNumber() accepts the text, RoundHalfEven() makes it
 * whole, and the range of the target type decides last.
 */
#include "SettingsValues.h"

#include "core/text/Text.h"
#include "modDefenitions.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

namespace {
// A whole decimal number text, as the stores have always held them ("12", "-3.5", "1e3").
std::optional<double> readNumber(const std::string &raw)
{
    const std::string t = text::Trimmed(raw);
    if (t.empty())
        return std::nullopt;
    // strtod would also take hex, "inf" and "nan": only plain decimal forms count.
    for (const char c : t)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    // The end test refuses text read only in part, such as "1-2"; the finite test refuses overflow
    // such as "1e999".
    if (end != t.c_str() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <typename T>
std::optional<T> readInteger(const std::string &t)
{
    const std::optional<double> number = readNumber(t);
    if (!number)
        return std::nullopt;
    const double rounded = RoundHalfEven(*number);
    // Checked after rounding and before the cast, which is undefined for values out of range. As
    // int16_t, "32767.4" gives 32767, while "32767.5" rounds to 32768 and gives nothing.
    if (rounded < std::numeric_limits<T>::min() || rounded > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(rounded);
}
}

std::optional<bool> ReadBoolean(const std::string &t)
{
    const std::string word = text::Trimmed(t);
    if (text::EqualsIgnoringAsciiCase(word, "True"))
        return true;
    if (text::EqualsIgnoringAsciiCase(word, "False"))
        return false;
    // Any number but zero counts as true, so "-1" and "0.5" do.
    if (const std::optional<double> number = readNumber(word))
        return *number != 0.0;
    return std::nullopt;
}

std::optional<int16_t> ReadInt16(const std::string &t)
{
    return readInteger<int16_t>(t);
}

std::optional<int32_t> ReadInt32(const std::string &t)
{
    return readInteger<int32_t>(t);
}

std::string BooleanText(bool value)
{
    return value ? "True" : "False";
}

std::string FixedWidthFileType(const std::string &t)
{
    std::string out = text::Left(t, FileTypeWidth);
    // Counts code points, not bytes, so an accented letter of two bytes takes one place.
    const size_t count = text::CodePointCount(out);
    if (count < size_t(FileTypeWidth))
        out.append(size_t(FileTypeWidth) - count, ' ');
    return out;
}
