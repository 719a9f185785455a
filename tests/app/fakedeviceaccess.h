#pragma once

#include "platform/deviceaccessprovider.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace orvandel::app::test {

// A bus as the tests want it, and what the window did with it. Shared between
// the test and the provider it hands the window, so the test can change the
// bus between downloads. The window's download runs on a thread of its own:
// what it changes during a run is atomic, the rest is set between runs.
struct FakeBus
{
    bool devicePresent = true;
    QString recordingStartMillis = QStringLiteral("1782900000000"); // 2026-07-01 10:00 UTC
    double firstSampleOffsetMillis = 60000;
    int intervalMinutes = 10;
    // Raw samples; the device turns each into raw / 16 degrees Celsius.
    std::vector<qint32> raw;
    // An operation that fails with DeviceAccessError, the next `failures` times.
    QString failingOperation;
    int failures = 0;

    std::atomic<int> adaptersOpened = 0;
    std::atomic<int> adaptersGivenBack = 0; // endExclusive and freePort both called
    std::atomic<int> samplesAsked = 0;      // getAt calls

    // getAt(holdAt) does not return until release(), as a device that has
    // stopped answering.
    qint64 holdAt = -1;
    std::atomic<bool> holding = false; // a getAt waits in the hold now
    void release();

    void failIfAsked(const char *operation);
    void holdIfAsked(qint64 index);

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
};

class FakeProvider final : public platform::DeviceAccessProvider
{
public:
    explicit FakeProvider(std::shared_ptr<FakeBus> bus) : m_bus(std::move(bus)) { }

    std::unique_ptr<platform::BusAdapter> openAdapter() override;
    std::unique_ptr<platform::LoggerDevice> newLoggerDevice() override;

private:
    std::shared_ptr<FakeBus> m_bus;
};

} // namespace orvandel::app::test
