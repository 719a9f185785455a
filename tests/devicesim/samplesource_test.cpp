/*
 * Checks the generated sample sources, ramps and waves, whose values are worked out from the index
 * when asked for. Small sources are built directly with `SampleSource::generated` and compared
 * with values worked out by hand; the very large ones come through `BusDescriptionReader`, so that
 * the declared size passes through the description as well. Reading a sample must not depend on
 * which ones were read before.
 */
#include "devicesim/busdescriptionreader.h"
#include "devicesim/samplesource.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace orvandel::devicesim {
namespace {

TEST(SampleSource, RampCountsFromItsStart)
{
    // A sample is start + step * index, so the last one is -3 + 2 * 4 = 5.
    const SampleSource ramp = SampleSource::generated(5, SampleSource::Ramp{-3, 2});
    EXPECT_EQ(ramp.size(), 5);
    const qint32 expected[] = {-3, -1, 1, 3, 5};
    for (qint64 i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ramp.at(i), expected[i]);
    }
}

TEST(SampleSource, DeclaredTenMillionSampleLogIsComputedNotStored)
{
    const BusDescription bus = BusDescriptionReader::readFile(
        QDir(QStringLiteral(DEVICESIM_EXAMPLES_DIR)).filePath(QStringLiteral("ten-million-samples.json")));
    // A reference into `bus`, which must therefore outlive it.
    const SampleSource &samples = bus.devices.at(0).recording->samples;
    EXPECT_TRUE(samples.isGenerated());
    EXPECT_EQ(samples.size(), 10'000'000);
    // The values rise by 1 from -5000000, so index 5000000 gives 0 and the last index gives
    // 4999999.
    EXPECT_EQ(samples.at(0), -5'000'000);
    EXPECT_EQ(samples.at(5'000'000), 0);
    EXPECT_EQ(samples.at(9'999'999), 4'999'999);
}

TEST(SampleSource, LargestDeclaredLogAnswersItsLastSample)
{
    // Were the samples built up front, this would need 8 GiB.
    const BusDescription bus = BusDescriptionReader::parse(
        R"({"devices": [{"family": 33, "recording": {"startMillis": "0",
            "generated": {"size": 2147483647, "ramp": {"start": 0, "step": 1}}}}]})",
        QStringLiteral("inline"));
    const SampleSource &samples = bus.devices.at(0).recording->samples;
    EXPECT_TRUE(samples.isGenerated());
    EXPECT_EQ(samples.size(), SampleSource::maximumSize);
    // With start 0 and step 1 a sample equals its index. The last one, 2147483646, still fits the
    // 32 bits of a sample.
    EXPECT_EQ(samples.at(SampleSource::maximumSize - 1), 2147483647 - 1);
}

TEST(SampleSource, WaveRepeatsEveryPeriodAndPeaksAQuarterIn)
{
    SampleSource::Wave wave;
    wave.mean = 100;
    wave.amplitude = 20;
    wave.periodSamples = 8;
    const SampleSource source = SampleSource::generated(32, wave);
    // With a period of 8, index 2 is a quarter of the way and gives 100 + 20, index 4 is back at
    // the mean, and index 6 gives 100 - 20. The loop stops at 23 because `i + 8` must stay below
    // 32.
    EXPECT_EQ(source.at(0), 100);
    EXPECT_EQ(source.at(2), 120);
    EXPECT_EQ(source.at(4), 100);
    EXPECT_EQ(source.at(6), 80);
    for (qint64 i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(source.at(i), source.at(i + 8));
    }

    // The phase moves the wave forward: index 0 now gives what index 2 gave before.
    wave.phaseSamples = 2;
    EXPECT_EQ(SampleSource::generated(32, wave).at(0), 120);
}

TEST(SampleSource, WaveExcursionRisesAndFadesAtItsPlaces)
{
    SampleSource::Wave wave;
    wave.mean = 10;
    wave.amplitude = 0;
    // The rise starts whole at position 3 of each ten and fades evenly over four samples: 40, 30,
    // 20, 10 on top of the mean of 10. Position 7 is back at 10, and index 13 starts the next one.
    // The amplitude of 0 leaves only this effect to be seen.
    wave.excursion = {/*everySamples*/ 10, /*atSample*/ 3, /*lengthSamples*/ 4, /*rise*/ 40};
    const SampleSource source = SampleSource::generated(30, wave);
    const qint32 expected[] = {10, 10, 10, 50, 40, 30, 20, 10, 10, 10, 10, 10, 10, 50};
    for (qint64 i = 0; i < qint64(std::size(expected)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(source.at(i), expected[i]);
    }
}

TEST(SampleSource, WaveNoiseIsBoundedSeededAndIndependentOfReadingOrder)
{
    SampleSource::Wave wave;
    wave.mean = 0;
    wave.noise = 3;
    wave.seed = 42;
    const SampleSource source = SampleSource::generated(1000, wave);

    std::vector<qint32> forward;
    for (qint64 i = 0; i < 1000; ++i)
        forward.push_back(source.at(i));
    // Reading backwards must give the same values. A generator that moved on with each read would
    // fail here.
    for (qint64 i = 999; i >= 0; --i)
        ASSERT_EQ(source.at(i), forward[size_t(i)]) << i;

    // Equality, not just a bound: over 1000 samples the noise must also reach both ends of its
    // range.
    EXPECT_EQ(*std::min_element(forward.begin(), forward.end()), -3);
    EXPECT_EQ(*std::max_element(forward.begin(), forward.end()), 3);
    // Centred on the mean, not drifting.
    const double mean = std::accumulate(forward.begin(), forward.end(), 0.0) / 1000;
    EXPECT_NEAR(mean, 0.0, 0.3);

    wave.seed = 43;
    const SampleSource reseeded = SampleSource::generated(1000, wave);
    int differing = 0;
    for (qint64 i = 0; i < 1000; ++i)
        differing += reseeded.at(i) != forward[size_t(i)];
    // Two seeds may agree on single samples, as the range has only seven whole values, so the test
    // asks for more than half to differ instead of all.
    EXPECT_GT(differing, 500);
}

} // namespace
} // namespace orvandel::devicesim
