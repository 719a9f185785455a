#include "simulatedbus.h"

#include "platform/deviceaccesserror.h"

namespace orvandel::devicesim {

using platform::DeviceAccessError;

SimulatedBus::SimulatedBus(BusDescription description)
    : m_description(std::move(description))
{
}

const DeviceDescription *SimulatedBus::deviceAt(QStringView address) const
{
    for (const DeviceDescription &device : m_description.devices) {
        if (address.compare(device.address, Qt::CaseInsensitive) == 0)
            return &device;
    }
    return nullptr;
}

std::optional<QVariant> SimulatedBus::enter(Operation operation, std::optional<qint64> argument)
{
    const qint64 callNumber = ++m_callCounts[size_t(operation)];
    // The first matching injection wins, so a file can list a targeted case
    // before a catch-all one.
    for (const Injection &injection : m_description.injections) {
        if (!injection.selects(operation, callNumber, argument))
            continue;
        if (injection.failure)
            throw DeviceAccessError(*injection.failure);
        return injection.result;
    }
    return std::nullopt;
}

int SimulatedBus::openPort()
{
    const int adapter = m_nextAdapter++;
    m_openPorts.insert(adapter);
    return adapter;
}

void SimulatedBus::freePort(int adapter)
{
    if (!m_openPorts.erase(adapter))
        throw DeviceAccessError(QStringLiteral("The adapter's port is not open."));
    // Closing the port ends any exclusive use still held through it.
    if (m_exclusiveHolder == adapter)
        m_exclusiveHolder = 0;
}

void SimulatedBus::claimExclusive(int adapter)
{
    if (m_exclusiveHolder == adapter)
        throw DeviceAccessError(QStringLiteral("The adapter is already in exclusive use."));
    if (m_exclusiveHolder != 0) {
        throw DeviceAccessError(
            QStringLiteral("The adapter is in exclusive use by another port (adapter %1).")
                .arg(m_exclusiveHolder));
    }
    m_exclusiveHolder = adapter;
}

void SimulatedBus::releaseExclusive(int adapter)
{
    if (m_exclusiveHolder != adapter)
        throw DeviceAccessError(QStringLiteral("The adapter is not in exclusive use through this port."));
    m_exclusiveHolder = 0;
}

} // namespace orvandel::devicesim
