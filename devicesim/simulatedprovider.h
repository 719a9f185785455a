#pragma once

#include "platform/deviceaccessprovider.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace orvandel::devicesim {

class CallTrace;
class SimulatedBus;

// Hands out adapters and loggers on one simulated bus, which it keeps for its
// whole life so the bus's state carries from one adapter to the next.
//
// A bus named by a description file is read at the first openAdapter, not
// before: a wrong file is a device problem the user meets on pressing the
// button (as DeviceAccessError), and after a failure every openAdapter reads
// the file again, so fixing it needs no restart.
class SimulatedProvider final : public platform::DeviceAccessProvider
{
public:
    // Called once with the bus when it is ready, for whoever wants to watch it.
    using BusReady = std::function<void(const std::shared_ptr<SimulatedBus> &)>;

    // The environment variable that names a bus description file; unset or
    // empty, the built-in bus ending at `now` is simulated. Calls are traced
    // to the file CallTrace::variable names, if any.
    static constexpr char busVariable[] = "DEVICESIM_BUS";
    static std::unique_ptr<SimulatedProvider> fromEnvironment(const QDateTime &now,
                                                              BusReady busReady = {});

    // Calls are traced to the bus's own trace.
    explicit SimulatedProvider(std::shared_ptr<SimulatedBus> bus, BusReady busReady = {});
    // `trace`, if given, records every call, from the first openAdapter on.
    explicit SimulatedProvider(QString busFile, BusReady busReady = {}, std::shared_ptr<CallTrace> trace = {});

    std::unique_ptr<platform::BusAdapter> openAdapter() override;
    std::unique_ptr<platform::LoggerDevice> newLoggerDevice() override;

    // Null until a description file has been read.
    const std::shared_ptr<SimulatedBus> &bus() const { return m_bus; }

private:
    void setBus(std::shared_ptr<SimulatedBus> bus);

    QString m_busFile;
    BusReady m_busReady;
    std::shared_ptr<CallTrace> m_trace;
    std::shared_ptr<SimulatedBus> m_bus;
};

} // namespace orvandel::devicesim
