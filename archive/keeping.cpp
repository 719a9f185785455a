#include "keeping.h"

#include "store.h"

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
        Archive server(m_location, m_downloader);
        saved = server.save(log, programVersion, downloadedMsecsSinceEpoch);
    }
    if (saved.error.isEmpty()) {
        saved.shared = true;
        // The server is back: what waited goes now. What cannot go waits on.
        sendWaiting();
        return saved;
    }
    const QString serverError = saved.error;
    saved = localArchive(m_localPath).saveToSend(log, programVersion, downloadedMsecsSinceEpoch);
    if (!saved.error.isEmpty()) {
        // Neither took it: both reasons, the server's first.
        saved.error = serverError + QLatin1Char('\n') + saved.error;
        return saved;
    }
    saved.waitingToSend = true;
    saved.error = serverError;
    return saved;
}

Archive &Keeping::localArchive(const QString &path)
{
    // Tried again when it could not be opened. A file moved, deleted or
    // replaced since is opened again by the save itself.
    if (!m_savedInto || m_savedIntoPath != path || !m_savedInto->isOpen()) {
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
    return Archive(m_location, m_downloader).error();
}

QString Keeping::checkpoint()
{
    return m_savedInto ? m_savedInto->checkpoint() : QString();
}

Keeping::Sending Keeping::sendWaiting()
{
    Sending sending;
    if (!isServerLocation(m_location))
        return sending;
    Archive local(m_localPath, m_downloader);
    QString error;
    const std::vector<Archive::Waiting> waiting = local.waiting(error);
    if (!error.isEmpty()) {
        sending.error = error;
        return sending;
    }
    if (waiting.empty())
        return sending;
    Archive server(m_location, m_downloader);
    for (const Archive::Waiting &download : waiting) {
        const Archive::Opened opened = local.open(download.entryId);
        if (!opened.log) {
            ++sending.left;
            sending.error = opened.error;
            continue;
        }
        const Archive::Saved saved = server.saveSent(download, *opened.log);
        if (!saved.error.isEmpty()) {
            ++sending.left;
            sending.error = saved.error;
            continue;
        }
        // Only now: a program ended before this line sends it again, to no effect.
        const QString unmarked = local.markSent(download);
        if (!unmarked.isEmpty()) {
            ++sending.left;
            sending.error = unmarked;
            continue;
        }
        ++sending.sent;
    }
    return sending;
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
