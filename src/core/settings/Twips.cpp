/*
 * Converts between screen pixels and twips, 1440 to the inch, using one resolution shared by all
 * the functions. At 96 dots per inch a pixel is 15 twips.
 */
#include "Twips.h"

#include "SettingsValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glib.h>

namespace {
double dotsPerInch = 96.0;
}

void SetDotsPerInch(double dpi)
{
    // Zero or less would break the division in TwipsPerPixel(), so it falls back to 96.
    dotsPerInch = dpi > 0 ? dpi : 96.0;
}

double TwipsPerPixel()
{
    return 1440.0 / dotsPerInch;
}

int TwipsToPixels(double twips)
{
    return int(std::lround(twips / TwipsPerPixel()));
}

double PixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel();
}

int16_t StoredTwips(double twips)
{
    // A window larger than 16 bits allow is clipped rather than stopping the program.
    return int16_t(std::clamp(RoundHalfEven(twips), -32768.0, 32767.0));
}

std::string PixelsText(int16_t twips)
{
    char text[32];
    // Six significant digits: 1000 twips at 96 dots per inch give "66.6667", which reads back as
    // 1000.
    std::snprintf(text, sizeof text, "%g", double(float(twips / TwipsPerPixel())));
    return text;
}

std::optional<int16_t> TwipsFromPixelsText(const std::string &text)
{
    const char *start = text.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    char *end = nullptr;
    const double pixels = g_ascii_strtod(start, &end); // "100.5" whatever the locale
    if (end == start)
        return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0' || !std::isfinite(pixels))
        return std::nullopt;
    const double twips = RoundHalfEven(pixels * TwipsPerPixel());
    // Out of range gives nothing here, where StoredTwips() clips: 2200 pixels at 15 twips make
    // 33000.
    if (twips < -32768 || twips > 32767)
        return std::nullopt;
    return int16_t(twips);
}
