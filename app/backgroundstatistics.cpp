/*
 * Computes a log's statistics on a worker and passes them to the window's thread as a unique
 * pointer.
 */
#include "backgroundstatistics.h"

#include <utility>

namespace orvandel::app {

BackgroundStatistics::BackgroundStatistics(std::shared_ptr<const log::TemperatureLog> log,
                                           const stats::Limits &limits, QObject *parent)
    : QObject(parent), m_log(std::move(log)), m_limits(limits), m_job(*this)
{
    m_job.start([this] { run(); });
}

BackgroundStatistics::~BackgroundStatistics() = default;

void BackgroundStatistics::run()
{
    // Made before the lock is taken, so takeStatistics() does not wait for the computation.
    auto made = std::make_unique<stats::LogStatistics>(*m_log, m_limits);
    m_job.handOver([&] {
        m_statistics = std::move(made);
        return true;
    });
}

std::unique_ptr<stats::LogStatistics> BackgroundStatistics::takeStatistics()
{
    const auto lock = m_job.lock();
    // Null before the hand-over and again after the first call that got the statistics.
    return std::move(m_statistics);
}

bool BackgroundStatistics::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
