/*
 * Runs one read of a CSV file at a time and reports its course through signals. A chosen path goes
 * from choose() to start(), which creates the background read and shows the progress bar. The
 * read's finished signal leads to finish(), which ends the run as cancelled, opened or failed.
 * m_read is the shared state: it is set exactly while a run lasts, and start(), cancel() and
 * finish() test it first.
 */
#include "openfilerun.h"

#include "app/backgroundread.h"
#include "app/writeprogress.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace orvandel::app {

namespace {

// What follows the reader's message when the file is of another format.
QString formatHint()
{
    return OpenFileRun::tr("Orvandel opens only CSV for programs, which File > Export writes: a first "
                           "line time,utc,celsius, then a line per sample.");
}

} // namespace

OpenFileRun::OpenFileRun(QWidget &window, QStatusBar &statusBar, const TwipsScale &twips, QObject *parent)
    : StatusBarRun(parent), m_window(window)
{
    setObjectName(QStringLiteral("openFileRun"));
    m_openFile = new QAction(tr("Open &File…"), this);
    m_openFile->setObjectName(QStringLiteral("mnuFileOpenFile"));
    connect(m_openFile, &QAction::triggered, this, &OpenFileRun::choose);
    m_progress = new WriteProgress(statusBar, twips,
                                   {QStringLiteral("openFileProgress"), tr("Open File progress"),
                                    QStringLiteral("cancelOpenFile"), tr("Cancel Open File"),
                                    tr("Stops reading the file and leaves the table as it was; Esc does "
                                       "the same")},
                                   this);
    connect(m_progress, &WriteProgress::cancelClicked, this, &OpenFileRun::cancel);
}

// Defined here, where BackgroundRead is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
OpenFileRun::~OpenFileRun() = default;

void OpenFileRun::choose()
{
    const QString path = QFileDialog::getOpenFileName(&m_window, tr("Open File"), QString(),
                                                      tr("CSV for programs (*.csv);;All files (*)"));
    // The dialog gives an empty path when it is dismissed, and then nothing starts.
    if (!path.isEmpty())
        start(path);
}

void OpenFileRun::start(const QString &path)
{
    // A second start during a run is dropped, so m_path keeps naming the file being read.
    if (m_read)
        return;
    m_path = path;
    m_read = std::make_unique<BackgroundRead>(path, this);
    connect(m_read.get(), &BackgroundRead::finished, this, &OpenFileRun::finish);
    emit statusChanged(tr("Opening %1…").arg(QFileInfo(path).fileName()), QDir::toNativeSeparators(path));
    m_progress->showFor(m_read->control());
    m_openFile->setEnabled(false);
    emit runningChanged(true);
}

void OpenFileRun::cancel()
{
    if (!m_read)
        return;
    // This only asks the read to stop. m_read stays set until finish() runs, so isRunning()
    // remains true and a new start() is refused in the meantime.
    m_read->cancel();
    m_progress->cancelling();
    emit statusChanged(tr("Cancelling Open File…"), {});
}

void OpenFileRun::finish()
{
    if (!m_read)
        return;
    exporting::MachineCsvReader::Result read = m_read->takeResult();
    // This runs inside the read's own signal: it goes once that has
    // returned, or with this object, its parent.
    m_progress->hide();
    // Releasing empties m_read before the signals below go out, so a receiver that asks
    // isRunning() gets false.
    m_read.release()->deleteLater();
    m_openFile->setEnabled(true);
    emit runningChanged(false);
    // Cancellation is tested first, so a log that came with a cancelled read would not be handed
    // over.
    if (read.cancelled) {
        emit statusChanged(tr("Open File cancelled; the table is as it was."), {});
    } else if (read.log) {
        emit opened(*read.log, tr("File: %1").arg(QDir::toNativeSeparators(m_path)));
    } else {
        emit statusChanged(tr("Open File failed; the table is as it was."), {});
        emit failed(read.otherFormat ? read.error + QStringLiteral("\n\n") + formatHint() : read.error);
    }
}

} // namespace orvandel::app
