/*
 * Checks that a log turns its samples' instants into the right local times. A log holds a first
 * instant, an interval and the temperatures; localTimeAt(k) must give the instant first + k ×
 * interval, shown with the zone offset in force at that instant, not the one in force today or at
 * the log's start. The process's time zone therefore has to be set before a log is asked for local
 * times.
 */
#include "tests/support/scopedtimezone.h"

#include "log/instantrange.h"
#include "log/temperaturelog.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvandel::log {
namespace {

using testsupport::ScopedTimeZone;

// The wall clock a sample shows, and the zone offset in force for it.
struct WallClock
{
    const char *time;
    // Seconds east of UTC, so negative in New York. It tells apart two samples that show the same
    // clock time.
    int offsetSecs;
};

struct LocalTimeCase
{
    const char *zone;
    qint64 firstSampleSecs;
    qint64 intervalSecs;
    // One entry per sample; the size of this list also sets how many samples the log gets.
    std::vector<WallClock> expected;
};

TEST(TemperatureLogLocalTime, FollowsEachInstantsOwnZoneRules)
{
    constexpr int hour = 3600;
    // For the Berlin autumn case, 1729987200 is midnight UTC and shows 02:00 at +2 h. Sample 2 is
    // 2 × 1800 s later, 01:00 UTC, and shows 02:00 again, now at +1 h.
    const LocalTimeCase cases[] = {
            // Spring forward at 02:00: the clock jumps from 01:30 to 03:00 within one log.
            {"Europe/Berlin", 1711845000, 1800,
             {{"2024-03-31 01:30:00", hour}, {"2024-03-31 03:00:00", 2 * hour},
              {"2024-03-31 03:30:00", 2 * hour}, {"2024-03-31 04:00:00", 2 * hour}}},
            // Fall back at 03:00: 02:00 and 02:30 come twice, first in summer time.
            {"Europe/Berlin", 1729987200, 1800,
             {{"2024-10-27 02:00:00", 2 * hour}, {"2024-10-27 02:30:00", 2 * hour},
              {"2024-10-27 02:00:00", hour}, {"2024-10-27 02:30:00", hour}}},
            // A summer instant stays in summer time, whenever it is shown.
            {"Europe/Berlin", 1718971200, 0, {{"2024-06-21 14:00:00", 2 * hour}}},
            {"Europe/Berlin", 2224756800, 0, {{"2040-07-01 14:00:00", 2 * hour}}},
            {"Europe/Berlin", -315619200, 0, {{"1960-01-01 01:00:00", hour}}},
            {"America/New_York", 1710052200, 1800,
             {{"2024-03-10 01:30:00", -5 * hour}, {"2024-03-10 03:00:00", -4 * hour},
              {"2024-03-10 03:30:00", -4 * hour}}},
            {"America/New_York", 1730610000, 1800,
             {{"2024-11-03 01:00:00", -4 * hour}, {"2024-11-03 01:30:00", -4 * hour},
              {"2024-11-03 01:00:00", -5 * hour}, {"2024-11-03 01:30:00", -5 * hour}}},
            {"America/New_York", 4108689000, 3600,
             {{"2100-03-14 01:30:00", -5 * hour}, {"2100-03-14 03:30:00", -4 * hour}}},
            {"Asia/Tokyo", 1709640300, 600,
             {{"2024-03-05 21:05:00", 9 * hour}, {"2024-03-05 21:15:00", 9 * hour},
              {"2024-03-05 21:25:00", 9 * hour}}},
            {"UTC", 1709640300, 600,
             {{"2024-03-05 12:05:00", 0}, {"2024-03-05 12:15:00", 0}, {"2024-03-05 12:25:00", 0}}},
            // Sample times run backwards when the interval is negative.
            {"UTC", 1709640300, -600, {{"2024-03-05 12:05:00", 0}, {"2024-03-05 11:55:00", 0}}},
    };
    for (const LocalTimeCase &c : cases) {
        const ScopedTimeZone zone(c.zone);
        // The temperatures play no part here, only their number does.
        const TemperatureLog log(c.firstSampleSecs, c.intervalSecs,
                                 std::vector<double>(c.expected.size(), 20.0));
        for (qsizetype k = 0; k < log.size(); ++k) {
            SCOPED_TRACE(testing::Message() << c.zone << ", first " << c.firstSampleSecs << ", row " << k);
            const QDateTime local = log.localTimeAt(k);
            EXPECT_EQ(local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(),
                      c.expected[size_t(k)].time);
            EXPECT_EQ(local.offsetFromUtc(), c.expected[size_t(k)].offsetSecs);
            // The clock text alone could hide a wrong choice between the two passes of a repeated
            // hour; the instant cannot.
            EXPECT_EQ(local.toSecsSinceEpoch(), c.firstSampleSecs + k * c.intervalSecs);
        }
    }
}

TEST(TemperatureLogLocalTime, HoldsTheFirstAndLastInstantsAcceptedInAnyZone)
{
    // Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind, so the local dates at both ends
    // of the accepted range reach beyond their UTC dates.
    for (const char *zoneName : {"UTC", "Asia/Tokyo", "Pacific/Kiritimati", "America/New_York",
                                 "Pacific/Pago_Pago", "Europe/Berlin"}) {
        const ScopedTimeZone zone(zoneName);
        for (qint64 secs : {kEarliestSecsSinceEpoch, kLatestSecsSinceEpoch}) {
            SCOPED_TRACE(testing::Message() << zoneName << ' ' << secs);
            // One sample and no interval: the log's only instant is the limit itself.
            const QDateTime local = TemperatureLog(secs, 0, {1.0}).localTimeAt(0);
            EXPECT_TRUE(local.isValid());
            EXPECT_EQ(local.toSecsSinceEpoch(), secs);
        }
    }
}

} // namespace
} // namespace orvandel::log
