/*
 * Sets up one simulated bus and makes adapters and loggers on it. The bus is either given
 * ready-made or read from a file by openAdapter; both ways end in setBus, which also tells the
 * listener. The calls here are recorded through m_trace and entered on the bus as separate steps,
 * because they must be traceable before a bus exists.
 */
#include "simulatedprovider.h"

#include "builtinbus.h"
#include "busdescriptionreader.h"
#include "simulatedadapter.h"
#include "simulatedbus.h"
#include "simulatedlogger.h"

namespace orvandel::devicesim {

std::unique_ptr<SimulatedProvider> SimulatedProvider::fromEnvironment(const QDateTime &now,
                                                                      BusReady busReady)
{
    std::shared_ptr<CallTrace> trace = CallTrace::fromEnvironment();
    const QString busFile = qEnvironmentVariable(busVariable);
    if (busFile.isEmpty()) {
        return std::make_unique<SimulatedProvider>(
            std::make_shared<SimulatedBus>(BuiltInBus::describe(now), std::move(trace)), std::move(busReady));
    }
    return std::make_unique<SimulatedProvider>(busFile, std::move(busReady), std::move(trace));
}

// The trace is taken from the bus before the body moves the pointer away; the bus must not be
// null.
SimulatedProvider::SimulatedProvider(std::shared_ptr<SimulatedBus> bus, BusReady busReady)
    : m_busReady(std::move(busReady)), m_trace(bus->trace())
{
    setBus(std::move(bus));
}

SimulatedProvider::SimulatedProvider(QString busFile, BusReady busReady, std::shared_ptr<CallTrace> trace)
    : m_busFile(std::move(busFile)), m_busReady(std::move(busReady)), m_trace(std::move(trace))
{
}

std::unique_ptr<platform::BusAdapter> SimulatedProvider::openAdapter()
{
    return CallTrace::record(m_trace.get(), Operation::OpenAdapter, {}, [&] {
        // If reading throws, setBus is not reached and m_bus stays null. The read sits inside the
        // recorded call, so its failure belongs to this openAdapter.
        if (!m_bus)
            setBus(std::make_shared<SimulatedBus>(BusDescriptionReader::readFile(m_busFile), m_trace));
        // Entered before the adapter is made, so an injected failure takes no port. An injected
        // answer is ignored.
        m_bus->enter(Operation::OpenAdapter);
        return std::unique_ptr<platform::BusAdapter>(std::make_unique<SimulatedAdapter>(m_bus));
    });
}

std::unique_ptr<platform::LoggerDevice> SimulatedProvider::newLoggerDevice()
{
    return CallTrace::record(m_trace.get(), Operation::NewLoggerDevice, {}, [&] {
        // Without a bus the call is traced but not counted, and the logger starts with a null bus
        // that attach fills in.
        if (m_bus)
            m_bus->enter(Operation::NewLoggerDevice);
        return std::unique_ptr<platform::LoggerDevice>(std::make_unique<SimulatedLogger>(m_bus, m_trace));
    });
}

void SimulatedProvider::setBus(std::shared_ptr<SimulatedBus> bus)
{
    m_bus = std::move(bus);
    // Told only after m_bus is set. For a ready-made bus this happens inside the constructor,
    // before the caller has the provider.
    if (m_busReady)
        m_busReady(m_bus);
}

} // namespace orvandel::devicesim
