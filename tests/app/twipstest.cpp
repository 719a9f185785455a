/*
 * Checks the conversion between pixels and twips, the unit of the design's measures. A default
 * TwipsScale has 15 twips to a pixel both ways; forFont derives another from a font, separately
 * across and down, so that a layout grows with its text. The tests pin down where rounding falls,
 * what huge or undefined input gives, and that pixels survive the way to twips and back.
 */
#include "app/twips.h"

#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvandel::app {
namespace {

TEST(Twips, DesignedMeasuresRoundToTheNearestPixel)
{
    // 15 twips a pixel, whatever the font.
    const TwipsScale design;
    // Half a pixel is 7.5 twips, so 7 gives 0 and 8 gives 1. Negative values mirror this: -8 gives
    // -1.
    const struct
    {
        int twips;
        int pixels;
    } cases[] = {{0, 0},       {7, 0},       {8, 1},       {15, 1},      {360, 24},
                 {1100, 73},   {1440, 96},   {1695, 113},  {2100, 140},  {6500, 433},
                 {1000, 67},   {-7, 0},      {-8, -1},     {-1000, -67}, {-30000, -2000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(design.toPixelsAcross(c.twips), c.pixels);
        EXPECT_EQ(design.toPixelsDown(c.twips), c.pixels);
    }
    EXPECT_EQ(design.toPixels(120, 360, 3975, 2775), QRect(8, 24, 265, 185));
}

TEST(Twips, StoredValuesBeyondAWindowsReachAreClamped)
{
    const TwipsScale design;
    // The limit is 2^24 - 1, the largest size Qt allows a widget. 1e30 fits no int, so it has to
    // be clamped before it is converted, and NaN, which lies in no range, has to become 0.
    EXPECT_EQ(design.toPixelsAcross(1e30), 16777215);
    EXPECT_EQ(design.toPixelsDown(-1e30), -16777215);
    EXPECT_EQ(design.toPixelsAcross(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(design.toPixelsAcross(1007.4), 67);
    // The fraction counts: 1012.6 / 15 = 67.51 gives 68, while 1012 would give 67.
    EXPECT_EQ(design.toPixelsDown(1012.6), 68);
}

TEST(Twips, TheFontsCharacterCellGivesTheScaleEachWay)
{
    QFont font = QApplication::font();
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    for (const double points : {6.0, 9.0, 14.0, 30.0}) {
        SCOPED_TRACE(points);
        font.setPointSizeF(points);
        // The width is a mean over the 52 letters. A font whose mean letter is 8.4 pixels wide has
        // 84 / 8.4 = 10 twips to a pixel across.
        const QFontMetricsF metrics(font);
        const TwipsScale scale = TwipsScale::forFont(font);
        // A character of the font is as wide and as tall as one of the design.
        EXPECT_DOUBLE_EQ(scale.twipsPerPixelAcross() * metrics.horizontalAdvance(letters) / 52, 84.0);
        EXPECT_DOUBLE_EQ(scale.twipsPerPixelDown() * metrics.height(), 195.0);
    }
    // A larger font, more pixels for the same design.
    font.setPointSizeF(9);
    const TwipsScale smaller = TwipsScale::forFont(font);
    font.setPointSizeF(14);
    const TwipsScale larger = TwipsScale::forFont(font);
    EXPECT_GT(larger.toPixelsAcross(4350), smaller.toPixelsAcross(4350));
    EXPECT_GT(larger.toPixelsDown(3645), smaller.toPixelsDown(3645));
}

TEST(Twips, PixelsBackToTwipsAndAgainAreStableAtAnyScale)
{
    // From the design's own pixel to a font of about 100 points.
    const TwipsScale scales[] = {{}, {12.15, 13.96}, {7.67, 8.81}, {1.3, 1.01}, {1.0, 1.0}};
    // A whole twip is at most half a twip off the exact value, which is no more than half a pixel
    // as long as a pixel has at least 1 twip. At 12.15, 7 pixels are 85.05 twips, kept as 85, and
    // 85 / 12.15 = 6.996 rounds to 7 again.
    for (const TwipsScale &scale : scales) {
        SCOPED_TRACE(testing::Message() << scale.twipsPerPixelAcross() << " x "
                                        << scale.twipsPerPixelDown());
        for (int pixels = -5000; pixels <= 5000; ++pixels) {
            // Stored as a float, which holds whole twips of this size exactly.
            const auto across = float(scale.toTwipsAcross(pixels));
            const auto down = float(scale.toTwipsDown(pixels));
            ASSERT_EQ(across, std::trunc(across)) << pixels;
            ASSERT_EQ(scale.toPixelsAcross(double(across)), pixels);
            ASSERT_EQ(scale.toPixelsDown(double(down)), pixels);
        }
    }
}

} // namespace
} // namespace orvandel::app
