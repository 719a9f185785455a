#pragma once

#include "busadapter.h"
#include "loggerdevice.h"

#include <memory>

namespace orvandel::platform {

// The device-access component's entry point. Both operations may throw
// DeviceAccessError.
//
// Threads: the program uses the component's objects (this provider and the
// adapter, logger, recording state and log it hands out) from one thread at a
// time, not necessarily the window's: a download makes all its calls on a
// worker thread of its own, while the window keeps the provider. Downloads
// never overlap, so no two threads ever call the component at once. A
// component must allow its objects to be used from a thread other than the
// one that made them; it need not guard against concurrent calls.
class DeviceAccessProvider
{
public:
    virtual ~DeviceAccessProvider() = default;

    virtual std::unique_ptr<BusAdapter> openAdapter() = 0;
    virtual std::unique_ptr<LoggerDevice> newLoggerDevice() = 0;
};

} // namespace orvandel::platform
