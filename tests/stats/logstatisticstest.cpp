/*
 * Compares the figures LogStatistics gives for spans of a log with a slow reference that reads the
 * samples one by one. Generated samples go to both, with the same limits and half-open bounds, and
 * expectSame compares the results. The large cases change the limits of one LogStatistics between
 * rounds, so figures left from earlier limits would show as differences. Separate tests pin down
 * the delay thresholds, the kinetic mean and what empty spans report.
 */
#include "stats/logstatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace orvandel::stats {
namespace {

using log::TemperatureLog;

// Ten minutes in seconds. bruteForce assumes this interval, so a log compared with it must be
// built with the same one.
constexpr qint64 kInterval = 600;

// What the statistics of samples [first, last) must be, read sample by sample.
SpanStatistics bruteForce(const std::vector<double> &t, qsizetype first, qsizetype last,
                          const Limits &limits)
{
    // The span must hold at least one sample, as the means and the deviation divide by the count.
    SpanStatistics s;
    s.first = first;
    s.count = last - first;
    s.intervalSecs = kInterval;
    s.hasLimits = limits.any();
    long double sum = 0, arrhenius = 0;
    for (qsizetype i = first; i < last; ++i) {
        const double c = t[size_t(i)];
        // An index below 0 means no sample has been taken yet. The strict comparisons keep the
        // earliest of equal values.
        if (s.minIndex < 0 || c < s.min) {
            s.min = c;
            s.minIndex = i;
        }
        if (s.maxIndex < 0 || c > s.max) {
            s.max = c;
            s.maxIndex = i;
        }
        sum += c;
        arrhenius += std::exp(-10000.0L / (c + 273.15L));
    }
    const long double mean = sum / s.count;
    long double squares = 0;
    for (qsizetype i = first; i < last; ++i)
        squares += (t[size_t(i)] - mean) * (t[size_t(i)] - mean);
    s.mean = double(mean);
    s.stddev = double(std::sqrt(squares / s.count));
    // Turns the averaged exponential back into kelvin and then °C. A constant log returns its own
    // temperature: at 5 °C the average is exp(-10000 / 278.15), which leads back to 278.15.
    s.mkt = double(10000.0L / -std::log(arrhenius / s.count) - 273.15L);

    const qsizetype delay = limits.delaySamples(kInterval);
    // The two sides are counted apart, so a sample that is too cold ends a run of samples that are
    // too warm.
    const auto side = [&](const std::function<bool(double)> &violates) {
        SideFigures f;
        qsizetype run = 0;
        for (qsizetype i = first; i < last; ++i) {
            if (!violates(t[size_t(i)])) {
                run = 0;
                continue;
            }
            ++run;
            ++f.samples;
            if (run == 1)
                ++f.excursions;
            // The record grows with the run, so a run cut off by the span's end counts with the
            // samples it has. A fourth violating sample in a row at index 9 puts the start at 9 -
            // 4 + 1 = 6. The first of equally long runs keeps the record.
            if (run > f.longestSamples) {
                f.longestSamples = run;
                f.longestIndex = i - run + 1;
            }
            // Consecutive measures the current run against the delay; the total count survives the
            // gaps between runs. The alarm stays at the first sample that reaches the delay.
            const qsizetype reached = limits.delayMode == DelayMode::Consecutive ? run : f.samples;
            if (f.alarmIndex < 0 && reached >= delay)
                f.alarmIndex = i;
        }
        return f;
    };
    s.above = side([&](double c) { return limits.isAbove(c); });
    s.below = side([&](double c) { return limits.isBelow(c); });
    return s;
}

// Indices, counts and extremes must match exactly, since they are counted or picked from the
// samples. The means and the deviation depend on the order of additions and get tolerances, the
// deviation a wider one because a square root enlarges small errors near zero.
void expectSame(const SpanStatistics &expected, const SpanStatistics &actual)
{
    EXPECT_EQ(expected.count, actual.count);
    EXPECT_EQ(expected.minIndex, actual.minIndex);
    EXPECT_EQ(expected.maxIndex, actual.maxIndex);
    EXPECT_EQ(expected.min, actual.min);
    EXPECT_EQ(expected.max, actual.max);
    EXPECT_NEAR(expected.mean, actual.mean, 1e-9);
    EXPECT_NEAR(expected.stddev, actual.stddev, 1e-7);
    EXPECT_NEAR(expected.mkt, actual.mkt, 1e-9);
    for (const auto &[e, a] : {std::pair(expected.above, actual.above),
                               std::pair(expected.below, actual.below)}) {
        EXPECT_EQ(e.samples, a.samples);
        EXPECT_EQ(e.excursions, a.excursions);
        EXPECT_EQ(e.longestSamples, a.longestSamples);
        EXPECT_EQ(e.longestIndex, a.longestIndex);
        EXPECT_EQ(e.alarmIndex, a.alarmIndex);
    }
    EXPECT_EQ(expected.alarmIndex(), actual.alarmIndex());
}

struct Shape
{
    std::string name;
    std::function<double(qsizetype)> celsius;
};

// Neither a whole number of blocks nor a power of two.
constexpr qsizetype kSize = 64 * 21 + 29;

std::vector<double> samples(const Shape &shape)
{
    std::vector<double> t(static_cast<size_t>(kSize));
    for (qsizetype i = 0; i < kSize; ++i)
        t[size_t(i)] = shape.celsius(i);
    return t;
}

TEST(LogStatistics, AgreesWithBruteForceOverLogsSpansAndLimits)
{
    std::mt19937 random(5);
    std::normal_distribution<double> noise(5.0, 3.0);
    std::vector<double> wander(static_cast<size_t>(kSize));
    // Half degree steps make values repeat and land exactly on limits such as 2.0, 4.5 and 8.0,
    // where ties and boundary comparisons matter.
    for (double &c : wander)
        c = std::round(noise(random) * 2) / 2;
    const std::vector<Shape> shapes = {
            {"flat", [](qsizetype) { return 5.0; }},
            {"one spike", [](qsizetype i) { return i == 700 ? 12.5 : 4.0; }},
            {"alternating", [](qsizetype i) { return i % 2 ? 9.0 : 1.0; }},
            {"all violating", [](qsizetype i) { return 20.0 + double(i % 7); }},
            {"none violating", [](qsizetype i) { return 3.0 + double(i % 5); }},
            {"excursions at the ends",
             [](qsizetype i) { return i < 90 || i >= kSize - 150 ? -3.0 : 6.0; }},
            {"random walk", [&](qsizetype i) { return wander[size_t(i)]; }},
            {"exactly at the limits", [](qsizetype i) { return i % 3 ? 8.0 : 2.0; }},
    };
    // None is empty, because the reference divides by the count. {63, 65} straddles a multiple of
    // 64, {64, 128} covers exactly 64 samples, and {1000, kSize} starts past the spike at 700.
    const std::vector<std::pair<qsizetype, qsizetype>> spans = {
            {0, kSize}, {0, 1}, {kSize - 1, kSize}, {1, kSize - 1}, {63, 65},
            {64, 128}, {100, 1000}, {650, 760}, {17, 18 + 64 * 9}, {1000, kSize}};
    // A delay of 30 minutes is 3 samples. The alternating log has no run longer than 1, so the
    // consecutive form raises no alarm, while over the whole log the total form is met at sample 4
    // below and sample 5 above.
    std::vector<Limits> limits = {Limits{}, Limits{2.0, 8.0, 0, DelayMode::Consecutive},
                                  Limits{2.0, 8.0, 30, DelayMode::Consecutive},
                                  Limits{2.0, 8.0, 30, DelayMode::Total},
                                  Limits{std::nullopt, 8.0, 600, DelayMode::Total},
                                  Limits{4.5, std::nullopt, 45, DelayMode::Consecutive}};
    for (const Shape &shape : shapes) {
        const std::vector<double> t = samples(shape);
        const TemperatureLog log(1'700'000'000, kInterval, t);
        LogStatistics statistics(log);
        for (const Limits &limit : limits) {
            statistics.setLimits(limit);
            for (const auto &[first, last] : spans) {
                // The checks fail inside expectSame, so the trace is what names the log, the span
                // and the delay.
                SCOPED_TRACE(shape.name + " [" + std::to_string(first) + ", "
                             + std::to_string(last) + ") delay "
                             + std::to_string(limit.delayMinutes));
                expectSame(bruteForce(t, first, last, limit), statistics.span(first, last));
            }
        }
    }
}

// Thousands of excursions on each side, mostly short with a long one now and
// then, so a span's ends fall inside groups of runs and the first long enough
// run lies many groups away from either end.
TEST(LogStatistics, AgreesWithBruteForceOverManyExcursions)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> shortRun(1, 4);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<double> t;
    while (t.size() < 40'000) {
        const int kind = pick(random);
        const double celsius = kind < 40 ? 9.0 : kind < 80 ? 5.0 : 1.0;
        // One run in fifty beyond a limit lasts 40 to 59 samples.
        const int length = celsius != 5.0 && pick(random) < 2 ? 40 + pick(random) % 20 : shortRun(random);
        // The run goes in whole, so the log can end a little past 40,000 samples, and neighbours
        // at the same level join into one longer run.
        t.insert(t.end(), size_t(length), celsius);
    }
    const TemperatureLog log(1'700'000'000, kInterval, t);
    const qsizetype n = log.size();
    std::uniform_int_distribution<qsizetype> place(0, n);
    std::vector<std::pair<qsizetype, qsizetype>> spans = {{0, n}, {1, n - 1}, {n / 2, n / 2 + 1}};
    for (int k = 0; k < 60; ++k) {
        // The two draws may be made in either order; min and max form the same span from them.
        // Equal draws would give an empty span and are dropped.
        const auto [a, b] = std::pair(place(random), place(random));
        if (a != b)
            spans.emplace_back(std::min(a, b), std::max(a, b));
    }
    LogStatistics statistics(log);
    // Delays of one sample, of more than any short run, and of more than any run.
    for (const Limits &limits : {Limits{2.0, 8.0, 0, DelayMode::Consecutive},
                                 Limits{2.0, 8.0, 400, DelayMode::Consecutive},
                                 Limits{2.0, 8.0, 600, DelayMode::Consecutive},
                                 Limits{2.0, 8.0, 400, DelayMode::Total},
                                 Limits{2.0, 8.0, 50'000, DelayMode::Total}}) {
        statistics.setLimits(limits);
        for (const auto &[first, last] : spans) {
            SCOPED_TRACE("[" + std::to_string(first) + ", " + std::to_string(last) + ") delay "
                         + std::to_string(limits.delayMinutes));
            expectSame(bruteForce(t, first, last, limits), statistics.span(first, last));
        }
    }
}

// Long enough that the passes over the log (sums, extremes, the highest
// kinetic mean, the runs beyond the alarm's and the warning's limits) are
// made side by side: the figures are still those read sample by sample.
TEST(LogStatistics, ALogLongEnoughForPassesSideBySideAgreesWithBruteForce)
{
    std::mt19937 random(17);
    std::uniform_int_distribution<int> run(1, 40);
    // 5.0 and 6.5 lie within both ranges, 7.5 and 2.5 are beyond the warning limits only, and 9.0
    // and 1.0 are beyond both, so the alarm's runs differ from the warning's.
    const double levels[] = {5.0, 6.5, 7.5, 9.0, 2.5, 1.0};
    std::uniform_int_distribution<int> level(0, int(std::size(levels)) - 1);
    const qsizetype n = (qsizetype(1) << 20) + 4099;
    std::vector<double> t;
    t.reserve(size_t(n));
    while (qsizetype(t.size()) < n)
        t.insert(t.end(), size_t(run(random)), levels[level(random)]);
    // Cuts off what the last run added beyond n = 1,052,675 samples.
    t.resize(size_t(n));
    const TemperatureLog log(1'700'000'000, kInterval, t);

    Limits limits{2.0, 8.0, 120, DelayMode::Consecutive};
    limits.warningLower = 3.0;
    limits.warningUpper = 7.0;
    limits.warningDelayMinutes = 60;
    limits.warningDelayMode = DelayMode::Total;
    LogStatistics statistics(log, limits);
    const std::pair<qsizetype, qsizetype> spans[] = {{0, n}, {777, n - 333}, {n / 2, n / 2 + 1000}};
    const auto expectBoth = [&](const Limits &judged) {
        for (const auto &[first, last] : spans) {
            SCOPED_TRACE("[" + std::to_string(first) + ", " + std::to_string(last) + ")");
            expectSame(bruteForce(t, first, last, judged), statistics.span(first, last));
            // warning() gives the warning limits and delay as ordinary limits, so one reference
            // judges both ranges: 12 samples in a row for the alarm, 6 in total for the warning.
            expectSame(bruteForce(t, first, last, judged.warning()), statistics.warningSpan(first, last));
        }
    };
    expectBoth(limits);
    // Both ranges changed at once: their runs are found side by side again.
    limits.lower = 1.5;
    // Samples at 7.5 now count as within the warning range, while 1.0 is still the only level
    // below the alarm range.
    limits.warningUpper = 8.5;
    statistics.setLimits(limits);
    expectBoth(limits);
}

TEST(LogStatistics, MeanKineticTemperatureMatchesALongDoubleReference)
{
    // A fridge that warmed for a while: the kinetic mean lies above the mean.
    std::vector<double> t(100'003);
    // In each stretch of 9,000 samples the first 600 are 14 °C warmer. The exponential gives warm
    // samples more weight, which lifts the kinetic mean.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = 5.0 + 3.0 * std::sin(double(i) / 1000.0) + (i % 9000 < 600 ? 14.0 : 0.0);
    long double arrhenius = 0;
    for (const double c : t)
        arrhenius += std::exp(-10000.0L / (c + 273.15L));
    const long double reference = 10000.0L / -std::log(arrhenius / t.size()) - 273.15L;
    const TemperatureLog log(0, 60, t);
    const SpanStatistics whole = LogStatistics(log).whole();
    EXPECT_NEAR(double(reference), whole.mkt, 1e-9);
    EXPECT_GT(whole.mkt, whole.mean);
}

// The alarm's delay is met one sample short, exactly, and one over, in both modes.
TEST(LogStatistics, DelayModesAtTheirThresholds)
{
    // Two excursions above 8 °C, of 3 and 4 samples of 10 minutes, apart.
    const std::vector<double> t = {5, 9, 9, 9, 5, 5, 9, 9, 9, 9, 5, 5};
    const TemperatureLog log(0, kInterval, t);
    struct Case
    {
        DelayMode mode;
        int delayMinutes;
        qsizetype alarmIndex;
    };
    // The violating samples are 1 to 3 and 6 to 9, and delays round up to whole samples. 31
    // minutes needs 4 in a row, which the first run misses, so the alarm comes at 9; 41 needs 5,
    // which neither run has. In total, 60 minutes is met by the sixth violating sample, at 8, and
    // 71 needs an eighth. A delay of 0 still takes one sample.
    const Case cases[] = {
            {DelayMode::Consecutive, 0, 1},  {DelayMode::Consecutive, 30, 3},
            {DelayMode::Consecutive, 31, 9}, {DelayMode::Consecutive, 40, 9},
            {DelayMode::Consecutive, 41, -1}, {DelayMode::Total, 60, 8},
            {DelayMode::Total, 70, 9},       {DelayMode::Total, 69, 9},
            {DelayMode::Total, 71, -1},      {DelayMode::Total, 20, 2},
    };
    LogStatistics statistics(log);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.delayMinutes) + (c.mode == DelayMode::Total ? " total" : ""));
        statistics.setLimits({2.0, 8.0, c.delayMinutes, c.mode});
        const SpanStatistics whole = statistics.whole();
        EXPECT_EQ(c.alarmIndex, whole.above.alarmIndex);
        EXPECT_EQ(c.alarmIndex >= 0, whole.alarm());
        // From here on the figures do not depend on the delay, so they hold for all the cases: 3 +
        // 4 = 7 samples above, and 12 - 7 = 5 within.
        EXPECT_EQ(2, whole.above.excursions);
        EXPECT_EQ(4, whole.above.longestSamples);
        EXPECT_EQ(7 * kInterval, whole.secondsOf(whole.above.samples));
        EXPECT_EQ(5, whole.withinSamples());
    }
}

TEST(LogStatistics, EmptyLogAndEmptySpanHaveNoSamples)
{
    const TemperatureLog empty(1'700'000'000, 60, {});
    LogStatistics statistics(empty, {2.0, 8.0, 0, DelayMode::Consecutive});
    EXPECT_EQ(0, statistics.whole().count);
    EXPECT_EQ(-1, statistics.whole().minIndex);
    EXPECT_FALSE(statistics.whole().alarm());

    const TemperatureLog log(0, 60, {1, 2, 3});
    const LogStatistics some(log);
    EXPECT_EQ(0, some.span(2, 2).count);
    // Bounds past the end of the three samples give an empty span, not an error.
    EXPECT_EQ(0, some.span(5, 9).count);
}

} // namespace
} // namespace orvandel::stats
