// Text forms of stored values. Reading is lenient: anything that does not convert, or
// falls outside its type, yields nothing and the caller keeps its default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

std::optional<bool> ReadBoolean(const std::string &text);
std::optional<int16_t> ReadInt16(const std::string &text);
std::optional<int32_t> ReadInt32(const std::string &text);

std::string BooleanText(bool value);

// Padded with blanks or cut to exactly ten characters.
std::string FixedWidthFileType(const std::string &text);

// Round half to even, as the stored numbers and typed numbers have always been rounded.
double RoundHalfEven(double value);
