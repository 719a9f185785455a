#pragma once

#include "busadapter.h"
#include "loggerdevice.h"

#include <memory>

namespace orvandel::platform {

// The device-access component's entry point. Both operations may throw
// DeviceAccessError.
class DeviceAccessProvider
{
public:
    virtual ~DeviceAccessProvider() = default;

    virtual std::unique_ptr<BusAdapter> openAdapter() = 0;
    virtual std::unique_ptr<LoggerDevice> newLoggerDevice() = 0;
};

} // namespace orvandel::platform
