#pragma once

#include "deviceaccessprovider.h"

#include <QtPlugin>

#include <memory>

namespace orvandel::platform {

// What a device-access component module exports: a factory for providers,
// whose objects are used by one thread at a time (see DeviceAccessProvider).
// The program loads the module at start, so another component can take the
// place of the built-in one without rebuilding the program.
class DeviceComponent
{
public:
    virtual ~DeviceComponent() = default;

    virtual std::unique_ptr<DeviceAccessProvider> createProvider() = 0;
};

} // namespace orvandel::platform

#define OrvandelDeviceComponent_iid "org.orvandel.DeviceComponent/1.0"
Q_DECLARE_INTERFACE(orvandel::platform::DeviceComponent, OrvandelDeviceComponent_iid)
