/*
 * Answers a logger's calls from the description of the device it is attached to. attach comes
 * first, as it alone sets m_device, which the other methods require. readRecordingState then hands
 * out a state carrying the address and the recording; the getters take that state back, check it
 * through ownState and answer from it or with an injected value. Open port and exclusive use are
 * checked when the state is read, not by the getters, getSampleLog or rawToCelsius, so those still
 * work once the adapter has been given back.
 */
#include "simulatedlogger.h"

#include "busdescription.h"
#include "simulatedadapter.h"
#include "simulatedbus.h"
#include "simulatedrecordingstate.h"
#include "simulatedsamplelog.h"

#include "platform/deviceaccesserror.h"

namespace orvandel::devicesim {

using platform::DeviceAccessError;

SimulatedLogger::SimulatedLogger(std::shared_ptr<SimulatedBus> bus, std::shared_ptr<CallTrace> trace)
    : m_bus(std::move(bus)), m_trace(std::move(trace))
{
}

// The return type is deduced, so this definition has to stand above the methods that use it.
template<typename Work>
auto SimulatedLogger::call(Operation operation, const QString &argument, std::optional<qint64> selector,
                           Work &&work)
{
    // m_bus is looked at before work runs. An attach that brings in the first bus is therefore
    // traced, but neither counted nor injected on that bus.
    return CallTrace::record(m_trace.get(), operation, argument, [&] {
        // Before any bus was opened there is nothing to inject, and nothing but
        // attach can succeed anyway.
        return work(m_bus ? m_bus->enter(operation, selector) : std::nullopt);
    });
}

void SimulatedLogger::attach(platform::BusAdapter &adapter, const QString &address)
{
    call(Operation::Attach, address, {}, [&](const auto &) {
        // The pointer form of the cast gives null for a foreign adapter, which becomes a
        // DeviceAccessError instead of std::bad_cast.
        auto *simulated = dynamic_cast<SimulatedAdapter *>(&adapter);
        if (!simulated)
            throw DeviceAccessError(QStringLiteral("attach: the adapter does not belong to this component."));
        // A logger made before any bus was opened accepts the adapter's bus; after that it stays
        // with that one.
        if (m_bus && m_bus != simulated->bus())
            throw DeviceAccessError(QStringLiteral("attach: the adapter belongs to another bus."));
        if (!simulated->bus()->isPortOpen(simulated->id()))
            throw DeviceAccessError(QStringLiteral("attach: the adapter's port has been freed."));
        const DeviceDescription *device = simulated->bus()->deviceAt(address);
        if (!device) {
            throw DeviceAccessError(
                QStringLiteral("attach: no device with the address \"%1\" is on the bus.").arg(address));
        }
        // Refusing a device without a recording here lets the later methods use
        // m_device->recording unchecked.
        if (!device->recording) {
            throw DeviceAccessError(
                QStringLiteral("attach: the device %1 (family %2) is not a temperature logger.")
                    .arg(device->address)
                    .arg(device->family));
        }
        // Set only after every check has passed, so a failed attach leaves an earlier attachment
        // as it was. Holding the bus also keeps m_device valid, as it points into the bus's
        // description.
        m_bus = simulated->bus();
        m_adapter = simulated->id();
        m_device = device;
    });
}

std::unique_ptr<platform::RecordingState> SimulatedLogger::readRecordingState()
{
    return call(Operation::ReadRecordingState, {}, {}, [&](const auto &) {
        const QString operation = QStringLiteral("readRecordingState");
        requireAttached(operation);
        // The adapter is remembered by number and its port looked up on the bus, so this works
        // even if the adapter object is gone. The port is asked about before the claim, because
        // freeing it ends the claim as well.
        if (!m_bus->isPortOpen(m_adapter))
            throw DeviceAccessError(QStringLiteral("%1: the adapter's port has been freed.").arg(operation));
        if (!m_bus->holdsExclusive(m_adapter)) {
            throw DeviceAccessError(
                QStringLiteral("%1: the adapter is not in exclusive use.").arg(operation));
        }
        // The address stored is the description's spelling, not the text given to attach, which
        // may differ in case. ownState relies on this for its exact comparison.
        return std::unique_ptr<platform::RecordingState>(
            std::make_unique<SimulatedRecordingState>(m_device->address, m_device->recording));
    });
}

QVariant SimulatedLogger::getRecordingStartMillis(const platform::RecordingState &state)
{
    return call(Operation::GetRecordingStartMillis, {}, {}, [&](const std::optional<QVariant> &injected) {
        // The state is checked before the injected answer is used, so an injection cannot make a
        // foreign state acceptable. The other getters keep the same order.
        const auto &own = ownState(state, QStringLiteral("getRecordingStartMillis"));
        return injected.value_or(QVariant(own.recording()->startMillis));
    });
}

QVariant SimulatedLogger::getFirstSampleOffsetMillis(const platform::RecordingState &state)
{
    return call(Operation::GetFirstSampleOffsetMillis, {}, {}, [&](const std::optional<QVariant> &injected) {
        const auto &own = ownState(state, QStringLiteral("getFirstSampleOffsetMillis"));
        return injected.value_or(QVariant(own.recording()->firstSampleOffsetMillis));
    });
}

QVariant SimulatedLogger::getSampleIntervalMinutes(const platform::RecordingState &state)
{
    return call(Operation::GetSampleIntervalMinutes, {}, {}, [&](const std::optional<QVariant> &injected) {
        const auto &own = ownState(state, QStringLiteral("getSampleIntervalMinutes"));
        return injected.value_or(QVariant(int(own.recording()->intervalMinutes)));
    });
}

std::unique_ptr<platform::SampleLog> SimulatedLogger::getSampleLog(const platform::RecordingState &state)
{
    return call(Operation::GetSampleLog, {}, {}, [&](const auto &) {
        const auto &own = ownState(state, QStringLiteral("getSampleLog"));
        // The log gets the bus, to count and trace its own calls, and a share of the recording, so
        // it can outlive both this logger and the state.
        return std::unique_ptr<platform::SampleLog>(std::make_unique<SimulatedSampleLog>(m_bus, own.recording()));
    });
}

QVariant SimulatedLogger::rawToCelsius(qint32 raw)
{
    // The raw value is passed twice: as text for the trace, and as the number by which an
    // injection or delay can pick out this one value.
    return call(Operation::RawToCelsius, QString::number(raw), raw, [&](const std::optional<QVariant> &injected) {
        requireAttached(QStringLiteral("rawToCelsius"));
        // No state is passed in, so the conversion is the one belonging to the device attached
        // now.
        return injected.value_or(QVariant(m_device->recording->celsius.celsius(raw)));
    });
}

void SimulatedLogger::requireAttached(const QString &operation) const
{
    if (!m_device)
        throw DeviceAccessError(QStringLiteral("%1: the device has not been attached.").arg(operation));
}

const SimulatedRecordingState &SimulatedLogger::ownState(const platform::RecordingState &state,
                                                          const QString &operation) const
{
    // Must come first, since m_device is read further down.
    requireAttached(operation);
    const auto *own = dynamic_cast<const SimulatedRecordingState *>(&state);
    if (!own)
        throw DeviceAccessError(QStringLiteral("%1: the recording state does not come from this component.").arg(operation));
    // Compared by address, not by object, so any state read from the same device is accepted,
    // including one from an earlier read.
    if (own->address() != m_device->address) {
        throw DeviceAccessError(QStringLiteral("%1: the recording state was read from another device (%2).")
                                    .arg(operation, own->address()));
    }
    return *own;
}

} // namespace orvandel::devicesim
