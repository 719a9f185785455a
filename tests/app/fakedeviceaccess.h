#pragma once

#include "platform/deviceaccessprovider.h"

#include <QString>

#include <memory>
#include <vector>

namespace orvandel::app::test {

// A bus as the tests want it, and what the window did with it. Shared between
// the test and the provider it hands the window, so the test can change the
// bus between downloads.
struct FakeBus
{
    bool devicePresent = true;
    QString recordingStartMillis = QStringLiteral("1782900000000"); // 2026-07-01 10:00 UTC
    double firstSampleOffsetMillis = 60000;
    int intervalMinutes = 10;
    // Raw samples; the device turns each into raw / 16 degrees Celsius.
    std::vector<qint32> raw;
    // An operation that fails with DeviceAccessError, the next `failures`
    // times, and the error's text if not the usual one.
    QString failingOperation;
    int failures = 0;
    QString failureText;

    int adaptersOpened = 0;
    int adaptersGivenBack = 0; // endExclusive and freePort both called

    void failIfAsked(const char *operation);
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
