#include "LeadingNumber.h"

#include "SettingsValues.h"

#include <cmath>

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
    const double value = text.mid(start, i - start).toDouble();
    return std::isfinite(value) ? value : 0;
}

std::optional<int> CustomRefreshSeconds(const QString &answer)
{
    const double value = LeadingNumber(answer);
    if (value == 0)
        return std::nullopt;
    if (value < 1 || value > 3600)
        return -1;
    return int(RoundHalfEven(value));
}
