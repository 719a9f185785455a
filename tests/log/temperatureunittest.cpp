/*
 * Checks the conversion between Celsius, in which temperatures are kept, and the unit they are
 * shown or entered in. There are several ways through it: full and rounded texts, differences,
 * plain doubles, and entered values turned back into Celsius. The texts must look as if worked out
 * by hand in decimals, while the double results are compared exactly, with no tolerance. The last
 * test covers the codes and titles of the units.
 */
#include "log/displaytexts.h"
#include "log/temperatureunit.h"

#include <gtest/gtest.h>

#include <string>

namespace orvandel::log {
namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
constexpr auto F = TemperatureUnit::Fahrenheit;
constexpr auto C = TemperatureUnit::Celsius;

struct ShownCase
{
    double celsius;
    const char *fahrenheit;
};

TEST(TemperatureUnit, FahrenheitIsExactToTheFifteenthDigitShown)
{
    // By hand, 4.1 × 9/5 + 32 = 7.38 + 32 = 39.38. -160/9 has no finite decimal form, yet it must
    // show as 0 and not as a tiny remainder.
    const ShownCase cases[] = {
            {0, "32"},
            {100, "212"},
            {-40, "-40"},
            {37, "98.6"},
            {-17.5, "0.5"},
            {-273.15, "-459.67"},
            {8, "46.4"},
            {4.1, "39.38"},
            {0.1, "32.18"},
            {0.0625, "32.1125"},
            {-0.0625, "31.8875"},
            {1.0 / 3, "32.6"},
            // Worked out in doubles, these come to -9.04000000000001 and the like.
            {-22.8, "-9.04"},
            {-22.2, "-7.96"},
            {-23.33, "-9.994"},
            {-21.79, "-7.222"},
            {1234.5678, "2254.22204"},
            // No finer than the Celsius value's own 15th digit.
            {-160.0 / 9, "0"},
            {-17.7777, "0.00014"},
            {-17.77777, "1.4E-05"},
    };
    for (const ShownCase &c : cases) {
        SCOPED_TRACE(c.celsius);
        EXPECT_EQ(temperatureText(c.celsius, kEnglish, F).toStdString(), c.fahrenheit);
        // Celsius is untouched by the unit's way.
        EXPECT_EQ(temperatureText(c.celsius, kEnglish, C), temperatureText(c.celsius, kEnglish));
    }
    // The unit does not change the locale's part: the decimal comma stays.
    EXPECT_EQ(temperatureText(4.1, kGerman, F).toStdString(), "39,38");
}

TEST(TemperatureUnit, RoundedFiguresRoundOnceFromTheExactValue)
{
    // Ties in the exact value round away from zero, as Qt rounds degrees
    // Celsius; a figure first worked out in doubles would fall short of them.
    const ShownCase cases[] = {
            {0.125, "32.23"},    // 32.225
            {-0.125, "31.78"},   // 31.775
            {0.375, "32.68"},    // 32.675
            {-20.125, "-4.23"},  // -4.225
            {-249.875, "-417.78"},
            {0.005, "32.01"},
            {-17.78, "0.00"},    // -0.004, never "-0.00"
            {-17.7777, "0.00"},
            {21.4, "70.52"},
            {-40, "-40.00"},
    };
    for (const ShownCase &c : cases) {
        SCOPED_TRACE(c.celsius);
        EXPECT_EQ(roundedTemperatureText(c.celsius, 2, kEnglish, F).toStdString(), c.fahrenheit);
    }
    // The same rule for ties in Celsius, where 0.125 is exact in binary; rounding half to even
    // would give 0.12.
    EXPECT_EQ(roundedTemperatureText(0.125, 2, kEnglish, C).toStdString(), "0.13");
}

TEST(TemperatureUnit, DifferencesTakeNineFifthsAndNoOffset)
{
    // A difference of 0 stays 0, not 32. 1.125 × 9/5 = 2.025 is a tie and goes up to 2.03.
    const ShownCase cases[] = {
            {0, "0.00"}, {1, "1.80"}, {1.125, "2.03"}, {0.375, "0.68"}, {2.5, "4.50"},
    };
    for (const ShownCase &c : cases) {
        SCOPED_TRACE(c.celsius);
        EXPECT_EQ(roundedDifferenceText(c.celsius, 2, kEnglish, F).toStdString(), c.fahrenheit);
    }
    EXPECT_EQ(roundedDifferenceText(1.125, 2, kEnglish, C).toStdString(), "1.13");
    EXPECT_EQ(differenceInUnit(2.5, F), 4.5);
}

TEST(TemperatureUnit, NearestDoubleIsTheExactValueRoundedOnce)
{
    // Compared exactly. Unlike the texts, this starts from the double's own binary value, which is
    // why -22.8 does not give -9.04 below.
    EXPECT_EQ(inUnit(8, F), 46.4);
    EXPECT_EQ(inUnit(4.1, F), 39.38);
    // The double -22.8 lies a little below -22.8, and so its exact value in °F below -9.04.
    EXPECT_EQ(inUnit(-22.8, F), -9.040000000000001);
    EXPECT_EQ(inUnit(4.1, C), 4.1);
}

TEST(TemperatureUnit, EnteredFahrenheitIsItsExactCelsius)
{
    // The way back is (F - 32) × 5/9: 98.6 gives 66.6 × 5/9 = 37, and the nearest double must come
    // out.
    const struct
    {
        double fahrenheit;
        double celsius;
    } cases[] = {
            {46.4, 8.0},
            {32, 0.0},
            {212, 100.0},
            {-40, -40.0},
            {98.6, 37.0},
            {-459.67, -273.15},
            {39.38, 4.1},
            // 18.1 × 5/9 = 181/18: a division of whole numbers rounds once.
            {50.1, 181.0 / 18.0},
            {0, -160.0 / 9.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fahrenheit);
        EXPECT_EQ(celsiusFromUnit(c.fahrenheit, F), c.celsius);
        EXPECT_EQ(celsiusFromUnit(c.fahrenheit, C), c.fahrenheit);
    }
}

TEST(TemperatureUnit, EnteredFahrenheitShowsAsEntered)
{
    // What a user types must survive being stored as Celsius, up to 15 digits as in
    // 100.123456789012.
    for (const char *text : {"46.4", "50.1", "-0.3", "0.7", "33.33", "1e-05", "-459.67", "100.123456789012",
                             "72", "-17.5", "0.000123"}) {
        SCOPED_TRACE(text);
        const double entered = QString::fromLatin1(text).toDouble();
        // The C locale writes the exponent with a small e, as the inputs do; the English texts
        // above have a capital E.
        EXPECT_EQ(temperatureText(celsiusFromUnit(entered, F), QLocale::c(), F).toStdString(), text);
    }
}

TEST(TemperatureUnit, CodesAndTitles)
{
    EXPECT_EQ(unitFromCode(QStringLiteral("C")), C);
    EXPECT_EQ(unitFromCode(QStringLiteral("F")), F);
    // A code must match exactly: case, blanks and longer names are not forgiven, and an empty text
    // is no unit.
    for (const char *bad : {"", "c", "f", "K", "Fahrenheit", " F"})
        EXPECT_EQ(unitFromCode(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_EQ(unitCode(F).toStdString(), "F");
    EXPECT_EQ(unitSymbol(F).toStdString(), "°F");
    // The column title begins with a space; the column name below does not.
    EXPECT_EQ(temperatureColumnTitle(F).toStdString(), " Deg. Fahrenheit");
    EXPECT_EQ(temperatureColumnTitle(C).toStdString(), " Deg. Celsius");
    EXPECT_EQ(temperatureColumnName(F).toStdString(), "Deg. Fahrenheit");
}

} // namespace
} // namespace orvandel::log
