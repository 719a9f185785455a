#include "app/twips.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvandel::app {
namespace {

TEST(Twips, DesignedMeasuresRoundToTheNearestPixel)
{
    const struct
    {
        int twips;
        int pixels;
    } cases[] = {{0, 0},       {7, 0},       {8, 1},       {15, 1},      {360, 24},
                 {1100, 73},   {1440, 96},   {1695, 113},  {2100, 140},  {6500, 433},
                 {1000, 67},   {-7, 0},      {-8, -1},     {-1000, -67}, {-30000, -2000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels);
        EXPECT_EQ(twipsToPixels(double(c.twips)), c.pixels);
    }
}

TEST(Twips, StoredValuesBeyondAWindowsReachAreClamped)
{
    EXPECT_EQ(twipsToPixels(1e30), 16777215);
    EXPECT_EQ(twipsToPixels(-1e30), -16777215);
    EXPECT_EQ(twipsToPixels(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(twipsToPixels(1007.4), 67);
    EXPECT_EQ(twipsToPixels(1012.6), 68);
}

TEST(Twips, PixelsBackToTwipsAndAgainAreStable)
{
    for (int pixels : {-2000, -1, 0, 1, 67, 433, 1919}) {
        SCOPED_TRACE(pixels);
        EXPECT_EQ(twipsToPixels(pixelsToTwips(pixels)), pixels);
    }
}

} // namespace
} // namespace orvandel::app
