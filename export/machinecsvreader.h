#pragma once

#include "log/temperaturelog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

namespace orvandel::exporting {

// Reads back the CSV for programs that LogWriter writes (`time,utc,celsius`),
// bit for bit: the instants from the UTC column, the temperatures as the
// shortest texts they were written as. The file names no logger, so the log
// has no device address; a single sample gives no interval, so it has none.
class MachineCsvReader final
{
    Q_DECLARE_TR_FUNCTIONS(MachineCsvReader)

public:
    struct Result final
    {
        std::optional<log::TemperatureLog> log;
        // Names the file, the line and what is wrong.
        QString error;
    };

    // `fileName` is only for the messages.
    static Result read(const QByteArray &contents, const QString &fileName);
};

} // namespace orvandel::exporting
