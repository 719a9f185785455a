#include "stats/excursionlist.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace orvandel::stats {
namespace {

using log::TemperatureLog;

constexpr qint64 kInterval = 600;

// The excursions read sample by sample: a run starts where a sample's side
// changes, its peak is its first most extreme sample, and the alarm is met
// where its own count, or its side's count from the start, reaches the delay.
std::vector<Excursion> bruteForce(const std::vector<double> &t, const Limits &limits)
{
    const qsizetype delay = limits.delaySamples(kInterval);
    std::vector<Excursion> list;
    qsizetype sideTotals[2] = {0, 0};
    for (qsizetype i = 0; i < qsizetype(t.size()); ++i) {
        const double c = t[size_t(i)];
        const bool above = limits.isAbove(c);
        if (!above && !limits.isBelow(c))
            continue;
        const Side side = above ? Side::Above : Side::Below;
        if (list.empty() || list.back().end() != i || list.back().side != side)
            list.push_back({side, i, 0, i, c, -1});
        Excursion &e = list.back();
        ++e.samples;
        if (above ? c > e.peakCelsius : c < e.peakCelsius) {
            e.peakCelsius = c;
            e.peakIndex = i;
        }
        const qsizetype reached = limits.delayMode == DelayMode::Consecutive
                ? e.samples
                : ++sideTotals[above ? 0 : 1];
        if (reached == delay)
            e.alarmIndex = i;
    }
    return list;
}

// A fridge near its limits: runs of one level each, some a single sample, a
// few longer than the list reads sample by sample, values on the limits and
// a hair beyond them as the table shows them.
std::vector<double> randomLog(std::mt19937 &random, bool beyondAtBothEnds)
{
    const double levels[] = {5.0, 8.0, 2.0, 8.000000000000001, 1.9999999999999998, 8.5, 9.75,
                             12.0, 1.5, -3.0, 8.1, 1.9};
    std::uniform_int_distribution<int> level(0, int(std::size(levels)) - 1);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<double> t;
    const qsizetype size = 1 + pick(random) * 40;
    while (qsizetype(t.size()) < size) {
        const int length = pick(random) < 3 ? 500 + pick(random) * 5 : 1 + pick(random) % 6;
        const double base = levels[level(random)];
        // Within a run, samples further out now and then, for its peak.
        for (int k = 0; k < length; ++k)
            t.push_back(pick(random) < 10 ? base + (base > 5 ? 1.0 : -1.0) * pick(random) / 50.0
                                          : base);
    }
    t.resize(size_t(size));
    if (beyondAtBothEnds) {
        t.front() = 11.0;
        t.back() = -1.0;
    }
    return t;
}

void expectSame(const std::vector<Excursion> &expected, const std::vector<Excursion> &actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("excursion " + std::to_string(k));
        EXPECT_EQ(expected[k].side, actual[k].side);
        EXPECT_EQ(expected[k].first, actual[k].first);
        EXPECT_EQ(expected[k].samples, actual[k].samples);
        EXPECT_EQ(expected[k].peakIndex, actual[k].peakIndex);
        EXPECT_EQ(expected[k].peakCelsius, actual[k].peakCelsius);
        EXPECT_EQ(expected[k].alarmIndex, actual[k].alarmIndex);
    }
}

// The warning list is the same list of the warning limits' runs against
// their own delay and mode: each pair is checked against its own brute force,
// the warning limits and delays unlike the alarm's so that a mix-up shows.
TEST(ExcursionList, AgreesWithBruteForceOverRandomLogsAndLimits)
{
    std::mt19937 random(27);
    const Limits limits[] = {
            {2.0, 8.0, 0, DelayMode::Consecutive, 1.9, 8.1, 40, DelayMode::Total},
            {2.0, 8.0, 10, DelayMode::Consecutive, 3.0, 7.0, 250, DelayMode::Total},
            {2.0, 8.0, 30, DelayMode::Consecutive},
            {2.0, 8.0, 3000, DelayMode::Consecutive, std::nullopt, 8.1, 10, DelayMode::Consecutive},
            {2.0, 8.0, 30, DelayMode::Total, 1.9, std::nullopt, 0, DelayMode::Consecutive},
            {2.0, 8.0, 250, DelayMode::Total, 3.0, 7.0, 30, DelayMode::Consecutive},
            {std::nullopt, 8.0, 40, DelayMode::Total}, {2.0, std::nullopt, 0, DelayMode::Total},
            {Limits{}},
            {std::nullopt, std::nullopt, 0, DelayMode::Consecutive, 1.9, 8.1, 30, DelayMode::Total},
    };
    qsizetype oneSample = 0;
    qsizetype atTheEnds = 0;
    qsizetype longRuns = 0;
    qsizetype alarms[2] = {0, 0};
    qsizetype warnings[2] = {0, 0};
    qsizetype warningRuns = 0;
    for (int log = 0; log < 60; ++log) {
        const std::vector<double> t = randomLog(random, log % 3 == 0);
        const TemperatureLog temperatures(1'700'000'000, kInterval, t);
        LogStatistics statistics(temperatures);
        for (const Limits &limit : limits) {
            SCOPED_TRACE("log " + std::to_string(log) + " delay "
                         + std::to_string(limit.delayMinutes)
                         + (limit.delayMode == DelayMode::Total ? " total" : " consecutive"));
            statistics.setLimits(limit);
            const std::vector<Excursion> expected = bruteForce(t, limit);
            expectSame(expected, excursionList(statistics));
            for (const Excursion &e : expected) {
                oneSample += e.samples == 1;
                atTheEnds += e.first == 0 || e.end() == qsizetype(t.size());
                longRuns += e.samples > 512;
                alarms[limit.delayMode == DelayMode::Total] += e.alarm();
            }
            SCOPED_TRACE("warning delay " + std::to_string(limit.warningDelayMinutes));
            const std::vector<Excursion> expectedWarnings = bruteForce(t, limit.warning());
            expectSame(expectedWarnings, warningExcursionList(statistics));
            warningRuns += qsizetype(expectedWarnings.size());
            for (const Excursion &e : expectedWarnings)
                warnings[limit.warningDelayMode == DelayMode::Total] += e.alarm();
        }
    }
    // The cases the brute force is there for did come up.
    EXPECT_GT(oneSample, 100);
    EXPECT_GT(atTheEnds, 20);
    EXPECT_GT(longRuns, 20);
    EXPECT_GT(alarms[0], 100);
    EXPECT_GT(alarms[1], 20);
    EXPECT_GT(warningRuns, 1000);
    EXPECT_GT(warnings[0], 100);
    EXPECT_GT(warnings[1], 20);
}

// So many excursions that their peaks are found in parts side by side.
TEST(ExcursionList, ThousandsOfExcursionsPeakedSideBySideAgreeWithBruteForce)
{
    std::mt19937 random(41);
    std::vector<double> t;
    while (t.size() < 300'000) {
        const std::vector<double> part = randomLog(random, false);
        t.insert(t.end(), part.begin(), part.end());
    }
    const TemperatureLog temperatures(1'700'000'000, kInterval, t);
    for (const Limits &limits : {Limits{2.0, 8.0, 10, DelayMode::Consecutive},
                                 Limits{2.0, 8.0, 250, DelayMode::Total, 3.0, 7.0, 60,
                                        DelayMode::Consecutive}}) {
        SCOPED_TRACE(limits.delayMinutes);
        const LogStatistics statistics(temperatures, limits);
        const std::vector<Excursion> expected = bruteForce(t, limits);
        ASSERT_GE(expected.size(), 10'000u);
        expectSame(expected, excursionList(statistics));
        expectSame(bruteForce(t, limits.warning()), warningExcursionList(statistics));
    }
}

// Totals meet the delay once a side; one excursion may meet it many times.
TEST(ExcursionList, AlarmsByDelayMode)
{
    // Above for 3, 4 and 1 samples of 10 minutes, below for 2 at the end.
    const std::vector<double> t = {9, 9.5, 9, 5, 5, 10, 9, 9, 9, 5, 8.5, 5, 1, 0.5};
    const TemperatureLog log(0, kInterval, t);
    LogStatistics statistics(log);
    struct Case
    {
        Limits limits;
        std::vector<qsizetype> alarmIndices;
    };
    const Case cases[] = {
            {{2.0, 8.0, 30, DelayMode::Consecutive}, {2, 7, -1, -1}},
            {{2.0, 8.0, 0, DelayMode::Consecutive}, {0, 5, 10, 12}},
            {{2.0, 8.0, 50, DelayMode::Total}, {-1, 6, -1, -1}},
            {{2.0, 8.0, 20, DelayMode::Total}, {1, -1, -1, 13}},
            {{2.0, 8.0, 80, DelayMode::Total}, {-1, -1, 10, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.limits.delayMinutes));
        statistics.setLimits(c.limits);
        const std::vector<Excursion> list = excursionList(statistics);
        ASSERT_EQ(4u, list.size());
        for (size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(c.alarmIndices[k], list[k].alarmIndex) << k;
        EXPECT_EQ(0, list[0].first);
        EXPECT_EQ(3, list[0].samples);
        EXPECT_EQ(1, list[0].peakIndex);
        EXPECT_EQ(5, list[1].peakIndex);
        EXPECT_EQ(Side::Below, list[3].side);
        EXPECT_EQ(0.5, list[3].peakCelsius);
        EXPECT_EQ(log.size(), list[3].end());
    }
}

TEST(ExcursionList, NoneForALogThatIsNotJudged)
{
    const Limits limits{2.0, 8.0, 0, DelayMode::Total, 3.0, 7.0, 0, DelayMode::Total};
    for (const qint64 interval : {qint64(0), qint64(-600)}) {
        const TemperatureLog log(0, interval, {9.0, 9.0, 1.0});
        const LogStatistics statistics(log, limits);
        EXPECT_TRUE(excursionList(statistics).empty());
        EXPECT_TRUE(warningExcursionList(statistics).empty());
    }
    const TemperatureLog empty(0, 600, {});
    EXPECT_TRUE(excursionList(LogStatistics(empty, {2.0, 8.0, 0, DelayMode::Total})).empty());
    EXPECT_TRUE(warningExcursionList(LogStatistics(empty, limits)).empty());
}

// Warning limits taken away leave no warning excursions behind, and the
// alarm's list is the same with them as without.
TEST(ExcursionList, WarningsComeAndGoWithTheirLimits)
{
    const TemperatureLog log(0, kInterval, {5, 7.5, 7.5, 9, 5, 2.5, 5});
    LogStatistics statistics(log, {2.0, 8.0, 0, DelayMode::Consecutive, 3.0, 7.0, 20,
                                   DelayMode::Consecutive});
    const std::vector<Excursion> warnings = warningExcursionList(statistics);
    ASSERT_EQ(2u, warnings.size());
    EXPECT_EQ(1, warnings[0].first);
    EXPECT_EQ(3, warnings[0].samples);
    EXPECT_EQ(2, warnings[0].alarmIndex);
    EXPECT_EQ(Side::Below, warnings[1].side);
    EXPECT_EQ(-1, warnings[1].alarmIndex);
    const std::vector<Excursion> alarms = excursionList(statistics);
    statistics.setLimits({2.0, 8.0, 0, DelayMode::Consecutive});
    EXPECT_TRUE(warningExcursionList(statistics).empty());
    expectSame(alarms, excursionList(statistics));
}

} // namespace
} // namespace orvandel::stats
