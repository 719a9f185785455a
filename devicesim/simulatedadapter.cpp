/*
 * Runs each device operation as a lambda inside the bus's call(), which counts the call, spends
 * its delay, applies what is injected and traces the outcome. The adapter's own checks come after
 * that, so an injected failure is reported even when the port has been freed. Open ports and
 * exclusive use are kept by the bus under this adapter's number; only the chosen family and the
 * last device found are held here. The search needs beginExclusive first, and getAddressAsString
 * answers from what the last findFirstDevice left behind.
 */
#include "simulatedadapter.h"

#include "simulatedbus.h"

#include "platform/deviceaccesserror.h"

namespace orvandel::devicesim {

using platform::DeviceAccessError;

// m_bus is declared before m_id, so it is already set when openPort is called through it. The bus
// must not be null.
SimulatedAdapter::SimulatedAdapter(std::shared_ptr<SimulatedBus> bus)
    : m_bus(std::move(bus)), m_id(m_bus->openPort())
{
}

void SimulatedAdapter::targetFamily(qint16 familyCode)
{
    m_bus->call(Operation::TargetFamily, QString::number(familyCode), {}, [&](const auto &) {
        requireOpenPort(QStringLiteral("targetFamily"));
        // Checked before narrowing, since quint8 would wrap: 300 would silently become family 44.
        if (familyCode < 0 || familyCode > 0xFF) {
            throw DeviceAccessError(
                QStringLiteral("targetFamily: %1 is no family code (0 to 255).").arg(familyCode));
        }
        m_family = quint8(familyCode);
    });
}

void SimulatedAdapter::beginExclusive(bool blocking)
{
    const QString argument = blocking ? QStringLiteral("true") : QStringLiteral("false");
    // The blocking flag reaches only the trace; a claim that cannot be had fails at once either
    // way.
    m_bus->call(Operation::BeginExclusive, argument, {}, [&](const auto &) {
        requireOpenPort(QStringLiteral("beginExclusive"));
        m_bus->claimExclusive(m_id);
    });
}

void SimulatedAdapter::Reset()
{
    // Needs exclusive use but changes nothing: the chosen family and the last device found survive
    // it.
    m_bus->call(Operation::Reset, {}, {}, [&](const auto &) { requireExclusive(QStringLiteral("Reset")); });
}

void SimulatedAdapter::setSearchAllDevices()
{
    // Simulated devices never signal an alarm, so searching all of them is the
    // only search there is; the call is still checked and counted.
    m_bus->call(Operation::SetSearchAllDevices, {}, {},
                [&](const auto &) { requireOpenPort(QStringLiteral("setSearchAllDevices")); });
}

QVariant SimulatedAdapter::findFirstDevice()
{
    return m_bus->call(Operation::FindFirstDevice, {}, {}, [&](const std::optional<QVariant> &injected) {
        requireExclusive(QStringLiteral("findFirstDevice"));
        // Cleared first, so a search without a match does not leave an earlier device for
        // getAddressAsString.
        m_found = nullptr;
        for (const DeviceDescription &device : m_bus->devices()) {
            if (!m_family || device.family == *m_family) {
                // Points into the bus's constant description, which m_bus keeps alive.
                m_found = &device;
                break;
            }
        }
        // An injected answer replaces only the returned value. m_found still follows the real
        // scan, so after an injected false getAddressAsString can still succeed.
        return injected.value_or(QVariant(m_found != nullptr));
    });
}

QVariant SimulatedAdapter::getAddressAsString()
{
    return m_bus->call(Operation::GetAddressAsString, {}, {}, [&](const std::optional<QVariant> &injected) {
        requireOpenPort(QStringLiteral("getAddressAsString"));
        if (!m_found)
            throw DeviceAccessError(QStringLiteral("getAddressAsString: no device has been found."));
        return injected.value_or(QVariant(m_found->address));
    });
}

void SimulatedAdapter::endExclusive()
{
    m_bus->call(Operation::EndExclusive, {}, {}, [&](const auto &) {
        requireOpenPort(QStringLiteral("endExclusive"));
        m_bus->releaseExclusive(m_id);
    });
}

void SimulatedAdapter::freePort()
{
    m_bus->call(Operation::FreePort, {}, {}, [&](const auto &) {
        requireOpenPort(QStringLiteral("freePort"));
        // This also ends exclusive use, so endExclusive has to be called before it; afterwards it
        // fails on the closed port.
        m_bus->freePort(m_id);
    });
}

void SimulatedAdapter::requireOpenPort(const QString &operation) const
{
    if (!m_bus->isPortOpen(m_id))
        throw DeviceAccessError(QStringLiteral("%1: the adapter's port has been freed.").arg(operation));
}

void SimulatedAdapter::requireExclusive(const QString &operation) const
{
    // Asked first because freeing the port drops the claim too, and the freed port is the more
    // telling error.
    requireOpenPort(operation);
    if (!m_bus->holdsExclusive(m_id)) {
        throw DeviceAccessError(
            QStringLiteral("%1: the adapter is not in exclusive use (call beginExclusive first).")
                .arg(operation));
    }
}

} // namespace orvandel::devicesim
