#include "exportrun.h"

#include "app/backgroundwrite.h"
#include "app/writeprogress.h"

#include "export/logfile.h"

#include <QDir>
#include <QFileInfo>

namespace orvandel::app {

ExportRun::ExportRun(QStatusBar &statusBar, const TwipsScale &twips, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("exportRun"));
    m_progress = new WriteProgress(statusBar, twips,
                                   {QStringLiteral("exportProgress"), tr("Export progress"),
                                    QStringLiteral("cancelExport"), tr("Cancel Export"),
                                    tr("Stops the export and writes nothing; Esc does the same")},
                                   this);
    connect(m_progress, &WriteProgress::cancelClicked, this, &ExportRun::cancel);
}

ExportRun::~ExportRun() = default;

void ExportRun::start(std::shared_ptr<const log::TemperatureLog> log,
                      const ExportFileChooser::Choice &choice)
{
    if (m_export)
        return;
    m_choice = choice;
    m_samples = log->size();
    // The log it was given, shared: a download that ends meanwhile does not
    // change what is written.
    m_export = std::make_unique<BackgroundWrite>(
            [log = std::move(log), path = choice.path,
             writer = exporting::LogWriter(choice.format, QLocale())](exporting::WriteControl &control) {
                return exporting::writeLogFile(path, *log, writer, &control);
            },
            this);
    connect(m_export.get(), &BackgroundWrite::finished, this, &ExportRun::finish);
    emit statusChanged(tr("Exporting %1…").arg(QFileInfo(choice.path).fileName()),
                       QDir::toNativeSeparators(choice.path));
    m_progress->showFor(m_export->control());
    emit runningChanged(true);
}

void ExportRun::cancel()
{
    if (!m_export)
        return;
    m_export->cancel();
    m_progress->cancelling();
    emit statusChanged(tr("Cancelling the export…"), {});
}

void ExportRun::finish()
{
    if (!m_export)
        return;
    const BackgroundWrite::Outcome outcome = m_export->outcome();
    // This runs inside the export's own signal: it goes once that has
    // returned, or with this object, its parent.
    m_progress->hide();
    m_export.release()->deleteLater();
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
