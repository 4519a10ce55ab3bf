// UTF-8 text helpers for the core: the stored files and the command line are UTF-8, and the
// few places that count characters count code points, not bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Code points of a UTF-8 text; a byte that does not start a valid sequence stands for itself
// (as U+FFFD would lose it, and the stores must give back what was put in).
std::u32string Decode(std::string_view utf8);
std::string Encode(std::u32string_view codePoints);
void Append(std::string &out, char32_t codePoint);

size_t CodePointCount(std::string_view utf8);
// The first n code points.
std::string Left(std::string_view utf8, size_t n);
// The last n code points.
std::string Right(std::string_view utf8, size_t n);

bool IsAsciiSpace(char c);
std::string_view TrimAscii(std::string_view text);
std::string Trimmed(std::string_view text);
std::string AsciiLower(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string> &parts, std::string_view separator);
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
std::string HtmlEscaped(std::string_view text);

} // namespace text
