#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace orvandel::app {

// Every measure of the window is designed in twips (1/1440 inch). Qt's
// device-independent pixels are 1/96 inch, so a pixel is 15 twips, and a
// high-DPI screen scales the whole layout with Qt's pixels.
inline constexpr int twipsPerPixel = 15;

inline constexpr int twipsToPixels(int twips)
{
    // Rounded to the nearest pixel, halves away from zero.
    return twips >= 0 ? (twips + twipsPerPixel / 2) / twipsPerPixel
                      : -((-twips + twipsPerPixel / 2) / twipsPerPixel);
}

// For stored values, which may be any real number: the result is clamped to
// what a window coordinate can hold.
inline int twipsToPixels(double twips)
{
    constexpr double limit = 16777215.0; // QWIDGETSIZE_MAX
    if (std::isnan(twips))
        return 0;
    const double pixels = std::round(twips / twipsPerPixel);
    return int(std::clamp(pixels, -limit, limit));
}

inline constexpr int pixelsToTwips(int pixels) { return pixels * twipsPerPixel; }

} // namespace orvandel::app
