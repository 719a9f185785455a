#pragma once

#include "busdescription.h"
#include "operation.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <set>

namespace orvandel::devicesim {

// The state of one simulated bus, shared by every adapter opened on it and by
// the devices attached through them, so it outlives any single download: which
// ports are open, who holds exclusive use, and how often each call was made.
class SimulatedBus final
{
public:
    explicit SimulatedBus(BusDescription description);

    const std::vector<DeviceDescription> &devices() const { return m_description.devices; }
    // The device with this address (case ignored), or null.
    const DeviceDescription *deviceAt(QStringView address) const;

    // Counts a call and applies what the description injects into it: throws
    // DeviceAccessError for an injected failure, returns an injected answer.
    std::optional<QVariant> enter(Operation operation, std::optional<qint64> argument = {});
    qint64 callCount(Operation operation) const { return m_callCounts[size_t(operation)]; }

    // Adapters are numbered from 1 in the order they are opened.
    int openPort();
    bool isPortOpen(int adapter) const { return m_openPorts.contains(adapter); }
    void freePort(int adapter);

    // Exclusive use is one claim at a time; a second claim fails rather than
    // waiting, since on one thread the wait would never end.
    void claimExclusive(int adapter);
    void releaseExclusive(int adapter);
    bool holdsExclusive(int adapter) const { return m_exclusiveHolder == adapter; }

    // For tests: whether every adapter opened on this bus was given back.
    bool isPortFree() const { return m_openPorts.empty(); }
    bool isExclusiveHeld() const { return m_exclusiveHolder != 0; }
    bool adapterReleased() const { return isPortFree() && !isExclusiveHeld(); }

private:
    BusDescription m_description;
    std::array<qint64, operationCount> m_callCounts{};
    std::set<int> m_openPorts;
    int m_nextAdapter = 1;
    int m_exclusiveHolder = 0;
};

} // namespace orvandel::devicesim
