#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace orvandel::testsupport {

// Puts the process in the named time zone (an IANA name) for the lifetime of
// the object, and restores whatever TZ said before.
class ScopedTimeZone final
{
public:
    explicit ScopedTimeZone(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }

    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};

} // namespace orvandel::testsupport
