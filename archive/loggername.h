#pragma once

#include <QCoreApplication>
#include <QString>

namespace orvandel::archive {

// What people call a logger and where it stands, kept by its address so
// that every desk of an archive sees the same words for it.
struct LoggerName final
{
    QString address;
    QString name;
    QString location;

    friend bool operator==(const LoggerName &, const LoggerName &) = default;
};

// What a logger's address looks like: sixteen hexadecimal digits, as the
// bus adapter gives them.
bool isLoggerAddress(const QString &address);

// What is said of loggers and their names.
class LoggerNameTexts final
{
    Q_DECLARE_TR_FUNCTIONS(LoggerName)

public:
    static QString notAnAddress(const QString &address);
};

} // namespace orvandel::archive
