#include "reportrun.h"

#include "app/backgroundreport.h"
#include "app/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace orvandel::app {

namespace {

// As the export's: what a person sees, at no cost to the writer.
constexpr int kProgressPollMillis = 50;

} // namespace

ReportRun::ReportRun(QStatusBar &statusBar, const TwipsScale &twips, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("reportRun"));
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("reportProgress"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(twips.toPixelsAcross(900));
    m_progressBar->setAccessibleName(tr("Report progress"));
    m_progressBar->hide();
    statusBar.addWidget(m_progressBar);

    m_cancelButton = new QPushButton(tr("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelReport"));
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setMaximumWidth(m_cancelButton->fontMetrics().horizontalAdvance(tr("Cancel"))
                                    + twips.toPixelsAcross(240));
    m_cancelButton->setAccessibleName(tr("Cancel Report"));
    m_cancelButton->setAccessibleDescription(tr("Stops the report and writes nothing; Esc does the same"));
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &ReportRun::cancel);
    statusBar.addWidget(m_cancelButton);

    m_progressPoll = new QTimer(this);
    m_progressPoll->setInterval(kProgressPollMillis);
    connect(m_progressPoll, &QTimer::timeout, this, &ReportRun::showProgress);
}

ReportRun::~ReportRun() = default;

void ReportRun::start(const Request &request)
{
    if (m_report || !request.log)
        return;
    m_path = request.path;
    m_report = std::make_unique<BackgroundReport>(request.log, request.limits, request.settings,
                                                  request.path, this);
    connect(m_report.get(), &BackgroundReport::finished, this, &ReportRun::finish);
    m_progressBar->setRange(0, 1000);
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_cancelButton->setEnabled(true);
    m_cancelButton->show();
    emit statusChanged(tr("Saving the report %1…").arg(QFileInfo(m_path).fileName()),
                       QDir::toNativeSeparators(m_path));
    m_progressPoll->start();
    emit runningChanged(true);
}

void ReportRun::cancel()
{
    if (!m_report)
        return;
    m_report->cancel();
    m_cancelButton->setEnabled(false);
    emit statusChanged(tr("Cancelling the report…"), {});
}

void ReportRun::showProgress()
{
    if (!m_report)
        return;
    const qint64 total = m_report->control().rowCount();
    const qint64 done = m_report->control().rowsWritten();
    m_progressBar->setValue(total > 0 ? int(qMin<qint64>(1000, done * 1000 / total)) : 0);
}

void ReportRun::finish()
{
    if (!m_report)
        return;
    const BackgroundReport::Outcome outcome = m_report->outcome();
    // This runs inside the report's own signal: it goes once that has
    // returned, or with this object, its parent.
    m_report.release()->deleteLater();
    m_progressPoll->stop();
    m_progressBar->hide();
    m_cancelButton->hide();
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
