/*
 * Answers size and sample queries from the recording it shares, passing each through the bus's
 * call() so that it is counted, delayed, injected into and traced.
 */
#include "simulatedsamplelog.h"

#include "recordingdescription.h"
#include "simulatedbus.h"

#include "platform/deviceaccesserror.h"

namespace orvandel::devicesim {

SimulatedSampleLog::SimulatedSampleLog(std::shared_ptr<SimulatedBus> bus,
                                       std::shared_ptr<const RecordingDescription> recording)
    : m_bus(std::move(bus)), m_recording(std::move(recording))
{
}

QVariant SimulatedSampleLog::getSize()
{
    return m_bus->call(Operation::GetSize, {}, {}, [&](const std::optional<QVariant> &injected) {
        // Sizes are capped at the 32-bit maximum, so a plain int always holds them.
        return injected.value_or(QVariant(int(m_recording->samples.size())));
    });
}

QVariant SimulatedSampleLog::getAt(qint64 index)
{
    // The index is also the selector, so an injection or delay can target a single sample.
    return m_bus->call(Operation::GetAt, QString::number(index), index,
                       [&](const std::optional<QVariant> &injected) {
        const qint64 size = m_recording->samples.size();
        // With 3 samples, indexes 0 to 2 pass; an empty log refuses every index. This must precede
        // value_or, whose argument reads the sample even when an answer was injected, so an
        // injection cannot make a bad index valid.
        if (index < 0 || index >= size) {
            throw platform::DeviceAccessError(
                QStringLiteral("getAt(%1): the log holds %2 samples (indexes 0 to %3).")
                    .arg(index)
                    .arg(size)
                    .arg(size - 1));
        }
        return injected.value_or(QVariant(int(m_recording->samples.at(index))));
    });
}

} // namespace orvandel::devicesim
