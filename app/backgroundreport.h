#pragma once

#include "export/writecontrol.h"
#include "log/temperaturelog.h"
#include "report/reportwriter.h"
#include "stats/limits.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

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
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

} // namespace orvandel::app
