#pragma once

#include "backgroundjob.h"

#include "log/temperaturelog.h"
#include "stats/limits.h"
#include "stats/logstatistics.h"

#include <QObject>

#include <memory>

namespace orvandel::app {

// A log's statistics made on a worker thread of its own: for a long log the
// sums and the windowed mean kinetic temperature take many frames, which the
// window does not wait for. It reads the log it was given, shared and never
// changed, and keeps it for the statistics it hands over. Made and used on
// the window's thread; its end arrives there as a queued event.
class BackgroundStatistics final : public QObject
{
    Q_OBJECT

public:
    // Starts at once: the statistics of `log`, its excursions found against `limits`.
    BackgroundStatistics(std::shared_ptr<const log::TemperatureLog> log, const stats::Limits &limits,
                         QObject *parent = nullptr);
    // Joins the worker, which cannot be stopped: at most the time the
    // statistics of that log take.
    ~BackgroundStatistics() override;
    BackgroundStatistics(const BackgroundStatistics &) = delete;
    BackgroundStatistics &operator=(const BackgroundStatistics &) = delete;

    const std::shared_ptr<const log::TemperatureLog> &log() const { return m_log; }
    // Once finished() has come: the statistics, moved out. They read log(),
    // which whoever takes them keeps as long.
    std::unique_ptr<stats::LogStatistics> takeStatistics();

protected:
    bool event(QEvent *event) override;

signals:
    void finished();

private:
    void run();

    const std::shared_ptr<const log::TemperatureLog> m_log;
    const stats::Limits m_limits;
    // Under m_job's lock.
    std::unique_ptr<stats::LogStatistics> m_statistics;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
