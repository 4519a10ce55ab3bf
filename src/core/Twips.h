// Window places and sizes are kept in twips (1/1440 inch), as they are stored.
#pragma once

#include <QtGlobal>

double TwipsPerPixel();
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);

// A twips value as stored: rounded half to even and kept inside 16 bits.
qint16 StoredTwips(double twips);
