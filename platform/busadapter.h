#pragma once

#include <QVariant>

namespace orvandel::platform {

// The default bus adapter, as the device-access component hands it out.
// Every operation may throw DeviceAccessError. Results the program converts
// itself come back loosely typed: the component may answer with an empty or
// null variant, a truth value, a number or a text.
class BusAdapter
{
public:
    virtual ~BusAdapter() = default;

    virtual void targetFamily(qint16 familyCode) = 0;
    virtual void beginExclusive(bool blocking) = 0;
    virtual void Reset() = 0;
    virtual void setSearchAllDevices() = 0;
    virtual QVariant findFirstDevice() = 0;
    virtual QVariant getAddressAsString() = 0;
    virtual void endExclusive() = 0;
    virtual void freePort() = 0;
};

} // namespace orvandel::platform
