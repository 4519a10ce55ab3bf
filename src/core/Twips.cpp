#include "Twips.h"

#include "SettingsValues.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

double TwipsPerPixel()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int TwipsToPixels(double twips)
{
    return int(std::lround(twips / TwipsPerPixel()));
}

double PixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel();
}

qint16 StoredTwips(double twips)
{
    // A window larger than 16 bits allow is clipped rather than stopping the program.
    return qint16(qBound(-32768.0, RoundHalfEven(twips), 32767.0));
}
