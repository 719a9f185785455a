/*
 * Saves a download to the local or the server archive, by the form of m_location, and falls back
 * to the local one when the server save fails. Each server save opens an Archive of its own, while
 * the local one stays in m_savedInto for later saves and checkpoint(). A fallback is marked with
 * the server's archive name; sendWaiting() compares that name with the server set now, uploads
 * what matches and then clears the mark.
 */
#include "keeping.h"

#include "serveraddress.h"
#include "store.h"

#include <map>

namespace orvandel::archive {

Keeping::Keeping(QString location, QString localPath, Downloader downloader, Saves saves)
    : m_location(std::move(location)), m_localPath(std::move(localPath)),
      m_downloader(std::move(downloader)), m_saves(saves)
{
}

Keeping::~Keeping() = default;

Archive::Saved Keeping::keep(const log::TemperatureLog &log, const QString &programVersion,
                             qint64 downloadedMsecsSinceEpoch)
{
    if (!isServerLocation(m_location))
        return localArchive(m_location).save(log, programVersion, downloadedMsecsSinceEpoch);

    Archive::Saved saved;
    {
        // The block ends this Archive before sendWaiting() opens another to the same server.
        Archive server(m_location, m_downloader);
        saved = server.save(log, programVersion, downloadedMsecsSinceEpoch);
    }
    if (saved.error.isEmpty()) {
        saved.shared = true;
        // The server is back: what waited goes now. What cannot go waits on.
        sendWaiting();
        // The result of sendWaiting() does not change this one: the new download is kept, whatever
        // became of the older ones.
        return saved;
    }
    // Copied out first, as the local save overwrites `saved`.
    const QString serverError = saved.error;
    saved = localArchive(m_localPath).saveToSend(log, programVersion, downloadedMsecsSinceEpoch,
                                                 ServerAddress(m_location).archiveName());
    if (!saved.error.isEmpty()) {
        // Neither took it: both reasons, the server's first.
        saved.error = serverError + QLatin1Char('\n') + saved.error;
        return saved;
    }
    // Here `error` is set although the download is kept, so waitingToSend has to be tested before
    // it, as outcomeText() does.
    saved.waitingToSend = true;
    saved.error = serverError;
    return saved;
}

// The reference holds only until a call that opens the archive anew, for another path or because
// it is no longer open.
Archive &Keeping::localArchive(const QString &path)
{
    // Tried again when it could not be opened. A file moved, deleted or
    // replaced since is opened again by the save itself.
    if (!m_savedInto || m_savedIntoPath != path || !m_savedInto->isOpen()) {
        // Ends the old Archive before the new one is made; assignment alone would have both alive
        // for a moment.
        m_savedInto.reset();
        m_savedInto = std::make_unique<Archive>(path, m_downloader);
        m_savedIntoPath = path;
        if (m_saves == Saves::Many)
            m_savedInto->keepForManySaves();
    }
    return *m_savedInto;
}

QString Keeping::prepare()
{
    if (!isServerLocation(m_location))
        return localArchive(m_location).error();
    // A temporary, closed again at once: keep() opens its own. A local archive, by contrast, stays
    // open for the first save.
    return Archive(m_location, m_downloader).error();
}

QString Keeping::checkpoint()
{
    // Before any local save or prepare() there is no archive to checkpoint, which counts as
    // success.
    return m_savedInto ? m_savedInto->checkpoint() : QString();
}

Keeping::Sending Keeping::sendWaiting()
{
    Sending sending;
    if (!isServerLocation(m_location))
        return sending;
    // Separate from m_savedInto, which may be null or, after a fallback, have this same file open.
    Archive local(m_localPath, m_downloader);
    QString error;
    const std::vector<Archive::Waiting> waiting = local.waiting(error);
    if (!error.isEmpty()) {
        sending.error = error;
        return sending;
    }
    // Each goes only to the archive it was meant for; one kept before that
    // was noted, to whichever server is set.
    const QString here = ServerAddress(m_location).archiveName();
    std::vector<Archive::Waiting> toSend;
    // Counted by server to give one message for each: with A set and downloads waiting for A, B
    // and B, one is sent, `left` starts at 2 and B is named once.
    std::map<QString, int> elsewhere;
    for (const Archive::Waiting &download : waiting) {
        if (download.server.isEmpty() || download.server == here)
            toSend.push_back(download);
        else
            ++elsewhere[download.server];
    }
    QStringList errors;
    for (const auto &[server, count] : elsewhere) {
        sending.left += count;
        errors << tr("%n download(s) kept on this computer wait for the server %1, not for the "
                     "archive set now",
                     nullptr, count)
                          .arg(server);
    }
    // Without anything to send, the server is not contacted at all.
    if (!toSend.empty()) {
        Archive server(m_location, m_downloader);
        for (const Archive::Waiting &download : toSend) {
            const QString failed = send(local, server, download);
            if (failed.isEmpty()) {
                ++sending.sent;
            } else {
                ++sending.left;
                errors << failed;
            }
        }
    }
    // Downloads failing for the same reason share one line, so `left` can be greater than the
    // number of lines.
    errors.removeDuplicates();
    sending.error = errors.join(QLatin1Char('\n'));
    return sending;
}

QString Keeping::send(Archive &local, Archive &server, const Archive::Waiting &download)
{
    const Archive::Opened opened = local.read(download.entryId);
    if (!opened.log)
        return opened.error;
    const Archive::Saved saved = server.saveSent(download, *opened.log);
    // The local mark stays, so the next sendWaiting() tries this download again.
    if (!saved.error.isEmpty())
        return saved.error;
    // Only now: a program ended before this line sends it again, to no effect.
    return local.markSent(download);
}

QString Keeping::outcomeText(const Archive::Saved &saved)
{
    if (saved.waitingToSend)
        return tr("Kept on this computer; will be sent to the server");
    if (!saved.error.isEmpty())
        return saved.error;
    return saved.shared ? tr("Kept in the shared archive") : tr("Kept in the archive");
}

} // namespace orvandel::archive
