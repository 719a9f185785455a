#pragma once

#include <QString>

#include <exception>

namespace orvandel::platform {

// Raised by any operation of the device-access component that fails; carries
// the component's own description of what went wrong.
class DeviceAccessError final : public std::exception
{
public:
    explicit DeviceAccessError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace orvandel::platform
