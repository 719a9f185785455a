#include "archiveshelf.h"

#include "app/archivedialog.h"
#include "app/plainmessage.h"
#include "archive/archive.h"
#include "archive/archivelocation.h"
#include "export/machinecsvreader.h"
#include "log/displaytexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>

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
    m_openFile = new QAction(tr("Open &File…"), this);
    m_openFile->setObjectName(QStringLiteral("mnuFileOpenFile"));
    connect(m_openFile, &QAction::triggered, this, &ArchiveShelf::chooseFile);

    connect(&m_keeper, &archive::BackgroundKeeper::saved, this, [this](const archive::Archive::Saved &saved) {
        if (!saved.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.error));
            std::fflush(stderr);
        }
        Asked asked{0, QString()};
        if (!m_asked.empty()) {
            asked = std::move(m_asked.front());
            m_asked.pop_front();
        }
        emit keepingEnded(saved, asked.samples, asked.statusShown);
    });
}

void ArchiveShelf::keep(const log::TemperatureLog &log, const QString &statusShown)
{
    m_asked.push_back({log.size(), statusShown});
    // The worker's own copy: the table's log may be replaced meanwhile.
    m_keeper.keep(std::make_shared<const log::TemperatureLog>(log), QDateTime::currentMSecsSinceEpoch());
}

void ArchiveShelf::showError(const QString &text)
{
    showPlainMessage(m_window, QMessageBox::Warning, m_window->windowTitle(), text);
}

void ArchiveShelf::chooseEntry()
{
    archive::Archive archive(m_path);
    const archive::Archive::Listing listing = archive.list();
    if (!listing.error.isEmpty()) {
        showError(listing.error);
        return;
    }
    ArchiveDialog dialog(listing.entries, m_window);
    connect(&dialog, &ArchiveDialog::deleteRequested, this, [&](const std::vector<qint64> &ids) {
        const QString error = archive.remove(ids);
        if (error.isEmpty())
            dialog.removeRows(ids);
        else
            showError(error);
    });
    if (dialog.exec() == QDialog::Accepted && dialog.chosenId())
        openEntry(*dialog.chosenId());
}

void ArchiveShelf::openEntry(qint64 id)
{
    archive::Archive archive(m_path);
    archive::Archive::Opened opened = archive.open(id);
    if (!opened.log) {
        showError(opened.error);
        return;
    }
    const QString first = log::generalDateText(
            QDateTime::fromMSecsSinceEpoch(opened.entry.firstSampleMsecsSinceEpoch, Qt::LocalTime), QLocale());
    emit logOpened(*opened.log, tr("Archived: %1 from %2").arg(opened.entry.deviceAddress, first));
}

void ArchiveShelf::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(m_window, tr("Open File"), QString(),
                                                      tr("CSV for programs (*.csv);;All files (*)"));
    if (!path.isEmpty())
        openFile(path);
}

void ArchiveShelf::openFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    const exporting::MachineCsvReader::Result read = exporting::MachineCsvReader::read(file.readAll(), path);
    if (!read.log) {
        showError(read.error);
        return;
    }
    emit logOpened(*read.log, tr("File: %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace orvandel::app
