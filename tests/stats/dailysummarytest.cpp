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

// Thousands of days, whose figures are made in parts side by side: each
// day's are still those of its own samples, across every change of offset.
TEST(DailySummary, ThousandsOfDaysFiguredSideBySideAreEachTheirOwn)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const QDate firstDay(2020, 1, 1);
    const QDate lastDay = firstDay.addDays(3099);
    const qint64 start = firstDay.startOfDay(Qt::LocalTime).toSecsSinceEpoch();
    const qint64 end = lastDay.addDays(1).startOfDay(Qt::LocalTime).toSecsSinceEpoch();
    const qsizetype count = (end - start) / 3600;
    std::vector<double> t(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        t[size_t(i)] = double((i * 37) % 113) / 10.0;
    const TemperatureLog log(start, 3600, t);
    const LogStatistics statistics(log, {2.0, 8.0, 0, DelayMode::Consecutive});

    const std::vector<DaySummary> days = dailySummary(statistics);
    ASSERT_EQ(3100u, days.size());
    qsizetype first = 0;
    for (size_t d = 0; d < days.size(); ++d) {
        const QDate date = firstDay.addDays(qint64(d));
        const qsizetype hours = date.startOfDay(Qt::LocalTime).secsTo(date.addDays(1).startOfDay(Qt::LocalTime)) / 3600;
        const SpanStatistics &day = days[d].statistics;
        const SpanStatistics own = statistics.span(first, first + hours);
        ASSERT_EQ(date, days[d].date) << d;
        ASSERT_EQ(first, day.first) << d;
        ASSERT_EQ(hours, day.count) << d;
        ASSERT_EQ(own.minIndex, day.minIndex) << d;
        ASSERT_EQ(own.maxIndex, day.maxIndex) << d;
        ASSERT_EQ(own.mean, day.mean) << d;
        ASSERT_EQ(own.above.samples, day.above.samples) << d;
        ASSERT_EQ(own.below.samples, day.below.samples) << d;
        first += hours;
    }
    EXPECT_EQ(count, first);
}

TEST(DailySummary, AnEmptyLogHasNoDays)
{
    const TemperatureLog log(1'700'000'000, 60, {});
    EXPECT_TRUE(dailySummary(LogStatistics(log)).empty());
}

} // namespace
} // namespace orvandel::stats
