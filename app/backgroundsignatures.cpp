/*
 * Reads one archive entry's signatures on a worker and keeps them until the window's thread takes
 * them; with no cancel, destroying the object waits for the read to end.
 */
#include "backgroundsignatures.h"

#include <utility>

namespace orvandel::app {

BackgroundSignatures::BackgroundSignatures(const QString &location, qint64 id, QObject *parent)
    : QObject(parent), m_location(location), m_id(id), m_job(*this)
{
    m_job.start([this] {
        archive::Archive::Signatures read;
        {
            // Never copied into a new format here: the keeper does that.
            archive::Archive archive(m_location, archive::Downloader::current(),
                                     archive::Archive::Upgrade::Never);
            // Assigned to a variable outside the block, so the archive object is gone before the
            // result is handed over and the finished event is posted.
            read = archive.signatures(m_id);
        }
        m_job.handOver([&] {
            m_result = std::move(read);
            return true;
        });
    });
}

archive::Archive::Signatures BackgroundSignatures::takeResult()
{
    const auto lock = m_job.lock();
    return std::move(m_result);
}

bool BackgroundSignatures::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
