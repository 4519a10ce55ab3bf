// Window places and sizes are kept in twips (1/1440 inch), as they are stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// 15 at 96 dots per inch; the program sets the display's own when it starts.
void SetDotsPerInch(double dpi);
double TwipsPerPixel();
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);

// A twips value as stored: rounded half to even and kept inside 16 bits.
int16_t StoredTwips(double twips);

// A stored twips value in pixels as the settings dialog shows it: single precision, so it
// may carry decimals ("100", "100.533").
std::string PixelsText(int16_t twips);
// A pixel count typed into a box back to stored twips (rounded half to even); nothing when
// the text is no number or the value does not fit in 16 bits.
std::optional<int16_t> TwipsFromPixelsText(const std::string &text);
