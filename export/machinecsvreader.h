#pragma once

#include "log/temperaturelog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

namespace orvandel::exporting {

class ReadControl;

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
        // Names the file, the line and what is wrong; empty when cancelled.
        QString error;
        // The error is that the file is not CSV for programs at all: its
        // first line is no header time,utc,celsius.
        bool otherFormat = false;
        // Stopped for a cancel request in the control: no log, no error.
        bool cancelled = false;
    };

    // `fileName` is only for the messages. `control`, when given, follows the
    // read and may stop it.
    static Result read(const QByteArray &contents, const QString &fileName, ReadControl *control = nullptr);
    // The file at `path`, loaded and read.
    static Result readFile(const QString &path, ReadControl *control = nullptr);

private:
    // `loaded` bytes of progress are already the control's.
    static Result parse(const QByteArray &contents, const QString &fileName, ReadControl *control,
                        qint64 loaded);
};

} // namespace orvandel::exporting
