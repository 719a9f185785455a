#pragma once

#include <QVariant>

namespace orvandel::platform {

// The raw samples a logger recorded. Both operations may throw
// DeviceAccessError; their answers are converted by the program.
class SampleLog
{
public:
    virtual ~SampleLog() = default;

    virtual QVariant getSize() = 0;
    virtual QVariant getAt(qint64 index) = 0;
};

} // namespace orvandel::platform
