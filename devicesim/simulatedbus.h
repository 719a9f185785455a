#pragma once

#include "busdescription.h"
#include "calltrace.h"
#include "operation.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace orvandel::devicesim {

// The state of one simulated bus, shared by every adapter opened on it and by
// the devices attached through them, so it outlives any single download: which
// ports are open, who holds exclusive use, and how often each call was made.
//
// A download may run on any one thread while another asks whether the adapter
// was given back, so the state is guarded; a delay is spent outside the guard,
// so such a question is answered at once even while a call is stuck.
class SimulatedBus final
{
public:
    // Spends a call's delay in the calling thread; tests may replace it to see
    // which calls are delayed without waiting for them.
    using Wait = std::function<void(double millis)>;
    static void sleepFor(double millis);

    // `trace`, if given, records every call made on the bus.
    explicit SimulatedBus(BusDescription description, std::shared_ptr<CallTrace> trace = {},
                          Wait wait = sleepFor);

    const std::shared_ptr<CallTrace> &trace() const { return m_trace; }

    const std::vector<DeviceDescription> &devices() const { return m_description.devices; }
    // The device with this address (case ignored), or null.
    const DeviceDescription *deviceAt(QStringView address) const;

    // Counts a call, spends the delay the description gives it in the calling
    // thread, then applies what the description injects into it: throws
    // DeviceAccessError for an injected failure, returns an injected answer.
    std::optional<QVariant> enter(Operation operation, std::optional<qint64> argument = {});

    // A whole call: enters it (`selector` being the index or raw value that
    // injections and delays select on), then does `work` with what was
    // injected, and traces the outcome under `argument`.
    template<typename Work>
    auto call(Operation operation, const QString &argument, std::optional<qint64> selector, Work &&work)
    {
        return CallTrace::record(m_trace.get(), operation, argument,
                                 [&] { return work(enter(operation, selector)); });
    }
    qint64 callCount(Operation operation) const;

    // Adapters are numbered from 1 in the order they are opened.
    int openPort();
    bool isPortOpen(int adapter) const;
    void freePort(int adapter);

    // Exclusive use is one claim at a time; a second claim fails rather than
    // waiting, since on one thread the wait would never end.
    void claimExclusive(int adapter);
    void releaseExclusive(int adapter);
    bool holdsExclusive(int adapter) const;

    // For tests: whether every adapter opened on this bus was given back.
    bool isPortFree() const;
    bool isExclusiveHeld() const;
    bool adapterReleased() const;

private:
    const BusDescription m_description;
    const std::shared_ptr<CallTrace> m_trace;
    const Wait m_wait;
    mutable std::mutex m_mutex;
    std::array<qint64, operationCount> m_callCounts{};
    std::set<int> m_openPorts;
    int m_nextAdapter = 1;
    int m_exclusiveHolder = 0;
};

} // namespace orvandel::devicesim
