#pragma once

#include <QString>

#include <exception>

namespace orvandel::download {

// A value from the device that the program cannot use: the text says what was
// being read and which value it was.
class ConversionError final : public std::exception
{
public:
    explicit ConversionError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace orvandel::download
