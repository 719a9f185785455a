#include "devicesimcomponent.h"

#include "simulatedbus.h"
#include "simulatedprovider.h"

#include <QDateTime>

namespace orvandel::devicesim {

std::unique_ptr<platform::DeviceAccessProvider> DeviceSimComponent::createProvider()
{
    // The list outlives this object if a provider does, so the callback holds it, not `this`.
    std::weak_ptr<Buses> buses = m_buses;
    return SimulatedProvider::fromEnvironment(
        QDateTime::currentDateTimeUtc(), [buses](const std::shared_ptr<SimulatedBus> &bus) {
            if (const auto known = buses.lock()) {
                const std::lock_guard lock(known->mutex);
                known->list.push_back(bus);
            }
        });
}

bool DeviceSimComponent::adapterReleased() const
{
    const std::lock_guard lock(m_buses->mutex);
    for (const std::weak_ptr<SimulatedBus> &weak : m_buses->list) {
        if (const auto bus = weak.lock(); bus && !bus->adapterReleased())
            return false;
    }
    return true;
}

} // namespace orvandel::devicesim
