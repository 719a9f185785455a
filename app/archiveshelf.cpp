/*
 * Connects the window with the archive in both directions. keep() queues a Pending and hands the
 * download to m_keeper; when the save ends, the handler set up in the constructor takes the front
 * Pending off and reports with keepingEnded() and, if the log is still in use, entryKept().
 * chooseEntry() runs the dialog against an Archive of its own and passes the chosen id to
 * openEntry(), which reads the log and emits it. The queue works only while saves end in the order
 * they were asked for, one signal each.
 */
#include "archiveshelf.h"

#include "app/archivedialog.h"
#include "app/loggernaming.h"
#include "app/plainmessage.h"
#include "app/signaturereader.h"
#include "archive/archive.h"
#include "archive/archivelocation.h"
#include "log/displaytexts.h"
#include "stats/statisticstexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace orvandel::app {

ArchiveShelf::ArchiveShelf(QWidget *window)
    : QObject(window),
      m_window(window),
      m_path(archive::archiveLocation()),
      m_keeper(m_path, QStringLiteral(ORVANDEL_VERSION))
{
    m_openArchive = new QAction(tr("Open from &Archive…"), this);
    m_openArchive->setObjectName(QStringLiteral("mnuFileOpenArchive"));
    m_openArchive->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_openArchive, &QAction::triggered, this, &ArchiveShelf::chooseEntry);
    m_signatures = new SignatureReader(m_path, this);

    connect(&m_keeper, &archive::BackgroundKeeper::saved, this, [this](const archive::Archive::Saved &saved) {
        for (const qint64 id : saved.damagedIds)
            std::fprintf(stderr, "%s\n", qPrintable(archive::Archive::damagedText(id)));
        if (!saved.error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(saved.error));
        std::fflush(stderr);
        Pending pending;
        if (!m_pending.empty()) {
            pending = m_pending.front();
            m_pending.pop_front();
        }
        // A download waiting on this computer to be sent counts as kept even if an error is set,
        // so notKept is empty for it; the error still goes to standard error above.
        const bool kept = saved.error.isEmpty() || saved.waitingToSend;
        emit keepingEnded(saved, pending.samples, pending.statusShown,
                          kept ? QString()
                               : tr("%1 was not kept in the archive: %2").arg(pending.download, saved.error));
        // Stricter than `kept`: the save must have no error and a positive id, and someone must
        // still hold the log, or its entry id is of no use.
        if (const auto log = pending.log.lock(); log && saved.error.isEmpty() && saved.id > 0)
            emit entryKept(log, saved.id);
    });
}

void ArchiveShelf::keep(std::shared_ptr<const log::TemperatureLog> log, const QString &statusShown)
{
    // Put into words now, as Pending keeps only a weak reference to the log. An empty log has no
    // sample 0 to take a date from.
    const QString download = log->isEmpty()
            ? tr("The empty log of %1").arg(log->deviceAddress())
            : tr("The download of %1 from %2")
                      .arg(log->deviceAddress(), log::generalDateText(log->localTimeAt(0), QLocale()));
    // Queued before the keeper starts, so the save finds its Pending, and before `log` is moved
    // from.
    m_pending.push_back({log->size(), statusShown, download, log});
    // Never changed once downloaded: the table may show another log meanwhile,
    // and this one lives on with the worker.
    m_keeper.keep(std::move(log), QDateTime::currentMSecsSinceEpoch());
}

void ArchiveShelf::showError(const QString &text)
{
    showPlainMessage(m_window, QMessageBox::Warning, m_window->windowTitle(), text);
}

void ArchiveShelf::chooseEntry()
{
    // Never copied into a new format here: the keeper does that beside the window.
    archive::Archive archive(m_path, archive::Downloader::current(), archive::Archive::Upgrade::Never);
    const archive::Archive::Listing listing = archive.list();
    if (!listing.error.isEmpty()) {
        showError(listing.error);
        return;
    }
    ArchiveDialog dialog(listing.entries, m_window);
    connect(&dialog, &ArchiveDialog::deleteRequested, this,
            [&](const std::vector<qint64> &ids, const QString &reason) {
                const QString error = archive.remove(ids, reason);
                if (error.isEmpty())
                    dialog.removeRows(ids);
                else
                    showError(error);
            });
    connect(&dialog, &ArchiveDialog::currentEntryChanged, m_signatures, &SignatureReader::read);
    // The dialog is the context object because m_signatures outlives it: the connection ends with
    // the dialog, so the lambda is not called with a reference to one that is gone.
    connect(m_signatures, &SignatureReader::signaturesRead, &dialog,
            [&](qint64 id, const QStringList &signatures, const QString &error) {
                dialog.setSignatures(id, SignatureReader::texts(id, signatures, error));
            });
    // The dialog's first row became current in its constructor, before any connection, so its
    // signatures are asked for here.
    if (const std::optional<qint64> id = dialog.currentId())
        m_signatures->read(*id);
    connect(&dialog, &ArchiveDialog::nameRequested, this, [&](const archive::LoggerName &logger) {
        if (const std::optional<archive::LoggerName> named = LoggerNaming::ask(dialog, archive, logger)) {
            dialog.setLoggerName(*named);
            emit loggerNamed(*named);
        }
    });
    if (dialog.exec() == QDialog::Accepted && dialog.chosenId())
        openEntry(*dialog.chosenId());
}

void ArchiveShelf::openEntry(qint64 id)
{
    // Never copied into a new format here: the keeper does that beside the window.
    archive::Archive archive(m_path, archive::Downloader::current(), archive::Archive::Upgrade::Never);
    archive::Archive::Opened opened = archive.read(id);
    if (!opened.log) {
        showError(opened.error);
        return;
    }
    const QString first = log::generalDateText(
            QDateTime::fromMSecsSinceEpoch(opened.entry.firstSampleMsecsSinceEpoch, Qt::LocalTime), QLocale());
    const QString logger = stats::StatisticsTexts::loggerText(
            opened.entry.deviceAddress, opened.entry.loggerName, opened.entry.loggerLocation);
    // The order matters: by entryOpened() the receivers of logOpened() have taken the log, and
    // AuditRecorder then ties the id to the one the table holds.
    emit logOpened(*opened.log, tr("Archived: %1 from %2").arg(logger, first));
    emit loggerNamed({opened.entry.deviceAddress, opened.entry.loggerName, opened.entry.loggerLocation});
    emit entryOpened(id);
}

} // namespace orvandel::app
