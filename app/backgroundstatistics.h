#pragma once

#include "backgroundjob.h"

#include "log/temperaturelog.h"
#include "stats/dailysummary.h"
#include "stats/excursionlist.h"
#include "stats/limits.h"
#include "stats/logstatistics.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <vector>

namespace orvandel::app {

// What the Statistics view lists of a log's statistics against `limits`:
// its excursions, those beyond the warning limits and its local days, made
// with them so that the view opens without making them on the window's
// thread.
struct StatisticsLists final
{
    stats::Limits limits;
    // The time zone the days were counted in: another's days begin elsewhere.
    QByteArray zone;
    std::vector<stats::Excursion> excursions;
    std::vector<stats::DaySummary> days;
    // Beyond the warning limits: none while there are none.
    std::vector<stats::Excursion> warningExcursions = {};
};

// A log's statistics made on a worker thread of its own: for a long log the
// sums and the windowed mean kinetic temperature take many frames, which the
// window does not wait for. It reads the log it was given, shared and never
// changed, and keeps it for the statistics it hands over. Made and used on
// the window's thread; its end arrives there as a queued event.
class BackgroundStatistics final : public QObject
{
    Q_OBJECT

public:
    // Starts at once: the statistics of `log`, its excursions found against
    // `limits`, and the view's lists of them.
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
    // With them: the lists against the limits they were made with.
    std::unique_ptr<StatisticsLists> takeLists();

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
    std::unique_ptr<StatisticsLists> m_lists;
    // Last, so that it goes first: the worker has ended before the rest goes.
    BackgroundJob m_job;
};

} // namespace orvandel::app
