#pragma once

#include "backgroundjob.h"

#include "export/logwriter.h"
#include "export/writecontrol.h"
#include "log/temperaturelog.h"

#include <QObject>
#include <QString>

#include <memory>

namespace orvandel::app {

// One export of a log to a file on a worker thread of its own, so the window
// stays live while a long log is written. It writes the log it was given,
// shared and never changed, so a download that ends meanwhile does not change
// what is written. Made and used on the window's thread; its end arrives
// there as a queued event.
class BackgroundExport final : public QObject
{
    Q_OBJECT

public:
    struct Outcome final
    {
        // Empty when the file was written or nothing was.
        QString error;
        // Stopped by cancel(): nothing was written, no temporary file is left.
        bool cancelled = false;
    };

    // Starts the write at once.
    BackgroundExport(std::shared_ptr<const log::TemperatureLog> log, QString path,
                     exporting::LogWriter writer, QObject *parent = nullptr);
    // Cancels the write and joins the worker, which stops within a few
    // thousand rows.
    ~BackgroundExport() override;
    BackgroundExport(const BackgroundExport &) = delete;
    BackgroundExport &operator=(const BackgroundExport &) = delete;

    const exporting::WriteControl &control() const;
    // The write stops at its next check; the file is then left as it was.
    void cancel();

    // Once finished() has come.
    Outcome outcome() const;

protected:
    bool event(QEvent *event) override;

signals:
    void finished();

private:
    void run();

    const std::shared_ptr<const log::TemperatureLog> m_log;
    const QString m_path;
    const exporting::LogWriter m_writer;
    exporting::WriteControl m_control;
    // Under m_job's lock.
    Outcome m_outcome;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
