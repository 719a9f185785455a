/*
 * Checks the recording that BuiltInBus::describe builds for a given moment. Each test hands a
 * fixed UTC moment to readBuiltIn, which puts the description behind a simulated provider and
 * reads it back through the adapter and logger calls, so the tests judge what a reader of the
 * device would get. They then look at the timing, the shape of the temperatures and repeatability.
 * No test takes the current time, so results do not depend on when they run.
 */
#include "devicesim/builtinbus.h"
#include "devicesim/deviceaddress.h"
#include "devicesim/simulatedbus.h"
#include "devicesim/simulatedprovider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvandel::devicesim {
namespace {

constexpr qint64 msPerMinute = 60'000;

// The recording read through the component's own calls, as the program reads it.
struct ReadRecording
{
    qint64 startMs = 0;
    qint64 offsetMs = 0;
    int intervalMinutes = 0;
    std::vector<double> celsius;
};

// The calls follow the bus order: choose the family, take exclusive use, find a device, attach the
// logger, read its state and values, then release. The function returns a value, so the fatal
// ASSERT macros cannot be used here.
ReadRecording readBuiltIn(const QDateTime &now)
{
    SimulatedProvider provider(std::make_shared<SimulatedBus>(BuiltInBus::describe(now)));
    auto adapter = provider.openAdapter();
    adapter->targetFamily(33);
    adapter->beginExclusive(true);
    EXPECT_EQ(adapter->findFirstDevice(), QVariant(true));
    const QString address = adapter->getAddressAsString().toString();
    EXPECT_EQ(DeviceAddress::familyOf(address), std::optional<quint8>(33));
    auto logger = provider.newLoggerDevice();
    logger->attach(*adapter, address);
    const auto state = logger->readRecordingState();

    ReadRecording recording;
    bool ok = false;
    // Start and offset arrive as text. Without ok, a text that is not a whole number would pass
    // silently as 0.
    recording.startMs = logger->getRecordingStartMillis(*state).toString().toLongLong(&ok);
    EXPECT_TRUE(ok);
    recording.offsetMs = logger->getFirstSampleOffsetMillis(*state).toString().toLongLong(&ok);
    EXPECT_TRUE(ok);
    recording.intervalMinutes = logger->getSampleIntervalMinutes(*state).toInt();
    const auto log = logger->getSampleLog(*state);
    const qint64 size = log->getSize().toLongLong();
    for (qint64 i = 0; i < size; ++i)
        recording.celsius.push_back(logger->rawToCelsius(log->getAt(i).toInt()).toDouble());
    adapter->endExclusive();
    adapter->freePort();
    return recording;
}

TEST(BuiltInBus, RecordsEveryTenMinutesForAFewDaysUpToNow)
{
    // Several moments, so the arithmetic holds across minute and day boundaries.
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 3, 31), QTime(1, 30, 17, 250), Qt::UTC),
        QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2025, 7, 14), QTime(23, 59, 59, 999), Qt::UTC),
    };
    for (const QDateTime &now : moments) {
        SCOPED_TRACE(now.toString(Qt::ISODateWithMs).toStdString());
        const ReadRecording recording = readBuiltIn(now);
        const qint64 nowMs = now.toMSecsSinceEpoch();
        EXPECT_EQ(recording.startMs % msPerMinute, 0);
        // Three days are 259,200,000 ms and four are 345,600,000 ms, so the start must fall in
        // that one-day span before now.
        EXPECT_GE(nowMs - recording.startMs, 3 * 24 * 60 * msPerMinute);
        EXPECT_LE(nowMs - recording.startMs, 4 * 24 * 60 * msPerMinute);
        EXPECT_EQ(recording.intervalMinutes, 10);

        const qint64 firstMs = recording.startMs + recording.offsetMs;
        const qint64 intervalMs = recording.intervalMinutes * msPerMinute;
        const qint64 size = qint64(recording.celsius.size());
        ASSERT_GT(size, 0);
        // The last sample is the latest one taken by now.
        EXPECT_LE(firstMs + (size - 1) * intervalMs, nowMs);
        // One more sample would lie after now, so with a 10-minute interval the last one is less
        // than 10 minutes old.
        EXPECT_GT(firstMs + size * intervalMs, nowMs);
    }
}

TEST(BuiltInBus, LooksLikeARefrigerator)
{
    const ReadRecording recording = readBuiltIn(QDateTime(QDate(2025, 2, 10), QTime(9, 0), Qt::UTC));
    const auto [low, high] = std::minmax_element(recording.celsius.begin(), recording.celsius.end());
    EXPECT_GE(*low, 2.5);
    EXPECT_LE(*high, 8.0);

    // Warmer in the afternoon than at night, door openings aside.
    const qint64 firstMs = recording.startMs + recording.offsetMs;
    double afternoon = 0, night = 0;
    int afternoonCount = 0, nightCount = 0, doorOpenings = 0;
    for (size_t i = 0; i < recording.celsius.size(); ++i) {
        const double value = recording.celsius[i];
        // Warm samples stay out of both averages, so a door opening cannot pass for afternoon
        // warmth. Readings of 5, 7, 7, 5, 7 count as two openings.
        if (value > 6.0) {
            // Count each excursion once, at its first warm sample.
            doorOpenings += i == 0 || recording.celsius[i - 1] <= 6.0;
            continue;
        }
        const int hour = QDateTime::fromMSecsSinceEpoch(firstMs + qint64(i) * 10 * msPerMinute, Qt::UTC)
                             .time()
                             .hour();
        if (hour >= 13 && hour < 17) {
            afternoon += value;
            ++afternoonCount;
        } else if (hour >= 1 && hour < 5) {
            night += value;
            ++nightCount;
        }
    }
    // Both counts are divisors below, so stop here if either is zero.
    ASSERT_GT(afternoonCount, 0);
    ASSERT_GT(nightCount, 0);
    EXPECT_GT(afternoon / afternoonCount - night / nightCount, 0.6);
    EXPECT_GE(doorOpenings, 3);
    EXPECT_LE(doorOpenings, 6);
}

TEST(BuiltInBus, SameMomentGivesTheSameRecording)
{
    const QDateTime now(QDate(2025, 2, 10), QTime(9, 0), Qt::UTC);
    const ReadRecording first = readBuiltIn(now);
    const ReadRecording second = readBuiltIn(now);
    EXPECT_EQ(first.startMs, second.startMs);
    // The doubles are compared exactly, without a tolerance, and a different number of samples
    // fails too.
    EXPECT_EQ(first.celsius, second.celsius);
}

} // namespace
} // namespace orvandel::devicesim
