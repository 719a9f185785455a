#include "reportrun.h"

#include "app/signedrecordreading.h"
#include "stats/logstatistics.h"

#include <QFileInfo>

#include <utility>

namespace orvandel::app {

ReportRun::ReportRun(QStatusBar &statusBar, const TwipsScale &twips, QString archive, QObject *parent)
    : WriteRun(statusBar, twips,
               {QStringLiteral("reportProgress"), tr("Report progress"), QStringLiteral("cancelReport"),
                tr("Cancel Report"), tr("Stops the report and writes nothing; Esc does the same")},
               {tr("Cancelling the report…"), tr("Report cancelled; nothing was written."),
                tr("Report failed; nothing was written.")},
               parent),
      m_archive(std::move(archive))
{
    setObjectName(QStringLiteral("reportRun"));
    connect(this, &WriteRun::fileWritten, this,
            [this] { emit reportWritten(m_log.lock(), m_path, m_limits); });
}

void ReportRun::start(const Request &request)
{
    if (isRunning() || !request.log)
        return;
    m_path = request.path;
    m_limits = request.limits;
    m_log = request.log;
    // The log and limits it was given: a download or a change of limits
    // meanwhile does not change the report. The statistics are the worker's
    // own; its rows are the report's pages.
    startWrite(
            [log = request.log, limits = request.limits, settings = request.settings,
             path = request.path, archive = m_archive,
             entryId = request.entryId](exporting::WriteControl &control) -> QString {
                // An archived download's report names its record and who
                // signed it, as the archive has them now; one whose record
                // cannot be read is not written without it.
                std::optional<report::SignedRecord> record;
                if (entryId > 0) {
                    QString error;
                    record = readSignedRecord(archive, entryId, *log, error);
                    if (!error.isEmpty())
                        return tr("Cannot write %1: %2").arg(path, error);
                }
                const stats::LogStatistics statistics(*log, limits);
                if (control.isCancelRequested()) {
                    control.stopForCancel();
                    return {};
                }
                report::ReportWriter writer(statistics, settings);
                if (record)
                    writer.setSignedRecord(std::move(*record));
                return writer.write(path, &control);
            },
            tr("Saving the report %1…").arg(QFileInfo(m_path).fileName()), m_path);
}

QString ReportRun::writtenText() const
{
    return tr("Saved the report %1").arg(QFileInfo(m_path).fileName());
}

} // namespace orvandel::app
