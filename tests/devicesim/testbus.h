#pragma once

#include "devicesim/busdescriptionreader.h"
#include "devicesim/simulatedbus.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace orvandel::devicesim::testsupport {

// A bus from a description written inline in a test.
inline std::shared_ptr<SimulatedBus> busFrom(const char *json)
{
    return std::make_shared<SimulatedBus>(
        BusDescriptionReader::parse(QByteArray(json), QStringLiteral("inline bus")));
}

// Sets an environment variable for the object's lifetime and restores it after.
class ScopedEnvironment final
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace orvandel::devicesim::testsupport
