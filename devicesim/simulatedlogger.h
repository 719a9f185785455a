#pragma once

#include "operation.h"

#include "platform/loggerdevice.h"

#include <memory>
#include <optional>

namespace orvandel::devicesim {

class CallTrace;
class SimulatedBus;
class SimulatedRecordingState;
struct DeviceDescription;

// A temperature logger reached through a simulated adapter. Everything but
// attach fails until it is attached; reading the recording needs the adapter's
// exclusive use, as talking to a real device would.
class SimulatedLogger final : public platform::LoggerDevice
{
public:
    // `bus` counts this device's calls before it is attached; it may be null
    // when no bus has been opened yet. `trace`, if given, records every call.
    explicit SimulatedLogger(std::shared_ptr<SimulatedBus> bus, std::shared_ptr<CallTrace> trace = {});

    void attach(platform::BusAdapter &adapter, const QString &address) override;
    std::unique_ptr<platform::RecordingState> readRecordingState() override;
    QVariant getRecordingStartMillis(const platform::RecordingState &state) override;
    QVariant getFirstSampleOffsetMillis(const platform::RecordingState &state) override;
    QVariant getSampleIntervalMinutes(const platform::RecordingState &state) override;
    std::unique_ptr<platform::SampleLog> getSampleLog(const platform::RecordingState &state) override;
    QVariant rawToCelsius(qint32 raw) override;

private:
    template<typename Work>
    auto call(Operation operation, const QString &argument, std::optional<qint64> selector, Work &&work);
    void requireAttached(const QString &operation) const;
    const SimulatedRecordingState &ownState(const platform::RecordingState &state,
                                            const QString &operation) const;

    std::shared_ptr<SimulatedBus> m_bus;
    std::shared_ptr<CallTrace> m_trace;
    int m_adapter = 0;
    const DeviceDescription *m_device = nullptr;
};

} // namespace orvandel::devicesim
