#include "reportrun.h"

#include "app/backgroundwrite.h"
#include "app/writeprogress.h"

#include "stats/logstatistics.h"

#include <QDir>
#include <QFileInfo>

namespace orvandel::app {

ReportRun::ReportRun(QStatusBar &statusBar, const TwipsScale &twips, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("reportRun"));
    m_progress = new WriteProgress(statusBar, twips,
                                   {QStringLiteral("reportProgress"), tr("Report progress"),
                                    QStringLiteral("cancelReport"), tr("Cancel Report"),
                                    tr("Stops the report and writes nothing; Esc does the same")},
                                   this);
    connect(m_progress, &WriteProgress::cancelClicked, this, &ReportRun::cancel);
}

ReportRun::~ReportRun() = default;

void ReportRun::start(const Request &request)
{
    if (m_report || !request.log)
        return;
    m_path = request.path;
    // The log and limits it was given: a download or a change of limits
    // meanwhile does not change the report. The statistics are the worker's
    // own; its rows are the report's pages.
    m_report = std::make_unique<BackgroundWrite>(
            [log = request.log, limits = request.limits, settings = request.settings,
             path = request.path](exporting::WriteControl &control) -> QString {
                const stats::LogStatistics statistics(*log, limits);
                if (control.isCancelRequested()) {
                    control.stopForCancel();
                    return {};
                }
                return report::ReportWriter(statistics, settings).write(path, &control);
            },
            this);
    connect(m_report.get(), &BackgroundWrite::finished, this, &ReportRun::finish);
    emit statusChanged(tr("Saving the report %1…").arg(QFileInfo(m_path).fileName()),
                       QDir::toNativeSeparators(m_path));
    m_progress->showFor(m_report->control());
    emit runningChanged(true);
}

void ReportRun::cancel()
{
    if (!m_report)
        return;
    m_report->cancel();
    m_progress->cancelling();
    emit statusChanged(tr("Cancelling the report…"), {});
}

void ReportRun::finish()
{
    if (!m_report)
        return;
    const BackgroundWrite::Outcome outcome = m_report->outcome();
    // This runs inside the report's own signal: it goes once that has
    // returned, or with this object, its parent.
    m_progress->hide();
    m_report.release()->deleteLater();
    emit runningChanged(false);
    if (outcome.cancelled) {
        emit statusChanged(tr("Report cancelled; nothing was written."), {});
    } else if (outcome.error.isEmpty()) {
        emit statusChanged(tr("Saved the report %1").arg(QFileInfo(m_path).fileName()),
                           QDir::toNativeSeparators(m_path));
    } else {
        emit statusChanged(tr("Report failed; nothing was written."), {});
        emit failed(outcome.error);
    }
}

} // namespace orvandel::app
