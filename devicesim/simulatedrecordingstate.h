#pragma once

#include "recordingdescription.h"

#include "platform/recordingstate.h"

#include <QString>

#include <memory>

namespace orvandel::devicesim {

// What readRecordingState hands out: the recording as read, tied to the
// device it came from.
class SimulatedRecordingState final : public platform::RecordingState
{
public:
    SimulatedRecordingState(QString address, std::shared_ptr<const RecordingDescription> recording)
        : m_address(std::move(address)), m_recording(std::move(recording))
    {
    }

    const QString &address() const { return m_address; }
    const std::shared_ptr<const RecordingDescription> &recording() const { return m_recording; }

private:
    QString m_address;
    std::shared_ptr<const RecordingDescription> m_recording;
};

} // namespace orvandel::devicesim
