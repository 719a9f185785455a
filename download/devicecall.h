#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

namespace orvandel::download {

// One call of the device-access component, as error texts name it: the
// operation and, where it tells calls apart, its number argument ("getAt(5)").
// Cheap to make; its text is only built when something has gone wrong.
struct DeviceCall final
{
    QLatin1String operation;
    std::optional<qint64> argument = std::nullopt;

    QString text() const
    {
        if (!argument)
            return operation;
        return QStringLiteral("%1(%2)").arg(operation).arg(*argument);
    }
};

} // namespace orvandel::download
