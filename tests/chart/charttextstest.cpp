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
    return TemperatureLog(1'792'884'600, 1800, {4.5, -1.25, 3, 3, 7.0625, 2});
}

TEST(ChartTexts, TheToolTipTellsTheRepeatedHourApartByItsOffset)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const TemperatureLog log = autumnNight();
    EXPECT_EQ(sampleToolTip(log, 2, kGerman).toStdString(),
              "25.10.26 02:30:00\n2026-10-25T02:30:00+02:00\n3 °C");
    EXPECT_EQ(sampleToolTip(log, 4, kGerman).toStdString(),
              "25.10.26 02:30:00\n2026-10-25T02:30:00+01:00\n7,0625 °C");
    EXPECT_EQ(sampleToolTip(log, 1, kEnglish).toStdString(),
              "10/25/26 2:00:00 AM\n2026-10-25T02:00:00+02:00\n-1.25 °C");
}

TEST(ChartTexts, TheSummaryNamesCountExtremesWithTheirTimesAndMean)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const TemperatureLog log = autumnNight();
    const MinMaxPyramid pyramid(log);
    EXPECT_EQ(summaryText(log, pyramid.summary(0, 6), kGerman).toStdString(),
              "6 samples · minimum -1,25 °C at 25.10.26 02:00:00 · maximum 7,0625 °C at "
              "25.10.26 02:30:00 · mean 3,05 °C");
    EXPECT_EQ(summaryText(log, pyramid.summary(5, 6), kEnglish).toStdString(),
              "1 sample · minimum 2 °C at 10/25/26 3:00:00 AM · maximum 2 °C at 10/25/26 "
              "3:00:00 AM · mean 2 °C");
    EXPECT_EQ(summaryText(log, pyramid.summary(6, 6), kEnglish).toStdString(), "No samples");
}

} // namespace
} // namespace orvandel::chart
