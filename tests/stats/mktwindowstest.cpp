/*
 * Checks the windows of a day and of a month with the highest mean kinetic temperature against a
 * search that works out every possible window afresh. Each random log goes through highestMkt()
 * and through LogStatistics, whose answer for the day must agree. expectHighest() judges one
 * window at a time, including whether there should be one at all.
 */
#include "stats/logstatistics.h"
#include "stats/mktwindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace orvandel::stats {
namespace {

using log::TemperatureLog;

// Needs a count of at least 1 and a range that lies inside the samples, neither of which is
// checked here.
long double mktOf(const std::vector<double> &t, qsizetype first, qsizetype count)
{
    long double sum = 0;
    for (qsizetype i = first; i < first + count; ++i)
        sum += std::exp(-10000.0L / (t[size_t(i)] + 273.15L));
    return 10000.0L / -std::log(sum / count) - 273.15L;
}

// The highest mean kinetic temperature of every run of `count` samples, each
// worked out afresh.
long double highestByBruteForce(const std::vector<double> &t, qsizetype count)
{
    // Lower than any real result, so the first window replaces it. A log shorter than the window
    // would return it unchanged, but expectHighest() leaves before asking.
    long double highest = -1e9L;
    for (qsizetype first = 0; first + count <= qsizetype(t.size()); ++first)
        highest = std::max(highest, mktOf(t, first, count));
    return highest;
}

void expectHighest(const std::vector<double> &t, const std::optional<MktWindow> &window,
                   qint64 windowSecs, qint64 intervalSecs)
{
    // Rounded up to whole samples: a window of 86,400 s at 420 s needs 206, as 205 cover only
    // 86,100 s.
    const qsizetype count = (windowSecs + intervalSecs - 1) / intervalSecs;
    ASSERT_EQ(qsizetype(t.size()) >= count, window.has_value());
    if (!window)
        return;
    EXPECT_EQ(count, window->count);
    // The window covers its span of time and no interval less.
    EXPECT_GE(window->count * intervalSecs, windowSecs);
    EXPECT_LT((window->count - 1) * intervalSecs, windowSecs);
    EXPECT_NEAR(double(highestByBruteForce(t, count)), window->celsius, 1e-9);
    // The place is checked by its temperature and not by its index, so of several equally warm
    // windows any may be reported.
    EXPECT_NEAR(double(mktOf(t, window->first, window->count)), window->celsius, 1e-9);
}

// Random walks with a door opened now and then and a sample gone wild, at
// intervals that divide a day and one that does not.
TEST(MktWindows, AgreeWithBruteForceOnRandomLogs)
{
    std::mt19937_64 random(11);
    std::normal_distribution<double> step(0.0, 0.3);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    struct Shape
    {
        qint64 intervalSecs;
        qsizetype samples;
    };
    // At 600 s, 144 samples fill a day exactly and 143 fall one short of it. With a sample every
    // seven days, a single one covers the day.
    for (const Shape shape : {Shape{600, 4'700}, Shape{420, 6'300}, Shape{3600, 900},
                              Shape{86'400, 75}, Shape{600, 144}, Shape{600, 143}, Shape{7 * 86'400, 3}}) {
        SCOPED_TRACE(testing::Message() << shape.samples << " samples every " << shape.intervalSecs
                                        << " s");
        std::vector<double> t;
        double value = 5.0;
        for (qsizetype i = 0; i < shape.samples; ++i) {
            value += step(random);
            double sample = value;
            if (chance(random) < 0.01)
                sample += 15.0;
            // Only the sample goes wild; the walk carries on from its own value.
            if (chance(random) < 0.001)
                sample = chance(random) < 0.5 ? 400.0 : -80.0;
            t.push_back(std::round(sample * 16.0) / 16.0);
        }
        const TemperatureLog log(1'700'000'000, shape.intervalSecs, t);
        const HighestMkt highest = highestMkt(log);
        expectHighest(t, highest.day, kMktDaySecs, shape.intervalSecs);
        expectHighest(t, highest.month, kMktMonthSecs, shape.intervalSecs);
        // What the statistics hand on is the same.
        const LogStatistics statistics(log);
        EXPECT_EQ(highest.day.has_value(), statistics.highestMkt().day.has_value());
        if (highest.day) {
            EXPECT_EQ(highest.day->first, statistics.highestMkt().day->first);
        }
    }
}

TEST(MktWindows, NoneWithoutAnInterval)
{
    // The log is long enough in samples, so it is the interval alone that rules out a window.
    for (const qint64 interval : {0, -600}) {
        const TemperatureLog log(0, interval, std::vector<double>(5000, 4.0));
        const HighestMkt highest = highestMkt(log);
        EXPECT_FALSE(highest.day.has_value());
        EXPECT_FALSE(highest.month.has_value());
    }
    EXPECT_FALSE(highestMkt(TemperatureLog(0, 600, {})).day.has_value());
}

} // namespace
} // namespace orvandel::stats
