/*
 * Computes a log's statistics on a worker, writes the report from them and leaves an error text
 * and a cancelled flag for the window's thread. The statistics come first and are given no control
 * object, so a cancel during them takes effect only once they are done.
 */
#include "backgroundreport.h"

#include "stats/logstatistics.h"

#include <exception>
#include <utility>

namespace orvandel::app {

BackgroundReport::BackgroundReport(std::shared_ptr<const log::TemperatureLog> log,
                                   const stats::Limits &limits, report::ReportSettings settings,
                                   QString path, QObject *parent)
    : QObject(parent), m_log(std::move(log)), m_limits(limits), m_settings(std::move(settings)),
      m_path(std::move(path)), m_job(*this)
{
    m_job.start([this] { run(); });
}

BackgroundReport::~BackgroundReport()
{
    m_control.requestCancel();
}

void BackgroundReport::run()
{
    Outcome result;
    try {
        // The statistics are the worker's own: the window's follow its limits
        // and its next log.
        const stats::LogStatistics statistics(*m_log, m_limits);
        // Catches a cancel that came while the statistics were made, before a writer exists;
        // stopForCancel() comes ahead of the stoppedByCancel() query below.
        if (m_control.isCancelRequested())
            m_control.stopForCancel();
        else
            result.error = report::ReportWriter(statistics, m_settings).write(m_path, &m_control);
        result.cancelled = m_control.stoppedByCancel();
    } catch (const std::exception &error) {
        // Reached from the statistics as well as from the writer; cancelled stays false.
        result.error = QString::fromLocal8Bit(error.what());
    }
    m_job.handOver([&] {
        m_outcome = std::move(result);
        return true;
    });
}

const exporting::WriteControl &BackgroundReport::control() const
{
    return m_control;
}

void BackgroundReport::cancel()
{
    m_control.requestCancel();
}

BackgroundReport::Outcome BackgroundReport::outcome() const
{
    const auto lock = m_job.lock();
    // Returns a copy, so it can be asked for more than once.
    return m_outcome;
}

bool BackgroundReport::event(QEvent *event)
{
    if (BackgroundJob::isFinished(event)) {
        emit finished();
        return true;
    }
    return QObject::event(event);
}

} // namespace orvandel::app
