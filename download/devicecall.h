#pragma once

#include <QCoreApplication>
#include <QLatin1String>
#include <QString>

#include <optional>

namespace orvandel::download {

// One call of the device-access component, as error texts name it: what it
// does in the user's words ("Reading sample 6"), and for support the
// operation with, where it tells calls apart, its number argument
// ("getAt(5)"). Cheap to make; its texts are only built when something has
// gone wrong.
struct DeviceCall final
{
    Q_DECLARE_TR_FUNCTIONS(DeviceCall)

public:
    QLatin1String operation;
    std::optional<qint64> argument = std::nullopt;

    // The operation and its argument: "getAt(5)".
    QString text() const;
    // What the call does: "Reading sample 6".
    QString action() const;
    // "Reading sample 6 failed: `reason` (getAt(5))", or without a reason
    // "Reading sample 6 failed. (getAt(5))".
    QString failure(const QString &reason = QString()) const;
};

} // namespace orvandel::download
