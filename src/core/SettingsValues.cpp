/*
 * Converts stored texts to booleans and integers, and some values back to text. The numeric
 * readers share one path: parse as a double, round half to even, then check the range of the
 * target type.
 */
#include "SettingsValues.h"

#include "modDefenitions.h"

#include <cmath>
#include <limits>

double RoundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

namespace {
std::optional<double> readNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <typename T>
std::optional<T> readInteger(const QString &text)
{
    const std::optional<double> number = readNumber(text);
    if (!number)
        return std::nullopt;
    const double rounded = RoundHalfEven(*number);
    // Tested after rounding and before the cast, which is undefined out of range. For 16 bits
    // 32767.4 passes as 32767, while 32767.5 rounds to 32768 and gives nothing. A 64-bit T would
    // need another test, as a double cannot hold its maximum exactly.
    if (rounded < std::numeric_limits<T>::min() || rounded > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(rounded);
}
}

std::optional<bool> ReadBoolean(const QString &text)
{
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Not rounded first, so "0.4" is true.
    if (const std::optional<double> number = readNumber(word))
        return *number != 0.0;
    return std::nullopt;
}

std::optional<qint16> ReadInt16(const QString &text)
{
    return readInteger<qint16>(text);
}

std::optional<qint32> ReadInt32(const QString &text)
{
    return readInteger<qint32>(text);
}

QString BooleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString FixedWidthFileType(const QString &text)
{
    return text.left(FileTypeWidth).leftJustified(FileTypeWidth, QLatin1Char(' '));
}
