#pragma once

#include "platform/busadapter.h"

#include <memory>
#include <optional>

namespace orvandel::devicesim {

class SimulatedBus;
struct DeviceDescription;

// The default adapter. Opening it takes a port on the shared bus; only
// freePort gives the port back, so an adapter dropped without it stays taken,
// as a leaked handle would.
class SimulatedAdapter final : public platform::BusAdapter
{
public:
    explicit SimulatedAdapter(std::shared_ptr<SimulatedBus> bus);

    void targetFamily(qint16 familyCode) override;
    void beginExclusive(bool blocking) override;
    void Reset() override;
    void setSearchAllDevices() override;
    QVariant findFirstDevice() override;
    QVariant getAddressAsString() override;
    void endExclusive() override;
    void freePort() override;

    const std::shared_ptr<SimulatedBus> &bus() const { return m_bus; }
    int id() const { return m_id; }

private:
    void requireOpenPort(const QString &operation) const;
    void requireExclusive(const QString &operation) const;

    std::shared_ptr<SimulatedBus> m_bus;
    int m_id;
    std::optional<quint8> m_family;
    const DeviceDescription *m_found = nullptr;
};

} // namespace orvandel::devicesim
