/*
 * Builds device addresses and reads the family code back from them. The text runs from check byte
 * to serial to family, so family 0x21 with serial 1 ends in 00000000000121.
 */
#include "deviceaddress.h"

namespace orvandel::devicesim {

namespace {

// CRC-8 (reflected polynomial 0x8C) over the family byte and the serial, lowest
// byte first: generated addresses carry a believable check byte.
quint8 checkByte(quint8 family, quint64 serial)
{
    quint8 crc = 0;
    auto feed = [&crc](quint8 byte) {
        for (int bit = 0; bit < 8; ++bit) {
            // Bits enter lowest first, matching the right shift of the reflected polynomial.
            const bool mixBit = (crc ^ byte) & 1;
            crc >>= 1;
            if (mixBit)
                crc ^= 0x8C;
            byte >>= 1;
        }
    };
    feed(family);
    for (int i = 0; i < 6; ++i)
        feed(quint8(serial >> (8 * i)));
    return crc;
}

} // namespace

QString DeviceAddress::make(quint8 family, quint64 serial)
{
    // The field width below is only a minimum, so a serial above 48 bits would lengthen the
    // address beyond 16 digits.
    serial &= 0xFFFFFFFFFFFFULL;
    return QStringLiteral("%1%2%3")
        .arg(checkByte(family, serial), 2, 16, QLatin1Char('0'))
        .arg(serial, 12, 16, QLatin1Char('0'))
        .arg(family, 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<quint8> DeviceAddress::familyOf(QStringView address)
{
    if (address.size() != 16)
        return std::nullopt;
    // The conversion below looks at the last two characters alone, so a bad digit among the other
    // fourteen must be caught here.
    for (const QChar c : address) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return std::nullopt;
    }
    bool ok = false;
    const uint family = address.right(2).toUInt(&ok, 16);
    return ok ? std::optional<quint8>(quint8(family)) : std::nullopt;
}

} // namespace orvandel::devicesim
