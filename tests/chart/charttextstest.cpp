/*
 * Pins the exact wording of the chart's tool tips, summary line and axis numbers. The first two
 * tests share one six-sample log that spans a clock change, and the summary test passes it through
 * a MinMaxPyramid first. Both set the zone to Berlin before asking for a text, because the log
 * holds UTC seconds while the texts show local time. The axis test involves no time and so sets no
 * zone.
 */
#include "chart/charttexts.h"

#include "tests/support/scopedtimezone.h"

#include <gtest/gtest.h>

namespace orvandel::chart {
namespace {

using log::TemperatureLog;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Every 30 minutes across Berlin's autumn change: 01:30 CEST on 2026-10-25,
// then 02:00 and 02:30 twice, first in summer time, then in winter time.
TemperatureLog autumnNight()
{
    // By index the clock reads 01:30, 02:00, 02:30, 02:00, 02:30, 03:00, so 2 and 4 differ only in
    // their offset. The values add up to 18.3125.
    return TemperatureLog(1'792'884'600, 1800, {4.5, -1.25, 3, 3, 7.0625, 2});
}

TEST(ChartTexts, TheToolTipTellsTheRepeatedHourApartByItsOffset)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const TemperatureLog log = autumnNight();
    EXPECT_EQ(sampleToolTip(log, 2, kGerman).toStdString(),
              "25.10.2026 02:30:00\n2026-10-25T02:30:00+02:00\n3 °C");
    EXPECT_EQ(sampleToolTip(log, 4, kGerman).toStdString(),
              "25.10.2026 02:30:00\n2026-10-25T02:30:00+01:00\n7,0625 °C");
    EXPECT_EQ(sampleToolTip(log, 1, kEnglish).toStdString(),
              "10/25/2026 2:00:00 AM\n2026-10-25T02:00:00+02:00\n-1.25 °C");
}

TEST(ChartTexts, TheSummaryNamesCountExtremesWithTheirTimesAndMean)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const TemperatureLog log = autumnNight();
    const MinMaxPyramid pyramid(log);
    // 18.3125 / 6 is 3.0520..., which is cut to 3,05, while the extremes keep all their decimals,
    // as in 7,0625.
    EXPECT_EQ(summaryText(log, pyramid.summary(0, 6), kGerman).toStdString(),
              "6 samples · minimum -1,25 °C at 25.10.2026 02:00:00 · maximum 7,0625 °C at "
              "25.10.2026 02:30:00 · mean 3,05 °C");
    EXPECT_EQ(summaryText(log, pyramid.summary(5, 6), kEnglish).toStdString(),
              "1 sample · minimum 2 °C at 10/25/2026 3:00:00 AM · maximum 2 °C at 10/25/2026 "
              "3:00:00 AM · mean 2 °C");
    // The end index is exclusive, so 6 to 6 covers nothing, just as 5 to 6 covers one sample.
    EXPECT_EQ(summaryText(log, pyramid.summary(6, 6), kEnglish).toStdString(), "No samples");
}

TEST(ChartTexts, AxisNumbersArePlainDigitsWithTheDecimalsTheStepNeeds)
{
    struct Case
    {
        double value;
        double step;
        const QLocale &locale;
        const char *expected;
    };
    // A step of 0.5 needs one decimal, so -1e-17 reads 0.0, with no minus sign. Large values get
    // no group separators and small ones no exponent.
    const Case cases[] = {
        {150000000, 50000000, kEnglish, "150000000"},
        {-134217728, 20000000, kEnglish, "-134217728"},
        {2.5, 0.5, kGerman, "2,5"},
        {0.1 + 0.2, 0.1, kEnglish, "0.3"},
        {1.25, 0.25, kEnglish, "1.25"},
        {-1e-17, 0.5, kEnglish, "0.0"},
        {3, 1, kGerman, "3"},
        {1e-7, 1e-7, kEnglish, "0.0000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(axisNumberText(c.value, c.step, c.locale).toStdString(), c.expected);
    }
}

} // namespace
} // namespace orvandel::chart
