#include "simulatedadapter.h"

#include "simulatedbus.h"

#include "platform/deviceaccesserror.h"

namespace orvandel::devicesim {

using platform::DeviceAccessError;

SimulatedAdapter::SimulatedAdapter(std::shared_ptr<SimulatedBus> bus)
    : m_bus(std::move(bus)), m_id(m_bus->openPort())
{
}

void SimulatedAdapter::targetFamily(qint16 familyCode)
{
    m_bus->enter(Operation::TargetFamily);
    requireOpenPort(QStringLiteral("targetFamily"));
    if (familyCode < 0 || familyCode > 0xFF) {
        throw DeviceAccessError(
            QStringLiteral("targetFamily: %1 is no family code (0 to 255).").arg(familyCode));
    }
    m_family = quint8(familyCode);
}

void SimulatedAdapter::beginExclusive(bool blocking)
{
    Q_UNUSED(blocking)
    m_bus->enter(Operation::BeginExclusive);
    requireOpenPort(QStringLiteral("beginExclusive"));
    m_bus->claimExclusive(m_id);
}

void SimulatedAdapter::Reset()
{
    m_bus->enter(Operation::Reset);
    requireExclusive(QStringLiteral("Reset"));
}

void SimulatedAdapter::setSearchAllDevices()
{
    // Simulated devices never signal an alarm, so searching all of them is the
    // only search there is; the call is still checked and counted.
    m_bus->enter(Operation::SetSearchAllDevices);
    requireOpenPort(QStringLiteral("setSearchAllDevices"));
}

QVariant SimulatedAdapter::findFirstDevice()
{
    const auto injected = m_bus->enter(Operation::FindFirstDevice);
    requireExclusive(QStringLiteral("findFirstDevice"));
    m_found = nullptr;
    for (const DeviceDescription &device : m_bus->devices()) {
        if (!m_family || device.family == *m_family) {
            m_found = &device;
            break;
        }
    }
    return injected.value_or(QVariant(m_found != nullptr));
}

QVariant SimulatedAdapter::getAddressAsString()
{
    const auto injected = m_bus->enter(Operation::GetAddressAsString);
    requireOpenPort(QStringLiteral("getAddressAsString"));
    if (!m_found)
        throw DeviceAccessError(QStringLiteral("getAddressAsString: no device has been found."));
    return injected.value_or(QVariant(m_found->address));
}

void SimulatedAdapter::endExclusive()
{
    m_bus->enter(Operation::EndExclusive);
    requireOpenPort(QStringLiteral("endExclusive"));
    m_bus->releaseExclusive(m_id);
}

void SimulatedAdapter::freePort()
{
    m_bus->enter(Operation::FreePort);
    requireOpenPort(QStringLiteral("freePort"));
    m_bus->freePort(m_id);
}

void SimulatedAdapter::requireOpenPort(const QString &operation) const
{
    if (!m_bus->isPortOpen(m_id))
        throw DeviceAccessError(QStringLiteral("%1: the adapter's port has been freed.").arg(operation));
}

void SimulatedAdapter::requireExclusive(const QString &operation) const
{
    requireOpenPort(operation);
    if (!m_bus->holdsExclusive(m_id)) {
        throw DeviceAccessError(
            QStringLiteral("%1: the adapter is not in exclusive use (call beginExclusive first).")
                .arg(operation));
    }
}

} // namespace orvandel::devicesim
