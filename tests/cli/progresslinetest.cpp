/*
 * Checks the progress line as pure text: a stage, counts and a rate go in, and a locale decides
 * how the numbers look. The rate itself is tested apart, by feeding made-up times and counts, so
 * nothing here waits on a clock.
 */
#include "cli/progressline.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace orvandel::cli {
namespace {

using download::RunProgress;
using download::RunStage;

TEST(ProgressLine, SaysWhatTheRunDoesAndHowFarReadingHasCome)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Time left is the remainder over the rate, rounded up: (2048 - 512) / 250 = 6.1 gives 7 s.
    // From a minute on the seconds keep two digits, and from an hour on they are dropped.
    const struct
    {
        RunProgress progress;
        double rate;
        const char *text;
    } cases[] = {
        {{RunStage::Starting, 0, -1, 0}, 0, "Searching the bus…"},
        {{RunStage::SearchingBus, 0, -1, 3}, 0, "Searching the bus…"},
        {{RunStage::ReadingRecording, 0, -1, 9}, 0, "Reading the recording…"},
        {{RunStage::ReadingSamples, 0, 2048, 12}, 0, "Reading samples… 0 of 2,048"},
        {{RunStage::ReadingSamples, 512, 2048, 1000}, 250, "Reading samples… 512 of 2,048, 250 per second, 7 s left"},
        {{RunStage::ReadingSamples, 10, 1000000, 100}, 100.4,
         "Reading samples… 10 of 1,000,000, 100 per second, 2 h 46 min left"},
        {{RunStage::ReadingSamples, 1000, 61000, 100}, 1000, "Reading samples… 1,000 of 61,000, 1,000 per second, 1 min 00 s left"},
        {{RunStage::ReadingSamples, 2048, 2048, 5000}, 250, "Reading samples… 2,048 of 2,048, 250 per second, 0 s left"},
        {{RunStage::GivingBack, 2048, 2048, 5000}, 250, "Giving the adapter back…"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(progressText(c.progress, c.rate, english), QString::fromUtf8(c.text));
    }
    // A rate of 0 leaves out both speed and time left. The locale changes the digit grouping, not
    // the words.
    EXPECT_EQ(progressText({RunStage::ReadingSamples, 1500, 4000, 0}, 0,
                           QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("Reading samples… 1.500 of 4.000"));
}

TEST(ProgressLine, TheRateFollowsTheLastSecondsOnly)
{
    ReadingRate rate;
    EXPECT_EQ(rate.samplesPerSecond(), 0);
    rate.record(0, 0);
    EXPECT_EQ(rate.samplesPerSecond(), 0);
    // 1000 per second for ten seconds, then 100 per second.
    for (qint64 ms = 200; ms <= 10000; ms += 200)
        rate.record(ms, ms);
    EXPECT_DOUBLE_EQ(rate.samplesPerSecond(), 1000);
    qint64 read = 10000;
    for (qint64 ms = 10200; ms <= 20000; ms += 200) {
        read += 20;
        rate.record(ms, read);
    }
    // The whole run averages 11000 / 20 s = 550 per second, so a result within 90 to 110 shows the
    // fast start is forgotten.
    EXPECT_NEAR(rate.samplesPerSecond(), 100, 100 * 0.1);
}

} // namespace
} // namespace orvandel::cli
