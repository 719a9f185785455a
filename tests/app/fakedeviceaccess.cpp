/*
 * Plays a logger on its bus from plain values, so that the window can be tested without hardware.
 * The provider opens an adapter and makes a device; the device hands out a recording state and a
 * sample log, from which the samples are read one at a time. All but the empty recording state
 * hold the same FakeBus and read it at the moment of the call. Many of the operations first ask
 * the bus whether they are to fail, which lets a test break a download at a chosen step.
 */
#include "fakedeviceaccess.h"

#include "platform/deviceaccesserror.h"

namespace orvandel::app::test {

// The name has to match exactly, case included: "Reset", not "reset". With failures at 2, the
// first two calls of that operation throw and the third goes through. The count is lowered before
// the throw, as nothing after it would run.
void FakeBus::failIfAsked(const char *operation)
{
    if (failures > 0 && failingOperation == QLatin1String(operation)) {
        --failures;
        throw platform::DeviceAccessError(
            failureText.isEmpty()
                ? QStringLiteral("the adapter stopped answering during %1").arg(failingOperation)
                : failureText);
    }
}

namespace {

class FakeAdapter final : public platform::BusAdapter
{
public:
    explicit FakeAdapter(std::shared_ptr<FakeBus> bus) : m_bus(std::move(bus)) { }

    void targetFamily(qint16) override { m_bus->failIfAsked("targetFamily"); }
    void beginExclusive(bool) override { m_bus->failIfAsked("beginExclusive"); }
    void Reset() override { m_bus->failIfAsked("Reset"); }
    void setSearchAllDevices() override { m_bus->failIfAsked("setSearchAllDevices"); }
    QVariant findFirstDevice() override
    {
        // A failure asked for comes before the answer, so an error and an absent device, which
        // gives false, stay two different outcomes.
        m_bus->failIfAsked("findFirstDevice");
        return m_bus->devicePresent;
    }
    QVariant getAddressAsString() override { return QStringLiteral("5A0000000123A421"); }
    void endExclusive() override { m_endedExclusive = true; }
    void freePort() override
    {
        // The order counts: freePort before endExclusive adds nothing, so adaptersGivenBack tells
        // of adapters released in the right order.
        if (m_endedExclusive)
            ++m_bus->adaptersGivenBack;
    }

private:
    std::shared_ptr<FakeBus> m_bus;
    bool m_endedExclusive = false;
};

// Empty because the device ignores the state it is given and takes its answers from the bus.
class FakeRecordingState final : public platform::RecordingState
{
};

class FakeSampleLog final : public platform::SampleLog
{
public:
    explicit FakeSampleLog(std::shared_ptr<FakeBus> bus) : m_bus(std::move(bus)) { }

    QVariant getSize() override { return qint64(m_bus->raw.size()); }
    QVariant getAt(qint64 index) override
    {
        m_bus->failIfAsked("getAt");
        // at() throws std::out_of_range for an index beyond the samples. A negative index becomes
        // a huge size_t and ends the same way.
        return m_bus->raw.at(size_t(index));
    }

private:
    std::shared_ptr<FakeBus> m_bus;
};

class FakeLoggerDevice final : public platform::LoggerDevice
{
public:
    explicit FakeLoggerDevice(std::shared_ptr<FakeBus> bus) : m_bus(std::move(bus)) { }

    void attach(platform::BusAdapter &, const QString &) override { }
    std::unique_ptr<platform::RecordingState> readRecordingState() override
    {
        m_bus->failIfAsked("readRecordingState");
        return std::make_unique<FakeRecordingState>();
    }
    QVariant getRecordingStartMillis(const platform::RecordingState &) override
    {
        return m_bus->recordingStartMillis;
    }
    QVariant getFirstSampleOffsetMillis(const platform::RecordingState &) override
    {
        return m_bus->firstSampleOffsetMillis;
    }
    QVariant getSampleIntervalMinutes(const platform::RecordingState &) override
    {
        return m_bus->intervalMinutes;
    }
    std::unique_ptr<platform::SampleLog> getSampleLog(const platform::RecordingState &) override
    {
        m_bus->failIfAsked("getSampleLog");
        return std::make_unique<FakeSampleLog>(m_bus);
    }
    // Dividing by a double keeps the fraction: 328 gives 20.5, and -52 gives -3.25.
    QVariant rawToCelsius(qint32 raw) override { return raw / 16.0; }

private:
    std::shared_ptr<FakeBus> m_bus;
};

} // namespace

std::unique_ptr<platform::BusAdapter> FakeProvider::openAdapter()
{
    m_bus->failIfAsked("openAdapter");
    // Counted after the possible failure, so an adapter that could not be opened is not expected
    // back.
    ++m_bus->adaptersOpened;
    return std::make_unique<FakeAdapter>(m_bus);
}

std::unique_ptr<platform::LoggerDevice> FakeProvider::newLoggerDevice()
{
    return std::make_unique<FakeLoggerDevice>(m_bus);
}

} // namespace orvandel::app::test
