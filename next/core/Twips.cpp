#include "Twips.h"

#include "SettingsValues.h"

#include <algorithm>
#include <cmath>

namespace {
double dotsPerInch = 96.0;
}

void SetDotsPerInch(double dpi)
{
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
