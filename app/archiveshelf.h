#pragma once

#include "archive/backgroundkeeper.h"
#include "archive/loggername.h"
#include "log/temperaturelog.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>

class QAction;
class QWidget;

namespace orvandel::app {

class SignatureReader;

// The window's archive: every completed download kept beside the window and
// File > Open from Archive…. What it opens it hands to the window through
// logOpened(); it is shown, not kept again. Loggers named there are told
// through loggerNamed().
class ArchiveShelf final : public QObject
{
    Q_OBJECT

public:
    // `window` is the parent of the dialogs; the archive is the one at
    // archive::archiveLocation() when the shelf is made.
    explicit ArchiveShelf(QWidget *window);

    QAction *openArchiveAction() const { return m_openArchive; }
    // The archive's location, as archive::Archive takes it.
    const QString &location() const { return m_path; }

    // Starts keeping a download the table already shows, shared with it
    // rather than copied; `statusShown` is what the status panel says of it
    // meanwhile.
    void keep(std::shared_ptr<const log::TemperatureLog> log, const QString &statusShown);
    bool isKeeping() const { return m_keeper.isBusy(); }

    // Opens an entry as Open from Archive does once one is chosen.
    void openEntry(qint64 id);

signals:
    void logOpened(const orvandel::log::TemperatureLog &log, const QString &statusText);
    // A logger's name is known: named in Open from Archive, or read with an
    // entry opened (after logOpened()).
    void loggerNamed(const orvandel::archive::LoggerName &logger);
    // A save of `samples` has ended, kept or not as `saved` says.
    // `statusShown` is what keep() was given, so a panel that has moved on is
    // left alone. `notKept` is empty when the download was kept (also on this
    // computer to be sent); otherwise it names the download and says why it
    // was not, for a user whose panel shows something else by now.
    void keepingEnded(const orvandel::archive::Archive::Saved &saved, qsizetype samples,
                      const QString &statusShown, const QString &notKept);
    // The log is entry `id` of this archive: once logOpened()'s receivers
    // have taken it, or once a download still in use is kept here (not in
    // the local archive while the server is away).
    void entryOpened(qint64 id);
    void entryKept(const std::shared_ptr<const orvandel::log::TemperatureLog> &log, qint64 id);

private:
    void chooseEntry();
    void showError(const QString &text);

    QWidget *m_window;
    const QString m_path;
    archive::BackgroundKeeper m_keeper;
    QAction *m_openArchive = nullptr;
    // The signatures of the entry chosen in the dialog.
    SignatureReader *m_signatures = nullptr;
    struct Pending final
    {
        qsizetype samples = 0;
        QString statusShown;
        // The download in words: its logger and first sample.
        QString download;
        // Not held here: only while another holds it does its entry matter.
        std::weak_ptr<const log::TemperatureLog> log;
    };
    // One per save asked for, in order: saves end in the order they start.
    std::deque<Pending> m_pending;
};

} // namespace orvandel::app
