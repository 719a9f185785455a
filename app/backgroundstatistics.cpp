#include "backgroundstatistics.h"

#include <QTimeZone>

#include <future>
#include <tuple>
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
    // For a long log the MKT pass still runs when this returns: the lists
    // are made beside it, as they read none of it.
    auto made = std::make_unique<stats::LogStatistics>(*m_log, m_limits);
    auto lists = std::make_unique<StatisticsLists>();
    lists->limits = m_limits;
    lists->zone = QTimeZone::systemTimeZoneId();
    // The two read the statistics alone: side by side.
    auto excursions = std::async(std::launch::async, [&made] {
        return std::pair(stats::excursionList(*made), stats::warningExcursionList(*made));
    });
    lists->days = stats::dailySummary(*made);
    std::tie(lists->excursions, lists->warningExcursions) = excursions.get();
    // Waited for here, so that the window's thread never does.
    made->highestMkt();
    m_job.handOver([&] {
        m_statistics = std::move(made);
        m_lists = std::move(lists);
        return true;
    });
}

std::unique_ptr<stats::LogStatistics> BackgroundStatistics::takeStatistics()
{
    const auto lock = m_job.lock();
    // Null before the hand-over and again after the first call that got the statistics.
    return std::move(m_statistics);
}

std::unique_ptr<StatisticsLists> BackgroundStatistics::takeLists()
{
    const auto lock = m_job.lock();
    return std::move(m_lists);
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
