#pragma once

#include "app/writerun.h"
#include "log/temperaturelog.h"
#include "report/reportwriter.h"
#include "stats/limits.h"

#include <QString>

#include <memory>

class QStatusBar;

namespace orvandel::app {

class TwipsScale;

// File > Save Report's run beside the window: the PDF drawn on a worker of
// its own, its progress bar and Cancel button in the status bar while it
// runs, and what the status panel says of it. One report at a time.
class ReportRun final : public WriteRun
{
    Q_OBJECT

public:
    // What to write: the log, shared and never copied or changed, judged
    // against `limits`, to `path`; when the log is archived download
    // `entryId`, with the record's Signatures block.
    struct Request final
    {
        std::shared_ptr<const log::TemperatureLog> log;
        stats::Limits limits;
        report::ReportSettings settings;
        QString path;
        qint64 entryId = 0;
    };

    // `archive`: where an archived download's record and signatures are read.
    ReportRun(QStatusBar &statusBar, const TwipsScale &twips, QString archive, QObject *parent = nullptr);

    void start(const orvandel::app::ReportRun::Request &request);

signals:
    // The report of `log` judged by `limits` was written whole to `path`.
    void reportWritten(const std::shared_ptr<const orvandel::log::TemperatureLog> &log, const QString &path,
                       const orvandel::stats::Limits &limits);

private:
    QString writtenText() const override;

    const QString m_archive;
    QString m_path;
    stats::Limits m_limits;
    // The log written: alive with the write until it has ended, and no longer.
    std::weak_ptr<const log::TemperatureLog> m_log;
};

} // namespace orvandel::app
