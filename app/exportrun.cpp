#include "exportrun.h"

#include "app/backgroundexport.h"
#include "app/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace orvandel::app {

namespace {

// As the download's: what a person sees, at no cost to the writer.
constexpr int kProgressPollMillis = 50;

} // namespace

ExportRun::ExportRun(QStatusBar &statusBar, const TwipsScale &twips, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("exportRun"));
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("exportProgress"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(twips.toPixelsAcross(900));
    m_progressBar->setAccessibleName(tr("Export progress"));
    m_progressBar->hide();
    statusBar.addWidget(m_progressBar);

    m_cancelButton = new QPushButton(tr("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancelExport"));
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setMaximumWidth(m_cancelButton->fontMetrics().horizontalAdvance(tr("Cancel"))
                                    + twips.toPixelsAcross(240));
    m_cancelButton->setAccessibleName(tr("Cancel Export"));
    m_cancelButton->setAccessibleDescription(tr("Stops the export and writes nothing; Esc does the same"));
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &ExportRun::cancel);
    statusBar.addWidget(m_cancelButton);

    m_progressPoll = new QTimer(this);
    m_progressPoll->setInterval(kProgressPollMillis);
    connect(m_progressPoll, &QTimer::timeout, this, &ExportRun::showProgress);
}

ExportRun::~ExportRun() = default;

void ExportRun::start(std::shared_ptr<const log::TemperatureLog> log,
                      const ExportFileChooser::Choice &choice)
{
    if (m_export)
        return;
    m_choice = choice;
    m_samples = log->size();
    m_export = std::make_unique<BackgroundExport>(std::move(log), choice.path,
                                                  exporting::LogWriter(choice.format, QLocale()), this);
    connect(m_export.get(), &BackgroundExport::finished, this, &ExportRun::finish);
    m_progressBar->setRange(0, 1000);
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_cancelButton->setEnabled(true);
    m_cancelButton->show();
    emit statusChanged(tr("Exporting %1…").arg(QFileInfo(choice.path).fileName()),
                       QDir::toNativeSeparators(choice.path));
    m_progressPoll->start();
    emit runningChanged(true);
}

void ExportRun::cancel()
{
    if (!m_export)
        return;
    m_export->cancel();
    m_cancelButton->setEnabled(false);
    emit statusChanged(tr("Cancelling the export…"), {});
}

void ExportRun::showProgress()
{
    if (!m_export)
        return;
    const qint64 total = m_export->control().rowCount();
    const qint64 done = m_export->control().rowsWritten();
    m_progressBar->setValue(total > 0 ? int(qMin<qint64>(1000, done * 1000 / total)) : 0);
}

void ExportRun::finish()
{
    if (!m_export)
        return;
    const BackgroundExport::Outcome outcome = m_export->outcome();
    // This runs inside the export's own signal: it goes once that has
    // returned, or with this object, its parent.
    m_export.release()->deleteLater();
    m_progressPoll->stop();
    m_progressBar->hide();
    m_cancelButton->hide();
    emit runningChanged(false);
    if (outcome.cancelled) {
        emit statusChanged(tr("Export cancelled; nothing was written."), {});
    } else if (outcome.error.isEmpty()) {
        emit statusChanged(ExportFileChooser::writtenText(m_samples, m_choice.format, m_choice.path),
                           QDir::toNativeSeparators(m_choice.path));
    } else {
        emit statusChanged(tr("Export failed; nothing was written."), {});
        emit failed(outcome.error);
    }
}

} // namespace orvandel::app
