#pragma once

namespace orvandel::platform {

// What LoggerDevice::readRecordingState returns. The program never looks
// inside; it only hands it back to the device's recording queries.
class RecordingState
{
public:
    virtual ~RecordingState() = default;
};

} // namespace orvandel::platform
