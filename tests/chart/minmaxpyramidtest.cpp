/*
 * Tests the pyramid by comparing its answers with a plain scan over the same samples. Log shapes
 * are combined with sample spans and column counts, and each answer must agree with bruteExtent,
 * exactly for minima and maxima and within a small tolerance for sums and means. Spans are
 * half-open throughout, and those reaching past the log are expected to be clamped to it. A
 * smaller log covers the ways a span can cut blocks, a much longer one the placing of column
 * edges, and the last test the empty results.
 */
#include "chart/minmaxpyramid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace orvandel::chart {
namespace {

using log::TemperatureLog;

// Neither a whole number of blocks nor a power of two, so the last block and
// the levels above it are partial.
constexpr qsizetype kSize = 64 * 37 + 13;

// A name for failure messages and a function that gives the temperature at each index.
struct NamedLog
{
    std::string name;
    std::function<double(qsizetype)> celsius;
};

// The random shapes hold only kSize values, so a size above that would read past their end;
// smaller sizes take the leading part.
TemperatureLog makeLog(const NamedLog &shape, qsizetype size = kSize)
{
    std::vector<double> celsius(size_t(size), 0.0);
    for (qsizetype i = 0; i < size; ++i)
        celsius[size_t(i)] = shape.celsius(i);
    return TemperatureLog(1'700'000'000, 60, std::move(celsius));
}

const std::vector<NamedLog> &logs()
{
    static const std::vector<NamedLog> shapes = {
        // Few distinct values, so minima and maxima repeat and the first
        // sample with each is what counts.
        {"coarse random",
         [](qsizetype i) {
             // Built on the first call and kept, so every log of this shape holds the same values.
             // The halves run from -4.0 to 4.0, which makes 17 distinct values for 2381 samples.
             static std::vector<double> values = [] {
                 std::mt19937 random(7);
                 std::uniform_int_distribution<int> halves(-8, 8);
                 std::vector<double> v(static_cast<size_t>(kSize));
                 for (double &x : v)
                     x = halves(random) * 0.5;
                 return v;
             }();
             return values[size_t(i)];
         }},
        {"fine random",
         [](qsizetype i) {
             // The fixed seed makes a failure repeatable with the same standard library. Ties are
             // unlikely here, unlike in the coarse shape.
             static std::vector<double> values = [] {
                 std::mt19937 random(11);
                 std::normal_distribution<double> noise(4.0, 9.0);
                 std::vector<double> v(static_cast<size_t>(kSize));
                 for (double &x : v)
                     x = noise(random);
                 return v;
             }();
             return values[size_t(i)];
         }},
        {"flat", [](qsizetype) { return 21.5; }},
        {"alternating", [](qsizetype i) { return i % 2 == 0 ? -3.25 : 17.75; }},
        {"spike", [](qsizetype i) { return i == 1777 ? 85.0 : (i == 1778 ? -40.0 : 20.0); }},
    };
    return shapes;
}

// Samples first up to but not including last. Values may lie outside the log.
struct Span
{
    const char *name;
    qsizetype first;
    qsizetype last;
};

// Blocks are 64 samples long, so 60 to 70 takes 4 samples from the first block and 6 from the
// second. The spike's two extremes, at 1777 and 1778, are neighbours, and the single-sample span
// must catch the high one without the low one.
const Span kSpans[] = {
    {"inside one block", 70, 120},
    {"exactly one block", 128, 192},
    {"across two blocks", 60, 70},
    {"across many blocks", 3, kSize - 3},
    {"aligned at both ends", 64, 64 * 30},
    {"the whole log", 0, kSize},
    {"the first sample", 0, 1},
    {"the last sample", kSize - 1, kSize},
    {"a single sample", 1777, 1778},
    {"the partial last block", 64 * 37 - 5, kSize},
    {"around the spike", 1700, 1800},
    {"beyond both ends", -50, kSize + 50},
};

SpanExtent bruteExtent(const TemperatureLog &log, qsizetype first, qsizetype last)
{
    // Clamps as the pyramid is expected to, so -50 becomes 0 and kSize + 50 becomes kSize.
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, log.size());
    // The start values lie far beyond any temperature used here, so the first sample replaces
    // both. An empty span returns them unchanged with a count of 0.
    SpanExtent e{1e300, -1e300, 0, 0};
    for (qsizetype i = first; i < last; ++i) {
        e.min = std::min(e.min, log.celsiusAt(i));
        e.max = std::max(e.max, log.celsiusAt(i));
        e.sum += log.celsiusAt(i);
        ++e.count;
    }
    return e;
}

TEST(MinMaxPyramid, EnvelopeMatchesAScanOfEveryColumn)
{
    for (const NamedLog &shape : logs()) {
        const TemperatureLog log = makeLog(shape);
        const MinMaxPyramid pyramid(log);
        for (const Span &span : kSpans) {
            for (const int columns : {1, 7, 64, 1200}) {
                SCOPED_TRACE(shape.name + ", " + span.name + ", " + std::to_string(columns)
                             + " columns");
                const auto envelope = pyramid.envelope(span.first, span.last, columns);
                const qsizetype first = std::max<qsizetype>(span.first, 0);
                const qsizetype last = std::min(span.last, log.size());
                // There are never more columns than samples: the 10 samples from 60 to 70 give 7
                // columns when 7 are asked for, but only 10 when 1200 are.
                ASSERT_EQ(qsizetype(envelope.size()), std::min<qsizetype>(last - first, columns));
                // The columns tile the span in order, each as the scan finds it.
                qsizetype expectedFirst = first;
                for (const EnvelopeColumn &column : envelope) {
                    // Each column has to start where the one before ended, which rules out gaps
                    // and overlaps. Together with the check on the last end this shows that every
                    // sample belongs to exactly one column.
                    ASSERT_EQ(column.first, expectedFirst);
                    ASSERT_GT(column.last, column.first);
                    const SpanExtent scan = bruteExtent(log, column.first, column.last);
                    ASSERT_EQ(column.min, scan.min) << column.first << ".." << column.last;
                    ASSERT_EQ(column.max, scan.max) << column.first << ".." << column.last;
                    expectedFirst = column.last;
                }
                EXPECT_EQ(expectedFirst, last);
            }
        }
    }
}

TEST(MinMaxPyramid, SummaryMatchesAScan)
{
    for (const NamedLog &shape : logs()) {
        const TemperatureLog log = makeLog(shape);
        const MinMaxPyramid pyramid(log);
        for (const Span &span : kSpans) {
            SCOPED_TRACE(shape.name + ", " + span.name);
            const SpanSummary summary = pyramid.summary(span.first, span.last);
            const qsizetype first = std::max<qsizetype>(span.first, 0);
            const qsizetype last = std::min(span.last, log.size());
            const SpanExtent scan = bruteExtent(log, first, last);
            const auto begin = log.size() > 0 ? first : 0;
            qsizetype minIndex = begin;
            qsizetype maxIndex = begin;
            for (qsizetype i = first; i < last; ++i) {
                // The strict comparison keeps the first of equal samples. In the flat log both
                // indexes therefore stay at the start of the span, and the pyramid has to report
                // the same.
                if (log.celsiusAt(i) < log.celsiusAt(minIndex))
                    minIndex = i;
                if (log.celsiusAt(i) > log.celsiusAt(maxIndex))
                    maxIndex = i;
            }
            EXPECT_EQ(summary.count, last - first);
            EXPECT_EQ(summary.min, scan.min);
            EXPECT_EQ(summary.max, scan.max);
            EXPECT_EQ(summary.minIndex, minIndex);
            EXPECT_EQ(summary.maxIndex, maxIndex);
            // Adding the same numbers in another grouping can change the last bits, so the mean
            // gets a tolerance while the extremes must match exactly.
            EXPECT_NEAR(summary.mean, scan.sum / double(scan.count), 1e-9);
        }
    }
}

TEST(MinMaxPyramid, EverySpanOfASmallLogMatchesAScan)
{
    // Every first and last of a log a few blocks long: each way the cover of
    // a span can split into partial and whole blocks at every level.
    const NamedLog shape = logs()[0];
    const TemperatureLog log = makeLog(shape, 64 * 5 + 3);
    const MinMaxPyramid pyramid(log);
    // Starts go up by 3 and ends by 5. Neither shares a factor with 64, and the log has 323
    // samples, so the starts still fall on each of the 64 offsets within a block, and so do the
    // ends that belong to start 0.
    for (qsizetype first = 0; first < log.size(); first += 3) {
        for (qsizetype last = first + 1; last <= log.size(); last += 5) {
            const SpanExtent e = pyramid.extent(first, last);
            const SpanExtent scan = bruteExtent(log, first, last);
            ASSERT_EQ(e.min, scan.min) << first << ".." << last;
            ASSERT_EQ(e.max, scan.max) << first << ".." << last;
            ASSERT_NEAR(e.sum, scan.sum, 1e-9) << first << ".." << last;
            ASSERT_EQ(e.count, scan.count) << first << ".." << last;
        }
    }
}

TEST(MinMaxPyramid, ColumnsOfManyBlocksEndOnBlockEdgesAndMissNoSample)
{
    // Long enough that a column holds many blocks; spikes on block edges and
    // inside blocks, where a column edge moved the wrong way would drop them.
    const qsizetype size = 64 * 4099 + 17;
    std::vector<double> celsius(size_t(size), 5.0);
    // The two neighbours at the block edge differ: 44,799 gets 30 + 6 = 36 and 44,800 gets 30 + 0
    // = 30. A column edge placed one sample off between them would change a column's maximum.
    for (const qsizetype at : {qsizetype(0), qsizetype(64 * 700), qsizetype(64 * 700 - 1),
                               qsizetype(123'457), size - 1})
        celsius[size_t(at)] = 30.0 + double(at % 7);
    // The only value below 5, so exactly one column may show it as its minimum, and none in the
    // middle span, which ends at 150,000.
    celsius[size_t(200'001)] = -12.0;
    const TemperatureLog log(1'700'000'000, 60, std::move(celsius));
    const MinMaxPyramid pyramid(log);

    for (const Span span : {Span{"whole", 0, size}, Span{"ragged", 333, size - 91},
                            Span{"middle", 100'000, 150'000}}) {
        for (const int columns : {37, 200, 1200}) {
            SCOPED_TRACE(std::string(span.name) + ", " + std::to_string(columns) + " columns");
            const auto envelope = pyramid.envelope(span.first, span.last, columns);
            ASSERT_EQ(qsizetype(envelope.size()), columns);
            const double even = double(span.last - span.first) / columns;
            qsizetype expectedFirst = span.first;
            for (const EnvelopeColumn &column : envelope) {
                ASSERT_EQ(column.first, expectedFirst);
                // Columns need not be equally wide, but may stray from the average by no more than
                // an eighth plus one sample. The middle span in 1200 columns averages 41.7
                // samples, less than a block, so widths from 36 to 47 pass and the edges have to
                // fall inside blocks.
                EXPECT_NEAR(double(column.last - column.first), even, even / 8 + 1);
                const SpanExtent scan = bruteExtent(log, column.first, column.last);
                ASSERT_EQ(column.min, scan.min) << column.first << ".." << column.last;
                ASSERT_EQ(column.max, scan.max) << column.first << ".." << column.last;
                expectedFirst = column.last;
            }
            EXPECT_EQ(expectedFirst, span.last);
        }
    }
}

TEST(MinMaxPyramid, NothingToShow)
{
    const TemperatureLog empty;
    const MinMaxPyramid pyramid(empty);
    EXPECT_TRUE(pyramid.envelope(0, 10, 100).empty());
    EXPECT_EQ(pyramid.summary(0, 10).count, 0);
    // With no sample to point at, the index is -1, so callers must check the count before using
    // it.
    EXPECT_EQ(pyramid.summary(0, 10).minIndex, -1);

    const TemperatureLog log = makeLog(logs()[0]);
    const MinMaxPyramid full(log);
    // An empty span, a reversed one and a request for zero columns each give an empty envelope.
    EXPECT_TRUE(full.envelope(50, 50, 100).empty());
    EXPECT_TRUE(full.envelope(60, 50, 100).empty());
    EXPECT_TRUE(full.envelope(0, kSize, 0).empty());
    // Starts just past the last sample, so clamping leaves nothing.
    EXPECT_EQ(full.summary(kSize, kSize + 5).count, 0);
}

} // namespace
} // namespace orvandel::chart
