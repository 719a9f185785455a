/*
 * Checks what makes a log's contents acceptable: its temperatures must be finite, and its sample
 * count must fit a vector. implausibility answers with an empty text for a good log, otherwise
 * with a message about the first bad sample.
 */
#include "log/plausibility.h"
#include "log/temperaturelog.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orvandel::log {
namespace {

TEST(Plausibility, NamesTheFirstSampleThatIsNoFiniteTemperature)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double largest = std::numeric_limits<double>::max();
    // Samples are counted from 1 in the message: the nan at index 2 is sample 3, and the inf after
    // it goes unmentioned.
    const struct
    {
        const char *what;
        std::vector<double> celsius;
        const char *expected;
    } cases[] = {
        {"no samples", {}, ""},
        {"the extremes of a double are still numbers", {-largest, 0.0, -0.0, largest, 1e-310}, ""},
        {"not a number after good ones", {21.5, -3.0, nan, inf}, "sample 3 is not a finite temperature: nan"},
        {"infinity first", {inf, 1.0}, "sample 1 is not a finite temperature: inf"},
        {"minus infinity last", {1.0, 2.0, -inf}, "sample 3 is not a finite temperature: -inf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(implausibility(TemperatureLog(1700049900, 600, c.celsius)), QString::fromUtf8(c.expected));
    }
}

TEST(Plausibility, ASampleCountIsPlausibleWhileAVectorCanHoldIt)
{
    EXPECT_TRUE(isPlausibleSampleCount(0));
    EXPECT_TRUE(isPlausibleSampleCount(2'000'000));
    // The limit itself is still accepted and one more is refused; the sum is done in qint64, so it
    // does not wrap.
    EXPECT_TRUE(isPlausibleSampleCount(qint64(std::vector<double>().max_size())));
    EXPECT_FALSE(isPlausibleSampleCount(qint64(std::vector<double>().max_size()) + 1));
    EXPECT_FALSE(isPlausibleSampleCount(-1));
    // 2 to the power of 62, written without digit grouping.
    EXPECT_EQ(tooManySamplesText(qint64(1) << 62),
              QStringLiteral("The log's 4611686018427387904 samples do not fit in the memory available."));
}

} // namespace
} // namespace orvandel::log
