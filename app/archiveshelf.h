#pragma once

#include "archive/backgroundkeeper.h"
#include "log/temperaturelog.h"

#include <QObject>
#include <QString>

#include <deque>

class QAction;
class QWidget;

namespace orvandel::app {

// The window's archive: every completed download kept beside the window,
// File > Open from Archive… and File > Open File…. What it opens it hands to
// the window through logOpened(); it is shown, not kept again.
class ArchiveShelf final : public QObject
{
    Q_OBJECT

public:
    // `window` is the parent of the dialogs; the archive is the one at
    // archive::archiveLocation() when the shelf is made.
    explicit ArchiveShelf(QWidget *window);

    QAction *openArchiveAction() const { return m_openArchive; }
    QAction *openFileAction() const { return m_openFile; }

    // Starts keeping a download the table already shows; `statusShown` is
    // what the status panel says of it meanwhile.
    void keep(const log::TemperatureLog &log, const QString &statusShown);
    bool isKeeping() const { return m_keeper.isBusy(); }

    // Opens an entry as Open from Archive does once one is chosen.
    void openEntry(qint64 id);
    // Reads a file as Open File does once one is chosen.
    void openFile(const QString &path);

signals:
    void logOpened(const orvandel::log::TemperatureLog &log, const QString &statusText);
    // A save of `samples` has ended, kept or not as `saved` says.
    // `statusShown` is what keep() was given, so a panel that has moved on is
    // left alone.
    void keepingEnded(const orvandel::archive::Archive::Saved &saved, qsizetype samples,
                      const QString &statusShown);

private:
    void chooseEntry();
    void chooseFile();
    void showError(const QString &text);

    QWidget *m_window;
    const QString m_path;
    archive::BackgroundKeeper m_keeper;
    QAction *m_openArchive = nullptr;
    QAction *m_openFile = nullptr;
    // One per save asked for, in order: saves end in the order they start.
    struct Asked
    {
        qsizetype samples;
        QString statusShown;
    };
    std::deque<Asked> m_asked;
};

} // namespace orvandel::app
