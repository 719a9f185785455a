#pragma once

#include "platform/samplelog.h"

#include <memory>

namespace orvandel::devicesim {

class SimulatedBus;
struct RecordingDescription;

// The samples of one recording state. They were read with the state, so the
// log answers without the adapter.
class SimulatedSampleLog final : public platform::SampleLog
{
public:
    SimulatedSampleLog(std::shared_ptr<SimulatedBus> bus,
                       std::shared_ptr<const RecordingDescription> recording);

    QVariant getSize() override;
    QVariant getAt(qint64 index) override;

private:
    std::shared_ptr<SimulatedBus> m_bus;
    std::shared_ptr<const RecordingDescription> m_recording;
};

} // namespace orvandel::devicesim
