#pragma once

#include "backgroundjob.h"
#include "export/writecontrol.h"
#include "log/temperaturelog.h"
#include "report/reportwriter.h"
#include "stats/limits.h"

#include <QObject>
#include <QString>

#include <memory>

namespace orvandel::app {

// One PDF report of a log on a worker thread of its own, so the window stays
// live while the appendix of a long log is drawn. It judges the log it was
// given, shared and never changed, against the limits it was given, so a
// download or a change of limits meanwhile does not change the report. Made
// and used on the window's thread; its end arrives there as a queued event.
class BackgroundReport final : public QObject
{
    Q_OBJECT

public:
    struct Outcome final
    {
        // Empty when the report was written or nothing was.
        QString error;
        // Stopped by cancel(): nothing was written, no temporary file is left.
        bool cancelled = false;
    };

    // Starts the write at once.
    BackgroundReport(std::shared_ptr<const log::TemperatureLog> log, const stats::Limits &limits,
                     report::ReportSettings settings, QString path, QObject *parent = nullptr);
    // Cancels the write and joins the worker, which stops after its page.
    ~BackgroundReport() override;
    BackgroundReport(const BackgroundReport &) = delete;
    BackgroundReport &operator=(const BackgroundReport &) = delete;

    // Its rows are the report's pages.
    const exporting::WriteControl &control() const;
    // The write stops after its page; the file is then left as it was.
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
    const stats::Limits m_limits;
    const report::ReportSettings m_settings;
    const QString m_path;
    exporting::WriteControl m_control;
    // Under m_job's lock.
    Outcome m_outcome;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
