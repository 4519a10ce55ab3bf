// Text forms of stored values. Reading is lenient: anything that does not convert, or
// falls outside its type, yields nothing and the caller keeps its default.
#pragma once

#include <QString>
#include <optional>

std::optional<bool> ReadBoolean(const QString &text);
std::optional<qint16> ReadInt16(const QString &text);
std::optional<qint32> ReadInt32(const QString &text);

QString BooleanText(bool value);

// Padded with blanks or cut to exactly ten characters.
QString FixedWidthFileType(const QString &text);

// Round half to even, as the stored numbers and typed numbers have always been rounded.
double RoundHalfEven(double value);
