#pragma once

#include "archive/archive.h"
#include "archive/downloader.h"
#include "log/temperaturelog.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace orvandel::archive {

// Keeps downloads where the archive's location says. For a server, nothing
// is lost while it cannot be reached: the download is kept in the local
// archive, marked for sending, and sent with the next save that reaches the
// server or by sendWaiting(). Sending is safe to repeat: the server records
// each download once, and the local mark goes only once the server has it.
class Keeping final
{
    Q_DECLARE_TR_FUNCTIONS(Keeping)

public:
    struct Sending final
    {
        int sent = 0;
        // Still waiting, the reasons in `error`, one a line.
        int left = 0;
        QString error;
    };

    // How many downloads the Keeping is to keep: one (orvandel-export), or
    // one after another for as long as it lives (the window's).
    enum class Saves { One, Many };

    // The local archive saved into is opened by the first save and kept
    // open for the next ones; a save finding its file moved, deleted,
    // replaced or made newer since opens it again or is refused.
    Keeping(QString location, QString localPath, Downloader downloader = Downloader::current(),
            Saves saves = Saves::One);
    // Ends the local archive last saved into, and with it that archive's
    // checkpoint: whoever tells a save's outcome does so before this.
    ~Keeping();
    Keeping(const Keeping &) = delete;
    Keeping &operator=(const Keeping &) = delete;

    Archive::Saved keep(const log::TemperatureLog &log, const QString &programVersion,
                        qint64 downloadedMsecsSinceEpoch);
    // Opens the archive saved into, bringing an older one up to date, so that
    // the first save need not and others may read it meanwhile. Empty on success.
    QString prepare();
    // Sends what waits in the local archive for this server; nothing to do
    // for a local location. What waits for another server stays, counted
    // as left, and the error names that server.
    Sending sendWaiting();
    // The local archive's checkpoint, for a Keeping that lives on after a
    // save: once the save's outcome has been told. Empty on success.
    QString checkpoint();

    // What the first status panel says of a save.
    static QString outcomeText(const Archive::Saved &saved);

private:
    Archive &localArchive(const QString &path);
    // Sends one waiting download: empty on success, else why not.
    static QString send(Archive &local, Archive &server, const Archive::Waiting &download);

    QString m_location;
    QString m_localPath;
    Downloader m_downloader;
    Saves m_saves;
    std::unique_ptr<Archive> m_savedInto;
    QString m_savedIntoPath;
};

} // namespace orvandel::archive
