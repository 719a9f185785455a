/*
 * Puts a file in place only once its contents are complete, and turns a failure into a message for
 * the caller.
 */
#include "logfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

namespace orvandel::exporting {

QString writeFileWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QSaveFile file(path);
    const auto failure = [&] {
        return QCoreApplication::translate("LogFile", "Cannot write \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        return failure();
    if (!write(file)) {
        // Made before cancelWriting(), which sets an error of its own on the file.
        const QString error = failure();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return failure();
    return {};
}

QString writeLogFile(const QString &path, const log::TemperatureLog &log, const LogWriter &writer,
                     WriteControl *control)
{
    const QString error =
            writeFileWhole(path, [&](QIODevice &file) { return writer.write(log, file, control); });
    // A cancel makes the writer return false as a failed write does, so `error` holds a message
    // that must be dropped here.
    if (control && control->stoppedByCancel())
        return {};
    return error;
}

} // namespace orvandel::exporting
