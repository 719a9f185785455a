#pragma once

#include <QString>

#include <exception>

namespace orvandel::platform {

// A failure in reaching the device, told in words for the user. The
// device-access component raises it with its own description when one of its
// operations fails; the download raises it too, for an answer it cannot use
// and for the run it ends, its text then saying what failed and with which
// value.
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
