/*
 * Reads the number a text starts with and ignores whatever follows it, then turns such a reading
 * into a refresh interval in seconds. The text is scanned by hand to find where the number ends,
 * and only that slice is converted. CustomRefreshSeconds builds on this and sorts the result into
 * no answer, out of range, or whole seconds.
 */
#include "LeadingNumber.h"

#include "SettingsValues.h"

#include <cmath>
#include <charconv>
#include <system_error>
#include <limits>

double LeadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // The exponent counts only if a digit follows: "5e3x" gives 5000, while "5em" stops before the
    // e and gives 5.
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < text.size() && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            ++j;
        if (j < text.size() && text[j].isDigit()) {
            while (j < text.size() && text[j].isDigit() && text[j].unicode() < 128)
                ++j;
            i = j;
        }
    }
    // from_chars takes a minus but no leading plus, so the sign is taken off first and put back on
    // return.
    QByteArray number = text.mid(start, i - start).toLatin1();
    const bool negative = number.startsWith('-');
    if (negative || number.startsWith('+'))
        number.remove(0, 1);
    double value = 0;
    const std::from_chars_result read = std::from_chars(number.constData(), number.constData() + number.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // Too small reads as 0; too large is still a number, and out of every range: the
        // largest finite value keeps it so, where 0 would pass for a valid reading.
        const qsizetype e = number.indexOf('e') >= 0 ? number.indexOf('e') : number.indexOf('E');
        const bool overflow = e < 0 || !number.mid(e + 1).startsWith('-');
        value = overflow ? std::numeric_limits<double>::max() : 0;
    }
    return negative ? -value : value;
}

std::optional<int> CustomRefreshSeconds(const QString &answer)
{
    // Empty text, text without a number and a plain 0 all arrive here as 0 and give nothing. Range
    // is tested before rounding, so 0.7 and 3600.2 give -1, while 2.5 becomes 2.
    const double value = LeadingNumber(answer);
    if (value == 0)
        return std::nullopt;
    if (value < 1 || value > 3600)
        return -1;
    return int(RoundHalfEven(value));
}
