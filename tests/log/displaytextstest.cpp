/*
 * Pins the exact text that a moment or a temperature is shown as, in fixed locales and, for one
 * date, in the locales Qt knows. The tests are tables of inputs with expected English and German
 * strings, fed to generalDateText, temperatureText and roundedTemperatureText and compared
 * character for character. Date tests set the time zone before they build a local time, since the
 * zone decides how that time is read.
 */
#include "tests/support/scopedtimezone.h"

#include "log/displaytexts.h"

#include <gtest/gtest.h>

namespace orvandel::log {
namespace {

using testsupport::ScopedTimeZone;

// Named outright rather than taken from the machine, so the expected strings hold wherever the
// tests run.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

struct DateTextCase
{
    QDate date;
    QTime time;
    const char *english;
    const char *german;
};

TEST(GeneralDateText, IsShortDateAndLongTimeWithoutZone)
{
    const ScopedTimeZone zone("Europe/Berlin");
    // A time of exactly 00:00:00 is left out and the date stands alone; one second later the time
    // is written in full. The year keeps two digits, so 1899 shows as 99.
    const DateTextCase cases[] = {
            {QDate(2024, 3, 5), QTime(12, 5), "3/5/24 12:05:00 PM", "05.03.24 12:05:00"},
            {QDate(2024, 3, 5), QTime(0, 0), "3/5/24", "05.03.24"},
            {QDate(2024, 3, 5), QTime(0, 0, 1), "3/5/24 12:00:01 AM", "05.03.24 00:00:01"},
            {QDate(2024, 12, 31), QTime(23, 59, 59), "12/31/24 11:59:59 PM", "31.12.24 23:59:59"},
            {QDate(2024, 7, 1), QTime(14, 0), "7/1/24 2:00:00 PM", "01.07.24 14:00:00"},
            // The day the old date type counted from is an ordinary day here.
            {QDate(1899, 12, 30), QTime(12, 0), "12/30/99 12:00:00 PM", "30.12.99 12:00:00"},
    };
    for (const DateTextCase &c : cases) {
        SCOPED_TRACE(c.english);
        const QDateTime local(c.date, c.time, Qt::LocalTime);
        EXPECT_EQ(generalDateText(local, kEnglish).toStdString(), c.english);
        EXPECT_EQ(generalDateText(local, kGerman).toStdString(), c.german);
    }
}

TEST(GeneralDateText, DropsTheZoneWhereverTheLocalePutsIt)
{
    // The loop below searches for the zone by its name, so the zone must be one whose name in the
    // text is known.
    const ScopedTimeZone zone("UTC");
    const QDateTime local(QDate(2024, 3, 5), QTime(12, 5), Qt::LocalTime);

    // This locale writes the zone before the time.
    EXPECT_EQ(generalDateText(local, QLocale(QLocale::Chinese, QLocale::China)).toStdString(),
              "2024/3/5 12:05:00");

    const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // With an empty list the loop would check nothing and the test would still pass.
    ASSERT_FALSE(locales.isEmpty());
    for (const QLocale &locale : locales) {
        const QString text = generalDateText(local, locale);
        SCOPED_TRACE(locale.name().toStdString() + ": " + text.toStdString());
        EXPECT_FALSE(text.contains(u"UTC"));
        // Cutting the zone out can leave its separating space behind, at an end of the text or
        // doubled in the middle.
        EXPECT_EQ(text, text.trimmed());
        EXPECT_FALSE(text.contains(u"  "));
        // The date part must be the locale's own short date, followed by one space.
        EXPECT_TRUE(text.startsWith(locale.toString(local.date(), QLocale::ShortFormat) + u' '));
    }
}

struct TemperatureCase
{
    double celsius;
    const char *english;
    const char *german;
};

TEST(TemperatureText, FifteenDigitsWithTheLocalesSeparatorAndNoGrouping)
{
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is
    // 0.30000000000000004 as a double and shows as 0.3. Digits before the point count too, so
    // 123456789.123456789 keeps six decimals and ends in 457.
    const TemperatureCase cases[] = {
            {21.5, "21.5", "21,5"},
            {-3.0, "-3", "-3"},
            {0.5, "0.5", "0,5"},
            {-0.0, "0", "0"},
            {0.0, "0", "0"},
            {100.0, "100", "100"},
            {-40.25, "-40.25", "-40,25"},
            {12345.5, "12345.5", "12345,5"},
            {1234567.0, "1234567", "1234567"},
            {0.001, "0.001", "0,001"},
            {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
            {-2.0 / 3.0, "-0.666666666666667", "-0,666666666666667"},
            {0.1 + 0.2, "0.3", "0,3"},
            {123456789.123456789, "123456789.123457", "123456789,123457"},
            {123456789012345.0, "123456789012345", "123456789012345"},
    };
    for (const TemperatureCase &c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(temperatureText(c.celsius, kEnglish).toStdString(), c.english);
        EXPECT_EQ(temperatureText(c.celsius, kGerman).toStdString(), c.german);
    }
}

TEST(RoundedTemperatureText, FixedPlacesWithoutGroupingOrANegativeZero)
{
    // The sign depends on the rounded figure: -0.004 becomes zero and loses it, while -0.005001
    // lies just past the half and becomes -0.01.
    const TemperatureCase cases[] = {
            {21.456, "21.46", "21,46"},
            {-0.004, "0.00", "0,00"},
            {-0.0, "0.00", "0,00"},
            {-0.005001, "-0.01", "-0,01"},
            {-3.0, "-3.00", "-3,00"},
            {12345.5, "12345.50", "12345,50"},
    };
    for (const TemperatureCase &c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(roundedTemperatureText(c.celsius, 2, kEnglish).toStdString(), c.english);
        EXPECT_EQ(roundedTemperatureText(c.celsius, 2, kGerman).toStdString(), c.german);
    }
}

TEST(TemperatureText, IgnoresALocaleAskingForTrailingZeros)
{
    QLocale padding = kEnglish;
    // Set on a copy, so kEnglish keeps its options. Honoured, this option would fill 21.5 up with
    // zeros to the full precision.
    padding.setNumberOptions(QLocale::IncludeTrailingZeroesAfterDot);
    EXPECT_EQ(temperatureText(21.5, padding).toStdString(), "21.5");
    EXPECT_EQ(temperatureText(12345.0, padding).toStdString(), "12345");
}

} // namespace
} // namespace orvandel::log
