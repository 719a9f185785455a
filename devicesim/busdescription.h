#pragma once

#include "delay.h"
#include "injection.h"
#include "recordingdescription.h"

#include <QString>

#include <memory>
#include <vector>

namespace orvandel::devicesim {

// The family code of the temperature loggers this component simulates.
inline constexpr quint8 loggerFamily = 33;

struct DeviceDescription final
{
    // 16 hexadecimal digits, the family code in the last two.
    QString address;
    quint8 family = 0;
    // Set for loggers only; shared with the recording states handed out.
    std::shared_ptr<const RecordingDescription> recording;
};

// A whole simulated bus: its devices in search order, what to inject into the
// calls made on it, and how long those calls take.
struct BusDescription final
{
    std::vector<DeviceDescription> devices;
    std::vector<Injection> injections;
    std::vector<Delay> delays;
};

} // namespace orvandel::devicesim
