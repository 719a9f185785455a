/*
 * Converts between twips and pixels through one ratio for each direction, which forFont() derives
 * from the measured font.
 */
#include "twips.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace orvandel::app {

TwipsScale::TwipsScale(double twipsPerPixelAcross, double twipsPerPixelDown)
    : m_across(twipsPerPixelAcross), m_down(twipsPerPixelDown)
{
}

TwipsScale TwipsScale::forFont(const QFont &font)
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    const double charWidth = metrics.horizontalAdvance(letters) / double(letters.size());
    const double lineHeight = metrics.height();
    // A font that measures nothing (no font at all) keeps the design's pixel.
    if (!(charWidth > 0) || !(lineHeight > 0))
        return {};
    // Letters averaging 7 pixels and a line of 13 give 84 / 7 = 12 twips a pixel across and 195 /
    // 13 = 15 down.
    return {designCharWidth / charWidth, designLineHeight / lineHeight};
}

QRect TwipsScale::toPixels(double left, double top, double width, double height) const
{
    return {toPixelsAcross(left), toPixelsDown(top), toPixelsAcross(width), toPixelsDown(height)};
}

int TwipsScale::toPixels(double twips, double twipsPerPixel)
{
    constexpr double limit = 16777215.0; // QWIDGETSIZE_MAX
    // NaN would pass through the clamp, and converting it to int is undefined; infinities are
    // clamped.
    if (std::isnan(twips))
        return 0;
    const double pixels = std::round(twips / twipsPerPixel);
    return int(std::clamp(pixels, -limit, limit));
}

double TwipsScale::toTwips(int pixels, double twipsPerPixel)
{
    // At 12.4 twips a pixel, 7 pixels make 86.8, stored as 87; 87 / 12.4 is about 7.02, which
    // rounds back to 7.
    return std::round(pixels * twipsPerPixel);
}

} // namespace orvandel::app
