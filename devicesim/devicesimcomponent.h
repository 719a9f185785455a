#pragma once

#include "platform/devicecomponent.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <vector>

namespace orvandel::devicesim {

class SimulatedBus;

// The module's root object: what the program's loader finds and asks for a provider.
class DeviceSimComponent final : public QObject, public platform::DeviceComponent
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvandelDeviceComponent_iid)
    Q_INTERFACES(orvandel::platform::DeviceComponent)

public:
    std::unique_ptr<platform::DeviceAccessProvider> createProvider() override;

    // For tests that reach the component only through the loaded module: true
    // when every adapter opened from any provider created here was given back
    // (port freed, exclusive use ended). Called by name through QMetaObject.
    Q_INVOKABLE bool adapterReleased() const;

private:
    // A provider's bus is made at its first openAdapter, on whichever thread
    // downloads, while a test may ask adapterReleased on another.
    struct Buses final
    {
        std::mutex mutex;
        std::vector<std::weak_ptr<SimulatedBus>> list;
    };
    std::shared_ptr<Buses> m_buses = std::make_shared<Buses>();
};

} // namespace orvandel::devicesim
