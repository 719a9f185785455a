#include "backgroundloggername.h"

#include "archive/archive.h"

#include <utility>

namespace orvandel::app {

BackgroundLoggerName::BackgroundLoggerName(const QString &location, const QString &address,
                                           QObject *parent)
    : QObject(parent), m_location(location), m_address(address), m_job(*this)
{
    m_job.start([this] {
        archive::LoggerName read{m_address, {}, {}};
        QString error;
        {
            // Never copied into a new format here: the keeper does that beside the window.
            archive::Archive archive(m_location, archive::Downloader::current(),
                                     archive::Archive::Upgrade::Never);
            // One that cannot be opened is said by the keeper, as it keeps
            // the download; the log is shown all the same, by its address.
            if (archive.isOpen())
                read = archive.logger(m_address, error);
        }
        m_job.handOver([&] {
            m_logger = std::move(read);
            m_error = std::move(error);
            return true;
        });
    });
}

archive::LoggerName BackgroundLoggerName::logger() const
{
    const auto lock = m_job.lock();
    return m_logger;
}

QString BackgroundLoggerName::error() const
{
    const auto lock = m_job.lock();
    return m_error;
}

bool BackgroundLoggerName::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
