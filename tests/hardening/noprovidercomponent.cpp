// A device-access component module that loads, yet hands back no provider.

#include "platform/devicecomponent.h"

#include <QObject>

namespace orvandel::hardening {

class NoProviderComponent final : public QObject, public platform::DeviceComponent
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvandelDeviceComponent_iid)
    Q_INTERFACES(orvandel::platform::DeviceComponent)

public:
    std::unique_ptr<platform::DeviceAccessProvider> createProvider() override { return nullptr; }
};

} // namespace orvandel::hardening

#include "noprovidercomponent.moc"
