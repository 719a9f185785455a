/*
 * Keeps the changing state of one bus (call counts, open ports, the exclusive holder) behind one
 * mutex and plays back the delays and injections of a constant description. A call goes through
 * enter(), which numbers it under the guard, waits outside the guard and then applies the first
 * matching injection. The port and claim methods do their check and their change under a single
 * lock. They must not call one another while holding it, because std::mutex is not recursive.
 */
#include "simulatedbus.h"

#include "platform/deviceaccesserror.h"

#include <chrono>
#include <thread>

namespace orvandel::devicesim {

using platform::DeviceAccessError;

void SimulatedBus::sleepFor(double millis)
{
    using Clock = std::chrono::steady_clock;
    // Rounding up to the clock's tick keeps a fractional delay from being cut short. A delay of
    // zero or less gives a time already reached, so the loop does not sleep.
    const Clock::time_point until =
        Clock::now() + std::chrono::ceil<Clock::duration>(std::chrono::duration<double, std::milli>(millis));
    // A sleep may end early (a signal); the call must still take its whole delay.
    while (Clock::now() < until)
        std::this_thread::sleep_until(until);
}

SimulatedBus::SimulatedBus(BusDescription description, std::shared_ptr<CallTrace> trace, Wait wait)
    : m_description(std::move(description)), m_trace(std::move(trace)), m_wait(std::move(wait))
{
}

const DeviceDescription *SimulatedBus::deviceAt(QStringView address) const
{
    for (const DeviceDescription &device : m_description.devices) {
        // The pointer stays valid as long as the bus, whose description is constant. If two
        // devices share an address, the first one listed is returned.
        if (address.compare(device.address, Qt::CaseInsensitive) == 0)
            return &device;
    }
    return nullptr;
}

std::optional<QVariant> SimulatedBus::enter(Operation operation, std::optional<qint64> argument)
{
    qint64 callNumber = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Incremented before it is read, so the first call of an operation is number 1. Copying
        // the number under the guard gives calls from two threads different numbers.
        callNumber = ++m_callCounts[size_t(operation)];
    }
    // The description never changes, so what it selects is read without the guard.
    // As with injections, the first matching delay wins.
    for (const Delay &delay : m_description.delays) {
        // The wait comes before the injections, so a call that is going to fail still takes its
        // delay first.
        if (delay.selects(operation, callNumber, argument)) {
            m_wait(delay.millis);
            break;
        }
    }
    // The first matching injection wins, so a file can list a targeted case
    // before a catch-all one.
    for (const Injection &injection : m_description.injections) {
        if (!injection.selects(operation, callNumber, argument))
            continue;
        // A failure takes precedence over a result in the same injection. Thrown from here, it
        // keeps the caller's work from running: an injected freePort failure leaves the port open.
        if (injection.failure)
            throw DeviceAccessError(*injection.failure);
        return injection.result;
    }
    return std::nullopt;
}

qint64 SimulatedBus::callCount(Operation operation) const
{
    const std::lock_guard lock(m_mutex);
    return m_callCounts[size_t(operation)];
}

int SimulatedBus::openPort()
{
    const std::lock_guard lock(m_mutex);
    // Numbers are not reused, so a freed adapter does not come back to life when a later one is
    // opened.
    const int adapter = m_nextAdapter++;
    m_openPorts.insert(adapter);
    return adapter;
}

bool SimulatedBus::isPortOpen(int adapter) const
{
    const std::lock_guard lock(m_mutex);
    return m_openPorts.contains(adapter);
}

void SimulatedBus::freePort(int adapter)
{
    const std::lock_guard lock(m_mutex);
    // erase returns how many entries it removed; 0 means the port was never opened or is already
    // freed.
    if (!m_openPorts.erase(adapter))
        throw DeviceAccessError(QStringLiteral("The adapter's port is not open."));
    // Closing the port ends any exclusive use still held through it.
    if (m_exclusiveHolder == adapter)
        m_exclusiveHolder = 0;
}

void SimulatedBus::claimExclusive(int adapter)
{
    const std::lock_guard lock(m_mutex);
    // Claims do not nest: a second one by the holder is refused too, with its own message.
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
    const std::lock_guard lock(m_mutex);
    // This also refuses a release when nobody holds the claim, since the holder is then 0 and
    // adapters are numbered from 1.
    if (m_exclusiveHolder != adapter)
        throw DeviceAccessError(QStringLiteral("The adapter is not in exclusive use through this port."));
    m_exclusiveHolder = 0;
}

bool SimulatedBus::holdsExclusive(int adapter) const
{
    const std::lock_guard lock(m_mutex);
    return m_exclusiveHolder == adapter;
}

bool SimulatedBus::isPortFree() const
{
    const std::lock_guard lock(m_mutex);
    return m_openPorts.empty();
}

bool SimulatedBus::isExclusiveHeld() const
{
    const std::lock_guard lock(m_mutex);
    return m_exclusiveHolder != 0;
}

bool SimulatedBus::adapterReleased() const
{
    // Both are read under one lock, so the answer describes a single moment. Asking isPortFree and
    // isExclusiveHeld in turn would let another thread change the state in between.
    const std::lock_guard lock(m_mutex);
    return m_openPorts.empty() && m_exclusiveHolder == 0;
}

} // namespace orvandel::devicesim
