#pragma once

#include "busadapter.h"
#include "recordingstate.h"
#include "samplelog.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace orvandel::platform {

// One temperature logger on the bus. Every operation may throw
// DeviceAccessError; QVariant answers are converted by the program.
class LoggerDevice
{
public:
    virtual ~LoggerDevice() = default;

    virtual void attach(BusAdapter &adapter, const QString &address) = 0;
    virtual std::unique_ptr<RecordingState> readRecordingState() = 0;
    virtual QVariant getRecordingStartMillis(const RecordingState &state) = 0;
    virtual QVariant getFirstSampleOffsetMillis(const RecordingState &state) = 0;
    virtual QVariant getSampleIntervalMinutes(const RecordingState &state) = 0;
    virtual std::unique_ptr<SampleLog> getSampleLog(const RecordingState &state) = 0;
    virtual QVariant rawToCelsius(qint32 raw) = 0;
};

} // namespace orvandel::platform
