#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace orvandel::devicesim {

// Device addresses as the bus writes them: 16 upper-case hexadecimal digits,
// a check byte, a 48-bit serial number and the family code in the last byte.
class DeviceAddress final
{
public:
    static QString make(quint8 family, quint64 serial);

    // The family code of a well-formed address; empty for any other text.
    static std::optional<quint8> familyOf(QStringView address);
};

} // namespace orvandel::devicesim
