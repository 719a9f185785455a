#include "stats/dailysummary.h"

#include "tests/support/scopedtimezone.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orvandel::stats {
namespace {

using log::TemperatureLog;

constexpr qint64 kQuarterHour = 15 * 60;

struct ZoneCase
{
    const char *zone;
    QDate changeDay;
    // Samples of a quarter of an hour on the day of the change.
    qsizetype samplesThatDay;
};

// Three days from local midnight before the change, one sample a quarter of
// an hour: the day of the change holds its 23 or 25 hours, those around it 24.
TEST(DailySummary, DaysOfAChangeOfOffsetHoldTheirOwnHours)
{
    const ZoneCase cases[] = {
            {"Europe/Berlin", QDate(2026, 3, 29), 92},
            {"Europe/Berlin", QDate(2026, 10, 25), 100},
            {"America/New_York", QDate(2026, 3, 8), 92},
            {"America/New_York", QDate(2026, 11, 1), 100},
            {"Asia/Tokyo", QDate(2026, 3, 29), 96},
    };
    for (const ZoneCase &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.changeDay.toString(Qt::ISODate).toStdString());
        const testsupport::ScopedTimeZone zone(c.zone);
        const qint64 start = c.changeDay.addDays(-1).startOfDay(Qt::LocalTime).toSecsSinceEpoch();
        const qsizetype count = 96 + c.samplesThatDay + 96;
        std::vector<double> t(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i)
            t[size_t(i)] = double((i * 7) % 101) / 10.0;
        const TemperatureLog log(start, kQuarterHour, t);
        const LogStatistics statistics(log, {std::nullopt, 9.0, 0, DelayMode::Consecutive});

        const std::vector<DaySummary> days = dailySummary(statistics);
        ASSERT_EQ(3u, days.size());
        const qsizetype expected[] = {96, c.samplesThatDay, 96};
        qsizetype first = 0;
        for (int d = 0; d < 3; ++d) {
            SCOPED_TRACE(d);
            const SpanStatistics &day = days[size_t(d)].statistics;
            EXPECT_EQ(c.changeDay.addDays(d - 1), days[size_t(d)].date);
            EXPECT_EQ(first, day.first);
            EXPECT_EQ(expected[d], day.count);
            EXPECT_EQ(c.changeDay.addDays(d - 1), log.localTimeAt(day.first).date());
            EXPECT_EQ(c.changeDay.addDays(d - 1), log.localTimeAt(day.last()).date());
            // What each day holds is its own: its least and greatest and the
            // samples above the limit, counted within it.
            const auto begin = t.begin() + first;
            const auto end = begin + day.count;
            EXPECT_EQ(std::min_element(begin, end) - t.begin(), day.minIndex);
            EXPECT_EQ(*std::max_element(begin, end), day.max);
            const auto above = std::count_if(begin, end,
                                             [](double c) { return c > 9.0; });
            EXPECT_EQ(above, day.above.samples);
            first += day.count;
        }
        EXPECT_EQ(count, first);
    }
}

TEST(DailySummary, AnEmptyLogHasNoDays)
{
    const TemperatureLog log(1'700'000'000, 60, {});
    EXPECT_TRUE(dailySummary(LogStatistics(log)).empty());
}

} // namespace
} // namespace orvandel::stats
