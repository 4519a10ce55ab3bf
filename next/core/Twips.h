// Window places and sizes are kept in twips (1/1440 inch), as they are stored.
#pragma once

#include <cstdint>

// 15 at 96 dots per inch; the program sets the display's own when it starts.
void SetDotsPerInch(double dpi);
double TwipsPerPixel();
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);

// A twips value as stored: rounded half to even and kept inside 16 bits.
int16_t StoredTwips(double twips);
