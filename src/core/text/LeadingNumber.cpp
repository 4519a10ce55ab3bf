/*
 * Reads the number at the front of a typed answer and turns such an answer into a refresh period.
 * LeadingNumber marks out a plain decimal form itself and passes strtod only that piece, so
 * hexadecimal and "inf", which strtod would take, do not get through: "0x10" reads as 0.
 */
#include "LeadingNumber.h"

#include "core/settings/SettingsValues.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
}

double LeadingNumber(const std::string &t)
{
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    const size_t start = i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    bool digits = false;
    while (i < t.size() && isDigit(t[i])) {
        ++i;
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // An exponent counts only when a digit follows: "2e3" gives 2000, "2em" gives 2.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '-' || t[j] == '+'))
            ++j;
        if (j < t.size() && isDigit(t[j])) {
            while (j < t.size() && isDigit(t[j]))
                ++j;
            i = j;
        }
    }
    const std::string number = t.substr(start, i - start);
    errno = 0;
    double value = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE) {
        // Too small reads as 0; too large is still a number, and out of every range: the
        // largest finite value keeps it so, where 0 would pass for a valid reading.
        const bool negative = !number.empty() && number[0] == '-';
        if (value == 0)
            return 0;
        value = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    return value;
}

std::optional<int> CustomRefreshSeconds(const std::string &answer)
{
    const double value = LeadingNumber(answer);
    if (value == 0)
        return std::nullopt;
    // Checked before rounding, so the result stays within 1 to 3600: "0.6" and "3600.4" give -1,
    // while "90.5" becomes 90.
    if (value < 1 || value > 3600)
        return -1;
    return int(RoundHalfEven(value));
}
